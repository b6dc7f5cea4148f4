/*
 * Reads and writes 16-bit PCM WAV data for audio tests, and sets up a headless platform whose
 * mixer is recorded to mix.wav in the test's folder. ReadWav walks RIFF chunks into a WavFile.
 * WavBytes and ToneWav build WAV files to feed the mixer, and PeakIn measures loudness over a
 * range of frames. Recorded stops the recording begun in SetUp and reads it back.
 */
#include "support/wav_file.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <cstring>
#include <fstream>
#include <iterator>

namespace kbtest {
namespace {

// Little-endian reads: bytes 0x34 0x12 give 0x1234.
std::uint32_t Get16(const unsigned char* p) { return p[0] | p[1] << 8; }
std::uint32_t Get32(const unsigned char* p) { return Get16(p) | Get16(p + 2) << 16; }

}  // namespace

bool ReadWav(const std::string& path, WavFile& wav) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
      std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    return false;
  wav = WavFile{};
  wav.riffSize = Get32(bytes.data() + 4);
  bool haveFormat = false;
  // Chunks are walked in order, and the first data chunk ends the walk, so a fmt chunk after it is
  // never seen.
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const unsigned char* chunk = bytes.data() + at;
    const std::uint32_t size = Get32(chunk + 4);
    const unsigned char* body = chunk + 8;
    const std::size_t available = bytes.size() - at - 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16 && available >= 16) {
      wav.format = static_cast<int>(Get16(body));
      wav.channels = static_cast<int>(Get16(body + 2));
      wav.sampleRate = static_cast<int>(Get32(body + 4));
      wav.byteRate = Get32(body + 8);
      wav.blockAlign = static_cast<int>(Get16(body + 12));
      wav.bitsPerSample = static_cast<int>(Get16(body + 14));
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      wav.dataSize = size;
      // Samples are capped by the bytes present: a data size of 10 with 6 bytes left gives 3
      // samples, while dataSize keeps 10.
      const std::size_t n = std::min<std::size_t>(size, available) / 2;
      wav.samples.resize(n);
      for (std::size_t i = 0; i < n; ++i) wav.samples[i] = static_cast<std::int16_t>(Get16(body + i * 2));
      // Succeeds only with a fmt chunk before the data and 16 bits per sample.
      return haveFormat && wav.bitsPerSample == 16;
    }
    // Each chunk with an odd size is followed by one pad byte, as RIFF requires.
    at += 8 + size + (size & 1);
  }
  return false;
}

void HeadlessAudioTest::SetUp() {
  auto platform = std::make_unique<kb::HeadlessPlatform>(0, 16);
  // The raw pointer is kept before ownership moves into SetPlatform.
  headless = platform.get();
  kb::SetPlatform(std::move(platform));
  mixer = headless->Audio();
  ASSERT_TRUE(mixer);
  ASSERT_TRUE(headless->RecordAudio(folder.path() + "/mix.wav"));
}

void HeadlessAudioTest::TearDown() { kb::SetPlatform(nullptr); }

std::string WavBytes(int rate, int channels, int bits, const std::vector<std::int16_t>& samples) {
  std::string data;
  for (std::int16_t v : samples) {
    if (bits == 8) {
      // 8-bit WAV samples are unsigned, so -32768 becomes 0 and 32767 becomes 255.
      data += static_cast<char>((v >> 8) + 128);
    } else {
      data += static_cast<char>(v & 0xFF);
      data += static_cast<char>((v >> 8) & 0xFF);
    }
  }
  auto le = [](std::uint32_t v, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
  };
  // Bytes per frame: 2 channels at 16 bits give 4, and the byte rate is the sample rate times
  // that.
  const int block = channels * bits / 8;
  std::string fmt = le(1, 2) + le(static_cast<std::uint32_t>(channels), 2) + le(static_cast<std::uint32_t>(rate), 4) +
                    le(static_cast<std::uint32_t>(rate * block), 4) + le(static_cast<std::uint32_t>(block), 2) +
                    le(static_cast<std::uint32_t>(bits), 2);
  std::string body = "WAVEfmt " + le(16, 4) + fmt + "data" + le(static_cast<std::uint32_t>(data.size()), 4) + data;
  // An odd count of 8-bit samples gets a pad byte, which the data size does not count.
  if (data.size() % 2) body += '\0';
  return "RIFF" + le(static_cast<std::uint32_t>(body.size()), 4) + body;
}

std::string ToneWav(int ms, double hz, int amplitude, int rate) {
  // At 44100 Hz, 10 ms gives 441 mono samples.
  std::vector<std::int16_t> samples(static_cast<std::size_t>(rate) * static_cast<std::size_t>(ms) / 1000);
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<std::int16_t>(amplitude * std::sin(2 * 3.14159265358979 * hz * static_cast<double>(i) / rate));
  return WavBytes(rate, 1, 16, samples);
}

int PeakIn(const WavFile& wav, std::size_t from, std::size_t to) {
  int peak = 0;
  // The range is half-open and clipped to the recording's frames.
  for (std::size_t f = from; f < to && f < wav.Frames(); ++f)
    peak = std::max({peak, std::abs(static_cast<int>(wav.Left(f))), std::abs(static_cast<int>(wav.Right(f)))});
  return peak;
}

WavFile HeadlessAudioTest::Recorded() {
  // A failure to stop or to read is reported but still returns a WavFile, which is empty when
  // reading failed.
  EXPECT_TRUE(headless->StopRecording());
  WavFile wav;
  EXPECT_TRUE(ReadWav(folder.path() + "/mix.wav", wav));
  return wav;
}

}  // namespace kbtest
