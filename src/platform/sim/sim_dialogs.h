#pragma once
// Message boxes and file pickers that record what was shown and answer from the test's script.
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialogs.h"

namespace velkhorn::platform::sim {

struct ShownMessage {
  std::string text;
  std::string title;
  MessageButtons buttons;
  MessageIcon icon;
};

class SimDialogs final : public Dialogs {
 public:
  std::vector<ShownMessage> messages;
  std::deque<MessageAnswer> messageAnswers;  // when empty: Ok, or No for questions
  // Runs while a message box is up, before it is answered: what the user sees at that moment.
  std::function<void(const ShownMessage&)> whileMessageShown;
  std::deque<std::optional<std::string>> fileAnswers;
  std::deque<std::optional<std::string>> folderAnswers;

  MessageAnswer ShowMessage(std::string_view text, std::string_view title, MessageButtons buttons,
                            MessageIcon icon) override;
  std::optional<std::string> PickFile(std::string_view filter, std::string_view title, std::string_view startPath,
                                      bool openMode) override;
  std::optional<std::string> PickFolder(WindowId owner, std::string_view title) override;
};

}  // namespace velkhorn::platform::sim
