"""The harness's reading of the stand-in's log lines (no Wine needed)."""

import unittest

from harness import parse_line, parse_log


class ParseLineTest(unittest.TestCase):
    CASES = [
        ("key down vk=81 scan=16 ext=0 repeat=0 sys=0 ctrl=0 alt=0 shift=0 tagged=1 extra=0x564B484E t=12",
         "key", "down", {"vk": "81", "tagged": "1", "extra": "0x564B484E", "t": "12"}),
        ("chat send t=40 text=gg　wp  with  spaces= and = signs",
         "chat", "send", {"t": "40", "text": "gg　wp  with  spaces= and = signs"}),
        ("chat send t=41 text=", "chat", "send", {"t": "41", "text": ""}),
        ("option loadfile t=5 path=C:\\Replays\\第一局 final.w3g",
         "option", "loadfile", {"path": "C:\\Replays\\第一局 final.w3g"}),
        ("run window hwnd=0x10056 client=800x600 origin=4,42 window=0,0,808,646 t=70",
         "run", "window", {"client": "800x600", "origin": "4,42"}),
        ("bracket down which=[ vk=219 t=9", "bracket", "down", {"which": "[", "vk": "219"}),
        ("game end removed=1 copied=0 t=99 replay=", "game", "end", {"removed": "1", "copied": "0", "replay": ""}),
        ("focus in t=3", "focus", "in", {"t": "3"}),
    ]

    def test_lines(self):
        for line, kind, action, fields in self.CASES:
            with self.subTest(line=line):
                event = parse_line(line)
                self.assertEqual((event.kind, event.action), (kind, action))
                for name, value in fields.items():
                    self.assertEqual(event.fields.get(name), value, f"field {name}")

    def test_matches_and_int(self):
        event = parse_line("mouse ldown x=10 y=20 gx=13 gy=25 tagged=0 extra=0x00000000 t=5")
        self.assertTrue(event.matches("mouse", "ldown", x=10, gy=25))
        self.assertFalse(event.matches("mouse", "ldown", x=11))
        self.assertFalse(event.matches("mouse", "lup"))
        self.assertEqual(event.int("extra"), 0)
        self.assertEqual(event.int("gx"), 13)

    def test_unfinished_last_line_is_left_out(self):
        events = parse_log("focus in t=1\n\nkey down vk=81 t=2\nchat send t=3 text=hal")
        self.assertEqual([(e.kind, e.action, e.index) for e in events], [("focus", "in", 0), ("key", "down", 1)])


if __name__ == "__main__":
    unittest.main()
