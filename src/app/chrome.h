#pragma once
// The main window's chrome: its skin, the title strip that moves it, the two picture buttons with their
// hover images, and the look and clicks of every link label, wherever its page made it.
#include <array>
#include <functional>
#include <string>

#include "platform/platform.h"
#include "ui/controls.h"

namespace velkhorn::app {

class Chrome {
 public:
  static constexpr int kLinkLabelCount = 9;
  struct Links {
    std::function<void()> minimise;
    std::function<void()> close;
    // A link label was clicked (after it went back to its normal look).
    std::function<void(int)> linkClicked;
  };
  Chrome(platform::Platform& platform, ui::Window& window, Links actions);
  // Makes the title strip and the picture buttons, and gives every link label its look and click. Run after
  // the pages made their controls and the link labels (`frames`: the pages, part of the surface), so that
  // the title strip's controls lie above them.
  void Build(const std::array<ui::Frame*, 5>& frames);

  // The window's link labels, made where their pages ask for them: 0 "当前：未启动→", 7 the screen mode and
  // 8 the window modes by the settings page; 1 … 3 the account's links in the login box and 4 … 6 the
  // rotating links below the pages by the online side.
  std::array<ui::Label*, kLinkLabelCount> Label{};
  // Makes link label `index` ("Label(index)") on `parent` (the window itself when null) with the link
  // colour on the page colour; its look under the pointer and its click come with Build.
  ui::Label& MakeLink(int index, const std::string& text, platform::Rect bounds, ui::Control* parent = nullptr);

  ui::Label* TitleLabel = nullptr;
  ui::Picture* Picture5 = nullptr;  // minimise
  ui::Picture* Picture6 = nullptr;  // close
  ui::Picture* Picture3 = nullptr;  // minimise under the pointer, over Picture5
  ui::Picture* Picture4 = nullptr;  // close under the pointer, over Picture6
  int DragFlag = 0;                 // 1 while the pointer was last seen in the top strip

  // Rotating link 1 … 3 (Label(4) … Label(6)) shows `text`.
  void ShowRotatingLink(int k, const std::string& text);
  // A click on link label `index`: the label goes back to its normal look, then acts.
  void Label_Click(int index);

 private:
  void SurfaceMouseMove(platform::Point p);
  void SurfaceMouseDown(platform::Point p);
  void LinkHover(int index);

  platform::Platform& platform_;
  ui::Window& window_;
  Links actions_;
};

}  // namespace velkhorn::app
