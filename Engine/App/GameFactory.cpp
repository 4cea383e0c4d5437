#include "Engine/App/GameFactory.h"

#include "Engine/App/PlaceholderSession.h"
#include "Games/Corvane/Session/Session.h"

namespace Vorn::Games {

namespace {

// Games not in the build yet get a placeholder session naming the missing game. Each game's entry
// is replaced by its real session (and the Launcher's by the game hub) in the change that builds
// that game.
std::unique_ptr<IGame> Placeholder(const char* game, const GameSpec& spec, const std::string& savePath) {
    return std::make_unique<PlaceholderSession>(game, spec, savePath);
}

// Sound lists of the three games that have one. Each stays empty until its game is built:
// ossel runs its score.lua, tamsek copies its sound catalogue, nivo loads its scripts and lists
// every file of its audio script.
std::vector<std::string> OsselSoundNames(const GameSpec&) { return {}; }
std::vector<std::string> TamsekSoundNames(const GameSpec&) { return {}; }
std::vector<std::string> NivoSoundNames(const GameSpec&) { return {}; }

}  // namespace

std::unique_ptr<IGame> CreateGame(bool audio, const GameSpec& spec, const std::string& savePath) {
    const std::string id = LowerId(spec.id);
    if (id == "ossel") return Placeholder("Ossel", spec, savePath);
    if (id == "corvane") return std::make_unique<Corvane::Session>(audio, spec, savePath);
    if (id == "ferrant") return Placeholder("Ferrant", spec, savePath);
    if (id == "tamsek") return Placeholder("Tamsek", spec, savePath);
    if (id == "nivo") return Placeholder("Nivo", spec, savePath);
    if (id == "veyl") return Placeholder("Veyl", spec, savePath);
    return Placeholder("Launcher", spec, savePath);
}

std::vector<std::string> GameSoundNames(const GameSpec& spec) {
    const std::string id = LowerId(spec.id);
    if (id == "ossel") return OsselSoundNames(spec);
    if (id == "tamsek") return TamsekSoundNames(spec);
    if (id == "nivo") return NivoSoundNames(spec);
    return {};
}

}  // namespace Vorn::Games
