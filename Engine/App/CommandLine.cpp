/*
 * Turns the command line into an Options value and checks the choices and paths in it.
 * ParseOptions walks the arguments once and looks them up in two tables, one of plain flags and
 * one of options that take a value; the small parse functions behind them throw Fail on bad text.
 * Effects are applied in the order given, so a later option can overwrite what an earlier one set.
 * PresentChoice, PadsChoice and CheckOutputPaths work on the finished Options and bring in
 * environment variables. HelpText prints from a table of its own, and OptionNames lists what the
 * parser accepts.
 */
#include "Engine/App/CommandLine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <functional>
#include <stdexcept>
#include <unordered_map>

#include "Engine/App/GameResolve.h"
#include "Engine/Platform/AtomicFile.h"
#include "Engine/Platform/Refusal.h"
#include "Engine/Platform/Util.h"

namespace Vorn::App {

namespace fs = std::filesystem;

namespace {

using Fail = Vorn::Util::UsageError;

// The whole of text as a decimal int: digits only, with one leading '-' at most; anything else
// (trailing or leading junk, a blank, a number past int's range) is refused with the option's message.
int WholeNumber(const std::string& text, const std::string& option) {
    const char* first = text.data();
    const char* last = first + text.size();
    int value = 0;
    // from_chars takes no plus sign, skips no blanks and stops at the first character it can't
    // use: "12x" parses as 12 but leaves end short of last, which refuses it. A number past int's
    // range comes back as an error.
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last || text.empty()) throw Fail(option + " takes a number");
    return value;
}

int ParseFrames(const std::string& text) {
    const int frames = WholeNumber(text, "--frames");
    if (frames < 1) throw Fail("--frames must be positive");
    return frames;
}

int ParsePort(const std::string& text) {
    const int port = WholeNumber(text, "--bridge-port");
    if (port < 1 || port > 65535) throw Fail("--bridge-port takes a port from 1 to 65535");
    return port;
}

// A path or a name: an empty value would read as the option not given, so it is refused.
std::string NonEmpty(const std::string& text, const std::string& option, const char* what) {
    if (text.empty()) throw Fail(option + " takes " + what);
    return text;
}

// Splits at the first '=' only, so "a=b=c" stores "b=c" under "a". An empty value is kept, an
// empty key is refused, and a key given twice keeps its last value.
void ParseGameArg(const std::string& text, std::map<std::string, std::string>& gameArgs) {
    const size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0) throw Fail("--game-arg takes KEY=VALUE");
    gameArgs[text.substr(0, eq)] = text.substr(eq + 1);
}

// Gives the number stored in languageOverride: 0 for English, 1 for Arabic, with or without the
// region.
int ParseLanguage(const std::string& text) {
    if (text == "en") return 0;
    if (text == "ar" || text == "ar-EG") return 1;
    throw Fail("Language must be en or ar-EG");
}

// Options without a value.
using Flag = std::function<void(Options&)>;
// Built on the first call and kept for the rest of the run, so the returned reference stays valid.
// Handlers run in argument order: "--benchmark --frames 100" ends with 100 frames, while "--frames
// 100 --benchmark" ends with 2400. Only the touch tour looks at frames first, and keeps a count
// already set.
const std::unordered_map<std::string, Flag>& Flags() {
    static const std::unordered_map<std::string, Flag> flags{
        {"--hidden", [](Options& o) { o.hidden = true; }},
        {"--windowed", [](Options& o) { o.windowModeOverride = 0; }},
        {"--borderless", [](Options& o) { o.windowModeOverride = 1; }},
        {"--show-ui", [](Options& o) { o.showUi = true; }},
        {"--paused", [](Options& o) { o.paused = true; }},
        {"--demo-tour", [](Options& o) { o.demoTour = true; }},
        {"--level-tour", [](Options& o) { o.levelTour = true; o.frames = 3600; }},
        {"--movement-tour", [](Options& o) { o.movementTour = true; o.frames = 1200; }},
        {"--course-tour", [](Options& o) { o.courseTour = true; o.frames = 12000; }},
        {"--silent", [](Options& o) { o.silent = true; }},
        {"--benchmark", [](Options& o) { o.benchmark = true; o.hidden = true; o.frames = 2400; }},
        {"--benchmark-audio", [](Options& o) { o.benchmarkAudio = true; }},
        {"--audio-test", [](Options& o) { o.audioTest = true; o.hidden = true; }},
        {"--self-test", [](Options& o) { o.selfTest = true; o.hidden = true; }},
        {"--studio", [](Options& o) { o.studio = true; }},
        {"--new-game", [](Options& o) { o.newGame = true; }},
        {"--editor", [](Options& o) { o.editor = true; }},
        {"--dev", [](Options& o) { o.dev = true; }},
        {"--list-pads", [](Options& o) { o.listPads = true; o.hidden = true; }},
        {"--watch-pads", [](Options& o) { o.watchPads = true; }},
        {"--no-retro", [](Options& o) { o.retroAllowed = false; }},
        {"--no-crash-upload", [](Options& o) { o.noCrashUpload = true; }},
        {"--touch-tour", [](Options& o) { o.touchTour = true; if (o.frames == 0) o.frames = 6000; }},
    };
    return flags;
}

// Options with one value.
using Valued = std::function<void(Options&, const std::string&)>;
// A handler gets the text after its option and throws before storing anything if that text is bad.
// --level also sets levelGiven, so a level named on the command line can be told from one that was
// not. --game-arg adds to a map and can be given for many keys; the others overwrite their fields.
const std::unordered_map<std::string, Valued>& ValuedOptions() {
    static const std::unordered_map<std::string, Valued> options{
        {"--language", [](Options& o, const std::string& v) { o.languageOverride = ParseLanguage(v); }},
        {"--settings-file", [](Options& o, const std::string& v) { o.settingsFile = NonEmpty(v, "--settings-file", "a path"); }},
        {"--save-file", [](Options& o, const std::string& v) { o.saveFile = NonEmpty(v, "--save-file", "a path"); }},
        {"--profile", [](Options& o, const std::string& v) { o.profile = NonEmpty(v, "--profile", "a path"); }},
        {"--frames", [](Options& o, const std::string& v) { o.frames = ParseFrames(v); }},
        {"--game", [](Options& o, const std::string& v) { o.game = NonEmpty(v, "--game", "a name"); }},
        {"--project", [](Options& o, const std::string& v) { o.project = NonEmpty(v, "--project", "a path"); }},
        {"--bridge-port", [](Options& o, const std::string& v) { o.bridgePort = ParsePort(v); }},
        {"--level", [](Options& o, const std::string& v) { o.level = NonEmpty(v, "--level", "a name"); o.levelGiven = true; }},
        {"--present", [](Options& o, const std::string& v) { o.present = NonEmpty(v, "--present", "dxgi or gl"); }},
        {"--pads", [](Options& o, const std::string& v) { o.pads = NonEmpty(v, "--pads", "wgi or glfw"); }},
        {"--mod", [](Options& o, const std::string& v) { o.mod = NonEmpty(v, "--mod", "a name"); }},
        {"--asset-root", [](Options& o, const std::string& v) { o.assetRoot = NonEmpty(v, "--asset-root", "a path"); }},
        {"--screenshot", [](Options& o, const std::string& v) { o.screenshot = NonEmpty(v, "--screenshot", "a path"); }},
        {"--loading-screen", [](Options& o, const std::string& v) { o.loadingScreen = NonEmpty(v, "--loading-screen", "a path"); }},
        {"--ui-screen", [](Options& o, const std::string& v) { o.uiScreen = NonEmpty(v, "--ui-screen", "a name"); }},
        {"--art-style", [](Options& o, const std::string& v) { o.artStyle = NonEmpty(v, "--art-style", "a name"); }},
        {"--compile-scripts", [](Options& o, const std::string& v) { o.compileScripts = NonEmpty(v, "--compile-scripts", "a path"); }},
        {"--game-arg", [](Options& o, const std::string& v) { ParseGameArg(v, o.gameArgs); }},
        {"--window-size", [](Options& o, const std::string& v) { ParseWindowSize(v, o.windowWidth, o.windowHeight); }},
    };
    return options;
}

// What --help prints: option, value, what it does. Kept beside the parser's tables; a test
// checks that both name the same options.
struct HelpLine {
    const char* option;
    // Empty for an option without a value; HelpText reads its first character, so it must not be
    // null.
    const char* value;
    const char* text;
};
const std::vector<HelpLine>& HelpLines() {
    static const std::vector<HelpLine> lines{
        {"--help, -h", "", "print this table and exit"},
        {"--game", "NAME", "game to run (default: the asset root's game.cfg, else the Launcher)"},
        {"--studio", "", "open Vorn Studio (with --project, over that project or game folder)"},
        {"--project", "PATH", "Studio project folder, or a game folder such as Games/Tamsek"},
        {"--bridge-port", "PORT", "editor bridge port (default 7842)"},
        {"--level", "NAME", "start level"},
        {"--new-game", "", "start a new game"},
        {"--editor", "", "editor mode"},
        {"--dev", "", "developer mode"},
        {"--mod", "NAME", "mod to activate"},
        {"--asset-root", "PATH", "asset root folder"},
        {"--hidden", "", "invisible window, no user settings unless --settings-file, no crash upload"},
        {"--windowed", "", "open windowed"},
        {"--borderless", "", "open borderless"},
        {"--window-size", "WxH", "forced window size, e.g. 852x393 (opens windowed)"},
        {"--show-ui", "", "start paused with the settings window open"},
        {"--paused", "", "start paused"},
        {"--language", "en|ar|ar-EG", "interface language"},
        {"--settings-file", "PATH", "user settings file to use"},
        {"--save-file", "PATH", "save file handed to the game"},
        {"--frames", "N", "stop after N frames"},
        {"--screenshot", "PATH", "picture of the first frame, or of the last with --frames"},
        {"--loading-screen", "PATH", "show the loading screen (also hidden) and save its last frame"},
        {"--profile", "PATH", "write a frame profile at the end of the run"},
        {"--demo-tour", "", "run the game's demo tour"},
        {"--level-tour", "", "run the level tour (3600 frames)"},
        {"--movement-tour", "", "run the movement tour (1200 frames)"},
        {"--course-tour", "", "run the course tour (12000 frames)"},
        {"--touch-tour", "", "run the touch tour (6000 frames unless --frames came first)"},
        {"--benchmark", "", "hidden benchmark run (2400 frames)"},
        {"--benchmark-audio", "", "open the game's audio, muted, in a hidden run"},
        {"--silent", "", "no audio, no crash upload"},
        {"--no-retro", "", "keep the retro post-processing off"},
        {"--no-crash-upload", "", "do not upload crash reports"},
        {"--present", "dxgi|gl", "present path (also VORN_PRESENT)"},
        {"--pads", "wgi|glfw", "gamepad reader (also VORN_PADS)"},
        {"--list-pads", "", "list the gamepads and exit"},
        {"--watch-pads", "", "show the gamepads' buttons for three seconds"},
        {"--ui-screen", "NAME", "interface screen to open"},
        {"--art-style", "NAME", "art style to use"},
        {"--game-arg", "KEY=VALUE", "a setting for the game (repeatable)"},
        {"--self-test", "", "run the engine and game self-tests (hidden)"},
        {"--audio-test", "", "run the audio output test (hidden)"},
        {"--compile-scripts", "FOLDER", "compile the folder's Lua files to bytecode and exit"},
        {"--pack", "FOLDER OUTPUT", "write the folder as a .vorn package and exit"},
    };
    return lines;
}

}  // namespace

std::string HelpText(const std::vector<std::string>& gameIds) {
    std::string text = "Usage: vorn [options]\n";
    for (const HelpLine& line : HelpLines()) {
        std::string head = std::string("  ") + line.option;
        if (*line.value) head += std::string(" ") + line.value;
        // Pads the left column to 32 characters: "  --language en|ar|ar-EG" has 24 and gets 8
        // blanks. A head of 32 or more gets two blanks instead, so the description never runs into
        // it.
        if (head.size() < 32) head.resize(32, ' ');
        else head += "  ";
        text += head + line.text + "\n";
    }
    if (!gameIds.empty()) {
        text += "\nGames (--game NAME): " + Vorn::Games::GameIdList(gameIds) + "\n";
        text += "With no --game: the game the asset root's game.cfg names, else the Launcher.\n";
    }
    return text;
}

// --help, -h and --pack are handled in ParseOptions itself and stand in neither table, so they are
// named by hand; a further option treated that way has to be added here. The rest come from
// unordered maps, in no set order.
std::vector<std::string> OptionNames() {
    std::vector<std::string> names{"--help", "-h", "--pack"};
    for (const auto& [name, flag] : Flags()) names.push_back(name);
    for (const auto& [name, valued] : ValuedOptions()) names.push_back(name);
    return names;
}

// The order of the tests decides when several tours are asked for: demoTour with courseTour gives
// 1. 0 means none of these four.
int Options::TourKind() const {
    if (demoTour) return 1;
    if (levelTour) return 2;
    if (movementTour) return 3;
    if (courseTour) return 4;
    return 0;
}

// Moves index on to the value, so the caller's loop doesn't read it again as an option. The value
// is taken as it stands, even when it begins with dashes. The result refers into args and lives
// only as long as args does.
const std::string& OptionValue(const std::vector<std::string>& args, size_t& index) {
    const std::string& option = args[index];
    if (index + 1 >= args.size()) throw Fail("Missing value for " + option);
    return args[++index];
}

void ParseWindowSize(const std::string& value, int& width, int& height) {
    const Fail refused("--window-size takes WIDTHxHEIGHT, e.g. 852x393");
    // Splitting at the first x leaves a second one in the height text, so "852x393x2" fails the
    // digit test on "393x2".
    const size_t x = value.find('x');
    if (x == std::string::npos) throw refused;
    // Each side wholly digits: no sign, no blank, nothing after the height.
    auto side = [&](const std::string& text) {
        if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) throw refused;
        int number = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        // The text is all digits by now, so the one error left is a number too large for int.
        if (error != std::errc()) throw refused;
        return number;
    };
    const int w = side(value.substr(0, x));
    const int h = side(value.substr(x + 1));
    if (w < 160 || h < 120) throw refused;
    // Written only when both sides have passed, so a refusal leaves the caller's values as they
    // were.
    width = w;
    height = h;
}

// Throws Fail at the first argument it can't accept. After --help nothing more is read, so bad
// arguments behind it go unnoticed, while one before it still throws.
Options ParseOptions(const std::vector<std::string>& args) {
    Options options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            return options;
        }
        // Entries are found by the whole argument, so "--frames=10" is unknown; the value has to
        // be a separate argument.
        if (auto flag = Flags().find(arg); flag != Flags().end()) {
            flag->second(options);
        } else if (auto valued = ValuedOptions().find(arg); valued != ValuedOptions().end()) {
            valued->second(options, OptionValue(args, i));
        } else if (arg == "--pack") {
            if (i + 2 >= args.size()) throw Fail("Missing value for " + arg);  // two values: folder, output
            options.packSource = NonEmpty(args[++i], arg, "a folder and an output file");
            options.packOutput = NonEmpty(args[++i], arg, "a folder and an output file");
        } else {
            throw Fail("Unknown argument: " + arg);
        }
    }
    return options;
}

Options ParseOptions(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return ParseOptions(args);
}

std::string PresentChoice(const Options& options) {
    // The command line wins over the variable, and both go through the same check, so a wrong
    // VORN_PRESENT is refused with the --present message too. An empty result means that no choice
    // was made.
    const std::string value = options.present.empty() ? Util::GetEnvOr("VORN_PRESENT", "") : options.present;
    if (!value.empty() && value != "dxgi" && value != "gl") throw Fail("--present takes dxgi or gl");
    return value;
}

// Works as PresentChoice does, with VORN_PADS as the fallback.
std::string PadsChoice(const Options& options) {
    const std::string value = options.pads.empty() ? Util::GetEnvOr("VORN_PADS", "") : options.pads;
    if (!value.empty() && value != "wgi" && value != "glfw") throw Fail("--pads takes wgi or glfw");
    return value;
}

// Gathers the paths named for output, each with the name to show in the message, and throws on the
// first one that NamedOutputRefusal objects to. outputArgs are game-arg keys whose value is a
// path; companions pair a key with an ending that is added to its value to name another file.
void CheckOutputPaths(const Options& options, const std::vector<std::string>& outputArgs,
                      const std::vector<std::pair<std::string, std::string>>& companions) {
    std::vector<std::pair<std::string, std::string>> outputs{
        {"--screenshot", options.screenshot},
        {"--loading-screen", options.loadingScreen},
        {"--profile", options.profile},
    };
    // The variable counts only when set and not empty; it has no option, so its own name goes into
    // the message.
    if (const char* cpu = std::getenv("VORN_BENCH_FRAME_CPU"); cpu && *cpu) outputs.emplace_back("VORN_BENCH_FRAME_CPU", cpu);
    for (const std::string& key : outputArgs)
        if (auto it = options.gameArgs.find(key); it != options.gameArgs.end())
            outputs.emplace_back("--game-arg " + key, it->second);
    // An empty value is dropped before the ending is added, since the ending alone would pass for
    // a path. A value of "run.csv" with the ending ".txt" checks "run.csv.txt".
    for (const auto& [key, ending] : companions)
        if (auto it = options.gameArgs.find(key); it != options.gameArgs.end() && !it->second.empty())
            outputs.emplace_back("--game-arg " + key, it->second + ending);
    for (const auto& [option, path] : outputs) {
        if (path.empty()) continue;
        int code = 0;
        if (const std::string why = Util::NamedOutputRefusal(path, &code); !why.empty())
            throw Util::OutputRefusal(option, "", path, code, why);
    }
}

// An exit status keeps only the low 8 bits on POSIX systems, so 256 failures would come out as 0,
// a success; the cap at 255 prevents that. Zero or a negative count gives 0.
int FailureExitCode(int failed) { return failed <= 0 ? 0 : (failed > 255 ? 255 : failed); }

}  // namespace Vorn::App
