/*
 * Tells CP932 text from UTF-8 text and converts UTF-8 to CP932 with iconv, reporting each
 * character or byte run that cannot be converted. DecodeUtf8 is the one validator.
 * DetectTextEncoding runs it over the whole text. Utf8TextToCp932 uses it to split the text into
 * runs of valid UTF-8, each handed to iconv in one piece, and runs of bad bytes, each becoming a
 * single "?". DecodeGameText joins detection and conversion and keeps the first problem.
 */
#include "platform/utf8_text.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>

namespace kb {
namespace {

constexpr std::string_view kMark = "\xEF\xBB\xBF";

// The character that starts at text[at]: its code point and length, or a
// length of 0 when the bytes there are not a UTF-8 character (a stray
// continuation byte, a sequence cut short, a longer form than needed, a
// surrogate, a code point above U+10FFFF).
struct Utf8Char {
  std::uint32_t codePoint = 0;
  std::size_t length = 0;
};

Utf8Char DecodeUtf8(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned b = byte(at);
  if (b < 0x80) return {b, 1};
  std::size_t length;
  std::uint32_t cp, minimum;
  // C0 and C1 are left out because they only start overlong two-byte forms, and F5 and above would
  // pass U+10FFFF. For example, E3 81 82 gives length 3 and cp 3, then (3<<6|1)<<6|2 = 0x3042,
  // which is at least 0x800 and so accepted.
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2, cp = b & 0x1F, minimum = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3, cp = b & 0x0F, minimum = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4, cp = b & 0x07, minimum = 0x10000;
  } else {
    return {};
  }
  if (at + length > text.size()) return {};
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned c = byte(at + k);
    if ((c & 0xC0) != 0x80) return {};
    cp = (cp << 6) | (c & 0x3F);
  }
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {};
  return {cp, length};
}

// `counted` and `line` carry over between calls, so each byte is scanned once. Offsets must
// therefore come in increasing order.
int LineAtOffset(std::string_view text, std::size_t offset, std::size_t& counted, int& line) {
  for (; counted < offset && counted < text.size(); ++counted)
    if (text[counted] == '\n') ++line;
  return line;
}

}  // namespace

std::string Utf8Problem::Name() const {
  char buf[16];
  // A code point of 0 marks bytes that are not UTF-8, so they are listed byte by byte instead.
  if (codePoint != 0) {
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(codePoint));
    return buf;
  }
  std::string name;
  for (char c : bytes) {
    std::snprintf(buf, sizeof buf, "%s0x%02X", name.empty() ? "" : " ", static_cast<unsigned char>(c));
    name += buf;
  }
  return name;
}

TextEncoding DetectTextEncoding(std::string_view bytes) {
  if (bytes.substr(0, kMark.size()) == kMark) return TextEncoding::Utf8WithMark;
  bool multiByte = false;
  for (std::size_t at = 0; at < bytes.size();) {
    const Utf8Char c = DecodeUtf8(bytes, at);
    // One bad sequence anywhere makes the whole file CP932. Pure ASCII also ends as CP932, because
    // `multiByte` stays false.
    if (c.length == 0) return TextEncoding::Cp932;
    multiByte = multiByte || c.length > 1;
    at += c.length;
  }
  return multiByte ? TextEncoding::Utf8 : TextEncoding::Cp932;
}

Cp932FromUtf8 Utf8TextToCp932(std::string_view utf8, std::size_t maxListed) {
  Cp932FromUtf8 result;
  std::size_t at = utf8.substr(0, kMark.size()) == kMark ? kMark.size() : 0;
  std::size_t counted = 0;
  int line = 1;
  const auto problem = [&](std::size_t offset, std::size_t length, std::uint32_t codePoint) {
    result.text.push_back('?');
    ++result.problemCount;
    // Past maxListed a problem still writes its "?" and is counted, but it is not listed and its
    // line is not worked out.
    if (result.problems.size() >= maxListed) return;
    Utf8Problem p;
    p.line = LineAtOffset(utf8, offset, counted, line);
    p.offset = offset;
    p.codePoint = codePoint;
    p.bytes = std::string(utf8.substr(offset, length));
    result.problems.push_back(std::move(p));
  };

  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    // Without a converter, everything after the mark becomes one problem and a single "?".
    problem(at, utf8.size() - at, 0);
    return result;
  }
  result.text.reserve(utf8.size());
  while (at < utf8.size()) {
    // The run of valid UTF-8 from here, converted in one piece.
    std::size_t end = at;
    while (end < utf8.size()) {
      const Utf8Char c = DecodeUtf8(utf8, end);
      if (c.length == 0) break;
      end += c.length;
    }
    char* src = const_cast<char*>(utf8.data() + at);
    std::size_t srcLeft = end - at;
    while (srcLeft > 0) {
      char buf[1024];
      char* dst = buf;
      std::size_t dstLeft = sizeof buf;
      const std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
      result.text.append(buf, static_cast<std::size_t>(dst - buf));
      // E2BIG only means the 1024-byte buffer filled up. It has just been appended, so the loop
      // goes on with the rest of the run.
      if (r != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
      // A character without a CP932 form: it is valid UTF-8, so the
      // converter stopped on a whole character.
      const std::size_t offset = static_cast<std::size_t>(src - utf8.data());
      const Utf8Char c = DecodeUtf8(utf8, offset);
      const std::size_t length = c.length == 0 ? 1 : c.length;
      problem(offset, length, c.codePoint == 0 ? 0xFFFD : c.codePoint);
      src += length;
      // This clamp keeps srcLeft from wrapping below zero if the length ran past the run.
      srcLeft -= length < srcLeft ? length : srcLeft;
      // Resets the converter's state before it resumes after the skipped character.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    at = end;
    if (at >= utf8.size()) break;
    // Bytes that are not UTF-8, taken together up to the next character
    // that is.
    std::size_t bad = at + 1;
    while (bad < utf8.size() && DecodeUtf8(utf8, bad).length == 0) ++bad;
    problem(at, bad - at, 0);
    at = bad;
  }
  iconv_close(cd);
  return result;
}

GameText DecodeGameText(std::string_view stored) {
  GameText out;
  out.encoding = DetectTextEncoding(stored);
  if (out.encoding == TextEncoding::Cp932) {
    out.cp932 = std::string(stored);
    return out;
  }
  // A limit of 1 is enough, since only the first problem is kept.
  Cp932FromUtf8 converted = Utf8TextToCp932(stored, 1);
  out.cp932 = std::move(converted.text);
  if (!converted.problems.empty()) {
    out.ok = false;
    out.problem = converted.problems.front();
  }
  return out;
}

}  // namespace kb
