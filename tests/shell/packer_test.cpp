// The packer: a game folder packed and unpacked again is the original, and
// the packed game plays exactly as the plain one.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/game_fixture.h"

namespace fs = std::filesystem;

namespace {

int Pack(const std::string& args) {
  return std::system((std::string(KB_PACK_EXECUTABLE) + " " + args + " 2>/dev/null").c_str());
}

using kbtest::ReadFile;

std::vector<long long> PresentedFrames(const kbtest::RunResult& run) {
  std::vector<long long> crcs;
  for (const auto& e : run.Events("present")) crcs.push_back(e.Number("crc32"));
  return crcs;
}

TEST(Packer, DemoRoundTripIsByteIdenticalAndPlaysTheSame) {
  const fs::path demo = fs::path(KB_SOURCE_DIR) / "games/demo";
  kbtest::TempFolder work;
  const fs::path packed = fs::path(work.path()) / "packed", unpacked = fs::path(work.path()) / "unpacked";
  ASSERT_EQ(Pack(demo.string() + " " + packed.string()), 0);
  ASSERT_TRUE(fs::exists(packed / "start.st1"));
  EXPECT_FALSE(fs::exists(packed / "start.txt"));
  EXPECT_NE(ReadFile(packed / "start.st1"), ReadFile(demo / "start.txt"));
  ASSERT_EQ(Pack("--unpack " + packed.string() + " " + unpacked.string()), 0);

  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(demo)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    const fs::path copy = unpacked / fs::relative(entry.path(), demo);
    EXPECT_EQ(ReadFile(copy), ReadFile(entry.path())) << copy;
  }
  int copies = 0;
  for (const auto& entry : fs::recursive_directory_iterator(unpacked)) copies += entry.is_regular_file();
  EXPECT_EQ(copies, files);

  const std::string script = ReadFile(fs::path(KB_SOURCE_DIR) / "games/demo.play");
  // The byte-identical copy plays for the demo: the demo saves a game into
  // the folder it runs in.
  auto plain = kbtest::RunHeadless(unpacked.string(), script);
  auto packedRun = kbtest::RunHeadless(packed.string(), script);
  EXPECT_EQ(packedRun.exitCode, 0) << packedRun.stderrText;
  EXPECT_TRUE(packedRun.Events("error").empty());
  EXPECT_EQ(PresentedFrames(packedRun), PresentedFrames(plain));
}

// A game written with CR LF line ends (as Windows editors write) plays in
// plain mode, which drops each CR before an LF; the packed game must read
// the same lines, and what follows a byte 0x1A is not part of the text.
TEST(Packer, StoresScenariosAsPlainModeReadsThem) {
  kbtest::TempFolder game, work;
  std::string text = kbtest::Sjis(
      "＃変数宣言\n点\n得点\n\n点＝１２\n＃セリフ\n点は＃（点）＃です\n\n＃クリック待ち\n＃終了\n");
  std::string crlf;
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  game.WriteBytes("start.txt", crlf + "\x1A\x87\x40 after the end of the text");
  game.WriteText("mero.ini", "＃ウインドウ\n");
  const fs::path packed = fs::path(work.path()) / "packed";
  ASSERT_EQ(Pack(game.path() + " " + packed.string()), 0);
  std::string stored = ReadFile(packed / "start.st1");
  for (char& c : stored) c = static_cast<char>(c ^ 0x9D);
  EXPECT_EQ(stored, text);

  const std::string script = "wait\nshot a.png\nclick 10 10\nwait\n";
  auto plainRun = kbtest::RunHeadless(game.path(), script);
  auto packedRun = kbtest::RunHeadless(packed.string(), script);
  EXPECT_TRUE(plainRun.Events("error").empty());
  EXPECT_TRUE(packedRun.Events("error").empty());
  EXPECT_EQ(PresentedFrames(packedRun), PresentedFrames(plainRun));
  EXPECT_EQ(packedRun.Shot("a.png").rgb, plainRun.Shot("a.png").rgb);
}

// Three things a plain scenario may hold have no packed form: the packer says
// which line holds them and fails, rather than ship a game that stops.
TEST(Packer, RefusesLinesThePackedFormCannotHold) {
  const struct {
    const char* line;  // CP932 bytes of the second line
    const char* says;
  } cases[] = {
      {"\x87\x40", "line 2 holds the byte 0x87"},
      {"\x90\x97", "line 2 holds the bytes 0x90 0x97"},
      {"Start.TXT", "line 2 names start.txt"},
  };
  for (const auto& c : cases) {
    kbtest::TempFolder game, work;
    game.WriteBytes("start.txt", std::string("a\r\n") + c.line + "\r\nb\r\n");
    const fs::path out = fs::path(work.path()) / "out";
    const std::string err = (fs::path(work.path()) / "err.txt").string();
    EXPECT_NE(std::system((std::string(KB_PACK_EXECUTABLE) + " " + game.path() + " " + out.string() + " 2>" + err).c_str()), 0);
    EXPECT_NE(ReadFile(err).find(std::string("start.txt ") + c.says), std::string::npos) << ReadFile(err);
  }
}

TEST(Packer, RefusesToOverwriteItsSourceOrAFullTarget) {
  kbtest::TempFolder game;
  game.WriteText("start.txt", "＃終了\n");
  EXPECT_NE(Pack(game.path() + " " + game.path()), 0);
  EXPECT_NE(Pack(game.path() + " " + game.path() + "/inner"), 0);
  EXPECT_FALSE(game.Exists("inner"));
  kbtest::TempFolder full;
  full.WriteText("keep.txt", "x");
  EXPECT_NE(Pack(game.path() + " " + full.path()), 0);
  EXPECT_EQ(full.ReadBytes("keep.txt"), "x");
}

TEST(Packer, NamesAndScramblesEachKind) {
  kbtest::TempFolder game, work;
  game.WriteBytes("START.TXT", "a");
  game.MakeFolder("bg");
  game.WriteBytes("bg/sky.JPG", "b");
  game.WriteBytes("song.mp3", "\x01\x02\x03\x04\x05");
  game.WriteBytes("face.bmp", "BM");
  game.WriteBytes("notes.doc", "n");
  const fs::path out = fs::path(work.path()) / "out";
  ASSERT_EQ(Pack(game.path() + " " + out.string()), 0);
  EXPECT_EQ(ReadFile(out / "start.st1"), std::string(1, static_cast<char>('a' ^ 0x9D)));
  EXPECT_EQ(ReadFile(out / "bg/sky.JPG.sj1"), std::string(1, static_cast<char>('b' ^ 0x9D)));
  EXPECT_EQ(ReadFile(out / "song.mp3.sp3"), std::string("\x1E\x68\x4E\x2F\x1A", 5));
  EXPECT_EQ(ReadFile(out / "face.bmp.sb1"), "BM");
  EXPECT_EQ(ReadFile(out / "notes.doc"), "n");
}

// The packer says what it wrote, a line per kind, and lists the files no
// scenario line names; -q leaves both out.
TEST(Packer, SummarisesAndListsFilesNoLineNames) {
  kbtest::TempFolder game, work;
  game.WriteText("start.txt", "＃絵\nbg.bmp\n＃別シナリオ\nsub.txt\n");
  game.WriteText("sub.txt", "＃音\nding.wav\n");
  game.WriteText("start.utf8.txt", "＃終了\n");
  for (const char* name : {"bg.bmp", "unused.bmp"}) game.WriteBytes(name, "BM");
  game.WriteBytes("ding.wav", "RIFF");
  const auto run = [&](const std::string& options, const std::string& target, std::string& err) {
    const std::string errFile = work.path() + "/err";
    FILE* p = popen((std::string(KB_PACK_EXECUTABLE) + " " + options + game.path() + " " + work.path() + "/" +
                     target + " 2>" + errFile).c_str(), "r");
    std::string out;
    char buf[256];
    while (p && std::fgets(buf, sizeof buf, p)) out += buf;
    if (p) pclose(p);
    err = ReadFile(errFile);
    return out;
  };
  std::string err;
  const std::string out = run("", "packed", err);
  EXPECT_NE(out.find("scenarios:                    3 files "), std::string::npos) << out;
  EXPECT_NE(out.find("pictures:                     2 files              4 bytes\n"), std::string::npos) << out;
  EXPECT_NE(out.find("sounds:                       1 file               4 bytes\n"), std::string::npos) << out;
  EXPECT_NE(out.find("packed:                       6 files "), std::string::npos) << out;
  EXPECT_EQ(err,
            "kataribedori-pack: warning: no scenario line names start.utf8.txt (packed all the same)\n"
            "kataribedori-pack: warning: no scenario line names unused.bmp (packed all the same)\n");
  EXPECT_TRUE(fs::exists(fs::path(work.path()) / "packed/unused.bmp.sb1"));
  EXPECT_EQ(run("-q ", "quiet", err), "");
  EXPECT_EQ(err, "");
}

}  // namespace
