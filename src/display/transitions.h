#pragma once
// The timed transitions of the picture layers and the translucent layers:
// overlaps (a crossfade in four steps from the current screen to the
// screen with new pictures in one or all of the four layers), fades (the
// whole screen darkened in quarter steps to black and back), and the
// per-layer translucency of the figure, foreground and topmost layers.
// The transitions advance one step per tick of the effect step; the
// composition draws the current step every frame.
#include <array>
#include <string_view>

#include "base/fixed_text.h"
#include "display/rgb_image.h"
#include "display/surface.h"
#include "vars/expression.h"

namespace kb {

// While active the composition darkens the whole screen at the level:
// 4 unchanged, 3 three quarters, 2 half, 1 a quarter, 0 black.  The level
// is also the running overlap's step (0 to 3): both kinds of command set
// this one field.
struct FadeState {
  int active = 0;
  int level = 0;
};

// What a running overlap (or wipe) puts into each layer when it ends.
// layers[0] is the picture layer, then figure, foreground, topmost.
struct OverlapState {
  struct Layer {
    int replaces = 0;
    RgbImage picture;  // the new picture; kept until the next transition command replaces it
    int x = 0, y = 0;  // where its top-left corner goes (may be negative)
    // The picture converted and placed on a screen of the MaskColour, made
    // once for the transition rather than at every composition of its
    // steps: valid while it exists and was made for this place and key.
    Surface pasted;
    int pastedX = 0, pastedY = 0;
    std::uint32_t pastedKey = 0;
  };
  std::array<Layer, 4> layers;
};

extern FadeState fadeState;
extern OverlapState overlapState;

// One line of "＃全オーバーラップ" or "＃ワイプ": a name, then optionally
// "＃Ｘ（式）＃" and "＃Ｙ（式）＃" in either order.
struct PictureLine {
  FixedText<256> name;
  int x = 0, y = 0;
  WorkingText xError, yError;  // empty, or the text to report
};
PictureLine ParsePictureLine(std::string_view line);

// Reads the four argument lines (picture, figure, foreground, topmost):
// "そのまま" leaves a layer unchanged, an empty fourth line leaves the
// topmost layer unchanged; every other line names the layer's new picture.
// Failures are reported one by one and reading goes on.
void ReadAllOverlap();
// Leaves the next screen (every layer with its new picture, if any) in
// workB and the current screen (back as composed so far) in workA.
void BuildNextScreen();
// back := the crossfade of old and new at the level (0 to 3).
void CrossfadeStep(const Surface& old, const Surface& fresh, int level);
// Moves the new pictures into their layers at the end of an overlap or
// wipe and shows those layers.
void CommitOverlap();

// The fade and overlap rule of the effect step: the first of fade-in,
// fade-out and overlap that runs takes one step; otherwise a running wipe.
void TransitionTick();

// The restart of the start scenario: no fade, level 0, no overlap.
void ResetTransitionsForRestart();

// Command handlers.
void HandleFigureTranslucency();      // "＃人物半透明"
void HandleForegroundTranslucency();  // "＃前景半透明"
void HandleTopmostTranslucency();     // "＃最前景半透明"
void HandlePictureOverlap();          // "＃絵オーバーラップ"
void HandleFigureOverlap();           // "＃人物オーバーラップ"
void HandleForegroundOverlap();       // "＃前景オーバーラップ"
void HandleTopmostOverlap();          // "＃最前景オーバーラップ"
void HandleAllOverlap();              // "＃全オーバーラップ"
void HandleFadeOut();                 // "＃フェードアウト"
void HandleFadeIn();                  // "＃フェードイン"

}  // namespace kb
