// Skip end to end: Tab passes the text, stops where the player must act,
// and by default passes only lines this player has seen in an earlier run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/game_fixture.h"

namespace {

using kbtest::TraceEvent;

// "on why" / "off why" for each skip event.
std::vector<std::string> SkipStory(const kbtest::RunResult& run) {
  std::vector<std::string> out;
  for (const TraceEvent& e : run.Events("skip")) out.push_back(e.Text("op") + " " + e.Text("why"));
  return out;
}

const char* const kPages =
    "＃セリフ\n一\n\n＃セリフ\n二\n\n＃時間待ち\n800\n＃セリフ\n三\n\n"
    "＃選択\nはい\nいいえ\n\n＃1\n＃セリフ\nはいの後\n\n＃2\n＃セリフ\nいいえの後\n\n＃＃＃＃\n＃クリック待ち\n";

TEST(Skip, AllTextRunsToTheChoiceAtEightTimesTheSpeedAndStopsThere) {
  kbtest::TempFolder files("kbskip");
  files.WriteBytes("settings.ini", "skip = all\n");
  kbtest::TempFolder game;
  kbtest::WritePackedGame(game, kPages);
  // Each click wait ends at once; the 800 ms wait takes 100 ms.
  const auto run = kbtest::RunHeadless(game.path(), "wait\nkey TAB\nwait\nadvance 99\nwait\nshot before.png\n"
                                       "advance 2\nwait\nkey TAB\n",
                                       {"--settings", files.path() + "/settings.ini"});
  EXPECT_EQ(run.exitCode, 0) << run.stderrText;
  EXPECT_EQ(SkipStory(run), (std::vector<std::string>{"on key", "off choice"}));
  // The skip stopped at the choice at 101 ms; Tab there turns nothing on.
  const auto stops = run.Events("skip");
  ASSERT_EQ(stops.size(), 2u);
  EXPECT_EQ(stops[1].t, 101);
}

TEST(Skip, ReadOnlyStopsAtTheFirstLineTheLastRunDidNotReach) {
  kbtest::TempFolder data("kbdata");
  kbtest::TempFolder files("kbskip");
  files.WriteBytes("settings.ini", "# mine\n");
  ASSERT_EQ(setenv("XDG_DATA_HOME", data.path().c_str(), 1), 0);
  kbtest::TempFolder game;
  kbtest::WritePackedGame(game, kPages);
  const std::vector<std::string> args = {"--settings", files.path() + "/settings.ini"};
  // The first run reads the first two pages.
  const auto first = kbtest::RunHeadless(game.path(), "wait\nkey TAB\nwait\nclick 1 1\nwait\n", args);
  EXPECT_EQ(SkipStory(first), (std::vector<std::string>{"on key", "off unseen"}));
  // The first run's timed wait ended the run.  The second skips the two
  // pages and the wait (at eight times the speed) and stops at the third
  // page, which the first never reached.
  const auto second = kbtest::RunHeadless(game.path(), "wait\nkey TAB\nwait\nadvance 200\n", args);
  EXPECT_EQ(SkipStory(second), (std::vector<std::string>{"on key", "off unseen"}));
  ASSERT_EQ(second.Events("skip").size(), 2u);
  EXPECT_EQ(second.Events("skip")[1].t, 101);
  EXPECT_EQ(second.exitCode, 0) << second.stderrText;
  // Each game keeps its own seen lines in the data folder, and the
  // settings file is left as it was.
  // (named for the game's folder and its start scenario)
  const std::string name = game.path().substr(game.path().rfind('/') + 1);
  int seenFiles = 0;
  for (const auto& entry : std::filesystem::directory_iterator(data.path() + "/kataribedori"))
    if (entry.path().filename().string().rfind(name + "-", 0) == 0 && std::filesystem::exists(entry.path() / "seen-lines"))
      ++seenFiles;
  EXPECT_EQ(seenFiles, 1);
  EXPECT_EQ(files.ReadBytes("settings.ini"), "# mine\n");
  unsetenv("XDG_DATA_HOME");
}

}  // namespace
