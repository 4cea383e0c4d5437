#pragma once
// Runs one kitchen suite alone, as the self-test would run it, with fresh counters and whatever it
// takes (the test GameSpec, the shared data set), and prints its time. For the suite harnesses.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Testing/GLTestContext.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Tamsek/Tests/Fixtures.h"
#include "Games/Tamsek/Tests/Runner.h"
#include "Games/Tamsek/Tests/Suites.h"

namespace Tamsek::Tests {

// expected: the number of checks the suite records, or -1 when it grows with the data; the count
// goes to checks when given.
inline void RunAlone(const std::string& name, int expected, int* checks = nullptr) {
    Vorn::Package::AssetRoot = VORN_SOURCE_DIR;
    ScopedRunFolder folder;
    int run = 0, failed = 0;
    std::vector<std::string> failures;
    const Check check(run, failed, &failures);
    const auto start = std::chrono::steady_clock::now();
    try {
        if (name == "NetworkConfig") {
            NetworkConfig(check);
        } else if (name == "Pointer") {
            Pointer(MakeSpec(), check);
        } else {
            const Plan plan = DefaultPlan();
            const SuiteStep* step = nullptr;
            for (const SuiteStep& s : plan.steps)
                if (s.name == name) step = &s;
            ASSERT_NE(step, nullptr) << name << " is not in the runner's table";
            std::unique_ptr<Vorn::Games::GameSpec> spec;
            std::unique_ptr<Tamsek::DataSet> data;
            if (step->takesSpec || step->takesData) spec = std::make_unique<Vorn::Games::GameSpec>(MakeSpec());
            if (step->takesData) {
                data = std::make_unique<Tamsek::DataSet>();
                LoadSharedData(*data, *spec);
            }
            step->run(SuiteInputs{check, spec.get(), data.get()});
        }
    } catch (const std::exception& e) {
        ADD_FAILURE() << "exception: " << e.what();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s: %d checks in %.2f s\n", name.c_str(), run, seconds);
    if (checks) *checks = run;
    std::string lines;
    for (const std::string& text : failures) lines += "  FAIL " + text + "\n";
    EXPECT_EQ(failed, 0) << lines;
    if (expected >= 0) EXPECT_EQ(run, expected);
    else EXPECT_GT(run, 0);
}

// The suites that build kitchen sessions need an OpenGL context, as the self-test has.
class SessionSuite : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
        context = std::make_unique<Vorn::Testing::GLTestContext>(320, 180);
    }
    std::unique_ptr<Vorn::Testing::GLTestContext> context;
};

}  // namespace Tamsek::Tests
