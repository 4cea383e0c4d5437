/*
 * These tests run a deck against an offline device and compare the rendered 16-bit samples with a
 * model worked out here. The model decodes the same file with stb_vorbis, lays out the looped
 * passes and repeats the device's volume smoothing frame by frame. Each test alternates Pump and
 * Render on one thread, so the results don't depend on timing. The last two tests feed in broken
 * files and look for errors, silence or plain survival.
 */
#include "Engine/Audio/MusicDeck.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

#include "Engine/Audio/Device.h"
#include "Engine/Testing/TestSupport.h"

namespace Vorn::Audio {
namespace {

const std::string kLoop = "Tests/fixtures/audio/loop44k.ogg";  // 44100 stereo frames, 440 Hz | 660 Hz
const std::string kTone48 = "Tests/fixtures/audio/tone48k.ogg";

std::string Fixture(const std::string& relative) { return (Vorn::Testing::SourceDir() / relative).string(); }

// Clamps before scaling, so a loud mix saturates instead of wrapping: 1.0 and 1.5 both give 32767,
// and 0.5 gives 16384.
int16_t Pcm(float v) { return int16_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f)); }
// Share of the remaining gap that a smoothed volume closes in one frame, for a time constant of t
// seconds. At t = 0.01 that is 1 - exp(-1/441), about 0.00227. Times under 0.5 ms count as 0.5 ms,
// which also avoids dividing by zero.
float Pole(float t) { return 1.0f - std::exp(-1.0f / (std::max(t, 0.0005f) * 44100.0f)); }

// What a deck should deliver: the track once, then every pass starting with the 256-frame
// equal-power blend of its end into its start (so a pass is length - 256 frames).
struct LoopedTrack {
    std::vector<float> pcm;  // interleaved stereo, the whole file decoded
    size_t length = 0;

    explicit LoopedTrack(const std::string& path) {
        std::string bytes = Vorn::Testing::ReadBytes(path);
        int error = 0;
        stb_vorbis* v = stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()),
                                               &error, nullptr);
        length = stb_vorbis_stream_length_in_samples(v);
        pcm.resize(length * 2);
        size_t got = 0;
        while (got < length) {
            // The size argument counts floats while the result counts frames per channel, hence
            // the factor of 2 on one side only.
            int n = stb_vorbis_get_samples_float_interleaved(v, 2, pcm.data() + got * 2, int(length - got) * 2);
            if (n <= 0) break;
            got += size_t(n);
        }
        stb_vorbis_close(v);
    }
    // Maps an endless output frame to the file. With 44100 frames, frame 43843 is the last plain
    // one, 43844 starts the first blend, 44100 reads file frame 256, and 87688 starts the next
    // blend.
    float At(size_t frame, int channel) const {
        if (frame < length - 256) return pcm[frame * 2 + size_t(channel)];
        const size_t inPass = (frame - (length - 256)) % (length - 256);
        if (inPass >= 256) return pcm[inPass * 2 + size_t(channel)];
        const double t = (double(inPass) + 0.5) / 256 * (std::numbers::pi / 2);
        return float(pcm[inPass * 2 + size_t(channel)] * std::sin(t) +
                     pcm[(length - 256 + inPass) * 2 + size_t(channel)] * std::cos(t));
    }
};

// Full master volume means expected samples need only the deck's own volume applied.
std::unique_ptr<Device> OfflineStereo() {
    DeviceConfig config;
    config.channels = 2;
    auto device = std::make_unique<Device>(false, "", std::vector<std::string>{}, config);
    device->offline = true;
    device->masterVolume = 1.0f;
    return device;
}

TEST(MusicDeck, StreamsAndLoopsWithAnEqualPowerSeam) {
    const LoopedTrack track(Fixture(kLoop));
    ASSERT_EQ(track.length, 44100u);
    auto device = OfflineStereo();
    Music::Deck deck;
    ASSERT_TRUE(deck.Open(*device, 0, Fixture(kLoop), 2.0f)) << deck.error;
    device->SetMusicDeck(0, 1.0f, 0.01f);

    const int total = 44100 * 3 + 5000;
    std::vector<int16_t> out(size_t(total) * 2);
    for (int done = 0; done < total; done += 512) {
        // One second is kept ahead in a two-second ring, so the ring's size never cuts a Pump
        // short here.
        deck.Pump(1.0f);
        device->Render(out.data() + size_t(done) * 2, std::min(512, total - done));
    }
    EXPECT_EQ(device->MusicStarved(0), 0);
    // 137300 frames played plus a second pumped ahead: four seams of 43844-frame passes.
    EXPECT_EQ(deck.loops, 4u);
    // Every frame delivered was either rendered or is still queued, so none was dropped or counted
    // twice.
    EXPECT_EQ(deck.delivered, device->MusicBuffered(0) + uint64_t(total));

    float volume = 0;
    for (size_t k = 0; k < size_t(total); ++k) {
        // The volume moves before it is applied, so even frame 0 is already slightly above
        // silence.
        volume += (1.0f - volume) * Pole(0.01f);
        for (int c = 0; c < 2; ++c)
            ASSERT_NEAR(out[k * 2 + size_t(c)], Pcm(track.At(k, c) * volume), 1) << k << " channel " << c;
    }
}

// Both decks play the same file 1000 frames apart, so a mixed-up position or volume shows in the
// sum.
TEST(MusicDeck, CrossFadeMovesBothDeckVolumes) {
    const LoopedTrack track(Fixture(kLoop));
    auto device = OfflineStereo();
    Music::Deck first, second;
    ASSERT_TRUE(first.Open(*device, 0, Fixture(kLoop), 1.0f));
    device->SetMusicDeck(0, 1.0f, 0.001f);
    std::vector<int16_t> out(1024 * 2);
    first.Pump(0.5f);
    device->Render(out.data(), 1000);

    ASSERT_TRUE(second.Open(*device, 1, Fixture(kLoop), 1.0f));
    device->SetMusicDeck(0, 0.0f, 0.2f);
    device->SetMusicDeck(1, 0.8f, 0.2f);
    float v0 = 0, v1 = 0;
    // Brings the model level with the 1000 frames already rendered. That is over 22 time
    // constants, so v0 is practically 1 when the fade begins.
    for (int k = 0; k < 1000; ++k) v0 += (1.0f - v0) * Pole(0.001f);
    // 44 rounds of 1024 make 45056 frames, which takes both decks past their first seam at 43844
    // while fading.
    for (size_t done = 0; done < 44100; done += 1024) {
        first.Pump(0.5f);
        second.Pump(0.5f);
        device->Render(out.data(), 1024);
        for (size_t k = 0; k < 1024; ++k) {
            v0 += (0.0f - v0) * Pole(0.2f);
            v1 += (0.8f - v1) * Pole(0.2f);
            const float expected = 0.0f + track.At(1000 + done + k, 0) * v0 + track.At(done + k, 0) * v1;
            ASSERT_NEAR(out[k * 2], Pcm(expected), 1) << done + k;
        }
    }
    // 45056 frames are about 5.1 time constants of 0.2 s, leaving roughly 0.6 % of each gap: v0
    // ends near 0.006 and v1 near 0.795.
    EXPECT_LT(v0, 0.01f);
    EXPECT_GT(v1, 0.79f);
}

TEST(MusicDeck, RingLimitsAndDeckSettings) {
    auto device = OfflineStereo();
    const float frame[2] = {0.5f, 0.5f};
    EXPECT_EQ(device->WriteMusic(0, frame, 1), 0);  // never opened
    // Only decks 0 and 1 exist, so index 2 must be turned down.
    EXPECT_EQ(device->WriteMusic(2, frame, 1), 0);

    Music::Deck deck;
    ASSERT_TRUE(deck.Open(*device, 1, Fixture(kLoop), 1.0f));
    deck.Pump(10.0f);  // more than the ring holds: stops once under 256 frames of room are left
    EXPECT_GE(device->MusicBuffered(1), 44100u - 255u);
    EXPECT_LE(device->MusicBuffered(1), 44100u);
    EXPECT_EQ(device->WriteMusic(1, frame, 1000), int(44100 - device->MusicBuffered(1)));

    // Out-of-range settings are limited to volume 4 and 30 seconds; the non-finite ones below fall
    // back to volume 0 and 0.5 seconds.
    device->SetMusicDeck(1, 5.0f, 100.0f);
    EXPECT_EQ(device->MusicDeck(1).volumeTarget.load(), 4.0f);
    EXPECT_EQ(device->MusicDeck(1).smoothingTime.load(), 30.0f);
    device->SetMusicDeck(1, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity());
    EXPECT_EQ(device->MusicDeck(1).volumeTarget.load(), 0.0f);
    EXPECT_EQ(device->MusicDeck(1).smoothingTime.load(), 0.5f);
}

TEST(MusicDeck, BadFilesGiveAnErrorAndSilence) {
    Vorn::Testing::TempDir dir("vorn-music");
    const std::string good = Vorn::Testing::ReadBytes(Fixture(kLoop));
    std::string garbled = good;
    // The changed bytes include the leading "OggS" mark, so the file no longer starts as an Ogg
    // stream.
    for (size_t i = 0; i < 200; ++i) garbled[i] = char(garbled[i] ^ 0x5a);
    Vorn::Testing::WriteBytes(dir / "garbled.ogg", garbled);
    Vorn::Testing::WriteBytes(dir / "empty.ogg", "");
    Vorn::Testing::WriteBytes(dir / "text.ogg", "OggS but not really an Ogg Vorbis stream at all");

    // Only the start of the message is compared, because the decoder's own reason follows the
    // opening bracket.
    struct Case { std::string path; std::string prefix; };
    const Case cases[] = {
        {(dir / "missing.ogg").string(), "cannot open music " + (dir / "missing.ogg").string()},
        {(dir / "garbled.ogg").string(), "cannot open music " + (dir / "garbled.ogg").string() + " ("},
        {(dir / "empty.ogg").string(), "cannot open music " + (dir / "empty.ogg").string() + " ("},
        {(dir / "text.ogg").string(), "cannot open music " + (dir / "text.ogg").string() + " ("},
        {Fixture(kTone48), "music must be 44.1 kHz: " + Fixture(kTone48)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto device = OfflineStereo();
        Music::Deck deck;
        EXPECT_FALSE(deck.Open(*device, 0, c.path, 1.0f));
        EXPECT_EQ(deck.error.rfind(c.prefix, 0), 0u) << deck.error;
        // Open fails before it reaches OpenMusicRing, so the device deck must still be inactive.
        EXPECT_EQ(device->MusicDeck(0).active.load(), 0);
        device->SetMusicDeck(0, 1.0f, 0.001f);
        deck.Pump(0.5f);
        // Filled with 7 so that the zeros checked below must have been written by Render.
        std::vector<int16_t> out(2048, 7);
        device->Render(out.data(), 1024);
        for (int16_t v : out) ASSERT_EQ(v, 0);
    }
}

// Accepts either outcome: Open refuses the file with a message, or the deck gets through 200
// rounds. What is heard is not checked.
TEST(MusicDeck, DamagedStreamPlaysWhatItCanWithoutFailing) {
    Vorn::Testing::TempDir dir("vorn-music");
    const std::string good = Vorn::Testing::ReadBytes(Fixture(kLoop));
    // Cut short, and with its audio pages scrambled after the headers.
    std::string damaged = good.substr(0, good.size() / 2);
    for (size_t i = 4000; i < damaged.size(); i += 7) damaged[i] = char(damaged[i] * 31 + 1);
    Vorn::Testing::WriteBytes(dir / "damaged.ogg", damaged);

    auto device = OfflineStereo();
    Music::Deck deck;
    if (!deck.Open(*device, 0, (dir / "damaged.ogg").string(), 1.0f)) {
        EXPECT_FALSE(deck.error.empty());
        return;
    }
    device->SetMusicDeck(0, 1.0f, 0.001f);
    std::vector<int16_t> out(1024);
    // 102400 frames are longer than the whole undamaged track, so the run doesn't end before the
    // cut.
    for (int i = 0; i < 200; ++i) {
        deck.Pump(0.5f);
        device->Render(out.data(), 512);
    }
    SUCCEED();
}

}  // namespace
}  // namespace Vorn::Audio
