#pragma once
// The HTML page that shows an analysed replay in the replay tab's browser pane.
#include <string>

namespace velkhorn::replay {

struct ReplayAnalysis;

// What the page says about the file itself.
struct PageFile {
  std::string fileName;   // the path relative to the replay list's folder
  std::string savedTime;  // the file's creation time as text
};

std::string BuildReportPage(const ReplayAnalysis& analysis, const PageFile& file);

// Whether the player table uses the detailed layout (team, race, handicap per slot) rather than rows
// grouped under team headings.
bool UsesDetailedLayout(const ReplayAnalysis& analysis);

}  // namespace velkhorn::replay
