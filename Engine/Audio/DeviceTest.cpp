// The device with its output thread running against the clock-paced null sink.
#include "Engine/Audio/Device.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "Engine/Audio/AudioTestMode.h"
#include "Engine/Audio/MusicDeck.h"
#include "Engine/Audio/SoundBank.h"
#include "Engine/Audio/WavFixtures.h"
#include "Engine/Testing/TestSupport.h"

namespace Vorn::Audio {
namespace {

using namespace std::chrono_literals;

double Mixed(const Device& d) { return double(d.buffersWritten.load()) * BufferFrames / SampleRate; }

// Waits (up to a limit a busy machine stays well inside) until `done` holds.
template <class F>
bool WaitFor(F done, std::chrono::milliseconds limit = 30s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return done();
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// Until the mixer has written more than `count` buffers.
bool WrittenPast(const Device& d, uint32_t count) {
    return WaitFor([&] { return d.buffersWritten.load() > count; });
}

// Pauses and waits until the output thread says it holds: from then on it writes nothing.
bool PauseHeld(Device& d) {
    d.Pause();
    return WaitFor([&] { return d.pauseHeld.load(); });
}

struct Sounds {
    Vorn::Testing::TempDir dir{"vorn-device"};
    std::vector<std::string> names;
    explicit Sounds(int count, size_t frames = 200) {
        for (int i = 0; i < count; ++i) {
            names.push_back("s" + std::to_string(i));
            Vorn::Testing::WriteBytes(dir / (names.back() + "_0.wav"), Testing::MakeWav(Testing::Constant(frames, 3000)));
        }
    }
    std::string Folder() const { return dir.Path().string(); }
};

DeviceConfig Mono() {
    DeviceConfig c;
    c.channels = 1;
    c.variants = 3;
    c.softClip = true;
    return c;
}

class DeviceThread : public ::testing::Test {
protected:
    void SetUp() override { setenv("VORN_AUDIO", "null", 1); }
    void TearDown() override { unsetenv("VORN_AUDIO"); }
};

TEST_F(DeviceThread, NullSinkPacesTheOutputInRealTime) {
    Sounds sounds(2);
    using Clock = std::chrono::steady_clock;
    const auto created = Clock::now();
    Device d(true, sounds.Folder(), sounds.names, Mono());
    ASSERT_TRUE(d.running.load());
    ASSERT_TRUE(d.HasResources());
    EXPECT_TRUE(d.OutputIsNullSink());
    const auto start = Clock::now();
    // 400 ms of sound mixed (34.45 buffers); the readings below bound it by the clock.
    ASSERT_TRUE(WrittenPast(d, uint32_t(0.4 * SampleRate / BufferFrames)));
    // Clock readings on both sides of the count, so a busy machine pausing this thread anywhere
    // cannot move the bounds past it.
    const double since = std::chrono::duration<double>(Clock::now() - start).count();
    const double mixed = Mixed(d);
    const double alive = std::chrono::duration<double>(Clock::now() - created).count();
    // The queue runs six buffers (69.7 ms) ahead of the clock, no further.
    EXPECT_GE(mixed, since);
    EXPECT_LE(mixed, alive + 0.0697 + 0.03);
    EXPECT_EQ(d.underruns.load(), 0u);
    d.Close();
    d.Close();
    EXPECT_FALSE(d.HasResources());
    EXPECT_FALSE(d.running.load());
}

TEST_F(DeviceThread, PauseHoldsTheStreamAndResumeContinuesIt) {
    Sounds sounds(1);
    Device d(true, sounds.Folder(), sounds.names, Mono());
    ASSERT_TRUE(WrittenPast(d, 6));  // the stream has started
    ASSERT_TRUE(PauseHeld(d));
    const uint32_t held = d.buffersWritten.load();
    // Held: however long it stays paused, no buffer more is written.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(d.buffersWritten.load(), held);
    EXPECT_TRUE(d.pauseHeld.load());
    d.Resume();
    EXPECT_TRUE(WrittenPast(d, held + 13));
    EXPECT_EQ(d.underruns.load(), 0u);
    EXPECT_TRUE(d.running.load());
}

TEST_F(DeviceThread, RequestsFromTheMainThreadReachTheMixer) {
    Sounds sounds(4);
    DeviceConfig stereo;
    stereo.channels = 2;
    stereo.compressor = true;
    Device d(true, sounds.Folder(), sounds.names, stereo);
    Music::Deck deck;
    ASSERT_TRUE(deck.Open(d, 0, (Vorn::Testing::SourceDir() / "Tests/fixtures/audio/loop44k.ogg").string(), 0.5f));
    d.SetMusicDeck(0, 1.0f, 0.05f);
    uint32_t accepted = 0;
    for (int i = 0; i < 300; ++i) {
        PlayRequest r;
        r.sound = i % 4;
        r.group = i % 3;
        r.groupLimit = 2;
        const uint32_t id = d.Play(r);
        if (id) ++accepted;
        d.SetVoiceGains(id, 0.5f, 0.25f);
        d.Trigger(i % 4);
        d.SetBusVolume(i % 4, float(i % 2));
        BusEffectSettings fx;
        fx.gain = 0.5f;
        fx.cutoff = 2000.0f + float(i);
        d.SetBusEffect(3, fx);
        d.masterVolume.store(0.1f);
        deck.Pump(0.2f);
        std::this_thread::sleep_for(1ms);
    }
    // Wait until the thread has consumed everything that was accepted.
    WaitFor([&] { return d.voicesStarted.load() >= accepted; });
    EXPECT_GT(accepted, 0u);
    EXPECT_EQ(d.voicesStarted.load(), accepted);
    EXPECT_GT(d.voicesStolen.load(), 0u);
    EXPECT_EQ(d.underruns.load(), 0u);
}

TEST(Device, AlsaBackEndRunsOnAlsasNullDevice) {
    // ALSA's "null" device takes frames as fast as they come (no pacing), which is enough to run
    // the ALSA back end's open, write, start, wait, pause and close for real.
    setenv("VORN_AUDIO", "alsa:null", 1);
    Sounds sounds(1);
    DeviceConfig stereo;
    stereo.channels = 2;
    Device d(true, sounds.Folder(), sounds.names, stereo);
    unsetenv("VORN_AUDIO");
    if (!d.running.load()) GTEST_SKIP() << "this ALSA has no \"null\" device";
    EXPECT_FALSE(d.OutputIsNullSink());
    EXPECT_TRUE(WrittenPast(d, 6));
    ASSERT_TRUE(PauseHeld(d));
    const uint32_t held = d.buffersWritten.load();
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(d.buffersWritten.load(), held);
    d.Resume();
    EXPECT_TRUE(WrittenPast(d, held));
    EXPECT_TRUE(d.running.load());
    d.Close();
    EXPECT_FALSE(d.HasResources());
}

TEST(Device, OutputThatCannotOpenLeavesTheDeviceClosed) {
    setenv("VORN_AUDIO", "alsa:vorn-no-such-device", 1);
    Sounds sounds(1);
    Device d(true, sounds.Folder(), sounds.names, Mono());
    unsetenv("VORN_AUDIO");
    EXPECT_FALSE(d.HasResources());
    EXPECT_FALSE(d.running.load());
    PlayRequest r;
    EXPECT_EQ(d.Play(r), 0u);
    d.offline = true;
    EXPECT_NE(d.Play(r), 0u);
}

TEST(Device, BusSettingsAreClampedOrIgnored) {
    Sounds sounds(1);
    Device d(false, sounds.Folder(), sounds.names, Mono());
    EXPECT_FALSE(d.HasResources());
    // Out-of-range sounds are ignored rather than written past the tables.
    d.SetBusVolume(-1, 1.0f);
    d.SetBusVolume(1, 1.0f);
    d.SetBusEffect(-1, BusEffectSettings{});
    d.SetBusEffect(1, BusEffectSettings{});
    d.Trigger(0);  // neither running nor offline: dropped
    d.offline = true;
    std::vector<int16_t> out(64);
    d.Render(out.data(), 64);
    EXPECT_EQ(d.activeVoices.load(), 0u);
}

// The voice pause freezes one-shots where they are (Render and MixVoices alike) while loops
// keep sounding; MixVoices starts queued requests itself.
TEST(Device, VoicePauseHoldsOneShotsWhileLoopsPlay) {
    Sounds sounds(2, 4000);
    Device d(false, sounds.Folder(), sounds.names, Mono());
    d.offline = true;
    PlayRequest shot;
    shot.sound = 0;
    ASSERT_NE(d.Play(shot), 0u);
    d.SetBusVolume(1, 1.0f);
    d.voicePaused.store(true);
    std::vector<int16_t> out(32);
    d.MixVoices(out.data(), 32);
    ASSERT_EQ(d.ActiveVoices().size(), 1u);
    EXPECT_EQ(d.ActiveVoices()[0].position, 0.0);
    ASSERT_EQ(d.ActiveLoops().size(), 1u);
    EXPECT_EQ(d.ActiveLoops()[0].position, 32u);
    d.Render(out.data(), 32);
    EXPECT_EQ(d.ActiveVoices()[0].position, 0.0);
    EXPECT_EQ(d.activeVoices.load(), 1u);
    d.voicePaused.store(false);
    d.MixVoices(out.data(), 32);
    EXPECT_EQ(d.ActiveVoices()[0].position, 32.0);
    d.Render(out.data(), 32);
    EXPECT_EQ(d.ActiveVoices()[0].position, 64.0);
}

TEST(Device, SessionAudioDecision) {
    struct Case { bool hidden, benchmarkAudio, silent, audio; };
    const Case cases[] = {
        {false, false, false, true}, {false, false, true, false}, {false, true, false, true},
        {true, false, false, false}, {true, true, false, true}, {true, true, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SessionGetsAudio(c.hidden, c.benchmarkAudio, c.silent), c.audio)
            << c.hidden << c.benchmarkAudio << c.silent;
}

TEST_F(DeviceThread, AudioTestPassesOnTheNullSink) {
    Sounds sounds(24, 2000);
    ::testing::internal::CaptureStdout();
    const int code = RunAudioTest("TAMSEK", sounds.Folder(), sounds.names);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 0);
    EXPECT_THAT(out, ::testing::MatchesRegex(
        "Audio stream \\(muted\\): wall=5\\.[0-9]+s mixed=5\\.[0-9]+s, underruns=0, queue=69\\.65986394557824ms\\.\n"
        "Audio output continuity, restart, and shutdown passed\\.\n"));
}

TEST(Device, AudioTestFailsWhenNoOutputOpens) {
    setenv("VORN_AUDIO", "alsa:vorn-no-such-device", 1);
    Sounds sounds(1);
    try {
        RunAudioTest("ossel", sounds.Folder(), sounds.names);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Audio output device could not open");
    }
    unsetenv("VORN_AUDIO");
}

}  // namespace
}  // namespace Vorn::Audio

namespace Vorn::Audio {
namespace {

TEST(Device, MusicRingOpensWithoutAFileAndCarriesWrittenFrames) {
    DeviceConfig config;
    config.channels = 2;
    Device d(false, "", {}, config);
    d.offline = true;
    EXPECT_FALSE(d.OpenMusicRing(2, 1.0));
    EXPECT_FALSE(d.OpenMusicRing(0, 0.0));
    EXPECT_FALSE(d.OpenMusicRing(0, std::nan("")));
    const float frames[4] = {0.25f, -0.25f, 0.25f, -0.25f};
    EXPECT_EQ(d.WriteMusic(0, frames, 2), 0) << "no ring yet";

    ASSERT_TRUE(d.OpenMusicRing(0, 0.01));  // 441 frames
    EXPECT_EQ(d.MusicDeck(0).capacity, 441u);
    EXPECT_TRUE(d.OpenMusicRing(0, 5.0));
    EXPECT_EQ(d.MusicDeck(0).capacity, 441u) << "an open ring is kept";

    std::vector<float> many(1000 * 2, 0.25f);
    for (size_t i = 1; i < many.size(); i += 2) many[i] = -0.25f;
    EXPECT_EQ(d.WriteMusic(0, many.data(), 1000), 441);
    d.masterVolume.store(1.0f);
    d.SetMusicDeck(0, 1.0f, 0.001f);
    std::vector<int16_t> out(400 * 2);
    d.Render(out.data(), 400);
    EXPECT_EQ(d.MusicBuffered(0), 41u);
    // Once the deck's volume has ramped up the frames come through, left positive, right negative.
    EXPECT_GT(out[399 * 2], 4000);
    EXPECT_LT(out[399 * 2 + 1], -4000);
}

// With its output running, a song first used as a loop streams: a lead of seconds decoded at
// once, more each call, and nothing decoded by a device that plays nothing.
TEST_F(DeviceThread, ALoopsSongStreamsAheadOfTheOutput) {
    Vorn::Testing::TempDir dir("vorn-device-stream");
    const std::string song = Vorn::Testing::ReadBytes(Vorn::Testing::SourceDir() / "Games/Tamsek/Audio/music_kitchen_0.ogg");
    Vorn::Testing::WriteBytes(dir / "music_0.ogg", song);
    Vorn::Testing::WriteBytes(dir / "tick_0.wav", Testing::MakeWav(Testing::Constant(40, 900)));
    const std::vector<std::string> names = {"music", "tick"};
    DeviceConfig config = Mono();
    config.decodeOnFirstUse = true;
    {
        Device silent(false, dir.Path().string(), names, config);  // no output: nothing mixes
        silent.SetBusVolume(0, 1.0f);
        PlayRequest r;
        r.sound = 1;
        silent.Play(r);
    }
    LazySoundBank* bank = OpenSoundBank(dir.Path().string(), names, config.variants);
    EXPECT_EQ(bank->StreamedFrames(0), 0u);
    EXPECT_EQ(bank->StreamedFrames(1), 0u);

    Device d(true, dir.Path().string(), names, config);
    ASSERT_TRUE(d.running.load());
    d.SetBusVolume(0, 1.0f);
    const uint64_t lead = bank->StreamedFrames(0);
    EXPECT_GE(lead, uint64_t(SampleRate) * 8);
    EXPECT_LT(lead, uint64_t(SampleRate) * 20);
    EXPECT_FALSE(bank->IsWhole(0));
    d.SetBusVolume(0, 0.0f);  // fading out, it still streams
    EXPECT_GE(bank->StreamedFrames(0), lead + uint64_t(SampleRate) * 4);
    for (int i = 0; i < 100 && !bank->IsWhole(0); ++i) d.SetBusVolume(0, 0.5f);
    EXPECT_TRUE(bank->IsWhole(0));
    std::vector<float> whole;
    ASSERT_EQ(DecodeOggSoundFile(song, "music_0.ogg", whole), "");
    EXPECT_TRUE(d.Sample(0, 0) == whole);
    EXPECT_TRUE(d.Sample(0, 2) == whole);  // the missing variants copy it
}

}  // namespace
}  // namespace Vorn::Audio
