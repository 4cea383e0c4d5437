#include <gtest/gtest.h>

#include "Engine/App/CommandLine.h"
#include "Engine/Testing/TestSupport.h"

using Vorn::Testing::RunVorn;

// Every option error reaches the top-level handler: "Vorn: " + the message, exit code 2 (1 for an
// asset root that is not one, a folder of the machine's).
TEST(CommandLineE2E, OptionErrorsEndWithTheirMessage) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"--frames", "0"}, "--frames must be positive"},
        {{"--frames", "x"}, "--frames takes a number"},
        {{"--bridge-port", "99999999999"}, "--bridge-port takes a number"},
        {{"--game-arg", "=v"}, "--game-arg takes KEY=VALUE"},
        {{"--window-size", "159x200"}, "--window-size takes WIDTHxHEIGHT, e.g. 852x393"},
        {{"--language", "fr"}, "Language must be en or ar-EG"},
        {{"--hidden", "--settings-file"}, "Missing value for --settings-file"},
        {{"--pack", "only-one"}, "Missing value for --pack"},
        {{"--nope"}, "Unknown argument: --nope"},
        {{"--bridge-port", "70000"}, "--bridge-port takes a port from 1 to 65535"},
        {{"--asset-root", "/nonexistent-vorn-root"}, "Asset root must contain Shaders and Games: /nonexistent-vorn-root"},
    };
    for (const auto& [args, message] : cases) {
        auto r = RunVorn(args);
        EXPECT_EQ(r.exitCode, args[0] == "--asset-root" ? 1 : 2) << args[0];
        EXPECT_EQ(r.err, "Vorn: " + message + "\n") << args[0];
    }
}

// Values checked once the window is up; the crash reporter may have written its own lines first.
TEST(CommandLineE2E, LateValueChecksEndWithTheirMessage) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"--hidden", "--pads", "GLFW"}, "--pads takes wgi or glfw"},
        {{"--hidden", "--present", "vulkan"}, "--present takes dxgi or gl"},
    };
    for (const auto& [args, message] : cases) {
        auto r = RunVorn(args);
        EXPECT_EQ(r.exitCode, 2) << args[1];
        const std::string last = "Vorn: " + message + "\n";
        EXPECT_TRUE(r.err.size() >= last.size() && r.err.compare(r.err.size() - last.size(), last.size(), last) == 0)
            << r.err;
    }
}

// --help and -h print the option table, open no window and succeed.
TEST(CommandLineE2E, HelpPrintsTheOptionTable) {
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--help"}, {"-h"}, {"--game", "nosuchgame", "--help"}}) {
        auto r = RunVorn(args);
        EXPECT_EQ(r.exitCode, 0) << args[0] << r.err;
        // The table, then the games the executable carries (the registry's, tested there).
        EXPECT_EQ(r.out.rfind(Vorn::App::HelpText(), 0), 0u) << args[0] << r.out;
        EXPECT_EQ(r.err, "") << args[0];
    }
    const std::string help = Vorn::App::HelpText();
    EXPECT_NE(help.find("\n  --studio "), std::string::npos);
    EXPECT_NE(help.find("\n  --window-size WxH "), std::string::npos);
}
