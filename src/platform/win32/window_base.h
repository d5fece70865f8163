#pragma once
// What every window class of the program shares: the class is registered once, one window procedure
// finds the window's owner and stops every exception before it reaches the system's stack, and the
// handle lives exactly as long as the window (cleared at the window's last message, destroyed once).
#include <windows.h>

#include <utility>

#include "platform/debug_log.h"

namespace velkhorn::platform::win32 {

// Registers a window class the first time this process asks for it (by instance and name) and gives
// back its atom; every later call gives back the same atom and changes nothing, whatever else it
// describes. A class that something else registered already counts as registered. Zero only when the
// system refuses the first registration.
ATOM RegisterClassOnce(const WNDCLASSEXW& description) noexcept;

// The base of a window's owner: `class Owner : public WindowBase<Owner>`. The owner gives
//   static constexpr const char* kProcedureName;   // names a failure of its procedure in the debug log
//   LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);
// and registers its class with `lpfnWndProc = &WindowBase<Owner>::Procedure`.
//
// The owner hears its window's messages from WM_NCCREATE to WM_DESTROY. WM_NCDESTROY, the window's
// last message, is the base's: the owner's handle is cleared there, so a window taken down by someone
// else (its parent, the system) leaves an owner that knows it has none. An owner that goes first takes
// its window down with it and hears nothing of the window's end. An exception out of Handle stops in
// the procedure, is reported under kProcedureName, and the message is answered with 0.
template <typename Owner>
class WindowBase {
 public:
  WindowBase(const WindowBase&) = delete;
  WindowBase& operator=(const WindowBase&) = delete;

  // The window, or null before it is made and after it is gone.
  HWND handle() const noexcept { return hwnd_; }

  static LRESULT CALLBACK Procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) noexcept;

 protected:
  WindowBase() = default;
  ~WindowBase() { DestroyHandle(); }

  // Makes the window of a class registered with Procedure; the owner hears its messages from the first
  // one on, so handle() is already set while the system creates it. Null when the system refuses.
  HWND CreateHandle(DWORD exStyle, const wchar_t* className, const wchar_t* title, DWORD style, int x, int y,
                    int width, int height, HWND parent, HINSTANCE instance) noexcept {
    if (hwnd_ != nullptr) return nullptr;
    CreateWindowExW(exStyle, className, title, style, x, y, width, height, parent, nullptr, instance,
                    static_cast<WindowBase*>(this));
    return hwnd_;
  }

  // Takes the window down, once. The owner is let go of first: it may be half gone (this runs from
  // destructors), so the window's last messages are the system's alone.
  void DestroyHandle() noexcept {
    HWND hwnd = std::exchange(hwnd_, nullptr);
    if (hwnd == nullptr) return;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    DestroyWindow(hwnd);
  }

 private:
  HWND hwnd_ = nullptr;
};

template <typename Owner>
LRESULT CALLBACK WindowBase<Owner>::Procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
  if (msg == WM_NCCREATE) {
    auto* made = static_cast<WindowBase*>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
    if (made != nullptr && made->hwnd_ == nullptr) {
      made->hwnd_ = hwnd;
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(made));
    }
  }
  auto* self = reinterpret_cast<WindowBase*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr || self->hwnd_ != hwnd) return DefWindowProcW(hwnd, msg, wParam, lParam);
  if (msg == WM_NCDESTROY) {
    self->hwnd_ = nullptr;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
  return Guarded(
      Owner::kProcedureName, [&] { return static_cast<Owner*>(self)->Handle(msg, wParam, lParam); }, LRESULT{0});
}

}  // namespace velkhorn::platform::win32
