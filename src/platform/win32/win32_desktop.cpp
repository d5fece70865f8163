#include "platform/win32/win32_desktop.h"

#include <windows.h>

#include "platform/win32/win32_text.h"

namespace velkhorn::platform::win32 {

WindowId Win32Desktop::FindTopWindow(std::string_view className, std::string_view title) {
  return reinterpret_cast<WindowId>(FindWindowW(Wide(className).c_str(), Wide(title).c_str()));
}

WindowId Win32Desktop::ForegroundWindow() { return reinterpret_cast<WindowId>(GetForegroundWindow()); }

WindowId Win32Desktop::WindowAt(Point p) { return reinterpret_cast<WindowId>(WindowFromPoint(POINT{p.x, p.y})); }

std::string Win32Desktop::ClassName(WindowId window) {
  wchar_t buffer[256];
  int n = GetClassNameW(reinterpret_cast<HWND>(window), buffer, 256);
  return n > 0 ? Narrow(std::wstring_view(buffer, static_cast<std::size_t>(n))) : std::string();
}

Rect Win32Desktop::WindowRect(WindowId window) {
  RECT r{};
  if (!GetWindowRect(reinterpret_cast<HWND>(window), &r)) return {};
  return Rect{r.left, r.top, r.right, r.bottom};
}

Rect Win32Desktop::ClientRect(WindowId window) {
  RECT r{};
  if (!GetClientRect(reinterpret_cast<HWND>(window), &r)) return {};
  return Rect{r.left, r.top, r.right, r.bottom};
}

std::uint32_t Win32Desktop::WindowProcessId(WindowId window) {
  DWORD pid = 0;
  GetWindowThreadProcessId(reinterpret_cast<HWND>(window), &pid);
  return pid;
}

bool Win32Desktop::SetForeground(WindowId window) { return SetForegroundWindow(reinterpret_cast<HWND>(window)) != 0; }

Point Win32Desktop::CursorPos() {
  POINT p{};
  GetCursorPos(&p);
  return Point{p.x, p.y};
}

void Win32Desktop::SetCursorPos(Point p) { ::SetCursorPos(p.x, p.y); }

void Win32Desktop::ClipCursor(std::optional<Rect> r) {
  if (!r) {
    ::ClipCursor(nullptr);
    return;
  }
  RECT rect{r->left, r->top, r->right, r->bottom};
  ::ClipCursor(&rect);
}

DisplayMode Win32Desktop::CurrentDisplayMode() {
  DEVMODEW mode{};
  mode.dmSize = sizeof(mode);
  if (!EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode)) {
    return DisplayMode{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), 60};
  }
  return DisplayMode{static_cast<int>(mode.dmPelsWidth), static_cast<int>(mode.dmPelsHeight),
                     static_cast<int>(mode.dmDisplayFrequency)};
}

Rect Win32Desktop::WorkArea() {
  RECT r{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
  return Rect{r.left, r.top, r.right, r.bottom};
}

}  // namespace velkhorn::platform::win32
