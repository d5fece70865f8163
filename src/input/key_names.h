#pragma once
// Key codes and their display names. Real keys use their Windows virtual-key code; mouse buttons and
// in-game actions use pseudo codes no keyboard produces. Names are what the editors show and what the
// hooks compare, always in their padded five-character form.
#include <cstdint>
#include <string>
#include <string_view>

namespace velkhorn::input {

using KeyCode = std::int16_t;

// Pseudo codes.
inline constexpr KeyCode kMouseLeft = 125;    // "MousL"
inline constexpr KeyCode kMouseRight = 126;   // "MousR"
inline constexpr KeyCode kSkill1 = 127;       // "Ski_1" ... "Ski_7" = 127 ... 133
inline constexpr KeyCode kSkill7 = 133;
inline constexpr KeyCode kWait20 = 134;       // "20ms" ... "5s" = 134 ... 141
inline constexpr KeyCode kWait5s = 141;
inline constexpr KeyCode kDropAll = 149;      // "D_ALL"
inline constexpr KeyCode kPortrait1 = 150;    // "WCP_1" ... "WCP_3" = 150 ... 152
inline constexpr KeyCode kPortrait3 = 152;
inline constexpr KeyCode kShiftH = 153;       // "Sht+H"
inline constexpr KeyCode kShiftDown = 154;    // "ShtDn"
inline constexpr KeyCode kShiftUp = 155;      // "ShtUp"
inline constexpr KeyCode kMapPointFirst = 156;  // "3C_GM", "3C_HA", "DotaJ", "DotaT" = 156 ... 159
inline constexpr KeyCode kMapPointLast = 159;
inline constexpr KeyCode kForbidFiller = 164;  // no name: the filler of a stored forbid entry
inline constexpr KeyCode kForbid = 167;        // "禁止"

inline constexpr int kPaddedNameLength = 5;  // characters

// The name of a code; empty for every code without one (0, negative and unlisted codes, 164).
std::string KeyCodeToName(int code);
// The same without a copy; the view refers to static storage.
std::string_view KeyNameOf(int code) noexcept;

// The code whose name equals the text exactly (case-sensitive); 0 for any other text, the empty text,
// padded names with trailing spaces and "禁止". "Win" gives 91. "Inser", the padded form of "Insert",
// is read back as 45 as well, so an Insert operation survives the shown form.
KeyCode KeyNameToCode(std::string_view name) noexcept;

// The name followed by five spaces, cut to its first five characters.
std::string PadKeyName(std::string_view name);
// The padded name of a code, from a table built once; five spaces for a code without a name.
std::string_view PaddedKeyName(int code) noexcept;

// Codes that a shortcut may be triggered by: every named code except the skill clicks, delays and
// the in-game actions (127-141, 149-159).
bool IsValidTrigger(int code) noexcept;

}  // namespace velkhorn::input
