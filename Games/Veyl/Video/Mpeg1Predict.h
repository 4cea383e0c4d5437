#pragma once
// Motion-compensated prediction of one block: copied or averaged from a reference picture, at whole
// or half sample steps, in plain C++ and in SSE2 lanes (the same rounding, bit for bit).
#include <cstdint>

namespace Vorn::Video::Predict {

// `size` is 16 or 8; hx, hy the half-sample steps (0 or 1); `average` rounds the result into what
// `d` holds. `s` and `d` share the stride; the source must hold size + hx columns and size + hy rows.
void Scalar(const uint8_t* s, uint8_t* d, int stride, int size, int hx, int hy, bool average);
void Sse2(const uint8_t* s, uint8_t* d, int stride, int size, int hx, int hy, bool average);
// Two 8 x 8 blocks with the same step, from s0 into d0 and from s1 into d1, as two calls of Sse2.
void Sse2Pair(const uint8_t* s0, const uint8_t* s1, uint8_t* d0, uint8_t* d1, int stride, int hx, int hy,
              bool average);
// Both references of a macroblock at once, averaged as a prediction from `f` then an averaging one
// from `b` would give: the 16 x 16 luma block, and the two chroma blocks as in Sse2Pair. `fcase` and
// `bcase` are each reference's steps, hx * 2 + hy.
void Sse2Both(const uint8_t* f, const uint8_t* b, uint8_t* d, int stride, int fcase, int bcase);
void Sse2BothPair(const uint8_t* f0, const uint8_t* f1, const uint8_t* b0, const uint8_t* b1, uint8_t* d0,
                  uint8_t* d1, int stride, int fcase, int bcase);

}  // namespace Vorn::Video::Predict
