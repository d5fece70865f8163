// The key table and its two lookups, and the padded names the hooks compare.
#include <gtest/gtest.h>

#include <string>

#include "input/key_names.h"

namespace velkhorn::input {
namespace {

struct NameCase {
  int code;
  const char* name;
};

class CodeToName : public ::testing::TestWithParam<NameCase> {};

TEST_P(CodeToName, GivesTheTableName) {
  EXPECT_EQ(KeyCodeToName(GetParam().code), GetParam().name) << "code " << GetParam().code;
}

INSTANTIATE_TEST_SUITE_P(
    Table, CodeToName,
    ::testing::Values(NameCase{8, "Backs"}, NameCase{9, "Tab"}, NameCase{19, "Pause"}, NameCase{20, "CapsL"},
                      NameCase{27, "Esc"}, NameCase{32, "Space"}, NameCase{33, "PgUp"}, NameCase{34, "PgDn"},
                      NameCase{35, "End"}, NameCase{36, "Home"}, NameCase{37, "←"}, NameCase{38, "↑"},
                      NameCase{39, "→"}, NameCase{40, "↓"}, NameCase{45, "Insert"}, NameCase{46, "Delet"},
                      NameCase{48, "0"}, NameCase{57, "9"}, NameCase{65, "A"}, NameCase{81, "Q"}, NameCase{90, "Z"},
                      NameCase{91, "Win"}, NameCase{92, "Win"}, NameCase{96, "Num_0"}, NameCase{105, "Num_9"},
                      NameCase{106, "Num_*"}, NameCase{107, "Num_+"}, NameCase{109, "Num_-"}, NameCase{110, "Num_."},
                      NameCase{111, "Num_/"}, NameCase{112, "F1"}, NameCase{121, "F10"}, NameCase{123, "F12"},
                      NameCase{125, "MousL"}, NameCase{126, "MousR"}, NameCase{127, "Ski_1"}, NameCase{133, "Ski_7"},
                      NameCase{134, "20ms"}, NameCase{135, "40ms"}, NameCase{136, "100ms"}, NameCase{137, "200ms"},
                      NameCase{138, "500ms"}, NameCase{139, "1s"}, NameCase{140, "2s"}, NameCase{141, "5s"},
                      NameCase{144, "NumLk"}, NameCase{145, "ScrLk"}, NameCase{149, "D_ALL"}, NameCase{150, "WCP_1"},
                      NameCase{152, "WCP_3"}, NameCase{153, "Sht+H"}, NameCase{154, "ShtDn"}, NameCase{155, "ShtUp"},
                      NameCase{156, "3C_GM"}, NameCase{157, "3C_HA"}, NameCase{158, "DotaJ"}, NameCase{159, "DotaT"},
                      NameCase{167, "禁止"}, NameCase{186, ";:"}, NameCase{187, "=+"}, NameCase{188, ",<"},
                      NameCase{189, "-_"}, NameCase{190, ".>"}, NameCase{191, "/?"}, NameCase{192, "~"},
                      NameCase{219, "[{"}, NameCase{220, "\\|"}, NameCase{221, "]}"}, NameCase{222, "'\""},
                      // no name
                      NameCase{0, ""}, NameCase{-1, ""}, NameCase{-32768, ""}, NameCase{13, ""}, NameCase{16, ""},
                      NameCase{17, ""}, NameCase{18, ""}, NameCase{108, ""}, NameCase{124, ""}, NameCase{142, ""},
                      NameCase{143, ""}, NameCase{146, ""}, NameCase{148, ""}, NameCase{160, ""}, NameCase{164, ""},
                      NameCase{166, ""}, NameCase{168, ""}, NameCase{185, ""}, NameCase{193, ""}, NameCase{218, ""},
                      NameCase{223, ""}, NameCase{255, ""}, NameCase{256, ""}, NameCase{1000, ""}));

class NameToCode : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameToCode, GivesTheFirstMatchingCode) {
  EXPECT_EQ(KeyNameToCode(GetParam().name), GetParam().code) << "name \"" << GetParam().name << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Table, NameToCode,
    ::testing::Values(NameCase{27, "Esc"}, NameCase{91, "Win"}, NameCase{81, "Q"}, NameCase{48, "0"},
                      NameCase{45, "Insert"}, NameCase{45, "Inser"}, NameCase{37, "←"}, NameCase{125, "MousL"},
                      NameCase{141, "5s"}, NameCase{220, "\\|"}, NameCase{222, "'\""}, NameCase{107, "Num_+"},
                      // no code
                      NameCase{0, "esc"}, NameCase{0, "Tab  "}, NameCase{0, "Q    "}, NameCase{0, ""},
                      NameCase{0, "禁止"}, NameCase{0, "q"}, NameCase{0, "win"}, NameCase{0, "Foo"},
                      NameCase{0, " Esc"}, NameCase{0, "Insert "}));

TEST(KeyNames, EveryNamedCodeComesBackExceptTheSecondWindowsKeyAndTheForbidMark) {
  for (int code = 1; code < 256; ++code) {
    const std::string name = KeyCodeToName(code);
    if (name.empty()) continue;
    const int expected = code == 92 ? 91 : code == 167 ? 0 : code;
    EXPECT_EQ(KeyNameToCode(name), expected) << "code " << code;
  }
}

struct PadCase {
  const char* name;
  const char* padded;
};

class Padding : public ::testing::TestWithParam<PadCase> {};

TEST_P(Padding, FiveCharactersExactly) { EXPECT_EQ(PadKeyName(GetParam().name), GetParam().padded); }

INSTANTIATE_TEST_SUITE_P(Names, Padding,
                         ::testing::Values(PadCase{"Tab", "Tab  "}, PadCase{"Insert", "Inser"}, PadCase{"", "     "},
                                           PadCase{"MousL", "MousL"}, PadCase{"Q", "Q    "},
                                           PadCase{"←", "←    "}, PadCase{"禁止", "禁止   "},
                                           PadCase{"20ms", "20ms "}));

TEST(KeyNames, PaddedNameOfACodeMatchesPaddingItsName) {
  for (int code = -5; code < 300; ++code) {
    EXPECT_EQ(std::string(PaddedKeyName(code)), PadKeyName(KeyCodeToName(code))) << "code " << code;
  }
  EXPECT_EQ(PaddedKeyName(9), "Tab  ");
  EXPECT_EQ(PaddedKeyName(142), "     ");
  EXPECT_EQ(PaddedKeyName(45), "Inser");
}

TEST(KeyNames, TriggersAreNamedCodesButNotSkillsDelaysOrActions) {
  for (int code : {8, 27, 45, 81, 91, 92, 125, 126, 167, 222}) EXPECT_TRUE(IsValidTrigger(code)) << code;
  for (int code : {0, 13, 127, 133, 134, 141, 149, 150, 153, 155, 159, 164, 142}) EXPECT_FALSE(IsValidTrigger(code)) << code;
}

}  // namespace
}  // namespace velkhorn::input
