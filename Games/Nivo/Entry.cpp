#include "Games/Nivo/Entry.h"

#include "Games/Nivo/Data/Audio.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Session/Session.h"

namespace Nivo {

namespace {

// The audio test lists every file of the audio script, so the script set is loaded from this
// game folder first (again when an earlier set came from another one).
std::vector<std::string> SoundNames(const Vorn::Games::GameSpec& spec) {
    const std::filesystem::path folder = spec.dir / "Scripts";
    if (folder != Lua::ScriptsFolder) {
        Lua::ScriptsFolder = folder;
        if (Lua::ScriptsLoaded) {
            const Lua::ScriptLoadResult r = Lua::LoadScripts();
            if (!r.ok) throw Lua::Error("Hollowmere's scripts (" + folder.generic_string() + "): " + r.error);
        }
    }
    Lua::EnsureScripts();
    return Sound::FileList();
}

}  // namespace

Vorn::Games::GameEntry Entry() {
    Vorn::Games::GameEntry entry;
    entry.id = "nivo";
    entry.create = Session::CreateSession;
    entry.soundNames = SoundNames;
    return entry;
}

}  // namespace Nivo
