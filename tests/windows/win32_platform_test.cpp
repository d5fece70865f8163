// The real Windows layer, run under Wine: what the simulated platform promises, the system must do too.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "platform/win32/win32_platform.h"
#include "windows/pump_until.h"
#include "platform/win32/win32_skin.h"
#include "platform/win32/win32_ui.h"

namespace velkhorn::platform::win32 {
namespace {

class Win32PlatformTest : public ::testing::Test {
 protected:
  Win32Platform platform{GetModuleHandleW(nullptr)};
};

TEST_F(Win32PlatformTest, RegistryKeepsChineseTextsAndNumbersAndDeletesThem) {
  const std::string key = "SOFTWARE\\VelkhornTest\\Registry";
  ASSERT_TRUE(platform.registry().WriteString(RegistryRoot::CurrentUser, key, "War3Path", "D:\\魔兽争霸\\Warcraft III"));
  ASSERT_TRUE(platform.registry().WriteDword(RegistryRoot::CurrentUser, key, "Count", 42));
  EXPECT_EQ(platform.registry().ReadString(RegistryRoot::CurrentUser, key, "war3path"), "D:\\魔兽争霸\\Warcraft III")
      << "value names are found regardless of letter case";
  EXPECT_EQ(platform.registry().ReadDword(RegistryRoot::CurrentUser, key, "Count"), 42u);
  EXPECT_EQ(platform.registry().ReadString(RegistryRoot::CurrentUser, key, "Count"), "42");
  EXPECT_TRUE(platform.registry().DeleteValue(RegistryRoot::CurrentUser, key, "War3Path"));
  EXPECT_FALSE(platform.registry().ReadString(RegistryRoot::CurrentUser, key, "War3Path").has_value());
  EXPECT_FALSE(platform.registry().ReadString(RegistryRoot::CurrentUser, "SOFTWARE\\VelkhornTest\\Missing", "x").has_value());
}

TEST_F(Win32PlatformTest, ClipboardPlainTextHoldsExactlyTheGivenBytes) {
  // "gg　wp　" as UTF-8: a code-page round trip would turn the ideographic spaces into something else.
  const std::string bytes = "gg\xE3\x80\x80wp\xE3\x80\x80\xE4\xBD\xA0\xE5\xA5\xBD";
  ASSERT_TRUE(platform.clipboard().SetTextBytes(bytes));
  EXPECT_EQ(platform.clipboard().TextBytes(), bytes);
  ASSERT_TRUE(platform.clipboard().Clear());
  EXPECT_EQ(platform.clipboard().TextBytes(), "");
}

TEST_F(Win32PlatformTest, OwnSyntheticKeysReachTheLowLevelHookTagged) {
  struct Sink final : KeyboardHookSink {
    std::vector<KeyEvent> seen;
    HookResult OnKeyboardEvent(const KeyEvent& e) noexcept override {
      if (e.vkCode == VK_F13) seen.push_back(e);
      return e.vkCode == VK_F13 ? HookResult::Swallow : HookResult::Pass;
    }
  } sink;
  HookId id = platform.input().InstallKeyboardHook(sink);
  ASSERT_NE(id, 0u);
  platform.input().SendKey(VK_F13, false);
  platform.input().SendKey(VK_F13, true);
  ASSERT_TRUE(PumpUntil(platform, [&] { return sink.seen.size() >= 2; })) << "the hook saw " << sink.seen.size();
  EXPECT_TRUE(sink.seen[0].IsOwn());
  EXPECT_FALSE(sink.seen[0].IsRelease());
  EXPECT_NE(sink.seen[0].flags & kKeyFlagInjected, 0u);
  EXPECT_TRUE(sink.seen[1].IsRelease());
  platform.input().RemoveHook(id);
  platform.input().SendKey(VK_F13, false);
  platform.input().SendKey(VK_F13, true);
  for (int i = 0; i < 20; ++i) {
    platform.loop().PumpPending();
    ::Sleep(5);
  }
  EXPECT_EQ(sink.seen.size(), 2u) << "a removed hook sees nothing";
}

TEST_F(Win32PlatformTest, TimersAndPostedTasksRunFromTheLoop) {
  int ticks = 0;
  TimerId timer = platform.loop().StartTimer(10, [&] { ++ticks; });
  int posted = 0;
  platform.loop().Post([](void* p) { ++*static_cast<int*>(p); }, &posted);
  EXPECT_EQ(posted, 0) << "a posted task waits for the loop";
  ASSERT_TRUE(PumpUntil(platform, [&] { return ticks >= 3 && posted == 1; }));
  platform.loop().StopTimer(timer);
  const int stopped = ticks;
  for (int i = 0; i < 10; ++i) {
    platform.loop().PumpPending();
    ::Sleep(10);
  }
  EXPECT_EQ(ticks, stopped);
}

TEST_F(Win32PlatformTest, ProcessesAreListedAndTheirImagePathRead) {
  auto names = platform.processes().ProcessImageNames();
  EXPECT_NE(std::find(names.begin(), names.end(), "velkhorn_tests.exe"), names.end());
  std::string path = platform.processes().ProcessImagePath(GetCurrentProcessId());
  ASSERT_GE(path.size(), 18u);
  EXPECT_EQ(path.substr(path.size() - 18), "velkhorn_tests.exe");
  EXPECT_EQ(platform.processes().ProgramPath().filename().string(), "velkhorn_tests.exe");
  EXPECT_FALSE(platform.processes().SystemDirectory().empty());
  EXPECT_NE(platform.processes().SystemDirectory().back(), '\\');
}

TEST_F(Win32PlatformTest, TheSingleInstanceClaimRefusesASecondHolder) {
  const std::string name = "Local\\VelkhornTest.SingleInstance." + std::to_string(GetCurrentProcessId());
  ASSERT_TRUE(platform.processes().ClaimSingleInstance(name));
  Win32Platform other(GetModuleHandleW(nullptr));
  EXPECT_FALSE(other.processes().ClaimSingleInstance(name));
}

TEST_F(Win32PlatformTest, TextWidthIsMeasuredInTheFontAsTheScreenDrawsIt) {
  auto& host = platform.uiHost();
  const ui::Font font;  // the windows' default: SimSun, 9 points
  EXPECT_EQ(host.TextWidthTwips(font, ""), 0);
  const int one = host.TextWidthTwips(font, "地");
  const int ascii = host.TextWidthTwips(font, "a");
  EXPECT_GT(one, 0);
  EXPECT_GT(ascii, 0);
  // The width adds up over characters, and a Chinese character is wider than a Latin one.
  EXPECT_NEAR(host.TextWidthTwips(font, "地图地图"), 4 * one, 4 * 15);
  EXPECT_GT(one, ascii);
  // A larger font draws wider.
  EXPECT_GT(host.TextWidthTwips(ui::Font{"", 18, false}, "地图"), host.TextWidthTwips(font, "地图"));
}

TEST_F(Win32PlatformTest, NativeControlsFollowTheModelAndClicksReachTheHandlers) {
  ui::Window window("TestForm");
  window.SetCaption("测试窗口");
  window.SetSize(400, 300);
  auto& label = window.Add<ui::Label>("Label");
  label.SetBounds({10, 10, 200, 30});
  auto& check = window.Add<ui::CheckBox>("Check");
  check.SetBounds({10, 40, 200, 60});
  check.SetText("开启改键(Alt+F5)");
  auto& box = window.Add<ui::TextBox>("Box");
  box.SetBounds({10, 70, 200, 90});
  box.SetMaxLength(7);
  auto& frame = window.Add<ui::Frame>("Frame");
  auto& list = window.Add<ui::ListBox>("List", &frame);
  list.checkable = true;
  list.SetBounds({210, 10, 390, 200});
  auto& button = window.Add<ui::Button>("Button", &frame);
  button.SetBounds({210, 210, 300, 240});
  button.SetText("存");
  int clicks = 0, toggles = 0, changes = 0;
  button.onClick = [&] { ++clicks; };
  check.onClick = [&] { ++toggles; };
  box.onChange = [&] { ++changes; };

  auto& host = platform.uiHost();
  host.Realize(window);
  window.Show();
  HWND form = reinterpret_cast<HWND>(host.NativeId(window));
  ASSERT_NE(form, nullptr);
  HWND labelHwnd = host.ControlWindow(window, label);
  HWND checkHwnd = host.ControlWindow(window, check);
  HWND boxHwnd = host.ControlWindow(window, box);
  HWND listHwnd = host.ControlWindow(window, list);
  HWND buttonHwnd = host.ControlWindow(window, button);
  ASSERT_TRUE(labelHwnd && checkHwnd && boxHwnd && listHwnd && buttonHwnd);

  label.SetText("当前：未启动→");
  wchar_t text[64] = {};
  GetWindowTextW(labelHwnd, text, 64);
  EXPECT_EQ(Narrow(text), "当前：未启动→");

  SendMessageW(buttonHwnd, BM_CLICK, 0, 0);
  EXPECT_EQ(clicks, 1);
  SendMessageW(checkHwnd, BM_CLICK, 0, 0);
  EXPECT_EQ(toggles, 1);
  EXPECT_TRUE(check.checked());
  EXPECT_EQ(SendMessageW(checkHwnd, BM_GETCHECK, 0, 0), BST_CHECKED);
  check.SetChecked(false);
  EXPECT_EQ(SendMessageW(checkHwnd, BM_GETCHECK, 0, 0), BST_UNCHECKED);

  // Typing goes through the edit control's own limit, then reaches the model.
  SendMessageW(boxHwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"War1.20"));
  EXPECT_EQ(box.text(), "War1.20");
  EXPECT_GE(changes, 1);
  EXPECT_EQ(SendMessageW(boxHwnd, EM_GETLIMITTEXT, 0, 0), 7);
  // Characters typed one by one land in order: the model's echo must not move the caret.
  SendMessageW(boxHwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
  for (wchar_t c : std::wstring(L"War3")) SendMessageW(boxHwnd, WM_CHAR, c, 1);
  EXPECT_EQ(box.text(), "War3");
  box.SetReadOnly(true);
  EXPECT_NE(GetWindowLongPtrW(boxHwnd, GWL_STYLE) & ES_READONLY, 0);
  box.SetReadOnly(false);
  EXPECT_EQ(GetWindowLongPtrW(boxHwnd, GWL_STYLE) & ES_READONLY, 0);
  box.SetPassword(true);
  EXPECT_EQ(SendMessageW(boxHwnd, EM_GETPASSWORDCHAR, 0, 0), L'*');
  box.SetPassword(false);
  EXPECT_EQ(SendMessageW(boxHwnd, EM_GETPASSWORDCHAR, 0, 0), 0);

  list.AddItem("Q    ＝Ski_1＋MousL");
  list.AddItem("W    ＝禁止");
  list.SetItemChecked(1, true);
  EXPECT_EQ(ListView_GetItemCount(listHwnd), 2);
  EXPECT_TRUE(ListView_GetCheckState(listHwnd, 1));
  EXPECT_FALSE(ListView_GetCheckState(listHwnd, 0));
  wchar_t item[64] = {};
  ListView_GetItemText(listHwnd, 0, 0, item, 64);
  EXPECT_EQ(Narrow(item), "Q    ＝Ski_1＋MousL");

  EXPECT_TRUE(IsWindowVisible(buttonHwnd));
  frame.SetVisible(false);
  EXPECT_FALSE(IsWindowVisible(buttonHwnd)) << "hiding a frame hides what it holds";
  EXPECT_FALSE(IsWindowVisible(listHwnd));
  frame.SetVisible(true);
  EXPECT_TRUE(IsWindowVisible(listHwnd));

  host.Destroy(window);
  EXPECT_FALSE(IsWindow(form));
}

}  // namespace
}  // namespace velkhorn::platform::win32

namespace velkhorn::platform::win32 {
namespace {

// A plain captioned window of a class of its own, as the game's window is.
struct PlainWindow {
  HWND hwnd = nullptr;
  PlainWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"VelkhornModeTest";
    RegisterClassW(&wc);
    hwnd = CreateWindowExW(0, L"VelkhornModeTest", L"Velkhorn mode test", WS_OVERLAPPEDWINDOW, 30, 40, 500, 400, nullptr,
                           nullptr, wc.hInstance, nullptr);
  }
  ~PlainWindow() { DestroyWindow(hwnd); }
};

TEST(Win32Desktop, StyleStackingAndPlaceOfAnotherWindow) {
  Win32Desktop desktop;
  PlainWindow w;
  ASSERT_NE(w.hwnd, nullptr);
  const auto id = desktop.FindTopWindow("VelkhornModeTest", "Velkhorn mode test");
  ASSERT_EQ(id, reinterpret_cast<WindowId>(w.hwnd));
  EXPECT_EQ(desktop.WindowStyle(id) & 0x00C40000u, 0x00C40000u);
  desktop.SetWindowStyle(id, desktop.WindowStyle(id) & 0xFF3BFFFFu);
  EXPECT_EQ(static_cast<std::uint32_t>(GetWindowLongW(w.hwnd, GWL_STYLE)) & 0x00C40000u, 0u);
  RECT client{};
  GetClientRect(w.hwnd, &client);
  EXPECT_EQ(client.right, 500) << "the frame is measured again at once: the client area takes the whole window";

  desktop.PlaceWindow(id, ZOrder::Topmost, std::nullopt);
  EXPECT_NE(GetWindowLongW(w.hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  desktop.PlaceWindow(id, ZOrder::Top, Rect{112, 69, 912, 669});
  EXPECT_EQ(desktop.WindowRect(id), (Rect{112, 69, 912, 669}));
  EXPECT_NE(GetWindowLongW(w.hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST, 0) << "the top of the order keeps a topmost window topmost";
  desktop.PlaceWindow(id, ZOrder::NoTopmost, std::nullopt);
  EXPECT_EQ(GetWindowLongW(w.hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  EXPECT_EQ(desktop.WindowRect(id), (Rect{112, 69, 912, 669})) << "the stacking change keeps the place";

  ShowWindow(w.hwnd, SW_MINIMIZE);
  EXPECT_TRUE(desktop.RestoreIfMinimised(id));
  EXPECT_FALSE(IsIconic(w.hwnd));
  EXPECT_FALSE(desktop.RestoreIfMinimised(id)) << "a window that is not minimised stays as it is";
}

TEST(Win32Desktop, APostedKeyReachesTheWindowAndNoWindowGetsNone) {
  Win32Desktop desktop;
  PlainWindow w;
  desktop.PostKeyDown(reinterpret_cast<WindowId>(w.hwnd), 0x74);
  desktop.PostKeyDown(0, 0x74);
  MSG msg{};
  ASSERT_TRUE(PeekMessageW(&msg, w.hwnd, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 0x74u);
  EXPECT_EQ(msg.lParam, 0);
  EXPECT_FALSE(PeekMessageW(&msg, reinterpret_cast<HWND>(-1), WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE))
      << "nothing was posted to the thread itself";
}

TEST_F(Win32PlatformTest, TheMainWindowsSizeFollowsTheDisplayScale) {
  ui::Window window("Scaled");
  window.borderless = true;
  window.SetSize(680, 550);
  auto& label = window.Add<ui::Label>("Label");
  label.SetText("窗口游戏模式设置→");
  label.SetBounds(ui::Rect{57, 169, 207, 187});
  platform.uiHost().Realize(window);
  HWND hwnd = reinterpret_cast<HWND>(platform.uiHost().NativeId(window));
  ASSERT_NE(hwnd, nullptr);
  const int dpi = WindowDpi(hwnd);
  RECT r{};
  GetWindowRect(hwnd, &r);
  EXPECT_EQ(r.right - r.left, MulDiv(680, dpi, 96));
  EXPECT_EQ(r.bottom - r.top, MulDiv(550, dpi, 96));
  HWND child = platform.uiHost().ControlWindow(window, label);
  ASSERT_NE(child, nullptr);
  RECT c{};
  GetWindowRect(child, &c);
  MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&c), 2);
  EXPECT_EQ(c.left, MulDiv(57, dpi, 96));
  EXPECT_EQ(c.bottom - c.top, MulDiv(18, dpi, 96));
  platform.uiHost().Destroy(window);
}

}  // namespace
}  // namespace velkhorn::platform::win32
