#pragma once
// The author's loop, around the game: while a game is being written (plain
// mode, or any game with --dev), a scenario saved on disk is read again at
// the next pass of the main loop, and F5 starts the game over.  Neither
// reaches the game's own state beyond what it changes on purpose, and a
// game plays exactly as before when neither is used.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "shell/run_options.h"

namespace kb {

struct AuthorLoop {
  struct RunLine {
    std::string file;  // CP932
    int line = 0;      // the store's index
  };
  int on = 0;                     // plain mode or --dev
  int traceLines = 0;             // --trace-lines: a "line" event for every line run
  std::string startName;          // the start scenario (CP932), for F5
  std::uint32_t noticeUntil = 0;  // the tick the notice over the game goes at
  int developerOverlay = 0;       // F3 shows it
  std::array<RunLine, 6> recent;  // the last lines run, a ring
  int recentCount = 0;
  std::vector<std::int32_t> values;          // the numeric variables as last seen
  std::vector<std::uint32_t> changedAt;      // the tick each last changed (0: not seen to)
  std::uint32_t lastPass = 0, lastRefresh = 0;
  std::uint32_t passInterval = 0;            // milliseconds between the last two passes
};

extern AuthorLoop authorLoop;

// After start-up: on in plain mode or with --dev, watching the game folder.
void StartAuthorLoop(const RunOptions& options);
// One pass of the main loop: the running scenario is read again when its
// file was written since the last pass.
void AuthorLoopPass();
// Milliseconds until the loop has something to do by itself (the notice
// goes, the developer overlay is refreshed); 0xFFFFFFFF: nothing.  A saved
// file wakes the window's wait for events by itself.
std::uint32_t AuthorLoopMsUntilDue();
// F5: the game starts over; F3: the developer overlay comes or goes.  True
// when the event was taken (it then never reaches the game).
bool AuthorLoopKey(const InputEvent& event);
// The frame step, before it runs the line at the counter: the developer
// overlay's last lines, and --trace-lines.
void NoteLineRun();

// Reads the running scenario again: the counter keeps its line (cut to the
// new end), everything else stays.  One that cannot be read as a scenario
// (a line over the limit, a character without a CP932 form) is shown on
// the error page and the old lines stay.  True when the lines were replaced.
bool ReloadRunningScenario();
// Starts the game over from its start scenario with every state of play
// reset, as a fresh start without the start-up boxes.
void RestartGame();

}  // namespace kb
