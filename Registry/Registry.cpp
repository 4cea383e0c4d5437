/*
 * Joins the entries the game folders offer into one catalog, passing the hub's apart so its id is
 * not listed.
 */
#include "Registry/Registry.h"

#include "Games/Corvane/Entry.h"
#include "Games/Ferrant/Entry.h"
#include "Games/Launcher/Entry.h"
#include "Games/Nivo/Entry.h"
#include "Games/Ossel/Entry.h"
#include "Games/Tamsek/Entry.h"
#include "Games/Veyl/Entry.h"

namespace Vorn::Registry {

const Vorn::Games::GameCatalog& Games() {
    // Built on the first call, even when threads race; the entries' order is the order --help
    // shows.
    static const Vorn::Games::GameCatalog catalog(
        {
            Ossel::Entry(),
            Corvane::Entry(),
            Ferrant::Entry(),
            Tamsek::Entry(),  // its self-test group runs in --self-test
            Nivo::Entry(),
            Veyl::Entry(),
        },
        Launcher::Entry());
    return catalog;
}

}  // namespace Vorn::Registry
