// The kitchen fixtures' last scenarios: chefs racing for one item, portion or station, burning,
// walkouts, multi-line and partial deliveries, rejected dishes, the window's choice of customer,
// the curated b days, a stale grab edge and the two ways a shift ends.
#include <memory>
#include <string>
#include <vector>

#include "Engine/Online/ByteCodec.h"
#include "Games/Tamsek/Session/Room/KitchenSnapshot.h"
#include "Games/Tamsek/Session/Seats.h"
#include "Games/Tamsek/Session/Session.h"
#include "Games/Tamsek/Session/Tour.h"
#include "Games/Tamsek/Tests/KitchenStaging.h"

namespace Tamsek::Tests {

namespace {

// Turns data ids into table indices through IndexOf; callers test for a negative index before
// relying on one. It keeps a reference to the DataSet, so it must not outlive it.
struct Lookup {
    explicit Lookup(const DataSet& d) : data(d) {}
    int32_t Container(const char* id) const { return IndexOf(data.containerIndex, id); }
    int32_t Recipe(const char* id) const { return IndexOf(data.recipeIndex, id); }
    int32_t Regular() const { return IndexOf(data.customerIndex, "regular"); }
    const DataSet& data;
};

// Puts the chef in front of the station, then turns them half a circle from the station's own
// facing. The target is written by hand, so a test can act on the very next tick.
void AtStation(Sim& sim, int chef, int station) {
    PlaceChefAtStation(sim, chef, station);
    sim.chefs[static_cast<size_t>(chef)].facing = sim.stations[static_cast<size_t>(station)].facing + 3.14159265f;
    sim.chefs[static_cast<size_t>(chef)].target = station;
}

// Puts a finished dish straight into the chef's first hand slot, skipping the cooking steps. The
// id is copied out before the move, so nothing reads the reference afterwards and tests carry on
// with the id alone.
int32_t GiveDish(Sim& sim, int chef, int32_t container, int32_t recipe, int32_t size = 0) {
    Dish& d = sim.CreateDish(container, size);
    d.recipe = recipe;
    d.finished = 1;
    const int32_t id = d.id;
    ItemPlace place{ItemPlace::Chef, static_cast<int16_t>(chef), 0};
    sim.MoveDish(id, place);
    return id;
}

// A refused admission shows only as an unchanged customer count, which comes back as null. The
// pointer leads into sim.customers, so tests that go on ticking keep the id and look the guest up
// again with CustomerById.
Customer* Admit(Sim& sim, int32_t kind) {
    const size_t before = sim.customers.size();
    sim.AdmitCustomer(kind);
    return sim.customers.size() > before ? &sim.customers.back() : nullptr;
}

void Races(const DataSet& data, Check check) {
    const Lookup id(data);
    {
        auto sim = MakeSim(data, 2);
        KitchenStep k(*sim);
        const int counter = FindStation(*sim, data, "counter_a");
        check(counter >= 0, "counter exists");
        // Stays -1 when the counter is missing. An empty hand is negative as well, so the checks
        // below test bowl >= 0 first; otherwise empty hands could be taken for holders.
        int32_t bowl = -1;
        if (counter >= 0) {
            bowl = sim->CreateDish(id.Container("bowl_small"), 0).id;
            sim->MoveDish(bowl, ItemPlace{ItemPlace::Slot, static_cast<int16_t>(counter), 0});
            AtStation(*sim, 0, counter);
            AtStation(*sim, 1, counter);
            InputFrames::Clear(k.frames);
            // Both presses sit in the same tick's frames, which makes it a real race: if the
            // second chef acted a tick later, the test would only show that an empty counter gives
            // nothing.
            k.frames[0].interact = k.frames[1].interact = 1;
            k.Raw(1);
        }
        const int holders = (sim->chefs[0].hands[0] == bowl) + (sim->chefs[1].hands[0] == bowl);
        check(bowl >= 0 && holders == 1, "only one chef grabs the counter item");
        check(bowl >= 0 && sim->items.count(bowl) == 1, "item not duplicated");
        check(sim->CheckItemLinks(), "ownership invariant holds after race");
    }
    {
        auto sim = MakeSim(data, 2);
        KitchenStep k(*sim);
        const int pot = FindStation(*sim, data, "pot_rice");
        int32_t a = -1, b = -1;
        if (pot >= 0) {
            Station& s = sim->stations[static_cast<size_t>(pot)];
            s.state = 3;
            // One portion for two empty bowls. The rice counts of both dishes must add up to 1: a
            // sum of 2 would mean the portion was handed out twice, 0 that it was lost.
            s.portions = 1;
            AtStation(*sim, 0, pot);
            AtStation(*sim, 1, pot);
            a = sim->CreateDish(id.Container("bowl_small"), 0).id;
            sim->MoveDish(a, ItemPlace{ItemPlace::Chef, 0, 0});
            b = sim->CreateDish(id.Container("bowl_small"), 0).id;
            sim->MoveDish(b, ItemPlace{ItemPlace::Chef, 1, 0});
            InputFrames::Clear(k.frames);
            k.frames[0].interact = k.frames[1].interact = 1;
            k.Raw(1);
        }
        const int32_t rice = IndexOf(data.componentIndex, "rice");
        const Dish *da = sim->Item(a), *db = sim->Item(b);
        check(da && db && da->CountOf(rice) + db->CountOf(rice) == 1, "last portion goes to exactly one dish");
        check(pot >= 0 && sim->stations[static_cast<size_t>(pot)].portions == 0, "stock never goes below zero");
        check(sim->CheckItemLinks(), "ownership invariant after portion race");
    }
    {
        auto sim = MakeSim(data, 2);
        KitchenStep k(*sim);
        const int pot = FindStation(*sim, data, "pot_rice");
        if (pot >= 0) {
            Station& s = sim->stations[static_cast<size_t>(pot)];
            s.state = 1;
            // A load of 600 ticks against the 12 ticks run below, so the manual work should still
            // be under way when the worker is read.
            s.loadTicks = 600;
            s.progress = 0;
            AtStation(*sim, 0, pot);
            AtStation(*sim, 1, pot);
            InputFrames::Clear(k.frames);
            k.frames[0].workHeld = k.frames[1].workHeld = 1;
            k.Run(12);
        }
        // The fallback of -2 matches neither chef index, so a missing pot fails the check instead
        // of passing unnoticed.
        const int worker = pot >= 0 ? sim->stations[static_cast<size_t>(pot)].worker : -2;
        check(worker == 0 || worker == 1, "station has one worker");
        // Looks at the race from the chefs' side: the station naming one worker is not enough if
        // the other chef also still believes they are working.
        check((sim->chefs[0].work != 0) + (sim->chefs[1].work != 0) == 1, "only one chef holds the manual work");
    }
}

void BurnAndWalkout(const DataSet& data, Check check) {
    const Lookup id(data);
    {
        auto sim = MakeSim(data, 1);
        KitchenStep k(*sim);
        const int fryer = FindStation(*sim, data, "fryer_onions");
        if (fryer >= 0) {
            Station& s = sim->stations[static_cast<size_t>(fryer)];
            s.state = 4;
            s.portions = 4;
            // Due 120 ticks from now while 200 ticks run, so the batch spends about 80 ticks past
            // its deadline. That waste is still 1 at the end shows that the burn is counted once
            // and not again on each later tick.
            s.deadline = sim->tick + 120;
        }
        InputFrames::Clear(k.frames);
        k.Raw(200);
        check(fryer >= 0 && sim->stations[static_cast<size_t>(fryer)].state == 5, "hot batch burns");
        check(sim->waste == 1, "burn counts a mistake");
    }
    auto sim = MakeSim(data, 1);
    KitchenStep k(*sim);
    // Starts above zero so that the reset can be seen; with a combo of 0 the check below would
    // pass even if a walkout left it alone.
    sim->combo = 2;
    Customer* c = Admit(*sim, id.Regular());
    const int32_t guest = c ? c->id : -1;
    // Falls due halfway through the 10 empty ticks, so the guest must still be listed, in state 4,
    // a few ticks after leaving.
    if (c) c->patienceDeadline = sim->tick + 5;
    k.Empty(10);
    c = sim->CustomerById(guest);
    check(c && c->state == 4, "deadline walks the customer out");
    check(sim->hearts == data.hearts - 1, "walkout costs a heart");
    check(sim->combo == 0, "walkout resets combo");
}

// The large container is used only if the line asks for a size above 0 and the recipe has one. For
// example, size 1 with containerLarge at -1 falls back to the ordinary container.
int32_t DishKind(const DataSet& data, const OrderLine& line) {
    const RecipeDef& r = data.recipes[static_cast<size_t>(line.recipe)];
    return line.size > 0 && r.containerLarge >= 0 ? r.containerLarge : r.container;
}

// Copies each property the line asks for (recipe, size, packaging, mods) onto the dish, so that it
// matches exactly. It goes into chef 0's first hand slot, so the previous dish has to be delivered
// before the next call.
int32_t DishFor(Sim& sim, const DataSet& data, const OrderLine& line) {
    Dish& d = sim.CreateDish(DishKind(data, line), line.size);
    d.recipe = line.recipe;
    d.finished = 1;
    d.boxed = line.packaged;
    d.mods = static_cast<uint32_t>(line.mods);
    const int32_t id = d.id;
    sim.MoveDish(id, ItemPlace{ItemPlace::Chef, 0, 0});
    return id;
}

void Orders(const DataSet& data, Check check) {
    const Lookup id(data);
    const int32_t tea = id.Recipe("tea");
    {
        auto sim = MakeSim(data, 1);
        KitchenStep k(*sim);
        Customer* c = Admit(*sim, id.Regular());
        const int window = FindStation(*sim, data, "window");
        const int32_t guest = c ? c->id : -1;
        const int32_t before = sim->revenue;
        // The order must have at least one line, because padding it to two copies the first.
        if (c && window >= 0 && !c->lines.empty()) {
            while (c->lines.size() < 2) c->lines.push_back(c->lines[0]);
            // Copied lines bring their served mark along, so it is cleared on all of them before
            // the deliveries start.
            for (OrderLine& l : c->lines) l.served = 0;
            sim->chefs[0].ticket = guest;
            AtStation(*sim, 0, window);
            for (int line = 0; line < 2; ++line) {
                // Taken by value: the press below changes the customer's order while it is being
                // served.
                const OrderLine wanted = sim->CustomerById(guest)->lines[static_cast<size_t>(line)];
                DishFor(*sim, data, wanted);
                k.Press(0, &InputFrame::interact, false, 2);
            }
        }
        c = sim->CustomerById(guest);
        check(c && c->state == 3, "multi-line order completes");
        // Two dishes were handed over, yet served must be 1: it counts finished orders, not
        // deliveries.
        check(sim->served == 1 && sim->revenue > before, "shared order pays exactly once");
        check(sim->combo == 1, "combo advanced once");
    }

    // Six cases: one to three lines, each with and without the first_bite upgrade. Together they
    // separate the single patience bonus from the payment, which may only come with the last dish.
    for (const bool firstBite : {false, true}) {
        for (int lines = 1; lines <= 3; ++lines) {
            auto sim = MakeSim(data, 1);
            KitchenStep k(*sim);
            if (firstBite) sim->ownedUpgrades.push_back(IndexOf(data.upgradeIndex, "first_bite"));
            Customer* c = Admit(*sim, id.Regular());
            const int window = FindStation(*sim, data, "window");
            if (!c || window < 0 || tea < 0) {
                check(false, "only the first partial delivery adds the expected patience");
                continue;
            }
            const int32_t guest = c->id;
            OrderLine line;
            line.recipe = tea;
            // Replaces whatever the guest came in with by identical tea lines, so the same dish
            // fits at each step and the line count alone decides when the order is complete.
            c->lines.assign(static_cast<size_t>(lines), line);
            const int64_t d0 = c->patienceDeadline;
            // A one-line order is completed by its first delivery, so it has no partial step and
            // earns nothing. Longer orders earn partialPatience once, plus firstBiteExtra with the
            // upgrade; after the third dish the deadline must still be d0 + extra, not d0 plus
            // twice that.
            const int64_t extra =
                lines == 1 ? 0 : SecondsToTicks(data.partialPatience + (firstBite ? data.firstBiteExtra : 0.0f));
            AtStation(*sim, 0, window);
            for (int i = 0; i < lines; ++i) {
                DishFor(*sim, data, line);
                k.Press(0, &InputFrame::interact);
                check(sim->CustomerById(guest)->patienceDeadline == d0 + extra,
                      "only the first partial delivery adds the expected patience");
                if (i == 0 && lines > 1) {
                    check(sim->revenue == 0 && sim->served == 0 && sim->CustomerById(guest)->state == 2,
                          "partial delivery never pays before the order is complete");
                    // Sends the half-served order through a snapshot into a fresh Sim on the same
                    // data. firstBite must be set with or without the upgrade: it records that a
                    // first partial delivery has happened, not that the upgrade is owned.
                    std::vector<uint8_t> bytes;
                    Vorn::Net::ByteWriter w(bytes);
                    KitchenSnapshot::Write(w, *sim);
                    auto copy = MakeSim(data, 1);
                    Vorn::Net::ByteReader r(bytes);
                    KitchenSnapshot::Read(r, *copy);
                    check(r.Ok() && !copy->customers.empty() && copy->customers.back().firstBite &&
                              copy->customers.back().patienceDeadline == d0 + extra &&
                              copy->chefs[0].status == sim->chefs[0].status,
                          "partial reward and feedback survive a host snapshot");
                }
                // The deadline is an absolute tick, so letting four more ticks pass must not move
                // it.
                k.Empty(4);
                check(sim->CustomerById(guest)->patienceDeadline == d0 + extra,
                      "repeated serve taps grant no extra patience");
            }
            const int32_t paid = sim->revenue;
            // Calls FinishOrder again on an order the last delivery has already completed. Revenue
            // and the served count must not move, and paid > 0 makes sure that there was a payment
            // to repeat.
            sim->FinishOrder(*sim->CustomerById(guest));
            check(sim->CustomerById(guest)->state == 3 && sim->served == 1 && paid > 0 && sim->revenue == paid,
                  "full multi-dish order pays exactly once");
        }
    }

    {
        auto sim = MakeSim(data, 1);
        KitchenStep k(*sim);
        Customer* c = Admit(*sim, id.Regular());
        const int window = FindStation(*sim, data, "window");
        bool held = false;
        int64_t before = 0;
        const int32_t guest = c ? c->id : -1;
        if (c && window >= 0) {
            sim->chefs[0].ticket = guest;
            AtStation(*sim, 0, window);
            // All lines are overwritten, so the tea given next cannot match any part of the order.
            for (OrderLine& l : c->lines) l = OrderLine{id.Recipe("koshary"), 0, 0, 0, 0};
            GiveDish(*sim, 0, id.Container("cup"), tea);
            before = c->patienceDeadline;
            k.Press(0, &InputFrame::interact, false, 2);
            held = sim->chefs[0].hands[0] >= 0;
        }
        check(held, "rejected dish stays in hand");
        // Compares absolute deadlines, so the two ticks spent on the press do not count as lost
        // patience.
        check(guest >= 0 && sim->CustomerById(guest)->patienceDeadline == before, "unmatched dish does not cost patience");
        check(sim->waste == 0, "unmatched dish is not a mistake");
    }

    auto sim = MakeSim(data, 2);
    sim->profile.maxOrders = 5;
    std::vector<int32_t> guests;
    // The guests arrive in the reverse order of urgency: the last one admitted has the nearest
    // deadline. A choice by arrival would pick guest 0 and fail.
    const int64_t deadlines[3] = {7200, 6000, 4800};
    for (int i = 0; i < 3; ++i) {
        Customer* c = Admit(*sim, id.Regular());
        if (!c) continue;
        OrderLine line;
        line.recipe = tea;
        c->lines = {line};
        c->patienceDeadline = deadlines[i];
        guests.push_back(c->id);
    }
    const int window = FindStation(*sim, data, "window");
    // Looks the guest up by id at each use instead of keeping pointers. It indexes guests
    // directly, so it may only be called once the size check below has passed.
    auto guest = [&](int i) { return sim->CustomerById(guests[static_cast<size_t>(i)]); };
    if (guests.size() < 3 || window < 0) {
        check(false, "counter previews most urgent compatible customer");
        return;
    }
    Chef& chef = sim->chefs[0];
    // PickUpOrServe is called directly here, with no tick in between, so the test sets the target
    // itself. The ticket names guest 0 on purpose, so that serving guest 2 proves it was ignored.
    chef.target = window;
    chef.ticket = guests[0];
    std::string text;
    const int32_t first = GiveDish(*sim, 0, id.Container("cup"), tea);
    // The preview must name the same guest that the delivery right after it serves.
    check(sim->ServeTarget(*sim->Item(first)) == guests[2], "counter previews most urgent compatible customer");
    sim->PickUpOrServe(chef, text);
    check(guest(2)->completed && !guest(0)->completed && chef.hands[0] < 0,
          "delivery ignores selected ticket and serves the matching customer");
    // A deadline equal to the current tick already counts as expired. Guest 1 would now be the
    // most urgent, yet the tea must go to guest 0, who still has until 7200.
    guest(1)->patienceDeadline = sim->tick;
    GiveDish(*sim, 0, id.Container("cup"), tea);
    sim->PickUpOrServe(chef, text);
    check(guest(0)->completed && !guest(1)->completed, "automatic serving skips expired orders");
    const int32_t revenue = sim->revenue;
    // Guests 2 and 0 are served and guest 1 has expired, so no line is left for this cup. It must
    // stay in the hand, with revenue and the served count as they were.
    const int32_t cup = GiveDish(*sim, 1, id.Container("cup"), tea);
    sim->chefs[1].target = window;
    sim->PickUpOrServe(sim->chefs[1], text);
    check(sim->chefs[1].hands[0] == cup && sim->revenue == revenue && sim->served == 2,
          "second chef keeps dish when the last compatible line is already filled");
}

void CuratedKitchens(const Vorn::Games::GameSpec& spec, Check check) {
    // Only this scenario needs a whole Session, because it loads shifts by path and asks NavGrid
    // for routes. One session plays all three days, so the Sim reference is taken anew after each
    // StartShift.
    auto session = std::make_unique<Session>(false, spec, UnsavedSessionPath());
    session->profile = CampaignProfile{};
    for (int day = 1; day <= 3; ++day) {
        session->shiftPath = "shifts/b0" + std::to_string(day) + ".lua";
        session->localCrew = 1;
        session->StartShift();
        Sim& sim = *session->sim;
        for (const Station& s : sim.stations) {
            // The front point must leave room for the chef's full radius and also be reachable
            // from where chef 0 starts; an empty path means there is no route. Either check alone
            // would let a walled-in or cramped station through.
            const Point front = Sim::StationFrontPoint(s);
            check(!sim.IsBlocked(front, session->data.chefRadius), "curated station anchor is clear");
            check(!NavGrid::TourPath(*session, sim.chefs[0].position, front).empty(), "curated station is reachable");
        }
    }
}

void StaleEdgeAndEnd(const DataSet& data, Check check) {
    const Lookup id(data);
    {
        auto sim = MakeSim(data, 1);
        KitchenStep k(*sim);
        const int cans = FindStation(*sim, data, "rack_cans");
        int32_t held = -1;
        if (cans >= 0) {
            AtStation(*sim, 0, cans);
            InputFrames::Clear(k.frames);
            k.frames[0].interact = 1;
            k.Raw(1);
            held = sim->chefs[0].hands[0];
            // The second tick runs with the buttons released. If the first press were still
            // remembered, it would act again and change the hand or the item count.
            k.frames[0].ClearButtons();
            k.Raw(1);
        }
        check(held >= 0 && sim->chefs[0].hands[0] == held, "one interact edge, one pickup");
        check(sim->items.size() == 1, "no phantom items from a stale edge");
    }
    // Idles until the opening phase is over. The cap of 120 * 600 = 72000 ticks keeps a shift that
    // never opens from hanging the suite.
    auto open = [&]() {
        auto sim = MakeSim(data, 1);
        for (int i = 0; i < 120 * 600 && sim->phase == 0; ++i) RunIdleTicks(*sim, 1);
        return sim;
    };
    {
        auto sim = open();
        for (int i = 0; i < 3; ++i) {
            // Each guest is due on the next tick and gets exactly one tick, so the walkouts come
            // one after another rather than together.
            if (Customer* c = Admit(*sim, id.Regular())) c->patienceDeadline = sim->tick + 1;
            RunIdleTicks(*sim, 1);
        }
        check(sim->finished && !sim->result.passed, "three walkouts fail the shift");
    }
    auto sim = open();
    Customer* c = Admit(*sim, id.Regular());
    const int32_t guest = c ? c->id : -1;
    // Brings the end of the phase to two ticks away instead of playing the shift through. The loop
    // then allows up to 4000 ticks for closing, and the guest with an open order must have walked
    // out by the end.
    sim->phaseDeadline = sim->tick + 2;
    for (int i = 0; i < 4000 && !sim->finished; ++i) RunIdleTicks(*sim, 1);
    check(sim->finished, "shift reaches results");
    c = sim->CustomerById(guest);
    check(c && c->state == 4, "open order walks at closing");
}

}  // namespace

// Each scenario builds its own Sim or Session, so none depends on what an earlier one left behind.
void KitchenRaces(const Vorn::Games::GameSpec& spec, const DataSet& data, Check check) {
    Races(data, check);
    BurnAndWalkout(data, check);
    Orders(data, check);
    CuratedKitchens(spec, check);
    StaleEdgeAndEnd(data, check);
}

}  // namespace Tamsek::Tests
