// The runner with suites of our own: counting, failure lines, exceptions, the capture modes, the
// shared data set's place in the order and the run's private folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "Games/Tamsek/Tests/Fixtures.h"
#include "Games/Tamsek/Tests/Runner.h"

namespace {

namespace fs = std::filesystem;
using namespace Tamsek::Tests;

// A plan of nothing but the given steps: no real suite, spec, data or capture.
Plan Bare(std::vector<SuiteStep> steps) {
    Plan plan;
    plan.networkConfig = [](Check) {};
    plan.makeSpec = [] { return Vorn::Games::GameSpec(); };
    // Both captures answer false, since a true from either would end the run before the steps.
    plan.storeCapture = [](const Vorn::Games::GameSpec&) { return false; };
    plan.trailerCapture = [](const Vorn::Games::GameSpec&) { return false; };
    plan.loadSharedData = [](Tamsek::DataSet&, const Vorn::Games::GameSpec&) {};
    plan.steps = std::move(steps);
    return plan;
}

SuiteStep Step(const char* name, std::function<void(const SuiteInputs&)> run) { return {name, std::move(run), true, true}; }

// Records ok for each flag.
SuiteStep Checks(const char* name, std::vector<bool> results) {
    // Name and results are captured by value because the step runs long after this function has
    // returned. Checks are numbered from 0 within the step, so {true, false, true} fails as "check
    // 1".
    return Step(name, [name, results](const SuiteInputs& in) {
        int i = 0;
        for (bool ok : results) in.check(ok, std::string(name) + " check " + std::to_string(i++));
    });
}

struct Outcome {
    int result;
    std::string out;
};

Outcome RunCaptured(const Plan& plan) {
    // Standard output is held back until GetCapturedStdout, so the run must finish before the text
    // is taken.
    testing::internal::CaptureStdout();
    const int result = RunPlan(plan);
    return {result, testing::internal::GetCapturedStdout()};
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    // The search resumes one character after each match, so overlapping matches count as well:
    // "aa" is found twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(Runner, CountsChecksAndPrintsOneLinePerFailure) {
    const Outcome all = RunCaptured(Bare({Checks("a", {true, true}), Checks("b", {true})}));
    EXPECT_EQ(all.result, 0);
    EXPECT_EQ(all.out, "Tamsek tests:\nTamsek: 3/3 checks passed.\n");

    // Six checks with one failure in each step. The failure in "a" must not keep "b" from running,
    // and both steps must add to the same counters, giving 4/6.
    const Outcome two = RunCaptured(Bare({Checks("a", {true, false, true}), Checks("b", {true, false, true})}));
    EXPECT_EQ(two.result, 2);
    EXPECT_EQ(Count(two.out, "  FAIL "), 2u) << two.out;
    EXPECT_NE(two.out.find("  FAIL a check 1\n  FAIL b check 1\nTamsek: 4/6 checks passed.\n"), std::string::npos)
        << two.out;
}

TEST(Runner, AnExceptionSkipsTheRestAndCountsOneMore) {
    bool laterRan = false;
    const Outcome outcome = RunCaptured(Bare({Checks("a", {true, false}),
                                      Step("b", [](const SuiteInputs& in) {
                                          // This check passes before the throw and must stay in
                                          // the count, which shows that an exception doesn't
                                          // discard what its suite had already recorded.
                                          in.check(true, "before");
                                          throw std::runtime_error("stove on fire");
                                      }),
                                      Step("c", [&](const SuiteInputs&) { laterRan = true; })}));
    // One failure comes from the second check of "a" and one from the exception.
    EXPECT_EQ(outcome.result, 2);
    EXPECT_FALSE(laterRan);
    // Three checks ran and one failed, plus the exception: 3 - 2 passed.
    EXPECT_NE(outcome.out.find("  FAIL exception: stove on fire\nTamsek: 1/3 checks passed.\n"), std::string::npos)
        << outcome.out;
}

TEST(Runner, ACaptureRunsInPlaceOfTheSuitesAndKeepsEarlierFailures) {
    // The first pass lets the store capture answer true, the second the trailer capture, since
    // either alone must replace the suites.
    for (bool store : {true, false}) {
        bool suiteRan = false;
        Plan plan = Bare({Step("a", [&](const SuiteInputs&) { suiteRan = true; })});
        // The network checks run before the captures, so their one failure must survive into the
        // result while the passing one prints nothing.
        plan.networkConfig = [](Check check) {
            check(false, "relay");
            check(true, "feed");
        };
        (store ? plan.storeCapture : plan.trailerCapture) = [](const Vorn::Games::GameSpec&) { return true; };
        const Outcome outcome = RunCaptured(plan);
        EXPECT_EQ(outcome.result, 1) << store;
        EXPECT_FALSE(suiteRan);
        // The whole output is compared, so an added summary line would fail here.
        EXPECT_EQ(outcome.out, "Tamsek tests:\n  FAIL relay\n") << store;
    }
}

TEST(Runner, TheSharedDataSetIsLoadedAtItsPlaceAndHandedOnlyToLaterSuites) {
    // These pointers are only compared with null afterwards. The data set they point to belongs to
    // the run and is gone once RunPlan returns.
    std::vector<const Tamsek::DataSet*> seen;
    std::vector<std::string> specIds;
    auto record = [&](const SuiteInputs& in) {
        seen.push_back(in.data);
        specIds.push_back(in.spec ? in.spec->id : "none");
    };
    // The middle step has no function, which is what marks it as the load. Both copies of record
    // capture by reference, so they append to the same two vectors in step order.
    Plan plan = Bare({Step("before", record), {"load", {}, true, false}, Step("after", record)});
    plan.makeSpec = [] {
        Vorn::Games::GameSpec spec;
        spec.id = "kitchen";
        return spec;
    };
    int loads = 0;
    plan.loadSharedData = [&](Tamsek::DataSet&, const Vorn::Games::GameSpec& spec) {
        ++loads;
        EXPECT_EQ(spec.id, "kitchen");
    };
    EXPECT_EQ(RunCaptured(plan).result, 0);
    EXPECT_EQ(loads, 1);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], nullptr);
    EXPECT_NE(seen[1], nullptr);
    // The spec is there both before and after the load; only the data has to wait.
    EXPECT_EQ(specIds, (std::vector<std::string>{"kitchen", "kitchen"}));

    // A failed load is an exception of the run like any other.
    plan.loadSharedData = [](Tamsek::DataSet&, const Vorn::Games::GameSpec&) {
        throw std::runtime_error("Tamsek data [shifts/lab.lua]: broken");
    };
    // Cleared because record still appends to the same vector during the second run.
    seen.clear();
    const Outcome failed = RunCaptured(plan);
    EXPECT_EQ(failed.result, 1);
    // Only "before" ran: the load threw, so "after" was skipped.
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_NE(failed.out.find("  FAIL exception: Tamsek data [shifts/lab.lua]: broken\n"), std::string::npos);
}

TEST(Runner, EachRunWritesInAPrivateFolderRemovedAtItsEnd) {
    std::vector<fs::path> folders;
    auto write = [&](const SuiteInputs&) {
        const fs::path folder = TempFolder();
        folders.push_back(folder);
        std::ofstream(folder / "tamsek_selftest.sav") << "x";
        struct stat info{};
        // lstat looks at the path itself, where stat would follow a link and report its target. A
        // failed ASSERT leaves only this lambda, so the size check further down catches a step
        // that stopped early.
        ASSERT_EQ(lstat(folder.c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));  // a real folder, not a link
        // The mask keeps the permission bits, which must give the owner full access and everyone
        // else none.
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        EXPECT_EQ(folder.parent_path(), fs::temp_directory_path());
    };
    RunCaptured(Bare({Step("a", write), Step("b", write)}));
    RunCaptured(Bare({Step("c", write)}));
    // Must hold before the indexing below: two steps of the first run plus one of the second.
    ASSERT_EQ(folders.size(), 3u);
    EXPECT_EQ(folders[0], folders[1]) << "one folder for the whole run";
    EXPECT_NE(folders[0], folders[2]) << "a fresh folder for the next run";
    // Checked only after both runs have returned, because the folder exists for as long as its run
    // does.
    for (const fs::path& folder : folders) EXPECT_FALSE(fs::exists(folder)) << folder;
}

}  // namespace
