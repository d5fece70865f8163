#include "platform/win32/win32_platform.h"

#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <algorithm>
#include <vector>

#include "platform/win32/win32_ui.h"
#include "ui/text.h"

namespace velkhorn::platform::win32 {
namespace {

constexpr UINT kMsgPosted = WM_APP + 1;
constexpr UINT kMsgTray = WM_APP + 2;
constexpr wchar_t kMessageWindowClass[] = L"VelkhornMessageWindow";

// Low-level hook procedures carry no context: these are the program's one keyboard and one mouse hook.
HHOOK g_keyboardHook = nullptr;
KeyboardHookSink* g_keyboardSink = nullptr;
HHOOK g_mouseHook = nullptr;
MouseHookSink* g_mouseSink = nullptr;

HKEY RootKey(RegistryRoot root) { return root == RegistryRoot::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE; }

int ShowCommand(ShowState show) {
  switch (show) {
    case ShowState::Hidden: return SW_HIDE;
    case ShowState::Normal: return SW_SHOWNORMAL;
    case ShowState::Minimized: return SW_SHOWMINIMIZED;
    case ShowState::MinimizedNoActivate: return SW_SHOWMINNOACTIVE;
    case ShowState::Maximized: return SW_SHOWMAXIMIZED;
  }
  return SW_SHOWNORMAL;
}

}  // namespace

std::wstring Wide(std::string_view utf8) {
  std::u16string u16 = ui::Utf8ToUtf16(utf8);
  return std::wstring(u16.begin(), u16.end());
}

std::string Narrow(std::wstring_view wide) {
  std::u16string u16(wide.begin(), wide.end());
  return ui::Utf16ToUtf8(u16);
}

Win32Platform::Win32Platform(HINSTANCE instance) : instance_(instance) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &Win32Platform::MessageWindowProc;
  wc.hInstance = instance_;
  wc.lpszClassName = kMessageWindowClass;
  RegisterClassExW(&wc);
  messageWindow_ = CreateWindowExW(WS_EX_TOOLWINDOW, kMessageWindowClass, L"VelkhornMessages", WS_POPUP, 0, 0, 0, 0,
                                   nullptr, nullptr, instance_, nullptr);
  SetWindowLongPtrW(messageWindow_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  ui_ = std::make_unique<Win32UiHost>(*this);
  trayIcon_ = LoadIconW(instance_, MAKEINTRESOURCEW(1));
  if (trayIcon_ == nullptr) trayIcon_ = LoadIconW(nullptr, IDI_APPLICATION);
}

Win32Platform::~Win32Platform() {
  RemoveIcon();
  if (g_keyboardHook) UnhookWindowsHookEx(g_keyboardHook);
  if (g_mouseHook) UnhookWindowsHookEx(g_mouseHook);
  g_keyboardHook = g_mouseHook = nullptr;
  for (auto& [id, fn] : timers_) KillTimer(messageWindow_, id);
  if (messageWindow_) {
    SetWindowLongPtrW(messageWindow_, GWLP_USERDATA, 0);
    DestroyWindow(messageWindow_);
  }
  if (instanceMutex_) CloseHandle(instanceMutex_);
}

Platform Win32Platform::platform() {
  return Platform{*this, *this, *this, *this, *this, *this, *this, *ui_, *this};
}

LRESULT CALLBACK Win32Platform::MessageWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<Win32Platform*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self != nullptr) {
    switch (msg) {
      case WM_TIMER: {
        auto it = self->timers_.find(wParam);
        if (it != self->timers_.end()) {
          auto tick = it->second;  // the tick may stop its own timer
          tick();
        }
        return 0;
      }
      case kMsgPosted: {
        auto fn = reinterpret_cast<void (*)(void*)>(wParam);
        if (fn != nullptr) fn(reinterpret_cast<void*>(lParam));
        return 0;
      }
      case kMsgTray:
        if (self->trayNotify_) {
          auto notify = self->trayNotify_;
          notify(static_cast<std::uint32_t>(LOWORD(lParam)));
        }
        return 0;
      default:
        break;
    }
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// ---------------------------------------------------------------- input

LRESULT CALLBACK Win32Platform::KeyboardProc(int code, WPARAM wParam, LPARAM lParam) {
  if (code >= 0 && g_keyboardSink != nullptr) {
    const auto* raw = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
    KeyEvent event{raw->vkCode, raw->scanCode, raw->flags, raw->time, raw->dwExtraInfo};
    if (g_keyboardSink->OnKeyboardEvent(event) == HookResult::Swallow) return 1;
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK Win32Platform::MouseProc(int code, WPARAM wParam, LPARAM lParam) {
  if (code >= 0 && g_mouseSink != nullptr) {
    const auto* raw = reinterpret_cast<const MSLLHOOKSTRUCT*>(lParam);
    MouseEvent event{static_cast<std::uint32_t>(wParam), Point{raw->pt.x, raw->pt.y}, raw->flags, raw->time,
                     raw->dwExtraInfo};
    if (g_mouseSink->OnMouseEvent(event) == HookResult::Swallow) return 1;
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

HookId Win32Platform::InstallKeyboardHook(KeyboardHookSink& sink) {
  g_keyboardSink = &sink;
  if (g_keyboardHook == nullptr) g_keyboardHook = SetWindowsHookExW(WH_KEYBOARD_LL, &KeyboardProc, instance_, 0);
  return reinterpret_cast<HookId>(g_keyboardHook);
}

HookId Win32Platform::InstallMouseHook(MouseHookSink& sink) {
  g_mouseSink = &sink;
  if (g_mouseHook == nullptr) g_mouseHook = SetWindowsHookExW(WH_MOUSE_LL, &MouseProc, instance_, 0);
  return reinterpret_cast<HookId>(g_mouseHook);
}

void Win32Platform::RemoveHook(HookId id) {
  if (id == 0) return;
  if (id == reinterpret_cast<HookId>(g_keyboardHook)) {
    UnhookWindowsHookEx(g_keyboardHook);
    g_keyboardHook = nullptr;
    g_keyboardSink = nullptr;
  } else if (id == reinterpret_cast<HookId>(g_mouseHook)) {
    UnhookWindowsHookEx(g_mouseHook);
    g_mouseHook = nullptr;
    g_mouseSink = nullptr;
  }
}

void Win32Platform::SendKey(std::uint8_t vk, bool release) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = vk;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = release ? KEYEVENTF_KEYUP : 0;
  input.ki.dwExtraInfo = kOwnInputTag;
  SendInput(1, &input, sizeof(input));
}

void Win32Platform::SendMouseButtons(std::uint32_t buttonFlags) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = buttonFlags;
  input.mi.dwExtraInfo = kOwnInputTag;
  SendInput(1, &input, sizeof(input));
}

std::int16_t Win32Platform::AsyncKeyState(int vk) { return static_cast<std::int16_t>(GetAsyncKeyState(vk)); }

// ---------------------------------------------------------------- desktop

WindowId Win32Platform::FindTopWindow(std::string_view className, std::string_view title) {
  return reinterpret_cast<WindowId>(FindWindowW(Wide(className).c_str(), Wide(title).c_str()));
}

WindowId Win32Platform::ForegroundWindow() { return reinterpret_cast<WindowId>(GetForegroundWindow()); }

WindowId Win32Platform::WindowAt(Point p) { return reinterpret_cast<WindowId>(WindowFromPoint(POINT{p.x, p.y})); }

std::string Win32Platform::ClassName(WindowId window) {
  wchar_t buffer[256];
  int n = GetClassNameW(reinterpret_cast<HWND>(window), buffer, 256);
  return n > 0 ? Narrow(std::wstring_view(buffer, static_cast<std::size_t>(n))) : std::string();
}

Rect Win32Platform::WindowRect(WindowId window) {
  RECT r{};
  if (!GetWindowRect(reinterpret_cast<HWND>(window), &r)) return {};
  return Rect{r.left, r.top, r.right, r.bottom};
}

Rect Win32Platform::ClientRect(WindowId window) {
  RECT r{};
  if (!GetClientRect(reinterpret_cast<HWND>(window), &r)) return {};
  return Rect{r.left, r.top, r.right, r.bottom};
}

std::uint32_t Win32Platform::WindowProcessId(WindowId window) {
  DWORD pid = 0;
  GetWindowThreadProcessId(reinterpret_cast<HWND>(window), &pid);
  return pid;
}

bool Win32Platform::SetForeground(WindowId window) { return SetForegroundWindow(reinterpret_cast<HWND>(window)) != 0; }

Point Win32Platform::CursorPos() {
  POINT p{};
  GetCursorPos(&p);
  return Point{p.x, p.y};
}

void Win32Platform::SetCursorPos(Point p) { ::SetCursorPos(p.x, p.y); }

void Win32Platform::ClipCursor(std::optional<Rect> r) {
  if (!r) {
    ::ClipCursor(nullptr);
    return;
  }
  RECT rect{r->left, r->top, r->right, r->bottom};
  ::ClipCursor(&rect);
}

DisplayMode Win32Platform::CurrentDisplayMode() {
  DEVMODEW mode{};
  mode.dmSize = sizeof(mode);
  if (!EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode)) {
    return DisplayMode{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), 60};
  }
  return DisplayMode{static_cast<int>(mode.dmPelsWidth), static_cast<int>(mode.dmPelsHeight),
                     static_cast<int>(mode.dmDisplayFrequency)};
}

Rect Win32Platform::WorkArea() {
  RECT r{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
  return Rect{r.left, r.top, r.right, r.bottom};
}

// ---------------------------------------------------------------- clipboard

bool Win32Platform::Clear() {
  if (!OpenClipboard(messageWindow_)) return false;
  BOOL ok = EmptyClipboard();
  CloseClipboard();
  return ok != 0;
}

bool Win32Platform::SetTextBytes(std::string_view bytes) {
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size() + 1);
  if (memory == nullptr) return false;
  char* target = static_cast<char*>(GlobalLock(memory));
  std::copy(bytes.begin(), bytes.end(), target);
  target[bytes.size()] = '\0';
  GlobalUnlock(memory);
  if (!OpenClipboard(messageWindow_)) {
    GlobalFree(memory);
    return false;
  }
  EmptyClipboard();
  bool ok = SetClipboardData(CF_TEXT, memory) != nullptr;
  CloseClipboard();
  if (!ok) GlobalFree(memory);
  return ok;
}

std::string Win32Platform::TextBytes() {
  std::string out;
  if (!OpenClipboard(messageWindow_)) return out;
  if (HANDLE data = GetClipboardData(CF_TEXT)) {
    if (const char* text = static_cast<const char*>(GlobalLock(data))) {
      out = text;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return out;
}

// ---------------------------------------------------------------- registry

std::optional<std::string> Win32Platform::ReadString(RegistryRoot root, std::string_view key, std::string_view name) {
  HKEY h = nullptr;
  if (RegOpenKeyExW(RootKey(root), Wide(key).c_str(), 0, KEY_QUERY_VALUE, &h) != ERROR_SUCCESS) return std::nullopt;
  std::wstring valueName = Wide(name);
  DWORD type = 0, size = 0;
  std::optional<std::string> result;
  if (RegQueryValueExW(h, valueName.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
    std::vector<BYTE> data(size + sizeof(wchar_t) * 2, 0);
    DWORD got = size;
    if (RegQueryValueExW(h, valueName.c_str(), nullptr, &type, data.data(), &got) == ERROR_SUCCESS) {
      if (type == REG_SZ || type == REG_EXPAND_SZ) {
        std::wstring text(reinterpret_cast<const wchar_t*>(data.data()), got / sizeof(wchar_t));
        result = Narrow(text.substr(0, text.find(L'\0')));
      } else if (type == REG_DWORD && got >= 4) {
        DWORD value = 0;
        std::copy(data.begin(), data.begin() + 4, reinterpret_cast<BYTE*>(&value));
        result = std::to_string(value);
      }
    }
  }
  RegCloseKey(h);
  return result;
}

std::optional<std::uint32_t> Win32Platform::ReadDword(RegistryRoot root, std::string_view key, std::string_view name) {
  DWORD value = 0, size = sizeof(value);
  if (RegGetValueW(RootKey(root), Wide(key).c_str(), Wide(name).c_str(), RRF_RT_REG_DWORD, nullptr, &value, &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  return value;
}

bool Win32Platform::WriteString(RegistryRoot root, std::string_view key, std::string_view name, std::string_view value) {
  HKEY h = nullptr;
  if (RegCreateKeyExW(RootKey(root), Wide(key).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &h, nullptr) !=
      ERROR_SUCCESS) {
    return false;
  }
  std::wstring text = Wide(value);
  LONG rc = RegSetValueExW(h, Wide(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                           static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(h);
  return rc == ERROR_SUCCESS;
}

bool Win32Platform::WriteDword(RegistryRoot root, std::string_view key, std::string_view name, std::uint32_t value) {
  HKEY h = nullptr;
  if (RegCreateKeyExW(RootKey(root), Wide(key).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &h, nullptr) !=
      ERROR_SUCCESS) {
    return false;
  }
  DWORD v = value;
  LONG rc = RegSetValueExW(h, Wide(name).c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof(v));
  RegCloseKey(h);
  return rc == ERROR_SUCCESS;
}

bool Win32Platform::DeleteValue(RegistryRoot root, std::string_view key, std::string_view name) {
  HKEY h = nullptr;
  if (RegOpenKeyExW(RootKey(root), Wide(key).c_str(), 0, KEY_SET_VALUE, &h) != ERROR_SUCCESS) return false;
  LONG rc = RegDeleteValueW(h, Wide(name).c_str());
  RegCloseKey(h);
  return rc == ERROR_SUCCESS;
}

// ---------------------------------------------------------------- processes

bool Win32Platform::Start(const std::string& commandLine, ShowState show, const std::filesystem::path& workingDirectory) {
  std::wstring line = Wide(commandLine);
  std::vector<wchar_t> mutableLine(line.begin(), line.end());
  mutableLine.push_back(L'\0');
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = static_cast<WORD>(ShowCommand(show));
  PROCESS_INFORMATION pi{};
  std::wstring dir = workingDirectory.wstring();
  if (!CreateProcessW(nullptr, mutableLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      dir.empty() ? nullptr : dir.c_str(), &si, &pi)) {
    return false;
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return true;
}

bool Win32Platform::Open(const std::string& target) {
  auto rc = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", Wide(target).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  return rc > 32;
}

std::vector<std::string> Win32Platform::ProcessImageNames() {
  std::vector<std::string> names;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return names;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL ok = Process32FirstW(snapshot, &entry); ok; ok = Process32NextW(snapshot, &entry)) {
    std::wstring_view name(entry.szExeFile, wcsnlen(entry.szExeFile, MAX_PATH));
    names.push_back(Narrow(name));
  }
  CloseHandle(snapshot);
  return names;
}

std::string Win32Platform::ProcessImagePath(std::uint32_t processId) {
  // Querying the image name needs no more than this right; no debug privilege is taken.
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
  if (process == nullptr) return {};
  wchar_t buffer[MAX_PATH * 2];
  DWORD size = static_cast<DWORD>(std::size(buffer));
  std::string path;
  if (QueryFullProcessImageNameW(process, 0, buffer, &size)) path = Narrow(std::wstring_view(buffer, size));
  CloseHandle(process);
  return path;
}

bool Win32Platform::ClaimSingleInstance(std::string_view name) {
  if (instanceMutex_ != nullptr) return true;
  HANDLE mutex = CreateMutexW(nullptr, TRUE, Wide(name).c_str());
  if (mutex == nullptr) return true;  // no primitive: the process count still guards the start
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return false;
  }
  instanceMutex_ = mutex;
  return true;
}

std::filesystem::path Win32Platform::ProgramPath() {
  wchar_t buffer[MAX_PATH * 2];
  DWORD n = GetModuleFileNameW(nullptr, buffer, static_cast<DWORD>(std::size(buffer)));
  return std::filesystem::path(std::wstring(buffer, n));
}

std::string Win32Platform::SystemDirectory() {
  wchar_t buffer[MAX_PATH];
  UINT n = GetSystemDirectoryW(buffer, MAX_PATH);
  return Narrow(std::wstring_view(buffer, n));
}

std::vector<FixedDrive> Win32Platform::FixedDrives() {
  std::vector<FixedDrive> drives;
  wchar_t buffer[512];
  DWORD n = GetLogicalDriveStringsW(static_cast<DWORD>(std::size(buffer)), buffer);
  if (n == 0 || n >= std::size(buffer)) return drives;
  // One NUL-terminated root per drive ("C:" + backslash), in letter order, then an empty string.
  for (const wchar_t* root = buffer; *root != L'\0'; root += wcslen(root) + 1) {
    if (GetDriveTypeW(root) != DRIVE_FIXED) continue;
    wchar_t letter = root[0];
    if (letter >= L'a' && letter <= L'z') letter = static_cast<wchar_t>(letter - L'a' + L'A');
    if (letter < L'A' || letter > L'Z') continue;
    drives.push_back(FixedDrive{static_cast<char>(letter), Narrow(root)});
  }
  return drives;
}

// ---------------------------------------------------------------- event loop

std::uint64_t Win32Platform::NowMs() { return GetTickCount64(); }

void Win32Platform::Sleep(int ms) {
  if (ms > 0) ::Sleep(static_cast<DWORD>(ms));
}

void Win32Platform::PumpPending() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // Leave the quit for the outer loop.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

TimerId Win32Platform::StartTimer(int intervalMs, std::function<void()> tick) {
  UINT_PTR id = nextTimer_++;
  timers_[id] = std::move(tick);
  ::SetTimer(messageWindow_, id, static_cast<UINT>(std::max(1, intervalMs)), nullptr);
  return id;
}

void Win32Platform::StopTimer(TimerId id) {
  ::KillTimer(messageWindow_, static_cast<UINT_PTR>(id));
  timers_.erase(static_cast<UINT_PTR>(id));
}

void Win32Platform::Post(void (*fn)(void*), void* context) noexcept {
  PostMessageW(messageWindow_, kMsgPosted, reinterpret_cast<WPARAM>(fn), reinterpret_cast<LPARAM>(context));
}

int Win32Platform::Run() {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return quitting_ ? exitCode_ : static_cast<int>(msg.wParam);
}

void Win32Platform::Quit(int exitCode) {
  quitting_ = true;
  exitCode_ = exitCode;
  PostQuitMessage(exitCode);
}

// ---------------------------------------------------------------- dialogs

MessageAnswer Win32Platform::ShowMessage(std::string_view text, std::string_view title, MessageButtons buttons,
                                         MessageIcon icon) {
  UINT type = MB_SETFOREGROUND;
  switch (buttons) {
    case MessageButtons::Ok: type |= MB_OK; break;
    case MessageButtons::OkCancel: type |= MB_OKCANCEL; break;
    case MessageButtons::YesNo: type |= MB_YESNO; break;
    case MessageButtons::YesNoCancel: type |= MB_YESNOCANCEL; break;
  }
  switch (icon) {
    case MessageIcon::None: break;
    case MessageIcon::Information: type |= MB_ICONINFORMATION; break;
    case MessageIcon::Question: type |= MB_ICONQUESTION; break;
    case MessageIcon::Warning: type |= MB_ICONWARNING; break;
    case MessageIcon::Error: type |= MB_ICONERROR; break;
  }
  HWND owner = (dialogOwner_ != nullptr && IsWindowVisible(dialogOwner_)) ? dialogOwner_ : nullptr;
  switch (MessageBoxW(owner, Wide(text).c_str(), Wide(title).c_str(), type)) {
    case IDYES: return MessageAnswer::Yes;
    case IDNO: return MessageAnswer::No;
    case IDCANCEL: return MessageAnswer::Cancel;
    default: return MessageAnswer::Ok;
  }
}

std::optional<std::string> Win32Platform::PickFile(std::string_view filter, std::string_view title,
                                                   std::string_view startPath, bool openMode) {
  std::wstring filterText = Wide(filter);
  std::replace(filterText.begin(), filterText.end(), L'|', L'\0');
  filterText.push_back(L'\0');
  filterText.push_back(L'\0');
  std::wstring titleText = Wide(title);
  std::wstring start = Wide(startPath);
  std::vector<wchar_t> file(4096, L'\0');
  std::wstring initialDir;
  DWORD attributes = start.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(start.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    initialDir = start;
  } else if (!start.empty() && start.size() < file.size()) {
    std::copy(start.begin(), start.end(), file.begin());
  }
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = dialogOwner_;
  ofn.lpstrFilter = filterText.c_str();
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrTitle = titleText.c_str();
  ofn.lpstrInitialDir = initialDir.empty() ? nullptr : initialDir.c_str();
  ofn.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | (openMode ? OFN_FILEMUSTEXIST : 0);
  BOOL ok = openMode ? GetOpenFileNameW(&ofn) : GetSaveFileNameW(&ofn);
  if (!ok) return std::nullopt;
  return Narrow(file.data());
}

std::optional<std::string> Win32Platform::PickFolder(WindowId owner, std::string_view title) {
  std::wstring titleText = Wide(title);
  wchar_t display[MAX_PATH] = {};
  BROWSEINFOW info{};
  info.hwndOwner = reinterpret_cast<HWND>(owner);
  info.pszDisplayName = display;
  info.lpszTitle = titleText.c_str();
  info.ulFlags = BIF_RETURNONLYFSDIRS;
  PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&info);
  if (item == nullptr) return std::nullopt;
  wchar_t path[MAX_PATH] = {};
  BOOL ok = SHGetPathFromIDListW(item, path);
  CoTaskMemFree(item);
  if (!ok) return std::nullopt;
  return Narrow(path);
}

// ---------------------------------------------------------------- tray

void Win32Platform::FillTrayData(NOTIFYICONDATAW& data) const {
  data.cbSize = sizeof(data);
  data.hWnd = messageWindow_;
  data.uID = 1;
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = kMsgTray;
  data.hIcon = trayIcon_;
  wcsncpy(data.szTip, trayTip_.c_str(), std::size(data.szTip) - 1);
}

bool Win32Platform::AddIcon(ui::Window& owner, std::string_view tip, std::function<void(std::uint32_t)> onNotify) {
  trayOwner_ = reinterpret_cast<HWND>(ui_->NativeId(owner));
  trayTip_ = Wide(tip);
  trayNotify_ = std::move(onNotify);
  NOTIFYICONDATAW data{};
  FillTrayData(data);
  trayAdded_ = Shell_NotifyIconW(NIM_ADD, &data) != 0;
  return trayAdded_;
}

void Win32Platform::RemoveIcon() {
  if (!trayAdded_) return;
  NOTIFYICONDATAW data{};
  FillTrayData(data);
  Shell_NotifyIconW(NIM_DELETE, &data);
  trayAdded_ = false;
  trayNotify_ = nullptr;
}

bool Win32Platform::ShowBalloon(std::string_view title, std::string_view text) {
  if (!trayAdded_) return false;
  NOTIFYICONDATAW data{};
  FillTrayData(data);
  data.uFlags = NIF_INFO;
  wcsncpy(data.szInfo, Wide(text).c_str(), std::size(data.szInfo) - 1);
  wcsncpy(data.szInfoTitle, Wide(title).c_str(), std::size(data.szInfoTitle) - 1);
  data.dwInfoFlags = NIIF_INFO;
  return Shell_NotifyIconW(NIM_MODIFY, &data) != 0;
}

}  // namespace velkhorn::platform::win32
