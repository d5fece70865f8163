#pragma once
// Reading a replay file (".w3g"): the fixed header, then the chain of zlib blocks whose inflated contents
// form one stream of records. Each block is inflated on its own and appended to what the previous one left
// unconsumed; only one block is in memory at a time.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "replay/action_stream.h"
#include "replay/byte_source.h"
#include "replay/game_record.h"

namespace velkhorn::platform {
class Dialogs;
class EventLoop;
}  // namespace velkhorn::platform

namespace velkhorn::replay {

inline constexpr std::string_view kReplaySignature = "Warcraft III recorded game";

struct ReplayHeader {
  std::uint8_t firstBlockOffset = 0;  // low byte of the header size
  int layout = 0;                     // 0: the first games' 0x40-byte header; 1: the later 0x44-byte one
  std::uint16_t blockCount = 0;
  std::uint32_t versionField = 0;     // the minor-version field as stored
  int versionNumber = 0;              // what every version test uses
  std::uint16_t build = 0;
  bool lanGame = false;               // flags' high byte set
  std::uint32_t lengthMs = 0;
};

// Reads the header; nullopt when the source does not start with the signature or cannot be read.
std::optional<ReplayHeader> ReadReplayHeader(ByteSource& source);

// The version number from the stored minor-version field. The low byte is the version for the first
// games; from 1.30.2 on the game stores 10000 + the version.
int VersionNumberFromField(std::uint32_t field);
// Its two-character text: a single digit is followed by a blank; 100 and above keep the first two digits.
std::string VersionText(int versionNumber);

// Milliseconds to whole seconds, to the nearest, a half going to the even neighbour.
std::uint32_t ReplayLengthSeconds(std::uint32_t milliseconds);
// The header length of a replay file in seconds; nullopt when it is not a replay.
std::optional<std::uint32_t> ReadReplayLengthSeconds(const std::string& path);

// What the analysis needs of the user interface: the diagnostic message box, and a chance for the window
// to handle its pending events between blocks. Either may be empty.
struct AnalysisCallbacks {
  std::function<void(const std::string& text)> showMessage;
  std::function<void()> pumpEvents;
};

struct ReplayAnalysis {
  bool isReplay = false;       // the signature matched
  bool gameStartFound = false; // the first block held a game description (or there were no blocks)
  bool failed = false;         // something went wrong on the way: the page is not given out
  ReplayHeader header;
  GameTables tables;
  StreamState stream;
  int blocksRead = 0;
  bool stoppedAtUnknownId = false;
  std::string diagnostic;      // the text of the diagnostic message, when one was shown
  std::uint32_t headerLengthSeconds = 0;
  std::uint32_t gameLengthSeconds = 0;

  bool Ok() const { return isReplay && gameStartFound && !failed; }
  const char* GameModeText() const { return header.lanGame ? "局域网" : "单人游戏"; }
};

// The whole analysis over any byte source.
ReplayAnalysis AnalyseReplayData(ByteSource& source, const AnalysisCallbacks& callbacks);

// The report page of a replay file, or the empty text when it is not a replay or the analysis failed.
// `listFolder` is the folder shown in the replay list: the page names the file relative to it.
std::string AnalyseReplay(const std::string& path, std::string_view listFolder, const AnalysisCallbacks& callbacks);
// The same with the program's own message box and event loop.
std::string AnalyseReplay(const std::string& path, std::string_view listFolder, platform::Dialogs& dialogs,
                          platform::EventLoop& eventLoop);

// The path with every occurrence of the folder followed by a path separator removed.
std::string PageFileName(std::string_view path, std::string_view folder);

}  // namespace velkhorn::replay
