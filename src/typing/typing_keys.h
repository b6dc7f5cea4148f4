#pragma once
// What the player of a typing exercise types: the answer, written in
// hiragana, turned into the key sequence of romaji input or of kana input,
// and the key that produces each character of such a sequence.
#include <string>
#include <string_view>

namespace kb {

// The longest sequence an answer line can give (an answer line holds at
// most 104 bytes, 52 characters, and no character gives more than three
// letters), and its terminator.
inline constexpr std::size_t kTypingSequenceBytes = 160;

// The answer as romaji letters ("かった" gives "katta").  False when some
// character of the answer has no spelling (katakana other than ヴ, any
// single-byte character, a kanji …); out is then unspecified.
bool ToRomaji(std::string_view answerCp932, std::string& out);

// The answer as the half-width kana of the kana keyboard, voiced and
// semi-voiced kana as their base kana and a sound mark ("がっこう" gives
// "ｶﾞｯｺｳ"); full-width letters and digits become half-width lower-case
// ones.  False for any character outside that set.
bool ToKanaKeys(std::string_view answerCp932, std::string& out);

// The virtual key (Win32 numbering, as the window procedure passes keys
// on) that types the byte on a Japanese keyboard: letters and digits on
// their own keys, "-" on its key, and the half-width kana where the kana
// keyboard prints them (a small kana on the key of its full-size kana, as
// the Shift that makes it small does not change the key).  Letters of
// either case give the key of the letter.  kNoTypingKey for a byte no key
// types.
inline constexpr int kNoTypingKey = 0xFF;
int TypingKeyOf(unsigned char c);

}  // namespace kb
