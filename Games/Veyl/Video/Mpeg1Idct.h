#pragma once
// The video decoder's inverse DCT of one 8 x 8 block, written into or added onto 8-bit samples: the
// same integer arithmetic in plain C++, in SSE2 lanes and in AVX2 lanes, chosen once by the CPU.
#include <cstdint>

namespace Vorn::Video::Idct {

// `block` holds prescaled coefficients in row order; the result replaces (intra) or is added to the
// 8 x 8 samples at `dest`, clamped to 0..255. The block is left all zeros for the next one.
using Function = void (*)(int32_t* block, uint8_t* dest, int stride, bool intra);

void Scalar(int32_t* block, uint8_t* dest, int stride, bool intra);
void Sse2(int32_t* block, uint8_t* dest, int stride, bool intra);
void Avx2(int32_t* block, uint8_t* dest, int stride, bool intra);
bool HaveAvx2();
// The fastest of the three this CPU runs.
Function Best();

}  // namespace Vorn::Video::Idct
