/*
 * Synthesises a game's sound sample by sample on a thread of its own: six scene beds, a hum, a
 * bell, footsteps and short cues. Callers steer it through atomic fields; levels and switches are
 * read once a block, while one-shot sounds are mailboxes that the mixer empties as it takes them.
 * Open creates the wake descriptor and the output before it starts the thread, and Close stops and
 * joins the thread before it frees them, because the thread uses both without a lock. Filter
 * states, phases and counters are touched only by the mixer.
 */
#include "Games/Veyl/Audio/AudioOut.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <system_error>

#include "Engine/Audio/Device.h"
#include "Engine/Audio/Output.h"

namespace Veyl {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr float kRate = 44100.0f;

// The sink takes blocks of its own size; ours are kBlock mono samples.
static_assert(AudioOut::kBlock == Vorn::Audio::BufferFrames, "one mixer block per sink buffer");

// Lengths are in samples at 44100 a second, so 7938 is 0.18 s and 141120 is 3.2 s. Cues 1, 12 and
// 13 get their length in MixBlock and do not come here; an unknown id gets 0.22 s of silence.
int CueLength(int id) {
    switch (id) {
        case 2: return 7938;
        case 3: return 7056;
        case 4: return 3969;
        case 5: return 28664;
        case 6: return 15435;
        case 7: return 26460;
        case 8: return 55125;
        case 9: return 6174;
        case 10: return 11466;
        case 11: return 24255;
        case 14: return 25578;
        case 15: return 141120;
        default: return 9702;
    }
}

}  // namespace

AudioOut::AudioOut() = default;

AudioOut::~AudioOut() {
    try {
        Close();
    } catch (...) {
    }
}

// Passing false only clears enabled and leaves a running output alone. A failure returns quietly
// with open still false, so a later call can try again. When the thread ends by itself open stays
// true, and Close is needed before Open can start a new one.
void AudioOut::Open(bool on) {
    enabled.store(on);
    if (!on || open) return;
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ < 0) return;
    output_ = Vorn::Audio::OpenOutput(1);
    if (!output_) {
        close(wakeFd_);
        wakeFd_ = -1;
        return;
    }
    // Must be set before the thread starts, since ThreadMain tests it first and would return at
    // once.
    running_.store(true);
    open = true;
    thread_ = std::thread([this] { ThreadMain(); });
}

void AudioOut::Close() {
    if (running_.exchange(false) && wakeFd_ >= 0) {
        uint64_t one = 1;
        [[maybe_unused]] ssize_t n = write(wakeFd_, &one, sizeof one);
    }
    if (thread_.joinable()) {
        if (thread_.get_id() == std::this_thread::get_id())
            throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur));
        thread_.join();
    }
    output_.reset();
    if (wakeFd_ >= 0) close(wakeFd_);
    wakeFd_ = -1;
    open = false;
}

void AudioOut::ThreadMain() {
    int16_t block[kBlock];
    bool started = false;
    Vorn::Audio::Output& out = *output_;
    while (running_.load()) {
        uint64_t drained = 0;
        // Reading resets the eventfd's counter, which would otherwise stay readable after one
        // wake-up. The descriptor is non-blocking, so the read returns at once when nothing is
        // pending.
        [[maybe_unused]] ssize_t n = read(wakeFd_, &drained, sizeof drained);
        if (!running_.load()) break;
        if (started && out.RanDry()) started = false;
        const int free = out.FreeBuffers();
        if (free < 0) break;
        for (int i = 0; i < free && running_.load(); ++i) {
            MixBlock(block);
            if (!out.Write(block)) {
                running_.store(false);
                break;
            }
        }
        if (!started && running_.load()) {
            if (!out.Start()) break;
            started = true;
        }
        if (running_.load() && !out.Wait(wakeFd_)) break;
    }
    running_.store(false);
}

void AudioOut::MixBlock(int16_t* out) {
    // Control fields, once a block.
    const float volume = masterVolume.load();
    // A volume of 0.5 gives 0.5^1.8 = 0.287, times 1.55 about 0.45; full volume gives 1.55. Zero
    // or less gives exactly 0, which the mute test at the end of the loop relies on.
    const float target = volume > 0 ? 1.55f * std::pow(std::clamp(volume, 0.0f, 1.0f), 1.8f) : 0.0f;
    const float lamp = 0.22f + 0.78f * std::clamp(lampLevel.load(), 0.0f, 1.0f);
    const float edge = std::clamp(edgeLevel.load(), 0.0f, 1.0f);
    // The bed with this index fades towards 1 and the others towards 0, with a time constant of 1
    // / 0.00014, about 7100 samples or 0.16 s. A value outside 0 to 5 fades all six out.
    const int sceneNow = scene.load();
    const bool snapped = clockSnapped.load(), muffledNow = muffled.load(), tape = tapePlaying.load();
    const bool bell = bellOn.load(), switchedNow = switched.load();
    const float ring = ringLevel.load(), humTarget = humGain.load(), susp = suspicion.load();
    const float hintG = hintGain.load(), toneG = handsetToneGain.load();
    const Samples* hint = hintSound.load();
    // The hint is rewound only when the pointer changes, so to play the same one again a block has
    // to see another value in between. The samples must stay alive while the mixer reads them.
    if (hint != hintSeen_) {
        hintSeen_ = hint;
        hintPos_ = 0;
    }
    if (toneG <= 0) toneCount_ = 0;
    if (!bell) bellCount_ = 0;
    // Mailboxes.
    if (const int f = footstep.exchange(-1); f >= 0) {
        // The empty mailbox is -1 because 0 is a valid code. A second request before the next
        // block replaces the first.
        footCode_ = f;
        footCount_ = 3307;
    }
    if (const int s = transitionSound.exchange(-1); s >= 0) {
        transCode_ = s;
        transCount_ = s == 1 ? 24255 : 7938;
    }
    if (const int c = cue.exchange(0); c != 0) {
        // A new cue cuts off the one still sounding. Its gain, length and pitch are read now, so
        // they must be stored before the cue id.
        cueId_ = c;
        if (c == 1) {
            cueLatch_ = latchSound.load();
            cueLatchGain_ = latchGain.load();
            cueLength_ = cueLatch_ ? static_cast<int>(cueLatch_->size()) : 0;
        } else if (c == 12) {
            // At least one sample, since the length is a divisor in the cue voice. Half a second
            // gives 22050.
            cueLength_ = std::max(1, static_cast<int>(beepSec.load() * kRate));
            cueGain_ = beepGain.load();
            cueFreq_ = beepHz.load();
        } else if (c == 13) {
            cueLength_ = std::max(1, static_cast<int>(switchSec.load() * kRate));
            cueGain_ = switchGain.load();
        } else {
            cueLength_ = CueLength(c);
        }
        cueLeft_ = cueLength_;
    }

    for (int i = 0; i < kBlock; ++i) {
        const double t = t_;
        auto S = [t](double hz) { return static_cast<float>(std::sin(kTwoPi * hz * t)); };
        // 1. Noise.
        noise_ = noise_ * 1664525u + 1013904223u;
        const float n = static_cast<float>(static_cast<int32_t>(noise_) >> 8) * (1.0f / 8388608.0f);
        brown_ = (brown_ + 0.018f * n) / 1.018f;
        low_ = 0.96f * low_ + 0.04f * n;
        mid_ = 0.84f * mid_ + 0.16f * n;
        const float hiss = mid_ - low_;
        // 2. Beds.
        for (int b = 0; b < 6; ++b) beds_[b] += ((b == sceneNow ? 1.0f : 0.0f) - beds_[b]) * 0.00014f;
        // 3. Apartment.
        float A = 0.01f * S(180) + 0.07f * S(60) + 0.026f * S(120) + 0.22f * brown_ + 0.002f * S(7867);
        if (!snapped && !muffledNow) {
            const float m = 0.5f + 0.5f * static_cast<float>(std::sin(2.2 * std::sin(kTwoPi * 0.7 * t) + kTwoPi * 3.8 * t));
            const float gate = std::sin(kTwoPi * 0.42 * t) > -0.55 ? 1.0f : 0.12f;
            const double f = 132 + 22 * std::sin(kTwoPi * 1.15 * t);
            A += static_cast<float>(0.3 * std::sin(kTwoPi * 2.02 * f * t) + 0.55 * std::sin(kTwoPi * f * t) + 0.65 * low_) *
                 m * gate * 0.028f;
            const double quarter = 4 * t;
            const float phase = static_cast<float>(quarter - std::floor(quarter));
            // Four ticks a second, each 0.045 of a quarter second or about 11 ms long, alternating
            // between 2150 Hz on even quarters and 1620 Hz on odd ones.
            if (phase < 0.045f) {
                const double F = static_cast<int64_t>(std::floor(quarter)) % 2 ? 1620 : 2150;
                A += (0.5f * S(F) + 0.9f * hiss) * std::exp(-95.0f * phase) * 0.055f;
            }
        }
        // 4 - 7. The other beds.
        const float W = 0.35f * S(0.08) + 0.65f;
        const float St = 0.14f * hiss * W + 0.26f * brown_ * W + 0.014f * S(60);
        const float M = 0.026f * S(120.35) + 0.042f * S(120) + 0.022f * S(240) + 0.012f * S(360) + 0.036f * S(60) +
                        0.12f * brown_ + 0.04f * hiss;
        const float E = (0.026f * S(240) + 0.052f * S(120) + 0.034f * S(60)) * lamp + 0.06f * hiss + 0.2f * brown_ +
                        (0.045f * S(47) + 0.045f * hiss) * edge;
        const float K = 0.075f * S(52) + 0.032f * S(104) + 0.055f * S(60) + 0.028f * S(120) + 0.2f * brown_ +
                        0.0044f * S(7867) + 0.035f * hiss;
        const float T = 0.13f * low_ + 0.055f * hiss + 0.18f * brown_ + 0.022f * S(60) + 0.012f * S(120);
        // 8.
        float R = A * beds_[0] + St * beds_[1] + M * beds_[2] + E * beds_[3] + K * beds_[4] + T * beds_[5];
        // 9.
        if (!muffledNow) {
            if (tape) R += 0.006f * S(30) + 0.014f * hiss;
            if (ring > 0) R += (0.35f * S(425) + 0.65f * S(400) + 0.14f * S(1200)) * (0.45f * S(16) + 0.55f) * ring;
            if (sceneNow == 1) {
                // The position advances only here, so a hint interrupted by muffling or a scene
                // change picks up where it stopped.
                if (hint && hintPos_ < hint->size()) R += hintG * (*hint)[hintPos_++];
                if (toneG > 0) {
                    // Each 1.05 s cycle holds three slots of 0.24 s and then a pause from 0.72 s
                    // on. In a slot the tone lasts 0.155 s with ramps of 1/150 s; after that 0.155
                    // - v is negative and clamps to silence.
                    const double u = std::fmod(static_cast<double>(toneCount_) / kRate, 1.05);
                    const double v = std::fmod(u, 0.24);
                    const double env = u < 0.72 ? std::clamp(std::min(0.155 - v, v) * 150.0, 0.0, 1.0) : 0.0;
                    R += static_cast<float>((0.28 * std::sin(kTwoPi * 620 * u) + 0.72 * std::sin(kTwoPi * 480 * u)) *
                                            toneG * env);
                    ++toneCount_;
                }
            }
        }
        // 10. Hum.
        hum_ += (humTarget - hum_) * 0.003f;
        float U = R + (0.17f * S(120) + S(60) + 0.06f * brown_) * hum_;
        // 11. Bell.
        if (bell) {
            const double v = std::fmod(static_cast<double>(bellCount_) / kRate, 0.46);
            U += static_cast<float>((0.35 * std::sin(kTwoPi * 748 * v) + 0.5 * std::sin(kTwoPi * 704 * v) +
                                     0.15 * std::sin(kTwoPi * 1412 * v)) *
                                    std::exp(-6.8 * v) * 0.072) +
                 0.14f * brown_;
            ++bellCount_;
        }
        // 12, 13.
        if (muffledNow) U *= 0.55f;
        if (susp > 0.01f && !muffledNow) {
            const double f = 44 * susp + 38;
            U += static_cast<float>(0.09 * std::sin(kTwoPi * 1.498 * f * t) + 0.16 * std::sin(kTwoPi * f * t) +
                                    0.08 * hiss * susp) *
                 susp * susp;
        }
        // 14. Footstep.
        if (footCount_ > 0) {
            const float grain = footCode_ == 0 ? 0.45f * brown_ : footCode_ == 2 ? 0.32f * hiss : 0.22f * hiss + 0.18f * brown_;
            const float k = static_cast<float>(footCount_) / 3307.5f;
            U += grain * k * k * 0.5f;
            --footCount_;
        }
        // 15. Transition sound.
        if (transCount_ > 0) {
            // y is the time since the start, 0.55 s being 24255 samples, and is used for code 1
            // alone. At 0.16 s the note changes and the decay starts afresh.
            const float y = 0.55f - static_cast<float>(transCount_) / kRate;
            const float z = -8.5f * (y < 0.16f ? y : y - 0.16f);
            if (transCode_ == 1) {
                U += std::exp(z) * static_cast<float>(std::sin(kTwoPi * (y < 0.16f ? 587.3 : 440.0) * y)) * 0.055f;
            } else {
                const float q = static_cast<float>(transCount_) / 7938.0f;
                U += S(60 * q + 55) * q * 0.085f;
            }
            --transCount_;
        }
        // 16.
        if (switchedNow) U = 0.0f;
        // 17. Cue voice.
        if (cueLeft_ > 0 && (!switchedNow || cueId_ == 13)) {
            const float len = static_cast<float>(cueLength_);
            // g runs from 0 towards 1 over the cue and h from 1 towards 0; e is the elapsed time
            // in seconds.
            const float g = 1.0f - static_cast<float>(cueLeft_) / len, h = 1.0f - g;
            const double e = static_cast<double>(cueLength_ - cueLeft_) / kRate;
            float v = 0.0f;
            switch (cueId_) {
                case 1:
                    if (cueLatch_ && static_cast<size_t>(cueLength_ - cueLeft_) < cueLatch_->size())
                        v = (*cueLatch_)[static_cast<size_t>(cueLength_ - cueLeft_)] * cueLatchGain_;
                    break;
                case 2: v = (S(140) + 0.8f * brown_) * std::exp(-14 * g) * 0.12f; break;
                case 3: v = (0.4f * S(180 * g + 520) + 0.5f * hiss) * h * h * 0.09f; break;
                case 4: v = S(1180) * h * 0.075f; break;
                case 5:
                    v = S(g < 0.22f ? 880 : g < 0.44f ? 1320 : 95) * (g < 0.44f ? 0.09f : 0.14f * h);
                    break;
                case 6: v = (S(224) + S(210)) * h * 0.065f; break;
                case 7: v = (0.17f * n + 0.09f * S(60)) * h * h; break;
                case 8:
                    v = S(75 * std::exp(-2.5 * g) + 32) * h * 0.22f +
                        std::exp(-6 * std::fabs(g - 0.18f)) * (0.16f * n + 0.18f * hiss);
                    break;
                case 9: v = (0.45f * S(420) + 1.1f * hiss) * std::exp(-28 * g) * 0.14f; break;
                case 10:
                    v = (std::exp(-38 * std::fabs(g - 0.72f)) * (0.6f * S(260) + 0.45f * n) + (1 - g) * 0.35f * hiss) * 0.16f;
                    break;
                case 11: {
                    const double F = 175 * g + 115;
                    v = static_cast<float>(0.15 * std::sin(2 * kTwoPi * F * t) + 0.35 * std::sin(kTwoPi * F * t) + 0.35 * hiss) *
                        std::sin(3.14159f * g) * 0.095f;
                    break;
                }
                case 12: {
                    const double p = kTwoPi * cueFreq_ * e;
                    // The envelope rises over the first 1/36 of the cue and falls over the last
                    // 1/6: a beep of 22050 samples takes about 612 to rise and 3675 to fall.
                    v = static_cast<float>(0.11 * std::sin(2 * p) + std::sin(p)) * cueGain_ * std::min({1.0f, 36 * g, 6 * h});
                    break;
                }
                case 13: {
                    const double w = kTwoPi * e;
                    v = static_cast<float>((0.45 * std::exp(-195 * std::fabs(g - 0.044)) + 0.85 * std::exp(-150.0 * g)) * n +
                                           std::sin((94 - 43 * g) * w) * std::exp(-10.0 * g) +
                                           0.12 * std::sin((9600 - 4500 * g) * w) * h * h) *
                        cueGain_ * h;
                    break;
                }
                case 14: v = S(400) * 0.046f * h * std::min(24 * g, 1.0f) + std::exp(-104 * g) * n * 0.17f; break;
                case 15:
                    // The first 92 percent, about 2.94 s, is a wavering tone with a click on each
                    // whole second of t; the rest is a decaying burst of noise.
                    if (g < 0.92f) {
                        const double frac = t - std::floor(t);
                        const float click = frac < 0.03 ? static_cast<float>(std::exp(-120 * frac)) * S(2400) * 0.065f : 0.0f;
                        v = S(165 - 40 * S(0.9)) *
                                (0.5f * static_cast<float>(std::sin(3.1 * std::sin(kTwoPi * 1.3 * t) + kTwoPi * 5.2 * t)) + 0.5f) *
                                0.048f +
                            0.055f * S(60) + 0.1f * low_ + click;
                    } else {
                        v = std::exp(-55 * (g - 0.92f)) * n * 0.16f;
                    }
                    break;
                default: break;  // silent
            }
            U += v;
            --cueLeft_;
        }
        // 18. Output.
        gain_ += (target - gain_) * 0.004f;
        // The easing above only approaches its target, so a muted gain is set to 0 once it is
        // small enough.
        if (target == 0.0f && gain_ < 0.0001f) gain_ = 0.0f;
        // tanh bends loud sums smoothly instead of cutting them off, and the factor of 32000 keeps
        // the result inside 16 bits.
        const float sample = std::clamp(std::tanh(U * gain_), -1.0f, 1.0f) * 32000.0f;
        out[i] = static_cast<int16_t>(sample);
        t_ += 1.0 / 44100.0;
    }
}

}  // namespace Veyl
