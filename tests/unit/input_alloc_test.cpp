// The keyboard hook's decision must not touch the heap: it runs inside the system's hook call for every
// key the user presses. The global allocation functions are replaced in this file; they count only
// while a test asks them to, so the rest of the test binary is not disturbed.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "input/key_engine.h"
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

TEST(KeyHookAllocations, NoneWhileDecidingABurstOfKeyEvents) {
  platform::sim::SimPlatform sim;
  QuietPostLoop loop(sim);
  GameSession session;
  session.GameOn = 1;
  session.War3SoftRun = "Warcraft III";
  AllOn switches;
  Lists lists;
  lists.keys.AddItem("新建快捷键");
  const char* triggers[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J",
                            "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T"};
  for (const char* t : triggers) lists.keys.AddItem(std::string(t) + "    ＝Ski_1＋20ms ＋MousL＋Num_1＋Num_2");
  const char* digits = "1234567890";
  for (int i = 0; i < 10; ++i) lists.chat.AddItem(std::string("Alt＋") + digits[i] + "=集合 准备推进，注意小地图");
  KeyEngine engine(EngineDevices(sim.input, sim.desktop, sim.clipboard, sim.processes, loop), session, switches, lists);

  const auto event = [](std::uint32_t vk, bool release) {
    KeyEvent e;
    e.vkCode = vk;
    e.flags = release ? platform::kKeyFlagUp : 0;
    return e;
  };
  // Trigger presses and releases (first and last rows), keys without an entry, hotkeys, Enter and Esc.
  const KeyEvent burst[] = {event('A', false), event('A', true), event('T', false), event('T', true),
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
    sim.sent.clear();
    sim.delivered.clear();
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
    sim.sent.clear();
    sim.delivered.clear();
  }
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(loop.dropped, 0u);
  // Swallowed: A, A^, T, T^, Home, Home^ and the Windows key of each plain burst; all but Alt+A of each
  // Alt burst.
  EXPECT_EQ(swallowed, 500 * 7 + 100 * 6);
}

}  // namespace
}  // namespace velkhorn::input::testing
