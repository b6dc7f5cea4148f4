// The dialogue box and screen text as the player sees them: frames of the
// real executable run headless.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "support/game_fixture.h"
#include "support/picture_files.h"

using kbtest::Frame;
using kbtest::RunHeadless;
using kbtest::TempFolder;

namespace {

// Frames pass through 16-bit surfaces: channels come back within a few
// steps of what was asked for.
::testing::AssertionResult Near(const Frame& f, int x, int y, int r, int g, int b) {
  // Each channel may be off by at most 8. Asking for (100, 100, 255) accepts (95, 104, 250) but
  // not (100, 100, 240).
  const Frame::Pixel p = f.At(x, y);
  if (std::abs(p.r - r) <= 8 && std::abs(p.g - g) <= 8 && std::abs(p.b - b) <= 8)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is (" << p.r << ", " << p.g << ", "
                                       << p.b << "), expected about (" << r << ", " << g << ", " << b << ")";
}

// The bounding box of the pixels of one colour: where a text was drawn.
struct Box {
  // The box starts inverted, so the first matching pixel sets all four edges. right stays -1 only
  // when nothing matched.
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;  // right and bottom inclusive
  bool Empty() const { return right < 0; }
};
// Every pixel is scanned with the same ±8 tolerance as Near. All matches form one box, so two
// separate rows of one colour would merge into one box.
Box PixelsOf(const Frame& f, int r, int g, int b) {
  Box box;
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) {
      const Frame::Pixel p = f.At(x, y);
      if (std::abs(p.r - r) > 8 || std::abs(p.g - g) > 8 || std::abs(p.b - b) > 8) continue;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x);
      box.bottom = std::max(box.bottom, y);
    }
  return box;
}

// The glyphs of a line lie inside its row: [top, top + height).
::testing::AssertionResult InRow(const Box& b, int top, int height) {
  if (b.Empty()) return ::testing::AssertionFailure() << "nothing drawn";
  // A box also fails when its left edge is before x 10, which catches text drawn outside the box's
  // margin.
  if (b.top >= top && b.bottom < top + height && b.left >= 10) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "drawn at x " << b.left << ".." << b.right << ", y " << b.top << ".." << b.bottom
         << "; the row is y " << top << ".." << top + height - 1;
}

// The default box gives 18-pixel rows 20 apart, starting at y 370. The fifth line does not fit in
// four rows, so it goes on the page shown after the click.
TEST(DialogueFrames, RowsAndPagesOfTheDefaultBox) {
  TempFolder game;
  kbtest::QuietGame(game,
            "＃セリフ赤\n赤い一行目\n＃文字緑\n緑の二行目\n＃文字青\n青の三行目\n＃文字黄\n黄の四行目\n"
            "＃文字シアン\n五行目は次のページ\n\n");
  auto run = RunHeadless(game.path(), "wait\nshot page1.png\nclick 1 1\nwait\nshot page2.png\n");
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  const Frame page1 = run.Shot("page1.png");
  EXPECT_TRUE(InRow(PixelsOf(page1, 255, 0, 0), 370, 18));
  EXPECT_TRUE(InRow(PixelsOf(page1, 0, 255, 0), 390, 18));
  EXPECT_TRUE(InRow(PixelsOf(page1, 0, 0, 255), 410, 18));
  EXPECT_TRUE(InRow(PixelsOf(page1, 255, 255, 0), 430, 18));
  EXPECT_TRUE(PixelsOf(page1, 0, 255, 255).Empty()) << "the fifth line waits for the click";
  const Frame page2 = run.Shot("page2.png");
  EXPECT_TRUE(InRow(PixelsOf(page2, 0, 255, 255), 370, 18));
  EXPECT_TRUE(PixelsOf(page2, 255, 0, 0).Empty()) << "a new page clears the box";
}

// 追加 joins three lines into one row. The big blue middle segment makes the row 38 high, and the
// 18-high segments are centred in it: 370 + (38 - 18) / 2 = 380.
TEST(DialogueFrames, AChainIsOneRowWithItsSegmentsCentred) {
  TempFolder game;
  kbtest::QuietGame(game,
            "＃セリフ赤\nあいう\n＃文字青大追加\nかきく\n＃文字緑追加\nさしす\n＃文字黄\n次の行\n\n"
            "＃セリフオフ\n＃文章赤\n画面の文字\n\n");
  auto run = RunHeadless(game.path(), "wait\nshot chain.png\nclick 1 1\nwait\nshot page.png\n");
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  const Frame f = run.Shot("chain.png");
  const Box red = PixelsOf(f, 255, 0, 0), blue = PixelsOf(f, 0, 0, 255), green = PixelsOf(f, 0, 255, 0);
  EXPECT_TRUE(InRow(red, 380, 18)) << "an 18-pixel segment sits (38 - 18) / 2 below the row's top";
  EXPECT_TRUE(InRow(blue, 370, 38));
  EXPECT_GT(blue.bottom, 390) << "the middle segment is 38 high";
  EXPECT_TRUE(InRow(green, 380, 18));
  // The segments follow each other left to right without overlapping.
  EXPECT_LT(red.right, blue.left);
  EXPECT_LT(blue.right, green.left);
  EXPECT_TRUE(InRow(PixelsOf(f, 255, 255, 0), 410, 18)) << "the next row is 38 + 2 lower";
  const Frame page = run.Shot("page.png");
  // After ＃セリフオフ and ＃文章, the red screen text starts in the top row at y 10.
  EXPECT_TRUE(InRow(PixelsOf(page, 255, 0, 0), 10, 18)) << "screen text starts at the top left";
}

// The ten characters are revealed one per tick, every 41 ms. At 205 ms five ticks have run (5 ×
// 41), at 409 ms nine (410 is the tenth), and at 410 ms all ten.
TEST(DialogueFrames, OneCharacterModeRevealsOnTheAnimationTicks) {
  TempFolder game;
  kbtest::QuietGame(game, "＃一文字\n＃セリフ赤待ちオフ\nああああああああああ\n\n＃一文字オフ\n＃文章緑\n次\n\n");
  auto run = RunHeadless(game.path(),
                         "wait\nadvance 205\nshot half.png\nadvance 204\nshot nine.png\n"
                         "advance 1\nshot all.png\n");
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  // A tick runs once more than 40 ms have passed: at 41, 82, … 410 ms.
  const Box half = PixelsOf(run.Shot("half.png"), 255, 0, 0);
  const Box nine = PixelsOf(run.Shot("nine.png"), 255, 0, 0);
  const Frame all = run.Shot("all.png");
  const Box full = PixelsOf(all, 255, 0, 0);
  ASSERT_FALSE(half.Empty());
  // The limits allow more than three and fewer than five 18-pixel characters after x 30.
  EXPECT_LT(half.right, 30 + 5 * 18) << "five characters of 18 pixels";
  EXPECT_GT(half.right, 30 + 3 * 18);
  EXPECT_LT(half.right, nine.right);
  EXPECT_LT(nine.right, full.right);
  // The green line comes after the red one, so it must not appear while the reveal is still
  // running.
  EXPECT_TRUE(PixelsOf(run.Shot("nine.png"), 0, 255, 0).Empty()) << "the next line waits for the reveal";
  EXPECT_FALSE(PixelsOf(all, 0, 255, 0).Empty());
}

// Four boxes in turn: a white-lightened backing, solid white (純), moved to (100, 100) 200x50 with
// translucency off, and hidden.
TEST(DialogueFrames, BackingAndFrameOfTheBox) {
  TempFolder game;
  kbtest::QuietGame(game,
            "＃セリフ半透明白\n＃セリフ\nあ\n\n"
            "＃セリフ半透明白純\n＃セリフ\nい\n\n"
            "＃セリフ半透明オフ\n＃セリフ位置\n100\n100\n200\n50\n＃セリフ\nう\n\n"
            "＃セリフオフ\n＃クリック待ち\n");
  auto run =
      RunHeadless(game.path(),
                  "wait\nshot light.png\nclick 1 1\nwait\nshot solid.png\nclick 1 1\nwait\nshot moved.png\n"
                  "click 1 1\nwait\nshot off.png\n");
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  EXPECT_TRUE(run.Events("error").empty());

  const Frame light = run.Shot("light.png");
  // The border is 2 pixels wide on every side (drawn as four strips around
  // the inside, which holds only the key).
  for (const auto& [x, y] : {std::pair{20, 360}, {618, 458}, {300, 361}, {300, 459}, {21, 410}, {618, 410}})
    EXPECT_TRUE(Near(light, x, y, 100, 100, 255)) << "the drawn frame's border at " << x << ", " << y;
  for (const auto& [x, y] : {std::pair{22, 362}, {617, 457}, {300, 362}})
    EXPECT_FALSE(Near(light, x, y, 100, 100, 255)) << "inside the border at " << x << ", " << y;
  // The black screen mixed with white at the normal level gives about 128.
  EXPECT_TRUE(Near(light, 300, 450, 128, 128, 128)) << "black lightened at the normal level";
  EXPECT_TRUE(Near(light, 300, 470, 0, 0, 0)) << "below the box";
  EXPECT_TRUE(Near(light, 10, 10, 0, 0, 0));

  const Frame solid = run.Shot("solid.png");
  EXPECT_TRUE(Near(solid, 300, 450, 255, 255, 255)) << "純: a solid white backing";

  const Frame moved = run.Shot("moved.png");
  // (200, 140) lies inside the moved 200x50 box, and it stays black because nothing backs it.
  EXPECT_TRUE(Near(moved, 100, 100, 100, 100, 255)) << "the frame follows the new rectangle";
  EXPECT_TRUE(Near(moved, 200, 140, 0, 0, 0)) << "no backing with translucency off";
  EXPECT_TRUE(Near(moved, 20, 360, 0, 0, 0)) << "the old frame is gone";

  const Frame off = run.Shot("off.png");
  EXPECT_TRUE(Near(off, 100, 100, 0, 0, 0)) << "＃セリフオフ hides the box";
}

TEST(DialogueFrames, AFramePictureReplacesTheDrawnFrame) {
  TempFolder game;
  // nai.bmp does not exist: its load fails, with exactly one error report.
  kbtest::QuietGame(game,
            "＃セリフ枠\nwaku.bmp\n＃セリフ\nあ\n\n"
            "＃セリフ位置\n0\n0\n100\n100\n＃セリフ\nい\n\n"
            "＃セリフ枠\nnai.bmp\n＃セリフ\nう\n\n");
  // White is transparent; a green band stands for the picture's frame.
  game.WriteBytes(
      "waku.bmp", kbtest::MakeBmp24(640, 480, [](int, int y) {
        // Rows 340 to 349 are green and everything else is white, so (300, 345) falls in the band.
        return y >= 340 && y < 350 ? kbtest::RgbTriple{0, 255, 0} : kbtest::RgbTriple{255, 255, 255};
      }));
  auto run = RunHeadless(game.path(),
                         "wait\nshot picture.png\nclick 1 1\nwait\nshot moved.png\nclick 1 1\nwait\n"
                         "click 1 1\nwait\nshot missing.png\n");
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  const Frame picture = run.Shot("picture.png");
  EXPECT_TRUE(Near(picture, 300, 345, 0, 255, 0));
  EXPECT_TRUE(Near(picture, 20, 360, 0, 0, 0)) << "no drawn border under a frame picture";
  const Frame moved = run.Shot("moved.png");
  EXPECT_TRUE(Near(moved, 300, 345, 0, 255, 0)) << "moving the box keeps the frame picture";
  // Moving the box keeps the picture; (0, 0), a corner of the new rectangle, stays black because
  // the picture has no border there.
  EXPECT_TRUE(Near(moved, 0, 0, 0, 0, 0));
  const auto errors = run.Events("error");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].Text("message"), "＃セリフ枠のファイル名が違います");
  EXPECT_EQ(errors[0].Text("detail"), "nai.bmp");
  const Frame missing = run.Shot("missing.png");
  // After the failed load, the drawn border shows again, at the moved rectangle's corner (0, 0).
  EXPECT_TRUE(Near(missing, 0, 0, 100, 100, 255)) << "a failed load brings the drawn frame back";
  EXPECT_TRUE(Near(missing, 300, 345, 0, 0, 0));
}

// Ctrl toggles the hiding: the first press hides the box's border at (20, 360) and the second
// shows it again.
TEST(DialogueFrames, CtrlHidesTheTextWindowUntilPressedAgain) {
  TempFolder game;
  kbtest::QuietGame(game, "＃セリフ\nあ\n\n＃文章半透明オン\n＃文章\nい\n\n");
  auto run = RunHeadless(game.path(),
                         "wait\nkey CTRL\nwait\nshot hidden.png\nkey CTRL\nwait\nshot shown.png\nclick 1 1\nwait\n"
                         "key CTRL\nwait\nshot text-hidden.png\n");
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  EXPECT_TRUE(Near(run.Shot("hidden.png"), 20, 360, 0, 0, 0));
  EXPECT_TRUE(Near(run.Shot("shown.png"), 20, 360, 100, 100, 255));
  // "＃文章" shows the window again; Ctrl then hides both the box and the
  // screen text.
  const Frame textHidden = run.Shot("text-hidden.png");
  EXPECT_TRUE(Near(textHidden, 20, 360, 0, 0, 0));
  // No pixels near (247, 247, 247) remain once the screen text is hidden as well.
  EXPECT_TRUE(PixelsOf(textHidden, 247, 247, 247).Empty());
}

}  // namespace
