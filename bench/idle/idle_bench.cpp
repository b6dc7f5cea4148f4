// What a game costs while it waits, measured on the real executable:
//  - in a window under a virtual X server (Xvfb), 10 s at the demo's first
//    click wait with nothing moving (also with --dev, the author's loop
//    watching its folder), 10 s of the program's own message box
//    waiting for an answer (an X server without the core fonts), 10 s of a figure animation (a new
//    frame at every tick), and 10 s of a wait whose screen changes 25
//    times a second (a figure loaded again every 40 ms by scenario lines):
//    the processor time as a share of one core, and the peak memory.  The
//    games are packed, as a packed game asks nothing at start-up;
//  - headless: the wall time of whole runs (start-up, the frames up to the
//    first click wait, the end) of the demo and of a game that shows three
//    layers and waits, the processor time of a 3-second timed wait over
//    three layers, and that of a pointer move over a text choice with the
//    pseudo-cursor on against the same move marking the whole screen.
// A program that prints figures, not a test: the machine is shared.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/cp932.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Starts a program with extra environment entries; its output goes to log,
// its error output too unless errors names another file.
pid_t Start(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& log,
            const std::string& errors = {}) {
  std::vector<std::string> envStrings(env);
  for (char** e = environ; *e; ++e) envStrings.emplace_back(*e);
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : envStrings) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (errors.empty())
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  else
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// User and system time of a running process, in seconds.
double CpuSeconds(pid_t pid) {
  std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(stat.substr(close + 2));
  std::string f;
  double utime = 0, stime = 0;
  for (int i = 3; fields >> f; ++i) {
    if (i == 14) utime = std::stod(f);
    if (i == 15) {
      stime = std::stod(f);
      break;
    }
  }
  return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The peak resident memory of a running process, in MB.
double PeakMegabytes(pid_t pid) {
  std::istringstream status(ReadFile("/proc/" + std::to_string(pid) + "/status"));
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

struct XServer {
  pid_t pid = -1;
  std::string display;
};

// extra: more Xvfb options.
XServer StartX(const std::string& dir, const std::vector<std::string>& extra = {}) {
  XServer x;
  const std::string out = dir + "/display";
  std::vector<std::string> args{"Xvfb", "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"};
  args.insert(args.end(), extra.begin(), extra.end());
  x.pid = Start(args, {}, out, "/dev/null");
  for (int i = 0; i < 100 && x.display.empty() && x.pid > 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::string d = ReadFile(out);
    if (!d.empty() && d.back() == '\n') x.display = ":" + d.substr(0, d.size() - 1);
  }
  return x;
}

void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
}

// Runs the game in a window for `seconds` after `settle` seconds of
// start-up and prints its processor share and peak memory.
void Window(const char* what, const std::string& display, const std::string& game, const std::string& log,
            const std::vector<std::string>& extraEnv, const std::string& option = {}) {
  std::vector<std::string> env{"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy"};
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  std::vector<std::string> args{KB_GAME_EXECUTABLE, game};
  if (!option.empty()) args.insert(args.begin() + 1, option);
  const pid_t pid = Start(args, env, log);
  // Start-up is over once a second passes without processor time (or
  // after 10 s).
  double last = -1;
  for (int i = 0; i < 10; ++i) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const double now = CpuSeconds(pid);
    if (now == last) break;
    last = now;
  }
  const double cpu0 = CpuSeconds(pid);
  const auto t0 = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(10));
  const double cpu1 = CpuSeconds(pid);
  const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
  const double peak = PeakMegabytes(pid);
  Stop(pid);
  std::printf("%-44s CPU %5.2f %% of a core, peak memory %6.1f MB\n", what, 100.0 * (cpu1 - cpu0) / wall, peak);
}

// The game packed into `dir`/packed-NAME.  A packed game asks nothing at
// start-up, so a window run measures the game and not a box waiting for
// its answer.
std::string Packed(const std::string& game, const std::string& dir, const std::string& name) {
  const std::string packed = dir + "/packed-" + name;
  const pid_t pid = Start({KB_PACK_EXECUTABLE, game, packed}, {}, dir + "/pack.log");
  int status = 0;
  waitpid(pid, &status, 0);
  return packed;
}

// A headless run; its wall time in ms and processor time in s.
void Headless(const std::string& game, const std::string& script, const std::string& dir, double& wallMs,
              double& cpu) {
  WriteFile(dir + "/script", script);
  const auto t0 = Clock::now();
  const pid_t pid =
      Start({KB_GAME_EXECUTABLE, "--headless", "--script", dir + "/script", game}, {}, dir + "/headless.log");
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  wallMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A game of the demo's pictures: three layers, then `body`.
std::string LayerGame(const std::string& dir, const std::string& name, const std::string& bodyUtf8) {
  const std::string game = dir + "/" + name;
  fs::create_directories(game);
  for (const char* f : {"sora.jpg", "hito.bmp", "kusa.bmp"})
    fs::copy_file(std::string(KB_SOURCE_DIR) + "/games/demo/" + f, game + "/" + f);
  WriteFile(game + "/mero.ini", kb::Utf8ToCp932("＃ウインドウ\n＃注意オフ\n"));
  WriteFile(game + "/start.txt",
            kb::Utf8ToCp932("＃絵\nsora.jpg\n＃人物\nhito.bmp\n＃前景　位置\nkusa.bmp\n0\n400\n" + bodyUtf8));
  return game;
}

}  // namespace

int main() {
  char templ[] = "/tmp/kbidle-XXXXXX";
  const char* made = mkdtemp(templ);
  if (!made) return 1;
  const std::string dir = made;
  const std::string demo = std::string(KB_SOURCE_DIR) + "/games/demo";

  // Best of 5: the machine is shared.  The processor time says what the
  // run itself costs when the wall time waits for other programs.
  auto whole = [&](const char* what, const std::string& game) {
    double bestWall = 1e30, bestCpu = 1e30;
    for (int i = 0; i < 5; ++i) {
      double wall = 0, cpu = 0;
      Headless(game, "wait\n", dir, wall, cpu);
      bestWall = std::min(bestWall, wall);
      bestCpu = std::min(bestCpu, cpu);
    }
    std::printf("%-44s %6.1f ms of wall time, %5.1f ms of CPU\n", what, bestWall, 1000 * bestCpu);
  };
  whole("headless demo: whole run to first click wait", demo);
  whole("headless: whole run to 3 layers' first frame", LayerGame(dir, "first", "＃クリック待ち\n"));
  const std::string threeLayers = LayerGame(dir, "timed", "＃時間待ち\n3000\n＃クリック待ち\n");
  double startCpu = 1e30, waitCpu = 1e30, wall = 0;
  for (int i = 0; i < 3; ++i) {
    double c = 0;
    Headless(threeLayers, "wait\n", dir, wall, c);
    startCpu = std::min(startCpu, c);
    Headless(threeLayers, "wait\nadvance 3000\nwait\n", dir, wall, c);
    waitCpu = std::min(waitCpu, c);
  }
  std::printf("%-44s %6.3f s of CPU (%.3f s with start-up)\n", "headless 3-second timed wait, three layers",
              waitCpu - startCpu, waitCpu);

  // Pointer moves over a text choice of twelve answers with the
  // pseudo-cursor on, one waiting pass after each: a move marks the
  // cursor's old and new cells and the old and new highlight bar.  The
  // baseline presses Space with every move as well, which marks the whole
  // screen (a choice does not read it), as every move over a choice did
  // before its marks were narrowed.
  std::string answers, labels;
  for (int i = 1; i <= 12; ++i) {
    answers += "答え" + std::to_string(i) + "\n";
    labels += "＃" + std::to_string(i) + "\n";
  }
  const std::string pointer =
      LayerGame(dir, "pointer", "＃疑似カーソル\nkusa.bmp\n\n＃選択\n" + answers + "\n" + labels + "＃＃＃＃\n");
  constexpr int kMoves = 2000;
  auto moves = [&](bool withSpace) {
    std::string script = "wait\n";
    for (int i = 0; i < kMoves; ++i) {
      script += "move " + std::to_string(110 + (i % 2) * 200) + " " + std::to_string(205 + (i % 6) * 20) + "\n";
      if (withSpace) script += "key SPACE\n";
      script += "advance 1\n";
    }
    return script;
  };
  double pointerStart = 1e30, partialCpu = 1e30, wholeCpu = 1e30;
  for (int i = 0; i < 3; ++i) {
    double c = 0;
    Headless(pointer, "wait\n", dir, wall, c);
    pointerStart = std::min(pointerStart, c);
    Headless(pointer, moves(false), dir, wall, c);
    partialCpu = std::min(partialCpu, c);
    Headless(pointer, moves(true), dir, wall, c);
    wholeCpu = std::min(wholeCpu, c);
  }
  const double partialMove = 1000 * (partialCpu - pointerStart) / kMoves;
  const double wholeMove = 1000 * (wholeCpu - pointerStart) / kMoves;
  std::printf("%-44s %6.3f ms of CPU a move (%.3f ms marking the whole screen: %.2fx)\n",
              "headless pointer moves over a text choice", partialMove, wholeMove,
              partialMove > 0 ? wholeMove / partialMove : 0.0);

  if (std::system("command -v Xvfb >/dev/null") != 0) {
    std::printf("Xvfb is missing: no window figures (scripts/deps.sh installs it)\n");
    return 0;
  }
  XServer x = StartX(dir);
  if (x.display.empty()) {
    std::printf("Xvfb did not start: no window figures\n");
    Stop(x.pid);
    return 0;
  }
  const std::string swapping =
      LayerGame(dir, "swapping",
                "＃ラベル\n回る\n＃人物オフ\n＃時間待ち\n40\n＃人物\nhito.bmp\n＃時間待ち\n40\n＃ＧＯ\n回る\n");
  // The renderer SDL picks for a window, and GL's (under Xvfb the
  // processor's own GL, which brings a compiler with it).
  const std::vector<std::string> gl{"SDL_RENDER_DRIVER=opengl"};
  // A figure animation of two frames (the empty third line says so): the
  // picture changes at every tick, 25 times a second.
  const std::string blinking =
      LayerGame(dir, "blinking", "＃人物アニメ準備\nhito.bmp\nkusa.bmp\n\n＃人物アニメオン\n＃クリック待ち\n");
  const std::string packedDemo = Packed(demo, dir, "demo"), packedSwapping = Packed(swapping, dir, "swapping");
  Window("window, demo at its first click wait", x.display, packedDemo, dir + "/window.log", {});
  Window("window, a figure animation (a frame a tick)", x.display, Packed(blinking, dir, "blinking"),
         dir + "/blink.log", {});
  Window("window, a figure swapped every 40 ms", x.display, packedSwapping, dir + "/swap.log", {});
  // --dev: the author's loop watches the game's folder for saved scenarios.
  Window("window, demo's click wait with --dev (author's loop)", x.display, packedDemo, dir + "/dev.log", {},
         "--dev");
  Window("window with GL, demo at its first click wait", x.display, packedDemo, dir + "/window.log", gl);
  Window("window with GL, a figure swapped every 40 ms", x.display, packedSwapping, dir + "/swap.log", gl);
  Stop(x.pid);
  // Without the core fonts the desktop has no dialog: the plain demo's
  // start-up box is the program's own, in the game window, and waits.
  XServer bare = StartX(dir, {"-fp", "built-ins"});
  if (!bare.display.empty())
    Window("window, the program's own box waiting", bare.display, demo, dir + "/box.log", {});
  Stop(bare.pid);
  fs::remove_all(dir);
  return 0;
}
