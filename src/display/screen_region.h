#pragma once
// The part of the screen that changed since the last composition: a few
// rectangles, or the whole screen.  Rectangles that overlap or touch merge
// into their bounding box; past kMaxRects, or once they cover most of the
// screen, the region becomes the whole screen (composing it whole is then
// as cheap as composing its parts).
#include <array>

#include "display/surface.h"
#include "platform/platform.h"

namespace kb {

inline constexpr Rect kWholeScreen{0, 0, kScreenWidth, kScreenHeight};

// The overlap of two rectangles (w or h 0 when they do not meet).
Rect Intersect(const Rect& a, const Rect& b);
// The smallest rectangle holding both (an empty one holds nothing).
Rect BoundingBox(const Rect& a, const Rect& b);
inline bool IsEmpty(const Rect& r) { return r.w <= 0 || r.h <= 0; }

struct ScreenRegion {
  static constexpr int kMaxRects = 4;
  std::array<Rect, kMaxRects> rects{};
  int count = 0;
  bool whole = false;

  bool Empty() const { return !whole && count == 0; }
  void Clear() { *this = ScreenRegion{}; }
  void AddWhole() {
    whole = true;
    count = 0;
  }
  // Adds r, cut to the screen; an empty rectangle adds nothing.
  void Add(const Rect& r);
  // The rectangles to compose: the whole screen, or the parts.
  int Parts(std::array<Rect, kMaxRects>& out) const;
};

}  // namespace kb
