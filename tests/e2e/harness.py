"""End-to-end harness: Xvfb + one Wine prefix + the stand-in game (and later velkhorn.exe), driven with xdotool.

One `Session` per test run holds the X server, the Wine prefix with its persistent wineserver, every process
started in it, and the artefacts folder (screenshots, process output). `get_session()` returns the run's
shared session; `shutdown_session()` (called by run_e2e.py, and at exit) ends everything it started.

`StandinGame` wraps one copy of the stand-in game in a temporary game directory: start it, find its window,
type and click into it, read and parse its input log, wait for log lines, send control commands.

Standard library only. Every wait polls with a deadline and fails with a message naming what it waited for.
"""

from __future__ import annotations

import atexit
import dataclasses
import os
import re
import select
import shutil
import signal
import subprocess
import tempfile
import time
from pathlib import Path
from typing import Callable, Iterable, Optional

GAME_TITLE = "Warcraft III"
OWN_INPUT_TAG = 0x564B484E
GRID_WIDTH = 1020
GRID_HEIGHT = 760

# Fields whose value runs to the end of the log line (they may hold spaces).
FREE_TEXT_FIELDS = ("text", "path", "raw", "arg", "dir", "replay")

DEFAULT_TIMEOUT = 20.0


class E2EError(AssertionError):
    """A step of an end-to-end test did not happen; the message says which."""


# --------------------------------------------------------------------------------------------------
# Waiting


def wait_until(check: Callable[[], object], timeout: float, what: str, interval: float = 0.05,
               detail: Optional[Callable[[], str]] = None):
    """Polls `check` until it returns something truthy, and returns that. Raises E2EError naming `what`."""
    deadline = time.monotonic() + timeout
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() >= deadline:
            message = f"timed out after {timeout:g} s waiting for {what}"
            if detail is not None:
                try:
                    message += "\n" + detail()
                except Exception as error:  # the detail is a help, never a second failure
                    message += f"\n(no detail: {error})"
            raise E2EError(message)
        time.sleep(interval)


# --------------------------------------------------------------------------------------------------
# The stand-in's log


@dataclasses.dataclass
class Event:
    """One line of the stand-in's log: `KIND ACTION name=value ...`."""

    kind: str
    action: str
    fields: dict
    line: str
    index: int = -1

    def int(self, name: str) -> int:
        value = self.fields[name]
        return int(value, 16) if value.lower().startswith("0x") else int(value)

    def get(self, name: str, default=None):
        return self.fields.get(name, default)

    def matches(self, kind: Optional[str] = None, action: Optional[str] = None, **fields) -> bool:
        if kind is not None and self.kind != kind:
            return False
        if action is not None and self.action != action:
            return False
        for name, expected in fields.items():
            if name not in self.fields or self.fields[name] != str(expected):
                return False
        return True

    def __str__(self) -> str:
        return self.line


def parse_line(line: str, index: int = -1) -> Event:
    """Parses one log line. Free-text fields (text, path, raw, arg, dir, replay) take the rest of the line."""
    line = line.rstrip("\r\n")
    kind, _, rest = line.partition(" ")
    action, _, rest = rest.partition(" ")
    fields: dict = {}
    while rest:
        eq = rest.find("=")
        space = rest.find(" ")
        if eq < 0 or (0 <= space < eq):
            # A word without a value: keep it as a flag.
            word = rest if space < 0 else rest[:space]
            fields[word] = ""
            rest = "" if space < 0 else rest[space + 1:]
            continue
        name = rest[:eq]
        if name in FREE_TEXT_FIELDS:
            fields[name] = rest[eq + 1:]
            break
        end = rest.find(" ", eq)
        fields[name] = rest[eq + 1:] if end < 0 else rest[eq + 1:end]
        rest = "" if end < 0 else rest[end + 1:]
    return Event(kind, action, fields, line, index)


def parse_log(text: str) -> list:
    """Parses a whole log. A last line without its newline is still being written and is left out."""
    lines = text.split("\n")
    complete = lines[:-1]  # after the last newline: empty, or a line not finished yet
    events = []
    for line in complete:
        if line.strip():
            events.append(parse_line(line, len(events)))
    return events


# --------------------------------------------------------------------------------------------------
# Tools


def find_wine() -> str:
    for name in ("wine", "wine64"):
        path = shutil.which(name)
        if path:
            return path
    raise E2EError("neither wine nor wine64 is on PATH (apt-get install wine wine64)")


def require_tools(*names: str) -> None:
    missing = [name for name in names if shutil.which(name) is None]
    if missing:
        raise E2EError("missing tools for the end-to-end tests: " + ", ".join(missing))


def linux_to_wine_path(path) -> str:
    """A Linux path as Wine's Z: drive sees it."""
    return "Z:" + str(Path(path).resolve()).replace("/", "\\")


def wine_to_linux_path(prefix: Path, path: str) -> Path:
    """A Windows path of the prefix's drives as Linux sees it: Z: is the root, every other drive letter its
    drive_<letter> folder in the prefix (Wine's own drive links)."""
    if len(path) < 2 or path[1] != ":":
        raise E2EError(f"not a Windows path with a drive: {path!r}")
    rest = path[2:].replace("\\", "/").lstrip("/")
    drive = path[0].lower()
    return (Path("/") / rest) if drive == "z" else (Path(prefix) / f"drive_{drive}" / rest)


def grid_to_client(gx: int, gy: int, width: int, height: int) -> tuple:
    """The companion's mapping of a grid point onto a client area (products in integers, halves to even)."""
    return round(gx * width / GRID_WIDTH), round(gy * height / GRID_HEIGHT)


# --------------------------------------------------------------------------------------------------
# Processes


class Process:
    """A process started by the session; its output goes to a file in the artefacts folder."""

    def __init__(self, name: str, popen: subprocess.Popen, output: Path):
        self.name = name
        self.popen = popen
        self.output = output

    @property
    def pid(self) -> int:
        return self.popen.pid

    def running(self) -> bool:
        return self.popen.poll() is None

    def wait_exit(self, timeout: float = DEFAULT_TIMEOUT) -> int:
        wait_until(lambda: not self.running(), timeout, f"{self.name} to exit")
        return self.popen.returncode

    def kill(self) -> None:
        if self.popen.poll() is None:
            try:
                self.popen.terminate()
                self.popen.wait(3)
            except subprocess.TimeoutExpired:
                self.popen.kill()
                try:
                    self.popen.wait(3)
                except subprocess.TimeoutExpired:
                    pass
            except OSError:
                pass

    def output_text(self) -> str:
        try:
            return self.output.read_text(errors="replace")
        except OSError:
            return ""


class Xvfb:
    """A private X server on a free display number (Xvfb chooses it and tells us through -displayfd)."""

    def __init__(self, artefacts: Path, screen: str = "1280x1024x24"):
        self.artefacts = artefacts
        self.screen = screen
        self.process: Optional[Process] = None
        self.display = ""

    def start(self, timeout: float = 30.0) -> str:
        require_tools("Xvfb")
        read_fd, write_fd = os.pipe()
        output = self.artefacts / "xvfb.out"
        with open(output, "wb") as sink:
            popen = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", self.screen, "-nolisten", "tcp",
                 "-noreset"],
                stdout=sink, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, pass_fds=(write_fd,),
                start_new_session=True)
        os.close(write_fd)
        self.process = Process("Xvfb", popen, output)
        number = b""
        deadline = time.monotonic() + timeout
        try:
            while not number.endswith(b"\n"):
                left = deadline - time.monotonic()
                if left <= 0 or popen.poll() is not None:
                    raise E2EError("Xvfb did not report its display number within "
                                   f"{timeout:g} s:\n{self.process.output_text()}")
                ready, _, _ = select.select([read_fd], [], [], min(left, 0.5))
                if ready:
                    chunk = os.read(read_fd, 64)
                    if not chunk:
                        raise E2EError(f"Xvfb closed its display pipe:\n{self.process.output_text()}")
                    number += chunk
        finally:
            os.close(read_fd)
        self.display = ":" + number.decode().strip()
        if shutil.which("xdpyinfo"):
            def answers() -> bool:
                return subprocess.run(["xdpyinfo", "-display", self.display], stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL).returncode == 0
            wait_until(answers, timeout, f"the X server {self.display} to answer")
        return self.display

    def stop(self) -> None:
        if self.process:
            self.process.kill()
            self.process = None


class Session:
    """Xvfb, one Wine prefix with a persistent wineserver, and everything started under them."""

    def __init__(self, build_dir=None, work_dir=None, artefacts=None, prefix=None, keep_work=False):
        build_dir = build_dir or os.environ.get("VELKHORN_E2E_BUILD")
        self.build_dir = Path(build_dir).resolve() if build_dir else None
        base = self.build_dir if self.build_dir else Path(tempfile.gettempdir())
        self.work_dir = Path(work_dir) if work_dir else Path(tempfile.mkdtemp(prefix="velkhorn-e2e-"))
        self.artefacts = Path(artefacts or os.environ.get("VELKHORN_E2E_ARTEFACTS") or (base / "e2e-artefacts"))
        # The prefix lives in the build dir and is kept between runs: creating one takes most of a minute.
        self.prefix = Path(prefix or os.environ.get("VELKHORN_E2E_WINEPREFIX")
                           or (base / "e2e-wineprefix" if self.build_dir else self.work_dir / "wineprefix"))
        self.keep_work = keep_work
        self.wine = find_wine()
        self.xvfb: Optional[Xvfb] = None
        self.processes: list = []
        self.env: dict = {}
        self._counter = 0
        self.started = False

    # -- life cycle ---------------------------------------------------------------------------------

    def start(self) -> "Session":
        require_tools("Xvfb", "xdotool", "wineserver")
        self.artefacts.mkdir(parents=True, exist_ok=True)
        # Artefacts of an earlier run would pass for this run's.
        for old in list(self.artefacts.glob("*.png")) + list(self.artefacts.glob("*.out")):
            old.unlink(missing_ok=True)
        self.prefix.mkdir(parents=True, exist_ok=True)
        self.started = True
        self.xvfb = Xvfb(self.artefacts)
        display = self.xvfb.start()
        env = dict(os.environ)
        for name in list(env):
            if name.startswith("WINE"):
                del env[name]
        env.update({
            "DISPLAY": display,
            "WINEPREFIX": str(self.prefix),
            "WINEARCH": "win64",
            "WINEDEBUG": "-all",
            # No Mono or Gecko install prompt: nobody is there to answer it.
            "WINEDLLOVERRIDES": env.get("VELKHORN_E2E_DLLOVERRIDES", "mscoree,mshtml="),
            "LANG": env.get("VELKHORN_E2E_LANG", "C.UTF-8"),
        })
        env.pop("LC_ALL", None)
        self.env = env
        subprocess.run(["wineserver", "-p"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       stdin=subprocess.DEVNULL, timeout=60)
        # The first run in a new prefix creates it, which takes a while.
        warm = self.run_exe_wait("cmd", ["/c", "exit", "0"], timeout=300, name="wine-warmup")
        if warm.returncode != 0:
            raise E2EError(f"Wine warm-up failed (exit {warm.returncode}) in prefix {self.prefix}:\n"
                           + warm.stdout.decode(errors="replace")[-2000:])
        self._own_user_folders()
        return self

    def _own_user_folders(self) -> None:
        """Wine links the user's Documents, Desktop ... to the Linux home folder, so every prefix, and every run
        at the same time, would share one documents folder: the current client keeps its replays there, and a
        companion of one run would see another run's games start and end. Each prefix gets folders of its own."""
        for link in (self.prefix / "drive_c" / "users").glob("*/*"):
            if link.is_symlink():
                link.unlink()
                link.mkdir()

    def close(self) -> None:
        for process in reversed(self.processes):
            process.kill()
        self.processes.clear()
        if self.started and self.env:
            try:
                subprocess.run(["wineserver", "-k"], env=self.env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, timeout=30)
                subprocess.run(["wineserver", "-w"], env=self.env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, timeout=30)
            except (subprocess.TimeoutExpired, OSError):
                pass
        if self.xvfb:
            self.xvfb.stop()
            self.xvfb = None
        if not self.keep_work:
            shutil.rmtree(self.work_dir, ignore_errors=True)
        self.started = False

    def __enter__(self) -> "Session":
        return self.start()

    def __exit__(self, *exc) -> None:
        self.close()

    # -- folders and programs -----------------------------------------------------------------------

    def new_dir(self, stem: str) -> Path:
        self._counter += 1
        path = self.work_dir / f"{stem}-{self._counter}"
        path.mkdir(parents=True)
        return path

    def build_file(self, relative: str) -> Path:
        if not self.build_dir:
            raise E2EError("no Windows build dir given (VELKHORN_E2E_BUILD or run_e2e.py BUILD_DIR)")
        path = self.build_dir / relative
        if not path.is_file():
            raise E2EError(f"{relative} is not in the build dir {self.build_dir}")
        return path

    def run_exe(self, exe, args: Iterable[str] = (), cwd=None, name: Optional[str] = None) -> Process:
        """Starts a Windows program under the session's prefix without waiting for it."""
        exe = Path(exe)
        self._counter += 1
        name = name or f"{exe.stem}-{self._counter}"
        output = self.artefacts / f"{name}.out"
        with open(output, "wb") as sink:
            popen = subprocess.Popen([self.wine, str(exe), *args], cwd=str(cwd or exe.parent), env=self.env,
                                     stdout=sink, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        process = Process(name, popen, output)
        self.processes.append(process)
        return process

    def run_exe_wait(self, exe, args: Iterable[str] = (), timeout: float = 60.0,
                     name: Optional[str] = None) -> subprocess.CompletedProcess:
        """Runs a Windows program to its end; returns its exit code and output (stdout and stderr together).

        The output goes through a file, not a pipe: Wine's helper processes (services, explorer) inherit
        the handles and would keep a pipe open long after the program ended.
        """
        self._counter += 1
        output = self.artefacts / f"{name or Path(str(exe)).stem}-{self._counter}.out"
        cwd = Path(exe).parent if Path(exe).is_absolute() else self.work_dir
        with open(output, "wb") as sink:
            done = subprocess.run([self.wine, str(exe), *args], env=self.env, stdout=sink, stderr=subprocess.STDOUT,
                                  stdin=subprocess.DEVNULL, timeout=timeout, cwd=str(cwd))
        return subprocess.CompletedProcess(done.args, done.returncode, output.read_bytes(), b"")

    # -- X windows and input ------------------------------------------------------------------------

    def xdotool(self, *args: str, check: bool = True) -> str:
        result = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True, timeout=30)
        if check and result.returncode != 0:
            raise E2EError(f"xdotool {' '.join(args)} failed ({result.returncode}): {result.stderr.strip()}")
        return result.stdout

    def find_windows(self, title: str) -> list:
        """X window ids of the visible windows whose title is exactly `title`."""
        out = self.xdotool("search", "--onlyvisible", "--name", "^" + re.escape(title) + "$", check=False)
        return [int(word) for word in out.split()]

    def wait_window(self, title: str, timeout: float = 30.0, count: int = 1) -> list:
        """Waits until exactly `count` visible windows have the title, and returns their ids."""
        found: list = []

        def check():
            found[:] = self.find_windows(title)
            return len(found) == count

        wait_until(check, timeout, f"{count} window(s) titled {title!r}",
                   detail=lambda: f"windows found: {found}")
        return list(found)

    def focus(self, window: int) -> None:
        self.xdotool("windowfocus", str(window))

    def window_under_pointer(self) -> int:
        """The X window of the top-level window under the mouse pointer (0: the root, nothing there)."""
        out = self.xdotool("getmouselocation", "--shell", check=False)
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(values.get("WINDOW", "0") or 0)

    def window_geometry(self, window, check: bool = True) -> Optional[tuple]:
        """(left, top, width, height) of a window on the screen; None when it is gone and check is off."""
        out = self.xdotool("getwindowgeometry", "--shell", str(window), check=check)
        g = dict(line.split("=", 1) for line in out.split() if "=" in line)
        if not all(k in g for k in ("X", "Y", "WIDTH", "HEIGHT")):
            if check:
                raise E2EError(f"no geometry for window {window}: {out.strip()!r}")
            return None
        return tuple(int(g[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))

    def window_origin(self, window: int) -> tuple:
        """The screen position of a window's top-left corner."""
        return self.window_geometry(window)[:2]

    def key(self, *keys: str, delay_ms: int = 30) -> None:
        """xdotool key names, e.g. 'q', 'Return', 'ctrl+alt+Escape', 'bracketleft'."""
        self.xdotool("key", "--delay", str(delay_ms), *keys)

    def key_down(self, *keys: str) -> None:
        self.xdotool("keydown", *keys)

    def key_up(self, *keys: str) -> None:
        self.xdotool("keyup", *keys)

    def type_text(self, text: str, delay_ms: int = 30) -> None:
        self.xdotool("type", "--delay", str(delay_ms), text)

    def move(self, screen_x: int, screen_y: int) -> None:
        self.xdotool("mousemove", str(screen_x), str(screen_y))

    def click(self, screen_x: Optional[int] = None, screen_y: Optional[int] = None, button: int = 1) -> None:
        if screen_x is not None and screen_y is not None:
            self.move(screen_x, screen_y)
        self.xdotool("click", str(button))

    def grab_state(self) -> str:
        """Whether another X client holds the pointer or the keyboard: a client's grab sends every
        event to it, so a click on a menu would never reach the menu. Tried with a grab of our own,
        released at once. For failure reports."""
        code = (
            "import ctypes, ctypes.util\n"
            "x = ctypes.cdll.LoadLibrary(ctypes.util.find_library('X11') or 'libX11.so.6')\n"
            "x.XOpenDisplay.restype = ctypes.c_void_p\n"
            "x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]\n"
            "x.XDefaultRootWindow.restype = ctypes.c_ulong\n"
            "d = x.XOpenDisplay(None)\n"
            "r = x.XDefaultRootWindow(d)\n"
            "x.XGrabPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_uint,"
            " ctypes.c_int, ctypes.c_int, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]\n"
            "x.XGrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,"
            " ctypes.c_int, ctypes.c_ulong]\n"
            "x.XUngrabPointer.argtypes = x.XUngrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong]\n"
            "p = x.XGrabPointer(d, r, 0, 0, 1, 1, 0, 0, 0)\n"
            "k = x.XGrabKeyboard(d, r, 0, 1, 1, 0)\n"
            "x.XUngrabPointer(d, 0); x.XUngrabKeyboard(d, 0)\n"
            "names = {0: 'free', 1: 'held by another client', 3: 'not viewable', 4: 'frozen'}\n"
            "print('pointer', names.get(p, p), '- keyboard', names.get(k, k))\n")
        try:
            result = subprocess.run(["python3", "-c", code], env=self.env, capture_output=True, text=True,
                                    timeout=30)
        except (OSError, subprocess.TimeoutExpired) as error:
            return f"grab state unknown: {error}"
        return (result.stdout.strip() or result.stderr.strip()[-300:]) or "grab state unknown"

    def describe_windows(self) -> str:
        """Every visible top-level window: id, owning process, place and size, title. For failure reports."""
        rows = []
        for word in self.xdotool("search", "--onlyvisible", "--name", "", check=False).split():
            pid = self.xdotool("getwindowpid", word, check=False).strip() or "?"
            left, top, width, height = self.window_geometry(word, check=False) or ("?",) * 4
            name = self.xdotool("getwindowname", word, check=False).strip()
            rows.append(f"  {word} pid {pid} at {left},{top} size {width}x{height} {name!r}")
        return "visible windows:\n" + ("\n".join(rows) if rows else "  none")

    def screenshot(self, name: str) -> Path:
        """The whole X screen as a PNG in the artefacts folder."""
        path = self.artefacts / (name if name.endswith(".png") else name + ".png")
        if shutil.which("import"):
            cmd = ["import", "-display", self.env["DISPLAY"], "-window", "root", str(path)]
            result = subprocess.run(cmd, env=self.env, capture_output=True, timeout=60)
        else:
            require_tools("xwd", "convert")
            xwd = path.with_suffix(".xwd")
            subprocess.run(["xwd", "-root", "-silent", "-out", str(xwd)], env=self.env, check=True, timeout=60)
            result = subprocess.run(["convert", str(xwd), str(path)], capture_output=True, timeout=60)
            xwd.unlink(missing_ok=True)
        if result.returncode != 0 or not path.is_file():
            raise E2EError(f"screenshot {path} failed: {result.stderr.decode(errors='replace')}")
        return path


# --------------------------------------------------------------------------------------------------
# The stand-in game


CURRENT_CLIENT_PROGRAM = "_retail_/x86_64/Warcraft III.exe"


class StandinGame:
    """One copy of the stand-in game in a game directory of its own (War3.exe, Maps). With
    `exe_name=CURRENT_CLIENT_PROGRAM` it is the current client: its program below _retail_\\x86_64, its
    log and control file beside that program, its replays in the documents folder (replay_folder())."""

    def __init__(self, session: Session, exe=None, game_dir=None, exe_name: str = "War3.exe"):
        self.session = session
        source = Path(exe) if exe else session.build_file("standin-game/war3.exe")
        self.game_dir = Path(game_dir) if game_dir else session.new_dir("game")
        self.game_dir.mkdir(parents=True, exist_ok=True)
        (self.game_dir / "Maps").mkdir(exist_ok=True)
        self.exe = self.game_dir / exe_name
        self.exe.parent.mkdir(parents=True, exist_ok=True)
        shutil.copy2(source, self.exe)
        self.current = exe_name == CURRENT_CLIENT_PROGRAM
        self.log_path = self.exe.parent / "war3-input.log"
        self.control_path = self.exe.parent / "war3-control.txt"
        self.temp_replay = self.game_dir / "TempReplay.w3g"
        self.last_replay = self.game_dir / "replay" / "LastReplay.w3g"
        self.process: Optional[Process] = None
        self.window: Optional[int] = None

    # -- start and stop -----------------------------------------------------------------------------

    def start(self, *args: str, timeout: float = 30.0) -> "StandinGame":
        """Starts the game with the given command line and waits for its one window."""
        existing = self.session.find_windows(GAME_TITLE)
        if existing:
            raise E2EError(f"a window titled {GAME_TITLE!r} already exists before the start: {existing}")
        self.log_path.unlink(missing_ok=True)
        self.control_path.unlink(missing_ok=True)
        self.process = self.session.run_exe(self.exe, args, cwd=self.game_dir, name=f"war3-{self.game_dir.name}")
        self.window = self.session.wait_window(GAME_TITLE, timeout)[0]
        self.wait_for(lambda e: e.matches("run", "window"), timeout, "the stand-in's 'run window' log line")
        self._learn_replay_folder()
        return self

    def replay_folder(self) -> Path:
        """Where the running stand-in keeps its replays, as it told in its log: the classic one's "replay",
        the current one's Warcraft III\\BattleNet\\<account>\\Replays below the documents folder the system
        named to it (the same question the companion asks)."""
        faces = self.find(lambda e: e.matches("run", "face"))
        if not faces:
            raise E2EError(f"the stand-in told no replay folder:\n{self.log_tail()}")
        return wine_to_linux_path(self.session.prefix, faces[-1].get("dir", ""))

    def _learn_replay_folder(self) -> None:
        if self.current:
            folder = self.replay_folder()
            self.temp_replay = folder / "TempReplay.w3g"
            self.last_replay = folder / "LastReplay.w3g"

    def attach(self, timeout: float = 30.0) -> "StandinGame":
        """Waits for the game started by someone else (the companion's launcher) from this game directory."""
        self.window = self.session.wait_window(GAME_TITLE, timeout)[0]
        self.wait_for(lambda e: e.matches("run", "window"), timeout, "the stand-in's 'run window' log line")
        self._learn_replay_folder()
        return self

    def pid(self) -> Optional[int]:
        """The Windows process id of the running stand-in, from its last 'run start' line."""
        starts = self.find(lambda e: e.matches("run", "start"))
        return starts[-1].int("pid") if starts else None

    def quit(self, timeout: float = DEFAULT_TIMEOUT) -> None:
        """Asks the running stand-in to quit and waits until its window is gone."""
        if self.session.find_windows(GAME_TITLE):
            self.control("quit")
            if self.process:
                self.process.wait_exit(timeout)
            wait_until(lambda: not self.session.find_windows(GAME_TITLE), timeout,
                       f"the window {GAME_TITLE!r} to disappear")

    def kill(self) -> None:
        if self.process:
            self.process.kill()

    # -- the log ------------------------------------------------------------------------------------

    def events(self) -> list:
        try:
            return parse_log(self.log_path.read_bytes().decode("utf-8", errors="replace"))
        except FileNotFoundError:
            return []

    def cursor(self) -> int:
        """The number of log lines so far: pass it as `after` to wait only for newer lines."""
        return len(self.events())

    def find(self, predicate: Callable[[Event], bool], after: int = 0) -> list:
        return [event for event in self.events()[after:] if predicate(event)]

    def wait_for(self, predicate: Callable[[Event], bool], timeout: float = DEFAULT_TIMEOUT,
                 what: str = "a log line", after: int = 0) -> Event:
        """Waits for the first log line after line `after` that satisfies `predicate`, and returns it."""
        def check():
            found = self.find(predicate, after)
            return found[0] if found else None

        return wait_until(check, timeout, what + f" in {self.log_path}", detail=lambda: self.log_tail(after))

    def wait_line(self, kind: str, action: Optional[str] = None, after: int = 0,
                  timeout: float = DEFAULT_TIMEOUT, **fields) -> Event:
        """Waits for a line of this kind and action whose fields have these values."""
        described = " ".join([kind, action or "*"] + [f"{k}={v}" for k, v in fields.items()])
        return self.wait_for(lambda e: e.matches(kind, action, **fields), timeout, f"'{described}'", after)

    def log_tail(self, after: int = 0, lines: int = 40) -> str:
        events = self.events()[after:]
        shown = events[-lines:]
        head = f"log since line {after} ({len(events)} lines, last {len(shown)} shown):"
        return "\n".join([head] + ["  " + event.line for event in shown])

    # -- geometry -----------------------------------------------------------------------------------

    def geometry(self) -> tuple:
        """(client width, client height, client origin x, client origin y) in screen coordinates."""
        lines = self.find(lambda e: e.kind == "run" and e.action in ("window", "geometry"))
        if not lines:
            raise E2EError("the stand-in has not logged its window geometry yet")
        last = lines[-1]
        width, height = (int(v) for v in last.fields["client"].split("x"))
        origin_x, origin_y = (int(v) for v in last.fields["origin"].split(","))
        return width, height, origin_x, origin_y

    def client_to_screen(self, x: int, y: int) -> tuple:
        _, _, ox, oy = self.geometry()
        return ox + x, oy + y

    def grid_to_screen(self, gx: int, gy: int) -> tuple:
        width, height, _, _ = self.geometry()
        return self.client_to_screen(*grid_to_client(gx, gy, width, height))

    # -- input --------------------------------------------------------------------------------------

    def focus(self, timeout: float = DEFAULT_TIMEOUT) -> None:
        """Gives the game window the keyboard focus and waits until the stand-in says it has it."""
        focus_lines = self.find(lambda e: e.kind == "focus")
        if focus_lines and focus_lines[-1].action == "in":
            return
        # Without a window manager another program's window can take the focus back at any moment (a
        # message box closing, a window shown): ask again until the game says it has it.
        # When asking is not enough, a click into the game activates it the way a player would.
        after = self.cursor()
        deadline = time.monotonic() + timeout
        attempt = 0
        while True:
            if attempt % 2 == 0:
                self.session.focus(self.window)
            else:
                self.session.click(*self.client_to_screen(400, 12))
            attempt += 1
            try:
                self.wait_line("focus", "in", after=after, timeout=min(2.0, max(0.1, deadline - time.monotonic())))
                return
            except E2EError:
                if time.monotonic() >= deadline:
                    raise

    def key(self, *keys: str) -> None:
        self.focus()
        self.session.key(*keys)

    def key_down(self, *keys: str) -> None:
        self.focus()
        self.session.key_down(*keys)

    def key_up(self, *keys: str) -> None:
        self.focus()
        self.session.key_up(*keys)

    def type_text(self, text: str) -> None:
        self.focus()
        self.session.type_text(text)

    def click_client(self, x: int, y: int, button: int = 1) -> None:
        self.session.click(*self.client_to_screen(x, y), button=button)

    def click_grid(self, gx: int, gy: int, button: int = 1) -> None:
        self.session.click(*self.grid_to_screen(gx, gy), button=button)

    def move_client(self, x: int, y: int) -> None:
        self.session.move(*self.client_to_screen(x, y))

    # -- control file -------------------------------------------------------------------------------

    def control(self, *commands: str, timeout: float = DEFAULT_TIMEOUT) -> None:
        """Hands commands (start, end PATH, quit, mark TEXT) to the stand-in and waits until it took them."""
        wait_until(lambda: not self.control_path.exists(), timeout,
                   f"the stand-in to take the previous commands from {self.control_path}")
        staging = self.control_path.with_name(self.control_path.name + ".new")
        staging.write_text("".join(command + "\n" for command in commands), encoding="utf-8")
        os.replace(staging, self.control_path)
        if commands == ("quit",):
            return
        wait_until(lambda: not self.control_path.exists(), timeout,
                   f"the stand-in to take the commands {list(commands)} from {self.control_path}")

    def mark(self, text: str) -> int:
        """Writes a marker line into the log and returns the cursor just after it."""
        after = self.cursor()
        self.control("mark " + text)
        event = self.wait_line("mark", "note", after=after, text=text)
        return event.index + 1

    def screenshot(self, name: str) -> Path:
        return self.session.screenshot(name)


# --------------------------------------------------------------------------------------------------
# The run's shared session

_session: Optional[Session] = None


def get_session() -> Session:
    """The one session of this test run, started on first use."""
    global _session
    if _session is None:
        session = Session()
        try:
            session.start()
        except BaseException:
            session.close()
            raise
        _session = session
    return _session


def shutdown_session() -> None:
    global _session
    if _session is not None:
        session, _session = _session, None
        session.close()


def _on_signal(signum, frame):
    raise SystemExit(128 + signum)


atexit.register(shutdown_session)
for _signal in (signal.SIGTERM, signal.SIGHUP):
    try:
        signal.signal(_signal, _on_signal)
    except (ValueError, OSError):  # not the main thread
        pass
