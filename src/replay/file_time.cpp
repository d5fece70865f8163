#include "replay/file_time.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>

#ifndef _WIN32
#include <fcntl.h>
#endif

namespace velkhorn::replay {

std::optional<std::int64_t> FileCreationTime(const std::filesystem::path& path) {
#ifdef _WIN32
  // On Windows the C runtime reports the creation time as st_ctime.
  struct _stat64 info;
  if (_wstat64(path.c_str(), &info) != 0) return std::nullopt;
  return static_cast<std::int64_t>(info.st_ctime);
#else
#if defined(STATX_BTIME)
  struct statx info;
  if (statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &info) == 0) {
    if ((info.stx_mask & STATX_BTIME) != 0) return static_cast<std::int64_t>(info.stx_btime.tv_sec);
    if ((info.stx_mask & STATX_MTIME) != 0) return static_cast<std::int64_t>(info.stx_mtime.tv_sec);
  }
#endif
  struct stat plain;
  if (stat(path.c_str(), &plain) != 0) return std::nullopt;
  return static_cast<std::int64_t>(plain.st_mtime);
#endif
}

std::string FormatSavedTime(std::optional<std::int64_t> secondsSinceEpoch) {
  if (!secondsSinceEpoch) return {};
  std::time_t when = static_cast<std::time_t>(*secondsSinceEpoch);
  std::tm local{};
#ifdef _WIN32
  if (localtime_s(&local, &when) != 0) return {};
#else
  if (localtime_r(&when, &local) == nullptr) return {};
#endif
  char text[64];
  std::snprintf(text, sizeof text, "%d/%d/%d %d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

}  // namespace velkhorn::replay
