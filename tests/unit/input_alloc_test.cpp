// The hooks' decisions must not touch the heap: they run inside the system's hook call for every key the
// user presses and every move of the mouse. The global allocation functions are replaced in this file; they count only
// while a test asks them to, so the rest of the test binary is not disturbed.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include <filesystem>

#include "input/key_engine.h"
#include "input/trace.h"
#include "input_quiet_loop.h"
#include "ui/controls.h"

namespace {
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};
}  // namespace

void* operator new(std::size_t size) {
  if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (size == 0) size = 1;
  if (void* p = std::malloc(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace velkhorn::input::testing {
namespace {

using platform::HookResult;
using platform::KeyEvent;

class Counting {
 public:
  Counting() {
    gAllocations = 0;
    gCounting = true;
  }
  ~Counting() { gCounting = false; }
  long count() const { return gAllocations.load(); }
};

TEST(KeyHookAllocations, CounterSeesAnAllocation) {
  long seen = 0;
  {
    Counting counting;
    void* p = ::operator new(16);
    seen = counting.count();
    ::operator delete(p);
  }
  EXPECT_EQ(seen, 1);
}

// A running game, every switch on, a full key scheme (the last entry a mouse trigger) and a chat scheme.
struct RunningGame {
  platform::sim::SimPlatform sim;
  QuietPostLoop loop{sim};
  QuietInput input{sim};
  GameSession session;
  AllOn switches;
  Lists lists;
  KeyEngine engine{EngineDevices(input, sim.desktop, sim.clipboard, sim.processes, loop), session, {lists.keys, lists.chat, switches}, lists};

  RunningGame() {
    session.GameOn = 1;
    session.War3SoftRun = "Warcraft III";
    std::vector<std::string> entries;
    for (const char* t : {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S"}) {
      entries.push_back(std::string(t) + "    ＝Ski_1＋20ms ＋MousL＋Num_1＋Num_2");
    }
    entries.push_back("MousL＝WCP_1＋MousL");
    lists.keys.Update(entries);
    std::vector<std::string> lines(10, "集合 准备推进，注意小地图");
    lists.chat.Update(lines);
  }
};

// With the timing trace on, as when the input path is measured: its marks take no room either.
class TraceOn {
 public:
  TraceOn() : file_(std::filesystem::temp_directory_path() / "velkhorn-alloc-trace.txt") {
    trace::EnableForTesting(file_.string());
  }
  ~TraceOn() {
    trace::EnableForTesting("");
    std::filesystem::remove(file_);
  }

 private:
  std::filesystem::path file_;
};

TEST(KeyHookAllocations, NoneWhileDecidingABurstOfKeyEvents) {
  RunningGame s;
  auto& [sim, loop, input, session, switches, lists, engine] = s;
  TraceOn traced;

  const auto event = [](std::uint32_t vk, bool release) {
    KeyEvent e;
    e.vkCode = vk;
    e.flags = release ? platform::kKeyFlagUp : 0;
    return e;
  };
  // Trigger presses and releases (first and last key rows), keys without an entry, hotkeys, Enter and Esc.
  const KeyEvent burst[] = {event('A', false), event('A', true), event('S', false), event('S', true),
                            event('Z', false), event('Z', true), event('9', false), event('9', true),
                            event(36, false),  event(36, true),  event(116, false), event(13, false),
                            event(13, false),  event(27, false), event(91, false),  event(160, false)};
  long allocations = 0;
  int swallowed = 0;
  for (int round = 0; round < 500; ++round) {
    {
      Counting counting;
      for (const KeyEvent& e : burst) swallowed += engine.OnKeyboardEvent(e) == HookResult::Swallow ? 1 : 0;
      allocations += counting.count();
    }
    loop.PumpPending();  // the queued shortcuts play here, outside the hook
  }
  // With Alt held: chat lines and Alt hotkeys.
  sim.UserKeyDown(164);
  const KeyEvent altBurst[] = {event('1', false), event('1', true), event('0', false), event('X', false),
                               event('Z', false), event(117, false), event('A', false)};
  for (int round = 0; round < 100; ++round) {
    {
      Counting counting;
      for (const KeyEvent& e : altBurst) swallowed += engine.OnKeyboardEvent(e) == HookResult::Swallow ? 1 : 0;
      allocations += counting.count();
    }
    loop.PumpPending();
  }
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(loop.dropped, 0u);
  // Swallowed: A, A^, S, S^, Home, Home^ and the Windows key of each plain burst; all but Alt+A of each
  // Alt burst.
  EXPECT_EQ(swallowed, 500 * 7 + 100 * 6);
  EXPECT_GT(input.sent, 0u) << "the queued shortcuts and chat lines were played";
}

TEST(MouseHookAllocations, NoneWhileTheMouseMovesInAndOutOfTheGame) {
  RunningGame s;
  auto& [sim, loop, input, session, switches, lists, engine] = s;
  TraceOn traced;
  session.War3SoftRun.clear();
  const platform::WindowId game =
      sim.AddWindow("Warcraft III", "Warcraft III", platform::Rect{10, 20, 818, 650}, 4, 26, 4242);
  const platform::WindowId other = sim.AddWindow("Notepad", "notes.txt", platform::Rect{600, 0, 1024, 768}, 4, 26, 77);
  engine.SetFileProbe([](std::string_view, std::string_view) { return false; });
  const auto at = [](std::uint32_t message, platform::Point pt) {
    platform::MouseEvent e;
    e.message = message;
    e.pt = pt;
    return e;
  };
  struct Step {
    platform::WindowId foreground;
    platform::Point cursor;
    std::uint32_t message;
  };
  // Into the game, a click on the mouse trigger, over the other program with the game still in front
  // (class names of different lengths), a click there, and over to the other program altogether.
  const Step steps[] = {{game, {300, 300}, platform::kMsgMouseMove},    {game, {310, 305}, platform::kMsgMouseMove},
                        {game, {310, 305}, platform::kMsgLButtonDown}, {game, {900, 400}, platform::kMsgMouseMove},
                        {game, {900, 400}, platform::kMsgRButtonDown}, {other, {900, 420}, platform::kMsgMouseMove},
                        {other, {300, 300}, platform::kMsgMouseMove}};
  long allocations = 0;
  int swallowed = 0;
  int activeSteps = 0;
  for (int round = 0; round < 300; ++round) {
    for (const Step& step : steps) {
      sim.desktop.ClipCursor(std::nullopt);
      sim.desktop.SetForeground(step.foreground);
      sim.desktop.SetCursorPos(step.cursor);
      sim.cursorMoves.clear();
      {
        Counting counting;
        swallowed += engine.OnMouseEvent(at(step.message, step.cursor)) == HookResult::Swallow ? 1 : 0;
        allocations += counting.count();
      }
      activeSteps += session.War3SoftRun == "Warcraft III" ? 1 : 0;
      loop.PumpPending();
    }
  }
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(loop.dropped, 0u);
  EXPECT_EQ(swallowed, 300) << "the left click on the game: its mouse trigger";
  EXPECT_EQ(activeSteps, 300 * 3) << "the game counts as active exactly while the cursor is over it";
  EXPECT_EQ(input.installs, 300u) << "the keyboard hook is installed each time the game becomes active";
  EXPECT_EQ(input.removals, 300u) << "and removed each time it stops being active";
}

}  // namespace
}  // namespace velkhorn::input::testing
