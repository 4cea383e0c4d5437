// The cue bank on the shipped audio, offline: limits, variants, volume, panning, capture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "Engine/Testing/TestSupport.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Session/Sound.h"

namespace fs = std::filesystem;

namespace Nivo {
namespace {

// Drives the sound front with audio off, so tests that need time to pass add it to the front's
// clock by hand or call Update. The fixture points the script loader at the shipped scripts, loads
// them, and gives the spec the game folder before a test builds a front. Tests then play cues or
// render frames and read the results from the front's public fields and status text.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        Lua::ScriptsFolder = fs::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts";
        Lua::EnsureScripts();
        spec.dir = fs::path(VORN_SOURCE_DIR) / "Games/Nivo";
    }
    Vorn::Games::GameSpec spec;
};

TEST_F(SoundTest, OpensOfflineWithBothDecks) {
    Sound::Front s(false, spec);
    ASSERT_TRUE(s.device);
    const std::string line = s.StatusLine();
    EXPECT_EQ(line.rfind("offline, 0 cues, ", 0), 0u) << line;
    EXPECT_NE(line.find("music on ("), std::string::npos) << line;
}

TEST_F(SoundTest, LimitIntervalVariantsAndVolume) {
    Sound::Front s(false, spec);
    ASSERT_TRUE(s.device);
    // gust may sound once every 2 s.
    EXPECT_TRUE(s.PlayCue("gust"));
    const double last = s.cueState["gust"].last;
    s.clock += 1.0;
    EXPECT_FALSE(s.PlayCue("gust"));
    EXPECT_EQ(s.cueState["gust"].last, last) << "a refused play keeps the last time";
    // The clock is now 2.5 s past the accepted play. Had the refusal at 1 s moved the last time,
    // only 1.5 s would have passed and this play would fail.
    s.clock += 1.5;
    EXPECT_TRUE(s.PlayCue("gust"));
    EXPECT_FALSE(s.PlayCue("no_such_cue"));

    // chop has two takes and never plays the same one twice running; feed has one.
    int previous = -1;
    // A new CueState also starts with variant -1, so the first pass checks that a take was chosen.
    for (int i = 0; i < 20; ++i) {
        s.clock += 1;
        ASSERT_TRUE(s.PlayCue("chop"));
        EXPECT_NE(s.cueState["chop"].variant, previous);
        previous = s.cueState["chop"].variant;
        ASSERT_TRUE(s.PlayCue("feed"));
        EXPECT_EQ(s.cueState["feed"].variant, 0);
    }
    EXPECT_EQ(s.cueState["chop"].plays, 20);
    // Loud asks are held at 1.4.
    s.clock += 1;
    ASSERT_TRUE(s.PlayCue("pick", CueParams::At(0, 0, 10)));
    ASSERT_FALSE(s.placed.empty());
    EXPECT_DOUBLE_EQ(s.placed.back().volume, 1.4);
    // Two of the three gust asks count, and the unknown name leaves no entry.
    EXPECT_NE(s.StatusJson().find("\"plays\":{\"chop\":20,\"feed\":20,\"gust\":2,\"pick\":1}"), std::string::npos) << s.StatusJson();
}

TEST_F(SoundTest, PanGainsByPlaceAndDistance) {
    double l = 0, r = 0;
    PanGains(5000, 0, 0, 0, l, r);
    EXPECT_LT(l, 0.01);
    EXPECT_GT(r, 0);
    // Inverse distance falloff with reference 3 and rolloff 1.15: 60 - 3 = 57, giving 3 / 68.55,
    // about 0.044.
    const double far = 3 / (57 * 1.15 + 3);
    PanGains(0, 6000, 0, 0, l, r);
    EXPECT_NEAR(std::hypot(l, r), far, 1e-9);
    PanGains(0, 60000, 0, 0, l, r);
    EXPECT_NEAR(std::hypot(l, r), far, 1e-9) << "held at distance 60";
    PanGains(0, 0, 0, 0, l, r);
    EXPECT_NEAR(l, r, 1e-9);
}

TEST_F(SoundTest, WithoutADeviceNothingPlays) {
    Vorn::Games::GameSpec broken;
    broken.dir = "/nonexistent-nivo";
    Sound::Front s(false, broken);
    EXPECT_FALSE(s.device);
    EXPECT_FALSE(s.PlayCue("chop"));
    EXPECT_EQ(s.StatusLine().rfind("unavailable (", 0), 0u) << s.StatusLine();
    // The longer text proves that a reason stands between the brackets.
    EXPECT_GT(s.StatusLine().size(), std::string("unavailable ()").size());
}

TEST_F(SoundTest, CaptureWritesAPcmWavAndStaysBelowTheSizeLimit) {
    Sound::Front s(false, spec);
    s.SetCapture("x.wav", 1e12);
    EXPECT_LE(s.captureLimit * 2 + 36, 0xFFFFFFFFull);
    s.SetCapture("x.wav", -3);
    EXPECT_EQ(s.captureLimit, 0u);
    s.SetCapture("x.wav", 0.5);
    SoundScene scene;
    // One second is rendered, but the capture stops at its half second: 0.5 * 44100 frames * 2
    // channels = 44100 samples.
    for (int i = 0; i < 60; ++i) s.Update(1.0 / 60, scene);
    EXPECT_EQ(s.captured.size(), 44100u);
    Vorn::Testing::TempDir dir("nivo-wav");
    ASSERT_TRUE(Sound::Front::WriteWav((dir / "a.wav").string(), s.captured));
    const std::string bytes = Vorn::Testing::ReadBytes(dir / "a.wav");
    ASSERT_EQ(bytes.size(), 44u + 88200u);
    auto u32 = [&](size_t at) {
        uint32_t v = 0;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    // The RIFF size leaves out its own first 8 bytes: 88244 - 8 = 88236.
    EXPECT_EQ(u32(4), 88200u + 36);
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(u32(16), 16u);
    EXPECT_EQ(u32(24), 44100u);
    EXPECT_EQ(u32(28), 176400u);
    EXPECT_EQ(bytes.substr(36, 4), "data");
    EXPECT_EQ(u32(40), 88200u);
}

}  // namespace
}  // namespace Nivo
