// Built with AVX2 on (this file only, chosen at run time): it includes no header whose inline
// functions another file also builds.
#include <immintrin.h>

#include "Games/Veyl/Video/Mpeg1Synth.h"
#include "Games/Veyl/Video/Mpeg1SynthLanes.h"

namespace Vorn::Video::Synth {
namespace {

// Eight steps at a time. Mul and Add stay separate operations that each round, as in the scalar
// code; a fused multiply-add would round once and could change the low bits.
struct Avx2Lanes {
  using V = __m256;
  static constexpr int Lanes = 8;
  static V Add(V a, V b) { return _mm256_add_ps(a, b); }
  static V Sub(V a, V b) { return _mm256_sub_ps(a, b); }
  static V Mul(V a, V b) { return _mm256_mul_ps(a, b); }
  static V Scale(V a, float f) { return _mm256_mul_ps(a, _mm256_set1_ps(f)); }
  static V Load(const float* p) { return _mm256_loadu_ps(p); }
  static void Store(float* p, V a) { _mm256_storeu_ps(p, a); }
  // 36 steps take five loads, the last reading steps 32 to 39: four real ones and four of padding,
  // whose rows Frame never spreads into V.
  static V FromInt(const int32_t* p) {
    return _mm256_cvtepi32_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
  }
  // On entry x[i] holds output column + i for eight steps; on return c[s] holds outputs column to
  // column + 7 of step s. The aligned stores need `c` on a 32-byte boundary and `column` a
  // multiple of 8.
  static void StoreTransposed(const V* x, float (*c)[32], int column) {
    const V t0 = _mm256_unpacklo_ps(x[0], x[1]), t1 = _mm256_unpackhi_ps(x[0], x[1]);
    const V t2 = _mm256_unpacklo_ps(x[2], x[3]), t3 = _mm256_unpackhi_ps(x[2], x[3]);
    const V t4 = _mm256_unpacklo_ps(x[4], x[5]), t5 = _mm256_unpackhi_ps(x[4], x[5]);
    const V t6 = _mm256_unpacklo_ps(x[6], x[7]), t7 = _mm256_unpackhi_ps(x[6], x[7]);
    // Unpack and shuffle work within 128-bit halves, so s0 holds outputs 0 to 3 of step 0 in its
    // low half and of step 4 in its high half.
    const V s0 = _mm256_shuffle_ps(t0, t2, 0x44), s1 = _mm256_shuffle_ps(t0, t2, 0xEE);
    const V s2 = _mm256_shuffle_ps(t1, t3, 0x44), s3 = _mm256_shuffle_ps(t1, t3, 0xEE);
    const V s4 = _mm256_shuffle_ps(t4, t6, 0x44), s5 = _mm256_shuffle_ps(t4, t6, 0xEE);
    const V s6 = _mm256_shuffle_ps(t5, t7, 0x44), s7 = _mm256_shuffle_ps(t5, t7, 0xEE);
    // 0x20 joins the two low halves, giving steps 0 to 3, and 0x31 the two high halves, giving
    // steps 4 to 7.
    _mm256_store_ps(c[0] + column, _mm256_permute2f128_ps(s0, s4, 0x20));
    _mm256_store_ps(c[1] + column, _mm256_permute2f128_ps(s1, s5, 0x20));
    _mm256_store_ps(c[2] + column, _mm256_permute2f128_ps(s2, s6, 0x20));
    _mm256_store_ps(c[3] + column, _mm256_permute2f128_ps(s3, s7, 0x20));
    _mm256_store_ps(c[4] + column, _mm256_permute2f128_ps(s0, s4, 0x31));
    _mm256_store_ps(c[5] + column, _mm256_permute2f128_ps(s1, s5, 0x31));
    _mm256_store_ps(c[6] + column, _mm256_permute2f128_ps(s2, s6, 0x31));
    _mm256_store_ps(c[7] + column, _mm256_permute2f128_ps(s3, s7, 0x31));
  }
  // SpreadScalar's values, eight at a time: the reversed runs are stored one place off, and where two
  // stores overlap they write the same value.
  static void Spread(const float* c, float* v) {
    const __m256i reverse = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
    // Flipping the sign bit turns 0 into -0, as the scalar negation does; subtracting from 0 would
    // give +0 and break the bitwise match.
    const V sign = _mm256_set1_ps(-0.0f);
    const V c0 = _mm256_load_ps(c), c8 = _mm256_load_ps(c + 8);
    const V c16 = _mm256_load_ps(c + 16), c24 = _mm256_load_ps(c + 24);
    _mm256_storeu_ps(v, c16);
    _mm256_storeu_ps(v + 8, c24);
    // Reversed, c24 starts with c[31], which belongs at v[48 - 31] = v[17].
    _mm256_storeu_ps(v + 17, _mm256_xor_ps(_mm256_permutevar8x32_ps(c24, reverse), sign));
    _mm256_storeu_ps(v + 25, _mm256_xor_ps(_mm256_permutevar8x32_ps(c16, reverse), sign));
    _mm256_storeu_ps(v + 33, _mm256_xor_ps(_mm256_permutevar8x32_ps(c8, reverse), sign));
    _mm256_storeu_ps(v + 41, _mm256_xor_ps(_mm256_permutevar8x32_ps(c0, reverse), sign));
    _mm256_storeu_ps(v + 48, _mm256_xor_ps(c0, sign));
    _mm256_storeu_ps(v + 56, _mm256_xor_ps(c8, sign));
    // The stores above cover 0 to 15 and 17 to 63, so without this the slot would keep a value
    // from an earlier step.
    v[16] = 0;
  }
};

}  // namespace

void Avx2(const int32_t (*values)[RowSteps], float* v, int v_pos, float* out) {
  Frame<Avx2Lanes>(values, v, v_pos, out);
}

}  // namespace Vorn::Video::Synth
