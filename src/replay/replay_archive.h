#pragma once
// The replay auto-save: at a game end the game's last replay is copied into a monthly archive below the
// game directory, unless the switches say otherwise.
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

namespace velkhorn::replay {

inline constexpr std::string_view kSavedNotice = "游戏结束，录像已经正确保存！";
inline constexpr std::string_view kTooShortNotice = "游戏结束，录像小于5分钟，未保存！";
inline constexpr std::uint32_t kShortestKeptSeconds = 300;  // kept only when longer than this

struct ArchiveLinks {
  std::function<std::string()> gameDirectory;  // Form2Setting0
  std::function<bool()> saveReplays;           // DefaultCheck(14)
  std::function<bool()> skipShortGames;        // DefaultCheck(15)
  std::function<void(const std::string&)> postNotice;
  std::function<std::tm()> now;                // local date and time
};

// "<year>-<month>-<day>-<hours>-<minutes>-<seconds>.w3g", numbers without leading zeros except that
// the time of day keeps two digits, so that names sort within a day.
std::string ArchiveFileName(const std::tm& when);
// "<year>-<month>", the month without a leading zero.
std::string MonthFolderName(const std::tm& when);

// Called at every game end.
void SaveDecision(const ArchiveLinks& links);
// Copies the last replay into the month folder and posts the notice; false when nothing was copied.
bool ArchiveLastReplay(const ArchiveLinks& links);

}  // namespace velkhorn::replay
