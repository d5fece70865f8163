#pragma once
// File names as Windows matches them: ASCII letters without regard to case. On Windows the file system does
// it; elsewhere (the tests, Wine's host side) these helpers look for the name in any letter case.
#include <filesystem>
#include <string_view>

namespace velkhorn::base {

// The entry of `folder` whose name equals `name` without regard to letter case, or folder / name when
// there is none (or the folder cannot be read).
std::filesystem::path FindInFolder(const std::filesystem::path& folder, std::string_view name);

// Whether a regular file exists at `path`, a path in the program's text form: on Windows as it
// stands; elsewhere "\" also separates components, empty components are skipped as Windows does, and
// every component is matched without regard to letter case.
bool FileExistsAnyCase(std::string_view path);

}  // namespace velkhorn::base
