/*
 * Checks the inverse DCT functions in two ways. The SSE2 and AVX2 versions must match the scalar
 * one bit for bit on random blocks, both when writing samples and when returning residuals, and
 * the residual versions must also stay within error limits against a double-precision DCT.
 * RandomBlock feeds the first check; the class Ieee1180 makes its own input and gathers the error
 * figures for the second. The random generators start from fixed seeds, so a failing round comes
 * back on the next run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "Games/Veyl/Video/Mpeg1Idct.h"

using namespace Vorn::Video;

namespace {

// Blocks as the decoder makes them: a few or many coefficients, small or at the ends of their range,
// times the prescale factors.
std::vector<int32_t> RandomBlock(std::mt19937& random, int kind) {
  // Positions are drawn with repeats and a later draw replaces an earlier one, so even a count of
  // 64 usually leaves some zeros. Values run from -range to range, both ends included: 300 gives
  // 601 values, -300 to 300.
  std::vector<int32_t> b(64, 0);
  int count = kind == 0 ? 1 + int(random() % 4) : kind == 1 ? 1 + int(random() % 20) : 64;
  int range = kind == 2 ? 300 : 2048;
  for (int i = 0; i < count; ++i) {
    int at = int(random() % 64);
    b[size_t(at)] = Idct::Prescaled(int32_t(int(random() % uint32_t(2 * range + 1)) - range), Idct::PrescaleFactor(at));
  }
  // Some blocks keep to the first row or the first column, which take a shorter path.
  if (random() % 3 == 0) {
    // Row keeps entries 0 to 7, column keeps 0, 8, 16 and so on. If no drawn position lies there,
    // the block comes out all zero, which is a valid input too.
    bool row = random() % 2;
    for (int i = 0; i < 64; ++i)
      if (row ? i >= 8 : (i & 7) != 0) b[size_t(i)] = 0;
  }
  return b;
}

TEST(Mpeg1Idct, SseAndAvxGiveTheCppSamplesBitForBit) {
  std::mt19937 random(3);
  std::vector<Idct::Function> lanes = {&Idct::Sse2};
  std::vector<Idct::ResidualFunction> residual_lanes = {&Idct::Sse2Residual};
  if (Idct::HaveAvx2()) lanes.push_back(&Idct::Avx2), residual_lanes.push_back(&Idct::Avx2Residual);
  else std::printf("no AVX2 here: only SSE2 is checked\n");
  for (int round = 0; round < 20000; ++round) {
    // Kind 3 is any 32-bit values at all: every path wraps alike.
    std::vector<int32_t> block = RandomBlock(random, round % 4);
    if (round % 4 == 3)
      for (int32_t& v : block) v = int32_t(random());
    // Changes every four rounds, so each of the four kinds is run both as intra and as not intra.
    bool intra = (round / 4) % 2 == 0;
    // The stride of 11 is wider than the block and output starts at byte 1, so each row has one
    // spare byte before it and two after. Comparing the whole array therefore also catches a write
    // outside the 8 x 8 samples.
    uint8_t base[8 * 11];
    for (uint8_t& v : base) v = uint8_t(random());
    uint8_t want[sizeof base];
    std::memcpy(want, base, sizeof base);
    std::vector<int32_t> scalar_copy = block;
    Idct::Scalar(scalar_copy.data(), want + 1, 11, intra);
    int16_t want_residual[64];
    // Taken afresh, since the call above works on the block in place.
    scalar_copy = block;
    Idct::ScalarResidual(scalar_copy.data(), want_residual);
    for (size_t l = 0; l < lanes.size(); ++l) {
      uint8_t got[sizeof base];
      std::memcpy(got, base, sizeof base);
      // Each function gets its own copy because it clears the block it is given; the check below
      // holds it to that.
      std::vector<int32_t> copy = block;
      lanes[l](copy.data(), got + 1, 11, intra);
      ASSERT_EQ(0, std::memcmp(got, want, sizeof base)) << "round " << round;
      ASSERT_EQ(copy, std::vector<int32_t>(64, 0)) << "the block is left all zeros";
      int16_t residual[64];
      copy = block;
      residual_lanes[l](copy.data(), residual);
      ASSERT_EQ(0, std::memcmp(residual, want_residual, sizeof residual)) << "round " << round;
    }
  }
}

TEST(Mpeg1Idct, TheDecoderTakesTheBestThisCpuHas) {
  EXPECT_EQ(Idct::Best(), Idct::HaveAvx2() ? &Idct::Avx2 : &Idct::Sse2);
  EXPECT_EQ(Idct::BestResidual(), Idct::HaveAvx2() ? &Idct::Avx2Residual : &Idct::Sse2Residual);
}

// IEEE 1180-1990: the standard's random numbers, its forward and reference inverse DCT in double
// precision, and its limits, over 10,000 blocks for each range and sign.
class Ieee1180 {
 public:
  Ieee1180() {
    // Row u holds the cosine of frequency u, scaled so that the rows are orthonormal. The inverse
    // transform is then the transpose, and one table serves both directions.
    for (int u = 0; u < 8; ++u)
      for (int x = 0; x < 8; ++x) c_[u][x] = (u == 0 ? std::sqrt(0.125) : 0.5) * std::cos((2 * x + 1) * u * M_PI / 16);
  }

  // The standard's generator: integers from -low to high.
  long Random(long low, long high) {
    randx_ = randx_ * 1103515245 + 12345;
    long i = randx_ & 0x7ffffffe;
    // The masked value is always below the divisor, so x stays below low + high + 1. With low 256
    // and high 255, long(x) is 0 to 511 and the result -256 to 255.
    double x = double(i) / double(0x7fffffff) * double(low + high + 1);
    return long(x) - low;
  }

  struct Result {
    int peak = 0;
    double worst_position_mse = 0, mse = 0, worst_position_mean = 0, mean = 0;
  };

  Result Run(Idct::ResidualFunction idct, long low, long high, int sign) {
    // Restarting the generator gives each path the same pixels for the same range and sign,
    // whatever ran before.
    randx_ = 1;
    // Signed errors and their squares are kept per position. Errors of +1 and -1 cancel in the sum
    // but add 2 to the squares, so bias and size are judged apart.
    double sum[64] = {}, squares[64] = {};
    Result r;
    for (int n = 0; n < 10000; ++n) {
      double pixels[64], coefficients[64];
      for (double& p : pixels) p = double(Random(low, high) * sign);
      Transform(pixels, coefficients, true);
      int quantised[64];
      for (int i = 0; i < 64; ++i) quantised[i] = int(std::clamp(std::floor(coefficients[i] + 0.5), -2048.0, 2047.0));
      double in[64], reference[64];
      for (int i = 0; i < 64; ++i) in[i] = quantised[i];
      // The reference starts from the rounded coefficients, the same ones the tested function
      // gets, so the rounding to integers does not count as its error.
      Transform(in, reference, false);
      int32_t block[64];
      for (int i = 0; i < 64; ++i) block[i] = Idct::Prescaled(quantised[i], Idct::PrescaleFactor(i));
      int16_t out[64];
      idct(block, out);
      for (int i = 0; i < 64; ++i) {
        int want = int(std::clamp(std::floor(reference[i] + 0.5), -256.0, 255.0));
        // The output is clamped to the same range as the reference: 258 against a wanted 255
        // counts as no error.
        int error = std::clamp(int(out[i]), -256, 255) - want;
        r.peak = std::max(r.peak, std::abs(error));
        sum[i] += error;
        squares[i] += error * error;
      }
    }
    double total = 0, total_squares = 0;
    for (int i = 0; i < 64; ++i) {
      r.worst_position_mse = std::max(r.worst_position_mse, squares[i] / 10000);
      r.worst_position_mean = std::max(r.worst_position_mean, std::fabs(sum[i]) / 10000);
      total += sum[i];
      total_squares += squares[i];
    }
    // 640000 is 64 positions times 10000 blocks. The overall mean takes its absolute value last,
    // so positions with opposite bias can cancel here; worst_position_mean still shows them.
    r.mse = total_squares / 640000;
    r.mean = std::fabs(total) / 640000;
    return r;
  }

 private:
  // The separable 2-D DCT (forward) or its inverse, in double precision.
  void Transform(const double* in, double* out, bool forward) const {
    // The first pass transforms each row into t, the second each column of t. Swapping the indices
    // of c_ turns the forward transform into the inverse.
    double t[64];
    for (int a = 0; a < 8; ++a)
      for (int b = 0; b < 8; ++b) {
        double s = 0;
        for (int k = 0; k < 8; ++k) s += (forward ? c_[b][k] : c_[k][b]) * in[a * 8 + k];
        t[a * 8 + b] = s;
      }
    for (int a = 0; a < 8; ++a)
      for (int b = 0; b < 8; ++b) {
        double s = 0;
        for (int k = 0; k < 8; ++k) s += (forward ? c_[a][k] : c_[k][a]) * t[k * 8 + b];
        out[a * 8 + b] = s;
      }
  }

  long randx_ = 1;
  double c_[8][8];
};

TEST(Mpeg1Idct, MeetsIeee1180OnThePathThisCpuTakesAndOnThePlainOne) {
  struct Path {
    const char* name;
    Idct::ResidualFunction f;
  } paths[] = {{"chosen", Idct::BestResidual()}, {"sse2", &Idct::Sse2Residual}, {"plain", &Idct::ScalarResidual}};
  struct Range {
    long low, high;
  } ranges[] = {{256, 255}, {5, 5}, {300, 300}};
  Ieee1180 ieee;
  for (const Path& path : paths) {
    for (const Range& range : ranges) {
      for (int sign : {1, -1}) {
        Ieee1180::Result r = ieee.Run(path.f, range.low, range.high, sign);
        std::string what = std::string(path.name) + " L=" + std::to_string(range.low) + " sign " + std::to_string(sign);
        std::printf("%s: peak %d, position mse %.4f, mse %.4f, position mean %.4f, mean %.5f\n", what.c_str(), r.peak,
                    r.worst_position_mse, r.mse, r.worst_position_mean, r.mean);
        EXPECT_LE(r.peak, 1) << what;
        // With errors of at most 1, this allows 600 wrong blocks of 10000 at one position.
        EXPECT_LE(r.worst_position_mse, 0.06) << what;
        EXPECT_LE(r.mse, 0.02) << what;
        EXPECT_LE(r.worst_position_mean, 0.015) << what;
        EXPECT_LE(r.mean, 0.0015) << what;
      }
    }
    // Zero in, zero out.
    int32_t zeros[64] = {};
    int16_t out[64];
    // Fills the output with a nonzero pattern, so a function that leaves a sample unwritten fails
    // the check for zeros.
    std::memset(out, 0x55, sizeof out);
    path.f(zeros, out);
    for (int16_t v : out) EXPECT_EQ(v, 0) << path.name;
  }
}

}  // namespace
