/*
 * Builds the game's registry entry: its id and the factory for its sessions.
 */
#include "Games/Veyl/Entry.h"

#include "Games/Veyl/Session/Session.h"

namespace Veyl {

Vorn::Games::GameEntry Entry() {
    Vorn::Games::GameEntry entry;
    entry.id = "veyl";
    entry.create = Vorn::Games::CreateSession<Session>;
    return entry;
}

}  // namespace Veyl
