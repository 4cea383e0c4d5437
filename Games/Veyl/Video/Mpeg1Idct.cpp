#include "Games/Veyl/Video/Mpeg1Idct.h"

#include <immintrin.h>

#include "Games/Veyl/Video/Mpeg1Simd.h"

namespace Vorn::Video::Idct {

using namespace Vorn::Video::Simd;
namespace {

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

void Scalar(const int32_t* block, uint8_t* dest, int stride, bool intra) {
  int32_t s[64];
  for (int i = 0; i < 64; ++i) s[i] = block[i];
  for (int col = 0; col < 8; ++col) Idct1<false>(s + col, 8);
  for (int row = 0; row < 8; ++row) Idct1<true>(s + row * 8, 1);
  const int32_t* p = s;
  for (int row = 0; row < 8; ++row, dest += stride, p += 8) {
    for (int col = 0; col < 8; ++col) dest[col] = intra ? Clamp(p[col]) : Clamp(dest[col] + p[col]);
  }
}

void Sse2(const int32_t* block, uint8_t* dest, int stride, bool intra) {
  __m128i l[8], h[8];
  for (int i = 0; i < 8; ++i) {
    l[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + i * 8));
    h[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + i * 8 + 4));
  }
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
