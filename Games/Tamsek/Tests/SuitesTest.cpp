// Each kitchen suite run alone, as the self-test would run it, with fresh counters and whatever
// it takes (the test GameSpec, the shared data set). Prints each suite's time.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Testing/GLTestContext.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Tamsek/Tests/Fixtures.h"
#include "Games/Tamsek/Tests/MockDiscordPipe.h"
#include "Games/Tamsek/Tests/Runner.h"
#include "Games/Tamsek/Tests/Suites.h"

namespace {

using namespace Tamsek::Tests;

// expected: the number of checks the suite records, or -1 when it grows with the data.
void RunAlone(const std::string& name, int expected) {
    Vorn::Package::AssetRoot = VORN_SOURCE_DIR;
    ScopedRunFolder folder;
    int run = 0, failed = 0;
    std::vector<std::string> failures;
    const Check check(run, failed, &failures);
    const auto start = std::chrono::steady_clock::now();
    try {
        if (name == "NetworkConfig") {
            NetworkConfig(check);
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

TEST(Suite, NetworkConfig) { RunAlone("NetworkConfig", 9); }
TEST(Suite, DiscordPresence) {
    // A socket file left by an earlier run of this pid is replaced, and none is left behind.
    const std::filesystem::path socket = MockDiscordPipe::BaseName() + "0";
    std::ofstream(socket) << "stale";
    RunAlone("DiscordPresence", 30);
    EXPECT_FALSE(std::filesystem::exists(socket));
}

TEST_F(SessionSuite, RunStudioTests) { RunAlone("RunStudioTests", 61); }
TEST_F(SessionSuite, Cinematics) { RunAlone("Cinematics", -1); }
TEST_F(SessionSuite, InputAndMusic) { RunAlone("InputAndMusic", 33); }
TEST_F(SessionSuite, PatioAudit) {
    ScopedRunFolder outer;
    RunAlone("PatioAudit", -1);
    EXPECT_FALSE(std::filesystem::exists(TempFolder() / "tamsek_lesson_save.ini"));
}
TEST(Suite, DeviceGlyphs) { RunAlone("DeviceGlyphs", 33); }
TEST(Suite, GoalEvent) { RunAlone("GoalEvent", 45); }
// The sessions of these suites read a campaign file of the run's own that nothing writes.
TEST_F(SessionSuite, DisconnectAndMods) {
    ScopedRunFolder outer;
    RunAlone("DisconnectAndMods", 40);
    EXPECT_FALSE(std::filesystem::exists(TempFolder() / "tamsek_unsaved_session.ini"));
}
TEST_F(SessionSuite, KitchenFixtures) {
    ScopedRunFolder outer;
    RunAlone("KitchenFixtures", -1);
    EXPECT_FALSE(std::filesystem::exists(TempFolder() / "tamsek_unsaved_session.ini"));
}
TEST_F(SessionSuite, StarsAndSave) {
    // The run folder outlives the suite here, so what the suite left in it shows.
    ScopedRunFolder outer;
    RunAlone("StarsAndSave", 25);
    for (const char* name : {"tamsek_test_save.ini", "tamsek_upgrades_test.ini", "tamsek_missing_save.ini"})
        EXPECT_FALSE(std::filesystem::exists(TempFolder() / name)) << name;
}

}  // namespace
