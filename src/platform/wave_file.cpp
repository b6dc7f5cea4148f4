// Wave files through SDL's wave reader, brought to 8- or 16-bit PCM.
#include <SDL.h>

#include <cstring>
#include <vector>

#include "platform/files.h"
#include "platform/sound_files.h"

namespace kb {
namespace {

std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void PutLe32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The wave reader sets aside a chunk's declared length before reading it,
// so a damaged or hostile length (a few bytes claiming 4 GB of sound)
// would cost that much memory.  The first length that runs past the end
// of the bytes is cut to what is there, which is how the reader plays a
// cut-off file anyway.
std::vector<std::uint8_t> WithLengthsInside(std::span<const std::uint8_t> bytes) {
  std::vector<std::uint8_t> copy(bytes.begin(), bytes.end());
  constexpr std::size_t kHeader = 12;  // "RIFF", its length, "WAVE"
  if (copy.size() < kHeader) return copy;
  if (Le32(&copy[4]) > copy.size() - 8) PutLe32(&copy[4], static_cast<std::uint32_t>(copy.size() - 8));
  for (std::size_t at = kHeader; at + 8 <= copy.size();) {
    const std::size_t room = copy.size() - (at + 8);
    const std::uint32_t length = Le32(&copy[at + 4]);
    if (length > room) {
      PutLe32(&copy[at + 4], static_cast<std::uint32_t>(room));
      break;
    }
    at += 8 + length + (length & 1);  // chunks start on even offsets
  }
  return copy;
}

}  // namespace

std::optional<WaveData> DecodeWaveBytes(std::span<const std::uint8_t> input) {
  if (input.empty() || input.size() > 0x7FFFFFFF) return std::nullopt;
  const std::vector<std::uint8_t> bytes = WithLengthsInside(input);
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return std::nullopt;
  SDL_AudioSpec audio{};
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  if (!SDL_LoadWAV_RW(rw, 1, &audio, &buffer, &length)) return std::nullopt;

  WaveData wave;
  wave.format.sampleRate = audio.freq;
  wave.format.channels = audio.channels;
  bool ok = true;
  if (audio.format == AUDIO_U8 || audio.format == AUDIO_S16LSB) {
    wave.format.bitsPerSample = audio.format == AUDIO_U8 ? 8 : 16;
    wave.pcm.assign(buffer, buffer + length);
  } else {
    // Float, 24/32-bit and the like: to signed 16 bits at the same rate.
    SDL_AudioCVT cvt;
    ok = SDL_BuildAudioCVT(&cvt, audio.format, audio.channels, audio.freq, AUDIO_S16LSB, audio.channels,
                           audio.freq) >= 0 &&
         cvt.len_mult > 0;
    if (ok) {
      cvt.len = static_cast<int>(length);
      std::vector<std::uint8_t> work(static_cast<std::size_t>(length) * static_cast<std::size_t>(cvt.len_mult));
      std::memcpy(work.data(), buffer, length);
      cvt.buf = work.data();
      ok = SDL_ConvertAudio(&cvt) == 0;
      if (ok) {
        work.resize(static_cast<std::size_t>(cvt.len_cvt));
        wave.pcm = std::move(work);
        wave.format.bitsPerSample = 16;
      }
    }
  }
  SDL_FreeWAV(buffer);
  if (!ok || !wave.format.IsPlayable()) return std::nullopt;
  return wave;
}

std::optional<WaveData> LoadWaveFile(std::string_view cp932Path) {
  const std::optional<std::string> bytes = ReadGameFile(cp932Path);
  if (!bytes) return std::nullopt;
  return DecodeWaveBytes(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
}

}  // namespace kb
