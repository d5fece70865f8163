#include "platform/win32/message_window.h"

#include "platform/debug_log.h"

namespace velkhorn::platform::win32 {
namespace {

constexpr wchar_t kMessageWindowClass[] = L"VelkhornMessageWindow";

}  // namespace

MessageWindow::MessageWindow(HINSTANCE instance) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &MessageWindow::Procedure;
  wc.hInstance = instance;
  wc.lpszClassName = kMessageWindowClass;
  RegisterClassExW(&wc);
  hwnd_ = CreateWindowExW(WS_EX_TOOLWINDOW, kMessageWindowClass, L"VelkhornMessages", WS_POPUP, 0, 0, 0, 0, nullptr,
                          nullptr, instance, nullptr);
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

MessageWindow::~MessageWindow() {
  if (hwnd_) {
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
}

LRESULT CALLBACK MessageWindow::Procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<MessageWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self != nullptr) {
    auto it = self->handlers_.find(msg);
    if (it != self->handlers_.end()) {
      Guarded(it->second.what, [&] { it->second.handler(wParam, lParam); });
      return 0;
    }
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace velkhorn::platform::win32
