"""velkhorn.exe with the stand-in in its current-client face under Wine: the program below
_retail_\\x86_64 as "Warcraft III.exe", a window of class "OsWindow" titled "Warcraft III", replays in the
prefix's documents folder (Warcraft III\\BattleNet\\0\\Replays, with an auto-saved copy). A remapped key
and a chat line reach it, the notices appear, the finished game is archived once, mode 1 applies to it,
and the replay tab lists the documents folder's replays and starts the client on one."""

import shutil
import time
import unittest
from pathlib import Path

import harness
import test_velkhorn_replay_tab as replay_tab
import test_velkhorn_window_mode as window_mode
from harness import CURRENT_CLIENT_PROGRAM, StandinGame, wait_until
from velkhorn import PRODUCT_KEY, VelkhornTestCase, make_game_active, wait_until_remapped

LONG_REPLAY = Path(__file__).resolve().parents[3] / "shared" / "replays" / "w3gjs" / "126" / "standard_126.w3g"
KEY_SCHEME = "[KeySet]\r\nKey1=,84,89,\r\n"  # T: Y
CHAT_SCHEME = "[ChatSet]\r\nChat1=gg wp\r\n"
NOTICE_TITLE = "Velkhorn 提示"


class VelkhornCurrentClientTest(VelkhornTestCase):

    # The window-mode menu and the replay page, driven as their own tests drive them.
    choose_mode = window_mode.VelkhornWindowModeGameTest.choose_mode
    report = window_mode.VelkhornWindowModeGameTest.report
    pixel = replay_tab.VelkhornReplayTabTest.pixel
    click_until_drawn = replay_tab.VelkhornReplayTabTest.click_until_drawn
    click_in_main = replay_tab.VelkhornReplayTabTest.click_in_main

    def setUp(self):
        super().setUp()
        if not LONG_REPLAY.is_file():
            self.skipTest(f"the shared replay corpus is missing ({LONG_REPLAY})")
        # The current client keeps its replays in the prefix's documents folder, which outlives a run: an
        # earlier run's copy there (the same game, auto-saved in the same minute, with the same time) would
        # make this game's files look unchanged. Each test starts without them and leaves none.
        self.clear_documents_replays()
        self.addCleanup(self.clear_documents_replays)

    def clear_documents_replays(self) -> None:
        for documents in (self.session.prefix / "drive_c" / "users").glob("*/Documents"):
            # Only the prefix's own folder: never a home folder it might still link to.
            if not documents.is_symlink():
                shutil.rmtree(documents / "Warcraft III", ignore_errors=True)

    def notice_on_screen(self) -> bool:
        """Whether the notice window is in view: it waits outside the screen's top-left corner between notices."""
        windows = self.session.find_windows(NOTICE_TITLE)
        if not windows:
            return False
        geometry = self.session.window_geometry(windows[0], check=False)
        return bool(geometry) and geometry[0] >= 0 and geometry[1] >= 0

    def archived(self, month_folder: Path) -> list:
        return sorted(month_folder.glob("*.w3g")) if month_folder.is_dir() else []

    def test_current_client_gets_keys_chat_notices_mode_one_and_its_game_archived_once(self):
        (self.program.dir / "KeyAndMouse").mkdir(exist_ok=True)
        (self.program.dir / "Chat").mkdir(exist_ok=True)
        (self.program.dir / "KeyAndMouse" / "cc.ini").write_bytes(KEY_SCHEME.encode("gbk"))
        (self.program.dir / "Chat" / "cc.ini").write_bytes(CHAT_SCHEME.encode("gbk"))
        self.program.start_and_wait("--scheme", "cc", "--chat", "cc")
        self.game = StandinGame(self.session, exe_name=CURRENT_CLIENT_PROGRAM)
        self.game.start("-launch", "-windowmode", "windowed")
        self.game.wait_line("run", "face", name="current")
        replays = self.game.replay_folder()
        self.assertIn("BattleNet", replays.parts, f"the current client keeps its replays per account: {replays}")
        # A mouse event over the game lets the game watch see it and learn the directory from its program.
        self.game.move_client(400, 300)
        self.game.move_client(401, 301)
        self.game.control("start")
        wait_until(self.game.temp_replay.exists, 20, f"the game to start ({self.game.temp_replay})")
        wait_until(self.notice_on_screen, 20, "the start notice to come into view",
                   detail=lambda: str(self.session.screenshot("current-client-no-start-notice")))
        self.session.screenshot("current-client-start-notice")

        # Remapping needs the game window seen as active and the game seen running (from the documents folder).
        make_game_active(self.game)
        wait_until_remapped(self.game, "t", lambda e: e.matches("key", "down", vk="89", tagged="1"),
                            lambda e: e.matches("key", "down", vk="84"),
                            "T to be remapped to Y in the current client")
        after = self.game.cursor()
        self.game.key("alt+1")
        sent = self.game.wait_line("chat", "send", after=after)
        self.assertEqual(sent.get("text"), "gg\u3000wp\u3000")

        first = window_mode.look(self.game.wait_line("run", "window"))
        now = self.report(self.choose_mode(1), "mode 1 to fill the work area with the current client",
                          window=first["work"])
        self.session.screenshot("current-client-mode-1")
        self.assertEqual(now["window"], first["work"])

        # The game ends: its last replay and the auto-saved copy hold the same game.
        wait_until(lambda: not self.notice_on_screen(), 20, "the start notice to fade out")
        month = self.game.replay_folder() / "Velkhorn" / (time.strftime("%Y-") + str(int(time.strftime("%m"))))
        before = self.archived(month)
        after = self.game.cursor()
        self.game.control("end " + harness.linux_to_wine_path(LONG_REPLAY))
        self.game.wait_line("game", "autosaved", after=after, copied="1")
        wait_until(lambda: not self.game.temp_replay.exists(), 20, "the game to end")
        wait_until(self.notice_on_screen, 20, "the end notice to come into view",
                   detail=lambda: str(self.session.screenshot("current-client-no-end-notice")))
        self.session.screenshot("current-client-end-notice")
        # The notice follows the copying: what is archived now is all that is archived for this game.
        new = [path for path in self.archived(month) if path not in before]
        self.assertEqual(len(new), 1, f"one game, one archived copy in {month}: {new}")
        self.assertEqual(new[0].read_bytes(), LONG_REPLAY.read_bytes())
        autosaved = sorted((self.game.replay_folder() / "Autosaved" / "Multiplayer").glob("Replay_*.w3g"))
        self.assertTrue(autosaved, "the stand-in wrote the auto-saved copy too")

    def test_current_client_replay_tab_lists_the_documents_folder_and_starts_the_client_on_a_replay(self):
        self.game = StandinGame(self.session, exe_name=CURRENT_CLIENT_PROGRAM)
        # The documents folder as the system names it, asked through the stand-in (the program's own rule).
        self.game.start()
        replays = self.game.replay_folder()
        self.game.quit()
        shutil.rmtree(replays, ignore_errors=True)
        replays.mkdir(parents=True)
        shutil.copy2(LONG_REPLAY, replays / "LastReplay.w3g")
        done = self.session.run_exe_wait("reg", ["add", PRODUCT_KEY, "/v", "War3Path", "/d",
                                                 harness.linux_to_wine_path(self.game.game_dir), "/f"],
                                         timeout=60, name="reg-add")
        self.assertEqual(done.returncode, 0, "the game directory could not be stored for the test")
        self.program.start_and_wait()
        self.click_until_drawn(replay_tab.REPLAY_TAB, replay_tab.REFRESH_BUTTON_FACE, "the replay page")
        self.click_until_drawn(replay_tab.FIRST_REPLAY, replay_tab.REPORT_BUTTON_FACE, "the report's stand-in",
                               double=True)
        self.session.screenshot("current-client-replay-tab")
        self.game.log_path.unlink(missing_ok=True)
        self.click_in_main(replay_tab.REPORT_BUTTON[1])
        self.game.attach()
        self.game.wait_line("option", "launch")
        mode = self.game.wait_line("option", "windowmode")
        self.assertEqual(mode.get("arg"), "windowed")
        loads = self.game.find(lambda e: e.matches("option", "loadfile"))
        self.assertTrue(loads, f"the client got no -loadfile:\n{self.game.log_tail()}")
        self.assertEqual(harness.wine_to_linux_path(self.session.prefix, loads[-1].get("path", "")).resolve(),
                         (replays / "LastReplay.w3g").resolve())


if __name__ == "__main__":
    unittest.main()
