#pragma once
// What core asks of the floors above it without including them: the error
// page is drawn by the display, and a scenario too long to read ends the
// game through the shell's orderly end.  The shell fills these in at
// start-up (ConnectFloors, shell/startup.h), before a line runs; an empty
// entry does nothing, which is what a piece of core used alone sees.
#include <string_view>

namespace kb {

struct CoreHooks {
  // Paints the error page with the report over the screen and presents it
  // (nothing to paint without a display), and marks the screen changed.
  void (*showErrorPage)(std::string_view message, std::string_view detail, int lineNumber) = nullptr;
  // The orderly end of the game: sounds stop, temporary files go, the
  // display is released and the main loop ends.
  void (*endGame)() = nullptr;
};

extern CoreHooks coreHooks;

}  // namespace kb
