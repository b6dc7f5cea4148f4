#pragma once
// A virtual X server (Xvfb) for the tests that run the game in a window,
// and the check for the tools they need.
#include <string>

namespace kbtest {

// Whether a program of this name is on the PATH.
bool HaveTool(const char* name);

// An Xvfb of 1024x768 on a free display, started in `dir` (its display
// number and process id are kept there) and ended with the object.
class XServer {
 public:
  // extra: more Xvfb options, such as the font path.
  explicit XServer(const std::string& dir, const std::string& extra = "");
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  // ":N", or empty when the server did not start.
  const std::string& display() const { return display_; }

 private:
  std::string dir_, display_;
};

}  // namespace kbtest
