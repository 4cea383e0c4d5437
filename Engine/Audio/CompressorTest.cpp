#include "Engine/Audio/Compressor.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Vorn::Audio {
namespace {

float Db(float v) { return 20.0f * std::log10(v); }

Compressor Make(float threshold, float knee, float ratio, float attack = 0.003f, float release = 0.25f) {
    Compressor c;
    c.threshold = threshold;
    c.knee = knee;
    c.ratio = ratio;
    c.attack = attack;
    c.release = release;
    c.Setup(44100.0f);
    return c;
}

TEST(Compressor, StaticCurveIsLinearThenKneeThenRatio) {
    struct Case { float threshold, knee, ratio; };
    for (Case k : {Case{-24, 30, 12}, Case{-16, 10, 3}, Case{-12, 30, 5}}) {
        SCOPED_TRACE(testing::Message() << k.threshold << "/" << k.knee << "/" << k.ratio);
        Compressor c = Make(k.threshold, k.knee, k.ratio);
        const float thresholdLin = std::pow(10.0f, k.threshold / 20.0f);
        EXPECT_FLOAT_EQ(c.Saturate(thresholdLin * 0.5f), thresholdLin * 0.5f);
        // Above the knee end every dB in gives 1/ratio dB out.
        const float kneeEnd = std::pow(10.0f, (k.threshold + k.knee) / 20.0f);
        const float a = kneeEnd * 1.5f, b = kneeEnd * 3.0f;
        EXPECT_NEAR((Db(c.Saturate(b)) - Db(c.Saturate(a))) / (Db(b) - Db(a)), 1.0f / k.ratio, 1e-3);
        // The knee was shaped so that its slope meets the ratio at the knee end, without a jump.
        const float e = kneeEnd * 0.999f;
        EXPECT_NEAR((Db(c.Saturate(kneeEnd)) - Db(c.Saturate(e))) / (Db(kneeEnd) - Db(e)), 1.0f / k.ratio, 0.02);
        EXPECT_FLOAT_EQ(c.MakeupGain(), std::pow(1.0f / c.Saturate(1.0f), 0.6f));
        EXPECT_EQ(c.PreDelay(), 264);
    }
}

TEST(Compressor, SteadyLevelFollowsTheCurveWithMakeupGain) {
    // A settled envelope gives gain sin(asin(att)) * makeup = Saturate(x) / x * makeup.
    for (float level : {1.0f, 0.5f, 0.02f}) {
        SCOPED_TRACE(level);
        Compressor c = Make(-24, 30, 12);
        float l = 0, r = 0;
        for (int i = 0; i < 44100 * 3; ++i) {
            l = level;
            r = -level;
            c.Process(l, r);
        }
        const float expected = c.Saturate(level) * c.MakeupGain();
        EXPECT_NEAR(l, expected, expected * 2e-3);
        EXPECT_NEAR(r, -expected, expected * 2e-3);
    }
}

TEST(Compressor, OutputIsDelayedAndGainMovesOnlyAtEnvelopeUpdates) {
    Compressor c = Make(-24, 30, 12);
    // Settle on silence first, so the envelope rests at unity.
    for (int i = 0; i < 44100; ++i) {
        float l = 0, r = 0;
        c.Process(l, r);
        EXPECT_EQ(l, 0.0f);
    }
    const float settledGain = c.Gain();
    // 44100 frames is 1378 chunks of 32 and 4 frames into the next: the step lands mid-chunk.
    std::vector<float> out;
    float gainAtStep = 0;
    for (int i = 0; i < 600; ++i) {
        float l = 1.0f, r = 1.0f;
        c.Process(l, r);
        out.push_back(l);
        if (i == 0) {
            // The detector follows a falling attenuation at once.
            EXPECT_FLOAT_EQ(c.DetectorAverage(), c.Saturate(1.0f));
            gainAtStep = c.Gain();
        }
        if (i < 28) EXPECT_EQ(c.Gain(), settledGain) << i;
        if (i == 28) EXPECT_LT(c.Gain(), settledGain);
    }
    EXPECT_EQ(gainAtStep, settledGain);
    for (int i = 0; i < 264; ++i) EXPECT_EQ(out[size_t(i)], 0.0f) << i;
    EXPECT_GT(out[264], 0.0f);

    // Back to silence: the attenuation (1) is above the detector, which then rises by
    // lin(2 / 110.25) - 1 (about 0.21 %) of the gap per frame.
    const float rate = std::pow(10.0f, 2.0f / 110.25f * 0.05f) - 1.0f;
    EXPECT_NEAR(rate, 0.0021f, 0.0001f);
    for (int i = 0; i < 3; ++i) {
        const float before = c.DetectorAverage();
        float l = 0, r = 0;
        c.Process(l, r);
        EXPECT_FLOAT_EQ(c.DetectorAverage(), before + (1.0f - before) * rate) << i;
    }
}

TEST(Compressor, UnityRatioWithoutKneeIsAPureDelay) {
    Compressor c = Make(-20, 0, 1);
    EXPECT_NEAR(c.MakeupGain(), 1.0f, 1e-5);
    std::vector<float> in, out;
    for (int i = 0; i < 44100 * 2; ++i) {
        float l = 0.8f * std::sin(float(i) * 0.05f), r = l * 0.5f;
        in.push_back(l);
        c.Process(l, r);
        out.push_back(l);
    }
    for (size_t i = 44100; i < out.size(); ++i) ASSERT_NEAR(out[i], in[i - 264], 1e-4) << i;
}

TEST(Compressor, BlocksGiveTheSameBitsAsFrameByFrame) {
    // Loud and quiet stretches (knee, ratio, below the threshold, silence), a settled unity gain,
    // and a stretch with an infinity and a NaN; blocks of odd sizes cross the 32-frame envelope
    // chunks and the 256-frame inner blocks.
    std::vector<float> left, right;
    uint32_t noise = 12345;
    for (int i = 0; i < 44100 * 3; ++i) {
        noise = noise * 1664525u + 1013904223u;
        const float jitter = float(noise >> 8) / float(1u << 24) - 0.5f;
        const float loud = i < 44100 ? 1.4f : i < 66150 ? 0.0f : i < 88200 ? 0.05f : 0.7f;
        left.push_back(loud * std::sin(float(i) * 0.031f) + 0.2f * loud * jitter);
        right.push_back(loud * std::sin(float(i) * 0.017f) - 0.1f * loud * jitter);
    }
    left[100000] = INFINITY;
    right[100500] = NAN;
    const auto bits = [](float v) {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        return u;
    };
    for (auto settings : {std::array<float, 3>{-16, 10, 3}, std::array<float, 3>{-24, 30, 12}, std::array<float, 3>{-20, 0, 1}}) {
        Compressor a = Make(settings[0], settings[1], settings[2], 0.005f);
        Compressor b = a;
        std::vector<float> l1 = left, r1 = right, l2 = left, r2 = right;
        for (size_t i = 0; i < l1.size(); ++i) a.Process(l1[i], r1[i]);
        const int sizes[] = {1, 7, 512, 31, 300, 33, 1000};
        for (size_t i = 0, k = 0; i < l2.size(); ++k) {
            const int n = int(std::min<size_t>(size_t(sizes[k % 7]), l2.size() - i));
            b.ProcessBlock(&l2[i], &r2[i], n);
            i += size_t(n);
        }
        for (size_t i = 0; i < l1.size(); ++i) {
            ASSERT_EQ(bits(l1[i]), bits(l2[i])) << settings[1] << " frame " << i;
            ASSERT_EQ(bits(r1[i]), bits(r2[i])) << settings[1] << " frame " << i;
        }
        EXPECT_EQ(bits(a.DetectorAverage()), bits(b.DetectorAverage()));
        EXPECT_EQ(bits(a.Gain()), bits(b.Gain()));
    }
}

}  // namespace
}  // namespace Vorn::Audio
