// Each kitchen suite run alone, as the self-test would run it, with fresh counters and whatever
// it takes (the test GameSpec, the shared data set). Prints each suite's time.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
// With a capture folder and a filter the suite writes exactly the filtered pictures at the design
// size, and counts the checks it counts without them.
TEST_F(SessionSuite, UiCaptureWritesOnlyTheFilteredPictures) {
    int plain = 0, captured = 0;
    RunAlone("UiCapture", -1, &plain);
    const Vorn::Testing::TempDir dir("tamsek-ui-capture");
    ::setenv("TAMSEK_UI_CAPTURE_DIR", dir.Path().c_str(), 1);
    ::setenv("TAMSEK_UI_CAPTURE_FILTER", "discord-invalid,en-goal-8", 1);
    RunAlone("UiCapture", -1, &captured);
    ::unsetenv("TAMSEK_UI_CAPTURE_DIR");
    ::unsetenv("TAMSEK_UI_CAPTURE_FILTER");
    EXPECT_EQ(captured, plain);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"discord-invalid-900.ppm", "en-goal-8-900.ppm"}));
    for (const std::string& name : names) {
        const std::string ppm = Vorn::Testing::ReadBytes(dir / name);
        EXPECT_EQ(ppm.size(), 4320016u) << name;
        EXPECT_EQ(ppm.rfind("P6\n1600 900\n255\n", 0), 0u) << name;
    }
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
    RunAlone("DisconnectAndMods", 60);
    EXPECT_FALSE(std::filesystem::exists(TempFolder() / "tamsek_unsaved_session.ini"));
}
TEST_F(SessionSuite, Pointer) {
    ScopedRunFolder outer;
    RunAlone("Pointer", 20);
    EXPECT_FALSE(std::filesystem::exists(TempFolder() / "tamsek_pointer_test.ini"));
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
