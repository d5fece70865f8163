// The debug log: what reaches the file and the debugger, the size cap and the one previous file, and
// reports from hooks that are only noted until the loop writes them.
#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/debug_log.h"
#include "platform/sim/sim_platform.h"
#include "settings_temp_dir.h"

namespace velkhorn::platform {
namespace {

using settings::testing::TempDir;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return lines;
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::vector<std::string> g_debugger;
void CollectDebugger(std::string_view line) noexcept { g_debugger.emplace_back(line); }

// Installs a log for one test and takes it down again, so that no other test writes into it.
struct Installed {
  Installed(DebugLog& log, EventLoop* loop) { InstallDebugLog(&log, loop); }
  ~Installed() { InstallDebugLog(nullptr, nullptr); }
};

TEST(DebugLog, AReportIsOneStampedLineInTheFileAndAtTheDebugger) {
  TempDir dir;
  g_debugger.clear();
  DebugLog log(dir.path() / "Velkhorn" / "debug.log", DebugLog::kDefaultCapBytes, &CollectDebugger);
  log.Report("timer tick", "St13runtime_error");
  log.Report("posted task", "out of memory (std::bad_alloc)");
  const auto lines = Lines(dir.Read("Velkhorn/debug.log"));
  ASSERT_EQ(lines.size(), 2u) << "the folder is made on the first report";
  EXPECT_TRUE(EndsWith(lines[0], "Z timer tick: St13runtime_error")) << lines[0];
  EXPECT_TRUE(EndsWith(lines[1], "Z posted task: out of memory (std::bad_alloc)")) << lines[1];
  EXPECT_EQ(lines[0].size(), std::string("2026-12-16 14:05:09.123Z timer tick: St13runtime_error").size());
  EXPECT_EQ(g_debugger, lines);
}

TEST(DebugLog, AFullFileBecomesThePreviousOneAndOnlyOneIsKept) {
  TempDir dir;
  const auto file = dir.path() / "debug.log";
  // Each line is 24 (stamp) + 1 + "where: " (7) + 4 + 1 = 37 bytes: three fit a 120-byte cap, four do not.
  DebugLog log(file, 120);
  struct Case {
    int reports;
    std::vector<std::string> current;   // the "what" of each line, in order
    std::vector<std::string> previous;  // empty: no previous file
  };
  const Case cases[] = {
      {3, {"r001", "r002", "r003"}, {}},
      {4, {"r004"}, {"r001", "r002", "r003"}},
      {7, {"r007"}, {"r004", "r005", "r006"}},
  };
  int made = 0;
  for (const Case& c : cases) {
    while (made < c.reports) {
      char what[8];
      std::snprintf(what, sizeof(what), "r%03d", ++made);
      log.Report("where", what);
    }
    std::vector<std::string> current, previous;
    for (const auto& line : Lines(dir.Read("debug.log"))) current.push_back(line.substr(line.size() - 4));
    if (std::filesystem::exists(log.previousFile())) {
      for (const auto& line : Lines(dir.Read("debug.log.1"))) previous.push_back(line.substr(line.size() - 4));
    }
    EXPECT_EQ(current, c.current) << "after " << c.reports << " reports";
    EXPECT_EQ(previous, c.previous) << "after " << c.reports << " reports";
    EXPECT_LE(std::filesystem::file_size(file), 120u);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "debug.log.2"));
  }
}

TEST(DebugLog, ALineLongerThanTheCapIsCutToIt) {
  TempDir dir;
  DebugLog log(dir.path() / "debug.log", 40);
  log.Report("a place with a long description", "and a long kind of failure");
  const std::string text = dir.Read("debug.log");
  EXPECT_EQ(text.size(), 40u);
  EXPECT_EQ(text.back(), '\n');
}

TEST(DebugLog, HookReportsWaitInTheBufferUntilFlushedAndTheOverflowIsCounted) {
  TempDir dir;
  DebugLog log(dir.path() / "debug.log");
  log.RecordFromHook("keyboard hook", "first");
  log.RecordFromHook("mouse hook", "second");
  EXPECT_FALSE(std::filesystem::exists(log.file())) << "a hook never touches the file";
  EXPECT_TRUE(log.HasHookRecords());
  for (std::size_t i = 2; i < DebugLog::kHookSlots + 5; ++i) log.RecordFromHook("mouse hook", "more");
  log.Flush();
  EXPECT_FALSE(log.HasHookRecords());
  const auto lines = Lines(dir.Read("debug.log"));
  ASSERT_EQ(lines.size(), DebugLog::kHookSlots + 1);
  EXPECT_TRUE(EndsWith(lines[0], "Z [hook] keyboard hook: first")) << lines[0];
  EXPECT_TRUE(EndsWith(lines[1], "Z [hook] mouse hook: second")) << lines[1];
  EXPECT_TRUE(EndsWith(lines.back(), "Z [hook] hook: 5 more reports did not fit the hook buffer")) << lines.back();
  log.Flush();
  EXPECT_EQ(Lines(dir.Read("debug.log")).size(), lines.size()) << "a second flush writes nothing again";
}

TEST(DebugLog, AReportFromTheLoopWritesTheWaitingHookReportsFirst) {
  TempDir dir;
  DebugLog log(dir.path() / "debug.log");
  log.RecordFromHook("keyboard hook", "noted");
  log.Report("timer tick", "now");
  const auto lines = Lines(dir.Read("debug.log"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(EndsWith(lines[0], "[hook] keyboard hook: noted"));
  EXPECT_TRUE(EndsWith(lines[1], "timer tick: now"));
}

TEST(DebugLog, TheInstalledLogGetsAHookReportWrittenByTheLoop) {
  TempDir dir;
  sim::SimPlatform sim;
  DebugLog log(dir.path() / "debug.log");
  Installed installed(log, &sim.loop);
  try {
    throw std::runtime_error("the chat line 你好 must not be logged");
  } catch (...) {
    ReportCurrentExceptionFromHook("keyboard hook");
  }
  try {
    throw 42;
  } catch (...) {
    ReportCurrentExceptionFromHook("mouse hook");
  }
  EXPECT_FALSE(std::filesystem::exists(log.file()));
  sim.Advance(0);
  const std::string text = dir.Read("debug.log");
  const auto lines = Lines(text);
  ASSERT_EQ(lines.size(), 2u) << text;
  EXPECT_NE(lines[0].find("[hook] keyboard hook: "), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("runtime_error"), std::string::npos) << lines[0];
  EXPECT_TRUE(EndsWith(lines[1], "[hook] mouse hook: exception of a non-standard type")) << lines[1];
  EXPECT_EQ(text.find("chat line"), std::string::npos) << "an exception's message is never written";
}

TEST(DebugLog, TheGuardStopsAnExceptionReportsItAndGivesTheFallback) {
  TempDir dir;
  DebugLog log(dir.path() / "debug.log");
  Installed installed(log, nullptr);
  int ran = 0;
  const long result = Guarded("form window procedure", [&]() -> long {
    ++ran;
    throw std::bad_alloc();
  }, -7L);
  EXPECT_EQ(result, -7L);
  Guarded("posted task", [&] { ++ran; });
  EXPECT_EQ(Guarded("timer tick", [] { return 5; }), 5);
  EXPECT_EQ(ran, 2);
  const auto lines = Lines(dir.Read("debug.log"));
  ASSERT_EQ(lines.size(), 1u) << "only the failure is reported";
  EXPECT_TRUE(EndsWith(lines[0], "form window procedure: out of memory (std::bad_alloc)")) << lines[0];
}

TEST(DebugLog, AfterTheLogIsTakenDownReportsGoNowhere) {
  TempDir dir;
  sim::SimPlatform sim;
  DebugLog log(dir.path() / "debug.log");
  { Installed installed(log, &sim.loop); }
  ReportFailure("timer tick", "nothing");
  ReportFailureFromHook("keyboard hook", "nothing");
  try {
    throw std::logic_error("x");
  } catch (...) {
    ReportCurrentException("posted task");
  }
  sim.Advance(0);
  EXPECT_FALSE(log.HasHookRecords());
  EXPECT_FALSE(std::filesystem::exists(log.file()));
}

}  // namespace
}  // namespace velkhorn::platform
