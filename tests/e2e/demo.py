#!/usr/bin/env python3
"""A real session on a virtual display, every step proved before it is pictured: Velkhorn started with a key
scheme and a chat scheme of its own, a trigger key and Alt+1 in the stand-in game, the tray menu, the exit
question and the exit. Leaves one picture per step, the programs' output and the stand-in game's input log
in a folder, and prints what each picture shows. The first step that does not happen ends the demo with its
reason and exit status 1.

Usage: demo.py WINDOWS_BUILD_DIR [--out DIR]

The demo has a Wine prefix of its own, because every start resets Velkhorn's settings in it:
$VELKHORN_DEMO_WINEPREFIX, by default WINDOWS_BUILD_DIR/demo-wineprefix, made on first use and kept. Wine
runs in the Chinese locale (code page 936, Chinese captions) with the font mapping of scripts/wine-fonts.reg.
"""

from __future__ import annotations

import argparse
import dataclasses
import hashlib
import os
import shutil
import subprocess
import sys
import time
from pathlib import Path
from typing import Callable, Optional

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

import harness  # noqa: E402
from harness import E2EError, StandinGame, wait_until  # noqa: E402
from velkhorn import (PAGE_AREA, ROOT, TAB_CHAT, TAB_HELP, TAB_KEYS, TAB_REPLAYS, TRAY_TITLE,  # noqa: E402
                      Velkhorn, popup_menu_at, prepare_fonts, program_windows, start_game_in_play,
                      wait_popup_menu_at, wait_until_remapped)

SCHEME = "演示"
# As a player writes them by hand: only the slots in use. Loading one rewrites the file with all twenty
# slots, which is how the demo knows that --scheme loaded it.
KEY_SCHEME = "[KeySet]\r\nKey1=,81,127,125,\r\nKey2=,84,89,\r\n"   # Q: Ski_1, then a click; T: Y
CHAT_LINE = "gl hf 大家好"
CHAT_SCHEME = f"[ChatSet]\r\nChat1={CHAT_LINE}\r\n"
FIRST_SKILL = (865, 670)   # grid point of the first hero-skill button
# The stand-in game's window, placed clear of Wine's tray window in the screen's top-left corner: the tray
# menu must be reachable, and pictured, with the game on screen.
GAME_PLACE = "240,80"
EXIT_TITLE = "退出程序"
NOTICE_TITLE = "友情提示"
# A classic-format replay (1.26, four players) from the replay corpus beside the project.
REPLAY = ROOT.parent / "shared" / "replays" / "w3gjs" / "126" / "999.w3g"
# Window-client places on the replay page: the first row of the replay list, and the report pane.
REPLAY_ROW_0 = (PAGE_AREA[0] + 20 + 60, PAGE_AREA[1] + 128 + 8)
REPLAY_PANE = (PAGE_AREA[0] + 326, PAGE_AREA[1] + 36, 265, 294)


def sent_form(text: str) -> str:
    """A chat line as the game receives it: spaces full-width and one full-width space at the end."""
    return text.replace(" ", "\u3000") + "\u3000"


class Demo:
    """The session, the program copy and the game that the steps share."""

    def __init__(self, session: harness.Session):
        self.session = session
        self.program: Optional[Velkhorn] = None
        self.game: Optional[StandinGame] = None

    def key_file(self) -> Path:
        return self.program.dir / "KeyAndMouse" / f"{SCHEME}.ini"

    def grab(self, area: Optional[tuple] = None) -> bytes:
        """A digest of the screen's pixels, or of a (left, top, width, height) part of it."""
        crop = ["-crop", "{2}x{3}+{0}+{1}".format(*area)] if area else []
        grab = subprocess.run(["import", "-display", self.session.env["DISPLAY"], "-window", "root", *crop, "rgb:-"],
                              env=self.session.env, capture_output=True, timeout=60)
        if grab.returncode != 0:
            raise E2EError(f"could not grab the screen: {grab.stderr.decode(errors='replace')}")
        return hashlib.sha256(grab.stdout).digest()

    def main_area(self, place: tuple) -> tuple:
        """A window-client (left, top, width, height) of the main window in screen coordinates."""
        left, top = self.program.main_origin()
        return left + place[0], top + place[1], place[2], place[3]

    def changes(self, area: tuple, action: Callable[[], None], what: str, timeout: float = 30) -> None:
        """Does the action until that part of the screen shows something else: again every few seconds
        while nothing changes, since a click that comes while the program is busy can be lost under Wine."""
        before = self.grab(area)

        def changed() -> bool:
            action()
            # A change counts only with the main window still in front at the click: the game coming back
            # over it changes the area too.
            try:
                return wait_until(lambda: self.grab(area) != before and self.program.main_under_pointer(), 4, what,
                                  interval=0.2)
            except E2EError:
                return False
        wait_until(changed, timeout, what, interval=0.2)

    def picture(self, name: str) -> Path:
        """A screenshot once the screen holds still (two grabs in a row alike), so that windows just shown
        are painted and windows just closed are gone from it. A blinking caret may never hold still: after
        a few seconds the screen is taken as it is."""
        grabs: list = []

        def still() -> bool:
            grabs.append(self.grab())
            return len(grabs) >= 2 and grabs[-1] == grabs[-2]
        try:
            wait_until(still, 6, "the screen to hold still", interval=0.2)
        except E2EError:
            pass
        return self.session.screenshot(name)


class Skip(Exception):
    """A step that cannot be done on this machine (what it needs is missing): the demo goes on without it."""


@dataclasses.dataclass
class Step:
    """One step of the demo: `act` does it and proves it happened (raising E2EError with the reason when it
    did not, Skip when it cannot be done here) and returns one line saying what the picture then shows;
    `after` runs once it is pictured."""

    picture: str
    act: Callable[[Demo], str]
    after: Optional[Callable[[Demo], None]] = None


# --------------------------------------------------------------------------------------------------
# The steps


def schemes_loaded(demo: Demo) -> str:
    demo.program = Velkhorn(demo.session)
    for folder, text in (("KeyAndMouse", KEY_SCHEME), ("Chat", CHAT_SCHEME)):
        (demo.program.dir / folder).mkdir(exist_ok=True)
        # GBK, as the profile functions of a Chinese system write scheme files.
        (demo.program.dir / folder / f"{SCHEME}.ini").write_bytes(text.encode("gbk"))
    demo.program.start_and_wait("--scheme", SCHEME, "--chat", SCHEME)

    def key_file_text() -> str:
        return demo.key_file().read_bytes().decode("gbk", errors="replace")
    wait_until(lambda: "Key20=" in key_file_text(), 20,
               f"--scheme {SCHEME} to load the key scheme (a load writes back all twenty slots)",
               detail=lambda: f"{demo.key_file()}:\n{key_file_text()}")
    demo.session.wait_window(TRAY_TITLE)
    if demo.session.find_windows(NOTICE_TITLE):
        raise E2EError(f"Velkhorn shows a {NOTICE_TITLE!r} notice at the start: a scheme did not load")
    demo.program.click_main(TAB_KEYS)
    return f"the key page \"鼠键\" with the scheme {SCHEME} that --scheme loaded: Q＝Ski_1＋MousL, T＝Y"


def trigger_key(demo: Demo) -> str:
    game = demo.game = start_game_in_play(demo.session, "-pos", GAME_PLACE)
    wait_until_remapped(game, "t", lambda e: e.matches("key", "down", vk="89", tagged="1"),
                        lambda e: e.matches("key", "down", vk="84"),
                        "T to come to the game as Y (the game seen, the keyboard hook in)")
    game.move_client(400, 300)
    after = game.cursor()
    game.key("q")
    game.wait_for(lambda e: len(game.find(lambda x: x.matches("mouse", "lup", tagged="1"), after)) >= 2, 10,
                  "Q to play its shortcut: two synthetic left clicks", after=after)
    downs = game.find(lambda e: e.kind == "mouse" and e.action in ("ldown", "ldbl"), after)
    for down in downs:
        if down.get("tagged") != "1" or abs(down.int("gx") - FIRST_SKILL[0]) > 2 \
                or abs(down.int("gy") - FIRST_SKILL[1]) > 2:
            raise E2EError(f"a click of Q's shortcut is not a synthetic click on the first skill button "
                           f"{FIRST_SKILL}: {down.line}\n{game.log_tail(after)}")
    if len(downs) != 2 or game.find(lambda e: e.kind == "key" and e.get("vk") == "81", after):
        raise E2EError(f"Q should become exactly two clicks and never reach the game itself\n{game.log_tail(after)}")
    return ("the stand-in game after Q: two synthetic clicks (tagged=1) on the first skill button Ski_1, "
            "after T came to it as a synthetic Y")


def chat_line(demo: Demo) -> str:
    game = demo.game
    after = game.cursor()
    game.key("alt+1")
    sent = game.wait_line("chat", "send", after=after)
    if sent.get("text") != sent_form(CHAT_LINE):
        raise E2EError(f"Alt+1 sent {sent.get('text')!r} instead of {sent_form(CHAT_LINE)!r}\n{game.log_tail(after)}")
    return f"the stand-in game after Alt+1: its chat line sent \"{CHAT_LINE}\" (last sent)"


def chat_page(demo: Demo) -> str:
    # What this page holds was proved by the line Alt+1 sent; the page itself is what the player sees.
    wanted = sent_form(CHAT_LINE)
    if not demo.game.find(lambda e: e.matches("chat", "send", text=wanted)):
        raise E2EError(f"no chat line {wanted!r} in the game's log: the chat scheme was not in use")
    demo.changes(demo.main_area(PAGE_AREA), lambda: demo.program.click_main(TAB_CHAT), "the chat page")
    return f"the chat page \"喊话\" with the scheme {SCHEME} that --chat loaded: Alt＋1={CHAT_LINE}"


def no_notice(demo: Demo, after: str) -> None:
    if demo.session.find_windows(NOTICE_TITLE):
        raise E2EError(f"Velkhorn answered {after} with a {NOTICE_TITLE!r} notice")


def replay_report(demo: Demo) -> str:
    if not REPLAY.is_file():
        raise Skip(f"the replay corpus is not there ({REPLAY})")
    # The game's replay folder, which the replay page opens on: the directory learned from the running game.
    folder = demo.game.game_dir / "replay"
    folder.mkdir(exist_ok=True)
    shutil.copy2(REPLAY, folder / REPLAY.name)
    demo.changes(demo.main_area(PAGE_AREA), lambda: demo.program.click_main(TAB_REPLAYS), "the replay page")
    demo.changes(demo.main_area(REPLAY_PANE), lambda: demo.program.click_main(REPLAY_ROW_0, repeat=2),
                 f"the report of {REPLAY.name} to show in the pane beside the replay list")
    no_notice(demo, f"the double-click on {REPLAY.name}")
    return (f"the replay tab \"录象\" on the game's replay folder: {REPLAY.name} (1.26, four players) double-clicked, "
            "its report in the pane beside the list (without a page engine, as under Wine, the pane's stand-in: "
            "a notice, the replay's path, \"在浏览器中打开\" and the report's commands \"打开War3.exe观看\" and "
            "\"窗口模式观看\")")


def help_page(demo: Demo) -> str:
    demo.changes(demo.main_area(PAGE_AREA), lambda: demo.program.click_main(TAB_HELP),
                 "the help page to take the page area")
    no_notice(demo, "the help tab")
    return ("the help tab \"说明\" with the help page Velkhorn writes at its start (without a page engine, as under "
            "Wine, its stand-in: a notice, \"在浏览器中打开\" and the page's link to the web site)")


def tray_menu(demo: Demo) -> str:
    x, y = demo.program.tray_icon_point()
    # A right click under Wine is now and then lost (see Velkhorn.tray_menu_choose_exit): a few tries.
    for attempt in range(1, 4):
        demo.session.click(x, y, button=3)
        try:
            left, top, width, height = wait_popup_menu_at(demo.session, x, y, "the tray menu to open", 8)
            break
        except E2EError:
            if attempt == 3:
                raise E2EError("no tray menu opened at the icon after three right clicks (is a window covering "
                               f"the tray?)\n{demo.session.describe_windows()}") from None
    return (f"the tray menu open at the tray icon ({width}x{height} at {left},{top}) beside the stand-in game, "
            "ending in \"软件设置\" and \"退出程序\"")


def close_tray_menu(demo: Demo) -> None:
    x, y = demo.program.tray_icon_point()
    demo.session.key("Escape")
    try:
        wait_until(lambda: not popup_menu_at(demo.session, x, y), 5, "the tray menu to close on Escape")
    except E2EError:
        # The keys can reach Wine's tray window instead of the menu: a click beside the menu closes it.
        demo.session.click(1270, 1014)
        wait_until(lambda: not popup_menu_at(demo.session, x, y), 10, "the tray menu to close")


def exit_question(demo: Demo) -> str:
    demo.program.tray_menu_choose_exit()
    return f"the exit question \"确认退出？\" (title \"{EXIT_TITLE}\") with the Chinese buttons 是 and 否"


def after_exit(demo: Demo) -> str:
    demo.program.answer_message(EXIT_TITLE)  # Return: the default button, Yes
    for process in demo.program.processes:
        code = process.wait_exit(30)
        if code != 0:
            raise E2EError(f"velkhorn.exe ended with exit status {code} after Yes to the exit question")
    demo.program.processes.clear()
    wait_until(lambda: not program_windows(demo.session), 20, "every Velkhorn window to be gone",
               detail=demo.session.describe_windows)
    wait_until(lambda: not demo.session.find_windows(TRAY_TITLE), 20, "the tray icon to be removed")
    if not demo.session.find_windows(harness.GAME_TITLE):
        raise E2EError("the stand-in game ended with Velkhorn")
    return "the screen after Yes: Velkhorn, its tray icon and the question are gone; the stand-in game runs on"


# Later steps go before ENDING: the program is still running there, and the stand-in game is in play.
STEPS = [
    Step("schemes-loaded", schemes_loaded),
    Step("trigger-key", trigger_key),
    Step("chat-line", chat_line),
    Step("chat-page", chat_page),
    Step("replay-report", replay_report),
    Step("help-page", help_page),
]
ENDING = [
    Step("tray-menu", tray_menu, after=close_tray_menu),
    Step("exit-question", exit_question),
    Step("after-exit", after_exit),
]


# --------------------------------------------------------------------------------------------------
# Running


class StepFailed(Exception):
    def __init__(self, picture: str, error: Exception):
        super().__init__(f"step {picture} failed: {error}")
        self.picture = picture


def run_steps(demo: Demo, steps: list, report=print) -> list:
    """Does the steps in order, pictures each once it is proved, and returns (name, picture, what it shows)
    for each; a skipped step has no picture and says why. Raises StepFailed naming the first step that did
    not happen."""
    shown = []
    for number, step in enumerate(steps, 1):
        name = f"{number:02d}-{step.picture}"
        report(f"demo: {name} ...")
        try:
            shows = step.act(demo)
            path = demo.picture(name)
            if step.after:
                step.after(demo)
        except Skip as reason:
            report(f"demo: {name} skipped: {reason}")
            shown.append((name, None, f"skipped: {reason}"))
            continue
        except E2EError as error:
            raise StepFailed(name, error) from error
        shown.append((name, path, shows))
    return shown


def chinese_locale() -> None:
    """Wine in the Chinese locale: code page 936 and Chinese captions, as on a Chinese system."""
    done = subprocess.run([str(ROOT / "scripts" / "zh-locale.sh")], capture_output=True, text=True)
    if done.returncode != 0:
        raise E2EError(f"no Chinese locale for Wine: {done.stderr.strip()}")
    os.environ["LOCPATH"] = done.stdout.strip()
    # Any LC_ variable or LANGUAGE would win over the LANG the session sets.
    for name in [name for name in os.environ if name.startswith("LC_") or name == "LANGUAGE"]:
        del os.environ[name]
    os.environ["VELKHORN_E2E_LANG"] = "zh_CN.UTF-8"


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build_dir", help="the Windows build dir (velkhorn.exe, standin-game/war3.exe)")
    parser.add_argument("--out", help="the folder for the pictures and logs (default: a new one below build/demo)")
    options = parser.parse_args()
    build_dir = Path(options.build_dir).resolve()
    out = Path(options.out) if options.out else build_dir.parent / "demo" / time.strftime("%Y%m%d-%H%M%S")
    out.mkdir(parents=True, exist_ok=True)
    prefix = Path(os.environ.get("VELKHORN_DEMO_WINEPREFIX") or build_dir / "demo-wineprefix")

    session = None
    demo = None
    shown: list = []
    failure = ""
    try:
        chinese_locale()
        session = harness.Session(build_dir=build_dir, artefacts=out, prefix=prefix)
        for needed in ("velkhorn.exe", "standin-game/war3.exe"):
            session.build_file(needed)
        if not (prefix / "system.reg").exists():
            print(f"demo: making the Wine prefix {prefix} (the first time only: about half a minute)", flush=True)
        session.start()
        prepare_fonts(session)
        demo = Demo(session)
        shown = run_steps(demo, STEPS + ENDING, report=lambda line: print(line, flush=True))
    except StepFailed as error:
        failure = str(error)
        shown_failure = session.screenshot(f"{error.picture}-failed")
        failure += f"\nthe screen then: {shown_failure}"
    except E2EError as error:
        failure = str(error)
    finally:
        if demo and demo.game:
            if demo.game.log_path.exists():
                shutil.copy2(demo.game.log_path, out / "war3-input.log")
            try:
                demo.game.quit()
            except E2EError:
                pass
            demo.game.kill()
        if demo and demo.program:
            demo.program.kill()
        if session:
            session.close()

    if failure:
        print(f"demo: {failure}", file=sys.stderr)
        print(f"demo: FAILED; pictures, output and the game's input log are in {out}", file=sys.stderr)
        return 1
    print(f"demo: every step done; pictures, output and the stand-in game's input log are in {out}")
    for name, path, shows in shown:
        print(f"  {path.name if path else name}: {shows}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
