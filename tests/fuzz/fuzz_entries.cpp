// Stored entries, as scheme files and online schemes hold them, over arbitrary text. Properties: a
// stored entry that converts shows an entry that converts back; after one load (which rewrites the file
// with the "164," fillers removed) another load leaves the file as it is; shown text that
// converts behaves the same; the operations walk sees no more than the shown text names. Before that
// first load the forms may still move: the code 167 taken as an operation shows as the padded name
// "禁止" and is saved as the forbid mark, with or without its fillers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "input/entries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velkhorn::input;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  (void)ClampNumber(text, 0);
  (void)ClampNumber(text, 800);

  // What a scheme load writes back for a stored entry, and what it shows.
  auto load = [](const std::string& stored, std::string& shown) {
    shown = StoredToShown(stored);
    if (shown.empty()) return std::string();
    std::string file = ShownToStored(shown);
    if (file.empty()) __builtin_trap();  // a row the list shows is never saved as an empty slot
    for (std::size_t at = file.find("164,"); at != std::string::npos; at = file.find("164,")) file.erase(at, 4);
    return file;
  };
  auto settles = [&](const std::string& stored) {
    std::string shown, again;
    const std::string file = load(stored, shown);
    if (shown.empty()) return;
    if (load(file, again) != file || again.empty()) __builtin_trap();
  };
  settles(std::string(text));
  if (const std::string fromShown = ShownToStored(text); !fromShown.empty()) settles(fromShown);

  std::size_t operations = 0;
  ForEachShownOperation(text, [&](int code) {
    if (code <= 0) __builtin_trap();
    ++operations;
  });
  if (operations > size) __builtin_trap();
  return 0;
}
