// The polyphase synthesis.  The matrixing of the 32 subband samples into the 64 values of a slot
// is a DCT-II of size 32 (X[m] = sum of s[k] cos((2k+1) m pi / 64)), computed by halving
// (even outputs from the sums, odd outputs from the scaled differences) down to size 1.  The 64
// values follow from the 32 by symmetry, and each slot is stored in the two arrangements the
// window sum reads, so that sum runs over contiguous memory.
//
// The vector path runs the DCT of four slots at once, one slot in each lane, and the window sum
// of a slot over four outputs at once; each value sees the same operations as in the portable
// path.

#include "media/mpeg/synthesis.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

namespace kb::mpeg {

namespace {

struct SynthesisTables {
  alignas(32) float window[16][32];  // D[32 a + j] for the slot of age a and output j
  alignas(16) float dctScale[6][16];             // [log2 N][k] = 1 / (2 cos((2k + 1) pi / 2N))
};
SynthesisTables tables;

// T is float (one slot) or Float4 (four slots, one in each lane).
template <int N, class T>
inline void Dct(const T* in, T* out) {
  if constexpr (N == 1) {
    out[0] = in[0];
  } else {
    constexpr int kHalf = N / 2;
    constexpr int kLog = std::bit_width(unsigned{N}) - 1;
    const float* scale = tables.dctScale[kLog];
    T sums[kHalf];
    T differences[kHalf];
    for (int k = 0; k < kHalf; ++k) {
      sums[k] = in[k] + in[N - 1 - k];
      differences[k] = (in[k] - in[N - 1 - k]) * scale[k];
    }
    T even[kHalf];
    T odd[kHalf];
    Dct<kHalf>(sums, even);
    Dct<kHalf>(differences, odd);
    for (int m = 0; m < kHalf - 1; ++m) {
      out[2 * m] = even[m];
      out[2 * m + 1] = odd[m] + odd[m + 1];
    }
    out[N - 2] = even[kHalf - 1];
    out[N - 1] = odd[kHalf - 1];
  }
}

// A sum of the window as a 16-bit sample: clipped, then truncated toward zero.
inline int16_t ToPcm(float value) {
  value = value < -32768.0f ? -32768.0f : value;
  value = value > 32767.0f ? 32767.0f : value;
  return static_cast<int16_t>(static_cast<int32_t>(value));
}

// Takes the slot's 32 DCT outputs into the ring as the newest slot.
float* PushSlot(SynthesisRing& ring, const float* x) {
  ring.offset = (ring.offset - 1) & 15;
  float* even = ring.slots[ring.offset];
  float* odd = even + 32;
  for (int j = 0; j < 16; ++j) even[j] = x[16 + j];
  even[16] = 0.0f;
  for (int j = 17; j < 32; ++j) even[j] = -x[48 - j];
  for (int j = 0; j < 16; ++j) odd[j] = -x[16 - j];
  for (int j = 16; j < 32; ++j) odd[j] = -x[j - 16];
  return even;
}

void SynthesizePortable(SynthesisRing& ring, const float (*samples)[kSubbands], uint32_t slots,
                        uint32_t limit, int16_t* out) {
  for (uint32_t slot = 0; slot < slots; ++slot) {
    float in[kSubbands];
    for (uint32_t sb = 0; sb < kSubbands; ++sb) in[sb] = sb < limit ? samples[slot][sb] : 0.0f;
    float x[kSubbands];
    Dct<kSubbands>(in, x);
    PushSlot(ring, x);
    for (int j = 0; j < 32; ++j) {
      float sum = 0.0f;
      for (uint32_t age = 0; age < 16; ++age) {
        const float* v = ring.slots[(ring.offset + age) & 15] + ((age & 1) ? 32 : 0);
        sum += v[j] * tables.window[age][j];
      }
      out[j] = ToPcm(sum);
    }
    out += 32;
  }
}

#if KB_MPEG_VECTOR

// PushSlot four values at a time.  The reversed runs are stored unaligned; the store at even + 29
// also writes odd[0], and the one at odd + 13 also writes odd[16], both with their own values.
void PushSlotVector(SynthesisRing& ring, const float* x) {
  ring.offset = (ring.offset - 1) & 15;
  float* even = ring.slots[ring.offset];
  float* odd = even + 32;
  for (int q = 0; q < 4; ++q) {
    Store4(even + 4 * q, Load4(x + 16 + 4 * q));
    Store4(even + 17 + 4 * q, -Reverse4(Load4(x + 28 - 4 * q)));
    Store4(odd + 1 + 4 * q, -Reverse4(Load4(x + 12 - 4 * q)));
    Store4(odd + 16 + 4 * q, -Load4(x + 4 * q));
  }
  even[16] = 0.0f;
}

// The window sum of the newest slot, four outputs at a time, into 32 samples at out.
void WindowVector(const SynthesisRing& ring, int16_t* out) {
  Float4 acc[8] = {};
#pragma GCC unroll 16
  for (uint32_t age = 0; age < 16; ++age) {
    const float* v = ring.slots[(ring.offset + age) & 15] + ((age & 1) ? 32 : 0);
    const float* d = tables.window[age];
    for (int q = 0; q < 8; ++q) acc[q] += Load4(v + 4 * q) * Load4(d + 4 * q);
  }
  const __m128 low = _mm_set1_ps(-32768.0f);
  const __m128 high = _mm_set1_ps(32767.0f);
  for (int q = 0; q < 8; q += 2) {
    const __m128i a = _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(acc[q], low), high));
    const __m128i b = _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(acc[q + 1], low), high));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * q), _mm_packs_epi32(a, b));
  }
}

void SynthesizeVector(SynthesisRing& ring, const float (*samples)[kSubbands], uint32_t slots,
                      uint32_t limit, int16_t* out) {
  uint32_t slot = 0;
  for (; slot + 4 <= slots; slot += 4) {
    Float4 in[kSubbands];
    for (int q = 0; q < kSubbands / 4; ++q) {
      for (int s = 0; s < 4; ++s) in[4 * q + s] = Load4(samples[slot + s] + 4 * q);
      Transpose4(in[4 * q], in[4 * q + 1], in[4 * q + 2], in[4 * q + 3]);
    }
    for (uint32_t sb = limit; sb < kSubbands; ++sb) in[sb] = Float4{};
    Float4 x[kSubbands];
    Dct<kSubbands>(in, x);
    alignas(16) float bySlot[4][kSubbands];
    for (int q = 0; q < kSubbands / 4; ++q) {
      Transpose4(x[4 * q], x[4 * q + 1], x[4 * q + 2], x[4 * q + 3]);
      for (int s = 0; s < 4; ++s) Store4(bySlot[s] + 4 * q, x[4 * q + s]);
    }
    for (int s = 0; s < 4; ++s) {
      PushSlotVector(ring, bySlot[s]);
      WindowVector(ring, out);
      out += 32;
    }
  }
  for (; slot < slots; ++slot) {
    float in[kSubbands];
    for (uint32_t sb = 0; sb < kSubbands; ++sb) in[sb] = sb < limit ? samples[slot][sb] : 0.0f;
    alignas(16) float x[kSubbands];
    Dct<kSubbands>(in, x);
    PushSlotVector(ring, x);
    WindowVector(ring, out);
    out += 32;
  }
}

#endif

}  // namespace

void BuildSynthesisTables() {
  for (int a = 0; a < 16; ++a) {
    for (int j = 0; j < 32; ++j) {
      tables.window[a][j] = static_cast<float>(kSynthesisWindow[32 * a + j]) / 65536.0f;
    }
  }
  for (int log = 1; log <= 5; ++log) {
    const int n = 1 << log;
    for (int k = 0; k < n / 2; ++k) {
      tables.dctScale[log][k] = static_cast<float>(
          1.0 / (2.0 * std::cos((2 * k + 1) * std::numbers::pi / (2.0 * n))));
    }
  }
}

void ClearSynthesis(SynthesisRing& ring) {
  std::memset(&ring, 0, sizeof(ring));
}

void Synthesize(SynthesisRing& ring, const float (*samples)[kSubbands], uint32_t slots,
                uint32_t subbandLimit, int16_t* out, ArithmeticPath path) {
  const uint32_t limit = std::min(subbandLimit, uint32_t{kSubbands});
#if KB_MPEG_VECTOR
  if (path == ArithmeticPath::kVector) {
    SynthesizeVector(ring, samples, slots, limit, out);
    return;
  }
#endif
  (void)path;
  SynthesizePortable(ring, samples, slots, limit, out);
}

void InterleavePcm(const int16_t* left, const int16_t* right, size_t count, int16_t* out) {
  size_t i = 0;
#if KB_MPEG_VECTOR
  for (; i + 8 <= count; i += 8) {
    const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(left + i));
    const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(right + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), _mm_unpacklo_epi16(l, r));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i + 8), _mm_unpackhi_epi16(l, r));
  }
#endif
  for (; i < count; ++i) {
    out[2 * i] = left[i];
    out[2 * i + 1] = right[i];
  }
}

}  // namespace kb::mpeg
