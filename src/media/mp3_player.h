#pragma once
// The internal MP3 player: plays one MPEG audio file at a time with our own
// decoder, pouring the PCM into an AudioOutput (the wave output device).
// Commands from the game thread (stop, pause, resume, seek) are carried out
// by the decoding thread between two frames, and each returns only when
// the thread has done it.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "media/mpeg/mpeg_decoder.h"
#include "media/wave_out_device.h"

namespace kb {

// What Open learns about a file.  The caller owns it.
class TrackInfo {
 public:
  explicit TrackInfo(std::string_view fileName) : fileName_(fileName) {}
  virtual ~TrackInfo() = default;

  char title[128] = {};   // NUL-terminated
  char artist[128] = {};  // NUL-terminated
  std::uint32_t channels = 0;
  std::uint32_t bitrate = 0;           // kbit/s
  std::uint32_t samplesPerSecond = 0;  // output rate
  std::uint32_t duration = 0;          // whole seconds
  const std::string& FileName() const { return fileName_; }

 private:
  std::string fileName_;
};

// Notify codes: (kNotifyPosition, second) reports the playing position in
// whole seconds; (kNotifyEnd, 0) reports that the file has played to its end.
inline constexpr int kNotifyEnd = 1;
inline constexpr int kNotifyPosition = 2;
using NotifyCallback = int (*)(int code, int value, void* user);

// Play states, as IsPlaying answers them.
inline constexpr int kStopped = 0;
inline constexpr int kPlaying = 1;
inline constexpr int kPaused = 2;

// A player of audio files.  Results: 1 success, 0 refusal or failure.
class AudioPlayer {
 public:
  virtual ~AudioPlayer() = default;
  virtual int SetOutput(AudioOutput* output) = 0;                // 0 unless stopped
  virtual int SetNotify(NotifyCallback callback, void* user) = 0;  // 0 unless stopped
  virtual int Open(std::string_view cp932Path, TrackInfo* info) = 0;
  virtual int Close() = 0;      // 0 when no file is open
  virtual int IsPlaying() = 0;  // kStopped, kPlaying or kPaused
  virtual int Play() = 0;       // 1 when the decoding thread runs
  virtual int Stop() = 0;       // 1
  virtual int Pause() = 0;      // 1
  virtual int Resume() = 0;     // 1
  virtual int Seek(int seconds) = 0;  // 1 while playing or paused, else 0
  virtual int SetVolume(int leftPercent, int rightPercent) = 0;
};

class Mp3Player final : public AudioPlayer {
 public:
  Mp3Player();
  // Close.
  ~Mp3Player() override;
  Mp3Player(const Mp3Player&) = delete;
  Mp3Player& operator=(const Mp3Player&) = delete;

  int SetOutput(AudioOutput* output) override;
  int SetNotify(NotifyCallback callback, void* user) override;
  // Reads the file's tags and wrapper (ID3v1, ID3v2, RIFF) and its first
  // frame header.  Refused while a file is open; fails for a missing file
  // or one without a playable frame header in its first 10240 bytes of
  // audio (a shorter file is searched in what there is).  info is filled.
  int Open(std::string_view cp932Path, TrackInfo* info) override;
  int Close() override;
  int IsPlaying() override { return state_.load(); }
  // Refused unless stopped, a file is open, and output and notify are set.
  int Play() override;
  int Stop() override;
  int Pause() override;
  int Resume() override;
  int Seek(int seconds) override;
  int SetVolume(int leftPercent, int rightPercent) override;

  // --- for tests ------------------------------------------------------------
  // Commands the game thread has sent to the decoding thread so far.
  int CommandsSent() const { return commandsSent_; }
  std::uint32_t DataStart() const { return static_cast<std::uint32_t>(dataStart_); }

 private:
  enum class Command { Stop, Pause, Resume, Seek };
  struct Message {
    Command command;
    int argument;
  };

  // Posts a command and waits until the decoding thread has carried it out.
  int Send(Command command, int argument);
  void DecodingThread();
  // Handles one message on the decoding thread.
  void Handle(const Message& message);
  void SeekWalk(int seconds);
  void Notify(int code, int value);
  // Moves the unread input to the buffer's start and tops it up from the
  // file; false at the end of the audio.
  bool Refill();
  bool FlushPending();
  std::uint32_t BytesPerSecond() const;

  // The open file's bytes (held whole: MP3 files are small) and where the
  // audio lies in them.
  bool fileOpen_ = false;
  std::vector<std::uint8_t> file_;
  std::size_t filePosition_ = 0;
  mpeg::FrameHeader header_;
  mpeg::StreamParams params_;
  std::size_t dataStart_ = 0;
  std::size_t audioLength_ = 0;
  std::size_t audioEnd_ = 0;       // dataStart_ + audio length, the end of the reads
  std::uint64_t bytesConsumed_ = 0;
  bool inputEnded_ = false;  // every audio byte has been read into the buffer

  std::thread thread_;
  std::atomic<int> state_{kStopped};
  NotifyCallback notify_ = nullptr;
  void* notifyUser_ = nullptr;
  AudioOutput* output_ = nullptr;

  std::vector<std::uint8_t> input_;
  std::size_t readPosition_ = 0, available_ = 0, refillThreshold_ = 0;
  std::vector<std::uint8_t> pcm_;
  std::size_t pending_ = 0, flushThreshold_ = 0;

  // The decoding thread's message queue and the answer to each command.
  std::mutex queueMutex_;
  std::condition_variable queueChanged_;
  std::deque<Message> queue_;
  int posted_ = 0;                  // commands posted since Play
  int answered_ = 0;                // commands the thread has carried out
  bool waitingForMessage_ = false;  // the thread is parked waiting (paused)
  bool inOutputWait_ = false;       // the thread waits for the output
  bool threadDone_ = false;         // the thread takes no more messages
  std::atomic<bool> commandPending_{false};
  int commandsSent_ = 0;

  // Takes one waiting message, or with wait, waits (parked) for one.
  bool TakeMessage(Message& message, bool wait);
  // Waits for `count` free output buffers while answering commands; false
  // when a command stopped playback meanwhile.
  bool WaitForOutput(int count);
};

// The one player of the run, wired to waveOutDevice at start-up.
extern Mp3Player mp3Player;

}  // namespace kb
