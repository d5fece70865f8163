#include "input/active_scheme.h"

#include <algorithm>
#include <string_view>

#include "input/entries.h"

namespace velkhorn::input {

std::vector<KeyCode> ShownOperations(std::string_view shownEntry) {
  std::vector<KeyCode> codes;
  ForEachShownOperation(shownEntry, [&codes](int code) { codes.push_back(static_cast<KeyCode>(code)); });
  return codes;
}

ActiveKeyScheme::ActiveKeyScheme() { firstEntry_.fill(-1); }

void ActiveKeyScheme::Update(std::span<const std::string> shownEntries) {
  entries_.clear();
  entries_.reserve(shownEntries.size());
  for (const std::string& row : shownEntries) entries_.push_back(ActiveShortcut{ShownOperations(row)});
  // A row is found by its first five characters: for every code, the first row that begins with the
  // code's padded name (a padded name is exactly five characters, so a byte prefix is that comparison).
  for (int code = 0; code < kCodes; ++code) {
    const std::string_view padded = PaddedKeyName(code);
    const auto row = std::find_if(shownEntries.begin(), shownEntries.end(),
                                  [padded](const std::string& text) { return text.starts_with(padded); });
    firstEntry_[static_cast<std::size_t>(code)] =
        row == shownEntries.end() ? std::int16_t{-1} : static_cast<std::int16_t>(row - shownEntries.begin());
  }
}

void ActiveChatScheme::Update(std::span<const std::string> lineTexts) {
  ready_ = lineTexts.size() == static_cast<std::size_t>(kLines);
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    lines_[i] = ready_ ? lineTexts[i] : std::string();
  }
}

}  // namespace velkhorn::input
