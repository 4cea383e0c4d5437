#include "Engine/Audio/Compressor.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <type_traits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Vorn::Audio {

namespace {

constexpr float kHalfPi = 1.5707964f;

float Db(float v) { return v > 0.0f ? 20.0f * std::log10(v) : -1000.0f; }
float Lin(float d) { return std::pow(10.0f, d * 0.05f); }

// One detector step: rate = attenuation > detector ? fast : 1, then the detector moves toward
// the attenuation by that rate, at most to 1. Without a branch: the condition flips from frame to
// frame.
float DetectorStep(float detector, float attenuation, float fast) {
#if defined(__SSE2__)
    const __m128 d = _mm_set_ss(detector), a = _mm_set_ss(attenuation), one = _mm_set_ss(1.0f);
    const __m128 faster = _mm_cmpgt_ss(a, d);
    const __m128 rate = _mm_or_ps(_mm_and_ps(faster, _mm_set_ss(fast)), _mm_andnot_ps(faster, one));
    return _mm_cvtss_f32(_mm_min_ss(one, _mm_add_ss(d, _mm_mul_ss(_mm_sub_ss(a, d), rate))));
#else
    const float rate = attenuation > detector ? fast : 1.0f;
    return std::min(detector + (attenuation - detector) * rate, 1.0f);
#endif
}

}  // namespace

float Compressor::KneeCurve(float x) const {
    if (x < linearThreshold_) return x;
    return linearThreshold_ + (1.0f - std::exp(-k_ * (x - linearThreshold_))) / k_;
}

float Compressor::SlopeAt(float x) const {
    if (x < linearThreshold_) return 1.0f;
    float x2 = x * 1.001f;
    return (Db(KneeCurve(x2)) - Db(KneeCurve(x))) / (Db(x2) - Db(x));
}

float Compressor::Saturate(float x) const {
    if (x < kneeEnd_) return KneeCurve(x);
    return Lin((Db(x) - kneeEndDb_) * slope_ + kneeEndOutDb_);
}

void Compressor::Setup(float sampleRate) {
    rate_ = sampleRate;
    linearThreshold_ = Lin(threshold);
    kneeEndDb_ = threshold + knee;
    kneeEnd_ = Lin(kneeEndDb_);
    slope_ = 1.0f / ratio;

    // Bisect (geometrically) for the knee sharpness whose slope at the knee end matches the ratio.
    k_ = 5.0f;
    float minK = 0.1f, maxK = 10000.0f;
    for (int i = 0; i < 15; ++i) {
        if (SlopeAt(kneeEnd_) < slope_) maxK = k_;
        else minK = k_;
        k_ = std::sqrt(minK * maxK);
    }
    kneeEndOutDb_ = Db(KneeCurve(kneeEnd_));
    makeupGain_ = std::pow(1.0f / Saturate(1.0f), 0.6f);

    releaseFrames_ = release * rate_;
    const float r = releaseFrames_;
    const float y1 = 0.09f * r, y2 = 0.16f * r, y3 = 0.42f * r, y4 = 0.98f * r;
    kA_ = y1 + 1.8432219e-16f * y2 - 1.9373394e-16f * y3 + 8.824516e-18f * y4;
    kB_ = -1.578832f * y1 + 2.3305838f * y2 - 0.9141194f * y3 + 0.16236775f * y4;
    kC_ = 0.5334143f * y1 - 1.2727368f * y2 + 0.9258856f * y3 - 0.1865631f * y4;
    kD_ = 0.087834634f * y1 - 0.1694163f * y2 + 0.08588058f * y3 - 0.004298914f * y4;
    kE_ = -0.04241688f * y1 + 0.11156938f * y2 - 0.097646765f * y3 + 0.028494263f * y4;

    attackFrames_ = std::max(attack, 0.001f) * rate_;
    satReleaseFrames_ = 0.0025f * rate_;
    shallowRate_ = Lin(2.0f / satReleaseFrames_) - 1.0f;
    preDelay_ = std::min(static_cast<int>(rate_ * 0.006f), 1023);

    delayLeft_.fill(0.0f);
    delayRight_.fill(0.0f);
    readIndex_ = 0;
    writeIndex_ = preDelay_;
    detectorAverage_ = 0.0f;
    compressorGain_ = 1.0f;
    maxAttackDiffDb_ = -1.0f;
    scaledDesiredGain_ = 0.0f;
    envelopeRate_ = 0.0f;
    chunk_ = 0;
    sinIn_ = compressorGain_;
    sinOut_ = std::sin(sinIn_ * kHalfPi);
}

void Compressor::UpdateEnvelope() {
    if (!std::isfinite(detectorAverage_)) detectorAverage_ = 1.0f;
    scaledDesiredGain_ = std::asin(std::min(detectorAverage_, 1.0f)) / kHalfPi;

    const bool releasing = scaledDesiredGain_ > compressorGain_;
    const float ratioToDesired = compressorGain_ / scaledDesiredGain_;
    float diffDb = ratioToDesired > 0.0f ? Db(ratioToDesired) : -1000.0f;

    if (releasing) {
        maxAttackDiffDb_ = -1.0f;
        if (!std::isfinite(diffDb)) diffDb = -1.0f;
        const float x = (std::clamp(diffDb, -12.0f, 0.0f) + 12.0f) * 0.25f;
        const float x2 = x * x, x3 = x2 * x, x4 = x2 * x2;
        const float frames = kA_ + kB_ * x + kC_ * x2 + kD_ * x3 + kE_ * x4;
        envelopeRate_ = Lin(5.0f / frames);
    } else {
        if (!std::isfinite(diffDb)) diffDb = 1.0f;
        if (maxAttackDiffDb_ == -1.0f || maxAttackDiffDb_ < diffDb) maxAttackDiffDb_ = diffDb;
        envelopeRate_ = 1.0f - std::pow(0.25f / std::max(maxAttackDiffDb_, 0.5f), 1.0f / attackFrames_);
    }
}

void Compressor::Process(float& left, float& right) {
    if (chunk_ == 0) UpdateEnvelope();
    chunk_ = (chunk_ + 1) % 32;

    delayLeft_[writeIndex_] = left;
    delayRight_[writeIndex_] = right;

    const float x = std::max(std::fabs(left), std::fabs(right));
    // Below the threshold the curve is the identity: attenuation x / x is exactly 1, 0 dB.
    float attenuation = 1.0f, attenuationDb = 0.0f;
    if (x > 0.0001f && x >= linearThreshold_) {
        attenuation = Saturate(x) / x;
        attenuationDb = Db(attenuation);
    }

    // Up to 2 dB of attenuation the detector's rate is one constant, worked out in Setup.
    const float rate = !(attenuation > detectorAverage_) ? 1.0f
        : -attenuationDb > 2.0f ? Lin(-attenuationDb / satReleaseFrames_) - 1.0f
        : shallowRate_;
    detectorAverage_ = std::min(detectorAverage_ + (attenuation - detectorAverage_) * rate, 1.0f);
    if (!std::isfinite(detectorAverage_)) detectorAverage_ = 1.0f;

    if (envelopeRate_ < 1.0f) compressorGain_ += (scaledDesiredGain_ - compressorGain_) * envelopeRate_;
    else compressorGain_ = std::min(compressorGain_ * envelopeRate_, 1.0f);

    const float gain = std::sin(compressorGain_ * kHalfPi) * makeupGain_;
    left = gain * delayLeft_[readIndex_];
    right = gain * delayRight_[readIndex_];

    readIndex_ = (readIndex_ + 1) % 1024;
    writeIndex_ = (writeIndex_ + 1) % 1024;
}

void Compressor::ProcessBlock(float* left, float* right, int frames) {
    // Three passes over up to 256 frames, each frame's operations as in Process: the curve
    // depends on the input alone, so its exponentials and logarithms run without waiting on
    // each other, sorted so that the knee and the ratio part each take a loop of their own; then
    // the detector and the envelope, the only part where a frame waits on the one before; then
    // the sine of each gain and the delay line.
    constexpr int kBlock = 256;
    alignas(32) float level[kBlock], attenuation[kBlock], fastRate[kBlock], gain[kBlock], value[kBlock];
    int knee[kBlock], steep[kBlock];
    for (int start = 0; start < frames; start += kBlock) {
        const int n = std::min(kBlock, frames - start);
        float* l = left + start;
        float* r = right + start;

        int knees = 0, steeps = 0;
        for (int i = 0; i < n; ++i) {
            const float x = std::max(std::fabs(l[i]), std::fabs(r[i]));
            level[i] = x;
            attenuation[i] = 1.0f;
            fastRate[i] = shallowRate_;  // 0 dB of attenuation is under 2 dB
            const bool above = x > 0.0001f && x >= linearThreshold_;
            knee[knees] = i;
            steep[steeps] = i;
            knees += above && x < kneeEnd_;
            steeps += above && !(x < kneeEnd_);
        }
        // Saturate, then the attenuation in dB and the detector's fast rate, one library call
        // a loop, so that no call waits on another.
        for (int j = 0; j < steeps; ++j) {
            const int i = steep[j];
            value[i] = (Db(level[i]) - kneeEndDb_) * slope_ + kneeEndOutDb_;
        }
        for (int j = 0; j < steeps; ++j) {
            const int i = steep[j];
            attenuation[i] = Lin(value[i]) / level[i];
        }
        for (int j = 0; j < knees; ++j) {
            const int i = knee[j];
            attenuation[i] = KneeCurve(level[i]) / level[i];
        }
        std::copy_n(steep, steeps, knee + knees);  // every frame above the threshold
        int deep = 0;
        for (int j = 0; j < knees + steeps; ++j) {
            const int i = knee[j];
            value[i] = -Db(attenuation[i]);
            steep[deep] = i;
            deep += value[i] > 2.0f;
        }
        for (int j = 0; j < deep; ++j) {
            const int i = steep[j];
            fastRate[i] = Lin(value[i] / satReleaseFrames_) - 1.0f;
        }

        // Between envelope updates the rate of the gain is fixed, so each run of frames takes a
        // loop without that branch, the detector and the gain side by side. With finite inputs
        // the detector cannot leave the finite numbers (attenuations are at most about 1, rates
        // below 3), so the check for that leaves the loop when every input of the run is finite.
        for (int i = 0; i < n;) {
            if (chunk_ == 0) UpdateEnvelope();
            const int end = i + std::min(n - i, 32 - chunk_);
            chunk_ = (chunk_ + (end - i)) % 32;
            bool finite = std::isfinite(detectorAverage_);
            for (int k = i; k < end; ++k) finite &= std::isfinite(attenuation[k]) & std::isfinite(fastRate[k]);
            float detector = detectorAverage_, g = compressorGain_;
            const float envelopeRate = envelopeRate_, desired = scaledDesiredGain_;
            const auto run = [&](auto step, auto checked) {
                for (int k = i; k < end; ++k) {
                    detector = DetectorStep(detector, attenuation[k], fastRate[k]);
                    if (checked && !std::isfinite(detector)) detector = 1.0f;
                    gain[k] = g = step(g);
                }
            };
            const auto attack = [&](float v) { return v + (desired - v) * envelopeRate; };
            const auto release = [&](float v) { return std::min(v * envelopeRate, 1.0f); };
            if (envelopeRate < 1.0f) finite ? run(attack, std::false_type{}) : run(attack, std::true_type{});
            else finite ? run(release, std::false_type{}) : run(release, std::true_type{});
            detectorAverage_ = detector;
            compressorGain_ = g;
            i = end;
        }

        for (int i = 0; i < n; ++i) {
            // A settled gain repeats: its sine is taken once.
            if (std::bit_cast<uint32_t>(gain[i]) != std::bit_cast<uint32_t>(sinIn_)) {
                sinIn_ = gain[i];
                sinOut_ = std::sin(sinIn_ * kHalfPi);
            }
            const float g = sinOut_ * makeupGain_;
            delayLeft_[writeIndex_] = l[i];
            delayRight_[writeIndex_] = r[i];
            l[i] = g * delayLeft_[readIndex_];
            r[i] = g * delayRight_[readIndex_];
            readIndex_ = (readIndex_ + 1) % 1024;
            writeIndex_ = (writeIndex_ + 1) % 1024;
        }
    }
}

}  // namespace Vorn::Audio
