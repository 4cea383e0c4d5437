// The cooking lessons failing (not crashing) when the hands-on rules give the salad board five
// cues: the practice the lesson plays has three.
#include <gtest/gtest.h>

#include <string>

#include "Engine/Assets/AssetRoot.h"
#include "Games/Tamsek/Tests/EditedKitchenRoot.h"
#include "Games/Tamsek/Tests/Fixtures.h"
#include "Games/Tamsek/Tests/Runner.h"
#include "Games/Tamsek/Tests/Suites.h"

namespace {

using namespace Tamsek;
using namespace Tamsek::Tests;

class FiveCueSaladBoard : public EditedKitchenRoot {
protected:
    void SetUp() override {
        EditScript("tamsek-five-cues", "rules/hands_on.lua", "if a.id == \"salad_board\" then\n",
                   "    do\n      local b = batch(1, CUT_PATTERN, math.max(a.duration, 8))\n      b.steps = 5\n"
                   "      return b\n    end\n");
    }
};

TEST_F(FiveCueSaladBoard, FailsTheSecondChefsPracticeAndTheRun) {
    std::string out;
    const int failed = RunEdited(
        {{"CookingAnimation", [](const SuiteInputs& in) { CookingAnimation(*in.spec, in.check); }, true, false}}, out);
    EXPECT_GT(failed, 0);
    EXPECT_NE(out.find("  FAIL a second chef can complete all three perfect practice hits for the crew\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("  FAIL exception"), std::string::npos) << out;
}

}  // namespace
