// A controller dropping out and the keyboard reclaiming its chef, device routing, koshary's
// content modifiers, the grill oven, the endless shift, the salad board, saved station
// arrangements and the takeaway bonus.
#include <cmath>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Games/Tamsek/Story/Campaign.h"
#include "Games/Tamsek/Session/Seats.h"
#include "Games/Tamsek/Session/Session.h"
#include "Games/Tamsek/Tests/KitchenStaging.h"
#include "Games/Tamsek/Tests/Suites.h"

namespace Tamsek::Tests {

namespace {

// The result is a plain value that no Sim owns, so it can be handed to MatchRecipe but not to
// MoveDish, which takes an item id. A name given twice is counted twice.
Dish BuildDish(const DataSet& data, int32_t container, std::initializer_list<const char*> names) {
    Dish d;
    d.container = container;
    for (const char* name : names) d.AddCount(IndexOf(data.componentIndex, name), 1);
    return d;
}

// The bit position comes from the modifier's data entry, not from its index in the table: an entry
// whose bit is 3 is read as (bits >> 3) & 1. An unknown name gives false, and the m >= 0 test
// comes first so that a failed lookup never indexes the table.
bool HasBit(const DataSet& data, uint32_t bits, const char* modifier) {
    const int32_t m = IndexOf(data.modifierIndex, modifier);
    return m >= 0 && ((bits >> data.modifiers[static_cast<size_t>(m)].bit) & 1u) != 0;
}

// Facing and target are written after the placement, so they stand whatever the placement set.
// Adding pi turns the chef half a turn from the station's own facing, so the two look at each
// other.
void Face(Sim& sim, int chef, int station) {
    PlaceChefAtStation(sim, chef, station);
    sim.chefs[static_cast<size_t>(chef)].facing = sim.stations[static_cast<size_t>(station)].facing + 3.14159265f;
    sim.chefs[static_cast<size_t>(chef)].target = station;
}

void DisconnectAndReclaim(const Vorn::Games::GameSpec& spec, Check check) {
    auto s = std::make_unique<Session>(false, spec, UnsavedSessionPath());
    // The crew size is set before StartShift, because the steps below need a chef in seat 1.
    s->localCrew = 2;
    s->screen = Screen::Play;
    s->StartShift();
    // Pad 3 drives seat 1. The pad and seat numbers differ on purpose in the checks: a handler
    // that mixed them up would report seat 3.
    s->seats.padSeat[3] = 1;
    Sim& sim = *s->sim;
    const int32_t bowl = sim.CreateDish(IndexOf(s->data.containerIndex, "bowl_small"), 0).id;
    sim.MoveDish(bowl, ItemPlace{ItemPlace::Chef, 1, 0});
    // OnPadLost takes no argument, so the lost pad has to be flagged in the seat map before the
    // call.
    s->seats.padLost[3] = true;
    s->OnPadLost();
    check(s->seatKeys.padLostPause && s->seatKeys.lostPadSeat == 1, "disconnect pauses the shift");
    check(!sim.chefs[1].present, "slot 1 marked offline");
    check(sim.chefs[1].hands[0] == bowl, "offline chef keeps the item");
    // Device -1 is the keyboard, as in SeatOf below. It takes over the seat of the lost pad, so
    // keyboardSeat must become 1 and the dish must still be in that chef's hand.
    s->OnPadBack(-1);
    check(s->seats.keyboardSeat == 1 && sim.chefs[1].present, "reclaim restores the chef");
    check(!s->seatKeys.padLostPause && sim.chefs[1].hands[0] == bowl, "reconnect keeps the item");
    s->seats.padLost[3] = false;
}

void Routing(Check check) {
    SeatMap m;
    m.Reset();
    // With 0 as the second argument every device is merged onto seat 0, even pad 9, which has no
    // assignment. With -1 the assignments decide.
    check(m.SeatOf(0, 0) == 0 && m.SeatOf(9, 0) == 0 && m.SeatOf(-1, 0) == 0, "solo merge routes every device to player 0");
    m.keyboardSeat = 0;
    m.padSeat[3] = 1;
    // Traced: the keyboard gives seat 0, pad 3 gives seat 1, and pad 4, never assigned after
    // Reset, gives a negative seat.
    check(m.SeatOf(-1, -1) == 0 && m.SeatOf(3, -1) == 1 && m.SeatOf(4, -1) < 0, "multiplayer routes by assignment");
    // The keyboard adds 1 and pad 3 adds 1. The sum is 2 only if Reset left the other pads with
    // negative seats, so a stale assignment would show here.
    int owners = m.keyboardSeat >= 0;
    for (const int32_t seat : m.padSeat) owners += seat >= 0;
    check(owners == 2, "owner count");
}

void Koshary(const DataSet& data, Check check) {
    auto sim = MakeSim(data, 1);
    const int32_t koshary = IndexOf(data.recipeIndex, "koshary");
    const int32_t bowl = IndexOf(data.containerIndex, "bowl_small");
    check(koshary >= 0 && IndexOf(data.modifierIndex, "no_onions") >= 0 && IndexOf(data.modifierIndex, "extra_sauce") >= 0,
          "koshary content mods exist");
    // Starting from 255 proves that MatchRecipe writes the bits itself; with 0 an untouched value
    // would pass too.
    uint32_t bits = 255;
    Dish plain = BuildDish(data, bowl, {"rice", "pasta", "lentils", "sauce", "onions"});
    check(sim->MatchRecipe(plain, &bits, false) == koshary && bits == 0, "plain koshary matches clean");
    bits = 0;
    Dish bare = BuildDish(data, bowl, {"rice", "pasta", "lentils", "sauce"});
    check(sim->MatchRecipe(bare, &bits, false) == koshary && HasBit(data, bits, "no_onions"),
          "missing onions implies no_onions");
    Dish saucy;
    saucy.container = bowl;
    // The second sauce raises that component's count to 2, which is all that separates this bowl
    // from the plain one.
    for (const char* name : {"rice", "pasta", "lentils", "sauce", "onions", "sauce"})
        saucy.AddCount(IndexOf(data.componentIndex, name), 1);
    bits = 0;
    check(sim->MatchRecipe(saucy, &bits, false) == koshary && HasBit(data, bits, "extra_sauce"),
          "double sauce implies extra_sauce");
    // Sauce is missing here as well as onions. A missing onion is covered by a modifier, but a
    // missing sauce must give no recipe at all. The null pointer is passed because only the match
    // matters.
    Dish partial = BuildDish(data, bowl, {"rice", "pasta", "lentils"});
    check(sim->MatchRecipe(partial, nullptr, false) < 0, "incomplete bowl matches nothing");
}

void Oven(const Vorn::Games::GameSpec& spec, Check check) {
    DataSet grill;
    DataSet::Load(grill, spec, "shifts/g01.lua");
    auto sim = MakeSim(grill, 1);
    KitchenStep k(*sim);
    const int oven = FindStation(*sim, grill, "oven");
    check(oven >= 0, "grill layout has an oven");
    const int32_t hawawshi = IndexOf(grill.recipeIndex, "hawawshi");
    Dish& loaf = sim->CreateDish(IndexOf(grill.containerIndex, "bread_loaf"), 0);
    loaf.AddCount(IndexOf(grill.componentIndex, "filling"), 1);
    // The id is copied out because every later step finds the dish through Item(id) instead of
    // holding on to this reference.
    const int32_t id = loaf.id;
    // The last argument selects oven mode. The same raw loaf must match with true, so the oven can
    // take it, and fail with false, so it cannot be finished before baking.
    check(hawawshi >= 0 && sim->MatchRecipe(loaf, nullptr, true) == hawawshi, "raw hawawshi matches in oven mode");
    check(sim->MatchRecipe(loaf, nullptr, false) < 0, "unbaked hawawshi does not finish");
    // The check above has already recorded the failure; going on would index the stations with a
    // negative number.
    if (oven < 0) return;
    const Station& o = sim->stations[static_cast<size_t>(oven)];
    sim->MoveDish(id, ItemPlace{ItemPlace::Chef, 0, 0});
    Face(*sim, 0, oven);
    k.Press(0, &InputFrame::interact);
    check(o.held == id && sim->chefs[0].hands[0] < 0, "oven accepts the raw dish");
    check(o.state == 2, "oven starts baking");
    check(sim->CheckItemLinks(), "ownership invariant with station-held item");
    // The wait follows the station's own cook value, so retuned data still passes: a cook value of
    // 5 gives 5 * 120 + 10 = 610. The extra 10 carries the run just past the end of the bake.
    k.Empty(static_cast<int>(sim->DefOf(o).cook * 120) + 10);
    const Dish* dish = sim->Item(id);
    check(o.state == 4 && dish && dish->cooked, "bake completes to a hot window");
    k.Press(0, &InputFrame::interact);
    dish = sim->Item(id);
    check(sim->chefs[0].hands[0] == id && dish && dish->cooked, "baked dish retrieves to the hand");
    const int assembly = FindStation(*sim, grill, "assembly");
    if (assembly >= 0) {
        Face(*sim, 0, assembly);
        // The frames are cleared before work is set, so that nothing from the earlier presses
        // reaches the assembly station.
        InputFrames::Clear(k.frames);
        k.frames[0].work = 1;
        k.Run(120);
        k.frames[0].ClearButtons();
    }
    dish = sim->Item(id);
    check(assembly >= 0 && dish && dish->finished && dish->recipe == hawawshi, "baked dish finishes as hawawshi");
}

// Only customers in these two states have their patience changed by the endless test.
bool Waiting(const Customer& c) { return c.state == 1 || c.state == 2; }

void Endless(const Vorn::Games::GameSpec& spec, Check check) {
    DataSet endless;
    DataSet::Load(endless, spec, "shifts/endless.lua");
    auto sim = MakeSim(endless, 1);
    // The bound of 12000 ticks keeps the loop finite; an early finish ends it and fails the next
    // check.
    for (int i = 0; i < 12000 && !sim->finished; ++i) RunIdleTicks(*sim, 1);
    check(sim->phase == 1 && !sim->finished, "endless never reaches closing on its own");
    check(sim->admitted > 2, "endless fills the board");
    const int32_t noted = sim->admitted;
    // Hearts go back to the data's starting value, so that losses during the first stretch cannot
    // end the shift before the admission check.
    sim->hearts = endless.hearts;
    bool first = true;
    for (Customer& c : sim->customers) {
        if (!Waiting(c)) continue;
        // One waiting customer is due on the next tick and the others get 21600 ticks, longer than
        // the 7200 watched below. So only one place is freed by this, and the loop waits for
        // somebody new.
        c.patienceDeadline = sim->tick + (first ? 1 : 21600);
        first = false;
    }
    for (int i = 0; i < 7200 && !sim->finished && sim->admitted == noted; ++i) RunIdleTicks(*sim, 1);
    check(sim->admitted > noted, "endless keeps admitting customers");
    // Each round admits a customer, makes everyone waiting run out of patience on the next tick,
    // and gives the sim up to ten ticks to react. Repeated rounds use up the hearts, and the limit
    // of 20 stops a sim that never finishes.
    for (int round = 0; round < 20 && !sim->finished; ++round) {
        sim->AdmitCustomer(0);
        for (Customer& c : sim->customers)
            if (Waiting(c)) c.patienceDeadline = sim->tick + 1;
        for (int i = 0; i < 10 && !sim->finished; ++i) RunIdleTicks(*sim, 1);
    }
    check(sim->finished && !sim->result.passed && sim->result.endless && sim->result.survivedSeconds > 0,
          "endless ends on hearts with a survival record");
}

void SaladBoard(const DataSet& data, Check check) {
    auto sim = MakeSim(data, 1);
    KitchenStep k(*sim);
    const int board = FindStation(*sim, data, "salad_board");
    check(board >= 0, "kitchen has a salad board");
    if (board < 0) return;
    Dish& greens = sim->CreateDish(-1, 0);
    greens.AddCount(IndexOf(data.componentIndex, "salad"), 1);
    sim->MoveDish(greens.id, ItemPlace{ItemPlace::Chef, 0, 0});
    Face(*sim, 0, board);
    // This is a reference into the sim's stations, so each check below reads the state after the
    // latest run.
    const Station& b = sim->stations[static_cast<size_t>(board)];
    InputFrames::Clear(k.frames);
    k.frames[0].interact = 1;
    k.Run(2);
    check(b.state == 1 && b.portions == 0, "board accepts the greens without producing anything");
    k.frames[0].work = 1;
    k.Run(120);
    check(b.state == 1 && b.progress > 0, "chop progress accumulates only while held");
    // The pause of 240 ticks is twice the 120 of chopping, so progress that drained as fast as it
    // built up would be gone by the check.
    k.frames[0].work = 0;
    k.Run(240);
    check(b.state == 1 && b.progress > 0, "releasing the hold keeps progress without drifting");
    k.frames[0].work = 1;
    k.Run(600);
    check(b.state == 3 && b.portions == b.maxPortions, "held chopping completes a full batch");
}

// The kitchen of a layout id; throws the standard text of a missing key on every library.
const Kitchen& KitchenNamed(const DataSet& data, const std::string& id) {
    const auto it = data.kitchens.find(id);
    if (it == data.kitchens.end()) throw std::out_of_range("invalid unordered_map<K, T> key");
    return it->second;
}

// The tolerance of 0.01 is far below the 0.25 step of the floor search, so two neighbouring spots
// never count as equal.
bool Near(float a, float b) { return std::fabs(a - b) <= 0.01f; }

void Arrangement(const DataSet& data, Check check) {
    auto probe = MakeSim(data, 1);
    const Kitchen& k = KitchenNamed(data, probe->profile.layout);
    std::vector<std::string> keys;
    // A key is the station type's id and the number of earlier stations of that type. Types a, b,
    // a give a:0, b:0 and a:1, so twins can be moved separately.
    for (size_t i = 0; i < k.stations.size(); ++i) {
        int earlier = 0;
        for (size_t j = 0; j < i; ++j) earlier += k.stations[j].def == k.stations[i].def;
        keys.push_back(data.stations[static_cast<size_t>(k.stations[i].def)].id + ":" + std::to_string(earlier));
    }
    Point spot{-1, -1};
    bool found = false;
    for (float x = k.x0 + 0.6f; x < k.x1 && !found; x += 0.25f)
        for (float y = k.y0 + 0.6f; y < k.y1 && !found; y += 0.25f)
            if (CanPlaceStation(k, k.stations, k.stations.size(), x, y, 0)) {
                spot = {x, y};
                found = true;
            }
    check(found && spot.x > 0, "kitchen has open floor a station could move to");
    // Stations 0 to 4 are used below, so a smaller kitchen is reported as a failure instead of
    // being read past its end.
    if (k.stations.size() < 5) {
        check(false, "saved arrangement moves the station");
        return;
    }
    const StationPlacement &p1 = k.stations[0], &p2 = k.stations[1], &p3 = k.stations[2], &p4 = k.stations[3],
                           &p5 = k.stations[4];
    LayoutOverrides moves;
    moves[keys[0]] = {spot.x, spot.y, 0};
    // Station 1 gets no override and keeps its place, so moving station 2 onto it must be refused.
    moves[keys[2]] = {p2.x, p2.y, 0};
    // Stations 3 and 4 trade places. Each target is occupied in the authored layout, so this works
    // only if the overrides are judged together and not one at a time against the old positions.
    moves[keys[3]] = {p5.x, p5.y, p5.facing};
    moves[keys[4]] = {p4.x, p4.y, p4.facing};
    const SavedLayouts saved{{k.id, moves}};
    auto sim = Tamsek::MakeSim();
    sim->StartShift(data, 1, {}, 1, &saved);
    const std::vector<StationPlacement>& placed = sim->Layout().stations;
    check(placed.size() >= 5 && Near(placed[0].x, spot.x) && Near(placed[0].y, spot.y), "saved arrangement moves the station");
    check(placed.size() >= 5 && Near(placed[2].x, p3.x), "an illegal override falls back to the authored spot");
    check(placed.size() >= 5 && Near(placed[3].x, p5.x) && Near(placed[4].y, p4.y) &&
              sim->refusedPlacements == std::vector<int32_t>{2},
          "swapped stations keep their trade; only the blocked one falls back");
    // The moves go to text and back without a file, and the first one is compared within the
    // tolerance of Near.
    const LayoutOverrides back = CampaignProfile::ParseLayout(CampaignProfile::LayoutText(moves));
    const auto it = back.find(keys[0]);
    check(it != back.end() && Near(it->second.x, spot.x), "layout overrides round-trip through the save format");
    (void)p1;
}

void Takeaway(const DataSet& data, Check check) {
    const int32_t boxes = IndexOf(data.upgradeIndex, "takeaway_boxes");
    const int32_t tea = IndexOf(data.recipeIndex, "tea"), koshary = IndexOf(data.recipeIndex, "koshary");
    for (const bool upgraded : {false, true}) {
        for (const char* kind : {"regular", "rider"}) {
            // Both arrays are indexed by boxed, so slot 0 holds the plain order and slot 1 the
            // same order in boxes.
            int32_t revenue[2] = {0, 0}, tips[2] = {0, 0};
            for (const int boxed : {0, 1}) {
                auto sim = Tamsek::MakeSim();
                // A negative upgrade index is never passed on; the shift then starts with no
                // upgrades.
                sim->StartShift(data, 1, upgraded && boxes >= 0 ? std::vector<int32_t>{boxes} : std::vector<int32_t>{},
                                1, nullptr);
                Customer c;
                c.id = 1;
                c.kind = IndexOf(data.customerIndex, kind);
                c.lines = {OrderLine{tea, 0, 0, static_cast<uint8_t>(boxed), 1},
                           OrderLine{koshary, 0, 0, static_cast<uint8_t>(boxed), 1}};
                c.state = 2;
                // With the deadline at 0 no patience is left when the order finishes. The check
                // wants zero tips in both runs, so the difference in revenue can come only from
                // the boxes.
                c.patienceDeadline = 0;
                c.patienceTicks = 1200;
                sim->customers.push_back(c);
                sim->FinishOrder(sim->customers.back());
                revenue[boxed] = sim->revenue;
                tips[boxed] = sim->tips;
            }
            check(revenue[0] >= 1 && revenue[1] > revenue[0] && tips[0] == 0 && tips[1] == 0,
                  "takeaway bonus pays only boxed requests");
        }
    }
}

}  // namespace

// Koshary, SaladBoard, Arrangement and Takeaway share the const data set but build their own Sims,
// so none sees another's kitchen. Oven and Endless take the spec because they load other shifts.
void DisconnectAndMods(const Vorn::Games::GameSpec& spec, const DataSet& data, Check check) {
    Pointer(spec, check);
    DisconnectAndReclaim(spec, check);
    Routing(check);
    Koshary(data, check);
    Oven(spec, check);
    Endless(spec, check);
    SaladBoard(data, check);
    Arrangement(data, check);
    Takeaway(data, check);
}

}  // namespace Tamsek::Tests
