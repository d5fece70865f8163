"""Starts and ends the stand-in web service (tools/webservice/server.py) for a test.

    service = WebService(work_dir)          # data in work_dir/data (default set), log in work_dir/requests.log
    service.start("--map-rate", "20000")    # waits for the port it prints
    service.base                            # "http://127.0.0.1:PORT": give it to velkhorn.exe as --service
    service.wait_log(lambda lines: ..., what="...")   # polls the request log with a deadline
    service.stop()

Needs no Wine. Standard library only.
"""

from __future__ import annotations

import os
import select
import subprocess
import sys
import time
from pathlib import Path
from typing import Callable, List, Optional

ROOT = Path(__file__).resolve().parents[2]
SERVER = ROOT / "tools" / "webservice" / "server.py"
sys.path.insert(0, str(SERVER.parent))
import service_data  # noqa: E402,F401  (re-exported for tests: demo account, map bytes)

DEMO_ACCOUNT = service_data.DEMO_ACCOUNT
DEMO_PASSWORD = service_data.DEMO_PASSWORD


class WebService:
    def __init__(self, work_dir: Path, data_dir: Optional[Path] = None):
        self.work_dir = Path(work_dir)
        self.data_dir = Path(data_dir) if data_dir else self.work_dir / "data"
        self.log_file = self.work_dir / "requests.log"
        self.process: Optional[subprocess.Popen] = None
        self.port = 0

    @property
    def base(self) -> str:
        return f"http://127.0.0.1:{self.port}"

    def start(self, *options: str, timeout: float = 30.0) -> "WebService":
        self.work_dir.mkdir(parents=True, exist_ok=True)
        self.process = subprocess.Popen(
            [sys.executable, str(SERVER), "--port", "0", "--data", str(self.data_dir), "--log", str(self.log_file),
             *options],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        deadline = time.monotonic() + timeout
        line = b""
        while not line.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or self.process.poll() is not None:
                error = self.process.stderr.read().decode(errors="replace") if self.process.poll() is not None else ""
                self.stop()
                raise AssertionError(f"the stand-in web service printed no port within {timeout:g} s {error}")
            ready, _, _ = select.select([self.process.stdout], [], [], min(left, 0.2))
            if ready:
                chunk = os.read(self.process.stdout.fileno(), 64)
                if not chunk:
                    continue
                line += chunk
        self.port = int(line.decode().strip())
        return self

    def log_lines(self) -> List[str]:
        try:
            text = self.log_file.read_text(encoding="utf-8")
        except FileNotFoundError:
            return []
        return [line for line in text.split("\n")[:-1]]  # an unfinished last line is left out

    def wait_log(self, check: Callable[[List[str]], object], what: str, timeout: float = 20.0):
        deadline = time.monotonic() + timeout
        while True:
            lines = self.log_lines()
            value = check(lines)
            if value:
                return value
            if time.monotonic() >= deadline:
                raise AssertionError(f"timed out after {timeout:g} s waiting for {what}; request log:\n"
                                     + "\n".join(lines[-20:]))
            time.sleep(0.05)

    def stop(self) -> None:
        if self.process is None:
            return
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        for stream in (self.process.stdout, self.process.stderr):
            if stream:
                stream.close()
        self.process = None
