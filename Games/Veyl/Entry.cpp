#include "Games/Veyl/Entry.h"

#include "Games/Veyl/Session/Session.h"

namespace Veyl {

Vorn::Games::GameEntry Entry() {
    Vorn::Games::GameEntry entry;
    entry.id = "veyl";
    entry.create = [](bool audio, const Vorn::Games::GameSpec& spec, const std::string& savePath) -> std::unique_ptr<IGame> {
        return std::make_unique<Session>(audio, spec, savePath);
    };
    return entry;
}

}  // namespace Veyl
