// Built with AVX2 on (this file only, chosen at run time): it includes no header whose inline
// functions another file also builds.
#include <immintrin.h>

#include "Games/Veyl/Video/Mpeg1Simd.h"
#include "Games/Veyl/Video/Mpeg1Synth.h"

namespace Vorn::Video::Synth {

void Avx2(const int32_t* values, float* v_buffer, int v_pos, float* u) {
  const Tables& t = GetTables();
  __m256 acc[4];
  for (__m256& a : acc) a = _mm256_setzero_ps();
  for (int k = 0; k < 32; ++k) {
    if (values[k] == 0) continue;
    const __m256 s = _mm256_set1_ps(float(values[k]));
    const float* column = t.by_input + k * 32;
    for (int q = 0; q < 4; ++q) acc[q] = _mm256_add_ps(acc[q], _mm256_mul_ps(_mm256_loadu_ps(column + q * 8), s));
  }
  alignas(32) float c[32];
  for (int q = 0; q < 4; ++q) _mm256_store_ps(c + q * 8, acc[q]);
  Simd::Spread(c, v_buffer + v_pos);
  // All the lanes' sums at once, each still in the order of i.
  __m256 sum[4];
  for (__m256& x : sum) x = _mm256_setzero_ps();
  for (int i = 0; i < 16; ++i) {
    const float* from = v_buffer + ((v_pos + (i >> 1) * 128 + (i & 1) * 96) & 1023);
    const float* window = t.window + i * 32;
    for (int q = 0; q < 4; ++q)
      sum[q] = _mm256_add_ps(sum[q], _mm256_mul_ps(_mm256_loadu_ps(from + q * 8), _mm256_loadu_ps(window + q * 8)));
  }
  for (int q = 0; q < 4; ++q) _mm256_storeu_ps(u + q * 8, sum[q]);
}

// Both channels' sums side by side: twice the independent chains. A subband silent in one channel
// but not the other adds a product of zero there, which leaves a sum that is never -0 unchanged.
void PairAvx2(const int32_t* const values[2], float* const v[2], int v_pos, float* const u[2]) {
  const Tables& t = GetTables();
  __m256 acc[2][4];
  for (auto& channel : acc)
    for (__m256& a : channel) a = _mm256_setzero_ps();
  for (int k = 0; k < 32; ++k) {
    if ((values[0][k] | values[1][k]) == 0) continue;
    const __m256 s0 = _mm256_set1_ps(float(values[0][k])), s1 = _mm256_set1_ps(float(values[1][k]));
    const float* column = t.by_input + k * 32;
    for (int q = 0; q < 4; ++q) {
      const __m256 c = _mm256_loadu_ps(column + q * 8);
      acc[0][q] = _mm256_add_ps(acc[0][q], _mm256_mul_ps(c, s0));
      acc[1][q] = _mm256_add_ps(acc[1][q], _mm256_mul_ps(c, s1));
    }
  }
  for (int ch = 0; ch < 2; ++ch) {
    alignas(32) float c[32];
    for (int q = 0; q < 4; ++q) _mm256_store_ps(c + q * 8, acc[ch][q]);
    Simd::Spread(c, v[ch] + v_pos);
  }
  __m256 sum[2][4];
  for (auto& channel : sum)
    for (__m256& x : channel) x = _mm256_setzero_ps();
  for (int i = 0; i < 16; ++i) {
    const int at = (v_pos + (i >> 1) * 128 + (i & 1) * 96) & 1023;
    const float* window = t.window + i * 32;
    for (int q = 0; q < 4; ++q) {
      const __m256 w = _mm256_loadu_ps(window + q * 8);
      sum[0][q] = _mm256_add_ps(sum[0][q], _mm256_mul_ps(_mm256_loadu_ps(v[0] + at + q * 8), w));
      sum[1][q] = _mm256_add_ps(sum[1][q], _mm256_mul_ps(_mm256_loadu_ps(v[1] + at + q * 8), w));
    }
  }
  for (int ch = 0; ch < 2; ++ch)
    for (int q = 0; q < 4; ++q) _mm256_storeu_ps(u[ch] + q * 8, sum[ch][q]);
}

}  // namespace Vorn::Video::Synth
