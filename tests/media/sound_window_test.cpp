// A real run in a window under Xvfb, with SDL's disk audio driver standing
// in for the sound card: the MP3 goes from the decoding thread through the
// wave output device and the audio thread, and every sample of it reaches
// the card in one unbroken piece.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/game_fixture.h"
#include "support/wav_file.h"
#include "support/x_server.h"

namespace {

using kbtest::HaveTool;
using kbtest::XServer;

using kbtest::ReadFile;


TEST(SoundWindow, TheMp3ReachesTheSoundCardWithoutAGap) {
  for (const char* tool : {"Xvfb", "lame"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is missing (scripts/deps.sh installs it)";
  // A packed game (no start-up boxes) that plays a one-second MP3 and waits.
  kbtest::TempFolder game;
  kbtest::WritePackedGame(game, "＃ＭＰ３\ntune\n＃クリック待ち\n");
  std::vector<std::int16_t> samples;
  for (int i = 0; i < 44100; ++i) {
    samples.push_back(static_cast<std::int16_t>(6000 * std::sin(i * 0.0627)));
    samples.push_back(static_cast<std::int16_t>(6000 * std::sin(i * 0.094)));
  }
  game.WriteBytes("source.wav", kbtest::WavBytes(44100, 2, 16, samples));
  ASSERT_EQ(std::system(("lame --quiet -b 128 --cbr --resample 44.1 --noreplaygain '" + game.path() +
                         "/source.wav' '" + game.path() + "/tune.mp3'")
                            .c_str()),
            0);
  // The packed MP3 is scrambled with the word key.
  std::string mp3 = game.ReadBytes("tune.mp3");
  const unsigned char key[4] = {0x1F, 0x6A, 0x4D, 0x2B};
  for (std::size_t i = 0; i < mp3.size(); ++i) mp3[i] = static_cast<char>(mp3[i] ^ key[i % 4]);
  game.WriteBytes("tune.sp3", mp3);

  // What the game's decoder makes of the file.
  FILE* pipe = popen((std::string(KB_MPEGDEC) + " '" + game.path() + "/tune.mp3' 2>/dev/null").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string reference;
  char chunk[4096];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) reference.append(chunk, n);
  ASSERT_EQ(pclose(pipe), 0);
  ASSERT_GT(reference.size(), 44100u * 4 / 2);

  kbtest::TempFolder work("kbsnd");
  XServer x(work.path());
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  const std::string card = work.path() + "/card.raw", trace = work.path() + "/trace.jsonl";
  // The player's settings and data are the test's own, not the user's.
  const std::string run = "DISPLAY=" + x.display() + " SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + card +
                          " XDG_CONFIG_HOME=" + work.path() + " XDG_DATA_HOME=" + work.path() + " " +
                          kbtest::GameExecutable() + " --trace " + trace + " " + game.path() + " >" + work.path() +
                          "/log 2>&1 & echo $! >" + work.path() + "/gamepid";
  std::system(run.c_str());
  const std::string pid = ReadFile(work.path() + "/gamepid");
  // The card plays at its own pace, slower on a busy machine: the tune is
  // looked for until it is there whole (or a minute has passed).
  bool whole = false;
  std::size_t written = 0;
  for (int i = 0; i < 600 && !whole; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::string sound = ReadFile(card);
    written = sound.size();
    whole = std::search(sound.begin(), sound.end(), reference.begin(), reference.end()) != sound.end();
  }
  EXPECT_TRUE(whole) << written << " bytes reached the card; the tune is " << reference.size() << " bytes";
  // SIGTERM ends the game its ordinary way.  The exit code is not looked
  // at: a sanitizer build may add its own for what the system's libraries
  // leave behind.
  std::system(("kill -TERM " + pid).c_str());
  for (int i = 0; i < 100 && ReadFile(trace).find("\"ev\":\"exit\"") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const auto events = kbtest::ParseTrace(ReadFile(trace));
  ASSERT_FALSE(events.empty()) << ReadFile(work.path() + "/log");
  EXPECT_EQ(events.back().ev, "exit") << ReadFile(work.path() + "/log");
  EXPECT_FALSE(game.Exists("MP3_DECO")) << "the copy goes at the end";
}

}  // namespace
