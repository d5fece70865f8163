// The active schemes as the hooks read them: a trigger is the first row that begins with its padded name,
// the operations are the row's codes, the chat lines count only as a set of ten.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/active_scheme.h"

namespace velkhorn::input {
namespace {

struct FindCase {
  int code;
  int entry;  // index among the rows given; -1: none
  const char* why;
};

class ActiveKeys : public ::testing::TestWithParam<FindCase> {
 protected:
  ActiveKeys() {
    scheme.Update(std::vector<std::string>{
        "Q    ＝Ski_1＋20ms ＋MousL",  // 0
        "Win  ＝D_ALL",                // 1
        "Q    ＝Num_1",                // 2: a second Q row is never reached
        "Inser＝Tab  ",                // 3
        "MousR＝WCP_2＋MousL",         // 4
        "W    ＝禁止",                 // 5
        "     ＝A",                    // 6: a row without a trigger name
    });
  }
  ActiveKeyScheme scheme;
};

TEST_P(ActiveKeys, FindsTheFirstRowBeginningWithThePaddedName) {
  const FindCase& c = GetParam();
  const ActiveShortcut* found = scheme.Find(c.code);
  const ActiveShortcut* expected = c.entry < 0 ? nullptr : &scheme.entry(c.entry);
  EXPECT_EQ(found, expected) << c.why;
}

INSTANTIATE_TEST_SUITE_P(Cases, ActiveKeys,
                         ::testing::Values(FindCase{'Q', 0, "the first of two Q rows"},
                                           FindCase{91, 1, "left Windows key"}, FindCase{92, 1, "right Windows key"},
                                           FindCase{45, 3, "Insert is shown as Inser"},
                                           FindCase{126, 4, "right mouse button"},
                                           FindCase{125, -1, "no left mouse button row"},
                                           FindCase{'W', 5, "the forbid mark is an entry too"},
                                           FindCase{'E', -1, "no row"},
                                           FindCase{16, 6, "a code without a name pads to five spaces"},
                                           FindCase{4096, 6, "so does a code beyond the table"},
                                           FindCase{-3, 6, "and a negative one"}));

TEST(ActiveKeysOperations, AreTheCodesOfTheRowInOrder) {
  ActiveKeyScheme scheme;
  scheme.Update(std::vector<std::string>{"Q    ＝Ski_1＋20ms ＋Foo＋MousL", "W    ＝禁止", "E    ＝"});
  EXPECT_EQ(scheme.entry(0).operations, (std::vector<KeyCode>{kSkill1, kWait20, kMouseLeft})) << "Foo has no code";
  EXPECT_TRUE(scheme.entry(1).operations.empty()) << "the forbid mark plays nothing";
  EXPECT_TRUE(scheme.entry(2).operations.empty());
  scheme.Update({});
  EXPECT_EQ(scheme.Find('Q'), nullptr) << "an emptied list remaps nothing";
}

TEST(ActiveChat, IsReadyWithExactlyTenLines) {
  ActiveChatScheme chat;
  EXPECT_FALSE(chat.ready()) << "nothing loaded at start";
  std::vector<std::string> lines;
  for (int i = 1; i <= 10; ++i) lines.push_back("line " + std::to_string(i));
  chat.Update(lines);
  ASSERT_TRUE(chat.ready());
  EXPECT_EQ(chat.LineForDigit('1'), "line 1");
  EXPECT_EQ(chat.LineForDigit('9'), "line 9");
  EXPECT_EQ(chat.LineForDigit('0'), "line 10") << "Alt+0 is the tenth line";
  lines.pop_back();
  chat.Update(lines);
  EXPECT_FALSE(chat.ready()) << "nine lines send nothing";
  EXPECT_EQ(chat.LineForDigit('1'), "");
}

}  // namespace
}  // namespace velkhorn::input
