// The sound commands end to end: the real game run headless, checked
// through the trace (media commands, sounds started and stopped, error
// pages) and the recorded sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "media/media_control.h"
#include "platform/files.h"
#include "support/engine_fixture.h"
#include "support/game_fixture.h"
#include "support/wav_file.h"

namespace {

using kbtest::TraceEvent;

// A Standard MIDI File: `notes` eighth notes on a piano at 120 beats a
// minute, then all sound off.
std::string MidiFile(const std::vector<int>& notes) {
  std::string track;
  auto add = [&](std::initializer_list<int> bytes) {
    for (int b : bytes) track += static_cast<char>(b);
  };
  add({0, 0xC0, 0});
  for (int n : notes) {
    add({0, 0x90, n, 100});
    add({96, 0x80, n, 0});
  }
  add({0, 0xB0, 120, 0, 0, 0xFF, 0x2F, 0});
  auto be = [](std::uint32_t v, int bytes) {
    std::string out;
    for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
  };
  return "MThd" + be(6, 4) + be(0, 2) + be(1, 2) + be(192, 2) + "MTrk" +
         be(static_cast<std::uint32_t>(track.size()), 4) + track;
}

// A game folder with the sounds the tests play: "tone.wav" (200 ms),
// "loop.wav", "tune.mid", "tune.mp3" (made by lame, 44100 Hz stereo,
// about 0.6 s) and, with a disc, "cdaudio/track02.wav" and
// "cdaudio/track03.wav" (300 ms each).
struct SoundGame {
  explicit SoundGame(const std::string& scenario, bool disc = true) {
    folder.WriteText("start.txt", scenario);
    folder.WriteBytes("tone.wav", kbtest::ToneWav(200, 440));
    folder.WriteBytes("loop.wav", kbtest::ToneWav(100, 330, 4000, 11025));
    folder.WriteBytes("tune.mid", MidiFile({60, 67}));
    folder.WriteBytes("chord.wav", Mp3Source());
    const std::string command = "lame --quiet -b 96 --cbr --resample 44.1 --noreplaygain -m j '" + folder.path() + "/chord.wav' '" +
                                folder.path() + "/tune.mp3'";
    EXPECT_EQ(std::system(command.c_str()), 0) << "lame is needed";
    if (disc) {
      folder.MakeFolder("cdaudio");
      folder.WriteBytes("cdaudio/track02.wav", kbtest::ToneWav(300, 523));
      folder.WriteBytes("cdaudio/track03.wav", kbtest::ToneWav(300, 659));
    }
  }

  // 0.6 s of a stereo chord at 44100 Hz, the source of tune.mp3.
  static std::string Mp3Source() {
    std::vector<std::int16_t> samples;
    for (int i = 0; i < 44100 * 6 / 10; ++i) {
      const double t = i / 44100.0;
      samples.push_back(static_cast<std::int16_t>(6000 * std::sin(2 * 3.14159265 * 440 * t)));
      samples.push_back(static_cast<std::int16_t>(6000 * std::sin(2 * 3.14159265 * 660 * t)));
    }
    return kbtest::WavBytes(44100, 2, 16, samples);
  }

  kbtest::RunResult Play(const std::string& script, std::vector<std::string> args = {}) {
    return kbtest::RunHeadless(folder.path(), script, args);
  }

  kbtest::TempFolder folder;
};

// "op by file" for each sound event, "error MESSAGE" for each error page,
// "notice" for each notice.
std::vector<std::string> Story(const kbtest::RunResult& run) {
  std::vector<std::string> story;
  for (const TraceEvent& e : run.trace) {
    if (e.ev == "sound") story.push_back(e.Text("op") + " " + e.Text("by") + " " + e.Text("file"));
    if (e.ev == "error") story.push_back("error " + e.Text("message"));
    if (e.ev == "notice") story.push_back("notice");
  }
  return story;
}

// "cmd = code" for each media command.
std::vector<std::string> MediaCommands(const kbtest::RunResult& run, const std::string& start) {
  std::vector<std::string> out;
  for (const TraceEvent& e : run.Events("media"))
    if (e.Text("cmd").rfind(start, 0) == 0) out.push_back(e.Text("cmd") + "= " + std::to_string(e.Number("code")));
  return out;
}

TEST(SoundCommands, WaveSoundsAndTheLoopSoundShareTheirChannelAsTheyShould) {
  // "＃音" with a missing file stops the loop before its error; the loop
  // comes back at the next poll.  "＃音ループ" with a missing file keeps the
  // old loop, which also comes back.  "＃音止め" ends it for good.
  SoundGame game(
      "＃音ループ\nloop.wav\n＃音\nmissing.wav\n＃音ループ\nmissing.wav\n＃音\ntone.wav\n"
      "＃時間待ち\n300\n＃音止め\n＃時間待ち\n200\n＃クリック待ち\n");
  auto run = game.Play("wait\nclick 1 1\nwait\nclick 1 1\nwait\nadvance 600\nwait\n");
  EXPECT_EQ(Story(run), (std::vector<std::string>{
                            "loop loop loop.wav", "stop loop loop.wav",
                            "error 音のファイルがありません", "loop loop loop.wav",
                            "stop loop loop.wav", "error 音ループのファイルがありません",
                            "loop loop loop.wav", "stop loop loop.wav",  // "＃音" takes the channel
                            "play wave tone.wav", "loop loop loop.wav",  // … and the loop returns
                            "end wave tone.wav", "stop loop loop.wav"}));
  EXPECT_EQ(MediaCommands(run, "open tone"),
            (std::vector<std::string>{"open tone.wav type waveaudio alias wsnd= 0"}));
  // The one-shot wave's end is seen by the poll when it has played its
  // 200 ms.
  long long started = -1, ended = -1;
  for (const TraceEvent& e : run.Events("sound")) {
    if (e.Text("by") != "wave") continue;
    (e.Text("op") == "play" ? started : ended) = e.t;
  }
  EXPECT_EQ(ended - started, 200);
}

struct CdCase {
  const char* name;
  bool disc;
  const char* lines;  // after "＃ＣＤ"
  std::vector<std::string> story;
  std::vector<std::string> plays;
};

// The case's name in test output, in place of its bytes.
void PrintTo(const CdCase& c, std::ostream* os) { *os << c.name; }

class CdTrack : public ::testing::TestWithParam<CdCase> {};

TEST_P(CdTrack, PlaysJumpsOrReports) {
  const CdCase& c = GetParam();
  SoundGame game(std::string("＃ＣＤ") + c.lines + "\n着いた\n＃ラベル\nないとき\n着いた２\n", c.disc);
  // The run ends at the first error page: the game's end stops the CD.
  auto run = game.Play("wait\n");
  EXPECT_EQ(Story(run), c.story);
  EXPECT_EQ(MediaCommands(run, "play cdaudio"), c.plays);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CdTrack,
    ::testing::Values(
        CdCase{"MiddleTrack", true, "\n2", {"play cd cdaudio\\track02.wav", "error シナリオ上のミスです。", "stop cd cdaudio\\track02.wav"},
               {"play cdaudio from 2 to 3= 0"}},
        // The last track: the range to the next one fails, the open-ended
        // play starts it.
        CdCase{"LastTrack", true, "\n3", {"play cd cdaudio\\track03.wav", "error シナリオ上のミスです。", "stop cd cdaudio\\track03.wav"},
               {"play cdaudio from 3 to 4= 282", "play cdaudio from 3 = 0"}},
        CdCase{"MissingTrack",
               true,
               "\n4＋1",
               {"error 音楽トラックがないか、無効なトラックです"},
               {"play cdaudio from 5 to 6= 282", "play cdaudio from 5 = 282"}},
        CdCase{"NoDisc", false, "\n2", {"error ＣＤが入っていないか、"}, {"play cdaudio from 2 to 3= 262",
                                                                      "play cdaudio from 2 = 262"}},
        // "確認" without a disc jumps to its label: the next line run is
        // the one after the label.
        CdCase{"ConfirmJumps", false, "確認\n2\nないとき", {"error シナリオ上のミスです。"},
               {"play cdaudio from 2 to 3= 262", "play cdaudio from 2 = 262"}},
        CdCase{"ConfirmWithoutLabel", false, "確認\n2\nどこにもない", {"error ＣＤ確認時のラベルが見つかりません"},
               {"play cdaudio from 2 to 3= 262", "play cdaudio from 2 = 262"}},
        CdCase{"NoTrackLine", true, "\n", {"error ＃ＣＤのトラックが指定されていません"}, {}}),
    [](const ::testing::TestParamInfo<CdCase>& p) { return std::string(p.param.name); });

TEST(CdTrack, ConfirmJumpLandsAfterTheLabel) {
  SoundGame game("＃ＣＤ確認\n2\nないとき\n着いた\n＃ラベル\nないとき\n着いた２\n", false);
  auto run = game.Play("wait\n");
  ASSERT_EQ(run.Events("error").size(), 1u);
  EXPECT_EQ(run.Events("error")[0].Text("detail"), "着いた２");
}

TEST(CdTrack, ALoopingTrackStartsAgainAndStopsForGood) {
  SoundGame game("＃ＣＤループ\n2\n＃時間待ち\n700\n＃ＣＤ止め\n＃時間待ち\n500\n＃クリック待ち\n");
  auto run = game.Play("wait\nadvance 1300\n");
  EXPECT_EQ(Story(run), (std::vector<std::string>{"loop cd cdaudio\\track02.wav", "end cd cdaudio\\track02.wav",
                                                  "loop cd cdaudio\\track02.wav", "end cd cdaudio\\track02.wav",
                                                  "loop cd cdaudio\\track02.wav", "stop cd cdaudio\\track02.wav"}));
  // The device stays open between rounds: no second "open".
  EXPECT_EQ(MediaCommands(run, "open"), (std::vector<std::string>{"open cdaudio= 0"}));
}

TEST(Music, StopAndAPlainStartEndTheRepetition) {
  // "止め" ends the looping MIDI tune, and an MP3 started without "ループ"
  // ends the repetition of the one it replaces: nothing comes round again
  // after either tune's end.
  SoundGame game(
      "＃ＭＩＤＩループ\ntune.mid\n＃ＭＰ３ループ\ntune.mp3\n＃時間待ち\n100\n＃ＭＩＤＩ止め\n＃ＭＰ３\ntune.mp3\n"
      "＃時間待ち\n3000\n＃クリック待ち\n");
  auto run = game.Play("wait\nadvance 3200\n");
  EXPECT_EQ(Story(run), (std::vector<std::string>{"loop midi tune.mid", "loop mp3 tune.mp3", "stop midi tune.mid",
                                                  "stop mp3 tune.mp3", "play mp3 tune.mp3", "end mp3 tune.mp3"}));
}

TEST(Music, AMidiTuneEndsWithItsLastNoteSoItsRepeatsComeOnTime) {
  // The tune is two eighth notes at 120 beats a minute: half a second.
  // Played once, it ends within its short fade; looping, it comes round
  // at the next media poll after its last note.
  for (const bool loop : {false, true}) {
    SCOPED_TRACE(loop ? "loop" : "once");
    SoundGame game(std::string(loop ? "＃ＭＩＤＩループ\n" : "＃ＭＩＤＩ\n") + "tune.mid\n＃クリック待ち\n");
    const std::string wavPath = game.folder.path() + "/mix.wav";
    auto run = game.Play("wait\nadvance 2000\n", {"--audio", wavPath});
    std::vector<long long> starts, ends;
    for (const TraceEvent& e : run.Events("sound")) {
      if (e.Text("op") == "play" || e.Text("op") == "loop") starts.push_back(e.t);
      if (e.Text("op") == "end") ends.push_back(e.t);
    }
    ASSERT_FALSE(starts.empty());
    ASSERT_FALSE(ends.empty());
    EXPECT_GE(ends[0] - starts[0], 500);
    if (!loop) {
      EXPECT_EQ(starts.size(), 1u);
      EXPECT_LE(ends[0] - starts[0], 1100);
      // What sounds on after the last note only fades.
      kbtest::WavFile wav;
      ASSERT_TRUE(kbtest::ReadWav(wavPath, wav));
      const int during = kbtest::PeakIn(wav, 0, kbtest::FrameAtMs(ends[0]));
      EXPECT_GT(during, 500);
      EXPECT_LE(kbtest::PeakIn(wav, kbtest::FrameAtMs(ends[0]), wav.Frames()), during);
      EXPECT_EQ(kbtest::PeakIn(wav, kbtest::FrameAtMs(ends[0] + 600), wav.Frames()), 0);
      continue;
    }
    ASSERT_GE(starts.size(), 3u) << "two repeats in two seconds";
    for (std::size_t i = 1; i < starts.size(); ++i) {
      EXPECT_GE(starts[i] - starts[i - 1], 500);
      EXPECT_LE(starts[i] - starts[i - 1], 650);
    }
  }
}

TEST(Music, AfterARestartLoopingMusicGoesOnWhileWaveAndCdAreSilent) {
  SoundGame game("＃ＭＩＤＩループ\ntune.mid\n＃ＭＰ３ループ\ntune.mp3\n＃音ループ\nloop.wav\n＃ＣＤループ\n2\n");
  // The scenario runs off its end at once; the restart's page holds the
  // game for three seconds, while the media poll still runs.
  auto run = game.Play("wait\nadvance 3000\n");
  const std::vector<std::string> story = Story(run);
  const auto restart = std::find(story.begin(), story.end(), "error シナリオが終了しました。");
  ASSERT_NE(restart, story.end());
  const std::vector<std::string> after(restart + 1, story.end());
  // At the restart the loop sound and the CD stop; MIDI and MP3 are not
  // touched and keep coming round.
  ASSERT_GE(after.size(), 2u);
  EXPECT_EQ(after[0], "stop loop loop.wav");
  EXPECT_EQ(after[1], "stop cd cdaudio\\track02.wav");
  for (std::size_t i = 2; i < after.size(); ++i) {
    EXPECT_EQ(after[i].find(" loop.wav"), std::string::npos) << after[i];
    EXPECT_EQ(after[i].find(" cd "), std::string::npos) << after[i];
  }
  EXPECT_NE(std::find(after.begin(), after.end(), "loop mp3 tune.mp3"), after.end());
  EXPECT_NE(std::find(after.begin(), after.end(), "loop midi tune.mid"), after.end());
}

TEST(Music, MediaControlMp3FailureShowsItsNoticeOnce) {
  // "＃ＭＰ３選択" asks at start-up; "no" picks the media-control device,
  // which cannot play a file that is no MP3.
  SoundGame game("＃ＭＰ３\nbroken.mp3\n＃ＭＰ３\nbroken.mp3\n＃ＭＰ３\ntune.mp3\n＃時間待ち\n100\n＃クリック待ち\n");
  game.folder.WriteText("mero.ini", "＃ＭＰ３選択\n");
  game.folder.WriteBytes("broken.mp3", std::string(4000, 'x'));
  auto run = game.Play("answer ok\nanswer ok\nanswer no\nwait\nclick 1 1\nwait\nadvance 200\n");
  EXPECT_EQ(Story(run), (std::vector<std::string>{"notice", "play mp3 tune.mp3", "stop mp3 tune.mp3"}));
  EXPECT_EQ(MediaCommands(run, "play MP3"),
            (std::vector<std::string>{"play MP3 from 0= 263", "play MP3 from 0= 263", "play MP3 from 0= 0"}));
}

TEST(Music, TheSingleChannelNoticeComesAtTheFirstMp3CommandUnlessTheKeyIsSet) {
  // "のパス" shows it just as a playing "＃ＭＰ３" would; once.
  for (const bool key : {false, true}) {
    SoundGame game("＃ＭＰ３のパス\n\n＃ＭＰ３\ntune.mp3\n＃ＭＰ３止め\n＃クリック待ち\n");
    if (key) game.folder.WriteText("mero.ini", "＃チャンク\n");
    auto run = game.Play(std::string("answer ok\nanswer ok\nwait\n") + (key ? "" : "click 1 1\nwait\n"),
                         {"--wave-outputs", "1"});
    const std::vector<std::string> expected =
        key ? std::vector<std::string>{"play mp3 tune.mp3", "stop mp3 tune.mp3"}
            : std::vector<std::string>{"notice", "play mp3 tune.mp3", "stop mp3 tune.mp3"};
    EXPECT_EQ(Story(run), expected) << (key ? "with" : "without") << " the key";
    if (!key) {
      ASSERT_EQ(run.Events("notice").size(), 1u);
      EXPECT_EQ(run.Events("notice")[0].Text("first"), "●注意");
    }
  }
}

TEST(Music, MidiWithoutASoundFontSaysWhatToInstall) {
  SoundGame game("＃ＭＩＤＩ\ntune.mid\n");
  setenv("KATARIBEDORI_SOUNDFONT", "/nonexistent.sf2", 1);
  auto run = game.Play("wait\n");
  unsetenv("KATARIBEDORI_SOUNDFONT");
  ASSERT_FALSE(run.Events("error").empty());
  const TraceEvent e = run.Events("error")[0];
  EXPECT_NE(e.Text("message").find("type sequencer alias MUSIC"), std::string::npos);
  EXPECT_NE(e.Text("detail").find("timgm6mb-soundfont"), std::string::npos) << e.Text("detail");
  EXPECT_FALSE(game.folder.Exists("MID_CPY")) << "the copy goes at the end";
}

// Everything the game decoded is heard, at the time it was started: the
// wave, the MIDI tune, the CD track and the MP3, with silence between.
// The MP3 comes out of the internal player sample for sample as the
// decoding tool gives it, to its last frame.
TEST(SoundAsSound, EachSoundIsHeardWhenItStartsAndTheMp3ToItsLastFrame) {
  SoundGame game(
      "＃時間待ち\n100\n＃音\ntone.wav\n＃時間待ち\n400\n＃ＭＩＤＩ\ntune.mid\n＃時間待ち\n500\n＃ＭＩＤＩ止め\n"
      "＃時間待ち\n200\n＃ＣＤ\n2\n＃時間待ち\n500\n＃ＭＰ３\ntune.mp3\n＃時間待ち\n1000\n＃クリック待ち\n");
  const std::string wavPath = game.folder.path() + "/mix.wav";
  auto run = game.Play("wait\nadvance 2800\n", {"--audio", wavPath});
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  kbtest::WavFile wav;
  ASSERT_TRUE(kbtest::ReadWav(wavPath, wav));
  using kbtest::FrameAtMs;
  using kbtest::PeakIn;
  // When each sound started and stopped, by the trace.
  std::map<std::string, long long> from, to;
  for (const TraceEvent& e : run.Events("sound")) {
    if (e.Text("op") == "play") from[e.Text("by")] = e.t;
    if (e.Text("op") == "stop" || e.Text("op") == "end") to[e.Text("by")] = e.t;
  }
  ASSERT_EQ(from.size(), 4u);
  EXPECT_EQ(from["wave"], 101) << "after the first 100 ms wait";
  EXPECT_EQ(PeakIn(wav, 0, FrameAtMs(from["wave"])), 0);
  EXPECT_GT(PeakIn(wav, FrameAtMs(from["wave"]), FrameAtMs(from["wave"] + 20)), 4000);
  EXPECT_GT(PeakIn(wav, FrameAtMs(from["wave"] + 180), FrameAtMs(from["wave"] + 200)), 4000);
  EXPECT_EQ(PeakIn(wav, FrameAtMs(from["wave"] + 200), FrameAtMs(from["midi"])), 0);
  EXPECT_GT(PeakIn(wav, FrameAtMs(from["midi"]), FrameAtMs(to["midi"])), 500);
  EXPECT_EQ(PeakIn(wav, FrameAtMs(to["midi"]), FrameAtMs(from["cd"])), 0);
  EXPECT_GT(PeakIn(wav, FrameAtMs(from["cd"]), FrameAtMs(from["cd"] + 20)), 4000);
  EXPECT_GT(PeakIn(wav, FrameAtMs(from["cd"] + 280), FrameAtMs(from["cd"] + 300)), 4000);
  EXPECT_EQ(PeakIn(wav, FrameAtMs(from["cd"] + 300), FrameAtMs(from["mp3"])), 0);

  // The reference decode of the same file.
  const std::string command = std::string(KB_MPEGDEC) + " '" + game.folder.path() + "/tune.mp3' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::vector<std::int16_t> reference;
  std::int16_t sample = 0;
  while (std::fread(&sample, sizeof sample, 1, pipe) == 1) reference.push_back(sample);
  ASSERT_EQ(pclose(pipe), 0);
  ASSERT_GT(reference.size(), 44100u);
  const std::size_t start = FrameAtMs(from["mp3"]);
  ASSERT_GE(wav.Frames(), start + reference.size() / 2 + 100);
  std::size_t differing = 0;
  for (std::size_t f = 0; f < reference.size() / 2; ++f)
    if (wav.Left(start + f) != reference[f * 2] || wav.Right(start + f) != reference[f * 2 + 1]) ++differing;
  EXPECT_EQ(differing, 0u);
  // … and nothing after its last frame.
  EXPECT_EQ(PeakIn(wav, start + reference.size() / 2, wav.Frames()), 0);
}

// A disc's folder and its tracks' files are looked for once while it is
// open: a play after the first opens the file of its track and looks for
// nothing else, ranges to the next track included.  Opened again, the
// disc is looked at afresh.
class CdLookups : public kbtest::EngineTest {};

TEST_F(CdLookups, EachTrackIsFoundOnceWhileTheDiscIsOpen) {
  game->MakeFolder("cdaudio");
  game->WriteBytes("cdaudio/track02.wav", kbtest::ToneWav(300, 523));
  game->WriteBytes("cdaudio/track03.wav", kbtest::ToneWav(300, 659));
  std::map<std::string, int> found;
  kb::SetFoundObserver([&](const std::string& path) { ++found[path]; });
  auto round = [&] {
    found.clear();
    EXPECT_EQ(kb::SendMediaCommand("play cdaudio from 2 to 3"), 0);
    EXPECT_EQ(kb::SendMediaCommand("play cdaudio from 3"), 0);
    EXPECT_EQ(kb::SendMediaCommand("play cdaudio from 3 to 4"), 282);
    return found;
  };
  const std::map<std::string, int> opened{{"cdaudio/track02.wav", 1}, {"cdaudio/track03.wav", 1}};
  ASSERT_EQ(kb::SendMediaCommand("open cdaudio"), 0);
  EXPECT_NE(round(), opened);  // the first looks for the disc and its last track
  EXPECT_EQ(round(), opened);
  EXPECT_EQ(round(), opened);
  // A track added while the disc is out is found when it is opened again.
  game->WriteBytes("cdaudio/track04.wav", kbtest::ToneWav(300, 784));
  ASSERT_EQ(kb::SendMediaCommand("close cdaudio"), 0);
  ASSERT_EQ(kb::SendMediaCommand("open cdaudio"), 0);
  EXPECT_EQ(kb::SendMediaCommand("play cdaudio from 3 to 4"), 0);
  kb::SendMediaCommand("close cdaudio");
  kb::SetFoundObserver({});
}

}  // namespace
