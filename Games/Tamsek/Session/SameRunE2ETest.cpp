// The same short demo tour of `vorn --game tamsek` ends the same way whatever the window size and
// however busy the machine: the verdict and the whole kitchen report agree.
#include <gtest/gtest.h>

#include <string>

#include "Engine/Testing/RunText.h"
#include "Engine/Testing/TestSupport.h"

namespace {

using Vorn::Testing::RunOutcome;

RunOutcome DemoTour(const std::string& size) {
    const Vorn::Testing::TempDir dir("tamsek-same-run-e2e");
    return Vorn::Testing::OutcomeOf(Vorn::Testing::RunVorn(
        {"--game", "tamsek", "--hidden", "--window-size", size, "--asset-root", Vorn::Testing::SourceDir().string(),
         "--save-file", (dir / "c.ini").string(), "--new-game", "--demo-tour", "--level", "shifts/q02.lua", "--frames",
         "150"},
        Vorn::Testing::SameRunOptions(dir)));
}

TEST(TamsekSameRunE2E, TwoWindowSizesAndABusyMachineEndAlike) {
    const auto runs = Vorn::Testing::SameRunThreeWays(DemoTour, "320x180", "400x225");
    const RunOutcome& small = runs[0];
    ASSERT_NE(small.out.find("Tamsek: tick=300 "), std::string::npos) << small.out << small.err;
    ASSERT_NE(small.out.find("\n  driver0 step="), std::string::npos) << small.out;
    for (const RunOutcome& o : {runs[1], runs[2]}) {
        EXPECT_EQ(o.exitCode, small.exitCode);
        EXPECT_EQ(o.out, small.out);
        EXPECT_EQ(o.err, small.err);
    }
}

}  // namespace
