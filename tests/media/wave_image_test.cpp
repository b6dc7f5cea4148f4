// Sounds held in memory: where the sound lies in an image, and how one
// sound cuts off the next on the headless sound output, read back from the
// recorded WAV file.
#include "media/wave_image.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/headless_platform.h"
#include "platform/pcm_stream.h"
#include "support/wav_file.h"

namespace {

using kb::WaveImageFault;
using kbtest::ConstantPcm16;
using kbtest::WavBytes;

WaveImageFault Parse(const std::string& bytes, kb::WaveImageLayout& layout) {
  return kb::ParseWaveImage(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), layout);
}

TEST(ParseWaveImage, FindsTheSamplesAndNothingElse) {
  const std::string pcm = ConstantPcm16(1000, 10);
  const std::string canonical = WavBytes(1, 16, 22050, pcm);
  struct Case {
    const char* what;
    std::string bytes;
    WaveImageFault fault;
    std::size_t offset, length;
  };
  std::string claimsMore = canonical;
  claimsMore[40] = 100;  // the data chunk says 100 bytes; 20 are there
  std::string oddTail = canonical + "x";
  oddTail[40] = 21;  // half a frame past the end is left out
  const Case cases[] = {
      {"canonical", canonical, WaveImageFault::None, 44, 20},
      {"bytes before RIFF", "junk!" + canonical, WaveImageFault::None, 49, 20},
      {"a chunk of odd length between", WavBytes(1, 16, 22050, pcm, std::string("LIST\x03\0\0\0abc\0", 12)),
       WaveImageFault::None, 56, 20},
      {"data cut short", claimsMore, WaveImageFault::None, 44, 20},
      {"a part frame", oddTail, WaveImageFault::None, 44, 20},
      {"no RIFF", canonical.substr(4), WaveImageFault::NoRiff, 0, 0},
      {"under 20 bytes from RIFF", "xxxx" + canonical.substr(0, 19), WaveImageFault::NoRiff, 0, 0},
      {"empty", "", WaveImageFault::NoRiff, 0, 0},
      {"no data chunk", canonical.substr(0, 36), WaveImageFault::NoData, 0, 0},
      {"an empty data chunk", WavBytes(1, 16, 22050, ""), WaveImageFault::NoData, 0, 0},
      {"24-bit samples", WavBytes(1, 24, 22050, pcm.substr(0, 18)), WaveImageFault::Unplayable, 0, 0},
      {"no channels", WavBytes(0, 16, 22050, pcm), WaveImageFault::Unplayable, 0, 0},
      {"not PCM", [&] {
         std::string s = canonical;
         s[20] = 3;  // floating point
         return s;
       }(),
       WaveImageFault::NoFormat, 0, 0},
  };
  for (const Case& c : cases) {
    kb::WaveImageLayout layout;
    EXPECT_EQ(Parse(c.bytes, layout), c.fault) << c.what;
    if (c.fault != WaveImageFault::None) continue;
    EXPECT_EQ(layout.dataOffset, c.offset) << c.what;
    EXPECT_EQ(layout.dataBytes, c.length) << c.what;
    EXPECT_EQ(layout.format.sampleRate, 22050) << c.what;
  }
}

class WaveImage : public kbtest::HeadlessAudioTest {
 protected:
  void TearDown() override {
    kb::ResetWaveImagePlayback();
    HeadlessAudioTest::TearDown();
  }

  int Play(const std::string& image) {
    return kb::PlayWaveImage(reinterpret_cast<const std::uint8_t*>(image.data()), image.size());
  }

  // Moves the clock, handing each typing-sound message to its handler as
  // the window procedure does; returns how many arrived.
  int Advance(int ms) {
    int messages = 0;
    for (int i = 0; i < ms; ++i) {
      headless->AdvanceClock(1);
      kb::InputEvent e;
      while (headless->PollEvent(e)) {
        EXPECT_EQ(e.type, kb::EventType::TypingSoundDone);
        kb::WaveImageDone();
        ++messages;
      }
    }
    return messages;
  }

  bool DeviceOpen() const { return kb::waveImagePlayback.device != nullptr; }
};

TEST_F(WaveImage, ANewSoundCutsOffTheOldAndTheOutputClosesAfterIt) {
  // 10 ms and 5 ms at the mixer's rate.
  const std::string first = WavBytes(1, 16, 44100, ConstantPcm16(1000, 441));
  const std::string second = WavBytes(2, 16, 44100, ConstantPcm16(-2000, 220, 2));
  ASSERT_EQ(Play(first), 1);
  EXPECT_EQ(Advance(3), 0);
  ASSERT_EQ(Play(second), 1);  // a format of its own: the output is opened anew
  EXPECT_EQ(Advance(1), 1);    // the message for the cut-off sound
  EXPECT_TRUE(DeviceOpen());   // ... does not close: the second one plays
  EXPECT_EQ(Advance(3), 0);
  EXPECT_TRUE(DeviceOpen());
  EXPECT_EQ(Advance(20), 1);  // the second has played out
  EXPECT_FALSE(DeviceOpen());

  const kbtest::WavFile wav = Recorded();
  ASSERT_GE(wav.Frames(), 441u * 25 / 10);
  // No header bytes before the sound: its first sample is the sound's.
  EXPECT_EQ(wav.Left(0), 1000);
  for (std::size_t f = 0; f < 132; ++f) ASSERT_EQ(wav.Left(f), 1000) << f;
  std::size_t f = 132;
  while (f < wav.Frames() && wav.Left(f) == 1000) ++f;
  EXPECT_LE(f, 133u);  // cut off at 3 ms
  for (std::size_t i = 0; i < 220; ++i) ASSERT_EQ(wav.Left(f + i), -2000) << i;
  for (std::size_t i = f + 220; i < wav.Frames(); ++i) ASSERT_EQ(wav.Left(i), 0) << i;
}

TEST_F(WaveImage, TheSameFormatKeepsTheOutputAndEightBitSoundsPlayTheirSamples) {
  // 8-bit unsigned at half the mixer's rate: 200 becomes (200 - 128) * 256.
  const std::string eight = WavBytes(1, 8, 22050, std::string(110, static_cast<char>(200)));
  ASSERT_EQ(Play(eight), 1);
  const kb::PcmStream* stream = kb::waveImagePlayback.device.get();
  Advance(2);
  ASSERT_EQ(Play(eight), 1);
  EXPECT_EQ(kb::waveImagePlayback.device.get(), stream);
  Advance(10);
  EXPECT_FALSE(DeviceOpen());
  const kbtest::WavFile wav = Recorded();
  EXPECT_EQ(wav.Left(0), 72 * 256);
  EXPECT_EQ(wav.Left(250), 72 * 256);
  EXPECT_EQ(wav.Left(wav.Frames() - 1), 0);
}

TEST_F(WaveImage, AnImageWithoutSoundPlaysNothingAndStopCutsOff) {
  EXPECT_EQ(Play("no sound here, only words"), 0);
  EXPECT_EQ(Play(WavBytes(1, 16, 44100, "")), 0);
  EXPECT_FALSE(DeviceOpen());
  const std::string tone = WavBytes(1, 16, 44100, ConstantPcm16(500, 4410));
  ASSERT_EQ(Play(tone), 1);
  Advance(2);
  kb::StopWaveImage();
  EXPECT_FALSE(DeviceOpen());
  EXPECT_EQ(Advance(5), 1);  // the message for the cut-off sound still comes
  const kbtest::WavFile wav = Recorded();
  EXPECT_EQ(wav.Left(50), 500);
  EXPECT_EQ(wav.Left(200), 0);
}

}  // namespace
