// The same fixed-step `vorn --game veyl --benchmark` run ends on the same picture every time,
// however busy the machine: every frame steps by 1/60 s, so nothing may follow the wall time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Testing/CpuHog.h"
#include "Engine/Testing/TestSupport.h"

namespace {

// The last frame's screenshot of a 120-frame benchmark run in the first scene.
std::string LastPicture() {
    const Vorn::Testing::TempDir dir("veyl-same-run-e2e");
    Vorn::Testing::ProcessOptions options;
    options.env["LOCALAPPDATA"] = dir.Path().string();
    options.env["VORN_AUDIO"] = "null";
    options.timeoutMs = 120000;
    const Vorn::Testing::ProcessResult r = Vorn::Testing::RunVorn(
        {"--hidden", "--window-size", "640x360", "--no-crash-upload", "--silent", "--asset-root",
         Vorn::Testing::SourceDir().string(), "--settings-file", (dir / "s.ini").string(), "--save-file",
         (dir / "s.save").string(), "--screenshot", (dir / "x.ppm").string(), "--game", "veyl", "--game-arg",
         "skip_boot=1", "--benchmark", "--frames", "120"},
        options);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    return Vorn::Testing::ReadBytes(dir / "x.ppm");
}

TEST(VeylSameRunE2E, BenchmarkRunEndsOnTheSamePictureIdleAndBusy) {
    const std::string first = LastPicture();
    ASSERT_GT(first.size(), 640u * 360u * 3u);
    // The camera's easing once followed the frame's wall time: a few idle runs flipped between
    // two pictures, and a busy machine's longer frames shift it further.
    std::vector<std::string> others;
    for (int i = 0; i < 3; ++i) others.push_back(LastPicture());
    {
        const Vorn::Testing::CpuHog hog;
        others.push_back(LastPicture());
    }
    for (size_t i = 0; i < others.size(); ++i) EXPECT_TRUE(others[i] == first) << "run " << i + 2 << " drew another picture";
}

}  // namespace
