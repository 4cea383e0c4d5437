// The same short delivery tour of `vorn --game corvane` ends the same way whatever the window
// size and however busy the machine: the pilot's trace, the stats, the verdict agree.
#include <gtest/gtest.h>

#include <string>

#include "Engine/Testing/RunText.h"
#include "Engine/Testing/TestSupport.h"

namespace {

using Vorn::Testing::RunOutcome;

RunOutcome DeliveryTour(const std::string& size) {
    const Vorn::Testing::TempDir dir("corvane-same-run-e2e");
    return Vorn::Testing::OutcomeOf(Vorn::Testing::RunVorn(
        {"--game", "corvane", "--hidden", "--window-size", size, "--asset-root", Vorn::Testing::SourceDir().string(),
         "--level", "harbor_run.lua", "--course-tour", "--frames", "240"},
        Vorn::Testing::SameRunOptions(dir)));
}

TEST(CorvaneSameRunE2E, TwoWindowSizesAndABusyMachineEndAlike) {
    const auto runs = Vorn::Testing::SameRunThreeWays(DeliveryTour, "320x180", "480x270");
    const RunOutcome& small = runs[0];
    ASSERT_NE(small.out.find("\nrun 200 stage "), std::string::npos) << small.out << small.err;
    ASSERT_NE(small.out.find("\nDelivery harbor_run "), std::string::npos) << small.out;
    for (const RunOutcome& o : {runs[1], runs[2]}) {
        EXPECT_EQ(o.exitCode, small.exitCode);
        EXPECT_EQ(o.out, small.out);
        EXPECT_EQ(o.err, small.err);
    }
}

}  // namespace
