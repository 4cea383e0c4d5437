// The camp world through `vorn`: a played chapter's frame, its world labels in the trace, the
// dpr option's view size and the fast-forward's event counts in the report.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Games/Nivo/UI/NivoE2E.h"

using NivoE2E::LastLine;
using NivoE2E::Quiet;
using Vorn::Testing::RunVorn;
using Vorn::Testing::TempDir;

namespace {

// The checks run from exit code to trace to pixels, so a failed launch stops the test with its
// error output instead of showing up as a missing label.
TEST(CampE2E, AChapterFrameWithItsLabels) {
    TempDir dir("nivo-camp-e2e");
    const auto run = RunVorn({"--game", "nivo", "--hidden", "--asset-root", Vorn::Testing::SourceDir().string(), "--frames",
                              "60", "--window-size", "1280x720", "--save-file", (dir / "s.ini").string(), "--game-arg",
                              "nivo.screen=chapter", "--game-arg", "nivo.trace=" + (dir / "t.jsonl").string(),
                              "--screenshot", (dir / "w.ppm").string()},
                             Quiet(dir));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string last = LastLine(Vorn::Testing::ReadBytes(dir / "t.jsonl"));
    // The offset is kept so that the priority search below starts at the labels array and cannot
    // match a field earlier in the line.
    const size_t labels = last.find("\"labels\":[");
    ASSERT_NE(labels, std::string::npos) << last;
    EXPECT_NE(last.find("\"pri\":90", labels), std::string::npos) << "the fire gauge: " << last;
    EXPECT_NE(last.find("\"arrow\":"), std::string::npos);
    EXPECT_NE(last.find("\"edge_marks\":"), std::string::npos);
    const Vorn::Testing::Screenshot shot = Vorn::Testing::ReadScreenshot(dir / "w.ppm");
    // An empty shot would sample nothing, and the snow check would then fail as 0 > 0 without a
    // useful reason.
    ASSERT_GT(shot.width, 0);
    // Most of the view is open snow: the texture's base colour give or take its soft patches.
    int snow = 0, samples = 0;
    // Every ninth pixel both ways is enough for a share: a 1280x720 shot gives 143 x 80 = 11440
    // samples, so more than 2860 must be snow.
    for (int y = 0; y < shot.height; y += 9)
        for (int x = 0; x < shot.width; x += 9) {
            snow += Vorn::Testing::NearRgb(shot.At(x, y), 0xE8F0EE, 14);
            ++samples;
        }
    EXPECT_GT(snow, samples / 4) << snow << " of " << samples;
}

TEST(CampE2E, DprAndTheFastForwardsEvents) {
    TempDir dir("nivo-camp-dpr");
    const auto run = RunVorn({"--game", "nivo", "--hidden", "--asset-root", Vorn::Testing::SourceDir().string(), "--frames",
                              "4", "--window-size", "640x360", "--save-file", (dir / "s.ini").string(), "--game-arg",
                              "nivo.start=play", "--game-arg", "nivo.dpr=2", "--game-arg", "nivo.skip=60", "--game-arg",
                              "nivo.trace=" + (dir / "t.jsonl").string(), "--game-arg",
                              "nivo.report=" + (dir / "r.json").string()},
                             Quiet(dir));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string last = LastLine(Vorn::Testing::ReadBytes(dir / "t.jsonl"));
    // The comma in the searched text ends the number, so 2 does not match 20 or 2.5.
    EXPECT_NE(last.find("\"dpr\":2,"), std::string::npos) << last;
    // The view is measured after the dpr: a 640 pixel window at dpr 2 is 320 wide.
    EXPECT_NE(last.find("\"w\":320,"), std::string::npos) << last;
    const std::string report = Vorn::Testing::ReadBytes(dir / "r.json");
    const size_t events = report.find("\"events\":{");
    ASSERT_NE(events, std::string::npos) << report;
    const size_t chop = report.find("\"chop\":", events);
    ASSERT_NE(chop, std::string::npos) << report;
    // Seven is the length of the quoted key with its colon, so the pointer lands on the value;
    // atoi stops at the first character after the digits.
    EXPECT_GT(std::atoi(report.c_str() + chop + 7), 0);
}

}  // namespace
