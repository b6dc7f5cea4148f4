/*
 * Sums the mixer's voices into one interleaved stereo 16-bit stream, block by block. Each voice is
 * scaled by its channel volume times the player's volume for its kind, and the sum is clamped. The
 * control calls and the audio side share voices_, framesMixed_ and stopped_ under mutex_. Every
 * mixed stretch passes through Mixed, which advances the frame clock, reports newly ended voices
 * and wakes waiters. Feeder threads are counted separately under feedMutex_ so the driving thread
 * can Settle until none runs.
 */
#include "platform/mixer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/clip_voice.h"

namespace kb {
namespace {

// Frames mixed in one go; the scratch buffers live on the stack.
constexpr std::size_t kBlockFrames = 512;

// Full volume skips the multiply. Otherwise sample 1000 at volume 32768 gives 1000*32768/65535 =
// 500, truncated toward zero; the largest product, 32768*65535, still fits in int32.
std::int32_t Scale(std::int16_t sample, std::uint32_t volume) {
  if (volume == kFullVolume) return sample;
  return static_cast<std::int32_t>(sample) * static_cast<std::int32_t>(volume) / kFullVolume;
}

// Up to kMaxVoices voices are summed, so the total can exceed 16 bits; it saturates instead of
// wrapping.
std::int16_t Clip(std::int32_t sum) {
  return static_cast<std::int16_t>(std::clamp<std::int32_t>(sum, -32768, 32767));
}

// Indexed by the VoiceKind value; atomic so SetKindVolume may run on any thread while Mix reads
// it.
std::atomic<std::uint16_t> kindVolumes[kVoiceKinds] = {kFullVolume, kFullVolume, kFullVolume, kFullVolume};

// A voice's channel volume under its kind's volume.
std::uint32_t Combined(std::uint32_t volume, std::uint32_t kind) {
  if (kind == kFullVolume) return volume;
  // Channel 65535 under kind 32768 gives 32768; 65535*65535 still fits in uint32.
  return volume * kind / kFullVolume;
}

}  // namespace

void SetKindVolume(VoiceKind kind, std::uint16_t volume) {
  kindVolumes[static_cast<int>(kind)].store(volume);
}

std::uint16_t KindVolume(VoiceKind kind) { return kindVolumes[static_cast<int>(kind)].load(); }

bool Mixer::Add(std::shared_ptr<Voice> voice) {
  if (!voice) return false;
  std::unique_lock<std::mutex> lock(mutex_);
  // Finished voices are dropped first, so they do not hold slots against kMaxVoices.
  std::erase_if(voices_, [](const std::shared_ptr<Voice>& v) { return v->Finished(); });
  if (stopped_ || voices_.size() >= kMaxVoices) {
    lock.unlock();
    voice->Detach();
    return false;
  }
  voices_.push_back(std::move(voice));
  return true;
}

void Mixer::Remove(const Voice* voice) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = std::find_if(voices_.begin(), voices_.end(),
                         [voice](const std::shared_ptr<Voice>& v) { return v.get() == voice; });
  if (it == voices_.end()) return;
  // The voice's shared_ptr is kept alive until Detach has run. The mixer's lock is still held, so
  // no Mix is rendering this voice when Remove returns.
  std::shared_ptr<Voice> taken = std::move(*it);
  voices_.erase(it);
  taken->Detach();
}

bool Mixer::Contains(const Voice* voice) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::any_of(voices_.begin(), voices_.end(),
                     [voice](const std::shared_ptr<Voice>& v) { return v.get() == voice; });
}

std::size_t Mixer::VoiceCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::erase_if(voices_, [](const std::shared_ptr<Voice>& v) { return v->Finished(); });
  return voices_.size();
}

bool Mixer::WaitFor(const std::function<bool()>& done, std::uint32_t ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Only this thread advances framesMixed_, so blocking here would never end.
  if (std::this_thread::get_id() == drivingThread_) return done();
  // The wait is measured in mixed frames, not wall time: 100 ms from 0 frames gives a deadline of
  // 4410.
  const std::uint64_t deadline = framesMixed_ + static_cast<std::uint64_t>(ms) * kMixRate / 1000;
  if (done() || stopped_ || framesMixed_ >= deadline) return done();
  const bool feeder = OnFeederThread();
  Waiter waiter{&done, deadline};
  if (feeder) {
    // The feeder counts itself as parked before blocking, so Settle lets the driving thread go on
    // mixing. Listing it in waiters_ lets WakeWaiters unpark it.
    Park();
    waiters_.push_back(&waiter);
  }
  mixed_.wait(lock, [&] { return done() || stopped_ || framesMixed_ >= deadline; });
  if (feeder) {
    std::erase(waiters_, &waiter);
    // Woken by something other than a mix (the output closed): unpark
    // ourselves.
    if (!waiter.woken) Unpark();
  }
  return done();
}

void Mixer::WakeWaiters() {
  for (Waiter* w : waiters_) {
    // woken makes each waiter unpark once, keeping Park and Unpark matched. Unpark runs under
    // mutex_, before Mix notifies, so the count rises before the feeder can run again.
    if (w->woken || !((*w->done)() || stopped_ || framesMixed_ >= w->deadline)) continue;
    w->woken = true;
    Unpark();
  }
}

namespace {
thread_local bool feederThread = false;
// How long a settling driving thread waits for a feeder at most.
constexpr auto kSettleLimit = std::chrono::seconds(10);
}  // namespace

void Mixer::FeederStarted() {
  std::lock_guard<std::mutex> lock(feedMutex_);
  ++runningFeeders_;
}

// The final decrement, with no Unpark to follow.
void Mixer::FeederEnded() { Park(); }

void Mixer::BecomeFeeder() { feederThread = true; }

bool Mixer::OnFeederThread() { return feederThread; }

void Mixer::Park() {
  {
    std::lock_guard<std::mutex> lock(feedMutex_);
    --runningFeeders_;
  }
  feedChanged_.notify_all();
}

void Mixer::Unpark() {
  std::lock_guard<std::mutex> lock(feedMutex_);
  ++runningFeeders_;
}

void Mixer::Settle() {
  std::unique_lock<std::mutex> lock(feedMutex_);
  // Returns after kSettleLimit even while feeders still run.
  feedChanged_.wait_for(lock, kSettleLimit, [this] { return runningFeeders_ <= 0; });
}

// Also true when voices_ is empty.
bool Mixer::Silent() const {
  return std::none_of(voices_.begin(), voices_.end(),
                      [](const std::shared_ptr<Voice>& voice) { return !voice->Finished(); });
}

std::function<void()> Mixer::Mixed(std::size_t frames) {
  std::function<void()> notice;
  framesMixed_ += frames;
  for (const std::shared_ptr<Voice>& voice : voices_) {
    // endNoticed_ reports each voice's end once; several ends in one block still give a single
    // notice.
    if (voice->endNoticed_ || !voice->Finished()) continue;
    voice->endNoticed_ = true;
    notice = voiceEnded_;
  }
  WakeWaiters();
  return notice;
}

void Mixer::Mix(std::int16_t* out, std::size_t frames) {
  std::function<void()> notice;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    std::int32_t sum[kBlockFrames * 2];
    std::int16_t voiceOut[kBlockFrames * 2];
    // Without a voice that sounds the mix is silence (a headless run's
    // clock may move seconds at once with nothing playing).
    const bool silent = Silent();
    // A silent mix zeroes the whole output and skips the block loop, because done starts at
    // frames.
    if (silent) std::memset(out, 0, frames * 2 * sizeof(std::int16_t));
    for (std::size_t done = silent ? frames : 0; done < frames;) {
      const std::size_t n = std::min(frames - done, kBlockFrames);
      std::fill(sum, sum + n * 2, 0);
      for (const std::shared_ptr<Voice>& voice : voices_) {
        if (voice->Finished()) continue;
        // Clamped in case Render reports more than asked. Frames past got add nothing, which
        // leaves that voice silent for the rest of the block.
        const std::size_t got = std::min(voice->Render(voiceOut, n), n);
        const std::uint32_t kind = KindVolume(voice->Kind());
        const std::uint32_t left = Combined(voice->LeftVolume(), kind);
        const std::uint32_t right = Combined(voice->RightVolume(), kind);
        for (std::size_t i = 0; i < got; ++i) {
          sum[i * 2] += Scale(voiceOut[i * 2], left);
          sum[i * 2 + 1] += Scale(voiceOut[i * 2 + 1], right);
        }
      }
      std::int16_t* block = out + done * 2;
      for (std::size_t i = 0; i < n * 2; ++i) block[i] = Clip(sum[i]);
      done += n;
    }
    // The notice is returned here but called only after the lock is released, so it may call back
    // into the mixer.
    notice = Mixed(frames);
  }
  mixed_.notify_all();
  if (notice) notice();
}

bool Mixer::SkipSilence(std::size_t frames) {
  std::function<void()> notice;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A waiting feeder keeps the caller mixing block by block.
    if (!Silent() || !waiters_.empty()) return false;
    notice = Mixed(frames);
  }
  mixed_.notify_all();
  if (notice) notice();
  return true;
}

void Mixer::SetVoiceEndedNotice(std::function<void()> notice) {
  std::lock_guard<std::mutex> lock(mutex_);
  voiceEnded_ = std::move(notice);
}

std::uint64_t Mixer::FramesMixed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return framesMixed_;
}

void Mixer::SetDrivingThread(std::thread::id id) {
  std::lock_guard<std::mutex> lock(mutex_);
  drivingThread_ = id;
}

void Mixer::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
    // Every voice is detached under the lock. With stopped_ set, WakeWaiters then unparks every
    // listed feeder.
    for (const std::shared_ptr<Voice>& voice : voices_) voice->Detach();
    voices_.clear();
    WakeWaiters();
  }
  mixed_.notify_all();
}

bool Mixer::Stopped() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return stopped_;
}

std::shared_ptr<Voice> MakeBeepVoice() {
  // 880 Hz for 120 ms at a quarter of full scale, faded in and out over
  // 5 ms so it does not click.
  constexpr int kFrames = kMixRate * 120 / 1000;
  // 44100*120/1000 gives 5292 frames; the fade is 220 frames.
  constexpr int kFade = kMixRate * 5 / 1000;
  constexpr double kPi = 3.14159265358979323846;
  std::vector<std::uint8_t> pcm(kFrames * 2);
  for (int i = 0; i < kFrames; ++i) {
    // The envelope ramps up over the first 220 frames and down over the last 220; frame 110 gets
    // 0.5.
    const double envelope =
        std::min({1.0, static_cast<double>(i) / kFade, static_cast<double>(kFrames - 1 - i) / kFade});
    const auto s =
        static_cast<std::int16_t>(std::lround(8192.0 * envelope * std::sin(2 * kPi * 880 * i / kMixRate)));
    // Each sample is stored low byte first, matching the 16-bit mono format given below.
    pcm[i * 2] = static_cast<std::uint8_t>(s & 0xFF);
    pcm[i * 2 + 1] = static_cast<std::uint8_t>((s >> 8) & 0xFF);
  }
  return std::make_shared<ClipVoice>(SampleFormat{1, 16, kMixRate}, std::move(pcm), false);
}

}  // namespace kb
