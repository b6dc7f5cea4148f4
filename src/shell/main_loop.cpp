#include "shell/main_loop.h"

#include <algorithm>

#include "core/wait_state.h"
#include "media/movie.h"
#include "platform/platform.h"
#include "shell/author_loop.h"
#include "shell/frame_step.h"
#include "shell/headless_driver.h"
#include "shell/player_hooks.h"
#include "shell/shell_state.h"
#include "shell/window_proc.h"

namespace kb {
namespace {

// While the player's layer holds the game, the loop wakes for events and
// for the media poll now and then.
constexpr std::uint32_t kPlayerHoldPoll = 100;

int RunWindowLoop() {
  Platform& platform = GetPlatform();
  while (!shellState.quitPosted) {
    InputEvent event;
    if (platform.PollEvent(event)) {
      HandleEvent(event);
      continue;
    }
    AuthorLoopPass();
    FrameStep();
    // While a line can run the loop never waits; while the game waits for
    // something it sleeps until an event or until something falls due (with
    // nothing due, until an event).  A voice that ends, a signal to end
    // the game, or a file saved while the author's loop watches wakes it
    // as an event does.  A movie sleeps until its next
    // frame is due.
    if (shellState.quitPosted) continue;
    if (PlayerHoldsGame())
      platform.WaitForEvent(kPlayerHoldPoll);
    else if (MoviePlaying())
      platform.WaitForEvent(MovieIdleTimeout());
    else if (!waitState.LineCanRun())
      platform.WaitForEvent(std::min(MsUntilDue(), AuthorLoopMsUntilDue()));
  }
  return shellState.quitValue;
}

}  // namespace

int RunMainLoop(const RunOptions& options) {
  if (GetPlatform().IsHeadless()) return RunHeadlessScript(options);
  return RunWindowLoop();
}

}  // namespace kb
