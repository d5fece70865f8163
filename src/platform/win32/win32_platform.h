#pragma once
// The real Windows platform. The only part of the program that includes windows.h.
#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/platform.h"

namespace velkhorn::platform::win32 {

std::wstring Wide(std::string_view utf8);
std::string Narrow(std::wstring_view wide);

class Win32UiHost;

class Win32Platform final : public Input,
                            public Desktop,
                            public Clipboard,
                            public Registry,
                            public Processes,
                            public EventLoop,
                            public Dialogs,
                            public Tray {
 public:
  explicit Win32Platform(HINSTANCE instance);
  ~Win32Platform() override;

  Platform platform();
  HINSTANCE instance() const { return instance_; }
  HWND messageWindow() const { return messageWindow_; }

  // ---- Input ----
  HookId InstallKeyboardHook(KeyboardHookSink& sink) override;
  HookId InstallMouseHook(MouseHookSink& sink) override;
  void RemoveHook(HookId id) override;
  void SendKey(std::uint8_t vk, bool release) override;
  void SendMouseButtons(std::uint32_t buttonFlags) override;
  std::int16_t AsyncKeyState(int vk) override;

  // ---- Desktop ----
  WindowId FindTopWindow(std::string_view className, std::string_view title) override;
  WindowId ForegroundWindow() override;
  WindowId WindowAt(Point screenPoint) override;
  std::string ClassName(WindowId window) override;
  Rect WindowRect(WindowId window) override;
  Rect ClientRect(WindowId window) override;
  std::uint32_t WindowProcessId(WindowId window) override;
  bool SetForeground(WindowId window) override;
  Point CursorPos() override;
  void SetCursorPos(Point screenPoint) override;
  void ClipCursor(std::optional<Rect> screenRect) override;
  DisplayMode CurrentDisplayMode() override;
  Rect WorkArea() override;

  // ---- Clipboard ----
  bool Clear() override;
  bool SetTextBytes(std::string_view bytes) override;
  std::string TextBytes() override;

  // ---- Registry ----
  std::optional<std::string> ReadString(RegistryRoot root, std::string_view key, std::string_view name) override;
  std::optional<std::uint32_t> ReadDword(RegistryRoot root, std::string_view key, std::string_view name) override;
  bool WriteString(RegistryRoot root, std::string_view key, std::string_view name, std::string_view value) override;
  bool WriteDword(RegistryRoot root, std::string_view key, std::string_view name, std::uint32_t value) override;
  bool DeleteValue(RegistryRoot root, std::string_view key, std::string_view name) override;

  // ---- Processes ----
  bool Start(const std::string& commandLine, ShowState show, const std::filesystem::path& workingDirectory) override;
  bool Open(const std::string& target) override;
  std::vector<std::string> ProcessImageNames() override;
  std::string ProcessImagePath(std::uint32_t processId) override;
  bool ClaimSingleInstance(std::string_view name) override;
  std::filesystem::path ProgramPath() override;
  std::string SystemDirectory() override;
  std::vector<FixedDrive> FixedDrives() override;

  // ---- EventLoop ----
  std::uint64_t NowMs() override;
  void Sleep(int ms) override;
  void PumpPending() override;
  TimerId StartTimer(int intervalMs, std::function<void()> tick) override;
  void StopTimer(TimerId id) override;
  void Post(void (*fn)(void*), void* context) noexcept override;
  int Run() override;
  void Quit(int exitCode) override;

  // ---- Dialogs ----
  MessageAnswer ShowMessage(std::string_view text, std::string_view title, MessageButtons buttons,
                            MessageIcon icon) override;
  std::optional<std::string> PickFile(std::string_view filter, std::string_view title, std::string_view startPath,
                                      bool openMode) override;
  std::optional<std::string> PickFolder(WindowId owner, std::string_view title) override;

  // ---- Tray ----
  bool AddIcon(ui::Window& owner, std::string_view tip, std::function<void(std::uint32_t)> onNotify) override;
  void RemoveIcon() override;
  bool HasIcon() const override { return trayAdded_; }
  bool ShowBalloon(std::string_view title, std::string_view text) override;

  Win32UiHost& uiHost() { return *ui_; }
  // The window that owns message boxes: the main window once it exists.
  void SetDialogOwner(HWND owner) { dialogOwner_ = owner; }

 private:
  static LRESULT CALLBACK MessageWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK KeyboardProc(int code, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK MouseProc(int code, WPARAM wParam, LPARAM lParam);
  void FillTrayData(NOTIFYICONDATAW& data) const;

  HINSTANCE instance_;
  HWND messageWindow_ = nullptr;
  HWND dialogOwner_ = nullptr;
  std::unique_ptr<Win32UiHost> ui_;
  std::map<UINT_PTR, std::function<void()>> timers_;
  UINT_PTR nextTimer_ = 1;
  HANDLE instanceMutex_ = nullptr;
  bool quitting_ = false;
  int exitCode_ = 0;

  HWND trayOwner_ = nullptr;
  bool trayAdded_ = false;
  std::wstring trayTip_;
  std::function<void(std::uint32_t)> trayNotify_;
  HICON trayIcon_ = nullptr;
};

}  // namespace velkhorn::platform::win32
