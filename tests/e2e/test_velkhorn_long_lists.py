"""velkhorn.exe under Wine against a stand-in web service that offers a catalogue of a thousand maps: the map
list shows it promptly and the window stays answering (a list filled row by row once kept the window busy
for minutes, and the desktop's mouse with it)."""

from __future__ import annotations

import json
import time

from harness import linux_to_wine_path
from velkhorn import PRODUCT_KEY, ServiceTestCase, screen_region, tab_point, wait_screen_region
from webservice import WebService, service_data

CATALOGUE = (63, 197, 400, 310)   # SettingList(6), window-client place on the map page
FIRST_ROW = (63 + 120, 197 + 7)   # inside the catalogue's first row, right of its tick box
MAPS = 1000
CATEGORIES = ("对抗", "防守", "角色", "TD塔", "其他")


def distinct(pixels: bytes) -> int:
    return len({pixels[i:i + 3] for i in range(0, len(pixels), 3)})


class VelkhornLongListTest(ServiceTestCase):
    def setUp(self):
        super().setUp()
        self.data = self.work / "data"
        service_data.ensure(self.data)
        self.game_dir = self.new_game_folder()

    def offer_catalogue(self, count: int) -> None:
        """The service's catalogue becomes `count` maps of every category, names of every length; the last
        line stays the ".rar" one the program waits for."""
        service_file = self.data / "service.json"
        service = json.loads(service_file.read_text(encoding="utf-8"))
        last = service["maps"][-1]
        maps = [{"category": CATEGORIES[i % 5], "name": f"地图{i} DotA Allstars 中文AI版" + "v" * (i % 23),
                 "note": f"说明{i}", "file": f"m{i}.w3x"} for i in range(count - 1)]
        service["maps"] = maps + [last]
        service_file.write_text(json.dumps(service, ensure_ascii=False), encoding="utf-8")

    def test_hostile_service_catalogue_of_1000_maps_is_listed_promptly(self):
        self.offer_catalogue(MAPS)
        done = self.session.run_exe_wait("reg", ["add", PRODUCT_KEY, "/v", "War3Path", "/d",
                                                 linux_to_wine_path(self.game_dir), "/f"], timeout=60, name="reg-add")
        self.assertEqual(done.returncode, 0, "the game directory could not be set")
        self.service = WebService(self.work, self.data).start()
        self.program.start_and_wait("--service", self.service.base)
        # The list is filled when the catalogue arrives; the tab click is answered once the window is free.
        self.service.wait_log(lambda lines: any(line.startswith("GET /war3/longdate/maps.asp 200") for line in lines),
                              "the catalogue request", timeout=60)
        served = time.monotonic()
        before = screen_region(self.session, CATALOGUE)  # the settings page, shown at start
        self.program.click_main(tab_point(5))
        first = wait_screen_region(self.session, CATALOGUE, lambda px: px != before and distinct(px) > 2,
                                   f"the {MAPS}-map catalogue to be listed on the map tab", timeout=60,
                                   shot="long-list-not-shown")
        shown = time.monotonic() - served
        print(f"\n  {MAPS} catalogue lines served -> listed on the map tab: {shown:.2f} s", flush=True)
        self.session.screenshot("long-list-shown")

        # The window answers at once: the list goes to its last row and back to its first.
        self.program.click_main(FIRST_ROW)
        start = time.monotonic()
        self.session.key("End")
        end = wait_screen_region(self.session, CATALOGUE, lambda px: px != first, "the list to show its last rows",
                                 timeout=30, shot="long-list-end-not-shown")
        moved = time.monotonic() - start
        print(f"  End in the {MAPS}-row list -> last rows shown: {moved:.2f} s", flush=True)
        self.session.screenshot("long-list-end")
        self.session.key("Home")
        wait_screen_region(self.session, CATALOGUE, lambda px: px != end, "the list to show its first rows again",
                           timeout=30, shot="long-list-home-not-shown")
        self.assertLess(shown, 30, "the catalogue took longer than half a minute to show")
