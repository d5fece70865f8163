#include "settings/message_strip.h"

#include <algorithm>

namespace velkhorn::settings {
namespace {

// The strip's place and size in the window's layout units (1/1440 inch), as designed.
constexpr int kLeftTwips = 3180;
constexpr int kWidthTwips = 5415;
constexpr int kHeightTwips = 195;
constexpr int kAboveTwips = -200;
constexpr int kRestTwips = 50;
constexpr int kStepTwips = 10;

int Pixels(int twips) { return twips * 96 / 1440; }

}  // namespace

MessageStrip::MessageStrip(ui::Label& strip, int topEdge) : strip_(strip), topEdge_(topEdge) {
  strip_.SetColours(ui::Colour::Rgb(255, 0, 0), ui::Colour::Rgb(255, 255, 255));
  strip_.SetVisible(false);
  Place();
}

void MessageStrip::Show(std::string text) {
  TextShowText = std::move(text);
  TextShowTime = kStartTicks;
}

void MessageStrip::Update(std::string text) {
  TextShowText = std::move(text);
  strip_.SetText(TextShowText);
  TextShowTime = kUpdateTicks;
}

void MessageStrip::Hold(std::string text) {
  held_ = text;
  Show(std::move(text));
}

void MessageStrip::Place() {
  // The part above the edge is cut off, so the strip unrolls from under the edge as it slides down.
  const int top = topEdge_ + Pixels(topTwips_);
  const int bottom = std::max(topEdge_, top + Pixels(kHeightTwips) + 4);
  strip_.SetBounds(ui::Rect{Pixels(kLeftTwips), std::max(top, topEdge_), Pixels(kLeftTwips + kWidthTwips), bottom});
}

void MessageStrip::Tick() {
  // A held text stops short of the slide back (the last 25 ticks); another message ends into it.
  if (!held_.empty() && TextShowTime <= 26) {
    if (TextShowText == held_) TextShowTime = kUpdateTicks;
    else Show(held_);
  }
  if (TextShowTime > 0) {
    if (TextShowTime >= kStartTicks) {
      strip_.SetText(TextShowText);
      topTwips_ = kAboveTwips;
    }
    --TextShowTime;
    strip_.SetVisible(true);
    if (topTwips_ > kAboveTwips && TextShowTime < 25) {
      topTwips_ -= kStepTwips;
    } else if (topTwips_ < kRestTwips) {
      topTwips_ += kStepTwips;
    }
    Place();
  } else {
    TextShowTime = 0;
    strip_.SetVisible(false);
    TextShowText.clear();
  }
}

}  // namespace velkhorn::settings
