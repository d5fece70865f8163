#pragma once
#include <windows.h>

#include "platform/dialogs.h"

namespace velkhorn::platform::win32 {

class Win32Dialogs final : public Dialogs {
 public:
  // The window that owns message boxes and file pickers: the main window once it exists.
  void SetOwner(HWND owner) { owner_ = owner; }

  MessageAnswer ShowMessage(std::string_view text, std::string_view title, MessageButtons buttons,
                            MessageIcon icon) override;
  std::optional<std::string> PickFile(std::string_view filter, std::string_view title, std::string_view startPath,
                                      bool openMode) override;
  std::optional<std::string> PickFolder(WindowId owner, std::string_view title) override;

 private:
  HWND owner_ = nullptr;
};

}  // namespace velkhorn::platform::win32
