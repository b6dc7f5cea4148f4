// Movies, played by the real executable on the virtual clock.  The test
// movies show colour bars over eight blocks that spell the frame's number
// in binary (tools/make_movies.py), at 25 frames a second, with a 440 Hz
// tone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/movie_decoder.h"
#include "platform/sound_files.h"
#include "support/game_fixture.h"
#include "support/wav_file.h"

using kbtest::Frame;
using kbtest::RunHeadless;
using kbtest::TempFolder;

namespace {

const std::string kDemoMovie = std::string(KB_SOURCE_DIR) + "/games/demo/movie/bars.mpg";
const std::string kTestMovies = std::string(KB_SOURCE_DIR) + "/tests/data/movie/";

using kbtest::QuietGame;
using kbtest::ReadFile;

// The frame number the blocks of a shot spell, or -1 when a block is
// neither black nor white (no movie frame on the screen).
int FrameNumber(const Frame& f) {
  int n = 0;
  for (int bit = 0; bit < 8; ++bit) {
    const Frame::Pixel p = f.At(bit * 80 + 40, 400);
    const int level = (p.r + p.g + p.b) / 3;
    if (level > 200)
      n = n * 2 + 1;
    else if (level < 55)
      n = n * 2;
    else
      return -1;
  }
  return n;
}

// The colour bars: white on the left, blue on the right.
void ExpectBars(const Frame& f) {
  const Frame::Pixel white = f.At(40, 100), blue = f.At(600, 100);
  EXPECT_GT(white.r + white.g + white.b, 690);
  EXPECT_LT(blue.r + blue.g, 60);
  EXPECT_GT(blue.b, 220);
}

// The tone's strength between two times of a recording (left channel).
double Rms(const kbtest::WavFile& wav, int fromMs, int toMs) {
  const std::size_t a = static_cast<std::size_t>(fromMs) * 441 / 10, b = static_cast<std::size_t>(toMs) * 441 / 10;
  double sum = 0;
  for (std::size_t i = a; i < b && i < wav.Frames(); ++i) sum += double(wav.Left(i)) * wav.Left(i);
  return std::sqrt(sum / double(b - a));
}

TEST(Movie, PlaysToItsEndInTimeWithItsSoundThenTheScenarioGoesOn) {
  TempFolder game;
  game.MakeFolder("mv");
  game.WriteBytes("mv/bars.mpg", ReadFile(kDemoMovie));
  // The mistake on the last line shows when the scenario goes on.
  QuietGame(game, "＃ムービーのパス\nmv\\\n＃ムービー\nbars.mpg\n＃続き\n");
  const std::string script =
      "wait\nshot 0.png\nadvance 1000\nshot 1000.png\nadvance 1000\nshot 2000.png\nadvance 980\nshot 2980.png\n"
      "advance 120\n";
  TempFolder out;
  auto run = RunHeadless(game.path(), script, {"--audio", out.path() + "/a.wav"});
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;

  const auto movies = run.Events("movie");
  ASSERT_EQ(movies.size(), 2u);
  EXPECT_EQ(movies[0].Text("op"), "start");
  EXPECT_EQ(movies[0].Text("file"), "mv\\bars.mpg");
  EXPECT_EQ(movies[0].t, 0);
  EXPECT_EQ(movies[1].Text("op"), "end");
  EXPECT_EQ(movies[1].Number("frames"), 75);
  EXPECT_GE(movies[1].t, 3000);
  EXPECT_LE(movies[1].t, 3040);

  // Frame n is due at n × 40 ms.
  for (const auto& [shot, frame] : {std::pair{"0.png", 0}, {"1000.png", 25}, {"2000.png", 50}, {"2980.png", 74}}) {
    SCOPED_TRACE(shot);
    const Frame f = run.Shot(shot);
    ExpectBars(f);
    EXPECT_NEAR(FrameNumber(f), frame, 1);
  }
  const auto errors = run.Events("error");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].Number("line"), 5);
  EXPECT_EQ(errors[0].t, movies[1].t);

  kbtest::WavFile wav;
  ASSERT_TRUE(kbtest::ReadWav(out.path() + "/a.wav", wav));
  // The tone (its amplitude is about 2000) lasts as long as the movie.
  for (int ms = 0; ms < 2900; ms += 300) EXPECT_GT(Rms(wav, ms, ms + 100), 1000) << ms;
  EXPECT_LT(Rms(wav, 3100, 3150), 10);
}

TEST(Movie, ClicksAndKeysChangeNothingEscEndsTheGame) {
  TempFolder game;
  game.WriteBytes("bars.webm", ReadFile(kTestMovies + "bars.webm"));
  // The dialogue box stays up under the movie and shows again after it,
  // unless a key (Ctrl hides it) or a click got through.
  game.WriteText("rc.txt", "＃続き\n");
  QuietGame(game, "＃右クリックシナリオ\nrc.txt\n＃セリフ\nこんにちは\n\n＃ムービー\nbars.webm\n＃クリック待ち\n＃続き\n");
  // Each script stops soon after the movie's end (about 1000 ms).
  const std::string plain = "wait\nclick 5 5\nwait\nadvance 300\nadvance 300\nadvance 500\n";
  const std::string busy = "wait\nclick 5 5\nwait\nadvance 300\nclick 320 240\nkey ENTER\nkey SPACE\nrclick 10 10\n"
                           "key CTRL\nadvance 300\nadvance 500\n";
  auto a = RunHeadless(game.path(), plain);
  auto b = RunHeadless(game.path(), busy);
  const auto presentsA = a.Events("present"), presentsB = b.Events("present");
  ASSERT_EQ(presentsA.size(), presentsB.size());
  for (std::size_t i = 0; i < presentsA.size(); ++i) {
    EXPECT_EQ(presentsA[i].t, presentsB[i].t);
    EXPECT_EQ(presentsA[i].Number("crc32"), presentsB[i].Number("crc32"));
  }
  // The click wait after the movie still holds: no mistake was reached.
  EXPECT_TRUE(b.Events("error").empty());
  ASSERT_EQ(b.Events("movie").size(), 2u);

  auto esc = RunHeadless(game.path(), "wait\nclick 5 5\nwait\nadvance 300\nkey ESC\nadvance 100\n");
  ASSERT_EQ(esc.Events("exit").size(), 1u);
  EXPECT_EQ(esc.Events("exit")[0].t, 300);
  EXPECT_EQ(esc.Events("movie").size(), 1u);  // started, never ended
  EXPECT_EQ(esc.Events("sweeper").size(), 1u);
}

TEST(Movie, MissingFilesAndFilesThatAreNoMovies) {
  TempFolder game;
  game.WriteBytes("junk.mpg", std::string(4000, 'x'));
  game.WriteBytes("empty.mpg", "");
  // A wave file named as a movie: it opens, but holds no pictures.
  game.WriteBytes("tone.mpg", kbtest::WavBytes(1, 16, 8000, kbtest::ConstantPcm16(0, 8000)));
  QuietGame(game,
            "＃ムービー\nnone.mpg\n＃ムービー\njunk.mpg\n＃ムービー\nempty.mpg\n＃ムービー\ntone.mpg\n"
            "＃ムービーのパス\nmissing\\\n＃続き\n");
  auto run = RunHeadless(game.path(), "wait\nclick 1 1\nwait\n");
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;

  const auto errors = run.Events("error");
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].Text("message"), "ムービーのファイル名が違います");
  EXPECT_EQ(errors[0].Text("detail"), "none.mpg");
  EXPECT_EQ(errors[0].Number("line"), 2);
  // Each failed set-up shows its box once; the scenario goes on, and the
  // folder line plays nothing.
  std::vector<std::string> boxes;
  for (const auto& e : run.Events("messagebox"))
    if (e.Text("caption") == "FATAL ERROR") boxes.push_back(e.Text("text"));
  EXPECT_EQ(boxes, (std::vector<std::string>{"ファイルを開けませんでした！", "ファイルを開けませんでした！",
                                             "プライマリビデオストリームを追加できませんでした！"}));
  EXPECT_TRUE(run.Events("movie").empty());
  EXPECT_EQ(errors[1].Number("line"), 11);
}

// The decoder is a module loaded when the first movie plays: a game that
// shows none never loads it, and a program whose module is missing (or
// lies in the game's folder) fails the movie's first set-up step, says
// why, and goes on.
TEST(Movie, TheDecoderModuleIsLoadedOnlyForAMovie) {
  TempFolder bin;
  const std::string alone = bin.path() + "/kataribedori";
  std::filesystem::copy_file(kbtest::GameExecutable(), alone);
  TempFolder game;
  QuietGame(game, "＃クリック待ち\n＃ムービー\nbars.mpg\n＃続き\n");
  std::filesystem::copy_file(kDemoMovie, game.path() + "/bars.mpg");

  auto before = kbtest::RunHeadlessProgram(alone, game.path(), "wait\n");
  ASSERT_EQ(before.exitCode, 0) << before.stderrText;
  EXPECT_EQ(before.stderrText, "");

  auto run = kbtest::RunHeadlessProgram(alone, game.path(), "wait\nclick 1 1\nwait\n");
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  EXPECT_NE(run.stderrText.find("kataribedori-ffmpeg.so cannot be loaded"), std::string::npos) << run.stderrText;
  std::vector<std::string> boxes;
  for (const auto& e : run.Events("messagebox"))
    if (e.Text("caption") == "FATAL ERROR") boxes.push_back(e.Text("text"));
  EXPECT_EQ(boxes, std::vector<std::string>{"IAMMultimediaインターフェイスを取得できませんでした！"});
  EXPECT_TRUE(run.Events("movie").empty());

  // A game folder that brings a module beside a copy of the program in
  // it does not get it loaded.
  const std::string inGame = game.path() + "/kataribedori";
  std::filesystem::copy_file(kbtest::GameExecutable(), inGame);
  game.WriteBytes("kataribedori-ffmpeg.so", "not a module");
  auto planted = kbtest::RunHeadlessProgram(inGame, game.path(), "wait\nclick 1 1\nwait\n");
  ASSERT_EQ(planted.exitCode, 0) << planted.stderrText;
  EXPECT_NE(planted.stderrText.find("a module in the game's folder is not loaded"), std::string::npos)
      << planted.stderrText;
  EXPECT_TRUE(planted.Events("movie").empty());
}

TEST(Movie, ContainersOldAndNew) {
  // Half a second into each: frame 12 or 13, scaled to the full screen;
  // each ends by itself after its one second.
  for (const char* name : {"silent.mpg", "bars.avi", "bars.wmv", "bars.mp4", "bars.webm"}) {
    SCOPED_TRACE(name);
    TempFolder game;
    game.WriteBytes(name, ReadFile(kTestMovies + name));
    QuietGame(game, std::string("＃ムービー\n") + name + "\n＃クリック待ち\n");
    auto run = RunHeadless(game.path(), "wait\nadvance 500\nshot half.png\nadvance 620\n",
                           {"--pixel-format", "555"});
    const Frame f = run.Shot("half.png");
    ExpectBars(f);
    EXPECT_NEAR(FrameNumber(f), 12, 1);
    const auto movies = run.Events("movie");
    ASSERT_EQ(movies.size(), 2u);
    EXPECT_GE(movies[1].Number("frames"), 24);
    EXPECT_LE(movies[1].t, 1100);
  }
}

TEST(Movie, DamagedMoviesEndWhereTheirDataEnds) {
  const std::string whole = ReadFile(kDemoMovie);
  TempFolder game;
  game.WriteBytes("cut.mpg", whole.substr(0, whole.size() * 2 / 5));
  std::string noisy = whole.substr(0, 30000);
  for (std::size_t i = 4000; i < noisy.size(); i += 7) noisy[i] = static_cast<char>(noisy[i] * 31 + 17);
  game.WriteBytes("noisy.mpg", noisy);
  QuietGame(game, "＃ムービー\ncut.mpg\n＃ムービー\nnoisy.mpg\n＃クリック待ち\n");
  auto run = RunHeadless(game.path(), "wait\nadvance 2500\n");
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  const auto movies = run.Events("movie");
  ASSERT_EQ(movies.size(), 4u);
  // About two fifths of the frames, and the time they take.
  EXPECT_GT(movies[1].Number("frames"), 20);
  EXPECT_LT(movies[1].Number("frames"), 40);
  EXPECT_LT(movies[1].t, 1700);
  EXPECT_EQ(movies[3].Text("op"), "end");
  EXPECT_LT(movies[3].t, 2500);
}

TEST(Movie, PackedGamesNameMoviesWithTheirExtension) {
  TempFolder game;
  kbtest::WritePackedGame(game, "＃ムービー\nsilent\n＃クリック待ち\n");
  // Movies are not scrambled: the file plays as it is.
  game.WriteBytes("silent.sa1", ReadFile(kTestMovies + "silent.mpg"));
  auto run = RunHeadless(game.path(), "wait\nadvance 1100\n");
  const auto movies = run.Events("movie");
  ASSERT_EQ(movies.size(), 2u);
  EXPECT_EQ(movies[0].Text("file"), "silent.sa1");
}

// A machine too slow to show every frame: the decoder is asked for frames
// only every 200 ms.  It shows the newest frame due and skips the others,
// while the sound plays on without a gap.
class MovieDecoderTest : public kbtest::HeadlessAudioTest {};

TEST_F(MovieDecoderTest, FramesAreSkippedNeverTheSound) {
  folder.WriteBytes("bars.mpg", ReadFile(kDemoMovie));
  kb::SetGameFolder(folder.path());
  kb::MovieDecoder movie;
  ASSERT_EQ(movie.Open("bars.mpg", kb::MoviePixels::Rgb888), kb::MovieSetupStep::Done);
  movie.Start();
  std::vector<std::uint8_t> pixels(640 * 3 * 480);
  int shown = 0;
  bool ended = false;
  for (int step = 0; step < 20 && !ended; ++step) {
    const auto result = movie.Update(pixels.data(), 640 * 3);
    if (result == kb::MovieDecoder::FrameResult::NewFrame) {
      ++shown;
      // The frame due: 5 × step, the last (74) at the end.  Its blocks
      // are read from the B, G, R bytes.
      int n = 0;
      for (int bit = 0; bit < 8; ++bit) n = n * 2 + (pixels[(400 * 640 + bit * 80 + 40) * 3] > 128 ? 1 : 0);
      EXPECT_EQ(n, std::min(step * 5, 74)) << "step " << step;
    }
    ended = result == kb::MovieDecoder::FrameResult::Ended;
    headless->AdvanceClock(200);
  }
  EXPECT_TRUE(ended);
  // One frame per update: frames 0, 5, 10 … 70, then the last one.
  EXPECT_EQ(shown, 16);
  movie.Close();
  const kbtest::WavFile wav = Recorded();
  for (int ms = 0; ms < 2950; ms += 50) EXPECT_GT(Rms(wav, ms, ms + 50), 1000) << ms;
}

// Esc, the close box or a signal that ends the game gives up an open at
// once: with one queued, a movie and music that open well are refused,
// and the event stays for the main loop, which ends the game with it.
TEST_F(MovieDecoderTest, AnOpenIsGivenUpWhenThePlayerAsksToEndTheGame) {
  folder.WriteBytes("bars.mpg", ReadFile(kDemoMovie));
  kb::SetGameFolder(folder.path());
  kb::InputEvent esc{kb::EventType::KeyDown, kb::vk::kEscape, 0, 0, {}};
  kb::InputEvent close{kb::EventType::CloseRequest, 0, 0, 0, {}};
  kb::InputEvent space{kb::EventType::KeyDown, kb::vk::kSpace, 0, 0, {}};
  for (const kb::InputEvent& quit : {esc, close}) {
    headless->PushEvent(space);
    headless->PushEvent(quit);
    kb::MovieDecoder movie;
    EXPECT_NE(movie.Open("bars.mpg", kb::MoviePixels::Rgb888), kb::MovieSetupStep::Done);
    kb::MusicError error = kb::MusicError::None;
    EXPECT_EQ(kb::OpenDecodedMusic("bars.mpg", error), nullptr);
    EXPECT_EQ(error, kb::MusicError::BadFile);
    kb::InputEvent taken;
    ASSERT_TRUE(headless->PollEvent(taken));
    EXPECT_EQ(taken.key, kb::vk::kSpace);
    ASSERT_TRUE(headless->PollEvent(taken));
    EXPECT_EQ(taken.type, quit.type);
    EXPECT_FALSE(headless->PollEvent(taken));
    // Once the main loop has taken it, the same files open.
    EXPECT_EQ(movie.Open("bars.mpg", kb::MoviePixels::Rgb888), kb::MovieSetupStep::Done);
    EXPECT_NE(kb::OpenDecodedMusic("bars.mpg", error), nullptr);
  }
}

}  // namespace

namespace {

// A 16-bit stereo PCM wave file of a tenth of a second of silence at the
// rate the header claims.
std::string PcmWave(std::uint32_t rate) {
  auto le = [](std::uint32_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i) s += char((v >> (8 * i)) & 0xff);
    return s;
  };
  const std::uint32_t data = 4410 * 4;
  return "RIFF" + le(36 + data, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(2, 2) + le(rate, 4) +
         le(rate * 4, 4) + le(4, 2) + le(16, 2) + "data" + le(data, 4) + std::string(data, '\0');
}

}  // namespace

// Music whose rate the mixer cannot play is refused as a bad file: from a
// rate of a gigahertz the resampler would have built a filter of
// gigabytes.
TEST_F(MovieDecoderTest, MusicAtARateNoMixerPlaysIsRefused) {
  kb::SetGameFolder(folder.path());
  const struct {
    std::uint32_t rate;
    bool plays;
  } cases[] = {{44100, true}, {8000, true}, {999, false}, {1373809732, false}};
  for (const auto& c : cases) {
    folder.WriteBytes("m.wav", PcmWave(c.rate));
    kb::MusicError error = kb::MusicError::None;
    const bool opened = kb::OpenDecodedMusic("m.wav", error) != nullptr;
    EXPECT_EQ(opened, c.plays) << c.rate;
    if (!c.plays) {
      EXPECT_EQ(error, kb::MusicError::BadFile) << c.rate;
    }
  }
}

namespace {

// What this process has read so far: "rchar:" the bytes, "syscr:" the
// reads.
std::uint64_t ReadSoFar(const std::string& what) {
  std::ifstream io("/proc/self/io");
  std::string key;
  std::uint64_t value = 0;
  while (io >> key >> value)
    if (key == what) return value;
  return 0;
}
std::uint64_t BytesRead() { return ReadSoFar("rchar:"); }

}  // namespace

// Music whose packets give no sound ends: a wave header of a codec that
// takes nothing from zeros, then gigabytes of them (stored sparse), once
// had a single Render read the whole file, holding the mixer for seconds.
// Now it gives up within the moment a packet may take, having read a
// part of the file that depends on the machine's speed, far from all.
TEST_F(MovieDecoderTest, MusicWhosePacketsGiveNoSoundEndsWithoutReadingTheFileThrough) {
  kb::SetGameFolder(folder.path());
  const char fmt[] = "RIFF\x0c\x04\x00\x00WAVEfmt \x10\x00\x00\x00\x41\x00\x02\x00\x44\xac\x00\x00\x10\xb1\x02\x00"
                    "\x04\x00\x10\x00"
                    "data";
  std::string head(fmt, sizeof fmt - 1);
  head += std::string(17, '\0') + "H" + std::string(5, '\0');
  folder.WriteBytes("z.wav", head);
  constexpr std::uint64_t kSize = std::uint64_t{8} << 30;
  std::filesystem::resize_file(std::filesystem::path(folder.path()) / "z.wav", kSize);
  kb::MusicError error = kb::MusicError::None;
  const std::shared_ptr<kb::MusicVoice> music = kb::OpenDecodedMusic("z.wav", error);
  ASSERT_NE(music, nullptr);
  const std::uint64_t before = BytesRead();
  std::vector<std::int16_t> out(2 * 2048);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(music->Render(out.data(), 2048), 0u);
  EXPECT_LT(BytesRead() - before, kSize / 4);
}

// A damaged AVI whose sound turns from two channels to one midway plays
// on: the frames unlike those the resampler was made for are dropped,
// where converting them read a plane they do not have (the movie
// fuzzer's crash).
TEST_F(MovieDecoderTest, SoundThatChangesItsChannelsMidwayIsDroppedNotConverted) {
  folder.WriteBytes("m.avi", ReadFile(kTestMovies + "sound-changes-channels.avi"));
  kb::SetGameFolder(folder.path());
  kb::MovieDecoder movie;
  ASSERT_EQ(movie.Open("m.avi", kb::MoviePixels::Rgb565), kb::MovieSetupStep::Done);
  movie.Start();
  std::vector<std::uint8_t> pixels(640 * 2 * 480);
  for (int step = 0; step < 10; ++step) {
    if (movie.Update(pixels.data(), 640 * 2) == kb::MovieDecoder::FrameResult::Ended) break;
    headless->AdvanceClock(20);
  }
  movie.Stop();
  movie.Close();
}

// A damaged WMV header on which the demuxer seeks back and reads at the end
// of the file again and again (found by the movie fuzzer: tens of
// thousands of reads until the open's second was up) is refused after a
// few dozen reads at the end.  The file is not among the fuzzer's seeds:
// its variations spend their time in the demuxer's header records, and the
// fuzzer reached no less without them.
TEST_F(MovieDecoderTest, ADemuxerStuckAtTheEndOfTheFileIsStopped) {
  folder.WriteBytes("m.wmv", ReadFile(std::string(KB_SOURCE_DIR) +
                                      "/tests/data/damaged/asf-header-read-at-the-end-again-and-again.wmv"));
  kb::SetGameFolder(folder.path());
  kb::MovieDecoder movie;
  const std::uint64_t before = ReadSoFar("syscr:");
  EXPECT_NE(movie.Open("m.wmv", kb::MoviePixels::Rgb565), kb::MovieSetupStep::Done);
  EXPECT_LT(ReadSoFar("syscr:") - before, 1000u);
  movie.Close();
}

// Music and movies read their own file only: a list that names another
// file (here a concatenation list, which opens the files it names on its
// own, relative to the working folder for a movie) is not followed.
TEST_F(MovieDecoderTest, MusicOrAMovieThatNamesAnotherFileIsRefused) {
  kb::SetGameFolder(folder.path());
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  folder.WriteBytes("other.wav", PcmWave(44100));
  folder.WriteBytes("list.wav", "ffconcat version 1.0\nfile 'other.wav'\n");
  kb::MusicError error = kb::MusicError::None;
  EXPECT_NE(kb::OpenDecodedMusic("other.wav", error), nullptr);
  EXPECT_EQ(kb::OpenDecodedMusic("list.wav", error), nullptr);
  EXPECT_EQ(error, kb::MusicError::BadFile);

  folder.WriteBytes("other.mpg", ReadFile(kTestMovies + "silent.mpg"));
  folder.WriteBytes("list.mpg", "ffconcat version 1.0\nfile 'other.mpg'\n");
  kb::MovieDecoder movie;
  EXPECT_EQ(movie.Open("other.mpg", kb::MoviePixels::Rgb565), kb::MovieSetupStep::Done);
  movie.Close();
  EXPECT_NE(movie.Open("list.mpg", kb::MoviePixels::Rgb565), kb::MovieSetupStep::Done);
  movie.Close();
  std::filesystem::current_path(before);
}
