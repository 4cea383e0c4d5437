// `vorn --game nivo` opens on the title over the living camp; `nivo.screen=chapter` starts a run
// whose HUD keeps clear of the safe area.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "Engine/Testing/TestSupport.h"

using Vorn::Testing::ProcessOptions;
using Vorn::Testing::ProcessResult;
using Vorn::Testing::RunVorn;
using Vorn::Testing::TempDir;

namespace {

struct Shown {
    ProcessResult run;
    std::string trace, image;
    int w = 0, h = 0;
    size_t start = 0;
    uint32_t At(int x, int y) const {
        const size_t i = start + (static_cast<size_t>(y) * w + x) * 3;
        return uint32_t(uint8_t(image[i])) << 16 | uint32_t(uint8_t(image[i + 1])) << 8 | uint8_t(image[i + 2]);
    }
    std::string Last() const {
        const size_t end = trace.find_last_not_of('\n');
        const size_t begin = trace.rfind('\n', end);
        return trace.substr(begin == std::string::npos ? 0 : begin + 1, end + 1);
    }
};

Shown Launch(const std::vector<std::string>& extra, const std::string& insets) {
    TempDir dir("nivo-run-screens-e2e");
    Vorn::Testing::WriteBytes(dir / "st.ini", "reduced_effects=1\nui_scale=1\n");
    ProcessOptions options;
    options.env["VORN_AUDIO"] = "null";
    options.env["LOCALAPPDATA"] = (dir / "appdata").string();
    if (!insets.empty()) options.env["VORN_SAFE_AREA_INSETS"] = insets;
    std::vector<std::string> args{"--game", "nivo", "--hidden", "--asset-root", Vorn::Testing::SourceDir().string(),
                                  "--frames", "20", "--window-size", "960x540", "--settings-file",
                                  (dir / "st.ini").string(), "--save-file", (dir / "s.ini").string(), "--game-arg",
                                  "nivo.trace=" + (dir / "t.jsonl").string(), "--screenshot", (dir / "p.ppm").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    Shown s;
    s.run = RunVorn(args, options);
    s.trace = Vorn::Testing::ReadBytes(dir / "t.jsonl");
    s.image = Vorn::Testing::ReadBytes(dir / "p.ppm");
    int n = 0;
    if (std::sscanf(s.image.c_str(), "P6\n%d %d\n255\n%n", &s.w, &s.h, &n) == 2) s.start = static_cast<size_t>(n);
    return s;
}

bool Near(uint32_t a, uint32_t b, int tol) {
    for (int s = 0; s < 24; s += 8)
        if (std::abs(int((a >> s) & 255) - int((b >> s) & 255)) > tol) return false;
    return true;
}

TEST(RunScreensE2E, TitleOverTheCampThenTheHudInASafeArea) {
    const Shown title = Launch({}, "");
    ASSERT_EQ(title.run.exitCode, 0) << title.run.out << title.run.err;
    std::string last = title.Last();
    EXPECT_NE(last.find("\"screen\":\"title\""), std::string::npos) << last;
    EXPECT_NE(last.find("\"buttons\":[{\"id\":\"play\",\"label\":\"Play\"}"), std::string::npos) << last;
    ASSERT_EQ(title.w, 960);
    ASSERT_EQ(title.h, 540);
    // 960 x 540 is wide and short of 560: the panel (10 in, 58 + 20 high) ends 10 above the
    // bottom; its padding shows the paper, and above it the camp.
    EXPECT_TRUE(Near(title.At(480, 540 - 10 - 4), 0xFFFCF0, 3)) << std::hex << title.At(480, 540 - 14);
    const uint32_t camp = title.At(480, 300);
    EXPECT_FALSE(Near(camp, 0xFFFCF0, 4));
    EXPECT_GT(int(camp >> 16) + int((camp >> 8) & 255) + int(camp & 255), 60);

    const Shown run = Launch({"--game-arg", "nivo.screen=chapter"}, "0,40,0,30");
    ASSERT_EQ(run.run.exitCode, 0) << run.run.out << run.run.err;
    last = run.Last();
    EXPECT_NE(last.find("\"buttons\":[{\"id\":\"pause\""), std::string::npos) << last;
    for (const char* slot : {"status", "people", "objective", "inset-top", "inset-bottom"})
        EXPECT_NE(last.find(std::string("{\"name\":\"") + slot + "\""), std::string::npos) << slot << ": " << last;
    EXPECT_NE(last.find("{\"name\":\"status\",\"x\":12,\"y\":52,"), std::string::npos) << last;
}

}  // namespace
