#pragma once
// The main window's message strip: a one-line label that slides down from below the title strip, stays
// about two seconds and slides back. Anyone shows a message by setting the text and 150 ticks; the
// window's 20 ms timer calls Tick.
#include <string>

#include "ui/controls.h"

namespace velkhorn::settings {

class MessageStrip {
 public:
  static constexpr int kStartTicks = 150;
  static constexpr int kUpdateTicks = 149;
  static constexpr int kTickMs = 20;

  // `topEdge`: the window line the strip drops from (the bottom of a title strip); nothing of the strip
  // shows above it.
  explicit MessageStrip(ui::Label& strip, int topEdge = 0);
  // The label it slides (Label18 on the main window).
  ui::Label* label() const { return &strip_; }

  // A new message: restarts the slide from above the top edge.
  void Show(std::string text);
  // A progress text updated in place: the strip keeps its position and stays for another 149 ticks.
  void Update(std::string text);
  // A text that stands until Release: shown as a new message, kept at rest instead of sliding away, and
  // shown again when a message shown meanwhile has had its time.
  void Hold(std::string text);
  void Release() { held_.clear(); }
  void Tick();

  // The public pair of the main window, as the strip reads them on every tick.
  std::string TextShowText;
  int TextShowTime = 0;
  int topTwips() const { return topTwips_; }

 private:
  void Place();
  ui::Label& strip_;
  int topEdge_ = 0;
  int topTwips_ = -200;
  std::string held_;
};

}  // namespace velkhorn::settings
