// Built with AVX2 on (this file only, chosen at run time): nothing here may come from a shared header
// whose inline functions another file also builds.
#include "Games/Veyl/Video/Mpeg1Idct.h"
#include "Games/Veyl/Video/Mpeg1IdctLanes.h"

namespace Vorn::Video::Idct {

using namespace Vorn::Video::IdctLanes;

namespace {

// Every constant read from memory (one operand of the instruction that uses it) rather than built
// in a register for each block: all sit in one table, whose address is hidden from the compiler
// (which would otherwise build each constant from an immediate again), so one register holds it for
// the whole block and each constant is read at its offset.
constexpr int32_t kConstantValues[] = {1 << 11, 1 << 10, 7568, 3135, 5793, 3784, 1567, 2896, 1023, 512, 256};
constexpr int kConstantCount = int(sizeof kConstantValues / sizeof kConstantValues[0]);
struct ConstantTable {
  alignas(32) int32_t lanes[kConstantCount][8];
  constexpr ConstantTable() : lanes() {
    for (int i = 0; i < kConstantCount; ++i)
      for (int j = 0; j < 8; ++j) lanes[i][j] = kConstantValues[i];
  }
};
constexpr ConstantTable kConstants;
constexpr int ConstantIndex(int32_t c) {
  for (int i = 0; i < kConstantCount; ++i)
    if (kConstantValues[i] == c) return i;
  return -1;
}

template <int32_t C>
struct Lanes {
  static __m256i Get() {
    constexpr int index = ConstantIndex(C);
    static_assert(index >= 0, "every constant has its place in the table");
    const int32_t* p = &kConstants.lanes[0][0];
    asm("" : "+r"(p));
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(p + 8 * index));
  }
};

struct Avx2Ops {
  using V = __m256i;
  static V Add(V a, V b) { return _mm256_add_epi32(a, b); }
  static V Sub(V a, V b) { return _mm256_sub_epi32(a, b); }
  template <int N>
  static V Round(V a) { return _mm256_srai_epi32(_mm256_add_epi32(a, Lanes<1 << (N - 1)>::Get()), N); }
  // The row pass's outputs arrive with half a step added already (TieBias on its first input, which
  // every output takes once, unscaled): >> OutShift, then a tie, which now sits exactly on an odd
  // step, goes back one to the even one. The same numbers as the other paths' rounding, in 4 steps.
  static V RoundEven(V b) {
    const V tie = _mm256_cmpeq_epi32(_mm256_and_si256(b, Lanes<(2 << OutShift) - 1>::Get()), Lanes<1 << OutShift>::Get());
    return _mm256_add_epi32(_mm256_srai_epi32(b, OutShift), tie);
  }
  template <int C>
  static V Mul(V a) { return _mm256_mullo_epi32(a, Lanes<C>::Get()); }
};
constexpr int32_t TieBias = 1 << (OutShift - 1);

inline void Transpose8x8(__m256i& r0, __m256i& r1, __m256i& r2, __m256i& r3, __m256i& r4, __m256i& r5, __m256i& r6,
                         __m256i& r7) {
  __m256i t0 = _mm256_unpacklo_epi32(r0, r1), t1 = _mm256_unpackhi_epi32(r0, r1);
  __m256i t2 = _mm256_unpacklo_epi32(r2, r3), t3 = _mm256_unpackhi_epi32(r2, r3);
  __m256i t4 = _mm256_unpacklo_epi32(r4, r5), t5 = _mm256_unpackhi_epi32(r4, r5);
  __m256i t6 = _mm256_unpacklo_epi32(r6, r7), t7 = _mm256_unpackhi_epi32(r6, r7);
  __m256i u0 = _mm256_unpacklo_epi64(t0, t2), u1 = _mm256_unpackhi_epi64(t0, t2);
  __m256i u2 = _mm256_unpacklo_epi64(t1, t3), u3 = _mm256_unpackhi_epi64(t1, t3);
  __m256i u4 = _mm256_unpacklo_epi64(t4, t6), u5 = _mm256_unpackhi_epi64(t4, t6);
  __m256i u6 = _mm256_unpacklo_epi64(t5, t7), u7 = _mm256_unpackhi_epi64(t5, t7);
  r0 = _mm256_permute2x128_si256(u0, u4, 0x20);
  r1 = _mm256_permute2x128_si256(u1, u5, 0x20);
  r2 = _mm256_permute2x128_si256(u2, u6, 0x20);
  r3 = _mm256_permute2x128_si256(u3, u7, 0x20);
  r4 = _mm256_permute2x128_si256(u0, u4, 0x31);
  r5 = _mm256_permute2x128_si256(u1, u5, 0x31);
  r6 = _mm256_permute2x128_si256(u2, u6, 0x31);
  r7 = _mm256_permute2x128_si256(u3, u7, 0x31);
}

// Rows i and i + 4 of the results, as 16-bit lanes (row i in the low half).
inline void StorePair(const PixelSink& sink, int i, __m256i rows) {
  uint8_t* d = sink.dest + i * sink.stride;
  uint8_t* e = d + 4 * sink.stride;
  if (!sink.intra) {
    __m128i pixels = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(d));
    pixels = _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(pixels), reinterpret_cast<const double*>(e)));
    rows = _mm256_adds_epi16(rows, _mm256_cvtepu8_epi16(pixels));
  }
  __m256i bytes = _mm256_packus_epi16(rows, rows);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm256_castsi256_si128(bytes));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(e), _mm256_extracti128_si256(bytes, 1));
}

inline void StorePair(const ResidualSink& sink, int i, __m256i rows) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(sink.out + 8 * i), _mm256_castsi256_si128(rows));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(sink.out + 8 * (i + 4)), _mm256_extracti128_si256(rows, 1));
}

// Columns c0..c7 of the results (lanes are rows) to rows: packed to 16 bits first (saturating, as
// row by row), then interleaved, which takes fewer shuffles than a transpose of 32-bit lanes.
template <class Sink>
inline void StoreColumns(const Sink& sink, __m256i c0, __m256i c1, __m256i c2, __m256i c3, __m256i c4, __m256i c5,
                         __m256i c6, __m256i c7) {
  const __m256i p01 = _mm256_packs_epi32(c0, c1), p23 = _mm256_packs_epi32(c2, c3);
  const __m256i p45 = _mm256_packs_epi32(c4, c5), p67 = _mm256_packs_epi32(c6, c7);
  const __m256i a = _mm256_unpacklo_epi16(p01, p23), b = _mm256_unpackhi_epi16(p01, p23);
  const __m256i a2 = _mm256_unpacklo_epi16(p45, p67), b2 = _mm256_unpackhi_epi16(p45, p67);
  // Columns 0..3 (and 4..7) of rows 0, 1 | 4, 5 and of rows 2, 3 | 6, 7.
  const __m256i c = _mm256_unpacklo_epi16(a, b), d = _mm256_unpackhi_epi16(a, b);
  const __m256i e = _mm256_unpacklo_epi16(a2, b2), f = _mm256_unpackhi_epi16(a2, b2);
  StorePair(sink, 0, _mm256_unpacklo_epi64(c, e));
  StorePair(sink, 1, _mm256_unpackhi_epi64(c, e));
  StorePair(sink, 2, _mm256_unpacklo_epi64(d, f));
  StorePair(sink, 3, _mm256_unpackhi_epi64(d, f));
}

template <class Sink>
__attribute__((always_inline)) inline void Run(int32_t* block, const Sink sink) {
  auto* rows = reinterpret_cast<__m256i*>(block);
  __m256i r0 = _mm256_loadu_si256(rows), r1 = _mm256_loadu_si256(rows + 1), r2 = _mm256_loadu_si256(rows + 2);
  __m256i r3 = _mm256_loadu_si256(rows + 3), r4 = _mm256_loadu_si256(rows + 4), r5 = _mm256_loadu_si256(rows + 5);
  __m256i r6 = _mm256_loadu_si256(rows + 6), r7 = _mm256_loadu_si256(rows + 7);
  // Eight stores written out: as a loop the compiler makes a string store of it, which starts slowly.
  const __m256i zero = _mm256_setzero_si256();
  _mm256_storeu_si256(rows, zero);
  _mm256_storeu_si256(rows + 1, zero);
  _mm256_storeu_si256(rows + 2, zero);
  _mm256_storeu_si256(rows + 3, zero);
  _mm256_storeu_si256(rows + 4, zero);
  _mm256_storeu_si256(rows + 5, zero);
  _mm256_storeu_si256(rows + 6, zero);
  _mm256_storeu_si256(rows + 7, zero);
  // Every block takes the whole transform: shortcuts for blocks whose coefficients sit in the first
  // rows or columns cost more in branches the processor cannot foresee than they save.
  Pass<Avx2Ops, false>(r0, r1, r2, r3, r4, r5, r6, r7);
  Transpose8x8(r0, r1, r2, r3, r4, r5, r6, r7);
  r0 = _mm256_add_epi32(r0, Lanes<TieBias>::Get());  // column 0: every output's half step
  Pass<Avx2Ops, true>(r0, r1, r2, r3, r4, r5, r6, r7);
  StoreColumns(sink, r0, r1, r2, r3, r4, r5, r6, r7);
}

}  // namespace

void Avx2(int32_t* block, uint8_t* dest, int stride, bool intra) { Run(block, PixelSink{dest, stride, intra}); }
void Avx2Residual(int32_t* block, int16_t* out) { Run(block, ResidualSink{out}); }

}  // namespace Vorn::Video::Idct
