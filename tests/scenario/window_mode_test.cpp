// The game window's modes from the tray's submenu and the settings page, and the main window's chrome:
// the top strip that moves it, the picture buttons' hover images, the link labels' looks.
#include <gtest/gtest.h>

#include "app/forms.h"
#include "app/skin.h"
#include "platform/input.h"
#include "platform/sim/sim_platform.h"

namespace velkhorn::app {
namespace {

using platform::Rect;
using platform::sim::SimPlatform;

constexpr std::uint32_t kOverlapped = 0x00CF0000;  // caption, sizing border, system menu, min/max boxes
constexpr int kVkF5 = 0x74;

struct Desk {
  SimPlatform sim;
  Application app{sim.platform()};
  platform::WindowId game = 0;
  platform::WindowId progman = 0;
  explicit Desk(Rect workArea = Rect{0, 0, 1024, 738}) {
    sim.SetScreen(1024, 768);
    sim.desktop.SetWorkArea(workArea);
    progman = sim.AddWindow("Progman", "Program Manager", Rect{0, 0, 1024, 768});
    game = sim.AddWindow("Warcraft III", "Warcraft III", Rect{40, 30, 848, 676}, 4, 42);
    EXPECT_TRUE(app.Start());
  }
  ui::MenuItem& Item(int mode) { return *app.form3().MainMenu.Find(shell::WindowModeItemName(mode)); }
  void Choose(int mode) { Item(mode).UserChoose(); }
  std::string Marks() {
    std::string marks;
    for (int mode = 0; mode <= 4; ++mode) marks += Item(mode).checked ? '1' : '0';
    return marks;
  }
  SimPlatform::FakeWindow& Game() { return *sim.FindFake(game); }
  int Refreshes() {
    int n = 0;
    for (const auto& key : sim.desktop.postedKeys) n += key.window == progman && key.vk == kVkF5 ? 1 : 0;
    return n;
  }
};

TEST(WindowModes, EachChoiceChangesTheGameWindowAndTheMarks) {
  struct Case {
    const char* what;
    std::vector<int> choices;
    std::string marks;  // CKYXSZ_B, CKYXSZ(1) ... CKYXSZ(4)
    Rect rect;
    bool topmost;
    std::uint32_t style;
    int refreshes;
  };
  const Rect start{40, 30, 848, 676};
  const Rect work{0, 0, 1024, 738};
  const Rect centred{112, 69, 912, 669};
  const Case cases[] = {
      {"full screen fills the work area", {1}, "01000", work, false, kOverlapped, 1},
      {"full screen twice: the second does nothing", {1, 1}, "01000", work, false, kOverlapped, 1},
      {"topmost keeps place and size", {2}, "00100", start, true, kOverlapped, 1},
      {"over the taskbar implies 1 and 2; the inner mode 2 refreshes too", {3}, "01110", Rect{0, 0, 1024, 768}, true,
       kOverlapped, 2},
      {"no title bar clears caption and sizing border", {4}, "00001", start, false, 0x000B0000, 1},
      {"1, 2 and 4 together", {1, 2, 4}, "01101", work, true, 0x000B0000, 3},
      {"3 then 0: 800 x 600 centred on the work area, no longer topmost", {3, 0}, "10000", centred, false, kOverlapped, 3},
      {"1 then 0 on a 1024 x 738 work area: (112, 69)", {1, 0}, "10000", centred, false, kOverlapped, 2},
      {"4 then 0: caption and sizing border back", {4, 0}, "10000", start, false, kOverlapped, 2},
      {"0 while checked does nothing", {0}, "10000", start, false, kOverlapped, 0},
      {"2 then 0: only the topmost state goes", {2, 0}, "10000", start, false, kOverlapped, 2},
  };
  for (const auto& c : cases) {
    Desk d;
    for (int mode : c.choices) d.Choose(mode);
    EXPECT_EQ(d.Marks(), c.marks) << c.what;
    EXPECT_EQ(d.Game().windowRect, c.rect) << c.what;
    EXPECT_EQ(d.Game().topmost, c.topmost) << c.what;
    EXPECT_EQ(d.Game().style, c.style) << c.what;
    EXPECT_EQ(d.Refreshes(), c.refreshes) << c.what;
  }
}

TEST(WindowModes, ACheckedModeIgnoresTheGameWindowChangedByOtherMeans) {
  Desk d;
  d.Choose(1);
  const Rect moved{5, 6, 405, 306};
  d.sim.desktop.PlaceWindow(d.game, platform::ZOrder::Top, moved);
  d.Choose(1);
  EXPECT_EQ(d.Game().windowRect, moved) << "choosing a checked mode again does nothing";
  d.Choose(0);
  EXPECT_EQ(d.Game().windowRect, (Rect{112, 69, 912, 669}));
  d.sim.desktop.PlaceWindow(d.game, platform::ZOrder::Top, moved);
  d.Choose(0);
  EXPECT_EQ(d.Game().windowRect, moved) << "restoring the default while it is checked does nothing";
  EXPECT_EQ(d.Refreshes(), 2);
}

TEST(WindowModes, UndoingModeOneCentresOnTheAreaSizeNotItsCorner) {
  // A taskbar on the left: the work area starts at x = 60, and the centred place ignores that.
  Desk d(Rect{60, 0, 1024, 768});
  d.Choose(1);
  EXPECT_EQ(d.Game().windowRect, (Rect{60, 0, 1024, 768}));
  d.Choose(0);
  EXPECT_EQ(d.Game().windowRect, (Rect{82, 84, 882, 684}));
}

TEST(WindowModes, ModesRestoreAMinimisedGameFirst) {
  Desk d;
  d.Game().minimised = true;
  d.Choose(2);
  EXPECT_FALSE(d.Game().minimised);
  EXPECT_TRUE(d.Game().topmost);
}

TEST(WindowModes, WithoutAGameWindowOnlyTheMarksChangeAndTheRefreshIsPosted) {
  Desk d;
  d.sim.RemoveWindow(d.game);
  d.Choose(3);
  EXPECT_EQ(d.Marks(), "01110");
  EXPECT_EQ(d.Refreshes(), 2);
}

TEST(WindowModes, TheGameWatchResetsTheMarksWhenTheGameIsGone) {
  Desk d;
  d.Choose(3);
  d.Choose(4);
  const std::uint32_t styleBefore = d.Game().style;
  d.sim.UserMouseMove(platform::Point{500, 400});
  EXPECT_EQ(d.Marks(), "01111") << "the game is still there";
  d.sim.RemoveWindow(d.game);
  const int refreshes = d.Refreshes();
  d.sim.UserMouseMove(platform::Point{510, 400});
  EXPECT_EQ(d.Marks(), "10000");
  EXPECT_EQ(d.Refreshes(), refreshes) << "the reset makes no window operation";
  EXPECT_EQ(styleBefore, 0x000B0000u);
}

TEST(WindowModes, BothPopUpsChooseTheSameModes) {
  Desk d;
  // The tray's main menu, submenu "窗口模式设置".
  d.sim.menuChoices.push_back("CKYXSZ(2)");
  d.sim.TrayNotify(517);
  EXPECT_TRUE(d.Game().topmost);
  // The settings page's label pops the submenu up under itself.
  Form2& f = d.app.form2();
  ASSERT_TRUE(f.chrome().Label[8]->IsShown());
  EXPECT_EQ(f.chrome().Label[8]->text(), "窗口游戏模式设置→");
  d.sim.menuChoices.push_back("CKYXSZ(1)");
  f.chrome().Label[8]->UserClick();
  ASSERT_FALSE(d.sim.poppedMenus.empty());
  EXPECT_EQ(d.sim.poppedMenus.back(), "MSCT");
  ASSERT_EQ(d.sim.ui.popupTops.size(), 1u);
  EXPECT_EQ(d.sim.ui.popupTops[0], f.chrome().Label[8]->bounds().bottom);
  EXPECT_EQ(d.Marks(), "01100");
  EXPECT_EQ(d.Game().windowRect, (Rect{0, 0, 1024, 738}));
  // The game-state label pops the quick-launch submenu up the same way.
  f.chrome().Label[0]->UserClick();
  EXPECT_EQ(d.sim.poppedMenus.back(), "DKMS");
  EXPECT_EQ(d.sim.ui.popupTops.back(), f.chrome().Label[0]->bounds().bottom);
}

// ---------------------------------------------------------------- chrome

TEST(MainWindowChrome, OnlyAPressInTheTopStripMovesTheWindow) {
  struct Case {
    int y;
    bool moves;
  };
  const Case cases[] = {{0, false}, {1, true}, {11, true}, {21, true}, {22, false}, {60, false}, {300, false}};
  for (const auto& c : cases) {
    Desk d;
    Form2& f = d.app.form2();
    f.window.UserMouseMove(platform::Point{200, c.y});
    EXPECT_EQ(f.chrome().DragFlag, c.moves ? 1 : 0) << "y = " << c.y;
    f.window.UserMouseDown(platform::Point{200, c.y});
    EXPECT_EQ(d.sim.ui.movedWindows.size(), c.moves ? 1u : 0u) << "y = " << c.y;
  }
}

TEST(MainWindowChrome, ThePressOnTheTitleTextMovesTheWindowToo) {
  Desk d;
  Form2& f = d.app.form2();
  f.window.UserMouseMove(platform::Point{200, 300});
  f.chrome().TitleLabel->UserMouseOver();
  f.chrome().TitleLabel->UserMouseDown();
  EXPECT_EQ(d.sim.ui.movedWindows, std::vector<std::string>{"Form2"});
}

TEST(MainWindowChrome, APressAfterLeavingTheStripDoesNotMove) {
  Desk d;
  Form2& f = d.app.form2();
  f.window.UserMouseMove(platform::Point{200, 10});
  f.window.UserMouseMove(platform::Point{200, 40});
  f.window.UserMouseDown(platform::Point{200, 10});
  EXPECT_TRUE(d.sim.ui.movedWindows.empty()) << "the flag follows the last move, not the press";
}

TEST(MainWindowChrome, PictureButtonsShowTheirHoverImageUntilThePointerLeaves) {
  Desk d;
  Form2& f = d.app.form2();
  struct Pair {
    ui::Picture* normal;
    ui::Picture* hover;
  };
  for (Pair p : {Pair{f.chrome().Picture5, f.chrome().Picture3}, Pair{f.chrome().Picture6, f.chrome().Picture4}}) {
    EXPECT_TRUE(p.normal->IsShown());
    EXPECT_FALSE(p.hover->IsShown());
    EXPECT_EQ(p.normal->bounds(), p.hover->bounds()) << "the hover image lies over the normal one";
    p.normal->UserMouseOver();
    EXPECT_FALSE(p.normal->IsShown()) << p.normal->name();
    EXPECT_TRUE(p.hover->IsShown()) << p.hover->name();
    f.window.UserMouseMove(platform::Point{300, 120});
    EXPECT_TRUE(p.normal->IsShown()) << "back on the background: " << p.normal->name();
    EXPECT_FALSE(p.hover->IsShown());
    p.normal->UserMouseOver();
    f.SetFrame[0]->UserMouseOver();
    EXPECT_TRUE(p.normal->IsShown()) << "over a page frame: " << p.normal->name();
    EXPECT_FALSE(p.hover->IsShown());
  }
  EXPECT_GT(f.chrome().Picture6->bounds().left, f.chrome().Picture5->bounds().left) << "close is right of minimise";
}

TEST(MainWindowChrome, TheHoverMinimiseImageHidesTheWindowToTheTray) {
  Desk d;
  Form2& f = d.app.form2();
  f.chrome().Picture5->UserMouseOver();
  f.chrome().Picture3->UserClick();
  EXPECT_FALSE(f.window.visible());
  EXPECT_FALSE(f.Form2Show);
  EXPECT_TRUE(f.chrome().Picture5->visible());
  EXPECT_FALSE(f.chrome().Picture3->visible());
  EXPECT_TRUE(d.sim.tray.HasIcon());
}

TEST(MainWindowChrome, TheHoverCloseImageAsksBeforeEnding) {
  Desk d;
  Form2& f = d.app.form2();
  f.chrome().Picture6->UserMouseOver();
  f.chrome().Picture4->UserClick();  // the scripted answer is No
  ASSERT_EQ(d.sim.messages.size(), 1u);
  EXPECT_EQ(d.sim.messages[0].text, "确认退出？");
  EXPECT_FALSE(d.app.exited());
  EXPECT_TRUE(f.chrome().Picture6->visible());
  EXPECT_FALSE(f.chrome().Picture4->visible());
}

TEST(MainWindowChrome, LinkLabelsFollowThePointer) {
  Desk d;
  Form2& f = d.app.form2();
  f.chrome().Label[1]->SetVisible(true);  // "访问Tovrinak", as a login shows it
  for (int i : {0, 1, 7, 8}) {
    ui::Label& label = *f.chrome().Label[static_cast<std::size_t>(i)];
    ASSERT_TRUE(label.IsShown()) << i;
    EXPECT_EQ(label.foreColour(), skin::kLink) << i;
    label.UserMouseOver();
    EXPECT_EQ(label.foreColour(), skin::kLinkHover) << i;
    EXPECT_EQ(label.font().underline, i >= 1 && i <= 6) << "only the link row is underlined: " << i;
    label.UserMouseDown();
    EXPECT_EQ(label.foreColour(), skin::kLinkPressed) << i;
    f.window.UserMouseMove(platform::Point{300, 120});
    EXPECT_EQ(label.foreColour(), skin::kLink) << i;
    EXPECT_FALSE(label.font().underline) << i;
  }
}

TEST(MainWindowChrome, NoHoverLookWhileAMouseButtonIsDown) {
  Desk d;
  Form2& f = d.app.form2();
  f.chrome().Label[1]->SetVisible(true);
  d.sim.UserMouseButton(platform::kMsgLButtonDown);
  f.chrome().Label[1]->UserMouseOver();
  EXPECT_EQ(f.chrome().Label[1]->foreColour(), skin::kLink);
  d.sim.UserMouseButton(platform::kMsgLButtonUp);
  f.chrome().Label[1]->UserMouseOver();
  EXPECT_EQ(f.chrome().Label[1]->foreColour(), skin::kLinkHover);
}

TEST(MainWindowChrome, AMouseOverALinkRunsNothingElseInsideIt) {
  Desk d;
  Form2& f = d.app.form2();
  f.chrome().Label[1]->SetVisible(true);
  const std::size_t started = d.sim.processes.started.size();
  // A click waiting in the window's events: it must run after the mouse-over, not inside it.
  int letThrough = 0;
  d.sim.duringPump = [&] {
    ++letThrough;
    f.chrome().Label[1]->UserClick();
  };
  f.chrome().Label[1]->UserMouseOver();
  d.sim.duringPump = nullptr;
  EXPECT_EQ(letThrough, 0) << "a mouse-over lets no events through";
  EXPECT_EQ(d.sim.processes.started.size(), started);
  EXPECT_EQ(f.chrome().Label[1]->foreColour(), skin::kLinkHover);
}

TEST(MainWindowChrome, AClickedLinkLooksNormalAgainAndHandsItsActionOn) {
  Desk d;
  Form2& f = d.app.form2();
  f.chrome().Label[1]->SetVisible(true);
  const std::size_t started = d.sim.processes.started.size();
  f.chrome().Label[1]->UserMouseOver();
  f.chrome().Label[1]->UserMouseDown();
  f.chrome().Label[1]->UserClick();
  EXPECT_EQ(f.chrome().Label[1]->foreColour(), skin::kLink);
  EXPECT_FALSE(f.chrome().Label[1]->font().underline);
  ASSERT_EQ(d.sim.processes.started.size(), started + 1) << "the service's home page opens in the browser";
  EXPECT_NE(d.sim.processes.started.back().commandLine.find(d.app.WebBase()), std::string::npos);
  // The screen-mode label fills the resolution boxes and opens nothing.
  f.chrome().Label[7]->UserClick();
  EXPECT_EQ(f.settingsPage().Setting[22]->text(), "1024");
  EXPECT_EQ(f.settingsPage().Setting[23]->text(), "768");
  EXPECT_EQ(d.sim.processes.started.size(), started + 1);
}

TEST(MainWindowChrome, RestoredWhileLoggedOutTheAccountBoxTakesTheKeyboard) {
  Desk d;
  Form2& f = d.app.form2();
  f.Minimise();
  f.login().Command1->SetDefault(false);
  f.window.SetState(ui::WindowState::Normal);
  f.window.onResize();  // the system's notice as the window comes back
  EXPECT_TRUE(f.window.visible());
  EXPECT_TRUE(f.login().Command1->isDefault()) << "the account box has the focus, so Enter logs in";
  // A resize notice while minimised changes nothing.
  f.login().Command1->SetDefault(false);
  f.window.SetState(ui::WindowState::Minimized);
  f.window.onResize();
  EXPECT_FALSE(f.login().Command1->isDefault());
}

TEST(MainWindowChrome, TheMessageStripNeverCoversTheTitleStrip) {
  Desk d;
  Form2& f = d.app.form2();
  f.ShowMessage("软件设置成功");
  int lowest = 0;
  for (int tick = 0; tick < 160; ++tick) {
    d.sim.Advance(20);
    const Rect& b = f.strip().label()->bounds();
    if (f.strip().label()->IsShown()) {
      EXPECT_GE(b.top, Form2::kTitleHeight) << "tick " << tick;
    }
    lowest = std::max(lowest, b.bottom);
  }
  EXPECT_GT(lowest, Form2::kTitleHeight + 12) << "the strip came down far enough to be read";
  // Controls made later lie above earlier ones: the strip, made last, is above the news picture it crosses.
  EXPECT_EQ(f.window.controls().back().get(), f.strip().label());
}

TEST(MainWindowChrome, TheSkinRoundsItsCornersAndFramesTheBand) {
  Desk d;
  const ui::Window& w = d.app.form2().window;
  EXPECT_GT(w.cornerRadius, 0);
  // The band between the title strip and the page area holds two framed panels side by side.
  int panelsInBand = 0;
  for (const auto& deco : w.decorations) {
    if (deco.kind == ui::Decoration::Kind::Panel && deco.bounds.top >= Form2::kTitleHeight &&
        deco.bounds.bottom <= Form2::kPageArea.top) {
      ++panelsInBand;
      EXPECT_TRUE(deco.line.set);
    }
  }
  EXPECT_EQ(panelsInBand, 2);
}

}  // namespace
}  // namespace velkhorn::app
