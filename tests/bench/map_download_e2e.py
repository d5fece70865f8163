#!/usr/bin/env python3
"""Under Wine: one large map downloaded from the stand-in web service on loopback. Not a test: prints the
rate, the CPU time the program used, its resident size during the run, and how soon the window answers tab clicks while the map comes in and
while the finished reply is read and stored.

Usage: map_download_e2e.py WINDOWS_BUILD_DIR [BYTES]   (default 50 MiB)
"""

import os
import statistics
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "e2e"))

import harness  # noqa: E402

from velkhorn import (PRODUCT_KEY, Velkhorn, prepare_fonts, screen_region, tab_point,  # noqa: E402
                      wait_screen_region)
from webservice import WebService, service_data  # noqa: E402

PAGE_AREA = (57, 169, 614, 343)
CATALOGUE = (63, 197, 400, 310)
FIRST_ROW = (63 + 120, 197 + 7)
START = (469 + 48, 353 + 12)


def cpu_seconds(pid: int) -> float:
    """User and system time of a Linux process so far."""
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / 100.0


def resident_mib(folder: Path, field: str = "VmRSS") -> float:
    """The resident size (VmRSS), or the largest it has been (VmHWM), of the Wine process of the program's
    copy (found by its working folder), in MiB; 0 when none is found."""
    peak = 0
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            if b"velkhorn.exe" not in (entry / "cmdline").read_bytes().lower():
                continue
            if Path(os.readlink(entry / "cwd")) != folder.resolve():
                continue
            for line in (entry / "status").read_text().splitlines():
                if line.startswith(field + ":"):
                    peak = max(peak, int(line.split()[1]))
        except OSError:
            continue
    return peak / 1024


def answer_time(session, program, tab: int) -> float:
    """Seconds from a tab click to the page area showing another page (the screen reads included)."""
    before = screen_region(session, PAGE_AREA)
    clicked = time.monotonic()
    program.click_main(tab_point(tab))
    wait_screen_region(session, PAGE_AREA, lambda px: px != before, "the page to change", timeout=30)
    return time.monotonic() - clicked


def measure_tab_clicks(session, program, count: int) -> list:
    return [answer_time(session, program, 1 if i % 2 == 0 else 5) for i in range(count)]


def main() -> int:
    build_dir = Path(sys.argv[1]).resolve()
    size = int(sys.argv[2]) if len(sys.argv) > 2 else 50 * 1024 * 1024
    session = harness.Session(build_dir=build_dir)
    service = program = None
    try:
        session.start()
        prepare_fonts(session)
        program = Velkhorn(session)
        game_dir = session.new_dir("game")
        (game_dir / "War3.exe").write_bytes(b"MZ")
        (game_dir / "Maps").mkdir()
        session.run_exe_wait("reg", ["add", PRODUCT_KEY, "/v", "War3Path", "/d", harness.linux_to_wine_path(game_dir), "/f"],
                             timeout=60, name="reg-add")
        work = session.new_dir("webservice")
        service_data.ensure(work / "data", size)
        service = WebService(work, work / "data").start()
        process = program.start_and_wait("--service", service.base)
        service.wait_log(lambda lines: any(line.startswith("GET /war3/longdate/maps.asp 200") for line in lines),
                         "the catalogue request")
        program.click_main(tab_point(5))
        wait_screen_region(session, CATALOGUE, lambda px: len(set(px)) > 2, "the catalogue")
        # The large map stands before the catalogue's last line.
        row = len(service_data.DEFAULT_MAPS) - 1
        program.click_main(FIRST_ROW)
        session.key(*(["Down"] * row), delay_ms=60)
        session.key("space")
        time.sleep(0.5)
        stored = game_dir / "Maps" / "Velkhorn" / "Other" / f"large-{size}.w3m"
        served_line = f"GET /war3/maps/large-{size}.w3x 200"

        idle = measure_tab_clicks(session, program, 6)
        program.click_main(tab_point(5))
        wait_screen_region(session, CATALOGUE, lambda px: len(set(px)) > 2, "the map page again")

        cpu_before, server_before = cpu_seconds(process.pid), cpu_seconds(service.process.pid)
        resident_before = resident_mib(program.dir)
        resident_most = resident_before
        started = time.monotonic()
        program.click_main(START)
        answers, sent_at = [], None
        tab = 1
        while not session.find_windows("下载结束"):
            if time.monotonic() - started > 600:
                raise harness.E2EError("the large map did not arrive within 10 minutes")
            if sent_at is None and any(line.startswith(served_line) for line in service.log_lines()):
                sent_at = time.monotonic()
            resident_most = max(resident_most, resident_mib(program.dir))
            try:
                answers.append(answer_time(session, program, tab))
            except harness.E2EError:
                if not session.find_windows("下载结束"):
                    raise
            tab = 5 if tab == 1 else 1
        ended = time.monotonic()
        cpu = cpu_seconds(process.pid) - cpu_before
        server_cpu = cpu_seconds(service.process.pid) - server_before
        resident_most = max(resident_most, resident_mib(program.dir))
        program.answer_message("下载结束")
        ok = stored.exists() and stored.stat().st_size == size
        elapsed = ended - started
        print(f"map of {size} bytes: {'stored whole' if ok else 'NOT STORED'} in {elapsed:.1f} s, "
              f"{size / elapsed / 1e6:.1f} MB/s from the click to the end message")
        if sent_at:
            print(f"  the service had sent it after {sent_at - started:.1f} s; reading and storing the reply took "
                  f"{ended - sent_at:.1f} s more")
        print(f"  program CPU {cpu:.1f} s ({100 * cpu / elapsed:.0f}% of one core), stand-in service CPU {server_cpu:.1f} s")
        print(f"  program resident before the click {resident_before:.0f} MiB, most seen during the run "
              f"{resident_most:.0f} MiB (read between tab clicks)")
        if answers:
            print(f"  tab clicks answered during the download: {len(answers)}, median {1000 * statistics.median(answers):.0f} ms, "
                  f"worst {1000 * max(answers):.0f} ms; idle before it: median {1000 * statistics.median(idle):.0f} ms "
                  f"(click to changed page, screen reads included); ratio of medians "
                  f"{statistics.median(answers) / statistics.median(idle):.2f}")
    finally:
        if program:
            program.kill()
        if service:
            service.stop()
        session.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
