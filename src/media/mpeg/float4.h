// The decoder's two arithmetic paths.  The portable path is plain C++ on single floats and is
// always built.  The vector path runs the same arithmetic four lanes at a time with the compiler's
// vector type and SSE2 (part of every x86-64 processor); it is built where the target has SSE2,
// unless KB_MPEG_PORTABLE is defined, and the decoder then uses it.  Both paths do the same
// operations in the same order on each value, so they give the same samples, bit for bit (the
// tests hold them to that).
#pragma once

#include <cstring>

#if defined(__SSE2__) && !defined(KB_MPEG_PORTABLE)
#define KB_MPEG_VECTOR 1
#include <emmintrin.h>
#else
#define KB_MPEG_VECTOR 0
#endif

namespace kb::mpeg {

// Which arithmetic a filterbank runs: the decoder uses kDefault; the tests run both.
enum class ArithmeticPath { kPortable, kVector };
constexpr bool kHaveVectorPath = KB_MPEG_VECTOR != 0;
constexpr ArithmeticPath kDefaultPath =
    kHaveVectorPath ? ArithmeticPath::kVector : ArithmeticPath::kPortable;

#if KB_MPEG_VECTOR

using Float4 = float __attribute__((vector_size(16)));

inline Float4 Load4(const float* p) {
  Float4 v;
  std::memcpy(&v, p, sizeof(v));
  return v;
}

inline Float4 Reverse4(Float4 v) { return Float4{v[3], v[2], v[1], v[0]}; }

inline void Store4(float* p, Float4 v) { std::memcpy(p, &v, sizeof(v)); }

// Rows a, b, c, d become columns.
inline void Transpose4(Float4& a, Float4& b, Float4& c, Float4& d) {
  __m128 r0 = a;
  __m128 r1 = b;
  __m128 r2 = c;
  __m128 r3 = d;
  _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
  a = r0;
  b = r1;
  c = r2;
  d = r3;
}

#endif

}  // namespace kb::mpeg
