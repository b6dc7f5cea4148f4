// Huge media files: a CD track, a movie or a MIDI file of gigabytes (a
// header and zeros, stored sparse) is refused with the command's own
// result instead of holding the game while FFmpeg reads through it or the
// synthesiser loads it whole.  The game goes on after each.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/game_fixture.h"

namespace {

namespace fs = std::filesystem;
using kbtest::TempFolder;

constexpr std::uintmax_t kHuge = std::uintmax_t{2} << 30;

// head, then zeros up to `size` bytes, without writing them.
void WriteSparse(const TempFolder& folder, const std::string& name, const std::string& head,
                 std::uintmax_t size) {
  folder.WriteBytes(name, head);
  fs::resize_file(fs::path(folder.path()) / name, size);
}

std::string Le32(std::uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
          static_cast<char>(v >> 24)};
}

// A wave header whose data chunk says 1000 bytes: the zeros after it read
// as endless empty chunks.
std::string WaveHead() {
  return "RIFF" + Le32(1036) + "WAVEfmt " + Le32(16) + std::string("\x01\x00\x02\x00", 4) + Le32(44100) +
         Le32(44100 * 4) + std::string("\x04\x00\x10\x00", 4) + "data" + Le32(1000);
}

TEST(HugeMedia, CdTrackMovieAndMidiOfGigabytesAreRefusedAndTheGameGoesOn) {
  TempFolder game;
  game.WriteText("mero.ini", "＃ウインドウ\n＃注意オフ\n");
  game.MakeFolder("cdaudio");
  WriteSparse(game, "cdaudio/track02.wav", WaveHead(), kHuge);
  // An MPEG program stream's pack start, then zeros.
  WriteSparse(game, "huge.mpg", std::string("\x00\x00\x01\xba\x44\x00\x04\x00\x04\x01\x01\x89\xc3\xf8", 14),
              kHuge);
  WriteSparse(game, "huge.mid", std::string("MThd\x00\x00\x00\x06\x00\x00\x00\x01\x01\xe0", 14),
              std::uintmax_t{9} << 20);
  game.WriteText("start.txt",
                 "＃ＣＤ\n2\n＃ムービー\nhuge.mpg\n＃ＭＩＤＩ\nhuge.mid\n＃変数宣言\nＡ\n\n見［Ａ］＝0\n");
  auto run = kbtest::RunHeadless(game.path(), "wait\nclick 1 1\nwait\nclick 1 1\nwait\nclick 1 1\nwait\n");
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;

  int cdCode = -1;
  for (const auto& e : run.Events("media"))
    if (e.Text("cmd") == "play cdaudio from 2 ") cdCode = static_cast<int>(e.Number("code"));
  EXPECT_EQ(cdCode, 296);  // the file cannot be played
  EXPECT_TRUE(run.Events("movie").empty());
  // The synthesiser never gets the file, nor is it copied.
  for (const auto& e : run.Events("file")) EXPECT_NE(e.Text("name"), "MID_CPY");
  std::vector<std::string> pages;
  for (const auto& e : run.Events("error")) pages.push_back(e.Text("message"));
  ASSERT_FALSE(pages.empty());
  EXPECT_EQ(pages.front(), "ＣＤ上でのトラブルです");
  // The last line ran.
  bool shown = false;
  for (const auto& e : run.Events("error")) shown = shown || e.Text("detail") == "見:0:";
  EXPECT_TRUE(shown);
  EXPECT_FALSE(game.Exists("MID_CPY"));
}

}  // namespace
