// The window that opens games, driven headless: started without a game
// folder (the test program's folder holds no game), it lists the games
// played before from the data folder, refuses what is no game with a
// message, removes a missing game, and starts a dropped game, which then
// joins the list.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/game_fixture.h"

namespace {

namespace fs = std::filesystem;

// A data folder of the test's own, with the list file given.
class GameOpener : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_DATA_HOME", data_.path().c_str(), 1);
    fs::create_directories(ListPath().parent_path());
  }
  void TearDown() override { unsetenv("XDG_DATA_HOME"); }

  fs::path ListPath() const { return fs::path(data_.path()) / "kataribedori" / "recent-games.txt"; }
  void WriteList(const std::string& text) const { std::ofstream(ListPath(), std::ios::binary) << text; }
  std::string List() const {
    std::ifstream in(ListPath(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  kbtest::TempFolder data_;
};

TEST_F(GameOpener, ListsTheGamesPlayedBeforeAndShowsTheMovedOneMissing) {
  kbtest::TempFolder game;
  kbtest::WritePackedGame(game, "＃クリック待ち\n");
  WriteList("1700000000\t" + game.path() + "\tThe Game\n1600000000\t/nowhere/gone\tGone\n");
  auto run = kbtest::RunHeadless("", "shot list.png\nquit\n");
  EXPECT_EQ(run.exitCode, 0) << run.stderrText;
  const auto listed = run.Events("opener_game");
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].Text("name"), "The Game");
  EXPECT_EQ(listed[0].Number("missing"), 0);
  EXPECT_EQ(listed[1].Text("folder"), "/nowhere/gone");
  EXPECT_EQ(listed[1].Number("missing"), 1);
  EXPECT_TRUE(run.Events("opener_start").empty());
  ASSERT_EQ(run.Events("exit").size(), 1u);
  // The window was shown: its frame is no black screen.
  EXPECT_NE(run.Shot("list.png").At(5, 5), (kbtest::Frame::Pixel{0, 0, 0}));
}

TEST_F(GameOpener, RefusesWhatIsNoGameWithAMessageAndStaysOpen) {
  kbtest::TempFolder notGame;
  std::ofstream(notGame.path() + "/readme.txt") << "hello";
  const struct {
    std::string path, reason;
  } cases[] = {
      {notGame.path(), "no start scenario"},
      {notGame.path() + "/readme.txt", "not a game"},
      {notGame.path() + "/nothing-here", "missing"},
  };
  for (const auto& c : cases) {
    auto run = kbtest::RunHeadless("", "shot before.png\ndrop " + c.path + "\nshot after.png\n");
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    const auto refused = run.Events("opener_refused");
    ASSERT_EQ(refused.size(), 1u) << c.path;
    EXPECT_EQ(refused[0].Text("reason"), c.reason);
    EXPECT_TRUE(run.Events("opener_start").empty());
    // The message is drawn in the window.
    EXPECT_NE(run.Shot("before.png").rgb, run.Shot("after.png").rgb) << c.path;
  }
}

TEST_F(GameOpener, RemovesAMissingGameFromTheList) {
  WriteList("1600000000\t/nowhere/gone\tGone\n1500000000\t/nowhere/also\tAlso\n");
  // The first row's remove button.
  auto run = kbtest::RunHeadless("", "click 570 165\n");
  EXPECT_EQ(run.exitCode, 0) << run.stderrText;
  ASSERT_EQ(run.Events("opener_removed").size(), 1u);
  EXPECT_EQ(run.Events("opener_removed")[0].Text("folder"), "/nowhere/gone");
  EXPECT_EQ(List().find("/nowhere/gone"), std::string::npos) << List();
  EXPECT_NE(List().find("/nowhere/also"), std::string::npos) << List();
}

TEST_F(GameOpener, ADroppedStartScenarioStartsItsGameWhichJoinsTheList) {
  kbtest::TempFolder game;
  kbtest::WritePackedGame(game, "＃クリック待ち\n");
  WriteList("1600000000\t/nowhere/gone\tGone\n");
  auto run = kbtest::RunHeadless("", "drop " + game.path() + "/start.st1\nwait\nshot game.png\n");
  EXPECT_EQ(run.exitCode, 0) << run.stderrText;
  ASSERT_EQ(run.Events("opener_start").size(), 1u);
  EXPECT_EQ(fs::path(run.Events("opener_start")[0].Text("folder")), fs::canonical(game.path()));
  EXPECT_TRUE(run.Events("error").empty());
  const auto games = List();
  EXPECT_LT(games.find(fs::canonical(game.path()).string()), games.find("/nowhere/gone")) << games;
}

TEST_F(GameOpener, ClickingAListedGameStartsIt) {
  kbtest::TempFolder game;
  kbtest::WritePackedGame(game, "＃クリック待ち\n");
  WriteList("1700000000\t" + game.path() + "\tThe Game\n");
  for (const std::string script : {"click 100 165\nwait\n", "key DOWN\nkey ENTER\nwait\n"}) {
    auto run = kbtest::RunHeadless("", script);
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(run.Events("opener_start").size(), 1u) << script;
    EXPECT_EQ(run.Events("opener_start")[0].Text("folder"), game.path());
  }
}

// More games than rows: the arrow keys scroll the list to the last one.
TEST_F(GameOpener, TheArrowKeysReachAGameBelowTheRowsShown) {
  kbtest::TempFolder game;
  kbtest::WritePackedGame(game, "＃クリック待ち\n");
  std::string list;
  for (int i = 0; i < 9; ++i) list += std::to_string(1700000000 - i) + "\t/nowhere/" + std::to_string(i) + "\tGone\n";
  WriteList(list + "1600000000\t" + game.path() + "\tLast\n");
  std::string keys;
  for (int i = 0; i < 10; ++i) keys += "key DOWN\n";
  auto run = kbtest::RunHeadless("", "shot top.png\n" + keys + "shot scrolled.png\nkey ENTER\nwait\n");
  EXPECT_EQ(run.exitCode, 0) << run.stderrText;
  EXPECT_EQ(run.Events("opener_game").size(), 10u);
  ASSERT_EQ(run.Events("opener_start").size(), 1u);
  EXPECT_EQ(run.Events("opener_start")[0].Text("folder"), game.path());
  EXPECT_NE(run.Shot("top.png").rgb, run.Shot("scrolled.png").rgb);
}

// A game given on the command line, as its folder or its start scenario,
// plays without the window; a headless run does not list it.
TEST_F(GameOpener, AGameGivenOnTheCommandLinePlaysAndAHeadlessOneIsNotListed) {
  kbtest::TempFolder game;
  kbtest::WritePackedGame(game, "＃クリック待ち\n＃ホゲ\n");
  for (const std::string& given : {game.path(), game.path() + "/start.st1"}) {
    auto run = kbtest::RunHeadless(given, "wait\nclick 1 1\nwait\n");
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_TRUE(run.Events("opener_game").empty());
    // The game ran: its second line is its error page.
    EXPECT_EQ(run.Events("error").size(), 1u) << given;
  }
  EXPECT_FALSE(fs::exists(ListPath()));
}

}  // namespace
