"""velkhorn.exe remapping keys for the stand-in game under Wine: shortcuts, the forbid mark, chat lines,
the health-bar keys, the Alt+F5 switch, an open chat line, and a long delay that must not hold the game's
input up."""

import unittest

import harness
from velkhorn import Velkhorn, end_program_and_game, prepare_fonts, start_game_in_play, wait_until_remapped

KEY_SCHEME = "[KeySet]\r\n" + "".join(f"Key{i}={v}\r\n" for i, v in enumerate([
    ",81,127,125,",   # Q: Ski_1, then a left click where the cursor then is
    ",87,",           # W: forbidden
    ",69,141,82,",    # E: wait 5 s, then R
    ",84,89,",        # T: Y
], start=1))
CHAT_SCHEME = "[ChatSet]\r\nChat1=gg wp\r\nChat2=中文喊话 好\r\n"


class VelkhornKeysTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = harness.get_session()
        prepare_fonts(cls.session)
        cls.program = Velkhorn(cls.session)
        (cls.program.dir / "KeyAndMouse").mkdir(exist_ok=True)
        (cls.program.dir / "Chat").mkdir(exist_ok=True)
        # Scheme files are GBK, as the profile functions of a Chinese system write them.
        (cls.program.dir / "KeyAndMouse" / "e2e.ini").write_bytes(KEY_SCHEME.encode("gbk"))
        (cls.program.dir / "Chat" / "e2e.ini").write_bytes(CHAT_SCHEME.encode("gbk"))
        cls.game = None
        try:
            cls.program.start_and_wait("--scheme", "e2e", "--chat", "e2e")
            # The game directory is learned from the running game.
            cls.game = start_game_in_play(cls.session)
            cls.wait_remapping()
        except BaseException:
            cls.session.screenshot("keys-setup-failure")
            cls.tearDownClass()
            raise

    @classmethod
    def tearDownClass(cls):
        end_program_and_game(cls.session, cls.program, cls.game)

    @classmethod
    def wait_remapping(cls):
        wait_until_remapped(cls.game, "t", lambda e: e.matches("key", "down", vk="89", tagged="1"),
                            lambda e: e.matches("key", "down", vk="84"),
                            "T to be remapped to Y (game seen, keyboard hook installed)")

    def keys_after(self, after, vk, tagged=None):
        fields = {"vk": str(vk)}
        if tagged is not None:
            fields["tagged"] = str(tagged)
        return self.game.find(lambda e: e.matches("key", "down", **fields), after)

    def test_trigger_becomes_two_left_clicks_at_the_first_skill_point(self):
        self.game.move_client(400, 300)
        after = self.game.cursor()
        self.game.key("q")
        self.game.wait_for(lambda e: len(self.game.find(lambda x: x.matches("mouse", "lup", tagged="1"), after)) >= 2,
                           10, "two tagged left clicks", after=after)
        # The second click of the pair comes to the window as a double click.
        downs = self.game.find(lambda e: e.kind == "mouse" and e.action in ("ldown", "ldbl"), after)
        self.assertEqual(len(downs), 2, self.game.log_tail(after))
        for down in downs:
            self.assertEqual(down.get("tagged"), "1")
            self.assertLessEqual(abs(down.int("gx") - 865), 2, down.line)
            self.assertLessEqual(abs(down.int("gy") - 670), 2, down.line)
        self.assertEqual(self.keys_after(after, 81), [], "the game never sees Q")
        self.assertEqual(self.game.find(lambda e: e.matches("key", "up", vk="81"), after), [], "nor its release")

    def test_a_forbidden_key_is_swallowed_press_and_release(self):
        after = self.game.cursor()
        self.game.key("w", "t")
        self.game.wait_line("key", "down", after=after, vk="89", tagged="1")  # the later T was handled
        self.assertEqual(self.game.find(lambda e: e.kind == "key" and e.get("vk") == "87", after), [])

    def test_alt_digits_type_the_chat_lines_intact(self):
        after = self.game.cursor()
        self.game.key("alt+1")
        sent = self.game.wait_line("chat", "send", after=after)
        self.assertEqual(sent.get("text"), "gg\u3000wp\u3000")
        after = self.game.cursor()
        self.game.key("alt+2")
        sent = self.game.wait_line("chat", "send", after=after)
        self.assertEqual(sent.get("text"), "中文喊话\u3000好\u3000")

    def test_home_holds_the_own_health_bars_key_until_pressed_again(self):
        # The switch starts on, so "[" may already be held for the game: Home flips whatever it is.
        after = self.game.cursor()
        self.game.key("Home")
        first = self.game.wait_for(lambda e: e.kind == "bracket" and e.get("vk") == "219", 10,
                                   "a change of '['", after=after)
        self.assertEqual(self.keys_after(after, 36), [], "Home itself is swallowed")
        after = self.game.cursor()
        self.game.key("Home")
        second = self.game.wait_for(lambda e: e.kind == "bracket" and e.get("vk") == "219", 10,
                                    "a second change of '['", after=after)
        self.assertEqual({first.action, second.action}, {"down", "up"})
        if second.action == "up":  # leave it held as the switch's default has it
            self.game.key("Home")
            self.game.wait_line("bracket", "down", after=after, vk="219")

    def test_alt_f5_turns_remapping_off_and_on(self):
        after = self.game.cursor()
        self.game.key("alt+F5", "t")
        self.game.wait_line("key", "down", after=after, vk="84", tagged="0")
        self.assertEqual(self.keys_after(after, 89), [], "no remapping while switched off")
        after = self.game.cursor()
        self.game.key("alt+F5", "t")
        self.game.wait_line("key", "down", after=after, vk="89", tagged="1")
        self.assertEqual(self.keys_after(after, 84), [])

    def test_keys_typed_into_an_open_chat_line_pass_unchanged(self):
        after = self.game.cursor()
        self.game.key("Return")
        self.game.wait_line("chat", "open", after=after)
        self.game.key("t", "q")
        self.game.key("Return")
        sent = self.game.wait_line("chat", "send", after=after)
        self.assertEqual(sent.get("text"), "tq")
        self.assertEqual(self.game.find(lambda e: e.matches("mouse", "ldown", tagged="1"), after), [])
        # Closed again: remapping is back.
        after = self.game.cursor()
        self.game.key("t")
        self.game.wait_line("key", "down", after=after, vk="89", tagged="1")

    def test_a_long_delay_does_not_hold_up_the_game_input(self):
        after = self.game.cursor()
        self.game.key("e")
        self.game.key("t", "x")
        # T's shortcut and the plain X arrive while E's shortcut is still waiting its 5 s.
        y = self.game.wait_line("key", "down", after=after, vk="89", tagged="1", timeout=4)
        x = self.game.wait_line("key", "down", after=after, vk="88", tagged="0", timeout=4)
        self.assertEqual(self.keys_after(after, 82), [], "R comes only after the delay")
        r = self.game.wait_line("key", "down", after=after, vk="82", tagged="1", timeout=15)
        self.assertGreater(r.index, max(x.index, y.index))
        self.assertGreaterEqual(r.int("t") - y.int("t"), 4000, "R follows the 5 s wait")
        after = self.game.cursor()
        self.game.key("t")
        self.game.wait_line("key", "down", after=after, vk="89", tagged="1")


if __name__ == "__main__":
    unittest.main()
