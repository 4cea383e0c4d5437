// Shift start and crew placement, the shipped kitchens and shifts, whole-shift determinism and
// the tutorial.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <set>

#include "Games/Tamsek/Simulation/NavGrid.h"
#include "Games/Tamsek/Simulation/Sim.h"
#include "Games/Tamsek/Simulation/SimTestSupport.h"

namespace Tamsek {
namespace {

using Testing::Shipped;
using Testing::ShippedShiftIds;
using Testing::StandAt;
using Testing::StationOf;
using Frames = std::array<InputFrame, kSeats>;

// The Sim keeps a pointer to d, so the data set has to live as long as the returned Sim; a
// temporary must not be passed in. Upgrades are given by id and turned into the indices StartShift
// takes.
std::unique_ptr<Sim> Start(const DataSet& d, int32_t crew = 1, const std::vector<std::string>& upgrades = {},
                           const SavedLayouts* saved = nullptr, uint64_t seed = 5) {
    std::vector<int32_t> owned;
    for (const std::string& u : upgrades) owned.push_back(IndexOf(d.upgradeIndex, u));
    auto sim = MakeSim();
    sim->StartShift(d, crew, owned, seed, saved);
    return sim;
}

float Dist(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Both ends of the clamp: a crew of 0 plays as 1, a crew of 12 as 8.
TEST(SimStart, CrewIsClampedAndChefsSpawn) {
    const DataSet& d = Shipped("lab");
    auto none = Start(d, 0);
    EXPECT_EQ(none->chefCount, 1);
    EXPECT_TRUE(none->chefs[0].active);
    EXPECT_FALSE(none->chefs[1].active);
    auto many = Start(d, 12);
    EXPECT_EQ(many->chefCount, 8);
    EXPECT_EQ(many->crewSize, 8);
    // Goes over all the seats, so it also shows that a full crew leaves none idle.
    for (const Chef& c : many->chefs) {
        EXPECT_TRUE(c.active && c.present);
        EXPECT_FLOAT_EQ(c.facing, -1.57f);
    }
    EXPECT_EQ(many->kitchen.id, "house_party");
    EXPECT_EQ(many->phase, 0);
    EXPECT_EQ(many->phaseDeadline, SecondsToTicks(d.shift.preparationSeconds));
    EXPECT_EQ(many->hearts, d.hearts);
    // The layout in use must be the Sim's own kitchen, which trimming and moved stations change,
    // not the data set's.
    EXPECT_EQ(many->layout, &many->kitchen);
}

TEST(SimStart, SharedSpawnsAndTheFreeGridSearch) {
    // A copy, because the shipped data is shared between tests and must not be changed.
    DataSet d = Shipped("lab");
    // The larger crew plays in the party version of the house, so both kitchens get the two
    // spawns.
    for (const char* id : {"house", "house_party"}) d.kitchens[id].spawns = {{2.5f, 3.2f}, {3.5f, 3.2f}};
    auto three = Start(d, 3);
    EXPECT_FLOAT_EQ(three->chefs[0].position.x, 2.5f);
    // Chef 2 wraps round to the first spawn. With three chefs nobody is moved aside, so two stand
    // on one point.
    EXPECT_FLOAT_EQ(three->chefs[2].position.x, 2.5f);
    EXPECT_FLOAT_EQ(three->chefs[1].position.x, 3.5f);
    auto five = Start(d, 5);
    EXPECT_FLOAT_EQ(five->chefs[0].position.x, 2.5f);
    EXPECT_FLOAT_EQ(five->chefs[1].position.x, 3.5f);
    // With five chefs the first two keep the spawns and the others are moved to cells of the 0.5
    // grid counted from x0, clear of obstacles and of the chefs placed before them.
    for (int i = 2; i < 5; ++i) {
        const Point p = five->chefs[i].position;
        EXPECT_FLOAT_EQ(std::fmod(p.x - five->kitchen.x0, 0.5f), 0.0f) << i;
        EXPECT_FALSE(five->IsBlocked(p, d.chefRadius));
        // The small allowance is for float rounding at exactly the least distance.
        for (int j = 0; j < i; ++j) EXPECT_GE(Dist(p, five->chefs[j].position), 2 * d.chefRadius + 0.1f - 1e-4f);
    }

    // Nothing free anywhere: a solid prop over the whole room.
    SceneProp slab;
    slab.position = {5, 5, 0.5f};
    slab.size = {30, 30, 1};
    d.kitchens["house_party"].props = {slab};
    // Written out as try and catch so that the message is checked as well as the type.
    try {
        Start(d, 5);
        ADD_FAILURE() << "no throw";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Kitchen has no free spawn for this crew.");
    }
    // The same slab in the smaller crew's kitchen: the search is not run there, so nothing throws.
    d.kitchens["house"].props = {slab};
    EXPECT_NO_THROW(Start(d, 4));  // four or fewer use their spawns as they stand
}

TEST(SimStart, SavedArrangement) {
    DataSet d = Shipped("lab");
    Kitchen& house = d.kitchens["house"];
    const int32_t counter = IndexOf(d.stationIndex, "counter_a");
    // A second counter of the same definition, so that the key ending in ":1" has something to
    // name.
    house.stations.push_back({counter, 7.5f, 7.5f, 0});
    // The added counter must fit where it stands, or the layout the save is tested against would
    // be bad to begin with.
    ASSERT_TRUE(CanPlaceStation(house, house.stations, house.stations.size() - 1, 7.5f, 7.5f, 0));
    const std::vector<StationPlacement> original = house.stations;
    const size_t second = house.stations.size() - 1;
    size_t first = 0;
    while (house.stations[first].def != counter) ++first;
    const auto key = [&](size_t i) { return d.stations[house.stations[i].def].id; };

    SavedLayouts saved;
    LayoutOverrides& o = saved["house"];
    // Moves the second counter alone. The first one has no entry and must stay.
    o["counter_a:1"] = {7.5f, 3.0f, 0};
    o["pantry_tea:0"] = {0.2f, 0.2f, 0};  // into the corner walls
    // Not a number has to be refused like a spot that does not fit, not slip through the
    // comparisons.
    o[key(1) + ":0"] = {std::nanf(""), 3.0f, 0};  // a damaged save
    // The fourth and fifth placements swap places.
    o[key(3) + ":0"] = {original[4].x, original[4].y, original[4].facing};
    // Each takes the spot the other still holds in the layout. Tested against the unmoved layout
    // both would clash; the first pass of ApplySavedLayout lifts the other one out of the way.
    o[key(4) + ":0"] = {original[3].x, original[3].y, original[3].facing};
    auto sim = Start(d, 1, {}, &saved);
    EXPECT_FLOAT_EQ(sim->stations[second].position.y, 3.0f);
    EXPECT_FLOAT_EQ(sim->stations[first].position.y, original[first].y);
    EXPECT_FLOAT_EQ(sim->stations[3].position.x, original[4].x);
    EXPECT_FLOAT_EQ(sim->stations[4].position.x, original[3].x);
    EXPECT_FLOAT_EQ(sim->stations[0].position.x, original[0].x);
    // Listed in the order they were refused. The swapped pair and the moved counter are not among
    // them.
    EXPECT_EQ(sim->refusedPlacements, (std::vector<int32_t>{0, 1}));
    EXPECT_FLOAT_EQ(sim->stations[1].position.x, original[1].x);
    // The placement list has to agree with the built stations.
    EXPECT_FLOAT_EQ(sim->kitchen.stations[second].y, 3.0f);

}

// Three cases: the counter is added, a layout that already has one gets no second, and a room too
// small gets none.
TEST(SimStart, SpareCounter) {
    const DataSet& d = Shipped("lab");
    const int32_t spareDef = IndexOf(d.stationIndex, "spare_counter");
    auto plain = Start(d);
    auto spare = Start(d, 1, {"spare_counter"});
    ASSERT_EQ(spare->stations.size(), plain->stations.size() + 1);
    const Station& s = spare->stations.back();
    EXPECT_EQ(s.def, spareDef);
    EXPECT_EQ(s.kind, static_cast<uint8_t>(StationKind::Counter));
    // One more than the definition, the upgrade's extra slot, just as the ordinary counters get
    // below.
    EXPECT_EQ(s.slots.size(), static_cast<size_t>(d.stations[spareDef].slots + 1));
    EXPECT_FLOAT_EQ(s.facing, 1.5708f);
    EXPECT_EQ(spare->kitchen.stations.back().def, spareDef);
    EXPECT_EQ(spare->stations[StationOf(*spare, "counter_a")].slots.size(), plain->stations[StationOf(*plain, "counter_a")].slots.size() + 1);

    DataSet already = d;
    already.kitchens["house"].stations.push_back({spareDef, 7.5f, 7.5f, 0});
    auto one = Start(already, 1, {"spare_counter"});
    EXPECT_EQ(std::count_if(one->stations.begin(), one->stations.end(), [&](const Station& x) { return x.def == spareDef; }), 1);

    DataSet tiny = d;
    Kitchen& k = tiny.kitchens["house"];
    // The search begins 1.25 inside the low walls and ends 1.16 short of the high ones, which
    // leaves no cell in a room this small.
    k.x1 = k.y1 = 2.3f;
    k.exterior = false;
    // With no stations in the layout, an empty list at the end shows that none was added.
    k.stations.clear();
    k.spawns = {{1, 1}};
    auto none = Start(tiny, 1, {"spare_counter"});
    EXPECT_TRUE(none->stations.empty());
}

// The expected list is worked out here by the menu's own terms, tea and cups, instead of by the
// trimming code's sets, so a mistake there is not repeated here.
TEST(SimStart, CuratedMenusTrimStations) {
    const DataSet& d = Shipped("tutorial");
    ASSERT_TRUE(d.shift.curated);
    auto sim = Start(d);
    const Kitchen& source = d.kitchens.at("breakfast");
    std::vector<std::string> expected;
    for (const StationPlacement& p : source.stations) {
        const StationDef& def = d.stations[p.def];
        const bool tea = def.component == IndexOf(d.componentIndex, "tea");
        const bool cupRack = def.kind == StationKind::Supply && def.component < 0 && def.container == IndexOf(d.containerIndex, "cup");
        // Counters and the like, which are tied to no component, stay whatever the menu. Ovens are
        // left out because the tutorial bakes nothing.
        const bool plain = def.component < 0 && def.kind != StationKind::Supply && def.kind != StationKind::Oven;
        if (tea || cupRack || plain) expected.push_back(def.id);
    }
    ASSERT_EQ(sim->stations.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(sim->DefOf(sim->stations[i]).id, expected[i]);
        // Ids count the stations that are left, not their places in the untrimmed kitchen.
        EXPECT_EQ(sim->stations[i].id, static_cast<int32_t>(i));
    }
}

// Looks at the state straight after StartShift, before a single tick has run.
TEST(SimStart, TutorialAndTestKitchenSetUps) {
    const DataSet& tut = Shipped("tutorial");
    auto t = Start(tut);
    EXPECT_EQ(t->phaseDeadline, 10368000);
    ASSERT_EQ(t->customers.size(), 1u);
    EXPECT_EQ(t->customers[0].kind, tut.shift.customerTypes[0]);
    ASSERT_EQ(t->customers[0].lines.size(), 1u);
    EXPECT_EQ(t->customers[0].lines[0].recipe, tut.shift.recipes[0]);

    const DataSet& patio = Shipped("test_patio");
    auto p = Start(patio);
    EXPECT_TRUE(p->clockHeld);
    EXPECT_EQ(p->tables.size(), 1u);
    ASSERT_EQ(p->customers.size(), 1u);
    // The guest is at the table, yet ResetForLesson has taken the admission back.
    EXPECT_EQ(p->admitted, 0);
    const int32_t tea = IndexOf(patio.recipeIndex, "tea");
    ASSERT_EQ(p->customers[0].lines.size(), 1u);
    EXPECT_EQ(p->customers[0].lines[0].recipe, tea);
    // Chef 0 starts with the finished tea in the first hand, the very dish the guest's one line
    // asks for.
    const Dish* held = p->Item(p->chefs[0].hands[0]);
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(held->finished);
    EXPECT_EQ(held->recipe, tea);
    EXPECT_FLOAT_EQ(p->chefs[0].facing, 0);
    // The dish was made and handed over during the set-up, so the links between items and their
    // holders are checked too.
    EXPECT_TRUE(p->CheckItemLinks());
    for (const Station& s : p->stations)
        if (s.kind == 1 || s.kind == 2 || s.kind == 6) EXPECT_EQ(s.state, 3);

    auto service = Start(Shipped("test_service"));
    EXPECT_EQ(service->phase, 1);
    EXPECT_EQ(service->customers.size(), 1u);
    EXPECT_FALSE(service->IsLessonDone());
    // Set by hand: the lesson asks for nothing more than one serve by some chef.
    service->chefs[0].serves = 1;
    EXPECT_TRUE(service->IsLessonDone());
}

// ---- the shipped kitchens and shifts ----

// Floor points a chef can walk to from the first spawn, on a 0.125 m grid.
struct Flood {
    // Held by reference, so the Sim must outlive the fill.
    const Sim& sim;
    float x0, y0;
    int32_t cols, rows;
    // One byte per cell: 0 not looked at, 1 reached, 2 looked at but blocked.
    std::vector<uint8_t> reached;
    // A breadth-first fill from the first spawn, done once on construction; Reaches then just
    // reads the result.
    explicit Flood(const Sim& s) : sim(s) {
        const Kitchen& k = s.Layout();
        x0 = k.x0;
        y0 = k.y0;
        // With a patio the grid stretches beyond the x1 wall and a little past y1, so that the way
        // out and back is covered.
        const float x1 = k.exterior ? k.x1 + k.patioWidth : k.x1, y1 = k.exterior ? k.y1 + 0.45f : k.y1;
        // Eight steps to the unit and one more for the far edge: a room 10 wide has 81 columns.
        cols = static_cast<int32_t>((x1 - x0) * 8) + 1;
        rows = static_cast<int32_t>((y1 - y0) * 8) + 1;
        reached.assign(static_cast<size_t>(cols * rows), 0);
        const Point start = k.spawns[0];
        std::deque<int32_t> queue;
        // Tested with the chef's radius, so an open cell is one where the whole chef fits, not
        // just the middle.
        auto open = [&](int32_t c) { return !s.IsBlocked(At(c), s.data->chefRadius); };
        int32_t first = Cell(start);
        // From a blocked spawn nothing is reached, and each later question is answered no.
        if (!open(first)) return;
        reached[first] = 1;
        queue.push_back(first);
        while (!queue.empty()) {
            const int32_t c = queue.front();
            queue.pop_front();
            const int32_t col = c % cols;
            // The side neighbours are cut off at the row's ends; otherwise c - 1 in column 0 would
            // be the last cell of the row before. Up and down need no such care, as the range
            // check below catches them.
            for (int32_t n : {col > 0 ? c - 1 : -1, col + 1 < cols ? c + 1 : -1, c - cols, c + cols}) {
                if (n < 0 || n >= cols * rows || reached[n]) continue;
                // Marked before the test, so a blocked cell is not tested again from its other
                // sides.
                reached[n] = 2;
                if (!open(n)) continue;
                reached[n] = 1;
                queue.push_back(n);
            }
        }
    }
    // Cells are numbered row by row. With 81 columns, cell 83 is column 2 of row 1, at x0 + 0.25
    // and y0 + 0.125.
    Point At(int32_t c) const { return {x0 + static_cast<float>(c % cols) / 8, y0 + static_cast<float>(c / cols) / 8}; }
    int32_t Cell(Point p) const {
        // Rounded to the nearest cell; a point off the grid is taken to its edge.
        const int32_t c = std::clamp(static_cast<int32_t>(std::lround((p.x - x0) * 8)), 0, cols - 1);
        const int32_t r = std::clamp(static_cast<int32_t>(std::lround((p.y - y0) * 8)), 0, rows - 1);
        return r * cols + c;
    }
    // Points seldom fall on the grid. The nearest cell is at most about 0.09 away, so 0.2 leaves
    // room for that cell to be blocked while one next to it is reached.
    bool Reaches(Point p) const {
        for (int32_t c = 0; c < cols * rows; ++c)
            if (reached[c] == 1 && Dist(At(c), p) <= 0.2f) return true;
        return false;
    }
};

// The lab's data played on one kitchen, with its patio tables when it has a patio.
std::unique_ptr<Sim> OnKitchen(const std::string& id, const std::vector<std::string>& upgrades = {}) {
    // The Sim keeps a pointer to its data, so each data set must stay where it is. A map does not
    // move its entries when others are added, and this one is never freed.
    static std::map<std::string, DataSet>* cache = new std::map<std::string, DataSet>();
    if (!cache->count(id)) {
        DataSet d = Shipped("lab");
        // Crew sizes run from 1 to 8, so entry 0 is not used.
        for (int n = 1; n <= 8; ++n) d.shift.profiles[n].layout = id;
        d.shift.tables = static_cast<int32_t>(d.kitchens.at(id).tables.size());
        // StartShift closes the patio unless the shift has tables or incidents; this keeps it open
        // even for a patio without tables.
        d.shift.incidents = d.kitchens.at(id).exterior ? 1 : 0;
        (*cache)[id] = d;
    }
    const DataSet& d = cache->at(id);
    // As many chefs as there are spawns, so the whole crew is on the floor.
    const int crew = static_cast<int>(d.kitchens.at(id).spawns.size());
    return Start(d, crew, upgrades);
}

TEST(ShippedKitchens, SpawnsFrontsQueuesAndSpareCounterRoom) {
    const DataSet& any = Shipped("lab");
    ASSERT_EQ(any.kitchens.size(), 11u);
    for (const auto& [id, k] : any.kitchens) {
        SCOPED_TRACE(id);
        // The suffix is six characters long; the length is checked first so that a shorter id does
        // not make substr start out of range.
        const bool party = id.size() > 6 && id.substr(id.size() - 6) == "_party";
        EXPECT_EQ(k.spawns.size(), party ? 8u : 4u);
        for (size_t i = 0; i < k.spawns.size(); ++i)
            for (size_t j = i + 1; j < k.spawns.size(); ++j) EXPECT_GT(Dist(k.spawns[i], k.spawns[j]), 0.6f);
        // The shipped places must pass the same rule as saved ones, since a refused station goes
        // back to them.
        for (size_t i = 0; i < k.stations.size(); ++i)
            EXPECT_TRUE(CanPlaceStation(k, k.stations, i, k.stations[i].x, k.stations[i].y, k.stations[i].facing)) << i;
        EXPECT_GE(k.y1 - k.y0, 5.6f);
        ASSERT_FALSE(k.queue.empty());
        EXPECT_GE(k.queue.back().x, k.x0 + 4.1f);
        EXPECT_LE(k.queue.back().x, k.x1 - 1);

        // Run a second time with the spare counter, which is placed by search and could otherwise
        // shut off a station or the patio.
        for (bool spare : {false, true}) {
            auto sim = OnKitchen(id, spare ? std::vector<std::string>{"spare_counter"} : std::vector<std::string>{});
            if (spare) EXPECT_EQ(sim->DefOf(sim->stations.back()).id, "spare_counter");
            for (const Point& s : k.spawns) EXPECT_FALSE(sim->IsBlocked(s, any.chefRadius));
            const Flood flood(*sim);
            for (const Station& s : sim->stations) {
                // Both are needed: a front may be free to stand on and still lie in a pocket
                // nobody can walk into.
                EXPECT_FALSE(sim->IsBlocked(Sim::StationFrontPoint(s), any.chefRadius)) << sim->DefOf(s).id;
                EXPECT_TRUE(flood.Reaches(Sim::StationFrontPoint(s))) << sim->DefOf(s).id << " spare " << spare;
            }
            EXPECT_TRUE(sim->IsPatioReachable());
        }
    }
}

TEST(ShippedShifts, PatiosReachableAndCuratedMenusProducible) {
    for (const std::string& id : ShippedShiftIds()) {
        const DataSet& d = Shipped(id);
        // Crew size chooses the profile and with it the kitchen, so one shift can be played on
        // different layouts.
        for (int crew : {1, 2, 4, 8}) {
            SCOPED_TRACE(id + " crew " + std::to_string(crew));
            auto sim = Start(d, crew);
            // Read from the started Sim, because StartShift closes the patio of shifts that do not
            // use it.
            if (sim->kitchen.exterior) EXPECT_TRUE(sim->IsPatioReachable());
            if (!d.shift.curated) continue;
            std::set<std::string> defs;
            for (const Station& s : sim->stations) defs.insert(sim->DefOf(s).id);
            // Both are needed to finish and hand over an order, so trimming must leave them.
            EXPECT_TRUE(defs.count("assembly") && defs.count("window"));
            for (int32_t ri : d.shift.recipes) {
                const RecipeDef& r = d.recipes[ri];
                // A recipe that is not baked counts as having its oven from the start.
                bool rack = false, oven = !r.oven;
                for (const Station& s : sim->stations) {
                    const StationDef& def = sim->DefOf(s);
                    if (def.kind == StationKind::Supply && def.component < 0 && def.container == r.container) rack = true;
                    if (def.kind == StationKind::Oven) oven = true;
                }
                EXPECT_TRUE(rack && oven) << r.id;
                for (const NeedEntry& e : r.need) {
                    // Each component of the regular size needs a place to fetch it and a station
                    // to cook it; one without the other leaves the dish impossible to make.
                    bool supply = false, cooker = false;
                    for (const Station& s : sim->stations) {
                        const StationDef& def = sim->DefOf(s);
                        if (def.component != e.component) continue;
                        if (def.kind == StationKind::Supply) supply = true;
                        if (def.kind == StationKind::Pot || def.kind == StationKind::Fryer || def.kind == StationKind::Drinks)
                            cooker = true;
                    }
                    EXPECT_TRUE(supply && cooker) << r.id << " " << d.components[e.component].id;
                }
            }
        }
    }
}

// ---- determinism ----

std::vector<uint64_t> PlayShift(const DataSet& d, uint64_t seed, int crew, int32_t* served = nullptr) {
    auto sim = Start(d, crew, {}, nullptr, seed);
    Testing::KitchenBot bot(*sim);
    Frames frames{};
    std::vector<uint64_t> digests;
    // The tick limit stops the loop if a shift should fail to finish.
    while (!sim->finished && sim->tick < 400000) {
        bot.Frames(*sim, frames);
        sim->Tick(frames);
        // Emptied on each tick, so that the list does not grow over the shift.
        sim->events.clear();
        // One digest for each tick rather than one at the end, so that a difference can be traced
        // to the tick where it starts.
        digests.push_back(Testing::StateDigest(*sim));
    }
    if (served) *served = sim->served;
    return digests;
}

TEST(SimDeterminism, SameInputsSameShiftOtherSeedDiffers) {
    const DataSet& d = Shipped("b02");
    int32_t served = 0;
    const auto a = PlayShift(d, 11, 2, &served);
    // A shift in which nothing was served would compare equal without proving much.
    EXPECT_GT(served, 0);  // the kitchen was busy
    const auto b = PlayShift(d, 11, 2);
    // Stops here on a difference, as the loop below reads both lists by the same index.
    ASSERT_EQ(a.size(), b.size());
    ASSERT_GT(a.size(), 15000u);  // two minutes of play and more
    // Entry 0 is the state after the first tick, hence i + 1 in the message.
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) FAIL() << "diverged at tick " << i + 1;
    // Only the seed differs, which shows that it reaches the state at all.
    const auto c = PlayShift(d, 12, 2);
    EXPECT_NE(a, c);
}

// ---- tutorial ----

TEST(SimTutorial, IdleMinutesLoseNothing) {
    auto sim = Start(Shipped("tutorial"));
    const int32_t hearts = sim->hearts;
    Frames idle{};
    // 180 seconds at 120 ticks each, with no input from anyone.
    for (int i = 0; i < 180 * 120; ++i) sim->Tick(idle);
    EXPECT_FALSE(sim->finished);
    EXPECT_EQ(sim->hearts, hearts);
    EXPECT_EQ(sim->walkouts, 0);
    EXPECT_EQ(sim->customers[0].state, 1);
    // The chef has not moved, so the first step still stands, and it points at no station.
    EXPECT_EQ(sim->TutorialStep(), 0);
    EXPECT_EQ(sim->TutorialTarget(), -1);
}

TEST(SimTutorial, StepsToTrainingComplete) {
    auto sim = Start(Shipped("tutorial"));
    Frames f{};
    // Puts the chef at the named station again before each tick, so that walking plays no part,
    // and repeats the same input for the given number of ticks.
    auto press = [&](const char* def, InputFrame frame, int times = 1) {
        for (int i = 0; i < times; ++i) {
            StandAt(*sim, 0, StationOf(*sim, def));
            f[0] = frame;
            sim->Tick(f);
        }
    };
    InputFrame none, tap, hold;
    tap.interact = 1;
    hold.workHeld = 1;
    // Within 0.9 m of the spawn does not count; a little further does.
    Chef& c = sim->chefs[0];
    const Point spawn = sim->kitchen.spawns[0];
    c.position = {spawn.x + 0.89f, spawn.y};
    // The lesson check is called directly, without a full tick that could move the chef between
    // the two cases.
    sim->TickLessons();
    EXPECT_EQ(sim->tutorialStep, 0);
    c.position = {spawn.x + 0.95f, spawn.y};
    sim->TickLessons();
    EXPECT_EQ(sim->tutorialStep, 1);
    EXPECT_EQ(sim->TutorialTarget(), StationOf(*sim, "pantry_tea"));

    // The tea held in the other hand still counts.
    press("pantry_tea", tap);
    c.SwapHands();
    sim->TickLessons();
    EXPECT_EQ(sim->tutorialStep, 2);
    // Swapped back, so that the tea is in the first hand again for the kettle.
    c.SwapHands();
    press("kettle", tap);
    press("kettle", hold, 80);
    // Waits 965 ticks, eight seconds and a few ticks more, without input. Two further steps pass
    // between here and the tea, so the next check finds 5.
    press("kettle", none, 8 * 120 + 5);
    EXPECT_EQ(sim->tutorialStep, 5);
    press("rack_cups", tap);
    EXPECT_EQ(sim->tutorialStep, 6);
    press("kettle", tap);
    press("kettle", none);
    EXPECT_EQ(sim->tutorialStep, 7);
    // Shown as 5 while the cup is put down.
    const int32_t cup = c.hands[0];
    std::string t;
    c.target = -1;
    sim->Drop(c, t);
    // The method gives the step to show, which may fall behind the stored tutorialStep; with the
    // cup back in the hand, the lesson goes on from where it was.
    EXPECT_EQ(sim->TutorialStep(), 5);
    sim->MoveDish(cup, {ItemPlace::Chef, 0, -1});
    press("assembly", hold, 90);
    EXPECT_EQ(sim->tutorialStep, 8);
    EXPECT_EQ(sim->TutorialTarget(), StationOf(*sim, "window"));
    press("window", tap);
    press("window", none);
    // Stops here if the shift is still running, as the result below is that of a finished one.
    ASSERT_TRUE(sim->finished);
    EXPECT_EQ(sim->tutorialStep, 9);
    EXPECT_EQ(sim->result.reason, "Training complete");
    // Training is passed without stars or earnings.
    EXPECT_EQ(sim->result.stars, 0);
    EXPECT_EQ(sim->result.earned, 0);
    EXPECT_TRUE(sim->result.passed);
}

}  // namespace
}  // namespace Tamsek
