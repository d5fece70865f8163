// Both forms of a shortcut entry, the conversions between them and the number reading they use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/entries.h"

namespace velkhorn::input {
namespace {

struct ConversionCase {
  std::string input;
  std::string expected;
};

class StoredToShownCases : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(StoredToShownCases, Converts) { EXPECT_EQ(StoredToShown(GetParam().input), GetParam().expected) << GetParam().input; }

INSTANTIATE_TEST_SUITE_P(
    Entries, StoredToShownCases,
    ::testing::Values(
        ConversionCase{",81,127,134,125,", "Q    ＝Ski_1＋20ms ＋MousL"},
        ConversionCase{",81,", "Q    ＝禁止"},
        ConversionCase{",81,164,164,164,164,164,164,164,164,", "Q    ＝禁止"},
        ConversionCase{",125,81,", "MousL＝Q    "},
        ConversionCase{",126,81,", "MousR＝Q    "},
        ConversionCase{",127,81,", ""}, ConversionCase{",141,81,", ""}, ConversionCase{",149,81,", ""},
        ConversionCase{",159,81,", ""}, ConversionCase{",142,81,", ""}, ConversionCase{",0,81,", ""},
        ConversionCase{"81,127,", ""},  // no leading comma: 127 is the trigger
        ConversionCase{",81,12345,125,", "Q    ＝MousL"},
        ConversionCase{",167,81,", "禁止   ＝Q    "},
        ConversionCase{",92,91,", "Win  ＝Win  "},
        ConversionCase{",45,45,", "Inser＝Inser"},
        // the ninth and later slots are ignored; unlisted codes vanish without a trace
        ConversionCase{",81,65,66,67,68,69,70,71,72,73,", "Q    ＝A    ＋B    ＋C    ＋D    ＋E    ＋F    ＋G    "},
        ConversionCase{",81,0,142,65,", "Q    ＝A    "},
        ConversionCase{",81, 65,", "Q    ＝A    "},  // a number with a space reads as that number
        ConversionCase{",81,65.7,", "Q    ＝A    "},
        ConversionCase{",81,x,", "Q    ＝禁止"},
        ConversionCase{"", ""}, ConversionCase{",,,", ""}));

class ShownToStoredCases : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(ShownToStoredCases, Converts) { EXPECT_EQ(ShownToStored(GetParam().input), GetParam().expected) << GetParam().input; }

INSTANTIATE_TEST_SUITE_P(
    Entries, ShownToStoredCases,
    ::testing::Values(
        ConversionCase{"Q    ＝Ski_1＋20ms ＋MousL", ",81,127,134,125,"},
        ConversionCase{"Q    ＝禁止", ",81,164,164,164,164,164,164,164,164,"},
        ConversionCase{"Q＝Ski_1＋Foo＋MousL", ",81,127,125,"},
        ConversionCase{"Foo＝Q", ""},
        ConversionCase{"Q    ＝", ",81,"},
        ConversionCase{"Q", ",81,"},
        ConversionCase{"", ""},
        ConversionCase{"Win  ＝A", ",91,65,"},
        ConversionCase{"Inser＝Inser", ",45,45,"},
        // at most eight operations are taken
        ConversionCase{"Q＝A＋B＋C＋D＋E＋F＋G＋H＋I", ",81,65,66,67,68,69,70,71,72,"},
        // ASCII look-alikes are not separators
        ConversionCase{"Q=A+B", ""},
        ConversionCase{"Q＝A+B", ",81,"},
        // the forbid code as the trigger is kept, not lost
        ConversionCase{"禁止   ＝20ms ＋Ski_1", ",167,134,127,"},
        ConversionCase{"禁止   ＝禁止", ",167,164,164,164,164,164,164,164,164,"}));

TEST(Entries, ShownFormRoundTripsForEveryValidTriggerAndOperation) {
  const std::string stored = ",220,125,126,127,149,153,187,222,";
  EXPECT_EQ(ShownToStored(StoredToShown(stored)), stored);
  EXPECT_EQ(StoredToShown(ShownToStored("Q    ＝禁止")), "Q    ＝禁止");
  EXPECT_EQ(StoredToShown(ShownToStored("Q    ＝")), "Q    ＝禁止");
  EXPECT_EQ(ShownToStored(StoredToShown(",167,134,127,")), ",167,134,127,") << "the forbid code as the trigger";
}

TEST(Entries, FullWidthSeparatorsStayFullWidth) {
  const std::string shown = StoredToShown(",81,65,66,");
  EXPECT_NE(shown.find("＝"), std::string::npos);
  EXPECT_NE(shown.find("＋"), std::string::npos);
  EXPECT_EQ(shown.find('='), std::string::npos);
  EXPECT_EQ(shown.find('+'), std::string::npos);
}

struct ClampCase {
  std::string text;
  int minimum;
  int expected;
};

class ClampNumberCases : public ::testing::TestWithParam<ClampCase> {};

TEST_P(ClampNumberCases, ReadsShortNumbers) {
  EXPECT_EQ(ClampNumber(GetParam().text, GetParam().minimum), GetParam().expected) << "\"" << GetParam().text << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, ClampNumberCases,
    ::testing::Values(ClampCase{"81", 0, 81}, ClampCase{"9999", 0, 9999}, ClampCase{"12345", 0, 0},
                      ClampCase{"", 0, 0}, ClampCase{"abc", 0, 0}, ClampCase{"1.5", 0, 1}, ClampCase{"-1.5", -5, -2},
                      ClampCase{"-3", 0, 0}, ClampCase{" 7", 0, 7}, ClampCase{"7 ", 0, 7}, ClampCase{".", 0, 0},
                      ClampCase{"+8", 0, 8}, ClampCase{"1a", 0, 0}, ClampCase{"1024", 800, 1024},
                      ClampCase{"640", 800, 800}, ClampCase{"x", 65, 65}, ClampCase{"75", 65, 75},
                      ClampCase{"１２", 0, 0}));

TEST(Entries, ShownOperationsAreListedInOrderWithoutLimit) {
  std::vector<int> codes;
  ForEachShownOperation("Q    ＝A    ＋Foo＋20ms ＋B＋C＋D＋E＋F＋G＋H＋禁止＋MousL", [&](int code) { codes.push_back(code); });
  EXPECT_EQ(codes, (std::vector<int>{65, 134, 66, 67, 68, 69, 70, 71, 72, 125}));
  codes.clear();
  ForEachShownOperation("Q    ＝禁止", [&](int code) { codes.push_back(code); });
  ForEachShownOperation("Q    ＝", [&](int code) { codes.push_back(code); });
  ForEachShownOperation("Q    ", [&](int code) { codes.push_back(code); });
  ForEachShownOperation("Q＝A＝B", [&](int code) { codes.push_back(code); });
  EXPECT_EQ(codes, (std::vector<int>{65}));
}

}  // namespace
}  // namespace velkhorn::input
