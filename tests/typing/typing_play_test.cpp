// Typing exercises played through the executable: the keys of both modes,
// the key and miss sounds in the trace and the recorded sound, the time
// taken, the window's frames and the command's reports.  A value is made
// visible by assigning to an element of the undeclared array 見: the
// report names the element, whose number is the value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/game_fixture.h"
#include "support/wav_file.h"

namespace {

using kbtest::ConstantPcm16;
using kbtest::WavBytes;

// A key sound of 100 ms and a miss sound of 50 ms, each of one sample
// value, at the mixer's rate.
constexpr int kKeyValue = 1000, kMissValue = -3000;

struct Game {
  kbtest::TempFolder folder;
  explicit Game(const std::string& start) {
    folder.WriteText("mero.ini", "＃ウインドウ\n＃注意オフ\n");
    folder.WriteText("start.txt", start);
    folder.WriteBytes("key.wav", WavBytes(1, 16, 44100, ConstantPcm16(kKeyValue, 4410)));
    folder.WriteBytes("miss.wav", WavBytes(1, 16, 44100, ConstantPcm16(kMissValue, 2205)));
  }
  kbtest::RunResult Play(const std::string& script, const std::vector<std::string>& args = {}) const {
    return kbtest::RunHeadless(folder.path(), script, args);
  }
};

const std::string kSounds = "＃タイピング音\nkey.wav\n＃タイピング音ミス\nmiss.wav\n";

std::vector<std::string> Details(const kbtest::RunResult& run) {
  std::vector<std::string> out;
  for (const auto& e : run.Events("error"))
    if (e.Text("message") != "シナリオが終了しました。") out.push_back(e.Text("detail"));
  return out;
}

// "play" events of the typing sounds, as "key@t" / "miss@t".
std::vector<std::string> Sounds(const kbtest::RunResult& run) {
  std::vector<std::string> out;
  for (const auto& e : run.Events("sound")) {
    if (e.Text("by") != "typing") continue;
    std::string what = e.Text("op");
    if (what == "play") what = e.Text("file") == "key.wav" ? "key" : "miss";
    out.push_back(what + "@" + std::to_string(e.t));
  }
  return out;
}

// Pixels of the frame inside the typing window's rows with colour c.
int CountInWindow(const kbtest::Frame& frame, kbtest::Frame::Pixel c) {
  int n = 0;
  for (int y = 182; y < 298; ++y)
    for (int x = 0; x < 640; ++x) n += frame.At(x, y) == c;
  return n;
}

constexpr kbtest::Frame::Pixel kRed{255, 0, 0};

TEST(TypingGame, RomajiExerciseWithSoundsMissesAndTheTimeTaken) {
  Game game("＃変数宣言\n時間\n\n" + kSounds + "＃タイピング\nしつもん\nかった\n時間\n＃クリック待ち\n見［時間］＝0\n");
  const auto run = game.Play(
      "wait\nshot start.png\nadvance 20\n"
      "key K\nkey X\nkey A\nadvance 10\nkey T\nshot typed.png\n"
      "key Y\nkey T\nadvance 5\nkey A\nwait\nshot after.png\nclick 1 1\nwait\nadvance 110\n");
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  // The last correct key came 35 ms after the start; the miss kept the
  // place, so "kXa" typed "ka".  Each sound cuts off the one before; the
  // last plays its 100 ms out.
  EXPECT_EQ(Details(run), std::vector<std::string>{"見:35:"});
  EXPECT_EQ(Sounds(run), (std::vector<std::string>{"key@20", "stop@20", "miss@20", "stop@20", "key@20", "stop@30",
                                                   "key@30", "stop@30", "miss@30", "stop@30", "key@30", "stop@35",
                                                   "key@35", "close@135"}));

  // Typed characters are red; before the first key none is, after the
  // last the window is gone.
  EXPECT_EQ(CountInWindow(run.Shot("start.png"), kRed), 0);
  EXPECT_GT(CountInWindow(run.Shot("typed.png"), kRed), 100);
  EXPECT_EQ(CountInWindow(run.Shot("after.png"), kRed), 0);
  EXPECT_NE(run.Shot("start.png").rgb, run.Shot("after.png").rgb);
}

TEST(TypingGame, KanaExerciseTypedOnTheKanaKeys) {
  // ｶﾞｯｺｳ: ｶ on T, ﾞ on @, ｯ (Shift) on Z, ｺ on B, ｳ on 4.
  Game game("＃タイピングかな\n＃タイピング\nがっこう\nがっこう\n\n＃印終\n");
  const auto before = game.Play("wait\nkey T\nkey AT\nkey Z\nkey B\nwait\n");
  EXPECT_EQ(Details(before), std::vector<std::string>{});
  const auto run = game.Play("wait\nkey T\nkey AT\nkey Z\nkey B\nkey 4\nwait\n");
  EXPECT_EQ(Details(run), std::vector<std::string>{"＃印終"});
  // Kana mode lasts; "ローマ" turns it off again.
  Game back("＃タイピングかな\n＃タイピングローマ\n＃タイピング\nq\nあ\n\n＃印終\n");
  EXPECT_EQ(Details(back.Play("wait\nkey A\nwait\n")), std::vector<std::string>{"＃印終"});
}

TEST(TypingGame, TwoQuickKeysCutTheFirstSoundAndCloseAfterTheSecond) {
  Game game(kSounds + "＃タイピング\nq\nあい\n");
  kbtest::TempFolder out;
  const std::string audio = out.path() + "/mix.wav";
  const auto run = game.Play("wait\nadvance 10\nkey A\nadvance 20\nkey X\nadvance 200\n", {"--audio", audio});
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  EXPECT_EQ(Sounds(run), (std::vector<std::string>{"key@10", "stop@30", "miss@30", "close@80"}));

  kbtest::WavFile wav;
  ASSERT_TRUE(kbtest::ReadWav(audio, wav));
  auto at = [&](double ms) { return wav.Left(static_cast<std::size_t>(ms * 44.1)); };
  EXPECT_EQ(at(5), 0);
  EXPECT_EQ(at(10.1), kKeyValue);  // no header bytes before the sound
  EXPECT_EQ(at(29.9), kKeyValue);
  EXPECT_EQ(at(30.1), kMissValue);  // cut off by the miss
  EXPECT_EQ(at(79.9), kMissValue);  // which plays to its end
  EXPECT_EQ(at(80.1), 0);
}

TEST(TypingGame, ReportsOfTheCommand) {
  struct Case {
    const char* scenario;
    const char* message;
    const char* detail;
  };
  const Case cases[] = {
      {"＃タイピング音\nnone.wav\n", "タイプ音のファイルがありません", "none.wav"},
      {"＃タイピング\n\n", "タイピング問題がありません", ""},
      {"＃タイピング\nq\n\n", "タイピングする文字がありません", ""},
      {"＃タイピング\nq\nカタカナ\n", "タイピング文字はひらがな指定してください", "カタカナ"},
      {"＃タイピング\nq\nあa\n", "タイピング文字はひらがな指定してください", "あa"},
      {"＃タイピング\nq\nあ\n未宣言\n", "該当する変数が宣言されていません", "未宣言"},
  };
  for (const Case& c : cases) {
    Game game(c.scenario);
    const auto run = game.Play("wait\n");
    const auto errors = run.Events("error");
    ASSERT_FALSE(errors.empty()) << c.scenario;
    EXPECT_EQ(errors[0].Text("message"), c.message) << c.scenario;
    EXPECT_EQ(errors[0].Text("detail"), c.detail) << c.scenario;
  }
}

TEST(TypingGame, ASoundTooLargeToHoldIsPlayedByName) {
  Game game("＃タイピング音\nbig.wav\n＃タイピング\nq\nあ\n\n＃印終\n");
  game.folder.WriteBytes("big.wav", WavBytes(1, 16, 44100, std::string((8u << 20) + 2, '\0')));
  const auto run = game.Play("wait\nclick 1 1\nwait\nkey A\nwait\n");
  const auto errors = run.Events("error");
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].Text("message"), "＃タイプ音でメモリ不足がおきました。");
  EXPECT_EQ(errors[0].Text("detail"), "メモリの確保をお勧めします");
  EXPECT_EQ(errors[1].Text("detail"), "＃印終");
  const auto sounds = run.Events("sound");
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].Text("file"), "big.wav");
  EXPECT_EQ(sounds[0].Number("memory"), 0);
}

}  // namespace
