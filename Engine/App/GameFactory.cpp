#include "Engine/App/GameFactory.h"

#include "Engine/Scripting/Sandbox.h"
#include "Engine/Scripting/ScriptFiles.h"
#include "Games/Ossel/Session/Session.h"
#include "Games/Ferrant/Session/Session.h"
#include "Games/Launcher/Session/Session.h"
#include "Games/Corvane/Session/Session.h"
#include "Games/Veyl/Session.h"
#include "Games/Tamsek/Data/Sound/SoundCatalog.h"
#include "Games/Tamsek/Session/Session.h"
#include "Games/Nivo/Data/Audio.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Session/Session.h"

namespace Vorn::Games {

namespace {

// Sound lists of the three games that have one. Tamsek copies its sound catalogue; Nivo loads
// its scripts and lists every file of its audio script. Ossel's score.lua runs alone, without the game's API, and names the sounds.
std::vector<std::string> OsselSoundNames(const GameSpec& spec) {
    sol::state lua;
    Vorn::Scripts::OpenSandbox(lua);
    Ossel::CheckCall(Vorn::Scripts::RunFile(lua, Vorn::Scripts::ScriptFolder::Resolve(spec, "score.lua")));
    return Ossel::ReadStringList(lua, "sounds");
}
std::vector<std::string> TamsekSoundNames(const GameSpec&) { return Tamsek::SoundCatalog(); }
std::vector<std::string> NivoSoundNames(const GameSpec& spec) {
    namespace L = Nivo::Lua;
    const std::filesystem::path folder = spec.dir / "Scripts";
    if (folder != L::ScriptsFolder) {
        L::ScriptsFolder = folder;
        if (L::ScriptsLoaded) {
            const L::ScriptLoadResult r = L::LoadScripts();
            if (!r.ok) throw L::Error("Hollowmere's scripts (" + folder.generic_string() + "): " + r.error);
        }
    }
    L::EnsureScripts();
    return Nivo::Sound::FileList();
}

}  // namespace

std::unique_ptr<IGame> CreateGame(bool audio, const GameSpec& spec, const std::string& savePath) {
    const std::string id = LowerId(spec.id);
    if (id == "ossel") return std::make_unique<Ossel::Session>(audio, spec, savePath);
    if (id == "corvane") return std::make_unique<Corvane::Session>(audio, spec, savePath);
    if (id == "ferrant") return std::make_unique<Ferrant::Session>(audio, spec, savePath);
    if (id == "tamsek") return std::make_unique<Tamsek::Session>(audio, spec, savePath);
    if (id == "nivo") return Nivo::Session::CreateSession(audio, spec, savePath);
    if (id == "veyl") return std::make_unique<Veyl::Session>(audio, spec, savePath);
    return std::make_unique<Launcher::Session>(spec, savePath);
}

std::vector<std::string> GameSoundNames(const GameSpec& spec) {
    const std::string id = LowerId(spec.id);
    if (id == "ossel") return OsselSoundNames(spec);
    if (id == "tamsek") return TamsekSoundNames(spec);
    if (id == "nivo") return NivoSoundNames(spec);
    return {};
}

}  // namespace Vorn::Games
