// The internal MP3 player on the headless platform: opening files behind
// tags and wrappers, the rules of its commands, and the notifications at
// the end of a file.
#include "media/mp3_player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "media/wave_out_device.h"
#include "platform/files.h"
#include "support/game_fixture.h"
#include "support/wav_file.h"

namespace {

using kb::Mp3Player;
using kb::TrackInfo;

// Notifications as the decoding thread reports them.
struct NotifyLog {
  // Record runs on the decoding thread while the test reads through Calls on its own thread, so
  // both take this mutex.
  std::mutex mutex;
  std::vector<std::pair<int, int>> calls;
  // Static so it fits the callback that SetNotify takes; `user` is the NotifyLog that Wire passes
  // in. It always returns 0.
  static int Record(int code, int value, void* user) {
    auto* log = static_cast<NotifyLog*>(user);
    std::lock_guard<std::mutex> lock(log->mutex);
    log->calls.emplace_back(code, value);
    return 0;
  }
  // Returns a copy taken under the lock, so the test can go through it while the decoding thread
  // may still append.
  std::vector<std::pair<int, int>> Calls() {
    std::lock_guard<std::mutex> lock(mutex);
    return calls;
  }
};

// Each test uses the headless audio folder as the game folder, so Open finds bare file names
// there.
class Mp3PlayerTest : public kbtest::HeadlessAudioTest {
 protected:
  void SetUp() override {
    HeadlessAudioTest::SetUp();
    kb::SetGameFolder(folder.path());
  }
  // The player is reset first, so it is destroyed while the headless audio set up by the base
  // class still exists.
  void TearDown() override {
    player.reset();
    HeadlessAudioTest::TearDown();
  }

  // An MP3 of `ms` milliseconds of a stereo chord, 96 kbit/s at 44100 Hz.
  std::string MakeMp3(int ms) {
    std::vector<std::int16_t> samples;
    // 44100 * ms / 1000 frames of two interleaved samples, left then right. For ms = 500 that is
    // 22050 frames, or 44100 samples. The two channels use different frequencies.
    for (int i = 0; i < 44100 * ms / 1000; ++i) {
      samples.push_back(static_cast<std::int16_t>(5000 * std::sin(i * 0.0627)));
      samples.push_back(static_cast<std::int16_t>(5000 * std::sin(i * 0.094)));
    }
    folder.WriteBytes("source.wav", kbtest::WavBytes(44100, 2, 16, samples));
    // The external lame encoder writes made.mp3 at a constant 96 kbit/s and 44.1 kHz, the bitrate
    // and rate the opening test checks in TrackInfo.
    const std::string command = "lame --quiet -b 96 --cbr --resample 44.1 --noreplaygain '" + folder.path() + "/source.wav' '" +
                                folder.path() + "/made.mp3'";
    EXPECT_EQ(std::system(command.c_str()), 0) << "lame is needed";
    return folder.ReadBytes("made.mp3");
  }

  // Plays until the player stops by itself (bounded).
  void AdvanceToTheEnd() {
    // The virtual clock moves 1 ms at a time and stops after 20000 ms even if the player never
    // stops, so a player that hangs fails the test instead of looping.
    for (int ms = 0; ms < 20000 && player->IsPlaying() != kb::kStopped; ++ms) headless->AdvanceClock(1);
  }

  // Play is refused until both the output and the notify callback are set, and SetOutput is
  // refused while playing, so Wire has to run before Play.
  void Wire() {
    player->SetOutput(&device);
    player->SetNotify(NotifyLog::Record, &log);
  }

  kb::WaveOutDevice device;
  NotifyLog log;
  std::unique_ptr<Mp3Player> player = std::make_unique<Mp3Player>();
};

TEST_F(Mp3PlayerTest, OpensBehindTagsAndWrappersAndRefusesASecondFile) {
  const std::string mp3 = MakeMp3(500);
  // A 100-byte ID3v2 tag; a RIFF file with a "fmt " chunk before "data".
  std::string id3 = "ID3";
  // Version and flag bytes, then a four-byte tag size whose last byte, 0x64, is 100. The 10-byte
  // header plus the 100-byte body puts the audio at 110.
  id3 += std::string{'\x03', '\x00', '\x00', '\x00', '\x00', '\x00', '\x64'};
  id3 += std::string(100, '\0') + mp3;
  auto le32 = [](std::size_t v) {
    std::string s;
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
  };
  // The RIFF size counts "WAVE" (4), the fmt chunk (8 + 16), the data header (8) and the MP3. The
  // audio then starts at 12 + 24 + 8 = 44.
  const std::string riff = "RIFF" + le32(4 + 8 + 16 + 8 + mp3.size()) + "WAVEfmt " + le32(16) + std::string(16, '\1') +
                           "data" + le32(mp3.size()) + mp3;
  const struct {
    const char* name;
    std::string bytes;
    std::uint32_t dataStart;
  } cases[] = {{"plain.mp3", mp3, 0}, {"tagged.mp3", id3, 110}, {"wrapped.mp3", riff, 44}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    folder.WriteBytes(c.name, c.bytes);
    TrackInfo info(c.name);
    Mp3Player p;
    // Open returns 1 on success and 0 on failure.
    ASSERT_EQ(p.Open(c.name, &info), 1);
    // lame writes its own info frame first: the first header is at the start.
    EXPECT_EQ(p.DataStart(), c.dataStart);
    EXPECT_EQ(info.channels, 2u);
    EXPECT_EQ(info.bitrate, 96u);
    EXPECT_EQ(info.samplesPerSecond, 44100u);
    TrackInfo second("plain.mp3");
    // A second Open on a player that already holds a file is refused with 0.
    EXPECT_EQ(p.Open("plain.mp3", &second), 0);
    EXPECT_EQ(p.DataStart(), c.dataStart) << "the first file stays open";
    // Close returns 1 when a file was open and 0 when none was, so a second Close gives 0.
    EXPECT_EQ(p.Close(), 1);
    EXPECT_EQ(p.Close(), 0);
  }
}

TEST_F(Mp3PlayerTest, AShortJingleOpensAndAFileWithoutFramesDoesNot) {
  const std::string jingle = MakeMp3(100);
  // The test requires the file to stay under 10240 bytes, so it covers a short file.
  ASSERT_LT(jingle.size(), 10240u);
  folder.WriteBytes("jingle.mp3", jingle);
  folder.WriteBytes("noise.mp3", std::string(20000, 'x'));
  TrackInfo info("jingle.mp3");
  EXPECT_EQ(player->Open("jingle.mp3", &info), 1);
  EXPECT_EQ(player->Close(), 1);
  // 20000 bytes of 'x' contain no MP3 frame header, so Open refuses them.
  EXPECT_EQ(player->Open("noise.mp3", &info), 0);
  EXPECT_EQ(player->Open("missing.mp3", &info), 0);
  EXPECT_EQ(player->Close(), 0) << "a failed Open leaves no file open";
}

TEST_F(Mp3PlayerTest, CommandsFollowThePlayState) {
  folder.WriteBytes("tune.mp3", MakeMp3(1000));
  TrackInfo info("tune.mp3");
  ASSERT_EQ(player->Open("tune.mp3", &info), 1);
  EXPECT_EQ(player->Play(), 0) << "no output and no notify yet";
  Wire();
  // While stopped, Seek is refused and Stop is accepted, but neither posts a command.
  EXPECT_EQ(player->Seek(1), 0);
  EXPECT_EQ(player->Stop(), 1);
  EXPECT_EQ(player->CommandsSent(), 0) << "nothing is posted while stopped";
  ASSERT_EQ(player->Play(), 1);
  EXPECT_EQ(player->IsPlaying(), kb::kPlaying);
  EXPECT_EQ(player->Play(), 0);
  EXPECT_EQ(player->SetOutput(&device), 0) << "refused while playing";
  headless->AdvanceClock(50);
  EXPECT_EQ(player->Pause(), 1);
  EXPECT_EQ(player->IsPlaying(), kb::kPaused);
  headless->AdvanceClock(50);
  EXPECT_EQ(player->Resume(), 1);
  EXPECT_EQ(player->IsPlaying(), kb::kPlaying);
  EXPECT_EQ(player->Seek(0), 1);
  EXPECT_EQ(player->Stop(), 1);
  EXPECT_EQ(player->IsPlaying(), kb::kStopped);
  EXPECT_EQ(player->CommandsSent(), 4);
  EXPECT_FALSE(device.IsOpen());
  const auto calls = log.Calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front(), std::make_pair(kb::kNotifyPosition, 0));
  EXPECT_EQ(calls.back(), std::make_pair(kb::kNotifyPosition, 0)) << "the stop reports position 0";
  for (const auto& c : calls) EXPECT_NE(c.first, kb::kNotifyEnd);
  // The file stays open for another round.
  EXPECT_EQ(player->Play(), 1);
  EXPECT_EQ(player->Close(), 1);
  EXPECT_EQ(player->IsPlaying(), kb::kStopped);
}

TEST_F(Mp3PlayerTest, TheEndOfAFileIsReportedAfterItsLastFrameHasPlayed) {
  folder.WriteBytes("tune.mp3", MakeMp3(1200));
  TrackInfo info("tune.mp3");
  ASSERT_EQ(player->Open("tune.mp3", &info), 1);
  Wire();
  ASSERT_EQ(player->Play(), 1);
  AdvanceToTheEnd();
  EXPECT_EQ(player->IsPlaying(), kb::kStopped);
  const auto calls = log.Calls();
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[0], std::make_pair(kb::kNotifyPosition, 0));
  EXPECT_EQ(calls[1], std::make_pair(kb::kNotifyPosition, 1)) << "one second in";
  // When the file ends, position 0 is reported first, and only then kNotifyEnd.
  EXPECT_EQ(calls[calls.size() - 2], std::make_pair(kb::kNotifyPosition, 0));
  EXPECT_EQ(calls.back(), std::make_pair(kb::kNotifyEnd, 0));
  EXPECT_FALSE(device.IsOpen());
  // Every decoded frame was heard: the recording holds the whole tune
  // (lame's padding included) and then silence.
  const kbtest::WavFile wav = Recorded();
  std::size_t last = 0;
  for (std::size_t f = 0; f < wav.Frames(); ++f)
    if (wav.Left(f) != 0 || wav.Right(f) != 0) last = f;
  // 44100 * 1190 / 1000 = 52479 frames, about 1.19 s of the 1.2 s tune, so its tail was not cut
  // off.
  EXPECT_GT(last, 44100u * 1190 / 1000);
}

}  // namespace
