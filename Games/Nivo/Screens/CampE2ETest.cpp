// The camp world through `vorn`: a played chapter's frame, its world labels in the trace, the
// dpr option's view size and the fast-forward's event counts in the report.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "Engine/Testing/TestSupport.h"

using Vorn::Testing::ProcessOptions;
using Vorn::Testing::RunVorn;
using Vorn::Testing::TempDir;

namespace {

std::string LastLine(const std::string& text) {
    const size_t end = text.find_last_not_of('\n');
    if (end == std::string::npos) return "";
    const size_t begin = text.rfind('\n', end);
    return text.substr(begin == std::string::npos ? 0 : begin + 1, end + 1 - (begin == std::string::npos ? 0 : begin + 1));
}

ProcessOptions Quiet(const TempDir& dir) {
    ProcessOptions options;
    options.env["VORN_AUDIO"] = "null";
    options.env["LOCALAPPDATA"] = (dir / "appdata").string();
    return options;
}

TEST(CampE2E, AChapterFrameWithItsLabels) {
    TempDir dir("nivo-camp-e2e");
    const auto run = RunVorn({"--game", "nivo", "--hidden", "--asset-root", Vorn::Testing::SourceDir().string(), "--frames",
                              "60", "--window-size", "1280x720", "--save-file", (dir / "s.ini").string(), "--game-arg",
                              "nivo.screen=chapter", "--game-arg", "nivo.trace=" + (dir / "t.jsonl").string(),
                              "--screenshot", (dir / "w.ppm").string()},
                             Quiet(dir));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string last = LastLine(Vorn::Testing::ReadBytes(dir / "t.jsonl"));
    const size_t labels = last.find("\"labels\":[");
    ASSERT_NE(labels, std::string::npos) << last;
    EXPECT_NE(last.find("\"pri\":90", labels), std::string::npos) << "the fire gauge: " << last;
    EXPECT_NE(last.find("\"arrow\":"), std::string::npos);
    EXPECT_NE(last.find("\"edge_marks\":"), std::string::npos);
    const std::string image = Vorn::Testing::ReadBytes(dir / "w.ppm");
    int w = 0, h = 0, n = 0;
    ASSERT_EQ(std::sscanf(image.c_str(), "P6\n%d %d\n255\n%n", &w, &h, &n), 2);
    ASSERT_EQ(image.size(), size_t(n) + size_t(w) * h * 3);
    // Most of the view is open snow: the texture's base colour give or take its soft patches.
    int snow = 0, samples = 0;
    for (int y = 0; y < h; y += 9)
        for (int x = 0; x < w; x += 9) {
            const size_t i = size_t(n) + (size_t(y) * w + x) * 3;
            const int r = uint8_t(image[i]), g = uint8_t(image[i + 1]), b = uint8_t(image[i + 2]);
            snow += std::abs(r - 0xE8) <= 14 && std::abs(g - 0xF0) <= 14 && std::abs(b - 0xEE) <= 14;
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
    EXPECT_NE(last.find("\"dpr\":2,"), std::string::npos) << last;
    EXPECT_NE(last.find("\"w\":320,"), std::string::npos) << last;
    const std::string report = Vorn::Testing::ReadBytes(dir / "r.json");
    const size_t events = report.find("\"events\":{");
    ASSERT_NE(events, std::string::npos) << report;
    const size_t chop = report.find("\"chop\":", events);
    ASSERT_NE(chop, std::string::npos) << report;
    EXPECT_GT(std::atoi(report.c_str() + chop + 7), 0);
}

}  // namespace
