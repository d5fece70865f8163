"""The demo that `./run --demo` plays: run whole as a user runs it, it must end with status 0, leave a picture
of every step, and the stand-in game's log must hold what each game step claims. Its step runner must stop
at the first step that does not happen."""

import os
import shutil
import subprocess
import sys
import unittest
from pathlib import Path

import demo
from harness import E2EError, parse_log

HERE = Path(__file__).resolve().parent


class DemoTest(unittest.TestCase):

    def test_demo_plays_every_step_and_the_game_log_holds_each_proof(self):
        build = Path(os.environ["VELKHORN_E2E_BUILD"])
        artefacts = Path(os.environ.get("VELKHORN_E2E_ARTEFACTS") or build / "e2e-artefacts")
        out = artefacts / "demo"
        shutil.rmtree(out, ignore_errors=True)
        done = subprocess.run([sys.executable, str(HERE / "demo.py"), str(build), "--out", str(out)],
                              capture_output=True, text=True, timeout=900, stdin=subprocess.DEVNULL)
        output = done.stdout + done.stderr
        self.assertEqual(done.returncode, 0, output)

        steps = demo.STEPS + demo.ENDING
        for number, step in enumerate(steps, 1):
            name = f"{number:02d}-{step.picture}"
            if step.act is demo.replay_report and not demo.REPLAY.is_file():
                self.assertRegex(output, rf"(?m)^  {name}: skipped: ", "a step without its corpus says so")
                continue
            self.assertTrue((out / f"{name}.png").is_file(), f"{name}.png missing\n{output}")
            self.assertRegex(output, rf"(?m)^  {name}.png: \S", "one line per picture says what it shows")

        events = parse_log((out / "war3-input.log").read_text(encoding="utf-8"))
        # The trigger T played its key Y; the game never saw a T or a Q as such once remapping was in.
        self.assertTrue([e for e in events if e.matches("key", "down", vk="89", tagged="1")], "T played Y")
        self.assertEqual([e.line for e in events if e.matches("key", "down", vk="81")], [], "Q never reached the game")
        clicks = [e for e in events if e.kind == "mouse" and e.action in ("ldown", "ldbl") and e.get("tagged") == "1"]
        self.assertEqual(len(clicks), 2, "Q played two synthetic clicks")
        for click in clicks:
            self.assertLessEqual(abs(click.int("gx") - demo.FIRST_SKILL[0]), 2, click.line)
            self.assertLessEqual(abs(click.int("gy") - demo.FIRST_SKILL[1]), 2, click.line)
        sent = [e.get("text") for e in events if e.matches("chat", "send")]
        self.assertEqual(sent, [demo.sent_form(demo.CHAT_LINE)], "Alt+1 typed the chat scheme's line once")

    def test_the_steps_stop_at_the_first_that_does_not_happen_and_pass_over_those_that_cannot_be_done(self):
        pictured = []
        ran = []

        class Shots:
            def picture(self, name):
                pictured.append(name)
                return Path(name + ".png")

        def happens(_):
            ran.append("happens")
            return "something shown"

        def fails(_):
            ran.append("fails")
            raise E2EError("timed out waiting for the thing")

        def cannot(_):
            ran.append("cannot")
            raise demo.Skip("no corpus here")

        def never(_):
            ran.append("never")
            return "never shown"

        steps = [demo.Step("first", happens), demo.Step("second", cannot), demo.Step("third", fails),
                 demo.Step("fourth", never)]
        with self.assertRaises(demo.StepFailed) as caught:
            demo.run_steps(Shots(), steps, report=lambda line: None)
        self.assertEqual(caught.exception.picture, "03-third")
        self.assertIn("timed out waiting for the thing", str(caught.exception))
        self.assertEqual(ran, ["happens", "cannot", "fails"])
        self.assertEqual(pictured, ["01-first"], "no picture of a step that did not happen")

        shown = demo.run_steps(Shots(), steps[:2], report=lambda line: None)
        self.assertEqual(shown, [("01-first", Path("01-first.png"), "something shown"),
                                 ("02-second", None, "skipped: no corpus here")])


if __name__ == "__main__":
    unittest.main()
