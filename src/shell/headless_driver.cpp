/*
 * Runs the input script of a headless run: it turns the script's text into commands, queues the
 * leading answers before start-up, feeds events to the window that opens games, and then drives
 * the started game by pushing events into the headless platform and stepping frames on its virtual
 * clock. All of this shares the file-scope script state: the command list, the index of the next
 * command, and a count of frame steps run without a wait. PrepareHeadlessScript must come first,
 * because it resets that state. TakeScriptEvent and RunHeadlessScript then move the same index
 * forward, so the game takes up the script where the opener window stopped.
 */
#include "shell/headless_driver.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "core/wait_state.h"
#include "display/surface_set.h"
#include "media/movie.h"
#include "platform/cp932.h"
#include "platform/files.h"
#include "platform/headless_platform.h"
#include "platform/image_file.h"
#include "platform/platform.h"
#include "shell/author_loop.h"
#include "shell/frame_step.h"
#include "shell/main_loop.h"
#include "shell/player_hooks.h"
#include "shell/shell_state.h"
#include "shell/shutdown.h"
#include "shell/window_proc.h"

namespace kb {
namespace {

// Frame steps in a row with no wait between them; reaching this sets runaway, and
// RunHeadlessScript then ends the game with kRunawayExitCode.
constexpr long kRunawayLines = 1000000;

struct HeadlessScript {
  std::vector<ScriptCommand> commands;
  std::size_t next = 0;
  // Counts across RunLines calls and is reset only when lines stop because of a wait, so commands
  // that each run lines without ever waiting still add up to the limit.
  long linesWithoutWait = 0;
  bool runaway = false;
};

// Shared by every function here; PrepareHeadlessScript replaces it with a fresh one.
HeadlessScript script;

// Only meaningful in a headless run: the static_cast does no check of the platform's type.
HeadlessPlatform& Headless() { return static_cast<HeadlessPlatform&>(GetPlatform()); }

// Leaves out untouched on an unknown word; callers that only re-read words the parser has already
// checked start out from Ok.
bool ParseAnswer(const std::string& word, MessageAnswer& out) {
  if (word == "ok")
    out = MessageAnswer::Ok;
  else if (word == "yes")
    out = MessageAnswer::Yes;
  else if (word == "no")
    out = MessageAnswer::No;
  else if (word == "cancel")
    out = MessageAnswer::Cancel;
  else
    return false;
  return true;
}

// Takes the name by value so it can be upper-cased in place, which makes "enter" and "Enter" both
// vk::kReturn; 0 means unknown, and the parser rejects it.
int KeyCode(std::string name) {
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  if (name == "ENTER") return vk::kReturn;
  if (name == "SPACE") return vk::kSpace;
  if (name == "ESC") return vk::kEscape;
  if (name == "UP") return vk::kUp;
  if (name == "DOWN") return vk::kDown;
  if (name == "LEFT") return vk::kLeft;
  if (name == "RIGHT") return vk::kRight;
  if (name == "CTRL") return vk::kControl;
  if (name == "SHIFT") return vk::kShift;
  if (name == "TAB") return vk::kTab;
  if (name == "PAGEUP") return vk::kPageUp;
  if (name == "PAGEDOWN") return vk::kPageDown;
  // "f5" becomes "F5", n=5, giving vk::kF1+4; "F0" and "F13" fail the range and, being longer than
  // one character, end at 0, while a lone "F" is the letter key.
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F' && name.find_first_not_of("0123456789", 1) == std::string::npos) {
    const int n = std::atoi(name.c_str() + 1);
    if (n >= 1 && n <= 12) return vk::kF1 + n - 1;
  }
  // The symbol keys, named as a Japanese keyboard prints them.
  static constexpr struct {
    const char* name;
    int key;
  } kSymbols[] = {
      {"MINUS", vk::kMinus},         {"CARET", vk::kCaret},
      {"YEN", vk::kYen},             {"AT", vk::kAt},
      {"BRACKETLEFT", vk::kBracketLeft}, {"BRACKETRIGHT", vk::kBracketRight},
      {"SEMICOLON", vk::kSemicolon}, {"COLON", vk::kColon},
      {"COMMA", vk::kComma},         {"PERIOD", vk::kPeriod},
      {"SLASH", vk::kSlash},         {"BACKSLASH", vk::kBackslash},
  };
  for (const auto& s : kSymbols)
    if (name == s.name) return s.key;
  // A single letter or digit is its own upper-case ASCII code: "a" gives 'A' (65).
  if (name.size() == 1 && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9')))
    return name[0];
  return 0;
}

// Case-sensitive, unlike KeyCode; 0 is what the parser treats as an unknown button.
int PadButtonCode(const std::string& name) {
  static constexpr struct {
    const char* name;
    PadButton button;
  } kButtons[] = {{"A", PadButton::A},       {"B", PadButton::B},         {"UP", PadButton::Up},
                  {"DOWN", PadButton::Down}, {"LEFT", PadButton::Left},   {"RIGHT", PadButton::Right},
                  {"START", PadButton::Start}, {"LB", PadButton::LeftShoulder}, {"RB", PadButton::RightShoulder}};
  for (const auto& b : kButtons)
    if (name == b.name) return static_cast<int>(b.button);
  return 0;
}

// A playing movie holds the interpreter as a wait does: its frames come
// as the clock moves.
bool LineCanRun() { return waitState.LineCanRun() && !MoviePlaying() && !PlayerHoldsGame(); }

// Stops as soon as a handled event posts quit, so events queued after a close request are left
// unhandled.
void DispatchEvents() {
  InputEvent event;
  while (!shellState.quitPosted && Headless().PollEvent(event)) HandleEvent(event);
}

// Runs frame steps while a line can run.  Events that did not come from
// the script (a SIGTERM turned into a close request) are taken between
// steps, as the main loop takes messages.
void RunLines() {
  while (!shellState.quitPosted && LineCanRun()) {
    DispatchEvents();
    if (shellState.quitPosted) return;
    FrameStep();
    // Each frame step counts here, whether it runs one line or more.
    if (++script.linesWithoutWait >= kRunawayLines) {
      script.runaway = true;
      return;
    }
  }
  // A stop caused by quit or runaway keeps the count; only a real wait clears it.
  if (!LineCanRun()) script.linesWithoutWait = 0;
}

// "wait": run until no line can run, with one waiting pass at this time
// (which may itself end the wait, as a timed wait of 0 or less does).
void RunUntilWaiting() {
  while (!shellState.quitPosted && !script.runaway) {
    RunLines();
    if (shellState.quitPosted || script.runaway) return;
    // This extra step is the waiting pass; when it ends the wait, LineCanRun is true again and the
    // loop runs the freed lines.
    FrameStep();
    if (!LineCanRun()) return;
  }
}

// "advance MS": the virtual clock moves one millisecond at a time, with a
// waiting pass each millisecond and the lines that the pass lets run.
void Advance(int ms) {
  // Lines that can run at the current time go first, before the clock moves.
  RunLines();
  for (int i = 0; i < ms && !shellState.quitPosted && !script.runaway; ++i) {
    DispatchEvents();
    if (shellState.quitPosted) return;
    Headless().AdvanceClock(1);
    // The waiting pass runs only while the game waits, since a running line gets its steps from
    // RunLines; "advance 3" is three 1 ms ticks with up to three such passes.
    if (!LineCanRun()) FrameStep();
    RunLines();
  }
}

// Without --shots the shot is not written: the current folder is the
// game's own, which a test run must leave as it was.
void WriteShot(const RunOptions& options, const std::string& name) {
  if (options.shotsDir.empty()) return;
  // Three bytes a pixel, as the frame is handed to WritePng; it is used when nothing has been
  // drawn yet.
  std::vector<std::uint8_t> black(static_cast<std::size_t>(kScreenWidth) * kScreenHeight * 3, 0);
  const std::vector<std::uint8_t>& frame = Headless().HasFrame() ? Headless().LastFrame() : black;
  // The parser rejects names containing '/', so the file always lands directly in shotsDir.
  const std::string path = options.shotsDir + "/" + name;
  if (!WritePng(path, frame.data(), kScreenWidth, kScreenHeight))
    std::fprintf(stderr, "kataribedori: cannot write %s\n", path.c_str());
}

// Dispatches at once, so each event is handled before the next script command runs.
void Push(EventType type, int key = 0, int x = 0, int y = 0, std::string text = {}) {
  Headless().PushEvent(InputEvent{type, key, x, y, std::move(text)});
  DispatchEvents();
}

}  // namespace

// Turns each line that is not blank or a '#' comment into one command and stops at the first bad
// line, with an error naming its number; commands taken before that line stay in commands.
bool ParseInputScript(const std::string& text, std::vector<ScriptCommand>& commands, std::string& error) {
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // Lines ending in CRLF are read as if they ended in LF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    line = line.substr(start);
    ScriptCommand c;
    c.lineNumber = number;
    std::size_t space = line.find_first_of(" \t");
    c.verb = line.substr(0, space);
    if (space != std::string::npos) {
      std::size_t argStart = line.find_first_not_of(" \t", space);
      c.argument = argStart == std::string::npos ? "" : line.substr(argStart);
    }
    // Trailing blanks are trimmed from every argument except "text", whose blanks are typed as
    // given.
    while (!c.argument.empty() && (c.argument.back() == ' ' || c.argument.back() == '\t') && c.verb != "text")
      c.argument.pop_back();
    auto fail = [&](const std::string& why) {
      error = "script line " + std::to_string(number) + ": " + why + ": " + line;
      return false;
    };
    std::istringstream args(c.argument);
    MessageAnswer answer;
    if (c.verb == "wait" || c.verb == "quit") {
      if (!c.argument.empty()) return fail("takes no argument");
    } else if (c.verb == "advance") {
      // The eof check rejects trailing words, e.g. "advance 10 x"; "advance -1" fails the range.
      if (!(args >> c.a) || c.a < 0 || !args.eof()) return fail("needs a number of milliseconds");
    } else if (c.verb == "click" || c.verb == "rclick" || c.verb == "move") {
      if (!(args >> c.a >> c.b) || !args.eof()) return fail("needs X and Y");
    } else if (c.verb == "key") {
      // "SHIFT+NAME": the key with a Shift key held.
      const bool shift = c.argument.size() > 6 && KeyCode(c.argument.substr(0, 5)) == vk::kShift &&
                         c.argument[5] == '+';
      // "SHIFT+A" gives c.a='A' and c.b=1; the size check needs a name after the '+', so a lone
      // "SHIFT" is the Shift key itself.
      c.a = KeyCode(shift ? c.argument.substr(6) : c.argument);
      c.b = shift ? 1 : 0;
      if (c.a == 0) return fail("unknown key");
    } else if (c.verb == "pad") {
      c.a = PadButtonCode(c.argument);
      if (c.a == 0) return fail("unknown gamepad button");
    } else if (c.verb == "wheel") {
      if (c.argument != "up" && c.argument != "down") return fail("needs up or down");
      // The wheel direction travels as the y of the event that Push builds.
      c.a = c.argument == "up" ? 1 : -1;
    } else if (c.verb == "text") {
    } else if (c.verb == "answer") {
      if (!ParseAnswer(c.argument, answer)) return fail("needs ok, yes, no or cancel");
    } else if (c.verb == "shot") {
      if (c.argument.empty() || c.argument.find('/') != std::string::npos) return fail("needs a file name");
    } else if (c.verb == "drop") {
      if (c.argument.empty()) return fail("needs a path");
    } else if (c.verb == "copy") {
      std::string from, to;
      // Only checks for two whitespace-separated words; the argument is kept as text and split
      // again when the copy runs.
      if (!(args >> from >> to) || !args.eof()) return fail("needs two game files");
    } else {
      return fail("unknown command");
    }
    // Keeps the verb as text; both runners dispatch on it again.
    commands.push_back(c);
  }
  return true;
}

bool PrepareHeadlessScript(const RunOptions& options) {
  // With no script path the command list stays empty, which is not an error.
  script = HeadlessScript{};
  if (!options.scriptPath.empty()) {
    std::ifstream file(options.scriptPath, std::ios::binary);
    if (!file) {
      std::fprintf(stderr, "kataribedori: cannot read the script %s\n", options.scriptPath.c_str());
      return false;
    }
    std::stringstream text;
    text << file.rdbuf();
    std::string error;
    if (!ParseInputScript(text.str(), script.commands, error)) {
      std::fprintf(stderr, "kataribedori: %s\n", error.c_str());
      return false;
    }
  }
  // The answers before the first other command are for start-up's boxes.
  while (script.next < script.commands.size() && script.commands[script.next].verb == "answer") {
    MessageAnswer a = MessageAnswer::Ok;
    // The result is ignored because ParseInputScript has already accepted the word.
    ParseAnswer(script.commands[script.next].argument, a);
    Headless().QueueAnswer(a);
    ++script.next;
  }
  return true;
}

// "copy FROM TO": the game file TO gets the bytes of FROM, written as an
// editor saves a file (a new file renamed into place), so that the game
// sees a scenario saved while it runs.
void CopyAsEditorSaves(const std::string& argument) {
  const std::size_t space = argument.find_first_of(" \t");
  const std::string from = argument.substr(0, space);
  // The parser has checked that two words are present, so both find calls land inside the string;
  // paths go to CP932 for the game file calls.
  const std::string to = argument.substr(argument.find_first_not_of(" \t", space));
  const std::optional<std::string> bytes = ReadGameFile(Utf8ToCp932(from));
  if (!bytes || !WriteGameFile(Utf8ToCp932(to), *bytes))
    std::fprintf(stderr, "kataribedori: copy %s %s failed\n", from.c_str(), to.c_str());
}

int RunHeadlessScript(const RunOptions& options) {
  // Starts at whatever next is after preparation and any events the opener window took.
  for (; script.next < script.commands.size() && !shellState.quitPosted; ++script.next) {
    const ScriptCommand& c = script.commands[script.next];
    // A scenario saved since the last command is read again, as the window's
    // main loop reads it at its next pass.
    AuthorLoopPass();
    if (c.verb == "wait")
      RunUntilWaiting();
    else if (c.verb == "advance")
      Advance(c.a);
    else if (c.verb == "click")
      Push(EventType::LeftButtonDown, 0, c.a, c.b);
    else if (c.verb == "rclick")
      Push(EventType::RightButtonDown, 0, c.a, c.b);
    else if (c.verb == "move")
      Push(EventType::MouseMove, 0, c.a, c.b);
    else if (c.verb == "key") {
      // Built directly because Push has no parameter for the shift flag.
      InputEvent key{EventType::KeyDown, c.a, 0, 0, {}};
      key.shift = c.b != 0;
      Headless().PushEvent(key);
      DispatchEvents();
    } else if (c.verb == "wheel")
      Push(EventType::Wheel, 0, 0, c.a);
    else if (c.verb == "pad")
      Push(EventType::PadButton, c.a);
    else if (c.verb == "text") {
      // Queued without dispatching, so the text is handled first and the Enter that Push adds
      // follows it.
      Headless().PushEvent(InputEvent{EventType::TextInput, 0, 0, 0, c.argument});
      Push(EventType::KeyDown, vk::kReturn);
    } else if (c.verb == "answer") {
      MessageAnswer a = MessageAnswer::Ok;
      ParseAnswer(c.argument, a);
      // An answer in mid-script waits in the queue for the next message box.
      Headless().QueueAnswer(a);
    } else if (c.verb == "shot")
      WriteShot(options, c.argument);
    else if (c.verb == "quit")
      Push(EventType::CloseRequest);
    else if (c.verb == "drop")
      Push(EventType::Drop, 0, 0, 0, c.argument);
    else if (c.verb == "copy")
      CopyAsEditorSaves(c.argument);
    // Checked after each command; EndGame shuts the game down before the runaway exit code is
    // returned.
    if (script.runaway) {
      std::fprintf(stderr, "kataribedori: %ld lines ran without a wait (script line %d)\n", kRunawayLines,
                   c.lineNumber);
      EndGame();
      return kRunawayExitCode;
    }
  }
  // The end of the script closes the window.
  if (!shellState.quitPosted) Push(EventType::CloseRequest);
  // EndGame sets this to 0; otherwise it is whatever value the handler that posted quit left.
  return shellState.quitValue;
}

bool TakeScriptEvent(const RunOptions& options, InputEvent& event) {
  // "wheel", "pad", "copy" and "text" fall through to the continue at the end and are skipped
  // here.
  for (; script.next < script.commands.size(); ++script.next) {
    const ScriptCommand& c = script.commands[script.next];
    event = InputEvent{};
    if (c.verb == "advance") {
      // The clock jumps by the whole amount at once, with no frame steps, because no game is
      // running yet.
      Headless().AdvanceClock(static_cast<std::uint32_t>(c.a));
      continue;
    }
    if (c.verb == "shot") WriteShot(options, c.argument);
    if (c.verb == "answer") {
      MessageAnswer a = MessageAnswer::Ok;
      ParseAnswer(c.argument, a);
      Headless().QueueAnswer(a);
    }
    if (c.verb == "wait" || c.verb == "shot" || c.verb == "answer") continue;
    if (c.verb == "click" || c.verb == "rclick" || c.verb == "move")
      event = InputEvent{c.verb == "click"    ? EventType::LeftButtonDown
                         : c.verb == "rclick" ? EventType::RightButtonDown
                                              : EventType::MouseMove,
                         0, c.a, c.b, {}};
    else if (c.verb == "key")
      event = InputEvent{EventType::KeyDown, c.a, 0, 0, {}};
    else if (c.verb == "drop")
      event = InputEvent{EventType::Drop, 0, 0, 0, c.argument};
    else if (c.verb == "quit")
      event = InputEvent{EventType::CloseRequest, 0, 0, 0, {}};
    else
      continue;  // "text": there is no input box here
    // The return skips the loop's own increment, so the taken command is passed over here.
    ++script.next;
    return true;
  }
  return false;
}

}  // namespace kb
