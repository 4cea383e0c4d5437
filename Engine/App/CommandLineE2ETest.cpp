/*
 * Starts the vorn program as a separate process for each case and judges it by its exit code, its
 * output and, for refused values, the files it leaves behind. The first test gives a refused value
 * to each option that takes one, and ValuedOptions asks the parser itself which options those are,
 * so the table of cases cannot fall behind the parser. The later tests expect the exact error
 * text, then a message that ends the error output when the check runs late, and last the help
 * table.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <stdexcept>

#include "Engine/App/CommandLine.h"
#include "Engine/Testing/TestSupport.h"

namespace fs = std::filesystem;
using Vorn::Testing::ProcessOptions;
using Vorn::Testing::RunVorn;
using Vorn::Testing::SourceDir;
using Vorn::Testing::TempDir;

namespace {

// The options that take a value, as the parser knows them: each refuses to stand last.
std::set<std::string> ValuedOptions() {
    // Each known name is parsed alone: a plain flag or --help is accepted, while an option that
    // needs a value finds nothing after it and throws. The set is built from those failures.
    std::set<std::string> valued;
    for (const std::string& name : Vorn::App::OptionNames()) {
        try {
            Vorn::App::ParseOptions(std::vector<std::string>{name});
        } catch (const std::runtime_error& e) {
            // The whole message is compared, name included, so an option that fails alone for some
            // other reason is not counted as taking a value.
            if (std::string(e.what()) == "Missing value for " + name) valued.insert(name);
        }
    }
    return valued;
}

// Every file and folder below root, as paths relative to it.
std::set<std::string> Tree(const fs::path& root) {
    // Only the names are kept, as a set, so two calls can be compared whatever order the folder is
    // walked in. The root must exist, or the iterator throws.
    std::set<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(root)) found.insert(fs::relative(entry.path(), root).string());
    return found;
}

}  // namespace

// Every option that takes a value, each with values it cannot take (trailing junk, an empty value,
// out of range, a sign where none belongs, an output path that cannot be written): the run ends
// with "Vorn: " + the option's own message and exit code 2, before it makes anything (no data
// folder, so no crash report, and nothing new in its working folder).
TEST(CommandLineE2E, EveryValuedOptionRefusesABadValueBeforeMakingAnything) {
    // The working folder and the data folder sit side by side below the temporary folder, so a
    // data folder made by a run never shows up in the tree of the working folder and needs its own
    // check.
    TempDir dir("vorn-option-values");
    const fs::path work = dir / "work";
    // An empty folder serves twice: as a --project that holds no game, and as a folder standing
    // where --profile wants a file.
    fs::create_directories(work / "notagame");
    // A plain file used as if it were a folder: a path below it fails with "Not a directory",
    // unlike the path below a missing folder.
    Vorn::Testing::WriteBytes(work / "afile", "x");
    const std::string window = "--window-size takes WIDTHxHEIGHT, e.g. 852x393";
    const std::string port = "--bridge-port takes a port from 1 to 65535";
    const std::string notagame = (work / "notagame").string();
    struct Case {
        std::vector<std::string> args;
        std::string message;  // the last line of standard error starts "Vorn: " + this
    };
    // Several values sit right at a limit. 2147483648 is one more than a 32-bit int holds, so it
    // is refused as no number, while -3 is read as a number and then refused by the range check.
    // In the same way 65536 is a number but one past the last port, and a width of 159 is one
    // below the smallest allowed.
    const std::vector<Case> cases{
        {{"--frames", "5x"}, "--frames takes a number"},
        {{"--frames", ""}, "--frames takes a number"},
        {{"--frames", " 5"}, "--frames takes a number"},
        {{"--frames", "+5"}, "--frames takes a number"},
        {{"--frames", "2147483648"}, "--frames takes a number"},
        {{"--frames", "-3"}, "--frames must be positive"},
        {{"--bridge-port", "80x"}, "--bridge-port takes a number"},
        {{"--bridge-port", ""}, "--bridge-port takes a number"},
        {{"--bridge-port", "0x50"}, "--bridge-port takes a number"},
        {{"--bridge-port", "65536"}, port},
        {{"--bridge-port", "-1"}, port},
        {{"--window-size", "640x480junk"}, window},
        {{"--window-size", ""}, window},
        {{"--window-size", "640x"}, window},
        {{"--window-size", " 640x480"}, window},
        {{"--window-size", "+640x480"}, window},
        {{"--window-size", "640x-480"}, window},
        {{"--window-size", "640x 480"}, window},
        {{"--window-size", "640x480x2"}, window},
        {{"--window-size", "99999999999x393"}, window},
        {{"--window-size", "159x480"}, window},
        {{"--language", ""}, "Language must be en or ar-EG"},
        {{"--language", "en-US"}, "Language must be en or ar-EG"},
        {{"--present", ""}, "--present takes dxgi or gl"},
        {{"--pads", ""}, "--pads takes wgi or glfw"},
        {{"--game-arg", ""}, "--game-arg takes KEY=VALUE"},
        {{"--game-arg", "=v"}, "--game-arg takes KEY=VALUE"},
        {{"--settings-file", ""}, "--settings-file takes a path"},
        {{"--save-file", ""}, "--save-file takes a path"},
        {{"--asset-root", ""}, "--asset-root takes a path"},
        {{"--compile-scripts", ""}, "--compile-scripts takes a path"},
        {{"--game", ""}, "--game takes a name"},
        {{"--game", "nosuchgame"}, "Game directory not found: "},
        {{"--level", ""}, "--level takes a name"},
        {{"--mod", ""}, "--mod takes a name"},
        {{"--mod", "a.b"}, "Mod name may contain letters, numbers, - and _"},
        {{"--ui-screen", ""}, "--ui-screen takes a name"},
        {{"--art-style", ""}, "--art-style takes a name"},
        {{"--pack", "", "out.vorn"}, "--pack takes a folder and an output file"},
        {{"--pack", "Games/Ossel", ""}, "--pack takes a folder and an output file"},
        {{"--project", ""}, "--project takes a path"},
        {{"--project", (work / "missing").string()}, "Project directory not found: " + (work / "missing").string()},
        {{"--studio", "--project", notagame},
         "--project " + notagame + " holds no game: looked for a folder named after one ("},
        {{"--screenshot", ""}, "--screenshot takes a path"},
        {{"--screenshot", (work / "no/such/shot.ppm").string()},
         "--screenshot: cannot write " + (work / "no/such/shot.ppm").string() + " (No such file or directory)"},
        {{"--screenshot", work.string()}, "--screenshot: cannot write " + work.string() + " (Is a directory)"},
        {{"--loading-screen", ""}, "--loading-screen takes a path"},
        {{"--loading-screen", (work / "afile/shot.ppm").string()},
         "--loading-screen: cannot write " + (work / "afile/shot.ppm").string() + " (Not a directory)"},
        {{"--profile", ""}, "--profile takes a path"},
        {{"--profile", (work / "notagame").string()},
         "--profile: cannot write " + (work / "notagame").string() + " (Is a directory)"},
    };
    // Collects the options that had a case, to be held against the parser's own list after the
    // loop.
    std::set<std::string> covered;
    // Taken after the fixtures are made and before the first run, so anything extra found later
    // came from a run. All cases share this folder, so something left by one case also fails those
    // after it.
    const std::set<std::string> before = Tree(work);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " '" + c.args.back() + "'");
        // The --studio case starts with a flag that takes no value; the option under test there is
        // the --project behind it.
        covered.insert(c.args[0] == "--studio" ? c.args[1] : c.args[0]);
        ProcessOptions options;
        options.workingDir = work;
        // Windows programs look for their data folder in LOCALAPPDATA and Linux ones in
        // XDG_DATA_HOME. Both point at a folder that does not exist yet, so its mere existence
        // after a run shows that something was written.
        options.env["LOCALAPPDATA"] = (dir / "data").string();
        options.env["XDG_DATA_HOME"] = (dir / "data").string();
        // A later option overrides an earlier one, so the case's own arguments must come last: a
        // bad --asset-root or --frames then replaces the good one in front. The limit of two
        // frames keeps a run short if it accepts a value it should refuse.
        std::vector<std::string> args{"--asset-root", SourceDir().string(), "--hidden", "--frames", "2"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = RunVorn(args, options);
        EXPECT_EQ(r.exitCode, 2) << r.err;
        // Looking for the text backwards from position 0 can only match at the very start, so this
        // is a prefix test. Some expected messages are only a beginning, such as "Game directory
        // not found: ", which the program follows with a path.
        EXPECT_EQ(r.err.rfind("Vorn: " + c.message, 0), 0u) << r.err;
        // One line break means that the message is all the run printed to standard error, with no
        // crash report lines or second error around it.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_FALSE(fs::exists(dir / "data")) << "the refused run made its data folder";
        EXPECT_EQ(Tree(work), before);
    }
    // An option that gains a value in the parser without a case in the table above fails here, by
    // name.
    for (const std::string& option : ValuedOptions()) EXPECT_TRUE(covered.count(option)) << option << " has no bad value here";
}

// Every option error reaches the top-level handler: "Vorn: " + the message, exit code 2 (1 for an
// asset root that is not one, a folder of the machine's).
TEST(CommandLineE2E, OptionErrorsEndWithTheirMessage) {
    // These messages are complete, so the loop compares the whole error output and not just its
    // start. "--pack only-one" shows that the second of two values can be the missing one.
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
    // "GLFW" differs from an accepted value only in its capitals, which is enough to refuse it.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"--hidden", "--pads", "GLFW"}, "--pads takes wgi or glfw"},
        {{"--hidden", "--present", "vulkan"}, "--present takes dxgi or gl"},
    };
    for (const auto& [args, message] : cases) {
        auto r = RunVorn(args);
        EXPECT_EQ(r.exitCode, 2) << args[1];
        const std::string last = "Vorn: " + message + "\n";
        // The size is checked first because the subtraction is unsigned: with output shorter than
        // the message it would wrap to a huge position, and compare would throw instead of
        // reporting a failed check.
        EXPECT_TRUE(r.err.size() >= last.size() && r.err.compare(r.err.size() - last.size(), last.size(), last) == 0)
            << r.err;
    }
}

// --help and -h print the option table, open no window and succeed.
TEST(CommandLineE2E, HelpPrintsTheOptionTable) {
    // The third case names a game that does not exist, which ends in an error when run without
    // --help. Here it must succeed, since help is printed before the game is looked up.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--help"}, {"-h"}, {"--game", "nosuchgame", "--help"}}) {
        auto r = RunVorn(args);
        EXPECT_EQ(r.exitCode, 0) << args[0] << r.err;
        // The table, then the games the executable carries (the registry's, tested there).
        EXPECT_EQ(r.out.rfind(Vorn::App::HelpText(), 0), 0u) << args[0] << r.out;
        EXPECT_EQ(r.err, "") << args[0];
    }
    // The line break and two spaces in front and the space behind tie each name to the start of a
    // table line and to its full length, so a mention inside another option's description does not
    // count.
    const std::string help = Vorn::App::HelpText();
    EXPECT_NE(help.find("\n  --studio "), std::string::npos);
    EXPECT_NE(help.find("\n  --window-size WxH "), std::string::npos);
}
