#pragma once
// The dynamics compressor at the end of a device's stereo mix: a static curve (linear to the
// threshold, an exponential knee, then a fixed ratio), a detector with a fast release, an
// adaptive envelope, a sine-warped gain and a 6 ms look-ahead delay.
#include <array>

namespace Vorn::Audio {

class Compressor {
public:
    // Settings, copied from the device configuration before Setup.
    float threshold = -24.0f;  // dB
    float knee = 30.0f;        // dB
    float ratio = 12.0f;
    float attack = 0.003f;     // seconds
    float release = 0.25f;     // seconds

    // Derives every value from the settings and clears the running state.
    void Setup(float sampleRate);
    // Compresses one frame in place; the output lags the input by PreDelay() frames.
    void Process(float& left, float& right);
    // The same as Process on each frame in turn, the samples of every channel in one array.
    void ProcessBlock(float* left, float* right, int frames);

    float Saturate(float x) const;
    void UpdateEnvelope();

    int PreDelay() const { return preDelay_; }
    float MakeupGain() const { return makeupGain_; }
    float Gain() const { return compressorGain_; }
    float DetectorAverage() const { return detectorAverage_; }

private:
    float KneeCurve(float x) const;
    float SlopeAt(float x) const;

    float rate_ = 44100.0f;
    float linearThreshold_ = 0.0f;
    float kneeEndDb_ = 0.0f;
    float kneeEnd_ = 0.0f;
    float slope_ = 1.0f;
    float k_ = 5.0f;
    float kneeEndOutDb_ = 0.0f;
    float makeupGain_ = 1.0f;
    float attackFrames_ = 0.0f;
    float releaseFrames_ = 0.0f;
    float satReleaseFrames_ = 0.0f;
    float shallowRate_ = 0.0f;
    float kA_ = 0, kB_ = 0, kC_ = 0, kD_ = 0, kE_ = 0;
    int preDelay_ = 0;

    float detectorAverage_ = 0.0f;
    float compressorGain_ = 1.0f;
    float maxAttackDiffDb_ = -1.0f;
    float scaledDesiredGain_ = 0.0f;
    float envelopeRate_ = 0.0f;
    std::array<float, 1024> delayLeft_{};
    std::array<float, 1024> delayRight_{};
    int readIndex_ = 0;
    int writeIndex_ = 0;
    int chunk_ = 0;
    float sinIn_ = 1.0f;   // the last gain whose sine was taken, and that sine
    float sinOut_ = 1.0f;
};

}  // namespace Vorn::Audio
