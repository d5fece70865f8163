// The replay analysis over arbitrary bytes: header, block chain, game description, record scan and page.
#include <cstddef>
#include <cstdint>
#include <span>

#include "replay/replay_reader.h"
#include "replay/report_page.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velkhorn::replay;
  MemoryByteSource source(std::span<const std::uint8_t>(data, size));
  int messages = 0;
  AnalysisCallbacks callbacks;
  callbacks.showMessage = [&messages](const std::string&) { ++messages; };
  callbacks.pumpEvents = [] {};
  ReplayAnalysis analysis = AnalyseReplayData(source, callbacks);
  if (analysis.Ok()) {
    std::string page = BuildReportPage(analysis, PageFile{"fuzz.w3g", "2024/1/1 0:00:00"});
    if (page.empty()) __builtin_trap();
  }
  return 0;
}
