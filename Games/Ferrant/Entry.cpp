#include "Games/Ferrant/Entry.h"

#include "Games/Ferrant/Session/Session.h"

namespace Ferrant {

Vorn::Games::GameEntry Entry() {
    Vorn::Games::GameEntry entry;
    entry.id = "ferrant";
    entry.create = [](bool audio, const Vorn::Games::GameSpec& spec, const std::string& savePath) -> std::unique_ptr<IGame> {
        return std::make_unique<Session>(audio, spec, savePath);
    };
    return entry;
}

}  // namespace Ferrant
