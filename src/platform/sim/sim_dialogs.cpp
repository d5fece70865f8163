#include "platform/sim/sim_dialogs.h"

namespace velkhorn::platform::sim {
namespace {

std::optional<std::string> NextAnswer(std::deque<std::optional<std::string>>& answers) {
  if (answers.empty()) return std::nullopt;
  auto answer = answers.front();
  answers.pop_front();
  return answer;
}

}  // namespace

MessageAnswer SimDialogs::ShowMessage(std::string_view text, std::string_view title, MessageButtons buttons,
                                      MessageIcon icon) {
  messages.push_back(ShownMessage{std::string(text), std::string(title), buttons, icon});
  if (whileMessageShown) whileMessageShown(messages.back());
  if (!messageAnswers.empty()) {
    MessageAnswer answer = messageAnswers.front();
    messageAnswers.pop_front();
    return answer;
  }
  switch (buttons) {
    case MessageButtons::Ok: return MessageAnswer::Ok;
    case MessageButtons::OkCancel: return MessageAnswer::Cancel;
    default: return MessageAnswer::No;
  }
}

std::optional<std::string> SimDialogs::PickFile(std::string_view, std::string_view, std::string_view, bool) {
  return NextAnswer(fileAnswers);
}

std::optional<std::string> SimDialogs::PickFolder(WindowId, std::string_view) { return NextAnswer(folderAnswers); }

}  // namespace velkhorn::platform::sim
