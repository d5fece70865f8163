#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/types.h"

namespace velkhorn::platform {

enum class MessageIcon { None, Information, Question, Warning, Error };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageAnswer { Ok, Cancel, Yes, No };

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  virtual MessageAnswer ShowMessage(std::string_view text, std::string_view title, MessageButtons buttons,
                                    MessageIcon icon) = 0;
  // The common open (openMode) or save dialog. The filter is "描述|*.ext|…" pairs. nullopt: cancelled.
  virtual std::optional<std::string> PickFile(std::string_view filter, std::string_view title,
                                              std::string_view startPath, bool openMode) = 0;
  // The shell's folder browser, file-system folders only. nullopt: cancelled.
  virtual std::optional<std::string> PickFolder(WindowId owner, std::string_view title) = 0;
};

}  // namespace velkhorn::platform
