#pragma once
// Windows code page 936 (GBK), the ANSI code page of a Chinese Windows, in which the profile
// functions read and write scheme files. The conversion is table-driven and behaves the same on every
// system: MultiByteToWideChar / WideCharToMultiByte with code page 936 and no flags.
#include <cstddef>
#include <string>
#include <string_view>

namespace velkhorn::settings {

// GBK bytes to UTF-8. A lead byte (0x81..0xFE) takes the next byte with it; an unmapped pair or a
// lead byte at the end becomes "?". 0x80 is the euro sign and 0xFF U+F8F5, as on Windows.
std::string GbkToUtf8(std::string_view gbk);

// UTF-8 to GBK. Characters without a GBK cell take Windows' best-fit byte(s) or "?"; malformed
// UTF-8 and characters beyond U+FFFF become "?".
std::string Utf8ToGbk(std::string_view utf8);

// Length in bytes of the character that starts at `pos` of GBK text: 2 for a lead byte followed by
// another byte, else 1.
std::size_t GbkCharLength(std::string_view gbk, std::size_t pos);

// The longest prefix of `gbk` of at most `maxBytes` bytes that does not split a double-byte character.
std::string_view GbkPrefix(std::string_view gbk, std::size_t maxBytes);

}  // namespace velkhorn::settings
