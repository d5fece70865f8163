#pragma once
// Reports of failures the program otherwise keeps to itself: an exception stopped in a window procedure,
// a timer tick, a posted task, a tray callback or a hook. A report names what failed and where, never
// the data being worked on (no password, access code or chat line): callers pass fixed descriptions,
// and an exception is described by its type alone, never by its message.
//
// Reports are appended to a file, capped in size and rotated with one previous file kept, and copied to
// the debugger. A hook must never wait on a file: from a hook a report is only noted in a fixed buffer,
// without allocating, and the loop writes it out afterwards.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <type_traits>
#include <utility>

namespace velkhorn::platform {

class EventLoop;

class DebugLog {
 public:
  // Receives every line as it is written (the debugger's output on Windows).
  using DebuggerOutput = void (*)(std::string_view line) noexcept;

  static constexpr std::uintmax_t kDefaultCapBytes = 256 * 1024;
  static constexpr std::size_t kHookSlots = 16;

  // An empty file path keeps the file out: only the debugger output gets the lines.
  explicit DebugLog(std::filesystem::path file, std::uintmax_t capBytes = kDefaultCapBytes,
                    DebuggerOutput debugger = nullptr);
  DebugLog(const DebugLog&) = delete;
  DebugLog& operator=(const DebugLog&) = delete;

  // Writes one line now. From the loop only.
  void Report(std::string_view where, std::string_view what) noexcept;
  // Notes a report made inside a hook; both texts must be static (string literals). Nothing is
  // allocated and no file is touched; the next Flush writes it. When the buffer is full the report is
  // only counted.
  void RecordFromHook(const char* where, const char* what) noexcept;
  // Writes the hook reports noted so far, oldest first, and how many did not fit. From the loop only.
  void Flush() noexcept;
  bool HasHookRecords() const noexcept { return hookCount_ > 0 || hookDropped_ > 0; }

  const std::filesystem::path& file() const { return file_; }
  // The file the previous content moves to when the current one is full.
  std::filesystem::path previousFile() const;

 private:
  struct HookRecord {
    std::chrono::system_clock::time_point when{};
    const char* where = nullptr;
    const char* what = nullptr;
  };
  void WriteLine(std::chrono::system_clock::time_point when, std::string_view where, std::string_view what,
                 bool fromHook) noexcept;

  std::filesystem::path file_;
  std::uintmax_t capBytes_;
  DebuggerOutput debugger_;
  // The hook runs on the loop's own thread, between messages, so the buffer needs no lock; a hook can
  // never interrupt Flush, which does not dispatch messages.
  std::array<HookRecord, kHookSlots> hookRecords_{};
  std::size_t hookCount_ = 0;
  std::size_t hookDropped_ = 0;
};

// The program's one log. The entry point installs it with the loop that writes out hook reports; until
// then, and in tests that install none, reports go nowhere.
void InstallDebugLog(DebugLog* log, EventLoop* loop) noexcept;
void ReportFailure(std::string_view where, std::string_view what) noexcept;
// From inside a hook: notes the report and posts its writing to the loop.
void ReportFailureFromHook(const char* where, const char* what) noexcept;

// Inside a catch block only: the handled exception's kind as a fixed text (its type's name for a
// standard exception), without allocating.
const char* CurrentExceptionKind() noexcept;
// Inside a catch block: ReportFailure / ReportFailureFromHook with the handled exception's kind.
void ReportCurrentException(std::string_view where) noexcept;
void ReportCurrentExceptionFromHook(const char* where) noexcept;

// The one guard of everything the system calls back into from the loop (window procedures, timer ticks,
// posted tasks, tray and page callbacks): an exception stops here, is reported with `where`, and the
// fallback is returned. What the user sees does not change: a failure showed nothing before and shows
// nothing now.
template <typename Fn, typename R = std::invoke_result_t<Fn&>>
R Guarded(std::string_view where, Fn&& fn, R fallback = R()) noexcept
  requires(!std::is_void_v<R>)
{
  try {
    return fn();
  } catch (...) {
    ReportCurrentException(where);
    return fallback;
  }
}

template <typename Fn>
void Guarded(std::string_view where, Fn&& fn) noexcept
  requires std::is_void_v<std::invoke_result_t<Fn&>>
{
  try {
    fn();
  } catch (...) {
    ReportCurrentException(where);
  }
}

}  // namespace velkhorn::platform
