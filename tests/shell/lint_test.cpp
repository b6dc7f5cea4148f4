// The scenario checker run as authors run it: a game with one mistake of
// each kind gets each reported once at its line, and the demo game, plain
// and packed, gets nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>

#include "support/game_fixture.h"
#include "support/picture_files.h"

namespace {

struct LintRun {
  int exitCode = -1;
  std::string out;
};

LintRun Lint(const std::string& folder) {
  LintRun run;
  FILE* p = popen((std::string(KB_LINT_EXECUTABLE) + " " + folder + " 2>&1").c_str(), "r");
  if (!p) return run;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) run.out += buf;
  const int status = pclose(p);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

int Occurrences(const std::string& text, const std::string& piece) {
  int n = 0;
  for (std::size_t p = text.find(piece); p != std::string::npos; p = text.find(piece, p + 1)) ++n;
  return n;
}

TEST(Lint, ReportsEachMistakeOnceAtItsLine) {
  kbtest::TempFolder game;
  game.MakeFolder("pics");
  const std::string picture = kbtest::MakeBmp24(4, 4, [](int, int) { return kbtest::RgbTriple{0, 0, 0}; });
  game.WriteBytes("pics/bg.bmp", picture);
  game.WriteBytes("sora.bmp", picture);
  game.WriteText("start.txt",
                 "＃変数宣言\n"            // 1
                 "点\n"                    // 2
                 "\n"                      // 3
                 "＃ホゲ\n"                // 4  no such command
                 "＃ＧＯ\n"                // 5
                 "どこにもない\n"          // 6  no such label
                 "＃絵\n"                  // 7
                 "nothere.bmp\n"           // 8  missing picture
                 "＃絵\n"                  // 9
                 "Sora.bmp\n"              // 10 found only under another case
                 "＃音\n"                  // 11
                 "nosound.wav\n"           // 12 missing sound
                 "＃ＭＩＤＩ\n"            // 13
                 "song.mid\n"              // 14 missing MIDI
                 "＃ＭＰ３ループ\n"        // 15
                 "song.mp3\n"              // 16 missing MP3
                 "＃ムービー\n"            // 17
                 "op.mpg\n"                // 18 missing movie
                 "＃別シナリオ\n"          // 19
                 "nothere.txt\n"           // 20 missing scenario
                 "＃別シナリオ　ラベル\n"  // 21
                 "sub.txt\n"               // 22
                 "ない\n"                  // 23 label missing in the called file
                 "点＝未宣言＋１\n"        // 24 undeclared variable
                 "＃選択\n"                // 25 no "＃2" for the second answer
                 "はい\n"                  // 26
                 "いいえ\n"                // 27
                 "\n"                      // 28
                 "＃1\n"                   // 29
                 "＃＃＃＃\n"              // 30
                 "＃絵のパス\n"            // 31
                 "pics\\\n"                // 32
                 "＃絵\n"                  // 33
                 "bg.bmp\n"                // 34 found in the folder in force
                 "＃ＧＯ\n"                // 35
                 "ラベル\n"                // 36
                 "＃ラベル\n"              // 37
                 "ラベル\n"                // 38
                 "＃別シナリオ\n"          // 39
                 "wide.txt\n"              // 40
                 "＃別シナリオ\n"          // 41
                 "long.txt\n"              // 42
                 "＃選択反転色青\n"        // 43 the colour is on the command's own line
                 "＃絵\n"                  // 44
                 "nothere.bmp\n");         // 45 missing picture
  // 46 and 47 no CP932 character: said once for the file.
  game.WriteBytes("start.txt", game.ReadBytes("start.txt") + "//\x81\x7F\n//\x81\x7F\n" +
                                   kbtest::Sjis("＃別シナリオ\nutf8.txt\n"));  // 48, 49
  // UTF-8, converted as the game converts it: characters without a CP932
  // form at their lines, the rest checked as usual.
  game.WriteBytes("utf8.txt", "＃セリフ\n♥と♦\n\n＃ホゲ\n");
  game.WriteText("sub.txt", "＃ラベル\nここ\n＃＃＃＃\n");                    // 3: a closer too many
  game.WriteText("wide.txt", "＃ホゲテスト\n" + kbtest::Repeat("あ", 47) + "x\n");  // 2: 95 bytes
  game.WriteText("long.txt", kbtest::Repeat("＃ホゲテスト\n", 4500));              // 4500 line feeds

  const LintRun run = Lint(game.path());
  EXPECT_EQ(run.exitCode, 1) << run.out;
  const struct {
    const char* expected;
  } cases[] = {
      {"start.txt:4: シナリオ上のミスです。: ＃ホゲ\n"},
      {"start.txt:6: 該当するラベルが見つかりません: どこにもない\n"},
      {"start.txt:8: ＃絵のファイル名が違います: nothere.bmp\n"},
      {"start.txt:10: warning: found only as \"sora.bmp\" (letter case differs)\n"},
      {"start.txt:12: 音のファイルがありません: nosound.wav\n"},
      {"start.txt:14: ＭＩＤＩファイルがありません: song.mid\n"},
      {"start.txt:16: ＭＰ３ファイルがありません: song.mp3\n"},
      {"start.txt:18: ムービーのファイル名が違います: op.mpg\n"},
      {"start.txt:20: 別シナリオのファイルがありません。: nothere.txt\n"},
      {"start.txt:23: 該当するラベルが見つかりません: ない\n"},
      {"start.txt:24: ERR:該当する 未宣言 が宣言されていません"},
      {"start.txt:25: 該当ラベルがありません: ＃2"},
      {"start.txt:45: ＃絵のファイル名が違います: nothere.bmp\n"},
      {"start.txt:46: neither CP932 nor UTF-8 text from byte 3 of this line (said once for the file)\n"},
      {"utf8.txt:2: ＣＰ９３２（シフトＪＩＳ）にない文字があります: ♥ (U+2665)\n"},
      {"utf8.txt:2: ＣＰ９３２（シフトＪＩＳ）にない文字があります: ♦ (U+2666)\n"},
      {"utf8.txt:4: シナリオ上のミスです。: ＃ホゲ\n"},
      {"sub.txt:3: 「＃＃＃＃」が多いか位置が違います。: 3 行目の「＃＃＃＃」をチェックしてください\n"},
      {"wide.txt:2: シナリオに９５文字を超えた行が存在します"},
      {"long.txt:4500: シナリオが４５００行を超えています\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Occurrences(run.out, c.expected), 1) << c.expected << "\n" << run.out;
  // Nothing else: one line per case.
  EXPECT_EQ(Occurrences(run.out, "\n"), static_cast<int>(std::size(cases))) << run.out;
}

// Each mistake the game stops on, run through the game and the checker:
// the checker's first finding names it at the line of the game's error
// page, with the page's message.
TEST(Lint, ReportsWhatTheGameStopsOnAtTheGamesLine) {
  const struct {
    const char* name;
    const char* scenario;  // after two comment lines
    const char* hint;      // what the checker adds, if anything
  } cases[] = {
      {"overlap", "＃絵オーバーラップ\nnope.bmp\n", ""},
      {"figure overlap with position", "＃人物オーバーラップ位置\nnope.bmp\n10\n20\n", ""},
      {"animation frames", "＃人物アニメ準備\nok.bmp\nnope.bmp\n\n", ""},
      {"scroll", "＃絵スクロール\nnope.bmp\n", ""},
      {"wipe pattern", "＃ワイプパターン\nok.bmp\nnope.bmp\n\n", ""},
      {"wipe", "＃ワイプパターン\nok.bmp\n\n＃ワイプ\nnope.bmp\nそのまま\nそのまま\n\n", ""},
      {"partial animation", "＃部分アニメ絵１\nnope.bmp\n", ""},
      {"partial still", "＃部分絵２\nnope.bmp\n", ""},
      {"back screen", "＃人物裏画面\nnope.bmp\n", ""},
      {"click mark", "＃クリックマーク\nnope.bmp\n", ""},
      {"pseudo cursor", "＃疑似カーソル\nnope.bmp\n", ""},
      {"dialogue frame", "＃セリフ枠\nnope.bmp\n", ""},
      {"half-width #", "＃人物アニメ準備\nok.bmp\nok.bmp\n\n#セリフ\nこんにちは\n\n",
       " (a half-width \"#\": did you mean ＃セリフ)"},
      {"mistyped keyword", "＃フェイドイン\n", " (did you mean ＃フェードイン)"},
      {"unclosed block", "＃絵\nok.bmp\n＃選択\nはい\n\n＃1\n", ""},
      {"closer too many", "＃絵\nok.bmp\n＃＃＃＃\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kbtest::TempFolder game;
    game.WriteBytes("ok.bmp", kbtest::MakeBmp24(4, 4, [](int, int) { return kbtest::RgbTriple{0, 0, 0}; }));
    game.WriteText("mero.ini", "＃ウインドウ\n＃注意オフ\n");
    game.WriteText("start.txt", std::string("//\n//\n") + c.scenario + "＃クリック待ち\n");
    const auto played = kbtest::RunHeadless(game.path(), "wait\n");
    const auto errors = played.Events("error");
    ASSERT_FALSE(errors.empty()) << played.stderrText;
    std::string page = errors[0].Text("message");
    if (!errors[0].Text("detail").empty()) page += ": " + errors[0].Text("detail");
    const std::string expected =
        "start.txt:" + std::to_string(errors[0].Number("line")) + ": " + page + c.hint + "\n";
    const LintRun run = Lint(game.path());
    EXPECT_EQ(run.out.substr(0, run.out.find('\n') + 1), expected) << run.out;
  }
}

TEST(Lint, WarnsOfTextTheGameShowsOtherwiseThanMeant) {
  kbtest::TempFolder game;
  game.WriteText("start.txt",
                 "＃セリフ\n"
                 "#クリック待ち\n"                       // 2 a command shown as text
                 "あいうえおかきくけこさしすせそたちつてと\n"  // 3 fits (20 characters)
                 + kbtest::Repeat("あ", 40) + "\n"         // 4 wider than the box
                 "\n"
                 "＃セリフ位置\n10\n10\n620\n100\n"
                 "＃セリフ\n"
                 + kbtest::Repeat("あ", 33) + "\n"         // 13 fits the wider box
                 "\n");
  const LintRun run = Lint(game.path());
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_EQ(Occurrences(run.out, "start.txt:2: warning: shown as text: a half-width \"#\" starts it; did you mean ＃クリック待ち?\n"), 1) << run.out;
  EXPECT_EQ(Occurrences(run.out, "start.txt:4: warning: this dialogue line is "), 1) << run.out;
  EXPECT_EQ(Occurrences(run.out, "\n"), 2) << run.out;
}

TEST(Lint, DemoGameIsCleanPlainAndPacked) {
  const std::string demo = std::string(KB_SOURCE_DIR) + "/games/demo";
  const LintRun plain = Lint(demo);
  EXPECT_EQ(plain.exitCode, 0) << plain.out;
  EXPECT_EQ(plain.out, "");

  kbtest::TempFolder work;
  const std::string packed = work.path() + "/packed";
  ASSERT_EQ(std::system((std::string(KB_PACK_EXECUTABLE) + " " + demo + " " + packed + " >/dev/null").c_str()), 0);
  const LintRun run = Lint(packed);
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_EQ(run.out, "");

  // A packed game's scrambled lines are read as the game reads them: a
  // mistake shows with its own text.
  kbtest::TempFolder broken;
  std::string scenario = kbtest::Sjis("＃クリック待ち\n＃ホゲ\n");
  for (char& c : scenario) c = static_cast<char>(c ^ 0x9D);
  broken.WriteBytes("start.st1", scenario);
  const LintRun packedMistake = Lint(broken.path());
  EXPECT_EQ(packedMistake.exitCode, 1);
  EXPECT_EQ(packedMistake.out, "start.st1:2: シナリオ上のミスです。: ＃ホゲ\n");
}

}  // namespace
