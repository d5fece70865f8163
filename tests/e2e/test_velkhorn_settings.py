"""velkhorn.exe's settings under Wine: a switch clicked on the settings page, and the directory saved with
its button, are still there after a restart; so is a switch flipped by its hotkey in the game."""

import re
import unittest

import harness
from harness import wait_until
from velkhorn import MAIN_TITLE, PRODUCT_KEY, VelkhornTestCase, make_game_active, start_game_in_play

PAGE_LEFT, PAGE_TOP = 57, 169  # the page area's corner in the main window's client area


class VelkhornSettingsTest(VelkhornTestCase):
    def setUp(self):
        super().setUp()
        (self.program.dir / "KeyAndMouse").mkdir(exist_ok=True)
        (self.program.dir / "KeyAndMouse" / "e2e.ini").write_bytes(b"[KeySet]\r\nKey1=,84,89,\r\n")
        self.reg_delete("DefaultCheck")

    def tearDown(self):
        super().tearDown()
        self.reg_delete("DefaultCheck")

    # -- the registry of the session's prefix ----------------------------------------------------

    def reg_query(self, name):
        done = self.session.run_exe_wait("reg", ["query", PRODUCT_KEY, "/v", name], timeout=60, name="reg-query")
        match = re.search(rf"{re.escape(name)}\s+REG_\w+\s+(.*)", done.stdout.decode("utf-8", "replace"))
        return match.group(1).strip() if match else None

    def reg_delete(self, name):
        self.session.run_exe_wait("reg", ["delete", PRODUCT_KEY, "/v", name, "/f"], timeout=60, name="reg-delete")

    # -- the main window ---------------------------------------------------------------------------

    def click_page(self, x, y):
        """Clicks a point of the settings page, given in page coordinates."""
        left, top = self.session.window_origin(self.session.wait_window(MAIN_TITLE)[0])
        self.session.click(left + PAGE_LEFT + x, top + PAGE_TOP + y)

    def restart(self, *args):
        self.program.exit_from_tray()
        self.program.start_and_wait(*args)

    def test_a_switch_clicked_on_the_settings_page_is_kept_across_a_restart(self):
        self.program.start_and_wait()
        wait_until(lambda: self.reg_query("DefaultCheck") == "|1|1|1|1|1|1|1|1|1|1|", 20,
                   "the flag string to be created with every switch on")
        self.click_page(14, 14)  # the box "开启改键(Alt+F5)"
        wait_until(lambda: self.reg_query("DefaultCheck") == "|0|1|1|1|1|1|1|1|1|1|", 20,
                   "switch 1 to be saved off")
        self.session.screenshot("settings-page-switch-off")
        self.restart("--scheme", "e2e")
        # Remapping stays off: T reaches the game as itself.
        self.game = start_game_in_play(self.session)
        after = self.game.cursor()
        self.game.key("t")
        self.game.wait_line("key", "down", after=after, vk="84", tagged="0")
        self.assertEqual(self.game.find(lambda e: e.matches("key", "down", vk="89"), after), [])
        # Alt+F5 in the game takes the same path as the box: saved at once. With remapping off nothing
        # shows when the keyboard hook came in, so a press that found no hook yet is made again. The store
        # is read before each press: a press that did arrive but was slow to be saved must not be undone
        # by the next one.
        on = "|1|1|1|1|1|1|1|1|1|1|"
        def switched_on():
            if self.reg_query("DefaultCheck") == on:
                return True
            make_game_active(self.game)
            self.game.key("alt+F5")
            try:
                return wait_until(lambda: self.reg_query("DefaultCheck") == on, 5, "the flag string")
            except harness.E2EError:
                return False
        wait_until(switched_on, 60, "the hotkey's switch to be saved on", interval=0.2,
                   detail=lambda: f"DefaultCheck={self.reg_query('DefaultCheck')!r}\n"
                                  f"{self.session.screenshot('settings-hotkey-failure')}\n{self.game.log_tail(lines=120)}")

    def test_the_directory_saved_with_its_button_is_kept_and_shown_again(self):
        game_dir = self.session.new_dir("saved-game")
        (game_dir / "War3.exe").write_bytes(b"MZ")
        wine_dir = harness.linux_to_wine_path(game_dir)
        self.program.start_and_wait()
        self.click_page(200, 110)  # the directory box
        self.session.key("End", "shift+Home", "BackSpace")
        self.session.type_text(wine_dir)
        self.session.screenshot("settings-page-directory-typed")
        self.click_page(587, 110)  # its "存"
        wait_until(lambda: (self.reg_query("War3Path") or "").lower() == wine_dir.lower(), 20,
                   "War3Path to hold the saved directory")
        self.session.screenshot("settings-page-directory-saved")
        self.restart()
        self.assertEqual((self.reg_query("War3Path") or "").lower(), wine_dir.lower())


if __name__ == "__main__":
    unittest.main()
