// Route choice of the scripted tours: the fixed routes of the tutorial, the first day, koshary
// and drinks, the per-recipe routes and the planner that replaces "@plan" while the shift runs.
#include <algorithm>

#include "Games/Tamsek/Session/Session.h"

namespace Tamsek {

namespace {

// The value's meaning depends on the act: a duration for Hold and Wait, a number of steps for
// SkipIfBusy, and nothing for the rest.
TourStep S(const char* station, TourAct act, float value = 0) { return TourStep{station, int32_t(act), value}; }

void Append(TourRoute& route, std::initializer_list<TourStep> steps) { route.insert(route.end(), steps); }

bool HasStation(const Sim& sim, const std::string& id) {
    for (const Station& s : sim.stations)
        if (s.def >= 0 && sim.DefOf(s).id == id) return true;
    return false;
}

// The kettle is pressed twice: first to put the tea in, then, with a cup in hand, to fill it. The
// cup must therefore come between them.
TourRoute TutorialRoute() {
    return {S("counter_a", TourAct::Visit),     S("pantry_tea", TourAct::Press), S("kettle", TourAct::Press),
            S("kettle", TourAct::Hold, 0.8f),   S("kettle", TourAct::AwaitCooked), S("rack_cups", TourAct::Press),
            S("kettle", TourAct::Press),        S("assembly", TourAct::Hold, 1.1f), S("window", TourAct::Serve)};
}

// One brew serves every cup, so only the last four steps repeat: 3 serves give 4 + 3 * 4 = 16
// steps, and 0 serves leave just the brew.
TourRoute FirstDayRoute(int32_t serves) {
    TourRoute r = {S("pantry_tea", TourAct::Press), S("kettle", TourAct::Press), S("kettle", TourAct::Hold, 0.8f),
                   S("kettle", TourAct::AwaitCooked)};
    for (int32_t i = 0; i < serves; ++i)
        Append(r, {S("rack_cups", TourAct::Press), S("kettle", TourAct::Press), S("assembly", TourAct::Hold, 1.1f),
                   S("window", TourAct::Serve)});
    return r;
}

TourRoute KosharyRoute() {
    TourRoute r;
    // Each pair is a pantry and the station it fills. All five are started before any is awaited,
    // so they cook side by side, and the same list later gives the order of scooping.
    const char* pairs[5][2] = {{"pantry_rice", "pot_rice"},
                               {"pantry_pasta", "pot_pasta"},
                               {"pantry_lentils", "pot_lentils"},
                               {"pantry_sauce", "pot_sauce"},
                               {"pantry_onions", "fryer_onions"}};
    for (const auto& p : pairs)
        Append(r, {S(p[0], TourAct::Press), S(p[1], TourAct::Press), S(p[1], TourAct::Hold, 0.8f)});
    // "@bowl" names no station; the TakeBowl act finds the right rack when the step runs.
    Append(r, {S("fryer_onions", TourAct::AwaitCooked), S("fryer_onions", TourAct::Hold, 1.5f),
               S("pot_rice", TourAct::AwaitCooked), S("@bowl", TourAct::TakeBowl)});
    for (const auto& p : pairs) r.push_back(S(p[1], TourAct::Press));
    Append(r, {S("assembly", TourAct::Hold, 1.0f), S("window", TourAct::Serve)});
    return r;
}

// The cans need no cooking and go first. The tea steps are added only if the kitchen has a kettle,
// and the cup is fetched while the tea cooks.
TourRoute DrinksRoute(bool kettle) {
    TourRoute r = {S("rack_cans", TourAct::Press), S("window", TourAct::Serve)};
    if (kettle)
        Append(r, {S("pantry_tea", TourAct::Press), S("kettle", TourAct::Press), S("kettle", TourAct::Hold, 0.8f),
                   S("rack_cups", TourAct::Press), S("kettle", TourAct::AwaitCooked), S("kettle", TourAct::Press),
                   S("assembly", TourAct::Hold, 1.0f), S("window", TourAct::Serve)});
    return r;
}

// A simple cooked side: fill the station, cook, take a container, scoop, finish, serve.
TourRoute SideRoute(const char* station, const char* pantry, const char* rack) {
    // The first step skips the three filling steps when the station is already in use: from index
    // 0 it goes to index 4, the AwaitCooked, so a batch already there is used instead of filling
    // it again.
    return {S(station, TourAct::SkipIfBusy, 3),    S(pantry, TourAct::Press),
            S(station, TourAct::Press),            S(station, TourAct::WorkUntilDone),
            S(station, TourAct::AwaitCooked),      S(rack, TourAct::Press),
            S(station, TourAct::Press),            S("assembly", TourAct::WorkUntilDone),
            S("@serve", TourAct::Serve)};
}

}  // namespace

const std::vector<std::string>& Session::LessonShifts() {
    static const std::vector<std::string> list = {"shifts/test_patio.lua",    "shifts/test_power.lua",
                                                  "shifts/test_football.lua", "shifts/test_fire.lua",
                                                  "shifts/test_spill.lua",    "shifts/test_goal.lua",
                                                  "shifts/test_service.lua"};
    return list;
}

// Returns -1 without a shift, for an empty name or for no match. Callers use the result as an
// index into sim->stations, so a station's id must equal its place there.
int32_t Session::StationByName(const std::string& id) const {
    if (!sim || id.empty()) return -1;
    for (const Station& s : sim->stations)
        if (s.def >= 0 && s.def < int32_t(data.stations.size()) && data.stations[size_t(s.def)].id == id) return s.id;
    return -1;
}

// An empty route means the recipe has none; the planner and PlanTour test for exactly that, so a
// new recipe joins the tours by getting a branch here.
TourRoute Session::RecipePlan(const std::string& recipe, int32_t mods) const {
    if (recipe == "ful_sandwich") {
        const int32_t m = IndexOf(data.modifierIndex, "no_salad");
        // A set bit leaves the salad out: if the modifier's bit is 2, mods 4 gives no salad and
        // mods 0 gives salad. If the data has no such modifier, the salad stays.
        const bool salad = m < 0 || (mods & (1 << data.modifiers[size_t(m)].bit)) == 0;
        TourRoute r = {S("pot_ful", TourAct::SkipIfBusy, 3), S("pantry_ful", TourAct::Press), S("pot_ful", TourAct::Press),
                       S("pot_ful", TourAct::WorkUntilDone)};
        // The ful is already on the heat here, so the salad is prepared while it cooks.
        if (salad)
            Append(r, {S("salad_board", TourAct::SkipIfBusy, 3), S("pantry_salad", TourAct::Press),
                       S("salad_board", TourAct::Press), S("salad_board", TourAct::WorkUntilDone),
                       S("salad_board", TourAct::AwaitCooked)});
        Append(r, {S("pot_ful", TourAct::AwaitCooked), S("rack_rolls", TourAct::Press), S("pot_ful", TourAct::Press)});
        // The extra scoop is tried only until one result is on record, and not by big crews. It
        // must directly follow the real scoop, while the chef still holds the dish at the pot.
        if (localCrew <= 4 && tours.stats.refused + tours.stats.overfilled == 0)
            r.push_back(S("pot_ful", TourAct::ScoopCheck));
        if (salad) r.push_back(S("salad_board", TourAct::Press));
        Append(r, {S("assembly", TourAct::WorkUntilDone), S("@serve", TourAct::Serve)});
        return r;
    }
    if (recipe == "tea") return SideRoute("kettle", "pantry_tea", "rack_cups");
    if (recipe == "pickles") return SideRoute("jar_pickles", "pantry_pickles", "rack_sides");
    // This dish cooks twice: the filling in the tray, then the filled loaf in the oven, where the
    // first Press puts it in and the second takes it out.
    if (recipe == "hawawshi")
        return {S("tray_filling", TourAct::SkipIfBusy, 3), S("pantry_filling", TourAct::Press),
                S("tray_filling", TourAct::Press),         S("tray_filling", TourAct::WorkUntilDone),
                S("tray_filling", TourAct::AwaitCooked),   S("rack_loaves", TourAct::Press),
                S("tray_filling", TourAct::Press),         S("oven", TourAct::Press),
                S("oven", TourAct::AwaitCooked),           S("oven", TourAct::Press),
                S("assembly", TourAct::WorkUntilDone),     S("@serve", TourAct::Serve)};
    return {};
}

// Clears all drivers and stats, then gives out routes by the first case that fits, so the special
// shifts must be tested before the general ones. Drivers left without a route have nothing to do.
void Session::PlanTour() {
    ResetPlayerSlots();
    tours.stats = TourStats{};
    if (!sim) return;
    const Shift& shift = data.shift;
    // One chef cooks from the live orders while the other deals with incidents and tables.
    if (shift.id == "g02" || shift.id == "q02") {
        tours.drivers[0].route = {S("@plan", TourAct::Press)};
        tours.drivers[1].route = {S("@respond", TourAct::Press)};
        return;
    }
    if (shift.tutorial) {
        tours.drivers[0].route = TutorialRoute();
        return;
    }
    if (shift.sandbox && shift.incidentLesson == 4) {
        for (TourDriver& d : tours.drivers) d.route = {S("@spill", TourAct::Hold, 4.0f)};
        return;
    }
    // A big crew plans live only if every recipe of the shift has a route; otherwise the fixed
    // routes below are used.
    if (localCrew > 4) {
        bool all = true;
        for (int32_t r : shift.recipes) all = all && !RecipePlan(data.recipes[size_t(r)].id, 0).empty();
        if (all) {
            for (int32_t i = 0; i < std::min(localCrew, kSeats); ++i)
                tours.drivers[size_t(i)].route = {S("@plan", TourAct::Press)};
            return;
        }
    }
    if (shift.id == "b01") {
        tours.drivers[0].route = FirstDayRoute(shift.goalServes);
        return;
    }
    tours.drivers[0].route = KosharyRoute();
    if (localCrew >= 2) tours.drivers[1].route = DrinksRoute(HasStation(*sim, "kettle"));
}

void Session::ResetPlayerSlots() {
    for (TourDriver& d : tours.drivers) d = TourDriver{};
}

// Chooses the chef's next dish and returns its steps, ending in another "@plan". The chosen dish
// goes out through recipe, which Step stores in the driver so that the other chefs can see the
// claim.
TourRoute Session::ReplanRoute(int32_t chef, std::string& recipe) const {
    const Sim& k = *sim;
    const Chef& c = k.chefs[size_t(chef)];
    const TourStep plan = S("@plan", TourAct::Press);
    auto waiting = [](const Customer& cu) { return cu.state == 1 || cu.state == 2; };
    // A dish in hand comes first, since a new route needs a free hand. A finished dish that some
    // waiting customer has ordered is served; any other goes in the trash.
    if (c.hands[0] >= 0) {
        const Dish* dish = k.Item(c.hands[0]);
        if (dish && dish->recipe >= 0) recipe = data.recipes[size_t(dish->recipe)].id;
        bool wanted = false;
        if (dish && dish->finished && dish->recipe >= 0)
            for (const Customer& cu : k.customers) {
                if (!waiting(cu)) continue;
                for (const OrderLine& l : cu.lines) wanted = wanted || (!l.served && l.recipe == dish->recipe);
            }
        if (wanted) return {S("@serve", TourAct::Serve), plan};
        return {S("trash", TourAct::WorkUntilDone), plan};
    }

    struct Entry {
        int64_t deadline;
        std::string recipe;
        int32_t mods;
    };
    std::vector<Entry> entries;
    for (const Customer& cu : k.customers) {
        if (!waiting(cu)) continue;
        for (const OrderLine& l : cu.lines) {
            if (l.served || l.recipe < 0 || l.recipe >= int32_t(data.recipes.size())) continue;
            const std::string& id = data.recipes[size_t(l.recipe)].id;
            // Orders without a route are left out, as choosing one would give the chef nothing to
            // do.
            if (RecipePlan(id, 0).empty()) continue;
            entries.push_back({cu.patienceDeadline, id, l.mods});
        }
    }
    // The most urgent order comes first; the stable sort keeps customer order between equal
    // deadlines.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.deadline < b.deadline; });
    std::vector<std::string> routed;
    for (int32_t r : data.shift.recipes)
        if (!RecipePlan(data.recipes[size_t(r)].id, 0).empty()) routed.push_back(data.recipes[size_t(r)].id);

    auto withPlan = [&](TourRoute route) {
        route.push_back(plan);
        return route;
    };
    // A small crew takes the most urgent order without looking at claims. With no orders it cooks
    // the first routed dish in advance, and with no routed dish it asks again next frame.
    if (localCrew < 5) {
        if (!entries.empty()) return withPlan(RecipePlan(entries.front().recipe, entries.front().mods));
        if (!routed.empty()) return withPlan(RecipePlan(routed.front(), 0));
        return {plan};
    }

    std::map<std::string, int32_t> claims;
    for (int32_t i = 0; i < std::min(localCrew, kSeats); ++i)
        if (i != chef && !tours.drivers[size_t(i)].recipe.empty()) ++claims[tours.drivers[size_t(i)].recipe];
    std::map<std::string, int32_t> left = claims;
    const Entry* chosen = nullptr;
    for (const Entry& e : entries) {
        // Each claim by another chef uses up one order of that dish, the most urgent first. With
        // one claim on tea and orders tea, tea, ful, the first tea is covered and the second is
        // chosen.
        int32_t& n = left[e.recipe];
        if (n == 0) {
            chosen = &e;
            break;
        }
        --n;
    }
    std::string pick;
    int32_t mods = 0;
    if (chosen) {
        pick = chosen->recipe;
        mods = chosen->mods;
    } else if (!routed.empty()) {
        // Spread the crew over the routed dishes: at most an even share each.
        const int32_t n = int32_t(routed.size());
        // The share is rounded up: 5 chefs over 3 dishes gives (5 + 2) / 3 = 2. Among dishes below
        // it the least claimed wins, and the earlier in the shift's list on a tie.
        const int32_t cap = (localCrew + n - 1) / n;
        int32_t best = -1;
        for (const std::string& id : routed) {
            const int32_t have = claims.count(id) ? claims[id] : 0;
            if (have < cap && (best < 0 || have < best)) {
                best = have;
                pick = id;
            }
        }
    }
    // With nothing to cook the chef waits 1 on the spot, as the empty name has no station to walk
    // to, and then plans again.
    if (pick.empty()) return {S("", TourAct::Wait, 1.0f), plan};
    recipe = pick;
    return withPlan(RecipePlan(pick, mods));
}

}  // namespace Tamsek
