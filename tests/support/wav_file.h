#pragma once
// Reading back the WAV files that headless runs write.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless_platform.h"
#include "platform/mixer.h"
#include "support/game_fixture.h"

namespace kbtest {

struct WavFile {
  int format = 0;  // 1: PCM
  int channels = 0;
  int sampleRate = 0;
  int bitsPerSample = 0;
  int blockAlign = 0;
  std::uint32_t byteRate = 0;
  std::uint32_t riffSize = 0;         // as the header says
  std::uint32_t dataSize = 0;         // as the header says
  std::vector<std::int16_t> samples;  // 16-bit data, interleaved

  std::size_t Frames() const { return channels ? samples.size() / channels : 0; }
  std::int16_t Left(std::size_t frame) const { return samples[frame * channels]; }
  std::int16_t Right(std::size_t frame) const { return samples[frame * channels + channels - 1]; }
};

// False when the file cannot be read or is not a RIFF WAVE file with a
// "fmt " and a "data" chunk.
bool ReadWav(const std::string& path, WavFile& wav);

// The bytes of a PCM WAV file: `samples` interleaved, each written with
// `bits` bits (8: unsigned, from the top byte of the 16-bit value).
std::string WavBytes(int rate, int channels, int bits, const std::vector<std::int16_t>& samples);
// A sine tone of `ms` milliseconds at `hz` and `amplitude` (of 32767),
// mono, 16-bit, at `rate`.
std::string ToneWav(int ms, double hz, int amplitude = 8000, int rate = 22050);

// The largest absolute sample of either channel in frames [from, to) of a
// recording, for checking where it sounds and where it is silent.
int PeakIn(const WavFile& wav, std::size_t from, std::size_t to);
// The frame of a recording at virtual millisecond ms.
inline std::size_t FrameAtMs(long long ms) { return static_cast<std::size_t>(ms * 44100 / 1000); }

// A headless platform recording its mix into a WAV file of its own.
class HeadlessAudioTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Ends the recording and reads it back.
  WavFile Recorded();

  TempFolder folder;
  kb::HeadlessPlatform* headless = nullptr;
  std::shared_ptr<kb::Mixer> mixer;
};

}  // namespace kbtest
