#include "shell/start_at.h"

#include <cstdio>
#include <cstdlib>

#include "base/fixed_text.h"
#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/call_stack.h"
#include "core/packed_mode.h"
#include "core/scenario_store.h"
#include "core/wait_state.h"
#include "display/animation.h"
#include "media/movie.h"
#include "platform/cp932.h"
#include "platform/platform.h"
#include "platform/trace.h"
#include "script/choices.h"
#include "script/waits.h"
#include "shell/frame_step.h"
#include "shell/shell_state.h"
#include "shell/window_proc.h"
#include "text/text_input.h"

namespace kb {
namespace {

// A game path as compared: "/" for "\", ASCII letters in lower case.
std::string Folded(std::string_view cp932) {
  std::string out;
  for (std::size_t at = 0; at < cp932.size(); ++at) {
    auto b = static_cast<unsigned char>(cp932[at]);
    if (IsSjisLeadByte(b) && at + 1 < cp932.size()) {
      out += cp932.substr(at, 2);
      ++at;
      continue;
    }
    if (b == '\\') b = '/';
    if (b >= 'A' && b <= 'Z') b = static_cast<unsigned char>(b + 32);
    out += static_cast<char>(b);
  }
  return out;
}

// The name an author writes for a running scenario: a packed game runs
// "sub.txt.st1" for "sub.txt" and "start.st1" for "start.txt".
std::string AuthorsName(std::string_view running) {
  std::string name(running);
  const std::string_view ext = packedMode.scenarioExt.view();
  if (!packedMode.packed || ext.empty()) return name;
  if (Folded(name) == "start.st1") return "start.txt";
  if (name.size() > ext.size() && Folded(name.substr(name.size() - ext.size())) == Folded(ext))
    name.resize(name.size() - ext.size());
  return name;
}

// The running file is the one asked for: the same name, or one that ends
// in it after a folder ("scenes/quiz.txt" for "quiz.txt").
bool SameFile(std::string_view running, std::string_view wanted) {
  const std::string r = Folded(AuthorsName(running)), w = Folded(wanted);
  return r == w || (r.size() > w.size() && r.compare(r.size() - w.size(), w.size(), w) == 0 &&
                    r[r.size() - w.size() - 1] == '/');
}

bool AtTarget(const StartTarget& target) {
  if (!waitState.LineCanRun() || MoviePlaying()) return false;
  if (!target.label.empty())
    return StartsWith(CurrentLine(), "＃ラベル"_sj) && LineAt(programCounter + 1) == target.label;
  return programCounter == target.line - 1 && SameFile(callStack.CurrentName(), target.file);
}

void Press(int key) {
  InputEvent event;
  event.type = EventType::KeyDown;
  event.key = key;
  HandleEvent(event);
}

// The answer for the next choice: the next of the list, else the first,
// within the choice's answers.
int NextAnswer(const std::vector<int>& answers, std::size_t& used, int count) {
  int n = used < answers.size() ? answers[used] : 1;
  ++used;
  if (n < 1) n = 1;
  if (count > 0 && n > count) n = count;
  return n;
}

// Answers what the game waits for, as a player at once would.  False when
// it cannot be answered here (a typing game).
bool AnswerWait(const std::vector<int>& answers, std::size_t& used) {
  WaitState& w = waitState;
  if (w.textInputOpen) {
    InputEvent enter;
    enter.type = EventType::KeyDown;
    enter.key = vk::kReturn;
    OfferToTextInputBox(enter);
    return true;
  }
  if (w.choiceActive) {
    SetHighlightedAnswer(NextAnswer(answers, used, ChoiceAnswerCount()));
    Press(vk::kReturn);
    return true;
  }
  if (w.backChoiceActive) {
    // A picture choice takes only the mouse; its pick is made as a click
    // on the answer's colour makes it.
    SetHighlightedAnswer(NextAnswer(answers, used, 0));
    w.clickWait = 0;
    w.backChoiceActive = 0;
    HideHoverPicture();
    DisarmChoiceTimer();
    const int p = ChooseAnswer();
    if (p > 0) programCounter = p;
    programCounter += 1;
    return true;
  }
  if (w.clickPositionWait) {
    ClickPositionHandler(0, 0);
    return true;
  }
  if (w.typingGameRunning) return false;
  if (w.fadeInRunning || w.fadeOutRunning || w.overlapRunning || w.wipeRunning || w.charByCharRunning) {
    EffectStep();
    return true;
  }
  if (w.timeWait) {
    w.timeWait = 0;
    return true;
  }
  Press(vk::kReturn);  // a click wait, a page of text, a scroll's click wait
  return true;
}

}  // namespace

bool ParseStartTarget(const std::string& utf8, StartTarget& target, std::string& error) {
  target = StartTarget{};
  if (utf8.empty()) {
    error = "--start-at needs FILE:LINE or a label";
    return false;
  }
  const std::size_t colon = utf8.rfind(':');
  if (colon != std::string::npos && colon > 0 && colon + 1 < utf8.size() &&
      utf8.find_first_not_of("0123456789", colon + 1) == std::string::npos) {
    target.file = Utf8ToCp932(utf8.substr(0, colon));
    target.line = std::atoi(utf8.c_str() + colon + 1);
    if (target.line >= 1) return true;
    error = "--start-at: lines count from 1";
    return false;
  }
  target.label = Utf8ToCp932(utf8);
  return true;
}

bool ParseChoiceList(const std::string& text, std::vector<int>& answers, std::string& error) {
  answers.clear();
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t comma = text.find(',', at);
    const std::string item = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    if (item.empty() || item.size() > 4 || item.find_first_not_of("0123456789") != std::string::npos ||
        std::atoi(item.c_str()) < 1) {
      error = "--choices takes answers counted from 1, separated by commas (2,1,3)";
      return false;
    }
    answers.push_back(std::atoi(item.c_str()));
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return true;
}

bool PlayToStartLine(const StartTarget& target, const std::vector<int>& answers) {
  std::size_t used = 0;
  bool reached = false;
  const char* stopped = "the step bound";
  for (long step = 0; step < kMaxStartSteps; ++step) {
    if (shellState.quitPosted || shellState.gameEnded) {
      stopped = "the game's end";
      break;
    }
    if (AtTarget(target)) {
      reached = true;
      break;
    }
    if (waitState.halted) {
      stopped = "the error page";
      break;
    }
    if (MoviePlaying()) {
      ReleaseMovie();
      continue;
    }
    if (waitState.NothingAwaited()) {
      FrameStep();
      continue;
    }
    if (!AnswerWait(answers, used)) {
      stopped = "a typing game";
      break;
    }
  }
  const std::string file = Cp932ToUtf8(callStack.CurrentName());
  const int line = programCounter + 1;
  Trace("startat", {TraceField("reached", reached ? 1 : 0), TraceField::Utf8("scenario", file),
                    TraceField("line", line)});
  if (!reached) {
    const std::string wanted =
        target.label.empty() ? Cp932ToUtf8(target.file) + ":" + std::to_string(target.line) : Cp932ToUtf8(target.label);
    std::fprintf(stderr, "kataribedori: --start-at %s was not reached (stopped by %s at %s:%d)\n", wanted.c_str(),
                 stopped, file.c_str(), line);
  }
  return reached;
}

void PlayToStartOption(const RunOptions& options) {
  if (options.startAt.empty()) return;
  StartTarget target;
  std::vector<int> answers;
  std::string error;
  // Both were read when the command line was.
  if (!ParseStartTarget(options.startAt, target, error)) return;
  if (!options.choices.empty() && !ParseChoiceList(options.choices, answers, error)) return;
  PlayToStartLine(target, answers);
}

}  // namespace kb
