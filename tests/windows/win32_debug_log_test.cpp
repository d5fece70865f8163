// The one guard of the Win32 loop, under Wine: a failing timer tick, posted task or form handler is
// reported in the debug log and the loop goes on.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/debug_log.h"
#include "platform/win32/win32_debug_log.h"
#include "platform/win32/win32_platform.h"
#include "windows/pump_until.h"
#include "settings/profile.h"
#include "ui/controls.h"

namespace velkhorn::platform::win32 {
namespace {

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1)) ++n;
  return n;
}

class Win32GuardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / ("velkhorn-guard-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::remove_all(folder_);
    log_ = std::make_unique<DebugLog>(folder_ / "debug.log");
    InstallDebugLog(log_.get(), &platform_.loop());
  }
  void TearDown() override {
    InstallDebugLog(nullptr, nullptr);
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  std::string LogText() { return settings::ReadFileContent(folder_ / "debug.log").value_or(""); }

  Win32Platform platform_{GetModuleHandleW(nullptr)};
  std::filesystem::path folder_;
  std::unique_ptr<DebugLog> log_;
};

TEST_F(Win32GuardTest, AFailingTickAndPostedTaskAreReportedAndTheLoopGoesOn) {
  int ticks = 0;
  TimerId timer = platform_.loop().StartTimer(10, [&] {
    ++ticks;
    throw std::runtime_error("tick");
  });
  platform_.loop().Post([](void*) { throw 7; }, nullptr);
  int after = 0;
  platform_.loop().Post([](void* p) { ++*static_cast<int*>(p); }, &after);
  ASSERT_TRUE(PumpUntil(platform_, [&] { return ticks >= 2 && after == 1; }))
      << "ticks " << ticks << ", later task ran " << after;
  platform_.loop().StopTimer(timer);
  const std::string text = LogText();
  EXPECT_GE(Count(text, "timer tick: "), 2u) << text;
  EXPECT_EQ(Count(text, "posted task: exception of a non-standard type"), 1u) << text;
  EXPECT_EQ(text.find("tick\n"), std::string::npos) << "the exception's message is not written";
}

TEST_F(Win32GuardTest, AFailingControlHandlerIsReportedAndTheWindowLives) {
  ui::Window window("GuardForm");
  window.SetSize(200, 100);
  auto& button = window.Add<ui::Button>("Throws");
  button.SetBounds({10, 10, 80, 24});
  int clicks = 0;
  button.onClick = [&] {
    ++clicks;
    throw std::logic_error("click");
  };
  platform_.uiHost().Realize(window);
  HWND native = platform_.uiHost().ControlWindow(window, button);
  ASSERT_NE(native, nullptr);
  SendMessageW(native, BM_CLICK, 0, 0);
  SendMessageW(native, BM_CLICK, 0, 0);
  EXPECT_EQ(clicks, 2) << "the window still answers after a failed handler";
  EXPECT_EQ(Count(LogText(), "form window procedure: "), 2u) << LogText();
  platform_.uiHost().Destroy(window);
}

TEST(Win32DebugLog, TheFileLivesInTheLocalApplicationDataFolder) {
  const std::filesystem::path file = DebugLogFile();
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(file.filename(), "debug.log");
  EXPECT_EQ(file.parent_path().filename(), "Velkhorn");
  wchar_t local[MAX_PATH];
  ASSERT_GT(GetEnvironmentVariableW(L"LOCALAPPDATA", local, MAX_PATH), 0u);
  EXPECT_EQ(file.parent_path().parent_path(), std::filesystem::path(local));
}

}  // namespace
}  // namespace velkhorn::platform::win32
