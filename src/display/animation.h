#pragma once
// Everything on the screen that moves by itself moves in the effect step,
// one tick each time the animation interval has passed while the
// interpreter waits.  This file also owns the two full-layer animations:
// the figure cycling through two or three pictures, and the foreground
// alternating two.  Either may run on its own, leave its first picture at
// random moments ("ランダム": blinking) or only while a one-shot wave sound
// plays ("音": speaking).
namespace kb {

// The figure animation.  Its frame is layerState.figureFrame, which the
// composition reads: 0 the picture of "＃人物", 1 to 3 pictureBack,
// figureBack and foregroundBack.
struct FigureAnimation {
  int on = 0;
  int frameCount = 0;  // prepared frames (0 = not prepared)
  int step = 1;        // added to the frame on each tick: +1, -1 or 0
  int random = 0;      // "ランダム": leave frame 1 only at random
  int sound = 0;       // "音": leave frame 1 only while a one-shot wave plays
  int loop = 0;        // "ループ": after the last frame back to frame 1
};

// The foreground animation.  Its frame is layerState.foregroundFrame: 0
// the foreground layer's own picture, 1 topmostBack.
struct ForegroundAnimation {
  int on = 0;
  int highestFrame = 0;  // 1 once prepared
  int step = 1;
  int random = 0;
  int sound = 0;
};

extern FigureAnimation figureAnimation;
extern ForegroundAnimation foregroundAnimation;

// The animation interval's start value, in milliseconds.
inline constexpr int kDefaultAnimationInterval = 40;

// The display's part of one tick of the effect step (EffectStep,
// shell/frame_step.h), in this order: the figure and foreground
// animations, the partial-picture animations, the click mark, the
// back-screen pseudo-cursor, the pseudo-cursor, the three scrolls, and the
// first of fade-in, fade-out, overlap and wipe that runs.
void AnimationStep();

// Whether a tick of the effect step would move something that shows by
// itself while the interpreter waits: a running layer or partial-picture
// animation, a moving scroll, the bouncing click mark or an animated
// pseudo-cursor.  The idle loop sleeps no longer than the next tick then.
bool EffectsMoving();

// The step an animation takes from its first frame: "ランダム" leaves it
// at random (about once in 35 ticks), "音" while a one-shot wave plays.
// keep is the step otherwise.
int FirstFrameStep(int random, int sound, int keep);

// The two animation rules of a tick, each doing nothing while its
// animation is off.
void AdvanceFigureAnimation();
void AdvanceForegroundAnimation();

// Off, and back to frame 0 (the layer's own picture).
void StopFigureAnimation();
void StopForegroundAnimation();

// The restart of the start scenario: every animation off (frames and
// prepared pictures stay), the interval back to 40 ms.
void ResetAnimationsForRestart();

// Command handlers.
void HandleFigureAnimationPrepare();      // "＃人物アニメ準備"
void HandleFigureAnimationOn();           // "＃人物アニメオン"
void HandleFigureAnimationOff();          // "＃人物アニメオフ"
void HandleForegroundAnimationPrepare();  // "＃前景アニメ準備"
void HandleForegroundAnimationOn();       // "＃前景アニメオン"
void HandleForegroundAnimationOff();      // "＃前景アニメオフ"
void HandleAnimationSpeed();              // "＃アニメスピード"


}  // namespace kb
