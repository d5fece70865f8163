#pragma once
// A deterministic stand-in for the operating system, for tests: a virtual clock that moves only when
// the program sleeps or the test advances it, a fake desktop of windows, a hook chain that real and
// synthetic input run through the way Windows runs it, and scripted answers for dialogs and menus.
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/platform.h"

namespace velkhorn::platform::sim {

// One event that left the hook chain (delivered) or that the program sent (sent).
struct InputRecord {
  enum class Type { Key, Mouse } type = Type::Key;
  std::uint32_t code = 0;  // virtual key, or the mouse message
  bool release = false;    // keys only
  bool own = false;        // carried the program's tag
  Point pt;                // cursor position at the time
  WindowId window = 0;     // where it was delivered (0 for sent records)
  std::uint64_t time = 0;
  friend bool operator==(const InputRecord&, const InputRecord&) = default;
};

struct ShownMessage {
  std::string text;
  std::string title;
  MessageButtons buttons;
  MessageIcon icon;
};

struct StartedProcess {
  std::string commandLine;
  ShowState show;
  std::filesystem::path workingDirectory;
};

class SimPlatform final : public Input,
                          public Desktop,
                          public Clipboard,
                          public Registry,
                          public Processes,
                          public EventLoop,
                          public Dialogs,
                          public UiHost,
                          public Tray {
 public:
  SimPlatform();
  ~SimPlatform() override;

  Platform platform() { return Platform{*this, *this, *this, *this, *this, *this, *this, *this, *this}; }

  // ---- what a user does ----
  void UserKeyDown(int vk);
  void UserKeyUp(int vk);
  void UserKeyTap(int vk) { UserKeyDown(vk); UserKeyUp(vk); }
  void UserMouseMove(Point screenPoint);
  void UserMouseButton(std::uint32_t message);  // kMsgLButtonDown, kMsgLButtonUp, ...
  void UserClick(bool right = false);

  // ---- the virtual clock ----
  // Runs due work, moving the clock forward to each due timer and scheduled action, up to ms from now.
  void Advance(std::uint64_t ms);
  // Runs fn when the clock reaches now + delayMs, from inside the program's next message dispatch.
  void At(std::uint64_t delayMs, std::function<void()> fn);

  // ---- the fake desktop ----
  struct FakeWindow {
    WindowId id = 0;
    std::string className;
    std::string title;
    Rect windowRect;   // screen
    Rect clientRect;   // client coordinates
    Point clientOrigin;  // screen point of the client area's top-left
    std::uint32_t processId = 0;
  };
  WindowId AddWindow(std::string className, std::string title, Rect windowRect, int border = 0, int caption = 0,
                     std::uint32_t processId = 0);
  void RemoveWindow(WindowId id);
  void SetForegroundWindow(WindowId id) { foreground_ = id; }
  FakeWindow* FindFake(WindowId id);
  std::optional<Rect> clipRect() const { return clip_; }
  void SetScreen(int width, int height) { screen_ = {width, height, 60}; }

  // ---- what the program did ----
  std::vector<InputRecord> sent;       // synthetic input, in order
  std::vector<InputRecord> delivered;  // input that passed every hook
  std::vector<Point> cursorMoves;      // SetCursorPos calls
  std::vector<ShownMessage> messages;
  std::vector<StartedProcess> started;
  std::vector<std::string> opened;
  std::vector<std::string> poppedMenus;  // names of the menus popped up
  std::string clipboardBytes;
  int keyboardHookCount() const { return static_cast<int>(keyboardHooks_.size()); }
  int mouseHookCount() const { return static_cast<int>(mouseHooks_.size()); }
  int installCount = 0;  // hooks installed so far
  bool quitRequested() const { return quit_.has_value(); }
  std::optional<int> quitCode() const { return quit_; }

  // ---- scripted answers ----
  std::deque<MessageAnswer> messageAnswers;  // when empty: Ok, or No for questions
  // Runs while a message box is up, before it is answered: what the user sees at that moment.
  std::function<void(const ShownMessage&)> whileMessageShown;
  std::deque<std::optional<std::string>> fileAnswers;
  std::deque<std::optional<std::string>> folderAnswers;
  std::deque<std::string> menuChoices;  // item names; empty: the menu is dismissed
  std::vector<std::string> processImages{"velkhorn.exe"};
  std::map<std::uint32_t, std::string> processPaths;
  bool anotherInstanceHolds = false;
  bool registryWritable = true;
  std::filesystem::path programPath = "C:\\Velkhorn\\velkhorn.exe";
  std::string systemDirectory = "C:\\Windows\\system32";
  std::vector<FixedDrive> fixedDrives;  // tests point the roots at temporary folders
  // Runs at the start of every PumpPending: what the user does while the program lets events through.
  std::function<void()> duringPump;

  // ---- the tray ----
  std::string trayTip;
  void TrayNotify(std::uint32_t mouseMessage);

  // ---- Input ----
  HookId InstallKeyboardHook(KeyboardHookSink& sink) override;
  HookId InstallMouseHook(MouseHookSink& sink) override;
  void RemoveHook(HookId id) override;
  void SendKey(std::uint8_t vk, bool release) override;
  void SendMouseButtons(std::uint32_t buttonFlags) override;
  std::int16_t AsyncKeyState(int vk) override;

  // ---- Desktop ----
  WindowId FindTopWindow(std::string_view className, std::string_view title) override;
  WindowId ForegroundWindow() override { return foreground_; }
  WindowId WindowAt(Point screenPoint) override;
  std::string ClassName(WindowId window) override;
  Rect WindowRect(WindowId window) override;
  Rect ClientRect(WindowId window) override;
  std::uint32_t WindowProcessId(WindowId window) override;
  bool SetForeground(WindowId window) override;
  Point CursorPos() override { return cursor_; }
  void SetCursorPos(Point screenPoint) override;
  void ClipCursor(std::optional<Rect> screenRect) override;
  DisplayMode CurrentDisplayMode() override { return screen_; }
  Rect WorkArea() override { return Rect{0, 0, screen_.width, screen_.height - 40}; }

  // ---- Clipboard ----
  bool Clear() override;
  bool SetTextBytes(std::string_view bytes) override;
  std::string TextBytes() override { return clipboardBytes; }

  // ---- Registry ----
  std::optional<std::string> ReadString(RegistryRoot root, std::string_view key, std::string_view name) override;
  std::optional<std::uint32_t> ReadDword(RegistryRoot root, std::string_view key, std::string_view name) override;
  bool WriteString(RegistryRoot root, std::string_view key, std::string_view name, std::string_view value) override;
  bool WriteDword(RegistryRoot root, std::string_view key, std::string_view name, std::uint32_t value) override;
  bool DeleteValue(RegistryRoot root, std::string_view key, std::string_view name) override;

  // ---- Processes ----
  bool Start(const std::string& commandLine, ShowState show, const std::filesystem::path& workingDirectory) override;
  bool Open(const std::string& target) override;
  std::vector<std::string> ProcessImageNames() override { return processImages; }
  std::string ProcessImagePath(std::uint32_t processId) override;
  bool ClaimSingleInstance(std::string_view name) override;
  std::filesystem::path ProgramPath() override { return programPath; }
  std::string SystemDirectory() override { return systemDirectory; }
  std::vector<FixedDrive> FixedDrives() override { return fixedDrives; }

  // ---- EventLoop ----
  std::uint64_t NowMs() override { return now_; }
  void Sleep(int ms) override;
  void PumpPending() override;
  TimerId StartTimer(int intervalMs, std::function<void()> tick) override;
  void StopTimer(TimerId id) override;
  void Post(void (*fn)(void*), void* context) noexcept override;
  int Run() override;
  void Quit(int exitCode) override { quit_ = exitCode; }
  int timerCount() const { return static_cast<int>(timers_.size()); }

  // ---- Dialogs ----
  MessageAnswer ShowMessage(std::string_view text, std::string_view title, MessageButtons buttons,
                            MessageIcon icon) override;
  std::optional<std::string> PickFile(std::string_view filter, std::string_view title, std::string_view startPath,
                                      bool openMode) override;
  std::optional<std::string> PickFolder(WindowId owner, std::string_view title) override;

  // ---- UiHost ----
  void Realize(ui::Window& window) override;
  void Destroy(ui::Window& window) override;
  WindowId NativeId(const ui::Window& window) override;
  void PopupMenu(ui::MenuItem& menu, ui::Window& owner) override;
  bool IsRealized(const ui::Window& window) const;

  // ---- Tray ----
  bool AddIcon(ui::Window& owner, std::string_view tip, std::function<void(std::uint32_t)> onNotify) override;
  void RemoveIcon() override;
  bool HasIcon() const override { return trayOn_; }
  bool ShowBalloon(std::string_view title, std::string_view text) override;
  std::vector<std::pair<std::string, std::string>> balloons;

 private:
  void RunKey(std::uint32_t vk, bool release, bool own);
  void RunMouse(std::uint32_t message, bool own);
  void Deliver(InputRecord record);
  bool RunDue();
  std::optional<std::uint64_t> NextDue() const;

  std::uint64_t now_ = 1'000'000;
  std::vector<std::pair<HookId, KeyboardHookSink*>> keyboardHooks_;  // newest first
  std::vector<std::pair<HookId, MouseHookSink*>> mouseHooks_;
  HookId nextHook_ = 1;
  bool down_[256] = {};
  Point cursor_{400, 300};
  std::optional<Rect> clip_;
  DisplayMode screen_{1024, 768, 60};
  std::vector<FakeWindow> windows_;
  WindowId foreground_ = 0;
  WindowId nextWindow_ = 0x1000;

  struct Timer {
    int interval = 0;
    std::uint64_t due = 0;
    std::function<void()> tick;
  };
  std::map<TimerId, Timer> timers_;
  TimerId nextTimer_ = 1;
  std::deque<std::pair<void (*)(void*), void*>> posted_;
  std::multimap<std::uint64_t, std::function<void()>> scheduled_;
  std::optional<int> quit_;
  int pumpDepth_ = 0;

  std::map<std::string, std::variant<std::string, std::uint32_t>> registry_;
  std::vector<const ui::Window*> realized_;
  bool instanceClaimed_ = false;
  bool trayOn_ = false;
  std::function<void(std::uint32_t)> trayNotify_;
};

}  // namespace velkhorn::platform::sim
