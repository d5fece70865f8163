// The fifteen switches, their flag string and the Alt+Z line, driven through the window's controls.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/sim/sim_platform.h"
#include "settings/feature_switches.h"

namespace velkhorn::settings {
namespace {

using platform::RegistryRoot;

struct FlagCase {
  const char* stored;
  const char* off;  // switches that end up off, as digits/letters: "1" = 1, "e" = 14, "f" = 15
};

class FlagStrings : public ::testing::TestWithParam<FlagCase> {};

TEST_P(FlagStrings, ReadsOnlyAnExactZeroAsOff) {
  const FlagCase& c = GetParam();
  FeatureSwitches s = FeatureSwitches::AllOn();
  s.on[10] = false;  // a map filter box: never touched by the string
  s.ApplyFlagString(c.stored);
  std::string off;
  for (int i = 1; i <= 15; ++i) {
    if (!s.on[static_cast<std::size_t>(i)] && i != 10) off += "0123456789abcdef"[i];
  }
  EXPECT_EQ(off, c.off) << c.stored;
  EXPECT_FALSE(s.on[10]);
  EXPECT_EQ(s.FlagString().size(), 21u);
}

INSTANTIATE_TEST_SUITE_P(Cases, FlagStrings,
                         ::testing::Values(FlagCase{"|1|1|1|1|1|1|1|1|1|1|", ""}, FlagCase{"|0|", "1"},
                                           FlagCase{"", ""}, FlagCase{"|0|0|0|0|0|0|0|0|0|0|", "12345678ef"},
                                           FlagCase{"|1|1|1|1|1|0|1|1|0|1|", "6e"},
                                           FlagCase{"|00|0 |x||0|", "5"}, FlagCase{"0|0", "1"},
                                           FlagCase{"|1|1|1|1|1|1|1|1|1|0|0|0|", "f"}));

TEST(FlagStrings, CanonicalFormHasTenFlagsInStoredOrder) {
  FeatureSwitches s = FeatureSwitches::AllOn();
  EXPECT_EQ(s.FlagString(), "|1|1|1|1|1|1|1|1|1|1|");
  s.on[1] = false;
  s.on[9] = false;  // not stored
  s.on[14] = false;
  EXPECT_EQ(s.FlagString(), "|0|1|1|1|1|1|1|1|0|1|");
}

class Switches : public ::testing::Test {
 protected:
  Switches() {
    std::array<ui::CheckBox*, 16> boxes{};
    for (int i = 1; i <= 15; ++i) {
      owned[static_cast<std::size_t>(i)] = std::make_unique<ui::CheckBox>("DefaultCheck" + std::to_string(i), nullptr);
      owned[static_cast<std::size_t>(i)]->SetChecked(true);  // as designed
      boxes[static_cast<std::size_t>(i)] = owned[static_cast<std::size_t>(i)].get();
    }
    altZ.SetText(std::string(kDefaultAltZLine));
    panel = std::make_unique<FeatureSwitchPanel>(store, boxes, altZ);
    panel->Attach([this] { ++mapRefreshes; }, [this] { ++failures; });
  }
  ui::CheckBox& Box(int i) { return *owned[static_cast<std::size_t>(i)]; }
  std::optional<std::string> Stored(std::string_view name) {
    return sim.registry.ReadString(RegistryRoot::CurrentUser, kProductKey, name);
  }
  void Store(std::string_view name, std::string_view value) {
    sim.registry.WriteString(RegistryRoot::CurrentUser, kProductKey, name, value);
  }

  platform::sim::SimPlatform sim;
  SettingsStore store{sim.registry, "C:\\Velkhorn\\velkhorn.exe"};
  std::array<std::unique_ptr<ui::CheckBox>, 16> owned;
  ui::TextBox altZ{"AltG_Text", nullptr};
  std::unique_ptr<FeatureSwitchPanel> panel;
  int mapRefreshes = 0;
  int failures = 0;
};

TEST_F(Switches, FirstStartWritesTheDefaults) {
  panel->LoadStartup();
  EXPECT_EQ(Stored("DefaultCheck"), "|1|1|1|1|1|1|1|1|1|1|");
  EXPECT_EQ(Stored("AltGText"), "报告：小地图坐标处出现状况，请队友注意！");
  EXPECT_EQ(altZ.text(), "报告：小地图坐标处出现状况，请队友注意！");
  EXPECT_FALSE(altZ.enabled()) << "switch 6 is on";
  for (int i = 1; i <= 15; ++i) EXPECT_TRUE(Box(i).checked()) << i;
}

TEST_F(Switches, LoadingLeavesTheStringInCanonicalForm) {
  Store("DefaultCheck", "|0|");
  Store("AltGText", "");
  panel->LoadStartup();
  EXPECT_FALSE(Box(1).checked());
  for (int i = 2; i <= 15; ++i) EXPECT_TRUE(Box(i).checked()) << i;
  EXPECT_EQ(Stored("DefaultCheck"), "|0|1|1|1|1|1|1|1|1|1|");
  EXPECT_EQ(altZ.text(), "报告：小地图坐标处出现状况，请队友注意！");
  EXPECT_EQ(Stored("AltGText"), "报告：小地图坐标处出现状况，请队友注意！") << "an empty line is stored as the default";
  EXPECT_EQ(failures, 0);
}

TEST_F(Switches, SwitchSixOffAtLoadEnablesTheLine) {
  Store("DefaultCheck", "|1|1|1|1|1|0|1|1|1|1|");
  Store("AltGText", "自定义提示");
  panel->LoadStartup();
  EXPECT_FALSE(Box(6).checked());
  EXPECT_TRUE(altZ.enabled());
  EXPECT_EQ(altZ.text(), "自定义提示");
  EXPECT_EQ(Stored("AltGText"), "自定义提示");
}

TEST_F(Switches, EveryClickRebuildsAndWritesTheString) {
  panel->LoadStartup();
  Box(3).UserToggle();
  EXPECT_EQ(Stored("DefaultCheck"), "|1|1|0|1|1|1|1|1|1|1|");
  Box(15).UserToggle();
  EXPECT_EQ(Stored("DefaultCheck"), "|1|1|0|1|1|1|1|1|1|0|");
  Box(11).UserToggle();  // a map filter: refreshes the map list, the string stays the same
  EXPECT_EQ(mapRefreshes, 1);
  EXPECT_EQ(Stored("DefaultCheck"), "|1|1|0|1|1|1|1|1|1|0|");
  EXPECT_EQ(panel->Current().FlagString(), "|1|1|0|1|1|1|1|1|1|0|");
}

TEST_F(Switches, HotkeysGoThroughTheSameSavePath) {
  panel->LoadStartup();
  panel->Toggle(1);  // Alt+F5
  EXPECT_FALSE(Box(1).checked());
  EXPECT_EQ(Stored("DefaultCheck"), "|0|1|1|1|1|1|1|1|1|1|");
  Store("DefaultCheck", "tampered");
  panel->Set(1, false);  // no change: no click action
  EXPECT_EQ(Stored("DefaultCheck"), "tampered");
  panel->Set(1, true);
  EXPECT_EQ(Stored("DefaultCheck"), "|1|1|1|1|1|1|1|1|1|1|");
}

TEST_F(Switches, SwitchSixGovernsTheAltZLine) {
  panel->LoadStartup();
  Box(6).UserToggle();
  EXPECT_TRUE(altZ.enabled());
  altZ.UserType("我方被偷袭");
  EXPECT_EQ(Stored("AltGText"), "我方被偷袭");
  altZ.UserType("");
  EXPECT_EQ(Stored("AltGText"), "报告：小地图坐标处出现状况，请队友注意！") << "an empty line stores the default";
  Box(6).UserToggle();
  EXPECT_FALSE(altZ.enabled());
  EXPECT_EQ(altZ.text(), "报告：小地图坐标处出现状况，请队友注意！") << "an empty line shows the default again";
  std::string tooLong;
  for (int i = 0; i < 70; ++i) tooLong += "字";
  Box(6).UserToggle();
  altZ.UserType(tooLong);
  EXPECT_EQ(altZ.text().size(), 60u * 3) << "the box holds at most 60 characters";
}

TEST_F(Switches, FailedWritesAreReported) {
  panel->LoadStartup();
  sim.registryWritable = false;
  Box(2).UserToggle();
  EXPECT_EQ(failures, 1);
  EXPECT_FALSE(panel->ClickAction(2));
  EXPECT_EQ(failures, 2);
  Box(6).UserToggle();
  altZ.UserType("x");
  EXPECT_EQ(failures, 4);  // the click on box 6, then the line
}

}  // namespace
}  // namespace velkhorn::settings
