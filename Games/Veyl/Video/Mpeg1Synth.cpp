/*
 * Builds the filter's constant tables on first use and instantiates the shared Frame template for
 * one lane and for four. The lane structs supply only arithmetic and data movement, while Frame
 * holds the control flow. What passes from one call to the next lives in the caller's V buffer, so
 * a channel's frames must go through in order.
 */
#include "Games/Veyl/Video/Mpeg1Synth.h"

#include <emmintrin.h>

#include <cmath>

#include "Engine/Platform/Cpu.h"
#include "Games/Veyl/Video/Mpeg1SynthLanes.h"

namespace Vorn::Video::Synth {
namespace {

const int32_t kWindow65536[512] = {
#include "Games/Veyl/Video/Mpeg1Window.inc"
};

Tables MakeTables() {
  Tables t{};
  int at = 0;
  // Largest size first, since Dct finds the next size's run by stepping past its own: 16 + 8 + 4 +
  // 2 + 1 = 31 factors, with the last place left at 0.
  for (int n = 32; n >= 2; n /= 2)
    for (int k = 0; k < n / 2; ++k) t.factors[at++] = float(0.5 / std::cos((2 * k + 1) * M_PI / (2 * n)));
  // The table holds the window times 2^16, so 2^-43 is 2^-16 * 2^-27: an entry of 65536 becomes
  // -2^-27.
  for (int i = 0; i < 512; ++i) t.window[i] = float(kWindow65536[i]) * -0x1p-43f;
  return t;
}

struct ScalarLanes {
  using V = float;
  static constexpr int Lanes = 1;
  static V Add(V a, V b) { return a + b; }
  static V Sub(V a, V b) { return a - b; }
  static V Mul(V a, V b) { return a * b; }
  static V Scale(V a, float f) { return a * f; }
  static V Load(const float* p) { return *p; }
  static void Store(float* p, V a) { *p = a; }
  static V FromInt(const int32_t* p) { return float(*p); }
  static void StoreTransposed(const V* x, float (*c)[32], int column) { c[0][column] = x[0]; }
  static void Spread(const float* c, float* v) { SpreadScalar(c, v); }
};

struct Sse2Lanes {
  using V = __m128;
  static constexpr int Lanes = 4;
  static V Add(V a, V b) { return _mm_add_ps(a, b); }
  static V Sub(V a, V b) { return _mm_sub_ps(a, b); }
  static V Mul(V a, V b) { return _mm_mul_ps(a, b); }
  static V Scale(V a, float f) { return _mm_mul_ps(a, _mm_set1_ps(f)); }
  static V Load(const float* p) { return _mm_loadu_ps(p); }
  static void Store(float* p, V a) { _mm_storeu_ps(p, a); }
  static V FromInt(const int32_t* p) { return _mm_cvtepi32_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))); }
  // The aligned stores need `c` on a 16-byte boundary and `column` a multiple of 4.
  static void StoreTransposed(const V* x, float (*c)[32], int column) {
    V r0 = x[0], r1 = x[1], r2 = x[2], r3 = x[3];
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    _mm_store_ps(c[0] + column, r0);
    _mm_store_ps(c[1] + column, r1);
    _mm_store_ps(c[2] + column, r2);
    _mm_store_ps(c[3] + column, r3);
  }
  static void Spread(const float* c, float* v) { SpreadScalar(c, v); }
};

}  // namespace

const Tables& GetTables() {
  static const Tables tables = MakeTables();
  return tables;
}

// `v_pos` comes in by value, so the caller moves its own copy back by 36 * 64 = 2304, which from 0
// wraps to 768.
void Scalar(const int32_t (*values)[RowSteps], float* v, int v_pos, float* out) {
  Frame<ScalarLanes>(values, v, v_pos, out);
}

void Sse2(const int32_t (*values)[RowSteps], float* v, int v_pos, float* out) {
  Frame<Sse2Lanes>(values, v, v_pos, out);
}

Function Best() { return Vorn::Cpu::HasAvx2() ? &Avx2 : &Sse2; }

}  // namespace Vorn::Video::Synth
