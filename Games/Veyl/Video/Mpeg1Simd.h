#pragma once
// Lane helpers shared by the decoders' SSE2 and AVX2 code (each file that includes this gets its own
// copy, built for its own instruction set).
#include <immintrin.h>
#include <stdint.h>

namespace Vorn::Video::Simd {
namespace {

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
