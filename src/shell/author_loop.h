#pragma once
// The author's loop, around the game: while a game is being written (plain
// mode, or any game with --dev), a scenario saved on disk is read again at
// the next pass of the main loop, and F5 starts the game over.  Neither
// reaches the game's own state beyond what it changes on purpose, and a
// game plays exactly as before when neither is used.
#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "shell/run_options.h"

namespace kb {

struct AuthorLoop {
  int on = 0;                  // plain mode or --dev
  std::string startName;       // the start scenario (CP932), for F5
  std::string notice;          // the last reload's notice (UTF-8), shown over the game
  std::uint32_t noticeUntil = 0;  // the tick the notice goes at
};

extern AuthorLoop authorLoop;

// After start-up: on in plain mode or with --dev, watching the game folder.
void StartAuthorLoop(const RunOptions& options);
// One pass of the main loop: the running scenario is read again when its
// file was written since the last pass.
void AuthorLoopPass();
// F5: the game starts over.  True when the event was taken (it then never
// reaches the game).
bool AuthorLoopKey(const InputEvent& event);

// Reads the running scenario again: the counter keeps its line (cut to the
// new end), everything else stays.  One that cannot be read as a scenario
// (a line over the limit, a character without a CP932 form) is shown on
// the error page and the old lines stay.  True when the lines were replaced.
bool ReloadRunningScenario();
// Starts the game over from its start scenario with every state of play
// reset, as a fresh start without the start-up boxes.
void RestartGame();

}  // namespace kb
