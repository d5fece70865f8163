// The catalogue reply over arbitrary bytes: read back line by line, each line after a "$", then read into
// the catalogue's records the map tab lists; every line's download address reduced to the file name a map
// would be stored under.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "online/maps.h"
#include "online/news.h"
#include "online/web_text.h"

using namespace velkhorn::online;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view reply(reinterpret_cast<const char*>(data), size);
  const std::string text = JoinReplyLines(ReplyFileContent(reply), true);
  if (text.empty() || text.front() != '$' || text.find_first_of("\r\n") != std::string::npos) __builtin_trap();
  if (!IsAcceptedReply(text)) return 0;
  const std::vector<CatalogueLine> lines = ParseCatalogue(text);
  // A line after every "$", and no field holding a separator.
  if (lines.size() != static_cast<std::size_t>(std::count(text.begin(), text.end(), '$'))) __builtin_trap();
  for (const CatalogueLine& line : lines) {
    for (const std::string* field : {&line.category, &line.name, &line.note, &line.address}) {
      if (field->find_first_of("|$") != std::string::npos) __builtin_trap();
    }
    // A stored name never leaves its folder: one plain name, no separators or drive colons, no dot runs,
    // nothing Windows refuses, no dot or blank at either end.
    const std::string stem = SafeFileStem(MakeDownloadRecord(line, 0).stem);
    for (unsigned char c : stem) {
      if (c < 0x20 || c == 0x7F || std::string_view("\\/:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos) {
        __builtin_trap();
      }
    }
    if (stem.find("..") != std::string::npos) __builtin_trap();
    if (!stem.empty() && (stem.front() == '.' || stem.front() == ' ' || stem.back() == '.' || stem.back() == ' ')) {
      __builtin_trap();
    }
    const std::string file = MapFileName(MakeDownloadRecord(line, 0));
    if (file.empty() != stem.empty()) __builtin_trap();
  }
  return 0;
}
