// Browser panes on the system's web browser control: the host side everywhere, the pages where the
// system has an engine (under Wine the test runner switches it off).
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "platform/win32/win32_browser.h"
#include "platform/win32/win32_platform.h"

namespace velkhorn::platform::win32 {
namespace {

// Whether Wine was told not to load the engine's library: an entry of WINEDLLOVERRIDES
// ("name,name=order;...") naming mshtml with an empty or "d" load order.
bool EngineSwitchedOff() {
  std::wstring overrides(1024, L'\0');
  DWORD length = GetEnvironmentVariableW(L"WINEDLLOVERRIDES", overrides.data(), 1024);
  if (length == 0 || length >= 1024) return false;
  overrides.resize(length);
  std::size_t start = 0;
  while (start <= overrides.size()) {
    std::size_t end = overrides.find(L';', start);
    if (end == std::wstring::npos) end = overrides.size();
    std::wstring entry = overrides.substr(start, end - start);
    std::size_t equals = entry.find(L'=');
    std::wstring names = entry.substr(0, equals);
    std::wstring order = equals == std::wstring::npos ? L"" : entry.substr(equals + 1);
    std::size_t from = 0;
    while (from <= names.size()) {
      std::size_t comma = names.find(L',', from);
      if (comma == std::wstring::npos) comma = names.size();
      if (_wcsicmp(names.substr(from, comma - from).c_str(), L"mshtml") == 0) return order.empty() || order == L"d";
      from = comma + 1;
    }
    start = end + 1;
  }
  return false;
}

class Win32BrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    owner = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 640, 480, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(owner, nullptr);
  }
  void TearDown() override {
    if (IsWindow(owner)) DestroyWindow(owner);
  }

  // The pane's place as the owner sees it.
  Rect PlaceOf(HWND pane) {
    RECT r;
    GetWindowRect(pane, &r);
    MapWindowPoints(HWND_DESKTOP, owner, reinterpret_cast<POINT*>(&r), 2);
    return Rect{r.left, r.top, r.right, r.bottom};
  }

  Win32Platform platform{GetModuleHandleW(nullptr)};
  Win32Browsers& browsers = platform.browsers();
  HWND owner = nullptr;
};

TEST_F(Win32BrowserTest, TheEngineIsFoundOutOnceAndPanesAreMadeOnlyWithIt) {
  const auto start = std::chrono::steady_clock::now();
  const bool engine = browsers.HasEngine();
  const auto first = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  std::cout << "[ engine   ] " << (engine ? "present" : "absent") << ", found out in " << first.count() << " ms\n";
  if (EngineSwitchedOff()) {
    EXPECT_FALSE(engine) << "the engine's library is switched off for this run";
  }

  EXPECT_EQ(browsers.HasEngine(), engine) << "the answer is remembered";
  auto pane = browsers.CreatePane(reinterpret_cast<WindowId>(owner), Rect{0, 0, 200, 100}, 1, nullptr);
  EXPECT_EQ(pane != nullptr, engine) << "a pane exactly when the engine can show pages";
  EXPECT_EQ(browsers.CreatePane(0, Rect{0, 0, 200, 100}, 1, nullptr), nullptr) << "no pane without an owner";
}

TEST(WineGeckoSearch, AnEngineRegisteredInThePrefixCountsOnlyWhereItsFilesAre) {
  if (GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") == nullptr) GTEST_SKIP() << "Wine only";
  if (WineHasGecko()) GTEST_SKIP() << "this Wine already has an engine";
  wchar_t temp[MAX_PATH];
  ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
  const std::wstring dir = std::wstring(temp) + L"velkhorn-gecko-" + std::to_wstring(GetCurrentProcessId());
  ASSERT_TRUE(CreateDirectoryW(dir.c_str(), nullptr));
  const wchar_t* key = L"Software\\Wine\\MSHTML\\0.0.0-velkhorn-test";
  HKEY entry = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_WRITE, nullptr, &entry, nullptr), ERROR_SUCCESS);
  RegSetValueExW(entry, L"GeckoPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(dir.c_str()),
                 static_cast<DWORD>((dir.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(entry);

  EXPECT_FALSE(WineHasGecko()) << "a registered folder without the engine's files";
  const std::wstring version = dir + L"\\VERSION";
  HANDLE file = CreateFileW(version.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  EXPECT_TRUE(WineHasGecko()) << "a registered folder holding the engine";

  RegDeleteKeyW(HKEY_LOCAL_MACHINE, key);
  DeleteFileW(version.c_str());
  RemoveDirectoryW(dir.c_str());
  EXPECT_FALSE(WineHasGecko());
}

TEST_F(Win32BrowserTest, ThePaneWindowFollowsPlaceAndVisibilityAndKeepsItsTooltip) {
  auto pane = Win32BrowserPane::Open(platform.loop(), owner, Rect{10, 20, 210, 170}, 4, nullptr);
  ASSERT_NE(pane, nullptr) << "the web browser control starts and takes its in-place site";
  HWND window = pane->window();
  EXPECT_EQ(GetParent(window), owner);
  EXPECT_EQ(PlaceOf(window), (Rect{10, 20, 210, 170}));
  EXPECT_FALSE(pane->Visible());
  EXPECT_EQ(GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE, 0) << "created hidden";

  pane->SetPlace(Rect{30, 40, 330, 240});
  EXPECT_EQ(PlaceOf(window), (Rect{30, 40, 330, 240}));
  HWND control = GetWindow(window, GW_CHILD);
  ASSERT_NE(control, nullptr) << "the control is in place in the pane";
  RECT inner;
  GetWindowRect(control, &inner);
  EXPECT_EQ(inner.right - inner.left, 300) << "the control fills the pane";
  EXPECT_EQ(inner.bottom - inner.top, 200);

  pane->SetVisible(true);
  EXPECT_TRUE(pane->Visible());
  EXPECT_NE(GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE, 0);
  pane->SetVisible(false);
  EXPECT_FALSE(pane->Visible());
  EXPECT_EQ(GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE, 0);

  pane->SetTooltip("窗口模式观看录像");
  EXPECT_EQ(pane->Tooltip(), "窗口模式观看录像");

  // The owner may go first; the pane then closes its control without a window.
  DestroyWindow(owner);
  EXPECT_FALSE(IsWindow(window));
  pane.reset();
}

TEST_F(Win32BrowserTest, APaneWhoseOwnerWentFirstKnowsItHasNoWindowAndTheControlGetsNone) {
  auto pane = Win32BrowserPane::Open(platform.loop(), owner, Rect{0, 0, 200, 100}, 5, nullptr);
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(SendMessageW(pane->window(), WM_ERASEBKGND, 0, 0), 1) << "the control paints the pane; no erasing";
  DestroyWindow(owner);
  EXPECT_EQ(pane->window(), nullptr) << "no stale handle";
  pane->SetPlace(Rect{0, 0, 300, 200});  // nothing to move, and nothing breaks
  pane->SetVisible(true);
  pane.reset();
}

TEST_F(Win32BrowserTest, WithoutTheEngineAPaneWritesNothingAndWaitsOnlyBriefly) {
  // Elsewhere a missing engine may ask to be installed when a document is wanted.
  if (!EngineSwitchedOff()) GTEST_SKIP() << "only where the engine's library is switched off";
  auto pane = Win32BrowserPane::Open(platform.loop(), owner, Rect{0, 0, 200, 100}, 2, nullptr);
  ASSERT_NE(pane, nullptr);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(pane->NavigateBlank(300)) << "no document without the engine";
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  std::cout << "[ blank    ] gave up after " << waited.count() << " ms\n";
  EXPECT_FALSE(pane->Write("<html><head><title>x</title></head><body></body></html>"));
  EXPECT_EQ(pane->Title(), "");
  pane->SetBodyScroll("no");  // nothing to set, and nothing breaks
}

TEST_F(Win32BrowserTest, APageIsWrittenInTheControlsDialectAndItsTitleCommandsReachTheHandler) {
  if (!browsers.HasEngine()) GTEST_SKIP() << "the system has no engine to show pages";
  std::vector<int> changes;
  auto pane = browsers.CreatePane(reinterpret_cast<WindowId>(owner), Rect{0, 0, 300, 200}, 7,
                                  [&](int id) { changes.push_back(id); });
  ASSERT_NE(pane, nullptr);
  pane->Navigate("about:blank");
  // A handler declared the old way only runs in the control's default document mode; the script
  // after it then sets the title.
  const std::string page =
      "<html><head><title></title><style>body{margin:0}</style></head><body><div>录像</div></body></html>"
      "<script language=Javascript>function document.onkeydown(){return false;}"
      "document.title='-window -loadfile';</script>";
  ASSERT_TRUE(pane->Write(page));
  EXPECT_EQ(pane->Title(), "-window -loadfile");
  ASSERT_FALSE(changes.empty()) << "the title change is reported";
  for (int id : changes) EXPECT_EQ(id, 7);

  pane->SetBodyScroll("no");
  changes.clear();
  ASSERT_TRUE(pane->Write("<html><head><title></title></head><body></body></html>"));
  EXPECT_EQ(pane->Title(), "") << "a new page replaces the old one";
}

}  // namespace
}  // namespace velkhorn::platform::win32
