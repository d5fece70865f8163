"""velkhorn.exe starting the stand-in game under Wine from the quick-launch menu of the settings page."""

import unittest

import harness
from harness import StandinGame
from velkhorn import MAIN_TITLE, PRODUCT_KEY, VelkhornTestCase, wait_popup_menu_at

PAGE_LEFT, PAGE_TOP = 57, 169


class VelkhornLauncherTest(VelkhornTestCase):
    def test_the_windowed_quick_launch_starts_the_game_with_its_option(self):
        self.game = StandinGame(self.session)  # a game directory with War3.exe; not started
        wine_dir = harness.linux_to_wine_path(self.game.game_dir)
        done = self.session.run_exe_wait("reg", ["add", PRODUCT_KEY, "/v", "War3Path", "/d", wine_dir, "/f"],
                                         timeout=60, name="reg-add")
        self.assertEqual(done.returncode, 0, "the game directory could not be stored for the test")
        self.program.start_and_wait()
        left, top = self.session.window_origin(self.session.wait_window(MAIN_TITLE)[0])
        # "当前：未启动→" on the settings page pops the quick-launch menu up; its second entry is
        # "窗口模式方式". The menu opens at the label's bottom edge, a little under the click.
        link = (left + PAGE_LEFT + 330, top + PAGE_TOP + 58)
        self.session.click(*link)
        wait_popup_menu_at(self.session, *link, "the quick-launch menu to open", below=20)
        self.session.screenshot("launcher-quick-launch-menu")
        self.session.key("Down", "Down", "Return")
        self.game.attach()
        self.game.wait_line("option", "window")
        self.assertEqual(self.game.find(lambda e: e.matches("option", "opengl")), [])
        self.session.screenshot("launcher-game-started")


if __name__ == "__main__":
    unittest.main()
