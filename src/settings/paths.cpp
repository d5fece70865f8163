#include "settings/paths.h"

#include <system_error>

#include "base/text.h"

namespace velkhorn::settings {

bool SameFileName(std::string_view a, std::string_view b) { return base::EqualNoCase(a, b); }

}  // namespace velkhorn::settings
