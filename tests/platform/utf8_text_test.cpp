// Telling UTF-8 text files from CP932 ones, and converting them.
#include "platform/utf8_text.h"

#include <gtest/gtest.h>

#include "support/game_fixture.h"

namespace {

using kb::TextEncoding;

TEST(Utf8Text, DetectsByMarkOrByValidMultiByteText) {
  const struct {
    std::string bytes;
    TextEncoding expected;
  } cases[] = {
      {"", TextEncoding::Cp932},
      {"plain ascii\n", TextEncoding::Cp932},
      {"\xEF\xBB\xBF", TextEncoding::Utf8WithMark},
      {"\xEF\xBB\xBF" "abc\xFF", TextEncoding::Utf8WithMark},  // marked, even when broken after it
      {"＃セリフ\nこんにちは\n", TextEncoding::Utf8},
      {kbtest::Sjis("＃セリフ\nこんにちは\n"), TextEncoding::Cp932},
      {kbtest::Sjis("ｱｲｳ"), TextEncoding::Cp932},                  // half-width katakana
      {"\xC0\xAF", TextEncoding::Cp932},                             // a longer form than needed
      {"\xED\xA0\x80", TextEncoding::Cp932},                         // a surrogate
      {"\xF4\x90\x80\x80", TextEncoding::Cp932},                     // above U+10FFFF
      {"あ\xE3\x81", TextEncoding::Cp932},                           // cut short at the end
      {"\xF0\x9F\x98\x80", TextEncoding::Utf8},                      // four bytes
  };
  for (const auto& c : cases) EXPECT_EQ(kb::DetectTextEncoding(c.bytes), c.expected) << c.bytes;
}

TEST(Utf8Text, ConvertsToTheCp932CopyAndDropsTheMark) {
  const std::string text = "＃セリフ\r\n〜ですわ①、髙橋さん。ｱｲｳ\n\t＃＃＃＃\n";
  const kb::Cp932FromUtf8 plain = kb::Utf8TextToCp932(text);
  EXPECT_EQ(plain.problemCount, 0u);
  EXPECT_EQ(plain.text, kbtest::Sjis(text));
  EXPECT_EQ(kb::Utf8TextToCp932("\xEF\xBB\xBF" + text).text, plain.text);
  const kb::GameText game = kb::DecodeGameText("\xEF\xBB\xBF" + text);
  EXPECT_TRUE(game.ok);
  EXPECT_EQ(game.encoding, TextEncoding::Utf8WithMark);
  EXPECT_EQ(game.cp932, plain.text);
  // CP932 stays as it is, bytes that are no CP932 included.
  const std::string cp932 = kbtest::Sjis("あ") + "\x81\x7F";
  EXPECT_EQ(kb::DecodeGameText(cp932).cp932, cp932);
}

TEST(Utf8Text, ListsEachProblemWithItsLineAndCharacter) {
  // Line 2: a character without a CP932 form; line 4: a four-byte one;
  // line 5 (after the mark): two bytes that are not UTF-8, taken together.
  const std::string text = "\xEF\xBB\xBF" "一\n二♥二\n三\n😀\n\xFF\xFE五\n";
  const kb::Cp932FromUtf8 out = kb::Utf8TextToCp932(text);
  ASSERT_EQ(out.problems.size(), 3u);
  EXPECT_EQ(out.problemCount, 3u);
  EXPECT_EQ(out.problems[0].line, 2);
  EXPECT_EQ(out.problems[0].codePoint, 0x2665u);
  EXPECT_EQ(out.problems[0].bytes, "♥");
  EXPECT_EQ(out.problems[0].Name(), "U+2665");
  EXPECT_EQ(out.problems[1].line, 4);
  EXPECT_EQ(out.problems[1].Name(), "U+1F600");
  EXPECT_EQ(out.problems[2].line, 5);
  EXPECT_EQ(out.problems[2].codePoint, 0u);
  EXPECT_EQ(out.problems[2].Name(), "0xFF 0xFE");
  EXPECT_EQ(out.text, kbtest::Sjis("一\n二?二\n三\n?\n?五\n"));

  const kb::Cp932FromUtf8 capped = kb::Utf8TextToCp932(kbtest::Repeat("♥\n", 10), 4);
  EXPECT_EQ(capped.problems.size(), 4u);
  EXPECT_EQ(capped.problemCount, 10u);
  EXPECT_EQ(capped.problems[3].line, 4);

  const kb::GameText game = kb::DecodeGameText(text);
  EXPECT_FALSE(game.ok);
  EXPECT_EQ(game.problem.line, 2);
}

}  // namespace
