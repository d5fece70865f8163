"""velkhorn.exe against the stand-in web service under Wine (no page engine there, so every generated page
is shown by its native stand-in): the start's requests, the rotating links, a login with a wrong and then
the right password, an online scheme turned into UserTemp and played in the game, the log-out, and a
service that never answers. Afterwards neither the password nor the access code is in any file."""

from __future__ import annotations

import time
import unittest
from pathlib import Path

from harness import linux_to_wine_path, wait_until
from velkhorn import (control_centre, PRODUCT_KEY, ServiceTestCase, screen_region, settled_screen_region,
                      start_game_in_play, tab_point, wait_screen_region, wait_until_remapped)
from webservice import DEMO_ACCOUNT, DEMO_PASSWORD, WebService

# Window-client places of the main window (96 dpi).
ACCOUNT_BOX = (100, 84)      # Text55
PASSWORD_BOX = (100, 112)    # Text56
LOGIN_BUTTON = (200, 84)     # Command1 "登录"
LOGOUT_LINK = (206, 85)      # Label(3) "退出", where the login box was
HINT = (14, 38, 216, 30)     # Label15, left, top, width, height
LINK4 = (180, 522, 160, 18)  # Label(4), the first rotating link
PAGE_AREA = (57, 169, 614, 343)
WRONG_PASSWORD = "wrong-pass"


def colours(pixels: bytes) -> set:
    return {pixels[i:i + 3] for i in range(0, len(pixels), 3)}


def login_posts(lines: list) -> list:
    return [line for line in lines if line.startswith("POST /war3/longdate/login.asp")]


class VelkhornLoginTest(ServiceTestCase):
    def start(self, *service_options: str) -> None:
        self.service = WebService(self.work).start("--codes", str(self.work / "codes.txt"), *service_options)
        self.program.start_and_wait("--service", self.service.base)

    # -- what the screen shows -----------------------------------------------------------------------

    def region(self, place: tuple) -> bytes:
        return screen_region(self.session, place)

    def wait_region(self, place: tuple, check, what: str, timeout: float = 20.0) -> bytes:
        return wait_screen_region(self.session, place, check, what, timeout, shot="login-waiting-failed")

    # -- what a user does ----------------------------------------------------------------------------

    def click_until(self, point: tuple, done, what: str, timeout: float = 30.0) -> None:
        """Clicks a point of the main window until `done()` holds: a click that lands while another window
        (the game) is still over the main window shows nothing and is made again."""
        def clicked() -> bool:
            self.program.click_main(point)
            deadline = time.monotonic() + 3
            while time.monotonic() < deadline:
                if done():
                    return True
                time.sleep(0.1)
            return False
        wait_until(clicked, timeout, what, interval=0.2)

    def type_into(self, point: tuple, text: str) -> None:
        """Clicks into a box, empties it and types."""
        self.program.click_main(point)
        self.session.key("End")
        self.session.key(*(["BackSpace"] * 16), delay_ms=10)
        if text:
            self.session.type_text(text)

    def submit(self, password: str) -> None:
        """Types the demo account and a password and clicks "登录" until the service sees the request (a
        click before the boxes are enabled again sends nothing)."""
        before = len(login_posts(self.service.log_lines()))

        def sent() -> bool:
            self.type_into(ACCOUNT_BOX, DEMO_ACCOUNT)
            self.type_into(PASSWORD_BOX, password)
            self.program.click_main(LOGIN_BUTTON)
            try:
                self.service.wait_log(lambda lines: len(login_posts(lines)) > before, "the login request", 5)
                return True
            except AssertionError:
                return False
        wait_until(sent, 40, "a login request to reach the service", interval=0.5)

    def stored_name(self) -> str:
        done = self.session.run_exe_wait("reg", ["query", PRODUCT_KEY, "/v", "LastName"], timeout=60, name="reg-query")
        text = done.stdout.decode("utf-8", errors="replace")
        return text.split("REG_SZ", 1)[1].strip() if "REG_SZ" in text else ""

    # -- the tests -----------------------------------------------------------------------------------

    def test_login_start_sequence_links_schemes_and_logout_keep_the_secrets_in_memory(self):
        self.start()
        # The start: links, then the catalogue, then the news, and the start's visit (a plain request here).
        lines = self.service.wait_log(
            lambda ls: ls if any(l.startswith("GET /war3/longdate/news.asp") for l in ls) and
            any(l.startswith("GET /war3/userclick/") for l in ls) else None, "the start's requests")
        order = [path for path in ("/war3/longdate/links.asp", "/war3/longdate/maps.asp", "/war3/longdate/news.asp")
                 for i, line in enumerate(lines) if line.split(" ")[1].startswith(path)]
        self.assertEqual(order, ["/war3/longdate/links.asp", "/war3/longdate/maps.asp", "/war3/longdate/news.asp"],
                         "\n".join(lines))
        self.assertTrue(all(line.endswith(" 200") for line in lines), "\n".join(lines))
        self.session.screenshot("login-start-news")

        # The links rotate: five records give two groups, so the first label changes and comes back.
        first = self.wait_region(LINK4, lambda px: len(colours(px)) > 1, "the first link label to show")
        self.session.screenshot("login-links-first-group")
        second = self.wait_region(LINK4, lambda px: px != first, "the link labels to turn to the second group", 25)
        self.session.screenshot("login-links-second-group")
        self.wait_region(LINK4, lambda px: px == first, "the link labels to come back to the first group", 25)
        self.assertNotEqual(first, second)

        # The key tab before any scheme is loaded, to compare with later.
        self.program.click_main(tab_point(2))
        key_tab_empty = settled_screen_region(self.session, PAGE_AREA, "the key tab to settle")
        hint = settled_screen_region(self.session, HINT, "the login box to settle")

        # A wrong password, then the right one.
        self.submit(WRONG_PASSWORD)
        self.assertEqual(self.stored_name(), "", "a failed login stored the account name")
        self.submit(DEMO_PASSWORD)
        wait_until(lambda: self.stored_name() == DEMO_ACCOUNT, 20, "the login to succeed (LastName stored)")
        # "自定义" is open in the sixth place: its stand-in offers the schemes; the login box gave way.
        self.wait_region(HINT, lambda px: px != hint, "the login box to give way to the welcome line")
        self.session.screenshot("login-custom-tab")

        # The first scheme ("英雄技能": Q W E R to the four hero skills) becomes UserTemp on the key tab.
        user_temp = self.program.dir / "KeyAndMouse" / "UserTemp.ini"
        first_scheme = wait_until(lambda: control_centre(self.session, "Button", "英雄技能"), 20,
                                  "the custom page's first scheme button")
        self.click_until(first_scheme, lambda: user_temp.exists() and b"Key1=,81,127," in user_temp.read_bytes(),
                         "UserTemp.ini to be written")
        text = user_temp.read_bytes().decode("gbk")
        for k, (first, second) in enumerate([(81, 127), (87, 128), (69, 129), (82, 130)], start=1):
            self.assertIn(f"Key{k}=,{first},{second},\r\n", text)
        self.wait_region(PAGE_AREA, lambda px: px != key_tab_empty, "the key tab to show the scheme")
        self.session.screenshot("login-user-temp-on-key-tab")
        # The scheme is live: Q in the game clicks the first hero skill.
        self.game = start_game_in_play(self.session)
        wait_until_remapped(self.game, "q", lambda e: e.matches("mouse", "lup", tagged="1"),
                            lambda e: e.matches("key", "down", vk="81"), "Q to play the online scheme's Ski_1")

        # Log-out brings the login box back.
        self.click_until(LOGOUT_LINK, lambda: self.region(HINT) == hint, "the login box to come back")
        self.session.screenshot("login-logged-out")

        # Neither the password nor the access code is in any file of the prefix or the program's folder.
        self.game.quit()
        self.game = None
        self.program.exit_from_tray()
        codes = [c for c in (self.work / "codes.txt").read_text().split() if c]
        self.assertEqual(len(codes), 1, "one successful login, one access code")
        export = self.session.new_dir("registry") / "hkcu.reg"
        self.session.run_exe_wait("reg", ["export", "HKCU", linux_to_wine_path(export), "/y"], timeout=60,
                                  name="reg-export")
        self.assertTrue(export.exists(), "reg export wrote nothing")
        secrets = [DEMO_PASSWORD, WRONG_PASSWORD, codes[0]]
        found = self.files_holding(secrets, [self.session.prefix, self.program.dir, export.parent])
        self.assertEqual(found, [], "secrets written to files")

    def files_holding(self, secrets: list, roots: list) -> list:
        needles = []
        for s in secrets:
            needles += [s.encode("utf-8"), s.encode("utf-16-le")]
        found = []
        for root in roots:
            for path in Path(root).rglob("*"):
                try:
                    if not path.is_file() or path.is_symlink():
                        continue
                    data = path.read_bytes()
                except OSError:
                    continue
                found += [f"{path}: {n!r}" for n in needles if n in data]
        return found

    def test_login_to_a_service_that_never_answers_times_out_and_the_window_stays_responsive(self):
        self.start("--silent")
        self.program.click_main(tab_point(1))
        settings_page = settled_screen_region(self.session, PAGE_AREA, "the settings page to settle")
        self.submit(DEMO_PASSWORD)
        sent_at = time.monotonic()
        # While the request waits, the window answers: the key tab opens.
        self.program.click_main(tab_point(2))
        self.wait_region(PAGE_AREA, lambda px: px != settings_page, "the key tab to open while the login waits", 10)
        self.assertLess(time.monotonic() - sent_at, 25, "the window answered only after the time-out")
        # After the transfer's time-out the boxes are enabled again: a second click sends again.
        self.submit(DEMO_PASSWORD)
        self.assertGreaterEqual(time.monotonic() - sent_at, 25, "the first request ended before its time-out")
        self.session.screenshot("login-silent-second-request")
        self.assertEqual(self.stored_name(), "")


if __name__ == "__main__":
    unittest.main()
