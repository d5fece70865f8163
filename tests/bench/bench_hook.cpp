// The keyboard hook's decision for one key event, with a key scheme of 20 entries, against a hook that
// passes everything (the cost of the call alone). Printed at the end: each case as a ratio to that
// baseline, and its time per event against the budget of 1 µs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "../unit/input_quiet_loop.h"
#include "input/key_engine.h"
#include "ui/controls.h"

namespace velkhorn::input::testing {
namespace {

using platform::HookResult;
using platform::KeyEvent;

struct PassAll final : platform::KeyboardHookSink {
  HookResult OnKeyboardEvent(const KeyEvent& e) noexcept override {
    return e.vkCode == 0xFFFF ? HookResult::Swallow : HookResult::Pass;
  }
};

// A running game with a 20-entry scheme: triggers A ... S and, last, the forbid entry on T.
struct Setup {
  platform::sim::SimPlatform sim;
  QuietPostLoop loop{sim};
  GameSession session;
  AllOn switches;
  Lists lists;
  KeyEngine engine{EngineDevices(sim.input, sim.desktop, sim.clipboard, sim.processes, loop), session, {lists.keys, lists.chat, switches}, lists};

  Setup() {
    session.GameOn = 1;
    session.War3SoftRun = "Warcraft III";
    std::vector<std::string> entries;
    for (char t = 'A'; t <= 'S'; ++t) entries.push_back(std::string(1, t) + "    ＝Ski_1＋20ms ＋MousL＋Num_1＋Num_2");
    entries.push_back("T    ＝禁止");
    lists.keys.Update(entries);
  }
};

KeyEvent Event(std::uint32_t vk, bool release) {
  KeyEvent e;
  e.vkCode = vk;
  e.flags = release ? platform::kKeyFlagUp : 0;
  return e;
}

// The measured loop: one key decision per iteration, through a real indirect call as the platform makes it.
void Decide(benchmark::State& state, platform::KeyboardHookSink* sink, const KeyEvent& e) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(sink);
    benchmark::DoNotOptimize(sink->OnKeyboardEvent(e));
  }
}

void BM_Baseline_PassingHook(benchmark::State& state) {
  PassAll pass;
  platform::KeyboardHookSink* sink = &pass;
  const KeyEvent e = Event('Z', false);
  Decide(state, sink, e);
}

// A key without an entry: looked up in the active scheme, and the key passes.
void BM_Press_NoEntry(benchmark::State& state) {
  Setup s;
  platform::KeyboardHookSink* sink = &s.engine;
  const KeyEvent e = Event('Z', false);
  Decide(state, sink, e);
}

// The release of the last entry's trigger: found in the active scheme, and the key is swallowed.
void BM_Release_LastEntry(benchmark::State& state) {
  Setup s;
  platform::KeyboardHookSink* sink = &s.engine;
  const KeyEvent e = Event('T', true);
  Decide(state, sink, e);
}

// The press of the last entry's trigger: found, swallowed and its operations queued. The queue is
// emptied every 16 events with the clock stopped.
void BM_Press_LastEntryQueued(benchmark::State& state) {
  Setup s;
  platform::KeyboardHookSink* sink = &s.engine;
  const KeyEvent e = Event('T', false);
  int n = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(sink);
    benchmark::DoNotOptimize(sink->OnKeyboardEvent(e));
    if (++n == 16) {
      state.PauseTiming();
      s.loop.PumpPending();
      n = 0;
      state.ResumeTiming();
    }
  }
}

// A hotkey outside the scheme search: the Windows key, blocked.
void BM_Press_WindowsKey(benchmark::State& state) {
  Setup s;
  platform::KeyboardHookSink* sink = &s.engine;
  const KeyEvent e = Event(91, false);
  Decide(state, sink, e);
}

BENCHMARK(BM_Baseline_PassingHook);
BENCHMARK(BM_Press_NoEntry);
BENCHMARK(BM_Release_LastEntry);
BENCHMARK(BM_Press_LastEntryQueued);
BENCHMARK(BM_Press_WindowsKey);

class RatioReporter final : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        nanoseconds[run.benchmark_name()] = run.GetAdjustedCPUTime() * TimeUnitFactor(run.time_unit);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  static double TimeUnitFactor(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kNanosecond: return 1;
      case benchmark::kMicrosecond: return 1e3;
      case benchmark::kMillisecond: return 1e6;
      case benchmark::kSecond: return 1e9;
    }
    return 1;
  }
  std::map<std::string, double> nanoseconds;
};

}  // namespace
}  // namespace velkhorn::input::testing

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  velkhorn::input::testing::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const auto& ns = reporter.nanoseconds;
  auto base = ns.find("BM_Baseline_PassingHook");
  if (base == ns.end() || base->second <= 0) return 0;
  std::printf("\nKeyboard hook decision, 20-entry scheme (budget 1000 ns per event):\n");
  for (const auto& [name, time] : ns) {
    if (name == base->first) continue;
    std::printf("  %-28s %8.1f ns  %6.1fx baseline  %s\n", name.c_str(), time, time / base->second,
                time < 1000.0 ? "within budget" : "OVER BUDGET");
  }
  return 0;
}
