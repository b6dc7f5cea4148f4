#include "shell/frame_step.h"

#include <algorithm>

#include "base/sjis_literal.h"
#include "core/call_stack.h"
#include "core/error_reporter.h"
#include "core/scenario_store.h"
#include "core/wait_state.h"
#include "display/animation.h"
#include "display/compose.h"
#include "display/layers.h"
#include "display/small_pictures.h"
#include "display/surface_set.h"
#include "display/transitions.h"
#include "media/movie.h"
#include "media/sound.h"
#include "platform/platform.h"
#include "script/choices.h"
#include "script/waits.h"
#include "shell/author_loop.h"
#include "shell/command_table.h"
#include "shell/player_hooks.h"
#include "shell/window_proc.h"
#include "text/message_window.h"
#include "text/text_output.h"
#include "vars/variables.h"

namespace kb {

namespace {

constexpr int kCounterGuard = 4510;

// The scenario has run off its end: return to the calling scenario, or
// start the start scenario again from its first line.
void EndOfScenario() {
  if (callStack.depth < 0) {
    ReportError("シナリオＮＯがマイナスになりました"_sj, "予期しないエラーです"_sj);
    callStack.depth = 0;
    programCounter = 0;
    return;
  }
  if (callStack.depth == 0) {
    ReportError("シナリオが終了しました。"_sj, "始めから実行します。"_sj);
    programCounter = 0;
    frameState.restarted = 1;
    ClearVariables();
    ResetLayersForRestart();
    ResetMediaForRestart();
    ResetAnimationsForRestart();
    ResetTransitionsForRestart();
    dialogueBox.shown = 0;
    // The store still holds the start scenario: it is not read again.
    return;
  }
  callStack.depth -= 1;
  const auto depth = static_cast<std::size_t>(callStack.depth);
  if (!LoadScenario(callStack.names[depth].view()) && !scenarioStore.refusedText)
    ReportError("前のシナリオが見つかりません"_sj, callStack.names[depth].view());
  if (callStack.rightClickActive && callStack.depth < callStack.rightClickEntryDepth)
    callStack.rightClickActive = 0;
  programCounter = callStack.returnLines[depth] + 1;
}

// Whether the row a line ran changes nothing that the composition draws,
// or marks by itself what it changes: a comment, a label, a jump inside
// the scenario, an assignment (a variable shown marks the variable
// display's box), a timed wait (the click mark it hides is marked by the
// frame step), a choice's number label and its end.  A report of any of
// them puts up the error page, which marks the screen.  A line inside a
// dialogue block, a text page or a declaration block (kBlockLine) is text
// or a name.
bool RowLeavesScreen(int row) {
  switch (row) {
    case kCommentLine:
    case kLabelRow:
    case kGoRow:
    case kAssignmentLine:
    case kTimeWaitRow:
    case kNumberLabelLine:
    case kBlockEndRow:
    case kNothingRow: return true;
    default: return false;
  }
}

void ExecuteOneLine() {
  frameState.balanceChecked = 0;
  if (playerHooks.lineRuns) playerHooks.lineRuns();
  NoteLineRun();
  const bool leavesScreen = RowLeavesScreen(ExecuteLine());
  if (!frameState.holdProgramCounter) ++programCounter;
  if (programCounter >= kCounterGuard) {
    ReportError("シナリオが４５００行を超えました"_sj, "予期しないエラーです"_sj);
    programCounter = 0;
  } else if (programCounter < 0) {
    ReportError("シナリオがマイナスになりました"_sj, "予期しないエラーです"_sj);
    // No line outside the store may be read: start over from line 0.
    programCounter = 0;
  }
  // Any other line may have changed what the screen shows.
  if (!leavesScreen) MarkScreenChanged();
  if (programCounter < scenarioStore.lineCount) return;
  MarkScreenChanged();
  EndOfScenario();
}

void WaitingPass() {
  Platform& platform = GetPlatform();
  const std::uint32_t now = platform.Ticks();
  if (now - frameState.lastAnimationTick > static_cast<std::uint32_t>(frameState.animationInterval)) {
    EffectStep();
    frameState.lastAnimationTick = now;
  }
  RefreshScreen();
  // A signed difference: the tick count may wrap during the wait.
  if (waitState.timeWait &&
      TicksSince(frameState.timeWaitStart, platform.Ticks()) > frameState.timeWaitLength)
    waitState.timeWait = 0;
}

// One step of the game itself.
int GameFrameStep() {
  frameState.wakeRequested = 0;
  if (programCounter == 0) {
    waitState.clickWait = 0;
    if (!frameState.balanceChecked && !frameState.restarted) CheckBlockBalance();
  }
  // While a movie plays, nothing else runs: no line, no media poll, no
  // effect.
  if (MoviePlaying()) {
    MovieFrameStep();
    // The movie's last frame gives way to the game's screen, whatever line
    // runs next.
    if (!MoviePlaying()) MarkScreenChanged();
    return 1;
  }
  // While the player reads the text history or the player menu, the game
  // stands still; its music and sounds go on.
  if (PlayerHoldsGame()) {
    PollMedia();
    return 1;
  }
  ChoiceTimerTick();
  PollMedia();
  frameState.textPageHidden = (dialogueBox.hiddenByPlayer && textPage.inUse) ? 1 : 0;
  UpdateClickMarkVisible();
  PointerTest();
  UpdateCursor();
  if (waitState.halted) return 1;
  if (waitState.NothingAwaited())
    ExecuteOneLine();
  else
    WaitingPass();
  return 1;
}

}  // namespace

int FrameStep() {
  const int result = GameFrameStep();
  if (playerHooks.afterStep) playerHooks.afterStep();
  return result;
}

void EffectStep() {
  RevealTick();  // marks the text it drew
  AnimationStep();
}

bool EffectStepHasWork() {
  const WaitState& w = waitState;
  if (w.charByCharRunning && !w.charByCharPageWait) return true;
  if (EffectsMoving()) return true;
  return w.fadeInRunning || w.fadeOutRunning || w.overlapRunning || w.wipeRunning || w.pictureScrollClickWait ||
         w.figureScrollClickWait || w.foregroundScrollClickWait || w.typingGameRunning;
}

void WakeAt(std::uint32_t tick) {
  const std::uint32_t now = GetPlatform().Ticks();
  if (!frameState.wakeRequested || TicksSince(now, tick) < TicksSince(now, frameState.wakeTick))
    frameState.wakeTick = tick;
  frameState.wakeRequested = 1;
}

namespace {
constexpr std::uint32_t kMediaPollInterval = 100;
}  // namespace

std::uint32_t MsUntilDue() {
  const std::uint32_t now = GetPlatform().Ticks();
  std::int64_t due = -1;
  // A moment as milliseconds from now; one already past is due at once.
  auto until = [&](std::uint32_t tick) {
    const std::int64_t ms = std::max<std::int32_t>(TicksSince(now, tick), 0);
    if (due < 0 || ms < due) due = ms;
  };
  if (frameState.wakeRequested) until(frameState.wakeTick);
  // An ended voice wakes the loop by itself; the poll also runs now and
  // then while it watches a sound, so a repeat is never late by more.
  if (MediaPollHasWork()) until(now + kMediaPollInterval);
  if (choiceTimer.armed && (waitState.choiceActive || waitState.backChoiceActive))
    until(choiceTimer.start + static_cast<std::uint32_t>(choiceTimer.limit) + 1);
  // While the error page holds the game neither effects nor timed waits
  // move.
  if (!waitState.halted) {
    if (EffectStepHasWork())
      until(frameState.lastAnimationTick + static_cast<std::uint32_t>(frameState.animationInterval) + 1);
    if (waitState.timeWait)
      until(frameState.timeWaitStart + static_cast<std::uint32_t>(frameState.timeWaitLength) + 1);
  }
  return due < 0 ? kNothingDue : static_cast<std::uint32_t>(due);
}

}  // namespace kb
