#pragma once
// Shortcut entries in their two textual forms.
//
// Stored form (scheme files, online schemes): a comma, the trigger code, a comma, then each operation
// code followed by a comma: ",81,127,134,125,". The forbid mark is the trigger followed by "164," eight
// times (164 has no name, so those slots read back as nothing); the bare ",81," reads the same.
//
// Shown form (the active scheme list, what the hooks and the player read): the padded trigger name,
// "＝", then "禁止" or the padded operation names joined by "＋": "Q    ＝Ski_1＋20ms ＋MousL".
#include <string>
#include <string_view>

namespace velkhorn::input {

inline constexpr std::string_view kShownEquals = "＝";  // U+FF1D
inline constexpr std::string_view kShownPlus = "＋";    // U+FF0B
inline constexpr std::string_view kForbidText = "禁止";
inline constexpr int kMaxStoredOperations = 7;

// A text of one to four characters that reads as a number gives the largest integer not above it,
// anything else gives 0; the result is then raised to `minimum`. A number is an optional sign, digits
// and at most one decimal point (at least one digit), with optional spaces around it.
int ClampNumber(std::string_view text, int minimum);

// The shown form of a stored entry; empty when its trigger is not a valid trigger.
std::string StoredToShown(std::string_view stored);
// The stored form of a shown entry; empty when the trigger name has no code.
std::string ShownToStored(std::string_view shown);

// Calls fn(code) for every operation of a shown entry, in order, without a limit on their number:
// the text after the first "＝" (up to a second one) is split at "＋", spaces are removed from each piece,
// and pieces whose name has no code are skipped. Allocation-free.
template <typename Fn>
void ForEachShownOperation(std::string_view shown, Fn&& fn);

// Implementation detail of ForEachShownOperation.
int ShownPieceCode(std::string_view piece) noexcept;

template <typename Fn>
void ForEachShownOperation(std::string_view shown, Fn&& fn) {
  std::size_t eq = shown.find(kShownEquals);
  if (eq == std::string_view::npos) return;
  std::string_view ops = shown.substr(eq + kShownEquals.size());
  if (std::size_t second = ops.find(kShownEquals); second != std::string_view::npos) ops = ops.substr(0, second);
  if (ops.empty()) return;
  while (true) {
    std::size_t plus = ops.find(kShownPlus);
    std::string_view piece = ops.substr(0, plus);
    if (int code = ShownPieceCode(piece); code > 0) fn(code);
    if (plus == std::string_view::npos) break;
    ops = ops.substr(plus + kShownPlus.size());
  }
}

}  // namespace velkhorn::input
