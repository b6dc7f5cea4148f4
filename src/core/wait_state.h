#pragma once
// What the interpreter is waiting for, the frame step's bookkeeping and
// where the player's pointer is.  They live for the whole run; the shell
// writes them (the frame step and the window procedure) and puts them back
// to their start values (ResetAllState; tests use it between runs).
#include <cstdint>

namespace kb {

// While any flag is 1 the frame step executes no line.  Each flag belongs to
// the command or event that sets it; see where it is written.
struct WaitState {
  int halted = 0;  // the error page or a media notice is on display
  int clickWait = 0;
  int choiceActive = 0;
  int backChoiceActive = 0;
  int timeWait = 0;
  int fadeInRunning = 0;
  int fadeOutRunning = 0;
  int overlapRunning = 0;
  int textInputOpen = 0;
  int wipeRunning = 0;
  int pictureScrollClickWait = 0;
  int figureScrollClickWait = 0;
  int foregroundScrollClickWait = 0;
  int clickPositionWait = 0;
  int charByCharRunning = 0;
  int charByCharPageWait = 0;
  int typingGameRunning = 0;

  // True when no flag except halted is set: the frame step may run a line
  // unless halted.
  bool NothingAwaited() const {
    return !(clickWait || choiceActive || backChoiceActive || timeWait || fadeInRunning || fadeOutRunning ||
             overlapRunning || textInputOpen || wipeRunning || pictureScrollClickWait ||
             figureScrollClickWait || foregroundScrollClickWait || clickPositionWait || charByCharRunning ||
             charByCharPageWait || typingGameRunning);
  }
  bool LineCanRun() const { return !halted && NothingAwaited(); }
};

struct FrameState {
  int moviePlaying = 0;
  int holdProgramCounter = 0;  // one-character output keeps the counter still
  int balanceChecked = 0;      // the block check has reported while the counter is 0
  int restarted = 0;           // the scenario ran off its end and restarted
  int animationInterval = 40;  // milliseconds between effect steps
  std::uint32_t lastAnimationTick = 0;
  std::uint32_t timeWaitStart = 0;
  int timeWaitLength = 0;
  int textPageHidden = 0;
  int clickMarkVisible = 0;
  // A frame step asked for by WakeAt, forgotten at the start of each one.
  int wakeRequested = 0;
  std::uint32_t wakeTick = 0;
};

// The pointer as the window procedure last saw it; the pseudo-cursor
// follows it.  Reset with the rest of the game state.
struct PointerState {
  int pointerInside = 1;     // set by every event; lowered when the pointer leaves
  int lastX = 0, lastY = 0;  // game-screen pixels of the last mouse move
  int cursorHidden = 0;      // the system cursor is hidden now
};

extern WaitState waitState;
extern FrameState frameState;
extern PointerState pointerState;

}  // namespace kb
