#include "display/pixel_rows.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <immintrin.h>
#include <tmmintrin.h>
#define KB_PIXEL_SIMD 1
#else
#define KB_PIXEL_SIMD 0
#endif

namespace kb {
namespace {

PixelCode activeCode = KB_PIXEL_SIMD ? PixelCode::Simd : PixelCode::Portable;
std::uint64_t bytesWritten = 0;

bool UseSimd() { return KB_PIXEL_SIMD && activeCode == PixelCode::Simd; }

std::uint16_t Load16(const std::uint8_t* p) {
  std::uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
void Store16(std::uint8_t* p, std::uint16_t v) { std::memcpy(p, &v, 2); }
std::uint32_t Load24(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
}

// --- tone --------------------------------------------------------------------

// The new value of one channel field whose range is 2^bits.
std::uint32_t Toned(std::uint32_t v, std::uint32_t range, int level, bool toWhite) {
  if (!toWhite) {
    switch (level) {
      case 1: return v / 4;
      case 2: return v / 2;
      default: return v - v / 4;
    }
  }
  switch (level) {
    case 1: return v / 4 + 3 * range / 4;
    case 2: return v / 2 + range / 2;
    default: return v / 4 + v / 2 + range / 4;
  }
}

struct Field {
  std::uint32_t mask;
  int shift;
  std::uint32_t range;
};

void Fields(const PixelFormat& f, Field out[3]) {
  out[0] = {f.rMask, f.rShift, f.rMax + 1};
  out[1] = {f.gMask, f.gShift, f.gMax + 1};
  out[2] = {f.bMask, f.bShift, f.bMax + 1};
}

// One 16-bit pixel toned; bits outside the three fields come out 0.
std::uint16_t Toned16(std::uint32_t p, const Field fields[3], const ToneChange& t) {
  std::uint32_t out = 0;
  for (int f = 0; f < 3; ++f)
    out |= (Toned((p & fields[f].mask) >> fields[f].shift, fields[f].range, t.level, t.toWhite)
            << fields[f].shift) &
           fields[f].mask;
  return static_cast<std::uint16_t>(out);
}

// Bits outside the three fields come out 0.
void ToneRow16Portable(std::uint8_t* row, int count, const ToneChange& t, int from) {
  Field fields[3];
  Fields(t.format, fields);
  for (int i = from; i < count; ++i) Store16(row + 2 * i, Toned16(Load16(row + 2 * i), fields, t));
}

void ToneBytesPortable(std::uint8_t* row, int bytes, const ToneChange& t, int from) {
  for (int i = from; i < bytes; ++i) row[i] = static_cast<std::uint8_t>(Toned(row[i], 256, t.level, t.toWhite));
}

// --- conversion to R, G, B ---------------------------------------------------

void RowToRgbPortable(const std::uint8_t* src, std::uint8_t* rgb, int count, const RgbConversion& c, int from) {
  const PixelFormat& f = c.format;
  const int bpp = f.bytesPerPixel;
  for (int i = from; i < count; ++i) {
    const std::uint32_t p = bpp == 2 ? Load16(src + 2 * i) : Load24(src + 3 * i);
    std::uint8_t* o = rgb + 3 * i;
    o[0] = c.r[((p & f.rMask) >> f.rShift) & 0xFF];
    o[1] = c.g[((p & f.gMask) >> f.gShift) & 0xFF];
    o[2] = c.b[((p & f.bMask) >> f.bShift) & 0xFF];
  }
}

#if KB_PIXEL_SIMD

// Eight pixels at a time; the caller finishes the rest.  Runs wholly of
// the key are not touched, and runs without it are stored without reading
// the destination: layers are mostly one or the other.
int KeyedCopyRow16Simd(std::uint8_t* dst, const std::uint8_t* src, int count, std::uint16_t key) {
  const __m128i k = _mm_set1_epi16(static_cast<short>(key));
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 2 * i));
    const __m128i isKey = _mm_cmpeq_epi16(s, k);
    const int keyed = _mm_movemask_epi8(isKey);
    if (keyed == 0xFFFF) continue;
    __m128i* d = reinterpret_cast<__m128i*>(dst + 2 * i);
    if (keyed == 0)
      _mm_storeu_si128(d, s);
    else
      _mm_storeu_si128(d, _mm_or_si128(_mm_and_si128(isKey, _mm_loadu_si128(d)), _mm_andnot_si128(isKey, s)));
  }
  return i;
}

// The same sixteen pixels at a time, where the processor has AVX2.
__attribute__((target("avx2"))) int KeyedCopyRow16Avx2(std::uint8_t* dst, const std::uint8_t* src, int count,
                                                       std::uint16_t key) {
  const __m256i k = _mm256_set1_epi16(static_cast<short>(key));
  int i = 0;
  for (; i + 16 <= count; i += 16) {
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 2 * i));
    const __m256i isKey = _mm256_cmpeq_epi16(s, k);
    const auto keyed = static_cast<unsigned>(_mm256_movemask_epi8(isKey));
    if (keyed == 0xFFFFFFFFu) continue;
    __m256i* d = reinterpret_cast<__m256i*>(dst + 2 * i);
    if (keyed == 0)
      _mm256_storeu_si256(d, s);
    else
      _mm256_storeu_si256(d, _mm256_blendv_epi8(s, _mm256_loadu_si256(d), isKey));
  }
  return i;
}

bool HaveAvx2() { return __builtin_cpu_supports("avx2"); }

// Thirty-two pixels at a time where the processor has AVX-512: the pixels
// that are not the key are stored through a mask, with no read of the
// destination; a run wholly of the key is not touched, and one without it
// is stored whole (a masked store is the slower one).
__attribute__((target("avx512f,avx512bw"))) inline int KeyedCopyRow16Avx512(std::uint8_t* dst,
                                                                            const std::uint8_t* src,
                                                                            int count, std::uint16_t key) {
  const __m512i k = _mm512_set1_epi16(static_cast<short>(key));
  int i = 0;
  for (; i + 32 <= count; i += 32) {
    const __m512i s = _mm512_loadu_si512(src + 2 * i);
    const __mmask32 shown = _mm512_cmpneq_epi16_mask(s, k);
    if (shown == 0xFFFFFFFFu)
      _mm512_storeu_si512(dst + 2 * i, s);
    else if (shown != 0)
      _mm512_mask_storeu_epi16(dst + 2 * i, shown, s);
  }
  // The rest through a mask of the pixels that remain.
  if (i < count) {
    const __mmask32 rest = (__mmask32{1} << (count - i)) - 1;
    const __m512i s = _mm512_maskz_loadu_epi16(rest, src + 2 * i);
    _mm512_mask_storeu_epi16(dst + 2 * i, _mm512_mask_cmpneq_epi16_mask(rest, s, k), s);
    i = count;
  }
  return i;
}

// Up to 32 pixels of top over under through a mask of the pixels taken,
// under read only where top has its key there.
__attribute__((target("avx512f,avx512bw"))) inline void KeyedOverMasked(std::uint8_t* dst,
                                                                        const std::uint8_t* top,
                                                                        const std::uint8_t* under,
                                                                        __mmask32 taken, __m512i key) {
  const __m512i t = _mm512_maskz_loadu_epi16(taken, top);
  const __mmask32 keyed = _mm512_mask_cmpeq_epi16_mask(taken, t, key);
  _mm512_mask_storeu_epi16(dst, taken, keyed ? _mm512_mask_loadu_epi16(t, keyed, under) : t);
}

// A row of top over a row of under: 32 pixels at a time, under read only
// where top has its key.  A head up to the next 64-byte boundary of dst
// comes first, so that the stores of the loop (and the reads, where the
// three rows lie alike, as rows of surfaces of one size do) never cross
// two cache lines; the rest of the row through a mask.
__attribute__((target("avx512f,avx512bw"))) inline int KeyedOverRow16Avx512(std::uint8_t* dst,
                                                                            const std::uint8_t* top,
                                                                            const std::uint8_t* under,
                                                                            int count, std::uint16_t key) {
  const __m512i k = _mm512_set1_epi16(static_cast<short>(key));
  int i = 0;
  const auto misaligned = static_cast<int>(reinterpret_cast<std::uintptr_t>(dst) & 63);
  if (misaligned != 0 && misaligned % 2 == 0) {
    i = std::min((64 - misaligned) / 2, count);
    KeyedOverMasked(dst, top, under, (__mmask32{1} << i) - 1, k);
  }
  for (; i + 32 <= count; i += 32) {
    const __m512i t = _mm512_loadu_si512(top + 2 * i);
    const __mmask32 shown = _mm512_cmpneq_epi16_mask(t, k);
    if (shown == 0xFFFFFFFFu)
      _mm512_storeu_si512(dst + 2 * i, t);
    else
      _mm512_storeu_si512(dst + 2 * i, _mm512_mask_blend_epi16(shown, _mm512_loadu_si512(under + 2 * i), t));
  }
  if (i < count) {
    KeyedOverMasked(dst + 2 * i, top + 2 * i, under + 2 * i, (__mmask32{1} << (count - i)) - 1, k);
    i = count;
  }
  return i;
}

// Rows of top over rows of under, all three `pitch` bytes apart: the row
// loop inside one call, so that a row costs no call and no dispatch.
__attribute__((target("avx512f,avx512bw"))) void KeyedOverRows16Avx512(std::uint8_t* dst,
                                                                       const std::uint8_t* top,
                                                                       const std::uint8_t* under,
                                                                       std::size_t pitch, int count, int rows,
                                                                       std::uint16_t key) {
  for (int y = 0; y < rows; ++y, dst += pitch, top += pitch, under += pitch)
    KeyedOverRow16Avx512(dst, top, under, count, key);
}

// The same sixteen pixels at a time with AVX2.
__attribute__((target("avx2"))) int KeyedOverRow16Avx2(std::uint8_t* dst, const std::uint8_t* top,
                                                       const std::uint8_t* under, int count, std::uint16_t key) {
  const __m256i k = _mm256_set1_epi16(static_cast<short>(key));
  int i = 0;
  for (; i + 16 <= count; i += 16) {
    const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + 2 * i));
    const __m256i isKey = _mm256_cmpeq_epi16(t, k);
    __m256i* d = reinterpret_cast<__m256i*>(dst + 2 * i);
    if (_mm256_movemask_epi8(isKey) == 0)
      _mm256_storeu_si256(d, t);
    else
      _mm256_storeu_si256(
          d, _mm256_blendv_epi8(t, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(under + 2 * i)), isKey));
  }
  return i;
}

// The same eight pixels at a time with SSE2.
int KeyedOverRow16Simd(std::uint8_t* dst, const std::uint8_t* top, const std::uint8_t* under, int count,
                       std::uint16_t key) {
  const __m128i k = _mm_set1_epi16(static_cast<short>(key));
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + 2 * i));
    const __m128i isKey = _mm_cmpeq_epi16(t, k);
    const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(under + 2 * i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * i),
                     _mm_or_si128(_mm_and_si128(isKey, u), _mm_andnot_si128(isKey, t)));
  }
  return i;
}

bool HaveAvx512() { return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw"); }

// The tone change of a 16-bit pixel done on the whole word at once: each
// field's v / 2 is (p >> 1) with the bit that came in from the field above
// cleared, and v / 4 likewise from (p >> 2).  No field's result reaches its
// range, so the sums below carry nothing into the next field.
//   out = (p & kept) + (p >> 2 & quarter) + (p >> 1 & half) - (p >> 2 & less) + add
struct ToneWords {
  std::uint16_t kept = 0, quarter = 0, half = 0, less = 0, add = 0;
};

ToneWords PrepareToneWords(const ToneChange& t) {
  Field fields[3];
  Fields(t.format, fields);
  std::uint32_t all = 0, halfMask = 0, quarterMask = 0, add = 0;
  for (const Field& f : fields) {
    all |= f.mask;
    halfMask |= (f.mask >> 1) & f.mask;
    quarterMask |= (f.mask >> 2) & f.mask;
    const std::uint32_t r = f.range;
    const std::uint32_t constant = !t.toWhite ? 0 : t.level == 1 ? 3 * r / 4 : t.level == 2 ? r / 2 : r / 4;
    add += constant << f.shift;
  }
  ToneWords w;
  w.add = static_cast<std::uint16_t>(add);
  if (!t.toWhite && t.level != 1 && t.level != 2) {  // v - v / 4
    w.kept = static_cast<std::uint16_t>(all);
    w.less = static_cast<std::uint16_t>(quarterMask);
  }
  if (t.level == 1 || (t.toWhite && t.level != 2)) w.quarter = static_cast<std::uint16_t>(quarterMask);
  if (t.level == 2 || (t.toWhite && t.level != 1)) w.half = static_cast<std::uint16_t>(halfMask);
  return w;
}

// The words of a tone change in every lane of a 128-bit vector, and eight
// pixels changed with them.
struct ToneWords128 {
  explicit ToneWords128(const ToneWords& w)
      : kept(_mm_set1_epi16(static_cast<short>(w.kept))), quarter(_mm_set1_epi16(static_cast<short>(w.quarter))),
        half(_mm_set1_epi16(static_cast<short>(w.half))), less(_mm_set1_epi16(static_cast<short>(w.less))),
        add(_mm_set1_epi16(static_cast<short>(w.add))) {}
  __m128i kept, quarter, half, less, add;
};
inline __m128i Toned128(__m128i p, const ToneWords128& w) {
  const __m128i p2 = _mm_srli_epi16(p, 2), p1 = _mm_srli_epi16(p, 1);
  __m128i out = _mm_add_epi16(_mm_and_si128(p, w.kept), _mm_and_si128(p2, w.quarter));
  out = _mm_add_epi16(out, _mm_and_si128(p1, w.half));
  out = _mm_sub_epi16(out, _mm_and_si128(p2, w.less));
  return _mm_add_epi16(out, w.add);
}

int ToneRow16Simd(std::uint8_t* row, int count, const ToneWords& w) {
  const ToneWords128 v(w);
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    __m128i* at = reinterpret_cast<__m128i*>(row + 2 * i);
    _mm_storeu_si128(at, Toned128(_mm_loadu_si128(at), v));
  }
  return i;
}

// The same sixteen pixels at a time, where the processor has AVX2.
__attribute__((target("avx2"))) int ToneRow16Avx2(std::uint8_t* row, int count, const ToneWords& w) {
  const __m256i kept = _mm256_set1_epi16(static_cast<short>(w.kept)),
                quarter = _mm256_set1_epi16(static_cast<short>(w.quarter)),
                half = _mm256_set1_epi16(static_cast<short>(w.half)), less = _mm256_set1_epi16(static_cast<short>(w.less)),
                add = _mm256_set1_epi16(static_cast<short>(w.add));
  int i = 0;
  for (; i + 16 <= count; i += 16) {
    __m256i* at = reinterpret_cast<__m256i*>(row + 2 * i);
    const __m256i p = _mm256_loadu_si256(at);
    const __m256i p2 = _mm256_srli_epi16(p, 2), p1 = _mm256_srli_epi16(p, 1);
    __m256i out = _mm256_add_epi16(_mm256_and_si256(p, kept), _mm256_and_si256(p2, quarter));
    out = _mm256_add_epi16(out, _mm256_and_si256(p1, half));
    out = _mm256_sub_epi16(out, _mm256_and_si256(p2, less));
    _mm256_storeu_si256(at, _mm256_add_epi16(out, add));
  }
  return i;
}

struct ToneWords512 {
  __m512i kept, quarter, half, less, add;
};
__attribute__((target("avx512f,avx512bw"))) inline ToneWords512 Words512(const ToneWords& w) {
  return {_mm512_set1_epi16(static_cast<short>(w.kept)), _mm512_set1_epi16(static_cast<short>(w.quarter)),
          _mm512_set1_epi16(static_cast<short>(w.half)), _mm512_set1_epi16(static_cast<short>(w.less)),
          _mm512_set1_epi16(static_cast<short>(w.add))};
}
__attribute__((target("avx512f,avx512bw"))) inline __m512i Toned512(__m512i p, const ToneWords512& w) {
  const __m512i p2 = _mm512_srli_epi16(p, 2), p1 = _mm512_srli_epi16(p, 1);
  __m512i out = _mm512_add_epi16(_mm512_and_si512(p, w.kept), _mm512_and_si512(p2, w.quarter));
  out = _mm512_add_epi16(out, _mm512_and_si512(p1, w.half));
  out = _mm512_sub_epi16(out, _mm512_and_si512(p2, w.less));
  return _mm512_add_epi16(out, w.add);
}

// Thirty-two pixels at a time where the processor has AVX-512, the rest
// of the row through a mask of the pixels that remain.
__attribute__((target("avx512f,avx512bw"))) inline int ToneRow16Avx512(std::uint8_t* row, int count,
                                                                       const ToneWords& w) {
  const ToneWords512 v = Words512(w);
  int i = 0;
  // A head up to the next 64-byte boundary, so that no run of the loop
  // reads or writes across two cache lines.
  const auto misaligned = static_cast<int>(reinterpret_cast<std::uintptr_t>(row) & 63);
  if (misaligned % 2 == 0 && misaligned != 0) {
    const int head = std::min((64 - misaligned) / 2, count);
    const __mmask32 m = (__mmask32{1} << head) - 1;
    _mm512_mask_storeu_epi16(row, m, Toned512(_mm512_maskz_loadu_epi16(m, row), v));
    i = head;
  }
  for (; i + 32 <= count; i += 32)
    _mm512_storeu_si512(row + 2 * i, Toned512(_mm512_loadu_si512(row + 2 * i), v));
  if (i < count) {
    const __mmask32 rest = (__mmask32{1} << (count - i)) - 1;
    _mm512_mask_storeu_epi16(row + 2 * i, rest, Toned512(_mm512_maskz_loadu_epi16(rest, row + 2 * i), v));
    i = count;
  }
  return i;
}

// A row toned where top has its key and top's pixel elsewhere, 32 pixels
// at a time with AVX-512, the rest through a mask.
__attribute__((target("avx512f,avx512bw"))) inline int ToneUnderKeyedRow16Avx512(
    std::uint8_t* row, const std::uint8_t* top, int count, const ToneWords& w, std::uint16_t key) {
  const ToneWords512 v = Words512(w);
  const __m512i k = _mm512_set1_epi16(static_cast<short>(key));
  int i = 0;
  for (; i + 32 <= count; i += 32) {
    const __m512i t = _mm512_loadu_si512(top + 2 * i);
    const __mmask32 keyed = _mm512_cmpeq_epi16_mask(t, k);
    _mm512_storeu_si512(row + 2 * i,
                        _mm512_mask_blend_epi16(keyed, t, Toned512(_mm512_loadu_si512(row + 2 * i), v)));
  }
  if (i < count) {
    const __mmask32 rest = (__mmask32{1} << (count - i)) - 1;
    const __m512i t = _mm512_maskz_loadu_epi16(rest, top + 2 * i);
    const __mmask32 keyed = _mm512_mask_cmpeq_epi16_mask(rest, t, k);
    _mm512_mask_storeu_epi16(
        row + 2 * i, rest,
        _mm512_mask_blend_epi16(keyed, t, Toned512(_mm512_maskz_loadu_epi16(rest, row + 2 * i), v)));
    i = count;
  }
  return i;
}

// The same eight pixels at a time with SSE2.
int ToneUnderKeyedRow16Simd(std::uint8_t* row, const std::uint8_t* top, int count, const ToneWords& w,
                            std::uint16_t key) {
  const ToneWords128 v(w);
  const __m128i k = _mm_set1_epi16(static_cast<short>(key));
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    __m128i* at = reinterpret_cast<__m128i*>(row + 2 * i);
    const __m128i out = Toned128(_mm_loadu_si128(at), v);
    const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + 2 * i));
    const __m128i isKey = _mm_cmpeq_epi16(t, k);
    _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(isKey, out), _mm_andnot_si128(isKey, t)));
  }
  return i;
}

// The row loops of the AVX-512 forms inside one call each, so that a row
// costs no call and no dispatch.
__attribute__((target("avx512f,avx512bw"))) void KeyedCopyRows16Avx512(std::uint8_t* dst,
                                                                       std::size_t dstPitch,
                                                                       const std::uint8_t* src,
                                                                       std::size_t srcPitch, int count,
                                                                       int rows, std::uint16_t key) {
  for (int y = 0; y < rows; ++y, dst += dstPitch, src += srcPitch) KeyedCopyRow16Avx512(dst, src, count, key);
}
__attribute__((target("avx512f,avx512bw"))) void ToneRows16Avx512(std::uint8_t* row, std::size_t pitch,
                                                                  int count, int rows, const ToneWords& w) {
  for (int y = 0; y < rows; ++y, row += pitch) ToneRow16Avx512(row, count, w);
}
__attribute__((target("avx512f,avx512bw"))) void ToneUnderKeyedRows16Avx512(
    std::uint8_t* row, std::size_t pitch, const std::uint8_t* top, std::size_t topPitch, int count, int toned,
    int rows, const ToneWords& w, std::uint16_t key) {
  for (int y = 0; y < rows; ++y, row += pitch, top += topPitch) {
    ToneUnderKeyedRow16Avx512(row, top, toned, w, key);
    if (toned < count) KeyedCopyRow16Avx512(row + 2 * toned, top + 2 * toned, count - toned, key);
  }
}

int ToneBytesSimd(std::uint8_t* row, int bytes, const ToneChange& t) {
  const __m128i low6 = _mm_set1_epi8(0x3F), low7 = _mm_set1_epi8(0x7F);
  int i = 0;
  for (; i + 16 <= bytes; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
    const __m128i quarter = _mm_and_si128(_mm_srli_epi16(v, 2), low6);
    const __m128i half = _mm_and_si128(_mm_srli_epi16(v, 1), low7);
    __m128i out;
    if (!t.toWhite)
      out = t.level == 1 ? quarter : t.level == 2 ? half : _mm_sub_epi8(v, quarter);
    else if (t.level == 1)
      out = _mm_add_epi8(quarter, _mm_set1_epi8(static_cast<char>(192)));
    else if (t.level == 2)
      out = _mm_add_epi8(half, _mm_set1_epi8(static_cast<char>(128)));
    else
      out = _mm_add_epi8(_mm_add_epi8(quarter, half), _mm_set1_epi8(64));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), out);
  }
  return i;
}

// One channel of eight 16-bit pixels scaled to 0-255.
inline __m128i Channel(__m128i p, __m128i mask, __m128i shift, __m128i multiplier, __m128i divShift) {
  const __m128i v = _mm_mullo_epi16(_mm_srl_epi16(_mm_and_si128(p, mask), shift), _mm_set1_epi16(255));
  return _mm_srl_epi16(_mm_mulhi_epu16(v, multiplier), divShift);
}

// Eight pixels at a time with SSSE3's byte shuffle (every x86-64
// processor since 2006 has it; the portable loop serves the others).
__attribute__((target("ssse3"))) int RowToRgb16Ssse3(const std::uint8_t* src, std::uint8_t* rgb, int count,
                                                     const RgbConversion& c) {
  const PixelFormat& f = c.format;
  const std::uint32_t masks[3] = {f.rMask, f.gMask, f.bMask};
  const int shifts[3] = {f.rShift, f.gShift, f.bShift};
  __m128i m[3], s[3], mul[3], ds[3];
  for (int k = 0; k < 3; ++k) {
    m[k] = _mm_set1_epi16(static_cast<short>(masks[k]));
    s[k] = _mm_cvtsi32_si128(shifts[k]);
    mul[k] = _mm_set1_epi16(static_cast<short>(c.multiplier[k]));
    ds[k] = _mm_cvtsi32_si128(c.shift[k]);
  }
  // From r0 g0 r1 g1 … r7 g7 and b0 … b7: the first 16 bytes r0 g0 b0 … r5
  // and the last 8, g5 b5 … b7.
  const __m128i rgFirst = _mm_setr_epi8(0, 1, -1, 2, 3, -1, 4, 5, -1, 6, 7, -1, 8, 9, -1, 10);
  const __m128i bFirst = _mm_setr_epi8(-1, -1, 0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1);
  const __m128i rgLast = _mm_setr_epi8(11, -1, 12, 13, -1, 14, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i bLast = _mm_setr_epi8(-1, 5, -1, -1, 6, -1, -1, 7, -1, -1, -1, -1, -1, -1, -1, -1);
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 2 * i));
    const __m128i r = Channel(p, m[0], s[0], mul[0], ds[0]);
    const __m128i g = Channel(p, m[1], s[1], mul[1], ds[1]);
    const __m128i b = _mm_packus_epi16(Channel(p, m[2], s[2], mul[2], ds[2]), _mm_setzero_si128());
    const __m128i rg = _mm_or_si128(r, _mm_slli_epi16(g, 8));
    const __m128i first = _mm_or_si128(_mm_shuffle_epi8(rg, rgFirst), _mm_shuffle_epi8(b, bFirst));
    const __m128i last = _mm_or_si128(_mm_shuffle_epi8(rg, rgLast), _mm_shuffle_epi8(b, bLast));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rgb + 3 * i), first);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(rgb + 3 * i + 16), last);
  }
  return i;
}

bool HaveSsse3() { return __builtin_cpu_supports("ssse3"); }

// The same sixteen pixels at a time, where the processor has AVX2: the
// channels are scaled in one 256-bit register, and each 128-bit half is
// then laid out as the eight-pixel form lays out its register.
__attribute__((target("avx2"))) inline __m256i Channel256(__m256i p, __m256i mask, __m128i shift, __m256i multiplier,
                                                          __m128i divShift) {
  const __m256i v = _mm256_mullo_epi16(_mm256_srl_epi16(_mm256_and_si256(p, mask), shift), _mm256_set1_epi16(255));
  return _mm256_srl_epi16(_mm256_mulhi_epu16(v, multiplier), divShift);
}

__attribute__((target("avx2"))) int RowToRgb16Avx2(const std::uint8_t* src, std::uint8_t* rgb, int count,
                                                   const RgbConversion& c) {
  const PixelFormat& f = c.format;
  const std::uint32_t masks[3] = {f.rMask, f.gMask, f.bMask};
  const int shifts[3] = {f.rShift, f.gShift, f.bShift};
  __m256i m[3], mul[3];
  __m128i s[3], ds[3];
  for (int k = 0; k < 3; ++k) {
    m[k] = _mm256_set1_epi16(static_cast<short>(masks[k]));
    s[k] = _mm_cvtsi32_si128(shifts[k]);
    mul[k] = _mm256_set1_epi16(static_cast<short>(c.multiplier[k]));
    ds[k] = _mm_cvtsi32_si128(c.shift[k]);
  }
  const __m128i rgFirst = _mm_setr_epi8(0, 1, -1, 2, 3, -1, 4, 5, -1, 6, 7, -1, 8, 9, -1, 10);
  const __m128i bFirst = _mm_setr_epi8(-1, -1, 0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1);
  const __m128i rgLast = _mm_setr_epi8(11, -1, 12, 13, -1, 14, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i bLast = _mm_setr_epi8(-1, 5, -1, -1, 6, -1, -1, 7, -1, -1, -1, -1, -1, -1, -1, -1);
  int i = 0;
  for (; i + 16 <= count; i += 16) {
    const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 2 * i));
    const __m256i r = Channel256(p, m[0], s[0], mul[0], ds[0]);
    const __m256i g = Channel256(p, m[1], s[1], mul[1], ds[1]);
    // Per 128-bit half: b0 … b7 in the low eight bytes.
    const __m256i b = _mm256_packus_epi16(Channel256(p, m[2], s[2], mul[2], ds[2]), _mm256_setzero_si256());
    const __m256i rg = _mm256_or_si256(r, _mm256_slli_epi16(g, 8));
    const __m128i halvesRg[2] = {_mm256_castsi256_si128(rg), _mm256_extracti128_si256(rg, 1)};
    const __m128i halvesB[2] = {_mm256_castsi256_si128(b), _mm256_extracti128_si256(b, 1)};
    for (int h = 0; h < 2; ++h) {
      std::uint8_t* out = rgb + 3 * (i + 8 * h);
      const __m128i first =
          _mm_or_si128(_mm_shuffle_epi8(halvesRg[h], rgFirst), _mm_shuffle_epi8(halvesB[h], bFirst));
      const __m128i last = _mm_or_si128(_mm_shuffle_epi8(halvesRg[h], rgLast), _mm_shuffle_epi8(halvesB[h], bLast));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), first);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16), last);
    }
  }
  return i;
}

#endif

// The multiply and shift that divide v * 255 by max exactly for every
// channel value v: (x * m) >> (16 + shift).
bool ExactDivision(std::uint32_t max, std::uint16_t& multiplier, int& shift) {
  for (int sh = 0; sh < 16; ++sh) {
    const std::uint64_t m = ((std::uint64_t{1} << (16 + sh)) + max - 1) / max;
    if (m > 0xFFFF) break;
    bool exact = true;
    for (std::uint32_t v = 0; v <= max && exact; ++v) {
      const std::uint64_t x = v * 255;
      exact = ((x * m) >> (16 + sh)) == x / max;
    }
    if (exact) {
      multiplier = static_cast<std::uint16_t>(m);
      shift = sh;
      return true;
    }
  }
  return false;
}

}  // namespace

PixelCode ActivePixelCode() { return activeCode; }
void UsePixelCode(PixelCode code) {
  if (PixelCodeAvailable(code)) activeCode = code;
}
bool PixelCodeAvailable(PixelCode code) { return code == PixelCode::Portable || KB_PIXEL_SIMD; }

std::uint64_t PixelBytesWritten() { return bytesWritten; }
void CountPixelBytes(std::uint64_t bytes) { bytesWritten += bytes; }

void FillRow(std::uint8_t* row, int count, int bytesPerPixel, std::uint32_t pixel) {
  if (count <= 0) return;
  const auto total = static_cast<std::size_t>(count) * static_cast<std::size_t>(bytesPerPixel);
  bytesWritten += total;
  const std::uint8_t bytes[3] = {static_cast<std::uint8_t>(pixel), static_cast<std::uint8_t>(pixel >> 8),
                                 static_cast<std::uint8_t>(pixel >> 16)};
  std::memcpy(row, bytes, static_cast<std::size_t>(bytesPerPixel));
  // The filled part doubles with each copy.
  for (std::size_t done = static_cast<std::size_t>(bytesPerPixel); done < total;) {
    const std::size_t n = done < total - done ? done : total - done;
    std::memcpy(row + done, row, n);
    done += n;
  }
}

void CopyRow(std::uint8_t* dst, const std::uint8_t* src, int bytes) {
  if (bytes <= 0) return;
  bytesWritten += static_cast<std::uint64_t>(bytes);
  const auto n = static_cast<std::size_t>(bytes);
  // Rows of different surfaces, or different rows of one, lie apart and
  // take the plain copy; only a row moved within itself needs memmove,
  // which the sanitizer build does byte by byte.
  const auto d = reinterpret_cast<std::uintptr_t>(dst), s = reinterpret_cast<std::uintptr_t>(src);
  if (d + n <= s || s + n <= d)
    std::memcpy(dst, src, n);
  else
    std::memmove(dst, src, n);
}

void KeyedCopyRow(std::uint8_t* dst, const std::uint8_t* src, int count, int bytesPerPixel, std::uint32_t key) {
  if (count <= 0) return;
  bytesWritten += static_cast<std::uint64_t>(count) * static_cast<std::uint64_t>(bytesPerPixel);
  if (bytesPerPixel == 2) {
    const auto k = static_cast<std::uint16_t>(key);
    int i = 0;
#if KB_PIXEL_SIMD
    if (UseSimd()) {
      if (HaveAvx512())
        i = KeyedCopyRow16Avx512(dst, src, count, k);
      else if (HaveAvx2())
        i = KeyedCopyRow16Avx2(dst, src, count, k);
      i += KeyedCopyRow16Simd(dst + 2 * i, src + 2 * i, count - i, k);
    }
#endif
    for (; i < count; ++i) {
      const std::uint16_t v = Load16(src + 2 * i);
      if (v != k) Store16(dst + 2 * i, v);
    }
    return;
  }
  for (int i = 0; i < count; ++i, src += 3, dst += 3) {
    if (Load24(src) == key) continue;
    dst[0] = src[0];
    dst[1] = src[1];
    dst[2] = src[2];
  }
}

void KeyedOverRow(std::uint8_t* dst, const std::uint8_t* top, const std::uint8_t* under, int count, int bytesPerPixel,
                  std::uint32_t key) {
  if (count <= 0) return;
  bytesWritten += static_cast<std::uint64_t>(count) * static_cast<std::uint64_t>(bytesPerPixel);
  if (bytesPerPixel == 2) {
    const auto k = static_cast<std::uint16_t>(key);
    int i = 0;
#if KB_PIXEL_SIMD
    if (UseSimd()) {
      if (HaveAvx512())
        i = KeyedOverRow16Avx512(dst, top, under, count, k);
      else if (HaveAvx2())
        i = KeyedOverRow16Avx2(dst, top, under, count, k);
      i += KeyedOverRow16Simd(dst + 2 * i, top + 2 * i, under + 2 * i, count - i, k);
    }
#endif
    for (; i < count; ++i) {
      const std::uint16_t v = Load16(top + 2 * i);
      Store16(dst + 2 * i, v != k ? v : Load16(under + 2 * i));
    }
    return;
  }
  for (int i = 0; i < count; ++i, top += 3, under += 3, dst += 3) {
    const std::uint8_t* from = Load24(top) == key ? under : top;
    dst[0] = from[0];
    dst[1] = from[1];
    dst[2] = from[2];
  }
}

#if KB_PIXEL_SIMD
namespace {
// The words of a tone change, prepared once for all the rows of a
// rectangle (each row calls with the same change).
const ToneWords& WordsOf(const ToneChange& tone) {
  thread_local ToneChange lastTone{};
  thread_local ToneWords lastWords = PrepareToneWords(lastTone);
  const PixelFormat& f = tone.format;
  const PixelFormat& l = lastTone.format;
  if (f.rMask != l.rMask || f.gMask != l.gMask || f.bMask != l.bMask || tone.level != lastTone.level ||
      tone.toWhite != lastTone.toWhite) {
    lastTone = tone;
    lastWords = PrepareToneWords(tone);
  }
  return lastWords;
}
}  // namespace
#endif

#if KB_PIXEL_SIMD
namespace {
// Whether `rows` rows of `count` pixels go to the AVX-512 row loops (16-bit
// pixels, SIMD in use, a processor that has it); if so, their bytes are
// counted here.
bool RowsGoToAvx512(int bytesPerPixel, int count, int rows) {
  if (bytesPerPixel != 2 || !UseSimd() || !HaveAvx512()) return false;
  bytesWritten += static_cast<std::uint64_t>(count) * 2 * static_cast<std::uint64_t>(rows);
  return true;
}
}  // namespace
#endif

void KeyedOverRows(std::uint8_t* dst, const std::uint8_t* top, const std::uint8_t* under, std::size_t pitch,
                   int count, int rows, int bytesPerPixel, std::uint32_t key) {
  if (count <= 0 || rows <= 0) return;
#if KB_PIXEL_SIMD
  if (RowsGoToAvx512(bytesPerPixel, count, rows)) {
    KeyedOverRows16Avx512(dst, top, under, pitch, count, rows, static_cast<std::uint16_t>(key));
    return;
  }
#endif
  for (int y = 0; y < rows; ++y, dst += pitch, top += pitch, under += pitch)
    KeyedOverRow(dst, top, under, count, bytesPerPixel, key);
}

void ToneRow(std::uint8_t* row, int count, const ToneChange& tone) {
  if (count <= 0) return;
  const int bpp = tone.format.bytesPerPixel;
  bytesWritten += static_cast<std::uint64_t>(count) * static_cast<std::uint64_t>(bpp);
  int done = 0;
  if (bpp == 3) {
#if KB_PIXEL_SIMD
    if (UseSimd()) done = ToneBytesSimd(row, count * 3, tone);
#endif
    ToneBytesPortable(row, count * 3, tone, done);
    return;
  }
#if KB_PIXEL_SIMD
  if (UseSimd()) {
    const ToneWords& words = WordsOf(tone);
    if (HaveAvx512())
      done = ToneRow16Avx512(row, count, words);
    else if (HaveAvx2())
      done = ToneRow16Avx2(row, count, words);
    done += ToneRow16Simd(row + 2 * done, count - done, words);
  }
#endif
  ToneRow16Portable(row, count, tone, done);
}

void ToneUnderKeyedRow(std::uint8_t* row, const std::uint8_t* top, int count, int toned,
                       const ToneChange& tone, std::uint32_t key) {
  if (count <= 0) return;
  toned = toned < 0 ? 0 : toned > count ? count : toned;
  const int bpp = tone.format.bytesPerPixel;
  if (bpp == 3) {
    for (int i = 0; i < count; ++i) {
      std::uint8_t* p = row + 3 * i;
      const std::uint8_t* t = top + 3 * i;
      if (Load24(t) != key) {
        p[0] = t[0];
        p[1] = t[1];
        p[2] = t[2];
      } else if (i < toned) {
        for (int c = 0; c < 3; ++c)
          p[c] = static_cast<std::uint8_t>(Toned(p[c], 256, tone.level, tone.toWhite));
      }
    }
    bytesWritten += static_cast<std::uint64_t>(count) * 3;
    return;
  }
  const auto k = static_cast<std::uint16_t>(key);
  int i = 0;
#if KB_PIXEL_SIMD
  if (UseSimd()) {
    const ToneWords& words = WordsOf(tone);
    if (HaveAvx512()) i = ToneUnderKeyedRow16Avx512(row, top, toned, words, k);
    i += ToneUnderKeyedRow16Simd(row + 2 * i, top + 2 * i, toned - i, words, k);
  }
#endif
  Field fields[3];
  Fields(tone.format, fields);
  for (; i < toned; ++i) {
    const std::uint16_t t = Load16(top + 2 * i);
    Store16(row + 2 * i, t != k ? t : Toned16(Load16(row + 2 * i), fields, tone));
  }
  bytesWritten += static_cast<std::uint64_t>(toned) * 2;
  // Past the toned part, a keyed copy.
  KeyedCopyRow(row + 2 * toned, top + 2 * toned, count - toned, 2, key);
}

void KeyedCopyRows(std::uint8_t* dst, std::size_t dstPitch, const std::uint8_t* src, std::size_t srcPitch,
                   int count, int rows, int bytesPerPixel, std::uint32_t key) {
  if (count <= 0 || rows <= 0) return;
#if KB_PIXEL_SIMD
  if (RowsGoToAvx512(bytesPerPixel, count, rows)) {
    KeyedCopyRows16Avx512(dst, dstPitch, src, srcPitch, count, rows, static_cast<std::uint16_t>(key));
    return;
  }
#endif
  for (int y = 0; y < rows; ++y, dst += dstPitch, src += srcPitch)
    KeyedCopyRow(dst, src, count, bytesPerPixel, key);
}

void ToneRows(std::uint8_t* row, std::size_t pitch, int count, int rows, const ToneChange& tone) {
  if (count <= 0 || rows <= 0) return;
#if KB_PIXEL_SIMD
  if (RowsGoToAvx512(tone.format.bytesPerPixel, count, rows)) {
    ToneRows16Avx512(row, pitch, count, rows, WordsOf(tone));
    return;
  }
#endif
  for (int y = 0; y < rows; ++y, row += pitch) ToneRow(row, count, tone);
}

void ToneUnderKeyedRows(std::uint8_t* row, std::size_t pitch, const std::uint8_t* top, std::size_t topPitch,
                        int count, int toned, int rows, const ToneChange& tone, std::uint32_t key) {
  if (count <= 0 || rows <= 0) return;
  toned = toned < 0 ? 0 : toned > count ? count : toned;
#if KB_PIXEL_SIMD
  if (RowsGoToAvx512(tone.format.bytesPerPixel, count, rows)) {
    ToneUnderKeyedRows16Avx512(row, pitch, top, topPitch, count, toned, rows, WordsOf(tone),
                               static_cast<std::uint16_t>(key));
    return;
  }
#endif
  for (int y = 0; y < rows; ++y, row += pitch, top += topPitch)
    ToneUnderKeyedRow(row, top, count, toned, tone, key);
}

RgbConversion PrepareRgbConversion(const PixelFormat& f) {
  RgbConversion c;
  c.format = f;
  const std::uint32_t maxima[3] = {f.rMax, f.gMax, f.bMax};
  std::uint8_t* tables[3] = {c.r, c.g, c.b};
  for (int k = 0; k < 3; ++k) {
    const std::uint32_t max = maxima[k] == 0 ? 1 : maxima[k];
    for (std::uint32_t v = 0; v <= max && v < 256; ++v)
      tables[k][v] = static_cast<std::uint8_t>(f.bytesPerPixel == 3 ? v : v * 255 / max);
  }
  c.exactMultiply = f.bytesPerPixel == 2;
  for (int k = 0; k < 3 && c.exactMultiply; ++k)
    c.exactMultiply = maxima[k] > 0 && maxima[k] < 256 && ExactDivision(maxima[k], c.multiplier[k], c.shift[k]);
  return c;
}

void RowToRgb(const std::uint8_t* src, std::uint8_t* rgb, int count, const RgbConversion& c) {
  if (count <= 0) return;
  int done = 0;
#if KB_PIXEL_SIMD
  if (UseSimd() && c.exactMultiply && HaveSsse3()) {
    if (HaveAvx2()) done = RowToRgb16Avx2(src, rgb, count, c);
    done += RowToRgb16Ssse3(src + 2 * done, rgb + 3 * done, count - done, c);
  }
#endif
  RowToRgbPortable(src, rgb, count, c, done);
}

void PresentChangedRow(const std::uint8_t* src, std::uint8_t* shown, std::uint8_t* rgb, int count,
                       const RgbConversion& c) {
  // Runs of 64 pixels: long enough that the compare is one quick call,
  // short enough that a small change converts little.
  constexpr int kRun = 64;
  const int bpp = c.format.bytesPerPixel;
  for (int i = 0; i < count; i += kRun) {
    const int n = count - i < kRun ? count - i : kRun;
    const std::size_t at = static_cast<std::size_t>(i) * static_cast<std::size_t>(bpp);
    const std::size_t bytes = static_cast<std::size_t>(n) * static_cast<std::size_t>(bpp);
    if (std::memcmp(src + at, shown + at, bytes) == 0) continue;
    std::memcpy(shown + at, src + at, bytes);
    bytesWritten += bytes;
    RowToRgb(src + at, rgb + static_cast<std::size_t>(i) * 3, n, c);
  }
}

}  // namespace kb
