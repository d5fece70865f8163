#pragma once
// Where the debug log lives on Windows and how its lines reach a debugger.
#include <filesystem>
#include <string_view>

namespace velkhorn::platform::win32 {

// %LOCALAPPDATA%\Velkhorn\debug.log; empty when the folder is unknown.
std::filesystem::path DebugLogFile();
// OutputDebugStringW of the line.
void DebuggerOutput(std::string_view line) noexcept;

}  // namespace velkhorn::platform::win32
