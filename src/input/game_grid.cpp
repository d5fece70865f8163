#include "input/game_grid.h"

#include <cmath>
#include <cstdint>

#include "shell/game_interface.h"

namespace velkhorn::input {

platform::Rect ClientAreaOnScreen(const platform::Rect& windowRect, const platform::Rect& clientRect) {
  const int border = (windowRect.Width() - clientRect.Width()) / 2;
  const int caption = (windowRect.Height() - clientRect.Height()) - border;
  return platform::Rect{windowRect.left + border, windowRect.top + caption, windowRect.right - border,
                        windowRect.bottom - border};
}

platform::Point GridToScreen(const platform::Rect& area, GamePoint point) {
  const std::int32_t dx = point.x * (area.right - area.left);
  const std::int32_t dy = point.y * (area.bottom - area.top);
  return platform::Point{RoundHalfEven(area.left + dx / static_cast<double>(shell::kGridWidth)),
                         RoundHalfEven(area.top + dy / static_cast<double>(shell::kGridHeight))};
}

int RoundHalfEven(double value) {
  const double floor = std::floor(value);
  const double rest = value - floor;
  double result = floor;
  if (rest > 0.5) {
    result = floor + 1;
  } else if (rest == 0.5) {
    result = std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
  }
  return static_cast<int>(result);
}

}  // namespace velkhorn::input
