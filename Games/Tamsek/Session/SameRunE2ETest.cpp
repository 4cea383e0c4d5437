// The same short demo tour of `vorn --game tamsek` ends the same way whatever the window size and
// however busy the machine: the verdict and the whole kitchen report agree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Testing/CpuHog.h"
#include "Engine/Testing/RunText.h"
#include "Engine/Testing/TestSupport.h"

namespace {

struct Outcome {
    int exitCode = -1;
    std::string out, err;
};

Outcome DemoTour(const std::string& size) {
    const Vorn::Testing::TempDir dir("tamsek-same-run-e2e");
    Vorn::Testing::ProcessOptions options;
    options.env["VORN_AUDIO"] = "null";
    options.env["LOCALAPPDATA"] = (dir / "data").string();
    options.timeoutMs = 90000;
    const Vorn::Testing::ProcessResult r = Vorn::Testing::RunVorn(
        {"--game", "tamsek", "--hidden", "--window-size", size, "--asset-root", Vorn::Testing::SourceDir().string(),
         "--save-file", (dir / "c.ini").string(), "--new-game", "--demo-tour", "--level", "shifts/q02.lua", "--frames",
         "150"},
        options);
    // The display line names the window size; a crash report's id differs per run.
    return {r.exitCode, Vorn::Testing::WithoutLines(r.out, {"Display: "}), Vorn::Testing::WithoutLines(r.err, {"[CRASH "})};
}

TEST(TamsekSameRunE2E, TwoWindowSizesAndABusyMachineEndAlike) {
    const Outcome small = DemoTour("320x180");
    ASSERT_NE(small.out.find("Tamsek: tick=300 "), std::string::npos) << small.out << small.err;
    ASSERT_NE(small.out.find("\n  driver0 step="), std::string::npos) << small.out;
    const Outcome wide = DemoTour("400x225");
    Outcome busy;
    {
        const Vorn::Testing::CpuHog hog;
        busy = DemoTour("400x225");
    }
    for (const Outcome* o : std::vector<const Outcome*>{&wide, &busy}) {
        EXPECT_EQ(o->exitCode, small.exitCode);
        EXPECT_EQ(o->out, small.out);
        EXPECT_EQ(o->err, small.err);
    }
}

}  // namespace
