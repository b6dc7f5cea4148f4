// The wave reader over damaged files: declared lengths that run past the
// end of the bytes give the sound that is there, never a reservation of
// what the length claims; a file that is no wave gives nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/sound_files.h"
#include "support/wav_file.h"

namespace {

std::optional<kb::WaveData> Decode(const std::string& bytes) {
  return kb::DecodeWaveBytes(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

void SetLe32(std::string& bytes, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
}

TEST(WaveFile, LengthsPastTheEndGiveTheSoundThatIsThere) {
  const std::string pcm = kbtest::ConstantPcm16(1000, 100);  // 200 bytes
  // A "LIST" chunk of odd length (padded) between "fmt " and "data".
  const std::string list = std::string("LIST") + std::string("\x03\x00\x00\x00", 4) + "abc" + '\0';
  const std::string good = kbtest::WavBytes(1, 16, 22050, pcm);
  const std::string withList = kbtest::WavBytes(1, 16, 22050, pcm, list);
  const std::size_t dataLength = good.size() - pcm.size() - 4;  // where "data"'s length stands
  struct Case {
    const char* what;
    std::string bytes;
    std::size_t pcmBytes;
  };
  std::string hugeData = good, hugeRiff = good, hugeList = withList, cutData = good.substr(0, good.size() - 50);
  SetLe32(hugeData, dataLength, 0xFFFFFFF0u);
  SetLe32(hugeRiff, 4, 0xFFFFFFF0u);
  SetLe32(hugeList, 36 + 4, 0xFFFFFFF0u);
  const Case cases[] = {
      {"whole", good, 200},
      {"with a padded chunk between", withList, 200},
      {"data claims 4 GB", hugeData, 200},
      {"RIFF claims 4 GB", hugeRiff, 200},
      {"data cut short", cutData, 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<kb::WaveData> wave = Decode(c.bytes);
    ASSERT_TRUE(wave.has_value());
    EXPECT_EQ(wave->pcm.size(), c.pcmBytes);
    EXPECT_EQ(wave->format.sampleRate, 22050);
    EXPECT_EQ(wave->format.bitsPerSample, 16);
  }
  // A chunk before "data" that claims everything swallows the sound: there
  // is no "data" chunk left to play.
  EXPECT_FALSE(Decode(hugeList).has_value());
  for (const std::string& junk : {std::string("RIFF"), std::string(40, '\xFF'), good.substr(0, 30)})
    EXPECT_FALSE(Decode(junk).has_value());
}

}  // namespace
