// The window that opens games in a real window under a virtual X server:
// started without a game, it shows the games played before (the same image
// as the headless run), and a folder dropped on it through the X
// drag-and-drop protocol starts that game.  The window carries the
// application icon.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "support/game_fixture.h"
#include "support/x_server.h"

namespace {

using kbtest::HaveTool;

using kbtest::ReadFile;

// Output collects a shell command's standard output in 256-byte chunks. The exit status is
// discarded, and a failed popen gives an empty string.
std::string Output(const std::string& command) {
  std::string text;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, p)) text += buffer;
    pclose(p);
  }
  return text;
}

// Contains tries every offset at which frame fits inside screen, so a frame larger than the screen
// always gives false. To keep the search cheap it compares only every fifth row (0, 5, 10, …),
// each as width×3 RGB bytes.
bool Contains(const kbtest::Frame& screen, const kbtest::Frame& frame) {
  for (int y = 0; y + frame.height <= screen.height; ++y)
    for (int x = 0; x + frame.width <= screen.width; ++x) {
      bool same = true;
      for (int row = 0; row < frame.height && same; row += 5) {
        const std::uint8_t* a = &screen.rgb[(static_cast<std::size_t>(y + row) * screen.width + x) * 3];
        const std::uint8_t* b = &frame.rgb[static_cast<std::size_t>(row) * frame.width * 3];
        same = std::equal(b, b + frame.width * 3, a);
      }
      if (same) return true;
    }
  return false;
}

TEST(GameOpenerWindow, ListsAGamePlayedBeforeAndStartsAFolderDroppedOnIt) {
  for (const char* tool : {"Xvfb", "xwd", "convert", "xdotool"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is missing (scripts/deps.sh installs it)";
  kbtest::TempFolder data, played, dropped;
  kbtest::WritePackedGame(played, "＃クリック待ち\n");
  kbtest::WritePackedGame(dropped, "＃クリック待ち\n");
  std::filesystem::create_directories(data.path() + "/kataribedori");
  // The list line has the form time, tab, folder, tab, name. It is the single game the window
  // should show.
  std::ofstream(data.path() + "/kataribedori/recent-games.txt") << "1700000000\t" << played.path() << "\tPlayed\n";
  setenv("XDG_DATA_HOME", data.path().c_str(), 1);
  // The windowed run started below inherits these variables, so both runs read the same list under
  // the same time zone. That lets the headless shot serve as the reference image.
  setenv("TZ", "UTC", 1);
  auto headless = kbtest::RunHeadless("", "shot list.png\nquit\n");
  const kbtest::Frame list = headless.Shot("list.png");
  // The reference must be the full 640-wide window, or finding it on the screen would prove
  // little.
  ASSERT_EQ(list.width, 640);

  kbtest::TempFolder work("kbopener");
  kbtest::XServer x(work.path());
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  const std::string trace = work.path() + "/trace.jsonl";
  // The shell starts the game in the background and writes its process id ($!) to the pid file, so
  // the test keeps running.
  std::system(("DISPLAY=" + x.display() + " SDL_AUDIODRIVER=dummy " + kbtest::GameExecutable() + " --trace " +
               trace + " >" + work.path() + "/log 2>&1 & echo $! >" + work.path() + "/pid")
                  .c_str());
  const std::string pid = ReadFile(work.path() + "/pid");

  bool shown = false;
  const std::string shot = work.path() + "/screen.png";
  // The test polls for up to 120 × 250 ms = 30 s. Each attempt dumps the root window with xwd,
  // converts it to PNG and searches it for the headless image.
  for (int attempt = 0; attempt < 120 && !shown; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    kbtest::Frame screen;
    if (std::system(("xwd -root -silent -display " + x.display() + " | convert xwd:- " + shot + " 2>/dev/null")
                        .c_str()) == 0 &&
        kbtest::ReadPng(shot, screen))
      shown = Contains(screen, list);
  }
  EXPECT_TRUE(shown) << "the list is not on the X display; log: " << ReadFile(work.path() + "/log");

  std::string window = Output("DISPLAY=" + x.display() + " xdotool search --onlyvisible --pid " + pid + " 2>/dev/null");
  // Only the first window id that xdotool prints is used.
  window = window.substr(0, window.find('\n'));
  ASSERT_FALSE(window.empty());
  // The window carries the application icon (64x64).
  if (HaveTool("xprop")) {
    const std::string icon = Output("xprop -display " + x.display() + " -id " + window + " _NET_WM_ICON 2>&1");
    EXPECT_NE(icon.find("Icon (64 x 64)"), std::string::npos) << icon.substr(0, 200);
  }
  // KB_XDND_DROP is a helper program named at build time. It gets the target window and the folder
  // to drop.
  const std::string drop = "DISPLAY=" + x.display() + " " + KB_XDND_DROP + " " + window + " " + dropped.path();
  EXPECT_EQ(std::system(drop.c_str()), 0);
  bool started = false;
  // The whole trace is parsed again on each pass, for up to 30 s, until opener_start names the
  // dropped folder.
  for (int i = 0; i < 120 && !started; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    for (const auto& e : kbtest::ParseTrace(ReadFile(trace)))
      started = started || (e.ev == "opener_start" && e.Text("folder") == dropped.path());
  }
  EXPECT_TRUE(started) << ReadFile(trace);
  // The game that started joined the list, first.
  for (int i = 0; i < 40; ++i) {
    if (ReadFile(data.path() + "/kataribedori/recent-games.txt").find(dropped.path()) != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  const std::string games = ReadFile(data.path() + "/kataribedori/recent-games.txt");
  // If the dropped folder is missing, find returns npos and this check fails. Otherwise the check
  // holds only when the dropped game comes first.
  EXPECT_LT(games.find(dropped.path()), games.find(played.path())) << games;

  // After SIGTERM the test waits up to 10 s for the exit event, so the game has finished before
  // its folders are removed at the end of the scope.
  std::system(("kill -TERM " + pid).c_str());
  for (int i = 0; i < 100 && ReadFile(trace).find("\"ev\":\"exit\"") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // Unsetting the variables keeps later tests in this process from seeing this test's data folder
  // and time zone.
  unsetenv("TZ");
  unsetenv("XDG_DATA_HOME");
}

}  // namespace

namespace {

// The X server going away under the window that opens games ends the
// program with 1, without a game's end (no sweeper for a game never run).
TEST(GameOpenerWindow, LosingTheDisplayEndsWithoutAGame) {
  for (const char* tool : {"Xvfb", "xdotool"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is missing (scripts/deps.sh installs it)";
  kbtest::TempFolder data, work("kbopener");
  setenv("XDG_DATA_HOME", data.path().c_str(), 1);
  // The server is held in a unique_ptr so it can be destroyed partway through the test.
  auto x = std::make_unique<kbtest::XServer>(work.path());
  ASSERT_FALSE(x->display().empty()) << "Xvfb did not start";
  const std::string trace = work.path() + "/trace.jsonl";
  std::system(("DISPLAY=" + x->display() + " SDL_AUDIODRIVER=dummy " + kbtest::GameExecutable() + " --trace " +
               trace + " >" + work.path() + "/log 2>&1 &")
                  .c_str());
  bool shown = false;
  // Any visible window with a name counts as shown. The test polls up to 300 × 100 ms = 30 s.
  for (int i = 0; i < 300 && !shown; ++i) {
    shown = !Output("DISPLAY=" + x->display() + " xdotool search --onlyvisible --name . 2>/dev/null").empty();
    if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(shown) << ReadFile(work.path() + "/log");
  // Destroying the XServer takes the display away from the running game.
  x.reset();
  for (int i = 0; i < 100 && ReadFile(trace).find("\"ev\":\"exit\"") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const auto events = kbtest::ParseTrace(ReadFile(trace));
  ASSERT_FALSE(events.empty()) << ReadFile(work.path() + "/log");
  EXPECT_EQ(events.back().ev, "exit");
  // The last event must be exit with code 1, and no sweeper event may appear anywhere in the
  // trace.
  EXPECT_EQ(events.back().Number("code"), 1);
  for (const auto& e : events) EXPECT_NE(e.ev, "sweeper") << ReadFile(trace) << ReadFile(work.path() + "/log");
  unsetenv("XDG_DATA_HOME");
}

}  // namespace
