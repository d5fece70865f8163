// The whole program on the simulated platform: a scheme loaded at start, a game running in the game
// window, and what a player's keys become.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "app/forms.h"
#include "platform/sim/sim_platform.h"

namespace velkhorn::app {
namespace {

namespace fs = std::filesystem;
using platform::Point;
using platform::Rect;
using platform::sim::InputRecord;
using platform::sim::SimPlatform;

constexpr int kVkQ = 'Q', kVkW = 'W', kVkAlt = 164;

class ProgramWithGame : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("velkhorn-app-keys-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "prog" / "KeyAndMouse");
    fs::create_directories(root_ / "prog" / "Chat");
    fs::create_directories(root_ / "game");
    std::ofstream(root_ / "prog" / "KeyAndMouse" / "scheme.ini") << "[KeySet]\r\nKey1=,81,127,125,\r\nKey2=,87,\r\n";
    std::ofstream(root_ / "prog" / "Chat" / "chat.ini") << "[ChatSet]\r\nChat1=gg wp\r\n";
    std::ofstream(root_ / "game" / "War3.exe") << "MZ";
    sim.programPath = root_ / "prog" / "velkhorn.exe";
    sim.registry.WriteString(platform::RegistryRoot::CurrentUser, "SOFTWARE\\Tovrinak\\Keyloft", "War3Path",
                    (root_ / "game").string());
    // The windowed game of the grid example: window at (10, 20), 808 × 630, client area 800 × 600.
    game_ = sim.AddWindow("Warcraft III", "Warcraft III", Rect{10, 20, 818, 650}, 4, 26, 77);
    sim.SetForegroundWindow(game_);
  }
  void TearDown() override { fs::remove_all(root_); }

  void StartGame() { std::ofstream(root_ / "game" / "TempReplay.w3g") << "x"; }

  // Starts the program with the options, lets the monitor see the game, and moves the cursor over the game.
  void StartProgram(std::vector<std::string> options) {
    app = std::make_unique<Application>(sim.platform());
    ASSERT_TRUE(app->Start(options));
    sim.Advance(600);
    sim.UserMouseMove(Point{400, 300});
    sim.loop.PumpPending();
  }

  std::vector<InputRecord> SentSince(std::size_t from) const {
    return std::vector<InputRecord>(sim.sent.begin() + static_cast<long>(from), sim.sent.end());
  }
  bool Delivered(std::uint32_t vk) const {
    for (const auto& r : sim.delivered) {
      if (r.type == InputRecord::Type::Key && r.code == vk) return true;
    }
    return false;
  }

  SimPlatform sim;
  std::unique_ptr<Application> app;
  fs::path root_;
  platform::WindowId game_ = 0;
};

TEST_F(ProgramWithGame, ATriggerBecomesTwoClicksOnTheSkillButtonAndTheGameNeverSeesIt) {
  StartGame();
  StartProgram({"--scheme", "scheme"});
  ASSERT_EQ(app->form2().session().GameOn, 1) << "the monitor noticed the running game";
  ASSERT_EQ(app->form2().keyEditor().SettingList[2]->count(), 3) << "header row and two entries";
  EXPECT_EQ(app->form2().keyEditor().SettingList[2]->item(1), "Q    ＝Ski_1＋MousL");

  const std::size_t before = sim.sent.size();
  sim.UserKeyDown(kVkQ);
  sim.UserKeyUp(kVkQ);
  sim.loop.PumpPending();

  EXPECT_FALSE(Delivered(kVkQ)) << "neither the press nor the release reaches the game";
  auto sent = SentSince(before);
  ASSERT_EQ(sent.size(), 4u);
  for (const auto& click : sent) {
    EXPECT_EQ(click.type, InputRecord::Type::Mouse);
    EXPECT_EQ(click.pt, (Point{692, 575})) << "Ski_1 of an 800 × 600 client area at (14, 46)";
  }
  EXPECT_EQ(sent[0].code, platform::kMsgLButtonDown);
  EXPECT_EQ(sent[3].code, platform::kMsgLButtonUp);
}

TEST_F(ProgramWithGame, AForbiddenKeyIsSwallowedPressAndRelease) {
  StartGame();
  StartProgram({"--scheme", "scheme"});
  const std::size_t before = sim.sent.size();
  sim.UserKeyTap(kVkW);
  sim.loop.PumpPending();
  EXPECT_FALSE(Delivered(kVkW));
  EXPECT_EQ(sim.sent.size(), before) << "nothing is played for a forbidden key";
}

TEST_F(ProgramWithGame, WithoutARunningGameKeysPassUnchanged) {
  StartProgram({"--scheme", "scheme"});
  EXPECT_EQ(app->form2().session().GameOn, 0);
  sim.UserKeyTap(kVkQ);
  sim.loop.PumpPending();
  EXPECT_TRUE(Delivered(kVkQ));
  // The game starts: within half a second the same key is remapped.
  StartGame();
  sim.Advance(500);
  sim.delivered.clear();
  sim.UserKeyTap(kVkQ);
  sim.loop.PumpPending();
  EXPECT_FALSE(Delivered(kVkQ));
}

// The hooks read what the editors and the settings page hand over: each edit of a list and each click on
// a switch counts at the next key, before anything is saved.
TEST_F(ProgramWithGame, EditsAndSwitchClicksCountAtTheNextKey) {
  StartGame();
  StartProgram({"--scheme", "scheme", "--chat", "chat"});
  Form2& main = app->form2();
  const auto remapped = [&](std::uint32_t vk) {
    sim.delivered.clear();
    sim.UserKeyTap(static_cast<int>(vk));
    sim.loop.PumpPending();
    return !Delivered(vk);
  };
  ASSERT_TRUE(remapped(kVkQ));
  ASSERT_TRUE(remapped(kVkW));

  // Remapping switched off and on again by clicks on its box.
  main.settingsPage().DefaultCheck[1]->UserToggle();
  EXPECT_FALSE(remapped(kVkQ)) << "remapping switched off";
  main.settingsPage().DefaultCheck[1]->UserToggle();
  EXPECT_TRUE(remapped(kVkQ)) << "remapping switched on again";

  // Row 2 (W, forbidden) deleted: W passes, Q is still remapped.
  main.CheckLabel_Click(2);
  main.keyEditor().SettingList[2]->UserSelect(2);
  sim.messageAnswers.push_back(platform::MessageAnswer::Yes);
  main.keyEditor().SettingCommand[7]->UserClick();
  ASSERT_EQ(main.keyEditor().SettingList[2]->count(), 2);
  EXPECT_FALSE(remapped(kVkW)) << "the deleted entry no longer swallows its key";
  EXPECT_TRUE(remapped(kVkQ));

  // "清空": nothing is remapped.
  main.keyEditor().SettingCommand[5]->UserClick();
  EXPECT_FALSE(remapped(kVkQ)) << "the cleared list remaps nothing";

  // The first chat line edited in the chat editor is what Alt+1 types.
  main.CheckLabel_Click(3);
  main.chatEditor().SettingList[4]->UserDoubleClickItem(0);
  main.chatEditor().SettingText[12]->SetText("go");
  main.chatEditor().SettingCommand[11]->UserClick();
  sim.UserKeyDown(kVkAlt);
  sim.UserKeyTap('1');
  sim.UserKeyUp(kVkAlt);
  sim.loop.PumpPending();
  EXPECT_EQ(sim.clipboardBytes, "go\xE3\x80\x80");
}

TEST_F(ProgramWithGame, AltOneTypesTheFirstChatLineThroughTheClipboard) {
  StartGame();
  StartProgram({"--chat", "chat"});
  ASSERT_EQ(app->form2().chatEditor().SettingList[4]->count(), 10);
  sim.UserKeyDown(kVkAlt);
  sim.UserKeyDown('1');
  sim.UserKeyUp('1');
  sim.UserKeyUp(kVkAlt);
  sim.loop.PumpPending();
  EXPECT_EQ(sim.clipboardBytes, "gg\xE3\x80\x80wp\xE3\x80\x80");
  EXPECT_FALSE(Delivered('1'));
}

TEST_F(ProgramWithGame, AGameEndResetsTheChatStateWithinHalfASecond) {
  StartGame();
  StartProgram({});
  sim.UserKeyTap(13);  // Enter opens the game's chat line
  ASSERT_EQ(app->form2().session().ChatState, 0);
  fs::remove(root_ / "game" / "TempReplay.w3g");
  sim.Advance(500);
  EXPECT_EQ(app->form2().session().GameOn, 0);
  EXPECT_EQ(app->form2().session().ChatState, 1);
}

// The health-bar keys ("[" for the own bars, "]" for the enemy's) are held down for the game while their
// switches are on; each way of ending that lets go of what it no longer needs.
struct HeldKeysCase {
  const char* what;
  std::function<void(Application& app, SimPlatform& sim, platform::WindowId game)> end;
  bool ownHeldAfter;
  bool enemyHeldAfter;
};

std::string HeldKeysCaseName(const ::testing::TestParamInfo<HeldKeysCase>& info) {
  static const char* const kNames[] = {"ProgramExits", "OwnBarsBoxOff", "EnemyBarsBoxOff", "GameClosed"};
  return kNames[info.index];
}

class HeldHealthBarKeys : public ProgramWithGame, public ::testing::WithParamInterface<HeldKeysCase> {};

TEST_P(HeldHealthBarKeys, AreLetGoWhenNoLongerWanted) {
  constexpr int kOwn = 219, kEnemy = 221, kHome = 36, kEnd = 35;
  const HeldKeysCase& c = GetParam();
  StartGame();
  StartProgram({});
  Form2& main = app->form2();
  // Both switches on, by the hotkeys, as a player turns them on in the game.
  if (!main.switches().Get(input::Switch::OwnHealthBars)) sim.UserKeyTap(kHome);
  if (!main.switches().Get(input::Switch::EnemyHealthBars)) sim.UserKeyTap(kEnd);
  sim.loop.PumpPending();
  ASSERT_NE(sim.input.AsyncKeyState(kOwn), 0);
  ASSERT_NE(sim.input.AsyncKeyState(kEnemy), 0);
  c.end(*app, sim, game_);
  sim.loop.PumpPending();
  EXPECT_EQ(sim.input.AsyncKeyState(kOwn) != 0, c.ownHeldAfter);
  EXPECT_EQ(sim.input.AsyncKeyState(kEnemy) != 0, c.enemyHeldAfter);
  app.reset();
  // Whatever the program still held is let go when it is gone.
  EXPECT_EQ(sim.input.AsyncKeyState(kOwn), 0);
  EXPECT_EQ(sim.input.AsyncKeyState(kEnemy), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, HeldHealthBarKeys,
    ::testing::Values(
        HeldKeysCase{"the program exits", [](Application& app, SimPlatform&, platform::WindowId) { app.Exit(); }, false,
                     false},
        HeldKeysCase{"the own bars' box is clicked off",
                     [](Application& app, SimPlatform&, platform::WindowId) { app.form2().settingsPage().DefaultCheck[3]->UserToggle(); },
                     false, true},
        HeldKeysCase{"the enemy bars' box is clicked off",
                     [](Application& app, SimPlatform&, platform::WindowId) { app.form2().settingsPage().DefaultCheck[4]->UserToggle(); },
                     true, false},
        HeldKeysCase{"the game is closed",
                     [](Application&, SimPlatform& sim, platform::WindowId game) {
                       sim.RemoveWindow(game);
                       sim.UserMouseMove(Point{300, 200});
                       sim.Advance(10);
                     },
                     false, false}),
    HeldKeysCaseName);

TEST_F(ProgramWithGame, UnknownSchemesAndOptionsAreToldNotFatal) {
  StartProgram({"--scheme", "nosuch", "--chat", "..\\evil", "--bogus"});
  ASSERT_EQ(sim.messages.size(), 3u);
  EXPECT_NE(sim.messages[0].text.find("nosuch"), std::string::npos);
  EXPECT_NE(sim.messages[2].text.find("--bogus"), std::string::npos);
  EXPECT_EQ(app->form2().keyEditor().SettingList[2]->count(), 0) << "nothing was loaded";
  EXPECT_TRUE(app->form2().window.visible());
}

TEST_F(ProgramWithGame, TheServiceOptionOverridesTheStoredAddressForOneRunOnly) {
  StartProgram({"--service", "http://127.0.0.1:8123/"});
  EXPECT_TRUE(sim.messages.empty());
  EXPECT_EQ(app->WebBase(), "http://127.0.0.1:8123");
  // Nothing of the option is stored: the next run uses the setting again.
  EXPECT_EQ(app->form2().store().LoadWebBase(), "https://www.tovrinak.com");
}

struct ServiceOption {
  const char* address;
  const char* base;  // nullptr: refused, told, and the setting serves
};

class ProgramWithServiceOption : public ProgramWithGame, public ::testing::WithParamInterface<ServiceOption> {};

// Addresses no request can reach, and addresses with a user name or password (which would go with every
// request and into the pages), are told as the unusable address they are.
TEST_P(ProgramWithServiceOption, IsTakenOnlyWhenARequestCanUseIt) {
  const ServiceOption& c = GetParam();
  StartProgram({"--service", c.address});
  if (c.base == nullptr) {
    ASSERT_EQ(sim.messages.size(), 1u);
    EXPECT_EQ(sim.messages[0].text, std::string("无法使用的服务地址：") + c.address + "\n应为 http:// 或 https:// 开头的地址");
    EXPECT_EQ(app->WebBase(), "https://www.tovrinak.com");
  } else {
    EXPECT_TRUE(sim.messages.empty());
    EXPECT_EQ(app->WebBase(), c.base);
  }
}

INSTANTIATE_TEST_SUITE_P(
    ProgramWithGame, ProgramWithServiceOption,
    ::testing::Values(ServiceOption{"file:///c:/x", nullptr}, ServiceOption{"http://127.0.0.1:0", nullptr},
                      ServiceOption{"http://127.0.0.1:65536/", nullptr}, ServiceOption{"http://svc:99999", nullptr},
                      ServiceOption{"http://svc:/", nullptr}, ServiceOption{"http://user:secret@svc.test", nullptr},
                      ServiceOption{"https://admin@svc.test/war3", nullptr}, ServiceOption{"http://sv_c/", nullptr},
                      ServiceOption{"http://-svc/", nullptr}, ServiceOption{"http://999.1.1.1/", nullptr},
                      ServiceOption{"http://a..b/", nullptr}, ServiceOption{"http://[::1/", nullptr},
                      ServiceOption{"http://127.0.0.1:65535/", "http://127.0.0.1:65535"},
                      ServiceOption{"https://svc.test/base/", "https://svc.test/base"},
                      ServiceOption{"http://[::1]:8080", "http://[::1]:8080"},
                      ServiceOption{"http://localhost:1", "http://localhost:1"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

}  // namespace
}  // namespace velkhorn::app
