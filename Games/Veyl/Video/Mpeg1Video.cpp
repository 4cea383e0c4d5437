// The MPEG-1 video decoder (ISO/IEC 11172-2): sequence and picture headers, slices, macroblocks,
// motion compensation and blocks, with pictures handed out in display order.
//
// Contents, in reading order:
//   code tables            macroblock increment, types (I, P, B), coded block pattern, motion codes,
//                          DC size codes and the run-level coefficient codes, as the standard lists them
//   scan and matrices      the zigzag order, the default intra matrix, the prescale factor per scan position
//                          (the frame rates follow CoeffSteps)
//   CoeffSteps             the coefficient codes looked up eleven bits at a time, two codes a look-up
//                          where both fit
//   HasHeader, ReadSequenceHeader
//                          sequence headers: size, frame rate, matrices, the three frames
//   Rewind, StampAndCount  the picture clock
//   Decode                 whole pictures only, reference pictures held back for display order, the
//                          sequence headers between pictures
//   DecodePicture          picture header, reference rotation, slices
//   DecodeSlice, DecodeDcSlice, DecodeMacroblock, DecodeMotion
//                          addresses with skipped macroblocks, types, quantiser, vectors, pattern;
//                          the DC-only macroblocks of D pictures
//   PredictBlock, Predict, CopyStill, StillSources, CopyStillRun, PredictMacroblock
//                          forward, backward and averaged prediction; still macroblocks copied whole,
//                          runs of skipped still macroblocks a row segment at a time
//   ReadCoefficients       run-level decoding and inverse quantisation into the prescaled block
//   LevelTable             the prescaled values of every level a code holds, one table per quantiser
//   DecodeBlock            DC prediction, the flat-block shortcut, the inverse DCT (Mpeg1Idct), run
//                          one block late
#include "Games/Veyl/Video/Mpeg1Video.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Games/Veyl/Video/Mpeg1Predict.h"

namespace Vorn::Video {
namespace {

constexpr int IncrementStuffing = 34;
constexpr int IncrementEscape = 35;
constexpr int CoeffEnd = -1;
constexpr int CoeffEscape = -2;

// Macroblock type flags.
constexpr int TypeIntra = 1, TypePattern = 2, TypeBackward = 4, TypeForward = 8, TypeQuant = 16;

const Mpeg1CodeTree::Entry kIncrement[] = {
    {"1", 1}, {"011", 2}, {"010", 3}, {"0011", 4}, {"0010", 5}, {"00011", 6}, {"00010", 7},
    {"0000111", 8}, {"0000110", 9}, {"00001011", 10}, {"00001010", 11}, {"00001001", 12},
    {"00001000", 13}, {"00000111", 14}, {"00000110", 15}, {"0000010111", 16}, {"0000010110", 17},
    {"0000010101", 18}, {"0000010100", 19}, {"0000010011", 20}, {"0000010010", 21},
    {"00000100011", 22}, {"00000100010", 23}, {"00000100001", 24}, {"00000100000", 25},
    {"00000011111", 26}, {"00000011110", 27}, {"00000011101", 28}, {"00000011100", 29},
    {"00000011011", 30}, {"00000011010", 31}, {"00000011001", 32}, {"00000011000", 33},
    {"00000001111", IncrementStuffing}, {"00000001000", IncrementEscape},
};

const Mpeg1CodeTree::Entry kTypeI[] = {{"1", TypeIntra}, {"01", TypeIntra | TypeQuant}};
const Mpeg1CodeTree::Entry kTypeP[] = {
    {"1", TypeForward | TypePattern}, {"01", TypePattern}, {"001", TypeForward},
    {"00011", TypeIntra}, {"00010", TypeForward | TypePattern | TypeQuant},
    {"00001", TypePattern | TypeQuant}, {"000001", TypeIntra | TypeQuant},
};
const Mpeg1CodeTree::Entry kTypeB[] = {
    {"10", TypeForward | TypeBackward}, {"11", TypeForward | TypeBackward | TypePattern},
    {"010", TypeBackward}, {"011", TypeBackward | TypePattern}, {"0010", TypeForward},
    {"0011", TypeForward | TypePattern}, {"00011", TypeIntra},
    {"00010", TypeForward | TypeBackward | TypePattern | TypeQuant},
    {"000011", TypeForward | TypePattern | TypeQuant}, {"000010", TypeBackward | TypePattern | TypeQuant},
    {"000001", TypeIntra | TypeQuant},
};

const Mpeg1CodeTree::Entry kPattern[] = {
    {"111", 60}, {"1101", 4}, {"1100", 8}, {"1011", 16}, {"1010", 32}, {"10011", 12}, {"10010", 48},
    {"10001", 20}, {"10000", 40}, {"01111", 28}, {"01110", 44}, {"01101", 52}, {"01100", 56},
    {"01011", 1}, {"01010", 61}, {"01001", 2}, {"01000", 62}, {"001111", 24}, {"001110", 36},
    {"001101", 3}, {"001100", 63}, {"0010111", 5}, {"0010110", 9}, {"0010101", 17}, {"0010100", 33},
    {"0010011", 6}, {"0010010", 10}, {"0010001", 18}, {"0010000", 34}, {"00011111", 7},
    {"00011110", 11}, {"00011101", 19}, {"00011100", 35}, {"00011011", 13}, {"00011010", 49},
    {"00011001", 21}, {"00011000", 41}, {"00010111", 14}, {"00010110", 50}, {"00010101", 22},
    {"00010100", 42}, {"00010011", 15}, {"00010010", 51}, {"00010001", 23}, {"00010000", 43},
    {"00001111", 25}, {"00001110", 37}, {"00001101", 26}, {"00001100", 38}, {"00001011", 29},
    {"00001010", 45}, {"00001001", 53}, {"00001000", 57}, {"00000111", 30}, {"00000110", 46},
    {"00000101", 54}, {"00000100", 58}, {"000000111", 31}, {"000000110", 47}, {"000000101", 55},
    {"000000100", 59}, {"000000011", 27}, {"000000010", 39},
};

const Mpeg1CodeTree::Entry kMotion[] = {
    {"00000011001", -16}, {"00000011011", -15}, {"00000011101", -14}, {"00000011111", -13},
    {"00000100001", -12}, {"00000100011", -11}, {"0000010011", -10}, {"0000010101", -9},
    {"0000010111", -8}, {"00000111", -7}, {"00001001", -6}, {"00001011", -5}, {"0000111", -4},
    {"00011", -3}, {"0011", -2}, {"011", -1}, {"1", 0}, {"010", 1}, {"0010", 2}, {"00010", 3},
    {"0000110", 4}, {"00001010", 5}, {"00001000", 6}, {"00000110", 7}, {"0000010110", 8},
    {"0000010100", 9}, {"0000010010", 10}, {"00000100010", 11}, {"00000100000", 12},
    {"00000011110", 13}, {"00000011100", 14}, {"00000011010", 15}, {"00000011000", 16},
};

const Mpeg1CodeTree::Entry kDcLuma[] = {
    {"100", 0}, {"00", 1}, {"01", 2}, {"101", 3}, {"110", 4}, {"1110", 5}, {"11110", 6},
    {"111110", 7}, {"1111110", 8},
};
const Mpeg1CodeTree::Entry kDcChroma[] = {
    {"00", 0}, {"01", 1}, {"10", 2}, {"110", 3}, {"1110", 4}, {"11110", 5}, {"111110", 6},
    {"1111110", 7}, {"11111110", 8},
};

#define RL(run, level) ((run) << 8 | (level))
const Mpeg1CodeTree::Entry kCoeff[] = {
    {"10", CoeffEnd}, {"000001", CoeffEscape},
    {"11", RL(0, 1)}, {"011", RL(1, 1)}, {"0100", RL(0, 2)}, {"0101", RL(2, 1)}, {"00101", RL(0, 3)},
    {"00111", RL(3, 1)}, {"00110", RL(4, 1)}, {"000110", RL(1, 2)}, {"000111", RL(5, 1)},
    {"000101", RL(6, 1)}, {"000100", RL(7, 1)}, {"0000110", RL(0, 4)}, {"0000100", RL(2, 2)},
    {"0000111", RL(8, 1)}, {"0000101", RL(9, 1)}, {"00100110", RL(0, 5)}, {"00100001", RL(0, 6)},
    {"00100101", RL(1, 3)}, {"00100100", RL(3, 2)}, {"00100111", RL(10, 1)}, {"00100011", RL(11, 1)},
    {"00100010", RL(12, 1)}, {"00100000", RL(13, 1)}, {"0000001010", RL(0, 7)},
    {"0000001100", RL(1, 4)}, {"0000001011", RL(2, 3)}, {"0000001111", RL(4, 2)},
    {"0000001001", RL(5, 2)}, {"0000001110", RL(14, 1)}, {"0000001101", RL(15, 1)},
    {"0000001000", RL(16, 1)}, {"000000011101", RL(0, 8)}, {"000000011000", RL(0, 9)},
    {"000000010011", RL(0, 10)}, {"000000010000", RL(0, 11)}, {"000000011011", RL(1, 5)},
    {"000000010100", RL(2, 4)}, {"000000011100", RL(3, 3)}, {"000000010010", RL(4, 3)},
    {"000000011110", RL(6, 2)}, {"000000010101", RL(7, 2)}, {"000000010001", RL(8, 2)},
    {"000000011111", RL(17, 1)}, {"000000011010", RL(18, 1)}, {"000000011001", RL(19, 1)},
    {"000000010111", RL(20, 1)}, {"000000010110", RL(21, 1)}, {"0000000011010", RL(0, 12)},
    {"0000000011001", RL(0, 13)}, {"0000000011000", RL(0, 14)}, {"0000000010111", RL(0, 15)},
    {"0000000010110", RL(1, 6)}, {"0000000010101", RL(1, 7)}, {"0000000010100", RL(2, 5)},
    {"0000000010011", RL(3, 4)}, {"0000000010010", RL(5, 3)}, {"0000000010001", RL(9, 2)},
    {"0000000010000", RL(10, 2)}, {"0000000011111", RL(22, 1)}, {"0000000011110", RL(23, 1)},
    {"0000000011101", RL(24, 1)}, {"0000000011100", RL(25, 1)}, {"0000000011011", RL(26, 1)},
    {"00000000011111", RL(0, 16)}, {"00000000011110", RL(0, 17)}, {"00000000011101", RL(0, 18)},
    {"00000000011100", RL(0, 19)}, {"00000000011011", RL(0, 20)}, {"00000000011010", RL(0, 21)},
    {"00000000011001", RL(0, 22)}, {"00000000011000", RL(0, 23)}, {"00000000010111", RL(0, 24)},
    {"00000000010110", RL(0, 25)}, {"00000000010101", RL(0, 26)}, {"00000000010100", RL(0, 27)},
    {"00000000010011", RL(0, 28)}, {"00000000010010", RL(0, 29)}, {"00000000010001", RL(0, 30)},
    {"00000000010000", RL(0, 31)}, {"000000000011000", RL(0, 32)}, {"000000000010111", RL(0, 33)},
    {"000000000010110", RL(0, 34)}, {"000000000010101", RL(0, 35)}, {"000000000010100", RL(0, 36)},
    {"000000000010011", RL(0, 37)}, {"000000000010010", RL(0, 38)}, {"000000000010001", RL(0, 39)},
    {"000000000010000", RL(0, 40)}, {"000000000011111", RL(1, 8)}, {"000000000011110", RL(1, 9)},
    {"000000000011101", RL(1, 10)}, {"000000000011100", RL(1, 11)}, {"000000000011011", RL(1, 12)},
    {"000000000011010", RL(1, 13)}, {"000000000011001", RL(1, 14)}, {"0000000000010011", RL(1, 15)},
    {"0000000000010010", RL(1, 16)}, {"0000000000010001", RL(1, 17)}, {"0000000000010000", RL(1, 18)},
    {"0000000000010100", RL(6, 3)}, {"0000000000011010", RL(11, 2)}, {"0000000000011001", RL(12, 2)},
    {"0000000000011000", RL(13, 2)}, {"0000000000010111", RL(14, 2)}, {"0000000000010110", RL(15, 2)},
    {"0000000000010101", RL(16, 2)}, {"0000000000011111", RL(27, 1)}, {"0000000000011110", RL(28, 1)},
    {"0000000000011101", RL(29, 1)}, {"0000000000011100", RL(30, 1)}, {"0000000000011011", RL(31, 1)},
};
#undef RL

template <size_t N>
Mpeg1CodeTree Tree(const Mpeg1CodeTree::Entry (&entries)[N]) {
  return Mpeg1CodeTree(entries, N);
}

const Mpeg1CodeTree& IncrementTree() { static const Mpeg1CodeTree t = Tree(kIncrement); return t; }
const Mpeg1CodeTree& TypeTree(int picture_type) {
  static const Mpeg1CodeTree i = Tree(kTypeI), p = Tree(kTypeP), b = Tree(kTypeB);
  return picture_type == 1 ? i : picture_type == 2 ? p : b;
}
const Mpeg1CodeTree& PatternTree() { static const Mpeg1CodeTree t = Tree(kPattern); return t; }
const Mpeg1CodeTree& MotionTree() { static const Mpeg1CodeTree t = Tree(kMotion); return t; }
const Mpeg1CodeTree& DcLumaTree() { static const Mpeg1CodeTree t = Tree(kDcLuma); return t; }
const Mpeg1CodeTree& DcChromaTree() { static const Mpeg1CodeTree t = Tree(kDcChroma); return t; }

// The DC size codes of luma (0) and chroma (1) by the next eight bits, as their trees resolve them:
// the size (0 for a code that does not exist) and the bits taken. One table of fixed width for both
// spares loading each tree's width and checking its guard per block.
struct DcSizes {
  uint8_t size[2][256];
  uint8_t length[2][256];
  DcSizes() {
    const Mpeg1CodeTree* trees[2] = {&DcLumaTree(), &DcChromaTree()};
    for (int c = 0; c < 2; ++c) {
      const Mpeg1CodeTree& t = *trees[c];
      for (int i = 0; i < 256; ++i) {
        const Mpeg1CodeTree::Step step = t.table[i >> (8 - t.bits)];
        size[c][i] = uint8_t(step.value == Mpeg1CodeTree::Invalid ? 0 : step.value);
        length[c][i] = uint8_t(step.length);
      }
    }
  }
};
const DcSizes kDcSizes;

// The motion codes (at most 11 bits) by the next 11 bits, as the tree resolves them with its second
// table too: the code (0 for one that does not exist, as the vectors read it) and the bits taken.
// One look-up a component, at a fixed width, with no call to reach the tree.
struct MotionSteps {
  static constexpr int Bits = 11;
  int8_t code[1 << Bits];
  uint8_t length[1 << Bits];
  MotionSteps() {
    const Mpeg1CodeTree& t = MotionTree();
    for (int i = 0; i < 1 << Bits; ++i) {
      Mpeg1CodeTree::Step step = t.table[i >> (Bits - t.bits)];
      int taken = step.length;
      if (taken == 0) {
        const int after = (i >> (Bits - t.bits - t.rest_bits)) & ((1 << t.rest_bits) - 1);
        step = t.rest[size_t(step.value) + size_t(after)];
        taken = t.bits + step.length;
      }
      code[i] = int8_t(step.value == Mpeg1CodeTree::Invalid ? 0 : step.value);
      length[i] = uint8_t(taken);
    }
  }
};
const MotionSteps kMotionSteps;
const Mpeg1CodeTree& CoeffTree() { static const Mpeg1CodeTree t = Tree(kCoeff); return t; }

const uint8_t kZigzag[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
};

const uint8_t kDefaultIntra[64] = {
    8,  16, 19, 22, 26, 27, 29, 34, 16, 16, 22, 24, 27, 29, 34, 37, 19, 22, 26, 27, 29, 34,
    34, 38, 22, 22, 26, 27, 29, 34, 37, 40, 22, 26, 27, 29, 32, 35, 40, 48, 26, 27, 29, 32,
    35, 40, 48, 58, 26, 27, 29, 34, 38, 46, 56, 69, 27, 29, 35, 38, 46, 56, 69, 83,
};

// The prescale factor of each scan position.
struct ScanPrescale {
  int32_t value[64];
  ScanPrescale() {
    for (int i = 0; i < 64; ++i) value[i] = Idct::PrescaleFactor(kZigzag[i]);
  }
};
const ScanPrescale kScanPrescale;

// The zigzag order by the scan position after a coefficient's own (1..64): where a run ends.
struct ZigzagAfter {
  uint8_t value[65];
  ZigzagAfter() {
    value[0] = 0;
    for (int i = 1; i <= 64; ++i) value[i] = kZigzag[i - 1];
  }
};
const ZigzagAfter kZigzagAfter;

// The coefficient codes with their sign bit, looked up by the next Bits bits: bits taken, run plus
// one, magnitude and sign (twice the magnitude, plus one when negative) of the code there and, when
// the code after it lies whole in the same bits, the run plus one and the magnitude and sign of that
// one too (else a run of 0 and level 0, which writes zero to the first one's place before the first is
// written). Codes that begin with seven zeros are found in `long_codes` by the ten bits after them,
// picked without a branch. Without bits taken, the kind says what the code is: the end of block
// ("10"), the escape ("000001"), or none the tables hold, read as the code table gives it. The first
// coefficient of a non-intra block reads "1s" as level 1 of sign s.
// Four bytes an entry keep the tables, with the level table and the picture, in the nearest cache.
enum StepKind : uint8_t { StepOther = 0, StepEnd = 1, StepEscape = 2 };
struct CoeffStep {
  uint8_t length = 0;
  uint8_t run1 = StepOther;  // run + 1, or the kind when length is 0
  uint8_t level = 0;         // 2 magnitude + 1 when negative: the level table's row
  uint8_t second = 0;        // the second code's run + 1, and its level row times 16
};
static_assert(sizeof(CoeffStep) == 4);
struct CoeffSteps {
  static constexpr int Bits = 11;
  static constexpr int LongPrefix = 7, LongBits = 10;
  // The first coefficient of a non-intra block by the top half of its indices, then every other
  // coefficient: that first one's table is `steps[index ^ Half]`, the others' `next[index]`.
  static constexpr int Half = 1 << (Bits - 1);
  // One array, so that Find's offset from either table to the long codes stays inside it.
  CoeffStep all[Half + (1 << Bits) + (1 << LongBits)];
  CoeffStep* const steps = all;
  CoeffStep* const next = all + Half;
  CoeffStep* const long_codes = all + Half + (1 << Bits);
  // Every index whose leading bits are the code (less its first `skip` bits); a signed level takes
  // its sign from the bit after the code.
  static void Fill(CoeffStep* table, int table_bits, int code, int bits, int skip, CoeffStep step,
                   bool signed_level) {
    int free = table_bits - (bits - skip);
    code &= (1 << (bits - skip)) - 1;
    for (int rest = 0; rest < 1 << free; ++rest) {
      CoeffStep s = step;
      if (signed_level && ((rest >> (free - 1)) & 1)) s.level |= 1;
      table[(code << free) | rest] = s;
    }
  }
  // The step for the bits at the top of `cache`: from the first coefficient's table (`First`) or the
  // others', unless the bits begin with seven zeros, when the 17 bits on top are under 2^LongBits
  // and index `long_codes` as they are. The choice is a conditional move: as a branch it would go
  // the wrong way for every long code, and as a mask it put four more steps between one code's
  // look-up and the next.
  template <bool First>
  const CoeffStep* Find(uint64_t cache) const {
    constexpr uint64_t table = First ? 0 : Half;  // where the table starts in `all`
    constexpr uint64_t longs = Half + (1 << Bits) - table;
    const uint64_t top = cache >> (64 - Bits);
    uint64_t index = First ? top ^ Half : top;
    const uint64_t longer = (cache >> (64 - LongPrefix - LongBits)) + longs;
#if defined(__x86_64__) && defined(__GNUC__)
    asm("cmpq %[bound], %[top]\n\tcmovbq %[longer], %[index]"
        : [index] "+r"(index)
        : [top] "r"(top), [bound] "i"(1u << (Bits - LongPrefix)), [longer] "r"(longer)
        : "cc");
#else
    if (top < (1u << (Bits - LongPrefix))) index = longer;
#endif
    return all + table + index;
  }
  CoeffSteps() {
    // One code an entry first, then the codes that fit behind them.
    CoeffStep single[1 << Bits], first[1 << Bits];
    for (auto& s : single) s = {};
    for (int i = 0; i < 1 << LongBits; ++i) long_codes[i] = {};
    for (const auto& e : kCoeff) {
      int bits = int(std::strlen(e.bits));
      int code = 0;
      for (int i = 0; i < bits; ++i) code = code * 2 + (e.bits[i] == '1');
      CoeffStep step{uint8_t(bits + 1), uint8_t((e.value >> 8) + 1), uint8_t(2 * (e.value & 0xFF))};
      if (e.value == CoeffEnd) {
        Fill(single, Bits, code, bits, 0, {0, StepEnd}, false);
      } else if (e.value == CoeffEscape) {
        Fill(single, Bits, code, bits, 0, {0, StepEscape}, false);
      } else if (bits + 1 <= Bits) {
        Fill(single, Bits, code, bits, 0, step, true);
      } else if (bits >= LongPrefix && (code >> (bits - LongPrefix)) == 0 &&
                 bits + 1 - LongPrefix <= LongBits) {
        Fill(long_codes, LongBits, code, bits, LongPrefix, step, true);
      }
    }
    for (int i = 0; i < 1 << Bits; ++i) {
      if (i >> (Bits - 1)) first[i] = {2, 1, uint8_t(2 + ((i >> (Bits - 2)) & 1))};
      else first[i] = single[i];
    }
    auto pair = [&](const CoeffStep& s, int index) {
      if (s.length == 0) return s;
      CoeffStep p = s;
      const CoeffStep& after = single[(index << s.length) & ((1 << Bits) - 1)];
      // The second code's run + 1 and level row each fit in four bits (it is at most 8 bits long).
      if (after.length != 0 && s.length + after.length <= Bits && after.run1 < 16 && after.level < 16) {
        p.length = uint8_t(s.length + after.length);
        p.second = uint8_t(after.run1 | after.level << 4);
      }
      return p;
    };
    for (int i = 0; i < 1 << Bits; ++i) next[i] = pair(single[i], i);
    for (int i = Half; i < 1 << Bits; ++i) steps[i ^ Half] = pair(first[i], i);
  }
};
const CoeffSteps kCoeffSteps;

const double kFrameRates[16] = {0, 24000.0 / 1001, 24, 25, 30000.0 / 1001, 30, 50, 60000.0 / 1001, 60,
                                0, 0, 0, 0, 0, 0, 0};

}  // namespace

Mpeg1VideoDecoder::Mpeg1VideoDecoder(std::unique_ptr<Mpeg1Buffer> buffer)
    : buffer_(std::move(buffer)), levels_(size_t(2 * 32 * 64 * LevelRows)) {
  std::memset(blocks_, 0, sizeof blocks_);
  start_code_ = -1;
  HasHeader();
}

bool Mpeg1VideoDecoder::HasHeader() {
  if (refusal_) return false;
  if (has_sequence_header_) return true;
  if (start_code_ != 0xB3) {
    do {
      start_code_ = buffer_->NextStartCode();
      // The stamps of pictures passed over are theirs, not the next picture's.
      if (start_code_ == 0x00) buffer_->TakeStamp(buffer_->Offset(buffer_->Tell() - 4));
    } while (start_code_ != 0xB3 && start_code_ != -1);
    if (start_code_ == -1) return false;
    NoteUnit(start_code_);
  }
  if (!ReadSequenceHeader()) return false;
  return has_sequence_header_;
}

// The first sequence header sizes the frames. A later one's matrices (or the default ones where it
// carries none) hold from there on, and a new picture size gets new frames; the frame rate stays the
// first header's, so that the pictures' stamps run on.
bool Mpeg1VideoDecoder::ReadSequenceHeader() {
  Mpeg1Buffer& b = *buffer_;
  // A short stream that has ended is read as it stands (missing bits read as zeros).
  if (!b.Has(1088) && !b.Ended()) return false;
  start_code_ = -1;
  int w = int(b.Read(12));
  int h = int(b.Read(12));
  b.Skip(4);
  double rate = kFrameRates[b.Read(4)];
  // A size of 0 or a forbidden or reserved frame rate leaves no pictures to stamp.
  if (w == 0 || h == 0 || rate == 0) return false;
  b.Skip(30);
  uint8_t intra[64], non_intra[64];
  if (b.Read(1)) {
    for (int i = 0; i < 64; ++i) intra[kZigzag[i]] = uint8_t(b.Read(8));
  } else {
    std::memcpy(intra, kDefaultIntra, 64);
  }
  if (b.Read(1)) {
    for (int i = 0; i < 64; ++i) non_intra[kZigzag[i]] = uint8_t(b.Read(8));
  } else {
    std::memset(non_intra, 16, 64);
  }
  // Most streams repeat the same header before every group: the scaled tables stay.
  if (!has_sequence_header_ || std::memcmp(intra, intra_matrix_, 64) != 0 ||
      std::memcmp(non_intra, non_intra_matrix_, 64) != 0) {
    std::memcpy(intra_matrix_, intra, 64);
    std::memcpy(non_intra_matrix_, non_intra, 64);
    scaled_for_[0] = scaled_for_[1] = -1;
    std::memset(levels_ready_, 0, sizeof levels_ready_);
  }
  if (has_sequence_header_ && w == width && h == height) return true;
  if (!has_sequence_header_) frame_rate = rate;
  // New frames: nothing decoded before is a reference any more.
  has_reference_ = false;
  references_ = 0;
  width = w;
  height = h;
  mb_width_ = (w + 15) / 16;
  mb_height_ = (h + 15) / 16;
  mb_size_ = mb_width_ * mb_height_;
  luma_width_ = mb_width_ * 16;
  luma_height_ = mb_height_ * 16;
  chroma_width_ = mb_width_ * 8;
  chroma_height_ = mb_height_ * 8;
  size_t luma = size_t(luma_width_) * size_t(luma_height_);
  size_t chroma = size_t(chroma_width_) * size_t(chroma_height_);
  memory_.assign((luma + 2 * chroma) * 3, 0);
  uint8_t* p = memory_.data();
  for (Mpeg1Frame& f : frames_) {
    f.width = w;
    f.height = h;
    f.y = {luma_width_, luma_height_, p};
    p += luma;
    f.cr = {chroma_width_, chroma_height_, p};
    p += chroma;
    f.cb = {chroma_width_, chroma_height_, p};
    p += chroma;
  }
  current_ = &frames_[0];
  forward_ = &frames_[1];
  backward_ = &frames_[2];
  has_sequence_header_ = true;
  return true;
}

void Mpeg1VideoDecoder::Rewind() {
  buffer_->Rewind();
  time = 0;
  frames_decoded = 0;
  has_reference_ = false;
  references_ = 0;
  start_code_ = -1;
  unit_start_ = NoUnit;
  picture_stamp_ = Mpeg1Buffer::NoStamp;
  picture_noted_ = false;
  for (Mpeg1Frame& f : frames_) f.stamp = Mpeg1Buffer::NoStamp;
}

void Mpeg1VideoDecoder::StampAndCount(Mpeg1Frame* frame) {
  // A stamp more than 2 ms off the count moves the count there (a join, a picture missing); one
  // more than 0.1 s back or a second ahead is a break in the stamps (clips joined with `cat`,
  // damage), and the count goes on.
  if (frame->stamp != Mpeg1Buffer::NoStamp && frame_rate > 0) {
    const double off = frame->stamp - time;
    if (std::fabs(off) > 0.002 && off >= -0.1 && off <= 1) {
      // Back on the count from the first picture when the stamp lies on it (as a seek places it).
      const long long n = std::llround((frame->stamp - grid_offset) * frame_rate);
      if (std::fabs(grid_offset + double(n) / frame_rate - frame->stamp) <= 0.002) {
        frames_decoded = n;
        time_offset = grid_offset;
        time = time_offset + double(frames_decoded) / frame_rate;
      } else {
        time_offset = frame->stamp - double(frames_decoded) / frame_rate;
        time = frame->stamp;
      }
    }
  }
  frame->stamp = Mpeg1Buffer::NoStamp;
  frame->time = time;
  ++frames_decoded;
  time = time_offset + double(frames_decoded) / frame_rate;
}

static bool EndsPicture(int code) { return !(code >= 0x01 && code <= 0xAF) && code != 0xB2 && code != 0xB5; }

const Mpeg1Frame* Mpeg1VideoDecoder::Decode() {
  if (!HasHeader()) return nullptr;
  Mpeg1Buffer& b = *buffer_;
  for (;;) {
    if (start_code_ == 0xB3) {
      if (!b.Has(1088) && !b.Ended()) return nullptr;
      // The last reference of the old picture size goes out before the frames are made anew.
      const uint32_t size = b.Peek(24);
      if (has_reference_ && (size >> 12) != 0 && (size & 0xFFF) != 0 &&
          (int(size >> 12) != width || int(size & 0xFFF) != height)) {
        has_reference_ = false;
        StampAndCount(backward_);
        return backward_;
      }
      // A header that cannot be read is passed over, and the one before stays in force.
      ReadSequenceHeader();
      start_code_ = -1;
    }
    if (start_code_ != 0x00) {
      do {
        start_code_ = b.NextStartCode();
        // A sequence extension (identifier 1) follows every MPEG-2 sequence header.
        if (start_code_ == 0xB5 && b.Peek(4) == 1) {
          refusal_ = "not MPEG-1 video";
          return nullptr;
        }
        NoteUnit(start_code_);
      } while (start_code_ != 0x00 && start_code_ != 0xB3 && start_code_ != -1);
      if (start_code_ == 0xB3) continue;
    }
    if (start_code_ == -1) {
      if (has_reference_ && b.Ended()) {
        has_reference_ = false;
        StampAndCount(backward_);
        return backward_;
      }
      return nullptr;
    }
    // The whole picture must be held: look for the start code that ends it, keeping every byte.
    if (!b.Ended()) {
      uint64_t at = b.BitPosition();
      bool keep = b.discard_read_bytes;
      b.discard_read_bytes = false;
      int code;
      do {
        code = b.NextStartCode();
      } while (code != -1 && !EndsPicture(code));
      b.discard_read_bytes = keep;
      b.SetBitPosition(at);
      if (code == -1 && !b.Ended()) return nullptr;
      b.ClearEnded();
    }
    b.DiscardReadBytes();
    start_code_ = -1;
    DecodePicture();
    Mpeg1Frame* out;
    if (picture_type_ != 3) ++references_;
    if (picture_type_ == 3 && references_ < 2) {
      // A B picture that leads the first reference after a rewind lacks its forward reference: after a
      // seek into an open group it would show garbage under the intra picture's time.
      continue;
    } else if (picture_type_ == 3) {
      out = current_;
    } else if (!has_reference_) {
      has_reference_ = true;
      continue;
    } else {
      out = forward_;
    }
    StampAndCount(out);
    return out;
  }
}

void Mpeg1VideoDecoder::DecodePicture() {
  Mpeg1Buffer& b = *buffer_;
  const double stamp = picture_stamp_;
  picture_stamp_ = Mpeg1Buffer::NoStamp;
  picture_noted_ = false;
  b.Skip(10);
  picture_type_ = int(b.Read(3));
  b.Skip(16);
  // Types 1 to 3 (I, P, B) and 4 (D: the DC terms alone); the forbidden ones are not decoded.
  if (picture_type_ < 1 || picture_type_ > 4) return;
  if (picture_type_ == 2 || picture_type_ == 3) {
    full_pel_forward_ = b.Read(1) != 0;
    int f_code = int(b.Read(3));
    if (f_code == 0) return;
    forward_r_size_ = f_code - 1;
  }
  if (picture_type_ == 3) {
    full_pel_backward_ = b.Read(1) != 0;
    int f_code = int(b.Read(3));
    if (f_code == 0) return;
    backward_r_size_ = f_code - 1;
  }
  Mpeg1Frame* replaced = nullptr;
  if (picture_type_ != 3) {
    replaced = forward_;
    forward_ = backward_;
  }
  Mpeg1Frame* const picture = current_;
  picture->whole = false;
  picture->stamp = stamp;
  int code = b.NextStartCode();
  for (;;) {
    if (code == 0xB5 || code == 0xB2) {
      code = b.NextStartCode();
    } else if (code >= 0x01 && code <= 0xAF) {
      if (picture_type_ == 4) DecodeDcSlice(code);
      else DecodeSlice(code);
      if (mb_address_ >= mb_size_ - 1) {
        picture->whole = true;
        code = -1;
        break;
      }
      code = b.NextStartCode();
    } else {
      break;
    }
  }
  start_code_ = code;
  if (picture_type_ != 3) {
    backward_ = current_;
    current_ = replaced;
  }
  NoteUnit(code);
}

void Mpeg1VideoDecoder::DecodeSlice(int slice) {
  Mpeg1Buffer& b = *buffer_;
  mb_address_ = (slice - 1) * mb_width_ - 1;
  forward_h_ = forward_v_ = backward_h_ = backward_v_ = 0;
  dc_y_ = dc_cb_ = dc_cr_ = 128;
  quantizer_scale_ = int(b.Read(5));
  while (b.Read(1)) b.Skip(8);
  bool first = true;
  while (mb_address_ < mb_size_ - 1 && b.Peek(23) != 0) {
    int before = mb_address_;
    if (!DecodeMacroblock(first)) break;
    first = false;
    if (mb_address_ <= before) break;
  }
  RunPending();
}

namespace {

// A macroblock address increment: stuffing passed over, each escape adding 33; -1 for a code that
// does not exist.
[[gnu::always_inline]] inline int ReadIncrement(Mpeg1Buffer& b) {
  int increment = 0;
  for (;;) {
    const int code = b.ReadCode(IncrementTree());
    if (code == Mpeg1CodeTree::Invalid) return -1;
    if (code == IncrementStuffing) continue;
    if (code == IncrementEscape) {
      increment += 33;
      continue;
    }
    return increment + code;
  }
}

}  // namespace

// A slice of a D picture: each macroblock is intra, with a DC term alone for each block, which fills
// it, and an end-of-macroblock bit after the six.
void Mpeg1VideoDecoder::DecodeDcSlice(int slice) {
  Mpeg1Buffer& b = *buffer_;
  mb_address_ = (slice - 1) * mb_width_ - 1;
  dc_y_ = dc_cb_ = dc_cr_ = 128;
  b.Skip(5);  // the quantiser scale, which DC terms do not use
  while (b.Read(1)) b.Skip(8);
  for (bool first = true; mb_address_ < mb_size_ - 1 && b.Peek(23) != 0; first = false) {
    const int increment = ReadIncrement(b);
    if (increment < 0) return;
    if (!first && increment > 1) dc_y_ = dc_cb_ = dc_cr_ = 128;
    mb_address_ += increment;
    if (mb_address_ < 0 || mb_address_ >= mb_size_ || b.Read(1) != 1) return;
    mb_row_ = mb_address_ / mb_width_;
    mb_col_ = mb_address_ % mb_width_;
    for (int block = 0; block < 6; ++block) {
      int* predictor = block < 4 ? &dc_y_ : block == 4 ? &dc_cb_ : &dc_cr_;
      int size = b.ReadCode(block < 4 ? DcLumaTree() : DcChromaTree());
      if (size == Mpeg1CodeTree::Invalid) return;
      if (size > 0) {
        int diff = int(b.Read(size));
        if (!(diff & (1 << (size - 1)))) diff -= (1 << size) - 1;
        *predictor += diff;
      }
      const uint8_t value = uint8_t(std::clamp(*predictor, 0, 255));
      const Mpeg1Plane& plane = block < 4 ? current_->y : block == 4 ? current_->cb : current_->cr;
      const int x = block < 4 ? mb_col_ * 16 + (block & 1) * 8 : mb_col_ * 8;
      const int y = block < 4 ? mb_row_ * 16 + (block >> 1) * 8 : mb_row_ * 8;
      for (int row = 0; row < 8; ++row)
        std::memset(plane.data + size_t(y + row) * size_t(plane.width) + size_t(x), value, 8);
    }
    b.Skip(1);  // end of macroblock
  }
}

bool Mpeg1VideoDecoder::DecodeMacroblock(bool first) {
  Mpeg1Buffer& b = *buffer_;
  int increment = ReadIncrement(b);
  if (increment < 0) return false;
  // The next macroblock in line steps along from the last one's place, without a division.
  const bool next_in_line = !first && increment == 1;
  const int last_row = mb_row_, last_col = mb_col_;
  if (first) {
    mb_address_ += increment;
  } else {
    if (mb_address_ + increment >= mb_size_) return false;
    if (increment > 1) {
      dc_y_ = dc_cb_ = dc_cr_ = 128;
      if (picture_type_ == 2) {
        forward_h_ = forward_v_ = 0;
        mb_forward_ = true;
        mb_backward_ = false;
        mb_intra_ = false;
      }
      // Row and column step along without a division per macroblock.
      mb_row_ = (mb_address_ + 1) / mb_width_;
      mb_col_ = (mb_address_ + 1) % mb_width_;
      const Mpeg1Frame* still = nullptr;
      const Mpeg1Frame* other = nullptr;
      if (!mb_intra_ && StillSources(still, other)) {
        // A run of still macroblocks is copied row segment by row segment, a whole segment a row.
        int address = mb_address_ + 1;
        for (int left = increment - 1; left > 0;) {
          int row = address / mb_width_, col = address % mb_width_;
          int count = std::min(left, mb_width_ - col);
          CopyStillRun(*still, other, row, col, count);
          address += count;
          left -= count;
        }
        mb_address_ += increment - 1;
        increment = 1;
      }
      while (increment > 1) {
        ++mb_address_;
        if (!mb_intra_) PredictMacroblock();
        if (++mb_col_ == mb_width_) mb_col_ = 0, ++mb_row_;
        --increment;
      }
    }
    ++mb_address_;
  }
  if (mb_address_ < 0) return false;
  if (next_in_line) {
    mb_row_ = last_row;
    mb_col_ = last_col + 1;
    if (mb_col_ == mb_width_) mb_col_ = 0, ++mb_row_;
  } else {
    mb_row_ = mb_address_ / mb_width_;
    mb_col_ = mb_address_ % mb_width_;
  }
  if (mb_row_ >= mb_height_) return false;

  int type = b.ReadCode(TypeTree(picture_type_));
  if (type == Mpeg1CodeTree::Invalid) return false;
  mb_intra_ = type & TypeIntra;
  mb_pattern_ = type & TypePattern;
  mb_backward_ = type & TypeBackward;
  mb_forward_ = type & TypeForward;
  mb_quant_ = type & TypeQuant;
  if (mb_quant_) quantizer_scale_ = int(b.Read(5));

  if (mb_intra_) {
    forward_h_ = forward_v_ = backward_h_ = backward_v_ = 0;
  } else {
    dc_y_ = dc_cb_ = dc_cr_ = 128;
    if (mb_forward_) {
      DecodeMotionPair(forward_r_size_, forward_h_, forward_v_);
    } else if (picture_type_ == 2) {
      forward_h_ = forward_v_ = 0;
    }
    if (mb_backward_) DecodeMotionPair(backward_r_size_, backward_h_, backward_v_);
    if (picture_type_ == 2) mb_forward_ = true;
    PredictMacroblock();
  }

  int pattern;
  if (mb_pattern_) {
    pattern = b.ReadCode(PatternTree());
    if (pattern == Mpeg1CodeTree::Invalid) return false;
  } else {
    pattern = mb_intra_ ? 63 : 0;
  }
  if (pattern == 0) return true;
  // Where each block goes: four luma blocks, then Cb and Cr.
  uint8_t* const luma = current_->y.data + size_t(mb_row_ * 16) * size_t(luma_width_) + size_t(mb_col_ * 16);
  const size_t chroma = size_t(mb_row_ * 8) * size_t(chroma_width_) + size_t(mb_col_ * 8);
  const size_t below = size_t(luma_width_) * 8;
  uint8_t* const dest[6] = {luma, luma + 8, luma + below, luma + below + 8, current_->cb.data + chroma,
                            current_->cr.data + chroma};
  // Only the coded blocks are visited, first to last: one branch whose count varies, rather than six
  // whose outcomes do. The bit position stays in hand from block to block: through the buffer,
  // each block's first load waited on the last block's store.
  uint64_t pos = b.BitPosition();
  for (unsigned left = unsigned(pattern); left != 0;) {
    const int top = 31 - __builtin_clz(left);
    left ^= 1u << top;
    const int block = 5 - top;
    DecodeBlock(block, dest[block], block < 4 ? luma_width_ : chroma_width_, pos);
  }
  b.SetBitPosition(pos);
  return true;
}

namespace {

// The vector from the last one, a motion code and its residual bits, wrapped into range.
// Without branches: the codes' signs and sizes are what the processor cannot foresee. With r_size 0
// the residual is 0 and the delta is the code itself.
inline int MotionVector(int r_size, int code, int residual, int previous) {
  const int f = 1 << r_size;
  const int sign = code >> 31;
  const int magnitude = (code ^ sign) - sign;
  const int size = (((magnitude - 1) << r_size) + residual + 1) & -int(magnitude != 0);
  int vector = previous + ((size ^ sign) - sign);
  vector += (f << 5) * (int(vector < -(f << 4)) - int(vector > (f << 4) - 1));
  return vector;
}

}  // namespace

int Mpeg1VideoDecoder::DecodeMotion(int r_size, int previous) {
  Mpeg1Buffer& b = *buffer_;
  int code = b.ReadCode(MotionTree());
  if (code == Mpeg1CodeTree::Invalid) code = 0;
  const int residual = r_size != 0 && code != 0 ? int(b.Read(r_size)) : 0;
  return MotionVector(r_size, code, residual, previous);
}

// Both components of a vector. With eight bytes held (both codes with their residuals take at most
// 34 bits), one load serves both; otherwise each is read on its own.
void Mpeg1VideoDecoder::DecodeMotionPair(int r_size, int& h, int& v) {
  Mpeg1Buffer& b = *buffer_;
  const uint64_t pos = b.BitPosition();
  if ((pos >> 3) + 8 <= b.Length()) [[likely]] {
    const uint64_t word = LoadBigEndian64(b.Data() + (pos >> 3)) << (pos & 7);
    // The residual's bits after `taken` bits, none for a code of 0 (the top bit shifted away, then
    // 63 - bits more, leaves nothing when there are none).
    auto component = [&](int taken, int& code, int& residual) {
      const size_t index = size_t((word << taken) >> (64 - MotionSteps::Bits));
      code = kMotionSteps.code[index];
      taken += kMotionSteps.length[index];
      const int bits = r_size & -int(code != 0);
      residual = int(((word << taken) >> 1) >> (63 - bits));
      return taken + bits;
    };
    int code_h, residual_h, code_v, residual_v;
    const int taken = component(component(0, code_h, residual_h), code_v, residual_v);
    b.SetBitPosition(pos + uint64_t(taken));
    h = MotionVector(r_size, code_h, residual_h, h);
    v = MotionVector(r_size, code_v, residual_v, v);
    return;
  }
  h = DecodeMotion(r_size, h);
  v = DecodeMotion(r_size, v);
}

namespace {

// Where the block of `size` at (x, y) moved by a half-sample vector starts in a plane of width x
// height, with its steps as hx * 2 + hy; false when the source rectangle is not all in the plane.
bool SourceAt(int x, int y, int mv_x, int mv_y, int size, int width, int height, size_t& at, int& steps) {
  const int sx = x + (mv_x >> 1), sy = y + (mv_y >> 1), hx = mv_x & 1, hy = mv_y & 1;
  if (sx < 0 || sy < 0 || sx + size + hx > width || sy + size + hy > height) return false;
  at = size_t(sy) * size_t(width) + size_t(sx);
  steps = hx * 2 + hy;
  return true;
}

// Copies or averages a size x size block from `src` moved by (mv_x, mv_y) half samples.
template <int Size>
void PredictBlock(const Mpeg1Plane& src, const Mpeg1Plane& dst, int x, int y, int mv_x, int mv_y, bool average) {
  size_t at = 0;
  int steps = 0;
  if (!SourceAt(x, y, mv_x, mv_y, Size, src.width, src.height, at, steps)) return;
  const int stride = src.width;
  uint8_t* d = dst.data + size_t(y) * size_t(stride) + size_t(x);
  Predict::Sse2(src.data + at, d, stride, Size, steps >> 1, steps & 1, average);
}

// PredictBlock<8> of both chroma planes at once (they share their size, so their bounds).
void PredictChroma(const Mpeg1Frame& source, const Mpeg1Frame& dest, int x, int y, int mv_x, int mv_y, bool average) {
  const Mpeg1Plane& cr = source.cr;
  size_t from = 0;
  int steps = 0;
  if (!SourceAt(x, y, mv_x, mv_y, 8, cr.width, cr.height, from, steps)) return;
  const int stride = cr.width;
  const size_t to = size_t(y) * size_t(stride) + size_t(x);
  Predict::Sse2Pair(cr.data + from, source.cb.data + from, dest.cr.data + to, dest.cb.data + to, stride, steps >> 1,
                    steps & 1, average);
}


// A prediction from `forward` averaged with one from `backward`, in one pass when all four source
// rectangles lie in their planes (false otherwise: nothing written).
bool PredictBoth(const Mpeg1Frame& forward, const Mpeg1Frame& backward, const Mpeg1Frame& dest, int x, int y,
                 int fh, int fv, int bh, int bv) {
  const Mpeg1Plane& luma = dest.y;
  const Mpeg1Plane& chroma = dest.cr;
  size_t lf, lb, cf, cb;
  int slf, slb, scf, scb;
  if (!SourceAt(x, y, fh, fv, 16, luma.width, luma.height, lf, slf) ||
      !SourceAt(x, y, bh, bv, 16, luma.width, luma.height, lb, slb) ||
      !SourceAt(x / 2, y / 2, fh / 2, fv / 2, 8, chroma.width, chroma.height, cf, scf) ||
      !SourceAt(x / 2, y / 2, bh / 2, bv / 2, 8, chroma.width, chroma.height, cb, scb))
    return false;
  const size_t to = size_t(y) * size_t(luma.width) + size_t(x);
  Predict::Sse2Both(forward.y.data + lf, backward.y.data + lb, dest.y.data + to, luma.width, slf, slb);
  const size_t cto = size_t(y / 2) * size_t(chroma.width) + size_t(x / 2);
  Predict::Sse2BothPair(forward.cr.data + cf, forward.cb.data + cf, backward.cr.data + cb, backward.cb.data + cb,
                        dest.cr.data + cto, dest.cb.data + cto, chroma.width, scf, scb);
  return true;
}

}  // namespace

void Mpeg1VideoDecoder::Predict(const Mpeg1Frame& source, int mv_x, int mv_y, bool average) {
  int x = mb_col_ * 16, y = mb_row_ * 16;
  if ((mv_x | mv_y) == 0 && !average) {
    // Still macroblocks (most skipped ones) are plain copies of the same place: no bounds to check.
    CopyStill(source, nullptr);
    return;
  }
  PredictBlock<16>(source.y, current_->y, x, y, mv_x, mv_y, average);
  PredictChroma(source, *current_, x / 2, y / 2, mv_x / 2, mv_y / 2, average);
}

// The macroblock's place in `source` copied, or averaged with the same place in `other` (rounding up,
// as a copy then an averaging pass over it would).
void Mpeg1VideoDecoder::CopyStill(const Mpeg1Frame& source, const Mpeg1Frame* other) {
  int x = mb_col_ * 16, y = mb_row_ * 16;
  size_t luma = size_t(y) * size_t(luma_width_) + size_t(x);
  size_t chroma = size_t(y / 2) * size_t(chroma_width_) + size_t(x / 2);
  auto rows = [&](const uint8_t* s, const uint8_t* o, uint8_t* d, int stride, int count, bool wide) {
    for (int row = 0; row < count; ++row, s += stride, o += stride, d += stride) {
      __m128i v = wide ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(s))
                       : _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s));
      if (other) {
        __m128i w = wide ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(o))
                         : _mm_loadl_epi64(reinterpret_cast<const __m128i*>(o));
        v = _mm_avg_epu8(v, w);
      }
      if (wide) _mm_storeu_si128(reinterpret_cast<__m128i*>(d), v);
      else _mm_storel_epi64(reinterpret_cast<__m128i*>(d), v);
    }
  };
  const Mpeg1Frame& o = other ? *other : source;
  rows(source.y.data + luma, o.y.data + luma, current_->y.data + luma, luma_width_, 16, true);
  rows(source.cb.data + chroma, o.cb.data + chroma, current_->cb.data + chroma, chroma_width_, 8, false);
  rows(source.cr.data + chroma, o.cr.data + chroma, current_->cr.data + chroma, chroma_width_, 8, false);
}

// Whether the current prediction is a still copy: of `still`, averaged with `other` when not null.
bool Mpeg1VideoDecoder::StillSources(const Mpeg1Frame*& still, const Mpeg1Frame*& other) const {
  int fh = full_pel_forward_ ? forward_h_ * 2 : forward_h_;
  int fv = full_pel_forward_ ? forward_v_ * 2 : forward_v_;
  other = nullptr;
  if (picture_type_ == 2) {
    still = forward_;
    return (fh | fv) == 0;
  }
  int bh = full_pel_backward_ ? backward_h_ * 2 : backward_h_;
  int bv = full_pel_backward_ ? backward_v_ * 2 : backward_v_;
  if (mb_forward_ && mb_backward_) {
    still = forward_;
    other = backward_;
    return (fh | fv | bh | bv) == 0;
  }
  if (mb_forward_) {
    still = forward_;
    return (fh | fv) == 0;
  }
  if (mb_backward_) {
    still = backward_;
    return (bh | bv) == 0;
  }
  return false;
}

// CopyStill over `count` macroblocks side by side from (row, col).
void Mpeg1VideoDecoder::CopyStillRun(const Mpeg1Frame& source, const Mpeg1Frame* other, int row, int col, int count) {
  auto rows = [&](const Mpeg1Plane& s, const Mpeg1Plane* o, const Mpeg1Plane& d, int size) {
    const size_t at = size_t(row * size) * size_t(s.width) + size_t(col * size);
    const size_t width = size_t(count * size);
    for (int r = 0; r < size; ++r) {
      const size_t line = at + size_t(r) * size_t(s.width);
      if (!o) {
        std::memcpy(d.data + line, s.data + line, width);
        continue;
      }
      size_t x = 0;
      for (; x + 16 <= width; x += 16) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data + line + x));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(o->data + line + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d.data + line + x), _mm_avg_epu8(a, b));
      }
      if (x < width) {
        __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s.data + line + x));
        __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(o->data + line + x));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d.data + line + x), _mm_avg_epu8(a, b));
      }
    }
  };
  rows(source.y, other ? &other->y : nullptr, current_->y, 16);
  rows(source.cb, other ? &other->cb : nullptr, current_->cb, 8);
  rows(source.cr, other ? &other->cr : nullptr, current_->cr, 8);
}

void Mpeg1VideoDecoder::PredictMacroblock() {
  int fh = full_pel_forward_ ? forward_h_ * 2 : forward_h_;
  int fv = full_pel_forward_ ? forward_v_ * 2 : forward_v_;
  if (picture_type_ == 2) {
    Predict(*forward_, fh, fv, false);
    return;
  }
  int bh = full_pel_backward_ ? backward_h_ * 2 : backward_h_;
  int bv = full_pel_backward_ ? backward_v_ * 2 : backward_v_;
  if (mb_forward_ && mb_backward_ && (fh | fv | bh | bv) == 0) {
    CopyStill(*forward_, backward_);
  } else if (mb_forward_ && mb_backward_ &&
             PredictBoth(*forward_, *backward_, *current_, mb_col_ * 16, mb_row_ * 16, fh, fv, bh, bv)) {
  } else if (mb_forward_) {
    Predict(*forward_, fh, fv, false);
    if (mb_backward_) Predict(*backward_, bh, bv, true);
  } else if (mb_backward_) {
    Predict(*backward_, bh, bv, false);
  }
}

namespace {

enum CodeKind { CodeCoefficient, CodeEnd, CodeUnknown };

// One coefficient code read as the code table gives it, with its sign or escape fields: a coefficient
// (run and level set), the end of block, or a code that does not exist. `first_of_non_intra` reads
// "1s" as level 1 of sign s.
[[gnu::noinline]] int ReadCoefficientCode(Mpeg1Buffer& b, bool first_of_non_intra, int& run, int& level) {
  if (first_of_non_intra && b.Peek(1) == 1) {
    b.Skip(1);
    run = 0;
    level = b.Read(1) ? -1 : 1;
    return CodeCoefficient;
  }
  int code = b.ReadCode(CoeffTree());
  if (code == CoeffEnd && !first_of_non_intra) return CodeEnd;
  if (code == CoeffEscape) {
    run = int(b.Read(6));
    level = int(b.Read(8));
    if (level == 0) level = int(b.Read(8));
    else if (level == 128) level = int(b.Read(8)) - 256;
    else if (level > 128) level -= 256;
    return CodeCoefficient;
  }
  if (code >= 0) {
    run = code >> 8;
    level = code & 0xFF;
    if (b.Read(1)) level = -level;
    return CodeCoefficient;
  }
  return CodeUnknown;
}

}  // namespace

// The coefficients of one block after its DC term, dequantised into block_; true when the block has to
// be dropped. `start` is the first scan position.
template <bool Intra>
bool Mpeg1VideoDecoder::ReadCoefficients(int start, const uint8_t* matrix, bool& only_dc_out, uint64_t& pos) {
  // Scan positions and bit counts are kept as wide as the addresses they index, which spares a widening
  // per use.
  size_t n = size_t(start);
  Mpeg1Buffer& b = *buffer_;
  bool dropped = false;
  constexpr bool intra = Intra;
  const int quantizer = quantizer_scale_;
  // Most codes come from one look-up of the next bits held in memory; the rest, and any code near the
  // end of the held data, are read as the code tables give them.
  const CoeffSteps& steps = kCoeffSteps;
  const uint8_t* data = b.Data();
  size_t length = b.Length();
  // The quantiser times the matrix, in scan order, for this quantiser; doubled for intra blocks, whose
  // levels are doubled with no bias.
  int32_t* scaled = scaled_[intra];
  if (scaled_for_[intra] != quantizer) [[unlikely]] {
    for (int i = 0; i < 64; ++i) scaled[i] = quantizer * matrix[kZigzag[i]] * (intra ? 2 : 1);
    scaled_for_[intra] = quantizer;
    levels_now_[intra] = LevelTable(intra, quantizer);
  }
  const int32_t* prescale = kScanPrescale.value;
  const uint8_t* zigzag = kZigzag;
  int32_t* out = block_;
  constexpr int bias = intra ? 0 : 1;
  // The value of a level at scan position `at` as the standard gives it: an even value steps one
  // towards zero, then the value is clamped to -2048..2047.
  auto place = [&](int at, int level) {
    int negative = level >> 31;
    int magnitude = (level ^ negative) - negative;
    int value = ((2 * magnitude + bias) * (scaled[at] >> (intra ? 1 : 0))) >> 4;
    value -= (value != 0) & ~value & 1;
    value = std::min(value, 2047 - negative);
    value = (value ^ negative) - negative;
    out[zigzag[at]] = Idct::Prescaled(value, prescale[at]);
  };
  // The next bits in hand, top first, from bit position `pos`. Each step also loads the bits at its
  // own position, which do not wait on its look-up; the bits after the step are those shifted by
  // its length, so no refill waits on a branch. Near the end of the held data the bits in hand are
  // zeros, which the tables send to the code-by-code reading below.
  // `last` is the last bit position with eight bytes held from its byte (-1 when none is).
  int64_t last = int64_t(length) * 8 - 57;
  auto load_at = [&](uint64_t at) -> uint64_t {
    if (int64_t(at) <= last) [[likely]]
      return LoadBigEndian64(data + (at >> 3)) << (at & 7);
    return 0;
  };
  uint64_t cache = load_at(pos);
  // Every level a step holds comes prescaled from the quantiser's table, by the step's level byte
  // (0..2 LevelsPerPosition + 1, rows 0 and 1 zeros) and scan position n (1..64, one past the position).
  const int32_t* levels = levels_now_[intra] - 1;
  const uint8_t* zigzag_after = kZigzagAfter.value;
  auto fast = [&](size_t after, size_t level_byte) {
    out[zigzag_after[after]] = levels[level_byte * 64 + after];
  };
  const CoeffStep* step = intra ? steps.Find<false>(cache) : steps.Find<true>(cache);
  for (;;) {
    const uint64_t ahead = load_at(pos);  // the bits of `cache` and more
    const size_t length_bits = step->length;
    if (length_bits != 0) [[likely]] {
      pos += uint64_t(length_bits);
      cache = ahead << length_bits;
      const size_t first = n + step->run1;
      const size_t second = first + (step->second & 15);
      n = second;
      if (second > 64) [[unlikely]] {
        // Read on to the end of the block so the next one starts in its place.
        if (first <= 64) fast(first, step->level);
        dropped = true;
      } else {
        // A step of one code writes zero to its place first.
        fast(second, step->second >> 4);
        fast(first, step->level);
      }
    } else {
      int run, level;
      if (step->run1 == StepEnd) {
        pos += 2;
        break;
      } else if (step->run1 == StepEscape) {
        run = int((cache >> (64 - 12)) & 63);
        level = int((cache >> (64 - 20)) & 255);
        int extra = int((cache >> (64 - 28)) & 255);
        int taken = 20;
        if (level == 0) level = extra, taken = 28;
        else if (level == 128) level = extra - 256, taken = 28;
        else if (level > 128) level -= 256;
        pos += uint64_t(taken);
        cache = ahead << taken;
      } else {
        b.SetBitPosition(pos);
        const int kind = ReadCoefficientCode(b, !intra && n == 0, run, level);
        // Reading may have called for more data, which moves the held bytes.
        data = b.Data();
        length = b.Length();
        last = int64_t(length) * 8 - 57;
        pos = b.BitPosition();
        cache = load_at(pos);
        if (kind != CodeCoefficient) {
          dropped |= kind == CodeUnknown;
          break;
        }
      }
      n += size_t(run + 1);
      if (n > 64) dropped = true;
      else place(int(n) - 1, level);
    }
    // The last block's transform, now that its coefficients' stores have long gone out and this
    // block's first step is taken: the vector work then runs beside the rest of its reading.
    if (pending_.block) RunPending();
    // Every block ends on "10" right after a code (near the end of the held data the bits in hand
    // are zeros, and the code-by-code reading finds it).
    if ((cache >> 62) == 2) {
      pos += 2;
      break;
    }
    step = steps.Find<false>(cache);
  }
  RunPending();  // for a block that ended on its first step
  // Scan positions only grow, so a block of its first coefficient alone ends at 1.
  only_dc_out = n <= 1;
  return dropped;
}

const int32_t* Mpeg1VideoDecoder::LevelTable(bool intra, int quantizer) {
  int32_t* table = levels_.data() + size_t((intra ? 32 : 0) + quantizer) * 64 * LevelRows;
  if (levels_ready_[intra][quantizer]) return table;
  const uint8_t* matrix = intra ? intra_matrix_ : non_intra_matrix_;
  for (int at = 0; at < 64; ++at) {
    int weight = quantizer * matrix[kZigzag[at]];
    table[at] = table[64 + at] = 0;
    for (int m = 1; m <= LevelsPerPosition; ++m) {
      int value = ((intra ? 2 * m : 2 * m + 1) * weight) >> 4;
      value -= (value != 0) & ~value & 1;
      // The clamp to -2048..2047 reaches one step further for negative values.
      int32_t* slot = table + m * 2 * 64 + at;
      slot[0] = Idct::Prescaled(std::min(value, 2047), kScanPrescale.value[at]);
      slot[64] = Idct::Prescaled(-std::min(value, 2048), kScanPrescale.value[at]);
    }
  }
  levels_ready_[intra][quantizer] = true;
  return table;
}

inline void Mpeg1VideoDecoder::DecodeBlock(int block, uint8_t* d, int stride, uint64_t& pos) {
  Mpeg1Buffer& b = *buffer_;
  int n = 0;
  const uint8_t* matrix;
  bool dc_alone = false;  // an intra block that ends right after its DC term
  if (mb_intra_) {
    int* predictor = block < 4 ? &dc_y_ : block == 4 ? &dc_cb_ : &dc_cr_;
    if ((pos >> 3) + 8 <= b.Length()) {
      // The size code (at most 8 bits, one look-up), its difference bits and the two bits after them
      // from one load, without branches (sizes and signs are what the processor cannot foresee).
      const uint64_t word = LoadBigEndian64(b.Data() + (pos >> 3)) << (pos & 7);
      const int chroma = block >= 4;
      const int size = kDcSizes.size[chroma][word >> 56];
      const int taken = kDcSizes.length[chroma][word >> 56] + size;
      // The difference's bits (none for size 0: the top bit shifted away, then 63 more); a first bit
      // of 0 marks a negative difference.
      int diff = int(((word << (taken - size)) >> 1) >> (63 - size));
      diff -= ((1 << size) - 1) & -int(diff < ((1 << size) >> 1));
      *predictor += diff;
      // Most intra blocks end right after their DC term (end of block "10"): no coefficient reading.
      dc_alone = ((word << taken) >> 62) == 2;
      pos += uint64_t(taken + (dc_alone ? 2 : 0));
    } else {
      b.SetBitPosition(pos);
      const Mpeg1CodeTree& tree = block < 4 ? DcLumaTree() : DcChromaTree();
      int size = b.ReadCode(tree);
      if (size == Mpeg1CodeTree::Invalid) size = 0;
      if (size > 0) {
        int diff = int(b.Read(size));
        if (!(diff & (1 << (size - 1)))) diff -= (1 << size) - 1;
        *predictor += diff;
      }
      dc_alone = b.Peek(2) == 2;
      if (dc_alone) b.Skip(2);
      pos = b.BitPosition();
    }
    // The DC term is the predictor times 8; prescaled (by exactly 2^16, then >> 10) that is times 512.
    block_[0] = *predictor * 512;
    n = 1;
    matrix = intra_matrix_;
  } else {
    matrix = non_intra_matrix_;
  }
  bool only_dc = true;
  bool dropped = false;
  if (dc_alone) {
  } else {
    dropped = mb_intra_ ? ReadCoefficients<true>(n, matrix, only_dc, pos)
                        : ReadCoefficients<false>(n, matrix, only_dc, pos);
  }
  if (dropped) {
    std::memset(block_, 0, sizeof blocks_[0]);
    return;
  }

  if (only_dc) {
    // One value for the whole block, added to each sample with the result clamped to 0..255: as
    // bytes, its positive part added and its negative part taken off, both saturating (one of the
    // two is zero, and a part past 255 saturates just as the sum would clamp).
    const int v = Idct::FlatValue(block_[0]);
    const __m128i up = _mm_set1_epi8(char(std::clamp(v, 0, 255)));
    const __m128i down = _mm_set1_epi8(char(std::clamp(-v, 0, 255)));
    for (int row = 0; row < 8; ++row, d += stride) {
      __m128i x = up;
      if (!mb_intra_) x = _mm_subs_epu8(_mm_adds_epu8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(d)), up), down);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(d), x);
    }
  } else {
    pending_ = {block_, d, stride, mb_intra_};  // the one before ran as these codes were read
    block_ = block_ == blocks_[0] ? blocks_[1] : blocks_[0];
    return;
  }
  block_[0] = 0;  // a pending transform clears the rest of its buffer
}

}  // namespace Vorn::Video
