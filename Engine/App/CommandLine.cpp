#include "Engine/App/CommandLine.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <unordered_map>

#include "Engine/Platform/Util.h"

namespace Vorn::App {

namespace {

using Fail = std::runtime_error;

int ParseFrames(const std::string& text) {
    const int frames = std::stoi(text);  // not a number or out of range: the standard conversion error
    if (frames < 1) throw Fail("--frames must be positive");
    return frames;
}

int ParsePort(const std::string& text) {
    const int port = std::stoi(text);
    if (port < 1 || port > 65535) throw Fail("--bridge-port takes a port from 1 to 65535");
    return port;
}

void ParseGameArg(const std::string& text, std::map<std::string, std::string>& gameArgs) {
    const size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0) throw Fail("--game-arg takes KEY=VALUE");
    gameArgs[text.substr(0, eq)] = text.substr(eq + 1);
}

int ParseLanguage(const std::string& text) {
    if (text == "en") return 0;
    if (text == "ar" || text == "ar-EG") return 1;
    throw Fail("Language must be en or ar-EG");
}

// Options without a value.
using Flag = std::function<void(Options&)>;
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
const std::unordered_map<std::string, Valued>& ValuedOptions() {
    static const std::unordered_map<std::string, Valued> options{
        {"--language", [](Options& o, const std::string& v) { o.languageOverride = ParseLanguage(v); }},
        {"--settings-file", [](Options& o, const std::string& v) { o.settingsFile = v; }},
        {"--save-file", [](Options& o, const std::string& v) { o.saveFile = v; }},
        {"--profile", [](Options& o, const std::string& v) { o.profile = v; }},
        {"--frames", [](Options& o, const std::string& v) { o.frames = ParseFrames(v); }},
        {"--game", [](Options& o, const std::string& v) { o.game = v; }},
        {"--project", [](Options& o, const std::string& v) { o.project = v; }},
        {"--bridge-port", [](Options& o, const std::string& v) { o.bridgePort = ParsePort(v); }},
        {"--level", [](Options& o, const std::string& v) { o.level = v; o.levelGiven = true; }},
        {"--present", [](Options& o, const std::string& v) { o.present = v; }},
        {"--pads", [](Options& o, const std::string& v) { o.pads = v; }},
        {"--mod", [](Options& o, const std::string& v) { o.mod = v; }},
        {"--asset-root", [](Options& o, const std::string& v) { o.assetRoot = v; }},
        {"--screenshot", [](Options& o, const std::string& v) { o.screenshot = v; }},
        {"--loading-screen", [](Options& o, const std::string& v) { o.loadingScreen = v; }},
        {"--ui-screen", [](Options& o, const std::string& v) { o.uiScreen = v; }},
        {"--art-style", [](Options& o, const std::string& v) { o.artStyle = v; }},
        {"--compile-scripts", [](Options& o, const std::string& v) { o.compileScripts = v; }},
        {"--game-arg", [](Options& o, const std::string& v) { ParseGameArg(v, o.gameArgs); }},
        {"--window-size", [](Options& o, const std::string& v) { ParseWindowSize(v, o.windowWidth, o.windowHeight); }},
    };
    return options;
}

}  // namespace

int Options::TourKind() const {
    if (demoTour) return 1;
    if (levelTour) return 2;
    if (movementTour) return 3;
    if (courseTour) return 4;
    return 0;
}

const std::string& OptionValue(const std::vector<std::string>& args, size_t& index) {
    const std::string& option = args[index];
    if (index + 1 >= args.size()) throw Fail("Missing value for " + option);
    return args[++index];
}

void ParseWindowSize(const std::string& value, int& width, int& height) {
    const char* kMessage = "--window-size takes WIDTHxHEIGHT, e.g. 852x393";
    const char* text = value.c_str();
    char* end = nullptr;
    errno = 0;
    const long w = std::strtol(text, &end, 10);
    if (end == text || *end != 'x' || errno == ERANGE) throw Fail(kMessage);
    const char* second = end + 1;
    const long h = std::strtol(second, &end, 10);
    if (end == second || errno == ERANGE) throw Fail(kMessage);
    // Characters after the height are ignored.
    if (w < 160 || h < 120 || w > INT_MAX || h > INT_MAX) throw Fail(kMessage);
    width = static_cast<int>(w);
    height = static_cast<int>(h);
}

Options ParseOptions(const std::vector<std::string>& args) {
    Options options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (auto flag = Flags().find(arg); flag != Flags().end()) {
            flag->second(options);
        } else if (auto valued = ValuedOptions().find(arg); valued != ValuedOptions().end()) {
            valued->second(options, OptionValue(args, i));
        } else if (arg == "--pack") {
            if (i + 2 >= args.size()) throw Fail("Missing value for " + arg);  // two values: folder, output
            options.packSource = args[++i];
            options.packOutput = args[++i];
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
    const std::string value = options.present.empty() ? Util::GetEnvOr("VORN_PRESENT", "") : options.present;
    if (!value.empty() && value != "dxgi" && value != "gl") throw Fail("--present takes dxgi or gl");
    return value;
}

std::string PadsChoice(const Options& options) {
    const std::string value = options.pads.empty() ? Util::GetEnvOr("VORN_PADS", "") : options.pads;
    if (!value.empty() && value != "wgi" && value != "glfw") throw Fail("--pads takes wgi or glfw");
    return value;
}

int FailureExitCode(int failed) { return failed <= 0 ? 0 : (failed > 255 ? 255 : failed); }

}  // namespace Vorn::App
