#include "Games/Veyl/Video/Mpeg1Synth.h"

#include <emmintrin.h>

#include <cmath>

#include "Games/Veyl/Video/Mpeg1Simd.h"

namespace Vorn::Video::Synth {

using Simd::Spread;

namespace {

const int32_t kWindow65536[512] = {
#include "Games/Veyl/Video/Mpeg1Window.inc"
};

Tables MakeTables() {
  Tables t;
  for (int m = 0; m < 32; ++m)
    for (int k = 0; k < 32; ++k)
      t.by_input[k * 32 + m] = t.matrix[m * 32 + k] = float(std::cos(m * (2 * k + 1) * M_PI / 64.0));
  for (int i = 0; i < 512; ++i) t.window[i] = float(kWindow65536[i]) / 2.0f;
  return t;
}

}  // namespace

const Tables& GetTables() {
  static const Tables tables = MakeTables();
  return tables;
}

void Scalar(const int32_t* values, float* v_buffer, int v_pos, float* u) {
  const Tables& t = GetTables();
  float c[32];
  float s[32];
  for (int k = 0; k < 32; ++k) s[k] = float(values[k]);
  for (int m = 0; m < 32; ++m) {
    const float* row = t.matrix + m * 32;
    float sum = 0;
    for (int k = 0; k < 32; ++k) sum += row[k] * s[k];
    c[m] = sum;
  }
  Spread(c, v_buffer + v_pos);
  for (int j = 0; j < 32; ++j) {
    float sum = 0;
    for (int i = 0; i < 16; ++i) {
      // U[i*32 + j] from V at slot age i with the standard's interleave of halves.
      int vi = (v_pos + (i >> 1) * 128 + (i & 1) * 96 + j) & 1023;
      sum += v_buffer[vi] * t.window[i * 32 + j];
    }
    u[j] = sum;
  }
}

// The lanes run over m (matrixing) and j (windowing), each lane summing in the same order as the
// C++ loop, with the multiply and the add rounded apart as there. A zero input adds only zeros to
// sums that are never -0, so it is passed over.
void Sse2(const int32_t* values, float* v_buffer, int v_pos, float* u) {
  const Tables& t = GetTables();
  __m128 acc[8];
  for (__m128& a : acc) a = _mm_setzero_ps();
  for (int k = 0; k < 32; ++k) {
    if (values[k] == 0) continue;
    const __m128 s = _mm_set1_ps(float(values[k]));
    const float* column = t.by_input + k * 32;
    for (int q = 0; q < 8; ++q) acc[q] = _mm_add_ps(acc[q], _mm_mul_ps(_mm_loadu_ps(column + q * 4), s));
  }
  alignas(16) float c[32];
  for (int q = 0; q < 8; ++q) _mm_store_ps(c + q * 4, acc[q]);
  Spread(c, v_buffer + v_pos);
  // All the lanes' sums at once, each still in the order of i.
  __m128 sum[8];
  for (__m128& x : sum) x = _mm_setzero_ps();
  for (int i = 0; i < 16; ++i) {
    const float* from = v_buffer + ((v_pos + (i >> 1) * 128 + (i & 1) * 96) & 1023);
    const float* window = t.window + i * 32;
    for (int q = 0; q < 8; ++q)
      sum[q] = _mm_add_ps(sum[q], _mm_mul_ps(_mm_loadu_ps(from + q * 4), _mm_loadu_ps(window + q * 4)));
  }
  for (int q = 0; q < 8; ++q) _mm_storeu_ps(u + q * 4, sum[q]);
}

Function Best() { return __builtin_cpu_supports("avx2") ? &Avx2 : &Sse2; }

void PairOneByOne(const int32_t* const values[2], float* const v[2], int v_pos, float* const u[2]) {
  Function one = Best();
  one(values[0], v[0], v_pos, u[0]);
  one(values[1], v[1], v_pos, u[1]);
}

PairFunction BestPair() { return __builtin_cpu_supports("avx2") ? &PairAvx2 : &PairOneByOne; }

}  // namespace Vorn::Video::Synth
