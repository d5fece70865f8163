#pragma once
// The time a replay was saved: the file's creation time where the file system keeps one, otherwise its
// last modification time.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace velkhorn::replay {

// Seconds since 1970-01-01 UTC; nullopt when the file cannot be examined.
std::optional<std::int64_t> FileCreationTime(const std::filesystem::path& path);

// Local date and time in the short-date and long-time form of a Chinese system: 2024/1/5 9:03:07.
// The empty text for nullopt.
std::string FormatSavedTime(std::optional<std::int64_t> secondsSinceEpoch);

}  // namespace velkhorn::replay
