#pragma once
// UTF-8 text helpers: the program keeps all text as UTF-8 and counts characters, not bytes, where
// a limit or a position is given in characters.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace velkhorn::base {

// Length of the UTF-8 sequence that starts with this byte; 1 for a stray continuation byte.
std::size_t Utf8SequenceLength(unsigned char lead);
// Number of code points; a malformed byte counts as one character.
std::size_t Utf8Length(std::string_view text);
// The first `count` characters.
std::string Utf8Left(std::string_view text, std::size_t count);
// Characters from `start` (0-based) on, at most `count` of them.
std::string Utf8Mid(std::string_view text, std::size_t start, std::size_t count = std::string::npos);

// Appends one code point as UTF-8; surrogate values are written as they are (three bytes).
void AppendUtf8(std::string& out, char32_t codePoint);

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);
// The same appended to `out`: nothing is allocated while it fits in out's room.
void AppendUtf16AsUtf8(std::u16string_view text, std::string& out);

// Letter case of A-Z only: file, key and process names compare this way, and a byte of a multi-byte
// character (GBK or UTF-8) is never changed.
constexpr char AsciiLower(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char AsciiUpper(char c) noexcept { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
std::string AsciiLowerCopy(std::string_view text);
std::string AsciiUpperCopy(std::string_view text);
bool EqualNoCase(std::string_view a, std::string_view b) noexcept;

// Paths from and to the program's UTF-8 text, the one way for every folder: the bytes are taken as
// UTF-8 whatever the system's code page.
std::filesystem::path PathFromUtf8(std::string_view text);
std::string Utf8FromPath(const std::filesystem::path& path);

}  // namespace velkhorn::base
