#pragma once
// The window that opens games: shown when the program starts without a
// game folder and finds no game beside itself.  It lists the games played
// before (recent_games.h), newest first, and opens a game folder (or its
// start scenario) dropped on it, or a listed game clicked or chosen with
// the arrow keys and Enter.  A dropped path that is no game gets a message
// in the window; a listed folder that has gone is shown as missing, with a
// button that removes it from the list.  In a headless run the input script
// drives it ("drop PATH", "click X Y", "key …"), and the trace shows it.
#include <string>
#include <string_view>

#include "shell/run_options.h"

namespace kb {

// The game folder a command line names: a game's start scenario
// (start.st1 or start.txt, as a desktop's "open with" gives it) stands for
// its folder; anything else is taken as it is.
std::string GameFolderFromCommandLine(const std::string& path);

// Whether the program should open this window rather than a game: no game
// folder given, none beside the program.
bool WantsGameOpener(const RunOptions& options);

// Runs the window until a game is chosen (true, with its absolute folder)
// or the window is closed (false).
bool RunGameOpener(const RunOptions& options, std::string& chosenFolder);

// Whether the games played in this run go into the list: windowed runs,
// and runs whose game was chosen in the window that opens games.
void SetRememberPlayedGames(bool on);
// Puts the current game folder at the top of the list, named by its
// caption (CP932; its folder's name when empty).  Nothing when off.
void RememberPlayedGame(std::string_view captionCp932);

}  // namespace kb
