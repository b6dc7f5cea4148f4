#include "typing/typing_keys.h"

#include <cstring>

#include "base/sjis_literal.h"
#include "platform/platform.h"

namespace kb {
namespace {

// --- romaji -------------------------------------------------------------------

enum class RomajiKind {
  Spelled,         // the letters stand for the kana
  SmallY,          // ゃゅょ: the last letter so far gives way to the letters
  Doubling,        // っ: doubles the letter after it, resolved at the end
  FullWidthAlpha,  // Ａ–Ｚ, ａ–ｚ: the letter in half-width lower case
  FullWidthDigit,  // ０–９: the digit in half-width
};

struct RomajiEntry {
  const char* kana;
  const char* letters;
  RomajiKind kind = RomajiKind::Spelled;
};

// Tried in this order at each character; the first whose kana begin there
// wins.  So the two-character spellings stand before the single kana they
// begin with, and "ふ" and "ヴ" alone catch ふぇ, ふぉ, ヴぇ, ヴぉ, which
// then spell on with the small ぇ, ぉ ("fule").
const RomajiEntry kRomaji[] = {
    {"てゃ"_sj, "tha"}, {"てぃ"_sj, "thi"}, {"てゅ"_sj, "thu"}, {"てぇ"_sj, "the"}, {"てょ"_sj, "tho"},
    {"ふぁ"_sj, "fa"},  {"ふぃ"_sj, "fi"},  {"ふ"_sj, "fu"},
    {"ヴぁ"_sj, "va"},  {"ヴぃ"_sj, "vi"},  {"ヴ"_sj, "vu"},
    {"か"_sj, "ka"},    {"き"_sj, "ki"},    {"く"_sj, "ku"},    {"け"_sj, "ke"},    {"こ"_sj, "ko"},
    {"さ"_sj, "sa"},    {"し"_sj, "si"},    {"す"_sj, "su"},    {"せ"_sj, "se"},    {"そ"_sj, "so"},
    {"た"_sj, "ta"},    {"ち"_sj, "ti"},    {"つ"_sj, "tu"},    {"て"_sj, "te"},    {"と"_sj, "to"},
    {"な"_sj, "na"},    {"に"_sj, "ni"},    {"ぬ"_sj, "nu"},    {"ね"_sj, "ne"},    {"の"_sj, "no"},
    {"は"_sj, "ha"},    {"ひ"_sj, "hi"},    {"へ"_sj, "he"},    {"ほ"_sj, "ho"},
    {"ま"_sj, "ma"},    {"み"_sj, "mi"},    {"む"_sj, "mu"},    {"め"_sj, "me"},    {"も"_sj, "mo"},
    {"や"_sj, "ya"},    {"ゆ"_sj, "yu"},    {"いぇ"_sj, "ye"},  {"よ"_sj, "yo"},
    {"ら"_sj, "ra"},    {"り"_sj, "ri"},    {"る"_sj, "ru"},    {"れ"_sj, "re"},    {"ろ"_sj, "ro"},
    {"わ"_sj, "wa"},    {"うぃ"_sj, "wi"},  {"うぇ"_sj, "we"},  {"を"_sj, "wo"},
    {"あ"_sj, "a"},     {"い"_sj, "i"},     {"う"_sj, "u"},     {"え"_sj, "e"},     {"お"_sj, "o"},
    {"ん"_sj, "n"},
    {"が"_sj, "ga"},    {"ぎ"_sj, "gi"},    {"ぐ"_sj, "gu"},    {"げ"_sj, "ge"},    {"ご"_sj, "go"},
    {"ざ"_sj, "za"},    {"じ"_sj, "zi"},    {"ず"_sj, "zu"},    {"ぜ"_sj, "ze"},    {"ぞ"_sj, "zo"},
    {"だ"_sj, "da"},    {"ぢ"_sj, "di"},    {"づ"_sj, "du"},    {"で"_sj, "de"},    {"ど"_sj, "do"},
    {"ば"_sj, "ba"},    {"び"_sj, "bi"},    {"ぶ"_sj, "bu"},    {"べ"_sj, "be"},    {"ぼ"_sj, "bo"},
    {"ぱ"_sj, "pa"},    {"ぴ"_sj, "pi"},    {"ぷ"_sj, "pu"},    {"ぺ"_sj, "pe"},    {"ぽ"_sj, "po"},
    {"ゃ"_sj, "ya", RomajiKind::SmallY},    {"ゅ"_sj, "yu", RomajiKind::SmallY},
    {"ょ"_sj, "yo", RomajiKind::SmallY},
    {"ぁ"_sj, "la"},    {"ぃ"_sj, "li"},    {"ぅ"_sj, "lu"},    {"ぇ"_sj, "le"},    {"ぉ"_sj, "lo"},
    {"っ"_sj, "", RomajiKind::Doubling},
    {"ー"_sj, "-"},
    {"", "", RomajiKind::FullWidthAlpha},
    {"", "", RomajiKind::FullWidthDigit},
};

// Stands in the letters for a doubling mark until the end of the answer.
constexpr char kDoublingMark = '\x01';

bool StartsWithBytes(std::string_view text, const char* prefix) {
  const std::size_t n = std::strlen(prefix);
  return n > 0 && text.size() >= n && std::memcmp(text.data(), prefix, n) == 0;
}

// The CP932 code of the two bytes at the start of text, 0 for fewer.
unsigned DoubleByteCode(std::string_view text) {
  if (text.size() < 2) return 0;
  return static_cast<unsigned>(static_cast<unsigned char>(text[0])) << 8 | static_cast<unsigned char>(text[1]);
}

// Full-width Ａ–Ｚ (0x8260–0x8279), ａ–ｚ (0x8281–0x829A), ０–９
// (0x824F–0x8258) as their half-width lower-case character, or 0.
char HalfWidthAlpha(unsigned code) {
  if (code >= 0x8260 && code <= 0x8279) return static_cast<char>('a' + (code - 0x8260));
  if (code >= 0x8281 && code <= 0x829A) return static_cast<char>('a' + (code - 0x8281));
  return 0;
}
char HalfWidthDigit(unsigned code) {
  if (code >= 0x824F && code <= 0x8258) return static_cast<char>('0' + (code - 0x824F));
  return 0;
}

// The entry that fits at the start of rest, and the bytes it takes; null
// when none does.
const RomajiEntry* MatchRomaji(std::string_view rest, std::size_t& taken) {
  const unsigned code = DoubleByteCode(rest);
  for (const RomajiEntry& e : kRomaji) {
    switch (e.kind) {
      case RomajiKind::FullWidthAlpha:
        if (!HalfWidthAlpha(code)) continue;
        taken = 2;
        return &e;
      case RomajiKind::FullWidthDigit:
        if (!HalfWidthDigit(code)) continue;
        taken = 2;
        return &e;
      default:
        if (!StartsWithBytes(rest, e.kana)) continue;
        taken = std::strlen(e.kana);
        return &e;
    }
  }
  return nullptr;
}

// Each doubling mark becomes the letter after it; a mark at the end or
// before another mark is spelled out as the small つ, "ltu".
std::string ResolveDoubling(const std::string& raw) {
  std::string out;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != kDoublingMark) {
      out += raw[i];
    } else if (i + 1 < raw.size() && raw[i + 1] != kDoublingMark) {
      out += raw[i + 1];
    } else {
      out += "ltu";
    }
  }
  return out;
}

// --- kana keys ------------------------------------------------------------------

struct KanaEntry {
  const char* hiragana;
  const char* keys;
};

// Exactly the characters kana input can type: ヴ, the plain kana, the
// voiced and semi-voiced kana, the small kana and the long-vowel mark
// (the full-width letters and digits are handled apart).
const KanaEntry kKanaKeys[] = {
    {"ヴ"_sj, "ｳﾞ"_sj},
    {"あ"_sj, "ｱ"_sj}, {"い"_sj, "ｲ"_sj}, {"う"_sj, "ｳ"_sj}, {"え"_sj, "ｴ"_sj}, {"お"_sj, "ｵ"_sj},
    {"か"_sj, "ｶ"_sj}, {"き"_sj, "ｷ"_sj}, {"く"_sj, "ｸ"_sj}, {"け"_sj, "ｹ"_sj}, {"こ"_sj, "ｺ"_sj},
    {"さ"_sj, "ｻ"_sj}, {"し"_sj, "ｼ"_sj}, {"す"_sj, "ｽ"_sj}, {"せ"_sj, "ｾ"_sj}, {"そ"_sj, "ｿ"_sj},
    {"た"_sj, "ﾀ"_sj}, {"ち"_sj, "ﾁ"_sj}, {"つ"_sj, "ﾂ"_sj}, {"て"_sj, "ﾃ"_sj}, {"と"_sj, "ﾄ"_sj},
    {"な"_sj, "ﾅ"_sj}, {"に"_sj, "ﾆ"_sj}, {"ぬ"_sj, "ﾇ"_sj}, {"ね"_sj, "ﾈ"_sj}, {"の"_sj, "ﾉ"_sj},
    {"は"_sj, "ﾊ"_sj}, {"ひ"_sj, "ﾋ"_sj}, {"ふ"_sj, "ﾌ"_sj}, {"へ"_sj, "ﾍ"_sj}, {"ほ"_sj, "ﾎ"_sj},
    {"ま"_sj, "ﾏ"_sj}, {"み"_sj, "ﾐ"_sj}, {"む"_sj, "ﾑ"_sj}, {"め"_sj, "ﾒ"_sj}, {"も"_sj, "ﾓ"_sj},
    {"や"_sj, "ﾔ"_sj}, {"ゆ"_sj, "ﾕ"_sj}, {"よ"_sj, "ﾖ"_sj},
    {"ら"_sj, "ﾗ"_sj}, {"り"_sj, "ﾘ"_sj}, {"る"_sj, "ﾙ"_sj}, {"れ"_sj, "ﾚ"_sj}, {"ろ"_sj, "ﾛ"_sj},
    {"わ"_sj, "ﾜ"_sj}, {"を"_sj, "ｦ"_sj}, {"ん"_sj, "ﾝ"_sj},
    {"が"_sj, "ｶﾞ"_sj}, {"ぎ"_sj, "ｷﾞ"_sj}, {"ぐ"_sj, "ｸﾞ"_sj}, {"げ"_sj, "ｹﾞ"_sj}, {"ご"_sj, "ｺﾞ"_sj},
    {"ざ"_sj, "ｻﾞ"_sj}, {"じ"_sj, "ｼﾞ"_sj}, {"ず"_sj, "ｽﾞ"_sj}, {"ぜ"_sj, "ｾﾞ"_sj}, {"ぞ"_sj, "ｿﾞ"_sj},
    {"だ"_sj, "ﾀﾞ"_sj}, {"ぢ"_sj, "ﾁﾞ"_sj}, {"づ"_sj, "ﾂﾞ"_sj}, {"で"_sj, "ﾃﾞ"_sj}, {"ど"_sj, "ﾄﾞ"_sj},
    {"ば"_sj, "ﾊﾞ"_sj}, {"び"_sj, "ﾋﾞ"_sj}, {"ぶ"_sj, "ﾌﾞ"_sj}, {"べ"_sj, "ﾍﾞ"_sj}, {"ぼ"_sj, "ﾎﾞ"_sj},
    {"ぱ"_sj, "ﾊﾟ"_sj}, {"ぴ"_sj, "ﾋﾟ"_sj}, {"ぷ"_sj, "ﾌﾟ"_sj}, {"ぺ"_sj, "ﾍﾟ"_sj}, {"ぽ"_sj, "ﾎﾟ"_sj},
    {"ゃ"_sj, "ｬ"_sj}, {"ゅ"_sj, "ｭ"_sj}, {"ょ"_sj, "ｮ"_sj},
    {"ぁ"_sj, "ｧ"_sj}, {"ぃ"_sj, "ｨ"_sj}, {"ぅ"_sj, "ｩ"_sj}, {"ぇ"_sj, "ｪ"_sj}, {"ぉ"_sj, "ｫ"_sj},
    {"っ"_sj, "ｯ"_sj},
    {"ー"_sj, "ｰ"_sj},
};

// --- keys --------------------------------------------------------------------------

struct KanaKey {
  const char* kana;  // one half-width kana or sign
  int key;
};

// The kana keyboard of a Japanese keyboard, row by row.  The small kana
// and the corner brackets and punctuation are typed with Shift on the key
// listed.
const KanaKey kKanaLayout[] = {
    {"ﾇ"_sj, '1'}, {"ﾌ"_sj, '2'}, {"ｱ"_sj, '3'}, {"ｧ"_sj, '3'}, {"ｳ"_sj, '4'}, {"ｩ"_sj, '4'},
    {"ｴ"_sj, '5'}, {"ｪ"_sj, '5'}, {"ｵ"_sj, '6'}, {"ｫ"_sj, '6'}, {"ﾔ"_sj, '7'}, {"ｬ"_sj, '7'},
    {"ﾕ"_sj, '8'}, {"ｭ"_sj, '8'}, {"ﾖ"_sj, '9'}, {"ｮ"_sj, '9'}, {"ﾜ"_sj, '0'}, {"ｦ"_sj, '0'},
    {"ﾎ"_sj, vk::kMinus}, {"ﾍ"_sj, vk::kCaret}, {"ｰ"_sj, vk::kYen},
    {"ﾀ"_sj, 'Q'}, {"ﾃ"_sj, 'W'}, {"ｲ"_sj, 'E'}, {"ｨ"_sj, 'E'}, {"ｽ"_sj, 'R'}, {"ｶ"_sj, 'T'},
    {"ﾝ"_sj, 'Y'}, {"ﾅ"_sj, 'U'}, {"ﾆ"_sj, 'I'}, {"ﾗ"_sj, 'O'}, {"ｾ"_sj, 'P'},
    {"ﾞ"_sj, vk::kAt}, {"ﾟ"_sj, vk::kBracketLeft}, {"｢"_sj, vk::kBracketLeft},
    {"ﾁ"_sj, 'A'}, {"ﾄ"_sj, 'S'}, {"ｼ"_sj, 'D'}, {"ﾊ"_sj, 'F'}, {"ｷ"_sj, 'G'}, {"ｸ"_sj, 'H'},
    {"ﾏ"_sj, 'J'}, {"ﾉ"_sj, 'K'}, {"ﾘ"_sj, 'L'},
    {"ﾚ"_sj, vk::kSemicolon}, {"ｹ"_sj, vk::kColon}, {"ﾑ"_sj, vk::kBracketRight}, {"｣"_sj, vk::kBracketRight},
    {"ﾂ"_sj, 'Z'}, {"ｯ"_sj, 'Z'}, {"ｻ"_sj, 'X'}, {"ｿ"_sj, 'C'}, {"ﾋ"_sj, 'V'}, {"ｺ"_sj, 'B'},
    {"ﾐ"_sj, 'N'}, {"ﾓ"_sj, 'M'},
    {"ﾈ"_sj, vk::kComma}, {"､"_sj, vk::kComma}, {"ﾙ"_sj, vk::kPeriod}, {"｡"_sj, vk::kPeriod},
    {"ﾒ"_sj, vk::kSlash}, {"･"_sj, vk::kSlash}, {"ﾛ"_sj, vk::kBackslash},
};

}  // namespace

bool ToRomaji(std::string_view answer, std::string& out) {
  std::string raw;
  std::size_t pos = 0;
  while (pos < answer.size()) {
    std::size_t taken = 0;
    const RomajiEntry* e = MatchRomaji(answer.substr(pos), taken);
    if (!e) return false;
    const unsigned code = DoubleByteCode(answer.substr(pos));
    switch (e->kind) {
      case RomajiKind::Spelled: raw += e->letters; break;
      case RomajiKind::SmallY:
        // Nothing to give way before the first letter: the kana is dropped.
        if (!raw.empty()) {
          raw.pop_back();
          raw += e->letters;
        }
        break;
      case RomajiKind::Doubling: raw += kDoublingMark; break;
      case RomajiKind::FullWidthAlpha: raw += HalfWidthAlpha(code); break;
      case RomajiKind::FullWidthDigit: raw += HalfWidthDigit(code); break;
    }
    pos += taken;
  }
  out = ResolveDoubling(raw);
  return true;
}

bool ToKanaKeys(std::string_view answer, std::string& out) {
  out.clear();
  std::size_t pos = 0;
  while (pos < answer.size()) {
    const std::string_view rest = answer.substr(pos);
    const unsigned code = DoubleByteCode(rest);
    const KanaEntry* found = nullptr;
    for (const KanaEntry& e : kKanaKeys) {
      if (StartsWithBytes(rest, e.hiragana)) {
        found = &e;
        break;
      }
    }
    if (found) {
      out += found->keys;
    } else if (const char c = HalfWidthAlpha(code) ? HalfWidthAlpha(code) : HalfWidthDigit(code)) {
      out += c;
    } else {
      return false;
    }
    pos += 2;
  }
  return true;
}

int TypingKeyOf(unsigned char c) {
  if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
  if (c == '-') return vk::kMinus;
  for (const KanaKey& k : kKanaLayout)
    if (static_cast<unsigned char>(k.kana[0]) == c) return k.key;
  return kNoTypingKey;
}

}  // namespace kb
