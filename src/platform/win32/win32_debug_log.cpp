#include "platform/win32/win32_debug_log.h"

#include <windows.h>
#include <shlobj.h>

#include "platform/win32/win32_text.h"

namespace velkhorn::platform::win32 {

std::filesystem::path DebugLogFile() {
  PWSTR folder = nullptr;
  std::filesystem::path file;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &folder)) && folder != nullptr) {
    file = std::filesystem::path(folder) / L"Velkhorn" / L"debug.log";
  }
  CoTaskMemFree(folder);
  return file;
}

void DebuggerOutput(std::string_view line) noexcept {
  try {
    std::wstring text = Wide(line);
    text += L"\r\n";
    OutputDebugStringW(text.c_str());
  } catch (...) {
  }
}

}  // namespace velkhorn::platform::win32
