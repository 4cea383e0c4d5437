/*
 * Builds the registry record for id "ferrant": its Session factory and a music-record output with
 * a .txt companion.
 */
#include "Games/Ferrant/Entry.h"

#include "Games/Ferrant/Session/Session.h"

namespace Ferrant {

Vorn::Games::GameEntry Entry() {
    Vorn::Games::GameEntry entry;
    entry.id = "ferrant";
    entry.create = Vorn::Games::CreateSession<Session>;
    entry.outputArgs = {"ferrant.music_record"};
    entry.outputCompanions = {{"ferrant.music_record", ".txt"}};
    return entry;
}

}  // namespace Ferrant
