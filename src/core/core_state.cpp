// The interpreter's state that every floor reads: the waits, the frame,
// the pointer, the game's settings and the call stack.  Defined here, on
// the floor that declares them, so that no library needs one above it.
#include "core/call_stack.h"
#include "core/game_config.h"
#include "core/wait_state.h"

namespace kb {

WaitState waitState;
FrameState frameState;
PointerState pointerState;
GameConfig gameConfig;
ScenarioCallStack callStack;
MediaPaths mediaPaths;

}  // namespace kb
