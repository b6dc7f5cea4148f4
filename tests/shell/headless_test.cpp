// The headless interface itself: the input script, exit codes, shots and
// the sameness of repeated runs.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "support/game_fixture.h"
#include "support/wav_file.h"

using kbtest::RunHeadless;
using kbtest::TempFolder;

namespace {

using kbtest::QuietGame;

TEST(HeadlessScript, UnknownCommandsEndTheRunNamingTheLine) {
  TempFolder game;
  QuietGame(game, "＃クリック待ち\n");
  const struct {
    const char* script;
    const char* fragment;
  } cases[] = {
      {"wait\n# a comment\njump 3\n", "script line 3: unknown command"},
      {"click 10\n", "script line 1: needs X and Y"},
      {"key F13\n", "script line 1: unknown key"},
      {"answer maybe\n", "script line 1"},
      {"advance -5\n", "script line 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    auto run = RunHeadless(game.path(), c.script);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.stderrText.find(c.fragment), std::string::npos) << run.stderrText;
    EXPECT_TRUE(run.trace.empty());
  }
}

TEST(HeadlessScript, RunawayScenarioEndsWithCode3) {
  TempFolder game;
  // With errors off the end of the scenario restarts at once, for ever.
  // The comment lines keep the restarts (each clears every variable table)
  // few, so the run stays quick in the sanitizer build too.
  std::string scenario = "＃エラーオフ\n";
  // There are 200 comment lines after the line that turns errors off, so each restart comes only
  // after a long pass.
  for (int i = 0; i < 200; ++i) scenario += "// 注\n";
  QuietGame(game, scenario);
  auto run = RunHeadless(game.path(), "wait\n");
  EXPECT_EQ(run.exitCode, 3);
  // Code 3 and this stderr text mark the run that was stopped at the line limit.
  EXPECT_NE(run.stderrText.find("1000000 lines"), std::string::npos);
}

TEST(HeadlessScript, SameGameAndScriptGiveTheSameTrace) {
  TempFolder game;
  QuietGame(game, "＃クリック待ち\n＃ホゲ\n＃クリック待ち\n");
  const char* script = "wait\nclick 5 5\nwait\nshot a.png\nkey ENTER\nwait\nadvance 100\nkey SPACE\nwait\n";
  auto a = RunHeadless(game.path(), script);
  auto b = RunHeadless(game.path(), script);
  ASSERT_EQ(a.trace.size(), b.trace.size());
  // The events are compared field by field, including the virtual time t, so equal traces also
  // mean equal timing.
  for (std::size_t i = 0; i < a.trace.size(); ++i) {
    EXPECT_EQ(a.trace[i].ev, b.trace[i].ev);
    EXPECT_EQ(a.trace[i].t, b.trace[i].t);
    EXPECT_EQ(a.trace[i].text, b.trace[i].text);
    EXPECT_EQ(a.trace[i].number, b.trace[i].number);
  }
  EXPECT_EQ(a.Shot("a.png").rgb, b.Shot("a.png").rgb);
  // The mistake, then the end of the scenario.
  EXPECT_EQ(a.Events("error").size(), 2u);
  // advance moved the clock; the exit comes after it.
  EXPECT_EQ(a.Events("exit").back().t, 100);
}

TEST(HeadlessScript, ShotsAreThePresentedFrames) {
  TempFolder game;
  QuietGame(game, "＃ホゲ\n");
  auto run = RunHeadless(game.path(), "wait\nshot err.png\n");
  auto frame = run.Shot("err.png");
  ASSERT_EQ(frame.width, 640);
  ASSERT_EQ(frame.height, 480);
  // On the error page the corner at (5, 5) is pure red and (600, 440) is pure white.
  EXPECT_EQ(frame.At(5, 5), (kbtest::Frame::Pixel{255, 0, 0}));
  EXPECT_EQ(frame.At(600, 440), (kbtest::Frame::Pixel{255, 255, 255}));
  // The page's texts are black on white cells, without blended pixels:
  // the message row at (100, 100) and the information box below.
  const kbtest::Frame::Pixel black{0, 0, 0}, white{255, 255, 255};
  // count counts the pixels equal to p in the half-open rectangle [x0, x1) × [y0, y1).
  auto count = [&](kbtest::Frame::Pixel p, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += frame.At(x, y) == p;
    return n;
  };
  EXPECT_GT(count(black, 100, 100, 200, 116), 50);
  EXPECT_GT(count(black, 20, 250, 620, 266), 50);
  // The box region is 600 × 210 = 126000 pixels. The sum equals that only if every one of them is
  // pure black or pure white.
  EXPECT_EQ(count(black, 20, 250, 620, 460) + count(white, 20, 250, 620, 460), 600 * 210);
  auto presents = run.Events("present");
  ASSERT_FALSE(presents.empty());
  EXPECT_GT(presents.back().Number("crc32"), 0);
}

TEST(HeadlessScript, EscAndQuitEndTheGame) {
  TempFolder game;
  QuietGame(game, "＃クリック待ち\n");
  // In the first script the click comes after ESC has ended the game, yet the run still ends with
  // 0, one sweeper and one exit.
  for (const char* script : {"wait\nkey ESC\nwait\nclick 1 1\n", "wait\nquit\n", "wait\n"}) {
    auto run = RunHeadless(game.path(), script);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.Events("sweeper").size(), 1u);
    EXPECT_EQ(run.Events("exit").size(), 1u);
  }
}

namespace {
// OutputOf returns the program's standard output. On success status holds the raw wait status from
// pclose, which is 0 only for a normal exit with code 0. If popen fails, status keeps its earlier
// value; both callers set it to -1 first.
std::string OutputOf(const std::string& args, int& status) {
  std::string cmd = kbtest::GameExecutable() + " " + args;
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  if (!p) return out;
  char buf[256];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  status = pclose(p);
  return out;
}
}  // namespace

TEST(HeadlessScript, HelpDescribesTheInterface) {
  int status = -1;
  std::string out = OutputOf("--help", status);
  EXPECT_EQ(status, 0);
  for (const char* word : {"--headless", "--script", "--trace", "--shots", "--audio", "advance MS", "answer",
                           "shot", "--version"})
    EXPECT_NE(out.find(word), std::string::npos) << word;
}

TEST(HeadlessScript, VersionIsPrinted) {
  int status = -1;
  std::string out = OutputOf("--version", status);
  EXPECT_EQ(status, 0);
  // rfind with position 0 returns 0 only when the output begins with "kataribedori ".
  EXPECT_EQ(out.rfind("kataribedori ", 0), 0u) << out;
  EXPECT_NE(out.find_first_of("0123456789"), std::string::npos) << out;
}

TEST(HeadlessScript, AudioIsRecordedOnTheVirtualClock) {
  TempFolder game;
  QuietGame(game, "＃クリック待ち\n＃ホゲ\n");
  TempFolder out;
  // The mistake at 20 ms beeps; the run lasts 170 ms.
  const char* script = "wait\nadvance 20\nclick 5 5\nwait\nadvance 150\n";
  auto run = RunHeadless(game.path(), script, {"--audio", out.path() + "/a.wav"});
  EXPECT_EQ(run.exitCode, 0);
  ASSERT_EQ(run.Events("beep").size(), 1u);
  EXPECT_EQ(run.Events("beep")[0].t, 20);

  kbtest::WavFile wav;
  ASSERT_TRUE(kbtest::ReadWav(out.path() + "/a.wav", wav));
  EXPECT_EQ(wav.sampleRate, 44100);
  // At 44100 Hz one millisecond is 44.1 frames, so 170 ms gives 170 × 441 / 10 = 7497 frames.
  ASSERT_EQ(wav.Frames(), 170u * 441 / 10);
  // first starts at Frames(), a value that means no sound yet. Only frames whose left sample is
  // not 0 move first and last.
  std::size_t first = wav.Frames(), last = 0;
  for (std::size_t f = 0; f < wav.Frames(); ++f) {
    if (wav.Left(f) == 0) continue;
    first = std::min(first, f);
    last = f;
  }
  // 882 frames is exactly 20 ms. The beep must begin within 10 frames of the click.
  EXPECT_GE(first, 882u);
  EXPECT_LT(first, 892u);
  // 5292 frames is 120 ms, so all sound must end before the 140 ms mark.
  EXPECT_LT(last, 882u + 5292u);

  // The same run gives the same sound, byte for byte.
  RunHeadless(game.path(), script, {"--audio", out.path() + "/b.wav"});
  EXPECT_EQ(out.ReadBytes("a.wav"), out.ReadBytes("b.wav"));
}

TEST(HeadlessScript, AudioFileProblemsEndTheRunWithCode2) {
  TempFolder game;
  QuietGame(game, "＃クリック待ち\n");
  // The folder in this path does not exist, so the sound file cannot be created and the run must
  // end with code 2.
  auto run = RunHeadless(game.path(), "wait\n", {"--audio", game.path() + "/no/such/folder/a.wav"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.stderrText.find("cannot write the sound file"), std::string::npos) << run.stderrText;

  // Only a headless run records its sound.
  const std::string cmd = kbtest::GameExecutable() + " --audio " + game.path() + "/a.wav " + game.path() +
                          " 2>" + game.path() + "/err.txt";
  // std::system returns a raw wait status, which WIFEXITED and WEXITSTATUS decode. stderr was
  // redirected to err.txt, which the next check reads.
  const int status = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_NE(game.ReadBytes("err.txt").find("--audio is for headless runs"), std::string::npos);
  EXPECT_FALSE(game.Exists("a.wav"));
}

}  // namespace
