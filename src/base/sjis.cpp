/*
 * Searches CP932 text only from character starts: when the scan sits on a lead byte it moves on by
 * two, so a pattern is never matched from a character's second byte. An empty pattern matches at
 * 0.
 */
#include "base/sjis.h"

namespace kb {

std::size_t SjisFind(std::string_view text, std::string_view pattern) {
  const std::size_t n = pattern.size(), m = text.size();
  if (n > m) return kNotFound;
  for (std::size_t i = 0; i <= m - n;) {
    if (text.compare(i, n, pattern) == 0) return i;
    i += IsSjisLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
  }
  return kNotFound;
}

std::size_t SjisFindLast(std::string_view text, std::string_view pattern) {
  const std::size_t n = pattern.size(), m = text.size();
  std::size_t last = kNotFound;
  if (n > m) return kNotFound;
  for (std::size_t i = 0; i <= m - n;) {
    // The scan does not stop at a hit but goes on to the end, so the last boundary match wins.
    if (text.compare(i, n, pattern) == 0) last = i;
    i += IsSjisLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
  }
  return last;
}

}  // namespace kb
