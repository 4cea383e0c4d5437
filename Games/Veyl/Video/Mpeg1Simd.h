#pragma once
// Lane helpers shared by the decoders' SSE2 and AVX2 code (each file that includes this gets its own
// copy, built for its own instruction set).
#include <immintrin.h>
#include <stdint.h>

namespace Vorn::Video::Simd {
namespace {

// The same pass on vectors of lanes; O supplies the lane operations. The values are named one by one
// and each is last used early, so that they stay in registers.
template <class O, bool Round, class V>
inline void Pass(V& s0, V& s1, V& s2, V& s3, V& s4, V& s5, V& s6, V& s7) {
  V d17 = O::Sub(s1, s7), d53 = O::Sub(s5, s3);
  V r = O::Add(O::Add(s1, s3), O::Add(s5, s7));
  V q0 = O::Sub(O::Add(s1, s7), O::Add(s3, s5));
  V v = O::Sub(O::R(O::Sub(O::template Mul<473>(d17), O::template Mul<196>(d53))), r);
  V k0 = O::R(O::Add(O::template Mul<196>(d17), O::template Mul<473>(d53)));
  V q = O::Sub(v, O::R(O::template Mul<362>(q0)));
  V k = O::Add(q, k0);
  V t = O::Add(s2, s6);
  V u = O::Add(O::Add(s0, s2), O::Add(s4, s6));
  V w = O::Sub(O::R(O::template Mul<362>(O::Sub(s2, s6))), t);
  V d04 = O::Sub(s0, s4), a04 = O::Add(s0, s4);
  V A = O::Add(d04, w), dw = O::Sub(d04, w), at = O::Sub(a04, t);
  s0 = O::Add(u, r);
  s7 = O::Sub(u, r);
  s1 = O::Add(A, v);
  s6 = O::Sub(A, v);
  s2 = O::Sub(dw, q);
  s5 = O::Add(dw, q);
  s3 = O::Add(at, k);
  s4 = O::Sub(at, k);
  if (Round) {
    s0 = O::R(s0); s1 = O::R(s1); s2 = O::R(s2); s3 = O::R(s3);
    s4 = O::R(s4); s5 = O::R(s5); s6 = O::R(s6); s7 = O::R(s7);
  }
}

template <class O, bool Round, class V>
inline void Pass(V* s) {
  Pass<O, Round>(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7]);
}

// Eight results as 16-bit lanes (saturated, which clamps the same) onto or into eight samples.
inline void Store8(__m128i values16, uint8_t* d, bool intra) {
  if (!intra) {
    __m128i pixels = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(d)), _mm_setzero_si128());
    values16 = _mm_adds_epi16(values16, pixels);
  }
  _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(values16, values16));
}

inline int R(int x) { return (x + 128) >> 8; }

// One 1-D pass over 8 values spaced by `step`.
template <bool Round>
inline void Idct1(int32_t* s, int step) {
  int s0 = s[0], s1 = s[step], s2 = s[2 * step], s3 = s[3 * step];
  int s4 = s[4 * step], s5 = s[5 * step], s6 = s[6 * step], s7 = s[7 * step];
  int r = s1 + s3 + s5 + s7, t = s2 + s6, u = s0 + s2 + s4 + s6;
  int v = R((s1 - s7) * 473 - (s5 - s3) * 196) - r;
  int w = R((s2 - s6) * 362) - t;
  int A = s0 - s4 + w;
  int q = v - R((s1 + s7 - s3 - s5) * 362);
  int k = q + R((s1 - s7) * 196 + (s5 - s3) * 473);
  int o0 = u + r, o7 = u - r, o1 = A + v, o6 = A - v;
  int o2 = s0 - s4 - w - q, o5 = s0 - s4 - w + q, o3 = s0 + s4 - t + k, o4 = s0 + s4 - t - k;
  if (Round) {
    o0 = R(o0); o1 = R(o1); o2 = R(o2); o3 = R(o3); o4 = R(o4); o5 = R(o5); o6 = R(o6); o7 = R(o7);
  }
  s[0] = o0; s[step] = o1; s[2 * step] = o2; s[3 * step] = o3;
  s[4 * step] = o4; s[5 * step] = o5; s[6 * step] = o6; s[7 * step] = o7;
}

// Blocks with coefficients in the first row only, or in the first column only, take one 1-D pass: a
// column or row of zeros transforms to zeros and a lone first value to itself, so the full
// transform gives the same samples.
inline void FirstRowOnly(const int32_t* block, uint8_t* dest, int stride, bool intra) {
  int32_t row[8];
  for (int i = 0; i < 8; ++i) row[i] = block[i];
  Idct1<true>(row, 1);
  __m128i values = _mm_packs_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row)),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4)));
  for (int i = 0; i < 8; ++i, dest += stride) Store8(values, dest, intra);
}

inline void FirstColumnOnly(const int32_t* block, uint8_t* dest, int stride, bool intra) {
  int32_t column[8];
  for (int i = 0; i < 8; ++i) column[i] = block[i * 8];
  Idct1<false>(column, 1);
  for (int i = 0; i < 8; ++i, dest += stride) {
    int v = R(column[i]);
    v = v < -32768 ? -32768 : v > 32767 ? 32767 : v;
    Store8(_mm_set1_epi16(int16_t(v)), dest, intra);
  }
}

inline void Clear(int32_t* block) {
  for (int i = 0; i < 64; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(block + i), _mm_setzero_si128());
}

inline bool Sparse(const int32_t* block, uint8_t* dest, int stride, bool intra) {
  bool below = true, beside = true;
  for (int i = 8; i < 64 && below; ++i) below = block[i] == 0;
  if (below) {
    FirstRowOnly(block, dest, stride, intra);
    return true;
  }
  for (int i = 1; i < 64 && beside; ++i) beside = (i & 7) == 0 || block[i] == 0;
  if (beside) {
    FirstColumnOnly(block, dest, stride, intra);
    return true;
  }
  return false;
}

// The 64 matrixed values from the 32 sums c(m), m < 32: c(32) = 0, c(64 - m) = -c(m), c(64 + m) = -c(m).
inline void Spread(const float* c, float* v) {
  for (int i = 0; i < 16; ++i) v[i] = c[16 + i];
  v[16] = 0;
  for (int i = 17; i <= 32; ++i) v[i] = -c[48 - i];
  for (int i = 33; i <= 47; ++i) v[i] = -c[48 - i];
  v[48] = -c[0];
  for (int i = 49; i < 64; ++i) v[i] = -c[i - 48];
}

}  // namespace
}  // namespace Vorn::Video::Simd
