// Wave files through SDL's wave reader, brought to 8- or 16-bit PCM.
#include <SDL.h>

#include <cstring>

#include "platform/files.h"
#include "platform/sound_files.h"

namespace kb {

std::optional<WaveData> DecodeWaveBytes(std::span<const std::uint8_t> bytes) {
  if (bytes.empty() || bytes.size() > 0x7FFFFFFF) return std::nullopt;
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
