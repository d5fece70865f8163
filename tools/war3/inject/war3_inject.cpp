// Test helper for the stand-in game: sends synthetic input the way the companion does (keybd_event,
// mouse_event, SetCursorPos, the clipboard's CF_TEXT bytes), so the end-to-end tests can check what the
// stand-in makes of tagged and untagged synthetic input without the companion itself.
//
// Usage: war3-inject.exe STEP...   steps run in order:
//   tag=on|off     following events carry the companion's tag 0x564B484E as extra information (default on)
//   down=VK up=VK press=VK         one key event, or a press and its release (VK in decimal)
//   pos=X,Y        SetCursorPos to a screen point
//   click=1|2      one mouse_event with the down and up flags of the left (1) or right (2) button
//   clip=HEX       the clipboard holds exactly these bytes as CF_TEXT (HEX may be empty)
//   wait=MS        Sleep
//   window         checks that a top-level window of class and title "Warcraft III" exists
// Exit code 0 when every step was carried out, 2 for a step it does not understand, 3 when one failed,
// 4 when the window step found no such window.
#ifndef UNICODE
#define UNICODE
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

constexpr ULONG_PTR kOwnInputTag = 0x564B484E;

bool SetClipboardBytes(HWND owner, const std::string& bytes) {
  bool opened = false;
  for (int attempt = 0; attempt < 50 && !(opened = OpenClipboard(owner)); ++attempt) Sleep(10);
  if (!opened) return false;
  EmptyClipboard();
  HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, bytes.size() + 1);
  bool ok = false;
  if (data) {
    char* target = static_cast<char*>(GlobalLock(data));
    std::memcpy(target, bytes.data(), bytes.size());
    target[bytes.size()] = '\0';
    GlobalUnlock(data);
    ok = SetClipboardData(CF_TEXT, data) != nullptr;
    if (!ok) GlobalFree(data);
  }
  CloseClipboard();
  return ok;
}

bool ParseHex(const wchar_t* text, std::string& out) {
  size_t n = wcslen(text);
  if (n % 2) return false;
  for (size_t i = 0; i < n; i += 2) {
    wchar_t pair[3] = {text[i], text[i + 1], 0};
    wchar_t* end = nullptr;
    long value = wcstol(pair, &end, 16);
    if (*end) return false;
    out.push_back(static_cast<char>(value));
  }
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  HWND owner = CreateWindowExW(0, L"STATIC", L"war3-inject", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ULONG_PTR tag = kOwnInputTag;
  for (int i = 1; i < argc; ++i) {
    std::wstring step = argv[i];
    size_t eq = step.find(L'=');
    std::wstring name = step.substr(0, eq);
    std::wstring value = eq == std::wstring::npos ? std::wstring() : step.substr(eq + 1);
    int number = _wtoi(value.c_str());
    if (name == L"tag") {
      tag = value == L"off" ? 0 : kOwnInputTag;
    } else if (name == L"down" || name == L"up" || name == L"press") {
      BYTE vk = static_cast<BYTE>(number);
      BYTE scan = static_cast<BYTE>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
      if (name != L"up") keybd_event(vk, scan, 0, tag);
      if (name != L"down") keybd_event(vk, scan, KEYEVENTF_KEYUP, tag);
    } else if (name == L"pos") {
      int x = 0, y = 0;
      if (swscanf(value.c_str(), L"%d,%d", &x, &y) != 2) return 2;
      if (!SetCursorPos(x, y)) return 3;
    } else if (name == L"click") {
      DWORD flags = number == 1 ? (MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_LEFTUP)
                  : number == 2 ? (MOUSEEVENTF_RIGHTDOWN | MOUSEEVENTF_RIGHTUP) : 0;
      if (!flags) return 2;
      mouse_event(flags, 0, 0, 0, tag);
    } else if (name == L"clip") {
      std::string bytes;
      if (!ParseHex(value.c_str(), bytes)) return 2;
      if (!SetClipboardBytes(owner, bytes)) return 3;
    } else if (name == L"window") {
      if (!FindWindowW(L"Warcraft III", L"Warcraft III")) return 4;
    } else if (name == L"wait") {
      Sleep(static_cast<DWORD>(number));
    } else {
      std::fwprintf(stderr, L"war3-inject: unknown step %ls\n", step.c_str());
      return 2;
    }
  }
  if (owner) DestroyWindow(owner);
  return 0;
}
