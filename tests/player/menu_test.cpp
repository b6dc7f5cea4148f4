// The player menu end to end: F1 opens it over the game, which stands
// still; a setting changed there applies at once and is in the settings
// file when the game ends; Shift+F1 stays the plain game's back-screen view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/game_fixture.h"
#include "support/wav_file.h"

namespace {

using kbtest::TraceEvent;

std::vector<std::string> MenuStory(const kbtest::RunResult& run) {
  std::vector<std::string> out;
  for (const TraceEvent& e : run.Events("menu")) {
    std::string line = e.Text("op");
    if (line == "set") line += " " + e.Text("key") + "=" + e.Text("value");
    out.push_back(line);
  }
  return out;
}

TEST(PlayerMenu, ASettingChangedThereAppliesAtOnceAndIsKeptAtTheEnd) {
  kbtest::TempFolder files("kbmenu");
  files.WriteBytes("settings.ini", "# mine\nwindow_size = 2\n");
  kbtest::TempFolder game;
  kbtest::WritePackedGame(game, "＃ＣＤ\n2\n＃時間待ち\n600\n＃セリフ\n後\n\n");
  game.MakeFolder("cdaudio");
  game.WriteBytes("cdaudio/track02.wav", kbtest::ToneWav(1000, 523));
  // Music (the fifth row) down twice, mute on and off, the list of keys
  // and back; the menu holds the timed wait for 1000 ms.
  const auto run = kbtest::RunHeadless(
      game.path(),
      "wait\nadvance 100\nshot game.png\nkey F1\nshot menu.png\nkey DOWN\nkey DOWN\nkey DOWN\nkey DOWN\nkey LEFT\n"
      "key LEFT\nadvance 200\nkey DOWN\nkey DOWN\nkey DOWN\nkey RIGHT\nkey ENTER\nkey UP\nkey UP\nkey UP\nkey UP\n"
      "key DOWN\nkey DOWN\nkey DOWN\nkey DOWN\nkey DOWN\nkey DOWN\nkey DOWN\nkey DOWN\nkey ENTER\nclick 1 1\n"
      "advance 800\n"
      "key F1\nshot closed.png\nadvance 500\nwait\nshot before.png\nadvance 1\nwait\nshot after.png\n",
      {"--settings", files.path() + "/settings.ini", "--audio", files.path() + "/out.wav"});
  EXPECT_EQ(run.exitCode, 0) << run.stderrText;
  EXPECT_EQ(MenuStory(run), (std::vector<std::string>{"open", "set music_volume=90", "set music_volume=80",
                                                      "set mute=on", "set mute=off", "keys", "close"}));
  EXPECT_NE(run.Shot("menu.png").rgb, run.Shot("game.png").rgb);
  EXPECT_EQ(run.Shot("closed.png").rgb, run.Shot("game.png").rgb);
  // 100 ms before the menu and 500 after: the wait of 600 ends at 601.
  EXPECT_EQ(run.Shot("before.png").rgb, run.Shot("game.png").rgb);
  EXPECT_NE(run.Shot("after.png").rgb, run.Shot("game.png").rgb);
  // The music went on under the menu, at 80 from the change on.
  kbtest::WavFile wav;
  ASSERT_TRUE(kbtest::ReadWav(files.path() + "/out.wav", wav));
  const int full = kbtest::PeakIn(wav, kbtest::FrameAtMs(20), kbtest::FrameAtMs(100));
  const int lower = kbtest::PeakIn(wav, kbtest::FrameAtMs(120), kbtest::FrameAtMs(300));
  EXPECT_NEAR(lower, full * 8 / 10, 2);
  // The file keeps what it had and holds the new value.
  const std::string kept = files.ReadBytes("settings.ini");
  EXPECT_EQ(kept.rfind("# mine\nwindow_size = 2\n", 0), 0u) << kept;
  EXPECT_NE(kept.find("music_volume = 80\n"), std::string::npos) << kept;
  EXPECT_NE(kept.find("mute = off\n"), std::string::npos) << kept;
}

TEST(PlayerMenu, ShiftF1IsThePlainGamesBackScreenView) {
  kbtest::TempFolder game;
  game.WriteText("start.txt", "＃セリフ\n一\n\n");
  const auto run = kbtest::RunHeadless(game.path(), "wait\nshot game.png\nkey SHIFT+F1\nwait\nshot back.png\n"
                                                    "key SHIFT+F1\nwait\nkey F1\nkey ESC\nshot again.png\n");
  EXPECT_EQ(MenuStory(run), (std::vector<std::string>{"open", "close"}));
  EXPECT_NE(run.Shot("back.png").rgb, run.Shot("game.png").rgb);
  EXPECT_EQ(run.Shot("again.png").rgb, run.Shot("game.png").rgb);
}

}  // namespace
