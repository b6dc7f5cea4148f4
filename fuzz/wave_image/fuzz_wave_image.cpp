// Any bytes given as a wave image are refused, or give a sound that lies
// inside them in whole frames of a playable format.
#include <cstddef>
#include <cstdint>

#include "media/wave_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kb::WaveImageLayout layout;
  if (kb::ParseWaveImage(data, size, layout) != kb::WaveImageFault::None) return 0;
  const auto frame = static_cast<std::size_t>(layout.format.BlockAlign());
  if (!layout.format.IsPlayable() || layout.dataBytes == 0 || layout.dataBytes % frame != 0 ||
      layout.dataOffset > size || layout.dataBytes > size - layout.dataOffset)
    __builtin_trap();
  return 0;
}
