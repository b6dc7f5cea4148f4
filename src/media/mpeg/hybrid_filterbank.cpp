// The hybrid filterbank.  Each IMDCT (36 outputs from 18 lines, or 12 from 6 for short windows)
// is computed through a DCT-IV of half its length: with u = DCT-IV(X), the outputs are
// u[n/4 + i] for the first quarter, -u[3n/4 - 1 - i] for the middle half and -u[i - 3n/4] for
// the last quarter (n the number of outputs).  The signs are folded into the window tables.
//
// A DCT-IV of even length N is a complex DFT of length N/2 between two rotations:
//   t[m] = (X[2m] + i X[N-1-2m]) e^(-i pi (4m + 1) / 4N),   T = DFT(t),
//   y[k] = T[k] e^(-i pi k / N),   u[2k] = Re y[k],   u[N-1-2k] = -Im y[k].
// The DFT has length 9 (long blocks), taken as three DFTs of 3, rotations and three more DFTs of
// 3, or length 3 (short blocks).
//
// The vector path transforms four subbands at once, one in each lane; a subband's values see the
// same operations as in the portable path, which transforms one at a time.

#include "media/mpeg/hybrid_filterbank.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "media/mpeg/float4.h"

namespace kb::mpeg {

namespace {

struct Rotation {
  float re;
  float im;
};

struct HybridTables {
  Rotation pre18[9];   // e^(-i pi (4m + 1) / 72)
  Rotation post18[9];  // e^(-i pi k / 18)
  Rotation dft9[5];    // e^(-2 i pi e / 9), e = 0 to 4
  Rotation pre6[3];
  Rotation post6[3];
  float longWindow[4][36];  // by block type, the IMDCT's signs folded in; type 2 unused here
  float shortWindow[12];    // likewise
  alignas(16) float aliasCs[8];
  alignas(16) float aliasCa[8];
};
HybridTables tables;

constexpr double kAliasCoefficients[8] = {-0.6, -0.535, -0.33, -0.185, -0.095, -0.041, -0.0142, -0.0037};
constexpr float kSqrt3Half = 0.86602540378443865f;

// T is float (one subband) or Float4 (four subbands, one in each lane).
template <class T>
struct Complex {
  T re;
  T im;
};

template <class T>
inline Complex<T> Rotate(const Complex<T>& a, const Rotation& r) {
  return {a.re * r.re - a.im * r.im, a.re * r.im + a.im * r.re};
}

// The DFT of length 3 in place: a + b + c, a + b w + c w^2, a + b w^2 + c w with w = e^(-2 i pi/3).
template <class T>
inline void Dft3(Complex<T>& a, Complex<T>& b, Complex<T>& c) {
  const T sumRe = b.re + c.re;
  const T sumIm = b.im + c.im;
  const T diffRe = (b.re - c.re) * kSqrt3Half;
  const T diffIm = (b.im - c.im) * kSqrt3Half;
  const T midRe = a.re - sumRe * 0.5f;
  const T midIm = a.im - sumIm * 0.5f;
  a = {a.re + sumRe, a.im + sumIm};
  b = {midRe + diffIm, midIm - diffRe};
  c = {midRe - diffIm, midIm + diffRe};
}

// u = DCT-IV(x) of length N (18 or 6).
template <int N, class T>
inline void DctIv(const T* x, T* u) {
  constexpr int kHalf = N / 2;
  const Rotation* pre = N == 18 ? tables.pre18 : tables.pre6;
  const Rotation* post = N == 18 ? tables.post18 : tables.post6;
  Complex<T> t[kHalf];
  for (int m = 0; m < kHalf; ++m) t[m] = Rotate(Complex<T>{x[2 * m], x[N - 1 - 2 * m]}, pre[m]);
  // Index of T[k] in t after the DFT.
  int at[kHalf];
  if constexpr (kHalf == 3) {
    Dft3(t[0], t[1], t[2]);
    for (int k = 0; k < 3; ++k) at[k] = k;
  } else {
    // m = 3 m1 + m2, k = k1 + 3 k2: DFTs over m1, rotation by e^(-2 i pi m2 k1 / 9), DFTs over m2.
    for (int m2 = 0; m2 < 3; ++m2) Dft3(t[m2], t[3 + m2], t[6 + m2]);  // t[m2 + 3 k1]
    const Rotation* w = tables.dft9;
    t[4] = Rotate(t[4], w[1]);
    t[5] = Rotate(t[5], w[2]);
    t[7] = Rotate(t[7], w[2]);
    t[8] = Rotate(t[8], w[4]);
    for (int k1 = 0; k1 < 3; ++k1) Dft3(t[3 * k1], t[3 * k1 + 1], t[3 * k1 + 2]);  // t[3 k1 + k2]
    for (int k = 0; k < 9; ++k) at[k] = 3 * (k % 3) + k / 3;
  }
  u[0] = t[at[0]].re;  // the rotation of k = 0 is 1
  u[N - 1] = -t[at[0]].im;
  for (int k = 1; k < kHalf; ++k) {
    const Complex<T> y = Rotate(t[at[k]], post[k]);
    u[2 * k] = y.re;
    u[N - 1 - 2 * k] = -y.im;
  }
}

// 36-point IMDCT of one subband's 18 lines, windowed, into z.
template <class T>
inline void LongImdct(const T* x, const float* window, T* z) {
  T u[18];
  DctIv<18>(x, u);
  for (int i = 0; i < 9; ++i) z[i] = u[9 + i] * window[i];
  for (int i = 9; i < 27; ++i) z[i] = u[26 - i] * window[i];
  for (int i = 27; i < 36; ++i) z[i] = u[i - 27] * window[i];
}

// Three 12-point IMDCTs of one subband's short windows (six lines each), windowed and overlapped
// into z.
template <class T>
inline void ShortImdct(const T* x, T* z) {
  for (int i = 0; i < 36; ++i) z[i] = T{};
  for (int w = 0; w < 3; ++w) {
    T u[6];
    DctIv<6>(x + 6 * w, u);
    T* target = z + 6 + 6 * w;
    for (int i = 0; i < 3; ++i) target[i] += u[3 + i] * tables.shortWindow[i];
    for (int i = 3; i < 9; ++i) target[i] += u[8 - i] * tables.shortWindow[i];
    for (int i = 9; i < 12; ++i) target[i] += u[i - 9] * tables.shortWindow[i];
  }
}

void AliasReducePortable(float* lines, uint32_t boundaries) {
  for (uint32_t sb = 1; sb <= boundaries; ++sb) {
    float* low = lines + sb * kLinesPerSubband - 1;
    float* high = lines + sb * kLinesPerSubband;
    for (int i = 0; i < 8; ++i) {
      const float a = low[-i];
      const float b = high[i];
      low[-i] = a * tables.aliasCs[i] - b * tables.aliasCa[i];
      high[i] = b * tables.aliasCs[i] + a * tables.aliasCa[i];
    }
  }
}

// How subband sb of the granule is transformed.
struct SubbandKind {
  bool shortBlocks;
  const float* window;  // long blocks
  bool operator==(const SubbandKind&) const = default;
};

struct GranuleLayout {
  bool shortBlocks;
  bool mixed;
  uint32_t longBlockType;
  uint32_t active;  // subbands transformed; those above only give out their overlap

  // The two lowest subbands of a granule with the mixed-block flag are long blocks with the
  // normal window, whatever the block type; all others are alike.
  SubbandKind KindOf(uint32_t sb) const {
    if (mixed && sb < 2) return {false, tables.longWindow[0]};
    return {shortBlocks, tables.longWindow[longBlockType]};
  }
};

GranuleLayout LayoutOf(const GranuleInfo& granule, uint32_t nonzeroLines, uint32_t subbandLimit) {
  GranuleLayout layout;
  layout.shortBlocks = granule.windowSwitching && granule.blockType == 2;
  layout.mixed = granule.windowSwitching && granule.mixedBlock;
  layout.longBlockType = granule.windowSwitching ? granule.blockType : 0;
  uint32_t active = (nonzeroLines + kLinesPerSubband - 1) / kLinesPerSubband;
  // Alias reduction works across the boundaries between long-block subbands; across the last
  // one it also fills the first lines of the next subband.
  if (!layout.shortBlocks) {
    active = std::min(active + 1, uint32_t{kSubbands});
  } else if (layout.mixed) {
    active = std::max(active, 2u);
  }
  layout.active = std::min(active, subbandLimit);
  return layout;
}

// Boundaries between long-block subbands that alias reduction works across.
uint32_t AliasBoundaries(const GranuleLayout& layout, uint32_t nonzeroLines) {
  if (!layout.shortBlocks) {
    const uint32_t active = (nonzeroLines + kLinesPerSubband - 1) / kLinesPerSubband;
    return std::min(active, uint32_t{kSubbands - 1});
  }
  return layout.mixed ? 1 : 0;
}

// One subband through the portable path.
void TransformSubband(const float* lines, const GranuleLayout& layout, uint32_t sb,
                      float (*overlap)[kSubbands], float (*out)[kSubbands]) {
  float result[kLinesPerSubband];
  if (sb < layout.active) {
    const SubbandKind kind = layout.KindOf(sb);
    float z[36];
    if (kind.shortBlocks) {
      ShortImdct(lines + sb * kLinesPerSubband, z);
    } else {
      LongImdct(lines + sb * kLinesPerSubband, kind.window, z);
    }
    for (int i = 0; i < 18; ++i) {
      result[i] = z[i] + overlap[i][sb];
      overlap[i][sb] = z[18 + i];
    }
  } else {
    for (int i = 0; i < 18; ++i) {
      result[i] = overlap[i][sb];
      overlap[i][sb] = 0.0f;
    }
  }
  // Frequency inversion.
  if (sb & 1) {
    for (int i = 1; i < 18; i += 2) result[i] = -result[i];
  }
  for (int i = 0; i < 18; ++i) out[i][sb] = result[i];
}

#if KB_MPEG_VECTOR

void AliasReduceVector(float* lines, uint32_t boundaries) {
  const Float4 cs[2] = {Load4(tables.aliasCs), Load4(tables.aliasCs + 4)};
  const Float4 ca[2] = {Load4(tables.aliasCa), Load4(tables.aliasCa + 4)};
  for (uint32_t sb = 1; sb <= boundaries; ++sb) {
    float* low = lines + sb * kLinesPerSubband - 1;
    float* high = lines + sb * kLinesPerSubband;
    for (int h = 0; h < 2; ++h) {
      const Float4 a = Reverse4(Load4(low - 3 - 4 * h));  // low[-4h], low[-4h - 1], ...
      const Float4 b = Load4(high + 4 * h);
      Store4(low - 3 - 4 * h, Reverse4(a * cs[h] - b * ca[h]));
      Store4(high + 4 * h, b * cs[h] + a * ca[h]);
    }
  }
}

// Subbands sb to sb + 3, all transformed and of one kind, through the vector path.
void TransformFourSubbands(const float* lines, const SubbandKind& kind, uint32_t sb,
                           float (*overlap)[kSubbands], float (*out)[kSubbands]) {
  const float* row[4];
  for (int s = 0; s < 4; ++s) row[s] = lines + (sb + s) * kLinesPerSubband;
  Float4 x[18];
  for (int q = 0; q < 4; ++q) {
    for (int s = 0; s < 4; ++s) x[4 * q + s] = Load4(row[s] + 4 * q);
    Transpose4(x[4 * q], x[4 * q + 1], x[4 * q + 2], x[4 * q + 3]);
  }
  for (int k = 16; k < 18; ++k) x[k] = Float4{row[0][k], row[1][k], row[2][k], row[3][k]};
  Float4 z[36];
  if (kind.shortBlocks) {
    ShortImdct(x, z);
  } else {
    LongImdct(x, kind.window, z);
  }
  const Float4 inversion = {1.0f, -1.0f, 1.0f, -1.0f};  // the odd subbands' odd slots
  for (int i = 0; i < 18; ++i) {
    Float4 result = z[i] + Load4(overlap[i] + sb);
    Store4(overlap[i] + sb, z[18 + i]);
    if (i & 1) result *= inversion;
    Store4(out[i] + sb, result);
  }
}

// Subbands sb to sb + 3, none transformed: they give out their overlap.
void FlushFourSubbands(uint32_t sb, float (*overlap)[kSubbands], float (*out)[kSubbands]) {
  const Float4 inversion = {1.0f, -1.0f, 1.0f, -1.0f};
  for (int i = 0; i < 18; ++i) {
    Float4 result = Load4(overlap[i] + sb);
    Store4(overlap[i] + sb, Float4{});
    if (i & 1) result *= inversion;
    Store4(out[i] + sb, result);
  }
}

void TransformVector(float* lines, const GranuleLayout& layout, float (*overlap)[kSubbands],
                     float (*out)[kSubbands]) {
  for (uint32_t sb = 0; sb < kSubbands; sb += 4) {
    const SubbandKind kind = layout.KindOf(sb);
    if (sb >= layout.active) {
      FlushFourSubbands(sb, overlap, out);
    } else if (sb + 4 <= layout.active && layout.KindOf(sb + 3) == kind) {
      TransformFourSubbands(lines, kind, sb, overlap, out);
    } else {
      for (uint32_t s = sb; s < sb + 4; ++s) TransformSubband(lines, layout, s, overlap, out);
    }
  }
}

#endif

}  // namespace

void BuildHybridTables() {
  const double pi = std::numbers::pi;
  auto rotation = [](double angle) {
    return Rotation{static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))};
  };
  for (int m = 0; m < 9; ++m) {
    tables.pre18[m] = rotation(-pi * (4 * m + 1) / 72.0);
    tables.post18[m] = rotation(-pi * m / 18.0);
  }
  for (int e = 0; e < 5; ++e) tables.dft9[e] = rotation(-2.0 * pi * e / 9.0);
  for (int m = 0; m < 3; ++m) {
    tables.pre6[m] = rotation(-pi * (4 * m + 1) / 24.0);
    tables.post6[m] = rotation(-pi * m / 6.0);
  }
  for (int i = 0; i < 36; ++i) {
    const float normal = static_cast<float>(std::sin(pi / 36.0 * (i + 0.5)));
    // Start block: normal rising half, flat, the short window's falling half, zero.
    float start = 0.0f;
    if (i < 18) {
      start = normal;
    } else if (i < 24) {
      start = 1.0f;
    } else if (i < 30) {
      start = static_cast<float>(std::sin(pi / 12.0 * (i - 18 + 0.5)));
    }
    // Stop block: the mirror image.
    float stop = 0.0f;
    if (i >= 18) {
      stop = normal;
    } else if (i >= 12) {
      stop = 1.0f;
    } else if (i >= 6) {
      stop = static_cast<float>(std::sin(pi / 12.0 * (i - 6 + 0.5)));
    }
    const float sign = i < 9 ? 1.0f : -1.0f;
    tables.longWindow[0][i] = sign * normal;
    tables.longWindow[1][i] = sign * start;
    tables.longWindow[2][i] = sign * normal;
    tables.longWindow[3][i] = sign * stop;
  }
  for (int i = 0; i < 12; ++i) {
    const float sign = i < 3 ? 1.0f : -1.0f;
    tables.shortWindow[i] = sign * static_cast<float>(std::sin(pi / 12.0 * (i + 0.5)));
  }
  for (int i = 0; i < 8; ++i) {
    const double c = kAliasCoefficients[i];
    const double root = std::sqrt(1.0 + c * c);
    tables.aliasCs[i] = static_cast<float>(1.0 / root);
    tables.aliasCa[i] = static_cast<float>(c / root);
  }
}

void ReorderShortBlocks(float* lines, const uint16_t* shortStart, uint32_t firstBand) {
  float reordered[kLinesPerGranule];
  const uint32_t begin = 3u * shortStart[firstBand];
  for (uint32_t band = firstBand; band < 13; ++band) {
    const uint32_t start = shortStart[band];
    const uint32_t width = shortStart[band + 1] - start;
    for (uint32_t w = 0; w < 3; ++w) {
      const float* source = lines + 3 * start + w * width;
      for (uint32_t i = 0; i < width; ++i) {
        const uint32_t f = start + i;
        reordered[(f / 6) * 18 + w * 6 + f % 6] = source[i];
      }
    }
  }
  std::memcpy(lines + begin, reordered + begin, (kLinesPerGranule - begin) * sizeof(float));
}

void HybridFilterbank(float* lines, const GranuleInfo& granule, uint32_t nonzeroLines,
                      float (*overlap)[kSubbands], float (*out)[kSubbands],
                      uint32_t subbandLimit, ArithmeticPath path) {
  const GranuleLayout layout = LayoutOf(granule, nonzeroLines, subbandLimit);
  const uint32_t boundaries = AliasBoundaries(layout, nonzeroLines);
#if KB_MPEG_VECTOR
  if (path == ArithmeticPath::kVector) {
    AliasReduceVector(lines, boundaries);
    TransformVector(lines, layout, overlap, out);
    return;
  }
#endif
  (void)path;
  AliasReducePortable(lines, boundaries);
  for (uint32_t sb = 0; sb < kSubbands; ++sb) TransformSubband(lines, layout, sb, overlap, out);
}

}  // namespace kb::mpeg
