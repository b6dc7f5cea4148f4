#pragma once
// The inner loops of the display's pixel work: one row of raw pixel bytes
// at a time, with no per-pixel bounds check.  The callers (FillPixels,
// CopyRect, Darken, Lighten, SurfaceToRgb) clip their rectangles first and
// hand over rows that lie inside their surfaces.
//
// Each routine exists twice: a portable loop, and a SIMD form that works on
// 8 pixels at once with the SSE2 instructions every x86-64 processor has
// (keyed copies and the conversion to R, G, B take 16 with AVX2, keyed
// copies and tone changes 32 with AVX-512, and the conversion shuffles
// bytes with SSSE3, where the processor has them; it is asked at run time).
// Both forms give the same bytes as the plain per-pixel arithmetic; a test
// compares each with it on random surfaces of every pixel format.
#include <cstddef>
#include <cstdint>

#include "display/surface.h"

namespace kb {

enum class PixelCode { Portable, Simd };

// Which form runs; the fastest the build has unless a test picks one.
PixelCode ActivePixelCode();
void UsePixelCode(PixelCode code);
bool PixelCodeAvailable(PixelCode code);

// The tone change of Darken and Lighten for one pixel format and level
// (1 strong, 2 normal, 3 weak).
struct ToneChange {
  PixelFormat format;
  int level = 2;
  bool toWhite = false;
};

// count pixels of bytesPerPixel bytes, all set to the pixel value.
void FillRow(std::uint8_t* row, int count, int bytesPerPixel, std::uint32_t pixel);
// count pixels from src to dst, those equal to key left out.  The two rows
// must not overlap.
void KeyedCopyRow(std::uint8_t* dst, const std::uint8_t* src, int count, int bytesPerPixel, std::uint32_t key);
// count pixels of top over those of under, onto dst: top's pixel where it
// is not key, under's where it is.  dst must not overlap top or under.
void KeyedOverRow(std::uint8_t* dst, const std::uint8_t* top, const std::uint8_t* under, int count, int bytesPerPixel,
                  std::uint32_t key);
// The same over `rows` rows, each of the three `pitch` bytes below the
// one before; the row loop is inside the SIMD form, so that a row costs no
// call and no dispatch (called once a row, they made a moved figure of
// 200x360 take about half as long again to compose).
void KeyedOverRows(std::uint8_t* dst, const std::uint8_t* top, const std::uint8_t* under, std::size_t pitch,
                   int count, int rows, int bytesPerPixel, std::uint32_t key);
// KeyedCopyRow, ToneRow and ToneUnderKeyedRow over `rows` rows, each row
// its surface's pitch below the one before.
void KeyedCopyRows(std::uint8_t* dst, std::size_t dstPitch, const std::uint8_t* src, std::size_t srcPitch,
                   int count, int rows, int bytesPerPixel, std::uint32_t key);
void ToneRows(std::uint8_t* row, std::size_t pitch, int count, int rows, const ToneChange& tone);
void ToneUnderKeyedRows(std::uint8_t* row, std::size_t pitch, const std::uint8_t* top, std::size_t topPitch,
                        int count, int toned, int rows, const ToneChange& tone, std::uint32_t key);
// count pixels of a 16-bit surface, or count pixels' bytes of a 24-bit one,
// changed channel by channel.
void ToneRow(std::uint8_t* row, int count, const ToneChange& tone);
// count pixels of top copied onto row with top's key, and under top's key
// the first `toned` of row's pixels changed as ToneRow changes them: the
// same as ToneRow(row, toned) and then KeyedCopyRow(row, top, count), in
// one pass (a dialogue box's backing and its text).
void ToneUnderKeyedRow(std::uint8_t* row, const std::uint8_t* top, int count, int toned,
                       const ToneChange& tone, std::uint32_t key);
// A plain copy of bytes (the rows may overlap).
void CopyRow(std::uint8_t* dst, const std::uint8_t* src, int bytes);

// The conversion of one pixel format to R, G, B bytes, prepared once for
// every row of a frame: each channel scaled to 0-255 as PixelValueToRgb
// does (value * 255 / the channel's maximum in 16-bit formats).
struct RgbConversion {
  PixelFormat format;
  std::uint8_t r[256] = {}, g[256] = {}, b[256] = {};  // by channel value
  // The division by each 16-bit channel's maximum as a multiply and shift
  // that is exact for every value * 255; false when none is.
  bool exactMultiply = false;
  std::uint16_t multiplier[3] = {};
  int shift[3] = {};
};
RgbConversion PrepareRgbConversion(const PixelFormat& format);
// count pixels as R, G, B bytes (3 a pixel).
void RowToRgb(const std::uint8_t* src, std::uint8_t* rgb, int count, const RgbConversion& conversion);

// A row of a frame presented again: count pixels of src against shown, the
// row as last presented, whose R, G, B bytes rgb holds.  Each run of
// pixels that differs is copied to shown and converted into rgb; the rest
// is left as it is, so a frame costs little more than a compare where it
// did not change.
void PresentChangedRow(const std::uint8_t* src, std::uint8_t* shown, std::uint8_t* rgb, int count,
                       const RgbConversion& conversion);

// Bytes written by these routines since the start: the benchmark compares
// the composition with a memcpy of as many bytes.  A row routine added
// elsewhere (a blend, a wipe) counts what it writes with CountPixelBytes.
std::uint64_t PixelBytesWritten();
void CountPixelBytes(std::uint64_t bytes);

}  // namespace kb
