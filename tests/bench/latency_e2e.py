#!/usr/bin/env python3
"""Under Wine: how long from a real key event to the stand-in game receiving the first synthetic event of
its shortcut. Not a test: prints figures.

Each round types X (not in the scheme) and T (T plays Y) in one burst. X's event time is where the burst
began, so `Y received - X made` bounds the delay from T's event to the game receiving Y from above; `X
received - X made` is the delivery of a key that passes unchanged, for comparison.

Usage: latency_e2e.py WINDOWS_BUILD_DIR [ROUNDS]
"""

import statistics
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "e2e"))

import harness  # noqa: E402

from velkhorn import Velkhorn, prepare_fonts, start_game_in_play, wait_until_remapped  # noqa: E402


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
        (program.dir / "KeyAndMouse" / "bench.ini").write_bytes(b"[KeySet]\r\nKey1=,84,89,\r\n")
        program.start_and_wait("--scheme", "bench")
        game = start_game_in_play(session)
        # The monitor sees the game within half a second; the mouse events make it the active window.
        wait_until_remapped(game, "t", lambda e: e.matches("key", "down", vk="89", tagged="1"),
                            lambda e: e.matches("key", "down", vk="84"), "T to be remapped")
        remapped, passed = [], []
        for _ in range(rounds):
            after = game.cursor()
            session.key("x", "t", delay_ms=0)
            y = game.wait_line("key", "down", after=after, vk="89", tagged="1", timeout=10)
            x = game.wait_line("key", "down", after=after, vk="88", timeout=10)
            remapped.append(y.int("tick") - x.int("mt"))
            passed.append(x.int("tick") - x.int("mt"))
        for name, values in (("T to Y (remapped)", remapped), ("X (passes)", passed)):
            print(f"{name}: median {statistics.median(values):.1f} ms, worst {max(values)} ms, "
                  f"best {min(values)} ms over {len(values)} presses")
        print(f"ratio of medians remapped/passing: {statistics.median(remapped) / max(statistics.median(passed), 1):.2f}")
    finally:
        if game:
            game.kill()
        if program:
            program.kill()
        session.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
