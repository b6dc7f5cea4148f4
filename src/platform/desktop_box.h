#pragma once
// The desktop's message box (SDL's), shown so that SIGTERM, SIGINT or
// SIGHUP can end the game while it is open.  SDL shows it from a helper
// process on X11 and waits for that process without regard to signals; so
// the box runs on a thread of its own while the caller's thread watches
// for the signal, and on the signal the box's helper processes are killed
// and the box is answered as Esc answers it.
#include <SDL.h>

namespace kb {

enum class DesktopBoxResult { Answered, Unavailable, Abandoned };

// Answered: pressed holds the button's id (-1 for the window's close).
// Unavailable: the desktop has no dialog.  Abandoned: a termination signal
// came first.
DesktopBoxResult ShowDesktopBox(const SDL_MessageBoxData& box, int& pressed);

}  // namespace kb
