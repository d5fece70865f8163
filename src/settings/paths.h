#pragma once
// Paths as the program keeps them: UTF-8 text inside, std::filesystem::path at the file system.
// Windows file names do not depend on letter case; these helpers give the same matching on systems
// whose file names do.
#include <filesystem>
#include <string>
#include <string_view>

#include "base/files.h"
#include "base/text.h"

namespace velkhorn::settings {

using base::PathFromUtf8;
using base::Utf8FromPath;

// Whether two file names are the same name on Windows (ASCII letters compared without case).
bool SameFileName(std::string_view a, std::string_view b);

using base::FileExistsAnyCase;
using base::FindInFolder;

}  // namespace velkhorn::settings
