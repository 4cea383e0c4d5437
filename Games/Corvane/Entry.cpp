#include "Games/Corvane/Entry.h"

#include "Games/Corvane/Session/Session.h"

namespace Corvane {

Vorn::Games::GameEntry Entry() {
    Vorn::Games::GameEntry entry;
    entry.id = "corvane";
    entry.create = [](bool audio, const Vorn::Games::GameSpec& spec, const std::string& savePath) -> std::unique_ptr<IGame> {
        return std::make_unique<Session>(audio, spec, savePath);
    };
    return entry;
}

}  // namespace Corvane
