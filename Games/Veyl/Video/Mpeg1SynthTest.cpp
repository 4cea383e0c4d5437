#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "Games/Veyl/Video/Mpeg1Synth.h"

using namespace Vorn::Video;

namespace {

TEST(Mpeg1Synth, SseAndAvxGiveTheCppFloatsBitForBit) {
  std::vector<Synth::Function> lanes = {&Synth::Sse2};
  if (__builtin_cpu_supports("avx2")) lanes.push_back(&Synth::Avx2);
  std::mt19937 random(11);
  std::vector<std::vector<float>> v(lanes.size() + 1, std::vector<float>(1024, 0.0f));
  int v_pos = 0;
  for (int step = 0; step < 3000; ++step) {
    // Requantised values as the decoder gives them: many subbands silent, the rest up to 2^27.
    int32_t values[32];
    int silent = int(random() % 33);
    for (int k = 0; k < 32; ++k) {
      int32_t range = step % 3 == 0 ? 134217728 : step % 3 == 1 ? 70000 : 40;
      bool zero = k >= 32 - silent || random() % 4 == 0;
      values[k] = zero ? 0 : int32_t(int64_t(random() % (2 * uint32_t(range))) - range);
    }
    v_pos = (v_pos - 64) & 1023;
    float want[32];
    Synth::Scalar(values, v[0].data(), v_pos, want);
    for (size_t l = 0; l < lanes.size(); ++l) {
      float got[32];
      lanes[l](values, v[l + 1].data(), v_pos, got);
      ASSERT_EQ(0, std::memcmp(got, want, sizeof want)) << "step " << step << " lanes " << l;
      ASSERT_EQ(v[l + 1], v[0]) << "step " << step << " lanes " << l;
    }
  }
}

TEST(Mpeg1Synth, BothChannelsAtOnceGiveWhatEachGivesAlone) {
  if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2 here";
  std::mt19937 random(13);
  std::vector<float> alone[2] = {std::vector<float>(1024, 0.0f), std::vector<float>(1024, 0.0f)};
  std::vector<float> pair[2] = {std::vector<float>(1024, 0.0f), std::vector<float>(1024, 0.0f)};
  int v_pos = 0;
  for (int step = 0; step < 3000; ++step) {
    int32_t values[2][32];
    for (int ch = 0; ch < 2; ++ch) {
      // Each channel silent in its own subbands, so that a subband is often live in one only.
      int silent = int(random() % 33);
      for (int k = 0; k < 32; ++k) {
        bool zero = k >= 32 - silent || random() % 3 == 0;
        values[ch][k] = zero ? 0 : int32_t(int64_t(random() % 200000) - 100000) * (step % 2 ? 1 : 900);
      }
    }
    v_pos = (v_pos - 64) & 1023;
    float want[2][32], got[2][32];
    for (int ch = 0; ch < 2; ++ch) Synth::Scalar(values[ch], alone[ch].data(), v_pos, want[ch]);
    const int32_t* const inputs[2] = {values[0], values[1]};
    float* const v[2] = {pair[0].data(), pair[1].data()};
    float* const u[2] = {got[0], got[1]};
    Synth::PairAvx2(inputs, v, v_pos, u);
    ASSERT_EQ(0, std::memcmp(got, want, sizeof want)) << "step " << step;
    ASSERT_EQ(pair[0], alone[0]);
    ASSERT_EQ(pair[1], alone[1]);
  }
}

}  // namespace
