// The launcher behind the tray menu: the game in its modes, versions, platforms, folders, and where a
// wrong setting leads the user.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/forms.h"
#include "platform/sim/sim_platform.h"
#include "shell/launcher.h"

namespace velkhorn::app {
namespace {

namespace fs = std::filesystem;
using platform::ShowState;
using platform::sim::SimPlatform;

constexpr std::uint32_t kRightUp = 517;

class LauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("velkhorn-launcher-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "Warcraft III");
    fs::create_directories(root_ / "Var 1.20");
    fs::create_directories(root_ / "empty version");
    std::ofstream(root_ / "Warcraft III" / "War3.exe") << "MZ";
    std::ofstream(root_ / "Var 1.20" / "War3.exe") << "MZ";
    std::ofstream(root_ / "client.exe") << "MZ";
    std::ofstream(root_ / "CLIENT2.EXE") << "MZ";
    sim.programPath = root_ / "velkhorn.exe";
    ASSERT_TRUE(app.Start());
    game_ = (root_ / "Warcraft III").string();
  }
  void TearDown() override { fs::remove_all(root_); }

  void Choose(const std::string& item) {
    sim.menuChoices = {item};
    sim.TrayNotify(kRightUp);
  }
  void Slots(std::initializer_list<std::pair<int, std::string>> texts) {
    settings::SettingsPageValues page;
    for (int i = 2; i <= 21; ++i) page.setting[static_cast<std::size_t>(i)].clear();
    for (const auto& [index, text] : texts) page.setting[static_cast<std::size_t>(index)] = text;
    app.form3().UpdateClick(page);
  }

  SimPlatform sim;
  Application app{sim.platform()};
  fs::path root_;
  std::string game_;
};

TEST_F(LauncherTest, QuickLaunchQuotesTheGameAndAddsTheModesOptions) {
  app.form3().Form2Setting0 = game_;
  const char* options[] = {"", "", " -window", " -opengl", " -opengl -window"};
  for (int mode = 1; mode <= 4; ++mode) {
    sim.started.clear();
    Choose("DKMSFS(" + std::to_string(mode) + ")");
    ASSERT_EQ(sim.started.size(), 1u) << mode;
    EXPECT_EQ(sim.started[0].commandLine, "\"" + game_ + "\\war3.exe\"" + options[mode]);
    EXPECT_EQ(sim.started[0].show, ShowState::Normal);
  }
}

TEST_F(LauncherTest, AWrongGameDirectoryIsToldAndLeadsToTheSettingsPage) {
  app.form3().Form2Setting0 = (root_ / "nowhere").string();
  app.form2().CheckLabel_Click(2);
  app.form2().window.SetState(ui::WindowState::Minimized);
  for (const char* item : {"DKMSFS(2)", "war3mulu"}) {
    sim.messages.clear();
    Choose(item);
    ASSERT_EQ(sim.messages.size(), 1u) << item;
    EXPECT_EQ(sim.messages[0].text, shell::kBadGamePathText);
    EXPECT_EQ(sim.messages[0].title, "友情提示");
    EXPECT_EQ(app.form2().currentTab(), 1);
    EXPECT_EQ(app.form2().window.state(), ui::WindowState::Normal);
  }
  EXPECT_TRUE(sim.started.empty());
}

TEST_F(LauncherTest, OnlyConfiguredVersionsShowAndTheStandByEntryComesBack) {
  ui::MenuItem& menu = app.form3().MainMenu;
  Slots({{4, "War1.22"}, {9, (root_ / "Var 1.20").string()}});
  EXPECT_TRUE(menu.Find("MSBB")->visible);
  EXPECT_FALSE(menu.Find("NOMSBB")->visible);
  EXPECT_EQ(menu.Find("MSBBQH(3)")->caption, "切换为 War1.22");
  for (int i : {2, 4, 5}) EXPECT_FALSE(menu.Find("MSBBQH(" + std::to_string(i) + ")")->visible) << i;
  EXPECT_EQ(app.form3().LaunchTable[3], "War1.22");
  EXPECT_TRUE(menu.Find("NOYXPT")->visible);
  Slots({});
  EXPECT_FALSE(menu.Find("MSBB")->visible);
  EXPECT_TRUE(menu.Find("NOMSBB")->visible) << "never both, never neither";
}

TEST_F(LauncherTest, AVersionSwitchCopiesWithQuotedFoldersOrTellsWhy) {
  app.form3().Form2Setting0 = game_;
  Slots({{2, "War1.20"}, {7, (root_ / "Var 1.20").string()}, {3, "空的"}, {8, (root_ / "empty version").string()}});
  Choose("MSBBQH(1)");
  ASSERT_EQ(sim.started.size(), 1u);
  EXPECT_EQ(sim.started[0].commandLine, "xcopy \"" + (root_ / "Var 1.20").string() + "\" \"" + game_ + "\" /c /y");
  EXPECT_EQ(sim.started[0].show, ShowState::Hidden);
  ASSERT_EQ(sim.messages.size(), 1u);
  EXPECT_EQ(sim.messages[0].text, shell::kVersionSwitchedText);

  Choose("MSBBQH(2)");
  ASSERT_EQ(sim.messages.size(), 2u);
  EXPECT_EQ(sim.messages[1].text, "未找到版本（空的）的安装文件，请重新设定！");
  EXPECT_EQ(sim.started.size(), 1u);

  app.form2().session().WarcraftIII_RUN = true;
  app.form3().Form2Setting0 = (root_ / "nowhere").string();
  Choose("MSBBQH(1)");
  ASSERT_EQ(sim.messages.size(), 3u);
  EXPECT_EQ(sim.messages[2].text, shell::kGameRunningText) << "no path is tested while the game runs";
}

TEST_F(LauncherTest, APlatformStartsQuotedAndACapitalExeIsRefused) {
  Slots({{12, "VS 平台"}, {17, (root_ / "client.exe").string()}, {13, "HF"}, {18, (root_ / "CLIENT2.EXE").string()}});
  Choose("YXPTQD(1)");
  ASSERT_EQ(sim.started.size(), 1u);
  EXPECT_EQ(sim.started[0].commandLine, "\"" + (root_ / "client.exe").string() + "\"");
  Choose("YXPTQD(2)");
  ASSERT_EQ(sim.messages.size(), 1u);
  EXPECT_EQ(sim.messages[0].text, "未找到平台（HF）的可执行性文件，请重新设定！");
  EXPECT_EQ(sim.started.size(), 1u);
}

TEST_F(LauncherTest, FoldersOpenInExplorerInQuotes) {
  app.form3().Form2Setting0 = game_;
  Choose("war3mulu");
  Choose("velkhornmulu");
  ASSERT_EQ(sim.started.size(), 2u);
  EXPECT_EQ(sim.started[0].commandLine, "explorer.exe  \"" + game_ + "\"");
  EXPECT_EQ(sim.started[1].commandLine, "explorer.exe  \"" + root_.string() + "\"");
}

TEST(ExplorerCommand, KeepsAQueryInsideItsOneArgumentAndRefusesQuotes) {
  EXPECT_EQ(shell::ExplorerCommand("http://example.test/war3?a=1&b=2"), "explorer.exe  \"http://example.test/war3?a=1&b=2\"");
  EXPECT_EQ(shell::ExplorerCommand("C:\\x\" & calc"), "");
}

TEST_F(LauncherTest, TheStateLinkPopsUpTheQuickLaunchMenu) {
  app.form3().Form2Setting0 = game_;
  sim.menuChoices = {"DKMSFS(2)"};
  app.form2().chrome().Label[0]->UserClick();
  ASSERT_EQ(sim.poppedMenus.size(), 1u);
  EXPECT_EQ(sim.poppedMenus[0], "DKMS");
  ASSERT_EQ(sim.started.size(), 1u);
}

}  // namespace
}  // namespace velkhorn::app
