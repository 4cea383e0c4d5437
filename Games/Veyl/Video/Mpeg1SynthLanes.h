#pragma once
// The synthesis filter written once over a lane type: O gives W lanes of floats and their
// operations, each lane running the scalar code's operations in the scalar code's order, so that
// every instruction set gives the same floats. Each file that includes this builds its own copy for
// its own instruction set (nothing here has external linkage).
#include "Games/Veyl/Video/Mpeg1Synth.h"

namespace Vorn::Video::Synth {
namespace {

// X[m] = sum over k of x[k] cos(m (2k + 1) pi / 2N), by halving (B. G. Lee's split): the even
// outputs are the half-size transform of x[k] + x[N-1-k], the odd ones sums of neighbours of the
// half-size transform of (x[k] - x[N-1-k]) / (2 cos((2k + 1) pi / 2N)).
template <int N, class O, class V>
inline void Dct(const V* x, V* X, const float* factors) {
  if constexpr (N == 1) {
    X[0] = x[0];
  } else {
    constexpr int H = N / 2;
    V sum[H], difference[H];
#pragma GCC unroll 16
    for (int k = 0; k < H; ++k) {
      sum[k] = O::Add(x[k], x[N - 1 - k]);
      difference[k] = O::Scale(O::Sub(x[k], x[N - 1 - k]), factors[k]);
    }
    V even[H], odd[H];
    Dct<H, O>(sum, even, factors + H);
    Dct<H, O>(difference, odd, factors + H);
#pragma GCC unroll 16
    for (int m = 0; m < H; ++m) {
      X[2 * m] = even[m];
      X[2 * m + 1] = m + 1 < H ? O::Add(odd[m], odd[m + 1]) : odd[m];
    }
  }
}

// The 64 matrixed values from the 32 transform outputs c(m): V[i] = c(16 + i) for i < 16, V[16] = 0,
// V[i] = -c(48 - i) for 16 < i <= 48 and V[i] = -c(i - 48) above, the standard's cos((16 + i)(2k + 1)
// pi / 64) folded onto m < 32.
inline void SpreadScalar(const float* c, float* v) {
  for (int i = 0; i < 16; ++i) v[i] = c[16 + i];
  v[16] = 0;
  for (int i = 17; i <= 48; ++i) v[i] = -c[48 - i];
  for (int i = 49; i < 64; ++i) v[i] = -c[i - 48];
}

// U from the 16 newest slots of V, slot i's first half for even i and its second half for odd i,
// times the window, summed over i: the even and the odd slots in two sums (each in the order of i)
// added at the end, so that the lanes have twice the independent chains.
template <class O>
inline void Window(const float* v, int v_pos, const float* window, float* out) {
  using V = typename O::V;
  constexpr int W = O::Lanes, Q = 32 / W;
  V even[Q], odd[Q];
  const float* first = v + v_pos;
  const float* second = v + ((v_pos + 96) & 1023);
#pragma GCC unroll 32
  for (int q = 0; q < Q; ++q) {
    even[q] = O::Mul(O::Load(first + q * W), O::Load(window + q * W));
    odd[q] = O::Mul(O::Load(second + q * W), O::Load(window + 32 + q * W));
  }
  for (int i = 2; i < 16; i += 2) {
    first = v + ((v_pos + (i >> 1) * 128) & 1023);
    second = v + ((v_pos + (i >> 1) * 128 + 96) & 1023);
#pragma GCC unroll 32
    for (int q = 0; q < Q; ++q) {
      even[q] = O::Add(even[q], O::Mul(O::Load(first + q * W), O::Load(window + i * 32 + q * W)));
      odd[q] = O::Add(odd[q], O::Mul(O::Load(second + q * W), O::Load(window + (i + 1) * 32 + q * W)));
    }
  }
#pragma GCC unroll 32
  for (int q = 0; q < Q; ++q) O::Store(out + q * W, O::Add(even[q], odd[q]));
}

// W steps at a time: the transforms run across the lanes (lane s is step s), are turned into one row
// of 32 outputs a step, and then each step goes into V and is windowed in turn.
template <class O>
inline void Frame(const int32_t (*values)[RowSteps], float* v, int v_pos, float* out) {
  using V = typename O::V;
  constexpr int W = O::Lanes;
  static_assert(RowSteps % W == 0 && RowSteps >= Steps);
  const Tables& t = GetTables();
  for (int b = 0; b < Steps; b += W) {
    V x[32], X[32];
#pragma GCC unroll 32
    for (int k = 0; k < 32; ++k) x[k] = O::FromInt(values[k] + b);
    Dct<32, O>(x, X, t.factors);
    alignas(32) float c[W][32];
#pragma GCC unroll 32
    for (int q = 0; q < 32; q += W) O::StoreTransposed(X + q, c, q);
    const int n = Steps - b < W ? Steps - b : W;
    for (int r = 0; r < n; ++r) {
      v_pos = (v_pos - 64) & 1023;
      O::Spread(c[r], v + v_pos);
      Window<O>(v, v_pos, t.window, out + (b + r) * 32);
    }
  }
}

}  // namespace
}  // namespace Vorn::Video::Synth
