// Random bytes as the list of games played before: whatever is read keeps
// to the list's limits, and writing it and reading it back gives the same
// list (so a damaged file, once rewritten, reads as what was shown).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shell/recent_games.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto games = kb::ParseRecentGames(text);
  if (games.size() > kb::kMaxRecentGames) std::abort();
  const auto again = kb::ParseRecentGames(kb::FormatRecentGames(games));
  if (again.size() != games.size()) std::abort();
  for (std::size_t i = 0; i < games.size(); ++i) {
    if (games[i].folder.empty() || games[i].folder[0] != '/') std::abort();
    if (again[i].folder != games[i].folder || again[i].name != games[i].name ||
        again[i].lastPlayed != games[i].lastPlayed)
      std::abort();
  }
  auto list = games;
  if (!list.empty()) {
    kb::RememberGame(list, kb::RecentGame{1, list.back().folder, "again"});
    if (list.front().name != "again" || list.size() != games.size()) std::abort();
  }
  return 0;
}
