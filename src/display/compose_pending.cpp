// Composition steps and layer hooks whose state is not built yet.  Each
// draws nothing (or changes only the state that exists) and sits here
// until the code that owns its state defines it: the partial pictures and
// their animations, the one-shot sound flag, the typing
// panel, the click mark and the pseudo-cursor.  Move a function
// out of this file when its owner defines it.
#include "display/animation.h"
#include "display/compose.h"
#include "display/layers.h"
#include "display/surface.h"
#include "display/transitions.h"

namespace kb {

void DrawPartialPictures(Surface&) {}
void DrawPartialFigures(Surface&) {}
void DrawTypingPanel(Surface&) {}
void DrawClickMark(Surface&) {}
void DrawPseudoCursor(Surface&) {}

// The effect step's movers of the partial pictures, click mark,
// pseudo-cursors.
void AdvancePartialAnimations() {}
void AdvanceClickMark() {}
void AdvanceBackScreenCursor() {}
void AdvancePseudoCursor() {}

// No one-shot wave sound plays until the sound code defines this.
bool OneShotWavePlaying() { return false; }

}  // namespace kb
