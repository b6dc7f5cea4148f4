// xdnd_drop WINDOW PATH: drops the file or folder PATH on the X window
// WINDOW (a number) as a file manager does, through the X drag-and-drop
// protocol (version 5): enter, position, drop, then the path handed over as
// a text/uri-list selection.  Exit code 0 when the window took the drop.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// Shared by every helper below; main opens it before the first A or Send call, since both use it.
Display* display = nullptr;
// source is this program's own 1x1 window: it owns the selection and is named in the first data
// word of every message. target is the window that takes the drop.
Window source = 0, target = 0;

// Passing False for only_if_exists means the atom is created when the server does not know it yet,
// so every name used here gets a valid atom.
Atom A(const char* name) { return XInternAtom(display, name, False); }

// Every XDND client message has the same layout: 32-bit format, the source window in l[0], and
// four words that depend on the message. The flush sends it at once, so it does not sit in Xlib's
// buffer while main sleeps.
void Send(const char* type, long l1, long l2, long l3, long l4) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.display = display;
  e.xclient.window = target;
  e.xclient.message_type = A(type);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(source);
  e.xclient.data.l[1] = l1;
  e.xclient.data.l[2] = l2;
  e.xclient.data.l[3] = l3;
  e.xclient.data.l[4] = l4;
  XSendEvent(display, target, False, NoEventMask, &e);
  XFlush(display);
}

// The path as a file URI, each byte outside the unreserved set escaped.
std::string FileUri(const std::string& path) {
  std::string uri = "file://";
  for (unsigned char c : path) {
    // Letters, digits and / - _ . ~ pass as they are. Any other byte becomes %XX; a space, for
    // example, gives %20, and each byte of a multi-byte UTF-8 character is escaped on its own.
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      // Room for '%', two hex digits and the terminating NUL.
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      uri += escaped;
    }
  }
  // Each entry of a text/uri-list ends in CRLF.
  return uri + "\r\n";
}

}  // namespace

// Exit codes: 2 for wrong arguments or no display, 1 when the window refuses the drop or does not
// answer within the deadline, 0 once it reports XdndFinished.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: xdnd_drop WINDOW PATH\n");
    return 2;
  }
  display = XOpenDisplay(nullptr);
  if (!display) return 2;
  // Base 0 takes decimal, 0x-prefixed hex or leading-zero octal; text that is not a number gives
  // window 0.
  target = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
  const std::string uri = FileUri(argv[2]);
  source = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  // Owning XdndSelection is what lets the target ask for the data later, as the SelectionRequest
  // handled in the loop.
  XSetSelectionOwner(display, A("XdndSelection"), source, CurrentTime);

  XWindowAttributes attributes{};
  // The drop point is the centre of the target, in root coordinates because XdndPosition carries
  // them. A 640x480 window at root (100, 50) gives (420, 290).
  XGetWindowAttributes(display, target, &attributes);
  int rootX = 0, rootY = 0;
  Window child = 0;
  XTranslateCoordinates(display, target, DefaultRootWindow(display), attributes.width / 2, attributes.height / 2,
                        &rootX, &rootY, &child);

  // The top byte of l[1] is the protocol version, 5. Bit 0 is clear, so the types are the ones in
  // l[2..4], and only text/uri-list is offered.
  Send("XdndEnter", 5L << 24, static_cast<long>(A("text/uri-list")), 0, 0);
  // l[2] packs x into the high 16 bits and y into the low 16. l[3] is the time and l[4] the
  // requested action, copy.
  Send("XdndPosition", 0, (static_cast<long>(rootX) << 16) | rootY, CurrentTime,
       static_cast<long>(A("XdndActionCopy")));
  // The loop polls XPending with 10 ms sleeps rather than blocking in XNextEvent, so the 10-second
  // deadline is still checked when nothing arrives.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool dropped = false;
  while (std::chrono::steady_clock::now() < deadline) {
    if (!XPending(display)) {
      struct timespec pause = {0, 10 * 1000 * 1000};
      nanosleep(&pause, nullptr);
      continue;
    }
    XEvent e;
    XNextEvent(display, &e);
    // Only the first XdndStatus matters. Once the drop has been sent, later status messages fall
    // through to the other branches.
    if (e.type == ClientMessage && e.xclient.message_type == A("XdndStatus") && !dropped) {
      // Bit 0 of l[1] in XdndStatus is the target's accept flag.
      if (!(e.xclient.data.l[1] & 1)) {
        std::fprintf(stderr, "xdnd_drop: the window does not accept the drop\n");
        return 1;
      }
      Send("XdndDrop", 0, CurrentTime, 0, 0);
      dropped = true;
    } else if (e.type == SelectionRequest) {
      const XSelectionRequestEvent& r = e.xselectionrequest;
      // The requestor is answered in whatever target type it asked for, with the URI bytes in
      // 8-bit format written to the property it named. The SelectionNotify below tells it that the
      // property is ready to read.
      XChangeProperty(display, r.requestor, r.property, r.target, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(uri.data()), static_cast<int>(uri.size()));
      XEvent reply{};
      reply.xselection.type = SelectionNotify;
      reply.xselection.display = display;
      reply.xselection.requestor = r.requestor;
      reply.xselection.selection = r.selection;
      reply.xselection.target = r.target;
      reply.xselection.property = r.property;
      reply.xselection.time = r.time;
      XSendEvent(display, r.requestor, False, NoEventMask, &reply);
      XFlush(display);
    } else if (e.type == ClientMessage && e.xclient.message_type == A("XdndFinished")) {
      XCloseDisplay(display);
      return 0;
    }
  }
  // Reached only when the deadline passes before XdndFinished arrives.
  std::fprintf(stderr, "xdnd_drop: no answer from the window\n");
  return 1;
}
