// The scrambled copies of packed games.
#include <gtest/gtest.h>

#include "core/packed_mode.h"
#include "platform/files.h"
#include "support/game_fixture.h"

namespace {

// Points the game folder at a fresh temporary folder before each test, so the bare names passed to
// the copy functions resolve inside it.
class PackedCopyTest : public ::testing::Test {
 protected:
  void SetUp() override { kb::SetGameFolder(folder.path()); }
  kbtest::TempFolder folder;
};

TEST_F(PackedCopyTest, ByteCopyTwiceGivesBackTheFile) {
  // Eleven bytes given by count because of the embedded NUL: CR LF, a two-byte CP932 character,
  // NUL and 0xFF.
  const std::string original("start\r\n\x82\xa0\x00\xff", 11);
  folder.WriteBytes("a", original);
  EXPECT_EQ(kb::ScrambleCopyBytes("a", "b"), 1);
  const std::string scrambled = folder.ReadBytes("b");
  ASSERT_EQ(scrambled.size(), original.size());
  EXPECT_EQ(static_cast<unsigned char>(scrambled[0]), ('s' ^ 0x9D));
  // The byte copy XORs each byte with one constant, which undoes itself, so a second copy restores
  // the original.
  EXPECT_EQ(kb::ScrambleCopyBytes("b", "c"), 1);
  EXPECT_EQ(folder.ReadBytes("c"), original);
}

TEST_F(PackedCopyTest, WordCopyXorsATailByteWithTheKeysLowByte) {
  folder.WriteBytes("a", std::string(5, '\0'));
  kb::ScrambleCopyWords("a", "b");
  EXPECT_EQ(folder.ReadBytes("b"), std::string("\x1F\x6A\x4D\x2B\x1F", 5));
}

TEST_F(PackedCopyTest, StreamedCopiesKeepTheKeyPhaseAcrossPieces) {
  // Longer than one piece of the streamed copy, and not a multiple of 4.
  std::string data;
  // 200003 bytes leave 3 over a multiple of 4, and the whole-buffer ScrambleWords is the
  // reference, so a key restarted at a piece boundary shows as a mismatch.
  for (int i = 0; i < 200003; ++i) data.push_back(static_cast<char>(i * 7));
  folder.WriteBytes("a", data);
  kb::ScrambleCopyWords("a", "b");
  std::string expected = data;
  kb::ScrambleWords(expected);
  EXPECT_EQ(folder.ReadBytes("b"), expected);
}

TEST_F(PackedCopyTest, EmptyOrMissingSourceLeavesNoTarget) {
  folder.WriteBytes("empty", "");
  EXPECT_EQ(kb::ScrambleCopyBytes("empty", "t1"), 0);
  EXPECT_EQ(kb::ScrambleCopyBytes("missing", "t2"), 0);
  EXPECT_EQ(kb::PlainCopy("missing", "t3"), 0);
  EXPECT_FALSE(folder.Exists("t1"));
  EXPECT_FALSE(folder.Exists("t2"));
  EXPECT_FALSE(folder.Exists("t3"));
}

TEST_F(PackedCopyTest, PlainCopyKeepsBytes) {
  folder.WriteBytes("MIDI.sm1", "MThd\x00\x01");
  // The source is asked for in other letter case than on disk and is still found.
  kb::PlainCopy("midi.SM1", "MID_CPY");
  EXPECT_EQ(folder.ReadBytes("MID_CPY"), "MThd\x00\x01");
}

}  // namespace
