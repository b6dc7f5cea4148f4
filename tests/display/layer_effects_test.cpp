// Scrolling layers, wipes, partial pictures, the click mark and the
// pseudo-cursors, in-process: their state after each effect tick, the
// pixels they compose, and every report of their commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error_reporter.h"
#include "core/scenario_store.h"
#include "core/wait_state.h"
#include "display/animation.h"
#include "display/compose.h"
#include "display/layers.h"
#include "display/scroll.h"
#include "display/small_pictures.h"
#include "display/surface_set.h"
#include "display/transitions.h"
#include "display/wipe.h"
#include "script/waits.h"
#include "shell/frame_step.h"
#include "shell/window_proc.h"
#include "text/variable_display.h"
#include "vars/variables.h"
#include "support/engine_fixture.h"
#include "support/picture_files.h"

using namespace kb;
using kbtest::Sjis;

namespace {

// A colour for every column of a wide picture, distinct in every pixel
// format (5 bits a channel at least) and never the white MaskColour.
kbtest::RgbTriple ColumnColour(int x) { return {(x % 32) * 8, ((x / 32) % 32) * 8, (x / 1024) * 8 + 8}; }

class LayerEffectsTest : public kbtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    game->WriteBytes("wide.bmp", kbtest::MakeBmp24(1280, 480, [](int x, int) { return ColumnColour(x); }));
    // Three 210-pixel frames: red, green, blue; white (transparent) beyond.
    game->WriteBytes("frames.bmp", kbtest::MakeBmp24(640, 160, [](int x, int) {
                       return x < 210   ? kbtest::RgbTriple{200, 0, 0}
                              : x < 420 ? kbtest::RgbTriple{0, 200, 0}
                              : x < 630 ? kbtest::RgbTriple{0, 0, 200}
                                        : kbtest::RgbTriple{255, 255, 255};
                     }));
    game->WriteBytes("f1.bmp", kbtest::MakeBmp24(4, 4, [](int, int) { return kbtest::RgbTriple{10, 20, 30}; }));
  }
  void TearDown() override {
    waitHooks = WaitHooks{};
    EngineTest::TearDown();
  }
  static void Ticks(int n) {
    for (int i = 0; i < n; ++i) EffectStep();
  }
  // Whether column x of the screen shows column `column` of wide.bmp.
  static bool ShowsColumn(int x, int column) {
    ComposeBack();
    const kbtest::RgbTriple c = ColumnColour(column);
    return surfaceSet.back.GetPixel(x, 100) == RgbToPixel(c[0], c[1], c[2]);
  }
};

TEST_F(LayerEffectsTest, ScrollWrapsAroundAWidePicture) {
  RunLines("＃絵スクロール\nwide.bmp\n10\n0\n");
  const LayerScroll& s = scrollState.layers[0];
  ASSERT_EQ(s.active, 1);
  EXPECT_EQ(layerState.pictureShown, 1);
  EXPECT_TRUE(ShowsColumn(0, 0));
  Ticks(70);
  EXPECT_EQ(s.x, 700);
  // The right part of the screen shows the picture's beginning again.
  EXPECT_TRUE(ShowsColumn(0, 700));
  EXPECT_TRUE(ShowsColumn(579, 1279));
  EXPECT_TRUE(ShowsColumn(600, 20));
  Ticks(58);
  EXPECT_EQ(s.x, 1280);
  EXPECT_TRUE(ShowsColumn(0, 0));
  EXPECT_TRUE(ShowsColumn(639, 639));
  Ticks(1);
  EXPECT_EQ(s.x, 10);
}

TEST_F(LayerEffectsTest, ScrollStartsAndStops) {
  // "ループオフ" stops at the picture's right edge and keeps still.
  RunLines("＃人物スクロール　ループオフ\nwide.bmp\n10\n0\n");
  const LayerScroll& figure = scrollState.layers[1];
  Ticks(64);
  EXPECT_EQ(figure.x, 640);
  EXPECT_EQ(figure.stepX, 10);
  Ticks(5);
  EXPECT_EQ(figure.x, 640);
  EXPECT_EQ(figure.stepX, 0);
  EXPECT_EQ(figure.active, 1);
  // A leftward scroll starts at the right edge.
  RunLines("＃前景スクロール\nwide.bmp\n-10\n0\n");
  const LayerScroll& foreground = scrollState.layers[2];
  EXPECT_EQ(foreground.x, 640);
  Ticks(65);
  EXPECT_EQ(foreground.x, 1270);
  // "＃絵" stops a picture scroll and shows its own picture.
  RunLines("＃絵スクロール\nwide.bmp\n10\n0\n＃絵\nf1.bmp\n");
  EXPECT_EQ(scrollState.layers[0].active, 0);
  EXPECT_FALSE(scrollState.layers[0].picture.Exists());
  EXPECT_EQ(SurfaceOf(SurfaceId::picture).GetPixel(0, 0), RgbToPixel(10, 20, 30));
}

// The first difference between a scrolled layer's surface and the window
// of its scroll picture (both axes wrapped), or "" when there is none.
std::string DifferenceFromWindow(LayerId layer, SurfaceId id) {
  const LayerScroll& s = ScrollOf(layer);
  const Surface& shown = SurfaceToRead(id);
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      if (shown.GetPixel(x, y) != s.picture.GetPixel((s.x + x) % s.width, (s.y + y) % s.height))
        return "at " + std::to_string(x) + "," + std::to_string(y) + " with the window at " +
               std::to_string(s.x) + "," + std::to_string(s.y);
  return "";
}

// The composition moves what a scrolled layer already drew and draws only
// what came into view: after every tick the layer shows the window, across
// the picture's wrap, both ways and on both axes, at its edge with
// "ループオフ", and with a step too long to move anything; and what else
// is drawn on the layer is drawn over by the next composition, as before.
TEST_F(LayerEffectsTest, AScrolledLayerMovesWhatItAlreadyDrew) {
  game->WriteBytes("big.bmp", kbtest::MakeBmp24(1000, 700, [](int x, int y) {
                     return kbtest::RgbTriple{(x % 32) * 8, (y % 32) * 8, ((x / 32 + y / 32) % 32) * 8};
                   }));
  struct Case {
    const char* lines;
    LayerId layer;
    SurfaceId surface;
    int ticks;
  };
  const Case cases[] = {
      {"＃絵スクロール\nbig.bmp\n10\n0\n", LayerId::picture, SurfaceId::picture, 110},
      {"＃人物スクロール\nbig.bmp\n-17\n23\n", LayerId::figure, SurfaceId::figure, 70},
      {"＃前景スクロール　ループオフ\nbig.bmp\n30\n40\n", LayerId::foreground, SurfaceId::foreground, 15},
      {"＃絵スクロール\nbig.bmp\n650\n-490\n", LayerId::picture, SurfaceId::picture, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("case ") + std::to_string(&c - cases));
    RunLines(c.lines);
    ComposeBack();
    for (int t = 0; t < c.ticks; ++t) {
      Ticks(1);
      ComposeBack();
      const std::string difference = DifferenceFromWindow(c.layer, c.surface);
      ASSERT_EQ(difference, "") << "after tick " << t + 1;
    }
    FillRect(SurfaceOf(c.surface), 0, 0, 640, 480, 1, 2, 3);
    ComposeBack();
    EXPECT_EQ(DifferenceFromWindow(c.layer, c.surface), "") << "something else drew on the layer";
  }
}

TEST_F(LayerEffectsTest, ScrollClickStoresWhereItStopped) {
  static std::vector<std::pair<std::string, int>> stored;
  stored.clear();
  waitHooks.storeNumericVariable = [](std::string_view name, std::int32_t value) {
    stored.emplace_back(std::string(name), value);
    return true;
  };
  RunLines("＃絵スクロール\nwide.bmp\n10\n0\n＃絵スクロール　クリック\nＸ\nＹ\n");
  EXPECT_EQ(waitState.pictureScrollClickWait, 1);
  Ticks(3);
  EXPECT_TRUE(ShowsColumn(0, 30));
  ScrollClickHandler(LayerId::picture);
  EXPECT_EQ(waitState.pictureScrollClickWait, 0);
  EXPECT_EQ(stored, (std::vector<std::pair<std::string, int>>{{Sjis("Ｘ"), 30}, {Sjis("Ｙ"), 0}}));
  const LayerScroll& s = scrollState.layers[0];
  EXPECT_EQ(s.active, 0);
  EXPECT_EQ(s.stepX, 0);
  Ticks(2);
  EXPECT_EQ(s.x, 30);
  // The surface keeps the last frame drawn.
  Ticks(2);
  EXPECT_TRUE(ShowsColumn(0, 30));
}

// --- wipes -------------------------------------------------------------------

class WipeTest : public LayerEffectsTest {
 protected:
  void SetUp() override {
    LayerEffectsTest::SetUp();
    // Masks whose white area grows from the left by a third each.
    for (int k = 1; k <= 3; ++k)
      game->WriteBytes("m" + std::to_string(k) + ".bmp", kbtest::MakeBmp24(640, 480, [k](int x, int) {
                         return x < k * 214 ? kbtest::RgbTriple{255, 255, 255} : kbtest::RgbTriple{0, 0, 0};
                       }));
    game->WriteBytes("quarter.bmp", kbtest::MakeBmp24(320, 240, [](int, int) { return kbtest::RgbTriple{0, 0, 0}; }));
    game->WriteBytes("black.bmp", kbtest::MakeBmp24(640, 480, [](int, int) { return kbtest::RgbTriple{0, 0, 0}; }));
    game->WriteBytes("old.bmp", kbtest::MakeBmp24(640, 480, [](int, int) { return kbtest::RgbTriple{200, 0, 0}; }));
    game->WriteBytes("new.bmp", kbtest::MakeBmp24(640, 480, [](int, int) { return kbtest::RgbTriple{0, 0, 200}; }));
    // Transparent (white) on its left half.
    game->WriteBytes("holed.bmp", kbtest::MakeBmp24(640, 480, [](int x, int) {
                       return x < 320 ? kbtest::RgbTriple{255, 255, 255} : kbtest::RgbTriple{200, 0, 0};
                     }));
  }
  static constexpr const char* kNewPicture = "＃ワイプ\nnew.bmp\nそのまま\nそのまま\n\n";
  // The screen's colour at (x, y): 'o' old, 'n' new, '?' anything else.
  static char At(int x, int y) {
    ComposeBack();
    const std::uint32_t p = surfaceSet.back.GetPixel(x, y);
    return p == RgbToPixel(200, 0, 0) ? 'o' : p == RgbToPixel(0, 0, 200) ? 'n' : '?';
  }
  static std::string Row() {
    ComposeBack();
    std::string row;
    for (int x : {0, 300, 500, 639}) row += At(x, 100);
    return row;
  }
};

TEST_F(WipeTest, GrowingMasksUncoverTheNewScreenThenCommit) {
  RunLines(std::string("＃絵\nold.bmp\n＃ワイプパターン\nm1.bmp\nm2.bmp\nm3.bmp\n\n") + kNewPicture);
  ASSERT_EQ(waitState.wipeRunning, 1);
  std::vector<std::string> rows{Row()};
  for (int i = 0; i < 3; ++i) {
    EffectStep();
    rows.push_back(Row());
  }
  EXPECT_EQ(rows, (std::vector<std::string>{"oooo", "nooo", "nnoo", "nnnn"}));
  EXPECT_EQ(waitState.wipeRunning, 1);
  EffectStep();
  EXPECT_EQ(waitState.wipeRunning, 0);
  EXPECT_EQ(SurfaceOf(SurfaceId::picture).GetPixel(0, 0), RgbToPixel(0, 0, 200));
  EXPECT_EQ(Row(), "nnnn");
}

TEST_F(WipeTest, SmallMasksAndTransparentOldPictures) {
  // A 320x240 black mask keeps the old screen only in its quarter.
  RunLines(std::string("＃絵\nold.bmp\n＃ワイプパターン\nquarter.bmp\n\n") + kNewPicture);
  EffectStep();
  EXPECT_EQ(At(100, 100), 'o');
  EXPECT_EQ(At(400, 100), 'n');
  EXPECT_EQ(At(100, 300), 'n');
  // The backdrop showing through the old picture's transparent half does
  // not let the new screen through.
  RunLines(std::string("＃絵\nholed.bmp\n＃ワイプパターン\nblack.bmp\n\n") + kNewPicture);
  EffectStep();
  EXPECT_EQ(At(500, 100), 'o');
  EXPECT_EQ(At(100, 100), '?');
}

TEST_F(WipeTest, EachMaskIsReadOncePerStep) {
  RunLines(std::string("＃絵\nold.bmp\n＃ワイプパターン\nm1.bmp\nm2.bmp\nm3.bmp\n\n") + kNewPicture);
  EffectStep();
  EXPECT_EQ(Row(), "nooo");
  // Gone from the folder: the mask of this step is still held; the next
  // step's load fails, stops the wipe and commits nothing.
  game->WriteBytes("m2.bmp", "broken");
  EXPECT_EQ(Row(), "nooo");
  EffectStep();
  ComposeScreen();
  EXPECT_EQ(waitState.wipeRunning, 0);
  ExpectReport("マスクのファイル名が違います（パスも確認してください）", "m2.bmp");
  EXPECT_EQ(SurfaceOf(SurfaceId::picture).GetPixel(0, 0), RgbToPixel(200, 0, 0));
}

TEST_F(WipeTest, PatternLists) {
  std::string fifty = "＃ワイプパターン\n";
  for (int i = 0; i < 50; ++i) fifty += "m1.bmp\n";
  RunLines(fifty + "\n");
  EXPECT_EQ(waitState.halted, 0);
  EXPECT_EQ(wipeState.patternCount, 50);
  RunLines(fifty + "m2.bmp\n\n");
  ExpectReport("ワイプで使用できるファイル数は", "５０までです");
  EXPECT_EQ(wipeState.patternCount, 0);
}

// --- partial pictures, back-screens, click mark, pseudo-cursor ----------------

// Which frame of frames.bmp the screen shows at (x, y): 1, 2, 3, or 0.
int FrameAt(int x, int y) {
  ComposeBack();
  const std::uint32_t p = surfaceSet.back.GetPixel(x, y);
  return p == RgbToPixel(200, 0, 0) ? 1 : p == RgbToPixel(0, 200, 0) ? 2 : p == RgbToPixel(0, 0, 200) ? 3 : 0;
}

TEST_F(LayerEffectsTest, PartialPictures) {
  RunLines("＃部分絵１\nframes.bmp\n430\n100\n");
  EXPECT_EQ(FrameAt(430, 100), 1);
  EXPECT_EQ(FrameAt(639, 259), 1);
  // Past the right edge it is not drawn at all.
  RunLines("＃部分絵１\nframes.bmp\n500\n100\n");
  EXPECT_EQ(FrameAt(500, 100), 0);
  // Animated: frames 1, 2, 3, 2, 1, one a tick; also as a partial figure.
  for (const char* command : {"＃部分アニメ絵２", "＃部分アニメ人物1"}) {
    SCOPED_TRACE(command);
    RunLines(std::string(command) + "\nframes.bmp\n10\n20\n");
    std::vector<int> frames{FrameAt(10, 20)};
    for (int i = 0; i < 4; ++i) {
      EffectStep();
      frames.push_back(FrameAt(10, 20));
    }
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 2, 1}));
    EffectStep();
  }
  // The animation's "オフ" leaves frame 1 shown; the picture's hides it.
  RunLines("＃部分アニメ人物１オフ\n");
  EffectStep();
  EXPECT_EQ(FrameAt(10, 20), 1);
  RunLines("＃部分人物１オフ\n＃部分絵２オフ\n");
  EXPECT_EQ(FrameAt(10, 20), 0);
  // "ランダム" waits on frame 1.
  RunLines("＃部分アニメ絵１　ランダム\nframes.bmp\n0\n0\n");
  int leaves = 0;
  for (int i = 0; i < 70; ++i) {
    EffectStep();
    leaves += partialPictures.items[0].frame != 1;
  }
  EXPECT_LT(leaves, 40);
}

TEST_F(LayerEffectsTest, BackScreens) {
  // Only the figure back-screen: its picture over the MaskColour.
  RunLines("＃人物裏画面\nframes.bmp\n");
  const Surface& screen = SurfaceOf(SurfaceId::backScreen);
  EXPECT_EQ(screen.GetPixel(0, 0), RgbToPixel(200, 0, 0));
  EXPECT_EQ(screen.GetPixel(0, 300), RgbToPixel(255, 255, 255));
  RunLines("＃絵裏画面\nwide.bmp\n");
  EXPECT_EQ(screen.GetPixel(0, 0), RgbToPixel(200, 0, 0));
  const kbtest::RgbTriple c = ColumnColour(5);
  EXPECT_EQ(screen.GetPixel(5, 300), RgbToPixel(c[0], c[1], c[2]));
  RunLines("＃人物裏画面オフ\n");
  EXPECT_EQ(screen.GetPixel(5, 0), RgbToPixel(c[0], c[1], c[2]));
}

TEST_F(LayerEffectsTest, ClickMarkBouncesWhileTheGameWaitsForAClick) {
  RunLines("＃クリックマーク\nframes.bmp\n");
  UpdateClickMarkVisible();
  ASSERT_EQ(frameState.clickMarkVisible, 1);
  std::vector<int> frames{FrameAt(530, 370)};
  for (int i = 0; i < 4; ++i) {
    EffectStep();
    frames.push_back(FrameAt(530, 370));
  }
  EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 2, 1}));
  EXPECT_EQ(FrameAt(609, 449), 1);
  EXPECT_EQ(FrameAt(610, 370), 0);
  // Darkened by a fade.
  fadeState.active = 1;
  fadeState.level = 0;
  EXPECT_EQ(FrameAt(530, 370), 0);
  fadeState = FadeState{};
  // Not shown during a timed wait; moved by "位置".
  waitState.timeWait = 1;
  UpdateClickMarkVisible();
  EXPECT_EQ(FrameAt(530, 370), 0);
  RunLines("＃クリックマーク　位置\nframes.bmp\n10\n20\n");
  UpdateClickMarkVisible();
  EXPECT_EQ(FrameAt(10, 20), 1);
  RunLines("＃クリックマークオフ\n");
  EXPECT_EQ(FrameAt(10, 20), 0);
}

// Each mover of the effect step marks only the part of the screen it
// changes, and the compose check, which composes the whole screen after
// each such pass, finds nothing the mark left out.
TEST_F(LayerEffectsTest, EachMoverMarksOnlyThePartItChanges) {
  RunLines("＃絵\nwide.bmp\n");
  pointerState.lastX = 320;
  pointerState.lastY = 240;
  const struct {
    const char* what;
    const char* on;
    const char* off;
  } movers[] = {
      {"the click mark", "＃クリックマーク\nframes.bmp\n", "＃クリックマークオフ\n"},
      {"a partial picture", "＃部分アニメ絵２\nframes.bmp\n10\n20\n", "＃部分絵２オフ\n"},
      {"a partial figure", "＃部分アニメ人物1\nframes.bmp\n300\n40\n", "＃部分人物１オフ\n"},
      {"the pseudo-cursor", "＃疑似カーソルアニメ\nframes.bmp\n105\n80\n", "＃疑似カーソルオフ\n"},
  };
  for (const auto& m : movers) {
    SCOPED_TRACE(m.what);
    RunLines(m.on);
    UpdateClickMarkVisible();
    MarkScreenChanged();
    RefreshScreen();
    screenMarks.checkEveryPass = true;
    for (int i = 0; i < 5; ++i) {
      EffectStep();
      ASSERT_FALSE(screenMarks.changed.Empty()) << "tick " << i;
      EXPECT_FALSE(screenMarks.changed.whole) << "tick " << i;
      RefreshScreen();
    }
    EXPECT_EQ(screenMarks.missed, 0);
    screenMarks.checkEveryPass = false;
    RunLines(m.off);
  }
}

// A variable that changes while the game waits (a click position, typed
// text) marks the variable display's box.
TEST_F(LayerEffectsTest, AVariableChangedWhileWaitingMarksTheVariableDisplay) {
  RunLines("＃絵\nwide.bmp\n＃変数宣言\nＡ\n\n＃変数表示\n値＃（Ａ）＃\n\n＃クリック待ち\n");
  ASSERT_EQ(variableDisplay.on, 1);
  ASSERT_EQ(waitState.halted, 0);
  MarkScreenChanged();
  RefreshScreen();
  screenMarks.checkEveryPass = true;
  const int slot = FindNumericVariable(Sjis("Ａ"));
  ASSERT_GE(slot, 0);
  for (int value : {7, 123456, -5}) {
    numericVariables.values[static_cast<std::size_t>(slot)] = value;
    SetVariableDisplayDirty();
    EXPECT_FALSE(screenMarks.changed.whole) << value;
    RefreshScreen();
  }
  EXPECT_EQ(screenMarks.missed, 0);
}

TEST_F(LayerEffectsTest, PseudoCursorSitsOnThePointerAboveTheFade) {
  RunLines("＃疑似カーソル\nframes.bmp\n105\n80\n");
  pointerState.lastX = 320;
  pointerState.lastY = 240;
  EXPECT_EQ(FrameAt(215, 160), 1);
  EXPECT_EQ(FrameAt(424, 319), 1);
  EXPECT_EQ(FrameAt(214, 160), 0);
  EXPECT_EQ(FrameAt(425, 160), 0);
  // Cut at the right and bottom edges, drawn over a black fade.
  fadeState.active = 1;
  fadeState.level = 0;
  pointerState.lastX = 600;
  pointerState.lastY = 470;
  EXPECT_EQ(FrameAt(639, 479), 1);
  EXPECT_EQ(FrameAt(494, 470), 0);
  // Hidden while the pointer is outside; the system cursor shows then.
  inputHooks.pseudoCursorOn = NormalPseudoCursorOn;
  UpdateCursor();
  EXPECT_EQ(pointerState.cursorHidden, 1);
  pointerState.pointerInside = 0;
  EXPECT_EQ(FrameAt(639, 479), 0);
  UpdateCursor();
  EXPECT_EQ(pointerState.cursorHidden, 0);
  inputHooks = InputHooks{};
  // The click-wait kind replaces the click mark while a click is awaited.
  pointerState.pointerInside = 1;
  fadeState = FadeState{};
  RunLines("＃疑似カーソル待ちアニメ\nframes.bmp\n\n");
  UpdateClickMarkVisible();
  pointerState.lastX = pointerState.lastY = 0;
  EffectStep();
  EXPECT_EQ(FrameAt(0, 0), 2);
  RunLines("＃疑似カーソルオフ\n");
  EXPECT_EQ(FrameAt(0, 0), 0);
}

TEST_F(LayerEffectsTest, Reports) {
  const struct {
    std::string lines;
    const char* message;  // a message ending in "…" is matched as a prefix
    const char* detail;
  } cases[] = {
      {"＃絵スクロール　クリック\n", "絵画面はスクロールしていません", "＃絵スクロールクリック命令はスクロール中に有効です"},
      {"＃人物スクロールクリック\n", "人物画面はスクロールしていません",
       "＃人物スクロールクリック命令はスクロール中に有効です"},
      {"＃前景スクロール　クリック\n", "前景画面はスクロールしていません",
       "＃前景スクロールクリック命令はスクロール中に有効です"},
      {"＃絵スクロール\nnone.bmp\n10\n0\n", "スクロールのファイル名が違います", "none.bmp"},
      {"＃人物スクロール\nwide.bmp\n\n", "スクロールの移動距離（Ｘ）が指定されていません", ""},
      {"＃前景スクロール\nwide.bmp\n10\n\n", "スクロールの移動距離（Ｙ）が指定されていません", ""},
      {"＃絵スクロール\nwide.bmp\nＺ\n0\n", "ERR…", "Ｚ"},
      {"＃ワイプ\nそのまま\nそのまま\nそのまま\n\n", "ワイプパターンが定義されていません",
       "＃ワイプは＃ワイプパターンの後に使用してください"},
      {"＃ワイプパターン\nf1.bmp\nnone.bmp\n\n", "マスクのファイル名が間違っています", "none.bmp"},
      {"＃部分絵１\n\n", "部分絵（又はアニメ）の", "ファイル名が指定されていません"},
      {"＃部分アニメ人物2\nnone.bmp\n", "＃部分絵（又はアニメ）のファイル名が違います", "none.bmp"},
      {"＃部分人物２\nframes.bmp\n\n", "＃部分絵（又はアニメ）のＸ位置指定がありません", "frames.bmp"},
      {"＃部分絵2\nframes.bmp\n1\n\n", "＃部分絵（又はアニメ）のＹ位置指定がありません", "frames.bmp"},
      {"＃部分絵１\nframes.bmp\n1\nＺ\n", "ERR…", "Ｚ"},
      {"＃最前景裏画面\n\n", "＃最前景裏画面のファイルが指定されていません", ""},
      {"＃人物アニメ準備\nf1.bmp\nf1.bmp\n\n＃人物アニメオン\n＃絵裏画面\nf1.bmp\n",
       "人物アニメ使用時には＃絵裏画面～＃人物裏画面は使えません", "一度人物アニメをオフしてから使ってください"},
      {"＃前景アニメ準備\nf1.bmp\nf1.bmp\n＃前景アニメオン\n＃最前景裏画面\nf1.bmp\n",
       "前景アニメ使用時には＃最前景裏画面は使えません", "一度前景アニメをオフしてから使ってください"},
      {"＃クリックマーク\n\n", "＃クリックマークの", "ファイル名が指定されていません"},
      {"＃クリックマーク\nnone.bmp\n", "＃クリックマークのファイル名が違います", "none.bmp"},
      {"＃クリックマーク位置\nframes.bmp\n\n", "＃クリックマークのＸ位置指定がありません", "frames.bmp"},
      {"＃クリックマーク位置\nframes.bmp\n1\n\n", "＃クリックマークのＹ位置指定がありません", "frames.bmp"},
      {"＃疑似カーソル待ち\nframes.bmp\n", "＃疑似カーソルクリック待ちは、（通常の）＃疑似カーソルを",
       "指定した後に設定してください"},
      {"＃擬似カーソル裏画面アニメ\nframes.bmp\n", "＃疑似カーソル裏画面は、（通常の）＃疑似カーソルを",
       "指定した後に設定してください"},
      {"＃疑似カーソル\n\n", "＃疑似カーソルの", "ファイル名が指定されていません"},
      {"＃疑似カーソルアニメ\nnone.bmp\n", "＃疑似カーソルのファイル名が違います", "none.bmp"},
      {"＃疑似カーソル\nframes.bmp\n5\n\n", "＃疑似カーソルの中心Ｙ指定がありません", "frames.bmp"},
      {"＃疑似カーソル\nframes.bmp\nＺ\n", "ERR…", "Ｚ"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    scrollState = ScrollState{};
    wipeState = WipeState{};
    figureAnimation = FigureAnimation{};
    foregroundAnimation = ForegroundAnimation{};
    pseudoCursor = PseudoCursorState{};
    RunLines(c.lines);
    ExpectReport(c.message, c.detail);
    for (const LayerScroll& s : scrollState.layers) EXPECT_EQ(s.active, 0);
    EXPECT_EQ(pseudoCursor.clickWait.on + pseudoCursor.backScreen.on, 0);
  }
}

}  // namespace
