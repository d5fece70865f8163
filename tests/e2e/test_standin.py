"""The stand-in game under Wine + Xvfb: its window, its input log, its chat line and its game files."""

import subprocess
import unittest

import harness
from harness import GAME_TITLE, StandinGame


def hex_bytes(text: str) -> str:
    return text.encode("utf-8").hex().upper()


class StandinGameTest(unittest.TestCase):
    LOADFILE = "C:\\Replays\\第一局 final.w3g"

    @classmethod
    def setUpClass(cls):
        cls.session = harness.get_session()
        cls.game = StandinGame(cls.session)
        try:
            cls.game.start("-window", "-opengl", "-loadfile", cls.LOADFILE)
        except BaseException:
            cls.game.kill()
            raise

    @classmethod
    def tearDownClass(cls):
        try:
            cls.session.screenshot("standin-final")
            cls.game.quit()
        finally:
            cls.game.kill()

    def setUp(self):
        # Every test starts with the chat line closed, whatever the previous one left.
        last_chat = self.game.find(lambda e: e.kind == "chat" and e.action in ("open", "send", "cancel"))
        if last_chat and last_chat[-1].action == "open":
            after = self.game.cursor()
            self.game.key("ctrl+alt+Escape")
            self.game.wait_line("chat", "cancel", after=after)

    def inject(self, *steps: str) -> None:
        """Runs the input injector (synthetic input the way the companion sends it)."""
        try:
            injector = self.session.build_file("standin-game/tools/war3-inject.exe")
        except harness.E2EError as error:
            self.skipTest(str(error))
        result = self.session.run_exe_wait(injector, steps)
        self.assertEqual(result.returncode, 0,
                         f"war3-inject {' '.join(steps)} failed: {(result.stdout + result.stderr).decode(errors='replace')}")

    # -- window -------------------------------------------------------------------------------------

    def test_one_window_titled_warcraft_iii_with_800x600_client(self):
        windows = self.session.find_windows(GAME_TITLE)
        self.assertEqual(windows, [self.game.window], f"expected exactly the stand-in's window, found {windows}")
        width, height, _, _ = self.game.geometry()
        self.assertEqual((width, height), (800, 600), "the client area is not 800 x 600")

    def test_window_class_is_warcraft_iii(self):
        # FindWindow with class and title, as the companion finds the game.
        self.inject("window")

    # -- command line -------------------------------------------------------------------------------

    def test_command_line_options_are_logged(self):
        self.game.wait_line("option", "window")
        self.game.wait_line("option", "opengl")
        loadfile = self.game.wait_line("option", "loadfile")
        self.assertEqual(loadfile.get("path"), self.LOADFILE, "the -loadfile path was not logged unchanged")
        raw = self.game.wait_line("run", "cmdline")
        self.assertIn("-loadfile", raw.get("raw"), "the raw command line misses -loadfile")
        self.assertIn("第一局 final.w3g", raw.get("raw"), "the raw command line lost the Chinese replay name")

    # -- keys ---------------------------------------------------------------------------------------

    def test_typed_key_is_logged_unchanged_and_untagged(self):
        after = self.game.cursor()
        self.game.key("q")
        down = self.game.wait_line("key", "down", after=after, vk=81)
        self.assertEqual((down.get("tagged"), down.get("extra"), down.get("repeat")), ("0", "0x00000000", "0"),
                         f"a key typed with xdotool must arrive as real, untagged input: {down}")
        up = self.game.wait_line("key", "up", after=down.index, vk=81)
        self.assertEqual(up.get("tagged"), "0", f"the release must be untagged: {up}")
        self.assertFalse(self.game.find(lambda e: e.kind == "chat", after), "Q alone must not touch the chat line")

    def test_bracket_keys_held_and_released(self):
        for key, which, vk in (("bracketleft", "[", 219), ("bracketright", "]", 221)):
            with self.subTest(key=key):
                after = self.game.cursor()
                self.game.key_down(key)
                self.game.wait_line("key", "down", after=after, vk=vk)
                self.game.wait_line("bracket", "down", after=after, which=which)
                after = self.game.cursor()
                self.game.key_up(key)
                self.game.wait_line("bracket", "up", after=after, which=which)

    # -- chat line ----------------------------------------------------------------------------------

    def test_enter_text_enter_sends_the_chat_line(self):
        after = self.game.cursor()
        self.game.key("Return")
        self.game.wait_line("chat", "open", after=after)
        self.game.type_text("gg wp 123")
        self.game.key("Return")
        sent = self.game.wait_line("chat", "send", after=after)
        self.assertEqual(sent.get("text"), "gg wp 123", f"the chat line sent is not what was typed: {sent}")

    def test_ctrl_alt_esc_closes_the_chat_line(self):
        after = self.game.cursor()
        self.game.key("Return")
        self.game.wait_line("chat", "open", after=after)
        self.game.type_text("abc")
        self.game.key("ctrl+alt+Escape")
        cancel = self.game.wait_line("chat", "cancel", after=after)
        self.assertEqual(cancel.get("text"), "abc")
        # Closed: the next Enter opens a new line instead of sending one.
        after = cancel.index + 1
        self.game.key("Return")
        chat = self.game.wait_for(lambda e: e.kind == "chat", what="a chat line after Enter", after=after)
        self.assertEqual(chat.action, "open", f"Enter after Ctrl+Alt+Esc must open the chat line: {chat}")

    def test_tagged_synthetic_input_and_utf8_paste(self):
        self.game.focus()
        after = self.game.cursor()
        text = "gg　wp　你好"
        self.inject("tag=off", "press=87", "tag=on", "press=81", "clip=" + hex_bytes(text),
                    "press=13", "down=17", "press=86", "up=17", "press=13")
        untagged = self.game.wait_line("key", "down", after=after, vk=87)
        self.assertEqual(untagged.get("tagged"), "0", f"untagged synthetic key logged as tagged: {untagged}")
        tagged = self.game.wait_line("key", "down", after=after, vk=81)
        self.assertEqual((tagged.get("tagged"), tagged.get("extra")), ("1", "0x564B484E"),
                         f"the companion's tag did not reach the game: {tagged}")
        paste = self.game.wait_line("chat", "paste", after=after)
        self.assertEqual(paste.get("bytes"), hex_bytes(text), "CF_TEXT bytes changed on the way")
        self.assertEqual(paste.get("valid"), "1")
        sent = self.game.wait_line("chat", "send", after=after)
        self.assertEqual(sent.get("text"), text, "the pasted UTF-8 line was not sent as it was")

    def test_chat_macro_sequence_while_alt_is_held(self):
        # What the companion sends for Alt+digit while the player still holds Alt: Ctrl+Esc closes the line
        # the player had open, then Enter, Ctrl+V, Enter.
        self.game.focus()
        after = self.game.cursor()
        self.inject("tag=off", "press=13", "press=65", "tag=on", "down=18", "down=17", "press=27", "up=17",
                    "clip=" + hex_bytes("你好　"), "press=13", "down=17", "press=86", "up=17", "press=13", "up=18")
        cancel = self.game.wait_line("chat", "cancel", after=after)
        self.assertEqual(cancel.get("text"), "a", f"the line the player had open was not closed: {cancel}")
        sent = self.game.wait_line("chat", "send", after=cancel.index)
        self.assertEqual(sent.get("text"), "你好　", f"the macro line was not sent: {sent}")
        enter = self.game.wait_line("key", "down", after=cancel.index, vk=13)
        self.assertEqual((enter.get("alt"), enter.get("sys")), ("1", "1"), f"Alt was not held: {enter}")

    # -- mouse --------------------------------------------------------------------------------------

    def test_clicks_are_logged_with_client_and_grid_point(self):
        width, height, _, _ = self.game.geometry()
        for button, down_action in ((1, "ldown"), (3, "rdown")):
            with self.subTest(button=button):
                after = self.game.cursor()
                self.game.click_grid(865, 670, button=button)
                down = self.game.wait_line("mouse", down_action, after=after)
                expected = harness.grid_to_client(865, 670, width, height)
                self.assertEqual((down.int("x"), down.int("y")), expected, f"click landed elsewhere: {down}")
                self.assertLessEqual(abs(down.int("gx") - 865), 1, f"grid x off: {down}")
                self.assertLessEqual(abs(down.int("gy") - 670), 1, f"grid y off: {down}")
                self.assertEqual(down.get("tagged"), "0")
                self.game.wait_line("mouse", down_action.replace("down", "up"), after=down.index)

    # -- game files ---------------------------------------------------------------------------------

    def test_control_file_starts_and_ends_a_game(self):
        source = self.game.session.new_dir("replays") / "录像 one.w3g"
        content = b"Warcraft III recorded game\x1a\x00" + bytes(range(256)) * 4
        source.write_bytes(content)
        self.game.last_replay.unlink(missing_ok=True)

        after = self.game.cursor()
        self.game.control("start")
        self.game.wait_line("game", "start", after=after)
        self.assertTrue(self.game.temp_replay.is_file(), "TempReplay.w3g does not exist while the game runs")
        self.assertFalse(self.game.last_replay.exists(), "LastReplay.w3g appeared before the game ended")

        after = self.game.cursor()
        self.game.control("end " + harness.linux_to_wine_path(source))
        end = self.game.wait_line("game", "end", after=after)
        self.assertEqual((end.get("removed"), end.get("copied")), ("1", "1"), f"the game did not end cleanly: {end}")
        self.assertFalse(self.game.temp_replay.exists(), "TempReplay.w3g is still there after the game")
        self.assertTrue(self.game.last_replay.is_file(), "replay\\LastReplay.w3g was not written")
        self.assertEqual(self.game.last_replay.read_bytes(), content, "LastReplay.w3g is not a copy of the replay")

    def test_game_ended_without_replay_keeps_no_temp_file(self):
        after = self.game.cursor()
        self.game.control("start", "end")
        self.game.wait_line("game", "start", after=after)
        end = self.game.wait_line("game", "end", after=after)
        self.assertEqual((end.get("removed"), end.get("copied")), ("1", "0"), f"unexpected end: {end}")
        self.assertFalse(self.game.temp_replay.exists(), "TempReplay.w3g is still there after the game")

    # -- screen -------------------------------------------------------------------------------------

    def test_screenshot_shows_the_painted_window(self):
        after = self.game.cursor()
        self.game.key("Return")
        self.game.wait_line("chat", "open", after=after)
        self.game.type_text("screenshot")
        shot = self.game.screenshot("standin-chat-open")
        self.assertGreater(shot.stat().st_size, 1000, f"screenshot {shot} is empty")
        width, height, ox, oy = self.game.geometry()
        result = subprocess.run(["convert", str(shot), "-crop", f"{width}x{height}+{ox}+{oy}", "+repage",
                                 "-format", "%k", "info:"], capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        colours = int(result.stdout.strip() or 0)
        self.assertGreater(colours, 20, f"the client area in {shot} looks unpainted ({colours} colours)")


if __name__ == "__main__":
    unittest.main()
