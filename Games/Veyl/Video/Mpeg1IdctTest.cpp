#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "Games/Veyl/Video/Mpeg1Idct.h"

using namespace Vorn::Video;

namespace {

// Blocks as the decoder makes them: a few or many coefficients, small or at the ends of their range,
// times the prescale factors (at most 62).
std::vector<int32_t> RandomBlock(std::mt19937& random, int kind) {
  std::vector<int32_t> b(64, 0);
  int count = kind == 0 ? 1 + int(random() % 4) : kind == 1 ? 1 + int(random() % 20) : 64;
  int range = kind == 2 ? 2048 : kind == 3 ? 2048 * 62 : 300;
  for (int i = 0; i < count; ++i) {
    int at = int(random() % 64);
    b[size_t(at)] = int32_t(int(random() % uint32_t(2 * range + 1)) - range) * (kind == 3 ? 1 : 1 + int(random() % 62));
  }
  // Some blocks keep to the first row or the first column, which take a shorter path.
  if (random() % 3 == 0) {
    bool row = random() % 2;
    for (int i = 0; i < 64; ++i)
      if (row ? i >= 8 : (i & 7) != 0) b[size_t(i)] = 0;
  }
  return b;
}

TEST(Mpeg1Idct, SseAndAvxGiveTheCppSamplesBitForBit) {
  std::mt19937 random(3);
  std::vector<Idct::Function> lanes = {&Idct::Sse2};
  if (Idct::HaveAvx2()) lanes.push_back(&Idct::Avx2);
  else std::printf("no AVX2 here: only SSE2 is checked\n");
  for (int round = 0; round < 20000; ++round) {
    std::vector<int32_t> block = RandomBlock(random, round % 4);
    bool intra = (round / 4) % 2 == 0;
    uint8_t base[8 * 11];
    for (uint8_t& v : base) v = uint8_t(random());
    uint8_t want[sizeof base];
    std::memcpy(want, base, sizeof base);
    std::vector<int32_t> scalar_copy = block;
    Idct::Scalar(scalar_copy.data(), want + 1, 11, intra);
    for (Idct::Function f : lanes) {
      uint8_t got[sizeof base];
      std::memcpy(got, base, sizeof base);
      std::vector<int32_t> copy = block;
      f(copy.data(), got + 1, 11, intra);
      ASSERT_EQ(0, std::memcmp(got, want, sizeof base)) << "round " << round;
      ASSERT_EQ(copy, std::vector<int32_t>(64, 0)) << "the block is left all zeros";
    }
  }
}

TEST(Mpeg1Idct, TheDecoderTakesTheBestThisCpuHas) {
  EXPECT_EQ(Idct::Best(), Idct::HaveAvx2() ? &Idct::Avx2 : &Idct::Sse2);
}

}  // namespace
