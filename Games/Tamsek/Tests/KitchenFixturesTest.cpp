// The kitchen fixtures' journal run without acknowledgements, and the layout audit failing (not
// crashing) on a lab kitchen whose kettle is walled off from the first spawn.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Testing/GLTestContext.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Tamsek/Tests/EditedKitchenRoot.h"
#include "Games/Tamsek/Tests/Fixtures.h"
#include "Games/Tamsek/Tests/KitchenJournal.h"
#include "Games/Tamsek/Tests/Runner.h"
#include "Games/Tamsek/Tests/Suites.h"

namespace {

using namespace Tamsek;
using namespace Tamsek::Tests;
namespace fs = std::filesystem;

const DataSet& Lab() {
    static const DataSet* data = [] {
        Vorn::Package::AssetRoot = VORN_SOURCE_DIR;
        auto* d = new DataSet();
        DataSet::Load(*d, MakeSpec(), "shifts/lab.lua");
        return d;
    }();
    return *data;
}

TEST(KitchenJournal, WithoutAcknowledgementsTheSenderNeverDrains) {
    auto sim = MakeSim(Lab(), 1);
    JournalRun run;
    RunJournal(*sim, Lab(), run, false);
    // Retries still carry every edge across the lossy link, so the board does its three jobs...
    EXPECT_TRUE(run.allPushed);
    EXPECT_EQ(run.taps, 3);
    EXPECT_EQ(run.releases, 3);
    EXPECT_TRUE(run.finishedAt170 && run.boxedAt410 && !run.boxedAtEnd);
    // ...but the six edges (three taps, three releases) stay queued for ever.
    EXPECT_EQ(run.sender.Pending().size(), 6u);
    EXPECT_EQ(run.receiver.LastAccepted(), 6u);
}

TEST(KitchenJournal, WithAcknowledgementsEverythingDrains) {
    auto sim = MakeSim(Lab(), 1);
    JournalRun run;
    RunJournal(*sim, Lab(), run, true);
    EXPECT_TRUE(run.sender.Pending().empty());
    EXPECT_EQ(run.receiver.Queued(), 0u);
}

class WalledKettle : public EditedKitchenRoot {
protected:
    // The lab's kettle stands at (7.5, 9.5) facing south: a U of walls closes off the floor in
    // front of it, which itself stays clear.
    void SetUp() override {
        Edit("tamsek-kettle", "id = \"house\", width = 10, height = 10, exterior = true,",
             " walls = { { 6.95, 7.95, 8.05, 8.0 }, { 6.95, 8.0, 7.0, 9.0 }, { 8.0, 8.0, 8.05, 9.0 } },");
    }
};

TEST_F(WalledKettle, FailsItsReachabilityCheckAndTheRun) {
    const std::string kettle = Lab().stations[static_cast<size_t>(IndexOf(Lab().stationIndex, "kettle"))].name;
    std::string out;
    const int failed =
        RunEdited({{"load the shared data set", {}, true, false},
                   {"KitchenFixtures", [](const SuiteInputs& in) { KitchenFixtures(*in.spec, *in.data, in.check); },
                    true, true}},
                  out);
    EXPECT_GT(failed, 0);
    EXPECT_NE(out.find("  FAIL house / " + kettle + " reachable from spawn\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("  FAIL house / " + kettle + " has a clear working side"), std::string::npos) << out;
    EXPECT_EQ(out.find("  FAIL exception"), std::string::npos) << out;
}

}  // namespace
