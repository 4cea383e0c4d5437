// The same level tour of `vorn --game ossel` ends the same way whatever the window size and
// however busy the machine: the score, the verdict and every frame's airborne and strike counts
// in the profile agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "Engine/Testing/RunText.h"
#include "Engine/Testing/TestSupport.h"

namespace {

using Vorn::Testing::RunOutcome;

RunOutcome LevelTour(const std::string& size) {
    const Vorn::Testing::TempDir dir("ossel-same-run-e2e");
    RunOutcome o = Vorn::Testing::OutcomeOf(Vorn::Testing::RunVorn(
        {"--game", "ossel", "--hidden", "--window-size", size, "--asset-root", Vorn::Testing::SourceDir().string(),
         "--level-tour", "--frames", "600", "--profile", (dir / "p.csv").string()},
        Vorn::Testing::SameRunOptions(dir)));
    o.out = Vorn::Testing::WithoutLines(o.out, {"Frame profile: "});
    // Frame, phase, airborne and strikes of each row; the four times after them follow the machine.
    std::istringstream csv(Vorn::Testing::ReadBytes(dir / "p.csv"));
    for (std::string line; std::getline(csv, line);) {
        size_t cut = 0;
        for (int i = 0; i < 4 && cut != std::string::npos; ++i) cut = line.find(',', cut + (i > 0));
        o.written += line.substr(0, cut) + "\n";
    }
    return o;
}

TEST(OsselSameRunE2E, TwoWindowSizesAndABusyMachineEndAlike) {
    const auto runs = Vorn::Testing::SameRunThreeWays(LevelTour, "160x120", "320x240");
    const RunOutcome& small = runs[0];
    ASSERT_NE(small.out.find("[ossel] score "), std::string::npos) << small.out << small.err;
    ASSERT_EQ(std::count(small.written.begin(), small.written.end(), '\n'), 601) << small.written;
    for (const RunOutcome& o : {runs[1], runs[2]}) {
        EXPECT_EQ(o.exitCode, small.exitCode);
        EXPECT_EQ(o.out, small.out);
        EXPECT_EQ(o.err, small.err);
        EXPECT_EQ(o.written, small.written);
    }
}

}  // namespace
