#include "platform/sim/sim_platform.h"

#include <algorithm>

#include "ui/text.h"

namespace velkhorn::platform::sim {
namespace {

constexpr int kVkShift = 16, kVkControl = 17, kVkMenu = 18;
constexpr int kVkLShift = 160, kVkRShift = 161, kVkLControl = 162, kVkRControl = 163, kVkLMenu = 164,
              kVkRMenu = 165;

std::string RegistryPath(RegistryRoot root, std::string_view key, std::string_view name) {
  return (root == RegistryRoot::CurrentUser ? "HKCU\\" : "HKLM\\") + ui::AsciiLowerCopy(key) + "\\\\" +
         ui::AsciiLowerCopy(name);
}

// A hook removed by an earlier hook of the same event is not called any more.
template <typename Hooks>
bool StillInstalled(const Hooks& hooks, HookId id) {
  return std::any_of(hooks.begin(), hooks.end(), [id](const auto& h) { return h.first == id; });
}

bool Contains(const Rect& r, Point p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

}  // namespace

SimPlatform::SimPlatform() = default;
SimPlatform::~SimPlatform() = default;

// ---------------------------------------------------------------- input

HookId SimPlatform::InstallKeyboardHook(KeyboardHookSink& sink) {
  HookId id = nextHook_++;
  keyboardHooks_.insert(keyboardHooks_.begin(), {id, &sink});
  ++installCount;
  return id;
}

HookId SimPlatform::InstallMouseHook(MouseHookSink& sink) {
  HookId id = nextHook_++;
  mouseHooks_.insert(mouseHooks_.begin(), {id, &sink});
  ++installCount;
  return id;
}

void SimPlatform::RemoveHook(HookId id) {
  std::erase_if(keyboardHooks_, [id](const auto& h) { return h.first == id; });
  std::erase_if(mouseHooks_, [id](const auto& h) { return h.first == id; });
}

void SimPlatform::RunKey(std::uint32_t vk, bool release, bool own) {
  KeyEvent event;
  event.vkCode = vk;
  event.flags = (release ? kKeyFlagUp : 0u) | (own ? kKeyFlagInjected : 0u);
  if ((down_[kVkMenu] || down_[kVkLMenu] || down_[kVkRMenu]) && vk != kVkControl && vk != kVkLControl &&
      vk != kVkRControl) {
    event.flags |= kKeyFlagAltDown;
  }
  if (vk == kVkMenu || vk == kVkLMenu || vk == kVkRMenu) event.flags = (event.flags & ~kKeyFlagAltDown) | (release ? 0u : kKeyFlagAltDown);
  event.time = static_cast<std::uint32_t>(now_);
  event.extraInfo = own ? kOwnInputTag : 0;
  // A copy: a hook may install or remove hooks while it runs, as the program does around its own keys.
  auto hooks = keyboardHooks_;
  for (const auto& hook : hooks) {
    if (!StillInstalled(keyboardHooks_, hook.first)) continue;
    if (hook.second->OnKeyboardEvent(event) == HookResult::Swallow) return;
  }
  bool isDown = !release;
  down_[vk & 0xFF] = isDown;
  if (vk == kVkLShift || vk == kVkRShift) down_[kVkShift] = isDown;
  if (vk == kVkLControl || vk == kVkRControl) down_[kVkControl] = isDown;
  if (vk == kVkLMenu || vk == kVkRMenu) down_[kVkMenu] = isDown;
  Deliver(InputRecord{InputRecord::Type::Key, vk, release, own, cursor_, foreground_, now_});
}

void SimPlatform::RunMouse(std::uint32_t message, bool own) {
  MouseEvent event;
  event.message = message;
  event.pt = cursor_;
  event.flags = own ? kMouseFlagInjected : 0u;
  event.time = static_cast<std::uint32_t>(now_);
  event.extraInfo = own ? kOwnInputTag : 0;
  auto hooks = mouseHooks_;
  for (const auto& hook : hooks) {
    if (!StillInstalled(mouseHooks_, hook.first)) continue;
    if (hook.second->OnMouseEvent(event) == HookResult::Swallow) return;
  }
  if (message == kMsgLButtonDown) down_[1] = true;
  if (message == kMsgLButtonUp) down_[1] = false;
  if (message == kMsgRButtonDown) down_[2] = true;
  if (message == kMsgRButtonUp) down_[2] = false;
  if (message == kMsgMouseMove) return;
  Deliver(InputRecord{InputRecord::Type::Mouse, message, false, own, cursor_, WindowAt(cursor_), now_});
}

void SimPlatform::Deliver(InputRecord record) { delivered.push_back(record); }

void SimPlatform::UserKeyDown(int vk) { RunKey(static_cast<std::uint32_t>(vk), false, false); }
void SimPlatform::UserKeyUp(int vk) { RunKey(static_cast<std::uint32_t>(vk), true, false); }

void SimPlatform::UserMouseMove(Point screenPoint) {
  Point previous = cursor_;
  cursor_ = screenPoint;
  if (clip_) {
    cursor_.x = std::clamp(cursor_.x, clip_->left, clip_->right - 1);
    cursor_.y = std::clamp(cursor_.y, clip_->top, clip_->bottom - 1);
  }
  // The hook sees the event first; a swallowed move leaves the cursor where it was.
  MouseEvent probe;
  probe.message = kMsgMouseMove;
  probe.pt = cursor_;
  probe.time = static_cast<std::uint32_t>(now_);
  auto hooks = mouseHooks_;
  for (const auto& hook : hooks) {
    if (!StillInstalled(mouseHooks_, hook.first)) continue;
    if (hook.second->OnMouseEvent(probe) == HookResult::Swallow) {
      cursor_ = previous;
      return;
    }
  }
}

void SimPlatform::UserMouseButton(std::uint32_t message) { RunMouse(message, false); }

void SimPlatform::UserClick(bool right) {
  UserMouseButton(right ? kMsgRButtonDown : kMsgLButtonDown);
  UserMouseButton(right ? kMsgRButtonUp : kMsgLButtonUp);
}

void SimPlatform::SendKey(std::uint8_t vk, bool release) {
  sent.push_back(InputRecord{InputRecord::Type::Key, vk, release, true, cursor_, 0, now_});
  RunKey(vk, release, true);
}

void SimPlatform::SendMouseButtons(std::uint32_t buttonFlags) {
  static constexpr std::pair<std::uint32_t, std::uint32_t> kOrder[] = {
      {kMouseLeftDown, kMsgLButtonDown}, {kMouseLeftUp, kMsgLButtonUp},
      {kMouseRightDown, kMsgRButtonDown}, {kMouseRightUp, kMsgRButtonUp}};
  for (auto [flag, message] : kOrder) {
    if ((buttonFlags & flag) == 0) continue;
    sent.push_back(InputRecord{InputRecord::Type::Mouse, message, false, true, cursor_, 0, now_});
    RunMouse(message, true);
  }
}

std::int16_t SimPlatform::AsyncKeyState(int vk) {
  if (vk < 0 || vk > 255) return 0;
  return down_[vk] ? static_cast<std::int16_t>(0x8000) : 0;
}

// ---------------------------------------------------------------- desktop

WindowId SimPlatform::AddWindow(std::string className, std::string title, Rect windowRect, int border, int caption,
                                std::uint32_t processId) {
  FakeWindow w;
  w.id = nextWindow_++;
  w.className = std::move(className);
  w.title = std::move(title);
  w.windowRect = windowRect;
  w.clientOrigin = Point{windowRect.left + border, windowRect.top + caption};
  w.clientRect = Rect{0, 0, windowRect.Width() - 2 * border, windowRect.Height() - caption - border};
  w.processId = processId;
  windows_.push_back(w);
  return w.id;
}

void SimPlatform::RemoveWindow(WindowId id) {
  std::erase_if(windows_, [id](const FakeWindow& w) { return w.id == id; });
  if (foreground_ == id) foreground_ = 0;
}

SimPlatform::FakeWindow* SimPlatform::FindFake(WindowId id) {
  for (auto& w : windows_) {
    if (w.id == id) return &w;
  }
  return nullptr;
}

WindowId SimPlatform::FindTopWindow(std::string_view className, std::string_view title) {
  for (const auto& w : windows_) {
    if (w.className == className && w.title == title) return w.id;
  }
  return 0;
}

WindowId SimPlatform::WindowAt(Point screenPoint) {
  if (const FakeWindow* fg = FindFake(foreground_); fg != nullptr && Contains(fg->windowRect, screenPoint)) return fg->id;
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
    if (Contains(it->windowRect, screenPoint)) return it->id;
  }
  return 0;
}

std::string SimPlatform::ClassName(WindowId window) {
  const FakeWindow* w = FindFake(window);
  return w ? w->className : std::string();
}

Rect SimPlatform::WindowRect(WindowId window) {
  const FakeWindow* w = FindFake(window);
  return w ? w->windowRect : Rect{};
}

Rect SimPlatform::ClientRect(WindowId window) {
  const FakeWindow* w = FindFake(window);
  return w ? w->clientRect : Rect{};
}

std::uint32_t SimPlatform::WindowProcessId(WindowId window) {
  const FakeWindow* w = FindFake(window);
  return w ? w->processId : 0;
}

bool SimPlatform::SetForeground(WindowId window) {
  if (FindFake(window) == nullptr && window != 0) {
    foreground_ = window;  // one of the program's own windows
    return true;
  }
  foreground_ = window;
  return window != 0;
}

void SimPlatform::SetCursorPos(Point screenPoint) {
  cursor_ = screenPoint;
  if (clip_) {
    cursor_.x = std::clamp(cursor_.x, clip_->left, clip_->right - 1);
    cursor_.y = std::clamp(cursor_.y, clip_->top, clip_->bottom - 1);
  }
  cursorMoves.push_back(screenPoint);
}

void SimPlatform::ClipCursor(std::optional<Rect> screenRect) { clip_ = screenRect; }

// ---------------------------------------------------------------- clipboard

bool SimPlatform::Clear() {
  clipboardBytes.clear();
  return true;
}

bool SimPlatform::SetTextBytes(std::string_view bytes) {
  // CF_TEXT ends at its first NUL.
  clipboardBytes = std::string(bytes.substr(0, bytes.find('\0')));
  return true;
}

// ---------------------------------------------------------------- registry

std::optional<std::string> SimPlatform::ReadString(RegistryRoot root, std::string_view key, std::string_view name) {
  auto it = registry_.find(RegistryPath(root, key, name));
  if (it == registry_.end()) return std::nullopt;
  if (const auto* s = std::get_if<std::string>(&it->second)) return *s;
  return std::to_string(std::get<std::uint32_t>(it->second));
}

std::optional<std::uint32_t> SimPlatform::ReadDword(RegistryRoot root, std::string_view key, std::string_view name) {
  auto it = registry_.find(RegistryPath(root, key, name));
  if (it == registry_.end()) return std::nullopt;
  if (const auto* v = std::get_if<std::uint32_t>(&it->second)) return *v;
  return std::nullopt;
}

bool SimPlatform::WriteString(RegistryRoot root, std::string_view key, std::string_view name, std::string_view value) {
  if (!registryWritable) return false;
  registry_[RegistryPath(root, key, name)] = std::string(value);
  return true;
}

bool SimPlatform::WriteDword(RegistryRoot root, std::string_view key, std::string_view name, std::uint32_t value) {
  if (!registryWritable) return false;
  registry_[RegistryPath(root, key, name)] = value;
  return true;
}

bool SimPlatform::DeleteValue(RegistryRoot root, std::string_view key, std::string_view name) {
  if (!registryWritable) return false;
  return registry_.erase(RegistryPath(root, key, name)) > 0;
}

// ---------------------------------------------------------------- processes

bool SimPlatform::Start(const std::string& commandLine, ShowState show, const std::filesystem::path& workingDirectory) {
  started.push_back(StartedProcess{commandLine, show, workingDirectory});
  return true;
}

bool SimPlatform::Open(const std::string& target) {
  opened.push_back(target);
  return true;
}

std::string SimPlatform::ProcessImagePath(std::uint32_t processId) {
  auto it = processPaths.find(processId);
  return it == processPaths.end() ? std::string() : it->second;
}

bool SimPlatform::ClaimSingleInstance(std::string_view) {
  if (anotherInstanceHolds) return false;
  instanceClaimed_ = true;
  return true;
}

// ---------------------------------------------------------------- event loop

void SimPlatform::Sleep(int ms) {
  if (ms > 0) now_ += static_cast<std::uint64_t>(ms);
}

std::optional<std::uint64_t> SimPlatform::NextDue() const {
  std::optional<std::uint64_t> next;
  for (const auto& [id, timer] : timers_) {
    if (!next || timer.due < *next) next = timer.due;
  }
  if (!scheduled_.empty() && (!next || scheduled_.begin()->first < *next)) next = scheduled_.begin()->first;
  return next;
}

bool SimPlatform::RunDue() {
  bool ran = false;
  while (!posted_.empty()) {
    auto [fn, context] = posted_.front();
    posted_.pop_front();
    fn(context);
    ran = true;
  }
  if (!scheduled_.empty() && scheduled_.begin()->first <= now_) {
    auto fn = std::move(scheduled_.begin()->second);
    scheduled_.erase(scheduled_.begin());
    fn();
    return true;
  }
  for (auto& [id, timer] : timers_) {
    if (timer.due <= now_) {
      timer.due = now_ + static_cast<std::uint64_t>(timer.interval);
      auto tick = timer.tick;  // the tick may stop its own timer
      tick();
      return true;
    }
  }
  return ran;
}

void SimPlatform::PumpPending() {
  if (duringPump) {
    auto hook = duringPump;  // the hook may replace itself
    hook();
  }
  ++pumpDepth_;
  while (RunDue()) {
  }
  --pumpDepth_;
}

void SimPlatform::Advance(std::uint64_t ms) {
  const std::uint64_t end = now_ + ms;
  PumpPending();
  while (true) {
    auto next = NextDue();
    if (!next || *next > end) break;
    if (*next > now_) now_ = *next;
    PumpPending();
  }
  now_ = std::max(now_, end);
  PumpPending();
}

void SimPlatform::At(std::uint64_t delayMs, std::function<void()> fn) { scheduled_.emplace(now_ + delayMs, std::move(fn)); }

TimerId SimPlatform::StartTimer(int intervalMs, std::function<void()> tick) {
  TimerId id = nextTimer_++;
  int interval = std::max(1, intervalMs);
  timers_[id] = Timer{interval, now_ + static_cast<std::uint64_t>(interval), std::move(tick)};
  return id;
}

void SimPlatform::StopTimer(TimerId id) { timers_.erase(id); }

void SimPlatform::Post(void (*fn)(void*), void* context) noexcept {
  try {
    posted_.emplace_back(fn, context);
  } catch (...) {
  }
}

int SimPlatform::Run() {
  // Runs until the program quits or nothing but periodic timers is left to do.
  PumpPending();
  while (!quit_ && !scheduled_.empty()) {
    now_ = std::max(now_, scheduled_.begin()->first);
    PumpPending();
  }
  return quit_.value_or(-1);
}

// ---------------------------------------------------------------- dialogs

MessageAnswer SimPlatform::ShowMessage(std::string_view text, std::string_view title, MessageButtons buttons,
                                       MessageIcon icon) {
  messages.push_back(ShownMessage{std::string(text), std::string(title), buttons, icon});
  if (whileMessageShown) whileMessageShown(messages.back());
  if (!messageAnswers.empty()) {
    MessageAnswer answer = messageAnswers.front();
    messageAnswers.pop_front();
    return answer;
  }
  switch (buttons) {
    case MessageButtons::Ok: return MessageAnswer::Ok;
    case MessageButtons::OkCancel: return MessageAnswer::Cancel;
    default: return MessageAnswer::No;
  }
}

std::optional<std::string> SimPlatform::PickFile(std::string_view, std::string_view, std::string_view, bool) {
  if (fileAnswers.empty()) return std::nullopt;
  auto answer = fileAnswers.front();
  fileAnswers.pop_front();
  return answer;
}

std::optional<std::string> SimPlatform::PickFolder(WindowId, std::string_view) {
  if (folderAnswers.empty()) return std::nullopt;
  auto answer = folderAnswers.front();
  folderAnswers.pop_front();
  return answer;
}

// ---------------------------------------------------------------- ui host and tray

void SimPlatform::Realize(ui::Window& window) {
  if (!IsRealized(window)) realized_.push_back(&window);
}

void SimPlatform::Destroy(ui::Window& window) { std::erase(realized_, &window); }

WindowId SimPlatform::NativeId(const ui::Window& window) {
  for (std::size_t i = 0; i < realized_.size(); ++i) {
    if (realized_[i] == &window) return 0x100 + i;
  }
  return 0;
}

bool SimPlatform::IsRealized(const ui::Window& window) const {
  return std::find(realized_.begin(), realized_.end(), &window) != realized_.end();
}

void SimPlatform::PopupMenu(ui::MenuItem& menu, ui::Window&) {
  poppedMenus.push_back(menu.name);
  if (menuChoices.empty()) return;
  std::string choice = menuChoices.front();
  menuChoices.pop_front();
  if (ui::MenuItem* item = menu.Find(choice)) item->UserChoose();
}

bool SimPlatform::AddIcon(ui::Window&, std::string_view tip, std::function<void(std::uint32_t)> onNotify) {
  trayOn_ = true;
  trayTip = std::string(tip);
  trayNotify_ = std::move(onNotify);
  return true;
}

void SimPlatform::RemoveIcon() {
  trayOn_ = false;
  trayNotify_ = nullptr;
}

bool SimPlatform::ShowBalloon(std::string_view title, std::string_view text) {
  balloons.emplace_back(std::string(title), std::string(text));
  return trayOn_;
}

void SimPlatform::TrayNotify(std::uint32_t mouseMessage) {
  if (trayOn_ && trayNotify_) {
    auto notify = trayNotify_;
    notify(mouseMessage);
  }
}

}  // namespace velkhorn::platform::sim
