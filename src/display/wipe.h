#pragma once
// Wipes: a transition to new pictures in any of the four picture layers
// (read as "＃全オーバーラップ" reads them) whose progress is drawn through
// a sequence of mask pictures, one a tick.  Where the mask is black the old
// screen stays, where it has the MaskColour the new screen shows through,
// and any other colour is drawn as it is over both.
#include <array>

#include "base/fixed_text.h"
#include "display/surface.h"

namespace kb {

inline constexpr int kMaxWipeMasks = 50;

struct WipeState {
  std::array<FixedText<256>, kMaxWipeMasks> patternNames;
  int patternCount = 0;  // 0: no sequence defined
  int step = 0;          // 0 before the first tick, then 1, 2, …
  // The step whose mask maskPicture holds, 0 for none: a mask is read from
  // its file once per step, not on every composition.
  int loadedStep = 0;
};

extern WipeState wipeState;

// The wipe's step of the effect step, and its drawing over the old screen
// (composition step 7).
void WipeTick();
void DrawWipeStep(Surface& back);

// Command handlers: "＃ワイプパターン" and "＃ワイプ", and the table's
// handler of every line that begins with "＃ワイプ", which picks one.
void HandleWipePattern();
void HandleWipe();
void HandleWipeCommand();

}  // namespace kb
