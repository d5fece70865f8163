// The catalogue reply over arbitrary bytes: read back line by line, each line after a "$", then split
// into the catalogue list the map tab reads.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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
  }
  if (bytes + lines.size() - 1 != text.size()) __builtin_trap();
  return 0;
}
