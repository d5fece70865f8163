#pragma once
// The program's texts are UTF-8; the system's wide functions take UTF-16.
#include <string>
#include <string_view>

namespace velkhorn::platform::win32 {

std::wstring Wide(std::string_view utf8);
std::string Narrow(std::wstring_view wide);

}  // namespace velkhorn::platform::win32
