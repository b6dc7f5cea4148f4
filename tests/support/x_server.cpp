#include "support/x_server.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace kbtest {
namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

bool HaveTool(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null").c_str()) == 0;
}

// -noreset: an X server resets when its last client leaves, and SDL opens
// a connection to see whether the display is there and closes it before
// it opens its own: the second one, made during the reset, could fail, and
// the game would then start without a window.
XServer::XServer(const std::string& dir, const std::string& extra) : dir_(dir) {
  const std::string cmd = "Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp -noreset " + extra + " >" + dir +
                          "/display 2>/dev/null & echo $! >" + dir + "/xpid";
  std::system(cmd.c_str());
  for (int i = 0; i < 100 && display_.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::string d = ReadText(dir + "/display");
    if (!d.empty() && d.back() == '\n') display_ = ":" + d.substr(0, d.size() - 1);
  }
}

XServer::~XServer() { std::system(("kill " + ReadText(dir_ + "/xpid") + " 2>/dev/null").c_str()); }

}  // namespace kbtest
