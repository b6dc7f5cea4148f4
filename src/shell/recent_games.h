#pragma once
// The games played before, as the window that opens games lists them: kept
// in the data folder as "recent-games.txt", UTF-8, one game a line:
//
//   LAST_PLAYED<TAB>FOLDER<TAB>NAME
//
// LAST_PLAYED is seconds since 1970 (UTC), FOLDER an absolute host path,
// NAME the game's caption (or its folder's name).  Lines starting with '#'
// are comments.  The newest game comes first.  A line that is not of this
// form is dropped when the file is read, never the whole list; so is a
// second line for a folder already listed.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kb {

// At most this many games are kept; the oldest fall off the end.
inline constexpr std::size_t kMaxRecentGames = 20;
// Lines longer than this (and names or folders that would make one) are
// not taken.
inline constexpr std::size_t kMaxRecentGameLineBytes = 4096;

struct RecentGame {
  std::int64_t lastPlayed = 0;  // seconds since 1970
  std::string folder;           // absolute host path, UTF-8 as the system names it
  std::string name;             // UTF-8
};

std::vector<RecentGame> ParseRecentGames(std::string_view text);
std::string FormatRecentGames(const std::vector<RecentGame>& games);

// Puts the game first (replacing its older line), keeping at most
// kMaxRecentGames.  False, with the list unchanged, when the folder or name
// cannot be kept in the file (a tab or line break, not absolute, too long).
bool RememberGame(std::vector<RecentGame>& games, RecentGame game);
// Removes the game of that folder; false when it was not listed.
bool ForgetGame(std::vector<RecentGame>& games, std::string_view folder);

}  // namespace kb
