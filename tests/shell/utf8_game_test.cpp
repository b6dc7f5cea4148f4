// A plain game written in UTF-8: it plays and packs exactly as its CP932
// copy, and a character without a CP932 form stops the load with the file,
// the line and the character.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/cp932.h"
#include "support/game_fixture.h"

namespace fs = std::filesystem;

namespace {

using kbtest::ReadFile;

void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

int Pack(const fs::path& from, const fs::path& to) {
  return std::system((std::string(KB_PACK_EXECUTABLE) + " " + from.string() + " " + to.string() + " 2>/dev/null").c_str());
}

std::vector<long long> PresentedFrames(const kbtest::RunResult& run) {
  std::vector<long long> crcs;
  for (const auto& e : run.Events("present")) crcs.push_back(e.Number("crc32"));
  return crcs;
}

std::vector<std::string> BoxTexts(const kbtest::RunResult& run) {
  std::vector<std::string> texts;
  for (const auto& e : run.Events("messagebox")) texts.push_back(e.Text("caption") + "|" + e.Text("text"));
  return texts;
}

TEST(Utf8Game, DemoInUtf8PlaysAndPacksAsItsCp932Copy) {
  const fs::path demo = fs::path(KB_SOURCE_DIR) / "games/demo";
  kbtest::TempFolder work;
  const fs::path cp932 = fs::path(work.path()) / "cp932", utf8 = fs::path(work.path()) / "utf8";
  fs::copy(demo, cp932, fs::copy_options::recursive);
  fs::copy(demo, utf8, fs::copy_options::recursive);
  // Every scenario and the configuration file in UTF-8, every other one
  // with the byte-order mark.
  int converted = 0;
  for (const auto& entry : fs::recursive_directory_iterator(utf8)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".txt" && ext != ".ini")) continue;
    const std::string text = kb::Cp932ToUtf8(ReadFile(entry.path()));
    ASSERT_EQ(kb::Utf8ToCp932(text), ReadFile(entry.path())) << entry.path();
    WriteFile(entry.path(), (converted++ % 2 ? "\xEF\xBB\xBF" : "") + text);
  }
  ASSERT_GE(converted, 4);

  const std::string script = ReadFile(fs::path(KB_SOURCE_DIR) / "games/demo.play");
  const auto plain = kbtest::RunHeadless(cp932.string(), script);
  const auto run = kbtest::RunHeadless(utf8.string(), script);
  EXPECT_EQ(run.exitCode, 0) << run.stderrText;
  EXPECT_TRUE(run.Events("error").empty());
  EXPECT_EQ(BoxTexts(run), BoxTexts(plain));
  EXPECT_EQ(PresentedFrames(run), PresentedFrames(plain));

  const fs::path packedCp932 = fs::path(work.path()) / "packed-cp932", packedUtf8 = fs::path(work.path()) / "packed-utf8";
  ASSERT_EQ(Pack(demo, packedCp932), 0);
  ASSERT_EQ(Pack(utf8, packedUtf8), 0);
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(packedCp932)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    EXPECT_EQ(ReadFile(packedUtf8 / fs::relative(entry.path(), packedCp932)), ReadFile(entry.path())) << entry.path();
  }
  EXPECT_GT(files, converted);
}

TEST(Utf8Game, CharacterWithoutCp932FormStopsTheLoadAtItsLine) {
  kbtest::TempFolder game;
  // 47 full-width characters: 141 bytes of UTF-8, 94 of CP932, within the
  // limit of a line.
  game.WriteBytes("start.txt", "＃セリフ\n" + kbtest::Repeat("あ", 47) +
                                   "\n\n＃別シナリオ\nsub.txt\n＃終了\n");
  game.WriteBytes("sub.txt", "\xEF\xBB\xBF＃セリフ\nいち\n♥です\n\n");
  game.WriteBytes("mero.ini", "＃ウインドウ\n＃注意オフ\n");
  const auto run = kbtest::RunHeadless(game.path(), "wait\nclick 320 240\nwait\n");
  const auto errors = run.Events("error");
  ASSERT_EQ(errors.size(), 1u) << run.stderrText;
  EXPECT_EQ(errors[0].Text("message"), "ＣＰ９３２（シフトＪＩＳ）にない文字があります");
  EXPECT_EQ(errors[0].Text("detail"), "sub.txt の 3 行目: U+2665");
  EXPECT_EQ(errors[0].Number("line"), 3);

  // The configuration file: its caption is read in UTF-8, and a character
  // without a CP932 form is named in a box.
  game.WriteBytes("mero.ini", "＃ゲーム名\n夕焼けの丘\n＃ウインドウ\n");
  const auto titled = kbtest::RunHeadless(game.path(), "");
  ASSERT_GE(titled.Events("messagebox").size(), 2u);
  EXPECT_EQ(titled.Events("messagebox")[1].Text("caption"), "夕焼けの丘");
  game.WriteBytes("mero.ini", "＃ウインドウ\n＃注意オフ\n// ♥\n");
  const auto refused = kbtest::RunHeadless(game.path(), "");
  std::string boxes;
  for (const std::string& text : BoxTexts(refused)) boxes += text + "\n";
  EXPECT_NE(boxes.find("ＣＰ９３２（シフトＪＩＳ）にない文字があります\nmero.ini の 3 行目: U+2665"), std::string::npos)
      << boxes;
}

}  // namespace
