// The shortcut player and the chat line sender, driven directly as the hooks drive them.
#include "input_fixture.h"

namespace velkhorn::input::testing {
namespace {

class PlayerScenario : public InputScenario {
 protected:
  // A full-screen game: the grid lies 1:1 on the screen, so grid points are screen points.
  void UseFullScreenGame() {
    sim.RemoveWindow(game);
    game = sim.AddWindow("Warcraft III", "Warcraft III", Rect{0, 0, 1020, 760}, 0, 0, kGamePid);
    EnterGame();
  }
  // Sent events with their time since `start`: "81v+0".
  Trace Timed(std::uint64_t start) const {
    Trace out;
    for (const auto& r : sim.sent) out.push_back(Describe(r) + "+" + std::to_string(r.time - start));
    return out;
  }
};

TEST_F(PlayerScenario, DropAllItemsFollowsItsExactSequenceAndWaits) {
  UseFullScreenGame();
  const auto start = sim.loop.NowMs();
  int moveStateDuring = -1;
  sim.At(15, [&] { moveStateDuring = session.MouseMoveState; });
  engine.PlayShortcut("Q    ＝D_ALL");
  EXPECT_EQ(moveStateDuring, 0);
  EXPECT_EQ(session.MouseMoveState, 1);
  EXPECT_EQ(Timed(start), (Trace{
      "83v+0", "83^+0", "16v+0",
      "Rd@680,640+0", "Ru@680,640+0", "Ld@315,660+30", "Lu@315,660+30",
      "Rd@730,640+40", "Ru@730,640+40", "Ld@315,660+70", "Lu@315,660+70",
      "Rd@680,690+80", "Ru@680,690+80", "Ld@315,660+110", "Lu@315,660+110",
      "Rd@730,690+120", "Ru@730,690+120", "Ld@315,660+150", "Lu@315,660+150",
      "Rd@680,740+160", "Ru@680,740+160", "Ld@315,660+190", "Lu@315,660+190",
      "Rd@730,740+200", "Ru@730,740+200", "Ld@315,660+230", "Lu@315,660+230",
      "16^+230"}));
  EXPECT_EQ(sim.cursorMoves.size(), 12u);
}

TEST_F(PlayerScenario, ShiftOperations) {
  UseFullScreenGame();
  engine.PlayShortcut("Q    ＝Sht+H＋ShtDn＋A    ");
  EXPECT_EQ(Sent(), (Trace{"16v", "72v", "72^", "16^", "16v", "65v", "65^"}));
  EXPECT_NE(sim.input.AsyncKeyState(16), 0) << "ShtDn at the end leaves Shift down";
  engine.PlayShortcut("W    ＝ShtUp");
  EXPECT_EQ(sim.input.AsyncKeyState(16), 0);
}

TEST_F(PlayerScenario, PortraitMoveThenClickClicksOnThePortrait) {
  UseFullScreenGame();
  engine.PlayShortcut("Q    ＝WCP_2＋MousL＋MousR");
  EXPECT_EQ(Sent(), (Trace{"Ld@30,125", "Lu@30,125", "Rd@30,125", "Ru@30,125"}));
  EXPECT_EQ(session.MouseMoveState, 1);
}

TEST_F(PlayerScenario, SkillButtonsAndMapPointsAreClickedWhereTheGridPutsThem) {
  UseFullScreenGame();
  engine.PlayShortcut("Q    ＝Ski_1＋Ski_2＋Ski_3＋Ski_4＋Ski_5＋Ski_6＋Ski_7＋3C_GM＋3C_HA＋DotaJ＋DotaT＋WCP_1＋WCP_3");
  EXPECT_EQ(sim.cursorMoves,
            (std::vector<Point>{{865, 670}, {920, 670}, {975, 670}, {810, 725}, {865, 725}, {920, 725},
                                {975, 725}, {30, 675}, {170, 680}, {15, 750}, {180, 590}, {30, 60}, {30, 190}}));
  int clicks = 0;
  for (const auto& r : sim.sent) clicks += r.code == platform::kMsgLButtonDown ? 1 : 0;
  EXPECT_EQ(clicks, 11);
}

TEST_F(PlayerScenario, DelaysWaitInTenMillisecondStepsAndKeepTheLoopRunning) {
  UseFullScreenGame();
  int ticks = 0;
  sim.loop.StartTimer(20, [&] { ++ticks; });
  const auto start = sim.loop.NowMs();
  engine.PlayShortcut("Q    ＝A    ＋1s  ＋B    ");
  EXPECT_EQ(Timed(start), (Trace{"65v+0", "65^+0", "66v+1000", "66^+1000"}));
  EXPECT_EQ(ticks, 50) << "timers ran during the wait";

  const auto before = sim.loop.NowMs();
  engine.WaitMs(0);
  engine.WaitMs(-5);
  EXPECT_EQ(sim.loop.NowMs(), before);
  engine.WaitMs(25);
  EXPECT_EQ(sim.loop.NowMs() - before, 30u) << "a delay ends up to one step late";
}

TEST_F(PlayerScenario, EntriesThatPlayNothing) {
  UseFullScreenGame();
  for (const char* entry : {"Q    ＝禁止", "Q    ＝", "Q    ", "", "Q    ＝Foo＋Inse"}) engine.PlayShortcut(entry);
  EXPECT_TRUE(sim.sent.empty());
  EXPECT_TRUE(sim.cursorMoves.empty());
}

TEST_F(PlayerScenario, WithoutAGameWindowNothingIsClickedInTheScreenCorner) {
  sim.RemoveWindow(game);
  engine.PlayShortcut("Q    ＝Ski_1＋WCP_1＋D_ALL＋DotaJ＋A    ");
  EXPECT_TRUE(sim.cursorMoves.empty());
  EXPECT_EQ(Sent(), (Trace{"65v", "65^"}));
}

TEST_F(PlayerScenario, ChatLineWithoutAltHeldClosesInputUnderCtrlAndAlt) {
  sim.clipboardBytes = "what was there before";
  engine.SendChatLine("gg wp");
  EXPECT_EQ(Sent(), (Trace{"17v", "18v", "27v", "27^", "18^", "17^", "13v", "13^", "17v", "86v", "86^", "17^",
                           "13v", "13^"}));
  EXPECT_EQ(sim.clipboardBytes, std::string("\x67\x67\xE3\x80\x80\x77\x70\xE3\x80\x80"));
  EXPECT_EQ(session.ChatState, 1);
}

TEST_F(PlayerScenario, ChatLineBytesAreTheUtf8OfThePreparedLine) {
  struct Case {
    std::string text;
    std::string bytes;
  };
  for (const Case& c : {Case{"集合", "\xE9\x9B\x86\xE5\x90\x88\xE3\x80\x80"}, Case{"", "\xE3\x80\x80"},
                        Case{"a b", "a\xE3\x80\x80" "b\xE3\x80\x80"}, Case{"Ünï", "\xC3\x9Cn\xC3\xAF\xE3\x80\x80"}}) {
    sim.sent.clear();
    session.ChatState = 0;
    engine.SendChatLine(c.text);
    EXPECT_EQ(sim.clipboardBytes, c.bytes) << c.text;
    EXPECT_EQ(sim.sent.size(), 14u) << "Esc, Enter, Ctrl+V and Enter even for an empty line";
    EXPECT_EQ(session.ChatState, 1);
  }
}

}  // namespace
}  // namespace velkhorn::input::testing
