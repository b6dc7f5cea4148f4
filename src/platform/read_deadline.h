#pragma once
// A deadline for the demuxer's work on a game file: the open and its probe,
// and each packet read.  A file that cannot be opened (or read on) in time
// is a file that cannot be played, so a huge or damaged file never holds
// the game's thread for more than a moment.  The time counted is the
// processor time of the thread that does the work, so that a busy machine
// (or a sanitizer build) does not refuse a good file that merely waited.
// An open also gives up as soon as the player asks to end the game.
#include <time.h>

#include <cstdint>
#include <cstdlib>

#include "platform/platform.h"

namespace kb {

// What the probe of an open may read and analyse: far more than any real
// container needs to show its streams.
inline constexpr std::int64_t kProbeBytes = 4 << 20;
inline constexpr std::int64_t kAnalyzeMicroseconds = 5'000'000;

// A second for the open, half of it for each later read.  The fuzzing
// targets, which feed gigabytes of zeros by the thousand, set
// KB_MEDIA_DEADLINE_MS before the first open to spend less on each.
inline std::int64_t OpenDeadlineMs() {
  static const std::int64_t ms = [] {
    const char* given = std::getenv("KB_MEDIA_DEADLINE_MS");
    const long long n = given ? std::atoll(given) : 0;
    return n > 0 ? static_cast<std::int64_t>(n) : std::int64_t{1000};
  }();
  return ms;
}
inline std::int64_t PacketDeadlineMs() { return OpenDeadlineMs() / 2; }

class ReadDeadline {
 public:
  void Start(std::int64_t withinMs) {
    until_ = ThreadMs() + withinMs;
    watchQuit_ = false;
  }
  // The deadline of an open, which the game's thread waits on: it passes
  // at once when the player asks to end the game (Esc, the close box, a
  // signal), so the game ends without waiting for the open to give up.
  void StartOpen(std::int64_t withinMs) {
    Start(withinMs);
    watchQuit_ = true;
  }
  void Clear() {
    until_ = kNever;
    watchQuit_ = false;
  }
  bool Passed() const {
    return until_ != kNever && (ThreadMs() > until_ || (watchQuit_ && QuitPendingNow()));
  }
  // FFmpeg's interrupt callback: 1 stops the blocking work.
  static int Interrupt(void* deadline) {
    return static_cast<const ReadDeadline*>(deadline)->Passed() ? 1 : 0;
  }

 private:
  static constexpr std::int64_t kNever = INT64_MAX;
  static std::int64_t ThreadMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
  }
  std::int64_t until_ = kNever;
  bool watchQuit_ = false;
};

}  // namespace kb
