// The keyboard hook as a player meets it: triggers remapped in the game only, the chat line state,
// the hotkeys, the chat macros, and the order in which shortcuts play.
#include "input_fixture.h"

namespace velkhorn::input::testing {
namespace {

class KeyboardScenario : public InputScenario {};

TEST_F(KeyboardScenario, TriggerInTheGameIsSwallowedAndItsShortcutPlaysAfterTheHookReturns) {
  main.LoadKeyScheme({"W    ＝A    ", "Q    ＝Ski_1＋MousL"});
  EnterGame();
  ASSERT_TRUE(engine.KeyHookLoaded());

  sim.UserKeyDown('Q');
  // The hook only decided: nothing was sent inside its call.
  EXPECT_TRUE(sim.sent.empty());
  EXPECT_EQ(engine.PendingActions(), 1);
  sim.Advance(50);
  sim.UserKeyUp('Q');
  sim.Advance(30);

  // Ski_1 at (865, 670) of an 800 x 600 client area at (14, 46) is the screen point (692, 575); MousL
  // clicks again where the cursor now is.
  EXPECT_EQ(Sent(), (Trace{"Ld@692,575", "Lu@692,575", "Ld@692,575", "Lu@692,575"}));
  EXPECT_EQ(sim.cursorMoves, (std::vector<Point>{{692, 575}}));
  EXPECT_FALSE(Delivered('Q', false));
  EXPECT_FALSE(Delivered('Q', true)) << "the release of a remapped trigger is swallowed too";
  EXPECT_EQ(engine.PendingActions(), 0);
  EXPECT_EQ(session.MouseMoveState, 1);
  EXPECT_EQ(session.MouseClickState, 1);
}

TEST_F(KeyboardScenario, InAnotherWindowEveryKeyPasses) {
  main.LoadKeyScheme({"Q    ＝A    "});
  EnterGame();
  LeaveGame();
  EXPECT_FALSE(engine.KeyHookLoaded());
  // Even with the hook in place (as if the mouse had not moved yet), another window means pass.
  engine.LoadKeyHook();
  session.War3SoftRun = "Notepad";
  for (int vk : {int{'Q'}, 35, 36, 91, 92, 19}) Tap(vk);
  sim.UserKeyDown(kAlt);
  Tap(116);
  Tap('X');
  sim.UserKeyUp(kAlt);
  sim.Advance(10);
  EXPECT_TRUE(sim.sent.empty());
  EXPECT_TRUE(switches.toggled.empty());
  for (int vk : {int{'Q'}, 35, 36, 91, 92, 19, 116, int{'X'}}) {
    EXPECT_TRUE(Delivered(vk, false)) << vk;
    EXPECT_TRUE(Delivered(vk, true)) << vk;
  }
}

TEST_F(KeyboardScenario, ChatLineOpenedWithEnterLetsTriggersThroughUntilClosed) {
  main.LoadKeyScheme({"Q    ＝A    "});
  EnterGame();
  Tap(13);  // the player opens the chat line
  EXPECT_EQ(session.ChatState, 0);
  EXPECT_TRUE(Delivered(13, false)) << "Enter itself reaches the game";
  Tap('Q');
  EXPECT_TRUE(Delivered('Q', false));
  EXPECT_TRUE(Delivered('Q', true));
  EXPECT_TRUE(sim.sent.empty());

  Tap(13);  // sent: the chat line closes
  EXPECT_EQ(session.ChatState, 1);
  Tap('Q');
  EXPECT_EQ(Sent(), (Trace{"65v", "65^"}));

  Tap(13);
  EXPECT_EQ(session.ChatState, 0);
  Tap(27);  // Esc closes it as well
  EXPECT_EQ(session.ChatState, 1);
}

TEST_F(KeyboardScenario, EnterOutsideARunningGameLeavesTheChatStateAlone) {
  main.LoadKeyScheme({"Q    ＝A    "});
  session.GameOn = 0;
  EnterGame();
  Tap(13);
  EXPECT_EQ(session.ChatState, 1);
  Tap('Q');
  EXPECT_TRUE(Delivered('Q', false)) << "no game running: no remapping";
  EXPECT_TRUE(sim.sent.empty());
}

TEST_F(KeyboardScenario, ForbiddenTriggerIsSwallowedAndNothingPlays) {
  main.LoadKeyScheme({"W    ＝禁止", "Tab  ＝"});
  EnterGame();
  Tap('W');
  Tap(9);
  EXPECT_FALSE(Delivered('W', false));
  EXPECT_FALSE(Delivered('W', true));
  EXPECT_FALSE(Delivered(9, false));
  EXPECT_TRUE(sim.sent.empty());
}

TEST_F(KeyboardScenario, RemappingFollowsSwitchOneAndAltF5TogglesItLikeAClick) {
  main.LoadKeyScheme({"Q    ＝A    "});
  EnterGame();
  const auto before = sim.delivered.size();
  AltTap(116);
  EXPECT_EQ(switches.toggled, (std::vector<int>{1}));
  EXPECT_FALSE(switches.IsOn(1));
  EXPECT_EQ(DeliveredKeys(before), (Trace{"164v", "116^", "164^"})) << "Alt+F5 is swallowed, its release passes";
  Tap('Q');
  EXPECT_TRUE(Delivered('Q', false));
  EXPECT_TRUE(sim.sent.empty());

  AltTap(116);
  EXPECT_TRUE(switches.IsOn(1));
  Tap('Q');
  EXPECT_EQ(Sent(), (Trace{"65v", "65^"}));

  Tap(116);  // F5 without Alt belongs to the game
  EXPECT_TRUE(Delivered(116, false));
  AltTap(117);
  EXPECT_EQ(switches.toggled, (std::vector<int>{1, 1, 2}));
}

TEST_F(KeyboardScenario, AltLettersBelongToTheGameExceptXAndZ) {
  main.LoadKeyScheme({"A    ＝B    "});
  EnterGame();
  AltTap('A');
  AltTap('Y');
  EXPECT_TRUE(Delivered('A', false));
  EXPECT_TRUE(Delivered('A', true));
  EXPECT_TRUE(Delivered('Y', false));
  EXPECT_TRUE(sim.sent.empty()) << "Alt+A is not a trigger";

  AltTap('X');
  EXPECT_FALSE(Delivered('X', false));
  EXPECT_FALSE(Delivered('X', true));
  EXPECT_EQ(switches.toggled, (std::vector<int>{7}));
}

TEST_F(KeyboardScenario, AltZClicksAtTheCursorAndSendsTheAlertLine) {
  EnterGame(Point{300, 200});
  const auto before = sim.delivered.size();
  sim.UserKeyDown(kAlt);
  Tap('Z');
  sim.UserKeyUp(kAlt);
  sim.Advance(10);
  EXPECT_EQ(Sent(), (Trace{"Ld@300,200", "Lu@300,200", "17v", "27v", "27^", "17^", "13v", "13^", "17v", "86v",
                           "86^", "17^", "13v", "13^"}));
  EXPECT_EQ(sim.clipboardBytes, main.altZ + "　");
  EXPECT_FALSE(Delivered('Z', false));
  EXPECT_FALSE(Delivered('Z', true));
  EXPECT_EQ(DeliveredKeys(before).front(), "164v");

  // With the alert switched off, Alt+Z is an ordinary key.
  switches.on[6] = false;
  sim.sent.clear();
  AltTap('Z');
  EXPECT_TRUE(Delivered('Z', false));
  EXPECT_TRUE(sim.sent.empty());
}

TEST_F(KeyboardScenario, HomeHoldsTheOwnHealthBarKeyAndASecondPressReleasesIt) {
  switches.on[3] = false;
  EnterGame();
  Tap(36);
  EXPECT_TRUE(switches.IsOn(3));
  EXPECT_EQ(Sent(), (Trace{"17v", "219v", "17^"}));
  EXPECT_NE(sim.input.AsyncKeyState(219), 0) << "the bracket key stays down for the game";
  Tap(36);
  EXPECT_FALSE(switches.IsOn(3));
  EXPECT_EQ(Sent(3), (Trace{"219^"}));
  EXPECT_FALSE(Delivered(36, false));
  EXPECT_FALSE(Delivered(36, true));

  switches.on[4] = false;
  Tap(35);
  EXPECT_EQ(Sent(4), (Trace{"17v", "221v", "17^"}));
  EXPECT_EQ(switches.toggled, (std::vector<int>{3, 3, 4}));
}

TEST_F(KeyboardScenario, PauseTogglesTheStartNoticeSwitch) {
  EnterGame();
  Tap(19);
  EXPECT_EQ(switches.toggled, (std::vector<int>{8}));
  EXPECT_FALSE(Delivered(19, false));
}

TEST_F(KeyboardScenario, WindowsKeysAreBlockedOnlyWithSwitchFive) {
  EnterGame();
  Tap(91);
  Tap(92);
  EXPECT_FALSE(Delivered(91, false));
  EXPECT_FALSE(Delivered(92, true));
  switches.on[5] = false;
  Tap(91);
  Tap(92);
  EXPECT_TRUE(Delivered(91, false));
  EXPECT_TRUE(Delivered(92, true));
}

TEST_F(KeyboardScenario, CtrlEscNeverReachesTheSystemButCtrlAltEscDoes) {
  EnterGame();
  Tap(13);
  ASSERT_EQ(session.ChatState, 0);
  sim.UserKeyDown(kCtrl);
  Tap(27);
  sim.UserKeyUp(kCtrl);
  EXPECT_FALSE(Delivered(27, false));
  EXPECT_EQ(session.ChatState, 1);

  sim.UserKeyDown(kCtrl);
  sim.UserKeyDown(kAlt);
  Tap(27);
  sim.UserKeyUp(kAlt);
  sim.UserKeyUp(kCtrl);
  EXPECT_TRUE(Delivered(27, false));
}

TEST_F(KeyboardScenario, AltDigitsTypeTheChatLinesOfATenLineScheme) {
  main.LoadChatScheme(10);
  EnterGame();
  AltTap('1');
  EXPECT_EQ(Sent(), (Trace{"17v", "27v", "27^", "17^", "13v", "13^", "17v", "86v", "86^", "17^", "13v", "13^"}))
      << "Alt is still held: Esc under Ctrl alone";
  EXPECT_EQ(sim.clipboardBytes, "line\xE3\x80\x80" "1\xE3\x80\x80");
  EXPECT_FALSE(Delivered('1', false));
  EXPECT_FALSE(Delivered('1', true));

  AltTap('0');
  EXPECT_EQ(sim.clipboardBytes, "line　10　");

  // Even outside a running game and with the chat line open.
  session.GameOn = 0;
  session.ChatState = 0;
  AltTap('5');
  EXPECT_EQ(sim.clipboardBytes, "line　5　");
  EXPECT_EQ(session.ChatState, 1);
}

TEST_F(KeyboardScenario, WithoutATenLineChatSchemeAltDigitIsAnOrdinaryKeyButItsReleaseIsSwallowed) {
  main.LoadChatScheme(9);
  main.LoadKeyScheme({"1    ＝B    "});
  EnterGame();
  AltTap('1');
  EXPECT_EQ(Sent(), (Trace{"66v", "66^"}));
  EXPECT_TRUE(sim.clipboardBytes.empty());
  EXPECT_FALSE(Delivered('1', true));
}

TEST_F(KeyboardScenario, ChatMacrosOffWithAltF6SendNothing) {
  main.LoadChatScheme(10);
  EnterGame();
  AltTap(117);
  ASSERT_FALSE(switches.IsOn(2));
  AltTap('1');
  EXPECT_TRUE(sim.sent.empty());
  EXPECT_TRUE(sim.clipboardBytes.empty());
  AltTap(117);
  AltTap('1');
  EXPECT_EQ(sim.clipboardBytes, "line　1　");
}

TEST_F(KeyboardScenario, ATriggerPressedDuringADelayPlaysInsideTheFirstShortcut) {
  main.LoadKeyScheme({"Q    ＝A    ＋100ms＋B    ", "W    ＝C    ＋20ms ＋D    "});
  EnterGame();
  const auto start = sim.loop.NowMs();
  sim.UserKeyDown('Q');
  sim.At(40, [&] { sim.UserKeyDown('W'); });
  sim.At(60, [&] { sim.UserKeyUp('W'); });
  sim.Advance(400);
  sim.UserKeyUp('Q');
  EXPECT_EQ(Sent(), (Trace{"65v", "65^", "67v", "67^", "68v", "68^", "66v", "66^"}));
  ASSERT_EQ(sim.sent.size(), 8u);
  EXPECT_EQ(sim.sent[0].time - start, 0u);
  EXPECT_EQ(sim.sent[2].time - start, 40u);
  EXPECT_EQ(sim.sent[4].time - start, 60u);
  EXPECT_EQ(sim.sent[6].time - start, 100u);
  EXPECT_FALSE(Delivered('W', false));
  EXPECT_FALSE(Delivered('W', true));
}

TEST_F(KeyboardScenario, OwnKeysPassTheInstalledHookWhichStaysInPlace) {
  main.LoadKeyScheme({"Q    ＝Q    ＋Enter", "A    ＝Q    "});
  EnterGame();
  const int installs = sim.installCount;
  Tap('A');
  // The program's own Q is not remapped again, and the hook was never taken out around it.
  EXPECT_EQ(Sent(), (Trace{"81v", "81^"}));
  EXPECT_TRUE(Delivered('Q', false, true));
  EXPECT_TRUE(Delivered('Q', true, true));
  EXPECT_EQ(sim.installCount, installs);
  EXPECT_EQ(sim.keyboardHookCount(), 1);
  EXPECT_EQ(session.ChatState, 1);
}

TEST_F(KeyboardScenario, OwnChatEntersDoNotToggleTheChatState) {
  main.LoadChatScheme(10);
  EnterGame();
  ASSERT_EQ(sim.keyboardHookCount(), 1);
  AltTap('2');
  EXPECT_EQ(session.ChatState, 1);
  EXPECT_TRUE(Delivered(13, false, true));
}

TEST_F(KeyboardScenario, ClassifiesEventsByTheirFlags) {
  main.LoadKeyScheme({"Q    ＝A    "});
  EnterGame();
  using platform::HookResult;
  using platform::KeyEvent;
  const auto decide = [&](std::uint32_t vk, std::uint32_t flags, std::uintptr_t extra = 0) {
    KeyEvent e;
    e.vkCode = vk;
    e.flags = flags;
    e.extraInfo = extra;
    return engine.OnKeyboardEvent(e);
  };
  // Another program's injected press is swallowed; its injected release is a release.
  EXPECT_EQ(decide('B', platform::kKeyFlagInjected), HookResult::Swallow);
  EXPECT_EQ(decide('B', platform::kKeyFlagInjected | platform::kKeyFlagUp), HookResult::Pass);
  EXPECT_EQ(decide('Q', platform::kKeyFlagInjected | platform::kKeyFlagUp), HookResult::Swallow);
  EXPECT_EQ(decide('B', platform::kKeyFlagLowerIlInjected), HookResult::Swallow);
  // Real presses with the extended and Alt-down bits.
  EXPECT_EQ(decide('B', platform::kKeyFlagExtended), HookResult::Pass);
  EXPECT_EQ(decide('B', platform::kKeyFlagExtended | platform::kKeyFlagAltDown), HookResult::Pass);
  // The program's own tagged events pass at once, trigger or not.
  EXPECT_EQ(decide('Q', platform::kKeyFlagInjected, platform::kOwnInputTag), HookResult::Pass);
  EXPECT_EQ(decide('B', platform::kKeyFlagInjected, platform::kOwnInputTag), HookResult::Pass);
  EXPECT_EQ(engine.PendingActions(), 0);
  EXPECT_EQ(decide('Q', 0), HookResult::Swallow);
  EXPECT_EQ(engine.PendingActions(), 1);
  sim.Advance(10);
  EXPECT_EQ(Sent(), (Trace{"65v", "65^"}));
}

TEST_F(KeyboardScenario, InsertTriggerMatchesByItsPaddedNameAndPlaysAnInsertOperation) {
  main.LoadKeyScheme({"Inser＝Inser"});
  EnterGame();
  Tap(45);
  EXPECT_EQ(Sent(), (Trace{"45v", "45^"}));
  EXPECT_FALSE(Delivered(45, false));
}

}  // namespace
}  // namespace velkhorn::input::testing
