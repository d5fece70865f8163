#pragma once
// Plain value types shared by the platform interfaces and the logic above them.
#include <cstdint>

namespace velkhorn::platform {

// An opaque native window handle (HWND on Windows, an id in the simulated desktop). 0 means none.
using WindowId = std::uintptr_t;

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// How a started program or a shown window appears.
enum class ShowState { Hidden, Normal, Minimized, MinimizedNoActivate, Maximized };

}  // namespace velkhorn::platform
