#!/usr/bin/env python3
"""Runs every tests/e2e/test_*.py under one Xvfb and one Wine prefix.

Usage: run_e2e.py BUILD_DIR [unittest test names or -k patterns ...]
BUILD_DIR is the Windows build dir (standin-game/war3.exe, velkhorn.exe). Prints unittest's summary, then
one line `e2e: N passed, N failed` (`, N skipped` when some were), and exits non-zero on any failure.
"""

import argparse
import os
import sys
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build_dir", help="the Windows build dir")
    parser.add_argument("-k", dest="patterns", action="append", default=[],
                        help="run only tests whose name contains this (may repeat)")
    parser.add_argument("--keep", action="store_true", help="keep the temporary game directories")
    options = parser.parse_args()

    build_dir = Path(options.build_dir).resolve()
    if not build_dir.is_dir():
        print(f"e2e: the build dir {build_dir} does not exist", file=sys.stderr)
        print("e2e: 0 passed, 1 failed")
        return 1
    os.environ["VELKHORN_E2E_BUILD"] = str(build_dir)
    sys.path.insert(0, str(HERE))
    import harness  # after the environment is set

    loader = unittest.TestLoader()
    if options.patterns:
        loader.testNamePatterns = [f"*{pattern}*" for pattern in options.patterns]
    suite = loader.discover(str(HERE), pattern="test_*.py", top_level_dir=str(HERE))
    runner = unittest.TextTestRunner(verbosity=2, stream=sys.stdout)
    try:
        if options.keep:
            harness._session = None
            session = harness.Session(keep_work=True)
            session.start()
            harness._session = session
            print(f"e2e: work dir kept: {session.work_dir}")
        result = runner.run(suite)
    finally:
        harness.shutdown_session()

    skipped = len(result.skipped)
    failed = len(result.failures) + len(result.errors) + len(result.unexpectedSuccesses)
    passed = max(0, result.testsRun - failed - skipped - len(result.expectedFailures))
    line = f"e2e: {passed} passed, {failed} failed"
    if skipped:
        line += f", {skipped} skipped"
    print(f"e2e: artefacts in {os.environ.get('VELKHORN_E2E_ARTEFACTS') or build_dir / 'e2e-artefacts'}")
    print(line)
    if result.testsRun == 0:
        print("e2e: no test ran", file=sys.stderr)
        return 1
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
