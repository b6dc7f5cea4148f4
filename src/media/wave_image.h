#pragma once
// Wave sounds held in memory, played at once: the typing game's key and
// miss sounds.  Each sound goes to the sound output as one buffer of a
// stream opened in the sound's own format; a new sound cuts off the one
// still playing and takes over the open stream.  When a buffer is done the
// audio side posts the typing-sound message to the game thread, whose
// window procedure calls WaveImageDone: the buffer's header is freed there
// and the stream closed once nothing is left to play.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/mixer.h"

namespace kb {

class PcmStream;

// Where the sound of a wave image lies: a RIFF WAVE file's "fmt " block
// read as PCM, and the bytes of its "data" chunk (whole frames only, cut
// to the image when the chunk claims more).
struct WaveImageLayout {
  SampleFormat format;
  std::size_t dataOffset = 0;  // from the start of the image
  std::size_t dataBytes = 0;
};

enum class WaveImageFault {
  None,
  NoRiff,      // no "RIFF" with 20 bytes after it
  NoFormat,    // no whole "fmt " chunk of PCM
  Unplayable,  // PCM the sound output cannot play (bits, channels, rate)
  NoData,      // no "data" chunk, or not one whole frame in it
};

// Reads an image: the first "RIFF" in it (bytes before it are skipped, as
// long as 12 remain), then its chunks.  The format block and the data
// chunk's header are never part of the sound.
WaveImageFault ParseWaveImage(const std::uint8_t* image, std::size_t length, WaveImageLayout& out);

// Plays the image's sound, cutting off the one still playing.  1 when it
// was handed to the sound output; 0 when the image holds no sound, or no
// stream could be opened (no sound output, every voice in use): the
// keystroke is then silent.  The image stays the caller's and must stay
// unchanged until WaveImageDone has run for it, or StopWaveImage.
// Game thread only.
int PlayWaveImage(const std::uint8_t* image, std::size_t length);

// The window procedure's typing-sound message: one played (or cut off)
// buffer is done.  Frees its header and closes the stream when nothing
// else is queued.
void WaveImageDone();

// Cuts off the sound at once and closes the stream; the images it played
// may then be freed.  Used before an image is replaced and at the end.
void StopWaveImage();

// A played buffer: the sound's bytes inside the image.
struct WaveHeader {
  const std::uint8_t* data = nullptr;
  std::size_t length = 0;
};

// The state of the in-memory playback; one instance, reset with the rest
// of the game state (after StopWaveImage).  The lock that guards opening,
// resetting and closing the stream lives beside it in wave_image.cpp.
struct WaveImagePlayback {
  // The most buffers written whose done message has not been handled yet;
  // a sound past them is not played.
  static constexpr std::size_t kMaxHeaders = 16;

  std::shared_ptr<PcmStream> device;  // the open stream; null while closed
  SampleFormat deviceFormat;          // its format
  // Headers of written buffers, oldest first: the stream reports its
  // buffers done in the order they were written, one message each.
  std::array<WaveHeader, kMaxHeaders> headers{};
  std::size_t firstHeader = 0;
  std::size_t headerCount = 0;
};

extern WaveImagePlayback waveImagePlayback;

void ResetWaveImagePlayback();

}  // namespace kb
