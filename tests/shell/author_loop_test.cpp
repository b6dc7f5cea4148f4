// The author's loop: a scenario saved while the game waits is read again,
// a save that cannot be read keeps the old lines, F5 starts over, and
// --dev leaves out the plain-mode notice.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/game_fixture.h"

namespace {

// Reload and F5 are a plain game's (or --dev's): the suite's packed-copy
// pass, whose packed game has neither, stands aside for these tests.
class AuthorLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* check = std::getenv("KB_PACK_CHECK");
    packCheck_ = check ? check : "";
    unsetenv("KB_PACK_CHECK");
  }
  void TearDown() override {
    if (!packCheck_.empty()) setenv("KB_PACK_CHECK", packCheck_.c_str(), 1);
  }

 private:
  std::string packCheck_;
};

std::string Details(const kbtest::RunResult& run) {
  std::string out;
  for (const auto& e : run.Events("error")) out += e.Text("detail") + "|";
  return out;
}

TEST_F(AuthorLoop, ScenarioSavedWhileWaitingRunsFromTheSameLine) {
  kbtest::TempFolder game;
  game.WriteText("mero.ini", "＃ウインドウ\n＃注意オフ\n");
  game.WriteText("start.txt", "＃クリック待ち\n＃絵\nold.bmp\n＃クリック待ち\n");
  game.WriteText("new.txt", "＃クリック待ち\n＃絵\nnew.bmp\n＃クリック待ち\n");
  game.WriteText("long.txt", "＃クリック待ち\n" + kbtest::Repeat("あ", 48) + "\n");
  game.WriteBytes("heart.txt", "＃クリック待ち\n♥\n");
  const struct {
    const char* saved;
    const char* details;  // the pages shown, in order
    int reloadOk;
  } cases[] = {
      {"new.txt", "new.bmp|", 1},
      // Refused: the page says why, and the old lines run on.
      {"long.txt", "start.txt|old.bmp|", 0},
      {"heart.txt", "start.txt の 2 行目: U+2665|old.bmp|", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.saved);
    kbtest::TempFolder copy;
    for (const char* name : {"mero.ini", "start.txt", c.saved}) copy.WriteBytes(name, game.ReadBytes(name));
    const auto run = kbtest::RunHeadless(
        copy.path(), std::string("wait\ncopy ") + c.saved + " start.txt\nclick 320 240\nwait\nclick 320 240\nwait\n");
    const auto reloads = run.Events("reload");
    ASSERT_EQ(reloads.size(), 1u) << run.stderrText;
    EXPECT_EQ(reloads[0].Text("scenario"), "start.txt");
    EXPECT_EQ(reloads[0].Number("ok"), c.reloadOk);
    EXPECT_EQ(Details(run), c.details);
  }
}

TEST_F(AuthorLoop, F5StartsOverWithEveryStateReset) {
  kbtest::TempFolder game;
  game.WriteText("mero.ini", "＃ウインドウ\n＃注意オフ\n");
  // Without the reset, 点 would be 2 at the division after F5.
  game.WriteText("start.txt", "＃変数宣言\n点\n\n点＝点＋１\n＃クリック待ち\n点＝１０／（点－２）\n＃クリック待ち\n");
  const std::string script = "wait\nkey F5\nwait\nclick 320 240\nwait\n";
  const auto run = kbtest::RunHeadless(game.path(), script);
  EXPECT_EQ(run.Events("restart").size(), 1u);
  EXPECT_EQ(Details(run), "");
  // The plain-mode notice comes up at start, but not with --dev.
  ASSERT_FALSE(run.Events("messagebox").empty());
  EXPECT_EQ(run.Events("messagebox")[0].Text("text").rfind("このソフトは", 0), 0u);
  EXPECT_TRUE(kbtest::RunHeadless(game.path(), "wait\n", {"--dev"}).Events("messagebox").empty());

  // A packed game without --dev: F5 is nothing.
  kbtest::TempFolder packed;
  kbtest::WritePackedGame(packed, "＃クリック待ち\n");
  EXPECT_TRUE(kbtest::RunHeadless(packed.path(), script).Events("restart").empty());
  EXPECT_EQ(kbtest::RunHeadless(packed.path(), script, {"--dev"}).Events("restart").size(), 1u);
}

TEST_F(AuthorLoop, TraceLinesAndTheDeveloperOverlay) {
  kbtest::TempFolder game;
  game.WriteText("mero.ini", "＃ウインドウ\n＃注意オフ\n");
  game.WriteText("start.txt", "//\n＃別シナリオ\nsub.txt\n＃クリック待ち\n");
  game.WriteText("sub.txt", "＃変数宣言\n点\n\n点＝３\n");
  const auto run = kbtest::RunHeadless(game.path(), "wait\nkey F3\nkey F3\n", {"--trace-lines"});
  std::string lines;
  for (const auto& e : run.Events("line")) lines += e.Text("scenario") + ":" + std::to_string(e.Number("line")) + " ";
  // The declaration's lines run one by one, and so do the empty lines the
  // loader adds after a file's last line before the game returns.
  EXPECT_EQ(lines,
            "start.txt:1 start.txt:2 sub.txt:1 sub.txt:2 sub.txt:3 sub.txt:4 sub.txt:5 sub.txt:6 sub.txt:7 start.txt:4 ");
  const auto overlay = run.Events("overlay");
  ASSERT_EQ(overlay.size(), 2u);
  EXPECT_EQ(overlay[0].Number("on"), 1);
  EXPECT_EQ(overlay[1].Number("on"), 0);
  // The overlay is drawn by the window over its frame: a headless run's
  // frames stay the game's.
  const auto plain = kbtest::RunHeadless(game.path(), "wait\n");
  ASSERT_FALSE(plain.Events("present").empty());
  EXPECT_EQ(run.Events("present").back().Number("crc32"), plain.Events("present").back().Number("crc32"));
}

}  // namespace
