// Shift start: layout, curated trimming, saved arrangement, stations with upgrades, the spare
// counter, floor spots, chef spawns, arrivals and the lessons' set-up.
#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>

#include "Games/Tamsek/Simulation/Sim.h"

namespace Tamsek {

namespace {
// Station::kind is held as a byte, so comparisons with the enum go through this cast.
constexpr uint8_t K(StationKind k) { return static_cast<uint8_t>(k); }
// 86400 x 120, a day's seconds at 120 ticks each: a deadline far enough off that the tutorial and
// the service lessons do not run into it.
constexpr int64_t kDayTicks = 10368000;

// Exact float comparison is enough here: a station that was not moved still holds the very values
// copied into the original list. The definition is not compared, since both lists share their
// order.
bool SameSpot(const StationPlacement& a, const StationPlacement& b) {
    return a.x == b.x && a.y == b.y && a.facing == b.facing;
}
}  // namespace

// A curated shift keeps only the stations its recipes use.
void Sim::TrimToCuratedRecipes(const DataSet& d) {
    const Shift& shift = d.shift;
    // What the menu needs is gathered first, over both sizes and the modifiers, so a station used
    // by a single recipe is enough to keep it.
    std::set<int32_t> containers, components;
    bool oven = false;
    for (int32_t ri : shift.recipes) {
        const RecipeDef& r = d.recipes[ri];
        if (r.container >= 0) containers.insert(r.container);
        if (r.containerLarge >= 0) containers.insert(r.containerLarge);
        for (const NeedEntry& e : r.need) components.insert(e.component);
        for (const NeedEntry& e : r.needLarge) components.insert(e.component);
        // Modifier indices outside the table, and modifiers that add no component, are passed
        // over; recipe indices are used as they come.
        for (int32_t m : r.mods)
            if (m >= 0 && static_cast<size_t>(m) < d.modifiers.size() && d.modifiers[m].component >= 0)
                components.insert(d.modifiers[m].component);
        if (r.oven) oven = true;
    }
    std::vector<StationPlacement> kept;
    for (const StationPlacement& p : kitchen.stations) {
        const StationDef& def = d.stations[p.def];
        bool drop = false;
        // The first matching reason drops a station. An oven goes when no recipe bakes, a station
        // tied to a component goes when that component is unused, and a supply without a component
        // is a rack judged by its container. Anything else without a component, such as a plain
        // counter, stays whatever the menu.
        if (def.kind == StationKind::Oven && !oven) drop = true;
        else if (def.component >= 0 && !components.count(def.component)) drop = true;
        else if (def.kind == StationKind::Supply && def.component < 0 && !containers.count(def.container)) drop = true;
        if (!drop) kept.push_back(p);
    }
    // The order is kept but the indices close up. Station ids and the saved arrangement's
    // numbering both count from this shortened list.
    kitchen.stations = std::move(kept);
}

// The saved arrangement of this kitchen, each moved station kept where it fits (first among the
// stations not moved, then among all); the others go back to their place and are listed as refused.
void Sim::ApplySavedLayout(const DataSet& d, const SavedLayouts& saved,
                           const std::vector<StationPlacement>& original) {
    // A kitchen without a saved entry keeps its layout and refuses nothing.
    auto entry = saved.find(kitchen.id);
    if (entry == saved.end()) return;
    std::vector<size_t> moved;
    // Counts the stations of each definition met so far. The saved key is the definition's id and
    // that count, so "counter_a:1" is the second counter_a of the layout after trimming.
    std::map<int32_t, int32_t> occurrences;
    for (size_t i = 0; i < kitchen.stations.size(); ++i) {
        StationPlacement& p = kitchen.stations[i];
        const int32_t n = occurrences[p.def]++;
        auto o = entry->second.find(d.stations[p.def].id + ":" + std::to_string(n));
        if (o == entry->second.end()) continue;
        // The saved spots are written in before they are tested; the original list is what undoes
        // a bad one.
        p.x = o->second.x;
        p.y = o->second.y;
        p.facing = o->second.facing;
        moved.push_back(i);
    }
    // Refusals are held as indices into kitchen.stations, which are also the station ids.
    auto refused = [&](size_t i) {
        return std::find(refusedPlacements.begin(), refusedPlacements.end(), static_cast<int32_t>(i)) !=
               refusedPlacements.end();
    };
    // Pass 0 tests a moved station against those standing still, pass 1 against all at their new
    // spots. Without pass 0, two stations swapping places could be blamed for a clash with a third
    // that is itself about to be sent back.
    for (int pass = 0; pass < 2; ++pass) {
        bool restart = true;
        // A station sent back takes up its old spot again, which may be where an accepted one now
        // stands, so the check begins anew after each refusal. It ends because a refusal adds an
        // index and refused ones are skipped.
        while (restart) {
            restart = false;
            for (size_t i : moved) {
                if (refused(i)) continue;
                std::vector<StationPlacement> copy = kitchen.stations;
                // The other moved stations are put far outside the room in the copy. Refused ones
                // are not, as they are back in their places and count as standing still.
                if (pass == 0)
                    for (size_t j : moved)
                        if (j != i && !refused(j)) copy[j].x = copy[j].y = -1000;
                const StationPlacement& p = kitchen.stations[i];
                if (CanPlaceStation(kitchen, copy, i, p.x, p.y, p.facing)) continue;
                // In pass 1 two moved stations may clash with each other; the one with the lower
                // index is tested first and is the one sent back.
                kitchen.stations[i] = original[i];
                refusedPlacements.push_back(static_cast<int32_t>(i));
                restart = true;
                break;
            }
        }
    }
}

// The stations of the layout, with the upgrades' portions and the spare counter's slot.
void Sim::BuildStations(const DataSet& d) {
    // Station i is built from kitchen.stations[i] and takes i as its id; PlaceSpareCounter and
    // RestoreLayoutForPatio rely on the two lists matching by index.
    const bool fastKettle = HasUpgrade("fast_kettle"), largerPots = HasUpgrade("larger_pots");
    const bool spare = HasUpgrade("spare_counter");
    stations.clear();
    for (size_t i = 0; i < kitchen.stations.size(); ++i) {
        const StationPlacement& p = kitchen.stations[i];
        const StationDef& def = d.stations[p.def];
        Station s;
        s.id = static_cast<int32_t>(i);
        s.def = p.def;
        s.kind = static_cast<uint8_t>(def.kind);
        s.position = {p.x, p.y};
        s.facing = p.facing;
        s.maxPortions = def.portions;
        // Doubling comes before the larger pots' addition: a drinks station of 4 portions with
        // both upgrades holds 4 x 2 + 3 = 11, not 14.
        if (fastKettle && def.kind == StationKind::Drinks) s.maxPortions *= 2;
        if (largerPots && (def.kind == StationKind::Pot || def.kind == StationKind::Fryer || def.kind == StationKind::Drinks))
            s.maxPortions += 3;
        s.component = def.component;
        // A station has at least one slot even when its definition says 0. The upgrade also widens
        // each ordinary counter by one, so 2 slots become 3. A slot of -1 is empty.
        s.slotCount = std::max(1, def.slots) + (spare && def.kind == StationKind::Counter ? 1 : 0);
        s.slots.assign(static_cast<size_t>(s.slotCount), -1);
        stations.push_back(s);
    }
}

// With the spare counter upgrade and none in the layout, one is placed on the free spot nearest
// the first counter (clear of the patio door and the spawns).
void Sim::PlaceSpareCounter(const DataSet& d) {
    const bool spare = HasUpgrade("spare_counter");
    const int32_t spareDef = IndexOf(d.stationIndex, "spare_counter");
    // Looks at the built stations, so a layout that already has the spare counter gets no second
    // one.
    if (spare && spareDef >= 0 &&
        std::none_of(stations.begin(), stations.end(), [&](const Station& s) { return s.def == spareDef; })) {
        // Without a counter to sit near, the search aims for the middle of the room.
        Point anchor{(kitchen.x0 + kitchen.x1) / 2, (kitchen.y0 + kitchen.y1) / 2};
        for (const Station& s : stations)
            if (s.kind == K(StationKind::Counter)) {
                anchor = s.position;
                break;
            }
        bool have = false;
        Point best;
        float bestD = 0;
        // Scans a 0.25 grid that starts 1.25 inside the low walls and stops 1.16 short of the high
        // ones. A room from 0 to 2.3 has no cell at all, as 1.25 is not below 1.14. Coordinates
        // are worked out from the row and column, so rounding does not build up.
        for (int row = 0;; ++row) {
            const float y = kitchen.y0 + 1.25f + 0.25f * static_cast<float>(row);
            if (!(y < kitchen.y1 - 1.16f)) break;
            for (int col = 0;; ++col) {
                const float x = kitchen.x0 + 1.25f + 0.25f * static_cast<float>(col);
                if (!(x < kitchen.x1 - 1.16f)) break;
                // The stations are already built, so this keeps the counter a wide radius away
                // from them as well as from the walls.
                if (IsBlocked({x, y}, 1.17f)) continue;
                // Leaves the approach to the patio door open: cells within 3.5 of the x1 wall and
                // less than 1.4 from the door's height are skipped.
                if (kitchen.exterior && x > kitchen.x1 - 3.5f &&
                    std::fabs(y - (kitchen.y1 + kitchen.patioDoorOffset)) < 1.4f)
                    continue;
                bool nearSpawn = false;
                // The spawns are tested here because no chef has been placed yet; the test is a
                // square of 0.81 to each side.
                for (const Point& sp : kitchen.spawns)
                    if (std::fabs(sp.x - x) < 0.81f && std::fabs(sp.y - y) < 0.81f) nearSpawn = true;
                if (nearSpawn) continue;
                const float dd = (x - anchor.x) * (x - anchor.x) + (y - anchor.y) * (y - anchor.y);
                // Squared distances are enough for comparing. On a tie the earlier cell wins,
                // lower row first and then lower column, so the same kitchen gives the same spot.
                if (!have || dd < bestD) {
                    have = true;
                    best = {x, y};
                    bestD = dd;
                }
            }
        }
        // With no free cell the shift goes on without the extra counter.
        if (have) {
            const StationDef& def = d.stations[spareDef];
            Station s;
            s.id = static_cast<int32_t>(stations.size());
            s.def = spareDef;
            s.kind = K(StationKind::Counter);
            s.position = best;
            s.facing = 1.5708f;
            s.maxPortions = def.portions;
            s.component = def.component;
            // The extra slot is the one BuildStations gives counters under this upgrade, repeated
            // here because this station is made after it has run.
            s.slotCount = std::max(1, def.slots) + 1;
            s.slots.assign(static_cast<size_t>(s.slotCount), -1);
            stations.push_back(s);
            // Added to the kitchen's list too, so that index and id still match in both lists.
            kitchen.stations.push_back({spareDef, best.x, best.y, 1.5708f});
        }
    }
}

// A saved arrangement that cuts the patio off goes back to the layout's own, every moved station
// listed as refused.
void Sim::RestoreLayoutForPatio(const std::vector<StationPlacement>& original) {
    // The original list was copied before a spare counter could be appended, so its length covers
    // the layout's own stations and a placed spare counter is left where it is.
    for (size_t i = 0; i < original.size(); ++i) {
        const bool differed = !SameSpot(kitchen.stations[i], original[i]);
        kitchen.stations[i] = original[i];
        // The built station has to follow its placement. Portions and slots come from the
        // definition and the upgrades, not the spot, so they need no rebuilding.
        stations[i].position = {original[i].x, original[i].y};
        stations[i].facing = original[i].facing;
        // A station may already have been refused by ApplySavedLayout; it is back in place then
        // and must not be listed twice.
        if (differed && std::find(refusedPlacements.begin(), refusedPlacements.end(), static_cast<int32_t>(i)) ==
                            refusedPlacements.end())
            refusedPlacements.push_back(static_cast<int32_t>(i));
    }
}

// The floor spots where dropped things lie: a ring round the middle, and on the patio.
void Sim::PlaceFloorSpots() {
    // The two lists run in parallel: floorItems[i] is what lies on floorSpots[i], -1 for nothing.
    floorSpots.clear();
    floorItems.clear();
    const Point mid{(kitchen.x0 + kitchen.x1) / 2, (kitchen.y0 + kitchen.y1) / 2};
    std::vector<Point> candidates;
    for (int i = 0; i < 10; ++i) {
        // 0.628 is close to a tenth of a full turn, so the ten points spread evenly over a circle
        // of radius 1.4.
        const float a = static_cast<float>(i) * 0.628f;
        candidates.push_back({mid.x + 1.4f * std::cos(a), mid.y + 1.4f * std::sin(a)});
    }
    if (kitchen.exterior)
        for (int i = 0; i < 4; ++i)
            candidates.push_back({kitchen.x1 + 1.2f, kitchen.y0 + 0.6f + static_cast<float>(i) * 1.2f});
    // Blocked candidates are dropped, so the number of spots depends on the arrangement. This has
    // to run after the stations have their final places.
    for (const Point& c : candidates)
        if (!IsBlocked(c, 0.32f)) {
            floorSpots.push_back(c);
            floorItems.push_back(-1);
        }
}

// Each chef on its spawn, or with a large crew on the free spot nearest it.
void Sim::SpawnChefs() {
    ResetChefs();
    for (int32_t i = 0; i < chefCount; ++i) {
        // Chefs beyond the number of spawns share them in turn: with two spawns, chef 2 comes back
        // to the first. Without any, the low corner of the room is used.
        Point spawn = kitchen.spawns.empty() ? Point{kitchen.x0 + 1, kitchen.y0 + 1}
                                             : kitchen.spawns[static_cast<size_t>(i) % kitchen.spawns.size()];
        // Crews of four or fewer stand on their spawns even when blocked or shared. Larger ones
        // are placed one by one, so a later chef's search takes account of those already standing.
        if (chefCount > 4 && !IsSpawnFree(spawn)) {
            bool have = false;
            Point best;
            float bestD = 0;
            for (int row = 0;; ++row) {
                const float y = kitchen.y0 + 0.5f + 0.5f * static_cast<float>(row);
                if (!(y < kitchen.y1 - 0.4f)) break;
                for (int col = 0;; ++col) {
                    const float x = kitchen.x0 + 0.5f + 0.5f * static_cast<float>(col);
                    if (!(x < kitchen.x1 - 0.4f)) break;
                    if (!IsSpawnFree({x, y})) continue;
                    const float dd = (x - spawn.x) * (x - spawn.x) + (y - spawn.y) * (y - spawn.y);
                    // The first cell found wins a tie, which keeps the placing the same from run
                    // to run.
                    if (!have || dd < bestD) {
                        have = true;
                        best = {x, y};
                        bestD = dd;
                    }
                }
            }
            if (!have) throw std::runtime_error("Kitchen has no free spawn for this crew.");
            spawn = best;
        }
        Chef& c = chefs[i];
        c.seat = i;
        c.active = 1;
        c.present = 1;
        // Both positions are set, so the first tick does not see a move from wherever the chef
        // stood before.
        c.position = c.previousPosition = spawn;
        c.facing = -1.57f;
    }
}

// The waves' and the events' runners, timed from the end of the preparation.
void Sim::ScheduleWavesAndEvents(const Shift& shift) {
    waveRunners.clear();
    for (size_t i = 0; i < shift.waves.size(); ++i)
        waveRunners.push_back(
            {SecondsToTicks(shift.waves[i].startSeconds) + SecondsToTicks(shift.preparationSeconds), static_cast<int32_t>(i)});
    // 16
    eventRunners.clear();
    for (size_t i = 0; i < shift.events.size(); ++i) {
        const ShiftEvent& e = shift.events[i];
        EventRunner er;
        er.event = static_cast<int32_t>(i);
        // The warning comes ahead of the event by warnSeconds. With 10 seconds of preparation, an
        // event at 30 with a warning of 5 warns at 35 and starts at 40.
        er.warnTick = SecondsToTicks(e.atSeconds + shift.preparationSeconds - e.warnSeconds);
        er.startTick = SecondsToTicks(e.atSeconds + shift.preparationSeconds);
        eventRunners.push_back(er);
    }
}

// The tutorial's day has no end, and its one guest orders one cup.
void Sim::StartTutorial(const Shift& shift) {
    // Replaces the preparation deadline StartShift has set, so it must come after it.
    phaseDeadline = kDayTicks;
    // AdmitCustomer may add nobody; comparing the sizes avoids changing a guest who is not there.
    const size_t before = customers.size();
    if (!shift.customerTypes.empty()) AdmitCustomer(shift.customerTypes[0]);
    // The lesson is one cup: its guest orders exactly that line, so the first serve completes it.
    if (customers.size() > before && !shift.recipes.empty()) {
        OrderLine line;
        line.recipe = shift.recipes[0];
        customers.back().lines = {line};
    }
}

// The order of the steps matters. Trimming comes before the original list is copied, so that
// indices agree; the saved spots are settled before the stations are built from them; floor spots
// and chefs wait for the final arrangement, which they test for room. The tutorial and the lesson
// come last because they overwrite the deadline, the phase and the first chef's place. Throws when
// the profile's layout is unknown, or when a large crew finds no room.
void Sim::StartShift(const DataSet& d, int32_t crew, const std::vector<int32_t>& owned, uint64_t runSeed,
                     const SavedLayouts* saved) {
    const Shift& shift = d.shift;
    // 1
    clockHeld = shift.sandbox ? 1 : 0;
    handsOnStation = -1;
    handsOnDone = 0;
    // Kept as a pointer, so the data set must outlive the Sim's use of it. The steps below read it
    // through this member.
    data = &d;
    // 2
    crew = std::clamp(crew, 1, 8);
    chefCount = crew;
    crewSize = crew;
    profile.Assign(shift.profiles[crew]);
    // 3
    auto found = d.kitchens.find(profile.layout);
    if (found == d.kitchens.end()) throw std::runtime_error("Kitchen layout not found: " + profile.layout);
    // From here on the Sim works on its own kitchen; trimming, moved stations and the spare
    // counter leave the data set as it was.
    kitchen.Assign(found->second);
    // 4
    if (!(shift.tables > 0 || (shift.incidents & 7) != 0 || (shift.incidentLesson >= 1 && shift.incidentLesson <= 3)))
        kitchen.exterior = false;
    // 5
    if (shift.curated) TrimToCuratedRecipes(d);
    // 6
    const std::vector<StationPlacement> original = kitchen.stations;
    // Cleared even without a saved arrangement, so refusals of an earlier start do not linger.
    refusedPlacements.clear();
    // 7
    if (saved) ApplySavedLayout(d, *saved, original);
    // 8
    layout = &kitchen;
    ownedUpgrades = owned;
    runId = runSeed;
    // The previous state goes into the new one, so the guests depend on what the Sim held before
    // as well as on the seeds. The football state below comes from the seeds alone.
    customerRng = customerRng * 0x9E3779B97F4A7C15ULL + runSeed + shift.seed;
    footballRng = (static_cast<uint64_t>(shift.seed) * 0x9E3779B97F4A7C15ULL) ^ runSeed ^ 0xA0761D6478BD642FULL;
    // Zero is replaced by 1. ResetWorldEvents derives the incidents' state from this value, so it
    // has to be set before that call.
    if (footballRng == 0) footballRng = 1;
    footballTick = 0;
    goalStart = goalWindowEnd = 0;
    goalCount = 0;
    hearts = d.hearts;
    phase = 0;
    phaseDeadline = SecondsToTicks(shift.preparationSeconds);
    // 9
    BuildStations(d);
    // 10
    PlaceSpareCounter(d);
    // 11
    ResetWorldEvents();
    // 12
    if (saved && kitchen.exterior && !IsPatioReachable()) RestoreLayoutForPatio(original);
    // 13
    PlaceFloorSpots();
    // 14
    SpawnChefs();
    // 15, 16
    ScheduleWavesAndEvents(shift);
    // 17
    if (shift.tutorial) StartTutorial(shift);
    // 18
    if (shift.sandbox) ResetForLesson();
}

// Needs data, ownedUpgrades, footballRng and the kitchen to be set already. Indices go to -1 for
// nobody or nothing, ticks and counters to 0.
void Sim::ResetWorldEvents() {
    const Kitchen& k = kitchen;
    scriptError.clear();
    kidPath.clear();
    kidPathStep = 0;
    // One fresh runner for each event graph, with its first start counted from the end of the
    // preparation: a first of 20 after 10 seconds of preparation falls at 30.
    graphRunners.assign(data->eventGraphs.size(), EventGraphRun{});
    for (size_t i = 0; i < data->eventGraphs.size(); ++i)
        graphRunners[i].nextStart = SecondsToTicks(data->shift.preparationSeconds) +
                                    SecondsToTicks(static_cast<float>(data->eventGraphs[i].first));
    incident = 0;
    nextIncidentTick = 0;
    incidentStart = incidentWarn = incidentDeadline = 0;
    incidentProgress = 0;
    incidentStage = 0;
    incidentUser = -1;
    incidentUserTick = -1;
    breakerResets = 0;
    incidentCount = naturalIncidents = 0;
    lessonIncidentStarted = 0;
    incidentDone = 0;
    // Just outside the x1 wall, level with the patio door; the ball starts from the same point.
    kickPoint = {k.x1 + 1, k.y1 + k.patioDoorOffset};
    kidFacing = 3.14159265f;
    kidWalking = kidScolded = ballKicked = ballImpacted = 0;
    ballPoint = kickPoint;
    ballHeight = 0.16f;
    ballLaunchTick = 0;
    sprayUntil = 0;
    machineSettle = 0;
    goalStart = goalWindowEnd = 0;
    goalCount = 0;
    footballNextTick = 0;
    incidentStation = -1;
    incidentPoint = {};
    toolHolder = -1;
    machineStation = -1;
    machineCarrier = -1;
    machinePoint = machineFallFrom = machineReturnFrom = {};
    machineLock = 0;
    machineFallHeight = machineReturnHeight = 0;
    machineFallStart = machineFallEnd = machineLiftTick = machineReturnStart = 0;
    // Mixed with its own constant so that the incidents do not draw the same numbers as the
    // football.
    incidentRng = footballRng ^ 0xE7037ED1A0B428DBULL;
    if (incidentRng == 0) incidentRng = 1;
    tableLessonDone = 0;
    // The extinguisher's place is stored relative to the corner (x1, y1), not as a floor position.
    toolSpot = {k.x1 + k.extinguisher.x, k.y1 + k.extinguisher.y};
    tables.clear();
    // The upgrade adds a table only to a shift that already has some, and the total stops at 3: 1
    // becomes 2, 3 stays 3. An indoor kitchen has none.
    if (k.exterior && data->shift.tables > 0) {
        const int32_t n = std::min(3, data->shift.tables + (HasUpgrade("patio_table") ? 1 : 0));
        tables.assign(static_cast<size_t>(n), Table{});
    }
}

// Runs last in StartShift, since it changes the stations, guests, phase and chefs the earlier
// steps have made.
void Sim::ResetForLesson() {
    const Shift& shift = data->shift;
    const Kitchen& k = Layout();
    for (Station& s : stations) {
        // The cookers start full and ready, with no deadline pending, so a lesson need not wait
        // for cooking.
        if (s.kind == K(StationKind::Pot) || s.kind == K(StationKind::Fryer) || s.kind == K(StationKind::Drinks)) {
            s.state = 3;
            s.portions = s.maxPortions;
            s.deadline = 0;
        }
    }
    // By default the first chef stands just inside the patio door; the lessons below may choose
    // another place.
    Point lesson{k.x1 - 0.8f, k.y1 + k.patioDoorOffset};
    if (shift.tableLesson && !shift.customerTypes.empty()) {
        const size_t before = customers.size();
        AdmitCustomer(shift.customerTypes[0]);
        const int32_t tea = IndexOf(data->recipeIndex, "tea");
        if (customers.size() > before) {
            // This guest belongs to the set-up, so the admission is taken back from the count.
            --admitted;
            if (tea >= 0) {
                OrderLine line;
                line.recipe = tea;
                customers.back().lines = {line};  // the tea chef 0 holds completes it
            }
        }
        if (tea >= 0) {
            const RecipeDef& r = data->recipes[tea];
            // The dish is built complete from the recipe's needs and put in chef 0's first hand,
            // matching the order line above.
            Dish& dish = CreateDish(r.container, 0);
            for (const NeedEntry& e : r.need) dish.AddCount(e.component, e.count);
            dish.recipe = tea;
            dish.finished = 1;
            MoveDish(dish.id, {ItemPlace::Chef, 0, -1});
        }
        // A kitchen without tables of its own falls back to a fixed spot on the patio. The chef
        // stands 1.1 to the low-x side of the table.
        const Point t = k.tables.empty() ? Point{k.x1 + 3.15f, k.y0 + 2} : k.tables[0];
        lesson = {t.x - 1.1f, t.y};
    }
    // Comes after the table lesson, so with both set the extinguisher's spot wins.
    if (shift.incidentLesson == 3) lesson = {k.x1 + k.extinguisher.x, k.y1 + k.extinguisher.y - 0.7f};
    if ((shift.goalLesson || shift.serviceLesson) && !shift.customerTypes.empty()) {
        AdmitCustomer(shift.customerTypes[0]);
        // These lessons skip the preparation and go straight to phase 1, with the deadline a day
        // off.
        phase = 1;
        phaseDeadline = kDayTicks;
    }
    const float r = data->chefRadius;
    bool free = !IsBlocked(lesson, r);
    if (free && chefCount > 1) {
        // Chef 0 is the one being moved, so the check starts at 1. The others must be two radii
        // and a little more away.
        for (int32_t i = 1; i < chefCount && i < kSeats; ++i) {
            const float dx = chefs[i].position.x - lesson.x, dy = chefs[i].position.y - lesson.y;
            if (std::sqrt(dx * dx + dy * dy) < 2 * r + 0.1f) free = false;
        }
    }
    // When the spot is taken, the chef stays on the spawn.
    if (free) chefs[0].position = chefs[0].previousPosition = lesson;
    chefs[0].facing = 0;
    // Worked out again because the chef may have moved and has turned.
    chefs[0].target = StationInReach(chefs[0]);
}

// The conditions add up: a shift with several lessons is done when all of them are, and one with
// none set is done at once.
bool Sim::IsLessonDone() const {
    const Shift& shift = data->shift;
    if (handsOnStation >= 0 && !handsOnDone) return false;
    if (shift.incidentLesson > 0 && !incidentDone) return false;
    if (shift.tableLesson && !tableLessonDone) return false;
    // A window end of 0 means no goal yet. After one, the lesson lasts until its window has run
    // out.
    if (shift.goalLesson && (goalWindowEnd == 0 || tick < goalWindowEnd)) return false;
    if (shift.serviceLesson)
        return std::any_of(chefs.begin(), chefs.end(), [](const Chef& c) { return c.serves > 0; });
    return true;
}

// Tries the point in front of the station along its facing, then a closer one. From (2, 3) with
// facing 0 these are (3.1, 3) and (2.86, 3). Out is left untouched when both are blocked or the
// index is out of range, -1 included.
bool Sim::FreeSpotBeside(int32_t station, Point& out) const {
    if (station < 0 || static_cast<size_t>(station) >= stations.size()) return false;
    const Station& s = stations[station];
    for (float d : {1.1f, 0.86f}) {
        const Point p{s.position.x + d * std::cos(s.facing), s.position.y + d * std::sin(s.facing)};
        if (!IsBlocked(p, 0.3f)) {
            out = p;
            return true;
        }
    }
    return false;
}

}  // namespace Tamsek
