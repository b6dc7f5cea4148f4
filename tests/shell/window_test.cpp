// The real window: the game runs under a virtual X server, a screenshot of
// the X display is taken with the standard tools, and the image the
// headless run presents is found in it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "platform/cp932.h"
#include "platform/message_box_image.h"
#include "support/game_fixture.h"
#include "support/picture_files.h"
#include "support/x_server.h"

namespace {

using kbtest::HaveTool;
using kbtest::XServer;

using kbtest::ReadFile;

// The window shows the game's own pixels: the renderer widens a 16-bit
// channel to 8 bits in its own way (white's green may come out as 254), so
// each channel is compared at the game's depth.
struct GameDepth {
  int r, g, b;  // bits
};
bool SameGamePixel(const std::uint8_t* a, const std::uint8_t* b, const GameDepth& depth) {
  const int bits[3] = {depth.r, depth.g, depth.b};
  for (int c = 0; c < 3; ++c) {
    const int max = (1 << bits[c]) - 1;
    if ((a[c] * max + 127) / 255 != (b[c] * max + 127) / 255) return false;
  }
  return true;
}
// Our own images (the message box) are R, G, B: exactly as drawn.
constexpr GameDepth kEightBits{8, 8, 8};

// Where the frame lies in the screenshot, or false.
bool FindFrame(const kbtest::Frame& screen, const kbtest::Frame& frame, const GameDepth& depth, int& atX,
               int& atY) {
  for (int y = 0; y + frame.height <= screen.height; ++y) {
    for (int x = 0; x + frame.width <= screen.width; ++x) {
      bool same = true;
      for (int row = 0; row < frame.height && same; row += (row == 0 ? 1 : 7)) {
        const std::uint8_t* a = &screen.rgb[(static_cast<std::size_t>(y + row) * screen.width + x) * 3];
        const std::uint8_t* b = &frame.rgb[static_cast<std::size_t>(row) * frame.width * 3];
        for (int i = 0; i < frame.width && same; ++i) same = SameGamePixel(a + 3 * i, b + 3 * i, depth);
      }
      if (same) {
        atX = x;
        atY = y;
        return true;
      }
    }
  }
  return false;
}

// The frame in the window is the game's frame, in both 16-bit formats: a
// picture with every level of each channel, and the error page over it.
TEST(Window, ShowsTheSameImageAsTheHeadlessRun) {
  for (const char* tool : {"Xvfb", "xwd", "convert", "xdotool"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is missing (scripts/deps.sh installs it)";
  // A packed game shows no start-up box; its first screen is an error page.
  kbtest::TempFolder game;
  kbtest::WritePackedGame(game, "＃絵\nbg\n＃クリック待ち\n＃ホゲ\n");
  game.WriteBytes("bg.sb1", kbtest::MakeBmp24(640, 480, [](int px, int py) {
    return kbtest::RgbTriple{px * 255 / 639, py * 255 / 479, (px + 2 * py) & 255};
  }));
  const struct {
    const char* format;
    GameDepth depth;
  } formats[] = {{"565", {5, 6, 5}}, {"555", {5, 5, 5}}};
  for (const auto& f : formats) {
    SCOPED_TRACE(f.format);
    auto headless =
        kbtest::RunHeadless(game.path(), "wait\nclick 1 1\nwait\nshot page.png\n", {"--pixel-format", f.format});
    kbtest::Frame frame = headless.Shot("page.png");
    ASSERT_EQ(frame.width, 640);

    kbtest::TempFolder work("kbwin");
    XServer x(work.path());
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    const std::string trace = work.path() + "/trace.jsonl";
    std::string run = "DISPLAY=" + x.display() + " SDL_AUDIODRIVER=dummy " + kbtest::GameExecutable() +
                      " --pixel-format " + f.format + " --trace " + trace + " " + game.path() + " >" +
                      work.path() + "/log 2>&1 & echo $! >" + work.path() + "/gamepid";
    std::system(run.c_str());
    const std::string pid = ReadFile(work.path() + "/gamepid");

    // The game waits for a click first: click into the window (it is
    // centred on the screen) until the page shows.
    bool found = false;
    int atX = -1, atY = -1;
    const std::string shot = work.path() + "/screen.png";
    for (int attempt = 0; attempt < 60 && !found; ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      std::system(("DISPLAY=" + x.display() + " xdotool mousemove 512 384 click 1 >/dev/null 2>&1").c_str());
      std::string grab =
          "xwd -root -silent -display " + x.display() + " | convert xwd:- " + shot + " 2>/dev/null";
      if (std::system(grab.c_str()) != 0) continue;
      kbtest::Frame screen;
      if (kbtest::ReadPng(shot, screen)) found = FindFrame(screen, frame, f.depth, atX, atY);
    }
    EXPECT_TRUE(found) << "the headless frame is not on the X display; game log: "
                       << ReadFile(work.path() + "/log");

    // A desktop's SIGTERM ends the game the ordinary way.
    std::system(("kill -TERM " + pid).c_str());
    for (int i = 0; i < 100 && ReadFile(trace).find("\"ev\":\"exit\"") == std::string::npos; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto events = kbtest::ParseTrace(ReadFile(trace));
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().ev, "exit");
    EXPECT_EQ(events.back().Number("code"), 0);
  }
}


bool HaveXTools() {
  for (const char* tool : {"Xvfb", "xwd", "convert", "xdotool"})
    if (!HaveTool(tool)) return false;
  return true;
}

// The game started in the background under the X server; ended by SIGTERM.
class WindowedGame {
 public:
  WindowedGame(const XServer& x, const std::string& work, const std::string& game, const std::string& env = "")
      : x_(x), work_(work), trace_(work + "/trace.jsonl") {
    // The player's settings and data are the test's own, not the user's.
    std::string run = "DISPLAY=" + x.display() + " SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=" + work +
                      " XDG_DATA_HOME=" + work + " " + env + " " + kbtest::GameExecutable() +
                      " --trace " + trace_ + " " + game + " >" + work + "/log 2>&1 & echo $! >" + work + "/gamepid";
    std::system(run.c_str());
    pid_ = ReadFile(work + "/gamepid");
  }
  // Ends the game while its X server still runs: it is waited for until
  // its trace says so, so that no game outlives the test.
  ~WindowedGame() {
    std::system(("kill -TERM " + pid_ + " 2>/dev/null").c_str());
    for (int i = 0; i < 100 && Events("exit").empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }

  void X(const std::string& xdotoolArgs) const {
    std::system(("DISPLAY=" + x_.display() + " xdotool " + xdotoolArgs + " >/dev/null 2>&1").c_str());
  }
  std::string XOutput(const std::string& xdotoolArgs) const {
    return Output("DISPLAY=" + x_.display() + " xdotool " + xdotoolArgs + " 2>/dev/null");
  }
  bool Screenshot(kbtest::Frame& screen) const {
    const std::string shot = work_ + "/screen.png";
    std::string grab = "xwd -root -silent -display " + x_.display() + " | convert xwd:- " + shot + " 2>/dev/null";
    return std::system(grab.c_str()) == 0 && kbtest::ReadPng(shot, screen);
  }
  std::vector<kbtest::TraceEvent> Events(const std::string& ev) const {
    std::vector<kbtest::TraceEvent> out;
    for (auto& e : kbtest::ParseTrace(ReadFile(trace_)))
      if (e.ev == ev) out.push_back(e);
    return out;
  }
  // Waits up to 30 s (a sanitizer build on a busy machine starts slowly)
  // for the count of events to reach n, doing `poke` before each look.
  bool WaitForEvents(const std::string& ev, std::size_t n, const std::function<void()>& poke = {}) const {
    for (int i = 0; i < 900; ++i) {
      if (poke) poke();
      if (Events(ev).size() >= n) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  // The game's standard error and the end of its trace, for a failure's
  // message.
  std::string Log() const {
    const std::string trace = ReadFile(trace_);
    return ReadFile(work_ + "/log") + "\ntrace (end):\n" + trace.substr(trace.size() > 3000 ? trace.size() - 3000 : 0);
  }

 private:
  static std::string Output(const std::string& cmd) {
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
      char buf[256];
      while (std::fgets(buf, sizeof buf, p)) out += buf;
      pclose(p);
    }
    return out;
  }
  const XServer& x_;
  std::string work_, trace_, pid_;
};

// The part of an image inside a rectangle.
kbtest::Frame Crop(const std::vector<std::uint8_t>& rgb, int x, int y, int w, int h) {
  kbtest::Frame out;
  out.width = w;
  out.height = h;
  for (int row = y; row < y + h; ++row) {
    const std::uint8_t* from = &rgb[(static_cast<std::size_t>(row) * 640 + static_cast<std::size_t>(x)) * 3];
    out.rgb.insert(out.rgb.end(), from, from + static_cast<std::size_t>(w) * 3);
  }
  return out;
}

// On an X server without the core fonts the desktop has no dialog: the
// start-up questions appear as the program's own box in the game window,
// with the text drawn by the game's renderer, and are answered with the
// keyboard and the mouse.
TEST(Window, OwnMessageBoxWithoutTheCoreFonts) {
  if (!HaveXTools()) GTEST_SKIP() << "the X tools are missing (scripts/deps.sh installs them)";
  kbtest::TempFolder game;
  game.WriteText("start.txt", "＃クリック待ち\n");
  game.WriteText("mero.ini", "＃注意オフ\n");
  // The boxes the start asks, as the headless run records them: the plain
  // game's notice, then (full screen) the colour question.
  auto headless = kbtest::RunHeadless(game.path(), "wait\n");
  auto boxes = headless.Events("messagebox");
  ASSERT_EQ(boxes.size(), 2u);
  ASSERT_EQ(boxes[1].Text("buttons"), "yesnocancel");

  kbtest::TempFolder work("kbwin");
  XServer x(work.path(), "-fp built-ins");
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  WindowedGame run(x, work.path(), game.path());

  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const kb::MessageButtons buttons =
        i == 0 ? kb::MessageButtons::Ok : kb::MessageButtons::YesNoCancel;
    const std::string caption = kb::Utf8ToCp932(boxes[i].Text("caption"));
    const std::string text = kb::Utf8ToCp932(boxes[i].Text("text"));
    kb::MessageBoxImage expected(caption, text, buttons, nullptr);
    const kbtest::Frame box =
        Crop(expected.Draw(0), expected.X(), expected.Y(), expected.Width(), expected.Height());
    bool found = false;
    int atX = -1, atY = -1;
    for (int attempt = 0; attempt < 60 && !found; ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      kbtest::Frame screen;
      if (run.Screenshot(screen)) found = FindFrame(screen, box, kEightBits, atX, atY);
    }
    ASSERT_TRUE(found) << "box " << i << " is not on the X display; game log: " << run.Log();
    if (i == 0) {
      run.X("mousemove " + std::to_string(atX + 10) + " " + std::to_string(atY + 10) + " key Return");
    } else {
      const kb::BoxButton& second = expected.Buttons()[1];
      const int cx = atX - expected.X() + second.x + second.width / 2;
      const int cy = atY - expected.Y() + second.y + second.height / 2;
      run.X("mousemove " + std::to_string(cx) + " " + std::to_string(cy) + " click 1");
    }
    ASSERT_TRUE(run.WaitForEvents("messagebox", i + 1)) << run.Log();
  }
  auto answered = run.Events("messagebox");
  ASSERT_EQ(answered.size(), 2u);
  EXPECT_EQ(answered[0].Text("shown"), "window");
  EXPECT_EQ(answered[0].Text("answer"), "ok");
  EXPECT_EQ(answered[1].Text("shown"), "window");
  EXPECT_EQ(answered[1].Text("answer"), "no");
}

// When its X server goes away under it, the game ends as it always does
// (sounds stop, the sweeper starts, the trace ends with its exit) instead
// of waiting for ever on the dead connection.
TEST(Window, LosingTheDisplayEndsTheGame) {
  if (!HaveXTools()) GTEST_SKIP() << "the X tools are missing (scripts/deps.sh installs them)";
  kbtest::TempFolder game;
  kbtest::WritePackedGame(game, "＃クリック待ち\n");
  kbtest::TempFolder work("kbwin");
  auto x = std::make_unique<XServer>(work.path());
  ASSERT_FALSE(x->display().empty()) << "Xvfb did not start";
  WindowedGame run(*x, work.path(), game.path());
  // The game's window is the only one on the server.
  bool shown = false;
  for (int i = 0; i < 300 && !shown; ++i) {
    shown = !run.XOutput("search --onlyvisible --name .").empty();
    if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(shown) << run.Log();
  x.reset();
  ASSERT_TRUE(run.WaitForEvents("exit", 1)) << run.Log();
  EXPECT_EQ(run.Events("exit")[0].Number("code"), 1);
  ASSERT_EQ(run.Events("sweeper").size(), 1u);
  EXPECT_NE(run.Log().find("the connection to the display was lost"), std::string::npos) << run.Log();
}

// Alt+Enter switches to full screen and back; F12 saves the game screen as
// PNG into the pictures folder; the game sees neither key.
TEST(Window, FullScreenToggleAndScreenshot) {
  if (!HaveXTools()) GTEST_SKIP() << "the X tools are missing (scripts/deps.sh installs them)";
  kbtest::TempFolder game;
  kbtest::WritePackedGame(game, "＃絵\nbg\n＃クリック待ち\n＃ホゲ\n");
  game.WriteBytes("bg.sb1", kbtest::MakeBmp24(640, 480, [](int px, int py) {
    return kbtest::RgbTriple{px / 3, py / 2, 90};
  }));
  auto headless = kbtest::RunHeadless(game.path(), "wait\nshot first.png\n");
  const kbtest::Frame first = headless.Shot("first.png");
  ASSERT_EQ(first.width, 640);

  kbtest::TempFolder work("kbwin");
  XServer x(work.path());
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  // The pictures folder exists (one that does not is never made).
  const std::string pictures = work.path() + "/pictures";
  work.MakeFolder("pictures");
  WindowedGame run(x, work.path(), game.path(), "XDG_PICTURES_DIR=" + pictures);

  ASSERT_TRUE(run.WaitForEvents("screenshot", 1, [&] { run.X("mousemove 512 384 key F12"); })) << run.Log();
  const auto shot = run.Events("screenshot")[0];
  EXPECT_EQ(shot.Number("written"), 1);
  EXPECT_EQ(shot.Text("path").rfind(pictures + "/kataribedori/kataribedori-", 0), 0u) << shot.Text("path");
  kbtest::Frame saved;
  ASSERT_TRUE(kbtest::ReadPng(shot.Text("path"), saved));
  EXPECT_EQ(saved.rgb, first.rgb);

  // Without a window manager nobody resizes the window: the mode is
  // checked by what the program reports.
  // A key lost while the window changes its mode is pressed again after
  // 5 s without an answer; one the game took is never pressed twice.
  const auto toggleUntil = [&](std::size_t n) {
    int waited = 0;
    return [&run, n, waited]() mutable {
      if (waited++ % 50 == 0 && run.Events("fullscreen").size() < n) run.X("key alt+Return");
    };
  };
  ASSERT_TRUE(run.WaitForEvents("fullscreen", 1, toggleUntil(1))) << run.Log();
  EXPECT_EQ(run.Events("fullscreen")[0].Number("on"), 1);
  ASSERT_TRUE(run.WaitForEvents("fullscreen", 2, toggleUntil(2))) << run.Log();
  EXPECT_EQ(run.Events("fullscreen")[1].Number("on"), 0);
  // Neither key answered the click wait: the mistake after it never ran.
  EXPECT_TRUE(run.Events("error").empty());
}

// A display that cannot be reached ends the run as a failure, after the
// display's message (on standard error, where no box can be shown): the
// game never runs on in a window nobody sees, as it did when SDL fell back
// to drawing into memory.
TEST(Window, ADisplayThatCannotBeReachedEndsTheRun) {
  kbtest::TempFolder game;
  kbtest::WritePackedGame(game, "＃クリック待ち\n");
  kbtest::TempFolder work("kbwin");
  const std::string run = "env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY DISPLAY=:9999 SDL_AUDIODRIVER=dummy "
                          "XDG_CONFIG_HOME=" + work.path() + " XDG_DATA_HOME=" + work.path() + " timeout 60 " +
                          kbtest::GameExecutable() + " --trace " + work.path() + "/trace.jsonl " + game.path() +
                          " >" + work.path() + "/log 2>&1";
  const int status = std::system(run.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1) << ReadFile(work.path() + "/log");
  EXPECT_NE(ReadFile(work.path() + "/log").find("no display could be opened"), std::string::npos);
  const auto trace = kbtest::ParseTrace(ReadFile(work.path() + "/trace.jsonl"));
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.back().ev, "exit");
  EXPECT_EQ(trace.back().Number("code"), 1);
}

// Keys typed on the X keyboard reach the typing game by their place: "-",
// ";" and the key left of Enter are ﾎ, ﾚ and ﾑ of the kana keyboard.  The
// key sounds play on the audio thread, and the end of the last one comes
// back to the game, which closes their output.
TEST(Window, TypesAnExerciseOnTheKeyboard) {
  for (const char* tool : {"Xvfb", "xdotool"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is missing (scripts/deps.sh installs it)";
  kbtest::TempFolder game;
  kbtest::WritePackedGame(game,
                  "＃タイピング音\nkey.wav\n＃タイピングかな\n＃タイピング\nq\nほれむ\n\n"
                  "＃タイピングローマ\n＃タイピング\nq\nあ\n\n＃印終\n");
  std::string key = "RIFF----WAVEfmt ";
  key += std::string("\x10\0\0\0\x01\0\x01\0\x44\xAC\0\0\x88\x58\x01\0\x02\0\x10\0", 20);
  key += std::string("data\x20\x03\0\0", 8) + std::string(800, '\x10');
  game.WriteBytes("key.wav.sw1", key);

  kbtest::TempFolder work("kbwin");
  XServer x(work.path());
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  WindowedGame run(x, work.path(), game.path());
  // The keys, again until the game has taken them all (keys sent before
  // its window opened are lost, wrong ones only sound the miss); the
  // mistake after the exercises says they ended.
  ASSERT_TRUE(run.WaitForEvents("error", 1, [&] { run.X("mousemove 512 384 key minus semicolon backslash a"); }))
      << "the exercises did not end; game log: " << run.Log();
  EXPECT_EQ(run.Events("error").front().Text("detail"), "＃印終");
  auto typingSounds = [&](const std::string& op) {
    int n = 0;
    for (const auto& e : run.Events("sound")) n += e.Text("by") == "typing" && e.Text("op") == op;
    return n;
  };
  // The end of the last sound comes back from the audio thread.
  for (int i = 0; i < 100 && typingSounds("close") == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_GE(typingSounds("play"), 4);
  EXPECT_GE(typingSounds("close"), 1);
}

TEST(Window, TypedTextReachesTheVariableThroughTheInputBox) {
  for (const char* tool : {"Xvfb", "xdotool"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is missing (scripts/deps.sh installs it)";
  kbtest::TempFolder game;
  kbtest::WritePackedGame(game, "＃変数宣言文字\n名前\n\n＃文字入力\n名前\n＃セーブ\nx.dat\n＃終了\n");

  kbtest::TempFolder work("kbwin");
  XServer x(work.path());
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  WindowedGame run(x, work.path(), game.path());
  ASSERT_TRUE(run.WaitForEvents("textinput", 1)) << "the input box did not open; game log: " << run.Log();
  // Typed again while the keys are lost (the window not yet mapped or
  // focused), until the box reports its text.
  for (int attempt = 0; attempt < 5 && run.Events("textinput").size() < 2; ++attempt) {
    run.X("mousemove 512 384 sleep 0.2 type --delay 30 hanako");
    run.X("key Return");
    run.WaitForEvents("textinput", 2);
  }
  for (int i = 0; i < 100 && !game.Exists("x.dat"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_NE(game.ReadBytes("x.dat").find(kbtest::Sjis("名前\r\nhanako\r\n")), std::string::npos)
      << "game log: " << run.Log();
}

}  // namespace

// The author's loop in a window: a line changed on disk while the game
// waits runs after the next click, F3 draws the developer overlay over the
// window (the game's own frame, which F12 saves, stays as it was), and F5
// starts over.
TEST(Window, AuthorsLoopReloadsOverlaysAndRestarts) {
  if (!HaveXTools()) GTEST_SKIP() << "the X tools are missing (scripts/deps.sh installs them)";
  kbtest::TempFolder game;
  game.WriteText("mero.ini", "＃ウインドウ\n＃注意オフ\n");
  game.WriteText("start.txt", "＃クリック待ち\n＃絵\nold.bmp\n＃クリック待ち\n");
  game.WriteText("new.txt", "＃クリック待ち\n＃絵\nnew.bmp\n＃クリック待ち\n");

  kbtest::TempFolder work("kbwin");
  XServer x(work.path());
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  // --dev: a plain game without its start-up notice.
  WindowedGame run(x, work.path(), "--dev " + game.path());
  bool shown = false;
  for (int i = 0; i < 300 && !shown; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    shown = !run.XOutput("search --onlyvisible --name .").empty();
  }
  ASSERT_TRUE(shown) << run.Log();

  // Saved as an editor saves: a new file renamed over the old one (again
  // until the game, which watches from the end of its start-up, sees it).
  const std::string saved = game.ReadBytes("new.txt");
  ASSERT_TRUE(run.WaitForEvents("reload", 1, [&] {
    game.WriteBytes("start.tmp", saved);
    std::rename((game.path() + "/start.tmp").c_str(), (game.path() + "/start.txt").c_str());
  })) << run.Log();
  EXPECT_EQ(run.Events("reload")[0].Number("ok"), 1);
  ASSERT_TRUE(run.WaitForEvents("error", 1, [&] { run.X("mousemove 512 384 click 1"); })) << run.Log();
  EXPECT_EQ(run.Events("error")[0].Text("detail"), "new.bmp");
  run.X("mousemove 512 384 click 1");  // the page goes
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  kbtest::Frame before;
  ASSERT_TRUE(run.Screenshot(before));

  ASSERT_TRUE(run.WaitForEvents("overlay", 1, [&] { run.X("key F3"); })) << run.Log();
  kbtest::Frame after;
  bool changed = false;
  for (int i = 0; i < 50 && !changed; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    changed = run.Screenshot(after) && after.rgb != before.rgb;
  }
  EXPECT_TRUE(changed) << "the overlay did not show";

  ASSERT_TRUE(run.WaitForEvents("restart", 1, [&] { run.X("key F5"); })) << run.Log();
}
