// How long the real list view takes to show long lists, under Windows or Wine: a map catalogue of 1,000
// and 20,000 lines (each name fitted to the list's width in the list's font, as the map page does, then
// all rows given to the list at once; and a thousand of them added one at a time) and a replay folder of
// 5,000 files listed by the replay tab. Each figure is the time from the first step until the list has
// painted; for the catalogue also the part spent fitting the names. Usage: bench_lists.exe [ROUNDS]
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/forms.h"
#include "online/maps.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/win32_ui.h"
#include "replay/replay_tab.h"
#include "base/text.h"

namespace {

namespace fs = std::filesystem;
using namespace velkhorn;
using Clock = std::chrono::steady_clock;

// A catalogue as the program reads the service's reply back, each line after a "$": names of every
// length, some longer than the list is wide.
std::string CatalogueText(int count) {
  static const char* const kCategories[] = {"对抗", "防守", "角色", "TD塔", "其他"};
  std::string text;
  for (int i = 0; i < count; ++i) {
    std::string name = "地图" + std::to_string(i) + " DotA Allstars 中文AI版";
    name.append(static_cast<std::size_t>(i % 23), 'v');
    text += "$" + std::string(kCategories[i % 5]) + "|" + name + "|说明" + std::to_string(i) + "|http://svc.test/maps/m" +
            std::to_string(i) + ".w3x";
  }
  return text;
}

struct Bench {
  platform::win32::Win32Platform platform{GetModuleHandleW(nullptr)};
  ui::Window window{"BenchForm"};
  ui::ListBox& catalogue = window.Add<ui::ListBox>("Catalogue");
  ui::ListBox& folders = window.Add<ui::ListBox>("Folders");
  ui::ListBox& replays = window.Add<ui::ListBox>("Replays");

  Bench() {
    window.SetCaption("Velkhorn list benchmark");
    window.SetSize(680, 550);
    // The map page's catalogue list and the replay tab's two lists, in their places of the main window.
    catalogue.checkable = true;
    catalogue.SetBounds(app::Form2::PageRect(6, 28, 400, 310));
    catalogue.SetColours({}, ui::kPageColour);
    folders.SetBounds(app::Form2::PageRect(420, 6, 190, 120));
    replays.SetBounds(app::Form2::PageRect(420, 130, 190, 200));
    platform.uiHost().Realize(window);
    window.Show();
    Settle();
  }
  HWND Hwnd(const ui::Control& control) { return platform.uiHost().ControlWindow(window, control); }
  // Paints what is pending and handles the window's events, as the program's loop would next.
  void Settle() {
    for (HWND hwnd : {Hwnd(catalogue), Hwnd(folders), Hwnd(replays)}) UpdateWindow(hwnd);
    platform.loop().PumpPending();
  }

  std::vector<std::string> FittedRows(const std::vector<online::CatalogueLine>& lines) {
    auto& host = platform.uiHost();
    const ui::Font font = catalogue.font();
    const auto width = [&host, &font](std::string_view text) { return host.TextWidthTwips(font, text); };
    std::vector<std::string> rows;
    rows.reserve(lines.size());
    for (const online::CatalogueLine& line : lines) rows.push_back(online::CatalogueEntry(line, online::FitName(line.name, width)));
    return rows;
  }

  // The whole time, and in `fitting` the part spent fitting the names to the list's width.
  double CatalogueAtOnce(const std::vector<online::CatalogueLine>& lines, double& fitting) {
    catalogue.Clear();
    Settle();
    const auto start = Clock::now();
    std::vector<std::string> rows = FittedRows(lines);
    fitting = Seconds(start);
    catalogue.SetItems(std::move(rows));
    Settle();
    return Seconds(start);
  }

  double CatalogueRowByRow(const std::vector<online::CatalogueLine>& lines) {
    catalogue.Clear();
    Settle();
    const auto start = Clock::now();
    for (std::string& row : FittedRows(lines)) catalogue.AddItem(std::move(row));
    Settle();
    return Seconds(start);
  }

  double ReplayFolder(const fs::path& folder) {
    replays.Clear();
    Settle();
    auto& p = platform;
    replay::ReplayTab::Links links;
    links.settingDirectory = [] { return std::string(); };
    links.gameDirectory = [] { return std::string(); };
    replay::ReplayTab tab(folders, replays, p.dialogs(), p.loop(), p.processes(), links);
    const auto start = Clock::now();
    tab.SetFolder(folder);
    Settle();
    return Seconds(start);
  }

  static double Seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
  }
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void Report(const char* what, int rows, const std::vector<double>& seconds, int shown) {
  std::printf("%-42s %6d rows  median %8.3f s  best %8.3f s  (%d rounds; list holds %d)\n", what, rows, Median(seconds),
              *std::min_element(seconds.begin(), seconds.end()), static_cast<int>(seconds.size()), shown);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  Bench bench;

  for (int count : {1000, 20000}) {
    const std::string text = CatalogueText(count);
    // Read once, when the reply arrives; the list is built from the records every time a filter changes.
    std::vector<double> reading;
    std::vector<online::CatalogueLine> lines;
    for (int r = 0; r < rounds; ++r) {
      const auto start = Clock::now();
      lines = online::ParseCatalogue(text);
      reading.push_back(Bench::Seconds(start));
    }
    Report("catalogue reply read into its records", count, reading, static_cast<int>(lines.size()));
    std::vector<double> atOnce, fitting;
    for (int r = 0; r < rounds; ++r) {
      double fit = 0;
      atOnce.push_back(bench.CatalogueAtOnce(lines, fit));
      fitting.push_back(fit);
    }
    Report("catalogue, all rows at once", count, atOnce, bench.catalogue.count());
    Report("  of which fitting the names", count, fitting, bench.catalogue.count());
  }
  // Rows added one at a time, as a short list is filled: each is drawn as it comes, so only a thousand.
  {
    const std::vector<online::CatalogueLine> lines = online::ParseCatalogue(CatalogueText(1000));
    std::vector<double> oneByOne;
    for (int r = 0; r < rounds; ++r) oneByOne.push_back(bench.CatalogueRowByRow(lines));
    Report("catalogue, one row at a time", 1000, oneByOne, bench.catalogue.count());
  }

  const fs::path folder = fs::temp_directory_path() / "velkhorn-bench-replays";
  fs::remove_all(folder);
  fs::create_directories(folder);
  constexpr int kReplays = 5000;
  for (int i = 0; i < kReplays; ++i) {
    std::ofstream(folder / base::PathFromUtf8("录像" + std::to_string(i) + ".w3g")) << "x";
  }
  std::vector<double> listed;
  for (int r = 0; r < rounds; ++r) listed.push_back(bench.ReplayFolder(folder));
  Report("replay folder listed by the replay tab", kReplays, listed, bench.replays.count());
  fs::remove_all(folder);
  return 0;
}
