// The screen dispatcher's debug rows; the dispatcher itself is the session's
// (Games/Tamsek/Session/SessionDispatcher.cpp).
#include <cstdio>
#include <string>
#include <vector>

#include "Games/Tamsek/Menus/Dispatcher.h"
#include "Games/Tamsek/Simulation/Sim.h"

namespace Tamsek {

// Turns a kitchen's state into lines of text for the debug overlay: one for the shift, one for
// orders and money, then one for each chef present. It reads the simulation and changes nothing. A
// null simulation gives the single row "no sim". The rows share one buffer, so each is copied into
// the list before the next is written.
std::vector<std::string> DebugRowLines(const Sim* sim) {
    std::vector<std::string> rows;
    char line[256];
    if (!sim) {
        rows.emplace_back("no sim");
        return rows;
    }
    std::snprintf(line, sizeof line, "tick %lld  phase %d  players %d", static_cast<long long>(sim->tick),
                  int(sim->phase), int(sim->chefCount));
    rows.emplace_back(line);
    int active = 0;
    // Customers in other states still count in the orders total: states 1, 2 and 4 give "orders 3
    // active=2".
    for (const Customer& c : sim->customers)
        if (c.state == 1 || c.state == 2) ++active;
    std::snprintf(line, sizeof line, "orders %zu active=%d | items %zu | hearts %d | revenue %d", sim->customers.size(),
                  active, sim->items.size(), int(sim->hearts), int(sim->revenue));
    rows.emplace_back(line);
    for (const Chef& c : sim->chefs) {
        if (!c.present) continue;
        // "carried" shows the first hand alone, and "doing" is 1 when the chef has a work station,
        // index 0 included.
        std::snprintf(line, sizeof line, "chef%d pos(%.1f,%.1f) target %d carried %d doing %d", int(c.seat),
                      double(c.position.x), double(c.position.y), int(c.target), int(c.hands[0]),
                      c.workStation >= 0 ? 1 : 0);
        rows.emplace_back(line);
    }
    return rows;
}

}  // namespace Tamsek
