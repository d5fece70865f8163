#pragma once
// The notice window: a small always-on-top window that shows a notice in the bottom-right corner of the
// work area and fades it out, then waits just outside the screen's top-left corner for the next one.
#include <string>

#include "platform/platform.h"
#include "ui/controls.h"

namespace velkhorn::app {

class Form8 {
 public:
  static constexpr int kWidth = 233;
  static constexpr int kHeight = 51;
  static constexpr int kFadeTickMs = 50;

  explicit Form8(platform::Platform& platform);
  ~Form8();
  void Load();
  void Unload();

  // Shows the text at full opacity and starts the fade.
  void PostNotice(const std::string& text);
  // One tick of the fade.
  void FadeTick();

  int NoticeAlpha = 1;
  ui::Window window{"Form8"};
  ui::Label* Label1 = nullptr;
  ui::Label* Label2 = nullptr;
  bool fading() const { return fadeTimer_ != 0; }

 private:
  void Park();
  platform::Platform& platform_;
  platform::TimerId fadeTimer_ = 0;
  bool loaded_ = false;
};

}  // namespace velkhorn::app
