// --start-at: the game plays at once to a line, with the state a player
// would have there, and then plays on as usual.
#include <gtest/gtest.h>

#include "support/game_fixture.h"

namespace {

// Line 4 of sub.txt divides by (点 - 2): the error page there shows that
// the second answer of the choice was taken on the way.
void WriteGame(const kbtest::TempFolder& game) {
  game.WriteText("mero.ini", "＃ウインドウ\n＃注意オフ\n");
  game.WriteText("start.txt",
                 "＃変数宣言\n点\n\n"
                 "＃セリフ\nはじめ\n\n"
                 "＃選択\nいち\nに\n\n"
                 "＃1\n点＝１\n＃2\n点＝２\n＃＃＃＃\n"
                 "＃フェードアウト\n"
                 "＃時間待ち\n5000\n"
                 "＃別シナリオ\nsub.txt\n"
                 "＃終了\n");
  game.WriteText("sub.txt",
                 "＃セリフ\nさぶ\n\n"
                 "点＝１０／（点－２）\n"
                 "＃ラベル\nここ\n"
                 "＃クリック待ち\n");
}

TEST(StartAt, ReachesALineInASubScenarioWithTheChoicesTaken) {
  kbtest::TempFolder game;
  WriteGame(game);
  const struct {
    std::vector<std::string> args;
    int errors;  // the division by zero at sub.txt:4 when 点 is 2
  } cases[] = {
      {{"--start-at", "sub.txt:4", "--choices", "2"}, 1},
      {{"--start-at", "sub.txt:4"}, 0},  // the first answer
      {{"--start-at", "ここ", "--choices", "1"}, 0},  // the label's line, past the division
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[1]);
    const auto run = kbtest::RunHeadless(game.path(), "wait\n", c.args);
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    const auto starts = run.Events("startat");
    ASSERT_EQ(starts.size(), 1u) << run.stderrText;
    EXPECT_EQ(starts[0].Number("reached"), 1);
    EXPECT_EQ(starts[0].Text("scenario"), "sub.txt");
    EXPECT_EQ(starts[0].Number("line"), c.args[1] == "ここ" ? 5 : 4);
    // No virtual time passed on the way: the timed wait and the fade were
    // answered at once.
    EXPECT_EQ(starts[0].t, 0);
    const auto errors = run.Events("error");
    ASSERT_EQ(static_cast<int>(errors.size()), c.errors);
    if (c.errors) {
      EXPECT_EQ(errors[0].Text("scenario"), "sub.txt");
      EXPECT_EQ(errors[0].Number("line"), 4);
    }
  }
}

TEST(StartAt, NamesTheLineReachedWhenTheTargetIsNot) {
  kbtest::TempFolder game;
  WriteGame(game);
  const auto run = kbtest::RunHeadless(game.path(), "wait\n", {"--start-at", "sub.txt:99", "--choices", "1"});
  const auto starts = run.Events("startat");
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].Number("reached"), 0);
  EXPECT_NE(run.stderrText.find("--start-at sub.txt:99 was not reached (stopped by the game's end at "),
            std::string::npos)
      << run.stderrText;

  for (const char* bad : {"--start-at", "--choices"}) {
    const auto refused = kbtest::RunHeadless(game.path(), "", {bad, std::string(bad) == "--choices" ? "2,x" : ""});
    EXPECT_EQ(refused.exitCode, 2) << bad << refused.stderrText;
  }
}

}  // namespace
