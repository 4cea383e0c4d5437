/*
 * Calls the parser and its helper functions directly, without starting the program. Most tests are
 * tables: a list of arguments goes through ParseOptions, and either the error text, by way of
 * ErrorOf, or the resulting fields are compared. The remaining tests cover the fallback to
 * environment variables, the limit on exit codes, and the agreement between the help text and the
 * list of option names.
 */
#include "Engine/App/CommandLine.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <functional>

using Vorn::App::Options;
using Vorn::App::ParseOptions;
using Vorn::App::HelpText;
using Vorn::App::OptionNames;

namespace {

using Args = std::vector<std::string>;

// Turns the outcome into a string so that a table can compare it directly. Arguments that are
// wrongly accepted give "(accepted)", which matches no expected message and shows up plainly in
// the failure output.
std::string ErrorOf(const Args& args) {
    try {
        ParseOptions(args);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(accepted)";
}

}  // namespace

TEST(CommandLine, RefusesBadValuesWithTheirMessages) {
    // Both sides of the port range are tried, 0 and 65536, and the window size fails one below
    // each minimum: a width of 159 and a height of 119. "AR" is refused because the language is
    // compared with its case, and "-hidden" because one dash does not stand for two.
    const std::vector<std::pair<Args, std::string>> cases{
        {{"--frames", "0"}, "--frames must be positive"},
        {{"--frames", "-3"}, "--frames must be positive"},
        {{"--frames", "x"}, "--frames takes a number"},
        {{"--frames", "99999999999"}, "--frames takes a number"},
        {{"--bridge-port", "0"}, "--bridge-port takes a port from 1 to 65535"},
        {{"--bridge-port", "65536"}, "--bridge-port takes a port from 1 to 65535"},
        {{"--bridge-port", "port"}, "--bridge-port takes a number"},
        {{"--game-arg", "=v"}, "--game-arg takes KEY=VALUE"},
        {{"--game-arg", "novalue"}, "--game-arg takes KEY=VALUE"},
        {{"--window-size", "159x200"}, "--window-size takes WIDTHxHEIGHT, e.g. 852x393"},
        {{"--window-size", "852x119"}, "--window-size takes WIDTHxHEIGHT, e.g. 852x393"},
        {{"--window-size", "852"}, "--window-size takes WIDTHxHEIGHT, e.g. 852x393"},
        {{"--window-size", "852x"}, "--window-size takes WIDTHxHEIGHT, e.g. 852x393"},
        {{"--window-size", "x393"}, "--window-size takes WIDTHxHEIGHT, e.g. 852x393"},
        {{"--window-size", "99999999999x393"}, "--window-size takes WIDTHxHEIGHT, e.g. 852x393"},
        {{"--window-size", "160x120junk"}, "--window-size takes WIDTHxHEIGHT, e.g. 852x393"},
        {{"--frames", "5x"}, "--frames takes a number"},
        {{"--bridge-port", "80x"}, "--bridge-port takes a number"},
        {{"--language", "fr"}, "Language must be en or ar-EG"},
        {{"--language", "AR"}, "Language must be en or ar-EG"},
        {{"--game"}, "Missing value for --game"},
        {{"--hidden", "--frames"}, "Missing value for --frames"},
        {{"--pack", "folder"}, "Missing value for --pack"},
        {{"--pack"}, "Missing value for --pack"},
        {{"--bogus"}, "Unknown argument: --bogus"},
        {{"-hidden"}, "Unknown argument: -hidden"},
        {{"game.cfg"}, "Unknown argument: game.cfg"},
    };
    for (const auto& [args, message] : cases) EXPECT_EQ(ErrorOf(args), message) << args[0];
}

TEST(CommandLine, SetsValuesInOrder) {
    // Each case brings its own check, because the cases look at different fields.
    struct Case {
        Args args;
        std::function<void(const Options&)> check;
    };
    // A tour brings its own frame limit, but a number given with --frames wins on either side of
    // it: "--frames 50 --touch-tour" stays at 50 and does not become 6000. For --game-arg the text
    // is split at the first "=": "a=b=c" sets key a, which the later "a=2" replaces. A split at
    // the last one would leave a key "a=b" in the map. A value is taken as it stands even if it
    // looks like an option, so "--level --hidden" names a level and hides nothing.
    const std::vector<Case> cases{
        {{}, [](const Options& o) {
             // With no arguments the defaults must come through untouched; -1 means that no window
             // mode was asked for, as 0 already stands for windowed.
             EXPECT_EQ(o.frames, 0);
             EXPECT_EQ(o.bridgePort, 7842);
             EXPECT_TRUE(o.retroAllowed);
             EXPECT_EQ(o.windowModeOverride, -1);
             EXPECT_EQ(o.TourKind(), 0);
         }},
        {{"--touch-tour"}, [](const Options& o) { EXPECT_EQ(o.frames, 6000); }},
        {{"--frames", "50", "--touch-tour"}, [](const Options& o) { EXPECT_EQ(o.frames, 50); }},
        {{"--touch-tour", "--level-tour"}, [](const Options& o) { EXPECT_EQ(o.frames, 3600); }},
        {{"--level-tour", "--frames", "7"}, [](const Options& o) { EXPECT_EQ(o.frames, 7); }},
        {{"--course-tour", "--demo-tour"}, [](const Options& o) { EXPECT_EQ(o.TourKind(), 1); EXPECT_EQ(o.frames, 12000); }},
        {{"--movement-tour"}, [](const Options& o) { EXPECT_EQ(o.TourKind(), 3); EXPECT_EQ(o.frames, 1200); }},
        {{"--benchmark"}, [](const Options& o) { EXPECT_TRUE(o.hidden); EXPECT_EQ(o.frames, 2400); }},
        {{"--self-test"}, [](const Options& o) { EXPECT_TRUE(o.hidden && o.selfTest); }},
        {{"--audio-test"}, [](const Options& o) { EXPECT_TRUE(o.hidden && o.audioTest); }},
        {{"--list-pads"}, [](const Options& o) { EXPECT_TRUE(o.hidden && o.listPads); }},
        {{"--watch-pads"}, [](const Options& o) { EXPECT_TRUE(!o.hidden && o.watchPads); }},
        {{"--windowed", "--borderless"}, [](const Options& o) { EXPECT_EQ(o.windowModeOverride, 1); }},
        {{"--borderless", "--windowed"}, [](const Options& o) { EXPECT_EQ(o.windowModeOverride, 0); }},
        {{"--language", "ar"}, [](const Options& o) { EXPECT_EQ(o.languageOverride, 1); }},
        {{"--language", "ar-EG"}, [](const Options& o) { EXPECT_EQ(o.languageOverride, 1); }},
        {{"--language", "en"}, [](const Options& o) { EXPECT_EQ(o.languageOverride, 0); }},
        {{"--game-arg", "a=b=c", "--game-arg", "e=", "--game-arg", "a=2"},
         [](const Options& o) { EXPECT_EQ(o.gameArgs, (std::map<std::string, std::string>{{"a", "2"}, {"e", ""}})); }},
        {{"--window-size", "852x393"}, [](const Options& o) { EXPECT_EQ(o.windowWidth, 852); EXPECT_EQ(o.windowHeight, 393); }},
        {{"--level", "--hidden"}, [](const Options& o) { EXPECT_EQ(o.level, "--hidden"); EXPECT_TRUE(o.levelGiven); EXPECT_FALSE(o.hidden); }},
        {{"--pack", "a", "b", "--pack", "c", "d"}, [](const Options& o) { EXPECT_EQ(o.packSource, "c"); EXPECT_EQ(o.packOutput, "d"); }},
        {{"--bridge-port", "9000", "--no-retro", "--no-crash-upload"},
         [](const Options& o) { EXPECT_EQ(o.bridgePort, 9000); EXPECT_FALSE(o.retroAllowed); EXPECT_TRUE(o.noCrashUpload); }},
    };
    for (const Case& c : cases) {
        // The first case has no arguments, so reading its first element would be out of range.
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
        c.check(ParseOptions(c.args));
    }
}

TEST(CommandLine, PresentAndPadsFallBackToTheEnvironment) {
    Options options;
    // The last argument makes setenv replace a value inherited from the shell that started the
    // tests.
    setenv("VORN_PRESENT", "gl", 1);
    setenv("VORN_PADS", "", 1);
    EXPECT_EQ(Vorn::App::PresentChoice(options), "gl");
    EXPECT_EQ(Vorn::App::PadsChoice(options), "");
    // From here both variables are still set, so the results show that a value in the options wins
    // over the environment.
    options.present = "dxgi";
    options.pads = "wgi";
    EXPECT_EQ(Vorn::App::PresentChoice(options), "dxgi");
    EXPECT_EQ(Vorn::App::PadsChoice(options), "wgi");
    options.pads = "WGI";  // values are case-sensitive
    EXPECT_THROW(Vorn::App::PadsChoice(options), std::runtime_error);
    options.present = "";
    // A value from the environment goes through the same check as one from the command line.
    setenv("VORN_PRESENT", "vulkan", 1);
    EXPECT_THROW(Vorn::App::PresentChoice(options), std::runtime_error);
    // The environment belongs to the whole process, so the variables are removed before other
    // tests run in it.
    unsetenv("VORN_PRESENT");
    unsetenv("VORN_PADS");
}

TEST(CommandLine, FailureCountsStayNonZeroAsExitCodes) {
    // Larger counts are held at 255, not cut down to their low 8 bits: cutting would turn 256 into
    // 0, which reads as success, and 100000 into 160.
    for (auto [failed, code] : std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {255, 255}, {256, 255}, {100000, 255}}) {
        EXPECT_EQ(Vorn::App::FailureExitCode(failed), code) << failed;
    }
}

// The help table names every option the parser knows, one line each, and nothing else.
TEST(CommandLine, HelpNamesEveryOptionOnItsOwnLine) {
    const std::string help = HelpText();
    std::vector<std::string> lines;
    // A line counts only once its line break is found, so the last line of the help needs one too.
    for (size_t at = 0, end; (end = help.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(help.substr(at, end - at));
    ASSERT_GT(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Usage: vorn [options]");
    std::vector<std::string> listed;
    for (size_t i = 1; i < lines.size(); ++i) {
        // This has to stop the test on failure, because the next step relies on the two leading
        // spaces when it cuts out the name.
        ASSERT_EQ(lines[i].rfind("  -", 0), 0u) << lines[i];
        // The name runs from column 2 to the next space. For "  --window-size WxH" that space is
        // at column 15, which gives 13 characters, "--window-size".
        std::string head = lines[i].substr(2, lines[i].find(' ', 2) - 2);
        if (head.back() == ',') {  // "--help, -h"
            head.pop_back();
            listed.push_back("-h");
        }
        listed.push_back(head);
    }
    // Both lists are sorted and compared as vectors, not sets, so an option listed twice in the
    // help is caught as well as a missing one.
    std::vector<std::string> known = OptionNames();
    std::sort(known.begin(), known.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, known);

    // In the last two cases an unknown option and a --frames without a value stand behind -h.
    // Neither may throw, since reading stops at the help option.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--help"}, {"-h"}, {"--hidden", "--help"}, {"-h", "--not-an-option"}, {"--frames", "5", "-h", "--frames"}}) {
        EXPECT_TRUE(ParseOptions(args).help) << args[0];
    }
    EXPECT_FALSE(ParseOptions(std::vector<std::string>{"--hidden"}).help);
    // Arguments are read in order, so an error in front of --help is still thrown.
    EXPECT_THROW(ParseOptions(std::vector<std::string>{"--nope", "--help"}), std::runtime_error);
}
