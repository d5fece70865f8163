"""velkhorn.exe and the health-bar keys under Wine: "[" (219) and "]" (221), held down for the stand-in game
while their switches are on, are let go when the switch goes off on the settings page and when the program
exits. What the program sends is read from its input trace (VELKHORN_TRACE): under Wine a window that
gets the keyboard back reads injected keys as up whatever was sent, so the game's log alone cannot tell."""

from pathlib import Path

from harness import E2EError, linux_to_wine_path, wait_until
from velkhorn import VelkhornTestCase, start_game_in_play, tab_point

OWN, ENEMY = 219, 221
# DefaultCheck(3) "己方血条(Home)" on the settings page: page area (57, 169), box at (310, 4) in it.
OWN_BARS_BOX = (57 + 310 + 8, 169 + 4 + 10)
# The close box at the main window's top right (Picture6, and Picture4 over it while the pointer is there).
CLOSE_BOX = (680 - 34 + 13, 2 + 9)
EXIT_TITLE = "退出程序"


def sent_keys(trace: Path) -> list:
    """(vk, released) of every key the program handed to the system, in order, from its trace."""
    if not trace.exists():
        return []
    keys = []
    for line in trace.read_text(encoding="utf-8", errors="replace").splitlines():
        parts = line.split()
        if len(parts) == 4 and parts[1] == "send-key":
            keys.append((int(parts[2]), parts[3] == "1"))
    return keys


def held_at_end(keys: list) -> set:
    held = set()
    for vk, released in keys:
        (held.discard if released else held.add)(vk)
    return held


class VelkhornHeldKeysTest(VelkhornTestCase):
    def start_with_bars_held(self) -> None:
        self.trace = self.session.new_dir("trace") / "input-trace.txt"
        self.session.env["VELKHORN_TRACE"] = linux_to_wine_path(self.trace)
        try:
            self.program.start_and_wait()
        finally:
            del self.session.env["VELKHORN_TRACE"]
        # Both switches start on: the keys go down when the game becomes the active window.
        self.game = start_game_in_play(self.session)
        for vk in (OWN, ENEMY):
            self.game.wait_line("bracket", "down", vk=str(vk), timeout=30)
        wait_until(lambda: {OWN, ENEMY} <= held_at_end(sent_keys(self.trace)), 10,
                   "the trace to show both bracket keys held")

    def exit_by_the_close_box(self) -> None:
        """The close box shows its pointer-over picture first; a click on that asks, Return answers Yes."""
        for _ in range(3):
            self.program.click_main(CLOSE_BOX)
            try:
                self.session.wait_window(EXIT_TITLE, 5)
                break
            except E2EError:
                continue
        self.program.answer_message(EXIT_TITLE)
        for process in self.program.processes:
            process.wait_exit(30)
        self.program.processes.clear()

    def test_health_bar_keys_are_let_go_when_the_program_exits(self):
        self.start_with_bars_held()
        self.exit_by_the_close_box()
        keys = sent_keys(self.trace)
        print(f"\n  keys sent: {keys}", flush=True)
        self.assertEqual(held_at_end(keys) & {OWN, ENEMY}, set(),
                         f"bracket keys still held when the program had ended; keys sent: {keys}")
        self.assertIn((OWN, True), keys)
        self.assertIn((ENEMY, True), keys)

    def test_a_health_bar_key_is_let_go_when_its_switch_is_turned_off_on_the_settings_page(self):
        self.start_with_bars_held()
        self.program.click_main(tab_point(1))
        self.program.click_main(OWN_BARS_BOX)
        # The trace is written out four times a second.
        wait_until(lambda: OWN not in held_at_end(sent_keys(self.trace)), 10,
                   "the trace to show '[' let go after its switch went off",
                   detail=lambda: str(sent_keys(self.trace)))
        self.assertIn(ENEMY, held_at_end(sent_keys(self.trace)), "the enemy bars' key stays held: its switch is on")
        self.session.screenshot("held-keys-own-bars-off")
