#include "platform/x11_connection.h"

#include <X11/Xlib.h>

namespace kb {
namespace {

void (*lostHandler)() = nullptr;

int OnConnectionLost(Display*) {
  // The X library ends the program if this returns; onLost ends it first.
  if (lostHandler) lostHandler();
  return 0;
}

}  // namespace

void WatchX11Connection(void (*onLost)()) {
  lostHandler = onLost;
  XSetIOErrorHandler(OnConnectionLost);
}

}  // namespace kb
