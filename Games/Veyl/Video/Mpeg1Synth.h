#pragma once
// One step of the layer II synthesis filter for one channel: 32 subband values are matrixed into the
// 64 newest values of the V buffer, which is then windowed into 32 output values. Plain C++, SSE2
// lanes and AVX2 lanes give the same floats bit for bit.
#include <cstdint>

namespace Vorn::Video::Synth {

// `v` is the channel's 1024-value V buffer and `v_pos` (a multiple of 64) where the new values go.
using Function = void (*)(const int32_t* values, float* v, int v_pos, float* u);

void Scalar(const int32_t* values, float* v, int v_pos, float* u);
void Sse2(const int32_t* values, float* v, int v_pos, float* u);
void Avx2(const int32_t* values, float* v, int v_pos, float* u);
Function Best();

// The step for both channels of a stereo stream at once; the same floats as one channel at a time.
using PairFunction = void (*)(const int32_t* const values[2], float* const v[2], int v_pos, float* const u[2]);
void PairOneByOne(const int32_t* const values[2], float* const v[2], int v_pos, float* const u[2]);
void PairAvx2(const int32_t* const values[2], float* const v[2], int v_pos, float* const u[2]);
PairFunction BestPair();

// The matrixing cosines cos(m (2k + 1) pi / 64), by output [m * 32 + k] and by input [k * 32 + m],
// and the window (times 32768) at [i * 32 + j].
struct Tables {
  float matrix[32 * 32];
  float by_input[32 * 32];
  float window[512];
};
const Tables& GetTables();

}  // namespace Vorn::Video::Synth
