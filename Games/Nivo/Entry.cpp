#include "Games/Nivo/Entry.h"

#include "Games/Nivo/Automation/Drivers.h"
#include "Games/Nivo/Data/Audio.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Session/Session.h"

namespace Nivo {

namespace {

// The audio test lists every file of the audio script, so the script set of this game folder is
// loaded first.
std::vector<std::string> SoundNames(const Vorn::Games::GameSpec& spec) {
    Lua::UseScriptsIn(spec.dir / "Scripts");
    return Sound::FileList();
}

}  // namespace

Vorn::Games::GameEntry Entry() {
    Vorn::Games::GameEntry entry;
    entry.id = "nivo";
    InstallDrivers();
    entry.create = Session::CreateSession;
    entry.soundNames = SoundNames;
    entry.outputArgs = {"nivo.report", "nivo.trace", "nivo.audio-record"};
    return entry;
}

}  // namespace Nivo
