"""velkhorn.exe noticing a game of the stand-in under Wine: the game directory learned from the running
game, and a finished game's replay archived in the month's folder."""

import time
import unittest
from pathlib import Path

import harness
from harness import StandinGame, wait_until
from velkhorn import VelkhornTestCase

LONG_REPLAY = Path(__file__).resolve().parents[3] / "shared" / "replays" / "w3gjs" / "126" / "standard_126.w3g"


class VelkhornMonitorTest(VelkhornTestCase):

    def test_a_finished_game_of_more_than_five_minutes_is_archived_by_month(self):
        if not LONG_REPLAY.is_file():
            self.skipTest(f"the shared replay corpus is missing ({LONG_REPLAY})")
        self.program.start_and_wait()
        self.game = StandinGame(self.session)
        self.game.start("-window")
        # A mouse event over the game window lets the game watch learn the directory from the game.
        self.game.move_client(400, 300)
        self.game.move_client(401, 301)
        # An old last replay: the program deletes it when it sees the new game start (the start notice
        # is on), which shows from outside that the game directory was learned and the start noticed.
        self.game.last_replay.parent.mkdir(parents=True, exist_ok=True)
        self.game.last_replay.write_bytes(b"an older game")
        self.game.control("start")
        wait_until(self.game.temp_replay.exists, 20, "the game to start")
        wait_until(lambda: not self.game.last_replay.exists(), 20,
                   "the program to see the game start (it deletes the previous last replay)")
        self.session.screenshot("monitor-game-started")
        self.game.control("end " + harness.linux_to_wine_path(LONG_REPLAY))
        month = time.strftime("%Y-") + str(int(time.strftime("%m")))
        archive = self.game.game_dir / "replay" / "Velkhorn" / month
        found = wait_until(lambda: sorted(archive.glob("*.w3g")) if archive.is_dir() else None, 20,
                           f"a replay archived in {archive}")
        self.assertEqual(found[0].read_bytes(), LONG_REPLAY.read_bytes())
        self.session.screenshot("monitor-replay-archived")


if __name__ == "__main__":
    unittest.main()
