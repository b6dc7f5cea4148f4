// Random scenario bytes loaded and run: the first 16 bytes of an input are
// the player's events (a kind and a place each), the rest the scenario.
// This target is about the interpreter (the lines, their arguments and
// expressions, the control flow), not the picture: the screen is never
// composed, and the error page is not drawn (its flags change as ever).
// The composition has a target of its own (fuzz_compose).
//
// The game folder, the display and its surfaces are made once a run; each
// input starts from a fresh play state and cleared surfaces in the same
// empty folder and runs for a bounded number of lines and waiting passes,
// the virtual clock moving on while the game waits.  What an input set up
// is released when it ends, so that the leak check sees only what the
// interpreter kept.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz_folder.h"
#include "core/error_reporter.h"
#include "core/scenario_store.h"
#include "core/wait_state.h"
#include "display/compose.h"
#include "display/surface_set.h"
#include "platform/files.h"
#include "platform/headless_platform.h"
#include "platform/platform.h"
#include "shell/frame_step.h"
#include "shell/shell_state.h"
#include "shell/startup.h"
#include "shell/window_proc.h"

namespace {

constexpr std::size_t kEventBytes = 16;
// Lines run freely up to a bound; each waiting pass is followed by one of
// the input's events and a step of the clock long enough to end most
// timed waits and effects.
constexpr int kLineSteps = 200;
constexpr int kWaitingPasses = 12;
constexpr std::uint32_t kWaitingStepMs = 250;

kb::HeadlessPlatform* headless = nullptr;

kb::InputEvent EventFrom(std::uint8_t kind, std::uint8_t place) {
  kb::InputEvent e;
  const int x = (place & 0x0F) * 40 + 5, y = (place >> 4) * 30 + 5;
  switch (kind % 6) {
    case 0: e.type = kb::EventType::LeftButtonDown; break;
    case 1: e.type = kb::EventType::RightButtonDown; break;
    case 2: e.type = kb::EventType::MouseMove; break;
    case 3: e.type = kb::EventType::KeyDown; e.key = place % 4 == 0 ? 13 : 32 + place % 96; break;
    case 4: e.type = kb::EventType::TextInput; e.text = "name"; break;
    default: e.type = kb::EventType::KeyDown; e.key = 17; break;  // Ctrl
  }
  e.x = x;
  e.y = y;
  return e;
}

// The scenario: the bytes, with a line end after any 90 bytes without one.
// The loader refuses a whole scenario with a line longer than a line may
// be (and ends the game), so most random inputs would test that refusal
// only; lines made to fit reach the interpreter.
std::string ScenarioOf(const std::uint8_t* bytes, std::size_t size) {
  constexpr std::size_t kLongestLine = 90;
  std::string out;
  out.reserve(size + size / kLongestLine + 1);
  std::size_t run = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const char c = static_cast<char>(bytes[i]);
    if (c == '\n' || c == '\r') {
      run = 0;
    } else if (++run > kLongestLine) {
      out += '\n';
      run = 1;
    }
    out += c;
  }
  return out;
}

// The display as start-up makes it: made again when an input ended the
// game (which released it), else cleared, so that no input sees what the
// one before it drew (a picture choice reads the colours it finds).  The
// figure layer is not cleared: PrepareSurfaces paints all of it white.
void MakeDisplay() {
  if (!kb::surfaceSet.created) {
    kb::StartDisplay();
    kb::CreateSurfaces();
    return;
  }
  for (kb::Surface* s : {&kb::surfaceSet.back, &kb::surfaceSet.primary}) std::memset(s->pixels.data(), 0, s->pixels.size());
  for (kb::Surface& s : kb::surfaceSet.surfaces)
    if (&s != &kb::SurfaceOf(kb::SurfaceId::figure)) std::memset(s.pixels.data(), 0, s.pixels.size());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A scenario may open media; the folder holds none, but a short deadline
  // keeps any open quick.
  setenv("KB_MEDIA_DEADLINE_MS", "20", 0);
  auto platform = std::make_unique<kb::HeadlessPlatform>(0, 16);
  headless = platform.get();
  kb::SetPlatform(std::move(platform));
  kb::ResetAllState();
  kb::SetGameFolder(kbfuzz::RunFolder("scenario"));
  MakeDisplay();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kEventBytes) return 0;
  kb::ResetPlayState();
  kb::shellState = kb::ShellState{};
  kb::pointerState = kb::PointerState{};
  kb::screenMarks = kb::ScreenMarks{};
  kb::screenMarks.composeOff = true;
  kb::errorReporter.pageOff = 1;
  MakeDisplay();
  kb::PrepareSurfaces();

  kb::LoadScenarioBytes(ScenarioOf(data + kEventBytes, size - kEventBytes), "start.txt");
  kb::programCounter = 0;
  std::size_t nextEvent = 0;
  int lines = 0, waits = 0;
  while (!kb::shellState.quitPosted && lines < kLineSteps && waits < kWaitingPasses) {
    if (kb::waitState.LineCanRun()) {
      ++lines;
    } else {
      ++waits;
      headless->AdvanceClock(kWaitingStepMs);
      if (nextEvent + 1 < kEventBytes) {
        kb::HandleEvent(EventFrom(data[nextEvent], data[nextEvent + 1]));
        nextEvent += 2;
      } else {
        kb::HandleEvent(EventFrom(0, 0));  // a click, which ends most waits
      }
      // The waiting pass moves the effects and the waits on, without
      // composing the screen.
      kb::TakeScreenChanged();
    }
    if (!kb::shellState.quitPosted) kb::FrameStep();
  }
  kb::ResetPlayState();
  return 0;
}
