#pragma once
// Scenarios and "mero.ini" as authors' editors write them.  The engine's
// text is CP932; an editor on this system writes UTF-8.  A plain game's
// text files are told apart here and UTF-8 ones are converted to CP932
// when they are read, so that the engine still works on CP932 bytes and
// every limit counts the converted bytes.  A packed game is CP932 only:
// the packer converts as it packs.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kb {

enum class TextEncoding {
  Cp932,        // anything that is not UTF-8 by the rules below, read as it is
  Utf8,         // valid UTF-8 holding at least one multi-byte sequence
  Utf8WithMark, // starts with the byte-order mark EF BB BF (valid or not after it)
};

// Which encoding a text file is in.  Pure ASCII is CP932 (both read it
// the same); valid UTF-8 means shortest forms, no surrogates, nothing above
// U+10FFFF.
TextEncoding DetectTextEncoding(std::string_view bytes);

// Where a UTF-8 text could not be converted.
struct Utf8Problem {
  int line = 0;               // counted from 1 (line feeds before it, plus 1)
  std::size_t offset = 0;     // byte offset in the UTF-8 text, the mark included
  std::uint32_t codePoint = 0;// the character without a CP932 form; 0 for bytes that are not UTF-8
  std::string bytes;          // the character's bytes (UTF-8), or the bad bytes
  // "U+2665" or "0xFF 0xFE": the character named in ASCII, so that a CP932
  // page can show it.
  std::string Name() const;
};

struct Cp932FromUtf8 {
  std::string text;                   // CP932, the mark dropped, "?" where a problem stands
  std::vector<Utf8Problem> problems;  // in order, at most the number asked for
  std::size_t problemCount = 0;       // all problems, also those not listed
};

// Converts UTF-8 text (a leading byte-order mark is dropped) to CP932.
// Each character without a CP932 form, and each byte sequence that is not
// UTF-8, becomes "?" and is listed (up to maxListed).
Cp932FromUtf8 Utf8TextToCp932(std::string_view utf8, std::size_t maxListed = 64);

// A text file of a plain game as the engine reads it: CP932 files as they
// are, UTF-8 files converted.  `ok` is false when the file was UTF-8 and
// something in it could not be converted (the first problem in `problem`).
struct GameText {
  bool ok = true;
  TextEncoding encoding = TextEncoding::Cp932;
  std::string cp932;
  Utf8Problem problem;
};
GameText DecodeGameText(std::string_view stored);

}  // namespace kb
