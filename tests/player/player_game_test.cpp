// The player's layer end to end: the real game run headless with a
// settings file, checked through the trace and the recorded sound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/game_fixture.h"
#include "support/wav_file.h"

namespace {

// A game that plays a CD track (music) at once and a wave sound 400 ms
// later, each alone.
struct MusicAndSoundGame {
  // Each command in the scenario runs in turn: CD track 2 starts at once, a 400 ms wait, then
  // tone.wav, another 400 ms wait, and a click wait that holds the run open. The music and the
  // sound are meant never to overlap.
  MusicAndSoundGame() {
    folder.WriteText("start.txt",
                     "＃ＣＤ\n2\n＃時間待ち\n400\n＃音\ntone.wav\n＃時間待ち\n400\n＃クリック待ち\n");
    folder.WriteBytes("tone.wav", kbtest::ToneWav(200, 440));
    folder.MakeFolder("cdaudio");
    folder.WriteBytes("cdaudio/track02.wav", kbtest::ToneWav(300, 523));
  }
  kbtest::TempFolder folder;
};

// The largest sample in the music's window and in the sound's window of one recording. A source
// that stayed silent reads as 0.
struct Peaks {
  int music = 0, sound = 0;
};

// An empty `settings` passes no --settings argument at all, so that run uses the defaults. A run
// with settings gets a file in a fresh folder of its own.
Peaks PlayRecorded(const MusicAndSoundGame& game, const std::string& settings) {
  kbtest::TempFolder files("kbsettings");
  std::vector<std::string> args = {"--audio", files.path() + "/out.wav"};
  if (!settings.empty()) {
    files.WriteBytes("settings.ini", settings);
    args.insert(args.end(), {"--settings", files.path() + "/settings.ini"});
  }
  // The script waits, then advances 900 ms, which covers both 400 ms waits and so both sources.
  const kbtest::RunResult run = kbtest::RunHeadless(game.folder.path(), "wait\nadvance 900\n", args);
  EXPECT_EQ(run.exitCode, 0) << run.stderrText;
  kbtest::WavFile wav;
  EXPECT_TRUE(kbtest::ReadWav(files.path() + "/out.wav", wav));
  Peaks p;
  // The music window (50–250 ms) ends before the sound starts at 400 ms, and the sound window
  // (450–550 ms) starts after it. This keeps each peak to one source.
  p.music = kbtest::PeakIn(wav, kbtest::FrameAtMs(50), kbtest::FrameAtMs(250));
  p.sound = kbtest::PeakIn(wav, kbtest::FrameAtMs(450), kbtest::FrameAtMs(550));
  // The gap between them must be silent, or one source's tail could raise the other's peak.
  EXPECT_EQ(kbtest::PeakIn(wav, kbtest::FrameAtMs(320), kbtest::FrameAtMs(390)), 0);
  return p;
}

TEST(PlayerVolumes, MusicAtFiftyIsHalfTheAmplitudeAndSoundsAreUnchanged) {
  MusicAndSoundGame game;
  const Peaks full = PlayRecorded(game, "");
  const Peaks half = PlayRecorded(game, "# mine\nmusic_volume = 50\n");
  // A full peak above 4000 makes halving a change far larger than the tolerance of 2 that the next
  // check allows for rounding.
  ASSERT_GT(full.music, 4000);
  EXPECT_NEAR(half.music, full.music / 2, 2);
  EXPECT_EQ(half.sound, full.sound);
  // Sounds follow their own volume, and mute silences everything.
  const Peaks quiet = PlayRecorded(game, "sound_volume = 25\n");
  EXPECT_EQ(quiet.music, full.music);
  EXPECT_NEAR(quiet.sound, full.sound / 4, 2);
  const Peaks muted = PlayRecorded(game, "mute = on\n");
  EXPECT_EQ(muted.music, 0);
  EXPECT_EQ(muted.sound, 0);
}

TEST(PlayerSettingsFile, ABrokenFileWarnsOnceAndPlaysAtTheDefaults) {
  MusicAndSoundGame game;
  const Peaks full = PlayRecorded(game, "");
  kbtest::TempFolder files("kbsettings");
  files.WriteBytes("settings.ini", "music_volume = 50\nmusic_volume = loud\nsound_volume = nothing\n");
  const kbtest::RunResult run = kbtest::RunHeadless(
      game.folder.path(), "wait\nadvance 900\n",
      {"--audio", files.path() + "/out.wav", "--settings", files.path() + "/settings.ini"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.stderrText, "kataribedori: the settings file " + files.path() +
                                "/settings.ini is broken (line 2: music_volume takes a number from 0 to 100); "
                                "the defaults are used\n");
  kbtest::WavFile wav;
  ASSERT_TRUE(kbtest::ReadWav(files.path() + "/out.wav", wav));
  EXPECT_EQ(kbtest::PeakIn(wav, kbtest::FrameAtMs(50), kbtest::FrameAtMs(250)), full.music);
  // Nothing was changed: the file stays as the player left it.
  EXPECT_EQ(files.ReadBytes("settings.ini"), "music_volume = 50\nmusic_volume = loud\nsound_volume = nothing\n");
}

}  // namespace

namespace {

// A game that writes a saved game after a page and a timed wait.
std::string SavedGameAfter(const std::string& script, const std::vector<std::string>& args = {}) {
  // The scenario sets 数 to 3, shows a page, waits 300 ms, saves s.dat and offers a choice.
  // "(none)" marks a run that never wrote the save.
  kbtest::TempFolder game;
  kbtest::WritePackedGame(game, "＃変数宣言\n数\n\n数＝3\n＃セリフ\n一\n\n＃時間待ち\n300\n＃セーブ\ns.dat\n"
                                "＃選択\nはい\n\n＃1\n＃＃＃＃\n");
  const kbtest::RunResult run = kbtest::RunHeadless(game.path(), script, args);
  EXPECT_EQ(run.exitCode, 0) << run.stderrText;
  EXPECT_TRUE(run.Events("error").empty());
  return game.Exists("s.dat") ? game.ReadBytes("s.dat") : std::string("(none)");
}

TEST(PlayerLayer, NothingOfItReachesASavedGame) {
  // The click ends the page, and 400 ms passes the 300 ms wait, so the save is written with no
  // player input but these.
  const std::string plain = SavedGameAfter("wait\nclick 1 1\nadvance 400\nwait\n");
  ASSERT_NE(plain, "(none)");
  kbtest::TempFolder files("kbsettings");
  files.WriteBytes("settings.ini", "music_volume = 10\nspeech = off\nskip = all\n");
  // This run uses the wheel, Esc, F1 with a menu change, A and Tab under a non-default settings
  // file. Its save must still match the plain one byte for byte.
  const std::string used = SavedGameAfter(
      "wait\nwheel up\nkey ESC\nkey F1\nkey DOWN\nkey DOWN\nkey ENTER\nkey ESC\nkey A\nkey TAB\nwait\nadvance 20\n"
      "wheel up\nadvance 100\nkey ESC\nadvance 400\nwait\n",
      {"--settings", files.path() + "/settings.ini"});
  EXPECT_EQ(used, plain);
}

}  // namespace
