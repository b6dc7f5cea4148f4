// The text history end to end: pages kept as they were shown, opened and
// scrolled by the wheel and the keys, and the game standing still while it
// is open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/game_fixture.h"

namespace {

using kbtest::TraceEvent;

// "op page/pages text" for each history event.
std::vector<std::string> HistoryStory(const kbtest::RunResult& run) {
  std::vector<std::string> out;
  for (const TraceEvent& e : run.Events("history")) {
    std::string line = e.Text("op");
    if (e.number.count("page"))
      line += " " + std::to_string(e.Number("page")) + "/" + std::to_string(e.Number("pages")) + " " + e.Text("text");
    out.push_back(line);
  }
  return out;
}

kbtest::RunResult Play(const std::string& scenario, const std::string& script) {
  kbtest::TempFolder game;
  kbtest::WritePackedGame(game, scenario);
  return kbtest::RunHeadless(game.path(), script);
}

TEST(TextHistory, WheelAndKeysShowEarlierPagesAndTheGameStandsStill) {
  const std::string scenario =
      "＃セリフ\n一ページ目\n\n＃セリフ　赤\n二ページ目\n二行目\n\n＃時間待ち\n500\n"
      "＃セリフ\n三ページ目\n\n";
  const auto run = Play(scenario,
                        "wait\nclick 1 1\nwait\nshot game.png\nwheel up\nshot open.png\nwheel up\nwheel up\n"
                        "key DOWN\nwheel down\nshot closed.png\n"
                        // The timed wait: 400 ms pass, the history holds the
                        // game for 1000, and the page comes 101 ms after it.
                        "click 1 1\nadvance 400\nkey PAGEUP\nadvance 1000\nkey ESC\nadvance 100\nshot before.png\n"
                        "advance 1\nwait\nshot after.png\n"
                        // A click and the right button close it without
                        // reaching the game.
                        "key PAGEUP\nclick 1 1\nkey PAGEUP\nrclick 1 1\nkey PAGEDOWN\nwheel down\n");
  EXPECT_EQ(run.exitCode, 0) << run.stderrText;
  EXPECT_EQ(HistoryStory(run), (std::vector<std::string>{
                                   "open 2/2 二ページ目\n二行目", "scroll 1/2 一ページ目",
                                   "scroll 2/2 二ページ目\n二行目", "close",
                                   "open 2/2 二ページ目\n二行目", "close",
                                   "open 3/3 三ページ目", "close", "open 3/3 三ページ目", "close"}));
  // The page reads in the game's colour: the red the game wrote it in.
  const kbtest::Frame open = run.Shot("open.png");
  int red = 0;
  for (int y = 360; y < 460; ++y)
    for (int x = 20; x < 620; ++x) {
      const auto p = open.At(x, y);
      if (p.r > 150 && p.g < 60 && p.b < 60) ++red;
    }
  EXPECT_GT(red, 20);
  // The history is drawn over the game and leaves it as it was.
  EXPECT_NE(run.Shot("open.png").rgb, run.Shot("game.png").rgb);
  EXPECT_EQ(run.Shot("closed.png").rgb, run.Shot("game.png").rgb);
  EXPECT_EQ(run.Shot("before.png").rgb, run.Shot("game.png").rgb);
  EXPECT_NE(run.Shot("after.png").rgb, run.Shot("game.png").rgb);
  // The game still waits at its last page: neither the click nor the right
  // button that closed the history reached it.
  EXPECT_TRUE(run.Events("error").empty());
}

TEST(TextHistory, KeepsTheLastTwoHundredPages) {
  std::string scenario;
  for (int i = 1; i <= 205; ++i) scenario += "＃セリフ待ちオフ\nページ" + std::to_string(i) + "\n\n";
  scenario += "＃クリック待ち\n";
  std::string script = "wait\nkey PAGEUP\n";
  for (int i = 0; i < 210; ++i) script += "key UP\n";
  const auto run = Play(scenario, script);
  const auto story = HistoryStory(run);
  ASSERT_EQ(story.size(), 200u);
  EXPECT_EQ(story.front(), "open 200/200 ページ205");
  EXPECT_EQ(story.back(), "scroll 1/200 ページ6");
}

TEST(TextHistory, PageUpWithNothingWrittenYetOpensNothing) {
  const auto run = Play("＃クリック待ち\n＃セリフ\n一\n\n", "wait\nkey PAGEUP\nwheel up\nclick 1 1\nwait\nwheel up\n");
  EXPECT_EQ(HistoryStory(run), (std::vector<std::string>{"open 1/1 一"}));
}

}  // namespace
