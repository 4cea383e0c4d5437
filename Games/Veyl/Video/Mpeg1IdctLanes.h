#pragma once
// The inverse DCT's arithmetic, shared by its plain, SSE2 and AVX2 code (each file that includes this
// gets its own copy, built for its own instruction set). Every path computes the same numbers: lane
// operations wrap as 32-bit integers do, and the plain path wraps the same way.
//
// Fixed point: the decoder hands over each coefficient times a(u) a(v) with 6 fractional bits (Prescale
// below). The column pass keeps that scale with 12-bit constants and no rounding of its outputs; the
// row pass uses 11-bit constants (its values are up to 8 times larger) and rounds each output by
// 9 bits (6 fractional bits and the transform's gain of 8), halves to even so that the rounding
// has no bias. This meets IEEE 1180-1990 over its whole test (the Idct test runs it).
#include <immintrin.h>
#include <stdint.h>

namespace Vorn::Video::IdctLanes {

// The decoder multiplies each coefficient by round(a(u) a(v) 2^16) and rounds off 10 bits, which
// leaves 6 fractional bits; a(0) = 1, a(k) = sqrt(2) cos(k pi / 16).
constexpr int PrescaleBits = 16, PrescaleShift = 10, FractionBits = PrescaleBits - PrescaleShift;
constexpr int OutShift = FractionBits + 3;

namespace {

// 2cos(pi/8), 2sin(pi/8) and sqrt(2) with Bits fractional bits.
template <int Bits> struct Constants;
template <> struct Constants<12> { static constexpr int C = 7568, S = 3135, R2 = 5793; };
template <> struct Constants<11> { static constexpr int C = 3784, S = 1567, R2 = 2896; };

// The plain path's lanes: one value, wrapping like the vector lanes.
struct ScalarOps {
  using V = int32_t;
  static V Add(V a, V b) { return V(uint32_t(a) + uint32_t(b)); }
  static V Sub(V a, V b) { return V(uint32_t(a) - uint32_t(b)); }
  template <int C>
  static V Mul(V a) { return V(uint32_t(a) * uint32_t(C)); }
  template <int N>
  static V Round(V a) { return V(uint32_t(a) + (1u << (N - 1))) >> N; }
  // >> OutShift, halves to even.
  static V RoundEven(V a) {
    V odd = (a >> OutShift) & 1;
    return V(uint32_t(a) + ((1u << (OutShift - 1)) - 1) + uint32_t(odd)) >> OutShift;
  }
};

// One 1-D pass over the values s0..s7; O supplies the lane operations. The values are named one by
// one and each is last used early, so that they stay in registers. The row pass (Final) rounds.
// Always inlined: called apart, its values would pass through memory.
template <class O, bool Final, class V>
__attribute__((always_inline)) inline void Pass(V& s0, V& s1, V& s2, V& s3, V& s4, V& s5, V& s6, V& s7) {
  constexpr int Bits = Final ? 11 : 12;
  using K = Constants<Bits>;
  V d17 = O::Sub(s1, s7), d53 = O::Sub(s5, s3);
  V r = O::Add(O::Add(s1, s3), O::Add(s5, s7));
  V q0 = O::Sub(O::Add(s1, s7), O::Add(s3, s5));
  V v = O::Sub(O::template Round<Bits>(O::Sub(O::template Mul<K::C>(d17), O::template Mul<K::S>(d53))), r);
  V k0 = O::template Round<Bits>(O::Add(O::template Mul<K::S>(d17), O::template Mul<K::C>(d53)));
  V q = O::Sub(v, O::template Round<Bits>(O::template Mul<K::R2>(q0)));
  V k = O::Add(q, k0);
  V t = O::Add(s2, s6);
  V u = O::Add(O::Add(s0, s2), O::Add(s4, s6));
  V w = O::Sub(O::template Round<Bits>(O::template Mul<K::R2>(O::Sub(s2, s6))), t);
  V d04 = O::Sub(s0, s4), a04 = O::Add(s0, s4);
  V A = O::Add(d04, w), dw = O::Sub(d04, w), at = O::Sub(a04, t);
  s0 = O::Add(u, r);
  s7 = O::Sub(u, r);
  s1 = O::Add(A, v);
  s6 = O::Sub(A, v);
  s2 = O::Sub(dw, q);
  s5 = O::Add(dw, q);
  s3 = O::Add(at, k);
  s4 = O::Sub(at, k);
  if (Final) {
    s0 = O::RoundEven(s0); s1 = O::RoundEven(s1); s2 = O::RoundEven(s2); s3 = O::RoundEven(s3);
    s4 = O::RoundEven(s4); s5 = O::RoundEven(s5); s6 = O::RoundEven(s6); s7 = O::RoundEven(s7);
  }
}

template <class O, bool Final, class V>
__attribute__((always_inline)) inline void Pass(V* s) {
  Pass<O, Final>(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7]);
}

// One plain pass over 8 values spaced by `step`.
template <bool Final>
inline void Pass1(int32_t* s, int step) {
  int32_t v[8];
  for (int i = 0; i < 8; ++i) v[i] = s[i * step];
  Pass<ScalarOps, Final>(v);
  for (int i = 0; i < 8; ++i) s[i * step] = v[i];
}

// Where a row of eight results goes: onto or into eight samples, or to eight 16-bit values (the
// transform's own output, which the accuracy test reads). Results arrive as 16-bit lanes,
// saturated, which clamps the same.
struct PixelSink {
  uint8_t* dest;
  int stride;
  bool intra;
  void Row(int i, __m128i values16) const {
    uint8_t* d = dest + i * stride;
    if (!intra) {
      __m128i pixels = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(d)), _mm_setzero_si128());
      values16 = _mm_adds_epi16(values16, pixels);
    }
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(values16, values16));
  }
};

struct ResidualSink {
  int16_t* out;
  void Row(int i, __m128i values16) const { _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8 * i), values16); }
};

// Blocks with coefficients in the first row only, or in the first column only, take one 1-D pass: a
// column or row of zeros transforms to zeros and a lone first value to itself, so the full
// transform gives the same samples.
template <class Sink>
inline void FirstRowOnly(const int32_t* block, const Sink& sink) {
  int32_t row[8];
  for (int i = 0; i < 8; ++i) row[i] = block[i];
  Pass1<true>(row, 1);
  __m128i values = _mm_packs_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row)),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4)));
  for (int i = 0; i < 8; ++i) sink.Row(i, values);
}

template <class Sink>
inline void FirstColumnOnly(const int32_t* block, const Sink& sink) {
  int32_t column[8];
  for (int i = 0; i < 8; ++i) column[i] = block[i * 8];
  Pass1<false>(column, 1);
  for (int i = 0; i < 8; ++i) {
    int v = ScalarOps::RoundEven(column[i]);
    v = v < -32768 ? -32768 : v > 32767 ? 32767 : v;
    sink.Row(i, _mm_set1_epi16(int16_t(v)));
  }
}

// Vector stores the compiler keeps as they are (a plain loop of stores becomes a string store, which
// starts slowly).
__attribute__((optimize("no-tree-loop-distribute-patterns"))) inline void Clear(int32_t* block) {
  for (int i = 0; i < 64; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(block + i), _mm_setzero_si128());
}

template <class Sink>
inline bool Sparse(const int32_t* block, const Sink& sink) {
  bool below = true, beside = true;
  for (int i = 8; i < 64 && below; ++i) below = block[i] == 0;
  if (below) {
    FirstRowOnly(block, sink);
    return true;
  }
  for (int i = 1; i < 64 && beside; ++i) beside = (i & 7) == 0 || block[i] == 0;
  if (beside) {
    FirstColumnOnly(block, sink);
    return true;
  }
  return false;
}

}  // namespace
}  // namespace Vorn::Video::IdctLanes
