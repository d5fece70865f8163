#include "platform/win32/win32_registry.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/win32/win32_text.h"

namespace velkhorn::platform::win32 {
namespace {

HKEY RootKey(RegistryRoot root) { return root == RegistryRoot::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE; }

}  // namespace

std::optional<std::string> Win32Registry::ReadString(RegistryRoot root, std::string_view key, std::string_view name) {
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

std::optional<std::uint32_t> Win32Registry::ReadDword(RegistryRoot root, std::string_view key, std::string_view name) {
  DWORD value = 0, size = sizeof(value);
  if (RegGetValueW(RootKey(root), Wide(key).c_str(), Wide(name).c_str(), RRF_RT_REG_DWORD, nullptr, &value, &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  return value;
}

bool Win32Registry::WriteString(RegistryRoot root, std::string_view key, std::string_view name, std::string_view value) {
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

bool Win32Registry::WriteDword(RegistryRoot root, std::string_view key, std::string_view name, std::uint32_t value) {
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

bool Win32Registry::DeleteValue(RegistryRoot root, std::string_view key, std::string_view name) {
  HKEY h = nullptr;
  if (RegOpenKeyExW(RootKey(root), Wide(key).c_str(), 0, KEY_SET_VALUE, &h) != ERROR_SUCCESS) return false;
  LONG rc = RegDeleteValueW(h, Wide(name).c_str());
  RegCloseKey(h);
  return rc == ERROR_SUCCESS;
}

}  // namespace velkhorn::platform::win32
