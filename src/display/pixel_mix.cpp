#include "display/pixel_mix.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

#include "display/pixel_rows.h"

namespace kb {
namespace {

// Pixels are stored least significant byte first and read as words.
static_assert(std::endian::native == std::endian::little);

std::uint32_t WithoutTopBit(std::uint32_t mask) {
  if (mask == 0) return 0;
  std::uint32_t top = 0x80000000u;
  while (!(mask & top)) top >>= 1;
  return mask & ~top;
}

bool SameShape(const Surface& a, const Surface& b) {
  return a.Exists() && b.Exists() && a.width == b.width && a.height == b.height &&
         a.bytesPerPixel == b.bytesPerPixel;
}

// The 16-bit chain for one k, unrolled at compile time: the first halving
// averages dest and src; then, for each bit of k above its lowest set bit,
// in increasing order, the running value is averaged with src where the
// bit is set and with dest where it is not.
constexpr int LowestBit(int k) {
  int j = 0;
  while (!(k & (1 << j))) ++j;
  return j;
}

template <int K, int I>
inline std::uint16_t ChainFrom(std::uint16_t v, std::uint16_t hs, std::uint16_t hd, std::uint16_t h) {
  if constexpr (I > 4) {
    return v;
  } else {
    v = static_cast<std::uint16_t>(((v >> 1) & h) + ((K >> I) & 1 ? hs : hd));
    return ChainFrom<K, I + 1>(v, hs, hd, h);
  }
}

template <int K>
void Blend16Rows(Surface& dest, const Surface& src, Rect a, std::uint16_t key, std::uint16_t h) {
  // The bounds in locals: the pixel stores could alias a reference.
  const int x0 = a.x, x1 = a.x + a.w, y0 = a.y, y1 = a.y + a.h;
  for (int y = y0; y < y1; ++y) {
    std::uint8_t* drow = dest.Row(y);
    const std::uint8_t* srow = src.Row(y);
    for (int x = x0; x < x1; ++x) {
      std::uint16_t s, d;
      std::memcpy(&s, srow + 2 * x, 2);
      std::memcpy(&d, drow + 2 * x, 2);
      const std::uint16_t hs = static_cast<std::uint16_t>((s >> 1) & h),
                          hd = static_cast<std::uint16_t>((d >> 1) & h);
      const std::uint16_t v = ChainFrom<K, LowestBit(K) + 1>(static_cast<std::uint16_t>(hd + hs), hs, hd, h);
      // A key-coloured source pixel leaves dest as it was.
      const std::uint16_t out = s == key ? d : v;
      std::memcpy(drow + 2 * x, &out, 2);
    }
  }
}

using Blend16Fn = void (*)(Surface&, const Surface&, Rect, std::uint16_t, std::uint16_t);

template <int... K>
constexpr std::array<Blend16Fn, sizeof...(K)> Blend16Table(std::integer_sequence<int, K...>) {
  return {&Blend16Rows<K + 1>...};
}

// Entry k - 1 blends at k, for k from 1 to 31.
constexpr auto kBlend16 = Blend16Table(std::make_integer_sequence<int, 31>{});

void Blend16(Surface& dest, const Surface& src, const Rect& a, int k, std::uint16_t key, std::uint16_t h) {
  kBlend16[static_cast<std::size_t>(k - 1)](dest, src, a, key, h);
}

void Blend24(Surface& dest, const Surface& src, Rect a, int k, std::uint32_t key) {
  const std::uint8_t k0 = static_cast<std::uint8_t>(key), k1 = static_cast<std::uint8_t>(key >> 8),
                     k2 = static_cast<std::uint8_t>(key >> 16);
  const unsigned ks = static_cast<unsigned>(k), kd = 32u - ks;
  const int x0 = a.x, w = a.w, y0 = a.y, y1 = a.y + a.h;
  for (int y = y0; y < y1; ++y) {
    std::uint8_t* d = dest.Row(y) + 3 * x0;
    const std::uint8_t* s = src.Row(y) + 3 * x0;
    for (int x = 0; x < w; ++x, d += 3, s += 3) {
      if (s[0] == k0 && s[1] == k1 && s[2] == k2) continue;
      for (int b = 0; b < 3; ++b) d[b] = static_cast<std::uint8_t>((ks * s[b] + kd * d[b]) >> 5);
    }
  }
}

void Copy32(Surface& dest, const Surface& src, const Rect& a, std::uint32_t key) {
  const int at = a.x * dest.bytesPerPixel;
  for (int y = a.y; y < a.y + a.h; ++y)
    KeyedCopyRow(dest.Row(y) + at, src.Row(y) + at, a.w, dest.bytesPerPixel, key);
}

}  // namespace

int BlendSteps(int percentage) {
  // Wide enough for any percentage; far outside the range only "no blend"
  // matters, so the result is kept within -1 to 33.
  const std::int64_t k = (8 * static_cast<std::int64_t>(percentage) + 12) / 25;
  return static_cast<int>(std::clamp<std::int64_t>(k, -1, 33));
}

std::uint32_t HalvingMask(const PixelLayout& layout) {
  return WithoutTopBit(layout.rMask) | WithoutTopBit(layout.gMask) | WithoutTopBit(layout.bMask);
}

void BlendPixels(Surface& dest, const Surface& src, int k, std::uint32_t keyPixel) {
  if (k < 1 || k > 32 || !SameShape(dest, src)) return;
  // Only dest's clip is drawn.
  const Rect a = dest.Drawable();
  if (a.w <= 0 || a.h <= 0) return;
  if (k == 32) {
    Copy32(dest, src, a, keyPixel);
    return;
  }
  if (dest.bytesPerPixel == 3)
    Blend24(dest, src, a, k, keyPixel);
  else
    Blend16(dest, src, a, k, static_cast<std::uint16_t>(keyPixel),
            static_cast<std::uint16_t>(HalvingMask(dest.layout)));
  CountPixelBytes(static_cast<std::uint64_t>(a.h) * static_cast<std::uint64_t>(a.w) *
                  static_cast<std::uint64_t>(dest.bytesPerPixel));
}

void CrossfadePixels(Surface& dest, const Surface& old, const Surface& fresh, int level) {
  if (level < 0 || level > 3 || !SameShape(dest, old) || !SameShape(dest, fresh)) return;
  // Only dest's clip is drawn: its rows from its left edge.
  const Rect area = dest.Drawable();
  if (area.w <= 0 || area.h <= 0) return;
  const std::size_t at = static_cast<std::size_t>(area.x) * static_cast<std::size_t>(dest.bytesPerPixel);
  const std::size_t rowBytes =
      static_cast<std::size_t>(area.w) * static_cast<std::size_t>(dest.bytesPerPixel);
  if (level == 0) {
    for (int y = area.y; y < area.y + area.h; ++y)
      CopyRow(dest.Row(y) + at, old.Row(y) + at, static_cast<int>(rowBytes));
    return;
  }
  // Every field is halved on its own: in 16-bit mode the channel fields,
  // in 24-bit mode each byte.  The rows are walked as 64-bit words of
  // whole fields (a field never straddles a 16-bit boundary); the mask is
  // repeated across the word, so no bit moves from one field into the next.
  std::uint64_t h;
  if (dest.bytesPerPixel == 2) {
    const std::uint64_t h16 = HalvingMask(dest.layout) & 0xFFFFu;
    h = h16 | h16 << 16 | h16 << 32 | h16 << 48;
  } else {
    h = 0x7F7F7F7F7F7F7F7Full;
  }
  auto half = [h](std::uint64_t v) { return (v >> 1) & h; };
  const std::size_t words = rowBytes / 8, tail = rowBytes % 8;
  for (int y = area.y; y < area.y + area.h; ++y) {
    std::uint8_t* d = dest.Row(y) + at;
    const std::uint8_t* a = old.Row(y) + at;
    const std::uint8_t* b = fresh.Row(y) + at;
    // The tail is handled as one zero-padded word.
    for (std::size_t i = 0; i <= words; ++i) {
      const std::size_t n = i < words ? 8 : tail;
      if (n == 0) break;
      std::uint64_t va = 0, vb = 0;
      std::memcpy(&va, a + i * 8, n);
      std::memcpy(&vb, b + i * 8, n);
      const std::uint64_t mid = half(va) + half(vb);
      const std::uint64_t v = level == 1 ? half(va) + half(mid) : level == 2 ? mid : half(vb) + half(mid);
      std::memcpy(d + i * 8, &v, n);
    }
  }
  CountPixelBytes(static_cast<std::uint64_t>(area.h) * rowBytes);
}

}  // namespace kb
