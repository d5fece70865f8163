#pragma once
// The notification-area icon; its notifications arrive at the program's message window.
#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <string>

#include "platform/ui_host.h"
#include "platform/win32/message_window.h"

namespace velkhorn::platform::win32 {

class Win32UiHost;

class Win32Tray final : public Tray {
 public:
  Win32Tray(HINSTANCE instance, MessageWindow& window, Win32UiHost& ui);
  ~Win32Tray() override;
  Win32Tray(const Win32Tray&) = delete;
  Win32Tray& operator=(const Win32Tray&) = delete;

  bool AddIcon(ui::Window& owner, std::string_view tip, std::function<void(std::uint32_t)> onNotify) override;
  void RemoveIcon() override;
  bool HasIcon() const override { return added_; }
  bool ShowBalloon(std::string_view title, std::string_view text) override;

 private:
  void FillTrayData(NOTIFYICONDATAW& data) const;

  MessageWindow& window_;
  Win32UiHost& ui_;
  HICON icon_ = nullptr;
  HWND owner_ = nullptr;
  bool added_ = false;
  std::wstring tip_;
  std::function<void(std::uint32_t)> notify_;
};

}  // namespace velkhorn::platform::win32
