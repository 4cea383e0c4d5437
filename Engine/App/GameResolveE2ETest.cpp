#include <gtest/gtest.h>

#include <filesystem>

#include "Engine/Testing/TestSupport.h"

using Vorn::Testing::ProcessOptions;
using Vorn::Testing::ReadBytes;
using Vorn::Testing::RunVorn;
using Vorn::Testing::SourceDir;
using Vorn::Testing::TempDir;
using Vorn::Testing::WriteBytes;
namespace fs = std::filesystem;

// Resolution failures of the command line's names are usage errors: exit code 2, no crash report.
TEST(GameResolveE2E, ResolutionFailuresEndTheRun) {
    const std::string games = (fs::path(SourceDir()) / "Games").string();
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"--hidden", "--game", "NoSuchGame"}, "Game directory not found: " + games + "/NoSuchGame"},
        {{"--hidden", "--project", "NoSuchProject"}, "Project directory not found: NoSuchProject"},
        {{"--hidden", "--mod", "absent"}, "Mod Scripts folder not found: Games/Launcher/Mods/absent/Scripts"},
        {{"--hidden", "--mod", "a.b"}, "Mod name may contain letters, numbers, - and _"},
    };
    for (const auto& [args, message] : cases) {
        auto r = RunVorn(args);
        EXPECT_EQ(r.exitCode, 2) << args[2];
        // A missing game folder also names the games there are (the registry's list, tested there).
        if (args[1] == "--game") EXPECT_EQ(r.err.rfind("Vorn: " + message + " (--game takes ", 0), 0u) << r.err;
        else EXPECT_EQ(r.err, "Vorn: " + message + "\n") << args[2];
    }
}

// Hidden runs leave the user's settings file alone (the self-test and audio-test cases, which
// ignore even --settings-file, are covered through the parsed options in SettingsTest).
TEST(GameResolveE2E, HiddenRunsLeaveTheUsersSettings) {
    TempDir local;
    ProcessOptions options;
    options.env["LOCALAPPDATA"] = local.Path().string();
    const fs::path users = local / "LAUNCHER" / "settings.ini";

    auto bare = RunVorn({"--hidden", "--frames", "1"}, options);
    EXPECT_EQ(bare.exitCode, 0) << bare.err;
    EXPECT_FALSE(fs::exists(local / "LAUNCHER")) << "a hidden run created the settings folder";
    EXPECT_EQ(bare.out.find("Settings: "), std::string::npos);

    WriteBytes(users, "volume=0.9\nodd line\n");
    auto again = RunVorn({"--hidden", "--frames", "1"}, options);
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(ReadBytes(users), "volume=0.9\nodd line\n");
}

// --settings-file lets a hidden run keep settings: a missing file is created with the game's defaults.
TEST(GameResolveE2E, HiddenRunPersistsWithItsOwnSettingsFile) {
    TempDir local;
    ProcessOptions options;
    options.env["LOCALAPPDATA"] = local.Path().string();
    const fs::path own = local / "own.ini";
    auto r = RunVorn({"--hidden", "--settings-file", own.string(), "--frames", "1"}, options);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Settings: " + own.string() + " | volume 25%\n"), std::string::npos) << r.out;
    const std::string text = ReadBytes(own);
    EXPECT_EQ(text.rfind("# user settings\nvolume=0.25\n", 0), 0u) << text;
    EXPECT_NE(text.find("\nretro=0\n"), std::string::npos);  // the Launcher's own default
    EXPECT_FALSE(fs::exists(local / "LAUNCHER"));
}
