#pragma once
// Texts of the web service's replies: the separators they are split at, and which of their addresses
// the program may request or open.
#include <string>
#include <string_view>
#include <vector>

namespace velkhorn::online {

// Splits at every occurrence of `separator` (not empty); an empty text gives one empty element.
std::vector<std::string> SplitText(std::string_view text, std::string_view separator);

// Whether an address from a reply may be requested or opened: http or https (any letter case) with a
// host, and none of blanks, control characters, quotes, "<", ">" or "\" anywhere (they would change what
// the address means once it stands in a page or on a command line).
bool IsWebAddress(std::string_view address);

}  // namespace velkhorn::online
