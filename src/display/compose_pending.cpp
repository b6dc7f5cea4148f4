// Composition steps and hooks whose state is not built yet.  Each draws
// nothing and sits here until the code that owns its state defines it:
// the one-shot sound flag and the typing panel.  Move a function out of
// this file when its owner defines it.
#include "display/animation.h"
#include "display/compose.h"
#include "display/surface.h"

namespace kb {

void DrawTypingPanel(Surface&) {}

// No one-shot wave sound plays until the sound code defines this.
bool OneShotWavePlaying() { return false; }

}  // namespace kb
