// Built with AVX2 on (this file only, chosen at run time): nothing here may come from a shared header
// whose inline functions another file also builds.
#include "Games/Veyl/Video/Mpeg1Idct.h"
#include "Games/Veyl/Video/Mpeg1Simd.h"

namespace Vorn::Video::Idct {

using namespace Vorn::Video::Simd;

namespace {

struct Avx2Ops {
  using V = __m256i;
  static V Add(V a, V b) { return _mm256_add_epi32(a, b); }
  static V Sub(V a, V b) { return _mm256_sub_epi32(a, b); }
  static V R(V a) { return _mm256_srai_epi32(_mm256_add_epi32(a, _mm256_set1_epi32(128)), 8); }
  template <int C>
  static V Mul(V a) { return _mm256_mullo_epi32(a, _mm256_set1_epi32(C)); }
};

inline void Transpose8x8(__m256i* r) {
  __m256i t[8], u[8];
  for (int i = 0; i < 8; i += 2) {
    t[i] = _mm256_unpacklo_epi32(r[i], r[i + 1]);
    t[i + 1] = _mm256_unpackhi_epi32(r[i], r[i + 1]);
  }
  for (int i = 0; i < 8; i += 4) {
    u[i] = _mm256_unpacklo_epi64(t[i], t[i + 2]);
    u[i + 1] = _mm256_unpackhi_epi64(t[i], t[i + 2]);
    u[i + 2] = _mm256_unpacklo_epi64(t[i + 1], t[i + 3]);
    u[i + 3] = _mm256_unpackhi_epi64(t[i + 1], t[i + 3]);
  }
  for (int i = 0; i < 4; ++i) {
    r[i] = _mm256_permute2x128_si256(u[i], u[i + 4], 0x20);
    r[i + 4] = _mm256_permute2x128_si256(u[i], u[i + 4], 0x31);
  }
}

}  // namespace

void Avx2(int32_t* block, uint8_t* dest, int stride, bool intra) {
  __m256i r[8];
  for (int i = 0; i < 8; ++i) r[i] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + i * 8));
  __m256i below = _mm256_or_si256(_mm256_or_si256(_mm256_or_si256(r[1], r[2]), _mm256_or_si256(r[3], r[4])),
                                  _mm256_or_si256(_mm256_or_si256(r[5], r[6]), r[7]));
  const __m256i right = _mm256_setr_epi32(0, -1, -1, -1, -1, -1, -1, -1);
  __m256i beside = _mm256_and_si256(_mm256_or_si256(below, r[0]), right);
  const bool row_only = _mm256_testz_si256(below, below), column_only = _mm256_testz_si256(beside, beside);
  if (row_only || column_only) {
    if (row_only) FirstRowOnly(block, dest, stride, intra);
    else FirstColumnOnly(block, dest, stride, intra);
    for (int i = 0; i < 8; ++i) _mm256_storeu_si256(reinterpret_cast<__m256i*>(block + i * 8), _mm256_setzero_si256());
    return;
  }
  for (int i = 0; i < 8; ++i) _mm256_storeu_si256(reinterpret_cast<__m256i*>(block + i * 8), _mm256_setzero_si256());
  Pass<Avx2Ops, false>(r);
  Transpose8x8(r);
  Pass<Avx2Ops, true>(r);
  Transpose8x8(r);
  for (int i = 0; i < 8; ++i, dest += stride) {
    __m128i values = _mm_packs_epi32(_mm256_castsi256_si128(r[i]), _mm256_extracti128_si256(r[i], 1));
    Store8(values, dest, intra);
  }
}

}  // namespace Vorn::Video::Idct
