#!/usr/bin/env python3
"""Under Wine: where the time goes between a real input event and the stand-in game receiving what it
becomes. Not a test: prints figures.

The program runs with its timing trace on (VELKHORN_TRACE): it stamps when its hook was called and
returned, when a queued shortcut started, when each synthetic event was sent and when its own hook saw
it pass. The stand-in game stamps each event it receives (`ns=`) on the same clock (the performance
counter). Every figure below is measured from the moment the program's hook was called for the real
event, so a key that passes unchanged and one that is remapped are compared from the same start.

Three kinds of round; each event is made on its own, once the game has received everything of the one
before (a burst would measure the game's own queue: the second key waits behind the first one's work):
  keys:  X (no entry, passes), then T (plays Y);
  mouse: a left click (no entry, passes), then a right click (the MousR entry plays Y);
  moves: a one-pixel move over the game with the cursor lock on (the hook clips the cursor each time).

Usage: latency_e2e.py WINDOWS_BUILD_DIR [ROUNDS [TIMELINES]]
  TIMELINES: print every record of the first so many key rounds in time order.
"""

import math
import statistics
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "e2e"))

import harness  # noqa: E402
from harness import linux_to_wine_path, wait_until  # noqa: E402

from velkhorn import Velkhorn, prepare_fonts, start_game_in_play, wait_until_remapped  # noqa: E402

VK_X, VK_T, VK_Y = 88, 84, 89
WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_RBUTTONDOWN = 512, 513, 516


def p95(values):
    ordered = sorted(values)
    return ordered[max(0, math.ceil(0.95 * len(ordered)) - 1)]


class Trace:
    """The program's trace file: `ns point code arg` per line."""

    def __init__(self, path: Path):
        self.path = path

    def records(self):
        try:
            text = self.path.read_text()
        except FileNotFoundError:
            return []
        out = []
        for line in text.splitlines():
            parts = line.split()
            if len(parts) == 4 and parts[0].lstrip("-").isdigit():
                out.append((int(parts[0]), parts[1], int(parts[2]), int(parts[3])))
        return out

    def wait_for(self, point: str, code: int, count: int, timeout: float = 30.0):
        """Waits until the file holds `count` records of this point and code (it is written out every
        quarter of a second) and returns all records."""
        def enough():
            records = self.records()
            return records if sum(1 for r in records if r[1] == point and r[2] == code) >= count else None
        return wait_until(enough, timeout, f"{count} '{point} {code}' records in {self.path}")


class Cursor:
    """Walks the trace records in order."""

    def __init__(self, records, start_ns: int = 0):
        self.records = records
        self.i = 0
        while self.i < len(records) and records[self.i][0] < start_ns:
            self.i += 1

    def next(self, point: str, code=None, arg=None, after_ns=None):
        """The first record from here on of this point (and code, arg), moving past it; None if none."""
        for j in range(self.i, len(self.records)):
            ns, p, c, a = self.records[j]
            if p == point and (code is None or c == code) and (arg is None or a == arg) and \
                    (after_ns is None or ns >= after_ns):
                self.i = j + 1
                return ns
        return None

    def peek(self, point: str, code=None, arg=None, after_ns=None):
        keep = self.i
        found = self.next(point, code, arg, after_ns)
        self.i = keep
        return found


def since(start, value):
    return None if start is None or value is None else (value - start) / 1e6


def table(title: str, columns: dict, steps: list) -> None:
    """columns: name -> list of per-round dicts step -> milliseconds since the hook was called."""
    print(f"\n{title}")
    header = f"  {'ms after the hook was called':34}" + "".join(f"{name:>24}" for name in columns)
    print(header)
    print(f"  {'':34}" + "".join(f"{'median':>12}{'p95':>12}" for _ in columns))
    for step in steps:
        row = f"  {step:34}"
        for rounds in columns.values():
            values = [r[step] for r in rounds if r.get(step) is not None]
            row += f"{statistics.median(values):12.3f}{p95(values):12.3f}" if values else f"{'-':>12}{'-':>12}"
        print(row)


def goal(label: str, plain: list, remapped: list) -> None:
    plain = [v for v in plain if v is not None]
    remapped = [v for v in remapped if v is not None]
    dm = statistics.median(remapped) - statistics.median(plain)
    dp = p95(remapped) - p95(plain)
    print(f"  {label}: median {statistics.median(remapped):.3f} ms vs {statistics.median(plain):.3f} ms "
          f"(+{dm:.3f}), p95 {p95(remapped):.3f} ms vs {p95(plain):.3f} ms (+{dp:.3f}); "
          f"goal +1 ms / +3 ms: {'met' if dm <= 1.0 and dp <= 3.0 else 'NOT met'}")


def timeline(records, game_events, start_ns, end_ns, title):
    """One round's records and the game's arrivals between two times, in ms from the first."""
    print(f"  {title}")
    rows = [(ns, f"{p} {c} {a}") for ns, p, c, a in records if start_ns <= ns <= end_ns]
    rows += [(e.int("ns"), f"game {e.kind} {e.action} vk={e.get('vk', '-')} tagged={e.get('tagged')}")
             for e in game_events if "ns" in e.fields and start_ns <= e.int("ns") <= end_ns]
    for ns, what in sorted(rows):
        print(f"    {(ns - start_ns) / 1e6:9.3f}  {what}")


def measure_keys(session, game, trace, rounds, show=0):
    received = []
    start_ns = None
    for _ in range(rounds):
        # Each key on its own, into a game that has finished with the one before: what one key costs.
        after = game.cursor()
        session.key("x", delay_ms=0)
        x = game.wait_line("key", "down", after=after, vk=str(VK_X), tagged="0", timeout=10)
        game.wait_line("key", "up", after=after, vk=str(VK_X), tagged="0", timeout=10)
        after = game.cursor()
        session.key("t", delay_ms=0)
        y = game.wait_line("key", "down", after=after, vk=str(VK_Y), tagged="1", timeout=10)
        game.wait_line("key", "up", after=after, vk=str(VK_Y), tagged="1", timeout=10)
        received.append((x.int("ns"), y.int("ns")))
        start_ns = start_ns if start_ns is not None else x.int("ns") - 1_000_000_000
    cursor = Cursor(trace.wait_for("key-hook-in", VK_T, rounds), start_ns)
    plain, remapped = [], []
    for x_ns, y_ns in received:
        a = cursor.next("key-hook-in", VK_X, 0)
        plain.append({"hook returned": since(a, cursor.next("key-hook-out", VK_X)),
                      "game received the key": since(a, x_ns)})
        t = cursor.next("key-hook-in", VK_T, 0)
        r = {"hook returned": since(t, cursor.peek("key-hook-out", VK_T, after_ns=t)),
             "shortcut started": since(t, cursor.peek("shortcut-start", after_ns=t)),
             "first event sent": since(t, cursor.peek("send-key", VK_Y, 0, after_ns=t)),
             "own hook saw it pass": since(t, cursor.peek("own-key-passed", VK_Y, 0, after_ns=t)),
             "send returned": since(t, cursor.peek("send-key-done", VK_Y, 0, after_ns=t)),
             "game received the key": since(t, y_ns)}
        remapped.append(r)
        cursor.next("send-key-done", VK_Y, 1, after_ns=t)  # past this round's shortcut
    if show:
        print("\nTimelines of the first key rounds (ms from the hook call for X):")
        events = game.events()
        records = cursor.records
        starts = [r[0] for r in records if r[1] == "key-hook-in" and r[2] == VK_X and r[3] == 0 and r[0] >= start_ns]
        for i, begin in enumerate(starts[:show]):
            timeline(records, events, begin, begin + 40_000_000, f"round {i + 1}")
    return plain, remapped


def measure_mouse(session, game, trace, rounds):
    received = []
    for _ in range(rounds):
        after = game.cursor()
        session.xdotool("click", "1")
        # Clicks at one place in quick succession are double clicks to the game.
        left = game.wait_for(lambda e: e.matches("mouse", tagged="0") and e.action in ("ldown", "ldbl"), 10,
                             "the left button's press", after=after)
        game.wait_line("mouse", "lup", after=after, tagged="0", timeout=10)
        after = game.cursor()
        session.xdotool("click", "3")
        y = game.wait_line("key", "down", after=after, vk=str(VK_Y), tagged="1", timeout=10)
        game.wait_line("mouse", "rup", after=after, tagged="0", timeout=10)
        received.append((left.int("ns"), y.int("ns")))
    start_ns = received[0][0] - 1_000_000_000
    cursor = Cursor(trace.wait_for("mouse-hook-in", WM_RBUTTONDOWN, rounds), start_ns)
    plain, remapped = [], []
    for l_ns, y_ns in received:
        a = cursor.next("mouse-hook-in", WM_LBUTTONDOWN)
        plain.append({"hook returned": since(a, cursor.next("mouse-hook-out", WM_LBUTTONDOWN)),
                      "game received the event": since(a, l_ns)})
        r_ = cursor.next("mouse-hook-in", WM_RBUTTONDOWN)
        remapped.append({"game window looked for": since(r_, cursor.peek("game-window-seen", WM_RBUTTONDOWN, after_ns=r_)),
                         "active window read": since(r_, cursor.peek("active-window-read", WM_RBUTTONDOWN, after_ns=r_)),
                         "cursor clipped": since(r_, cursor.peek("cursor-clip", WM_RBUTTONDOWN, after_ns=r_)),
                         "hook returned": since(r_, cursor.peek("mouse-hook-out", WM_RBUTTONDOWN, after_ns=r_)),
                         "shortcut started": since(r_, cursor.peek("shortcut-start", after_ns=r_)),
                         "first event sent": since(r_, cursor.peek("send-key", VK_Y, 0, after_ns=r_)),
                         "own hook saw it pass": since(r_, cursor.peek("own-key-passed", VK_Y, 0, after_ns=r_)),
                         "send returned": since(r_, cursor.peek("send-key-done", VK_Y, 0, after_ns=r_)),
                         "game received the event": since(r_, y_ns)})
        cursor.next("send-key-done", VK_Y, 1, after_ns=r_)
    return plain, remapped


def measure_moves(session, game, trace, rounds):
    received = []
    for i in range(rounds):
        after = game.cursor()
        step = "1" if i % 2 == 0 else "-1"
        session.xdotool("mousemove_relative", "--", step, "0")
        move = game.wait_line("mouse", "move", after=after, tagged="0", timeout=10)
        received.append(move.int("ns"))
    start_ns = received[0] - 1_000_000_000
    cursor = Cursor(trace.wait_for("mouse-hook-in", WM_MOUSEMOVE, rounds), start_ns)
    moves = []
    for m_ns in received:
        # The move the game received is the last one the hook saw before it.
        a = None
        while True:
            nxt = cursor.peek("mouse-hook-in", WM_MOUSEMOVE)
            if nxt is None or nxt > m_ns:
                break
            a = cursor.next("mouse-hook-in", WM_MOUSEMOVE)
        moves.append({"game window looked for": since(a, cursor.peek("game-window-seen", WM_MOUSEMOVE, after_ns=a)),
                      "active window read": since(a, cursor.peek("active-window-read", WM_MOUSEMOVE, after_ns=a)),
                      "cursor clipped": since(a, cursor.peek("cursor-clip", WM_MOUSEMOVE, after_ns=a)),
                      "hook returned": since(a, cursor.peek("mouse-hook-out", WM_MOUSEMOVE, after_ns=a)),
                      "game received the event": since(a, m_ns)})
    return moves


def main() -> int:
    build_dir = Path(sys.argv[1]).resolve()
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    session = harness.Session(build_dir=build_dir)
    program = game = None
    try:
        session.start()
        prepare_fonts(session)
        program = Velkhorn(session)
        (program.dir / "KeyAndMouse").mkdir(exist_ok=True)
        (program.dir / "KeyAndMouse" / "bench.ini").write_bytes(b"[KeySet]\r\nKey1=,84,89,\r\nKey2=,126,89,\r\n")
        trace_path = session.new_dir("trace") / "input-trace.txt"
        session.env["VELKHORN_TRACE"] = linux_to_wine_path(trace_path)
        program.start_and_wait("--scheme", "bench")
        del session.env["VELKHORN_TRACE"]
        game = start_game_in_play(session)
        # The monitor sees the game within half a second; the mouse events make it the active window.
        wait_until_remapped(game, "t", lambda e: e.matches("key", "down", vk="89", tagged="1"),
                            lambda e: e.matches("key", "down", vk="84"), "T to be remapped")
        trace = Trace(trace_path)
        started = time.monotonic()

        plain, remapped = measure_keys(session, game, trace, rounds, show=int(sys.argv[3]) if len(sys.argv) > 3 else 0)
        table(f"Keys, {rounds} rounds: X passes, T plays Y", {"X (passes)": plain, "T -> Y (remapped)": remapped},
              ["hook returned", "shortcut started", "first event sent", "own hook saw it pass", "send returned",
               "game received the key"])
        mouse_plain, mouse_remapped = measure_mouse(session, game, trace, rounds)
        table(f"Mouse buttons, {rounds} rounds: left click passes, right click plays Y",
              {"left (passes)": mouse_plain, "right -> Y (remapped)": mouse_remapped},
              ["game window looked for", "active window read", "cursor clipped", "hook returned", "shortcut started",
               "first event sent", "own hook saw it pass", "send returned", "game received the event"])
        moves = measure_moves(session, game, trace, rounds)
        table(f"Mouse moves with the cursor lock on, {rounds} rounds", {"move": moves},
              ["game window looked for", "active window read", "cursor clipped", "hook returned",
               "game received the event"])

        print("\nFirst event at the game, from the hook call (remapped against passing):")
        goal("key T -> Y", [r["game received the key"] for r in plain],
             [r["game received the key"] for r in remapped])
        goal("right button -> Y", [r["game received the event"] for r in mouse_plain],
             [r["game received the event"] for r in mouse_remapped])
        goal("move under the cursor lock", [r["game received the key"] for r in plain],
             [r["game received the event"] for r in moves])
        clips = [r for r in trace.records() if r[1] == "cursor-clip"]
        print(f"  the cursor lock was set {sum(1 for r in clips if r[3] & 2)} times in {len(clips)} mouse events")
        print(f"({time.monotonic() - started:.0f} s of measuring)")
    finally:
        if game:
            game.kill()
        if program:
            program.kill()
        session.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
