// Start-up, the main window's tabs, the tray icon and the exit sequence, driven as a user would.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/forms.h"
#include "platform/sim/sim_platform.h"
#include "shell/startup.h"

namespace velkhorn::app {
namespace {

using platform::MessageAnswer;
using platform::sim::SimPlatform;

constexpr std::uint32_t kLeftUp = 514, kRightUp = 517, kLeftDown = 513, kMove = 512;

struct Started {
  SimPlatform sim;
  Application app{sim.platform()};
  Started() { EXPECT_TRUE(app.Start()); }
};

TEST(CountRunningInstances, CountsImageNamesWithoutRegardToCaseAndStopsAtTwo) {
  struct Case {
    std::vector<std::string> images;
    int expected;
  };
  const Case cases[] = {
      {{"explorer.exe", "velkhorn.exe"}, 1},
      {{"VELKHORN.EXE", "explorer.exe", "Velkhorn.exe"}, 2},
      {{"velkhorn.exe", "velkhorn.exe", "velkhorn.exe"}, 2},
      {{"velkhorn.exe.bak", "xvelkhorn.exe"}, 0},
      {{}, 0},
  };
  for (const auto& c : cases) {
    SimPlatform sim;
    sim.processImages = c.images;
    EXPECT_EQ(shell::CountRunningInstances(sim.processes, "velkhorn.exe"), c.expected) << c.images.size() << " images";
  }
}

TEST(Startup, ASecondCopyIsToldAndEnds) {
  struct Case {
    std::vector<std::string> images;
    bool anotherHolds;
    bool proceeds;
  };
  const Case cases[] = {
      {{"velkhorn.exe"}, false, true},
      {{"velkhorn.exe", "Velkhorn.exe"}, false, false},  // another process of the same name
      {{"velkhorn.exe"}, true, false},                   // the previous-instance claim alone refuses
  };
  for (const auto& c : cases) {
    SimPlatform sim;
    sim.processImages = c.images;
    sim.anotherInstanceHolds = c.anotherHolds;
    Application app(sim.platform());
    EXPECT_EQ(app.Start(), c.proceeds);
    if (c.proceeds) {
      EXPECT_TRUE(sim.messages.empty());
      EXPECT_TRUE(app.form2().window.visible());
      EXPECT_TRUE(sim.tray.HasIcon());
    } else {
      ASSERT_EQ(sim.messages.size(), 1u);
      EXPECT_EQ(sim.messages[0].text, "Tovrinak键盘精灵已经启动");
      EXPECT_EQ(sim.messages[0].title, "友情提示");
      EXPECT_EQ(sim.messages[0].icon, platform::MessageIcon::Information);
      EXPECT_FALSE(app.form2().window.visible());
      EXPECT_FALSE(sim.tray.HasIcon());
    }
    EXPECT_TRUE(sim.started.empty()) << "start-up registers nothing and runs no command";
  }
}

TEST(MainWindow, StartsOnTheSettingsTabWithSizeAndCaptions) {
  Started s;
  Form2& f = s.app.form2();
  EXPECT_EQ(f.window.width(), 680);
  EXPECT_EQ(f.window.height(), 550);
  EXPECT_EQ(f.currentTab(), 1);
  EXPECT_TRUE(f.SetFrame[0]->IsShown());
  const char* captions[] = {"设置", "鼠键", "喊话", "录象", "地图", "自定义", "说明"};
  for (int i = 1; i <= 7; ++i) EXPECT_EQ(f.CheckLabel[static_cast<std::size_t>(i)]->text(), captions[i - 1]);
  EXPECT_TRUE(f.Form2Show);
  EXPECT_EQ(s.sim.trayTip, "Velkhorn");
}

TEST(MainWindow, TabsShowOnePageAndMoveTheMarker) {
  Started s;
  Form2& f = s.app.form2();
  for (int tab : {2, 3, 5, 7, 1}) {
    f.CheckLabel[static_cast<std::size_t>(tab)]->UserClick();
    EXPECT_EQ(f.currentTab(), tab);
    int shownPages = 0;
    for (auto* frame : f.SetFrame) shownPages += frame->IsShown() ? 1 : 0;
    shownPages += f.helpCustom().WebBrowserSetting[1]->IsShown() + f.helpCustom().WebBrowserSetting[2]->IsShown();
    EXPECT_EQ(shownPages, 1) << "tab " << tab;
    const auto& marker = f.CheckLabel[0]->bounds();
    const auto& caption = f.CheckLabel[static_cast<std::size_t>(tab)]->bounds();
    EXPECT_TRUE(marker.top <= caption.top && marker.bottom >= caption.bottom) << "marker behind tab " << tab;
  }
}

TEST(MainWindow, EveryTabCaptionFitsItsPlaceInTheTabColumn) {
  Started s;
  Form2& f = s.app.form2();
  f.login().UserLogin = 1;  // "自定义" shown too
  f.PlaceTabs();
  for (int i = 1; i <= Form2::kTabCount; ++i) {
    const ui::Label& tab = *f.CheckLabel[static_cast<std::size_t>(i)];
    // Twips to pixels of the 96-dpi design the window is laid out in.
    const int needed = (s.sim.ui.TextWidthTwips(tab.font(), tab.text()) + 14) / 15;
    EXPECT_LE(needed, tab.bounds().Width()) << tab.text();
  }
}

TEST(MainWindow, WhileLoggedOutHelpTakesThePlaceOfTheCustomTab) {
  Started s;
  Form2& f = s.app.form2();
  EXPECT_FALSE(f.CheckLabel[6]->visible());
  const int helpTopLoggedOut = f.CheckLabel[7]->bounds().top;
  f.CheckLabel[7]->UserClick();
  EXPECT_TRUE(f.helpCustom().WebBrowserSetting[1]->IsShown());
  f.login().UserLogin = 1;  // logged in
  f.PlaceTabs();
  EXPECT_TRUE(f.CheckLabel[6]->visible());
  EXPECT_EQ(f.CheckLabel[6]->bounds().top, helpTopLoggedOut);
  EXPECT_GT(f.CheckLabel[7]->bounds().top, helpTopLoggedOut);
}

TEST(MainWindow, ReplayTabWithoutAGameDirectoryRedirectsToSettings) {
  Started s;
  Form2& f = s.app.form2();
  const auto dir = std::filesystem::temp_directory_path() / "velkhorn-tab-test";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  f.settingsPage().Setting[1]->SetText(dir.string());
  int replayOpens = 0;
  f.openReplayPage = [&] { ++replayOpens; };

  f.CheckLabel[2]->UserClick();
  f.CheckLabel[4]->UserClick();
  EXPECT_EQ(f.currentTab(), 1);
  ASSERT_EQ(s.sim.messages.size(), 1u);
  EXPECT_EQ(s.sim.messages[0].text, "请先设置您的魔兽运行文件路径！");
  EXPECT_EQ(replayOpens, 0);

  // Opening the settings tab reloaded the stored directory over the typed one: type it again.
  EXPECT_NE(f.settingsPage().Setting[1]->text(), dir.string());
  std::ofstream(dir / "war3.exe") << "x";
  f.settingsPage().Setting[1]->SetText(dir.string());
  f.CheckLabel[4]->UserClick();
  EXPECT_EQ(f.currentTab(), 4);
  EXPECT_TRUE(f.SetFrame[3]->IsShown());
  EXPECT_EQ(replayOpens, 1);
  std::filesystem::remove_all(dir);
}

TEST(MainWindow, AnErrorInATabActionStillCompletesTheSwitch) {
  Started s;
  Form2& f = s.app.form2();
  f.openKeyPage = [] { throw std::runtime_error("broken page"); };
  f.CheckLabel[2]->UserClick();
  EXPECT_EQ(f.currentTab(), 2);
  EXPECT_TRUE(f.SetFrame[1]->IsShown());
}

TEST(Tray, LeftClickShowsTheHiddenMainWindowOnlyWhenHidden) {
  Started s;
  Form2& f = s.app.form2();
  f.chrome().Picture5->UserClick();  // minimise to the tray
  EXPECT_FALSE(f.window.visible());
  EXPECT_FALSE(f.Form2Show);
  for (std::uint32_t ignored : {kMove, kLeftDown}) s.sim.TrayNotify(ignored);
  EXPECT_FALSE(f.window.visible());
  s.sim.TrayNotify(kLeftUp);
  EXPECT_TRUE(f.window.visible());
  EXPECT_EQ(f.window.state(), ui::WindowState::Normal);
  EXPECT_TRUE(f.Form2Show);
}

TEST(Tray, RightClickPopsUpTheMainMenuWithItsCaptions) {
  Started s;
  s.sim.TrayNotify(kRightUp);
  ASSERT_EQ(s.sim.poppedMenus.size(), 1u);
  EXPECT_EQ(s.sim.poppedMenus[0], "MainMenu");
  ui::MenuItem& menu = s.app.form3().MainMenu;
  std::vector<std::string> captions;
  for (const auto& item : menu.children) {
    if (item.visible) captions.push_back(item.caption);
  }
  EXPECT_EQ(captions, (std::vector<std::string>{"访问官方网站", "-", "软件目录", "窗口模式设置", "-", "快速打开魔兽",
                                                "魔兽版本切换", "启动游戏平台", "软件设置", "-", "退出程序"}));
  EXPECT_FALSE(menu.Find("NOMSBB")->enabled);
  EXPECT_TRUE(menu.Find("CKYXSZ_B")->checked);
  EXPECT_EQ(menu.Find("DKMSFS(4)")->caption, "OGL 窗口方式");
}

TEST(Tray, SoftwareSettingsShowsTheMainWindow) {
  Started s;
  s.app.form2().Minimise();
  s.sim.menuChoices = {"RJSZ"};
  s.sim.TrayNotify(kRightUp);
  EXPECT_TRUE(s.app.form2().window.visible());
  EXPECT_TRUE(s.app.form2().Form2Show);
}

TEST(Exit, AnsweringNoChangesNothing) {
  Started s;
  s.sim.messageAnswers = {MessageAnswer::No};
  s.sim.menuChoices = {"TCCX"};
  s.sim.TrayNotify(kRightUp);
  ASSERT_EQ(s.sim.messages.size(), 1u);
  EXPECT_EQ(s.sim.messages[0].text, "确认退出？");
  EXPECT_EQ(s.sim.messages[0].title, "退出程序");
  EXPECT_EQ(s.sim.messages[0].buttons, platform::MessageButtons::YesNo);
  EXPECT_TRUE(s.sim.tray.HasIcon());
  EXPECT_TRUE(s.app.form2().window.visible());
  EXPECT_FALSE(s.sim.quitRequested());
}

TEST(Exit, FromTheTrayWhileHiddenShowsTheWindowAsksThenEnds) {
  Started s;
  Form2& f = s.app.form2();
  f.Minimise();
  bool shownWhenAsked = false;
  s.sim.messageAnswers = {MessageAnswer::Yes};
  s.sim.whileMessageShown = [&](const platform::sim::ShownMessage&) {
    shownWhenAsked = f.window.visible() && f.Form2Show && s.sim.tray.HasIcon();
  };
  s.sim.menuChoices = {"TCCX"};
  s.sim.TrayNotify(kRightUp);
  EXPECT_TRUE(shownWhenAsked) << "the question comes with the window back on screen and the icon still there";
  EXPECT_FALSE(s.sim.tray.HasIcon());
  EXPECT_TRUE(s.sim.quitRequested());
  EXPECT_EQ(s.sim.quitCode(), 0);
  EXPECT_FALSE(s.sim.IsRealized(f.window));
  EXPECT_FALSE(s.sim.IsRealized(s.app.form3().window));
}

TEST(Exit, TheCloseButtonRunsTheSameQuestion) {
  Started s;
  s.sim.messageAnswers = {MessageAnswer::Yes};
  s.app.form2().chrome().Picture6->UserClick();
  EXPECT_EQ(s.sim.messages.size(), 1u);
  EXPECT_TRUE(s.sim.quitRequested());
}

// The question is modal, but the tray menu and the close button still work while it is open: a player
// who asks again gets the one question, and a Yes ends the program once.
TEST(Exit, AskingAgainWhileTheQuestionIsOpenAddsNoSecondQuestion) {
  Started s;
  s.sim.messageAnswers = {MessageAnswer::Yes, MessageAnswer::Yes};
  int asked = 0;
  s.sim.whileMessageShown = [&](const platform::sim::ShownMessage&) {
    if (++asked > 1) return;
    s.sim.menuChoices = {"TCCX"};
    s.sim.TrayNotify(kRightUp);
    s.app.form2().chrome().Picture6->UserClick();
  };
  s.app.form2().chrome().Picture6->UserClick();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(s.sim.messages.size(), 1u);
  EXPECT_TRUE(s.sim.quitRequested());
  EXPECT_FALSE(s.sim.tray.HasIcon());
}

TEST(Exit, AfterNoTheQuestionCanBeAskedAgain) {
  Started s;
  s.sim.messageAnswers = {MessageAnswer::No, MessageAnswer::Yes};
  s.app.form2().chrome().Picture6->UserClick();
  EXPECT_FALSE(s.sim.quitRequested());
  s.app.form2().chrome().Picture6->UserClick();
  EXPECT_EQ(s.sim.messages.size(), 2u);
  EXPECT_TRUE(s.sim.quitRequested());
}

}  // namespace
}  // namespace velkhorn::app
