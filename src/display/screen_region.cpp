/*
 * Keeps the changed part of the screen as up to kMaxRects rectangles that do not meet one another,
 * or as the whole screen. Add cuts each rectangle to the screen and merges it with what it meets,
 * and Parts hands the composition either one whole-screen rectangle or the stored parts.
 */
#include "display/screen_region.h"

#include <algorithm>

namespace kb {

// Rectangles that do not overlap give an empty one at the larger corner: {0,0,10,10} and
// {20,0,5,5} give {20,0,0,0}.
Rect Intersect(const Rect& a, const Rect& b) {
  const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  if (x1 <= x0 || y1 <= y0) return Rect{x0, y0, 0, 0};
  return Rect{x0, y0, x1 - x0, y1 - y0};
}

Rect BoundingBox(const Rect& a, const Rect& b) {
  if (IsEmpty(a)) return b;
  if (IsEmpty(b)) return a;
  const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return Rect{x0, y0, x1 - x0, y1 - y0};
}

namespace {

// Overlapping or sharing an edge: their union is then close to their box.
bool Meet(const Rect& a, const Rect& b) {
  return a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;
}

long Area(const Rect& r) { return static_cast<long>(r.w) * r.h; }

}  // namespace

void ScreenRegion::Add(const Rect& given) {
  if (whole) return;
  Rect r = Intersect(given, kWholeScreen);
  if (IsEmpty(r)) return;
  // Whatever r meets joins it, until it meets nothing more.
  for (bool merged = true; merged;) {
    merged = false;
    for (int i = 0; i < count; ++i) {
      if (!Meet(rects[static_cast<std::size_t>(i)], r)) continue;
      r = BoundingBox(rects[static_cast<std::size_t>(i)], r);
      // Entry i is removed by moving the last one into its slot, and the scan starts again,
      // because the grown r may now meet a rectangle it already passed.
      rects[static_cast<std::size_t>(i)] = rects[static_cast<std::size_t>(--count)];
      merged = true;
      break;
    }
  }
  // All slots are held by rectangles r does not meet, so all of them and r fold into one box,
  // which keeps count within kMaxRects.
  if (count == kMaxRects) {
    for (int i = 0; i < count; ++i) r = BoundingBox(rects[static_cast<std::size_t>(i)], r);
    count = 0;
  }
  rects[static_cast<std::size_t>(count++)] = r;
  long area = 0;
  for (int i = 0; i < count; ++i) area += Area(rects[static_cast<std::size_t>(i)]);
  // Stored parts do not overlap, so this sum is their true area; above three quarters of the
  // screen, the whole screen is composed.
  if (area * 4 > Area(kWholeScreen) * 3) AddWhole();
}

int ScreenRegion::Parts(std::array<Rect, kMaxRects>& out) const {
  if (whole) {
    out[0] = kWholeScreen;
    return 1;
  }
  for (int i = 0; i < count; ++i) out[static_cast<std::size_t>(i)] = rects[static_cast<std::size_t>(i)];
  return count;
}

}  // namespace kb
