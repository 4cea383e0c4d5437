#include <gtest/gtest.h>

#include "Engine/Online/Crash.h"
#include "Engine/Testing/TestSupport.h"

namespace fs = std::filesystem;
using namespace Vorn::Testing;

TEST(CrashE2E, StartupExceptionWritesAReport) {
    TempDir home;
    ProcessOptions options;
    options.env["LOCALAPPDATA"] = home.Path().string();
    auto r = RunVorn({"--hidden", "--present", "x"}, options);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Vorn: --present takes dxgi or gl\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("] (exception) --present takes dxgi or gl"), std::string::npos) << r.err;

    std::vector<fs::path> reports;
    for (const auto& e : fs::directory_iterator(home.Path() / "Vorn" / "crashes"))
        if (e.path().extension() == ".json") reports.push_back(e.path());
    ASSERT_EQ(reports.size(), 1u);
    std::string json = ReadBytes(reports[0]);
    EXPECT_EQ(Vorn::Crash::JsonStringField(json, "kind"), "exception");
    EXPECT_EQ(Vorn::Crash::JsonStringField(json, "headline"), "--present takes dxgi or gl");
    EXPECT_EQ(Vorn::Crash::JsonStringField(json, "platform"), "linux");
    EXPECT_EQ(reports[0].filename().string().rfind("crash_", 0), 0u);
}

TEST(CrashE2E, OptionErrorsBeforeInstallFileNoReport) {
    TempDir home;
    ProcessOptions options;
    options.env["LOCALAPPDATA"] = home.Path().string();
    auto r = RunVorn({"--frames", "0"}, options);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_FALSE(fs::exists(home.Path() / "Vorn" / "crashes"));
}
