#include "display/blend.h"

#include <algorithm>

#include "display/pixel_rows.h"
#include "display/screen_region.h"
#include "display/surface_set.h"

namespace kb {
namespace {

void Tone(Surface& s, int x, int y, int w, int h, int level, bool toWhite) {
  if (level > 3 || !s.Exists()) return;
  if (level < 1) {
    int c = toWhite ? 255 : 0;
    FillRect(s, x, y, w, h, c, c, c);
    return;
  }
  // The rectangle must lie inside the surface; one that does not is cut
  // to it rather than drawn outside.
  int x0 = std::max(x, 0), y0 = std::max(y, 0);
  int x1 = std::min(x + w, s.width), y1 = std::min(y + h, s.height);
  if (x0 >= x1 || y0 >= y1) return;
  const ToneChange tone{displayState.pixelFormat, level, toWhite};
  // 16-bit pixels are handled in pairs from the left edge of the
  // rectangle: with an odd width the last one stays.
  if (s.bytesPerPixel == 2) x1 = x0 + (x1 - x0) / 2 * 2;
  // Each pixel is changed on its own: the surface's clip cuts the rows.
  const Rect a = s.Drawable();
  x0 = std::max(x0, a.x);
  y0 = std::max(y0, a.y);
  x1 = std::min(x1, a.x + a.w);
  y1 = std::min(y1, a.y + a.h);
  if (x0 >= x1 || y0 >= y1) return;
  ToneRows(s.Row(y0) + x0 * s.bytesPerPixel, static_cast<std::size_t>(s.pitch), x1 - x0, y1 - y0, tone);
}

}  // namespace

void ToneUnderKeyedCopy(Surface& dest, int x, int y, int w, int h, int level, bool toWhite,
                        const Surface& src) {
  const bool fits = dest.Exists() && src.Exists() && &dest != &src && w > 0 && h > 0 && x >= 0 && y >= 0 &&
                    x + w <= dest.width && y + h <= dest.height && w <= src.width && h <= src.height;
  if (!fits || !src.hasKey || level < 1 || level > 3 || dest.bytesPerPixel != src.bytesPerPixel) {
    Tone(dest, x, y, w, h, level, toWhite);
    CopyRect(dest, x, y, src, Rect{0, 0, w, h}, true);
    return;
  }
  const int bpp = dest.bytesPerPixel;
  // Tone's pixel pairs: with an odd width the rightmost column is copied
  // over but not toned.
  const int tonedEnd = bpp == 2 ? x + w / 2 * 2 : x + w;
  const Rect c = Intersect(Rect{x, y, w, h}, dest.Drawable());
  if (IsEmpty(c)) return;
  const int toned = std::max(std::min(tonedEnd, c.x + c.w) - c.x, 0);
  const ToneChange tone{displayState.pixelFormat, level, toWhite};
  ToneUnderKeyedRows(dest.Row(c.y) + c.x * bpp, static_cast<std::size_t>(dest.pitch),
                     src.Row(c.y - y) + (c.x - x) * bpp, static_cast<std::size_t>(src.pitch), c.w, toned, c.h,
                     tone, src.key);
}

void Darken(Surface& surface, int x, int y, int w, int h, int level) { Tone(surface, x, y, w, h, level, false); }
void Lighten(Surface& surface, int x, int y, int w, int h, int level) { Tone(surface, x, y, w, h, level, true); }

}  // namespace kb
