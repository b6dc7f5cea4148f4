// The variable display as the player sees it: frames of the real executable
// run headless over a grey picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "support/game_fixture.h"
#include "support/picture_files.h"

using kbtest::Frame;
using kbtest::RunHeadless;
using kbtest::TempFolder;

namespace {

constexpr int kGrey = 200;

void WriteGame(TempFolder& game, const std::string& scenario) {
  game.WriteText("mero.ini", "＃ウインドウ\n＃注意オフ\n");
  game.WriteBytes("grey.bmp", kbtest::MakeBmp24(640, 480, [](int, int) {
                    return kbtest::RgbTriple{kGrey, kGrey, kGrey};
                  }));
  game.WriteText("start.txt", "＃絵\ngrey.bmp\n" + scenario);
}

// Frames pass through 16-bit surfaces: channels come back within a few
// steps of what was asked for.
bool Near(const Frame::Pixel& p, int r, int g, int b) {
  return std::abs(p.r - r) <= 8 && std::abs(p.g - g) <= 8 && std::abs(p.b - b) <= 8;
}

::testing::AssertionResult PixelIs(const Frame& f, int x, int y, int r, int g, int b) {
  const Frame::Pixel p = f.At(x, y);
  if (Near(p, r, g, b)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is (" << p.r << ", " << p.g << ", "
                                       << p.b << "), expected about (" << r << ", " << g << ", " << b << ")";
}

// Pixels of the light text colour in columns [x0, x1] of the rows [y0, y1].
int TextPixels(const Frame& f, int x0, int x1, int y0, int y1) {
  int n = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) n += Near(f.At(x, y), 247, 247, 247);
  return n;
}

TEST(VariableDisplayFrames, BorderTextNumbersAndBackings) {
  TempFolder game;
  WriteGame(game,
            "＃変数宣言\n得点\n\n得点＝１２０\n＃変数表示\n得点＃（得点）＃\n\n＃クリック待ち\n"
            "得点＝１２３４\n＃クリック待ち\n"
            "＃変数表示半透明濃い\n＃クリック待ち\n＃変数表示半透明薄い\n＃クリック待ち\n"
            "＃変数表示半透明純\n＃クリック待ち\n＃変数表示半透明白\n＃クリック待ち\n"
            "＃変数表示半透明オフ\n＃クリック待ち\n＃変数表示半透明黒\n＃半透明オフ\n＃クリック待ち\n"
            "＃半透明\n＃変数表示位置\n300\n200\n＃クリック待ち\n＃変数表示オフ\n＃クリック待ち\n");
  std::string script;
  for (const char* shot :
       {"shown", "changed", "strong", "weak", "solid", "white", "none", "switch-off", "moved", "off"})
    script += std::string("wait\nshot ") + shot + ".png\nclick 1 1\n";
  auto run = RunHeadless(game.path(), script);
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  for (const auto& e : run.Events("error")) ADD_FAILURE() << e.Text("message") << " / " << e.Text("detail");

  // The box at (20, 20): "得点" (36 pixels in the fixed-pitch face), five
  // blanks and "120" in 8 columns of 9 pixels, the 10-pixel margins: 128
  // wide, 40 high, inside a 3-pixel blue border.
  const Frame shown = run.Shot("shown.png");
  EXPECT_TRUE(PixelIs(shown, 20, 20, 0, 0, 255));
  EXPECT_TRUE(PixelIs(shown, 22, 40, 0, 0, 255));
  EXPECT_TRUE(PixelIs(shown, 147, 59, 0, 0, 255));
  EXPECT_TRUE(PixelIs(shown, 23, 40, kGrey / 2, kGrey / 2, kGrey / 2)) << "the normal backing";
  EXPECT_TRUE(PixelIs(shown, 148, 40, kGrey, kGrey, kGrey)) << "right of the box";
  EXPECT_TRUE(PixelIs(shown, 40, 60, kGrey, kGrey, kGrey)) << "below the box";
  EXPECT_GT(TextPixels(shown, 30, 65, 30, 47), 20) << "得点";
  EXPECT_EQ(TextPixels(shown, 66, 110, 30, 47), 0) << "five blanks";
  EXPECT_GT(TextPixels(shown, 111, 137, 30, 47), 20) << "120 at the right of the 8 columns";

  // The assignment alone redraws the box at the next composition.
  const Frame changed = run.Shot("changed.png");
  EXPECT_GT(TextPixels(changed, 102, 110, 30, 47), 5) << "1234 reaches one column further left";
  EXPECT_EQ(TextPixels(changed, 66, 101, 30, 47), 0);

  const struct {
    const char* shot;
    int level;
  } backings[] = {{"strong", kGrey / 4},      {"weak", kGrey * 3 / 4}, {"solid", 0},
                  {"white", kGrey / 2 + 128}, {"none", kGrey},         {"switch-off", 0}};
  for (const auto& b : backings)
    EXPECT_TRUE(PixelIs(run.Shot(std::string(b.shot) + ".png"), 25, 52, b.level, b.level, b.level)) << b.shot;

  const Frame moved = run.Shot("moved.png");
  EXPECT_TRUE(PixelIs(moved, 300, 200, 0, 0, 255));
  EXPECT_TRUE(PixelIs(moved, 20, 20, kGrey, kGrey, kGrey));
  EXPECT_TRUE(PixelIs(run.Shot("off.png"), 300, 200, kGrey, kGrey, kGrey));
}

TEST(VariableDisplayFrames, AClickPositionStoredByTheClickShows) {
  // "＃クリック位置" stores the click in variables from the input handler,
  // not from a scenario line; the box shows the new value.
  TempFolder game;
  WriteGame(game,
            "＃変数宣言\nＸ\nＹ\n\n＃変数表示\nＸ＃（Ｘ）＃\n\n＃クリック位置\nＸ\nＹ\n＃クリック待ち\n");
  auto run = RunHeadless(game.path(), "wait\nshot before.png\nclick 600 400\nwait\nshot after.png\n");
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  EXPECT_TRUE(run.Events("error").empty());
  // "Ｘ" (18 pixels), then "     600" or "       0": the last digit ends
  // at 20 + 10 + 18 + 72.
  EXPECT_EQ(TextPixels(run.Shot("before.png"), 66, 101, 30, 47), 0);
  EXPECT_GT(TextPixels(run.Shot("after.png"), 66, 101, 30, 47), 10);
}

}  // namespace
