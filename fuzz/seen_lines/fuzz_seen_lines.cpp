// Random bytes as the file of seen lines: a file that reads must write
// back as one that reads to the same lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "player/seen_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kb::SeenLines seen;
  if (!seen.Parse(std::string_view(reinterpret_cast<const char*>(data), size))) {
    if (!seen.Format().empty()) std::abort();
    return 0;
  }
  const std::string written = seen.Format();
  kb::SeenLines again;
  if (!again.Parse(written) || again.Format() != written) std::abort();
  return 0;
}
