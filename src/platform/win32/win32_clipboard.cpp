#include "platform/win32/win32_clipboard.h"

#include <algorithm>

namespace velkhorn::platform::win32 {

bool Win32Clipboard::Clear() {
  if (!OpenClipboard(owner_)) return false;
  BOOL ok = EmptyClipboard();
  CloseClipboard();
  return ok != 0;
}

bool Win32Clipboard::SetTextBytes(std::string_view bytes) {
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size() + 1);
  if (memory == nullptr) return false;
  char* target = static_cast<char*>(GlobalLock(memory));
  std::copy(bytes.begin(), bytes.end(), target);
  target[bytes.size()] = '\0';
  GlobalUnlock(memory);
  if (!OpenClipboard(owner_)) {
    GlobalFree(memory);
    return false;
  }
  EmptyClipboard();
  bool ok = SetClipboardData(CF_TEXT, memory) != nullptr;
  CloseClipboard();
  if (!ok) GlobalFree(memory);
  return ok;
}

std::string Win32Clipboard::TextBytes() {
  std::string out;
  if (!OpenClipboard(owner_)) return out;
  if (HANDLE data = GetClipboardData(CF_TEXT)) {
    if (const char* text = static_cast<const char*>(GlobalLock(data))) {
      out = text;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return out;
}

}  // namespace velkhorn::platform::win32
