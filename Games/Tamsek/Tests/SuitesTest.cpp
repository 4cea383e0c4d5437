// Each kitchen suite run alone, as the self-test would run it, with fresh counters and whatever
// it takes (the test GameSpec, the shared data set). Prints each suite's time.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Games/Tamsek/Tests/MockDiscordPipe.h"
#include "Games/Tamsek/Tests/SuiteHarness.h"

namespace {

using namespace Tamsek::Tests;

TEST(Suite, NetworkConfig) { RunAlone("NetworkConfig", 9); }
TEST(Suite, DiscordPresence) {
    // A socket file left by an earlier run of this pid is replaced, and none is left behind.
    const std::filesystem::path socket = MockDiscordPipe::BaseName() + "0";
    std::ofstream(socket) << "stale";
    RunAlone("DiscordPresence", 30);
    EXPECT_FALSE(std::filesystem::exists(socket));
}

TEST_F(SessionSuite, DeveloperAccess) { RunAlone("DeveloperAccess", -1); }
TEST_F(SessionSuite, CookingAnimation) { RunAlone("CookingAnimation", -1); }
TEST_F(SessionSuite, Tutorial) { RunAlone("Tutorial", -1); }
TEST_F(SessionSuite, EightChefs) { RunAlone("EightChefs", -1); }
TEST_F(SessionSuite, UiCapture) { RunAlone("UiCapture", -1); }
TEST_F(SessionSuite, RunStudioTests) { RunAlone("RunStudioTests", 61); }
TEST_F(SessionSuite, Cinematics) { RunAlone("Cinematics", -1); }
TEST_F(SessionSuite, InputAndMusic) { RunAlone("InputAndMusic", 33); }

}  // namespace
