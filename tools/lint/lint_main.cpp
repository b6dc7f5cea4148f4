// kataribedori-lint GAME_DIR: checks a game's scenarios and lists what it
// finds as "file:line: message", one a line.  Exit code 1 when it finds an
// error, 0 when the game is clean (hazards alone leave it 0), 2 when it
// cannot run.
#include <cstdio>
#include <memory>
#include <string>

#include "lint/scenario_lint.h"
#include "platform/files.h"
#include "platform/headless_platform.h"
#include "platform/platform.h"

// The font library keeps a few blocks of its configuration, read once,
// where a leak checker cannot see them; the checker measures dialogue
// lines with it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--version") {
    std::printf("kataribedori-lint %s\n", KB_VERSION);
    return 0;
  }
  const bool help = argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h");
  if (argc != 2 || help) {
    std::fputs("Usage: kataribedori-lint GAME_DIR\n"
               "Checks every scenario of the game (plain or packed) and prints what the game\n"
               "would stop at, as FILE:LINE: MESSAGE; files found only under another letter\n"
               "case, dialogue lines wider than the dialogue box and text lines that start\n"
               "with a half-width \"#\" are listed as FILE:LINE: warning: MESSAGE.\n"
               "\n"
               "Options:\n"
               "  --help       prints this text\n"
               "  --version    prints the version\n"
               "\n"
               "Exit status:\n"
               "  0  no error found (warnings alone)\n"
               "  1  an error found\n"
               "  2  the checker could not run\n",
               help ? stdout : stderr);
    return help ? 0 : 2;
  }
  const std::string folder = kb::AbsoluteHostPath(argv[1]);
  if (!kb::HostFolderExists(folder)) {
    std::fprintf(stderr, "kataribedori-lint: %s is not a folder\n", argv[1]);
    return 2;
  }
  // The game's own routines check the lines; what they would put on the
  // error page is collected, with no window and no sound.
  kb::SetPlatform(std::make_unique<kb::HeadlessPlatform>(0, 16));
  bool errors = false;
  for (const kb::LintFinding& f : kb::LintGame(folder)) {
    std::printf("%s:%d: %s%s\n", f.file.c_str(), f.line, f.error ? "" : "warning: ", f.text.c_str());
    errors = errors || f.error;
  }
  kb::SetPlatform(nullptr);
  return errors ? 1 : 0;
}
