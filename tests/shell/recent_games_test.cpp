// The list of games played before: what the file keeps, and what a damaged
// file loses (its bad lines, never the rest).
#include <gtest/gtest.h>

#include <string>

#include "shell/recent_games.h"

namespace {

using kb::RecentGame;

TEST(RecentGames, ReadsGoodLinesAndDropsOnlyTheBadOnes) {
  const std::string text =
      "# comment\n"
      "1700000300\t/games/three\tThree\r\n"  // CR LF
      "\n"
      "1700000200\tgames/relative\tRelative\n"       // not absolute
      "17000x0100\t/games/bad-seconds\tBad\n"        // not a number
      "1700000100\t/games/no-name\n"                 // one tab only
      "1234567890123456789\t/games/huge\tHuge\n"     // 19 digits
      "1700000050\t/games/two\tTwo\twith a tab\n"    // a tab in the name
      "1700000040\t/games/three\tThree again\n"      // listed already
      "1700000030\t/games/one\t\n"                   // empty name is kept
      + std::string("1\t/") + std::string(5000, 'x') + "\tLong\n"
      "1700000020\t/games/\x01" "ctl\tControl\n"
      "1700000010\t/games/four\tFour";               // no final line feed
  const auto games = kb::ParseRecentGames(text);
  ASSERT_EQ(games.size(), 3u);
  EXPECT_EQ(games[0].folder, "/games/three");
  EXPECT_EQ(games[0].name, "Three");
  EXPECT_EQ(games[0].lastPlayed, 1700000300);
  EXPECT_EQ(games[1].folder, "/games/one");
  EXPECT_EQ(games[1].name, "");
  EXPECT_EQ(games[2].folder, "/games/four");
}

TEST(RecentGames, WrittenListReadsBackTheSame) {
  std::vector<RecentGame> games;
  ASSERT_TRUE(kb::RememberGame(games, {10, "/a", "ゲームＡ"}));
  ASSERT_TRUE(kb::RememberGame(games, {20, "/b b/c", "B"}));
  const auto back = kb::ParseRecentGames(kb::FormatRecentGames(games));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].folder, "/b b/c");
  EXPECT_EQ(back[1].name, "ゲームＡ");
  EXPECT_EQ(back[1].lastPlayed, 10);
}

TEST(RecentGames, RememberingPutsTheGameFirstOnceAndKeepsTheNewest) {
  std::vector<RecentGame> games;
  for (int i = 0; i < static_cast<int>(kb::kMaxRecentGames) + 5; ++i)
    kb::RememberGame(games, {i, "/g" + std::to_string(i), "G"});
  ASSERT_EQ(games.size(), kb::kMaxRecentGames);
  EXPECT_EQ(games.front().folder, "/g24");
  EXPECT_EQ(games.back().folder, "/g5");
  kb::RememberGame(games, {99, "/g10", "again"});
  EXPECT_EQ(games.size(), kb::kMaxRecentGames);
  EXPECT_EQ(games.front().name, "again");
  EXPECT_EQ(std::count_if(games.begin(), games.end(), [](const RecentGame& g) { return g.folder == "/g10"; }), 1);
  // What the file cannot hold is refused, and the list stays.
  for (const RecentGame& bad : {RecentGame{1, "/tab\there", "x"}, RecentGame{1, "/nl\nhere", "x"},
                                RecentGame{1, "relative", "x"}, RecentGame{1, "/ok", "line\nbreak"},
                                RecentGame{-1, "/ok", "x"}})
    EXPECT_FALSE(kb::RememberGame(games, bad)) << bad.folder;
  EXPECT_EQ(games.front().name, "again");
  EXPECT_TRUE(kb::ForgetGame(games, "/g10"));
  EXPECT_FALSE(kb::ForgetGame(games, "/g10"));
  EXPECT_EQ(games.size(), kb::kMaxRecentGames - 1);
}

}  // namespace
