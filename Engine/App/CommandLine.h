#pragma once
// The command line: every option's value, its parser and the checks of its values.
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Vorn::App {

struct Options {
    bool hidden = false;
    bool showUi = false;
    bool paused = false;
    bool silent = false;
    bool selfTest = false;
    bool audioTest = false;
    bool benchmark = false;
    bool benchmarkAudio = false;
    bool editor = false;
    bool dev = false;
    bool studio = false;
    bool newGame = false;
    bool levelGiven = false;
    bool listPads = false;
    bool watchPads = false;
    bool noCrashUpload = false;
    bool touchTour = false;
    bool demoTour = false;
    bool levelTour = false;
    bool movementTour = false;
    bool courseTour = false;
    bool retroAllowed = true;
    bool help = false;  // --help or -h: print the option table and stop

    int windowModeOverride = -1;  // -1 none, 0 windowed, 1 borderless
    int languageOverride = -1;    // -1 none, 0 English, 1 Arabic

    int frames = 0;  // 0: no frame limit
    int bridgePort = 7842;
    int windowWidth = 0;  // 0: no forced size
    int windowHeight = 0;

    std::string settingsFile, saveFile, profile, game, project, level, present, pads, mod, assetRoot,
        screenshot, loadingScreen, uiScreen, artStyle, compileScripts, packSource, packOutput;

    std::map<std::string, std::string> gameArgs;

    // 1 demo, 2 level, 3 movement, 4 course, 0 none (in that priority).
    int TourKind() const;
};

// Reads the arguments after the program name, in order; a later option overrides an earlier one.
// --help or -h stops the reading there: the rest is not looked at.
// A value is taken whole or refused: throws Vorn::Util::UsageError with the option's message (a
// number with trailing junk, an empty path or name, a number out of the option's range).
Options ParseOptions(const std::vector<std::string>& args);
Options ParseOptions(int argc, char** argv);

// The option table printed by --help: a heading, one line per option, then the ids --game takes.
std::string HelpText(const std::vector<std::string>& gameIds = {});
// Every option name the parser knows, --help and -h included.
std::vector<std::string> OptionNames();

// Advances index and returns the argument there; throws "Missing value for <option>" past the end.
const std::string& OptionValue(const std::vector<std::string>& args, size_t& index);

// Parses WIDTHxHEIGHT, both wholly digits (width at least 160, height at least 120); throws the
// option's message.
void ParseWindowSize(const std::string& value, int& width, int& height);

// --present, else VORN_PRESENT: "", "dxgi" or "gl"; anything else throws.
std::string PresentChoice(const Options& options);
// --pads, else VORN_PADS: "", "wgi" or "glfw"; anything else throws.
std::string PadsChoice(const Options& options);

// Refuses, before anything is made, every output the user named that cannot be written there
// (--screenshot, --loading-screen, --profile, VORN_BENCH_FRAME_CPU, the game arguments named in
// outputArgs and, for each of `companions` {key, ending} given, the file at the key's path + the
// ending), each looked at itself and never through a link: a link, a pipe, a socket, a folder,
// another user's file, a missing folder, no right to write there. A device node is taken
// (written into later). Touches nothing.
void CheckOutputPaths(const Options& options, const std::vector<std::string>& outputArgs = {},
                      const std::vector<std::pair<std::string, std::string>>& companions = {});

// The exit code for a count of failed checks: the system keeps only 8 bits of a status, so a
// count of 256 must not read as success.
int FailureExitCode(int failed);

}  // namespace Vorn::App
