// Decode-and-present cost of a movie in a real window: the demo's movie
// (640x480 MPEG-1, 25 frames a second, MPEG audio) is played three times by
// the game under Xvfb, and the game's processor time is divided by the
// time it ran.  The baseline, measured in the same run, is the same game
// holding a timed wait for as long: a window that redraws its screen while
// it waits and decodes nothing.
//
//   kb_movie_bench
//
// Needs Xvfb (scripts/packages.txt).  Prints the share of one core each
// run used and their ratio.
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/time.h>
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

extern char** environ;

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// A packed game (no start-up boxes) whose start scenario is `utf8`.
void MakeGame(const std::string& dir, const std::string& utf8) {
  fs::create_directories(dir);
  const std::string convert = "printf '" + utf8 + "' | iconv -f UTF-8 -t CP932 > " + dir + "/plain.txt";
  if (std::system(convert.c_str()) != 0) std::exit(1);
  std::string scenario = ReadFile(dir + "/plain.txt");
  fs::remove(dir + "/plain.txt");
  for (char& c : scenario) c = static_cast<char>(c ^ 0x9D);
  WriteFile(dir + "/start.st1", scenario);
  const std::string ini = "printf '＃ウインドウ\\n＃注意オフ\\n' | iconv -f UTF-8 -t CP932 > " + dir + "/mero.ini";
  if (std::system(ini.c_str()) != 0) std::exit(1);
}

struct Usage {
  double cpuSeconds = 0;
  double wallSeconds = 0;
};

Usage RunGame(const std::string& display, const std::string& game) {
  const std::string env1 = "DISPLAY=" + display, env2 = "SDL_AUDIODRIVER=dummy";
  std::vector<char*> env;
  for (char** e = environ; *e; ++e) env.push_back(*e);
  env.push_back(const_cast<char*>(env1.c_str()));
  env.push_back(const_cast<char*>(env2.c_str()));
  env.push_back(nullptr);
  std::vector<char*> argv = {const_cast<char*>(KB_GAME_EXECUTABLE), const_cast<char*>(game.c_str()), nullptr};
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, KB_GAME_EXECUTABLE, nullptr, nullptr, argv.data(), env.data()) != 0) std::exit(1);
  int status = 0;
  rusage use{};
  wait4(pid, &status, 0, &use);
  Usage u;
  u.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  u.cpuSeconds = double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
                 double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
  return u;
}

}  // namespace

int main() {
  char name[] = "/tmp/kb_movie_benchXXXXXX";
  if (!mkdtemp(name)) return 1;
  const std::string dir = name;
  const std::string cmd = "Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp >" + dir +
                          "/display 2>/dev/null & echo $! >" + dir + "/xpid";
  if (std::system(cmd.c_str()) != 0) return 1;
  std::string display;
  for (int i = 0; i < 100 && display.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::string d = ReadFile(dir + "/display");
    if (!d.empty() && d.back() == '\n') display = ":" + d.substr(0, d.size() - 1);
  }
  if (display.empty()) {
    std::fprintf(stderr, "kb_movie_bench: Xvfb did not start\n");
    return 1;
  }

  const std::string movieGame = dir + "/movie", waitGame = dir + "/wait";
  MakeGame(movieGame, "＃ムービー\\nbars.mpg\\n＃ムービー\\nbars.mpg\\n＃ムービー\\nbars.mpg\\n＃終了\\n");
  fs::copy_file(std::string(KB_SOURCE_DIR) + "/games/demo/movie/bars.mpg", movieGame + "/bars.mpg.sa1");
  MakeGame(waitGame, "＃時間待ち\\n9000\\n＃終了\\n");

  const Usage movie = RunGame(display, movieGame);
  const Usage idle = RunGame(display, waitGame);
  std::system(("kill " + ReadFile(dir + "/xpid") + " 2>/dev/null").c_str());
  fs::remove_all(dir);

  const double moviePart = movie.cpuSeconds / movie.wallSeconds;
  const double idlePart = idle.cpuSeconds / idle.wallSeconds;
  std::printf("movie (3 x 3 s, 640x480 MPEG-1): %.2f s processor in %.2f s = %.1f%% of one core\n",
              movie.cpuSeconds, movie.wallSeconds, 100 * moviePart);
  std::printf("baseline (a 9 s timed wait):      %.2f s processor in %.2f s = %.1f%% of one core\n",
              idle.cpuSeconds, idle.wallSeconds, 100 * idlePart);
  std::printf("ratio movie / baseline: %.2f; target: the movie under 25%% of one core\n",
              idlePart > 0 ? moviePart / idlePart : 0.0);
  return 0;
}
