// The effect step's animations, "＃アニメスピード" and every report of the
// animation, translucency, overlap and fade commands, in-process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error_reporter.h"
#include "core/scenario_store.h"
#include "core/wait_state.h"
#include "display/animation.h"
#include "display/layers.h"
#include "display/transitions.h"
#include "platform/crt.h"
#include "platform/headless_platform.h"
#include "platform/platform.h"
#include "shell/frame_step.h"
#include "support/engine_fixture.h"
#include "support/picture_files.h"

using namespace kb;
using kbtest::Sjis;

namespace {

class EffectsTest : public kbtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    for (const char* name : {"f1.bmp", "f2.bmp", "f3.bmp"})
      game->WriteBytes(name, kbtest::MakeBmp24(4, 4, [](int, int) { return kbtest::RgbTriple{10, 20, 30}; }));
  }
  static std::vector<int> FigureFrames(int ticks) {
    std::vector<int> frames;
    for (int i = 0; i < ticks; ++i) {
      EffectStep();
      frames.push_back(layerState.figureFrame);
    }
    return frames;
  }
};

TEST_F(EffectsTest, FrameSequences) {
  const struct {
    const char* lines;
    bool foreground;
    std::vector<int> frames;
  } cases[] = {
      {"＃人物アニメ準備\nf1.bmp\nf2.bmp\nf3.bmp\n＃人物アニメオン\n", false, {1, 2, 3, 2, 1, 2, 3, 2}},
      {"＃人物アニメ準備\nf1.bmp\nf2.bmp\nf3.bmp\n＃人物アニメオン　ループ\n", false, {1, 2, 3, 1, 2, 3, 1}},
      {"＃人物アニメ準備\nf1.bmp\nf2.bmp\n\n＃人物アニメオン\n", false, {1, 2, 1, 2, 1}},
      {"＃人物アニメ準備\nf1.bmp\nf2.bmp\n\n＃人物アニメオン　ループ\n", false, {1, 2, 1, 2, 1}},
      // One prepared frame (the second name fails): frame 1 and the
      // figure's own picture in turn; with "ループ" frame 1 stays.
      {"＃人物アニメ準備\nf1.bmp\nnone.bmp\n", false, {1, 0, 1, 0}},
      // "音" leaves frame 1 only while a one-shot wave plays: none does.
      {"＃人物アニメ準備\nf1.bmp\nf2.bmp\nf3.bmp\n＃人物アニメオン　音\n", false, {1, 1, 1, 1}},
      {"＃前景アニメ準備\nf1.bmp\nf2.bmp\n＃前景アニメオン\n", true, {1, 0, 1, 0, 1}},
      {"＃前景アニメ準備\nf1.bmp\nf2.bmp\n＃前景アニメオン　音\n", true, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    StopFigureAnimation();
    StopForegroundAnimation();
    RunLines(c.lines);
    if (waitState.halted) {  // the one-frame preparation reports; switch it on by hand
      waitState.halted = 0;
      RunLines("＃人物アニメオン\n");
    }
    EXPECT_EQ(figureAnimation.on + foregroundAnimation.on, 1);
    std::vector<int> frames;
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
      EffectStep();
      frames.push_back(c.foreground ? layerState.foregroundFrame : layerState.figureFrame);
    }
    EXPECT_EQ(frames, c.frames);
  }
  // One prepared frame with "ループ".
  StopFigureAnimation();
  RunLines("＃人物アニメ準備\nf1.bmp\nnone.bmp\n");
  waitState.halted = 0;
  RunLines("＃人物アニメオン　ループ\n");
  EXPECT_EQ(FigureFrames(3), (std::vector<int>{1, 1, 1}));
}

TEST_F(EffectsTest, RandomBlinkLeavesFrameOneAboutOnceIn35Ticks) {
  CrtSeed(12345);
  RunLines("＃人物アニメ準備\nf1.bmp\nf2.bmp\nf3.bmp\n＃人物アニメオン　ランダム\n");
  const std::vector<int> frames = FigureFrames(7000);
  int leaves = 0;
  for (std::size_t i = 1; i < frames.size(); ++i) {
    if (frames[i - 1] == 1 && frames[i] == 2) {
      ++leaves;
      // Once left, the swing completes: 2, 3, 2, 1.
      if (i + 3 < frames.size()) {
        EXPECT_EQ((std::vector<int>(frames.begin() + i, frames.begin() + i + 4)),
                  (std::vector<int>{2, 3, 2, 1}));
      }
    }
  }
  // A stay of 35 ticks on average and a swing of 3: about 7000 / 38.
  EXPECT_GT(leaves, 140);
  EXPECT_LT(leaves, 230);
  // The foreground blinks for a single tick.
  RunLines("＃前景アニメ準備\nf1.bmp\nf2.bmp\n＃前景アニメオン　ランダム\n");
  int shown = 0, previous = 0;
  for (int i = 0; i < 3500; ++i) {
    EffectStep();
    EXPECT_FALSE(previous == 1 && layerState.foregroundFrame == 1);
    previous = layerState.foregroundFrame;
    shown += previous;
  }
  EXPECT_GT(shown, 70);
  EXPECT_LT(shown, 130);
}

TEST_F(EffectsTest, LayerCommandsAndOverlapsStopTheAnimation) {
  const char* kPrepare = "＃人物アニメ準備\nf1.bmp\nf2.bmp\nf3.bmp\n＃人物アニメオン\n＃クリック待ち\n";
  for (const char* stop : {"＃人物\nf1.bmp\n", "＃人物アニメオフ\n", "＃人物オーバーラップ\nf2.bmp\n"}) {
    SCOPED_TRACE(stop);
    RunLines(std::string(kPrepare) + stop + "＃クリック待ち\n");
    FigureFrames(2);
    EXPECT_EQ(layerState.figureFrame, 2);
    waitState.clickWait = 0;
    RunUntilWaiting();
    EXPECT_EQ(figureAnimation.on, 0);
    EXPECT_EQ(layerState.figureFrame, 0);
    EXPECT_EQ(layerState.figureShown, 1);
  }
  // A picture overlap leaves the animation running; the figure overlap's
  // commit stops one switched on meanwhile.
  RunLines(std::string(kPrepare) + "＃絵オーバーラップ\nf1.bmp\n");
  waitState.clickWait = 0;
  RunUntilWaiting();
  FigureFrames(4);
  EXPECT_EQ(waitState.overlapRunning, 0);
  EXPECT_EQ(figureAnimation.on, 1);
  RunLines("＃人物オーバーラップ\nf1.bmp\n");
  figureAnimation.on = 1;
  FigureFrames(4);
  EXPECT_EQ(figureAnimation.on, 0);
  EXPECT_EQ(layerState.figureFrame, 0);
}

TEST_F(EffectsTest, AnimationSpeed) {
  const struct {
    const char* line;
    int interval;
  } cases[] = {{"1000", 1000}, {"０", 0}, {"-5", 0}, {"１０＋５", 15}};
  for (const auto& c : cases) {
    RunLines(std::string("＃アニメスピード\n") + c.line + "\n");
    EXPECT_EQ(frameState.animationInterval, c.interval) << c.line;
  }
  // No tick while lines run, however much time passes; the first waiting
  // pass after the interval ticks once.
  auto& platform = static_cast<HeadlessPlatform&>(GetPlatform());
  LoadScenarioText("＃アニメスピード\n1000\n＃人物アニメ準備\nf1.bmp\nf2.bmp\nf3.bmp\n＃人物アニメオン\n" +
                   kbtest::Repeat("// \n", 20) + "＃クリック待ち\n");
  waitState = WaitState{};
  while (waitState.LineCanRun()) {
    platform.AdvanceClock(5000);
    FrameStep();
    if (waitState.LineCanRun()) {
      EXPECT_EQ(layerState.figureFrame, 0);
    }
  }
  FrameStep();
  EXPECT_EQ(layerState.figureFrame, 1);
  platform.AdvanceClock(1000);
  FrameStep();
  EXPECT_EQ(layerState.figureFrame, 1);
  platform.AdvanceClock(1);
  FrameStep();
  EXPECT_EQ(layerState.figureFrame, 2);
}

// Running off the end of the start scenario switches the animations and
// the fade off and the interval back to 40 ms; the prepared frames stay.
TEST_F(EffectsTest, RestartResetsAnimationsAndFades) {
  LoadScenarioText(
      "＃アニメスピード\n5\n＃人物アニメ準備\nf1.bmp\nf2.bmp\nf3.bmp\n＃人物アニメオン\n＃フェードアウト\n");
  RunUntilWaiting();
  for (int i = 0; i < 4; ++i) EffectStep();
  EXPECT_EQ(fadeState.active, 1);  // black until a fade-in
  RunUntilWaiting();
  EXPECT_EQ(errorReporter.lastMessage, Sjis("シナリオが終了しました。"));
  EXPECT_EQ(fadeState.active, 0);
  EXPECT_EQ(fadeState.level, 0);
  EXPECT_EQ(figureAnimation.on, 0);
  EXPECT_EQ(figureAnimation.frameCount, 3);
  EXPECT_EQ(frameState.animationInterval, 40);
}

TEST_F(EffectsTest, Reports) {
  const std::string allOverlapTail = "そのまま\nそのまま\nそのまま\n";
  const struct {
    std::string lines;
    const char* message;  // a message ending in "…" is matched as a prefix
    const char* detail;
  } cases[] = {
      {"＃人物半透明\n\n", "半透明の半透明率（％）がありません", ""},
      {"＃最前景半透明\nＺ\n", "ERR…", "Ｚ"},
      {"＃絵オーバーラップ\nnone.bmp\n", "＃絵のファイル名が違います", "none.bmp"},
      {"＃人物オーバーラップ\nnone.bmp\n", "＃人物のファイル名が違います", "none.bmp"},
      {"＃前景オーバーラップ\nnone.bmp\n", "＃前景のファイル名が違います", "none.bmp"},
      {"＃最前景オーバーラップ\nnone.bmp\n", "＃最前景のファイル名が違います", "none.bmp"},
      {"＃絵オーバーラップ　位置\nf1.bmp\n\n", "オーバーラップのＸ位置指定がありません", ""},
      {"＃絵オーバーラップ　位置\nf1.bmp\n5\n\n", "オーバーラップのＹ位置指定がありません", ""},
      {"＃絵オーバーラップ　位置\nf1.bmp\nＺ\n", "ERR…", "Ｚ"},
      {"＃全オーバーラップ\nnone.bmp＃Ｘ（1）＃\n" + allOverlapTail, "＃絵のファイル名が違います",
       "none.bmp"},
      {"＃全オーバーラップ\nそのまま\n　none.bmp　\nそのまま\n\n", "＃人物のファイル名が違います",
       "none.bmp"},
      {"＃全オーバーラップ\nそのまま\nそのまま\n　none.bmp\n\n", "＃前景のファイル名が違います",
       "　none.bmp"},
      {"＃全オーバーラップ\nそのまま\nそのまま\nそのまま\nnone.bmp　\n", "＃最前景のファイル名が違います",
       "none.bmp　"},
      {"＃全オーバーラップ\nf1.bmp＃Ｘ（1\n" + allOverlapTail, "Ｘの値 ＃Ｘ の閉じ括弧がありません。",
       "f1.bmp＃Ｘ（1"},
      {"＃全オーバーラップ\nf1.bmp＃Ｙ（1\n" + allOverlapTail, "Ｙの値 ＃Ｙ の閉じ括弧がありません。",
       "f1.bmp＃Ｙ（1"},
      {"＃全オーバーラップ\nf1.bmp＃Ｙ（Ｚ）＃\n" + allOverlapTail, "Ｙの値 ERR…", "f1.bmp＃Ｙ（Ｚ）＃"},
      {"＃人物アニメ準備\n\n", "＃人物アニメ準備のファイル名が違います", ""},
      {"＃人物アニメ準備\nf1.bmp\nf2.bmp\nnone.bmp\n", "＃人物アニメ準備のファイル名が違います", "none.bmp"},
      {"＃前景アニメ準備\nf1.bmp\n\n", "＃前景アニメ準備のファイル名が違います", ""},
      {"＃人物アニメオン\n", "＃人物アニメ準備がされていません", "＃人物アニメオン"},
      {"＃前景アニメオン　ランダム\n", "＃前景アニメ準備がされていません", "＃前景アニメオン　ランダム"},
      {"＃人物アニメ準備\nf1.bmp\nf2.bmp\n\n＃人物アニメオン　ランダム音\n",
       "アニメは「音」「ランダム」の共有はできません", "＃人物アニメオン　ランダム音"},
      {"＃前景アニメ準備\nf1.bmp\nf2.bmp\n＃前景アニメオン　音ランダム\n",
       "アニメは「音」「ランダム」の共有はできません", "＃前景アニメオン　音ランダム"},
      {"＃アニメスピード\n\n", "＃アニメスピードの数字がありません", "１／１０００秒単位で指定できます。"},
      {"＃アニメスピード\nＺ\n", "ERR…", "Ｚ"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    figureAnimation = FigureAnimation{};
    foregroundAnimation = ForegroundAnimation{};
    RunLines(c.lines);
    ExpectReport(c.message, c.detail);
  }
  // Both options at once: the animation runs without either.
  RunLines("＃前景アニメ準備\nf1.bmp\nf2.bmp\n＃前景アニメオン　音ランダム\n");
  EXPECT_EQ(foregroundAnimation.on, 1);
  EXPECT_EQ(foregroundAnimation.random + foregroundAnimation.sound, 0);
}

TEST_F(EffectsTest, PictureLineLines) {
  RunLines("＃変数宣言\nＶ\n\nＶ＝７\n");
  const struct {
    const char* line;
    const char* name;
    int x, y;
    const char* xError;
    const char* yError;
  } cases[] = {
      {"a.bmp", "a.bmp", 0, 0, "", ""},
      {" 　a b.bmp 　", "a b.bmp", 0, 0, "", ""},
      {"絵１.bmp＃Ｘ（-100）＃", "絵１.bmp", -100, 0, "", ""},
      {"a.bmp　＃Ｙ（Ｖ＊２）＃＃Ｘ（３）＃", "a.bmp", 3, 14, "", ""},
      {"a.bmp＃Ｘ（1", "a.bmp", 0, 0, "＃Ｘ の閉じ括弧がありません。", ""},
      {"a.bmp＃Ｘ（1）＃＃Ｙ（2", "a.bmp", 1, 0, "", "＃Ｙ の閉じ括弧がありません。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const PictureLine picture = ParsePictureLine(Sjis(c.line));
    EXPECT_EQ(picture.name.view(), Sjis(c.name));
    EXPECT_EQ(picture.x, c.x);
    EXPECT_EQ(picture.y, c.y);
    EXPECT_EQ(picture.xError.view(), Sjis(c.xError));
    EXPECT_EQ(picture.yError.view(), Sjis(c.yError));
  }
  // An undeclared name is the error text of the expression.
  EXPECT_NE(ParsePictureLine(Sjis("a.bmp＃Ｘ（Ｗ）＃")).xError.view().find("ERR"), std::string_view::npos);
  // A name of 255 bytes or more is cut and takes no coordinates.
  const PictureLine longName = ParsePictureLine(std::string(300, 'a') + Sjis("＃Ｘ（5）＃"));
  EXPECT_EQ(longName.name.size(), 255u);
  EXPECT_EQ(longName.x, 0);
  // Cut where a blank stands, the name loses its trailing blanks as an
  // uncut one does.
  const PictureLine cutAtBlank = ParsePictureLine(std::string(250, 'a') + Sjis("　 　") + std::string(10, 'b'));
  EXPECT_EQ(cutAtBlank.name.view(), std::string(250, 'a'));
}

}  // namespace
