// The INI reader and the in-place writer over arbitrary file bytes, in every encoding a file can have.
//
// The input is split by FuzzedDataProvider into a section name, a key name, a value and the file. Names
// are drawn from a small alphabet that the file format can hold (a name with a line break, or a key with
// "=" or a leading "[", cannot be written back and found again); value and file are arbitrary bytes.
// Properties: reading never returns more than the buffer holds; a written value reads back as the ANSI
// functions give it (through the code page, line breaks as blanks, blanks around it and one pair of
// quotes gone); another key reads as before; the file keeps its encoding.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "settings/gbk.h"
#include "settings/profile.h"

namespace {

using namespace velkhorn::settings;

std::string Name(FuzzedDataProvider& in, bool key) {
  static constexpr std::string_view kLetters[] = {"a", "B", "1", " ", "_", ";", "[", "]", ".", "=", "中", "键", "\t"};
  std::string name;
  const std::size_t length = in.ConsumeIntegralInRange<std::size_t>(0, 6);
  for (std::size_t i = 0; i < length; ++i) {
    std::string_view letter = kLetters[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kLetters) - 1)];
    if (key && (letter == "=" || (letter == "[" && name.find_first_not_of(" \t") == std::string::npos))) continue;
    name += letter;
  }
  return name;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\x1a'; }

// What reading a written value gives back, by the rules of the format.
std::string Expected(std::string_view value) {
  std::string gbk = Utf8ToGbk(value);
  for (char& c : gbk) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  std::string_view v = gbk;
  while (!v.empty() && IsBlank(v.front())) v.remove_prefix(1);
  while (!v.empty() && IsBlank(v.back())) v.remove_suffix(1);
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
  return GbkToUtf8(v);
}

bool SameNameNoCase(std::string_view a, std::string_view b) {
  auto trim = [](std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
  };
  a = trim(a);
  b = trim(b);
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const std::string section = Name(in, false);
  const std::string key = Name(in, true);
  const std::string otherKey = Name(in, true);
  const std::size_t bufferSize = in.ConsumeIntegralInRange<std::size_t>(0, 80);
  const std::string value = in.ConsumeRandomLengthString(200);
  const std::string file = in.ConsumeRemainingBytesAsString();

  const std::string cut = ReadProfileString(file, section, key, bufferSize);
  if (Utf8ToGbk(cut).size() + 1 > std::max<std::size_t>(bufferSize, 1)) __builtin_trap();
  (void)FindProfileValue(file, section, key);
  (void)UpdateProfileBytes(file, section, key, value);

  const std::string otherBefore = ReadProfileString(file, section, otherKey, 1 << 20);
  const std::string written = WriteProfileStrings(file, section, {{key, value}});
  if (DetectProfileEncoding(written) != DetectProfileEncoding(file)) __builtin_trap();
  if (ReadProfileString(written, section, key, 1 << 20) != Expected(value)) __builtin_trap();
  if (!SameNameNoCase(key, otherKey) && ReadProfileString(written, section, otherKey, 1 << 20) != otherBefore) {
    __builtin_trap();
  }
  return 0;
}
