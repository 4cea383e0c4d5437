// Ghost recording, playback and files.
#include "Games/Corvane/Course/GhostRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "Engine/Testing/PlantedLinks.h"
#include "Engine/Testing/TestSupport.h"

using namespace Corvane;
using Vorn::Testing::ReadBytes;
using Vorn::Testing::TempDir;
using Vorn::Testing::WriteBytes;

namespace {

// Checks the ghost file reader, playback between samples, recording rate, saving and the order in
// which Load looks for files. Parsing is tested on strings through this helper, which always
// expects the course "dock", and playback on samples set by hand. The saving and loading tests
// work on real files in temporary folders.
bool ParseText(const std::string& text, std::vector<GhostSample>& samples, float& total, std::string& label) {
    std::istringstream in(text);
    return GhostRun::Parse(in, "dock", samples, total, label);
}

TEST(GhostFile, ParseKeepsWhatIsSoundAndRefusesTheRest) {
    // A valid header shared by the sample cases. The later cases spell out their own so that each
    // breaks one header field: version, course, total, magic or label.
    const std::string header = "CORVANE_GHOST 1 dock 12.5 PAR\n";
    struct Case {
        std::string text;
        bool ok;
        std::size_t kept;
    } cases[] = {
        {header + "0 0 0 0 90 0\n", false, 0},                                // one sample is no ghost
        {header + "0 0 0 0 90 0\n0.5 1 0 0 90 1\n", true, 2},
        {header + "0 0 0 0 90 0\n0.5 1 0 0 90 1\nsplits follow 1 2\n", true, 2},  // trailing text ends the samples
        {header + "0 0 0 0 90 0\n0.5 1 0 0 90 1\n1.0 2 0", true, 2},        // a cut-off last line
        {header + "0 0 0 0 90 0\n0.5 inf 0 0 90 1\n1 2 0 0 90 1\n", false, 0},
        {header + "0 0 0 0 90 0\n0.5 1 nan 0 90 1\n1 2 0 0 90 1\n", false, 0},
        {header + "0 0 0 0 90 0\n0.5 1 0 1e999 90 1\n1 2 0 0 90 1\n", false, 0},
        {header + "0 0 0 0 nan 0\n0.5 1 0 0 90 1\n", true, 2},               // yaw is not checked
        {header + "0 0 0 0 90 0\n1 1 0 0 90 0\n0.5 9 9 9 0 0\n1 2 0 0 90 0\n2 3 0 0 90 0\n", true, 4},  // backwards dropped
        {"CORVANE_GHOST 2 dock 12.5 PAR\n0 0 0 0 90 0\n1 1 0 0 90 0\n", false, 0},
        {"CORVANE_GHOST 1 quay 12.5 PAR\n0 0 0 0 90 0\n1 1 0 0 90 0\n", false, 0},
        {"CORVANE_GHOST 1 dock 0 PAR\n0 0 0 0 90 0\n1 1 0 0 90 0\n", false, 0},
        {"CORVANE_GHOST 1 dock inf PAR\n0 0 0 0 90 0\n1 1 0 0 90 0\n", false, 0},
        {"CORVANE_GHOSTS 1 dock 12.5 PAR\n0 0 0 0 90 0\n1 1 0 0 90 0\n", false, 0},
        {"CORVANE_GHOST 1 dock 12.5\n", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        // The outputs start with recognisable values, one sample, -1 and "before", so any write by
        // a refused parse shows up.
        std::vector<GhostSample> samples{GhostSample{}};
        float total = -1.0f;
        std::string label = "before";
        EXPECT_EQ(ParseText(c.text, samples, total, label), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(samples.size(), c.kept) << c.text;
            // Every accepted case uses the shared header, so total and label are the same for all
            // of them.
            EXPECT_FLOAT_EQ(total, 12.5f);
            EXPECT_EQ(label, "PAR");
        } else {
            // A refused file leaves the caller's ghost alone.
            EXPECT_EQ(samples.size(), 1u);
            EXPECT_EQ(total, -1.0f);
            EXPECT_EQ(label, "before");
        }
    }
    std::vector<GhostSample> samples;
    float total = 0;
    std::string label;
    // The sample at 0.5 goes back in time and is dropped, so index 2 is the second sample at time
    // 1, the one with x = 2.
    ASSERT_TRUE(ParseText(header + "0 0 0 0 90 0\n1 1 0 0 90 0\n0.5 9 9 9 0 0\n1 2 0 0 90 0\n", samples, total, label));
    EXPECT_EQ(samples[2].t, 1.0f);  // equal times are kept
    EXPECT_EQ(samples[2].x, 2.0f);
}

// Sets samples directly, without Parse, so the caller must list the times in ascending order.
GhostRun Ghost(std::vector<GhostSample> samples) {
    GhostRun g;
    g.samples = std::move(samples);
    return g;
}

TEST(GhostRun, SampleAtInterpolatesBetweenSamples) {
    // The yaw pair crosses 180 degrees, and the last two samples lie only 0.00005 s apart to reach
    // the minimum span.
    GhostRun g = Ghost({{1, 0, 0, 0, 170, 3}, {2, 10, 20, 0, -170, 4}, {2.00005f, 12, 20, 0, -170, 5}});
    GhostPose before = g.SampleAt(0.5f);
    EXPECT_TRUE(before.valid);
    EXPECT_FALSE(before.ended);
    EXPECT_EQ(before.pos, Vec3(0, 0, 0));
    EXPECT_EQ(before.state, 3);

    // Three quarters of the way from time 1 to 2: x is 0.75 * 10 = 7.5, the y velocity is 20 / 1,
    // yaw is 170 + 0.75 * 20 = 185, and the state is already the later one.
    GhostPose mid = g.SampleAt(1.75f);
    EXPECT_NEAR(mid.pos.x, 7.5f, 1e-5f);
    EXPECT_NEAR(mid.vel.y, 20.0f, 1e-4f);
    EXPECT_NEAR(mid.yaw, 185.0f, 1e-4f);  // through 180, not back through 0
    EXPECT_EQ(mid.state, 4);
    // At a quarter of the way the earlier sample's state still holds.
    EXPECT_EQ(g.SampleAt(1.25f).state, 3);

    // Samples closer than 0.0001 s interpolate over 0.0001 s.
    GhostPose tight = g.SampleAt(2.00002f);
    EXPECT_TRUE(std::isfinite(tight.vel.x));
    // The 2 units in x are divided by 0.0001, giving 20000, where the real gap would give about
    // 40000.
    EXPECT_NEAR(tight.vel.x, 2.0f / 0.0001f, 1.0f);

    // The same float literal as the last sample's time, so this checks that reaching the end
    // exactly counts as ended.
    GhostPose end = g.SampleAt(2.00005f);
    EXPECT_TRUE(end.ended);
    EXPECT_EQ(end.pos, Vec3(12, 20, 0));

    g.shown = false;
    // The time lies inside the ghost, so only the shown flag can make the pose invalid; it then
    // keeps its default yaw of 90.
    GhostPose hidden = g.SampleAt(1.5f);
    EXPECT_FALSE(hidden.valid);
    EXPECT_EQ(hidden.yaw, 90.0f);
    EXPECT_FALSE(Ghost({{0, 0, 0, 0, 0, 0}}).IsPlayable());
}

TEST(GhostRun, RecordsEveryTwelfthOfASecond) {
    GhostRun g;
    const Vec3 pos(1, 2, 3);
    const int32_t railGrind = 14;
    const float dt = 1.0f / 120.0f;
    // One second of steps, each a tenth of the sample interval.
    for (int step = 0; step < 120; ++step) g.AddSample(step * dt, pos, 45, railGrind, dt, false);
    EXPECT_EQ(g.recorded.front().state, 14);
    EXPECT_EQ(g.recorded.front().x, 1.0f);
    // A range, not an exact count: the summed float steps may reach 1/12 s one call earlier or
    // later.
    EXPECT_GE(g.recorded.size(), 11u);
    EXPECT_LE(g.recorded.size(), 13u);
    const std::size_t before = g.recorded.size();
    // Forcing must add a sample however little time has passed since the last one.
    g.AddSample(1.0f, pos, 45, railGrind, dt, true);
    EXPECT_EQ(g.recorded.size(), before + 1);
}

TEST(GhostRun, SavedFileReadsBack) {
    TempDir dir("corvane-ghost");
    GhostRun g;
    // The values exercise the five-digit format: 1.234567 is written as 1.2346, and 1e7 in
    // exponent form as 1e+07.
    g.recorded = {{0, 1.234567f, -2.5f, 3, 90, 0}, {0.0833f, 123.456f, 0.000012345f, 1e7f, -179.99f, 7}};
    // Neither folder exists yet, so Save has to create both.
    const auto path = dir / "ghosts/nested/ghost_dock.txt";
    ASSERT_TRUE(g.Save(path, "dock", 123.456f, "PB"));
    const std::string text = ReadBytes(path);
    // Searching backwards from position 0 tests only the start of the text. The total 123.456 is
    // rounded to 123.46.
    EXPECT_EQ(text.rfind("CORVANE_GHOST 1 dock 123.46 PB\n", 0), 0u) << text;
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".tmp"));

    std::vector<GhostSample> back;
    float total = 0;
    std::string label;
    std::istringstream in(text);
    ASSERT_TRUE(GhostRun::Parse(in, "dock", back, total, label));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(label, "PB");
    // Rounding to five significant digits moves a value by at most 5e-5 of its size: 1.234567
    // comes back as 1.2346, off by 0.000033 against an allowed 0.000062.
    auto near5 = [](float a, float b) { return std::fabs(a - b) <= std::fabs(b) * 5e-5f + 1e-30f; };
    for (std::size_t i = 0; i < 2; ++i) {
        const GhostSample &a = back[i], &b = g.recorded[i];
        for (auto [x, y] : {std::pair{a.t, b.t}, {a.x, b.x}, {a.y, b.y}, {a.z, b.z}, {a.yaw, b.yaw}})
            EXPECT_TRUE(near5(x, y)) << x << " vs " << y;
        // States are written as integers, so they must match exactly.
        EXPECT_EQ(a.state, b.state);
    }

    GhostRun one;
    one.recorded = {{0, 0, 0, 0, 0, 0}};
    // One sample is too short for a ghost, so Text returns nothing and Save fails.
    EXPECT_FALSE(one.Save(dir / "one.txt", "dock", 1, "PB"));
    // This run is long enough; only the space in the label makes Save fail.
    EXPECT_FALSE(g.Save(dir / "bad.txt", "dock", 1, "two words"));
}

TEST(GhostRun, LoadPrefersTheUserGhostThenTheParOfAMod) {
    TempDir dir("corvane-ghost-load");
    Vorn::Games::GameSpec spec;
    spec.dir = dir / "Corvane";
    spec.mod = "night";
    const std::string body = "0 0 0 0 90 0\n1 1 0 0 90 0\n";
    // Each file has its own label and total, so the assertions can tell which one was loaded.
    WriteBytes(spec.dir / "Scripts/ghosts/dock_par.txt", "CORVANE_GHOST 1 dock 9 GAMEPAR\n" + body);
    WriteBytes(spec.dir / "Mods/night/Scripts/ghosts/dock_par.txt", "CORVANE_GHOST 1 dock 8 MODPAR\n" + body);
    const auto user = dir / "user";
    WriteBytes(user / "ghost_dock.txt", "CORVANE_GHOST 1 dock 7 PB\n" + body);

    GhostRun g;
    ASSERT_TRUE(g.Load(spec, user, "dock", false));
    EXPECT_EQ(g.label, "PB");
    // With skipUser set, the user's file is passed over although it is valid, and the mod's par
    // wins over the game's.
    ASSERT_TRUE(g.Load(spec, user, "dock", true));
    EXPECT_EQ(g.label, "MODPAR");
    EXPECT_FLOAT_EQ(g.total, 8.0f);
    // The file name still says dock but the header says quay, so Parse refuses it and Load falls
    // back to the mod's par.
    WriteBytes(user / "ghost_dock.txt", "CORVANE_GHOST 1 quay 7 PB\n" + body);  // another course's ghost
    ASSERT_TRUE(g.Load(spec, user, "dock", false));
    EXPECT_EQ(g.label, "MODPAR");
    spec.mod.clear();
    // With no mod and an empty user folder, only the game's own par is left.
    ASSERT_TRUE(g.Load(spec, {}, "dock", false));
    EXPECT_EQ(g.label, "GAMEPAR");

    // No file is named for quay, neither the user's nor a par. The ghost loaded just before must
    // be gone afterwards, not left in place.
    EXPECT_FALSE(g.Load(spec, user, "quay", false));
    EXPECT_TRUE(g.samples.empty() && g.label.empty() && g.total == 0.0f);
    WriteBytes(dir / "Corvane/Scripts/ghost_x.txt", "CORVANE_GHOST 1 ../x 7 PB\n" + body);
    // The header matches the requested key, but IsCourseKey refuses dots and slashes, so Load
    // returns before building a path.
    EXPECT_FALSE(g.Load(spec, dir / "Corvane/Scripts/ghosts", "../x", false));
}

}  // namespace

TEST(GhostRun, PlantedLinksAreNeverWrittenThrough) {
    TempDir dir("corvane-ghost");
    const auto path = dir / "ghosts" / "ghost_dock.txt";
    // The links are planted before Save runs, so the write meets them already in place.
    Vorn::Testing::PlantedLinks links(path);
    GhostRun g;
    // Two samples, the fewest that Text accepts, so Save really gets as far as writing.
    g.recorded = {{0, 1, 2, 3, 90, 0}, {0.5f, 2, 2, 3, 90, 0}};
    ASSERT_TRUE(g.Save(path, "dock", 12.5f, "PB"));
    // Checked after Save has reported success, so refusing to write would not pass this test.
    EXPECT_EQ(links.Damage(), "");
}
