// The file-backed registry used where Windows has none: same paths, same texts, kept across runs.
#include <gtest/gtest.h>

#include <fstream>

#include "settings/file_registry.h"
#include "settings/settings_store.h"
#include "settings_temp_dir.h"

namespace velkhorn::settings {
namespace {

using platform::RegistryRoot;
using testing::TempDir;

TEST(FileRegistry, KeepsValuesAcrossInstancesWithoutRegardToCase) {
  TempDir dir;
  const auto file = dir.path() / "cfg" / "registry.txt";
  {
    FileRegistry reg(file);
    EXPECT_EQ(reg.ReadString(RegistryRoot::CurrentUser, kProductKey, "War3Path"), std::nullopt);
    ASSERT_TRUE(reg.WriteString(RegistryRoot::CurrentUser, "SOFTWARE\\Tovrinak\\Keyloft\\", "War3Path", "D:\\魔兽"));
    ASSERT_TRUE(reg.WriteString(RegistryRoot::CurrentUser, "SOFTWARE\\Tovrinak\\Keyloft\\BanBen", "", "|A|B"));
    ASSERT_TRUE(reg.WriteString(RegistryRoot::LocalMachine, kProductKey, "War3Path", "machine"));
    ASSERT_TRUE(reg.WriteDword(RegistryRoot::CurrentUser, kVideoKey, "reswidth", 1024));
    ASSERT_TRUE(reg.WriteString(RegistryRoot::CurrentUser, kProductKey, "AltGText", "tab\there\r\nline 100%"));
  }
  FileRegistry reg(file);
  EXPECT_EQ(reg.ReadString(RegistryRoot::CurrentUser, "software\\tovrinak\\KEYLOFT", "war3path"), "D:\\魔兽");
  EXPECT_EQ(reg.ReadString(RegistryRoot::CurrentUser, "SOFTWARE\\Tovrinak\\Keyloft\\BanBen", ""), "|A|B");
  EXPECT_EQ(reg.ReadString(RegistryRoot::CurrentUser, "SOFTWARE\\Tovrinak\\Keyloft\\BanBen", "Path1"), std::nullopt);
  EXPECT_EQ(reg.ReadString(RegistryRoot::LocalMachine, kProductKey, "War3Path"), "machine");
  EXPECT_EQ(reg.ReadDword(RegistryRoot::CurrentUser, kVideoKey, "reswidth"), 1024u);
  EXPECT_EQ(reg.ReadString(RegistryRoot::CurrentUser, kVideoKey, "reswidth"), "1024");
  EXPECT_EQ(reg.ReadDword(RegistryRoot::CurrentUser, kProductKey, "War3Path"), std::nullopt);
  EXPECT_EQ(reg.ReadString(RegistryRoot::CurrentUser, kProductKey, "AltGText"), "tab\there\r\nline 100%");

  ASSERT_TRUE(reg.DeleteValue(RegistryRoot::CurrentUser, kProductKey, "WAR3PATH"));
  EXPECT_FALSE(reg.DeleteValue(RegistryRoot::CurrentUser, kProductKey, "War3Path"));
  EXPECT_EQ(FileRegistry(file).ReadString(RegistryRoot::CurrentUser, kProductKey, "War3Path"), std::nullopt);

  const std::string text = ReadFileContent(file).value();
  EXPECT_NE(text.find("HKEY_CURRENT_USER\tSOFTWARE\\Tovrinak\\Keyloft\\BanBen\t\tsz\t|A|B\n"), std::string::npos) << text;
  EXPECT_NE(text.find("tab%09here%0D%0Aline 100%25"), std::string::npos) << text;
}

TEST(FileRegistry, IgnoresLinesItCannotReadAndKeepsTheRest) {
  TempDir dir;
  const auto file = dir.Write("r.txt",
                              "; comment\n\nHKEY_CURRENT_USER\tK\tgood\tsz\tyes\r\nHKEY_USERS\tK\tbad\tsz\tno\n"
                              "HKEY_CURRENT_USER\tK\tnum\tdword\t12x\nHKEY_CURRENT_USER\tK\tshort\tsz\n"
                              "HKEY_CURRENT_USER\tK\tn\tdword\t7\n");
  FileRegistry reg(file);
  EXPECT_EQ(reg.ReadString(RegistryRoot::CurrentUser, "K", "good"), "yes");
  EXPECT_EQ(reg.ReadString(RegistryRoot::CurrentUser, "K", "num"), std::nullopt);
  EXPECT_EQ(reg.ReadString(RegistryRoot::CurrentUser, "K", "short"), std::nullopt);
  EXPECT_EQ(reg.ReadDword(RegistryRoot::CurrentUser, "K", "n"), 7u);
}

TEST(FileRegistry, AWriteThatCannotBeSavedFailsAndChangesNothing) {
  TempDir dir;
  dir.Write("blocker", "a file where the folder should be");
  FileRegistry reg(dir.path() / "blocker" / "registry.txt");
  EXPECT_FALSE(reg.WriteString(RegistryRoot::CurrentUser, kProductKey, "War3Path", "x"));
  EXPECT_EQ(reg.ReadString(RegistryRoot::CurrentUser, kProductKey, "War3Path"), std::nullopt);

  SettingsStore store(reg, "/opt/velkhorn/velkhorn");
  SettingsPageValues page;
  store.LoadSettingsPage(page, {800, 600, 60});  // completes, with defaults
  EXPECT_EQ(page.setting[12], "VS 平台");
  EXPECT_FALSE(store.SaveVersionSlots(page));
}

TEST(FileRegistry, CarriesTheSettingsStore) {
  TempDir dir;
  const auto file = dir.path() / "registry.txt";
  {
    FileRegistry reg(file);
    SettingsStore store(reg, "/opt/velkhorn/velkhorn");
    SettingsPageValues page;
    store.LoadSettingsPage(page, {});
    page.setting[2] = "Mine";
    page.setting[7] = "/games/w3";
    ASSERT_TRUE(store.SaveVersionSlots(page));
  }
  FileRegistry reg(file);
  SettingsStore store(reg, "/opt/velkhorn/velkhorn");
  SettingsPageValues page;
  store.LoadSettingsPage(page, {});
  EXPECT_EQ(page.setting[2], "Mine");
  EXPECT_EQ(page.setting[7], "/games/w3");
  EXPECT_EQ(page.setting[3], "War1.21");
}

}  // namespace
}  // namespace velkhorn::settings
