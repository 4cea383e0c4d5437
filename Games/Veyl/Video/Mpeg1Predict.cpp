/*
 * Builds predicted blocks by copying or averaging source samples, with a separate template
 * instance for each combination of half steps. The public functions only turn their arguments into
 * a table index and call the kernel found there. Rows is the plain C++ kernel, Lanes its SSE2
 * counterpart, and LanesPair does two 8 x 8 blocks at once. LanesBoth and LanesBothPair draw rows
 * from two Rows16 readers and average them straight into the destination. Nothing is kept between
 * calls, and the order of the table entries must match the index arithmetic.
 */
#include "Games/Veyl/Video/Mpeg1Predict.h"

#include <emmintrin.h>

namespace Vorn::Video::Predict {
namespace {

// One case per half-sample step and averaging, so each inner loop is branch-free.
template <int Size, int Hx, int Hy, bool Average>
void Rows(const uint8_t* s, uint8_t* d, int stride) {
  for (int row = 0; row < Size; ++row, s += stride, d += stride) {
    for (int col = 0; col < Size; ++col) {
      // An int holds the four-sample sum without wrapping: 4 * 255 + 2 is 1022, which shifts down
      // to 255.
      int v;
      if (!Hx && !Hy) v = s[col];
      else if (!Hx) v = (s[col] + s[col + stride] + 1) >> 1;
      else if (!Hy) v = (s[col] + s[col + 1] + 1) >> 1;
      else v = (s[col] + s[col + 1] + s[col + stride] + s[col + stride + 1] + 2) >> 2;
      // Averaging rounds a second time, after v has been rounded to a whole sample: d 10 and v 11
      // give 11. The SSE2 kernels must keep these two steps apart to match.
      d[col] = Average ? uint8_t((d[col] + v + 1) >> 1) : uint8_t(v);
    }
  }
}

// For size 8 only 8 bytes are read and the upper half of the register is zero, so the load does
// not reach past the block's columns.
template <int Size>
inline __m128i Load(const uint8_t* p) {
  if (Size == 16) return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}

// For size 8 only the low 8 bytes are written, which leaves the destination to the right of the
// block untouched.
template <int Size>
inline void Store(uint8_t* p, __m128i v) {
  if (Size == 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
  else _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
}

// (a + b + c + d + 2) >> 2 per byte from p = avg(a, b), x = a ^ b, q = avg(c, d), y = c ^ d (each
// average rounding up): avg(p, q) is one too many exactly when p + q is odd and a + b or c + d was.
inline __m128i Average4(__m128i p, __m128i x, __m128i q, __m128i y) {
  // For a = 1 and b = c = d = 0: p is 1, q is 0 and their average 1, but (1 + 2) >> 2 is 0. Here x
  // and p ^ q both have the low bit set, so over is 1 and is taken off. With a = c = d = 1 and b =
  // 0, p equals q and nothing is taken off. The subtraction cannot wrap, as p and q differ
  // whenever over is 1.
  const __m128i over = _mm_and_si128(_mm_and_si128(_mm_or_si128(x, y), _mm_xor_si128(p, q)), _mm_set1_epi8(1));
  return _mm_sub_epi8(_mm_avg_epu8(p, q), over);
}

// Does in registers what Rows does sample by sample, a whole row at a time. With both half steps
// it carries p and x from row to row, so a 16 x 16 block takes 34 source loads rather than 64.
template <int Size, int Hx, int Hy, bool Average>
void Lanes(const uint8_t* s, uint8_t* d, int stride) {
  if (Hx && Hy) {
    // Both half steps: each row's pair averages serve the output rows above and below it.
    __m128i a = Load<Size>(s), b = Load<Size>(s + 1);
    __m128i p = _mm_avg_epu8(a, b), x = _mm_xor_si128(a, b);
    for (int row = 0; row < Size; ++row, d += stride) {
      // Moves on before loading: the upper row is already in p and x, and this iteration needs the
      // one below it.
      s += stride;
      a = Load<Size>(s);
      b = Load<Size>(s + 1);
      const __m128i q = _mm_avg_epu8(a, b), y = _mm_xor_si128(a, b);
      __m128i v = Average4(p, x, q, y);
      if (Average) v = _mm_avg_epu8(Load<Size>(d), v);
      Store<Size>(d, v);
      // The lower row becomes the upper row of the next output row. This must follow Average4,
      // which still needs the old p and x.
      p = q;
      x = y;
    }
    return;
  }
  for (int row = 0; row < Size; ++row, s += stride, d += stride) {
    __m128i v;
    // The byte average rounds up, (a + b + 1) >> 1, as the prediction does.
    if (!Hx && !Hy) v = Load<Size>(s);
    else if (!Hx) v = _mm_avg_epu8(Load<Size>(s), Load<Size>(s + stride));
    else v = _mm_avg_epu8(Load<Size>(s), Load<Size>(s + 1));
    if (Average) v = _mm_avg_epu8(Load<Size>(d), v);
    Store<Size>(d, v);
  }
}

// Two 8-wide blocks side by side in one register (the two chroma planes at the same place), so
// that each step serves both.
inline __m128i Load2(const uint8_t* a, const uint8_t* b) {
  return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)),
                            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b)));
}

// The low half goes to a and the high half to b, the order in which Load2 joined them. The high
// half is moved down first because the store writes only the low 8 bytes.
inline void Store2(uint8_t* a, uint8_t* b, __m128i v) {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(a), v);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(b), _mm_unpackhi_epi64(v, v));
}

// Follows Lanes for size 8, with the low half of each register for the first block and the high
// half for the second. One stride and one pair of steps serve both blocks, so a single row offset
// replaces four moving pointers.
template <int Hx, int Hy, bool Average>
void LanesPair(const uint8_t* s0, const uint8_t* s1, uint8_t* d0, uint8_t* d1, int stride) {
  auto load = [&](int at) { return Load2(s0 + at, s1 + at); };
  if (Hx && Hy) {
    __m128i a = load(0), b = load(1);
    __m128i p = _mm_avg_epu8(a, b), x = _mm_xor_si128(a, b);
    for (int row = 0; row < 8; ++row) {
      const int at = row * stride;
      a = load(at + stride);
      b = load(at + stride + 1);
      const __m128i q = _mm_avg_epu8(a, b), y = _mm_xor_si128(a, b);
      __m128i v = Average4(p, x, q, y);
      if (Average) v = _mm_avg_epu8(Load2(d0 + at, d1 + at), v);
      Store2(d0 + at, d1 + at, v);
      p = q;
      x = y;
    }
    return;
  }
  for (int row = 0; row < 8; ++row) {
    const int at = row * stride;
    __m128i v;
    if (!Hx && !Hy) v = load(at);
    else if (!Hx) v = _mm_avg_epu8(load(at), load(at + stride));
    else v = _mm_avg_epu8(load(at), load(at + 1));
    if (Average) v = _mm_avg_epu8(Load2(d0 + at, d1 + at), v);
    Store2(d0 + at, d1 + at, v);
  }
}

using PairKernel = void (*)(const uint8_t*, const uint8_t*, uint8_t*, uint8_t*, int);
// Indexed by hx * 4 + hy * 2 + average: entry 5 is hx 1, hy 0, averaging. Steps other than 0 and 1
// would pick a wrong entry or leave the table.
const PairKernel kPairs[8] = {LanesPair<0, 0, false>, LanesPair<0, 0, true>, LanesPair<0, 1, false>,
                              LanesPair<0, 1, true>,  LanesPair<1, 0, false>, LanesPair<1, 0, true>,
                              LanesPair<1, 1, false>, LanesPair<1, 1, true>};

using Kernel = void (*)(const uint8_t*, uint8_t*, int);

// The rows of one prediction in turn, as Lanes (Pair: as LanesPair) computes them.
template <int Hx, int Hy, bool Pair>
struct Rows16 {
  const uint8_t* s0;
  // Read only when Pair is set; LanesBoth passes its one source twice.
  const uint8_t* s1;
  int stride;
  // Set and used only with both half steps: the rounded average and the exclusive or of the sample
  // pairs in the row at s0, as Average4 wants them.
  __m128i p, x;
  __m128i At(int at) const {
    return Pair ? Load2(s0 + at, s1 + at) : _mm_loadu_si128(reinterpret_cast<const __m128i*>(s0 + at));
  }
  // With both half steps the first row is loaded here, so that Next has an upper row to start
  // from.
  Rows16(const uint8_t* a, const uint8_t* b, int step) : s0(a), s1(b), stride(step) {
    if (Hx && Hy) {
      const __m128i u = At(0), v = At(1);
      p = _mm_avg_epu8(u, v);
      x = _mm_xor_si128(u, v);
    }
  }
  // Returns one predicted row and steps down one source row, so it must be called exactly once per
  // output row, from the top.
  __m128i Next() {
    __m128i v;
    if (Hx && Hy) {
      const __m128i a = At(stride), b = At(stride + 1);
      const __m128i q = _mm_avg_epu8(a, b), y = _mm_xor_si128(a, b);
      v = Average4(p, x, q, y);
      p = q;
      x = y;
    } else if (!Hx && !Hy) {
      v = At(0);
    } else {
      // Only one step is set here, so the second sample is the right-hand neighbour or the one
      // below.
      v = _mm_avg_epu8(At(0), At(Hx ? 1 : stride));
    }
    s0 += stride;
    s1 += stride;
    return v;
  }
};

// F and B pack the steps as hx * 2 + hy, so F = 2 means hx 1 and hy 0. Each row is rounded within
// its own reader before the two are averaged, which gives the same bytes as storing the first
// prediction and averaging the second into it, without reading the destination.
template <int F, int B>
void LanesBoth(const uint8_t* f, const uint8_t* b, uint8_t* d, int stride) {
  Rows16<(F >> 1), (F & 1), false> from(f, f, stride);
  Rows16<(B >> 1), (B & 1), false> back(b, b, stride);
  for (int row = 0; row < 16; ++row, d += stride) {
    const __m128i v = from.Next();
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_avg_epu8(v, back.Next()));
  }
}

// The same for two 8 x 8 blocks: a reader's register holds a row of each, and Store2 parts them
// again.
template <int F, int B>
void LanesBothPair(const uint8_t* f0, const uint8_t* f1, const uint8_t* b0, const uint8_t* b1, uint8_t* d0,
                   uint8_t* d1, int stride) {
  Rows16<(F >> 1), (F & 1), true> from(f0, f1, stride);
  Rows16<(B >> 1), (B & 1), true> back(b0, b1, stride);
  for (int row = 0; row < 8; ++row, d0 += stride, d1 += stride) {
    const __m128i v = from.Next();
    Store2(d0, d1, _mm_avg_epu8(v, back.Next()));
  }
}

using BothKernel = void (*)(const uint8_t*, const uint8_t*, uint8_t*, int);
using BothPairKernel = void (*)(const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*, uint8_t*, uint8_t*,
                                int);
// Lists the four second cases for one first case K, so four uses in order fill a table indexed by
// first * 4 + second. Entry 9 is <2, 1>.
#define VORN_PREDICT_BOTH(F, K) F<K, 0>, F<K, 1>, F<K, 2>, F<K, 3>
const BothKernel kBoth[16] = {VORN_PREDICT_BOTH(LanesBoth, 0), VORN_PREDICT_BOTH(LanesBoth, 1),
                              VORN_PREDICT_BOTH(LanesBoth, 2), VORN_PREDICT_BOTH(LanesBoth, 3)};
const BothPairKernel kBothPairs[16] = {VORN_PREDICT_BOTH(LanesBothPair, 0), VORN_PREDICT_BOTH(LanesBothPair, 1),
                                       VORN_PREDICT_BOTH(LanesBothPair, 2), VORN_PREDICT_BOTH(LanesBothPair, 3)};
#undef VORN_PREDICT_BOTH

// The outer index is 0 for size 8 and 1 for size 16, the inner one hx * 4 + hy * 2 + average. Both
// kernel families are laid out by this one macro, so their tables cannot differ in order.
#define VORN_PREDICT_TABLE(F)                                                                                  \
  {                                                                                                            \
    {F<8, 0, 0, false>, F<8, 0, 0, true>, F<8, 0, 1, false>, F<8, 0, 1, true>, F<8, 1, 0, false>,              \
     F<8, 1, 0, true>, F<8, 1, 1, false>, F<8, 1, 1, true>},                                                   \
    {F<16, 0, 0, false>, F<16, 0, 0, true>, F<16, 0, 1, false>, F<16, 0, 1, true>, F<16, 1, 0, false>,         \
     F<16, 1, 0, true>, F<16, 1, 1, false>, F<16, 1, 1, true>},                                                \
  }

const Kernel kScalar[2][8] = VORN_PREDICT_TABLE(Rows);
const Kernel kLanes[2][8] = VORN_PREDICT_TABLE(Lanes);
#undef VORN_PREDICT_TABLE

}  // namespace

void Scalar(const uint8_t* s, uint8_t* d, int stride, int size, int hx, int hy, bool average) {
  // Size 16 with hy and averaging picks entry [1][3], Rows<16, 0, 1, true>. A size other than 16
  // runs the 8 x 8 kernels.
  kScalar[size == 16][(hx << 2) | (hy << 1) | (average ? 1 : 0)](s, d, stride);
}

void Sse2(const uint8_t* s, uint8_t* d, int stride, int size, int hx, int hy, bool average) {
  kLanes[size == 16][(hx << 2) | (hy << 1) | (average ? 1 : 0)](s, d, stride);
}

void Sse2Pair(const uint8_t* s0, const uint8_t* s1, uint8_t* d0, uint8_t* d1, int stride, int hx, int hy,
              bool average) {
  kPairs[(hx << 2) | (hy << 1) | (average ? 1 : 0)](s0, s1, d0, d1, stride);
}

void Sse2Both(const uint8_t* f, const uint8_t* b, uint8_t* d, int stride, int fcase, int bcase) {
  // Both cases must be 0 to 3: fcase 3 with bcase 2 picks entry 14.
  kBoth[fcase * 4 + bcase](f, b, d, stride);
}

void Sse2BothPair(const uint8_t* f0, const uint8_t* f1, const uint8_t* b0, const uint8_t* b1, uint8_t* d0,
                  uint8_t* d1, int stride, int fcase, int bcase) {
  kBothPairs[fcase * 4 + bcase](f0, f1, b0, b1, d0, d1, stride);
}

}  // namespace Vorn::Video::Predict
