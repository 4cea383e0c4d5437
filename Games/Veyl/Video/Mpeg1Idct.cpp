/*
 * Runs the 8 x 8 inverse transform in plain and SSE2 form and picks the kernel for the CPU. Both
 * forms zero the caller's block, and their full transform does the column pass, then the row pass,
 * which rounds, and hands saturated 16-bit rows to a sink for pixels or raw results. They agree
 * only while Sse2Ops computes what ScalarOps does in each lane.
 */
#include "Games/Veyl/Video/Mpeg1Idct.h"

#include <immintrin.h>

#include <cmath>

#include "Engine/Platform/Cpu.h"
#include "Games/Veyl/Video/Mpeg1IdctLanes.h"

namespace Vorn::Video::Idct {

using namespace Vorn::Video::IdctLanes;
namespace {

// Those inline functions spell the shifts as plain numbers: 10 with 512 as half a step, 9 with 255
// plus the odd bit.
static_assert(PrescaleShift == 10 && OutShift == 9, "Prescaled and FlatValue in Mpeg1Idct.h follow these");

struct Sse2Ops {
  using V = __m128i;
  static V Add(V a, V b) { return _mm_add_epi32(a, b); }
  static V Sub(V a, V b) { return _mm_sub_epi32(a, b); }
  template <int N>
  static V Round(V a) { return _mm_srai_epi32(_mm_add_epi32(a, _mm_set1_epi32(1 << (N - 1))), N); }
  // Adds 255, plus 1 when the floored result is odd, so exact halves go to the even side: 256
  // gives 511 >> 9 = 0, 768 gives 1024 >> 9 = 2.
  static V RoundEven(V a) {
    V odd = _mm_and_si128(_mm_srai_epi32(a, OutShift), _mm_set1_epi32(1));
    return _mm_srai_epi32(_mm_add_epi32(_mm_add_epi32(a, _mm_set1_epi32((1 << (OutShift - 1)) - 1)), odd), OutShift);
  }
  // The low 32 bits of each product, as a 32-bit multiply gives them.
  template <int C>
  static V Mul(V a) {
    const V c = _mm_set1_epi32(C);
    // SSE2 has no 32-bit low multiply, so lanes 0, 2 and lanes 1, 3 are multiplied apart. The
    // multiply is unsigned, but the low 32 bits are the same for signed values.
    V even = _mm_mul_epu32(a, c);
    V odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), c);
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, 0x08), _mm_shuffle_epi32(odd, 0x08));
  }
};

inline void Transpose4(__m128i& a, __m128i& b, __m128i& c, __m128i& d) {
  __m128i t0 = _mm_unpacklo_epi32(a, b), t1 = _mm_unpacklo_epi32(c, d);
  __m128i t2 = _mm_unpackhi_epi32(a, b), t3 = _mm_unpackhi_epi32(c, d);
  a = _mm_unpacklo_epi64(t0, t1);
  b = _mm_unpackhi_epi64(t0, t1);
  c = _mm_unpacklo_epi64(t2, t3);
  d = _mm_unpackhi_epi64(t2, t3);
}

// l[i] holds columns 0..3 of row i, h[i] columns 4..7.
inline void Transpose8(__m128i* l, __m128i* h) {
  Transpose4(l[0], l[1], l[2], l[3]);
  Transpose4(h[0], h[1], h[2], h[3]);
  Transpose4(l[4], l[5], l[6], l[7]);
  Transpose4(h[4], h[5], h[6], h[7]);
  // Each 4 x 4 quarter is now transposed in place; the lower left and upper right ones still have
  // to change places.
  for (int i = 0; i < 4; ++i) {
    __m128i x = h[i];
    h[i] = l[i + 4];
    l[i + 4] = x;
  }
}

template <class Sink>
void RunScalar(int32_t* block, const Sink& sink) {
  int32_t s[64];
  for (int i = 0; i < 64; ++i) s[i] = block[i], block[i] = 0;
  for (int col = 0; col < 8; ++col) Pass1<false>(s + col, 8);
  for (int row = 0; row < 8; ++row) Pass1<true>(s + row * 8, 1);
  for (int row = 0; row < 8; ++row)
    sink.Row(row, _mm_packs_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + row * 8)),
                                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + row * 8 + 4))));
}

template <class Sink>
void RunSse2(int32_t* block, const Sink& sink) {
  __m128i l[8], h[8];
  for (int i = 0; i < 8; ++i) {
    l[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + i * 8));
    h[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + i * 8 + 4));
  }
  // Sparse reads the block itself, so clearing waits until it has returned; the copies in l and h
  // serve only the full transform.
  if (Sparse(block, sink)) return Clear(block);
  Clear(block);
  Pass<Sse2Ops, false>(l);
  Pass<Sse2Ops, false>(h);
  Transpose8(l, h);
  Pass<Sse2Ops, true>(l);
  Pass<Sse2Ops, true>(h);
  Transpose8(l, h);
  for (int i = 0; i < 8; ++i) sink.Row(i, _mm_packs_epi32(l[i], h[i]));
}

struct PrescaleTable {
  int32_t value[64];
  PrescaleTable() {
    auto a = [](int k) { return k == 0 ? 1.0 : std::sqrt(2.0) * std::cos(k * M_PI / 16.0); };
    // Entry 0 is 65536 and entry 1 is round(1.38704 * 65536) = 90901.
    for (int i = 0; i < 64; ++i) value[i] = int32_t(std::lround(a(i % 8) * a(i / 8) * double(1 << PrescaleBits)));
  }
};
}  // namespace

// Built on first use: the decoder's own tables are built from it while statics are initialised.
int32_t PrescaleFactor(int index) {
  static const PrescaleTable table;
  return table.value[index & 63];
}

void Scalar(int32_t* block, uint8_t* dest, int stride, bool intra) { RunScalar(block, PixelSink{dest, stride, intra}); }
void Sse2(int32_t* block, uint8_t* dest, int stride, bool intra) { RunSse2(block, PixelSink{dest, stride, intra}); }
void ScalarResidual(int32_t* block, int16_t* out) { RunScalar(block, ResidualSink{out}); }
void Sse2Residual(int32_t* block, int16_t* out) { RunSse2(block, ResidualSink{out}); }

bool HaveAvx2() { return Vorn::Cpu::HasAvx2(); }

// Avx2 must not run where HaveAvx2 is false, as its instructions would fault. BestResidual makes
// the same test, so the two choices match.
Function Best() { return HaveAvx2() ? &Avx2 : &Sse2; }
ResidualFunction BestResidual() { return HaveAvx2() ? &Avx2Residual : &Sse2Residual; }

}  // namespace Vorn::Video::Idct
