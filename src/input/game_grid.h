#pragma once
// The 1020 x 760 grid laid over the game window's client area. Points of the command card, the hero
// portraits, the inventory and the minimap are given in it, so they follow the window's size and place.
#include "platform/types.h"

namespace velkhorn::input {

struct GamePoint {
  int x = 0;
  int y = 0;
};

// Hero-skill buttons 1 ... 7 of the command card.
inline constexpr GamePoint kSkillPoints[7] = {{865, 670}, {920, 670}, {975, 670}, {810, 725},
                                              {865, 725}, {920, 725}, {975, 725}};
// Hero portraits 1 ... 3.
inline constexpr GamePoint kPortraitPoints[3] = {{30, 60}, {30, 125}, {30, 190}};
// Minimap points "3C_GM", "3C_HA", "DotaJ", "DotaT".
inline constexpr GamePoint kMapPoints[4] = {{30, 675}, {170, 680}, {15, 750}, {180, 590}};
// Inventory: columns and rows of the six slots, and where dropped items go.
inline constexpr int kInventoryColumns[2] = {680, 730};
inline constexpr int kInventoryRows[3] = {640, 690, 740};
inline constexpr GamePoint kDropPoint = {315, 660};

// The client area in screen coordinates, from the window rectangle (screen) and the client rectangle
// (client coordinates): border b = (window width - client width) / 2, truncated; caption
// c = (window height - client height) - b; left + b, top + c, right - b, bottom - b.
platform::Rect ClientAreaOnScreen(const platform::Rect& windowRect, const platform::Rect& clientRect);

// The screen point of a grid point: left + X * width / 1020 (product in integers, quotient in double),
// rounded to the nearest integer with halves going to the even neighbour; the same for Y over 760.
platform::Point GridToScreen(const platform::Rect& clientOnScreen, GamePoint point);

// Nearest integer; a half goes to the even neighbour (972.5 -> 972, 973.5 -> 974).
int RoundHalfEven(double value);

}  // namespace velkhorn::input
