// A waiting game: the screen is composed only after something marked it
// changed, the compose check finds a change nobody marked, and the window
// loop learns how long it may sleep.
#include <gtest/gtest.h>

#include "core/wait_state.h"
#include "display/animation.h"
#include "display/compose.h"
#include "display/layers.h"
#include "display/surface_set.h"
#include "platform/headless_platform.h"
#include "script/choices.h"
#include "shell/frame_step.h"
#include "shell/window_proc.h"
#include "support/engine_fixture.h"

using namespace kb;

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
