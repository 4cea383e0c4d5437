#pragma once
// The video decoder's inverse DCT of one 8 x 8 block, written into or added onto 8-bit samples: the
// same integer arithmetic in plain C++, in SSE2 lanes and in AVX2 lanes, chosen once by the CPU.
#include <cstdint>

namespace Vorn::Video::Idct {

// `block` holds prescaled coefficients in row order (Mpeg1IdctLanes.h gives the scale); the result
// replaces (intra) or is added to the 8 x 8 samples at `dest`, clamped to 0..255. The block is left
// all zeros for the next one.
using Function = void (*)(int32_t* block, uint8_t* dest, int stride, bool intra);
// The same transform with its 64 results as they are, before they meet any samples.
using ResidualFunction = void (*)(int32_t* block, int16_t* out);

void Scalar(int32_t* block, uint8_t* dest, int stride, bool intra);
void Sse2(int32_t* block, uint8_t* dest, int stride, bool intra);
void Avx2(int32_t* block, uint8_t* dest, int stride, bool intra);
void ScalarResidual(int32_t* block, int16_t* out);
void Sse2Residual(int32_t* block, int16_t* out);
void Avx2Residual(int32_t* block, int16_t* out);
bool HaveAvx2();
// The fastest of the three this CPU runs, and its residual form.
Function Best();
ResidualFunction BestResidual();

// round(a(u) a(v) 2^16) for the coefficient at row v, column u (index 8 v + u), and the rounding
// that brings coefficient times factor to the transform's input scale.
int32_t PrescaleFactor(int index);
// The rounding is the same for both signs, so a level and its negation prescale to opposites.
inline int32_t Prescaled(int32_t coefficient, int32_t factor) {
  int32_t negative = coefficient >> 31;
  int32_t magnitude = (((coefficient ^ negative) - negative) * factor + 512) >> 10;
  return (magnitude ^ negative) - negative;
}
// The output of a block whose only coefficient is the first (value already prescaled).
inline int32_t FlatValue(int32_t prescaled) {
  int32_t odd = (prescaled >> 9) & 1;
  return (prescaled + 255 + odd) >> 9;
}

}  // namespace Vorn::Video::Idct
