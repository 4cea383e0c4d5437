#include "Engine/Audio/Compressor.h"

#include <algorithm>
#include <cmath>

namespace Vorn::Audio {

namespace {

constexpr float kHalfPi = 1.5707964f;

float Db(float v) { return v > 0.0f ? 20.0f * std::log10(v) : -1000.0f; }
float Lin(float d) { return std::pow(10.0f, d * 0.05f); }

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

}  // namespace Vorn::Audio
