/*
 * Implements the software surface: creating zeroed buffers with padded rows, reading and writing
 * single pixels, converting between 8-bit components and pixel values through the layout's masks,
 * and the fills and copies the composition draws with. Each drawing function first narrows its
 * work to Drawable() (the whole surface, or its clip), then hands whole rows to the row helpers.
 * CopyRect draws nothing unless the whole rectangle fits both surfaces, so CopyRectClipped trims a
 * rectangle first. RgbToPixel and PixelValueToRgb need a PixelFormat filled by ReadPixelFormat
 * from the same layout.
 */
#include "display/surface.h"

#include <algorithm>
#include <cstring>

#include "display/pixel_rows.h"

namespace kb {

void Surface::Create(int w, int h, const PixelLayout& l) {
  width = w;
  height = h;
  layout = l;
  bytesPerPixel = l.bytesPerPixel;
  // Rows are padded beyond their pixels, as a display's surfaces often are.
  pitch = (w * bytesPerPixel + 15) / 16 * 16 + 16;
  // For 640 pixels at 2 bytes: (1280 + 15) / 16 * 16 + 16 = 1296 bytes a row. A new surface starts
  // all zero with no key.
  pixels.assign(static_cast<std::size_t>(pitch) * h, 0);
  hasKey = false;
  key = 0;
}

// Only the buffer and sizes are reset; layout, key and clip stay as they were.
void Surface::Release() {
  pixels.clear();
  pixels.shrink_to_fit();
  width = height = pitch = 0;
}

std::uint32_t Surface::GetPixel(int x, int y) const {
  // An empty buffer counts as out of range too, so a released surface reads 0.
  if (!Contains(x, y) || pixels.empty()) return 0;
  const std::uint8_t* p = Row(y) + x * bytesPerPixel;
  // Bytes are read least significant first, matching SetPixel's writes.
  if (bytesPerPixel == 2) return static_cast<std::uint32_t>(p[0] | (p[1] << 8));
  return static_cast<std::uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
}

Rect Surface::Drawable() const {
  if (!clipped) return Rect{0, 0, width, height};
  const int x0 = std::max(clip.x, 0), y0 = std::max(clip.y, 0);
  const int x1 = std::min(clip.x + clip.w, width), y1 = std::min(clip.y + clip.h, height);
  // A clip wholly outside the surface gives a zero width or height, which every caller treats as
  // nothing to draw.
  return Rect{x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

void Surface::SetPixel(int x, int y, std::uint32_t value) {
  if (!Contains(x, y) || pixels.empty()) return;
  // SetPixel tests the clip itself, so pixels outside it keep their value.
  if (clipped && (x < clip.x || y < clip.y || x >= clip.x + clip.w || y >= clip.y + clip.h)) return;
  std::uint8_t* p = Row(y) + x * bytesPerPixel;
  p[0] = static_cast<std::uint8_t>(value);
  p[1] = static_cast<std::uint8_t>(value >> 8);
  if (bytesPerPixel == 3) p[2] = static_cast<std::uint8_t>(value >> 16);
}

namespace {
int LowestSetBit(std::uint32_t mask) {
  int shift = 0;
  while (shift < 32 && !(mask & (1u << shift))) ++shift;
  return shift;
}

// The channel value of an 8-bit component: its most significant bit lands
// on the highest bit of the mask's run of set bits.
std::uint32_t Channel(std::uint32_t mask, unsigned component) {
  int low = LowestSetBit(mask);
  int top = low;
  while (top + 1 < 32 && (mask & (1u << (top + 1)))) ++top;
  std::uint32_t v = component;
  // For 0xF800 (bits 11 to 15) the component is shifted left by 8, so 255 gives 0xF800; for 0x001F
  // (bits 0 to 4) it is shifted right by 3, giving 0x1F.
  if (top + 1 < 8)
    v >>= (7 - top);
  else
    v <<= (top - 7);
  return v & mask;
}
}  // namespace

PixelFormat ReadPixelFormat(const Surface& surface) {
  PixelFormat f;
  f.rMask = surface.layout.rMask;
  f.gMask = surface.layout.gMask;
  f.bMask = surface.layout.bMask;
  f.rShift = LowestSetBit(f.rMask);
  f.gShift = LowestSetBit(f.gMask);
  f.bShift = LowestSetBit(f.bMask);
  // The maximum is the channel's largest raw value: 0xF800 >> 11 = 31.
  f.rMax = f.rMask >> f.rShift;
  f.gMax = f.gMask >> f.gShift;
  f.bMax = f.bMask >> f.bShift;
  f.bytesPerPixel = surface.layout.bytesPerPixel;
  return f;
}

std::uint32_t RgbToPixel(const PixelFormat& f, int r, int g, int b) {
  // Components are taken as unsigned: anything above 254, negative values
  // included, becomes 255.
  auto clamp = [](int c) { return static_cast<unsigned>(c) > 254u ? 255u : static_cast<unsigned>(c); };
  return Channel(f.rMask, clamp(r)) | Channel(f.gMask, clamp(g)) | Channel(f.bMask, clamp(b));
}

Rgb PixelValueToRgb(const PixelFormat& f, std::uint32_t pixel) {
  Rgb c;
  std::uint32_t r = (pixel & f.rMask) >> f.rShift;
  std::uint32_t g = (pixel & f.gMask) >> f.gShift;
  std::uint32_t b = (pixel & f.bMask) >> f.bShift;
  // 24-bit channels are already 8-bit; 16-bit channels are scaled, so a 5-bit 16 gives 16 * 255 /
  // 31 = 131.
  if (f.bytesPerPixel == 3) {
    c.r = static_cast<int>(r);
    c.g = static_cast<int>(g);
    c.b = static_cast<int>(b);
  } else {
    c.r = static_cast<int>(r * 255 / f.rMax);
    c.g = static_cast<int>(g * 255 / f.gMax);
    c.b = static_cast<int>(b * 255 / f.bMax);
  }
  return c;
}

void FillPixels(Surface& s, int x, int y, int w, int h, std::uint32_t pixel) {
  if (!s.Exists()) return;
  const Rect a = s.Drawable();
  int x0 = std::max(x, a.x), y0 = std::max(y, a.y);
  int x1 = std::min(x + w, a.x + a.w), y1 = std::min(y + h, a.y + a.h);
  // A rectangle wholly outside the drawable part draws nothing.
  if (x0 >= x1 || y0 >= y1) return;
  const int bpp = s.bytesPerPixel;
  // The first row is filled pixel by pixel, the others copied from it.
  std::uint8_t* first = s.Row(y0) + x0 * bpp;
  FillRow(first, x1 - x0, bpp, pixel);
  for (int yy = y0 + 1; yy < y1; ++yy) CopyRow(s.Row(yy) + x0 * bpp, first, (x1 - x0) * bpp);
}

void CopyRect(Surface& dest, int x, int y, const Surface& src, const Rect& whole, bool useKey) {
  // Checked in this order: empty rectangle, out of the source, out of the destination, then
  // differing pixel sizes; any failure draws nothing.
  if (!dest.Exists() || !src.Exists() || whole.w <= 0 || whole.h <= 0) return;
  if (whole.x < 0 || whole.y < 0 || whole.x + whole.w > src.width || whole.y + whole.h > src.height) return;
  if (x < 0 || y < 0 || x + whole.w > dest.width || y + whole.h > dest.height) return;
  if (dest.bytesPerPixel != src.bytesPerPixel) return;
  // The rectangle fits; only its part inside dest's clip is drawn.
  Rect r = whole;
  if (dest.clipped) {
    const Rect a = dest.Drawable();
    const int x0 = std::max(x, a.x), y0 = std::max(y, a.y);
    const int x1 = std::min(x + r.w, a.x + a.w), y1 = std::min(y + r.h, a.y + a.h);
    if (x0 >= x1 || y0 >= y1) return;
    // The source corner moves by as much as the destination corner did, so the pixels keep their
    // places.
    r = Rect{r.x + x0 - x, r.y + y0 - y, x1 - x0, y1 - y0};
    x = x0;
    y = y0;
  }
  const int bpp = src.bytesPerPixel;
  if (!useKey || !src.hasKey) {
    // Row order keeps a copy within one surface right when it moves down.
    const bool upward = &dest == &src && y > r.y;
    for (int i = 0; i < r.h; ++i) {
      const int row = upward ? r.h - 1 - i : i;
      CopyRow(dest.Row(y + row) + x * bpp, src.Row(r.y + row) + r.x * bpp, r.w * bpp);
    }
    return;
  }
  if (&dest == &src) {
    // A keyed copy within one surface goes through a copy of the source,
    // so overlapping rows read what was there before.
    Surface copy = src;
    // The copy carries the same key, so the call goes on to KeyedCopyRows with two distinct
    // surfaces.
    CopyRect(dest, x, y, copy, r, true);
    return;
  }
  KeyedCopyRows(dest.Row(y) + x * bpp, static_cast<std::size_t>(dest.pitch), src.Row(r.y) + r.x * bpp,
                static_cast<std::size_t>(src.pitch), r.w, r.h, bpp, src.key);
}

void CopyRectClipped(Surface& dest, int x, int y, const Surface& src, Rect r, bool useKey) {
  // Example: r.x = -10, w = 100, x = 50 becomes r.x = 0, w = 90, x = 60, keeping the pixels where
  // the whole rectangle would put them.
  if (r.x < 0) {
    r.w += r.x;
    x -= r.x;
    r.x = 0;
  }
  if (r.y < 0) {
    r.h += r.y;
    y -= r.y;
    r.y = 0;
  }
  if (x < 0) {
    r.w += x;
    r.x -= x;
    x = 0;
  }
  if (y < 0) {
    r.h += y;
    r.y -= y;
    y = 0;
  }
  // What remains is cut to fit both surfaces, so CopyRect's own fit test then passes.
  r.w = std::min({r.w, src.width - r.x, dest.width - x});
  r.h = std::min({r.h, src.height - r.y, dest.height - y});
  if (r.w <= 0 || r.h <= 0) return;
  CopyRect(dest, x, y, src, r, useKey);
}

void CopyAll(Surface& dest, const Surface& src, bool useKey) {
  CopyRect(dest, 0, 0, src, Rect{0, 0, src.width, src.height}, useKey);
}

bool CopyKeyedOver(Surface& dest, const Surface& top, const Surface& under) {
  if (!dest.Exists() || !top.Exists() || !under.Exists() || !top.hasKey) return false;
  if (&dest == &top || &dest == &under) return false;
  for (const Surface* s : {&top, &under})
    if (s->width != dest.width || s->height != dest.height || s->bytesPerPixel != dest.bytesPerPixel) return false;
  // The same width and format give the same pitch (Create): the three are
  // walked row by row together.
  const Rect a = dest.Drawable();
  // An empty clip draws nothing but still reports success.
  if (a.w <= 0 || a.h <= 0) return true;
  // One byte offset serves all three surfaces because their pitches are equal.
  const std::size_t at = static_cast<std::size_t>(a.x) * static_cast<std::size_t>(dest.bytesPerPixel);
  KeyedOverRows(dest.Row(a.y) + at, top.Row(a.y) + at, under.Row(a.y) + at, static_cast<std::size_t>(dest.pitch),
                a.w, a.h, dest.bytesPerPixel, top.key);
  return true;
}

void SurfaceToRgb(const Surface& s, const PixelFormat& f, std::uint8_t* rgb) {
  const RgbConversion conversion = PrepareRgbConversion(f);
  // The output rows are packed at width * 3 bytes with no padding, unlike the surface's pitch.
  for (int y = 0; y < s.height; ++y, rgb += static_cast<std::size_t>(s.width) * 3)
    RowToRgb(s.Row(y), rgb, s.width, conversion);
}

}  // namespace kb
