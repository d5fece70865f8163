#pragma once
// Notices when a game starts and ends, by the one test the game allows: its temporary replay file
// exists exactly while a game runs. Keeps GameOn, and resets ChatState when a game ends.
#include <functional>
#include <string>

#include "input/game_session.h"

namespace velkhorn::replay {

inline constexpr int kGameCheckIntervalMs = 500;
inline constexpr std::string_view kGameStartNotice = "地图即将加载完成，游戏马上开始！";

class GameMonitor {
 public:
  struct Links {
    std::function<std::string()> gameDirectory;  // Form2Setting0
    std::function<bool()> noticeAtStart;         // DefaultCheck(8)
    std::function<void(const std::string&)> postNotice;
    std::function<void()> onGameEnd;             // the replay auto-save's decision
  };

  GameMonitor(input::GameSession& session, Links links) : session_(session), links_(std::move(links)) {}

  // The notice window's load: the flags start as "no chat open, nothing positioned", and a game that
  // already runs counts as running without a start notice.
  void Load();
  // Every 500 ms: acts only on a change of the temporary replay file's presence.
  void GameStartCheck();

 private:
  bool TempReplayExists() const;
  input::GameSession& session_;
  Links links_;
};

}  // namespace velkhorn::replay
