// SIGTERM ends a game in a window while a start-up box is open, whether the
// box is the desktop's dialog (an X server with the core fonts, shown by a
// helper process) or the program's own (without them); no process the game
// started is left behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/game_fixture.h"
#include "support/x_server.h"

namespace {

using kbtest::ReadFile;

// The processes pid started that still run.
std::vector<pid_t> ChildrenOf(const std::string& pid) {
  std::vector<pid_t> out;
  const std::string cmd = "cat /proc/" + pid + "/task/*/children 2>/dev/null";
  if (FILE* p = popen(cmd.c_str(), "r")) {
    for (int child; std::fscanf(p, "%d", &child) == 1;) out.push_back(child);
    pclose(p);
  }
  return out;
}

TEST(WindowSignals, SigtermEndsTheGameWhileAStartUpBoxIsOpen) {
  for (const char* tool : {"Xvfb", "xwininfo"})
    if (!kbtest::HaveTool(tool)) GTEST_SKIP() << tool << " is missing (scripts/deps.sh installs it)";
  const struct {
    const char* fonts;  // Xvfb's font path
    const char* shown;  // how the box was shown
  } cases[] = {{"", "closed"}, {"-fp built-ins", "window"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fonts);
    kbtest::TempFolder game, work("kbwin");
    game.WriteText("start.txt", "＃クリック待ち\n");
    kbtest::XServer x(work.path(), c.fonts);
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    const std::string trace = work.path() + "/trace.jsonl";
    std::system(("DISPLAY=" + x.display() + " SDL_AUDIODRIVER=dummy " + kbtest::GameExecutable() +
                 " --trace " + trace + " " + game.path() + " >" + work.path() + "/log 2>&1 & echo $! >" +
                 work.path() + "/pid")
                    .c_str());
    std::string pid = ReadFile(work.path() + "/pid");
    while (!pid.empty() && pid.back() == '\n') pid.pop_back();
    // The box is up once a window is on the display.
    bool shown = false;
    for (int i = 0; i < 300 && !shown; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      shown = std::system(("xwininfo -root -children -display " + x.display() +
                           " 2>/dev/null | grep -q '^ *[1-9][0-9]* child'")
                              .c_str()) == 0;
    }
    ASSERT_TRUE(shown) << ReadFile(work.path() + "/log");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::vector<pid_t> helpers = ChildrenOf(pid);
    std::system(("kill -TERM " + pid).c_str());
    for (int i = 0; i < 300 && ReadFile(trace).find("\"ev\":\"exit\"") == std::string::npos; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto events = kbtest::ParseTrace(ReadFile(trace));
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().ev, "exit") << ReadFile(work.path() + "/log");
    EXPECT_EQ(events.back().Number("code"), 0);
    std::vector<kbtest::TraceEvent> boxes;
    for (const auto& e : events)
      if (e.ev == "messagebox") boxes.push_back(e);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].Text("shown"), c.shown);
    // No box after the signal is shown: each is answered at once.
    for (std::size_t i = 1; i < boxes.size(); ++i) EXPECT_NE(boxes[i].Text("shown"), "system");
    // The helper that showed the desktop's dialog is gone with the game.
    for (pid_t helper : helpers)
      EXPECT_NE(kill(helper, 0), 0) << "process " << helper << " outlived the game";
  }
}

}  // namespace
