#include "Games/Tamsek/Entry.h"

#include "Games/Tamsek/Data/Sound/SoundCatalog.h"
#include "Games/Tamsek/Session/Session.h"
#include "Games/Tamsek/Tests/TamsekTests.h"

namespace Tamsek {

Vorn::Games::GameEntry Entry() {
    Vorn::Games::GameEntry entry;
    entry.id = "tamsek";
    // The shell holds the session's slots, which own the session.
    entry.create = [](bool audio, const Vorn::Games::GameSpec& spec, const std::string& savePath) {
        return SessionSlots::Hold(std::make_unique<Session>(audio, spec, savePath));
    };
    entry.soundNames = [](const Vorn::Games::GameSpec&) { return SoundCatalog(); };
    entry.selfTest = RunTamsekTests;
    entry.studioFolder = "Games/Tamsek";  // the kitchen game hosts Vorn Studio
    entry.outputArgs = {"tamsek.layout-json", "tamsek.audio-record"};
    return entry;
}

}  // namespace Tamsek
