"""velkhorn.exe under Wine: start-up, the single-instance rule, the tray icon and the exit sequence, and a
key passing through to the game while no scheme is loaded."""

import unittest

from harness import StandinGame, wait_until
from velkhorn import MAIN_TITLE, TRAY_TITLE, VelkhornTestCase


class VelkhornShellTest(VelkhornTestCase):

    def test_start_up_shows_the_main_window_and_the_tray_icon(self):
        self.program.start_and_wait()
        self.session.wait_window(TRAY_TITLE)
        self.session.screenshot("velkhorn-main-window")

    def test_a_second_copy_is_refused_with_the_message_and_ends(self):
        first = self.program.start_and_wait()
        second = self.program.start()
        self.session.wait_window("友情提示")
        self.session.screenshot("velkhorn-second-copy")
        self.program.answer_message("友情提示")
        self.assertEqual(second.wait_exit(30), 0, "the refused copy ends on its own")
        self.assertTrue(first.running(), "the first copy keeps running")
        self.assertEqual(len(self.session.find_windows(MAIN_TITLE)), 1, "one main window only")

    def test_the_exit_sequence_asks_then_removes_the_icon_and_ends(self):
        process = self.program.start_and_wait()
        self.session.wait_window(TRAY_TITLE)
        self.program.tray_menu_choose_exit()
        self.session.screenshot("velkhorn-exit-question")
        self.program.answer_message("退出程序")  # Return: the default button, Yes
        self.assertEqual(process.wait_exit(30), 0, "velkhorn.exe ends after Yes")
        wait_until(lambda: not self.session.find_windows(TRAY_TITLE), 20, "the tray icon to be removed")

    def test_a_key_typed_into_the_game_reaches_it_unchanged_while_no_scheme_is_loaded(self):
        self.program.start_and_wait()
        self.game = StandinGame(self.session)
        self.game.start("-window")
        self.game.focus()
        # The cursor over the game makes it the active window for the program's game watch.
        self.game.move_client(400, 300)
        after = self.game.cursor()
        self.game.key("q")
        down = self.game.wait_line("key", "down", after=after, vk="81")
        up = self.game.wait_line("key", "up", after=after, vk="81")
        self.assertEqual(down.get("tagged"), "0")
        self.assertEqual(up.get("tagged"), "0")
        self.game.quit()


if __name__ == "__main__":
    unittest.main()
