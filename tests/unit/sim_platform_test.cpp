// The simulated platform is the ground every scenario test stands on: these check that it behaves
// the way Windows does where the program relies on it.
#include <gtest/gtest.h>

#include "platform/sim/sim_platform.h"

namespace velkhorn::platform::sim {
namespace {

struct RecordingKeySink final : KeyboardHookSink {
  std::vector<KeyEvent> seen;
  std::function<HookResult(const KeyEvent&)> decide;
  HookResult OnKeyboardEvent(const KeyEvent& e) noexcept override {
    seen.push_back(e);
    return decide ? decide(e) : HookResult::Pass;
  }
};

TEST(SimHookChain, NewestHookDecidesFirstAndSwallowStopsTheChain) {
  SimPlatform sim;
  RecordingKeySink older, newer;
  newer.decide = [](const KeyEvent& e) { return e.vkCode == 'Q' ? HookResult::Swallow : HookResult::Pass; };
  sim.input.InstallKeyboardHook(older);
  sim.input.InstallKeyboardHook(newer);

  sim.UserKeyTap('Q');
  sim.UserKeyTap('W');

  EXPECT_EQ(newer.seen.size(), 4u);
  ASSERT_EQ(older.seen.size(), 2u) << "a swallowed event must not reach older hooks";
  EXPECT_EQ(older.seen[0].vkCode, static_cast<std::uint32_t>('W'));
  ASSERT_EQ(sim.delivered.size(), 2u);
  EXPECT_EQ(sim.delivered[0].code, static_cast<std::uint32_t>('W'));
  EXPECT_TRUE(sim.delivered[1].release);
}

TEST(SimHookChain, SyntheticInputRunsThroughInstalledHooksWithTagAndInjectedFlag) {
  SimPlatform sim;
  RecordingKeySink sink;
  HookId id = sim.input.InstallKeyboardHook(sink);
  sim.input.SendKey(65, false);
  sim.input.SendKey(65, true);
  ASSERT_EQ(sink.seen.size(), 2u);
  EXPECT_TRUE(sink.seen[0].IsOwn());
  EXPECT_EQ(sink.seen[0].flags, kKeyFlagInjected);
  EXPECT_EQ(sink.seen[1].flags, kKeyFlagInjected | kKeyFlagUp);
  sim.input.RemoveHook(id);
  sim.input.SendKey(66, false);
  EXPECT_EQ(sink.seen.size(), 2u) << "a removed hook sees nothing";
  EXPECT_EQ(sim.sent.size(), 3u);
  EXPECT_NE(sim.input.AsyncKeyState(66), 0);
  EXPECT_EQ(sim.input.AsyncKeyState(65), 0);
}

TEST(SimHookChain, AltHeldMarksKeyFlagsAsWindowsDoes) {
  SimPlatform sim;
  RecordingKeySink sink;
  sim.input.InstallKeyboardHook(sink);
  sim.UserKeyDown(164);
  sim.UserKeyTap('1');
  sim.UserKeyUp(164);
  ASSERT_EQ(sink.seen.size(), 4u);
  EXPECT_EQ(sink.seen[1].flags, kKeyFlagAltDown);
  EXPECT_EQ(sink.seen[2].flags, kKeyFlagAltDown | kKeyFlagUp);
  EXPECT_EQ(sink.seen[3].flags, kKeyFlagUp);
}

TEST(SimClock, TimersAndScheduledActionsRunOnVirtualTimeInOrder) {
  SimPlatform sim;
  std::vector<std::string> log;
  const auto start = sim.loop.NowMs();
  TimerId t = sim.loop.StartTimer(500, [&] { log.push_back("tick@" + std::to_string(sim.loop.NowMs() - start)); });
  sim.At(700, [&] { log.push_back("user@" + std::to_string(sim.loop.NowMs() - start)); });
  sim.Advance(1200);
  EXPECT_EQ(log, (std::vector<std::string>{"tick@500", "user@700", "tick@1000"}));
  sim.loop.StopTimer(t);
  sim.Advance(1000);
  EXPECT_EQ(log.size(), 3u);
  EXPECT_EQ(sim.loop.NowMs() - start, 2200u);
}

TEST(SimClock, SleepMovesTimeWithoutDispatchingAndPumpCatchesUp) {
  SimPlatform sim;
  int ticks = 0;
  sim.loop.StartTimer(20, [&] { ++ticks; });
  sim.loop.Sleep(100);
  EXPECT_EQ(ticks, 0);
  sim.loop.PumpPending();
  EXPECT_GE(ticks, 1);
}

TEST(SimClock, PostedTasksRunAfterTheCurrentCall) {
  SimPlatform sim;
  int value = 0;
  sim.loop.Post([](void* p) { *static_cast<int*>(p) = 7; }, &value);
  EXPECT_EQ(value, 0);
  sim.loop.PumpPending();
  EXPECT_EQ(value, 7);
}

TEST(SimDialogs, ScriptedAnswersAreUsedInOrderThenDefaults) {
  SimPlatform sim;
  sim.messageAnswers = {MessageAnswer::Yes};
  EXPECT_EQ(sim.dialogs.ShowMessage("确认退出？", "退出程序", MessageButtons::YesNo, MessageIcon::Question), MessageAnswer::Yes);
  EXPECT_EQ(sim.dialogs.ShowMessage("确认退出？", "退出程序", MessageButtons::YesNo, MessageIcon::Question), MessageAnswer::No);
  EXPECT_EQ(sim.dialogs.ShowMessage("提示", "友情提示", MessageButtons::Ok, MessageIcon::Information), MessageAnswer::Ok);
  ASSERT_EQ(sim.messages.size(), 3u);
  EXPECT_EQ(sim.messages[0].title, "退出程序");
}

TEST(SimDesktop, WindowAtPrefersForegroundAndClientOriginFollowsBorders) {
  SimPlatform sim;
  WindowId back = sim.AddWindow("Notepad", "a", Rect{0, 0, 500, 500});
  WindowId game = sim.AddWindow("Warcraft III", "Warcraft III", Rect{10, 20, 818, 650}, 4, 26);
  EXPECT_EQ(sim.desktop.FindTopWindow("Warcraft III", "Warcraft III"), game);
  EXPECT_EQ(sim.desktop.ClientRect(game), (Rect{0, 0, 800, 600}));
  sim.SetForegroundWindow(back);
  EXPECT_EQ(sim.desktop.WindowAt(Point{100, 100}), back);
  sim.SetForegroundWindow(game);
  EXPECT_EQ(sim.desktop.WindowAt(Point{100, 100}), game);
  sim.desktop.ClipCursor(Rect{14, 46, 814, 646});
  sim.UserMouseMove(Point{0, 0});
  EXPECT_EQ(sim.desktop.CursorPos(), (Point{14, 46}));
}

}  // namespace
}  // namespace velkhorn::platform::sim
