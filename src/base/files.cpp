#include "base/files.h"

#include <system_error>

#include "base/text.h"

namespace velkhorn::base {

std::filesystem::path FindInFolder(const std::filesystem::path& folder, std::string_view name) {
  std::error_code ec;
  const std::filesystem::path exact = folder / PathFromUtf8(name);
  if (std::filesystem::exists(exact, ec)) return exact;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::filesystem::path found = it->path();
    if (EqualNoCase(Utf8FromPath(found.filename()), name)) return found;
  }
  return exact;
}

bool FileExistsAnyCase(std::string_view path) {
  std::error_code ec;
#ifdef _WIN32
  return std::filesystem::is_regular_file(PathFromUtf8(path), ec);
#else
  if (path.empty()) return false;
  std::filesystem::path current = path.front() == '/' || path.front() == '\\' ? "/" : ".";
  std::size_t pos = 0;
  while (pos < path.size()) {
    std::size_t next = path.find_first_of("/\\", pos);
    if (next == std::string_view::npos) next = path.size();
    const std::string_view part = path.substr(pos, next - pos);
    pos = next + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      current = current / "..";
      continue;
    }
    current = FindInFolder(current, part);
  }
  return std::filesystem::is_regular_file(current, ec);
#endif
}

}  // namespace velkhorn::base
