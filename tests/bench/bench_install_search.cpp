// Speed of the installation search's disk walk over a generated tree of 200 000 files in 2 100 folders.
//
// Baselines measured in the same run over the same tree: `find` (a separate process, its output thrown
// away) and a bare std::filesystem::recursive_directory_iterator. The walk is the whole search as the
// settings page runs it: the registry look-up, the roots, the progress line per folder, the game-file test
// per file and the event pumps. The file cache is warm for all three (each runs repeatedly). Wall-clock
// time is compared, since find's work happens in another process. The ratios are printed at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "platform/sim/sim_platform.h"
#include "settings/install_search.h"

namespace fs = std::filesystem;
using namespace velkhorn;

namespace {

constexpr int kTop = 100;
constexpr int kSub = 20;
constexpr int kFiles = 100;  // per leaf folder: 100 * 20 * 100 = 200 000 files

fs::path TreeRoot() { return fs::temp_directory_path() / ("velkhorn-bench-search-" + std::to_string(getpid())); }

void MakeTree(const fs::path& root) {
  fs::remove_all(root);
  for (int t = 0; t < kTop; ++t) {
    for (int s = 0; s < kSub; ++s) {
      const fs::path folder = root / ("Folder" + std::to_string(t)) / ("Sub" + std::to_string(s));
      fs::create_directories(folder);
      for (int f = 0; f < kFiles; ++f) {
        const std::string file = (folder / ("file" + std::to_string(f) + ".dat")).string();
        const int fd = ::open(file.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        if (fd >= 0) ::close(fd);
      }
    }
  }
}

void BM_Find(benchmark::State& state) {
  const std::string command = "find '" + TreeRoot().string() + "' > /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("find failed");
  }
  state.SetItemsProcessed(state.iterations() * kTop * kSub * kFiles);
}

void BM_RecursiveIterator(benchmark::State& state) {
  const fs::path root = TreeRoot();
  for (auto _ : state) {
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) files += entry.is_directory() ? 0 : 1;
    benchmark::DoNotOptimize(files);
    if (files != static_cast<std::size_t>(kTop * kSub * kFiles)) state.SkipWithError("wrong file count");
  }
  state.SetItemsProcessed(state.iterations() * kTop * kSub * kFiles);
}

void BM_InstallSearchWalk(benchmark::State& state) {
  platform::sim::SimPlatform sim;
  sim.fixedDrives = {platform::FixedDrive{'D', TreeRoot().string()}};
  settings::SettingsStore store(sim.registry, "C:\\Velkhorn\\velkhorn.exe");
  ui::Window window("Form2");
  auto& button = window.Add<ui::Button>("DefaultSet(1)");
  auto& box = window.Add<ui::TextBox>("Setting(1)");
  settings::MessageStrip strip(window.Add<ui::Label>("Label18"));
  button.SetText("存");
  std::uint64_t files = 0;
  std::uint64_t pumps = 0;
  for (auto _ : state) {
    settings::InstallSearch::Page page;
    page.button = &button;
    page.directory = &box;
    page.strip = &strip;
    settings::InstallSearch search(sim.platform(), store, std::move(page), "C:\\Windows\\system32");
    search.SearchInstallation();
    files = search.filesSeen();
    pumps = search.pumps();
    sim.messages.clear();
    if (files != static_cast<std::uint64_t>(kTop * kSub * kFiles)) state.SkipWithError("wrong file count");
  }
  state.counters["pumps"] = static_cast<double>(pumps);
  state.SetItemsProcessed(state.iterations() * kTop * kSub * kFiles);
}

BENCHMARK(BM_Find)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_RecursiveIterator)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_InstallSearchWalk)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

class RatioReporter final : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        milliseconds[run.benchmark_name()] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> milliseconds;
};

double Find(const std::map<std::string, double>& times, const std::string& prefix) {
  for (const auto& [name, ms] : times) {
    if (name.rfind(prefix, 0) == 0) return ms;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const fs::path root = TreeRoot();
  std::printf("Generating %d files in %d folders under %s ...\n", kTop * kSub * kFiles, kTop * (kSub + 1),
              root.string().c_str());
  MakeTree(root);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  fs::remove_all(root);

  const double find = Find(reporter.milliseconds, "BM_Find");
  const double iterator = Find(reporter.milliseconds, "BM_RecursiveIterator");
  const double walk = Find(reporter.milliseconds, "BM_InstallSearchWalk");
  if (find <= 0 || walk <= 0) return 0;
  std::printf("\nDisk walk over %d files (warm cache, wall clock):\n", kTop * kSub * kFiles);
  std::printf("  find                          %8.1f ms\n", find);
  if (iterator > 0) std::printf("  recursive_directory_iterator  %8.1f ms  %5.2fx find\n", iterator, iterator / find);
  std::printf("  installation search walk      %8.1f ms  %5.2fx find\n", walk, walk / find);
  return 0;
}
