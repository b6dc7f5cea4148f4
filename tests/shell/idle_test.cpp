// A waiting game: the screen is composed only after something marked it
// changed, the compose check finds a change nobody marked, and the window
// loop learns how long it may sleep.
#include <gtest/gtest.h>

#include "core/wait_state.h"
#include "display/animation.h"
#include "display/compose.h"
#include "display/layers.h"
#include "display/small_pictures.h"
#include "display/surface_set.h"
#include "platform/headless_platform.h"
#include "script/choices.h"
#include "shell/command_table.h"
#include "shell/frame_step.h"
#include "shell/startup.h"
#include "shell/window_proc.h"
#include "support/engine_fixture.h"
#include "support/picture_files.h"

using namespace kb;
using kbtest::Sjis;

namespace {

class IdleTest : public kbtest::EngineTest {
 protected:
  static HeadlessPlatform& Headless() { return static_cast<HeadlessPlatform&>(GetPlatform()); }
  // The red of the last presented frame's top-left pixel.
  static int ShownRed() { return Headless().LastFrame()[0]; }
  // The picture layer filled with one colour, without telling anyone.
  static void PaintPictureBehindTheScreensBack(int r, int g, int b) {
    layerState.pictureShown = 1;
    FillRect(SurfaceOf(SurfaceId::picture), 0, 0, 640, 480, r, g, b);
  }
};

TEST_F(IdleTest, AWaitingPassComposesOnlyAfterAMark) {
  LoadScenarioText("＃クリック待ち\n");
  RunUntilWaiting();
  FrameStep();  // the line marked the screen: composed, black
  ASSERT_TRUE(Headless().HasFrame());
  EXPECT_EQ(ShownRed(), 0);

  PaintPictureBehindTheScreensBack(255, 0, 0);
  FrameStep();
  EXPECT_EQ(ShownRed(), 0) << "an unmarked pass keeps the frame";
  MarkScreenChanged();
  FrameStep();
  EXPECT_EQ(ShownRed(), 255);

  // An event marks the screen (here the window was uncovered).
  PaintPictureBehindTheScreensBack(0, 255, 0);
  HandleEvent(InputEvent{EventType::Exposed, 0, 0, 0, {}});
  FrameStep();
  EXPECT_EQ(ShownRed(), 0);
  EXPECT_EQ(Headless().LastFrame()[1], 255);
  EXPECT_EQ(screenMarks.missed, 0);

  // The check composes every pass and counts the change nobody marked.
  screenMarks.checkEveryPass = true;
  FrameStep();
  EXPECT_EQ(screenMarks.missed, 0) << "the same frame again is no miss";
  PaintPictureBehindTheScreensBack(255, 0, 0);
  FrameStep();
  EXPECT_EQ(screenMarks.missed, 1);
  EXPECT_EQ(ShownRed(), 255);
}

TEST_F(IdleTest, AMarkedRectangleComposesOnlyThatPartAndTheCheckFindsAShortMark) {
  LoadScenarioText("＃クリック待ち\n");
  RunUntilWaiting();
  FrameStep();
  auto shownRedAt = [](int x, int y) { return Headless().LastFrame()[(static_cast<std::size_t>(y) * 640 + x) * 3]; };
  ASSERT_EQ(shownRedAt(0, 0), 0);

  // Red behind the screen's back everywhere; only the marked part shows it.
  PaintPictureBehindTheScreensBack(255, 0, 0);
  MarkScreenChanged(Rect{100, 50, 20, 10});
  FrameStep();
  EXPECT_EQ(shownRedAt(100, 50), 255);
  EXPECT_EQ(shownRedAt(119, 59), 255);
  EXPECT_EQ(shownRedAt(120, 59), 0) << "beside the mark the last frame stays";
  EXPECT_EQ(shownRedAt(0, 0), 0);
  EXPECT_EQ(screenMarks.missed, 0);

  // The check composes the whole screen too: the rest was changed without
  // a mark that covers it.
  screenMarks.checkEveryPass = true;
  MarkScreenChanged(Rect{0, 0, 1, 1});
  FrameStep();
  EXPECT_EQ(screenMarks.missed, 1);
  EXPECT_EQ(shownRedAt(300, 300), 255) << "what is shown is the whole screen's composition";
  // A mark that covers the change is no miss.
  PaintPictureBehindTheScreensBack(0, 0, 255);
  MarkScreenChanged(Rect{0, 0, 640, 100});
  MarkScreenChanged(Rect{0, 100, 640, 380});
  FrameStep();
  EXPECT_EQ(screenMarks.missed, 1);
}

// An input event marks only what its handling changed on the screen: the
// pseudo-cursor's old and new cells, a text choice's old and new highlight
// bar; an event that changes nothing marks nothing.  The compose check
// composes the whole screen after every such partial pass.
TEST_F(IdleTest, PointerAndKeysMarkOnlyWhatFollowsThem) {
  // A red cell (its white is transparent) and a back screen whose left half
  // is red, its right half blue.
  game->WriteBytes("cursor.bmp", kbtest::MakeBmp24(640, 160, [](int x, int y) {
                     return x < 20 && y < 20 ? kbtest::RgbTriple{200, 0, 0} : kbtest::RgbTriple{255, 255, 255};
                   }));
  game->WriteBytes("back.bmp", kbtest::MakeBmp24(640, 480, [](int x, int) {
                     return x < 320 ? kbtest::RgbTriple{255, 0, 0} : kbtest::RgbTriple{0, 0, 255};
                   }));
  game->WriteBytes("hover.bmp", kbtest::MakeBmp24(640, 480, [](int x, int) {
                     return x < 10 ? kbtest::RgbTriple{0, 200, 0} : kbtest::RgbTriple{255, 255, 255};
                   }));
  InstallChoiceInput();
  auto event = [](EventType type, int x = 0, int y = 0, int key = 0) {
    InputEvent e{type, key, x, y, {}};
    HandleEvent(e);
  };
  auto move = [&](int x, int y) { event(EventType::MouseMove, x, y); };
  auto press = [&](int key) { event(EventType::KeyDown, 0, 0, key); };
  // After each step the marks are partial (or none), and the pass composes
  // as the whole screen does.
  auto expectPartial = [](const char* what, bool marked = true) {
    EXPECT_EQ(screenMarks.changed.Empty(), !marked) << what;
    EXPECT_FALSE(screenMarks.changed.whole) << what;
    FrameStep();
    EXPECT_EQ(screenMarks.missed, 0) << what;
  };

  // Twelve answers: two columns of six.
  std::string answers, labels;
  for (int i = 1; i <= 12; ++i) {
    answers += "答え" + std::to_string(i) + "\n";
    labels += "＃" + std::to_string(i) + "\n";
  }
  LoadScenarioText("＃絵\nback.bmp\n＃疑似カーソル\ncursor.bmp\n\n＃選択\n" + answers + "\n" + labels + "＃＃＃＃\n");
  RunUntilWaiting();
  ASSERT_EQ(waitState.choiceActive, 1);
  ASSERT_EQ(pseudoCursor.normal.on, 1);
  FrameStep();
  screenMarks.checkEveryPass = true;
  const ChoiceWindow& w = choiceWindow;
  const int row = w.y + w.margin + 5, column2 = w.x + w.margin + w.columnWidth + 10;
  move(w.x + 10, row);
  expectPartial("onto the first answer");
  EXPECT_EQ(w.highlighted, 1);
  move(w.x + 10, row + w.rowHeight);
  expectPartial("onto the second");
  move(column2, row);
  expectPartial("onto the second column");
  EXPECT_EQ(w.highlighted, 7);
  move(600, 20);
  expectPartial("off the window: the highlight stays");
  EXPECT_EQ(w.highlighted, 7);
  move(600, 20);
  expectPartial("the same point again", false);
  press(vk::kDown);
  expectPartial("down");
  press(vk::kLeft);
  expectPartial("left");
  EXPECT_EQ(w.highlighted, 2);
  press('Q');
  expectPartial("a key the game does not read", false);
  event(EventType::PointerLeft);
  expectPartial("the pointer left: the cursor goes");
  event(EventType::Wheel);
  expectPartial("any event brings it back");
  press(vk::kReturn);
  EXPECT_TRUE(screenMarks.changed.whole) << "Enter picks: the whole screen";

  // A picture choice: red has no picture, blue shows one over the screen.
  LoadScenarioText("＃選択裏画面\nback.bmp\n赤\n青＃絵（hover.bmp）＃\n\n＃1\n＃2\n＃＃＃＃\n");
  waitState = WaitState{};
  RunUntilWaiting();
  ASSERT_EQ(waitState.backChoiceActive, 1);
  FrameStep();
  move(100, 100);
  expectPartial("onto red");
  move(110, 120);
  expectPartial("within red");
  move(500, 100);
  EXPECT_TRUE(screenMarks.changed.whole) << "blue's picture comes";
  FrameStep();
  move(510, 100);
  expectPartial("within blue: its picture stays");
  EXPECT_EQ(layerState.hoverPictureShown, 1);
  move(100, 100);
  EXPECT_TRUE(screenMarks.changed.whole) << "blue's picture goes";
  FrameStep();
  EXPECT_EQ(screenMarks.missed, 0);
}

// Lines that draw nothing (a label, a comment, a jump, a timed wait) mark
// nothing; an assignment marks the box of the variable display alone.
TEST_F(IdleTest, LinesThatDrawNothingMarkNoMoreThanTheyChange) {
  LoadScenarioText(
      "＃変数宣言\nＡ\n\n＃変数表示\n値＃（Ａ）＃\n\n＃ラベル\nLOOP\n// count\nＡ＝Ａ＋１\n＃時間待ち\n10\n"
      "＃ＧＯ\nLOOP\n");
  RunUntilWaiting();
  FrameStep();
  ASSERT_EQ(waitState.timeWait, 1);
  screenMarks.checkEveryPass = true;
  for (int i = 0; i < 3; ++i) {
    Headless().AdvanceClock(11);
    FrameStep();  // the wait ends
    RunUntilWaiting();
    ASSERT_EQ(waitState.timeWait, 1);
    EXPECT_FALSE(screenMarks.changed.Empty()) << i;
    EXPECT_FALSE(screenMarks.changed.whole) << i;
    FrameStep();
  }
  EXPECT_EQ(screenMarks.missed, 0);

  // What goes by itself before such a line marks itself: here a choice
  // whose time ran out, followed by a timed wait.
  LoadScenarioText("＃選択　＃時間（10）＃\nはい\nいいえ\n\n＃0\n＃時間待ち\n100\n＃1\n＃2\n＃＃＃＃\n");
  waitState = WaitState{};
  RunUntilWaiting();
  ASSERT_EQ(waitState.choiceActive, 1);
  FrameStep();
  Headless().AdvanceClock(11);
  FrameStep();  // the time runs out; the wait's line runs
  FrameStep();
  EXPECT_EQ(waitState.choiceActive, 0);
  EXPECT_EQ(waitState.timeWait, 1);
  EXPECT_EQ(screenMarks.missed, 0);

  EXPECT_EQ(ClassifyLine(Sjis("＃ＧＯ")), kGoRow);
  EXPECT_EQ(ClassifyLine(Sjis("＃ラベル")), kLabelRow);
  EXPECT_EQ(ClassifyLine(Sjis("＃時間待ち")), kTimeWaitRow);
  EXPECT_EQ(ClassifyLine(Sjis("＃＃＃＃")), kBlockEndRow);
  EXPECT_EQ(ClassifyLine(Sjis("＃ホゲテスト")), kNothingRow);
}

TEST_F(IdleTest, TheLoopSleepsUntilSomethingIsDue) {
  LoadScenarioText("＃クリック待ち\n");
  RunUntilWaiting();
  Headless().AdvanceClock(1000);
  const std::uint32_t now = GetPlatform().Ticks();
  const struct {
    const char* what;
    void (*set)(std::uint32_t now);
    std::uint32_t due;
  } cases[] = {
      {"a click wait", [](std::uint32_t) {}, kNothingDue},
      {"a timed wait", [](std::uint32_t n) {
         waitState.timeWait = 1;
         frameState.timeWaitStart = n - 100;
         frameState.timeWaitLength = 250;
       }, 151},
      {"the reveal: the next effect tick", [](std::uint32_t n) {
         waitState.charByCharRunning = 1;
         frameState.lastAnimationTick = n - 10;
       }, 31},
      {"the reveal's full page waits for a click", [](std::uint32_t n) {
         waitState.charByCharRunning = waitState.charByCharPageWait = 1;
         frameState.lastAnimationTick = n - 10;
       }, kNothingDue},
      {"a running figure animation: the next effect tick", [](std::uint32_t n) {
         figureAnimation.on = 1;
         frameState.lastAnimationTick = n - 10;
       }, 31},
      {"a fade long overdue", [](std::uint32_t n) {
         waitState.fadeInRunning = 1;
         frameState.lastAnimationTick = n - 500;
       }, 0},
      {"the choice time limit", [](std::uint32_t n) {
         waitState.choiceActive = 1;
         choiceTimer = ChoiceTimer{1, 500, n - 200};
       }, 301},
      {"the error page stops time and effects", [](std::uint32_t n) {
         waitState.halted = 1;
         waitState.timeWait = waitState.fadeOutRunning = 1;
         frameState.timeWaitStart = n;
         frameState.timeWaitLength = 10;
       }, kNothingDue},
      {"a moment asked for", [](std::uint32_t n) {
         WakeAt(n + 70);
         WakeAt(n + 7);
         WakeAt(n + 90);
       }, 7},
  };
  for (const auto& c : cases) {
    waitState = WaitState{};
    waitState.clickWait = 1;
    frameState.wakeRequested = 0;
    choiceTimer = ChoiceTimer{};
    figureAnimation = FigureAnimation{};
    c.set(now);
    EXPECT_EQ(MsUntilDue(), c.due) << c.what;
  }
  // A frame step forgets what was asked for before it.
  waitState = WaitState{};
  waitState.clickWait = 1;
  WakeAt(now + 5);
  FrameStep();
  EXPECT_EQ(MsUntilDue(), kNothingDue);
}

}  // namespace
