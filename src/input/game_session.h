#pragma once
#include <cstdint>
#include <string>

namespace velkhorn::input {

// The run-time flags that the hooks, the player and the game monitor share. The first four are the
// notice window's, 1 or 0; the last two the main window's. One object, owned by the program and handed
// by reference to the engine and the game monitor; everything runs on the one user-interface thread.
struct GameSession {
  std::int16_t GameOn = 0;          // 1 while a game runs (the game monitor keeps it)
  std::int16_t ChatState = 1;       // 1 while no chat line is believed open in the game, 0 while one is
  std::int16_t MouseMoveState = 1;  // 0 while the program positions the cursor: real moves are swallowed
  std::int16_t MouseClickState = 1; // 0 while the program clicks: mouse triggers are ignored
  bool WarcraftIII_RUN = false;     // a window with class and title "Warcraft III" exists
  std::string War3SoftRun;          // CursorWindowClass at its last change; "Warcraft III": game active
};

}  // namespace velkhorn::input
