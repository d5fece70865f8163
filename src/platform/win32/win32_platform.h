#pragma once
// The real Windows platform: one part per platform interface (win32_*.h), owned here and handed out as
// one Platform. The platform folder is the only part of the program that includes windows.h.
#include <windows.h>

#include "platform/platform.h"
#include "platform/win32/message_window.h"
#include "platform/win32/win32_browser.h"
#include "platform/win32/win32_clipboard.h"
#include "platform/win32/win32_desktop.h"
#include "platform/win32/win32_dialogs.h"
#include "platform/win32/win32_event_loop.h"
#include "platform/win32/win32_http.h"
#include "platform/win32/win32_input.h"
#include "platform/win32/win32_processes.h"
#include "platform/win32/win32_registry.h"
#include "platform/win32/win32_text.h"
#include "platform/win32/win32_tray.h"
#include "platform/win32/win32_ui.h"

namespace velkhorn::platform::win32 {

class Win32Platform final {
 public:
  explicit Win32Platform(HINSTANCE instance);
  Win32Platform(const Win32Platform&) = delete;
  Win32Platform& operator=(const Win32Platform&) = delete;

  Platform platform() {
    return Platform{input_, desktop_, clipboard_, registry_, processes_, loop_, dialogs_, ui_, tray_, http_, browsers_};
  }
  HINSTANCE instance() const { return instance_; }
  HWND messageWindow() const { return messages_.handle(); }

  Win32Input& input() { return input_; }
  Win32Desktop& desktop() { return desktop_; }
  Win32Clipboard& clipboard() { return clipboard_; }
  Win32Registry& registry() { return registry_; }
  Win32Processes& processes() { return processes_; }
  Win32EventLoop& loop() { return loop_; }
  Win32Dialogs& dialogs() { return dialogs_; }
  Win32UiHost& uiHost() { return ui_; }
  Win32Tray& tray() { return tray_; }
  Win32Browsers& browsers() { return browsers_; }
  Win32Http& http() { return http_; }

  // The window that owns message boxes: the main window once it exists.
  void SetDialogOwner(HWND owner) { dialogs_.SetOwner(owner); }

 private:
  // Declared in the order they depend on each other; destroyed in reverse, the tray icon first and the
  // message window last.
  HINSTANCE instance_;
  MessageWindow messages_;
  Win32UiHost ui_;
  Win32Input input_;
  Win32Desktop desktop_;
  Win32Clipboard clipboard_;
  Win32Registry registry_;
  Win32Processes processes_;
  Win32EventLoop loop_;
  Win32Browsers browsers_;
  Win32Dialogs dialogs_;
  Win32Tray tray_;
  Win32Http http_;
};

}  // namespace velkhorn::platform::win32
