// Patio tables: seating odd-numbered guests, serving at the table, eating, one extra per table,
// leaving and the dirty table a chef clears.
#include <algorithm>

#include "Games/Tamsek/Simulation/Sim.h"

namespace Tamsek {

// Takes the first table in state 0. The guest stays unseated when no table is free, the kind is
// negative or the kind takes its food packaged. Even ids are refused too, unless the clock is held
// in a sandbox shift.
void Sim::SeatGuest(Customer& c, WalkState& w) {
    if (tables.empty() || c.kind < 0 || data->customers[c.kind].packaged) return;
    if (!(clockHeld && data->shift.sandbox) && c.id % 2 == 0) return;
    size_t index = tables.size();
    for (size_t i = 0; i < tables.size(); ++i)
        if (tables[i].state == 0) {
            index = i;
            break;
        }
    if (index == tables.size()) return;
    Table& t = tables[index];
    w.table = c.table = static_cast<int32_t>(index);
    t.state = 1;
    t.customer = c.id;
    t.walker = c.walker;
    // With tableGroups a crew of 1 gives a group of 2, and a larger crew gives 3. The order is
    // then padded with copies of its first line: a group of 3 with maxItems 2 ends with two lines.
    t.group = data->shift.tableGroups ? std::min(crewSize + 1, 3) : 1;
    const size_t want = static_cast<size_t>(std::max(1, std::min(profile.maxItems, t.group)));
    while (!c.lines.empty() && c.lines.size() < want) c.lines.push_back(c.lines.front());
    // ServeTable compares packaged with the dish's boxed flag, so a line still marked packaged
    // would refuse an unboxed dish at the table.
    for (OrderLine& l : c.lines) l.packaged = 0;
    c.patienceTicks += SecondsToTicks(HasUpgrade("patio_shade") ? 50.0f : 20.0f);
    // The deadline restarts from this tick with the enlarged patience, so time already spent
    // waiting is given back.
    c.patienceDeadline = tick + c.patienceTicks;
}

void Sim::ServeTable(Chef& chef, Customer& c) {
    const int32_t h = chef.hands[0];
    Dish* item = h >= 0 ? Item(h) : nullptr;
    if (!item) return;
    OrderLine* line = nullptr;
    // Served lines are skipped, so an order for two equal dishes takes two separate serves.
    for (OrderLine& l : c.lines)
        if (!l.served && item->finished && l.recipe == item->recipe && l.size == item->size &&
            static_cast<uint32_t>(l.mods) == item->mods && l.packaged == item->boxed) {
            line = &l;
            break;
        }
    if (!line) {
        chef.status = "No matching order - keep your dish";
        chef.statusUntil = tick + 240;
        return;
    }
    line->served = 1;
    // The hand is emptied together with the dish, or it would keep the id of a dish that is gone.
    DestroyDish(h);
    chef.hands[0] = -1;
    ++chef.serves;
    chef.actionTime = 0.45f;
    chef.status = "Served!";
    chef.statusUntil = tick + 180;
    const bool all = std::all_of(c.lines.begin(), c.lines.end(), [](const OrderLine& l) { return l.served != 0; });
    if (all) {
        c.state = 3;
        FinishOrder(c);
        return;
    }
    c.state = 2;
    // Reached only while other lines are still open. The flag grants the patience bonus once per
    // customer, however many lines follow.
    if (!c.firstBite) {
        c.firstBite = 1;
        c.patienceDeadline +=
            SecondsToTicks(data->partialPatience + (HasUpgrade("first_bite") ? data->firstBiteExtra : 0.0f));
    }
    Emit(EvServed, PackPoint(chef.position), c.id, 0);
}

void Sim::StartEating(Customer& c) {
    if (c.table < 0 || static_cast<size_t>(c.table) >= tables.size()) return;
    Table& t = tables[static_cast<size_t>(c.table)];
    t.state = 2;
    // An extra has its own, by default shorter, eating time. TickTables compares this deadline
    // with the tick.
    t.until = tick + SecondsToTicks(static_cast<float>(c.tableExtra ? Setting("extra_eating", 5) : Setting("table_eating", 12)));
    if (c.walker >= 0 && static_cast<size_t>(c.walker) < walkers.size()) {
        WalkState& w = walkers[c.walker];
        w.state = 1;
        w.progress = 1.0f;
        w.served = 1;
        w.leaveTick = tick + 144;
    }
}

// Starts the departure: the table stays in state 4 for 3.2 s by default, 384 ticks, before
// TickTables makes it dirty in state 5.
void Sim::ClearTable(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= tables.size()) return;
    Table& t = tables[static_cast<size_t>(index)];
    t.state = 4;
    t.until = tick + SecondsToTicks(static_cast<float>(Setting("table_departure", 3.2)));
    if (t.walker >= 0 && static_cast<size_t>(t.walker) < walkers.size()) {
        walkers[t.walker].state = 2;
        walkers[t.walker].leaveTick = 0;
    }
}

void Sim::TickTables() {
    for (size_t i = 0; i < tables.size(); ++i) {
        Table& t = tables[i];
        if (t.state == 2 && tick >= t.until) {
            // extraOrdered is set before the extra is built, so when that meal ends in state 2
            // again the table goes to ClearTable instead of ordering once more.
            if (data->shift.tableExtras && !t.extraOrdered && phase != 2 && WaitingCount() < profile.maxOrders) {
                t.extraOrdered = 1;
                std::vector<int32_t> extras;
                for (int32_t r : data->shift.recipes) {
                    const std::string& id = data->recipes[r].id;
                    if (id == "tea" || id == "pickles" || id == "rice_pudding") extras.push_back(r);
                }
                const Customer* guest = CustomerById(t.customer);
                // This check also protects the modulo below from an empty list and the copies
                // below from a null guest.
                if (extras.empty() || !guest) {
                    ClearTable(static_cast<int32_t>(i));
                    continue;
                }
                Customer c;
                c.id = nextCustomerId++;
                c.kind = guest->kind;
                c.walker = guest->walker;
                c.table = static_cast<int32_t>(i);
                c.tableExtra = 1;
                c.state = 1;
                c.arrivalTick = tick;
                c.patienceTicks = SecondsToTicks(static_cast<float>(Setting("extra_patience", 35)));
                c.patienceDeadline = tick + c.patienceTicks;
                OrderLine line;
                line.recipe = extras[static_cast<size_t>(NextRandom(incidentRng) % extras.size())];
                c.lines.push_back(line);
                // The table now follows the extra's customer id, while the walker stays the same
                // and is only pointed at the new order.
                t.customer = c.id;
                t.state = 3;
                if (t.walker >= 0 && static_cast<size_t>(t.walker) < walkers.size()) {
                    walkers[t.walker].customer = c.id;
                    walkers[t.walker].served = 0;
                }
                // Copied out first because c is moved into the list before the event is sent. The
                // push may also move the stored customers, so guest must not be read after it.
                const int32_t id = c.id, kind = c.kind;
                customers.push_back(std::move(c));
                Emit(EvArrived, PackPoint(TablePointOf(static_cast<int32_t>(i))), id, kind);
            } else {
                ClearTable(static_cast<int32_t>(i));
            }
        } else if (t.state == 4 && tick >= t.until) {
            t.state = 5;
            t.clearProgress = 0;
        }
    }
}

}  // namespace Tamsek
