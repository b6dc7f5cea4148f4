#pragma once
#include <cstdint>

namespace kb {

// One pass of the main loop while no window message is waiting: executes
// one scenario line, or, while something is awaited, advances the effects
// on their timer and recomposes the screen.
int FrameStep();

// --- when the next frame step is due -----------------------------------------
// While the interpreter waits, the window loop sleeps between frame steps
// until an event arrives or something falls due by itself.

inline constexpr std::uint32_t kNothingDue = 0xFFFFFFFFu;

// Milliseconds from now until the next frame step must run: the next
// effect tick while the effect step has work, the end of a timed wait, the
// choice time limit, a moment asked for with WakeAt.  kNothingDue when
// only an event can change anything.
std::uint32_t MsUntilDue();

// Asks for a frame step no later than the tick, for work of its own that
// falls due (the media poll's next look, a movie's next frame).  Each frame
// step forgets the requests before it runs, so code asks again in every
// frame step that leaves its work pending.
void WakeAt(std::uint32_t tick);

// One tick of the effect step, in this order: the one-character reveal,
// then the display's animations, cursors, scrolls and transitions
// (AnimationStep, display/animation.h).  Run by the frame step while the
// interpreter waits, and by the start-at replay.
void EffectStep();

// Whether the effect step has something to advance at its next tick.
// Every part of the game that the effect step moves must count here, or a
// window that waits would sleep through its ticks.
bool EffectStepHasWork();

}  // namespace kb
