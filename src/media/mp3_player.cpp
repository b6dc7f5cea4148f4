/*
 * Decodes an MP3 file held in memory on a thread of its own and writes the PCM to an AudioOutput.
 * Open reads the whole file, finds the audio range between its tags and the first frame header.
 * Play sizes the input and PCM buffers from the stream parameters, opens the output and starts
 * DecodingThread. Stop, Pause, Resume and Seek go through Send, which queues a message under
 * queueMutex_ and blocks the caller until the thread has handled it. The thread takes messages
 * between frames and while it waits for output buffers. It reports elapsed seconds and the end
 * through the notify callback, and tells the mixer when it parks and when it ends.
 */
#include "media/mp3_player.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "media/mp3_tags.h"
#include "platform/files.h"
#include "platform/mixer.h"
#include "platform/platform.h"

namespace kb {

Mp3Player mp3Player;

namespace {

// The first frame header is looked for in this many bytes of audio.
constexpr std::size_t kHeaderSearchBytes = 10240;
// After each read the decoding thread gives up the processor this long.
constexpr auto kReadPause = std::chrono::milliseconds(10);

// The mixer the decoding thread feeds (null on a system without sound);
// it is told when the thread works and when it waits.
std::shared_ptr<Mixer> FeederMixer() { return GetPlatform().Audio(); }

}  // namespace

Mp3Player::Mp3Player() { mpeg::InitDecoderTables(); }

// Destroying a joinable std::thread terminates the program, so the thread is joined even when
// Close had no open file to act on.
Mp3Player::~Mp3Player() {
  Close();
  if (thread_.joinable()) thread_.join();
}

int Mp3Player::SetOutput(AudioOutput* output) {
  // The decoding thread uses these, so they change only while it is stopped.
  if (state_.load() != kStopped) return 0;
  output_ = output;
  return 1;
}

int Mp3Player::SetNotify(NotifyCallback callback, void* user) {
  if (state_.load() != kStopped) return 0;
  notify_ = callback;
  notifyUser_ = user;
  return 1;
}

int Mp3Player::Open(std::string_view cp932Path, TrackInfo* info) {
  // A second Open before Close fails.
  if (fileOpen_) return 0;
  std::optional<std::string> bytes = ReadGameFile(cp932Path);
  if (!bytes) return 0;
  file_.assign(bytes->begin(), bytes->end());
  const Mp3FileLayout layout = FindMp3Layout(file_);
  if (info) {
    std::memcpy(info->title, layout.title, sizeof(info->title));
    std::memcpy(info->artist, layout.artist, sizeof(info->artist));
    // These are zeroed first, so a failing open leaves no stale numbers in info.
    info->channels = info->bitrate = info->samplesPerSecond = info->duration = 0;
  }
  dataStart_ = layout.dataStart;
  audioLength_ = layout.audioLength;
  audioEnd_ = dataStart_ + audioLength_;
  // The header is looked for in the first 10240 bytes of audio, or in all
  // of it when there is less: a short jingle plays too.
  const std::size_t searched = std::min(audioLength_, kHeaderSearchBytes);
  std::size_t offset = 0;
  // No audio, no header within the searched bytes, or unusable header parameters: the copy is
  // dropped and fileOpen_ stays false.
  if (searched == 0 ||
      !mpeg::FindFrameHeader(std::span<const std::uint8_t>(file_).subspan(dataStart_, searched), header_,
                             offset) ||
      !mpeg::GetStreamParams(header_, params_)) {
    file_.clear();
    return 0;
  }
  // Any bytes before the first header are skipped from then on.
  dataStart_ += offset;
  fileOpen_ = true;
  if (info) {
    info->channels = params_.channels;
    info->bitrate = header_.bitrate;
    info->samplesPerSecond = params_.samplesPerSecond;
    // The duration is the audio length divided by bytes per second. For example, 4,800,000 bytes
    // at 128 kbit/s (16000 bytes a second) gives 300 seconds.
    info->duration = static_cast<std::uint32_t>(audioLength_ / BytesPerSecond());
  }
  return 1;
}

int Mp3Player::Close() {
  if (!fileOpen_) return 0;
  Stop();
  if (thread_.joinable()) thread_.join();
  file_.clear();
  fileOpen_ = false;
  return 1;
}

// Bitrate in kbit/s times 1000/8 gives bytes. The minimum of 1 keeps every division by this
// nonzero, even for a header with bitrate 0.
std::uint32_t Mp3Player::BytesPerSecond() const { return std::max<std::uint32_t>(1, header_.bitrate * 1000 / 8); }

int Mp3Player::Play() {
  // Play needs a stopped player, an open file, an output and a callback.
  if (state_.load() != kStopped || !fileOpen_ || !output_ || !notify_) return 0;
  // A thread that played the last round to its end has stopped by now.
  if (thread_.joinable()) thread_.join();
  filePosition_ = dataStart_;
  if (!mpeg::StartStream(header_)) return 0;
  bytesConsumed_ = 0;
  inputEnded_ = false;
  // The input holds 12 of the longest frames, and it is refilled once no more than 8 remain. With
  // a 1441-byte maximum that is 17292 bytes, refilled at 11528 or fewer.
  input_.assign(12 * std::size_t{params_.maxFrameLength}, 0);
  readPosition_ = 0;
  available_ = 0;
  refillThreshold_ = input_.size() - 4 * std::size_t{params_.maxFrameLength};
  // The PCM buffer holds 8 decoded frames and is flushed once within 2 frames of full, so a decode
  // always has room for one more frame. Each Write fits one output buffer of this size.
  pcm_.assign(8 * std::size_t{params_.outputBytesPerFrame}, 0);
  pending_ = 0;
  flushThreshold_ = pcm_.size() - 2 * std::size_t{params_.outputBytesPerFrame};
  const PcmFormat format{params_.channels, params_.bitsPerSample, params_.samplesPerSecond,
                         static_cast<std::uint32_t>(pcm_.size())};
  if (!output_->Open(format)) return 0;
  {
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.clear();
    posted_ = answered_ = 0;
    waitingForMessage_ = inOutputWait_ = threadDone_ = false;
    commandPending_.store(false);
  }
  if (std::shared_ptr<Mixer> mixer = FeederMixer()) mixer->FeederStarted();
  // The state is set before the thread exists, so a command sent right after Play is queued rather
  // than ignored.
  state_.store(kPlaying);
  thread_ = std::thread([this] { DecodingThread(); });
  return 1;
}

int Mp3Player::Send(Command command, int argument) {
  std::unique_lock<std::mutex> lock(queueMutex_);
  // A thread that has finished by itself takes no more commands.
  if (threadDone_) return 1;
  queue_.push_back({command, argument});
  ++commandsSent_;
  // The ticket is this message's number. The caller waits until answered_ reaches it, so commands
  // are answered in order.
  const int ticket = ++posted_;
  commandPending_.store(true);
  // A thread parked for a message is woken through the condition variable and the mixer's Unpark,
  // which pairs with Park in TakeMessage. One waiting on the output is woken through WakeWriter.
  if (waitingForMessage_ || inOutputWait_) {
    // The thread is parked: it runs again from here on.
    if (waitingForMessage_) {
      waitingForMessage_ = false;
      if (std::shared_ptr<Mixer> mixer = FeederMixer()) mixer->Unpark();
    }
    if (inOutputWait_) output_->WakeWriter();
  }
  queueChanged_.notify_all();
  queueChanged_.wait(lock, [&] { return answered_ >= ticket; });
  return 1;
}

int Mp3Player::Stop() {
  if (state_.load() != kStopped) Send(Command::Stop, 0);
  return 1;
}

int Mp3Player::Pause() {
  // Pause acts only while playing and Resume only while paused. Otherwise each does nothing and
  // still answers 1.
  if (state_.load() == kPlaying) Send(Command::Pause, 0);
  return 1;
}

int Mp3Player::Resume() {
  if (state_.load() == kPaused) Send(Command::Resume, 0);
  return 1;
}

// Seek answers 0 when stopped, else the result of Send.
int Mp3Player::Seek(int seconds) {
  if (state_.load() == kStopped) return 0;
  return Send(Command::Seek, seconds);
}

int Mp3Player::SetVolume(int leftPercent, int rightPercent) {
  return output_ ? output_->SetVolume(leftPercent, rightPercent) : 0;
}

void Mp3Player::Notify(int code, int value) {
  if (notify_) notify_(code, value, notifyUser_);
}

// Without wait an empty queue answers false. With wait the thread parks until a message arrives.
// commandPending_ mirrors whether more remain, so an output wait can return early.
bool Mp3Player::TakeMessage(Message& message, bool wait) {
  std::unique_lock<std::mutex> lock(queueMutex_);
  if (queue_.empty()) {
    if (!wait) return false;
    waitingForMessage_ = true;
    if (std::shared_ptr<Mixer> mixer = FeederMixer()) mixer->Park();
    queueChanged_.wait(lock, [this] { return !queue_.empty(); });
  }
  message = queue_.front();
  queue_.pop_front();
  commandPending_.store(!queue_.empty());
  return true;
}

// Every message, whatever its command, raises answered_ and wakes the callers blocked in Send.
void Mp3Player::Handle(const Message& message) {
  switch (message.command) {
    case Command::Stop:
      output_->Reset();
      output_->Close();
      state_.store(kStopped);
      Notify(kNotifyPosition, 0);
      break;
    case Command::Pause:
      output_->Pause();
      state_.store(kPaused);
      break;
    case Command::Resume:
      output_->Restart();
      state_.store(kPlaying);
      break;
    case Command::Seek:
      SeekWalk(message.argument);
      break;
  }
  {
    std::lock_guard<std::mutex> lock(queueMutex_);
    ++answered_;
  }
  queueChanged_.notify_all();
}

// Unread bytes move to the front, then as much as fits is copied, up to audioEnd_. It is called
// only with at least four frames of room free, so false means the file is exhausted.
bool Mp3Player::Refill() {
  std::memmove(input_.data(), input_.data() + readPosition_, available_);
  readPosition_ = 0;
  const std::size_t room = input_.size() - available_;
  const std::size_t left = audioEnd_ > filePosition_ ? audioEnd_ - filePosition_ : 0;
  const std::size_t n = std::min(room, left);
  if (n == 0) return false;
  std::memcpy(input_.data() + available_, file_.data() + filePosition_, n);
  filePosition_ += n;
  available_ += n;
  return true;
}

bool Mp3Player::FlushPending() {
  if (pending_ == 0) return true;
  const int written = output_->Write(pcm_.data(), static_cast<std::uint32_t>(pending_));
  // Pending bytes are dropped even when Write fails; false reports that failure.
  pending_ = 0;
  return written != 0;
}

// This loops until the output has count free buffers, handling queued messages after each wait. A
// pause holds here until Resume or Stop arrives. false means the player was stopped.
bool Mp3Player::WaitForOutput(int count) {
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(queueMutex_);
      inOutputWait_ = true;
    }
    const bool free = output_->WaitFreeBuffers(count, commandPending_);
    {
      std::lock_guard<std::mutex> lock(queueMutex_);
      inOutputWait_ = false;
    }
    Message message;
    while (TakeMessage(message, false)) {
      Handle(message);
      while (state_.load() == kPaused) {
        TakeMessage(message, true);
        Handle(message);
      }
      if (state_.load() == kStopped) return false;
    }
    if (free) return true;
  }
}

// Seeking walks frame by frame from the data start and sums the frame lengths until the
// constant-bitrate seconds reach the target. At 128 kbit/s, a seek to 10 stops after about 160000
// bytes. The walk also ends at audio end or at an unreadable frame.
void Mp3Player::SeekWalk(int seconds) {
  output_->Reset();
  filePosition_ = dataStart_;
  bytesConsumed_ = 0;
  int result = seconds;
  const std::size_t maxFrame = params_.maxFrameLength;
  while (filePosition_ < audioEnd_) {
    const std::size_t n = std::min(maxFrame, audioEnd_ - filePosition_);
    const std::size_t length =
        mpeg::FrameLengthAt(std::span<const std::uint8_t>(file_).subspan(filePosition_, n));
    if (length == 0) break;
    bytesConsumed_ += length;
    filePosition_ += length;
    result = static_cast<int>(bytesConsumed_ / BytesPerSecond());
    if (result >= seconds) break;
  }
  Notify(kNotifyPosition, result);
  // The buffers are emptied and the decoder reset, so the next loop refills from the new file
  // position.
  readPosition_ = 0;
  available_ = 0;
  pending_ = 0;
  inputEnded_ = false;
  mpeg::ResetStream();
}

void Mp3Player::DecodingThread() {
  Mixer::BecomeFeeder();
  std::shared_ptr<Mixer> mixer = FeederMixer();
  Notify(kNotifyPosition, 0);
  std::uint64_t lastSecond = 0;
  bool failed = false;
  for (;;) {
    // Reading happens only when the input runs low, with a pause after each read.
    if (!inputEnded_ && available_ <= refillThreshold_) {
      if (Refill())
        std::this_thread::sleep_for(kReadPause);
      else
        inputEnded_ = true;
    }
    // At the end of the file the frames still in the buffer are decoded
    // too: the tune is heard to its last frame.
    const mpeg::DecodeResult r =
        mpeg::DecodeFrame(std::span<const std::uint8_t>(input_).subspan(readPosition_, available_),
                          std::span<std::uint8_t>(pcm_).subspan(pending_));
    // Nothing consumed means the data has ended or cannot be decoded; either ends the loop.
    if (r.consumed == 0) break;
    readPosition_ += r.consumed;
    available_ -= r.consumed;
    bytesConsumed_ += r.consumed;
    pending_ += r.produced;
    const std::uint64_t second = bytesConsumed_ / BytesPerSecond();
    // The position is reported only when the whole second changes.
    if (second != lastSecond) {
      Notify(kNotifyPosition, static_cast<int>(second));
      lastSecond = second;
    }
    if (pending_ >= flushThreshold_) {
      // Commands are answered while the output is full.
      if (!WaitForOutput(1)) break;
      if (!FlushPending()) {
        failed = true;
        break;
      }
    }
    Message message;
    if (TakeMessage(message, false)) Handle(message);
    while (state_.load() == kPaused) {
      TakeMessage(message, true);
      Handle(message);
    }
    if (state_.load() == kStopped) break;
  }
  // When the loop ended without Stop, what is decoded is flushed. Once all kBufferCount buffers
  // are free, the written sound has been heard, and only then does the output close and the end
  // get reported.
  if (state_.load() != kStopped) {
    // The end of the file (or a failure): what is decoded is written and
    // heard before the output closes.
    if (!failed) {
      if (WaitForOutput(1)) FlushPending();
    }
    if (state_.load() != kStopped && WaitForOutput(WaveOutDevice::kBufferCount)) {
      output_->Close();
      state_.store(kStopped);
      Notify(kNotifyPosition, 0);
      Notify(kNotifyEnd, 0);
    }
  }
  {
    // Commands posted while the file was ending are answered: there is
    // nothing left for them to do.
    std::lock_guard<std::mutex> lock(queueMutex_);
    threadDone_ = true;
    queue_.clear();
    // Setting answered_ to posted_ releases any caller still blocked in Send, and threadDone_
    // makes later Sends return at once.
    answered_ = posted_;
    commandPending_.store(false);
  }
  queueChanged_.notify_all();
  if (mixer) mixer->FeederEnded();
}

}  // namespace kb
