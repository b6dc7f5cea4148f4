// The player's layer in a real window under a virtual X server, on the demo
// game: auto-advance, the text history holding the game, skip to the first
// choice, the player menu, and F12 saving the game without the layer.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/game_fixture.h"
#include "support/x_server.h"

namespace {

using kbtest::TraceEvent;

using kbtest::ReadFile;

class WindowedDemo {
 public:
  WindowedDemo(const kbtest::XServer& x, const std::string& work, const std::string& game)
      : x_(x), trace_(work + "/trace.jsonl") {
    const std::string run = "DISPLAY=" + x.display() + " SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=" + work +
                            "/config XDG_DATA_HOME=" + work + "/data XDG_PICTURES_DIR=" + work + "/pictures " +
                            kbtest::GameExecutable() + " --trace " + trace_ + " " + game + " >" + work +
                            "/log 2>&1 & echo $! >" + work + "/gamepid";
    std::system(run.c_str());
    pid_ = ReadFile(work + "/gamepid");
    log_ = work + "/log";
  }
  ~WindowedDemo() { End(); }
  // Ends the game as the close box would, and waits for its end.
  void End() {
    if (ended_) return;
    ended_ = true;
    std::system(("kill -TERM " + pid_ + " 2>/dev/null").c_str());
    for (int i = 0; i < 100 && Events("exit").empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  void X(const std::string& args) const {
    std::system(("DISPLAY=" + x_.display() + " xdotool " + args + " >/dev/null 2>&1").c_str());
  }
  std::vector<TraceEvent> Events(const std::string& ev, const std::string& op = "") const {
    std::vector<TraceEvent> out;
    for (auto& e : kbtest::ParseTrace(ReadFile(trace_)))
      if (e.ev == ev && (op.empty() || e.Text("op") == op)) out.push_back(e);
    return out;
  }
  // Up to 90 s for n events (a loaded machine runs two window tests and
  // their compilers at once), with `poke` at the start and again every 5 s
  // while they are missing (a key pressed before the window was mapped is
  // lost; a key the game took is never pressed twice by a slow game).
  bool WaitFor(const std::string& ev, const std::string& op, std::size_t n,
               const std::function<void()>& poke = {}) const {
    for (int i = 0; i < 900; ++i) {
      if (poke && i % 50 == 0 && Events(ev, op).size() < n) poke();
      if (Events(ev, op).size() >= n) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  std::string Log() const { return ReadFile(log_); }

 private:
  const kbtest::XServer& x_;
  std::string trace_, pid_, log_;
  bool ended_ = false;
};

TEST(PlayerWindow, TheDemoWithHistorySkipAutoAndTheMenu) {
  for (const char* tool : {"Xvfb", "xdotool"})
    if (!kbtest::HaveTool(tool)) GTEST_SKIP() << tool << " is missing (scripts/deps.sh installs it)";
  kbtest::TempFolder work("kbplayer");
  // The demo, packed, so that no start-up box waits for an answer.
  const std::string game = work.path() + "/demo";
  ASSERT_EQ(std::system((std::string(KB_PACK_EXECUTABLE) + " " + KB_SOURCE_DIR + "/games/demo " + game +
                         " >/dev/null").c_str()),
            0);
  work.MakeFolder("config");
  work.MakeFolder("data");  // a data folder the environment names but that does not exist is never made
  work.MakeFolder("config/kataribedori");
  work.WriteBytes("config/kataribedori/settings.ini", "skip = all\nauto_delay_ms = 300\nauto_ms_per_char = 0\n");
  kbtest::XServer x(work.path());
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  WindowedDemo run(x, work.path(), game);

  // Auto-advance: the first click wait and the first page end by
  // themselves.
  ASSERT_TRUE(run.WaitFor("auto", "on", 1, [&] { run.X("mousemove 512 384 key a"); })) << run.Log();
  ASSERT_TRUE(run.WaitFor("auto", "advance", 2)) << run.Log();
  // The history opens on the wheel, and while it is open the game does
  // not move on, though auto-advance is on.
  ASSERT_TRUE(run.WaitFor("history", "open", 1, [&] { run.X("click 4"); })) << run.Log();
  EXPECT_FALSE(run.Events("history", "open")[0].Text("text").empty());
  const std::size_t advances = run.Events("auto", "advance").size();
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_EQ(run.Events("auto", "advance").size(), advances);
  ASSERT_TRUE(run.WaitFor("history", "close", 1, [&] { run.X("key Escape"); })) << run.Log();
  ASSERT_TRUE(run.WaitFor("auto", "off", 1, [&] { run.X("key a"); })) << run.Log();
  // Skip runs to the first choice and stops there.
  ASSERT_TRUE(run.WaitFor("skip", "on", 1, [&] { run.X("key Tab"); })) << run.Log();
  ASSERT_TRUE(run.WaitFor("skip", "off", 1)) << run.Log();
  EXPECT_EQ(run.Events("skip", "off")[0].Text("why"), "choice");
  // F12 over the menu saves the game's picture alone: the same as after the
  // menu has closed.
  ASSERT_TRUE(run.WaitFor("menu", "open", 1, [&] { run.X("key F1"); })) << run.Log();
  ASSERT_TRUE(run.WaitFor("screenshot", "", 1, [&] { run.X("key F12"); })) << run.Log();
  run.X("key Down key Down key Down key Down key Left");
  ASSERT_TRUE(run.WaitFor("menu", "set", 1)) << run.Log();
  ASSERT_TRUE(run.WaitFor("menu", "close", 1, [&] { run.X("key Escape"); })) << run.Log();
  ASSERT_TRUE(run.WaitFor("screenshot", "", 2, [&] { run.X("key F12"); })) << run.Log();
  const auto shots = run.Events("screenshot");
  EXPECT_EQ(ReadFile(shots[0].Text("path")), ReadFile(shots[1].Text("path")));
  EXPECT_TRUE(run.Events("error").empty());
  run.End();
  // The changed setting is in the file, and the seen lines are kept.
  const std::string settings = work.ReadBytes("config/kataribedori/settings.ini");
  EXPECT_NE(settings.find("music_volume = 90\n"), std::string::npos) << settings;
  EXPECT_NE(settings.find("skip = all\n"), std::string::npos) << settings;
  // The game's data folder is named for its folder and its start scenario.
  bool seen = false;
  for (const auto& entry : std::filesystem::directory_iterator(work.path() + "/data/kataribedori"))
    seen = seen || (entry.path().filename().string().rfind("demo-", 0) == 0 &&
                    std::filesystem::exists(entry.path() / "seen-lines"));
  EXPECT_TRUE(seen);
}

}  // namespace
