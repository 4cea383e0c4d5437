// The same short delivery tour of `vorn --game corvane` ends the same way whatever the window
// size and however busy the machine: the pilot's trace, the stats, the verdict agree.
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

Outcome DeliveryTour(const std::string& size) {
    const Vorn::Testing::TempDir dir("corvane-same-run-e2e");
    Vorn::Testing::ProcessOptions options;
    options.env["VORN_AUDIO"] = "null";
    options.env["LOCALAPPDATA"] = dir.Path().string();  // records of their own
    options.timeoutMs = 90000;
    const Vorn::Testing::ProcessResult r = Vorn::Testing::RunVorn(
        {"--game", "corvane", "--hidden", "--window-size", size, "--asset-root", Vorn::Testing::SourceDir().string(),
         "--level", "harbor_run.lua", "--course-tour", "--frames", "240"},
        options);
    // The display line names the window size; a crash report's id differs per run.
    return {r.exitCode, Vorn::Testing::WithoutLines(r.out, {"Display: "}), Vorn::Testing::WithoutLines(r.err, {"[CRASH "})};
}

TEST(CorvaneSameRunE2E, TwoWindowSizesAndABusyMachineEndAlike) {
    const Outcome small = DeliveryTour("320x180");
    ASSERT_NE(small.out.find("\nrun 200 stage "), std::string::npos) << small.out << small.err;
    ASSERT_NE(small.out.find("\nDelivery harbor_run "), std::string::npos) << small.out;
    const Outcome wide = DeliveryTour("480x270");
    Outcome busy;
    {
        const Vorn::Testing::CpuHog hog;
        busy = DeliveryTour("480x270");
    }
    for (const Outcome* o : std::vector<const Outcome*>{&wide, &busy}) {
        EXPECT_EQ(o->exitCode, small.exitCode);
        EXPECT_EQ(o->out, small.out);
        EXPECT_EQ(o->err, small.err);
    }
}

}  // namespace
