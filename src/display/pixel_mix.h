#pragma once
// The two pixel mixes of the layer transitions: the 32-step blend of a
// translucent layer (src over dest, key-coloured pixels left out) and the
// quarter steps of an overlap's crossfade.  Both work on whole 640x480
// surfaces in the display's layout, drawing only inside dest's clip.
#include <cstdint>

#include "display/surface.h"

namespace kb {

// The percentage in 32nds, rounded: (8 x percentage + 12) / 25, truncated
// toward zero (50 -> 16, 100 -> 32).  Only 1 to 32 blend.
int BlendSteps(int percentage);

// Blends src onto dest at k/32 of src, k from 1 to 32; src pixels equal to
// keyPixel leave dest alone.  k = 32 copies.  24-bit: each byte becomes
// (k s + (32 - k) d) / 32.  16-bit: a chain of per-field halvings without
// multiplication (see the definition).  Any other k changes nothing.  Both
// surfaces must have the same size and layout.
void BlendPixels(Surface& dest, const Surface& src, int k, std::uint32_t keyPixel);

// `CrossfadeStep`: dest := the mix of old and new at level 1 (3/4 old),
// 2 (1/2) or 3 (1/4 old) by per-field halving, no key tested; level 0
// copies old; any other level does nothing.
void CrossfadePixels(Surface& dest, const Surface& old, const Surface& fresh, int level);

// The halving mask of a 16-bit layout: each channel mask without its top
// bit, so that (v >> 1) & mask halves every field on its own.
std::uint32_t HalvingMask(const PixelLayout& layout);

}  // namespace kb
