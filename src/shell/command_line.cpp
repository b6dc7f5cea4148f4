/*
 * Turns the program's arguments into RunOptions and supplies the usage text. ParseCommandLine
 * first joins all arguments to test for the sweeper switch and returns at once when it is found.
 * Otherwise it reads options and at most one game folder in one left-to-right pass. The start
 * target, the choice list and --audio's need for --headless are checked after the pass, so their
 * place on the line does not matter. The first problem returns false with its message in error.
 */
#include <cstdlib>
#include <cstring>
#include <vector>

#include "shell/run_options.h"
#include "shell/start_at.h"

namespace kb {
namespace {

// Only text is folded to lower case, and only ASCII A to Z, so prefix must be written in lower
// case: text "/SWEEP 12" matches "/sweep ".
bool StartsWithIgnoringCase(const std::string& text, const char* prefix) {
  std::size_t n = std::strlen(prefix);
  if (text.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    char a = text[i], b = prefix[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a + 32);
    if (a != b) return false;
  }
  return true;
}

}  // namespace

// Returns a pointer to a string literal, which lives for the whole run and needs no freeing.
const char* UsageText() {
  return "usage:\n"
         "  kataribedori [GAME_DIR]\n"
         "      runs the game in GAME_DIR in a window (a start scenario, GAME_DIR/start.txt\n"
         "      or start.st1, stands for its folder); without GAME_DIR the game in the\n"
         "      program's own folder, and with no game there a window that lists the\n"
         "      games played before and opens a game folder dropped on it\n"
         "  kataribedori --headless [--script FILE] [--trace FILE] [--shots DIR] [--audio FILE] GAME_DIR\n"
         "      runs it without a window on a virtual clock, driven by an input script;\n"
         "      --audio writes the mixed sound as a WAV file (44100 Hz, 16-bit, stereo)\n"
         "  kataribedori --version\n"
         "      prints the version\n"
         "  --settings FILE\n"
         "      the player's settings (default: $XDG_CONFIG_HOME/kataribedori/settings.ini;\n"
         "      a headless run without it keeps the defaults and writes none of the player's files)\n"
         "\n"
         "player's keys:\n"
         "  left click, Enter  go on; pick the answer of a choice\n"
         "  Space              go on at a click wait (unless the game turns skipping off)\n"
         "  arrow keys         move between the answers of a choice\n"
         "  right click        the game's own menu, when it has one, while it waits for a click\n"
         "  Ctrl               hide or show the text window\n"
         "  Esc                end the game (so does closing the window)\n"
         "  and the player's own keys, which never reach the game (nor take a key the typing\n"
         "  game or the text input box reads):\n"
         "  wheel up, Page Up  text history (wheel, arrows, Page Up/Down scroll; click, Esc return)\n"
         "  Tab                skip (read text only, or all text, as the settings say)\n"
         "  A                  auto-advance on or off\n"
         "  V                  self-voicing on or off (through speech-dispatcher)\n"
         "  F1                 player menu: history, skip, auto, volumes, full screen, scaling ...\n"
         "  Shift+F1           in a game being written (start.txt): the hidden picture-choice map\n"
         "  Alt+Enter          switch between the window and full screen\n"
         "  F12                save the screen as a PNG file in $XDG_PICTURES_DIR/kataribedori/\n"
         "  gamepad            A Enter, B right button, d-pad arrows, Start player menu,\n"
         "                     left shoulder text history, right shoulder skip\n"
         "\n"
         "docs (docs/ of the source tree; share/doc/kataribedori/ when installed):\n"
         "  tutorial.md, tutorial.ja.md   writing a first game, step by step\n"
         "  language.md        the scenario language: every command and mero.ini key\n"
         "  headless.md        headless runs, input scripts and the trace\n"
         "  files.md           what a game may read and write\n"
         "\n"
         "for authors:\n"
         "  --start-at FILE:LINE|LABEL  play from the start with every wait, effect and click\n"
         "      answered at once until that line (or that label's line) is about to run\n"
         "  --choices 2,1,...   the answers of the choices on the way (else each takes its first)\n"
         "  --dev               the author's tools in a packed game too, and no plain-mode notice;\n"
         "      in plain mode a scenario saved while the game runs is read again, F5 starts over,\n"
         "      F3 shows the developer overlay\n"
         "  --trace-lines       a \"line\" trace event (scenario, line) for every line run\n"
         "\n"
         "input script, one command a line ('#' starts a comment):\n"
         "  wait               run until no line can run (a wait or the error page)\n"
         "  advance MS         move the virtual clock MS milliseconds\n"
         "  click X Y          left click at game-screen pixel (X, Y)\n"
         "  rclick X Y         right click\n"
         "  move X Y           move the pointer\n"
         "  key NAME           ENTER SPACE ESC UP DOWN CTRL SHIFT TAB PAGEUP PAGEDOWN F1..F12,\n"
         "                     a letter or digit; SHIFT+NAME holds Shift\n"
         "  wheel up|down      turn the mouse wheel one notch\n"
         "  pad BUTTON         gamepad A B UP DOWN LEFT RIGHT START LB RB\n"
         "  text UTF8          type into the text-input box, then Enter\n"
         "  answer ok|yes|no|cancel   answer for the next message box\n"
         "  shot NAME.png      write the last presented frame into the shots folder\n"
         "  copy FROM TO       write game file TO with FROM's bytes, as an editor saves a file\n"
         "  quit               close the window\n"
         "  drop PATH          drop a file or folder on the window\n"
         "\n"
         "trace: JSON Lines with \"t\" (virtual ms) and \"ev\": messagebox, error, present, beep,\n"
         "file, sweeper, reload, restart, overlay, line, startat, exit ...\n"
         "\n"
         "exit codes: 0 normal end, 1 a window's display could not be opened or went away,\n"
         "2 bad script or command line, 3 a runaway scenario (1,000,000 lines without a wait),\n"
         "4 a frame changed without a mark under --compose-check\n"
         "\n"
         "test options: --start-tick N, --desktop-depth N, --pixel-format 555, --read-only-game,\n"
         "  --compose-check, --wave-outputs N\n";
}

bool ParseCommandLine(int argc, char** argv, RunOptions& o, std::string& error) {
  // argv[0], the program's own path, is left out.
  std::vector<std::string> args(argv + 1, argv + argc);
  // The sweeper switch: the command line begins with "/sweep " (any case),
  // and the number after it is the game's process.  A following folder is
  // the game folder to clean.
  std::string joined;
  // Joining with single blanks lets the switch be found whether it arrives as one argument or as
  // several.
  for (std::size_t i = 0; i < args.size(); ++i) joined += (i ? " " : "") + args[i];
  if (StartsWithIgnoringCase(joined, "/sweep ")) {
    o.sweep = true;
    // Seven characters skip "/sweep ", and atoi stops at the next blank: "/sweep 4242 games/a"
    // gives process 4242 and game folder "games/a", the third argument.
    o.sweepProcessId = std::atoi(joined.c_str() + 7);
    if (args.size() >= 3) o.gameFolder = args[2];
    return true;
  }
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument whatever it looks like and moves i past it, so "--script --dev"
    // reads "--dev" as the script path; a value option at the very end fails with "needs a value".
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h")
      o.help = true;
    else if (a == "--version")
      o.version = true;
    else if (a == "--headless")
      o.headless = true;
    else if (a == "--dev")
      o.dev = true;
    else if (a == "--trace-lines")
      o.traceLines = true;
    else if (a == "--script") {
      if (!value(o.scriptPath)) return false;
    } else if (a == "--trace") {
      if (!value(o.tracePath)) return false;
    } else if (a == "--shots") {
      if (!value(o.shotsDir)) return false;
    } else if (a == "--audio") {
      if (!value(o.audioPath)) return false;
    } else if (a == "--start-at" || a == "--choices") {
      // An empty value is refused because an empty string is how the checks after the loop tell
      // that the option was not given.
      if (!value(a == "--start-at" ? o.startAt : o.choices)) return false;
      if (args[i].empty()) {
        error = a + " needs a value";
        return false;
      }
    } else if (a == "--settings") {
      if (!value(o.settingsPath)) return false;
    } else if (a == "--start-tick") {
      if (!value(v)) return false;
      // Base 0 lets strtoul read 0x hex and leading-0 octal as well as decimal; text that is not a
      // number gives 0.
      o.startTick = static_cast<std::uint32_t>(std::strtoul(v.c_str(), nullptr, 0));
    } else if (a == "--desktop-depth") {
      if (!value(v)) return false;
      // atoi gives 0 for text that is not a number, and no range is checked here; the same holds
      // for --wave-outputs.
      o.desktopDepth = std::atoi(v.c_str());
    } else if (a == "--wave-outputs") {
      if (!value(v)) return false;
      o.waveOutputs = std::atoi(v.c_str());
    } else if (a == "--pixel-format") {
      if (!value(v)) return false;
      // 565 is accepted too and clears the flag.
      if (v != "555" && v != "565") {
        error = "--pixel-format takes 555 or 565";
        return false;
      }
      o.pixelFormat555 = v == "555";
    } else if (a == "--read-only-game") {
      o.readOnlyGame = true;
    } else if (a == "--compose-check") {
      o.composeCheck = true;
    } else if (StartsWithIgnoringCase(a, "/sweep")) {
      // The switch without its blank and number is not the sweeper: the
      // game starts as if it were not there.
    } else if (!a.empty() && a[0] == '-') {
      error = "unknown option " + a;
      return false;
    } else if (o.gameFolder.empty())
      o.gameFolder = a;
    else {
      error = "more than one game folder given";
      return false;
    }
  }
  StartTarget target;
  std::vector<int> answers;
  // Both values are parsed here to check their form, so a malformed --start-at or --choices makes
  // ParseCommandLine fail with the parser's own message.
  if ((!o.startAt.empty() && !ParseStartTarget(o.startAt, target, error)) ||
      (!o.choices.empty() && !ParseChoiceList(o.choices, answers, error)))
    return false;
  // Checked after the loop, so --audio may come before --headless.
  if (!o.audioPath.empty() && !o.headless) {
    error = "--audio is for headless runs";
    return false;
  }
  return true;
}

}  // namespace kb
