#!/usr/bin/env python3
"""A short scripted session on a virtual display: the stand-in game and Velkhorn side by side, a few keys
and clicks, the tray menu, the exit. Leaves a screenshot of each step and the stand-in game's input log in
a folder whose path it prints.

Usage: demo.py WINDOWS_BUILD_DIR
"""

import shutil
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

import harness  # noqa: E402
from harness import StandinGame  # noqa: E402
from velkhorn import MAIN_TITLE, TRAY_TITLE, Velkhorn, prepare_fonts  # noqa: E402


def main() -> int:
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    build_dir = Path(sys.argv[1]).resolve()
    out = build_dir.parent / "demo" / time.strftime("%Y%m%d-%H%M%S")
    out.mkdir(parents=True, exist_ok=True)
    session = harness.Session(build_dir=build_dir, artefacts=out)
    game = None
    program = None
    try:
        session.start()
        prepare_fonts(session)
        program = Velkhorn(session)
        schemes = HERE / "fixtures"
        args = []
        if (schemes / "KeyAndMouse" / "演示.ini").exists():
            shutil.copytree(schemes / "KeyAndMouse", program.dir / "KeyAndMouse", dirs_exist_ok=True)
            shutil.copytree(schemes / "Chat", program.dir / "Chat", dirs_exist_ok=True)
            args = ["--scheme", "演示", "--chat", "演示"]
        program.start_and_wait(*args)
        session.screenshot("01-velkhorn-main-window")

        game = StandinGame(session)
        game.start("-window")
        game.focus()
        game.move_client(400, 300)
        game.key("q", "w", "e")
        game.key("Return")
        game.type_text("gl hf")
        game.key("Return")
        game.key("alt+1")
        time.sleep(1.0)  # let the last keys show in the game's window before the picture
        session.screenshot("02-game-after-keys")

        x, y = program.tray_icon_point()
        session.click(x, y, button=3)
        time.sleep(0.5)
        session.screenshot("03-tray-menu")
        session.key("Escape")

        game.quit()
        program.tray_menu_choose_exit()
        session.screenshot("04-exit-question")
        program.answer_message("退出程序")
        harness.wait_until(lambda: not session.find_windows(MAIN_TITLE), 20, "Velkhorn to end")
        harness.wait_until(lambda: not session.find_windows(TRAY_TITLE), 20, "the tray icon to go")
        session.screenshot("05-after-exit")
        if game.log_path.exists():
            shutil.copy2(game.log_path, out / "war3-input.log")
    except harness.E2EError as error:
        print(f"demo: {error}", file=sys.stderr)
        session.screenshot("99-failure") if session.started else None
        return 1
    finally:
        if game:
            if game.log_path.exists():
                shutil.copy2(game.log_path, out / "war3-input.log")
            game.kill()
        if program:
            program.kill()
        session.close()
    print(f"demo: screenshots and the stand-in game's input log are in {out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
