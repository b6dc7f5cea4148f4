// The text-input box in headless runs: what is typed reaches the variable
// (seen in a saved game), the box is drawn in the game window while it is
// open, and the refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/game_fixture.h"

using kbtest::Sjis;
using kbtest::TempFolder;

namespace {

std::string Packed(const std::string& utf8) {
  std::string bytes = Sjis(utf8);
  for (char& c : bytes) c = static_cast<char>(c ^ 0x9D);
  return bytes;
}

const char* const kAskName = "＃変数宣言文字\n名前\n\n＃文字入力\n名前\n＃セーブ\nx.dat\n＃クリック待ち\n";

TEST(TextInput, TypedTextReachesTheVariable) {
  const struct Case {
    std::string typed, kept;
  } cases[] = {
      {"花子", "花子"},
      // 79 bytes at most, whole characters: 39 of 50 full-width ones.
      {kbtest::Repeat("あ", 50), kbtest::Repeat("あ", 39)},
  };
  for (const Case& c : cases) {
    TempFolder game;
    game.WriteText("mero.ini", "＃ウインドウ\n＃注意オフ\n");
    game.WriteBytes("start.st1", Packed(kAskName));
    auto run = kbtest::RunHeadless(game.path(), "wait\nshot box.png\ntext " + c.typed + "\nwait\n");
    EXPECT_TRUE(run.Events("error").empty());
    EXPECT_NE(game.ReadBytes("x.dat").find(Sjis("名前\r\n" + c.kept + "\r\n")), std::string::npos);
    const auto events = run.Events("textinput");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].Text("op"), "open");
    EXPECT_EQ(events[0].Text("name"), "名前");
    EXPECT_EQ(events[1].Text("op"), "ok");
    EXPECT_EQ(events[1].Text("text"), c.kept);
    // The open box: a black frame around a grey dialog and a white field.
    const kbtest::Frame box = run.Shot("box.png");
    ASSERT_EQ(box.width, 640);
    EXPECT_EQ(box.At(150, 162), (kbtest::Frame::Pixel{0, 0, 0}));
    EXPECT_EQ(box.At(320, 172), (kbtest::Frame::Pixel{255, 255, 255}));
  }
}

TEST(TextInput, Refusals) {
  const struct Case {
    const char* ini;
    std::string start;
    std::string message, detail;
  } cases[] = {
      {"＃注意オフ\n", kAskName, "フル・スクリーンでは文字入力はできません", "＃文字入力"},
      {"＃ウインドウ\n＃注意オフ\n", "＃文字入力\n名前\n＃クリック待ち\n", "該当する文字変数が宣言されていません", "名前"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TempFolder game;
    game.WriteText("mero.ini", c.ini);
    game.WriteBytes("start.st1", Packed(c.start));
    auto run = kbtest::RunHeadless(game.path(), "wait\n");
    const auto errors = run.Events("error");
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0].Text("message"), c.message);
    EXPECT_EQ(errors[0].Text("detail"), c.detail);
    EXPECT_TRUE(run.Events("textinput").empty());
  }
}

}  // namespace
