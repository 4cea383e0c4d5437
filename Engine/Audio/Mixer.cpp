// The mixer: turns one device's playback state into 16-bit frames. Render consumes the request
// rings, then mixes voices, per-sound loops and the music decks through the group gains, the
// master low-pass, the optional compressor, the output gains and the optional soft clip.
// Work is done in chunks of one output buffer, source by source; every frame still sums its
// sources in the same order as a frame-by-frame mix would.
//
//   PCM conversion, the soft clip's tanh (plain and AVX2), loops and their low-pass
//   Device: starting voices, the request rings, loop sync, finished voices, Render
//   the voice mix: holding voices, the fast and windowed runs, finishing a voice
//   MixMono, the master low-pass; MixStereo's parts (ReadMixTargets, MixLoops, MixDeck, SumGroups for
//   the groups, compressor and output gains, WritePcm) and MixStereo, which runs them chunk by chunk
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "Engine/Audio/Device.h"
#include "Engine/Platform/Cpu.h"

namespace Vorn::Audio {

namespace {

constexpr float kLoopSmoothing = 0.00015f;

float Pole(float seconds) { return 1.0f - std::exp(-1.0f / (std::max(seconds, 0.0005f) * float(SampleRate))); }
float Pole16(float seconds) {
    return 1.0f - std::pow(std::exp(-1.0f / (std::max(seconds, 0.0005f) * float(SampleRate))), 16.0f);
}

// Nearest, halves away from zero, for v already clamped to -1..1 (exact in double).
int16_t ToPcm(float v) {
    const float x = v * 32767.0f;
    return int16_t(double(x) + (x >= 0.0f ? 0.5 : -0.5));
}
float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

// The soft clip, tanh(x) * 0.94 as 16 bits, from a double-precision tanh computed two frames at
// a time: several times cheaper than the float tanh and within a few float steps of it. It is
// taken only where those steps cannot change the rounded value (nor, in stereo, raise the peak
// meter); otherwise the caller runs the float path. Checked against that path for every float
// below 8 in magnitude.
using Double2 = double __attribute__((vector_size(16)));
using Uint64x2 = uint64_t __attribute__((vector_size(16)));

// tanh within about 1e-11 for |x| < 8 (other lanes give values nobody uses): exp(2x) is
// 2^k * e^r with |r| <= ln 2 / 2, e^r by its Taylor series to r^10 / 10!. D is a vector of
// doubles and U the same width in 64-bit integers; by reference, so that the 32-byte ones keep
// out of the calling convention.
template <class D, class U>
[[gnu::always_inline]] inline void TanhLanes(const D& x, D& t) {
    const D twice = x + x;
    const D shifter = D{} + 6755399441055744.0;  // 1.5 * 2^52: adding it rounds to an integer
    const D big = twice * 1.4426950408889634 + shifter;
    const D k = big - shifter;
    const D r = twice - k * 0.6931471805599453;
    D p = r * (1.0 / 3628800.0) + 1.0 / 362880.0;
    p = p * r + 1.0 / 40320.0;
    p = p * r + 1.0 / 5040.0;
    p = p * r + 1.0 / 720.0;
    p = p * r + 1.0 / 120.0;
    p = p * r + 1.0 / 24.0;
    p = p * r + 1.0 / 6.0;
    p = p * r + 0.5;
    p = p * r + 1.0;
    p = p * r + 1.0;
    // Vector casts reinterpret the bits: the integer k sits in big's low bits.
    const U scale = ((U)big - (U)shifter + 1023) << 52;
    const D e = p * (D)scale;
    t = (e - 1.0) / (e + 1.0);
}

// t[f] = tanh(x[f]) for f < n.
void TanhFrames(const float* x, double* t, int n) {
    for (int f = 0; f < n; f += 2) {
        const Double2 v = {double(x[f]), f + 1 < n ? double(x[f + 1]) : 0.0};
        Double2 y;
        TanhLanes<Double2, Uint64x2>(v, y);
        t[f] = y[0];
        if (f + 1 < n) t[f + 1] = y[1];
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
#define VORN_AVX2_PATHS 1
using Double4 = double __attribute__((vector_size(32)));
using Uint64x4 = uint64_t __attribute__((vector_size(32)));

// The same four frames at a time, for processors with AVX2.
__attribute__((target("avx2"))) void TanhFramesWide(const float* x, double* t, int n) {
    int f = 0;
    for (; f + 4 <= n; f += 4) {
        const Double4 v = {double(x[f]), double(x[f + 1]), double(x[f + 2]), double(x[f + 3])};
        Double4 y;
        TanhLanes<Double4, Uint64x4>(v, y);
        std::memcpy(t + f, &y, sizeof y);
    }
    __builtin_ia32_vzeroupper();  // before SSE code runs again (see MixFastRunWide)
    TanhFrames(x + f, t + f, n - f);
}
#endif

void TanhOf(const float* x, double* t, int n) {
#ifdef VORN_AVX2_PATHS
    if (Vorn::Cpu::HasAvx2()) return TanhFramesWide(x, t, n);
#endif
    TanhFrames(x, t, n);
}

bool SoftClipPcm(float x, double t, float peak, int16_t& out) {  // nearest, as ToPcm
    if (!(std::fabs(x) < 8.0f)) return false;
    const double a = std::fabs(t) * double(0.94f);
    if (a + 1e-6 >= double(peak)) return false;
    const double y = a * 32767.0;
    const int k = int(y);
    const double r = y - double(k);
    if (std::fabs(r - 0.5) < 0.015) return false;
    const int v = r > 0.5 ? k + 1 : k;
    out = int16_t(x < 0.0f ? -v : v);
    return true;
}

bool SoftClipPcmTruncated(float x, double t, int16_t& out) {  // toward zero, as the mono mix converts
    if (!(std::fabs(x) < 8.0f)) return false;
    const double y = std::fabs(t) * double(0.94f) * 32767.0;
    const int k = int(y);
    const double r = y - double(k);
    if ((r < 0.015 && k >= 1) || r > 0.985) return false;
    out = int16_t(x < 0.0f ? -k : k);
    return true;
}

// Four floats or four 32-bit integers, for the loops GCC would not vectorise at -O2 by itself.
// Element-wise IEEE operations, so each lane gives exactly what the scalar code gives.
using Float4 = float __attribute__((vector_size(16)));
using Uint4 = uint32_t __attribute__((vector_size(16)));
using Int4 = int32_t __attribute__((vector_size(16)));

inline Float4 Load4(const float* p) {
    Float4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void Store4(float* p, Float4 v) { std::memcpy(p, &v, sizeof v); }

// A one-pole step that leaves its value unchanged leaves it unchanged for good (the same step
// follows), so from there on a steady loop can take its place.
bool Unchanged(float next, float value) { return std::bit_cast<uint32_t>(next) == std::bit_cast<uint32_t>(value); }

// Adds one plain loop (no effect) to the sums over n frames: sum[f] += gain * sample, the gain
// smoothing toward its target first; sumR may be null (mono).
void AddLoop(Loop& l, const std::vector<float>& samples, float* __restrict sumL, float* __restrict sumR, int n) {
    // Locals, since the sums could otherwise alias the loop's fields.
    const float* d = samples.data();
    const uint64_t size = samples.size();
    float gain = l.gain;
    const float target = l.gainTarget;
    uint64_t position = l.position;
    int f = 0;
    for (; f < n; ++f) {
        const float next = gain + (target - gain) * kLoopSmoothing;
        if (Unchanged(next, gain)) break;
        gain = next;
        const float s = gain * d[position];
        sumL[f] += s;
        if (sumR) sumR[f] += s;
        if (++position >= size) position = 0;
    }
    while (f < n) {
        const int m = int(std::min(uint64_t(n - f), size - position));
        const float* src = d + position;
        float* __restrict outL = sumL + f;
        float* __restrict outR = sumR ? sumR + f : nullptr;
        int i = 0;
        for (; i + 4 <= m; i += 4) {
            const Float4 s = Load4(src + i) * gain;
            Store4(outL + i, Load4(outL + i) + s);
            if (outR) Store4(outR + i, Load4(outR + i) + s);
        }
        for (; i < m; ++i) {
            const float s = gain * src[i];
            outL[i] += s;
            if (outR) outR[i] += s;
        }
        f += m;
        position += uint64_t(m);
        if (position >= size) position = 0;
    }
    l.gain = gain;
    l.position = position;
}

}  // namespace

void Loop::SetLowpass(float cutoffHz, float resonanceDb) {
    const double r = double(cutoffHz) / 22050.0;
    const double rc = std::clamp(r, 0.0, 1.0);
    if (cutoffHz > 0.0f && rc < 1.0) {
        const double w = rc * std::numbers::pi;
        const double A = std::pow(10.0, double(resonanceDb) / 20.0);
        const double alpha = std::sin(w) / (2.0 * A);
        const double a0 = 1.0 + alpha;
        const double cw = std::cos(w);
        b0 = float((1.0 - cw) * 0.5 / a0);
        b1 = float((1.0 - cw) / a0);
        b2 = b0;
        a1 = float(-2.0 * cw / a0);
        a2 = float((1.0 - alpha) / a0);
    } else {
        b0 = 1.0f;
        b1 = b2 = a1 = a2 = 0.0f;
    }
}

void Device::StartVoice(int32_t sample, float left, float right, float pitch, int32_t group, uint32_t voiceId) {
    Voice v;
    v.sample = sample;
    v.position = 0.0;
    v.left = left;
    v.right = right;
    v.pitch = pitch;
    v.group = group;
    v.sequence = sequence_++;
    v.volume = 1.0f;
    v.fade = 0.0f;
    v.voiceId = voiceId;
    voices_.push_back(v);
}

void Device::ConsumeRings() {
    const SampleTable& table = *samples_;

    uint32_t r = triggerRead_.load(std::memory_order_relaxed);
    const uint32_t tw = triggerWrite_.load(std::memory_order_acquire);
    for (; r != tw; ++r) {
        const int value = triggerRing_[r % TriggerRingSize];
        if (value == StopAllCommand) {
            voices_.clear();
        } else if (value == FadeAllCommand) {
            for (Voice& v : voices_) v.fade = std::max(v.fade, FadeAllRate);
        } else if (value >= 0 && value < soundCount_ && voices_.size() < size_t(MaxTriggeredVoices)) {
            const uint32_t turn = uint32_t(roundRobin_[size_t(value)]++);
            StartVoice(value * variants_ + int32_t(turn % uint32_t(variants_)), 1.0f, 1.0f, 1.0f, -1, 0);
        }
    }
    triggerRead_.store(r, std::memory_order_release);

    r = playRead_.load(std::memory_order_relaxed);
    const uint32_t pw = playWrite_.load(std::memory_order_acquire);
    for (; r != pw; ++r) {
        const PlayRequest& q = playRing_[r % PlayRingSize];
        const int32_t variant = q.variant >= 0
            ? q.variant % variants_
            : int32_t(uint32_t(roundRobin_[size_t(q.sound)]++) % uint32_t(variants_));
        const int32_t sample = q.sound * variants_ + variant;
        if (table[size_t(sample)].empty()) continue;

        if (q.groupLimit >= 1) {
            int count = 0;
            for (const Voice& v : voices_)
                if (v.group == q.group && v.fade == 0.0f) ++count;
            while (count >= q.groupLimit) {
                Voice* oldest = nullptr;
                for (Voice& v : voices_)
                    if (v.group == q.group && v.fade == 0.0f && (!oldest || v.sequence < oldest->sequence)) oldest = &v;
                if (!oldest) break;
                const float fadeFrames = float(SampleRate) * q.stealFade;
                oldest->fade = 1.0f / (fadeFrames > 1.0f ? fadeFrames : 1.0f);  // a NaN fade time cuts at once
                voicesStolen.fetch_add(1);
                --count;
            }
        }
        if (voices_.size() >= size_t(MaxVoices)) continue;
        const float pitch = std::isfinite(q.pitch) ? std::clamp(q.pitch, 0.05f, 8.0f) : 1.0f;
        StartVoice(sample, Finite(q.left), Finite(q.right), pitch, q.group, q.voiceId);
        voicesStarted.fetch_add(1);
    }
    playRead_.store(r, std::memory_order_release);

    r = gainRead_.load(std::memory_order_relaxed);
    const uint32_t gw = gainWrite_.load(std::memory_order_acquire);
    for (; r != gw; ++r) {
        const VoiceGains& g = gainRing_[r % GainRingSize];
        for (Voice& v : voices_)
            if (v.voiceId == g.voiceId) {
                v.left = g.left;
                v.right = g.right;
            }
    }
    gainRead_.store(r, std::memory_order_release);
}

void Device::SyncLoops(bool withEffects) {
    const SampleTable& table = *samples_;
    for (int i = 0; i < soundCount_; ++i) {
        const BusEffect& e = busEffects_[size_t(i)];
        // Acquire: a sound decoded on first use is filled before its level or effect is stored.
        const bool enabled = withEffects && e.enabled.load(std::memory_order_acquire) != 0;
        const float level = enabled ? e.gain.load(std::memory_order_relaxed)
                                    : loopLevels_[size_t(i)].load(std::memory_order_acquire);
        if (loopOf_[size_t(i)] < 0) {
            const std::vector<float>& d = table[size_t(i) * size_t(variants_)];
            if (!(level > 0.0f || enabled) || d.empty()) continue;
            Loop loop;
            loop.sound = i;
            loop.sample = i * variants_;
            loop.effectEnabled = enabled;
            if (enabled) {
                const double start = std::round(double(e.start.load(std::memory_order_relaxed)) * SampleRate);
                loop.position = uint64_t(start) % d.size();
                loop.pan = e.pan.load(std::memory_order_relaxed);
                loop.cutoff = e.cutoff.load(std::memory_order_relaxed);
                loop.SetLowpass(loop.cutoff, e.resonance.load(std::memory_order_relaxed));
            }
            loopOf_[size_t(i)] = int32_t(loops_.size());
            loops_.push_back(loop);
        }
        loops_[size_t(loopOf_[size_t(i)])].gainTarget = level;
    }
}

void Device::RemoveFinished() {
    const SampleTable& table = *samples_;
    // Written as "keep while playing" so that a voice with a NaN position or volume also ends.
    std::erase_if(voices_, [&](const Voice& v) {
        return !(v.position < double(table[size_t(v.sample)].size()) && v.volume > 0.0f);
    });
    std::erase_if(loops_, [](const Loop& l) { return !l.effectEnabled && l.gainTarget == 0.0f && l.gain < 0.0001f; });
    std::fill(loopOf_.begin(), loopOf_.end(), -1);
    for (size_t k = 0; k < loops_.size(); ++k) loopOf_[size_t(loops_[k].sound)] = int32_t(k);
    activeVoices.store(uint32_t(voices_.size()), std::memory_order_relaxed);
}

void Device::Render(int16_t* out, int frames) {
    if (frames <= 0) return;
    if (paused.load()) {
        std::memset(out, 0, size_t(frames) * size_t(config_.channels) * sizeof(int16_t));
        return;
    }
    ConsumeRings();
    if (config_.channels == 1 && config_.softClip && !config_.compressor) {
        HoldVoices([&] { MixMono(out, frames); });
        return;
    }
    SyncLoops(true);
    HoldVoices([&] { MixStereo(out, frames); });
}

void Device::MixVoices(int16_t* out, int frames) {
    if (frames <= 0) return;
    ConsumeRings();
    HoldVoices([&] { MixMono(out, frames); });
}

// While the voice pause is on, the one-shot voices sit out the mix where they are; loops and
// music go on. The swap moves no sample and allocates nothing.
template <class Mix>
void Device::HoldVoices(const Mix& mix) {
    if (!voicePaused.load(std::memory_order_relaxed)) {
        mix();
        return;
    }
    std::vector<Voice> held;
    held.swap(voices_);
    mix();
    voices_.swap(held);
    activeVoices.store(uint32_t(voices_.size()), std::memory_order_relaxed);
}

// Mixing voices into a chunk's sums (mono: one sum of the mean of both gains).
//
// A voice's position is always a whole number of its pitch steps from 0. A float pitch is
// M * 2^-shift with M a 24-bit integer, so position * 2^shift is an integer below 2^51: the
// "fast run" (frames before the sample's last frame, while not fading) steps that integer and
// converts its fraction to the same float that (position - i) gives.
struct VoiceCursor {
    const float* d = nullptr;
    size_t size = 0;
    double step = 0, base = 0;
    float left = 0, right = 0, both = 0, fade = 0, volume = 0;
    int run = 0;  // frames of the fast run
    int shift = 0;
    int64_t p = 0, pitchFixed = 0, mask = 0;
    float unit = 0;

    VoiceCursor(const Voice& v, const SampleTable& table, int n) {
        const std::vector<float>& samples = table[size_t(v.sample)];
        d = samples.data();
        size = samples.size();
        step = double(v.pitch);
        left = v.left;
        right = v.right;
        both = v.left + v.right;
        fade = v.fade;
        volume = v.volume;
        base = v.position;
        const double lastFrame = double(size) - 1.0;
        if (!(fade == 0.0f && volume > 0.0f && base < lastFrame)) return;
        int exponent = 0;
        // A normal positive pitch's exponent straight from its bits (as frexp gives it); the
        // scalings by 2^shift are then exact products, as ldexp's are.
        const uint32_t bits = std::bit_cast<uint32_t>(v.pitch);
        if (bits - 0x00800000u < 0x7F000000u) exponent = int(bits >> 23) - 126;
        else std::frexp(v.pitch, &exponent);
        shift = 24 - exponent;
        if (shift < -1000 || shift > 1000) return;
        const double scale = std::bit_cast<double>(uint64_t(1023 + shift) << 52);
        const double fixedBase = base * scale;
        if (fixedBase != std::floor(fixedBase)) return;
        p = int64_t(fixedBase);
        pitchFixed = int64_t(step * scale);
        // Positions are whole multiples of 2^-shift, so base + f * step < lastFrame holds exactly
        // when p + f * pitchFixed < lastFrame * 2^shift: most chunks run to their end.
        if (shift >= 0 && shift <= 30 && size <= (size_t(1) << 32) && n > 0 &&
            p + int64_t(n - 1) * pitchFixed < (int64_t(size) - 1) << shift) {
            run = n;
        } else {
            run = int(std::min(double(n), std::ceil((lastFrame - base) / step)));
            while (run > 0 && !(base + double(run - 1) * step < lastFrame)) --run;
            while (run < n && base + double(run) * step < lastFrame) ++run;
        }
        mask = (int64_t(1) << shift) - 1;
        unit = shift > -127 && shift < 127 ? std::bit_cast<float>(uint32_t(127 - shift) << 23) : std::ldexp(1.0f, -shift);
    }
};

// The fast run of one voice, in two passes: first the two source frames around each output
// frame are copied out as a pair (only scalar code can index), then the interpolation and the
// adding run several frames at a time. The fraction needs only the low 32 bits of the
// fixed-point position, since the mask keeps at most 28 of them (pitch 0.05..8), and below 2^31
// an int32 converts to the same float as the int64. Pitch 1 reads the sample in place instead.
struct FastRun {
    const float* first = nullptr;  // pitch 1: the sample from the run's first frame
    bool inPlace = false;
    uint32_t mask = 0, step = 0, low = 0;

    FastRun(const VoiceCursor& c, float* pairs) {
        inPlace = c.pitchFixed == int64_t(1) << c.shift;
        first = c.d + (c.p >> c.shift);
        mask = uint32_t(c.mask);
        step = uint32_t(c.pitchFixed);
        low = uint32_t(c.p);
        if (inPlace) return;
        // Two frames per 16-byte store: fewer stores for the loads to be checked against.
        int64_t p = c.p;
        int f = 0;
        for (; f + 2 <= c.run; f += 2) {
            double a, b;
            std::memcpy(&a, c.d + (p >> c.shift), sizeof a);
            std::memcpy(&b, c.d + ((p + c.pitchFixed) >> c.shift), sizeof b);
            const Double2 two = {a, b};
            std::memcpy(pairs + 2 * f, &two, sizeof two);
            p += 2 * c.pitchFixed;
        }
        if (f < c.run) std::memcpy(pairs + 2 * f, c.d + (p >> c.shift), 2 * sizeof(float));
    }
};

template <bool Mono>
static void AddSample(float* __restrict accL, float* __restrict accR, int f, float s, const VoiceCursor& c) {
    if constexpr (Mono) {
        accL[f] += s * c.both * 0.5f;
    } else {
        accL[f] += s * c.left;
        accR[f] += s * c.right;
    }
}

// Frames from..run of the fast run one at a time (the tail the vector loops leave); pair(f)
// gives the two source frames around frame f.
template <bool Mono, class Pair>
static void MixRunFrom(const VoiceCursor& c, int from, const Pair& pair, float* __restrict accL,
                       float* __restrict accR) {
    const uint32_t mask = uint32_t(c.mask), step = uint32_t(c.pitchFixed), low = uint32_t(c.p);
    for (int f = from; f < c.run; ++f) {
        const auto [h, n] = pair(f);
        const float frac = float(int32_t((low + uint32_t(f) * step) & mask)) * c.unit;
        AddSample<Mono>(accL, accR, f, (h + (n - h) * frac) * c.volume, c);
    }
}

template <bool Mono>
static void MixFramesFrom(const VoiceCursor& c, const FastRun& r, const float* pairs, int from, float* __restrict accL,
                          float* __restrict accR) {
    MixRunFrom<Mono>(c, from, [&](int f) {
        return r.inPlace ? std::pair(r.first[f], r.first[f + 1]) : std::pair(pairs[2 * f], pairs[2 * f + 1]);
    }, accL, accR);
}

template <bool Mono>
static void MixFastRun(const VoiceCursor& c, float* __restrict accL, float* __restrict accR) {
    alignas(16) float pairs[2 * BufferFrames];
    const FastRun r(c, pairs);
    const float unit = c.unit, volume = c.volume, left = c.left, right = c.right, both = c.both;
    int f = 0;
    Uint4 q = Uint4{0, 1, 2, 3} * r.step + r.low;
    const Uint4 step4 = Uint4{} + 4 * r.step;
    for (; f + 4 <= c.run; f += 4) {
        Float4 h, n;
        if (r.inPlace) {
            h = Load4(r.first + f);
            n = Load4(r.first + f + 1);
        } else {
            const Float4 a = Load4(pairs + 2 * f), b = Load4(pairs + 2 * f + 4);
            h = __builtin_shufflevector(a, b, 0, 2, 4, 6);
            n = __builtin_shufflevector(a, b, 1, 3, 5, 7);
        }
        const Float4 frac = __builtin_convertvector(Int4(q & r.mask), Float4) * unit;
        q += step4;
        const Float4 s = (h + (n - h) * frac) * volume;
        if constexpr (Mono) {
            Store4(accL + f, Load4(accL + f) + s * both * 0.5f);
        } else {
            Store4(accL + f, Load4(accL + f) + s * left);
            Store4(accR + f, Load4(accR + f) + s * right);
        }
    }
    MixFramesFrom<Mono>(c, r, pairs, f, accL, accR);
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same eight frames at a time, for processors with AVX2 (chosen at run time). Vectors are
// passed by reference: by value their ABI would depend on AVX.
using Float8 = float __attribute__((vector_size(32)));
using Uint8 = uint32_t __attribute__((vector_size(32)));
using Int8 = int32_t __attribute__((vector_size(32)));

// Below pitch 2, eight frames read at most 16 neighbouring source frames: one window of two
// loads, from which permutes pick each frame's pair. The same values as the pairs, added in the
// same order, without a round trip through memory.
// Adds eight weighted samples to the accumulators from frame f on, one sum a side.
template <bool Mono>
__attribute__((target("avx2"), always_inline)) static inline void AddEight(float* __restrict accL,
                                                                          float* __restrict accR, int f,
                                                                          Float8 s, float left, float right,
                                                                          float both) {
    Float8 sumL;
    std::memcpy(&sumL, accL + f, sizeof sumL);
    if constexpr (Mono) {
        sumL += s * both * 0.5f;
        std::memcpy(accL + f, &sumL, sizeof sumL);
    } else {
        Float8 sumR;
        std::memcpy(&sumR, accR + f, sizeof sumR);
        sumL += s * left;
        sumR += s * right;
        std::memcpy(accL + f, &sumL, sizeof sumL);
        std::memcpy(accR + f, &sumR, sizeof sumR);
    }
}

// One voice's windowed run: its cursor's fields in locals (the stores to the sums would make
// the compiler read them again every step) and the weighted samples of eight frames.
struct WindowRun {
    const float* d;
    size_t size;
    int shift;
    int64_t pitch, fixedMask;
    uint32_t mask;
    float unit, volume;
    Uint8 iota;
    bool narrow;  // below pitch 6/7 the eight frames' pairs lie within the window's first eight

    explicit WindowRun(const VoiceCursor& c)
        : d(c.d), size(c.size), shift(c.shift), pitch(c.pitchFixed), fixedMask(c.mask), mask(uint32_t(c.mask)),
          unit(c.unit), volume(c.volume), iota(Uint8{0, 1, 2, 3, 4, 5, 6, 7} * uint32_t(c.pitchFixed)),
          narrow(7 * c.pitchFixed + c.mask < (int64_t(7) << c.shift)) {}

    // The eight frames from fixed-point position p on.
    __attribute__((target("avx2"), always_inline)) inline Float8 At(int64_t p) const {
        const __m256i seven = _mm256_set1_epi32(7), one = _mm256_set1_epi32(1);
        const size_t at = size_t(p >> shift);
        // Each frame's fixed-point position within the window; its low bits are the fraction
        // (the same bits as the run's first position plus the frame times the step).
        const Uint8 q = iota + uint32_t(p & fixedMask);
        const Uint8 offsets = q >> shift;
        __m256 h, n;
        if (at + 16 <= size && narrow) {
            const __m256 w0 = _mm256_loadu_ps(d + at);
            const __m256i oh = __m256i(offsets), on = _mm256_add_epi32(oh, one);
            h = _mm256_permutevar8x32_ps(w0, oh);
            n = _mm256_permutevar8x32_ps(w0, on);
        } else if (at + 16 <= size) {
            const __m256 w0 = _mm256_loadu_ps(d + at), w1 = _mm256_loadu_ps(d + at + 8);
            const __m256i oh = __m256i(offsets), on = _mm256_add_epi32(oh, one);
            h = _mm256_blendv_ps(_mm256_permutevar8x32_ps(w0, oh), _mm256_permutevar8x32_ps(w1, oh),
                                 _mm256_castsi256_ps(_mm256_cmpgt_epi32(oh, seven)));
            n = _mm256_blendv_ps(_mm256_permutevar8x32_ps(w0, on), _mm256_permutevar8x32_ps(w1, on),
                                 _mm256_castsi256_ps(_mm256_cmpgt_epi32(on, seven)));
        } else {  // near the sample's end: the window would read past it
            alignas(32) float hs[8], ns[8];
            for (int i = 0; i < 8; ++i) {
                hs[i] = d[at + offsets[i]];
                ns[i] = d[at + offsets[i] + 1];
            }
            h = _mm256_load_ps(hs);
            n = _mm256_load_ps(ns);
        }
        const Float8 frac = __builtin_convertvector(Int8(q & mask), Float8) * unit;
        return (Float8(h) + (Float8(n) - Float8(h)) * frac) * volume;
    }
};

// Frames from..run of one windowed voice one at a time (the tail the vector loop leaves).
template <bool Mono>
static void MixWindowTail(const VoiceCursor& c, int from, float* __restrict accL, float* __restrict accR) {
    MixRunFrom<Mono>(c, from, [&](int f) {
        const size_t i = size_t((c.p + int64_t(f) * c.pitchFixed) >> c.shift);
        return std::pair(c.d[i], c.d[i + 1]);
    }, accL, accR);
}

bool Windowed(const VoiceCursor& c) {
    const bool inPlace = c.pitchFixed == int64_t(1) << c.shift;
    return !inPlace && 7 * c.pitchFixed + c.mask < (int64_t(15) << c.shift);
}

template <bool Mono>
__attribute__((target("avx2"))) static void MixWindowRunWide(const VoiceCursor& c, float* __restrict accL,
                                                              float* __restrict accR) {
    const WindowRun w(c);
    int64_t p = c.p;
    int f = 0;
    for (; f + 8 <= c.run; f += 8, p += 8 * w.pitch) AddEight<Mono>(accL, accR, f, w.At(p), c.left, c.right, c.both);
    _mm256_zeroupper();  // as in MixFastRunWide
    MixWindowTail<Mono>(c, f, accL, accR);
}

// Two windowed voices with the same run over the same frames: each frame adds the first voice,
// then the second, as two runs one after the other would, with one load and store of the sums.
template <bool Mono>
__attribute__((target("avx2"))) static void MixWindowPairWide(const VoiceCursor& a, const VoiceCursor& b,
                                                               float* __restrict accL, float* __restrict accR) {
    const WindowRun wa(a), wb(b);
    int64_t pa = a.p, pb = b.p;
    int f = 0;
    for (; f + 8 <= a.run; f += 8, pa += 8 * wa.pitch, pb += 8 * wb.pitch) {
        const Float8 sa = wa.At(pa), sb = wb.At(pb);
        Float8 sumL;
        std::memcpy(&sumL, accL + f, sizeof sumL);
        if constexpr (Mono) {
            sumL += sa * a.both * 0.5f;
            sumL += sb * b.both * 0.5f;
        } else {
            Float8 sumR;
            std::memcpy(&sumR, accR + f, sizeof sumR);
            sumL += sa * a.left;
            sumR += sa * a.right;
            sumL += sb * b.left;
            sumR += sb * b.right;
            std::memcpy(accR + f, &sumR, sizeof sumR);
        }
        std::memcpy(accL + f, &sumL, sizeof sumL);
    }
    _mm256_zeroupper();  // as in MixFastRunWide
    MixWindowTail<Mono>(a, f, accL, accR);
    MixWindowTail<Mono>(b, f, accL, accR);
}

template <bool Mono>
__attribute__((target("avx2"))) static void MixFastRunWide(const VoiceCursor& c, float* __restrict accL,
                                                            float* __restrict accR) {
    if (Windowed(c)) return MixWindowRunWide<Mono>(c, accL, accR);
    alignas(32) float pairs[2 * BufferFrames];
    const FastRun r(c, pairs);
    const float unit = c.unit, volume = c.volume, left = c.left, right = c.right, both = c.both;
    int f = 0;
    Uint8 q = Uint8{0, 1, 2, 3, 4, 5, 6, 7} * r.step + r.low;
    const Uint8 step8 = Uint8{} + 8 * r.step;
    for (; f + 8 <= c.run; f += 8) {
        Float8 h, n;
        if (r.inPlace) {
            std::memcpy(&h, r.first + f, sizeof h);
            std::memcpy(&n, r.first + f + 1, sizeof n);
        } else {
            Float8 a, b;
            std::memcpy(&a, pairs + 2 * f, sizeof a);
            std::memcpy(&b, pairs + 2 * f + 8, sizeof b);
            h = __builtin_shufflevector(a, b, 0, 2, 4, 6, 8, 10, 12, 14);
            n = __builtin_shufflevector(a, b, 1, 3, 5, 7, 9, 11, 13, 15);
        }
        const Float8 frac = __builtin_convertvector(Int8(q & r.mask), Float8) * unit;
        q += step8;
        const Float8 s = (h + (n - h) * frac) * volume;
        AddEight<Mono>(accL, accR, f, s, left, right, both);
    }
    // Clear the upper halves before the SSE code that follows, or every later SSE instruction
    // (here and in libm) pays for the mixed state.
    __builtin_ia32_vzeroupper();
    MixFramesFrom<Mono>(c, r, pairs, f, accL, accR);
}

#endif

// After the fast run: frame by frame to the voice's end (or the chunk's), fading if it fades.
template <bool Mono>
static void FinishVoice(VoiceCursor& c, Voice& v, float* __restrict accL, float* __restrict accR, int n) {
    const double length = double(c.size);
    double position = c.base + double(c.run) * c.step;
    float volume = c.volume;
    for (int f = c.run; f < n; ++f) {
        if (!(position < length && volume > 0.0f)) break;
        const size_t i = size_t(position);
        const float here = c.d[i];
        const float next = i + 1 < c.size ? c.d[i + 1] : 0.0f;
        AddSample<Mono>(accL, accR, f, (here + (next - here) * float(position - double(i))) * volume, c);
        position += c.step;
        if (c.fade > 0.0f) volume -= c.fade;
    }
    v.position = position;
    v.volume = volume;
}

// Voice by voice, so every frame still adds its voices in their order.
template <bool Mono>
static void MixVoiceChunk(std::vector<Voice>& voices, const SampleTable& table, float* __restrict accL,
                          float* __restrict accR, int n) {
    const auto mix = [&](VoiceCursor& c, Voice& v) {
        if (c.run > 0) {
#if defined(__x86_64__) && defined(__GNUC__)
            if (Vorn::Cpu::HasAvx2()) MixFastRunWide<Mono>(c, accL, accR);
            else
#endif
                MixFastRun<Mono>(c, accL, accR);
        }
        FinishVoice<Mono>(c, v, accL, accR, n);
    };
    for (size_t k = 0; k < voices.size();) {
        VoiceCursor c(voices[k], table, n);
#if defined(__x86_64__) && defined(__GNUC__)
        // Two neighbours that both run windowed through the whole chunk are mixed together.
        if (c.run == n && k + 1 < voices.size() && Vorn::Cpu::HasAvx2() && Windowed(c)) {
            VoiceCursor d(voices[k + 1], table, n);
            if (d.run == n && Windowed(d)) {
                MixWindowPairWide<Mono>(c, d, accL, accR);
                FinishVoice<Mono>(c, voices[k], accL, accR, n);
                FinishVoice<Mono>(d, voices[k + 1], accL, accR, n);
            } else {
                mix(c, voices[k]);
                mix(d, voices[k + 1]);
            }
            k += 2;
            continue;
        }
#endif
        mix(c, voices[k]);
        ++k;
    }
}

void Device::MixMono(int16_t* out, int frames) {
    SyncLoops(false);
    const SampleTable& table = *samples_;
    const float master = masterVolume.load(std::memory_order_relaxed);
    for (int done = 0; done < frames;) {
        const int n = std::min(frames - done, BufferFrames);
        float* sum = voiceL_.data();
        std::fill_n(sum, n, 0.0f);
        MixVoiceChunk<true>(voices_, table, sum, nullptr, n);
        for (Loop& l : loops_) AddLoop(l, table[size_t(l.sample)], sum, nullptr, n);
        for (int f = 0; f < n; ++f) sum[f] *= master;
        alignas(16) double t[BufferFrames];
        TanhOf(sum, t, n);
        for (int f = 0; f < n; ++f)
            if (!SoftClipPcmTruncated(sum[f], t[f], out[done + f]))
                out[done + f] = int16_t(std::tanh(sum[f]) * 0.94f * 32767.0f);
        done += n;
    }
    RemoveFinished();
}

// The stereo output stage without the soft clip, four frames at a time: the same meters and
// samples as the frame loop in MixStereo. The meters' maximum and count do not depend on the
// frames' order (levels are magnitudes; a NaN level is passed over either way). Returns the
// frames done.
static int PcmStereo(const float* left, const float* right, int n, int16_t* out, float& peak, uint32_t& clips) {
    int f = 0;
#if defined(__x86_64__) && defined(__GNUC__)
    const __m128 one = _mm_set1_ps(1.0f), minusOne = _mm_set1_ps(-1.0f), full = _mm_set1_ps(32767.0f);
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128d zero = _mm_setzero_pd(), half = _mm_set1_pd(0.5), minusHalf = _mm_set1_pd(-0.5);
    __m128 peak4 = _mm_set1_ps(peak);
    __m128i clip4 = _mm_setzero_si128();
    const auto select = [](__m128 mask, __m128 a, __m128 b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); };
    // std::clamp(v, -1, 1) with NaN as 0, then ToPcm.
    const auto pcm = [&](__m128 v) {
        const __m128 c = select(_mm_cmplt_ps(v, minusOne), minusOne, select(_mm_cmplt_ps(one, v), one, v));
        const __m128 x = _mm_mul_ps(_mm_and_ps(c, _mm_cmpord_ps(v, v)), full);
        const __m128d lo = _mm_cvtps_pd(x), hi = _mm_cvtps_pd(_mm_movehl_ps(x, x));
        const __m128d roundLo = _mm_or_pd(_mm_and_pd(_mm_cmpge_pd(lo, zero), half), _mm_andnot_pd(_mm_cmpge_pd(lo, zero), minusHalf));
        const __m128d roundHi = _mm_or_pd(_mm_and_pd(_mm_cmpge_pd(hi, zero), half), _mm_andnot_pd(_mm_cmpge_pd(hi, zero), minusHalf));
        return _mm_unpacklo_epi64(_mm_cvttpd_epi32(_mm_add_pd(lo, roundLo)), _mm_cvttpd_epi32(_mm_add_pd(hi, roundHi)));
    };
    for (; f + 4 <= n; f += 4) {
        const __m128 l = _mm_loadu_ps(left + f), r = _mm_loadu_ps(right + f);
        const __m128 al = _mm_and_ps(l, magnitude), ar = _mm_and_ps(r, magnitude);
        const __m128 level = select(_mm_cmplt_ps(al, ar), ar, al);  // std::max(aL, aR)
        peak4 = select(_mm_cmplt_ps(peak4, level), level, peak4);
        clip4 = _mm_sub_epi32(clip4, _mm_castps_si128(_mm_or_ps(_mm_cmpgt_ps(al, one), _mm_cmpgt_ps(ar, one))));
        const __m128i pl = pcm(l), pr = pcm(r);
        const __m128i frames = _mm_packs_epi32(_mm_unpacklo_epi32(pl, pr), _mm_unpackhi_epi32(pl, pr));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * f), frames);
    }
    alignas(16) float peaks[4];
    alignas(16) uint32_t counts[4];
    _mm_store_ps(peaks, peak4);
    _mm_store_si128(reinterpret_cast<__m128i*>(counts), clip4);
    for (int k = 0; k < 4; ++k) {
        peak = std::max(peak, peaks[k]);
        clips += counts[k];
    }
#else
    (void)left, (void)right, (void)n, (void)out, (void)peak, (void)clips;
#endif
    return f;
}

void Device::UpdateMasterLowpass(float target, float c16) {
    if (!(target < 21900.0f || lowpassCurrent_ < 21900.0f)) return;
    const float from = std::max(lowpassCurrent_, 180.0f);
    lowpassCurrent_ = std::exp(std::log(from) + (std::log(target) - std::log(from)) * c16);
    if (target >= 21900.0f && lowpassCurrent_ >= 21000.0f) {
        lowpassCurrent_ = 22000.0f;
        lpB0_ = 1.0f;
        lpB1_ = lpB2_ = lpA1_ = lpA2_ = 0.0f;
        lpZ_[0][0] = lpZ_[0][1] = lpZ_[1][0] = lpZ_[1][1] = 0.0;
        return;
    }
    const double w = std::clamp(double(lowpassCurrent_) / 22050.0, 0.005, 0.99) * std::numbers::pi;
    const double alpha = std::sin(w) / std::sqrt(2.0);
    const double a0 = 1.0 + alpha;
    const double cw = std::cos(w);
    lpB0_ = float((1.0 - cw) * 0.5 / a0);
    lpB1_ = float((1.0 - cw) / a0);
    lpB2_ = lpB0_;
    lpA1_ = float(-2.0 * cw / a0);
    lpA2_ = float((1.0 - alpha) / a0);
}

// The session-written values one MixStereo call reads, once.
Device::MixTargets Device::ReadMixTargets() const {
    MixTargets m;
    m.master = masterVolume.load(std::memory_order_relaxed);
    m.cVolume = Pole(volumeTime.load(std::memory_order_relaxed));
    m.cDuck = Pole(duckTime.load(std::memory_order_relaxed));
    m.cLoopGroup = Pole(loopGroupTime.load(std::memory_order_relaxed));
    m.cVoiceGroup = Pole(voiceGroupTime.load(std::memory_order_relaxed));
    m.cMusicGroup = Pole(musicGroupTime.load(std::memory_order_relaxed));
    m.tVolume = volumeTarget.load(std::memory_order_relaxed);
    m.tDuck = duckTarget.load(std::memory_order_relaxed);
    m.tLoopGroup = loopGroupTarget.load(std::memory_order_relaxed);
    m.tVoiceGroup = voiceGroupTarget.load(std::memory_order_relaxed);
    m.tMusicGroup = musicGroupTarget.load(std::memory_order_relaxed);
    const float lpSetting = lowpassTarget.load(std::memory_order_relaxed);
    m.lpTarget = lpSetting > 0.0f ? lpSetting : 22000.0f;
    m.lpC16 = Pole16(lowpassTime.load(std::memory_order_relaxed));
    return m;
}

// The loops of one chunk into loopL_/loopR_: plain, or through their bus effect's gain, pan and
// low-pass.
void Device::MixLoops(const SampleTable& table, int n) {
    for (Loop& l : loops_) {
        const std::vector<float>& d = table[size_t(l.sample)];
        if (!l.effectEnabled) {
            AddLoop(l, d, loopL_.data(), loopR_.data(), n);
            continue;
        }
        const BusEffect& e = busEffects_[size_t(l.sound)];
        const bool constantPower = e.constantPowerPan.load(std::memory_order_relaxed) != 0;
        for (int f = 0; f < n; ++f) {
            if (uint32_t(l.counter) % 16 == 0) {
                l.gain += Pole16(e.gainTime.load(std::memory_order_relaxed)) * (l.gainTarget - l.gain);
                const float pan = e.pan.load(std::memory_order_relaxed);
                l.pan += Pole16(e.panTime.load(std::memory_order_relaxed)) * (pan - l.pan);
                const float cutoff = e.cutoff.load(std::memory_order_relaxed);
                if (cutoff > 0.0f) {
                    if (l.cutoff <= 0.0f) l.cutoff = cutoff;
                    l.cutoff += Pole16(e.cutoffTime.load(std::memory_order_relaxed)) * (cutoff - l.cutoff);
                } else {
                    l.cutoff = 0.0f;
                }
                l.SetLowpass(l.cutoff, e.resonance.load(std::memory_order_relaxed));
            }
            ++l.counter;
            const double x = d[l.position];
            const double y = l.b0 * x + l.z1;
            l.z1 = l.b1 * x - l.a1 * y + l.z2;
            l.z2 = l.b2 * x - l.a2 * y;
            const float s = float(y) * l.gain;
            if (constantPower) {
                const float theta = (l.pan + 1.0f) * 0.5f * 1.5707964f;
                loopL_[size_t(f)] += s * std::cos(theta);
                loopR_[size_t(f)] += s * std::sin(theta);
            } else {
                loopL_[size_t(f)] += s;
                loopR_[size_t(f)] += s;
            }
            if (++l.position >= d.size()) l.position = 0;
        }
    }
}

// One music deck's frames of a chunk into musicL_/musicR_, from its ring, at its volume.
void Device::MixDeck(int k, DeckCall& dc, int n) {
    DeckState& d = decks_[k];
    uint64_t slot = dc.read % d.capacity;
    const float* __restrict ring = d.ring.data();
    float* __restrict sumL = musicL_.data();
    float* __restrict sumR = musicR_.data();
    float volume = d.volume;
    int f = 0;
    for (; f < n; ++f) {
        const float next = volume + (dc.target - volume) * dc.c;
        if (Unchanged(next, volume)) break;
        volume = next;
        if (dc.available == 0) {
            if (volume > 0.0001f) ++dc.starved;
            continue;
        }
        sumL[f] += ring[slot * 2] * volume;
        sumR[f] += ring[slot * 2 + 1] * volume;
        if (++slot == d.capacity) slot = 0;
        ++dc.read;
        --dc.available;
    }
    // The volume has settled: whole stretches up to the ring's end, four frames at a time.
    while (f < n) {
        if (dc.available == 0) {
            if (volume > 0.0001f) dc.starved += n - f;
            break;
        }
        const int m = int(std::min({uint64_t(n - f), dc.available, d.capacity - slot}));
        const float* src = ring + slot * 2;
        int i = 0;
        for (; i + 4 <= m; i += 4) {
            const Float4 a = Load4(src + 2 * i), b = Load4(src + 2 * i + 4);
            const Float4 left = __builtin_shufflevector(a, b, 0, 2, 4, 6);
            const Float4 right = __builtin_shufflevector(a, b, 1, 3, 5, 7);
            Store4(sumL + f + i, Load4(sumL + f + i) + left * volume);
            Store4(sumR + f + i, Load4(sumR + f + i) + right * volume);
        }
        for (; i < m; ++i) {
            sumL[f + i] += src[2 * i] * volume;
            sumR[f + i] += src[2 * i + 1] * volume;
        }
        f += m;
        slot += uint64_t(m);
        if (slot == d.capacity) slot = 0;
        dc.read += uint64_t(m);
        dc.available -= uint64_t(m);
    }
    d.volume = volume;
}

// The groups summed under the master volume, the master low-pass, the compressor and the output
// gains, into voiceL_/voiceR_.
void Device::SumGroups(const MixTargets& m, int n) {
    const float master = m.master, lpTarget = m.lpTarget, lpC16 = m.lpC16;
    const float cVolume = m.cVolume, cDuck = m.cDuck, cLoopGroup = m.cLoopGroup, cVoiceGroup = m.cVoiceGroup,
                cMusicGroup = m.cMusicGroup;
    const float tVolume = m.tVolume, tDuck = m.tDuck, tLoopGroup = m.tLoopGroup, tVoiceGroup = m.tVoiceGroup,
                tMusicGroup = m.tMusicGroup;
    // With every gain settled and the low-pass open and staying open, each frame is the same
    // few products: four frames at a time. The compressor then takes the whole buffer at
    // once, between the sum and the output gains.
    const bool compress = config_.compressor;
    const auto settled = [](float gain, float target, float c) { return Unchanged(gain + (target - gain) * c, gain); };
    int first = 0;
    if (lpTarget >= 21900.0f && lowpassCurrent_ >= 21900.0f &&
        settled(loopGain_, tLoopGroup, cLoopGroup) && settled(voiceGain_, tVoiceGroup, cVoiceGroup) &&
        settled(musicGain_, tMusicGroup, cMusicGroup) && settled(duckGain_, tDuck, cDuck) &&
        settled(volumeGain_, tVolume, cVolume)) {
        const float out = duckGain_ * volumeGain_;
        for (; first + 4 <= n; first += 4) {
            const size_t f = size_t(first);
            const Float4 L = (loopGain_ * Load4(&loopL_[f]) + voiceGain_ * Load4(&voiceL_[f]) + musicGain_ * Load4(&musicL_[f])) * master;
            const Float4 R = (loopGain_ * Load4(&loopR_[f]) + voiceGain_ * Load4(&voiceR_[f]) + musicGain_ * Load4(&musicR_[f])) * master;
            Store4(&voiceL_[f], compress ? L : L * out);
            Store4(&voiceR_[f], compress ? R : R * out);
        }
        lowpassCounter_ += uint32_t(first);
    }
    for (int f = first; f < n; ++f) {
        loopGain_ += (tLoopGroup - loopGain_) * cLoopGroup;
        voiceGain_ += (tVoiceGroup - voiceGain_) * cVoiceGroup;
        musicGain_ += (tMusicGroup - musicGain_) * cMusicGroup;
        float L = (loopGain_ * loopL_[size_t(f)] + voiceGain_ * voiceL_[size_t(f)] + musicGain_ * musicL_[size_t(f)]) * master;
        float R = (loopGain_ * loopR_[size_t(f)] + voiceGain_ * voiceR_[size_t(f)] + musicGain_ * musicR_[size_t(f)]) * master;

        if (lowpassCounter_++ % 16 == 0) UpdateMasterLowpass(lpTarget, lpC16);
        if (lowpassCurrent_ < 21900.0f) {
            double* zl = lpZ_[0];
            double* zr = lpZ_[1];
            const double yl = lpB0_ * double(L) + zl[0];
            zl[0] = lpB1_ * double(L) - lpA1_ * yl + zl[1];
            zl[1] = lpB2_ * double(L) - lpA2_ * yl;
            const double yr = lpB0_ * double(R) + zr[0];
            zr[0] = lpB1_ * double(R) - lpA1_ * yr + zr[1];
            zr[1] = lpB2_ * double(R) - lpA2_ * yr;
            L = float(yl);
            R = float(yr);
        }
        if (compress) {
            voiceL_[size_t(f)] = L;
            voiceR_[size_t(f)] = R;
            continue;
        }

        duckGain_ += (tDuck - duckGain_) * cDuck;
        volumeGain_ += (tVolume - volumeGain_) * cVolume;
        voiceL_[size_t(f)] = L * (duckGain_ * volumeGain_);
        voiceR_[size_t(f)] = R * (duckGain_ * volumeGain_);
    }
    if (compress) {
        compressor_.ProcessBlock(voiceL_.data(), voiceR_.data(), n);
        // Settled gains step to themselves, so the frames of the fast part take the same
        // product as before; while both stay settled every frame takes that one product.
        int f = 0;
        if (settled(duckGain_, tDuck, cDuck) && settled(volumeGain_, tVolume, cVolume)) {
            const float out = duckGain_ * volumeGain_;
            for (; f < n; ++f) {
                voiceL_[size_t(f)] = voiceL_[size_t(f)] * out;
                voiceR_[size_t(f)] = voiceR_[size_t(f)] * out;
            }
        }
        for (; f < n; ++f) {
            duckGain_ += (tDuck - duckGain_) * cDuck;
            volumeGain_ += (tVolume - volumeGain_) * cVolume;
            voiceL_[size_t(f)] = voiceL_[size_t(f)] * (duckGain_ * volumeGain_);
            voiceR_[size_t(f)] = voiceR_[size_t(f)] * (duckGain_ * volumeGain_);
        }
    }
}

// The chunk's PCM from voiceL_/voiceR_ at frame done of out, soft-clipped where configured, with
// the meters.
void Device::WritePcm(int16_t* out, int done, int n, float& peakValue, uint32_t& clipCount) {
    const bool stereo = config_.channels == 2;
    // The output stage keeps no state but the meters, so it runs as a loop of its own whose
    // frames do not wait on each other.
    alignas(16) double tanhL[BufferFrames], tanhR[BufferFrames];
    const bool fastClip = config_.softClip && stereo;
    if (fastClip) {
        TanhOf(voiceL_.data(), tanhL, n);
        TanhOf(voiceR_.data(), tanhR, n);
    }
    int f = 0;
    if (stereo && !config_.softClip) f = PcmStereo(voiceL_.data(), voiceR_.data(), n, out + 2 * done, peakValue, clipCount);
    for (; f < n; ++f) {
        float L = voiceL_[size_t(f)], R = voiceR_[size_t(f)];
        // A channel that takes the fast soft clip stays below the peak and cannot clip, so
        // for the meters it counts as 0; the other one takes the float path.
        int16_t pcmL = 0, pcmR = 0;
        bool fastL = false, fastR = false;
        if (fastClip) {
            fastL = SoftClipPcm(L, tanhL[f], peakValue, pcmL);
            fastR = SoftClipPcm(R, tanhR[f], peakValue, pcmR);
            if (fastL && fastR) {
                out[2 * (done + f)] = pcmL;
                out[2 * (done + f) + 1] = pcmR;
                continue;
            }
        }
        if (config_.softClip) {
            L = fastL ? 0.0f : std::tanh(L) * 0.94f;
            R = fastR ? 0.0f : std::tanh(R) * 0.94f;
        }

        const float aL = std::fabs(L), aR = std::fabs(R);
        peakValue = std::max(peakValue, std::max(aL, aR));
        if (aL > 1.0f || aR > 1.0f) ++clipCount;
        // A NaN that got this far leaves as silence rather than as an undefined conversion.
        L = std::isnan(L) ? 0.0f : std::clamp(L, -1.0f, 1.0f);
        R = std::isnan(R) ? 0.0f : std::clamp(R, -1.0f, 1.0f);
        const int k = done + f;
        if (stereo) {
            out[2 * k] = fastL ? pcmL : ToPcm(L);
            out[2 * k + 1] = fastR ? pcmR : ToPcm(R);
        } else {
            out[k] = ToPcm((L + R) * 0.5f);
        }
    }
}

void Device::MixStereo(int16_t* out, int frames) {
    const SampleTable& table = *samples_;
    const MixTargets m = ReadMixTargets();

    DeckCall deckCall[2];
    for (int k = 0; k < 2; ++k) {
        DeckState& d = decks_[k];
        DeckCall& dc = deckCall[k];
        dc.active = d.active.load(std::memory_order_acquire) != 0;
        if (!dc.active) continue;
        dc.read = d.read.load(std::memory_order_relaxed);
        dc.available = d.write.load(std::memory_order_acquire) - dc.read;
        dc.target = d.volumeTarget.load(std::memory_order_relaxed);
        dc.c = Pole(d.smoothingTime.load(std::memory_order_relaxed));
    }

    float peakValue = peakValue_;
    uint32_t clipCount = 0;
    for (int done = 0; done < frames;) {
        const int n = std::min(frames - done, BufferFrames);
        std::fill_n(voiceL_.data(), n, 0.0f);
        std::fill_n(voiceR_.data(), n, 0.0f);
        std::fill_n(loopL_.data(), n, 0.0f);
        std::fill_n(loopR_.data(), n, 0.0f);
        std::fill_n(musicL_.data(), n, 0.0f);
        std::fill_n(musicR_.data(), n, 0.0f);

        MixVoiceChunk<false>(voices_, table, voiceL_.data(), voiceR_.data(), n);

        MixLoops(table, n);
        for (int k = 0; k < 2; ++k)
            if (deckCall[k].active) MixDeck(k, deckCall[k], n);
        SumGroups(m, n);
        WritePcm(out, done, n, peakValue, clipCount);
        done += n;
    }

    peakValue_ = peakValue;
    peak.store(peakValue, std::memory_order_relaxed);
    if (clipCount) clips.fetch_add(clipCount, std::memory_order_relaxed);
    for (int k = 0; k < 2; ++k) {
        if (!deckCall[k].active) continue;
        decks_[k].read.store(deckCall[k].read, std::memory_order_release);
        if (deckCall[k].starved) decks_[k].starved.fetch_add(deckCall[k].starved, std::memory_order_relaxed);
    }
    RemoveFinished();
}

}  // namespace Vorn::Audio
