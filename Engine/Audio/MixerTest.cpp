// Offline rendering checked frame by frame against the mixing rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "Engine/Audio/Device.h"
#include "Engine/Audio/WavFixtures.h"
#include "Engine/Testing/TestSupport.h"

namespace Vorn::Audio {
namespace {

using Testing::Constant;
using Testing::MakeWav;

// Stands in for an invalid number in requests and settings. What the tests expect in its place
// depends on the input: pitch falls back to 1, voice gains and loop volumes to 0, pan to -1.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Mirrors the rounding output stage: clamp to full scale, then round to nearest with halves away
// from zero. Scaling by 32767 while F divides by 32768 makes the pair slightly lossy: -32768
// becomes -1.0 and comes back as -32767, while 1000 becomes 999.97 and rounds back to 1000. NaN
// passes through the clamp and has no defined rounding, so a caller that can produce one must
// handle it first.
int16_t Pcm(float v) { return int16_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f)); }
// Division by 32768 is exact in float, so levels such as 16384 (0.5) and 8192 (0.25) give expected
// sums without rounding error.
float F(int16_t v) { return float(v) * (1.0f / 32768.0f); }
// Per-frame coefficient of a one-pole smoother at 44100 Hz: applied as x += (target - x) *
// Pole(t), it covers about 63% of the distance in t seconds. Pole(0.05) is about 1 / 2205. The
// 0.0005 floor keeps a zero time from dividing by zero.
float Pole(float t) { return 1.0f - std::exp(-1.0f / (std::max(t, 0.0005f) * 44100.0f)); }

DeviceConfig Stereo(int variants = 1) {
    DeviceConfig c;
    c.channels = 2;
    c.variants = variants;
    return c;
}

// A folder of sound files and an offline device over it.
struct Rig {
    // Declared before the device so that it is destroyed after it: the folder object outlives the
    // device opened over it.
    Vorn::Testing::TempDir dir{"vorn-mixer"};
    std::unique_ptr<Device> device;

    // Writes one variant as name_variant.wav, for example step_2.wav. The tests write their sounds
    // before Open, which builds the device over this folder.
    void Sound(const std::string& name, int variant, const std::vector<int16_t>& samples) {
        Vorn::Testing::WriteBytes(dir / (name + "_" + std::to_string(variant) + ".wav"), MakeWav(samples));
    }
    // Must run before Render, which dereferences the device. A name's position in the list is the
    // sound number that requests use. Offline mode lets requests through although the device is
    // opened without sound output, and master volume 1 keeps that factor out of the expected sums.
    Device& Open(const std::vector<std::string>& names, DeviceConfig config) {
        device = std::make_unique<Device>(false, dir.Path().string(), names, config);
        device->offline = true;
        device->masterVolume = 1.0f;
        return *device;
    }
    std::vector<int16_t> Render(int frames) {
        // Filled with a non-zero value so that samples the device fails to write show up as 12345
        // instead of passing for silence.
        std::vector<int16_t> out(size_t(frames) * size_t(device->Channels()), 12345);
        device->Render(out.data(), frames);
        return out;
    }
};

// Gains default to 1 on both sides, so a voice sounds at its sample level. Play writes the voice
// id back into the request, which is why callers keep the result in a named variable.
PlayRequest Request(int sound, float left = 1.0f, float right = 1.0f) {
    PlayRequest r;
    r.sound = sound;
    r.left = left;
    r.right = right;
    return r;
}

TEST(Mixer, VoicePitchInterpolatesAndIsClamped) {
    // The requested pitch and the step the mixer should really use for it.
    struct Case { float pitch; double played; };
    // A 10-frame ramp; the last frame interpolates toward 0.
    std::vector<int16_t> ramp;
    for (int i = 1; i <= 10; ++i) ramp.push_back(int16_t(i * 1000));
    // The playable range is 0.05 to 8: 100 is cut to 8 and 0.001 raised to 0.05, while NaN plays
    // at 1.
    for (Case c : {Case{0.5f, 0.5}, Case{100.0f, 8.0}, Case{0.001f, 0.05f}, Case{kNaN, 1.0}, Case{1.3f, 1.3f}}) {
        SCOPED_TRACE(c.pitch);
        Rig rig;
        rig.Sound("ramp", 0, ramp);
        Device& d = rig.Open({"ramp"}, Stereo());
        PlayRequest r = Request(0, 1.0f, 0.5f);
        r.pitch = c.pitch;
        ASSERT_NE(d.Play(r), 0u);
        // Long enough for the slowest case to finish: 10 frames at step 0.05 last 200 output
        // frames, so the voice count must be 0 afterwards for each pitch.
        auto out = rig.Render(250);
        double position = 0;
        // The step is a float but the position sums in double, as the comparison is exact and
        // another precision would drift apart. At pitch 0.5, output frame 1 reads position 0.5,
        // halfway between 1000 and 2000, so 1500.
        const float step = float(c.played);
        for (int k = 0; k < 250; ++k) {
            float s = 0;
            if (position < 10) {
                const int i = int(position);
                const float here = F(ramp[size_t(i)]), next = i + 1 < 10 ? F(ramp[size_t(i) + 1]) : 0.0f;
                s = here + (next - here) * float(position - i);
            }
            ASSERT_EQ(out[2 * size_t(k)], Pcm(s)) << k;
            ASSERT_EQ(out[2 * size_t(k) + 1], Pcm(s * 0.5f)) << k;
            position += double(step);
        }
        EXPECT_EQ(d.activeVoices.load(), 0u);
    }
    // Pitch 8 over 10 frames: exactly two frames sound.
    Rig rig;
    // Positions run 0, 8, 16: the first reads 1000, the second 9000 with no fraction to
    // interpolate, and the third lies past the end, so it is silent.
    rig.Sound("ramp", 0, ramp);
    Device& d = rig.Open({"ramp"}, Stereo());
    PlayRequest r = Request(0);
    r.pitch = 8;
    d.Play(r);
    auto out = rig.Render(4);
    EXPECT_EQ(out[0], Pcm(F(1000)));
    EXPECT_EQ(out[2], Pcm(F(9000) + (F(10000) - F(9000)) * 0.0f));
    EXPECT_EQ(out[4], 0);
}

TEST(Mixer, LongVoicesMatchTheFrameByFrameSumAcrossBuffers) {
    // Many voices with awkward pitches over several buffers: each output frame must equal the
    // plain frame-by-frame mix (positions summed step by step, voices added in order).
    Rig rig;
    std::vector<int16_t> noise;
    // A fixed seed gives the same noise on each run. The unsigned product wraps by definition, and
    // the top 14 bits (0 to 16383) less 8192 give samples from -8192 to 8191.
    uint32_t seed = 12345;
    for (int i = 0; i < 3000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        noise.push_back(int16_t(seed >> 18) - 8192);
    }
    rig.Sound("noise", 0, noise);
    Device& d = rig.Open({"noise"}, Stereo());
    // Pitches lie within the playable range, so none is clamped. Each voice's left gain is pitch /
    // 8 and its right gain the rest, so swapped channels or mixed-up voices change the sum.
    const float pitches[] = {0.77f, 1.37f, 0.05f, 2.9f, 1.0f, 0.3333f, 7.99f, 1.999f, 1.75f};
    for (float pitch : pitches) {
        PlayRequest r = Request(0, pitch / 8.0f, 1.0f - pitch / 8.0f);
        r.pitch = pitch;
        d.Play(r);
    }
    std::vector<int16_t> out;
    // Uneven lengths, 4715 frames in all, force voices to carry their fractional position from one
    // Render call to the next. Some voices end on the way (pitch 7.99 after 376 frames) and others
    // outlast the run (pitch 0.05 has read only about 236 of 3000).
    for (int chunk : {700, 512, 3, 1500, 2000}) {
        auto part = rig.Render(chunk);
        out.insert(out.end(), part.begin(), part.end());
    }
    std::vector<double> position(std::size(pitches), 0.0);
    for (size_t k = 0; k < out.size() / 2; ++k) {
        float l = 0, r = 0;
        for (size_t v = 0; v < std::size(pitches); ++v) {
            if (!(position[v] < 3000)) continue;
            const size_t i = size_t(position[v]);
            const float here = F(noise[i]), next = i + 1 < 3000 ? F(noise[i + 1]) : 0.0f;
            const float s = (here + (next - here) * float(position[v] - double(i))) * 1.0f;
            // Voices are summed in the order they were queued, since float addition in another
            // order can round differently and the check allows no tolerance.
            l += s * (pitches[v] / 8.0f);
            r += s * (1.0f - pitches[v] / 8.0f);
            position[v] += double(pitches[v]);
        }
        ASSERT_EQ(out[2 * k], Pcm(l)) << k;
        ASSERT_EQ(out[2 * k + 1], Pcm(r)) << k;
    }
}

TEST(Mixer, VariantsRotateAndMissingOnesCopyTheFirst) {
    Rig rig;
    const int16_t levels[3] = {3000, 6000, 9000};
    // "step" fills all three variant slots, while "lone" has one file for three slots;
    // variantCounts reports the files found, 3 and 1.
    for (int v = 0; v < 3; ++v) rig.Sound("step", v, Constant(4, levels[v]));
    rig.Sound("lone", 0, Constant(4, 1500));
    Device& d = rig.Open({"step", "lone"}, Stereo(3));
    EXPECT_EQ(d.variantCounts, (std::vector<int32_t>{3, 1}));

    // Queues one sound and returns the left sample of its first frame. Sounds here last 4 frames
    // and 8 are rendered, so each voice is over before the next call and cannot add to its result.
    auto firstFrame = [&](auto queue) {
        queue();
        return rig.Render(8)[0];
    };
    // Play with variant -1 and Trigger share the sound's round-robin counter.
    EXPECT_EQ(firstFrame([&] { PlayRequest r = Request(0); d.Play(r); }), Pcm(F(3000)));
    // The counter goes 0, 1, 2 and back to 0 over the calls from the first Play to the fourth,
    // with Trigger taking its turn. An explicit variant wraps instead: 4 modulo 3 is 1, hence
    // 6000.
    EXPECT_EQ(firstFrame([&] { d.Trigger(0); }), Pcm(F(6000)));
    EXPECT_EQ(firstFrame([&] { PlayRequest r = Request(0); d.Play(r); }), Pcm(F(9000)));
    EXPECT_EQ(firstFrame([&] { PlayRequest r = Request(0); d.Play(r); }), Pcm(F(3000)));
    EXPECT_EQ(firstFrame([&] { PlayRequest r = Request(0); r.variant = 4; d.Play(r); }), Pcm(F(6000)));
    // Three plays would step through all three variants, so each must give the single file's
    // level.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(firstFrame([&] { PlayRequest r = Request(1); d.Play(r); }), Pcm(F(1500)));
}

TEST(Mixer, GroupLimitFadesTheOldestVoiceOverTheStealTime) {
    Rig rig;
    rig.Sound("a", 0, Constant(5000, 16384));
    rig.Sound("b", 0, Constant(5000, 8192));
    rig.Sound("c", 0, Constant(5000, 4096));
    // The leading "?" marks a sound that may be missing; no file is written for it, which leaves
    // sound 3 empty.
    Device& d = rig.Open({"a", "b", "c", "?none"}, Stereo());

    PlayRequest a = Request(0);
    a.group = 7;
    a.groupLimit = 1;
    d.Play(a);
    // Gets the first voice sounding before the second request arrives, so the limit has a running
    // voice to cut.
    rig.Render(10);
    PlayRequest b = Request(1);
    b.group = 7;
    b.groupLimit = 1;
    d.Play(b);
    auto out = rig.Render(1000);
    EXPECT_EQ(d.voicesStolen.load(), 1u);
    EXPECT_EQ(d.voicesStarted.load(), 2u);

    // The steal time is 0.02 s, which is 882 frames at 44100 Hz, so each frame takes 1 / 882 off
    // the volume.
    const float fade = 1.0f / std::max(44100.0f * 0.02f, 1.0f);
    float volume = 1.0f;
    int faded = -1;
    for (int k = 0; k < 1000; ++k) {
        // The fading voice is still at full volume in the first frame, because the fade is
        // subtracted after the frame is mixed. The new voice sounds at full level from that frame
        // on, so the two overlap.
        const float sa = volume > 0 ? F(16384) * volume : 0.0f;
        ASSERT_EQ(out[2 * size_t(k)], Pcm(sa + F(8192))) << k;
        if (volume > 0) volume -= fade;
        if (volume <= 0 && faded < 0) faded = k + 1;
    }
    // Repeated float subtraction can reach zero a frame early or late, hence the tolerance of one.
    EXPECT_NEAR(faded, 882, 1);

    // Limit 2: a third voice of the group cuts the oldest of the two (b), not the newer one.
    PlayRequest c = Request(2);
    c.group = 7;
    c.groupLimit = 2;
    PlayRequest a2 = Request(0);
    a2.group = 7;
    a2.groupLimit = 2;
    // Voice b is 5000 frames long and still sounding, so a2 makes two voices in the group, just
    // within the limit; only c exceeds it.
    d.Play(a2);
    rig.Render(10);
    d.Play(c);
    out = rig.Render(1000);
    EXPECT_EQ(d.voicesStolen.load(), 2u);
    // After 1000 frames b has faded out and a2 and c remain: 0.5 + 0.125.
    EXPECT_EQ(out[2 * 999], Pcm(F(16384) + F(4096)));

    // A request of an empty (missing optional) sound starts nothing and steals nothing.
    PlayRequest none = Request(3);
    none.group = 7;
    none.groupLimit = 1;
    // The request is still accepted and gets an id; that it starts nothing shows only in the
    // counters after rendering.
    EXPECT_NE(d.Play(none), 0u);
    rig.Render(10);
    EXPECT_EQ(d.voicesStolen.load(), 2u);
    EXPECT_EQ(d.voicesStarted.load(), 4u);
}

TEST(Mixer, RequestLimitsAndRefusals) {
    Rig rig;
    rig.Sound("long", 0, Constant(44100, 100));
    Device& d = rig.Open({"long"}, Stereo());

    // With one name loaded, 0 is the only valid sound number; both -1 and 1 are refused with id 0.
    PlayRequest bad = Request(-1);
    EXPECT_EQ(d.Play(bad), 0u);
    bad.sound = 1;
    EXPECT_EQ(d.Play(bad), 0u);

    uint32_t last = 0;
    // Nothing is rendered in this loop, so the queue fills to its 256 requests and the next Play
    // returns 0. A single rendered frame then starts voices up to the limit of 64.
    for (int i = 0; i < 256; ++i) {
        PlayRequest r = Request(0);
        const uint32_t id = d.Play(r);
        ASSERT_NE(id, 0u);
        ASSERT_NE(id, last);
        EXPECT_EQ(r.voiceId, id);
        last = id;
    }
    PlayRequest full = Request(0);
    EXPECT_EQ(d.Play(full), 0u);
    rig.Render(1);
    EXPECT_EQ(d.activeVoices.load(), 64u);
    EXPECT_EQ(d.voicesStarted.load(), 64u);

    d.Trigger(StopAllCommand);
    rig.Render(1);
    EXPECT_EQ(d.activeVoices.load(), 0u);
    // Triggers have a smaller limit of their own: 32 of these 40 become voices.
    for (int i = 0; i < 40; ++i) d.Trigger(0);
    rig.Render(1);
    EXPECT_EQ(d.activeVoices.load(), 32u);

    // Sound off and not offline: nothing is accepted.
    d.offline = false;
    PlayRequest r = Request(0);
    EXPECT_EQ(d.Play(r), 0u);
    // Dropped because the device is not offline at this moment. If it were kept, the render after
    // switching back would stop the 32 voices.
    d.Trigger(StopAllCommand);
    d.offline = true;
    rig.Render(1);
    EXPECT_EQ(d.activeVoices.load(), 32u);
}

TEST(Mixer, FadeAndStopCommands) {
    Rig rig;
    rig.Sound("long", 0, Constant(44100, 20000));
    Device& d = rig.Open({"long"}, Stereo());
    for (int i = 0; i < 5; ++i) d.Trigger(0);
    // Five voices at 0.61 add up to about 3.05; the low master volume keeps the sum below full
    // scale so that clamping cannot hide the fade.
    d.masterVolume = 0.1f;
    rig.Render(100);
    d.Trigger(FadeAllCommand);
    // 40 / 44100 per frame: the 1103rd frame is the last one that may sound.
    auto out = rig.Render(1104);
    // Indices count from 0, so 1101 is the 1102nd frame, with about 0.0014 of the volume left,
    // still some 14 steps of output. Index 1103 is the 1104th frame, past the 1102.5 frames the
    // fade takes.
    EXPECT_NE(out[2 * 1101], 0);
    EXPECT_EQ(out[2 * 1103], 0);
    EXPECT_EQ(d.activeVoices.load(), 0u);

    d.Trigger(0);
    rig.Render(10);
    // Unlike the fade, the stop takes effect at once: the very next frame must be zero.
    d.Trigger(StopAllCommand);
    out = rig.Render(10);
    for (int16_t v : out) EXPECT_EQ(v, 0);
}

TEST(Mixer, VoiceGainUpdatesReachTheirVoice) {
    Rig rig;
    rig.Sound("long", 0, Constant(44100, 16384));
    Device& d = rig.Open({"long"}, Stereo());
    PlayRequest a = Request(0), b = Request(0);
    const uint32_t idA = d.Play(a);
    d.Play(b);
    // Sent before anything is rendered, so the update must reach a voice whose request is still
    // queued. Left becomes 0.5 * 0.25 from a plus 0.5 from b; NaN counts as gain 0, so the right
    // side holds b alone.
    d.SetVoiceGains(idA, 0.25f, kNaN);
    d.SetVoiceGains(0, 9.0f, 9.0f);  // id 0 is ignored
    auto out = rig.Render(4);
    EXPECT_EQ(out[0], Pcm(0.5f * 0.25f + 0.5f));
    EXPECT_EQ(out[1], Pcm(0.0f + 0.5f));
}

TEST(Mixer, LoopsFollowTheirLevelAndWrap) {
    Rig rig;
    std::vector<int16_t> wave;
    // A sawtooth of period 50 in 300 frames: six whole periods, so the wave carries on evenly
    // across the wrap.
    for (int i = 0; i < 300; ++i) wave.push_back(int16_t((i % 50) * 600 - 15000));
    rig.Sound("hum", 0, wave);
    Device& d = rig.Open({"hum"}, Stereo());
    d.SetBusVolume(0, 1.5f);  // stored as 1
    d.SetBusVolume(5, 1.0f);  // no such sound: ignored
    auto out = rig.Render(3000);
    d.SetBusVolume(0, kNaN);  // stored as 0: the loop fades out
    auto tail = rig.Render(1000);
    out.insert(out.end(), tail.begin(), tail.end());

    float gain = 0;
    size_t position = 0;
    for (int k = 0; k < 4000; ++k) {
        const float target = k < 3000 ? 1.0f : 0.0f;
        // The gain moves before the sample is scaled, so the first frame already has 0.00015.
        // After 3000 frames it has reached only about 0.36, and the fade-out starts from there,
        // not from 1.
        gain += (target - gain) * 0.00015f;
        const float s = gain * F(wave[position]);
        ASSERT_EQ(out[2 * size_t(k)], Pcm(s)) << k;
        ASSERT_EQ(out[2 * size_t(k) + 1], Pcm(s)) << k;
        position = (position + 1) % wave.size();
    }
}

TEST(Mixer, BusEffectLoopStartsAtItsOffsetPansAndIsNeverRemoved) {
    Rig rig;
    std::vector<int16_t> ramp;
    for (int i = 0; i < 100000; ++i) ramp.push_back(int16_t(i % 30000));
    rig.Sound("bed", 0, ramp);
    Device& d = rig.Open({"bed"}, Stereo());
    BusEffectSettings fx;
    fx.gain = 1.0f;
    fx.pan = kNaN;  // becomes -1: hard left with constant-power panning
    // In seconds: 2.5 * 44100 is frame 110250, which wraps in the 100000-frame loop to 10250.
    fx.start = 2.5f;
    fx.gainTime = 0.01f;
    fx.constantPowerPan = true;
    d.SetBusEffect(0, fx);

    // Sixteen frames' worth of smoothing in one step, about 0.036 for a gain time of 0.01 s. The
    // gain moves at frames 0, 16, 32 and so on and is held in between; smoothing per frame would
    // not match.
    const float c16 = 1.0f - std::pow(std::exp(-1.0f / (0.01f * 44100.0f)), 16.0f);
    auto out = rig.Render(2000);
    float gain = 0;
    for (int k = 0; k < 2000; ++k) {
        if (k % 16 == 0) gain += c16 * (1.0f - gain);
        const float s = float(double(F(ramp[size_t(10250 + k)]))) * gain;
        ASSERT_EQ(out[2 * size_t(k)], Pcm(s * std::cos(0.0f))) << k;
        // The angle is 0 at hard left, so the cosine passes the left side whole and the sine
        // silences the right.
        ASSERT_EQ(out[2 * size_t(k) + 1], Pcm(s * std::sin(0.0f))) << k;
    }

    // At gain 0 the loop stays and keeps its place: back at gain 1 it continues where it was.
    fx.gain = 0.0f;
    fx.gainTime = 0.001f;
    d.SetBusEffect(0, fx);
    rig.Render(44100);
    fx.gain = 1.0f;
    d.SetBusEffect(0, fx);
    out = rig.Render(1000);
    // The loop keeps advancing while it is silent, so the muted 44100 frames count, and sending
    // the settings again does not jump back to the start offset. The sum is 57349, below the loop
    // length, where the ramp holds 27349.
    const size_t at = (10250 + 2000 + 44100 + 999) % ramp.size();
    EXPECT_NEAR(out[2 * 999], Pcm(F(ramp[at])), 1);
}

TEST(Mixer, GroupAndOutputGainsSmoothTowardTheirTargets) {
    Rig rig;
    rig.Sound("long", 0, Constant(44100, 16384));
    Device& d = rig.Open({"long"}, Stereo());
    d.voiceGroupTarget = 0.25f;
    d.volumeTarget = 0.5f;
    d.duckTarget = 0.0f;
    d.duckTime = 1.0f;
    PlayRequest r = Request(0);
    d.Play(r);
    auto out = rig.Render(3000);
    float voice = 1, volume = 1, duck = 1;
    for (int k = 0; k < 3000; ++k) {
        // Each gain starts at 1 and moves before it is used, so frame 0 is already a step away
        // from 1. Duck and volume are multiplied together first, as another grouping could round
        // differently.
        voice += (0.25f - voice) * Pole(0.05f);
        duck += (0.0f - duck) * Pole(1.0f);
        volume += (0.5f - volume) * Pole(0.04f);
        const float expected = (voice * 0.5f) * 1.0f * (duck * volume);
        ASSERT_EQ(out[2 * size_t(k)], Pcm(expected)) << k;
    }

    // The loop group gain scales loops only; the voice keeps its own group gain.
    Rig loops;
    loops.Sound("hum", 0, Constant(1000, 16384));
    Device& l = loops.Open({"hum"}, Stereo());
    l.loopGroupTarget = 0.0f;
    l.loopGroupTime = 0.01f;
    l.SetBusVolume(0, 1.0f);
    PlayRequest v = Request(0);
    l.Play(v);
    out = loops.Render(800);
    float loopGroup = 1, loopGain = 0;
    for (int k = 0; k < 800; ++k) {
        // Two smoothers act on the loop: its own level rises from 0 while the group gain falls
        // from 1. The voice's 0.5 is added unscaled, which would fail if the loop group gain
        // reached voices.
        loopGain += (1.0f - loopGain) * 0.00015f;
        loopGroup += (0.0f - loopGroup) * Pole(0.01f);
        const float expected = loopGroup * (loopGain * 0.5f) + 1.0f * 0.5f;
        ASSERT_EQ(out[2 * size_t(k)], Pcm(expected)) << k;
    }
}

TEST(Mixer, PausedOutputIsExactZerosAndKeepsTheQueue) {
    Rig rig;
    rig.Sound("long", 0, Constant(1000, 16384));
    Device& d = rig.Open({"long"}, Stereo());
    PlayRequest r = Request(0);
    d.Play(r);
    d.paused = true;
    // The request is queued before the pause and must not start during it; the first frame after
    // the pause then carries its 0.5.
    for (int16_t v : rig.Render(512)) ASSERT_EQ(v, 0);
    d.paused = false;
    auto out = rig.Render(2);
    EXPECT_EQ(out[0], Pcm(0.5f));
    EXPECT_EQ(d.voicesStarted.load(), 1u);
}

TEST(Mixer, SoftClipMetersAndMonoDownmix) {
    struct Case { int channels; bool softClip; float left; int16_t expected; uint32_t clips; };
    const float s = F(29491);  // about 0.9
    // Clips are counted per frame, not per sample: 16 for the loud case, one for each frame of the
    // tone, though 20 are rendered. The soft clip case has the same gain but counts none.
    const Case cases[] = {
        {2, true, 2.0f, Pcm(std::tanh(s * 2.0f) * 0.94f), 0},
        {2, false, 2.0f, 32767, 16},
        {2, false, 0.5f, Pcm(s * 0.5f), 0},
        // One channel without soft clip: the rounded mean of left and right (right is 0.5).
        {1, false, 1.0f, Pcm((s + s * 0.5f) * 0.5f), 0},
        // One channel with soft clip takes the reduced path, which truncates.
        {1, true, 1.0f, int16_t(std::tanh(s * 1.5f * 0.5f) * 0.94f * 32767.0f), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " " << c.softClip << " " << c.left);
        Rig rig;
        rig.Sound("tone", 0, Constant(16, 29491));
        DeviceConfig config = Stereo();
        config.channels = c.channels;
        config.softClip = c.softClip;
        Device& d = rig.Open({"tone"}, config);
        PlayRequest r = Request(0, c.left, 0.5f);
        d.Play(r);
        auto out = rig.Render(20);
        EXPECT_EQ(out[0], c.expected);
        EXPECT_EQ(d.clips.load(), c.clips);
        // The peak is measured before clamping, so a left gain of 2 reads about 1.8, not 1.
        if (c.channels == 2 && !c.softClip) EXPECT_FLOAT_EQ(d.peak.load(), s * c.left);
    }
}

// The stereo output stage without the soft clip, over every kind of sum (in range, clipping,
// zero, NaN and infinite through the master volume) and a length that leaves frames over
// after whole groups of four: samples, the peak and the clip count as the frame rules give them.
TEST(Mixer, StereoOutputStageMatchesTheFrameRules) {
    const float inf = std::numeric_limits<float>::infinity();
    for (float master : {1.0f, 1.3f, 0.0f, kNaN, inf, -inf}) {
        SCOPED_TRACE(master);
        Rig rig;
        std::vector<int16_t> samples(2000);
        // The factor 7919 is odd, so the 2000 products stay distinct modulo 65536 and scatter over
        // the whole 16-bit range.
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(int((i * 7919) % 65536) - 32768);
        // Zero times an infinite master volume is NaN, so this sample puts a NaN among infinite
        // ones.
        samples[5] = 0;
        samples[6] = -32768;
        rig.Sound("sweep", 0, samples);
        Device& d = rig.Open({"sweep"}, Stereo());
        d.masterVolume = master;
        PlayRequest r = Request(0, 1.7f, 0.3f);
        d.Play(r);
        // 259 groups of four and one frame left over; the voice has 2000 frames, so it does not
        // end within the render.
        const int frames = 1037;
        const auto out = rig.Render(frames);
        float peak = 0.0f;
        uint32_t clips = 0;
        // NaN must come out as silence; infinities need no special case because the clamp in Pcm
        // brings them to full scale.
        const auto pcm = [](float v) { return std::isnan(v) ? int16_t(0) : Pcm(v); };
        for (int k = 0; k < frames; ++k) {
            const float x = float(samples[size_t(k)]) * (1.0f / 32768.0f);
            const float L = (x * 1.7f) * master, R = (x * 0.3f) * master;
            // The argument order matters: std::max returns its first argument when the comparison
            // is false, so a NaN on the right leaves the peak as it was. The clip comparison is
            // false for NaN too, so a NaN master volume gives peak 0 and no clips.
            peak = std::max(peak, std::max(std::fabs(L), std::fabs(R)));
            clips += std::fabs(L) > 1.0f || std::fabs(R) > 1.0f;
            ASSERT_EQ(out[2 * size_t(k)], pcm(L)) << k;
            ASSERT_EQ(out[2 * size_t(k) + 1], pcm(R)) << k;
        }
        EXPECT_EQ(d.clips.load(), clips);
        EXPECT_EQ(d.peak.load(), peak);
    }
}

TEST(Mixer, MasterLowpassClosesAndSnapsOpenAgain) {
    Rig rig;
    std::vector<int16_t> nyquist;
    // Alternating signs make the highest frequency the rate can hold, which a lowpass cuts most.
    // Three seconds outlast the 67350 frames rendered below.
    for (int i = 0; i < 44100 * 3; ++i) nyquist.push_back(i % 2 ? -8192 : 8192);
    rig.Sound("buzz", 0, nyquist);
    Device& d = rig.Open({"buzz"}, Stereo());
    PlayRequest r = Request(0);
    d.Play(r);
    auto open = rig.Render(1000);
    EXPECT_EQ(open[2 * 999], Pcm(F(-8192)));

    d.lowpassTarget = 500.0f;
    // Half a second for the cutoff to move down and the output to settle before the level is
    // checked.
    rig.Render(22050);
    auto closed = rig.Render(100);
    for (int k = 0; k < 100; ++k) EXPECT_LT(std::abs(closed[2 * size_t(k)]), 50) << k;

    d.lowpassTarget = 0.0f;
    rig.Render(44100);
    auto reopened = rig.Render(100);
    const size_t base = 1000 + 22050 + 100 + 44100;
    // Exact equality, not closeness: once open again the filter must leave samples untouched, and
    // the voice must have kept its place through all earlier renders.
    for (size_t k = 0; k < 100; ++k) ASSERT_EQ(reopened[2 * k], Pcm(F(nyquist[base + k]))) << k;
}

// The kitchen's own sounds mixed from a bank decoded on first use and from one loaded whole: the
// same requests give the same output, sample for sample (songs, loops, voices and variants).
TEST(Mixer, SoundsDecodedOnFirstUseMixAsTheWholeBank) {
    const std::string folder = (Vorn::Testing::SourceDir() / "Games/Tamsek/Audio").string();
    const std::vector<std::string> names = {"music_kitchen", "amb_room", "pickup", "serve_ok", "?ui_tick", "?none"};
    std::vector<int16_t> outputs[2];
    for (const bool lazy : {false, true}) {
        DeviceConfig config = Stereo(3);
        config.softClip = true;
        config.decodeOnFirstUse = lazy;
        Device d(false, folder, names, config);
        d.offline = true;
        std::vector<int16_t>& out = outputs[lazy ? 1 : 0];
        auto render = [&](int frames) {
            // Appends to the output of this bank. The offset is taken before the resize and the
            // pointer after it, since growing the vector can move its data.
            const size_t at = out.size();
            out.resize(at + size_t(frames) * 2);
            d.Render(out.data() + at, frames);
        };
        d.SetBusVolume(0, 0.8f);
        render(4096);
        d.SetBusVolume(1, 0.5f);
        for (int i = 0; i < 6; ++i) {
            // Cycles through sounds 2, 3 and 4, while the trigger adds sound 3 each time, so plays
            // and triggers share that sound's variant counter. The changing render lengths start
            // voices at varied points.
            PlayRequest r = Request(2 + i % 3, 0.7f, 0.4f);
            d.Play(r);
            d.Trigger(3);
            render(2000 + 512 * i);
        }
        BusEffectSettings effect;
        effect.gain = 0.6f;
        effect.cutoff = 900.0f;
        effect.start = 12.5f;
        d.SetBusEffect(0, effect);
        d.SetBusVolume(1, 0.0f);
        render(44100);
        EXPECT_EQ(d.Sample(2, 1), d.Sample(2, 0));
    }
    ASSERT_EQ(outputs[0].size(), outputs[1].size());
    EXPECT_TRUE(outputs[0] == outputs[1]);
    // Two silent outputs would also be equal, so this makes sure that something was really mixed.
    EXPECT_TRUE(std::any_of(outputs[1].begin(), outputs[1].end(), [](int16_t v) { return v != 0; }));
}

}  // namespace
}  // namespace Vorn::Audio
