// The row routines against plain per-pixel arithmetic, on random surfaces
// of each pixel format, in both the portable and the SIMD form: keyed and
// plain copies, a keyed layer over a plain one, fills, Darken and Lighten
// at every level, and the conversion to R, G, B bytes.
#include "display/pixel_rows.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "display/blend.h"
#include "display/surface_set.h"

namespace kb {
// The form's name in test listings and failures, not its bytes.
void PrintTo(PixelCode code, std::ostream* os) { *os << (code == PixelCode::Portable ? "Portable" : "Simd"); }
}  // namespace kb

using namespace kb;

namespace {

struct Format {
  const char* name;
  PixelLayout layout;
};
constexpr Format kFormats[] = {{"565", kLayout565}, {"555", kLayout555}, {"888", kLayout888}};

class PixelRowsTest : public ::testing::TestWithParam<PixelCode> {
 protected:
  void SetUp() override {
    if (!PixelCodeAvailable(GetParam())) GTEST_SKIP() << "not in this build";
    UsePixelCode(GetParam());
  }
  void TearDown() override {
    UsePixelCode(PixelCode::Simd);
    displayState = DisplayState{};
  }

  // A surface of random pixels; about one in four is the key (the key is
  // the first pixel value drawn).
  Surface Random(const PixelLayout& layout, int w, int h, std::uint32_t& key) {
    Surface s;
    s.Create(w, h, layout);
    const std::uint32_t all = layout.bytesPerPixel == 2 ? 0xFFFF : 0xFFFFFF;
    key = rng_() & all;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) s.SetPixel(x, y, rng_() % 4 == 0 ? key : rng_() & all);
    s.hasKey = true;
    s.key = key;
    return s;
  }
  // A rectangle of the surface with random edges (odd widths and starts
  // included).
  Rect RandomRect(const Surface& s) {
    const int x = static_cast<int>(rng_() % static_cast<unsigned>(s.width));
    const int y = static_cast<int>(rng_() % static_cast<unsigned>(s.height));
    return {x, y, 1 + static_cast<int>(rng_() % static_cast<unsigned>(s.width - x)),
            1 + static_cast<int>(rng_() % static_cast<unsigned>(s.height - y))};
  }
  std::mt19937 rng_{20261213};
};

// The same pixels; the padding at the end of each row is not compared.
void ExpectSamePixels(const Surface& a, const Surface& b, const std::string& what) {
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      if (a.GetPixel(x, y) != b.GetPixel(x, y)) {
        ADD_FAILURE() << what << ": first difference at " << x << "," << y << ": " << a.GetPixel(x, y)
                      << " != " << b.GetPixel(x, y);
        return;
      }
}

std::uint32_t Toned(std::uint32_t v, std::uint32_t range, int level, bool toWhite) {
  const std::uint32_t q = v / 4, h = v / 2;
  if (!toWhite) return level == 1 ? q : level == 2 ? h : v - q;
  return level == 1 ? q + 3 * range / 4 : level == 2 ? h + range / 2 : q + h + range / 4;
}

// Darken and Lighten as plain arithmetic: 16-bit pixels in pairs from the
// left edge (the last of an odd width stays), bits outside the fields
// cleared; 24-bit every byte.
void ReferenceTone(Surface& s, const Rect& r, int level, bool toWhite) {
  const PixelFormat f = ReadPixelFormat(s);
  for (int y = r.y; y < r.y + r.h; ++y) {
    if (s.bytesPerPixel == 3) {
      std::uint8_t* p = s.Row(y) + r.x * 3;
      for (int i = 0; i < r.w * 3; ++i) p[i] = static_cast<std::uint8_t>(Toned(p[i], 256, level, toWhite));
      continue;
    }
    for (int x = r.x; x < r.x + r.w / 2 * 2; ++x) {
      const std::uint32_t p = s.GetPixel(x, y);
      const std::uint32_t r5 = Toned((p & f.rMask) >> f.rShift, f.rMax + 1, level, toWhite);
      const std::uint32_t g5 = Toned((p & f.gMask) >> f.gShift, f.gMax + 1, level, toWhite);
      const std::uint32_t b5 = Toned((p & f.bMask) >> f.bShift, f.bMax + 1, level, toWhite);
      s.SetPixel(x, y, ((r5 << f.rShift) & f.rMask) | ((g5 << f.gShift) & f.gMask) | ((b5 << f.bShift) & f.bMask));
    }
  }
}

TEST_P(PixelRowsTest, CopiesAndFillsMatchPlainArithmetic) {
  for (const Format& format : kFormats) {
    for (int round = 0; round < 40; ++round) {
      std::uint32_t key = 0, unused = 0;
      const Surface src = Random(format.layout, 67, 23, key);
      Surface dst = Random(format.layout, 67, 23, unused);
      Surface expected = dst;
      const Rect r = RandomRect(src);
      const int x = static_cast<int>(rng_() % static_cast<unsigned>(dst.width - r.w + 1));
      const int y = static_cast<int>(rng_() % static_cast<unsigned>(dst.height - r.h + 1));
      const bool useKey = round % 2 == 0;
      for (int row = 0; row < r.h; ++row)
        for (int col = 0; col < r.w; ++col) {
          const std::uint32_t v = src.GetPixel(r.x + col, r.y + row);
          if (!useKey || v != key) expected.SetPixel(x + col, y + row, v);
        }
      CopyRect(dst, x, y, src, r, useKey);
      ExpectSamePixels(dst, expected, std::string(format.name) + (useKey ? " keyed copy" : " copy"));

      const Rect f = RandomRect(dst);
      const std::uint32_t value = static_cast<std::uint32_t>(rng_()) & (format.layout.bytesPerPixel == 2 ? 0xFFFF : 0xFFFFFF);
      for (int row = f.y; row < f.y + f.h; ++row)
        for (int col = f.x; col < f.x + f.w; ++col) expected.SetPixel(col, row, value);
      FillPixels(dst, f.x, f.y, f.w, f.h, value);
      ExpectSamePixels(dst, expected, std::string(format.name) + " fill");
    }
  }
}

// One pass of a keyed layer over a plain one gives what the two copies
// give, inside the clip only.
TEST_P(PixelRowsTest, KeyedCopyOverAPictureMatchesTheTwoCopies) {
  for (const Format& format : kFormats) {
    for (int round = 0; round < 20; ++round) {
      std::uint32_t key = 0, unused = 0;
      const Surface top = Random(format.layout, 71, 13, key);
      const Surface under = Random(format.layout, 71, 13, unused);
      Surface dest = Random(format.layout, 71, 13, unused);
      dest.clipped = round % 4 != 0;
      dest.clip = RandomRect(dest);
      Surface expected = dest;
      CopyAll(expected, under, false);
      CopyAll(expected, top, true);
      ASSERT_TRUE(CopyKeyedOver(dest, top, under));
      ExpectSamePixels(dest, expected, std::string(format.name) + " keyed copy over");
    }
  }
}

TEST_P(PixelRowsTest, DarkenAndLightenMatchPlainArithmetic) {
  for (const Format& format : kFormats) {
    for (int round = 0; round < 30; ++round) {
      std::uint32_t key = 0;
      Surface s = Random(format.layout, 53, 9, key);
      displayState.layout = format.layout;
      displayState.pixelFormat = ReadPixelFormat(s);
      Surface expected = s;
      const Rect r = RandomRect(s);
      const int level = 1 + round % 3;
      const bool toWhite = round % 2 == 1;
      ReferenceTone(expected, r, level, toWhite);
      (toWhite ? Lighten : Darken)(s, r.x, r.y, r.w, r.h, level);
      ExpectSamePixels(s, expected,
                       std::string(format.name) + (toWhite ? " lighten " : " darken ") + std::to_string(level));
    }
  }
}

// A box's backing toned and its text copied over it in one pass give what
// the two passes give: inside a clip or not, odd widths (whose last column
// the tone leaves), every level (0 fills, 4 does nothing), and a rectangle
// that does not fit (the copy then draws nothing).
TEST_P(PixelRowsTest, ToneUnderAKeyedCopyMatchesTheTwoPasses) {
  for (const Format& format : kFormats) {
    for (int round = 0; round < 60; ++round) {
      std::uint32_t key = 0, unused = 0;
      Surface dest = Random(format.layout, 75, 11, unused);
      const Surface text = Random(format.layout, 75, 11, key);
      displayState.layout = format.layout;
      displayState.pixelFormat = ReadPixelFormat(dest);
      dest.clipped = round % 3 != 0;
      dest.clip = RandomRect(dest);
      Rect r = RandomRect(dest);
      if (round % 10 == 9) r.w += 3;  // past the right edge
      const int level = round % 5;
      const bool toWhite = round % 2 == 1;
      Surface expected = dest;
      (toWhite ? Lighten : Darken)(expected, r.x, r.y, r.w, r.h, level);
      CopyRect(expected, r.x, r.y, text, Rect{0, 0, r.w, r.h}, true);
      ToneUnderKeyedCopy(dest, r.x, r.y, r.w, r.h, level, toWhite, text);
      ExpectSamePixels(dest, expected,
                       std::string(format.name) + (toWhite ? " lighten " : " darken ") +
                           std::to_string(level) + " under a keyed copy");
    }
  }
}

TEST_P(PixelRowsTest, ConversionToRgbMatchesPixelToRgb) {
  for (const Format& format : kFormats) {
    std::uint32_t key = 0;
    // Widths around the 8-pixel steps, so every tail length occurs.
    for (int w : {1, 7, 8, 9, 16, 17, 31, 640}) {
      const Surface s = Random(format.layout, w, 3, key);
      const PixelFormat f = ReadPixelFormat(s);
      std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * 3 * 3 + 8, 0xAB);
      SurfaceToRgb(s, f, rgb.data());
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < w; ++x) {
          const Rgb c = PixelValueToRgb(f, s.GetPixel(x, y));
          const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
          ASSERT_TRUE(p[0] == c.r && p[1] == c.g && p[2] == c.b)
              << format.name << " width " << w << " at " << x << "," << y << ": " << int{p[0]} << " " << int{p[1]}
              << " " << int{p[2]} << " != " << c.r << " " << c.g << " " << c.b;
        }
      EXPECT_EQ(rgb[static_cast<std::size_t>(w) * 9], 0xAB) << "written past the last pixel";
    }
  }
}

// A frame presented again over the last one: afterwards the shown row and
// its R, G, B bytes are those of the new row, whatever ran differed.
TEST_P(PixelRowsTest, PresentingAChangedRowLeavesTheShownRowAndItsBytesAsTheNewOne) {
  for (const Format& format : kFormats) {
    std::uint32_t key = 0;
    for (int w : {1, 63, 64, 65, 200, 640}) {
      const Surface fresh = Random(format.layout, w, 1, key);
      Surface shown = Random(format.layout, w, 1, key);
      // Some runs equal already: the first pixels, and a stretch further on.
      for (int x = 0; x < w; ++x)
        if (x < 70 || (x >= 150 && x < 400)) shown.SetPixel(x, 0, fresh.GetPixel(x, 0));
      const PixelFormat f = ReadPixelFormat(fresh);
      const RgbConversion conversion = PrepareRgbConversion(f);
      std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * 3 + 1, 0xAB), expected(rgb);
      RowToRgb(shown.Row(0), rgb.data(), w, conversion);
      RowToRgb(fresh.Row(0), expected.data(), w, conversion);
      PresentChangedRow(fresh.Row(0), shown.Row(0), rgb.data(), w, conversion);
      ExpectSamePixels(shown, fresh, std::string(format.name) + " width " + std::to_string(w));
      EXPECT_EQ(rgb, expected) << format.name << " width " << w;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothForms, PixelRowsTest, ::testing::Values(PixelCode::Portable, PixelCode::Simd),
                         [](const auto& p) { return ::testing::PrintToString(p.param); });

}  // namespace
