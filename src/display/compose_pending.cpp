// Composition steps whose state is not built yet.  Each draws nothing and
// sits here until the code that owns its state defines it: the typing
// panel.  Move a function out of this file when its owner defines it.
#include "display/compose.h"
#include "display/surface.h"

namespace kb {

void DrawTypingPanel(Surface&) {}

}  // namespace kb
