#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "Games/Veyl/Video/Mpeg1Synth.h"

using namespace Vorn::Video;

namespace {

const int32_t kWindow65536[512] = {
#include "Games/Veyl/Video/Mpeg1Window.inc"
};

// Frames of requantised values as the decoder gives them: many subbands silent (from some subband
// on, and here and there), the rest anywhere up to 2^28, or small.
struct Frames {
  std::mt19937 random;
  explicit Frames(unsigned seed) : random(seed) {}
  void Next(int32_t (*values)[Synth::RowSteps], int frame) {
    std::memset(values, 0, sizeof(int32_t) * 32 * Synth::RowSteps);
    const int silent = int(random() % 33);
    const int32_t range = frame % 3 == 0 ? 268435456 : frame % 3 == 1 ? 70000 : 40;
    for (int k = 0; k < 32 - silent; ++k) {
      if (random() % 4 == 0) continue;
      for (int s = 0; s < Synth::Steps; ++s)
        values[k][s] = int32_t(int64_t(random() % (2 * uint32_t(range))) - range);
    }
  }
};

TEST(Mpeg1Synth, SseAndAvxGiveTheCppFloatsBitForBit) {
  std::vector<Synth::Function> lanes = {&Synth::Sse2};
  if (__builtin_cpu_supports("avx2")) lanes.push_back(&Synth::Avx2);
  Frames frames(11);
  std::vector<std::vector<float>> v(lanes.size() + 1, std::vector<float>(1024, 0.0f));
  alignas(32) int32_t values[32][Synth::RowSteps];
  int v_pos = 0;
  for (int frame = 0; frame < 120; ++frame) {
    frames.Next(values, frame);
    std::vector<float> want(1152);
    Synth::Scalar(values, v[0].data(), v_pos, want.data());
    for (size_t l = 0; l < lanes.size(); ++l) {
      std::vector<float> got(1152);
      lanes[l](values, v[l + 1].data(), v_pos, got.data());
      ASSERT_EQ(0, std::memcmp(got.data(), want.data(), want.size() * sizeof(float))) << "frame " << frame << " lanes " << l;
      ASSERT_EQ(v[l + 1], v[0]) << "frame " << frame << " lanes " << l;
    }
    // Frames begin anywhere in the ring.
    v_pos = (v_pos - Synth::Steps * 64) & 1023;
  }
}

// The standard's filter as written, in double: V shifted by 64 each step and the 64 new values
// matrixed with cos((16 + i)(2k + 1) pi / 64), U gathered from V, windowed by D and summed. The
// decoder's values carry 2^27 and run opposite in sign, which the filter turns back.
struct StandardFilter {
  std::vector<double> v = std::vector<double>(1024, 0.0);
  void Step(const double* s, double* out) {
    std::memmove(v.data() + 64, v.data(), 960 * sizeof(double));
    for (int i = 0; i < 64; ++i) {
      double sum = 0;
      for (int k = 0; k < 32; ++k) sum += std::cos((16 + i) * (2 * k + 1) * M_PI / 64) * s[k];
      v[size_t(i)] = sum;
    }
    double u[512];
    for (int i = 0; i < 8; ++i)
      for (int j = 0; j < 32; ++j) {
        u[i * 64 + j] = v[size_t(i * 128 + j)];
        u[i * 64 + 32 + j] = v[size_t(i * 128 + 96 + j)];
      }
    for (int j = 0; j < 32; ++j) {
      double sum = 0;
      for (int i = 0; i < 16; ++i) sum += u[j + 32 * i] * kWindow65536[j + 32 * i] / 65536.0;
      out[j] = sum;
    }
  }
};

TEST(Mpeg1Synth, FastTransformGivesTheStandardsFilterToFloatPrecision) {
  Frames frames(7);
  StandardFilter standard;
  std::vector<float> v(1024, 0.0f);
  alignas(32) int32_t values[32][Synth::RowSteps];
  int v_pos = 0;
  double worst = 0;
  for (int frame = 0; frame < 30; ++frame) {
    frames.Next(values, frame);
    float got[1152];
    Synth::Best()(values, v.data(), v_pos, got);
    v_pos = (v_pos - Synth::Steps * 64) & 1023;
    double peak = 0, error = 0;
    for (int s = 0; s < Synth::Steps; ++s) {
      double in[32], want[32];
      for (int k = 0; k < 32; ++k) in[k] = -values[k][s] / 134217728.0;
      standard.Step(in, want);
      for (int j = 0; j < 32; ++j) {
        peak = std::max(peak, std::fabs(want[j]));
        error = std::max(error, std::fabs(got[s * 32 + j] - want[j]));
      }
    }
    // Within some tens of float steps of the loudest sample (2^-24 is 6e-8; loud frames reach 10 and
    // more), far below a 16-bit step.
    if (peak > 0) worst = std::max(worst, error / peak);
    ASSERT_LT(error, 2e-6 * std::max(peak, 1.0)) << "frame " << frame << ", peak " << peak;
  }
  std::printf("worst error %.3g of the loudest sample\n", worst);
}

}  // namespace
