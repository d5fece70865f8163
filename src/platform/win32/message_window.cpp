#include "platform/win32/message_window.h"

#include "platform/debug_log.h"

namespace velkhorn::platform::win32 {
namespace {

constexpr wchar_t kMessageWindowClass[] = L"VelkhornMessageWindow";

}  // namespace

MessageWindow::MessageWindow(HINSTANCE instance) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &WindowBase<MessageWindow>::Procedure;
  wc.hInstance = instance;
  wc.lpszClassName = kMessageWindowClass;
  RegisterClassOnce(wc);
  CreateHandle(WS_EX_TOOLWINDOW, kMessageWindowClass, L"VelkhornMessages", WS_POPUP, 0, 0, 0, 0, nullptr, instance);
}

LRESULT MessageWindow::Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
  auto it = handlers_.find(msg);
  if (it != handlers_.end()) {
    Guarded(it->second.what, [&] { it->second.handler(wParam, lParam); });
    return 0;
  }
  return DefWindowProcW(handle(), msg, wParam, lParam);
}

}  // namespace velkhorn::platform::win32
