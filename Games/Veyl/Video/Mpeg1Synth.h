#pragma once
// The layer II synthesis filter over one frame of one channel: for each of the 36 steps, 32 subband
// values are matrixed (a fast 32-point cosine transform) into the 64 newest values of the V buffer,
// which is then windowed into 32 output samples. Plain C++, SSE2 lanes and AVX2 lanes give the same
// floats bit for bit.
#include <cstdint>

namespace Vorn::Video::Synth {

constexpr int Steps = 36;
// Each subband's row of steps is padded to a whole number of eight lanes; the padding must hold 0.
constexpr int RowSteps = 40;

// `values[k][s]`: subband k at step s, requantised with 27 fractional bits. `v` is the channel's
// 1024-value V buffer; `v_pos` (a multiple of 64) where the last frame's newest values went, each
// step moving it back by 64. Writes the frame's 1152 samples to `out`, full scale 1.
using Function = void (*)(const int32_t (*values)[RowSteps], float* v, int v_pos, float* out);

void Scalar(const int32_t (*values)[RowSteps], float* v, int v_pos, float* out);
void Sse2(const int32_t (*values)[RowSteps], float* v, int v_pos, float* out);
void Avx2(const int32_t (*values)[RowSteps], float* v, int v_pos, float* out);
Function Best();

// The transform's factors 1 / (2 cos((2k + 1) pi / 2N)) for N = 32, 16, 8, 4, 2 one after another,
// and the window (Table 3-B.3) at [i * 32 + j] with the output scale folded in: times 2^-27 (the
// values' fraction bits) and turned in sign. Both scalings are powers of two, so they round nothing.
struct Tables {
  float factors[32];
  float window[512];
};
const Tables& GetTables();

}  // namespace Vorn::Video::Synth
