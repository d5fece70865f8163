// The catalogue reply over arbitrary bytes: read back line by line, each line after a "$", then split
// into the catalogue list the map tab reads; every line's download address reduced to the file name a map
// would be stored under.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "online/maps.h"
#include "online/news.h"
#include "online/web_text.h"

using namespace velkhorn::online;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view reply(reinterpret_cast<const char*>(data), size);
  const std::string text = JoinReplyLines(ReplyFileContent(reply), true);
  if (text.empty() || text.front() != '$' || text.find_first_of("\r\n") != std::string::npos) __builtin_trap();
  if (!IsAcceptedReply(text)) return 0;
  const auto lines = SplitText(text, "$");
  // Element 0 is empty; every later one is a line (or a piece of one holding "$") of the reply.
  if (lines.size() < 2 || !lines.front().empty()) __builtin_trap();
  std::size_t bytes = 0;
  for (const auto& line : lines) {
    bytes += line.size();
    for (const auto& field : SplitText(line + "|||||||", "|")) (void)field;
    // A stored name never leaves its folder: one plain name, no separators or drive colons, no dot runs,
    // nothing Windows refuses, no dot or blank at either end.
    const std::string stem = SafeFileStem(AddressStem(ParseCatalogueLine(line).address));
    for (unsigned char c : stem) {
      if (c < 0x20 || c == 0x7F || std::string_view("\\/:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos) {
        __builtin_trap();
      }
    }
    if (stem.find("..") != std::string::npos) __builtin_trap();
    if (!stem.empty() && (stem.front() == '.' || stem.front() == ' ' || stem.back() == '.' || stem.back() == ' ')) {
      __builtin_trap();
    }
  }
  if (bytes + lines.size() - 1 != text.size()) __builtin_trap();
  return 0;
}
