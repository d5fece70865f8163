#pragma once
// The facts of one analysed replay as a single line of JSON.
#include <string>

#include "replay/replay_reader.h"

namespace velkhorn::replaytool {

std::string JsonString(std::string_view text);
std::string ReportJson(const std::string& file, const replay::ReplayAnalysis& analysis);

}  // namespace velkhorn::replaytool
