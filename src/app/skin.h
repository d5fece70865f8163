#pragma once
// The main window's colours and the places of its skin, shared by the pages and the chrome.
#include "ui/controls.h"

namespace velkhorn::app::skin {

inline constexpr ui::Colour kPage = ui::kPageColour;                     // pages, lists, boxes
inline constexpr ui::Colour kPanel = ui::Colour::Rgb(228, 241, 251);      // the band's panels, the tab column
inline constexpr ui::Colour kFrameLine = ui::Colour::Rgb(96, 140, 186);   // every frame's outline
inline constexpr ui::Colour kTitle = ui::Colour::Rgb(58, 112, 170);       // the title strip
inline constexpr ui::Colour kTitleText = ui::Colour::Rgb(255, 255, 255);
inline constexpr ui::Colour kWindowText = ui::Colour::Rgb(237, 244, 252);
inline constexpr ui::Colour kTab = ui::Colour::Rgb(153, 51, 204);
inline constexpr ui::Colour kLink = ui::Colour::Rgb(50, 50, 220);
inline constexpr ui::Colour kLinkHover = ui::Colour::Rgb(220, 50, 50);
inline constexpr ui::Colour kLinkPressed = ui::Colour::Rgb(50, 220, 50);
// Skin pixels of this colour are see-through: the corners outside the rounded outline.
inline constexpr ui::Colour kTransparentKey = ui::Colour::Rgb(9, 9, 9);
inline constexpr int kCornerRadius = 10;

}  // namespace velkhorn::app::skin
