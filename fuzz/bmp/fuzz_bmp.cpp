// Any bytes given to the BMP reader are refused or decoded within bounds.
// Pictures are taken up to 512 x 512 pixels: a few bytes of run-length
// stream may stand for the largest picture the game allows, and decoding
// that takes seconds that are better spent on other inputs.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "display/bmp_decoder.h"

namespace {
constexpr std::int64_t kMaxPixels = 512 * 512;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kb::RgbImage image;
  const kb::BmpStatus status = kb::DecodeBmp(std::string_view(reinterpret_cast<const char*>(data), size), image, kMaxPixels);
  if (status == kb::BmpStatus::Decoded &&
      image.rgb.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3)
    __builtin_trap();
  return 0;
}
