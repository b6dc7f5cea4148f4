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
// What the guess of the container may look at: every container the game
// plays says what it is in its first kilobytes.  The guess runs every
// demuxer's test over the bytes read so far, doubling them each round
// without a look at the deadline, so over a file of zeros its last rounds
// cost most: at FFmpeg's 1 MiB the open of such a file overran a short
// deadline by more than the deadline itself.
inline constexpr int kFormatProbeBytes = 256 << 10;
inline constexpr std::int64_t kAnalyzeMicroseconds = 5'000'000;

// A second for the open, half of it for each later read, in microseconds
// of the thread's time.  The fuzzing targets, which feed gigabytes of
// zeros by the thousand, set KB_MEDIA_DEADLINE_MS (milliseconds, a
// fraction allowed) before the first open to spend less on each.
inline std::int64_t OpenDeadlineUs() {
  static const std::int64_t us = [] {
    const char* given = std::getenv("KB_MEDIA_DEADLINE_MS");
    const double ms = given ? std::strtod(given, nullptr) : 0.0;
    return ms > 0.0 && ms < 1e9 ? static_cast<std::int64_t>(ms * 1000.0) : std::int64_t{1'000'000};
  }();
  return us;
}
inline std::int64_t PacketDeadlineUs() { return OpenDeadlineUs() / 2; }

class ReadDeadline {
 public:
  void Start(std::int64_t withinUs) {
    withinUs_ = withinUs;
    startWallNs_ = WallNs();
    until_ = ThreadUs() + withinUs;
    watchQuit_ = false;
    quitCheckedNs_ = startWallNs_ - 1'000'000;  // the first question is asked at once
  }
  // The deadline of an open, which the game's thread waits on: it passes
  // at once when the player asks to end the game (Esc, the close box, a
  // signal), so the game ends without waiting for the open to give up.
  void StartOpen(std::int64_t withinUs) {
    Start(withinUs);
    watchQuit_ = true;
  }
  void Clear() {
    until_ = kNever;
    watchQuit_ = false;
  }
  // Ends the work at once, as if its time were up: for a reader that sees
  // the work is going nowhere.  Until the next Start or Clear.
  void GiveUp() {
    if (until_ != kNever) until_ = kGaveUp;
  }
  // The demuxer asks this before every read and in its loops, thousands of
  // times an open, so the costly questions are asked only when they can
  // say yes.  The processor time of a thread never runs ahead of the wall
  // clock, which the system answers without a call into the kernel: until
  // the wall clock has passed the deadline's length, the thread's time
  // cannot have.  The player's request to end is looked for once a
  // millisecond.
  bool Passed() const {
    if (until_ == kNever) return false;
    if (until_ == kGaveUp) return true;
    const std::int64_t now = WallNs();
    if (now - startWallNs_ >= (withinUs_ - 1000) * 1000 && ThreadUs() > until_) return true;
    if (!watchQuit_ || now - quitCheckedNs_ < 1'000'000) return false;
    quitCheckedNs_ = now;
    return QuitPendingNow();
  }
  // FFmpeg's interrupt callback: 1 stops the blocking work.
  static int Interrupt(void* deadline) {
    return static_cast<const ReadDeadline*>(deadline)->Passed() ? 1 : 0;
  }

 private:
  static constexpr std::int64_t kNever = INT64_MAX;
  static constexpr std::int64_t kGaveUp = INT64_MIN;
  static std::int64_t ThreadUs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
  }
  static std::int64_t WallNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
  }
  std::int64_t until_ = kNever;  // in microseconds of the thread's time
  std::int64_t withinUs_ = 0;
  std::int64_t startWallNs_ = 0;
  mutable std::int64_t quitCheckedNs_ = 0;
  bool watchQuit_ = false;
};

}  // namespace kb
