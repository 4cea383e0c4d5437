/*
 * Copies the parsed options onto the spec of the chosen game or project, then derives the crash
 * reporter's settings from the finished spec. CrashSetupFor reads the spec's dir, dev and
 * gameArgs, so BuildRunSpec has to run first. A game, project or mod that fails to resolve leaves
 * BuildRunSpec as an exception.
 */
#include "Engine/App/GameResolveStartup.h"

#include "Engine/App/GameResolve.h"
#include "Engine/Assets/AssetRoot.h"

namespace Vorn::App {

using Vorn::Games::GameSpec;

GameSpec BuildRunSpec(const Options& o, const std::vector<std::string>& gameIds) {
    GameSpec spec = (o.studio || !o.project.empty()) ? Vorn::Games::StudioProjectSpec(o.project, o.studio)
                                                     : Vorn::Games::ResolveGameSpec(o.game, gameIds);
    spec.bridgePort = o.bridgePort;
    spec.editor = spec.studioMode ? true : o.editor;
    if (!o.level.empty()) spec.level = o.level;
    spec.levelGiven = o.levelGiven;
    spec.newGame = o.newGame;
    spec.uiScreen = o.uiScreen;
    spec.artStyle = o.artStyle;
    // Reads spec.editor, so it must follow that assignment; a Studio run becomes a dev run this
    // way.
    spec.dev = o.dev || spec.editor;
    Vorn::Games::ApplyMod(spec, o.mod);
    spec.touchTour = o.touchTour;
    spec.fixedStep = o.hidden || o.frames > 0;
    spec.wholeRun = (!o.screenshot.empty() && o.frames > 0) || !o.profile.empty();
    spec.gameArgs = o.gameArgs;
    return spec;
}

std::string ReadGameVersion(const GameSpec& spec) {
    std::string text = Vorn::Package::ReadFileOptional(spec.dir / "VERSION.txt").value_or("");
    const size_t end = text.find_last_not_of("\n\r ");
    // For text of only line ends and spaces, end is npos and erase(0) empties it.
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text.empty() ? "0.0.0" : text;
}

CrashSetup CrashSetupFor(const GameSpec& spec, const Options& o) {
    CrashSetup setup;
    setup.version = ReadGameVersion(spec);
    setup.channel = spec.dev ? "dev" : "release";
    setup.uploadEnabled = !o.hidden && !o.silent && !o.selfTest && !o.audioTest && !o.noCrashUpload;
    // Overrides the options both ways: exactly "1" enables uploads even in a hidden run, other
    // text disables them.
    if (auto it = spec.gameArgs.find("crash.upload"); it != spec.gameArgs.end()) setup.uploadEnabled = it->second == "1";
    if (auto it = spec.gameArgs.find("crash.server"); it != spec.gameArgs.end()) setup.endpoint = it->second;
    return setup;
}

}  // namespace Vorn::App
