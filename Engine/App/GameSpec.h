#pragma once
// What the executable runs: one game under Games, the Launcher, or a Studio project.
// Built once at start-up (GameResolve.h) and handed by value to the game factory.
// Its default value describes the Launcher.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace Vorn::Games {

struct GameSpec {
    std::string id = "Launcher";             // compared lower-cased by the factory; names the settings folder
    std::string title = "Vorn";              // window title
    std::filesystem::path dir = "Games/Launcher";  // relative paths are taken from the asset root
    std::vector<std::string> rules;          // rule module names
    std::string level;                       // start level or entry script
    bool levelGiven = false;                 // --level was given
    bool newGame = false;
    bool editor = false;
    bool dev = false;                        // crash channel "dev" instead of "release"
    std::string mod;                         // active mod, empty for none
    bool borderless = false;                 // the game asks for a borderless window
    bool nativeResolution = false;           // keeps the retro pass off
    uint32_t steamAppId = 0;
    bool debugKeys = false;
    std::string uiScreen;
    std::string artStyle;
    bool touchTour = false;
    bool fixedStep = false;                  // a hidden or --frames run: every frame is the fixed step
    bool wholeRun = false;                   // the run ends in a screenshot of its last frame or a frame profile:
                                             // a tour whose verdict settles early still runs every frame
    bool studioProject = false;              // a Studio project, not a game under Games
    bool studioMode = false;                 // the in-program editor is running
    int32_t bridgePort = 7842;
    std::filesystem::path projectDir;        // absolute, canonical; empty without a project
    std::map<std::string, std::string> gameArgs;  // --game-arg pairs

    GameSpec() = default;
    GameSpec(const GameSpec&) = default;
    GameSpec(GameSpec&&) = default;
    GameSpec& operator=(const GameSpec&) = default;
    GameSpec& operator=(GameSpec&&) = default;
    ~GameSpec() = default;
};

}  // namespace Vorn::Games
