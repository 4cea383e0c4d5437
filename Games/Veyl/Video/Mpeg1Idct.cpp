#include "Games/Veyl/Video/Mpeg1Idct.h"

#include <immintrin.h>

#include "Games/Veyl/Video/Mpeg1Simd.h"

namespace Vorn::Video::Idct {

using namespace Vorn::Video::Simd;
namespace {

inline uint8_t Clamp(int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

struct Sse2Ops {
  using V = __m128i;
  static V Add(V a, V b) { return _mm_add_epi32(a, b); }
  static V Sub(V a, V b) { return _mm_sub_epi32(a, b); }
  static V R(V a) { return _mm_srai_epi32(_mm_add_epi32(a, _mm_set1_epi32(128)), 8); }
  // The low 32 bits of each product, as a 32-bit multiply gives them.
  template <int C>
  static V Mul(V a) {
    const V c = _mm_set1_epi32(C);
    V even = _mm_mul_epu32(a, c);
    V odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), c);
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, 0x08), _mm_shuffle_epi32(odd, 0x08));
  }
};

inline void Transpose4(__m128i& a, __m128i& b, __m128i& c, __m128i& d) {
  __m128i t0 = _mm_unpacklo_epi32(a, b), t1 = _mm_unpacklo_epi32(c, d);
  __m128i t2 = _mm_unpackhi_epi32(a, b), t3 = _mm_unpackhi_epi32(c, d);
  a = _mm_unpacklo_epi64(t0, t1);
  b = _mm_unpackhi_epi64(t0, t1);
  c = _mm_unpacklo_epi64(t2, t3);
  d = _mm_unpackhi_epi64(t2, t3);
}

// l[i] holds columns 0..3 of row i, h[i] columns 4..7.
inline void Transpose8(__m128i* l, __m128i* h) {
  Transpose4(l[0], l[1], l[2], l[3]);
  Transpose4(h[0], h[1], h[2], h[3]);
  Transpose4(l[4], l[5], l[6], l[7]);
  Transpose4(h[4], h[5], h[6], h[7]);
  for (int i = 0; i < 4; ++i) {
    __m128i x = h[i];
    h[i] = l[i + 4];
    l[i + 4] = x;
  }
}

}  // namespace

void Scalar(int32_t* block, uint8_t* dest, int stride, bool intra) {
  int32_t s[64];
  for (int i = 0; i < 64; ++i) s[i] = block[i], block[i] = 0;
  for (int col = 0; col < 8; ++col) Idct1<false>(s + col, 8);
  for (int row = 0; row < 8; ++row) Idct1<true>(s + row * 8, 1);
  const int32_t* p = s;
  for (int row = 0; row < 8; ++row, dest += stride, p += 8) {
    for (int col = 0; col < 8; ++col) dest[col] = intra ? Clamp(p[col]) : Clamp(dest[col] + p[col]);
  }
}

void Sse2(int32_t* block, uint8_t* dest, int stride, bool intra) {
  __m128i l[8], h[8];
  for (int i = 0; i < 8; ++i) {
    l[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + i * 8));
    h[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + i * 8 + 4));
  }
  if (Sparse(block, dest, stride, intra)) return Clear(block);
  Clear(block);
  Pass<Sse2Ops, false>(l);
  Pass<Sse2Ops, false>(h);
  Transpose8(l, h);
  Pass<Sse2Ops, true>(l);
  Pass<Sse2Ops, true>(h);
  Transpose8(l, h);
  for (int i = 0; i < 8; ++i, dest += stride) Store8(_mm_packs_epi32(l[i], h[i]), dest, intra);
}

bool HaveAvx2() {
  static const bool have = __builtin_cpu_supports("avx2");
  return have;
}

Function Best() { return HaveAvx2() ? &Avx2 : &Sse2; }

}  // namespace Vorn::Video::Idct
