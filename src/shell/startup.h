#pragma once
// Start-up and the single-instance rule: one copy of the program per machine.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dialogs.h"
#include "platform/processes.h"

namespace velkhorn::shell {

inline constexpr std::string_view kProgramImageName = "velkhorn.exe";
// The named claim that stands for "a previous instance runs"; keyed to the program, not to a path, so
// that a second copy started from another folder is refused too.
inline constexpr std::string_view kSingleInstanceName = "Local\\Velkhorn.Tovrinak.Keyloft.SingleInstance";
inline constexpr std::string_view kAlreadyRunningText = "Tovrinak键盘精灵已经启动";
inline constexpr std::string_view kNoticeTitle = "友情提示";

// How many running processes carry this image name (compared lower-cased); stops counting at 2.
std::uint16_t CountRunningInstances(platform::Processes& processes, std::string_view imageName);

struct StartupResult {
  bool proceed = false;
  std::string syspath;  // the system directory, kept for the installation search
};

// The start-up window's load: records the system directory, then lets the program run unless
// another copy runs, in which case the user is told and the caller ends the program.
StartupResult RunStartup(platform::Processes& processes, platform::Dialogs& dialogs);

}  // namespace velkhorn::shell
