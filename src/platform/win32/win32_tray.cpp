#include "platform/win32/win32_tray.h"

#include "platform/win32/win32_text.h"
#include "platform/win32/win32_ui.h"

namespace velkhorn::platform::win32 {

Win32Tray::Win32Tray(HINSTANCE instance, MessageWindow& window, Win32UiHost& ui) : window_(window), ui_(ui) {
  // The notification area shows the small size; the icon holds several and the system picks the nearest.
  icon_ = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                        GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
  if (icon_ == nullptr) icon_ = LoadIconW(nullptr, IDI_APPLICATION);
  window_.On(kMsgTray, "tray notification", [this](WPARAM, LPARAM lParam) {
    if (notify_) {
      auto notify = notify_;  // the handler may remove the icon
      notify(static_cast<std::uint32_t>(LOWORD(lParam)));
    }
  });
}

Win32Tray::~Win32Tray() {
  RemoveIcon();
  window_.Off(kMsgTray);
}

void Win32Tray::FillTrayData(NOTIFYICONDATAW& data) const {
  data.cbSize = sizeof(data);
  data.hWnd = window_.handle();
  data.uID = 1;
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = kMsgTray;
  data.hIcon = icon_;
  wcsncpy(data.szTip, tip_.c_str(), std::size(data.szTip) - 1);
}

bool Win32Tray::AddIcon(ui::Window& owner, std::string_view tip, std::function<void(std::uint32_t)> onNotify) {
  owner_ = reinterpret_cast<HWND>(ui_.NativeId(owner));
  tip_ = Wide(tip);
  notify_ = std::move(onNotify);
  NOTIFYICONDATAW data{};
  FillTrayData(data);
  added_ = Shell_NotifyIconW(NIM_ADD, &data) != 0;
  return added_;
}

void Win32Tray::RemoveIcon() {
  if (!added_) return;
  NOTIFYICONDATAW data{};
  FillTrayData(data);
  Shell_NotifyIconW(NIM_DELETE, &data);
  added_ = false;
  notify_ = nullptr;
}

bool Win32Tray::ShowBalloon(std::string_view title, std::string_view text) {
  if (!added_) return false;
  NOTIFYICONDATAW data{};
  FillTrayData(data);
  data.uFlags = NIF_INFO;
  wcsncpy(data.szInfo, Wide(text).c_str(), std::size(data.szInfo) - 1);
  wcsncpy(data.szInfoTitle, Wide(title).c_str(), std::size(data.szInfoTitle) - 1);
  data.dwInfoFlags = NIIF_INFO;
  return Shell_NotifyIconW(NIM_MODIFY, &data) != 0;
}

}  // namespace velkhorn::platform::win32
