/*
 * Runs the program as a separate process with a temporary folder as its user data, then judges it
 * by exit code, error output and the files left behind. One run fails while drawing and must leave
 * a report; the other is refused for its options and must not.
 */
#include <gtest/gtest.h>

#include "Engine/Online/Crash.h"
#include "Engine/Testing/TestSupport.h"

namespace fs = std::filesystem;
using namespace Vorn::Testing;

// A fault of the program (here an OpenGL error a development run injects) files a report; a
// refusal (a bad option, no display) does not.
TEST(CrashE2E, AnExceptionOfTheProgramWritesAReport) {
    TempDir home;
    ProcessOptions options;
    // A folder of its own keeps reports from other runs out of the count below.
    options.env["LOCALAPPDATA"] = home.Path().string();
    auto r = RunVorn({"--hidden", "--dev", "--game", "ossel", "--frames", "2", "--window-size", "320x180", "--game-arg",
                      "test.gl-error-frame=0"},
                     options);
    EXPECT_EQ(r.exitCode, 1);
    const std::string headline = "OpenGL error during frame: ";
    EXPECT_NE(r.err.find("Vorn: " + headline), std::string::npos) << r.err;
    // Matches the line Report prints, starting after the id, which differs between runs.
    EXPECT_NE(r.err.find("] (exception) " + headline), std::string::npos) << r.err;

    std::vector<fs::path> reports;
    for (const auto& e : fs::directory_iterator(home.Path() / "Vorn" / "crashes"))
        if (e.path().extension() == ".json") reports.push_back(e.path());
    ASSERT_EQ(reports.size(), 1u);
    std::string json = ReadBytes(reports[0]);
    EXPECT_EQ(Vorn::Crash::JsonStringField(json, "kind"), "exception");
    // rfind from position 0 tests for a prefix.
    EXPECT_EQ(Vorn::Crash::JsonStringField(json, "headline").rfind(headline, 0), 0u) << json;
    EXPECT_EQ(Vorn::Crash::JsonStringField(json, "platform"), "linux");
    EXPECT_EQ(reports[0].filename().string().rfind("crash_", 0), 0u);
}

TEST(CrashE2E, OptionErrorsBeforeInstallFileNoReport) {
    TempDir home;
    ProcessOptions options;
    options.env["LOCALAPPDATA"] = home.Path().string();
    auto r = RunVorn({"--frames", "0"}, options);
    EXPECT_EQ(r.exitCode, 2);
    // Install creates this folder, so its absence shows the run ended before that call.
    EXPECT_FALSE(fs::exists(home.Path() / "Vorn" / "crashes"));
}
