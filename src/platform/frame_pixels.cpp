/*
 * Converts presented frames to rows of R, G, B bytes and keeps a copy of the last frame in its own
 * format. The two 16-bit formats go through lookup tables built on first use, and the 24-bit ones
 * are copied or byte-swapped. ChangedRects clips rectangles to the screen. FrameCopy::Take copies
 * only those rectangles unless the copy is empty or the format changed, and ToRgb converts the
 * held copy whole.
 */
#include "platform/frame_pixels.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace kb {
namespace {

// The 16-bit path stores a table entry's four bytes straight into the output, so its low byte must
// come first, as red.
static_assert(std::endian::native == std::endian::little, "a table entry is stored as R, G, B bytes");

// R, G, B of every 16-bit pixel value (red in the low byte), made once.
using Table16 = std::array<std::uint32_t, 65536>;

// Red takes the top five bits, green the next greenBits and blue the low five. For example, 565
// pixel 0xF800 gives r=31 (255), g=0 and b=0, so its entry is 0x0000FF.
Table16 MakeTable(int greenBits) {
  Table16 t{};
  const std::uint32_t gMax = (1u << greenBits) - 1;
  for (std::uint32_t p = 0; p < 65536; ++p) {
    const std::uint32_t r = (p >> (5 + greenBits)) & 31, g = (p >> 5) & gMax, b = p & 31;
    t[p] = (r * 255 / 31) | ((g * 255 / gMax) << 8) | ((b * 255 / 31) << 16);
  }
  return t;
}

// Any format other than Rgb565 gets the 555 table; callers pass only the two 16-bit formats.
const Table16& TableOf(FramePixels format) {
  static const Table16 t565 = MakeTable(6);
  static const Table16 t555 = MakeTable(5);
  return format == FramePixels::Rgb565 ? t565 : t555;
}

}  // namespace

int BytesPerPixel(FramePixels format) {
  switch (format) {
    case FramePixels::Rgb565:
    case FramePixels::Rgb555: return 2;
    case FramePixels::Rgb24:
    case FramePixels::Bgr24: return 3;
  }
  // Reached only by a value outside the enum.
  return 3;
}

std::vector<ScreenRect> ChangedRects(std::span<const ScreenRect> changed) {
  if (changed.empty()) return {ScreenRect{0, 0, kScreenWidth, kScreenHeight}};
  std::vector<ScreenRect> out;
  for (const ScreenRect& r : changed) {
    // A rectangle starting off screen is cut at the edge. For example, x=-10 and w=30 give x0=0
    // and x1=20, so the width becomes 20.
    const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
    // In 64 bits: a rectangle far out must not wrap round onto the screen.
    const auto x1 = static_cast<int>(std::min<std::int64_t>(std::int64_t{r.x} + r.w, kScreenWidth));
    const auto y1 = static_cast<int>(std::min<std::int64_t>(std::int64_t{r.y} + r.h, kScreenHeight));
    if (x1 > x0 && y1 > y0) out.push_back({x0, y0, x1 - x0, y1 - y0});
  }
  return out;
}

void FrameToRgb(const ScreenFrame& frame, const ScreenRect& rect, std::uint8_t* rgb) {
  const int bpp = BytesPerPixel(frame.format);
  for (int y = rect.y; y < rect.y + rect.h; ++y) {
    const std::uint8_t* src = frame.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.pitch) +
                              static_cast<std::size_t>(rect.x) * static_cast<std::size_t>(bpp);
    // Output rows are always 640*3 bytes and placed by screen position, so rgb must hold a whole
    // screen whatever the rectangle.
    std::uint8_t* out = rgb + (static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(rect.x)) * 3;
    switch (frame.format) {
      case FramePixels::Rgb24: std::memcpy(out, src, static_cast<std::size_t>(rect.w) * 3); break;
      case FramePixels::Bgr24:
        for (int i = 0; i < rect.w; ++i, src += 3, out += 3) {
          out[0] = src[2];
          out[1] = src[1];
          out[2] = src[0];
        }
        break;
      case FramePixels::Rgb565:
      case FramePixels::Rgb555: {
        const Table16& table = TableOf(frame.format);
        // Four bytes stored a pixel, the fourth overwritten by the next
        // pixel; the last pixel of the row is stored as three.
        int i = 0;
        for (; i + 1 < rect.w; ++i, src += 2, out += 3) {
          // The pixel is read low byte first.
          const std::uint32_t c = table[static_cast<std::size_t>(src[0] | (src[1] << 8))];
          std::memcpy(out, &c, 4);
        }
        if (i < rect.w) {
          const std::uint32_t c = table[static_cast<std::size_t>(src[0] | (src[1] << 8))];
          out[0] = static_cast<std::uint8_t>(c);
          out[1] = static_cast<std::uint8_t>(c >> 8);
          out[2] = static_cast<std::uint8_t>(c >> 16);
        }
        break;
      }
    }
  }
}

std::vector<ScreenRect> FrameCopy::Take(const ScreenFrame& frame, std::span<const ScreenRect> changed) {
  const int bpp = BytesPerPixel(frame.format);
  // A fresh copy always gets a tight pitch of kScreenWidth*bpp, whatever the source frame's pitch.
  const bool whole = pixels_.empty() || frame.format != format_;
  if (whole) {
    format_ = frame.format;
    pitch_ = kScreenWidth * bpp;
    pixels_.resize(static_cast<std::size_t>(pitch_) * kScreenHeight);
  }
  // The empty span makes ChangedRects answer the whole screen.
  std::vector<ScreenRect> rects = ChangedRects(whole ? std::span<const ScreenRect>() : changed);
  for (const ScreenRect& r : rects) {
    const std::size_t bytes = static_cast<std::size_t>(r.w) * static_cast<std::size_t>(bpp);
    // At gives a const pointer, so its offset is reapplied to the mutable data().
    for (int y = r.y; y < r.y + r.h; ++y)
      std::memcpy(pixels_.data() + (At(r.x, y) - pixels_.data()),
                  frame.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.pitch) +
                      static_cast<std::size_t>(r.x) * static_cast<std::size_t>(bpp),
                  bytes);
  }
  return rects;
}

void FrameCopy::ToRgb(std::vector<std::uint8_t>& rgb) const {
  rgb.resize(static_cast<std::size_t>(kScreenWidth) * kScreenHeight * 3);
  // An empty copy leaves rgb sized for a screen with its old bytes, zero where it grew.
  if (!Empty()) FrameToRgb(Frame(), {0, 0, kScreenWidth, kScreenHeight}, rgb.data());
}

}  // namespace kb
