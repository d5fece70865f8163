#include "platform/win32/window_base.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace velkhorn::platform::win32 {

ATOM RegisterClassOnce(const WNDCLASSEXW& description) noexcept {
  if (description.lpszClassName == nullptr) return 0;
  static std::mutex lock;
  static std::map<std::pair<HINSTANCE, std::wstring>, ATOM> registered;
  try {
    std::lock_guard<std::mutex> hold(lock);
    auto key = std::make_pair(description.hInstance, std::wstring(description.lpszClassName));
    if (auto it = registered.find(key); it != registered.end()) return it->second;
    ATOM atom = RegisterClassExW(&description);
    if (atom == 0 && GetLastError() == ERROR_CLASS_ALREADY_EXISTS) {
      WNDCLASSEXW existing{};
      existing.cbSize = sizeof(existing);
      atom = static_cast<ATOM>(GetClassInfoExW(description.hInstance, description.lpszClassName, &existing));
    }
    if (atom != 0) registered.emplace(std::move(key), atom);
    return atom;
  } catch (...) {
    return 0;  // no memory for the table
  }
}

}  // namespace velkhorn::platform::win32
