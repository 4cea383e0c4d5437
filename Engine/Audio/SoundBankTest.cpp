#include "Engine/Audio/SoundBank.h"

#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <algorithm>
#include <cstring>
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

// A bank that decodes on first use plays the samples the whole load makes: each sound loaded
// whole, and a song streamed in uneven steps, compared at every step with the whole decode.
TEST(LazySoundBank, StreamsAndLoadsTheSamplesTheWholeLoadMakes) {
    Vorn::Testing::TempDir dir("vorn-lazy-bank");
    const fs::path kitchen = Vorn::Testing::SourceDir() / "Games/Tamsek/Audio";
    Vorn::Testing::WriteBytes(dir / "music_kitchen_0.ogg", Vorn::Testing::ReadBytes(kitchen / "music_kitchen_0.ogg"));
    Vorn::Testing::WriteBytes(dir / "song_0.ogg", Fixture("loop44k.ogg"));
    Vorn::Testing::WriteBytes(dir / "drip_0.ogg", Fixture("mono44k.ogg"));
    Vorn::Testing::WriteBytes(dir / "step_0.wav", MakeWav({0, 16384, -32768, 32767}));
    Vorn::Testing::WriteBytes(dir / "step_2.wav", MakeWav(Constant(3, 100)));
    const std::vector<std::string> names = {"music_kitchen", "song", "drip", "step", "?rain"};
    const std::string folder = dir.Path().string();
    std::vector<int32_t> counts;
    const SampleTable whole = *LoadSoundBank(folder, names, 3, &counts);

    const int pulsesBefore = Vorn::Loading::pulses;
    LazySoundBank* bank = OpenSoundBank(folder, names, 3);
    EXPECT_EQ(Vorn::Loading::pulses, pulsesBefore);  // nothing read yet
    EXPECT_EQ(bank->Counts(), counts);
    const SampleTable& table = bank->Table();
    for (const std::vector<float>& entry : table) EXPECT_TRUE(entry.empty());

    // The songs stream: sized at once, filled in order, each step's samples those of the whole.
    for (const int sound : {0, 1}) {
        SCOPED_TRACE(names[size_t(sound)]);
        const std::vector<float>& expected = whole[size_t(sound) * 3];
        ASSERT_FALSE(expected.empty());
        uint64_t want = 1000;
        while (!bank->IsWhole(sound)) {
            bank->Stream(sound, want);
            const std::vector<float>& entry = table[size_t(sound) * 3];
            ASSERT_EQ(entry.size(), expected.size());
            const uint64_t done = bank->StreamedFrames(sound);
            ASSERT_GE(done, std::min<uint64_t>(want, expected.size()));
            ASSERT_TRUE(std::equal(entry.begin(), entry.begin() + long(done), expected.begin()));
            ASSERT_TRUE(std::all_of(entry.begin() + long(done), entry.end(), [](float v) { return v == 0.0f; }));
            want = done + 3 * want + 7;
        }
        for (int v = 0; v < 3; ++v) EXPECT_EQ(table[size_t(sound) * 3 + size_t(v)], whole[size_t(sound) * 3 + size_t(v)]);
    }
    // Loaded on first use, the rest match too, copies of missing variants included.
    bank->Load(3);
    EXPECT_EQ(Vorn::Loading::pulses - pulsesBefore, 4);  // two songs, two step files
    bank->LoadAll();
    EXPECT_EQ(table, whole);
    // The same folder, names and variants are the same bank.
    EXPECT_EQ(OpenSoundBank(folder, names, 3), bank);
}

TEST(LazySoundBank, RefusesAtOpenAsTheWholeLoadDoes) {
    Vorn::Testing::TempDir dir("vorn-lazy-bank");
    const std::string folder = dir.Path().string();
    // A required name with no file fails at open, as the whole load does, and is not kept.
    EXPECT_THROW(OpenSoundBank(folder, {"rain"}, 1), std::runtime_error);
    Vorn::Testing::WriteBytes(dir / "rain_0.wav", MakeWav(Constant(5, 50)));
    LazySoundBank* bank = OpenSoundBank(folder, {"rain"}, 1);
    bank->Load(0);
    EXPECT_EQ(bank->Table()[0].size(), 5u);
}

// The Ogg file's pages with the one at `drop` left out, every page's checksum still right.
std::string WithoutPage(const std::string& bytes, size_t drop) {
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    std::memcpy(ogg_sync_buffer(&sync, long(bytes.size())), bytes.data(), bytes.size());
    ogg_sync_wrote(&sync, long(bytes.size()));
    std::string out;
    ogg_page page;
    for (size_t i = 0; ogg_sync_pageout(&sync, &page) == 1; ++i)
        if (i != drop)
            out += std::string(reinterpret_cast<char*>(page.header), size_t(page.header_len)) +
                   std::string(reinterpret_cast<char*>(page.body), size_t(page.body_len));
    ogg_sync_clear(&sync);
    return out;
}

// A damaged file is named when the bank opens, with the line the whole load prints for it, and
// counts as absent; nothing is decoded for it later.
TEST(LazySoundBank, NamesDamagedFilesAtOpenAsTheWholeLoadDoes) {
    const std::string good = Vorn::Testing::ReadBytes(Vorn::Testing::SourceDir() / "Games/Ferrant/Audio/route_a.ogg");
    std::string flippedHeader = good, flippedPage = good;
    for (size_t i = 0; i < 64; ++i) flippedHeader[i] = char(flippedHeader[i] ^ 0x5A);
    flippedPage[good.size() * 2 / 3] = char(flippedPage[good.size() * 2 / 3] ^ 0x10);
    const std::string wav = MakeWav(Constant(400, 8192));
    const struct {
        const char* what;
        const char* file;
        std::string bytes;
    } cases[] = {
        {"ogg cut short", "music_x_0.ogg", good.substr(0, good.size() / 2)},
        {"ogg cut in its header", "music_x_0.ogg", good.substr(0, 30)},
        {"ogg header scrambled", "music_x_0.ogg", flippedHeader},
        {"ogg page damaged", "music_x_0.ogg", flippedPage},
        {"ogg with bytes after its end", "music_x_0.ogg", good + "OggS trailing"},
        {"ogg at 48 kHz", "music_x_0.ogg", Fixture("tone48k.ogg")},
        {"ogg empty", "music_x_0.ogg", ""},
        {"wav cut in its header", "wav_0.wav", wav.substr(0, 30)},
        {"wav cut short", "wav_0.wav", wav.substr(0, wav.size() - 10)},
        {"wav variant", "x_2.wav", wav.substr(0, wav.size() / 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = c.file;
        const std::string name = file.substr(0, file.size() - 6);
        const std::vector<std::string> names = {name, "ok"};
        Vorn::Testing::TempDir dir("vorn-lazy-bank");
        const std::string folder = dir.Path().string();
        Vorn::Testing::WriteBytes(dir / "ok_0.wav", MakeWav(Constant(6, 100)));
        if (name == "x") Vorn::Testing::WriteBytes(dir / "x_0.wav", wav);  // a damaged variant 2 beside it
        Vorn::Testing::WriteBytes(dir / c.file, c.bytes);
        std::vector<int32_t> counts;
        testing::internal::CaptureStderr();
        const SampleTable whole = *LoadSoundBank(folder, names, 3, &counts);
        const std::string wholeErr = testing::internal::GetCapturedStderr();
        ASSERT_EQ(std::count(wholeErr.begin(), wholeErr.end(), '\n'), 1) << wholeErr;
        ASSERT_NE(wholeErr.find(c.file), std::string::npos) << wholeErr;

        testing::internal::CaptureStderr();
        LazySoundBank* bank = OpenSoundBank(folder, names, 3);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), wholeErr);
        EXPECT_EQ(bank->Counts(), counts);
        testing::internal::CaptureStderr();
        bank->Stream(0, 5000);
        bank->LoadAll();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(bank->Table(), whole);
    }
}

// A file whose damage only decoding finds (a page missing from the middle, every checksum right)
// passes the open; its first use names it once and plays nothing it did not decode: the whole
// load's empty sound, or for a streamed song the frames before the damage and then silence.
TEST(LazySoundBank, DamageFoundWhileDecodingIsNamedOnceAndPlaysNothingWrong) {
    const std::string good = Vorn::Testing::ReadBytes(Vorn::Testing::SourceDir() / "Games/Ferrant/Audio/route_a.ogg");
    const std::string holed = WithoutPage(good, 12);
    ASSERT_LT(holed.size(), good.size());
    Vorn::Testing::TempDir dir("vorn-lazy-bank");
    const std::string folder = dir.Path().string();
    Vorn::Testing::WriteBytes(dir / "music_good_0.ogg", good);
    Vorn::Testing::WriteBytes(dir / "music_holed_0.ogg", holed);
    const std::vector<std::string> names = {"music_good", "music_holed"};
    std::vector<float> expected;
    EXPECT_EQ(DecodeOggSoundFile(good, "good", expected), "");
    std::vector<float> none;
    EXPECT_EQ(DecodeOggSoundFile(holed, "holed", none), "Truncated sound: holed");

    for (const bool streamed : {false, true}) {
        SCOPED_TRACE(streamed);
        const int variants = streamed ? 2 : 1;  // another bank each time
        testing::internal::CaptureStderr();
        LazySoundBank* bank = OpenSoundBank(folder, names, variants);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(bank->Counts(), (std::vector<int32_t>{1, 1}));
        testing::internal::CaptureStderr();
        if (streamed) {
            for (uint64_t want = 4096; !bank->IsWhole(1); want += 4096) bank->Stream(1, want);
        } else {
            bank->Load(1);
        }
        bank->LoadAll();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(err.rfind("cannot use music " + (dir.Path() / "music_holed_0.ogg").lexically_normal().string() + ": ", 0),
                  0u)
            << err;
        EXPECT_EQ(bank->Table()[0], expected);
        const std::vector<float>& entry = bank->Table()[size_t(variants)];
        if (!streamed) {
            EXPECT_TRUE(entry.empty());
            continue;
        }
        // The song's own frames up to the damage, silence after it.
        ASSERT_EQ(entry.size(), expected.size());
        const auto damage = std::mismatch(entry.begin(), entry.end(), expected.begin()).first;
        EXPECT_GT(damage - entry.begin(), 44100);
        EXPECT_LT(damage - entry.begin(), long(entry.size()) - 44100);
        EXPECT_TRUE(std::all_of(damage, entry.end(), [](float v) { return v == 0.0f; }));
        EXPECT_EQ(bank->Table()[size_t(variants) + 1], entry);
    }
}

}  // namespace
}  // namespace Vorn::Audio
