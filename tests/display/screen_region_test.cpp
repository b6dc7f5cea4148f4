// The changed part of the screen: how marked rectangles merge, and that
// every drawing routine honours a surface's clip, so that a composition
// of a part gives there what a whole composition gives.
#include "display/screen_region.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

#include "display/blend.h"
#include "display/pixel_mix.h"
#include "display/surface_set.h"

using namespace kb;

namespace {

bool Same(const Rect& a, const Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

// Parts fills the array and returns how many entries it wrote, so the vector keeps only that
// prefix; kMaxRects is the array's size.
std::vector<Rect> PartsOf(const ScreenRegion& r) {
  std::array<Rect, ScreenRegion::kMaxRects> parts;
  return std::vector<Rect>(parts.begin(), parts.begin() + r.Parts(parts));
}

// Each case lists the rectangles added in order, the parts expected afterwards in any order, and
// whether the region is flagged whole. The 640-wide, 480-high screen bounds follow from the
// clipping cases, e.g. -10+30 gives width 20 and 470+40 is cut to height 10.
TEST(ScreenRegion, MarksMergeIntoFewRectanglesOrTheWholeScreen) {
  const struct {
    const char* what;
    std::vector<Rect> added;
    std::vector<Rect> parts;  // in any order
    bool whole;
  } cases[] = {
      {"nothing", {}, {}, false},
      {"an empty rectangle adds nothing", {{10, 10, 0, 5}}, {}, false},
      {"cut to the screen", {{-10, 470, 30, 40}}, {{0, 470, 20, 10}}, false},
      {"wholly off the screen", {{700, 10, 20, 20}}, {}, false},
      {"apart", {{0, 0, 10, 10}, {100, 100, 10, 10}}, {{0, 0, 10, 10}, {100, 100, 10, 10}}, false},
      {"touching edges join", {{0, 0, 10, 10}, {10, 0, 10, 10}}, {{0, 0, 20, 10}}, false},
      {"a join that meets a third joins it too",
       {{0, 0, 10, 10}, {30, 0, 10, 10}, {5, 0, 30, 5}},
       {{0, 0, 40, 10}},
       false},
      {"past four, one box",
       {{0, 0, 1, 1}, {100, 0, 1, 1}, {200, 0, 1, 1}, {300, 0, 1, 1}, {0, 100, 1, 1}},
       {{0, 0, 301, 101}},
       false},
      {"most of the screen is the whole", {{0, 0, 640, 300}, {0, 320, 640, 100}}, {kWholeScreen}, true},
  };
  // Every case starts from a fresh region, so no marks carry over between cases.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenRegion r;
    for (const Rect& a : c.added) r.Add(a);
    EXPECT_EQ(r.whole, c.whole);
    std::vector<Rect> parts = PartsOf(r);
    // The count is asserted first, so a mismatch ends the check before the any_of search; together
    // with the count, each expected part being found means the sets match.
    ASSERT_EQ(parts.size(), c.parts.size());
    for (const Rect& p : c.parts)
      EXPECT_TRUE(std::any_of(parts.begin(), parts.end(), [&](const Rect& q) { return Same(p, q); }))
          << p.x << "," << p.y << " " << p.w << "x" << p.h;
  }
  // Once AddWhole is called, a later small Add leaves whole set, and Clear then empties the
  // region.
  ScreenRegion r;
  r.AddWhole();
  r.Add(Rect{1, 1, 1, 1});
  EXPECT_TRUE(r.whole) << "the whole screen stays whole";
  r.Clear();
  EXPECT_TRUE(r.Empty());
}

// Random bytes fill the whole buffer, padding included, so pixel values may carry bits outside the
// channel fields, and each routine must cope with them.
Surface RandomSurface(const PixelLayout& layout, std::mt19937& rng) {
  Surface s;
  s.Create(41, 23, layout);
  for (std::uint8_t& b : s.pixels) b = static_cast<std::uint8_t>(rng());
  return s;
}

// Each routine drawn with a clip changes what it changes without one
// inside the clip, and nothing outside it.
TEST(SurfaceClip, EveryDrawingRoutineChangesOnlyTheClip) {
  using Draw = std::function<void(Surface& dest, const Surface& a, const Surface& b)>;
  const struct {
    const char* what;
    Draw draw;
  } routines[] = {
      {"fill", [](Surface& d, const Surface&, const Surface&) { FillPixels(d, 3, 2, 30, 15, 0x1234); }},
      {"copy", [](Surface& d, const Surface& a, const Surface&) { CopyRect(d, 5, 1, a, Rect{2, 3, 33, 19}, false); }},
      {"keyed copy",
       [](Surface& d, const Surface& a, const Surface&) { CopyRect(d, 0, 0, a, Rect{0, 0, 41, 23}, true); }},
      {"copy within the surface",
       [](Surface& d, const Surface&, const Surface&) { CopyRect(d, 4, 3, d, Rect{0, 0, 30, 18}, false); }},
      {"darken, odd width", [](Surface& d, const Surface&, const Surface&) { Darken(d, 1, 1, 37, 20, 2); }},
      {"lighten", [](Surface& d, const Surface&, const Surface&) { Lighten(d, 0, 0, 41, 23, 1); }},
      {"solid darken", [](Surface& d, const Surface&, const Surface&) { Darken(d, 2, 2, 20, 20, 0); }},
      {"blend", [](Surface& d, const Surface& a, const Surface&) { BlendPixels(d, a, 11, a.GetPixel(0, 0)); }},
      {"blend at 32", [](Surface& d, const Surface& a, const Surface&) { BlendPixels(d, a, 32, a.GetPixel(0, 0)); }},
      {"crossfade", [](Surface& d, const Surface& a, const Surface& b) { CrossfadePixels(d, a, b, 1); }},
      {"crossfade at 0", [](Surface& d, const Surface& a, const Surface& b) { CrossfadePixels(d, a, b, 0); }},
      {"set pixel", [](Surface& d, const Surface&, const Surface&) {
         for (int y = 0; y < 23; ++y) d.SetPixel(y, y, 0x55);
       }},
  };
  // The clips cover an inner box, the top row, a box reaching past the bottom right corner, one
  // starting left of the surface and running past the bottom, and a zero-width clip. Nothing
  // counts as inside the zero-width clip, so that drawing must leave every pixel unchanged.
  const Rect clips[] = {{7, 4, 13, 9}, {0, 0, 41, 1}, {40, 22, 5, 5}, {-3, 5, 9, 30}, {8, 8, 0, 4}};
  std::mt19937 rng(5);
  for (const PixelLayout& layout : {kLayout565, kLayout888}) {
    Surface probe;
    probe.Create(1, 1, layout);
    // A 1x1 probe of the layout supplies the display state's pixel format, so the tone routines
    // work in the layout being drawn.
    displayState.pixelFormat = ReadPixelFormat(probe);
    for (const auto& r : routines) {
      for (const Rect& clip : clips) {
        SCOPED_TRACE(testing::Message() << r.what << ", " << layout.bytesPerPixel << " bytes, clip " << clip.x
                                        << "," << clip.y << " " << clip.w << "x" << clip.h);
        Surface a = RandomSurface(layout, rng), b = RandomSurface(layout, rng);
        // The key taken from pixel (1,1) of a is used by the keyed copy; the blends pass a's pixel
        // (0,0) as their key instead.
        a.hasKey = true;
        a.key = a.GetPixel(1, 1);
        const Surface before = RandomSurface(layout, rng);
        // Both copies start from the same pixels, so any difference between them can only come
        // from the clip.
        Surface whole = before, part = before;
        r.draw(whole, a, b);
        part.clipped = true;
        part.clip = clip;
        r.draw(part, a, b);
        for (int y = 0; y < before.height; ++y)
          for (int x = 0; x < before.width; ++x) {
            const bool inside = x >= clip.x && y >= clip.y && x < clip.x + clip.w && y < clip.y + clip.h;
            // Inside the clip the clipped draw must equal the unclipped one; outside it the pixel
            // must still be the original.
            ASSERT_EQ(part.GetPixel(x, y), (inside ? whole : before).GetPixel(x, y)) << x << "," << y;
          }
      }
    }
  }
  // The global display state is reset so later tests start from its defaults.
  displayState = DisplayState{};
}

}  // namespace
