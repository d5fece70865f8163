// The window base every window owner stands on, under Wine: the class registered once, the owner found
// from the window's first message, exceptions stopped in the procedure, and the handle's lifetime.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/debug_log.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/window_base.h"
#include "settings/profile.h"
#include "ui/controls.h"

namespace velkhorn::platform::win32 {
namespace {

constexpr wchar_t kProbeClass[] = L"VelkhornWindowBaseProbe";
constexpr UINT kMsgThrow = WM_APP + 40;
constexpr UINT kMsgAsk = WM_APP + 41;
constexpr LRESULT kAnswer = 4242;

// What an owner heard, kept outside it so that it can be read after the owner is gone.
struct Heard {
  std::vector<UINT> messages;
  bool ownerGone = false;
  // Messages that reached the owner after its destructor began.
  int afterGone = 0;
  HWND handleAtCreate = nullptr;

  int Count(UINT msg) const { return static_cast<int>(std::count(messages.begin(), messages.end(), msg)); }
};

class ProbeOwner final : public WindowBase<ProbeOwner> {
 public:
  ProbeOwner(Heard& heard, HWND parent) : heard_(heard) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &WindowBase<ProbeOwner>::Procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kProbeClass;
    RegisterClassOnce(wc);
    CreateHandle(0, kProbeClass, L"probe", parent != nullptr ? WS_CHILD : WS_POPUP, 0, 0, 50, 50, parent,
                 GetModuleHandleW(nullptr));
  }
  ~ProbeOwner() { heard_.ownerGone = true; }

 private:
  friend class WindowBase<ProbeOwner>;
  static constexpr const char* kProcedureName = "probe window procedure";
  LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (heard_.ownerGone) ++heard_.afterGone;
    heard_.messages.push_back(msg);
    if (msg == WM_CREATE) heard_.handleAtCreate = handle();
    if (msg == kMsgThrow) throw std::runtime_error("probe");
    if (msg == kMsgAsk) return kAnswer;
    return DefWindowProcW(handle(), msg, wParam, lParam);
  }

  Heard& heard_;
};

WNDCLASSEXW Described(const wchar_t* name, const wchar_t* cursor) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, cursor);
  wc.lpszClassName = name;
  return wc;
}

HCURSOR CursorOf(const wchar_t* name) {
  WNDCLASSEXW info{};
  info.cbSize = sizeof(info);
  if (!GetClassInfoExW(GetModuleHandleW(nullptr), name, &info)) return nullptr;
  return info.hCursor;
}

TEST(WindowClassRegistration, AClassAskedForTwiceIsRegisteredOnceAndKeepsItsFirstDescription) {
  const ATOM first = RegisterClassOnce(Described(L"VelkhornOnceA", IDC_ARROW));
  ASSERT_NE(first, 0) << "the first registration is the system's";
  const ATOM second = RegisterClassOnce(Described(L"VelkhornOnceA", IDC_CROSS));
  EXPECT_EQ(second, first) << "the second asks for the same class and gets it (the system alone would refuse)";
  EXPECT_EQ(CursorOf(L"VelkhornOnceA"), LoadCursorW(nullptr, IDC_ARROW)) << "the first description stays";
}

TEST(WindowClassRegistration, AClassRegisteredElsewhereCountsAsRegistered) {
  const WNDCLASSEXW elsewhere = Described(L"VelkhornOnceB", IDC_ARROW);
  ASSERT_NE(RegisterClassExW(&elsewhere), 0);
  EXPECT_NE(RegisterClassOnce(Described(L"VelkhornOnceB", IDC_CROSS)), 0);
  EXPECT_EQ(CursorOf(L"VelkhornOnceB"), LoadCursorW(nullptr, IDC_ARROW));
}

TEST(WindowBase, TheOwnerIsFoundFromTheWindowsFirstMessages) {
  Heard heard;
  ProbeOwner owner(heard, nullptr);
  ASSERT_NE(owner.handle(), nullptr);
  EXPECT_EQ(heard.Count(WM_NCCREATE), 1) << "the owner hears the window from its first message";
  EXPECT_EQ(heard.handleAtCreate, owner.handle()) << "the handle is the owner's while the system creates it";
  EXPECT_EQ(SendMessageW(owner.handle(), kMsgAsk, 0, 0), kAnswer);
}

TEST(WindowBase, AnExceptionInAHandlerStopsInTheProcedureAndIsReported) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("velkhorn-window-base-" + std::to_string(GetCurrentProcessId()));
  std::filesystem::remove_all(folder);
  Win32Platform platform(GetModuleHandleW(nullptr));
  DebugLog log(folder / "debug.log");
  InstallDebugLog(&log, &platform.loop());
  {
    Heard heard;
    ProbeOwner owner(heard, nullptr);
    EXPECT_EQ(SendMessageW(owner.handle(), kMsgThrow, 0, 0), 0) << "a failed message is answered with 0";
    EXPECT_EQ(heard.Count(kMsgThrow), 1);
    EXPECT_EQ(SendMessageW(owner.handle(), kMsgAsk, 0, 0), kAnswer) << "the window answers on";
  }
  InstallDebugLog(nullptr, nullptr);
  const std::string text = settings::ReadFileContent(folder / "debug.log").value_or("");
  EXPECT_NE(text.find("probe window procedure: "), std::string::npos) << text;
  EXPECT_EQ(text.find("probe\n"), std::string::npos) << "the exception's message is not written";
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

TEST(WindowBase, AnOwnerThatGoesFirstTakesItsWindowDownAndHearsNothingOfItsEnd) {
  Heard heard;
  auto owner = std::make_unique<ProbeOwner>(heard, nullptr);
  const HWND window = owner->handle();
  ASSERT_TRUE(IsWindow(window));
  owner.reset();
  EXPECT_FALSE(IsWindow(window)) << "the window went with its owner";
  EXPECT_EQ(heard.afterGone, 0) << "no message reached the owner once it was going";
  EXPECT_EQ(heard.Count(WM_DESTROY), 0);
}

TEST(WindowBase, AWindowTakenDownByItsParentLeavesItsOwnerWithoutAHandleAndIsDestroyedOnce) {
  const HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                      GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(parent, nullptr);
  Heard heard;
  auto owner = std::make_unique<ProbeOwner>(heard, parent);
  const HWND window = owner->handle();
  ASSERT_EQ(GetParent(window), parent);

  DestroyWindow(parent);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(owner->handle(), nullptr) << "cleared at the window's last message";
  EXPECT_EQ(heard.Count(WM_DESTROY), 1);
  EXPECT_EQ(heard.Count(WM_NCDESTROY), 0) << "the last message is the base's";

  // A message for the old handle finds nobody, and the owner's own end destroys nothing more.
  const std::size_t heardBefore = heard.messages.size();
  EXPECT_EQ(SendMessageW(window, kMsgAsk, 0, 0), 0);
  const HWND other = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
  owner.reset();
  EXPECT_EQ(heard.messages.size(), heardBefore) << "nothing reached the owner after its window's end";
  EXPECT_TRUE(IsWindow(other)) << "another window lives on";
  DestroyWindow(other);
}

// The owners on the base: a form and a browser pane whose windows someone else took down.
TEST(WindowOwners, AFormWhoseWindowWasTakenDownHasNoNativeWindowLeft) {
  Win32Platform platform(GetModuleHandleW(nullptr));
  ui::Window window("TakenDown");
  window.SetSize(200, 100);
  auto& button = window.Add<ui::Button>("Button");
  button.SetBounds({10, 10, 80, 24});
  platform.uiHost().Realize(window);
  const HWND native = reinterpret_cast<HWND>(platform.uiHost().NativeId(window));
  ASSERT_TRUE(IsWindow(native));
  DestroyWindow(native);
  EXPECT_EQ(platform.uiHost().NativeId(window), 0u) << "no stale handle is handed out";
  window.SetCaption("still a model");  // reaches no window
  platform.uiHost().Destroy(window);
}

}  // namespace
}  // namespace velkhorn::platform::win32
