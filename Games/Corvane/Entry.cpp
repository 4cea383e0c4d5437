/*
 * Builds the game's registry entry, with the factory that creates its Session and one output
 * argument.
 */
#include "Games/Corvane/Entry.h"

#include "Games/Corvane/Session/Session.h"

namespace Corvane {

Vorn::Games::GameEntry Entry() {
    Vorn::Games::GameEntry entry;
    entry.id = "corvane";
    entry.create = Vorn::Games::CreateSession<Session>;
    entry.outputArgs = {"corvane.record_par"};
    return entry;
}

}  // namespace Corvane
