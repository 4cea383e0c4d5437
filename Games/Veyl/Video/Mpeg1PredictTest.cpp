/*
 * Compares the SSE2 predictors with Predict::Scalar on random pictures, for each combination of
 * steps. Single blocks are compared directly, pairs with two scalar calls, and the two-reference
 * functions with a plain scalar call followed by an averaging one. Expected and actual results
 * start as copies of the same destination and are compared whole, so a stray write fails as well
 * as a wrong sample.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "Games/Veyl/Video/Mpeg1Predict.h"

using namespace Vorn::Video;

namespace {

TEST(Mpeg1Predict, SseGivesTheCppSamplesForEveryStepAndAverage) {
  std::mt19937 random(5);
  const int stride = 40;
  for (int round = 0; round < 400; ++round) {
    std::vector<uint8_t> source(size_t(stride) * 20), dest(size_t(stride) * 20);
    // About a quarter of the samples are forced to 0 or 255, so that sums at the ends of the range
    // come up often.
    for (uint8_t& v : source) v = uint8_t(random() % 4 == 0 ? 255 * (random() % 2) : random());
    for (uint8_t& v : dest) v = uint8_t(random());
    for (int size : {8, 16}) {
      for (int c = 0; c < 8; ++c) {
        // Bits 2, 1 and 0 of c are hx, hy and average: case 5 is hx 1, hy 0, averaging.
        int hx = c >> 2, hy = (c >> 1) & 1;
        bool average = c & 1;
        std::vector<uint8_t> want = dest, got = dest;
        Predict::Scalar(source.data() + 3, want.data() + 2, stride, size, hx, hy, average);
        Predict::Sse2(source.data() + 3, got.data() + 2, stride, size, hx, hy, average);
        ASSERT_EQ(got, want) << "size " << size << " case " << c << " round " << round;
      }
    }
  }
}

TEST(Mpeg1Predict, PairsGiveWhatTwoSingleBlocksGive) {
  std::mt19937 random(7);
  const int stride = 24;
  for (int round = 0; round < 300; ++round) {
    std::vector<uint8_t> source(size_t(stride) * 12 * 2), dest(size_t(stride) * 12 * 2);
    for (uint8_t& v : source) v = uint8_t(random() % 4 == 0 ? 255 * (random() % 2) : random());
    for (uint8_t& v : dest) v = uint8_t(random());
    // Both blocks live in one buffer, the second 12 rows down, so one comparison covers both. A
    // block reads at most 9 rows, which keeps the two sources apart.
    const size_t second = size_t(stride) * 12;
    for (int c = 0; c < 8; ++c) {
      int hx = c >> 2, hy = (c >> 1) & 1;
      bool average = c & 1;
      std::vector<uint8_t> want = dest, got = dest;
      Predict::Scalar(source.data() + 3, want.data() + 2, stride, 8, hx, hy, average);
      Predict::Scalar(source.data() + second + 3, want.data() + second + 2, stride, 8, hx, hy, average);
      Predict::Sse2Pair(source.data() + 3, source.data() + second + 3, got.data() + 2, got.data() + second + 2, stride,
                        hx, hy, average);
      ASSERT_EQ(got, want) << "case " << c << " round " << round;
    }
  }
}

}  // namespace

// Both references in one pass against a prediction from the first then an averaging one from the
// second, for every pair of steps, luma and chroma pairs alike.
TEST(Mpeg1Predict, BothReferencesGiveAPredictionThenAnAverage) {
  std::mt19937 random(11);
  const int stride = 40;
  const size_t plane = size_t(stride) * 20;
  for (int round = 0; round < 200; ++round) {
    std::vector<uint8_t> source(plane * 4), dest(plane * 2);
    for (uint8_t& v : source) v = uint8_t(random() % 4 == 0 ? 255 * (random() % 2) : random());
    for (uint8_t& v : dest) v = uint8_t(random());
    const uint8_t* f = source.data() + 3;
    // The two references start at different column offsets, so a mix-up between them or their
    // steps shows in the samples.
    const uint8_t* b = source.data() + plane + 5;
    for (int fc = 0; fc < 4; ++fc) {
      for (int bc = 0; bc < 4; ++bc) {
        std::vector<uint8_t> want = dest, got = dest;
        Predict::Scalar(f, want.data() + 2, stride, 16, fc >> 1, fc & 1, false);
        // Must come after the call above, whose output it averages into.
        Predict::Scalar(b, want.data() + 2, stride, 16, bc >> 1, bc & 1, true);
        Predict::Sse2Both(f, b, got.data() + 2, stride, fc, bc);
        ASSERT_EQ(got, want) << "luma " << fc << " " << bc << " round " << round;

        // The luma check has written to both buffers, and the averaging call needs the same
        // starting bytes in each.
        want = dest, got = dest;
        const uint8_t* f1 = source.data() + 2 * plane + 1;
        const uint8_t* b1 = source.data() + 3 * plane + 4;
        for (auto [s, t] : {std::pair{f, f1}, std::pair{b, b1}}) {
          // The second entry of the list is the averaging one. The list order matters: f and f1
          // must be written before b and b1 are averaged in.
          const bool average = s == b;
          const int c = average ? bc : fc;
          Predict::Scalar(s, want.data() + 2, stride, 8, c >> 1, c & 1, average);
          Predict::Scalar(t, want.data() + plane + 6, stride, 8, c >> 1, c & 1, average);
        }
        Predict::Sse2BothPair(f, f1, b, b1, got.data() + 2, got.data() + plane + 6, stride, fc, bc);
        ASSERT_EQ(got, want) << "chroma " << fc << " " << bc << " round " << round;
      }
    }
  }
}
