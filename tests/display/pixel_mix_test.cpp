// The translucent blend and the crossfade against a plain per-pixel
// reference written from their definitions, on random surfaces of each
// pixel layout, and the worked values.
#include "display/pixel_mix.h"

#include <gtest/gtest.h>

#include <random>

using namespace kb;

namespace {

const struct {
  const char* name;
  PixelLayout layout;
} kLayouts[] = {{"5-6-5", kLayout565}, {"5-5-5", kLayout555}, {"8-8-8", kLayout888}};

// Odd sizes: rows end inside a 64-bit word and the pitch is not the width.
Surface Random(const PixelLayout& layout, std::mt19937& rng, int w = 37, int h = 5) {
  Surface s;
  s.Create(w, h, layout);
  const std::uint32_t all = layout.rMask | layout.gMask | layout.bMask;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s.SetPixel(x, y, static_cast<std::uint32_t>(rng()) & all);
  return s;
}

bool SamePixels(const Surface& a, const Surface& b) {
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      if (a.GetPixel(x, y) != b.GetPixel(x, y)) return false;
  return true;
}

// The per-field average that drops each field's lowest bit: bytes in
// 24-bit mode, the channel fields in 16-bit mode.
std::uint32_t Avg(const Surface& s, std::uint32_t a, std::uint32_t b) {
  const std::uint32_t h = s.bytesPerPixel == 3 ? 0x7F7F7Fu : HalvingMask(s.layout);
  return ((a >> 1) & h) + ((b >> 1) & h);
}

std::uint32_t ReferenceBlend(const Surface& s, std::uint32_t src, std::uint32_t dst, int k) {
  if (k == 32) return src;
  if (s.bytesPerPixel == 3) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      const std::uint32_t sb = (src >> shift) & 0xFF, db = (dst >> shift) & 0xFF;
      out |= ((static_cast<std::uint32_t>(k) * sb + static_cast<std::uint32_t>(32 - k) * db) / 32) << shift;
    }
    return out;
  }
  int j = 0;
  while (!(k & (1 << j))) ++j;
  std::uint32_t v = Avg(s, dst, src);
  for (int i = j + 1; i <= 4; ++i) v = Avg(s, v, (k >> i) & 1 ? src : dst);
  return v;
}

TEST(PixelMix, PercentageToSteps) {
  const struct {
    int percentage, k;
  } cases[] = {{0, 0},   {1, 0},    {2, 1},    {3, 1},    {4, 1},   {50, 16},         {98, 31},
               {99, 32}, {100, 32}, {101, 32}, {102, 33}, {-5, -1}, {2147483647, 33}, {-2147483647 - 1, -1}};
  for (const auto& c : cases) EXPECT_EQ(BlendSteps(c.percentage), c.k) << c.percentage;
}

TEST(PixelMix, BlendMatchesTheReferenceForEveryStepAndLayout) {
  std::mt19937 rng(7);
  for (const auto& l : kLayouts) {
    for (int k = 1; k <= 32; ++k) {
      Surface src = Random(l.layout, rng), dst = Random(l.layout, rng);
      // A few source pixels hold the key and must leave dest alone.
      const std::uint32_t key = src.GetPixel(3, 1);
      src.SetPixel(20, 4, key);
      src.SetPixel(36, 0, key);
      Surface expected = dst;
      for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x)
          if (src.GetPixel(x, y) != key)
            expected.SetPixel(x, y, ReferenceBlend(src, src.GetPixel(x, y), dst.GetPixel(x, y), k));
      BlendPixels(dst, src, k, key);
      EXPECT_TRUE(SamePixels(dst, expected)) << l.name << " k=" << k;
    }
  }
}

TEST(PixelMix, BlendWorkedValuesAndStepsOutsideTheRange) {
  Surface s24, d24;
  s24.Create(2, 1, kLayout888);
  d24.Create(2, 1, kLayout888);
  s24.SetPixel(0, 0, 0xC8C8C8);  // 200 over 40 at k = 8: (8 x 200 + 24 x 40) / 32 = 80
  d24.SetPixel(0, 0, 0x282828);
  BlendPixels(d24, s24, 8, 0xFFFFFF);
  EXPECT_EQ(d24.GetPixel(0, 0), 0x505050u);
  // 16-bit at k = 16: the 5-bit values 31 and 1 give 15 + 0.
  Surface s16, d16;
  s16.Create(2, 1, kLayout565);
  d16.Create(2, 1, kLayout565);
  s16.SetPixel(0, 0, 31);
  d16.SetPixel(0, 0, 1);
  BlendPixels(d16, s16, 16, 0xFFFF);
  EXPECT_EQ(d16.GetPixel(0, 0), 15u);
  // k outside 1 to 32 changes nothing.
  for (int k : {0, 33, -1}) {
    BlendPixels(d16, s16, k, 0xFFFF);
    EXPECT_EQ(d16.GetPixel(0, 0), 15u) << k;
  }
}

TEST(PixelMix, CrossfadeMatchesTheReference) {
  std::mt19937 rng(11);
  for (const auto& l : kLayouts) {
    for (int width : {37, 40, 1}) {
      const Surface old = Random(l.layout, rng, width), fresh = Random(l.layout, rng, width);
      for (int level = -1; level <= 4; ++level) {
        Surface dest = Random(l.layout, rng, width);
        Surface expected = dest;
        for (int y = 0; y < dest.height; ++y)
          for (int x = 0; x < dest.width; ++x) {
            const std::uint32_t a = old.GetPixel(x, y), b = fresh.GetPixel(x, y), mid = Avg(dest, a, b);
            switch (level) {
              case 0: expected.SetPixel(x, y, a); break;
              case 1: expected.SetPixel(x, y, Avg(dest, a, mid)); break;
              case 2: expected.SetPixel(x, y, mid); break;
              case 3: expected.SetPixel(x, y, Avg(dest, b, mid)); break;
              default: break;  // nothing
            }
          }
        CrossfadePixels(dest, old, fresh, level);
        EXPECT_TRUE(SamePixels(dest, expected)) << l.name << " width " << width << " level " << level;
        // Nothing beyond the row's pixels is written.
        for (int y = 0; y < dest.height; ++y)
          for (int i = width * dest.bytesPerPixel; i < dest.pitch; ++i)
            ASSERT_EQ(dest.Row(y)[i], 0) << l.name;
      }
    }
  }
}

}  // namespace
