#pragma once
// The two kinds of game client Velkhorn works with, and what differs between them: how the game window
// is recognised, which program starts the game and how, and where the game keeps its replays.
//
// - The classic client (up to 1.27, and the Chinese platforms' builds): War3.exe in the installation
//   directory, a window whose class and title are both "Warcraft III", replays in <game>\replay.
// - The current client (1.32 and later): _retail_\x86_64\Warcraft III.exe below the installation
//   directory, a window of class "OsWindow" titled "Warcraft III" (the class since 1.31), replays in the
//   user's documents: Warcraft III\BattleNet\<account>\Replays (account 0 for games without one), with
//   LastReplay.w3g and Autosaved\Multiplayer\Replay_YYYY_MM_DD_HHMM.w3g. Clients 1.28 to 1.31 keep
//   them in Warcraft III\Replays of the documents.
// In every replay folder the game keeps TempReplay.w3g while a game runs.
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop.h"

namespace velkhorn::shell {

// ---------------------------------------------------------------- the game window

struct GameWindowKind {
  std::string_view className;
  std::string_view title;
};
inline constexpr GameWindowKind kClassicGameWindow{"Warcraft III", "Warcraft III"};
inline constexpr GameWindowKind kCurrentGameWindow{"OsWindow", "Warcraft III"};
inline constexpr std::array<GameWindowKind, 2> kGameWindowKinds{kClassicGameWindow, kCurrentGameWindow};

// The game window of either client; 0 when there is none. The search starts at the kind `lastKind` names
// and leaves there the kind it found: the mouse hook asks on every event, and so a running current client
// costs it one question of the system, not two.
inline platform::WindowId FindGameWindow(platform::Desktop& desktop, std::size_t& lastKind) {
  for (std::size_t i = 0; i < kGameWindowKinds.size(); ++i) {
    const std::size_t k = (lastKind + i) % kGameWindowKinds.size();
    if (const platform::WindowId w = desktop.FindTopWindow(kGameWindowKinds[k].className, kGameWindowKinds[k].title); w != 0) {
      lastKind = k;
      return w;
    }
  }
  return 0;
}
inline platform::WindowId FindGameWindow(platform::Desktop& desktop) {
  std::size_t first = 0;
  return FindGameWindow(desktop, first);
}

// Whether a window class is one a game window bears.
constexpr bool IsGameWindowClass(std::string_view className) {
  for (const GameWindowKind& kind : kGameWindowKinds) {
    if (className == kind.className) return true;
  }
  return false;
}

// Whether a window whose class name is known to be a game window's class must also show the game's title to
// be the game: the current client's class is its engine's, which other programs' windows may bear too.
constexpr bool GameClassNeedsTitle(std::string_view className) { return className == kCurrentGameWindow.className; }

// ---------------------------------------------------------------- the installation

enum class GameClient { None, Classic, Current };

inline constexpr std::string_view kClassicGameProgram = "War3.exe";
inline constexpr std::string_view kCurrentGameProgram = "_retail_\\x86_64\\Warcraft III.exe";

// Whether a file exists: directory, then a path relative to it (parts separated by backslashes).
using FileProbe = std::function<bool(std::string_view directory, std::string_view relativeFile)>;

// Which client the directory holds; the classic one when it holds both, None when neither.
GameClient InstalledClient(std::string_view directory, const FileProbe& fileExists);
// The program's path below the directory: directory + "\War3.exe" or + "\_retail_\x86_64\Warcraft III.exe".
std::string GameProgramPath(std::string_view directory, GameClient client);

// The options that start the game as the player asked: windowed or not, with the OpenGL renderer or not.
// The classic client takes "-window" and "-opengl". The current client is started with "-launch", which
// starts the game itself instead of its account launcher, and "-windowmode windowed" for a window; it is
// given no renderer option (it draws with its own). A replay is played with the same options, without the
// renderer, followed by "-loadfile".
std::string LaunchOptions(GameClient client, bool windowed, bool openGl);

// ---------------------------------------------------------------- replays

inline constexpr std::string_view kDocumentsGameFolder = "Warcraft III";
inline constexpr std::string_view kDocumentsReplayFolder = "Replays";       // 1.28 - 1.31, and below each account
inline constexpr std::string_view kDocumentsAccountsFolder = "BattleNet";   // 1.32 and later
inline constexpr std::string_view kAutosavedFolder = "Autosaved";
inline constexpr std::string_view kAutosavedMultiplayerFolder = "Multiplayer";

enum class ReplayFolderKind {
  Classic,    // <game>\replay
  Documents,  // Documents\Warcraft III\Replays (1.28 - 1.31)
  Account,    // Documents\Warcraft III\BattleNet\<account>\Replays (1.32 and later)
};

struct ReplayFolder {
  ReplayFolderKind kind = ReplayFolderKind::Classic;
  std::filesystem::path path;
};

// The documents folders where newer clients keep replays, those that exist: Warcraft III\Replays, then
// Warcraft III\BattleNet\<account>\Replays of every account, in name order. None without a documents
// folder.
std::vector<ReplayFolder> DocumentsReplayFolders(std::string_view documentsDirectory);
// The replay folders of the client installed in the game directory, first the one the replay page opens
// on: for a classic client (or a directory holding no client, as the page has always done) <game>\replay,
// whether it exists or not, then the documents folders that exist; for the current client only the
// documents folders, or Warcraft III\BattleNet\0\Replays of the documents when there is none yet.
std::vector<ReplayFolder> ClientReplayFolders(std::string_view gameDirectory, std::string_view documentsDirectory,
                                              const FileProbe& fileExists);

}  // namespace velkhorn::shell
