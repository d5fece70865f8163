"""Velkhorn itself under the end-to-end session: a copy of velkhorn.exe in a program folder of its own,
started, found by its windows, driven through its tray icon, and ended."""

from __future__ import annotations

import re
import shutil
import subprocess
import unittest
from pathlib import Path
from typing import Optional

from harness import DEFAULT_TIMEOUT, E2EError, Process, Session, StandinGame, linux_to_wine_path, wait_until

MAIN_TITLE = "Velkhorn"
PRODUCT_KEY = "HKCU\\Software\\Tovrinak\\Keyloft"
TRAY_TITLE = "Wine System Tray"
ROOT = Path(__file__).resolve().parents[2]


def tab_point(place: int) -> tuple:
    """The window-client point of the main window's tab in this place from the top: 1 "设置", 2 "鼠键",
    3 "喊话", 4 "录象", 5 "地图", 6 "说明" (while no one is logged in)."""
    return 30, 178 + (place - 1) * 24 + 10


TAB_KEYS = tab_point(2)      # CheckLabel(2) "鼠键"
TAB_CHAT = tab_point(3)      # CheckLabel(3) "喊话"
TAB_REPLAYS = tab_point(4)   # CheckLabel(4) "录象"
TAB_HELP = tab_point(6)      # CheckLabel(7) "说明", in the place of the hidden "自定义"
# The window-client rectangle (left, top, width, height) of the page area beside the tabs.
PAGE_AREA = (57, 169, 614, 343)


def prepare_fonts(session: Session) -> None:
    """Chinese glyphs for Wine's interface fonts (menus, message boxes) in the session's prefix."""
    if getattr(session, "_velkhorn_fonts", False):
        return
    reg = ROOT / "scripts" / "wine-fonts.reg"
    done = session.run_exe_wait("regedit", ["/S", linux_to_wine_path(reg)], timeout=120, name="wine-fonts")
    if done.returncode != 0:
        raise E2EError(f"regedit of {reg} failed with exit {done.returncode}")
    session._velkhorn_fonts = True


def make_game_active(game: StandinGame) -> None:
    """Gives the game the keyboard and moves the cursor over it: the program's game watch follows mouse
    events, so this makes the game the active window and installs the keyboard hook."""
    game.focus()
    game.move_client(400, 300)
    game.move_client(402, 301)


def start_game_in_play(session: Session, *options: str) -> StandinGame:
    """A stand-in game started windowed (with these further options), with a game running in it, made the
    active window."""
    game = StandinGame(session)
    game.start("-window", *options)
    game.control("start")
    wait_until(game.temp_replay.exists, 20, "the stand-in's game to start")
    make_game_active(game)
    return game


def wait_until_remapped(game: StandinGame, key: str, played, unchanged, what: str, timeout: float = 30.0) -> None:
    """Presses the key in the game until what it plays arrives instead of the key itself: by then the
    monitor has seen the game running and the keyboard hook is in. `played` and `unchanged` are
    predicates over the game's log lines."""
    def remapped():
        after = game.cursor()
        game.key(key)
        try:
            game.wait_for(lambda e: played(e) or unchanged(e), 5, f"{key} or what it plays", after=after)
        except E2EError:
            return False
        return bool(game.find(played, after))
    wait_until(remapped, timeout, what, interval=0.2, detail=lambda: game.log_tail())


def screen_region(session: Session, place: tuple) -> bytes:
    """The raw RGB pixels of a window-client rectangle (left, top, width, height) of the main window."""
    left, top = session.window_origin(session.wait_window(MAIN_TITLE)[0])
    x, y, w, h = place
    done = subprocess.run(["import", "-window", "root", "-crop", f"{w}x{h}+{left + x}+{top + y}", "-depth", "8", "rgb:-"],
                          env=session.env, capture_output=True, timeout=30)
    if done.returncode != 0 or len(done.stdout) != w * h * 3:
        raise E2EError(f"could not read the screen at {place}: {done.stderr.decode(errors='replace')}")
    return done.stdout


def wait_screen_region(session: Session, place: tuple, check, what: str, timeout: float = 20.0,
                       shot: str = "region-waiting-failed") -> bytes:
    """Reads a rectangle of the main window until `check(pixels)` holds; returns those pixels. A screenshot
    named `shot` is kept when it never does."""
    seen: list = [b""]

    def ok() -> bool:
        seen[0] = screen_region(session, place)
        return check(seen[0])
    try:
        wait_until(ok, timeout, what, interval=0.2)
    except E2EError:
        session.screenshot(shot)
        raise
    return seen[0]


def settled_screen_region(session: Session, place: tuple, what: str, timeout: float = 20.0,
                          shot: str = "region-settling-failed") -> bytes:
    """Reads a rectangle of the main window until three reads in a row, 0.2 s apart, agree, and returns it:
    what is compared later is then the finished page, not one caught while it was being drawn."""
    last: list = [None]
    agreeing = [0]

    def same(pixels: bytes) -> bool:
        agreeing[0] = agreeing[0] + 1 if pixels == last[0] else 0
        last[0] = pixels
        return agreeing[0] >= 2
    return wait_screen_region(session, place, same, what, timeout, shot)


# Wine's trace of a message box as it opens: trace:msgbox:MSGBOX_OnInit L"text" (UTF-16 units above 0x7F
# written as \xxxx).
MESSAGE_TRACE = "trace+msgbox"
_MESSAGE_LINE = re.compile(r'trace:msgbox:MSGBOX_OnInit L"((?:[^"\\]|\\.)*)"')
_ESCAPES = {"n": "\n", "r": "\r", "t": "\t", "\\": "\\", '"': '"'}


def _unescape_wine(text: str) -> str:
    out, i = [], 0
    while i < len(text):
        if text[i] != "\\":
            out.append(text[i])
            i += 1
        elif re.fullmatch(r"[0-9a-f]{4}", text[i + 1:i + 5]):
            out.append(chr(int(text[i + 1:i + 5], 16)))
            i += 5
        else:
            out.append(_ESCAPES.get(text[i + 1:i + 2], text[i + 1:i + 2]))
            i += 2
    return "".join(out)


def shown_messages(process: Process) -> list:
    """The texts of the message boxes a program started with Velkhorn.start(..., trace_messages=True) has
    shown so far, in order."""
    return [_unescape_wine(m.group(1)) for m in _MESSAGE_LINE.finditer(process.output_text())]


def main_controls(session: Session) -> list:
    """(class, (left, top, right, bottom) in the main window's client area, text) of each visible control of
    the main window, read by tests/read_controls.exe as an accessibility tool reads them."""
    done = session.run_exe_wait(session.build_file("tests/read_controls.exe"), [MAIN_TITLE], timeout=60,
                                name="read-controls")
    rows = []
    for line in done.stdout.decode("utf-8", "replace").splitlines():
        parts = line.split("\t", 2)
        if len(parts) == 3:
            box = tuple(int(v) for v in parts[1].split(","))
            rows.append((parts[0], box, parts[2].replace("\\n", "\n")))
    return rows


def control_centre(session: Session, cls: str, text: str) -> Optional[tuple]:
    """The centre of the main window's shown control of that class and text, or None."""
    for found, box, shown in main_controls(session):
        if found == cls and shown == text:
            return ((box[0] + box[2]) // 2, (box[1] + box[3]) // 2)
    return None


def program_windows(session: Session) -> list:
    """X window ids of the program's visible windows (main window, menus, message boxes, tooltips)."""
    out = session.xdotool("search", "--onlyvisible", "--class", "velkhorn.exe", check=False)
    return [int(word) for word in out.split()]


def popup_menu_at(session: Session, x: int, y: int, below: int = 0) -> list:
    """[left, top, width, height] of the program's untitled pop-up window that opened at the screen
    point (x, y), or []; with `below`, one whose top may lie up to that many pixels under the point (the
    settings page's link menus open at their label's bottom edge). A count of the program's windows is no
    sign of a menu: a tooltip counts too."""
    for window in program_windows(session):
        if session.xdotool("getwindowname", str(window), check=False).strip():
            continue
        place = session.window_geometry(window, check=False)
        if place is None:
            continue
        left, top, width, height = place
        # A menu opens at the cursor, moved back only where it would leave the screen.
        if left - 4 <= x <= left + width and top - 4 - below <= y <= top + height:
            return [left, top, width, height]
    return []


def wait_popup_menu_at(session: Session, x: int, y: int, what: str, timeout: float = 20, below: int = 0) -> list:
    """Waits for the pop-up menu that a click at (x, y) opens; returns its place as popup_menu_at does."""
    menu: list = []

    def opened() -> bool:
        menu[:] = popup_menu_at(session, x, y, below)
        return bool(menu)
    wait_until(opened, timeout, what,
               detail=lambda: f"program windows: {program_windows(session)}")
    return menu


def end_program_and_game(session: Session, program: "Velkhorn", game: Optional[StandinGame]) -> None:
    """Ends a test's stand-in game and program copy, and waits until no Velkhorn window is left."""
    if game:
        # A game the program started has no process of the harness's to kill: ask it to quit.
        try:
            game.quit()
        finally:
            game.kill()
    program.kill()
    wait_until(lambda: not session.find_windows(MAIN_TITLE), 20, "every Velkhorn window to be gone")


class Velkhorn:
    """One installed copy of the program: its folder holds the executable and, later, its schemes."""

    def __init__(self, session: Session, program_dir: Optional[Path] = None):
        self.session = session
        # Every copy starts from the default settings: what an earlier test stored (a game directory whose
        # game was killed mid-game, switches) must not carry over into this one.
        session.run_exe_wait("reg", ["delete", PRODUCT_KEY, "/f"], timeout=60, name="reg-reset")
        self.dir = Path(program_dir) if program_dir else session.new_dir("velkhorn")
        self.exe = self.dir / "velkhorn.exe"
        if not self.exe.exists():
            shutil.copy2(session.build_file("velkhorn.exe"), self.exe)
        self.processes: list = []

    def start(self, *args: str, trace_messages: bool = False) -> Process:
        """Starts a copy; with trace_messages its output holds the text of every message box it shows (read
        with shown_messages)."""
        debug = self.session.env.get("WINEDEBUG")
        if trace_messages:
            self.session.env["WINEDEBUG"] = MESSAGE_TRACE
        try:
            process = self.session.run_exe(self.exe, args, cwd=self.dir, name=f"velkhorn-{len(self.processes) + 1}")
        finally:
            if debug is None:
                self.session.env.pop("WINEDEBUG", None)
            else:
                self.session.env["WINEDEBUG"] = debug
        self.processes.append(process)
        return process

    def start_and_wait(self, *args: str, timeout: float = 30.0, trace_messages: bool = False) -> Process:
        process = self.start(*args, trace_messages=trace_messages)
        self.session.wait_window(MAIN_TITLE, timeout)
        return process

    def main_origin(self) -> tuple:
        """The screen point of the main window's client origin."""
        return self.session.window_origin(self.session.wait_window(MAIN_TITLE)[0])

    def click_main(self, point: tuple, button: int = 1, repeat: int = 1) -> None:
        """Clicks (repeat 2: double-clicks) a window-client point of the main window, raised over the game
        first: there is no window manager under Xvfb to raise it on the click."""
        main = self.session.wait_window(MAIN_TITLE)[0]
        left, top = self.session.window_origin(main)
        x, y = left + point[0], top + point[1]

        # Wine can put the game, active a moment ago, back over the main window after the raise: the click
        # goes only once the main window, or a window of the program's own over it, is under the pointer.
        def on_top() -> bool:
            self.session.xdotool("windowraise", str(main))
            self.session.focus(main)
            self.session.xdotool("mousemove", str(x), str(y))
            return self.main_under_pointer()
        wait_until(on_top, 15, f"the main window to be on top at its point {point} for a click",
                   interval=0.3, detail=self.session.describe_windows)
        self.session.xdotool("click", "--repeat", str(repeat), "--delay", "120", str(button))

    def main_under_pointer(self) -> bool:
        """Whether the main window, or another window of the program over it, is under the mouse pointer."""
        main = self.session.wait_window(MAIN_TITLE)[0]
        under = self.session.window_under_pointer()
        if under == main:
            return True
        main_pid = self.session.xdotool("getwindowpid", str(main), check=False).strip()
        pid = self.session.xdotool("getwindowpid", str(under), check=False).strip() if under else ""
        return bool(main_pid) and pid == main_pid

    def tray_icon_point(self) -> tuple:
        """The screen point of the program's icon in Wine's stand-alone tray window."""
        x, y = self.session.window_origin(self.session.wait_window(TRAY_TITLE)[0])
        return x + 10, y + 10

    def tray_menu_choose_exit(self, attempts: int = 3) -> None:
        """Right-clicks the icon, clicks the main menu's last entry ("退出程序") and waits for the question.

        The entry is clicked where it is drawn rather than picked with the keyboard: the right click lands
        in Wine's tray window, which belongs to another process, and without a window manager the keys
        that follow can reach that window instead of the menu. Rarely (twice in some thirty runs of the
        suite, both times in the first tray menu of a copy started moments after another was killed) a
        menu opened this way under Wine took no input at all. So a try whose click brings no question
        goes on with the keyboard, then closes the menu and opens it again, a bounded number of times;
        every lost try is reported with a screenshot, the windows on screen and whether some X client
        holds a grab."""
        tries: list = []
        for attempt in range(1, attempts + 1):
            x, y = self.tray_icon_point()
            self.session.click(x, y, button=3)
            try:
                menu = wait_popup_menu_at(self.session, x, y, "the tray menu to open", 10)
            except E2EError:
                tries.append(f"try {attempt}: no menu after the right click; {self.session.describe_windows()}")
                continue
            left, top, width, height = menu
            # Inside the last entry, clear of the menu's bottom border.
            self.session.move(left + width // 2, top + height - 8)
            self.session.click(button=1)
            if self._question_within(10):
                if tries:
                    print("tray menu: chosen after lost tries\n" + "\n".join(tries))
                return
            shot = self.session.screenshot(f"tray-menu-try-{attempt}")
            tries.append(f"try {attempt}: menu at {menu}, no question after the click; {self.session.grab_state()};"
                         f" screenshot {shot.name}; {self.session.describe_windows()}")
            if popup_menu_at(self.session, x, y):
                self.session.key("Up", "Return")
                if self._question_within(5):
                    print("tray menu: the click was lost, the keyboard chose the entry\n" + "\n".join(tries))
                    return
                tries.append(f"try {attempt}: no question after Up, Return either")
                self.session.key("Escape")
                # The screen's far corner: nothing of the program's or the game's is there.
                self.session.click(1270, 1014)
                try:
                    wait_until(lambda: not popup_menu_at(self.session, x, y), 10, "the menu to close")
                except E2EError:
                    tries.append(f"try {attempt}: the menu stayed open after Escape and a click beside it")
        raise E2EError("the exit question did not appear after choosing 退出程序 in the tray menu\n"
                       + "\n".join(tries) + f"\n{self.session.describe_windows()}")

    def _question_within(self, seconds: float) -> bool:
        try:
            self.session.wait_window("退出程序", seconds)
            return True
        except E2EError:
            return False

    def exit_from_tray(self, timeout: float = DEFAULT_TIMEOUT) -> None:
        """Ends the program as a player does ("退出程序" in the tray menu, Yes to the question) and waits
        until its processes have ended. Their windows are no sign: under Wine without a window manager
        each hidden window holds the exit up for a while, and a window can even blink out and back
        before the process is gone, so a copy started on that sign would be refused as a second one."""
        self.tray_menu_choose_exit()
        self.answer_message("退出程序")
        for process in self.processes:
            process.wait_exit(timeout)
        self.processes.clear()

    def answer_message(self, title: str, key: str = "Return", timeout: float = DEFAULT_TIMEOUT) -> None:
        """Waits for a message box with this title, gives it the keyboard and presses a key in it."""
        window = self.session.wait_window(title, timeout)[0]
        self.session.focus(window)
        self.session.key(key)
        wait_until(lambda: not self.session.find_windows(title), timeout, f"the message box {title!r} to close")

    def kill(self) -> None:
        for process in self.processes:
            process.kill()
        self.processes.clear()


class VelkhornTestCase(unittest.TestCase):
    """A test with a fresh copy of the program (self.program) and, when a test starts one, a stand-in game
    (self.game); both end with the test, and the next test starts without a Velkhorn window."""

    @classmethod
    def setUpClass(cls):
        import harness
        cls.session = harness.get_session()
        prepare_fonts(cls.session)

    def setUp(self):
        self.program = Velkhorn(self.session)
        self.game = None

    def tearDown(self):
        end_program_and_game(self.session, self.program, self.game)


class ServiceTestCase(VelkhornTestCase):
    """A program test beside the stand-in web service: its work folder is self.work, the service a test
    starts goes into self.service and is stopped after the program has ended."""

    def setUp(self):
        super().setUp()
        self.work = self.session.new_dir("webservice")
        self.service = None

    def tearDown(self):
        try:
            super().tearDown()
        finally:
            if self.service:
                self.service.stop()

    def new_game_folder(self) -> Path:
        """A game folder the program accepts (War3.exe in it) with an empty Maps folder."""
        game_dir = self.session.new_dir("game")
        (game_dir / "War3.exe").write_bytes(b"MZ")
        (game_dir / "Maps").mkdir()
        return game_dir
