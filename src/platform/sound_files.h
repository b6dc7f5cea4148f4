#pragma once
// Sound files the game plays, decoded by the platform: wave files held in
// memory, and music (MIDI files through a General MIDI synthesiser; MP3,
// Ogg, FLAC and wave tracks through an audio decoder) played as voices of
// the mixer.  Files are game paths (CP932, resolved inside the game folder).
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/mixer.h"

namespace kb {

// A whole sound as PCM that a ClipVoice plays.
struct WaveData {
  SampleFormat format;
  std::vector<std::uint8_t> pcm;
};

// A RIFF WAVE file: PCM of 8 or 16 bits, mono or stereo, at any rate, and
// the compressed and float forms the wave reader knows, which are brought
// to 16 bits.  nullopt for a file that is missing, damaged or of a kind
// the reader cannot play.
std::optional<WaveData> LoadWaveFile(std::string_view cp932Path);
std::optional<WaveData> DecodeWaveBytes(std::span<const std::uint8_t> bytes);

// A piece of music playing in the mixer from its beginning.
class MusicVoice : public Voice {
 public:
  // Silences it for good.
  virtual void Stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;
  }
  // True once it has played to its end or was stopped.
  bool Ended() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return ended_;
  }
  bool Finished() const override { return Ended(); }
  void Detach() override { Stop(); }

 protected:
  // Taken by Mix on the audio thread and by the calls above; ended_ is set
  // by Mix when the music runs out.
  mutable std::mutex mutex_;
  bool ended_ = false;
};

enum class MusicError {
  None,
  NotFound,     // no such file
  NoSoundFont,  // no General MIDI sound font is installed
  BadFile,      // the file cannot be decoded
};

// A Standard MIDI File rendered by a synthesiser with a General MIDI sound
// font: $KATARIBEDORI_SOUNDFONT, else the first of the usual Debian sound
// fonts that exists.  Null with the reason on failure.
std::shared_ptr<MusicVoice> OpenMidiMusic(std::string_view cp932Path, MusicError& error);
// The sound font OpenMidiMusic would use ("" when there is none).
std::string FindSoundFont();

// A compressed or wave audio file (MP3, Ogg Vorbis, FLAC, WAV …) decoded
// as it plays.  Null with the reason on failure.
std::shared_ptr<MusicVoice> OpenDecodedMusic(std::string_view cp932Path, MusicError& error);

}  // namespace kb
