#include "display/animation.h"

#include <string_view>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/error_reporter.h"
#include "core/scenario_store.h"
#include "core/wait_state.h"
#include "display/compose.h"
#include "display/display_hooks.h"
#include "display/layers.h"
#include "display/picture_loader.h"
#include "display/scroll.h"
#include "display/small_pictures.h"
#include "display/surface_set.h"
#include "display/transitions.h"
#include "platform/crt.h"
#include "platform/platform.h"
#include "vars/references.h"

namespace kb {

FigureAnimation figureAnimation;
ForegroundAnimation foregroundAnimation;

namespace {

// A blinking animation leaves its first frame on about one tick in 35.
constexpr int kRandomLeaveOdds = 35;


// One prepared frame: the next line names a BMP drawn into the surface.
bool LoadFrame(SurfaceId surface) {
  const std::string_view name = NextLine();
  if (name.empty()) return false;
  return LoadPicture(SurfaceOf(surface), name, kScreenWidth, kScreenHeight);
}

// "ランダム" and "音" of an animation's command line.  Both together are
// refused and the animation runs without either.
void ReadAnimationOptions(std::string_view line, int& random, int& sound) {
  random = SjisContains(line, "ランダム"_sj) ? 1 : 0;
  sound = SjisContains(line, "音"_sj) ? 1 : 0;
  if (random && sound) {
    ReportError("アニメは「音」「ランダム」の共有はできません"_sj, line);
    random = sound = 0;
  }
}

// Up to three frames into pictureBack, figureBack and foregroundBack; an
// empty third line ends a two-frame preparation (and is consumed).
bool PrepareFigureFrames() {
  FigureAnimation& a = figureAnimation;
  a.frameCount = 0;
  if (!LoadFrame(SurfaceId::pictureBack)) return false;
  a.frameCount = 1;
  if (!LoadFrame(SurfaceId::figureBack)) return false;
  a.frameCount = 2;
  if (LineAt(programCounter + 1).empty()) {
    ++programCounter;
    return true;
  }
  if (!LoadFrame(SurfaceId::foregroundBack)) return false;
  a.frameCount = 3;
  return true;
}

// The first picture replaces the foreground layer's own picture at once.
bool PrepareForegroundFrames() {
  foregroundAnimation.highestFrame = 0;
  if (!LoadFrame(SurfaceId::foreground)) return false;
  if (!LoadFrame(SurfaceId::topmostBack)) return false;
  foregroundAnimation.highestFrame = 1;
  return true;
}

}  // namespace

void AdvanceFigureAnimation() {
  FigureAnimation& a = figureAnimation;
  if (!a.on) return;
  int f = layerState.figureFrame;
  if (f == 1 && (a.random || a.sound)) a.step = FirstFrameStep(a.random, a.sound, a.step);
  f += a.step;
  layerState.figureFrame = f;
  if (a.loop) {
    if (f > a.frameCount) layerState.figureFrame = 1;
  } else if (f >= a.frameCount) {
    a.step = -1;
  } else if (f <= 1) {
    a.step = 1;
  }
}

void AdvanceForegroundAnimation() {
  ForegroundAnimation& a = foregroundAnimation;
  if (!a.on) return;
  const int f = layerState.foregroundFrame;
  if (f == 0 && (a.random || a.sound)) a.step = FirstFrameStep(a.random, a.sound, a.step);
  layerState.foregroundFrame = f + a.step;
  if (layerState.foregroundFrame > a.highestFrame) layerState.foregroundFrame = 0;
}

void AnimationStep() {
  // A frame that moved or a transition step changes what the next
  // composition shows.
  const int figureFrame = layerState.figureFrame, foregroundFrame = layerState.foregroundFrame;
  AdvanceFigureAnimation();
  AdvanceForegroundAnimation();
  if (layerState.figureFrame != figureFrame || layerState.foregroundFrame != foregroundFrame)
    MarkScreenChanged();
  AdvancePartialAnimations();
  AdvanceClickMark();
  AdvanceBackScreenCursor();
  AdvancePseudoCursor();
  AdvanceScrolls();
  TransitionTick();
}

int FirstFrameStep(int random, int sound, int keep) {
  if (random) return CrtRandom() % kRandomLeaveOdds == 0 ? 1 : 0;
  if (sound) return displayHooks.oneShotWavePlaying && displayHooks.oneShotWavePlaying() ? 1 : 0;
  return keep;
}

bool EffectsMoving() {
  if (figureAnimation.on || foregroundAnimation.on) return true;
  for (const LayerScroll& s : scrollState.layers)
    if (s.active && (s.stepX != 0 || s.stepY != 0)) return true;
  return SmallPicturesMoving();
}

void StopFigureAnimation() {
  figureAnimation.on = 0;
  layerState.figureFrame = 0;
  MarkScreenChanged();
}

void StopForegroundAnimation() {
  foregroundAnimation.on = 0;
  layerState.foregroundFrame = 0;
  MarkScreenChanged();
}

void ResetAnimationsForRestart() {
  figureAnimation.on = 0;
  foregroundAnimation.on = 0;
  for (PartialPicture& p : partialPictures.items) p.animationOn = 0;
  frameState.animationInterval = kDefaultAnimationInterval;
}

void HandleFigureAnimationPrepare() {
  if (!PrepareFigureFrames()) ReportError("＃人物アニメ準備のファイル名が違います"_sj, CurrentLine());
  // A running animation shows the new pictures from its next frame on.
  MarkScreenChanged();
}

// The frame is not reset: after a stop it is 0, and the first tick moves
// it to 1.
void HandleFigureAnimationOn() {
  const std::string_view line = CurrentLine();
  FigureAnimation& a = figureAnimation;
  if (a.frameCount == 0) {
    ReportError("＃人物アニメ準備がされていません"_sj, line);
    return;
  }
  a.on = 1;
  layerState.figureShown = 1;
  StopLayerScroll(LayerId::figure);
  a.step = 1;
  a.loop = SjisContains(line, "ループ"_sj) ? 1 : 0;
  ReadAnimationOptions(line, a.random, a.sound);
  MarkScreenChanged();
}

void HandleFigureAnimationOff() { StopFigureAnimation(); }

void HandleForegroundAnimationPrepare() {
  if (!PrepareForegroundFrames()) ReportError("＃前景アニメ準備のファイル名が違います"_sj, CurrentLine());
  MarkScreenChanged();
}

void HandleForegroundAnimationOn() {
  const std::string_view line = CurrentLine();
  ForegroundAnimation& a = foregroundAnimation;
  if (a.highestFrame == 0) {
    ReportError("＃前景アニメ準備がされていません"_sj, line);
    return;
  }
  a.on = 1;
  layerState.foregroundShown = 1;
  a.step = 1;
  StopLayerScroll(LayerId::foreground);
  ReadAnimationOptions(line, a.random, a.sound);
  MarkScreenChanged();
}

void HandleForegroundAnimationOff() { StopForegroundAnimation(); }

// With 0 the effect step runs at every waiting pass in which the tick
// count has moved on.
void HandleAnimationSpeed() {
  const std::string_view line = NextLine();
  if (line.empty()) {
    ReportError("＃アニメスピードの数字がありません"_sj, "１／１０００秒単位で指定できます。"_sj);
    return;
  }
  std::int32_t value = 0;
  if (!ComputeNumberOrReport(line, line, value)) return;
  frameState.animationInterval = value < 1 ? 0 : value;
}

}  // namespace kb
