// The GBK decoder and encoder over arbitrary bytes. Properties: the decoder gives valid UTF-8; what it
// gives encodes and decodes to itself; a prefix never splits a double-byte character nor passes the limit.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "settings/gbk.h"

namespace {

bool ValidUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    char32_t cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (std::size_t k = 1; k < n; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velkhorn::settings;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const std::string text = GbkToUtf8(bytes);
  if (!ValidUtf8(text)) __builtin_trap();
  if (GbkToUtf8(Utf8ToGbk(text)) != text) __builtin_trap();
  (void)Utf8ToGbk(bytes);  // the same bytes taken as (often malformed) UTF-8

  for (std::size_t limit : {std::size_t{0}, std::size_t{1}, size / 2, size, size + 1}) {
    const std::string_view prefix = GbkPrefix(bytes, limit);
    if (prefix.size() > limit || bytes.substr(0, prefix.size()) != prefix) __builtin_trap();
    std::size_t pos = 0;
    while (pos < prefix.size()) pos += GbkCharLength(bytes, pos);
    if (pos != prefix.size()) __builtin_trap();  // ends on a character boundary
  }
  return 0;
}
