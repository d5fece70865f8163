"""The key and chat pages of velkhorn.exe under Wine, worked with the mouse and keyboard as a user does:
a key scheme and a chat scheme are made, captured, saved and loaded through the window, and then the
stand-in game receives what they say."""

import unittest

import harness
from harness import wait_until
from velkhorn import (MAIN_TITLE, TAB_CHAT, TAB_KEYS, Velkhorn, end_program_and_game, make_game_active,
                      prepare_fonts, start_game_in_play, wait_popup_menu_at, wait_until_remapped)

# Window-client points of the main window's controls (the page area's top-left is (57, 169); the
# controls' page coordinates are those the editors give them).
PAGE_X, PAGE_Y = 57, 169


def page_point(x, y, w, h):
    """The centre of a control given in page coordinates, as a window-client point."""
    return PAGE_X + x + w // 2, PAGE_Y + y + h // 2


NAME_BOX = page_point(6, 312, 96, 22)     # SettingText(1) and SettingText(10)
CREATE = page_point(106, 312, 50, 22)     # SettingCommand(1) and (10) "新建"
# Rows of the scheme lists: row 0 starts at the list's top; rows are 14 to 18 pixels high.
SCHEME_ROW_1 = (PAGE_X + 6 + 60, PAGE_Y + 4 + 22)
LINE_ROW_0 = (PAGE_X + 162 + 100, PAGE_Y + 4 + 6)
TRIGGER_BOX = page_point(162, 244, 50, 22)                  # SettingText(2)
FIRST_OPERATION_BOX = page_point(226, 244, 50, 22)          # SettingText(3)
CHAT_TEXT_BOX = page_point(222, 244, 386, 22)               # SettingText(12)
ADD = page_point(162, 276, 58, 24)                          # SettingCommand(2) "添加" / (11) "修改"
SAVE = page_point(460, 276, 50, 24)                         # SettingCommand(8) / (17) "保存"


class VelkhornEditorsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = harness.get_session()
        prepare_fonts(cls.session)
        cls.program = Velkhorn(cls.session)
        cls.game = None
        try:
            cls.program.start_and_wait()
            cls.main = cls.session.wait_window(MAIN_TITLE)[0]
            cls.origin = cls.session.window_origin(cls.main)
        except BaseException:
            cls.session.screenshot("editors-setup-failure")
            cls.tearDownClass()
            raise

    @classmethod
    def tearDownClass(cls):
        end_program_and_game(cls.session, cls.program, cls.game)

    # -- acting on the main window ------------------------------------------------------------------

    def screen(self, point):
        return self.origin[0] + point[0], self.origin[1] + point[1]

    def bring_up(self):
        # No window manager under Xvfb: raise the window over the game before clicking into it.
        self.session.xdotool("windowraise", str(self.main))
        self.session.focus(self.main)

    def click(self, point, button=1):
        self.bring_up()
        self.session.click(*self.screen(point), button=button)

    def double_click(self, point):
        self.bring_up()
        x, y = self.screen(point)
        self.session.xdotool("mousemove", str(x), str(y), "click", "--repeat", "2", "--delay", "120", "1")

    def type_name(self, name):
        self.click(NAME_BOX)  # the placeholder goes when the box takes the focus
        self.session.type_text(name)

    def wait_file_text(self, path, text, what):
        def has():
            return path.is_file() and text in path.read_bytes().decode("gbk", errors="replace")
        wait_until(has, 15, what, detail=lambda: path.read_bytes().decode("gbk", errors="replace")
                   if path.is_file() else f"{path} missing")

    def start_game(self):
        """Starts the stand-in's game once; afterwards brings its window over the main window again."""
        if self.game is None:
            type(self).game = start_game_in_play(self.session)
            return
        # Back from the main window: a click activates the game again (a focus request alone does not).
        self.session.xdotool("windowraise", str(self.game.window))
        self.game.click_client(400, 300)
        make_game_active(self.game)

    # -- the tests ----------------------------------------------------------------------------------

    def test_1_a_key_scheme_made_in_the_window_remaps_q_to_the_first_skill(self):
        folder = self.program.dir / "KeyAndMouse"
        self.click(TAB_KEYS)
        self.type_name("e2ekeys")
        self.click(CREATE)
        wait_until((folder / "e2ekeys.ini").is_file, 15, "the new scheme file")
        self.double_click(SCHEME_ROW_1)

        # The trigger: Q pressed in the trigger box. The operation: the menu's first skill entry.
        self.click(TRIGGER_BOX)
        self.session.key("q")
        self.click(FIRST_OPERATION_BOX, button=3)
        wait_popup_menu_at(self.session, *self.screen(FIRST_OPERATION_BOX), "the key menu to open")
        # 清除内容, 禁止该键, 点击鼠标, 左键点击英雄技能 -> its first entry "1技能-第二行第二个".
        self.session.key("Down", "Down", "Down", "Down", "Right", "Return", delay_ms=120)
        self.session.screenshot("editors-key-page-captured")
        self.click(ADD)
        self.click(SAVE)
        self.wait_file_text(folder / "e2ekeys.ini", "Key1=,81,127,", "the saved entry Q = Ski_1")
        # Loaded again from the saved file, as a user picks a scheme.
        self.double_click(SCHEME_ROW_1)
        self.session.screenshot("editors-key-page")

        self.start_game()

        wait_until_remapped(self.game, "q", lambda e: e.matches("mouse", "lup", tagged="1"),
                            lambda e: e.matches("key", "down", vk="81"),
                            "Q to become a click (game seen, keyboard hook installed)")

        self.game.move_client(400, 300)
        after = self.game.cursor()
        self.game.key("q")
        self.game.wait_line("mouse", "lup", after=after, tagged="1")
        downs = self.game.find(lambda e: e.kind == "mouse" and e.action in ("ldown", "ldbl"), after)
        self.assertEqual(len(downs), 1, self.game.log_tail(after))
        self.assertEqual(downs[0].get("tagged"), "1")
        self.assertLessEqual(abs(downs[0].int("gx") - 865), 2, downs[0].line)
        self.assertLessEqual(abs(downs[0].int("gy") - 670), 2, downs[0].line)
        self.assertEqual(self.game.find(lambda e: e.kind == "key" and e.get("vk") == "81", after), [],
                         "the game never sees Q")

    def test_2_a_chat_scheme_made_in_the_window_types_its_line_on_alt_1(self):
        folder = self.program.dir / "Chat"
        self.click(TAB_CHAT)
        self.type_name("e2echat")
        self.click(CREATE)
        wait_until((folder / "e2echat.ini").is_file, 15, "the new chat scheme file")
        self.double_click(SCHEME_ROW_1)
        self.double_click(LINE_ROW_0)
        self.click(CHAT_TEXT_BOX)
        self.session.type_text("gg wp")
        self.click(ADD)
        self.click(SAVE)
        self.wait_file_text(folder / "e2echat.ini", "Chat1=gg wp", "the saved Alt+1 line")
        self.double_click(SCHEME_ROW_1)
        self.session.screenshot("editors-chat-page")

        self.start_game()

        def sent_line():
            after = self.game.cursor()
            self.game.key("alt+1")
            try:
                return self.game.wait_line("chat", "send", after=after, timeout=5)
            except harness.E2EError:
                return None
        sent = []
        wait_until(lambda: sent.append(sent_line()) or sent[-1] is not None, 30, "Alt+1 to send the chat line",
                   interval=0.2, detail=lambda: self.game.log_tail())
        self.assertEqual(sent[-1].get("text"), "gg\u3000wp\u3000")


if __name__ == "__main__":
    unittest.main()
