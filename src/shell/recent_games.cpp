/*
 * Reads and writes the text of the recent-games list and updates that list in memory. Storable is
 * the one test for what a line may hold, and parsing, formatting and remembering all apply it, so
 * a list written out reads back the same. Parsing keeps the first line for each folder and at most
 * kMaxRecentGames games. RememberGame puts a game at the front and drops the older entry for the
 * same folder.
 */
#include "shell/recent_games.h"

#include <algorithm>

namespace kb {
namespace {

// Bytes that would break the line format, or that no name shows.
bool HasControlBytes(std::string_view text) {
  // Tab, CR and LF are all below 0x20; bytes of 0x80 and above, which UTF-8 uses, pass.
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
  });
}

bool Storable(const RecentGame& game) {
  // The 24 covers up to 18 digits of seconds, two tabs and a line end; e.g. a 4000-byte folder
  // allows a name of at most 72 bytes.
  return !game.folder.empty() && game.folder[0] == '/' && !HasControlBytes(game.folder) &&
         !HasControlBytes(game.name) && game.lastPlayed >= 0 &&
         game.folder.size() + game.name.size() + 24 <= kMaxRecentGameLineBytes;
}

// Seconds as decimal digits, at most 18 of them (no overflow).
bool ParseSeconds(std::string_view digits, std::int64_t& out) {
  // Eighteen digits keep the value below 10^18, under the int64 maximum.
  if (digits.empty() || digits.size() > 18) return false;
  std::int64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  out = value;
  return true;
}

bool ParseLine(std::string_view line, RecentGame& game) {
  if (line.size() > kMaxRecentGameLineBytes) return false;
  const std::size_t tab1 = line.find('\t');
  if (tab1 == std::string_view::npos) return false;
  const std::size_t tab2 = line.find('\t', tab1 + 1);
  if (tab2 == std::string_view::npos) return false;
  if (!ParseSeconds(line.substr(0, tab1), game.lastPlayed)) return false;
  game.folder = std::string(line.substr(tab1 + 1, tab2 - tab1 - 1));
  // The name is everything after the second tab; a third tab makes Storable reject the line.
  game.name = std::string(line.substr(tab2 + 1));
  return Storable(game);
}

}  // namespace

std::vector<RecentGame> ParseRecentGames(std::string_view text) {
  std::vector<RecentGame> games;
  // Once 20 games are kept, the rest of the text is not read.
  while (!text.empty() && games.size() < kMaxRecentGames) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline is still taken.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    RecentGame game;
    if (!ParseLine(line, game)) continue;
    const bool listed = std::any_of(games.begin(), games.end(),
                                    [&](const RecentGame& g) { return g.folder == game.folder; });
    // A repeated folder keeps its first line, which is the newest.
    if (!listed) games.push_back(std::move(game));
  }
  return games;
}

std::string FormatRecentGames(const std::vector<RecentGame>& games) {
  std::string text = "# kataribedori: the games played before (seconds since 1970, folder, name)\n";
  for (const RecentGame& g : games) {
    // An entry that cannot be stored is dropped from the text without notice.
    if (!Storable(g)) continue;
    text += std::to_string(g.lastPlayed) + "\t" + g.folder + "\t" + g.name + "\n";
  }
  return text;
}

bool RememberGame(std::vector<RecentGame>& games, RecentGame game) {
  if (!Storable(game)) return false;
  std::vector<RecentGame> list;
  list.reserve(kMaxRecentGames);
  list.push_back(std::move(game));
  for (RecentGame& g : games)
    if (list.size() < kMaxRecentGames && g.folder != list.front().folder) list.push_back(std::move(g));
  games = std::move(list);
  return true;
}

bool ForgetGame(std::vector<RecentGame>& games, std::string_view folder) {
  const auto at = std::find_if(games.begin(), games.end(), [&](const RecentGame& g) { return g.folder == folder; });
  if (at == games.end()) return false;
  // Only the first matching entry is removed.
  games.erase(at);
  return true;
}

}  // namespace kb
