// The answer's two key sequences and the keys that type them.
#include "typing/typing_keys.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "support/game_fixture.h"

namespace {

using kbtest::Sjis;

struct Case {
  const char* answer;  // UTF-8
  const char* expected;
};

std::string Romaji(const char* utf8) {
  std::string out;
  return kb::ToRomaji(Sjis(utf8), out) ? out : "(refused)";
}

std::string KanaKeys(const char* utf8) {
  std::string out;
  return kb::ToKanaKeys(Sjis(utf8), out) ? out : "(refused)";
}

TEST(ToRomaji, SpellsEveryRowInItsOrder) {
  const Case cases[] = {
      {"てゃてぃてゅてぇてょ", "thathithuthetho"},
      {"ふぁふぃふ", "fafifu"},
      {"ヴぁヴぃヴ", "vavivu"},
      {"かきくけこ", "kakikukeko"},
      {"さしすせそ", "sasisuseso"},
      {"たちつてと", "tatituteto"},
      {"なにぬねの", "naninuneno"},
      {"はひへほ", "hahiheho"},
      {"まみむめも", "mamimumemo"},
      {"やゆいぇよ", "yayuyeyo"},
      {"らりるれろ", "rarirurero"},
      {"わうぃうぇを", "wawiwewo"},
      {"あいうえおん", "aiueon"},
      {"がぎぐげご", "gagigugego"},
      {"ざじずぜぞ", "zazizuzezo"},
      {"だぢづでど", "dadidudedo"},
      {"ばびぶべぼ", "babibubebo"},
      {"ぱぴぷぺぽ", "papipupepo"},
      {"きゃしゅちょ", "kyasyutyo"},
      {"ぁぃぅぇぉ", "lalilulelo"},
      {"かった", "katta"},
      {"ー", "-"},
      {"ＡＺａｚ", "azaz"},
      {"１９０", "190"},
  };
  for (const Case& c : cases) EXPECT_EQ(Romaji(c.answer), c.expected) << c.answer;
}

TEST(ToRomaji, ResolvesTheSpecialKana) {
  const Case cases[] = {
      // The examples of the exercise's texts.
      {"きゃ", "kya"}, {"しゅ", "syu"}, {"ちょ", "tyo"}, {"じゃ", "zya"}, {"てぃ", "thi"}, {"ん", "n"},
      // ふ and ヴ alone come before the small ぇ and ぉ.
      {"ふぇ", "fule"}, {"ふぉ", "fulo"}, {"ヴぇ", "vule"},
      // A doubling mark at the end, or before another, is spelled out.
      {"きっ", "kiltu"}, {"っった", "ltutta"}, {"っ", "ltu"},
      // A small や with nothing before it is dropped.
      {"ゃあ", "a"},
      // いぇ is tried before い, うぃ before う.
      {"いぇい", "yei"}, {"うぃう", "wiu"},
  };
  for (const Case& c : cases) EXPECT_EQ(Romaji(c.answer), c.expected) << c.answer;
}

TEST(ToRomaji, RefusesWhatIsNoHiragana) {
  for (const char* answer : {"カタカナ", "あア", "a", "あa", "ｱ", "漢字", "ゎ", "あ、"})
    EXPECT_EQ(Romaji(answer), "(refused)") << answer;
  // A lone lead byte at the end is no character either.
  std::string out;
  EXPECT_FALSE(kb::ToRomaji(Sjis("あ") + "\x82", out));
}

TEST(ToKanaKeys, GivesTheKanaKeyboardsKeys) {
  const Case cases[] = {
      {"がっこう", "ｶﾞｯｺｳ"},
      {"あいうえおかきくけこさしすせそたちつてと", "ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄ"},
      {"なにぬねのはひふへほまみむめもやゆよ", "ﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖ"},
      {"らりるれろわをん", "ﾗﾘﾙﾚﾛﾜｦﾝ"},
      {"がぎぐげござじずぜぞ", "ｶﾞｷﾞｸﾞｹﾞｺﾞｻﾞｼﾞｽﾞｾﾞｿﾞ"},
      {"だぢづでどばびぶべぼ", "ﾀﾞﾁﾞﾂﾞﾃﾞﾄﾞﾊﾞﾋﾞﾌﾞﾍﾞﾎﾞ"},
      {"ぱぴぷぺぽ", "ﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ"},
      {"ゃゅょぁぃぅぇぉっ", "ｬｭｮｧｨｩｪｫｯ"},
      {"ヴー", "ｳﾞｰ"},
      {"ＡｂＣ１０", "abc10"},
  };
  for (const Case& c : cases) EXPECT_EQ(KanaKeys(c.answer), Sjis(c.expected)) << c.answer;
  for (const char* answer : {"カ", "ゎ", "ゐ", "a", "ｱ", "漢"}) EXPECT_EQ(KanaKeys(answer), "(refused)") << answer;
}

TEST(TypingKeyOf, FindsEachCharacterOnTheJapaneseKeyboard) {
  struct KeyCase {
    const char* character;  // UTF-8, one byte in CP932
    int key;
  };
  const KeyCase cases[] = {
      {"a", 'A'}, {"Z", 'Z'}, {"7", '7'}, {"-", kb::vk::kMinus},
      {"ﾁ", 'A'}, {"ﾄ", 'S'}, {"ｶ", 'T'}, {"ﾇ", '1'}, {"ﾛ", kb::vk::kBackslash},
      {"ﾞ", kb::vk::kAt}, {"ﾟ", kb::vk::kBracketLeft}, {"ｰ", kb::vk::kYen}, {"ﾎ", kb::vk::kMinus},
      {"ﾍ", kb::vk::kCaret}, {"ﾚ", kb::vk::kSemicolon}, {"ｹ", kb::vk::kColon}, {"ﾑ", kb::vk::kBracketRight},
      {"ﾈ", kb::vk::kComma}, {"ﾙ", kb::vk::kPeriod}, {"ﾒ", kb::vk::kSlash},
      // Small kana share the key of their full-size kana; ｦ is Shift and 0.
      {"ｯ", 'Z'}, {"ﾂ", 'Z'}, {"ｬ", '7'}, {"ｧ", '3'}, {"ｨ", 'E'}, {"ｦ", '0'}, {"ﾜ", '0'},
  };
  for (const KeyCase& c : cases) {
    const std::string b = Sjis(c.character);
    ASSERT_EQ(b.size(), 1u) << c.character;
    EXPECT_EQ(kb::TypingKeyOf(static_cast<unsigned char>(b[0])), c.key) << c.character;
  }
  for (int c : {0x20, 0x21, 0x00, 0x82, 0xA0, 0xE0})
    EXPECT_EQ(kb::TypingKeyOf(static_cast<unsigned char>(c)), kb::kNoTypingKey) << c;
  // Every half-width kana and sign of the kana keyboard has a key of its
  // place: 63 characters over 48 keys.
  int keyed = 0;
  for (int c = 0xA1; c <= 0xDF; ++c) keyed += kb::TypingKeyOf(static_cast<unsigned char>(c)) != kb::kNoTypingKey;
  EXPECT_EQ(keyed, 0xDF - 0xA1 + 1);
}

}  // namespace
