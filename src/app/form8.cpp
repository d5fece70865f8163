#include "app/form8.h"

namespace velkhorn::app {
namespace {

using platform::Rect;

// A one-pixel line drawn as a label filled with its colour.
void Line(ui::Window& window, const char* name, Rect r, ui::Colour colour) {
  auto& line = window.Add<ui::Label>(name);
  line.SetBounds(r);
  line.SetColours(colour, colour);
}

}  // namespace

Form8::Form8(platform::Platform& platform) : platform_(platform) {
  window.SetCaption("Velkhorn 提示");
  window.SetSize(kWidth, kHeight);
  window.borderless = true;
  window.toolWindow = true;
  window.topmost = true;
  window.background = ui::Colour::Rgb(255, 255, 255);
  Label1 = &window.Add<ui::Label>("Label1");
  Label1->SetText("Velkhorn 提示您：");
  Label1->SetBounds(Rect{16, 8, kWidth - 4, 24});
  Label2 = &window.Add<ui::Label>("Label2");
  Label2->SetText("地图即将加载完成，游戏马上开始！");
  Label2->SetBounds(Rect{16, 32, kWidth - 4, 48});
  Line(window, "LineMiddle", Rect{0, 26, kWidth, 27}, ui::Colour::Rgb(0, 160, 0));
  Line(window, "LineTop", Rect{0, 0, kWidth, 1}, ui::Colour::Rgb(220, 0, 0));
  Line(window, "LineBottom", Rect{0, kHeight - 1, kWidth, kHeight}, ui::Colour::Rgb(220, 0, 0));
  Line(window, "LineLeft", Rect{0, 0, 1, kHeight}, ui::Colour::Rgb(0, 0, 220));
  Line(window, "LineRight", Rect{kWidth - 1, 0, kWidth, kHeight}, ui::Colour::Rgb(0, 0, 220));
}

Form8::~Form8() { Unload(); }

void Form8::Park() { window.SetPosition(platform::Point{-kWidth, -kHeight}); }

void Form8::Load() {
  if (loaded_) return;
  loaded_ = true;
  NoticeAlpha = 1;
  window.SetOpacity(NoticeAlpha);
  // It waits just outside the screen's top-left corner, shown, until a notice brings it in.
  Park();
  platform_.ui.Realize(window);
  window.Show();
}

void Form8::Unload() {
  if (!loaded_) return;
  loaded_ = false;
  if (fadeTimer_ != 0) platform_.loop.StopTimer(fadeTimer_);
  fadeTimer_ = 0;
  window.Hide();
  platform_.ui.Destroy(window);
}

void Form8::PostNotice(const std::string& text) {
  Label2->SetText(text);
  NoticeAlpha = 255;
  if (fadeTimer_ == 0 && loaded_) fadeTimer_ = platform_.loop.StartTimer(kFadeTickMs, [this] { FadeTick(); });
}

void Form8::FadeTick() {
  if (NoticeAlpha <= 0) NoticeAlpha = 1;
  if (NoticeAlpha < 2) {
    Park();
    if (fadeTimer_ != 0) platform_.loop.StopTimer(fadeTimer_);
    fadeTimer_ = 0;
    return;
  }
  if (NoticeAlpha > 200) NoticeAlpha -= 1;
  else if (NoticeAlpha > 100) NoticeAlpha -= 2;
  else NoticeAlpha -= 3;
  // The bottom-right corner of the work area, measured from the screen's origin.
  const Rect work = platform_.desktop.WorkArea();
  window.SetPosition(platform::Point{(work.right - work.left) - kWidth, (work.bottom - work.top) - kHeight});
  window.SetOpacity(NoticeAlpha);
}

}  // namespace velkhorn::app
