// The settings store over the simulated registry: defaults and creation rules of every value, the
// page's load and saves, the move of the product key to the user's hive, and failed writes.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/sim/sim_platform.h"
#include "settings/settings_store.h"

namespace velkhorn::settings {
namespace {

using platform::MessageAnswer;
using platform::RegistryRoot;
using platform::sim::SimPlatform;

constexpr std::string_view kBanBen = "SOFTWARE\\Tovrinak\\Keyloft\\BanBen";
constexpr std::string_view kPingTai = "SOFTWARE\\Tovrinak\\Keyloft\\PingTai";

// (Built by appending: GCC 12 warns falsely on "text" + std::to_string(i).)
std::string Numbered(const char* prefix, int i) {
  std::string name = prefix;
  name += std::to_string(i);
  return name;
}
std::string PathName(int i) { return Numbered("Path", i); }

class Store : public ::testing::Test {
 protected:
  std::optional<std::string> User(std::string_view key, std::string_view name) {
    return sim.registry.ReadString(RegistryRoot::CurrentUser, key, name);
  }
  std::optional<std::string> Product(std::string_view name) { return User(kProductKey, name); }
  void SetUser(std::string_view key, std::string_view name, std::string_view value) {
    sim.registry.WriteString(RegistryRoot::CurrentUser, key, name, value);
  }
  SettingsPageValues Load() {
    SettingsPageValues page;
    store.LoadSettingsPage(page, platform::DisplayMode{1920, 1080, 144});
    return page;
  }

  SimPlatform sim;
  std::set<std::string> files;  // existing files, by their exact path text
  SettingsStore store{sim.registry, "C:\\Games\\Velkhorn\\velkhorn.exe",
                      [this](const std::string& path) { return files.count(path) > 0; }};
};

TEST_F(Store, FirstStartCreatesEveryProductValueWithItsDefault) {
  const SettingsPageValues page = Load();
  EXPECT_EQ(page.setting[1], "D:\\Warcraft III\\");
  EXPECT_EQ(Product("War3Path"), "");
  EXPECT_EQ(User(kBanBen, ""), "|War1.20|War1.21|War1.22|War1.23|War1.24");
  EXPECT_EQ(User(kBanBen, "Path1"), "D:\\Warcraft III\\Var\\1.20");
  EXPECT_EQ(User(kBanBen, "Path5"), "D:\\Warcraft III\\Var\\1.24");
  EXPECT_EQ(User(kPingTai, ""), "|VS 平台|HF 平台|QQ 平台");
  EXPECT_EQ(User(kPingTai, "Path1"), "D:\\VS\\VSClient.exe");
  EXPECT_EQ(User(kPingTai, "Path2"), "D:\\浩方对战平台\\GameClient.exe");
  EXPECT_EQ(User(kPingTai, "Path3"), "D:\\QQBattleZone\\QQBattleZone.exe");
  EXPECT_EQ(User(kPingTai, "Path4"), "");
  EXPECT_EQ(User(kPingTai, "Path5"), "");
  // Shown as written: three platform rows with three different names, two rows empty.
  EXPECT_EQ(page.setting[12], "VS 平台");
  EXPECT_EQ(page.setting[13], "HF 平台");
  EXPECT_EQ(page.setting[14], "QQ 平台");
  EXPECT_EQ(page.setting[15], "");
  EXPECT_EQ(page.setting[20], "");
  EXPECT_EQ(page.setting[2], "War1.20");
  EXPECT_EQ(page.setting[11], "D:\\Warcraft III\\Var\\1.24");
  // Video values unreadable: the boxes keep their texts.
  EXPECT_EQ(page.setting[22], "800");
  EXPECT_EQ(page.setting[23], "600");
  EXPECT_EQ(page.setting[24], "75");
  EXPECT_FALSE(page.autostart);
  EXPECT_EQ(page.screenLabel, "当前屏幕分辨率:1920×1080×144Hz");

  EXPECT_EQ(store.LoadLastName(), "");
  EXPECT_EQ(Product("LastName"), "");
  EXPECT_EQ(store.LoadFlagString(), "|1|1|1|1|1|1|1|1|1|1|");
  EXPECT_EQ(Product("DefaultCheck"), "|1|1|1|1|1|1|1|1|1|1|");
  EXPECT_EQ(store.LoadAltZLine(), std::nullopt);
  EXPECT_EQ(Product("AltGText"), "报告：小地图坐标处出现状况，请队友注意！");
  // Nothing was written below the machine-wide key.
  EXPECT_EQ(sim.registry.ReadString(RegistryRoot::LocalMachine, kProductKey, "War3Path"), std::nullopt);
}

TEST_F(Store, GameDirectoryComesFromWar3PathThenTheGamesOwnValue) {
  sim.registry.WriteString(RegistryRoot::CurrentUser, kGameKey, "InstallPath", "E:\\War3");
  files.insert("E:\\War3\\War3.exe");
  EXPECT_EQ(Load().setting[1], "E:\\War3");
  EXPECT_EQ(Product("War3Path"), "") << "the game's value is not copied into War3Path";

  SetUser(kProductKey, "War3Path", "F:\\Old");  // without the game: falls through
  EXPECT_EQ(Load().setting[1], "E:\\War3");
  files.insert("F:\\Old\\War3.exe");
  EXPECT_EQ(Load().setting[1], "F:\\Old");
}

TEST_F(Store, SlotsWithoutNameOrFolderDisappearAndSavingCompactsThem) {
  SetUser(kBanBen, "", "|A||C|D|E|F|G");
  for (int i = 1; i <= 5; ++i) SetUser(kBanBen, PathName(i), Numbered("V", i));
  SetUser(kBanBen, "Path4", "");
  SettingsPageValues page = Load();
  EXPECT_EQ(page.setting[2], "A");
  EXPECT_EQ(page.setting[7], "V1");
  EXPECT_EQ(page.setting[3], "C");
  EXPECT_EQ(page.setting[8], "V3");
  EXPECT_EQ(page.setting[4], "E") << "only the first five names count; D has no folder";
  EXPECT_EQ(page.setting[9], "V5");
  EXPECT_EQ(page.setting[5], "");
  EXPECT_EQ(page.setting[6], "");

  page.setting[3] = "";                   // C's name removed: the row goes
  page.setting[5] = "LongName123";        // a new row, cut to seven characters
  page.setting[10] = "X";
  ASSERT_TRUE(store.SaveVersionSlots(page));
  EXPECT_EQ(User(kBanBen, ""), "|A|E|LongNam");
  EXPECT_EQ(User(kBanBen, "Path1"), "V1");
  EXPECT_EQ(User(kBanBen, "Path2"), "V5");
  EXPECT_EQ(User(kBanBen, "Path3"), "X");
  EXPECT_EQ(User(kBanBen, "Path4"), "");
  EXPECT_EQ(User(kBanBen, "Path5"), "");
  EXPECT_EQ(page.setting[4], "LongNam");
  EXPECT_EQ(page.setting[9], "X");
  EXPECT_EQ(page.setting[5], "");
}

TEST_F(Store, TheEdgeCaseOfNamesAEmptyC) {
  SetUser(kPingTai, "", "|A||C");
  for (int i = 1; i <= 5; ++i) SetUser(kPingTai, PathName(i), Numbered("P", i));
  SettingsPageValues page = Load();
  EXPECT_EQ(page.setting[12], "A");
  EXPECT_EQ(page.setting[13], "C");
  EXPECT_EQ(page.setting[14], "");
  ASSERT_TRUE(store.SavePlatformSlots(page));
  EXPECT_EQ(User(kPingTai, ""), "|A|C");
  EXPECT_EQ(User(kPingTai, "Path1"), "P1");
  EXPECT_EQ(User(kPingTai, "Path2"), "P3");
  EXPECT_EQ(User(kPingTai, "Path3"), "");
}

TEST_F(Store, AMissingSinglePathIsCreatedEmpty) {
  SetUser(kBanBen, "", "|A|B");
  SetUser(kBanBen, "Path1", "V1");
  const SettingsPageValues page = Load();
  EXPECT_EQ(page.setting[2], "A");
  EXPECT_EQ(page.setting[3], "");
  EXPECT_EQ(User(kBanBen, "Path2"), "");
  EXPECT_EQ(User(kBanBen, "Path5"), "");
}

struct ResolutionCase {
  const char* width;
  const char* height;
  const char* rate;
  int w, h, r;
};

class StoreResolution : public Store, public ::testing::WithParamInterface<ResolutionCase> {};

TEST_P(StoreResolution, NormalisesAndWritesNumbers) {
  const ResolutionCase& c = GetParam();
  SettingsPageValues page;
  page.setting[22] = c.width;
  page.setting[23] = c.height;
  page.setting[24] = c.rate;
  ASSERT_TRUE(store.SaveResolution(page));
  EXPECT_EQ(page.setting[22], std::to_string(c.w));
  EXPECT_EQ(page.setting[23], std::to_string(c.h));
  EXPECT_EQ(page.setting[24], std::to_string(c.r));
  EXPECT_EQ(sim.registry.ReadDword(RegistryRoot::CurrentUser, kVideoKey, "reswidth"), static_cast<std::uint32_t>(c.w));
  EXPECT_EQ(sim.registry.ReadDword(RegistryRoot::CurrentUser, kVideoKey, "resheight"), static_cast<std::uint32_t>(c.h));
  EXPECT_EQ(sim.registry.ReadDword(RegistryRoot::CurrentUser, kVideoKey, "refreshrate"), static_cast<std::uint32_t>(c.r));
  // And the page reads them back.
  SettingsPageValues again;
  store.LoadSettingsPage(again, {});
  EXPECT_EQ(again.setting[22], std::to_string(c.w));
  EXPECT_EQ(again.setting[24], std::to_string(c.r));
}

INSTANTIATE_TEST_SUITE_P(Cases, StoreResolution,
                         ::testing::Values(ResolutionCase{"abc", "768", "99.5", 800, 768, 99},
                                           ResolutionCase{"1024.5", "12345", "60", 800, 600, 65},
                                           ResolutionCase{"1280", "1024", "75", 1280, 1024, 75},
                                           ResolutionCase{"", "-1", "144", 800, 600, 144}));

TEST_F(Store, InstallDirectoryIsStoredOnlyWithTheGame) {
  platform::Dialogs& dialogs = sim.dialogs;
  files.insert("D:\\Game\\War3.exe");
  int searches = 0;
  auto search = [&] { ++searches; };

  SettingsStore::DirSave saved = store.SaveInstallDir("D:\\Game\\", dialogs, search);
  EXPECT_TRUE(saved.ok);
  EXPECT_EQ(saved.dir, "D:\\Game");
  EXPECT_EQ(Product("War3Path"), "D:\\Game");
  EXPECT_TRUE(sim.messages.empty());

  sim.messageAnswers.push_back(MessageAnswer::No);
  saved = store.SaveInstallDir("E:\\Nothing", dialogs, search);
  EXPECT_EQ(saved.dir, "D:\\Game") << "the box returns to the stored directory";
  EXPECT_EQ(Product("War3Path"), "D:\\Game");
  ASSERT_EQ(sim.messages.size(), 1u);
  EXPECT_EQ(sim.messages[0].text, "您设定的魔兽安装路径下未找到可执行文件 War3.exe,是否需要自动搜索？");
  EXPECT_EQ(sim.messages[0].title, "软件设置");
  EXPECT_EQ(sim.messages[0].icon, platform::MessageIcon::Question);
  EXPECT_EQ(searches, 0);

  sim.messageAnswers.push_back(MessageAnswer::Yes);
  saved = store.SaveInstallDir("", dialogs, [&] {
    ++searches;
    store.SaveGameDir("G:\\Found");
  });
  EXPECT_EQ(searches, 1);
  EXPECT_EQ(saved.dir, "G:\\Found");

  SetUser(kProductKey, "War3Path", "");
  sim.messageAnswers.push_back(MessageAnswer::No);
  EXPECT_EQ(store.SaveInstallDir("x", dialogs, search).dir, "D:\\Warcraft III");
}

TEST_F(Store, OneTrailingDotIsRemovedFromAStoredDirectory) {
  files.insert("D:\\Game.\\War3.exe");
  platform::Dialogs& dialogs = sim.dialogs;
  EXPECT_EQ(store.SaveInstallDir("D:\\Game.", dialogs, {}).dir, "D:\\Game");
}

TEST_F(Store, AutostartFollowsTheBoxAndMovesWithTheProgram) {
  ASSERT_TRUE(store.SetAutostart(true));
  EXPECT_EQ(User(kRunKey, "Velkhorn.exe"), "C:\\Games\\Velkhorn\\velkhorn.exe");
  SetUser(kRunKey, "Velkhorn.exe", "C:\\Old\\velkhorn.exe");
  EXPECT_TRUE(Load().autostart);
  EXPECT_EQ(User(kRunKey, "Velkhorn.exe"), "C:\\Games\\Velkhorn\\velkhorn.exe");
  ASSERT_TRUE(store.SetAutostart(false));
  EXPECT_EQ(User(kRunKey, "Velkhorn.exe"), std::nullopt);
  EXPECT_FALSE(Load().autostart);
  EXPECT_TRUE(store.SetAutostart(false)) << "nothing to delete is no failure";
}

TEST_F(Store, ValuesOfTheFormerMachineWideKeyAreTheStartingValues) {
  const auto machine = [&](std::string_view key, std::string_view name, std::string_view value) {
    sim.registry.WriteString(RegistryRoot::LocalMachine, key, name, value);
  };
  machine(kProductKey, "War3Path", "H:\\W3");
  machine(kProductKey, "DefaultCheck", "|0|1|1|1|1|1|1|1|1|1|");
  machine(kProductKey, "AltGText", "旧的提示");
  machine(kProductKey, "LastName", "player");
  machine(kBanBen, "", "|Old");
  machine(kBanBen, "Path1", "H:\\Old");
  files.insert("H:\\W3\\War3.exe");

  const SettingsPageValues page = Load();
  EXPECT_EQ(page.setting[1], "H:\\W3");
  EXPECT_EQ(page.setting[2], "Old");
  EXPECT_EQ(page.setting[7], "H:\\Old");
  EXPECT_EQ(store.LoadFlagString(), "|0|1|1|1|1|1|1|1|1|1|");
  EXPECT_EQ(store.LoadAltZLine(), "旧的提示");
  EXPECT_EQ(store.LoadLastName(), "player");
  // Copied into the user's key ...
  EXPECT_EQ(Product("War3Path"), "H:\\W3");
  EXPECT_EQ(User(kBanBen, "Path1"), "H:\\Old");
  EXPECT_EQ(Product("LastName"), "player");
  // ... and read from there from now on; saves go there only.
  machine(kProductKey, "LastName", "changed");
  EXPECT_EQ(store.LoadLastName(), "player");
  ASSERT_TRUE(store.SaveLastName("me"));
  EXPECT_EQ(store.LoadLastName(), "me");
  EXPECT_EQ(sim.registry.ReadString(RegistryRoot::LocalMachine, kProductKey, "LastName"), "changed");
}

TEST_F(Store, FailedWritesAreReportedAndLoadingStillCompletes) {
  sim.registryWritable = false;
  const SettingsPageValues page = Load();
  EXPECT_EQ(page.setting[1], "D:\\Warcraft III\\");
  EXPECT_EQ(page.setting[2], "War1.20");
  EXPECT_EQ(store.LoadFlagString(), "|1|1|1|1|1|1|1|1|1|1|");

  SettingsPageValues edit = page;
  EXPECT_FALSE(store.SaveVersionSlots(edit));
  EXPECT_FALSE(store.SavePlatformSlots(edit));
  EXPECT_FALSE(store.SaveResolution(edit));
  EXPECT_FALSE(store.SetAutostart(true));
  EXPECT_FALSE(store.SaveFlagString("|0|0|0|0|0|0|0|0|0|0|"));
  EXPECT_FALSE(store.SaveAltZLine("x"));
  EXPECT_FALSE(store.SaveLastName("x"));
  files.insert("D:\\Game\\War3.exe");
  platform::Dialogs& dialogs = sim.dialogs;
  const SettingsStore::DirSave dir = store.SaveInstallDir("D:\\Game", dialogs, {});
  EXPECT_FALSE(dir.ok);
  EXPECT_EQ(dir.dir, "D:\\Warcraft III") << "the box shows what is really stored";
  EXPECT_EQ(SaveMessage(false), "软件设置保存失败：无法写入注册表");
  EXPECT_EQ(SaveMessage(true), "软件设置成功");
}

TEST_F(Store, AltZLineEmptyIsSavedAsTheDefaultLine) {
  ASSERT_TRUE(store.SaveAltZLine(""));
  EXPECT_EQ(Product("AltGText"), "报告：小地图坐标处出现状况，请队友注意！");
  ASSERT_TRUE(store.SaveAltZLine("大家小心"));
  EXPECT_EQ(store.LoadAltZLine(), "大家小心");
}

}  // namespace
}  // namespace velkhorn::settings

namespace velkhorn::settings {
namespace {

TEST(WebBase, OnlyAnHttpAddressWithAHostIsUsable) {
  struct Case {
    std::string_view text, expected;
  };
  const Case cases[] = {
      {"https://www.tovrinak.com", "https://www.tovrinak.com"},
      {"http://127.0.0.1:8080/", "http://127.0.0.1:8080"},
      {"HTTP://Example.org//", "HTTP://Example.org"},
      {"http://host/base", "http://host/base"},
      {"ftp://host", ""},
      {"http://", ""},
      {"https:///path", ""},
      {"www.tovrinak.com", ""},
      {"http://host/a b", ""},
      {"http://host/?x=1", ""},
      {"http://host\"><script>", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(NormaliseWebBase(c.text), c.expected) << c.text;
}

TEST_F(Store, WebBaseIsCreatedWithItsDefaultAndAnUnusableValueFallsBackToIt) {
  EXPECT_EQ(store.LoadWebBase(), "https://www.tovrinak.com");
  EXPECT_EQ(Product("WebBase"), "https://www.tovrinak.com");
  SetUser(kProductKey, "WebBase", "http://127.0.0.1:9000/");
  EXPECT_EQ(store.LoadWebBase(), "http://127.0.0.1:9000");
  SetUser(kProductKey, "WebBase", "javascript:alert(1)");
  EXPECT_EQ(store.LoadWebBase(), "https://www.tovrinak.com");
  EXPECT_EQ(Product("WebBase"), "javascript:alert(1)");  // what the user stored is not overwritten
}

}  // namespace
}  // namespace velkhorn::settings
