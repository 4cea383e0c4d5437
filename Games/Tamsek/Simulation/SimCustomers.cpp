// Customers: admission with an order, who a dish goes to, payment and walkouts.
#include <algorithm>
#include <cmath>

#include "Games/Tamsek/Simulation/Sim.h"

namespace Tamsek {

// Admits guests with an order, matches finished dishes to them, and ends each visit as a payment
// or a walkout. A guest waits in state 1 or 2, gets 3 once the order is complete and 4 on a
// walkout. Customer and walker refer to each other, the customer by index into walkers and the
// walker by customer id, so reordering walkers would break the link. Admission and payment ask a
// rules hook first and use the built-in calculation when it returns false. CustomerById relies on
// customers staying in id order.
Customer* Sim::CustomerById(int32_t id) {
    // Ids are handed out in admission order, so the list is sorted by id.
    auto it = std::lower_bound(customers.begin(), customers.end(), id,
                               [](const Customer& c, int32_t v) { return c.id < v; });
    // lower_bound gives the first id not below the wanted one, so equality must be checked: with
    // ids 3 and 7, asking for 5 lands on 7 and yields null.
    return it != customers.end() && it->id == id ? &*it : nullptr;
}

Point Sim::GuestPoint(const Customer& c) const {
    if (c.walker < 0 || static_cast<size_t>(c.walker) >= walkers.size()) return Layout().service;
    return GuestPathPoint(Layout(), walkers[c.walker]);
}

int32_t Sim::WaitingCount() const {
    int32_t n = 0;
    for (const Customer& c : customers)
        if (c.state == 1 || c.state == 2) ++n;
    return n;
}

// All draws here come from customerRng in a fixed order, so adding, moving or skipping one changes
// every later built-in order for the same seed.
void Sim::AdmitCustomer(int32_t kind) {
    if (!data || kind < 0 || static_cast<size_t>(kind) >= data->customers.size()) return;
    // A lone chef gets no new guests during an incident; they count as turned away and are not
    // queued for later.
    if (incident != 0 && crewSize == 1 && !clockHeld) {
        ++turnedAway;
        return;
    }
    // Tables in state 2 use up the same limit as waiting guests: with maxOrders 6, four waiting
    // guests and two such tables refuse the next arrival.
    int32_t busy = WaitingCount();
    for (const Table& t : tables)
        if (t.state == 2) ++busy;
    if (busy >= profile.maxOrders) {
        ++turnedAway;
        return;
    }
    const CustomerDef& type = data->customers[kind];
    Customer c;
    c.id = nextCustomerId++;
    c.kind = kind;
    c.arrivalTick = tick;
    const float shade = HasUpgrade("shade_awning") ? 1.15f : 1.0f;
    // Adding 0.5 rounds to the nearest tick: 60 s of patience at scale 1 with the awning gives 60
    // * 1.15 * 120 = 8280 ticks.
    c.patienceTicks = static_cast<int64_t>(profile.patienceScale * type.patience * shade * 120.0f + 0.5f);
    c.patienceDeadline = tick + c.patienceTicks;
    c.state = 1;
    c.table = -1;

    // A hook that declines may have left lines behind, so they are cleared before the built-in
    // order is drawn.
    if (!OnAdmit(c, c.lines)) {
        c.lines.clear();
        const int32_t most = std::min(profile.maxItems, type.maxItems);
        const int32_t count = most > 1 ? 1 + static_cast<int32_t>(NextRandom(customerRng) % static_cast<uint64_t>(most)) : 1;
        const std::vector<int32_t>& menu = data->shift.recipes;
        for (int32_t i = 0; i < count && !menu.empty(); ++i) {
            OrderLine line;
            line.recipe = menu.size() > 1 ? menu[NextRandom(customerRng) % menu.size()] : menu[0];
            const RecipeDef& r = data->recipes[line.recipe];
            if (!r.needLarge.empty() && NextRandomFloat(customerRng) < 0.25f) line.size = 1;
            if (data->shift.requests) {
                // The roll is drawn before the recipe's mods are looked at, so a recipe without
                // any still uses up one number.
                const float roll = NextRandomFloat(customerRng);
                if (type.modChance > roll && !r.mods.empty()) {
                    const int32_t m = r.mods.size() > 1 ? r.mods[NextRandom(customerRng) % r.mods.size()] : r.mods[0];
                    if (m >= 0 && static_cast<size_t>(m) < data->modifiers.size())
                        line.mods = static_cast<int32_t>(1u << (static_cast<uint32_t>(data->modifiers[m].bit) & 31));
                }
            }
            line.packaged = type.packaged ? 1 : 0;
            c.lines.push_back(line);
        }
    }

    WalkState w;
    w.customer = c.id;
    w.kind = kind;
    // Takes the lowest free even slot: with 0 and 4 held, the guest gets 2. A walker that has
    // finished leaving no longer holds its slot.
    for (int32_t slot = 0;; slot += 2) {
        bool taken = false;
        for (const WalkState& o : walkers) {
            const bool gone = o.state == 2 && o.progress <= 0;
            if (!gone && o.slot == slot) {
                taken = true;
                break;
            }
        }
        if (!taken) {
            w.slot = slot;
            break;
        }
    }
    // The size before the push is the index w will get, so no other walker may be added between
    // here and the push.
    c.walker = static_cast<int32_t>(walkers.size());
    SeatGuest(c, w);
    walkers.push_back(w);
    customers.push_back(c);
    for (Chef& chef : chefs)
        if (chef.ticket == -1) chef.ticket = c.id;
    ++admitted;
    Emit(EvArrived, PackPoint(GuestPathPoint(Layout(), w)), c.id, kind);
}

// Returns the id of the waiting guest with the nearest deadline who has an unserved line matching
// recipe, size, mods and boxing, or -1. On equal deadlines the earlier admission wins, because the
// comparison is strict.
int32_t Sim::ServeTarget(const Dish& item) const {
    if (!item.finished) return -1;
    const Customer* best = nullptr;
    for (const Customer& c : customers) {
        if (c.table != -1 || (c.state != 1 && c.state != 2) || c.patienceDeadline <= tick) continue;
        bool wants = false;
        for (const OrderLine& l : c.lines)
            if (!l.served && l.recipe == item.recipe && l.size == item.size &&
                static_cast<uint32_t>(l.mods) == item.mods && l.packaged == item.boxed)
                wants = true;
        if (!wants) continue;
        if (!best || c.patienceDeadline < best->patienceDeadline) best = &c;
    }
    return best ? best->id : -1;
}

void Sim::FinishOrder(Customer& c) {
    // Guards against paying twice for the same order.
    if (c.completed) return;
    c.completed = 1;
    c.state = 3;
    // Table extras add the plain menu price to both revenue and tips, and nothing is earned while
    // the clock is held. Neither case touches served or combo.
    if (c.tableExtra || clockHeld) {
        if (!clockHeld) {
            int32_t sum = 0;
            for (const OrderLine& l : c.lines)
                if (l.recipe >= 0 && static_cast<size_t>(l.recipe) < data->recipes.size()) sum += data->recipes[l.recipe].price;
            revenue += sum;
            tips += sum;
        }
        if (c.table >= 0) StartEating(c);
        const Point at = c.table >= 0 ? TablePointOf(c.table) : Layout().service;
        Emit(EvServed, PackPoint(at), c.id, 0);
        return;
    }
    const CustomerDef& type = data->customers[c.kind];
    int32_t base = 0, tip = 0;
    if (!OnServe(c, base, tip)) {
        const bool boxes = HasUpgrade("takeaway_boxes");
        int32_t sum = 0;
        for (const OrderLine& l : c.lines) {
            if (l.recipe < 0 || static_cast<size_t>(l.recipe) >= data->recipes.size()) continue;
            const RecipeDef& r = data->recipes[l.recipe];
            int32_t value = l.size == 1 ? r.priceLarge : r.price;
            if (l.packaged) {
                // Boxing adds a tenth, at least 1, or with the upgrade three tenths, at least 3: a
                // dish worth 14 gains 1 or 4.
                value += boxes ? std::max(3, static_cast<int32_t>(0.3f * static_cast<float>(value)))
                               : std::max(1, static_cast<int32_t>(0.1f * static_cast<float>(value)));
            }
            sum += value;
        }
        base = static_cast<int32_t>(type.payout * static_cast<float>(sum));
        float frac = 0;
        if (c.patienceTicks > 0)
            frac = std::clamp(static_cast<float>(c.patienceDeadline - tick) / static_cast<float>(c.patienceTicks), 0.0f, 1.0f);
        // With base 40, half the patience left, type.tip 1 and combo 3, the tip is 40 * 0.25 * 0.5
        // * 1.3 = 6.5, cut to 6. Combo is read before this order raises it, and its bonus stops at
        // double.
        tip = static_cast<int32_t>(static_cast<float>(base) * 0.25f * frac * type.tip *
                                   std::min(1.0f + 0.1f * static_cast<float>(combo), 2.0f));
    }
    revenue += base + tip;
    tips += tip;
    ++served;
    ++combo;
    bestCombo = std::max(bestCombo, combo);
    Emit(EvServed, PackPoint(GuestPoint(c)), c.id, base + tip);
    if (c.walker >= 0 && static_cast<size_t>(c.walker) < walkers.size()) {
        WalkState& w = walkers[c.walker];
        // Only a guest without a table starts leaving now; a seated one goes on to eat.
        if (c.table < 0) w.state = 2;
        w.served = 1;
        w.leaveTick = tick + 144;
    }
    if (c.table >= 0) StartEating(c);
}

void Sim::Walkout(Customer& c) {
    c.state = 4;
    if (c.table >= 0) ClearTable(c.table);
    if (c.tableExtra) return;
    int32_t change = -1;
    OnWalkout(c, change);
    // Must be read before walkouts goes up, as the upgrade spares only the first one. A hook
    // result of zero or more leaves hearts unchanged.
    const bool spared = walkouts == 0 && HasUpgrade("second_chance");
    if (!spared && change < 0) hearts += change;
    ++walkouts;
    combo = 0;
    Emit(EvWalkout, 0, c.id, 0);
    Emit(EvHearts, 0, hearts, 0);
    if (c.walker >= 0 && static_cast<size_t>(c.walker) < walkers.size()) {
        WalkState& w = walkers[c.walker];
        w.state = 2;
        if (w.leaveTick < tick) w.leaveTick = tick;
    }
}

}  // namespace Tamsek
