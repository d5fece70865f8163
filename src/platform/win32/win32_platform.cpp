#include "platform/win32/win32_platform.h"

namespace velkhorn::platform::win32 {

Win32Platform::Win32Platform(HINSTANCE instance)
    : instance_(instance),
      messages_(instance),
      ui_(instance),
      input_(instance),
      clipboard_(messages_.handle()),
      loop_(messages_),
      browsers_(loop_),
      tray_(instance, messages_, ui_),
      http_(messages_) {}

}  // namespace velkhorn::platform::win32
