// A downloaded game folder is not trusted: links that lead out of it, FIFOs
// and devices under the names the game opens, and files far larger than
// anything the game can use must neither reach the player's other files nor
// hang the game nor exhaust memory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/packed_mode.h"
#include "platform/files.h"
#include "support/game_fixture.h"
#include "support/picture_files.h"

using kbtest::TempFolder;

namespace {

std::string Scrambled(const std::string& utf8) {
  std::string bytes = kbtest::Sjis(utf8);
  for (char& c : bytes) c = static_cast<char>(c ^ 0x9D);
  return bytes;
}

void Link(const std::string& target, const std::string& at) { ASSERT_EQ(symlink(target.c_str(), at.c_str()), 0); }

// A file of `size` bytes that takes no room on disk.
void SparseFile(const std::string& path, off_t size) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, size), 0);
  close(fd);
}

std::vector<std::string> BoxTexts(const kbtest::RunResult& run) {
  std::vector<std::string> texts;
  for (const auto& box : run.Events("messagebox")) texts.push_back(box.Text("text"));
  return texts;
}

std::vector<std::string> ErrorMessages(const kbtest::RunResult& run) {
  std::vector<std::string> messages;
  for (const auto& e : run.Events("error")) messages.push_back(e.Text("message"));
  return messages;
}

// The largest resident size of any child this process has waited for, in
// megabytes.  Each test runs in a process of its own under CTest.
long ChildPeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return usage.ru_maxrss / 1024;
}

// The rules, in the platform's file layer.
class GameFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { kb::SetGameFolder(game.path()); }
  TempFolder game{"kbgame"};
  TempFolder outside{"kbhome"};
};

TEST_F(GameFilesTest, WritesReplaceLinksAndNeverWriteThroughThem) {
  outside.WriteBytes("victim", "precious");
  Link(outside.path() + "/victim", game.path() + "/jp_deco");
  Link(outside.path() + "/created", game.path() + "/MID_CPY");  // dangling
  Link(outside.path() + "/victim", game.path() + "/SAVE1");
  game.WriteBytes("pic.sj1", "picture");

  EXPECT_EQ(kb::ScrambleCopyBytes("pic.sj1", "jp_deco"), 1);
  kb::PlainCopy("pic.sj1", "MID_CPY");
  EXPECT_TRUE(kb::WriteGameFile("save1", "state", kb::FileArea::Saves, true));

  EXPECT_EQ(outside.ReadBytes("victim"), "precious");
  EXPECT_FALSE(outside.Exists("created"));
  struct stat st {};
  for (const char* name : {"jp_deco", "MID_CPY", "SAVE1"}) {
    ASSERT_EQ(lstat((game.path() + "/" + name).c_str(), &st), 0) << name;
    EXPECT_TRUE(S_ISREG(st.st_mode)) << name;
  }
  EXPECT_EQ(game.ReadBytes("MID_CPY"), "picture");
  EXPECT_EQ(game.ReadBytes("SAVE1"), "state");

  // Deleting a link removes the link only.
  Link(outside.path() + "/victim", game.path() + "/MP3_DECO");
  EXPECT_TRUE(kb::DeleteGameFile("MP3_DECO"));
  EXPECT_EQ(outside.ReadBytes("victim"), "precious");
  // No private file is left beside the targets.
  const auto entries = kb::ListGameFolder("");
  ASSERT_TRUE(entries);
  for (const auto& entry : *entries) EXPECT_NE(entry.name.rfind(".kb-new-", 0), 0u) << entry.name;
}

TEST_F(GameFilesTest, ReadsStayInsideTheFolderAndTakeOnlyRegularFiles) {
  outside.WriteBytes("secret", "the player's file");
  outside.MakeFolder("folder");
  outside.WriteBytes("folder/a.txt", "outside");
  game.MakeFolder("real_bg");
  game.WriteBytes("real_bg/a.txt", "inside");
  Link(outside.path() + "/secret", game.path() + "/start.txt");
  Link(outside.path() + "/folder", game.path() + "/out");
  Link("real_bg", game.path() + "/bg");  // the game's own folder, linked inside it
  Link("/dev/zero", game.path() + "/zero");
  ASSERT_EQ(mkfifo((game.path() + "/fifo").c_str(), 0644), 0);

  EXPECT_EQ(kb::ProbeGamePath("start.txt"), kb::PathKind::Missing);
  EXPECT_FALSE(kb::ResolveGamePath("start.txt", true));
  EXPECT_EQ(kb::ResolveGamePath("bg\\a.txt", true), kb::AbsoluteHostPath(game.path()) + "/real_bg/a.txt");
  EXPECT_FALSE(kb::ReadGameFile("start.txt"));
  EXPECT_FALSE(kb::ReadGameFile("out\\a.txt"));
  EXPECT_EQ(kb::ProbeGamePath("out"), kb::PathKind::Missing);
  EXPECT_EQ(kb::ReadGameFile("BG\\a.txt"), "inside");
  EXPECT_EQ(kb::ProbeGamePath("bg"), kb::PathKind::Folder);
  for (const char* name : {"zero", "fifo"}) {
    EXPECT_EQ(kb::ProbeGamePath(name), kb::PathKind::Missing) << name;
    EXPECT_FALSE(kb::ReadGameFile(name)) << name;  // returns at once: nothing blocks
    EXPECT_FALSE(kb::ReadGameFileStart(name, 3)) << name;
    EXPECT_FALSE(kb::ResolveGamePath(name, true)) << name;
    EXPECT_EQ(kb::ScrambleCopyBytes(name, "jp_deco"), 0) << name;
  }
}

TEST_F(GameFilesTest, SizesAreCheckedBeforeReading) {
  SparseFile(game.path() + "/big", off_t{1} << 30);
  EXPECT_EQ(kb::ReadGameFileLimited("big", 1000).status, kb::ReadStatus::TooLarge);
  EXPECT_FALSE(kb::ReadGameFile("big"));  // above the picture limit
  game.WriteBytes("small", "12345");
  const kb::FileRead read = kb::ReadGameFileLimited("small", 5);
  EXPECT_EQ(read.status, kb::ReadStatus::Read);
  EXPECT_EQ(read.bytes, "12345");
  EXPECT_EQ(kb::ReadGameFileLimited("small", 4).status, kb::ReadStatus::TooLarge);
}

// The same rules seen from a whole game run.
TEST(HostileFolder, ALinkedJpegCopyWritesNothingOutside) {
  TempFolder game{"kbgame"}, outside{"kbhome"};
  outside.WriteBytes("victim", "precious");
  Link(outside.path() + "/victim", game.path() + "/jp_deco");
  game.WriteBytes("start.st1", Scrambled("＃絵\nbg\n＃クリック待ち\n"));
  game.WriteText("mero.ini", "＃ウインドウ\n＃注意オフ\n");
  std::string jpeg = kbtest::MakeJpeg(8, 8, 3, [](int, int) { return std::array<int, 4>{200, 10, 10, 0}; });
  for (char& c : jpeg) c = static_cast<char>(c ^ 0x9D);
  game.WriteBytes("bg.sj1", jpeg);

  auto run = kbtest::RunHeadless(game.path(), "wait\nkey ESC\n");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(ErrorMessages(run).empty());
  EXPECT_EQ(outside.ReadBytes("victim"), "precious");
  EXPECT_FALSE(game.Exists("jp_deco"));  // made, then removed at the end
}

TEST(HostileFolder, StartFilesThatCannotBeReadAreMissing) {
  // A link out of the folder, a FIFO (which would block an ordinary open
  // for ever) and a link to a device.
  TempFolder outside{"kbhome"};
  outside.WriteText("secret.txt", "＃クリック待ち\n");
  const std::vector<std::function<void(const std::string&)>> makers = {
      [&](const std::string& at) { Link(outside.path() + "/secret.txt", at); },
      [](const std::string& at) { ASSERT_EQ(mkfifo(at.c_str(), 0644), 0); },
      [](const std::string& at) { Link("/dev/zero", at); },
  };
  for (const auto& make : makers) {
    TempFolder game{"kbgame"};
    make(game.path() + "/start.txt");
    auto run = kbtest::RunHeadless(game.path(), "wait\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(BoxTexts(run), std::vector<std::string>{"startシナリオがありません"});
  }
}

TEST(HostileFolder, ConfigurationAndPicturesThatCannotBeReadAreSkipped) {
  TempFolder game{"kbgame"};
  game.WriteText("start.txt", "＃絵\nbg\n＃クリック待ち\n");
  ASSERT_EQ(mkfifo((game.path() + "/mero.ini").c_str(), 0644), 0);
  ASSERT_EQ(mkfifo((game.path() + "/bg.bmp").c_str(), 0644), 0);
  auto run = kbtest::RunHeadless(game.path(), "answer yes\nwait\nkey ESC\n");
  EXPECT_EQ(run.exitCode, 0);
  // No configuration: the plain-mode boxes and the colour question.
  EXPECT_EQ(BoxTexts(run).size(), 3u);
  EXPECT_EQ(ErrorMessages(run).size(), 1u);  // the picture is not found
}

TEST(HostileFolder, HugeFilesGetTheirLimitMessagesInBoundedMemory) {
  const off_t gib = off_t{1} << 30;
  {
    TempFolder game{"kbgame"};
    game.WriteText("start.txt", "＃クリック待ち\n");
    SparseFile(game.path() + "/mero.ini", gib);
    auto run = kbtest::RunHeadless(game.path(), "wait\nkey ESC\n");
    const auto boxes = BoxTexts(run);
    ASSERT_GE(boxes.size(), 2u);  // after the plain-mode notice
    EXPECT_EQ(boxes[1], "INIファイルに９５文字を超えた行があります");
  }
  {
    TempFolder game{"kbgame"};
    game.WriteText("mero.ini", "＃ウインドウ\n＃注意オフ\n");
    SparseFile(game.path() + "/start.txt", gib);
    auto run = kbtest::RunHeadless(game.path(), "wait\nclick 1 1\nwait\nclick 1 1\nwait\nclick 1 1\nwait\n");
    const auto errors = ErrorMessages(run);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0], "シナリオが４５００行を超えています");
  }
  {
    TempFolder game{"kbgame"};
    game.WriteText("mero.ini", "＃ウインドウ\n＃注意オフ\n");
    game.WriteText("start.txt", "＃絵\nbg\n＃クリック待ち\n");
    SparseFile(game.path() + "/bg.bmp", gib);
    auto run = kbtest::RunHeadless(game.path(), "wait\nkey ESC\n");
    EXPECT_EQ(ErrorMessages(run).size(), 1u);
  }
  EXPECT_LT(ChildPeakMegabytes(), 100);
}

}  // namespace
