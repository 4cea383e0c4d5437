#include "Engine/Audio/SoundBank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "Engine/Audio/Vorbis.h"
#include "Engine/Audio/WavFixtures.h"
#include "Engine/Testing/TestSupport.h"

// Counts the loading screen's work units (this definition replaces the library's no-op).
namespace Vorn::Loading {
int pulses = 0;
void Pulse() { ++pulses; }
}  // namespace Vorn::Loading

namespace Vorn::Audio {
namespace {

using Testing::Constant;
using Testing::MakeWav;
using Testing::WavLayout;
namespace fs = std::filesystem;

// Loads a bank of the damaged file "bad" and a good "ok" beside it: the bank loads, "bad" is
// empty and named on the error stream, and "ok" is whole. Returns the stream's text.
std::string LoadAroundDamage(const fs::path& folder, const std::string& bad) {
    Vorn::Testing::WriteBytes(folder / "ok_0.wav", Testing::MakeWav(Constant(6, 100)));
    std::vector<int32_t> counts;
    testing::internal::CaptureStderr();
    const SampleTable* table = nullptr;
    EXPECT_NO_THROW(table = LoadSoundBank(folder.string(), {bad, "ok"}, 2, &counts));
    const std::string err = testing::internal::GetCapturedStderr();
    if (!table) return err;
    EXPECT_TRUE((*table)[0].empty() && (*table)[1].empty());
    EXPECT_EQ((*table)[2].size(), 6u);
    EXPECT_EQ((*table)[3], (*table)[2]);
    EXPECT_EQ(counts, (std::vector<int32_t>{0, 1}));
    return err;
}

std::string LoadError(const std::string& folder, const std::vector<std::string>& names, int variants = 1) {
    try {
        LoadSoundBank(folder, names, variants);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return {};
}

TEST(SoundBank, VariantsOptionalNamesAndSampleValues) {
    Vorn::Testing::TempDir dir("vorn-bank");
    Vorn::Testing::WriteBytes(dir / "step_0.wav", MakeWav({0, 16384, -32768, 32767}));
    Vorn::Testing::WriteBytes(dir / "step_2.wav", MakeWav(Constant(3, 100)));
    std::vector<int32_t> counts;
    const int pulsesBefore = Vorn::Loading::pulses;
    const SampleTable* table = LoadSoundBank(dir.Path().string(), {"step", "?rain"}, 3, &counts);
    EXPECT_EQ(Vorn::Loading::pulses - pulsesBefore, 2);  // one per file read
    ASSERT_EQ(table->size(), 6u);
    EXPECT_EQ((*table)[0], (std::vector<float>{0.0f, 0.5f, -1.0f, 32767.0f / 32768.0f}));
    EXPECT_EQ((*table)[1], (*table)[0]);  // a missing variant copies variant 0
    EXPECT_EQ((*table)[2].size(), 3u);
    for (int i = 3; i < 6; ++i) EXPECT_TRUE((*table)[size_t(i)].empty());
    EXPECT_EQ(counts, (std::vector<int32_t>{2, 0}));
}

TEST(SoundBank, RefusesFilesOutsideTheOneLayout) {
    struct Case { const char* what; std::string bytes; const char* message; };
    auto layout = [](auto change) { WavLayout l; change(l); return l; };
    const std::vector<int16_t> some = Constant(250, 1);
    const Case cases[] = {
        {"stereo", MakeWav(some, layout([](WavLayout& l) { l.channels = 2; })), "Invalid or missing PCM sound: "},
        {"48 kHz", MakeWav(some, layout([](WavLayout& l) { l.rate = 48000; })), "Invalid or missing PCM sound: "},
        {"8-bit", MakeWav(some, layout([](WavLayout& l) { l.bits = 8; })), "Invalid or missing PCM sound: "},
        {"float", MakeWav(some, layout([](WavLayout& l) { l.format = 3; })), "Invalid or missing PCM sound: "},
        {"odd size", MakeWav(some, layout([](WavLayout& l) { l.dataSizeOverride = 499; })), "Invalid or missing PCM sound: "},
        {"over 64 s", MakeWav(some, layout([](WavLayout& l) { l.dataSizeOverride = MaxSoundBytes + 2; })),
         "Invalid or missing PCM sound: "},
        {"short header", MakeWav(some).substr(0, 40), "Invalid or missing PCM sound: "},
        {"not RIFF", "RIFX" + MakeWav(some).substr(4), "Invalid or missing PCM sound: "},
        {"claims more", MakeWav(some, layout([](WavLayout& l) { l.dataSizeOverride = 1000; })), "Truncated sound: "},
        {"no samples", MakeWav({}), "Truncated sound: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Vorn::Testing::TempDir dir("vorn-bank");
        const std::string path = (dir.Path() / "bad_0.wav").lexically_normal().string();
        std::vector<float> samples;
        EXPECT_EQ(DecodeSoundFile(c.bytes, path, samples), std::string(c.message) + path);
        // In a bank the file costs only its own sound, and is named.
        Vorn::Testing::WriteBytes(dir / "bad_0.wav", c.bytes);
        std::string notice = LoadAroundDamage(dir.Path(), "bad");
        EXPECT_EQ(notice.rfind("cannot use sound " + path + ": ", 0), 0u) << notice;
        EXPECT_EQ(std::count(notice.begin(), notice.end(), '\n'), 1) << notice;
    }
    // The largest allowed file loads.
    Vorn::Testing::TempDir dir("vorn-bank");
    Vorn::Testing::WriteBytes(dir / "big_0.wav", MakeWav(Constant(MaxSoundBytes / 2, 7)));
    EXPECT_EQ((*LoadSoundBank(dir.Path().string(), {"big"}, 1))[0].size(), MaxSoundBytes / 2);
}

TEST(SoundBank, MissingRequiredSoundNamesItsFirstVariant) {
    Vorn::Testing::TempDir dir("vorn-bank");
    const std::string message = LoadError(dir.Path().string(), {"rain"}, 3);
    EXPECT_EQ(message, "Invalid or missing PCM sound: " + (dir.Path() / "rain_0.wav").lexically_normal().string());
}

std::string Fixture(const char* name) {
    return Vorn::Testing::ReadBytes(Vorn::Testing::SourceDir() / "Tests/fixtures/audio" / name);
}

TEST(SoundBank, OggStandsInWhereTheWavIsAbsent) {
    Vorn::Testing::TempDir dir("vorn-bank");
    const std::string mono = Fixture("mono44k.ogg");
    Vorn::Testing::WriteBytes(dir / "loop_0.ogg", mono);
    Vorn::Testing::WriteBytes(dir / "tick_0.wav", MakeWav(Constant(4, 8192)));
    Vorn::Testing::WriteBytes(dir / "tick_0.ogg", mono);  // the WAV wins
    Vorn::Testing::WriteBytes(dir / "song_0.ogg", Fixture("loop44k.ogg"));
    std::vector<int32_t> counts;
    const SampleTable* table = LoadSoundBank(dir.Path().string(), {"loop", "tick", "song"}, 2, &counts);
    EXPECT_EQ(counts, (std::vector<int32_t>{1, 1, 1}));

    VorbisStream stream;
    ASSERT_TRUE(stream.Open(mono));
    std::vector<float> expected(size_t(4096) * 2), left;
    for (int n; (n = stream.ReadStereo(expected.data(), 4096, false)) > 0;)
        for (int i = 0; i < n; ++i) left.push_back(expected[size_t(2 * i)]);
    ASSERT_FALSE(left.empty());
    EXPECT_EQ((*table)[0], left);
    EXPECT_EQ((*table)[1], (*table)[0]);
    EXPECT_EQ((*table)[2], (std::vector<float>(4, 0.25f)));
    // A stereo file is mixed down to one channel, every sample within full scale.
    const std::vector<float>& song = (*table)[4];
    ASSERT_FALSE(song.empty());
    EXPECT_TRUE(std::all_of(song.begin(), song.end(), [](float v) { return v >= -1.0f && v <= 1.0f; }));
    EXPECT_TRUE(std::any_of(song.begin(), song.end(), [](float v) { return v != 0.0f; }));
}

TEST(SoundBank, RefusesOggFilesItCannotPlay) {
    const std::string good =
        Vorn::Testing::ReadBytes(Vorn::Testing::SourceDir() / "Games/Ferrant/Audio/route_a.ogg");
    const struct {
        const char* what;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"48 kHz", Fixture("tone48k.ogg"), "Invalid or missing PCM sound: "},
        {"not Vorbis", "OggS but not really an Ogg Vorbis stream at all", "Invalid or missing PCM sound: "},
        {"empty", "", "Invalid or missing PCM sound: "},
        {"cut short", good.substr(0, good.size() / 2), "Truncated sound: "},
        {"a bit flipped", good.substr(0, good.size() / 2) + char(good[good.size() / 2] ^ 0x10) +
                              good.substr(good.size() / 2 + 1), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Vorn::Testing::TempDir dir("vorn-bank");
        const std::string path = (dir.Path() / "music_bad_0.ogg").lexically_normal().string();
        std::vector<float> samples;
        const std::string error = DecodeOggSoundFile(c.bytes, path, samples);
        if (*c.message) EXPECT_EQ(error, std::string(c.message) + path);
        else EXPECT_TRUE(error == "Invalid or missing PCM sound: " + path || error == "Truncated sound: " + path) << error;
        // A damaged song in a bank: named as music, and the rest of the bank loads.
        Vorn::Testing::WriteBytes(dir / "music_bad_0.ogg", c.bytes);
        const std::string notice = LoadAroundDamage(dir.Path(), "music_bad");
        EXPECT_EQ(notice.rfind("cannot use music " + path + ": ", 0), 0u) << notice;
    }
}

TEST(SoundBank, LoadedBanksAreCachedAndFailedOnesAreNot) {
    Vorn::Testing::TempDir dir("vorn-bank");
    const std::string folder = dir.Path().string();
    Vorn::Testing::WriteBytes(dir / "a_0.wav", MakeWav(Constant(10, 5)));

    // b is missing: the load fails, and fails again rather than returning half a bank.
    EXPECT_NE(LoadError(folder, {"a", "b"}), "");
    EXPECT_NE(LoadError(folder, {"a", "b"}), "");
    Vorn::Testing::WriteBytes(dir / "b_0.wav", MakeWav(Constant(20, 5)));
    const SampleTable* first = LoadSoundBank(folder, {"a", "b"}, 1);
    EXPECT_EQ((*first)[1].size(), 20u);

    // Once loaded, the same folder, names and variant count read no file.
    fs::remove(dir / "a_0.wav");
    fs::remove(dir / "b_0.wav");
    std::vector<int32_t> counts;
    const int pulsesBefore = Vorn::Loading::pulses;
    EXPECT_EQ(LoadSoundBank(folder, {"a", "b"}, 1, &counts), first);
    EXPECT_EQ(Vorn::Loading::pulses, pulsesBefore);
    EXPECT_EQ(counts, (std::vector<int32_t>{1, 1}));
    // Another variant count is another bank.
    EXPECT_NE(LoadError(folder, {"a", "b"}, 2), "");
}

}  // namespace
}  // namespace Vorn::Audio
