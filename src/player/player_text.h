#pragma once
// The player's own texts, written in UTF-8 and drawn in CP932 like the
// game's: converted once each, on first use.
#include <map>
#include <string>

#include "platform/cp932.h"

namespace kb {

// The CP932 form of a UTF-8 string literal (kept for the run).
inline const std::string& Sj(const char* utf8Literal) {
  static std::map<const char*, std::string> converted;
  auto [it, added] = converted.try_emplace(utf8Literal);
  if (added) it->second = Utf8ToCp932(utf8Literal);
  return it->second;
}

}  // namespace kb
