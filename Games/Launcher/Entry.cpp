#include "Games/Launcher/Entry.h"

#include "Games/Launcher/Session/Session.h"

namespace Launcher {

Vorn::Games::GameEntry Entry() {
    Vorn::Games::GameEntry entry;
    entry.id = "launcher";
    // The hub takes no audio flag: it plays no sound.
    entry.create = [](bool, const Vorn::Games::GameSpec& spec, const std::string& savePath) -> std::unique_ptr<IGame> {
        return std::make_unique<Session>(spec, savePath);
    };
    entry.outputArgs = {"launcher.report"};
    return entry;
}

}  // namespace Launcher
