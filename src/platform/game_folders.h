#pragma once
// Host-side help for the window that opens games: where the list of games
// played before is kept, whether a dropped path is a game, and dates as the
// player's clock shows them.
#include <cstdint>
#include <string>
#include <string_view>

namespace kb {

// $XDG_DATA_HOME/kataribedori/recent-games.txt (default
// ~/.local/share/kataribedori/…); empty without either variable.
std::string RecentGamesFilePath();
// The file's text (at most 1 MiB of it); empty when there is none.
std::string ReadRecentGamesFile();
// Writes the file whole (a new file renamed over the old one), making the
// data folder when needed.  False when it cannot be written.
bool WriteRecentGamesFile(std::string_view text);

enum class GameFolderCheck {
  Game,             // a folder with start.st1 or start.txt
  Missing,          // nothing there
  NoStartScenario,  // a folder without a start scenario
  NotAGame,         // a file that is not a start scenario
};
// What a path given to the window is: a game folder, or a game's start
// scenario (start.st1 or start.txt, in any letter case), whose folder is
// the game.  `folder` gets the game's absolute folder (for Game and
// NoStartScenario).
GameFolderCheck CheckGameFolder(const std::string& hostPath, std::string& folder);

// "2026-12-13 14:05" in the local time zone.
std::string LocalDateText(std::int64_t secondsSince1970);

}  // namespace kb
