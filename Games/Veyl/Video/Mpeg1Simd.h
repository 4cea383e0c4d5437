#pragma once
// Lane helpers shared by the decoders' SSE2 and AVX2 code (each file that includes this gets its own
// copy, built for its own instruction set).
#include <immintrin.h>
#include <stdint.h>

namespace Vorn::Video::Simd {
namespace {

// The same pass on vectors of lanes; O supplies the lane operations.
template <class O, bool Round>
inline void Pass(typename O::V* s) {
  using V = typename O::V;
  V s0 = s[0], s1 = s[1], s2 = s[2], s3 = s[3], s4 = s[4], s5 = s[5], s6 = s[6], s7 = s[7];
  V r = O::Add(O::Add(s1, s3), O::Add(s5, s7));
  V t = O::Add(s2, s6);
  V u = O::Add(O::Add(s0, s2), O::Add(s4, s6));
  V d17 = O::Sub(s1, s7), d53 = O::Sub(s5, s3);
  V v = O::Sub(O::R(O::Sub(O::template Mul<473>(d17), O::template Mul<196>(d53))), r);
  V w = O::Sub(O::R(O::template Mul<362>(O::Sub(s2, s6))), t);
  V d04 = O::Sub(s0, s4), a04 = O::Add(s0, s4);
  V A = O::Add(d04, w);
  V q = O::Sub(v, O::R(O::template Mul<362>(O::Sub(O::Add(s1, s7), O::Add(s3, s5)))));
  V k = O::Add(q, O::R(O::Add(O::template Mul<196>(d17), O::template Mul<473>(d53))));
  V dw = O::Sub(d04, w), at = O::Sub(a04, t);
  V o[8] = {O::Add(u, r), O::Add(A, v), O::Sub(dw, q), O::Add(at, k),
            O::Sub(at, k), O::Add(dw, q), O::Sub(A, v), O::Sub(u, r)};
  for (int i = 0; i < 8; ++i) s[i] = Round ? O::R(o[i]) : o[i];
}

// Eight results as 16-bit lanes (saturated, which clamps the same) onto or into eight samples.
inline void Store8(__m128i values16, uint8_t* d, bool intra) {
  if (!intra) {
    __m128i pixels = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(d)), _mm_setzero_si128());
    values16 = _mm_adds_epi16(values16, pixels);
  }
  _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(values16, values16));
}

}  // namespace
}  // namespace Vorn::Video::Simd
