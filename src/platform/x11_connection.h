#pragma once
// The X server's connection: when it breaks (the server ended, the
// session was closed), the X library's own answer is to end the program
// through exit(), whose clean-up then waits forever on the dead
// connection while it releases the window.  Instead `onLost` runs (it
// must not touch the display) and the program ends at once.
namespace kb {

void WatchX11Connection(void (*onLost)());

}  // namespace kb
