// The kitchen simulation's state, step, movement, station actions and customers.
#include "Games/Tamsek/Simulation/Sim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "Games/Tamsek/Simulation/SimTestSupport.h"

namespace Tamsek {
namespace {

using Testing::Shipped;
using Testing::StandAt;
using Testing::StationOf;
using Frames = std::array<InputFrame, kSeats>;

int32_t UpgradeIndex(const DataSet& d, const std::string& id) { return IndexOf(d.upgradeIndex, id); }

// The fixed default seed makes each run repeatable. Upgrades are named by id and turned into
// indexes, so a test reads the same when the upgrade table changes order.
std::unique_ptr<Sim> Start(const DataSet& d, int32_t crew = 1, const std::vector<std::string>& upgrades = {},
                           uint64_t seed = 7) {
    std::vector<int32_t> owned;
    for (const std::string& u : upgrades) owned.push_back(UpgradeIndex(d, u));
    auto sim = MakeSim();
    sim->StartShift(d, crew, owned, seed, nullptr);
    return sim;
}

// Feeds the same frames on each tick. With the default argument no chef gets any input, so only
// clocks, machines and customers move on.
void TickN(Sim& sim, int n, const Frames& frames = {}) {
    for (int i = 0; i < n; ++i) sim.Tick(frames);
}

// ---- state ----

TEST(SimState, SecondsToTicksRoundsToTheNearestTick) {
    // At 120 ticks a second 0.004 s is 0.48 ticks and rounds to 0, while 0.005 s is 0.6 ticks and
    // rounds to 1.
    const std::pair<float, int64_t> cases[] = {{0.0f, 0}, {1.0f, 120}, {0.004f, 0}, {0.005f, 1}, {20.0f, 2400}};
    for (auto [s, t] : cases) EXPECT_EQ(SecondsToTicks(s), t) << s;
}

TEST(SimState, FreshSimDefaultsAndSmallHelpers) {
    auto sim = MakeSim();
    EXPECT_EQ(sim->phase, 0);
    // A new simulation has its chefs present but not active, so presence alone does not mean that
    // a seat is being played.
    for (const Chef& c : sim->chefs) {
        EXPECT_FALSE(c.active);
        EXPECT_TRUE(c.present);
        EXPECT_TRUE(c.HandsEmpty());
    }
    EXPECT_TRUE(sim->stations.empty() && sim->items.empty() && sim->customers.empty());
    EXPECT_EQ(sim->customerRng, 1u);
    EXPECT_EQ(sim->footballRng, 1u);
    EXPECT_EQ(sim->incidentRng, 1u);
    // Item and customer ids start at 1, not 0. Other tests rely on this when they expect the first
    // admitted guests to be 1 and 2.
    EXPECT_EQ(sim->nextItemId, 1);
    EXPECT_EQ(sim->nextCustomerId, 1);

    EXPECT_TRUE(IsValidChefStyle(0x63));
    EXPECT_FALSE(IsValidChefStyle(0x04));
    EXPECT_FALSE(IsValidChefStyle(-1));

    const DataSet& lab = Shipped("lab");
    auto s = Start(lab, 4);
    s->chefCount = 4;
    // SetCrewSize clamps rather than refuses: 0 and -3 both become 1, and 9 becomes 4 with four
    // chefs set, while 2 is kept.
    for (auto [n, want] : {std::pair{0, 1}, {-3, 1}, {9, 4}, {2, 2}}) {
        s->SetCrewSize(n);
        EXPECT_EQ(s->crewSize, want) << n;
    }
    s->tick = 42;
    s->Emit(EvRush, 0, 1, 0);
    s->Emit(EvPhase, 0, 2, 0);
    // Starting the shift may already have sent events, so only the last two are looked at and the
    // total is given as a lower bound.
    ASSERT_GE(s->events.size(), 2u);
    EXPECT_EQ(s->events[s->events.size() - 2].a, 1);
    EXPECT_EQ(s->events.back().a, 2);
    // Emit stamps the event with the simulation's current tick; the caller passes none.
    EXPECT_EQ(s->events.back().tick, 42);
}

// The large dish has a price of 3 and costs 1, half the price rounded down. Unfinished dishes are
// charged by container and contents instead: an empty plate costs 1, and with seven pieces on it
// 5.
TEST(SimState, WasteCost) {
    DataSet d = Shipped("lab");
    const int32_t koshary = IndexOf(d.recipeIndex, "koshary");
    d.recipes[koshary].priceLarge = 3;
    auto sim = Start(d);
    Dish large;
    large.finished = 1;
    large.recipe = koshary;
    large.size = 1;
    large.container = 0;
    EXPECT_EQ(sim->WasteCost(large), 1);
    Dish plate;
    plate.container = 0;
    EXPECT_EQ(sim->WasteCost(plate), 1);
    plate.contents = {{0, 4}, {1, 3}};
    EXPECT_EQ(sim->WasteCost(plate), 5);
    Dish loose;
    loose.contents = {{0, 3}};
    EXPECT_EQ(sim->WasteCost(loose), 1);
}

// layout is a pointer that usually aims at the simulation's own kitchen. A plain member copy would
// leave the copy reading the source's kitchen, so both copy construction and assignment must aim
// it at the new object.
TEST(SimState, CopyReadsItsOwnKitchen) {
    auto source = Start(Shipped("lab"));
    ASSERT_EQ(source->layout, &source->kitchen);
    auto copy = std::make_unique<Sim>(*source);
    EXPECT_EQ(copy->layout, &copy->kitchen);
    Sim assigned;
    assigned = *source;
    EXPECT_EQ(assigned.layout, &assigned.kitchen);
    // A layout pointed elsewhere by hand stays where it was pointed.
    Kitchen other;
    source->layout = &other;
    Sim byHand(*source);
    EXPECT_EQ(byHand.layout, &other);
    // With the source destroyed, a layout still aimed at its kitchen would dangle here. The query
    // has to work from the copy alone.
    source.reset();
    EXPECT_FALSE(copy->IsBlocked(Sim::StationFrontPoint(copy->stations[0]), 0.3f));
}

// ---- tick ----

TEST(SimTick, FinishedSimDoesNothing) {
    auto sim = Start(Shipped("lab"));
    // Ends the shift directly, so that the ticks below meet a simulation that is already finished.
    sim->CheckEnd();
    const int64_t t = sim->tick;
    TickN(*sim, 5);
    EXPECT_EQ(sim->tick, t);
}

// Holding the clock does not stop the tick counter. The phase deadline is moved along with it, so
// the gap stays the same and preparation does not run out.
TEST(SimTick, ClockHoldKeepsDeadlinesAhead) {
    auto sim = Start(Shipped("lab"));
    sim->clockHeld = 1;
    const int64_t gap = sim->phaseDeadline - sim->tick;
    TickN(*sim, 500);
    EXPECT_EQ(sim->tick, 500);
    EXPECT_EQ(sim->phaseDeadline - sim->tick, gap);
    EXPECT_EQ(sim->phase, 0);
}

TEST(SimTick, FryerBurnsUnlessHeatGuardAndInsulatedPotsDoubleTheTime) {
    DataSet d = Shipped("lab");
    // A burn time of 0 in the data selects the default instead of meaning that the food cannot
    // burn; only the heat_guard case below has no burning.
    d.stations[IndexOf(d.stationIndex, "fryer_onions")].burn = 0;  // the built-in 12 s
    struct Case {
        std::vector<std::string> upgrades;
        int64_t burnTicks;  // 0: never burns
    } cases[] = {{{}, 1440}, {{"insulated_pots"}, 2880}, {{"heat_guard"}, 0}};
    for (const Case& c : cases) {
        auto sim = Start(d, 1, c.upgrades);
        Station& f = sim->stations[StationOf(*sim, "fryer_onions")];
        f.state = 2;
        // One tick ahead, so a single tick finishes the cooking and the burn time can be counted
        // from there.
        f.deadline = sim->tick + 1;
        TickN(*sim, 1);
        EXPECT_EQ(f.portions, f.maxPortions);
        // With heat_guard the fryer goes to state 3, which has no burn deadline. The 4000 ticks
        // are more than the longest burn time in the table, 2880.
        if (c.burnTicks == 0) {
            EXPECT_EQ(f.state, 3);
            TickN(*sim, 4000);
            EXPECT_EQ(f.state, 3);
            continue;
        }
        EXPECT_EQ(f.state, 4);
        EXPECT_EQ(f.deadline, sim->tick + c.burnTicks);
        // Stops one tick short of the deadline, so the next single tick shows that burning happens
        // exactly on it and not earlier.
        TickN(*sim, static_cast<int>(c.burnTicks) - 1);
        EXPECT_EQ(f.state, 4);
        TickN(*sim, 1);
        EXPECT_EQ(f.state, 5);
        // Burning empties the fryer and counts as one waste, whatever number of portions was lost.
        EXPECT_EQ(f.portions, 0);
        EXPECT_EQ(sim->waste, 1);
    }
}

TEST(SimTick, OvenCooksThenBurnsItsItemAndKeepsPortions) {
    auto sim = Start(Shipped("lab"));
    Station& oven = sim->stations[StationOf(*sim, "oven")];
    Dish& d = sim->CreateDish(IndexOf(sim->data->containerIndex, "bread_loaf"), 0);
    // The oven works on a dish placed inside it, so the cooked and burnt flags land on that item.
    // Setting the station's state alone would leave nothing to cook.
    sim->MoveDish(d.id, {ItemPlace::Inside, static_cast<int16_t>(oven.id), -1});
    oven.state = 2;
    oven.portions = 2;
    oven.deadline = sim->tick + 1;
    TickN(*sim, 1);
    EXPECT_EQ(oven.state, 4);
    EXPECT_TRUE(sim->Item(d.id)->cooked);
    // The remaining time is read from the station, so the test holds for whatever burn time the
    // lab data gives the oven.
    TickN(*sim, static_cast<int>(oven.deadline - sim->tick));
    EXPECT_EQ(oven.state, 5);
    EXPECT_TRUE(sim->Item(d.id)->burnt);
    // Unlike the fryer, the oven leaves its portion count alone when its content burns.
    EXPECT_EQ(oven.portions, 2);
    EXPECT_TRUE(sim->CheckItemLinks());
}

TEST(SimTick, EndlessWavesSpeedUpEveryNinetySeconds) {
    const DataSet& d = Shipped("endless");
    // The rate grows by 0.2 for each full 90 s of service and stops at 1.8. At 100 s one step has
    // passed, giving 1.2; at 450 s five steps would give 2.0, so the cap applies.
    const std::pair<int, float> cases[] = {{0, 1.0f}, {100, 1.2f}, {450, 1.8f}, {900, 1.8f}};
    for (auto [seconds, rate] : cases) {
        auto sim = Start(d);
        sim->phase = 1;
        sim->tick = 100000;
        // Tick moves the counter first, so the extra 1 makes exactly the given seconds have passed
        // inside the step. For 900 s the start tick is 100001 - 108000 = -7999, so the elapsed
        // time must also work from a negative start.
        sim->serviceStartTick = sim->tick + 1 - seconds * 120;
        // Ten ticks away, so the phase does not reach its deadline within the one tick that is
        // run.
        sim->phaseDeadline = sim->tick + 10;
        sim->waveRunners[0].nextTick = sim->tick + 1;
        const int64_t before = sim->waveRunners[0].nextTick;
        TickN(*sim, 1);
        // The 14 s gap is 1680 ticks. At rate 1.8 and an arrivalScale of 1 that gives 933, the
        // fraction being cut off, so the expectation uses the same float division and cast.
        const int64_t want = static_cast<int64_t>(static_cast<float>(SecondsToTicks(14)) / (rate * sim->profile.arrivalScale));
        EXPECT_EQ(sim->waveRunners[0].nextTick - before, want) << seconds;
    }
}

TEST(SimTick, ClosingWalksEveryoneOutThenEnds) {
    auto sim = Start(Shipped("lab"));
    // Two hearts for two waiting guests: closing makes both walk out and the second one takes the
    // last heart.
    sim->hearts = 2;
    sim->phase = 2;
    sim->phaseDeadline = sim->tick + 1;
    sim->AdmitCustomer(0);
    sim->AdmitCustomer(0);
    ASSERT_EQ(sim->WaitingCount(), 2);
    TickN(*sim, 1);
    EXPECT_TRUE(sim->finished);
    EXPECT_EQ(sim->walkouts, 2);
    // The reason depends on the hearts being gone and not on the number of walkouts, which is only
    // two here.
    EXPECT_EQ(sim->result.reason, "three customers walked out");
    EXPECT_EQ(sim->endPhase, 2);
}

// The shift is still in phase 0 when the goal is met, so the goal check cannot depend on service
// having opened. Four serves of five change nothing; the fifth ends the shift on the next tick.
TEST(SimTick, GoalShiftEndsOnTheGoalServeEvenInPreparation) {
    DataSet d = Shipped("lab");
    d.shift.goalServes = 5;
    auto sim = Start(d);
    sim->served = 4;
    TickN(*sim, 1);
    EXPECT_FALSE(sim->finished);
    sim->served = 5;
    TickN(*sim, 1);
    EXPECT_TRUE(sim->finished);
    EXPECT_TRUE(sim->result.passed);
    EXPECT_EQ(sim->endPhase, 0);
}

TEST(SimTick, CheckEndStarsAndReasons) {
    // A negative revenue is a code: -1, -2 and -3 stand for the third, second and first threshold
    // of the profile in use. Other values are taken as they are. A goal of 0 selects the rating by
    // revenue, and a positive goal rates by goal and walkouts.
    struct Case {
        int goal, hearts, served, admitted, revenue, walkouts, waste;
        int stars;
        const char* reason;
    } cases[] = {
        // profile 1 of the lab: revenue thresholds r1 < r2 < r3
        {0, 3, 5, 5, -1, 0, 0, 3, ""},   // revenue3, clean
        {0, 3, 5, 5, -2, 0, 0, 2, ""},   // revenue2 only
        {0, 3, 5, 5, -1, 1, 0, 2, ""},   // one walkout stops three stars
        {0, 3, 5, 5, -1, 0, 2, 2, ""},   // waste 2 stops three stars
        {0, 3, 3, 5, -1, 0, 0, 1, ""},   // 60 % served stops two stars
        {0, 3, 5, 5, -3, 2, 0, 1, ""},   // revenue1 only
        {0, 0, 5, 5, -1, 3, 0, 0, "three customers walked out"},
        {0, 3, 0, 5, 0, 0, 0, 0, "no orders completed"},
        {0, 3, 1, 5, 1, 0, 0, 0, "revenue target missed"},
        {4, 3, 3, 5, 10, 0, 0, 0, "welcome goal unfinished"},
        {3, 3, 3, 5, 10, 0, 1, 3, ""},
        {3, 3, 3, 5, 10, 1, 0, 2, ""},
        {3, 3, 3, 5, 10, 2, 0, 1, ""},
    };
    for (const Case& c : cases) {
        DataSet d = Shipped("lab");
        d.shift.goalServes = c.goal;
        auto sim = Start(d);
        const ShiftProfile& p = sim->profile;
        // The counters are written straight into the simulation and CheckEnd is called by hand, so
        // each row tests the rating alone, without playing a shift.
        sim->hearts = c.hearts;
        sim->served = c.served;
        sim->admitted = c.admitted;
        sim->revenue = c.revenue == -1 ? p.revenue3 : c.revenue == -2 ? p.revenue2 : c.revenue == -3 ? p.revenue1 : c.revenue;
        sim->walkouts = c.walkouts;
        sim->waste = c.waste;
        sim->CheckEnd();
        EXPECT_EQ(sim->result.stars, c.stars) << c.goal << " " << c.served << " " << c.revenue;
        EXPECT_EQ(sim->result.reason, c.reason);
        // A shift with no stars still pays a quarter of its revenue, by integer division.
        EXPECT_EQ(sim->result.earned, c.stars > 0 ? sim->revenue : sim->revenue / 4);
        // CheckEnd must send the shift end last, after any other event it causes.
        EXPECT_EQ(sim->events.back().kind, EvShiftEnd);
    }
    // 10 / 4 is 2, so the rounding goes down in the house's favour. The rows above mostly have
    // revenues that would not show this.
    auto failed = Start(Shipped("lab"));
    failed->revenue = 10;
    failed->served = 0;
    failed->CheckEnd();
    EXPECT_EQ(failed->result.earned, 2);
}

TEST(SimTick, TimedPowerCutAndRush) {
    DataSet d = Shipped("lab");
    // Without waves the rush is the only source of guests, so admitted counts exactly its
    // customers.
    d.shift.waves.clear();
    ShiftEvent cut;
    cut.powerCut = true;
    cut.atSeconds = 1;
    cut.durationSeconds = 2;
    // The warning comes at 5 - 2 = 3 s of service, the first guest at 5 s and the second after the
    // gap of 1 s, at 6 s.
    ShiftEvent rush;
    rush.atSeconds = 5;
    rush.warnSeconds = 2;
    rush.customers = {0, 0};
    rush.gaps = {1};
    d.shift.events = {cut, rush};
    auto sim = Start(d);
    // Plenty of hearts, so that guests who walk out unserved cannot end the shift before the last
    // check.
    sim->hearts = 99;
    const int32_t kettle = StationOf(*sim, "kettle");
    sim->stations[kettle].state = 2;
    // A deadline far beyond the run keeps the kettle working throughout, so its changes come only
    // from the power cut.
    sim->stations[kettle].deadline = 1000000;
    // Event times count from the start of service, so the preparation length is added to reach
    // them.
    const int64_t prep = SecondsToTicks(d.shift.preparationSeconds);
    auto count = [&](uint8_t kind) {
        return std::count_if(sim->events.begin(), sim->events.end(), [&](const SimEvent& e) { return e.kind == kind; });
    };
    TickN(*sim, static_cast<int>(prep + 120));
    EXPECT_TRUE(sim->powerCut);
    EXPECT_FALSE(sim->stations[kettle].powered);
    // The cut takes only stations that need power; the rice pot carries on.
    EXPECT_TRUE(sim->stations[StationOf(*sim, "pot_rice")].powered);
    EXPECT_EQ(count(EvPowerCut), 1);
    const int64_t held = sim->stations[kettle].deadline;
    TickN(*sim, 100);
    EXPECT_EQ(sim->stations[kettle].deadline, held + 100);  // a stopped station waits
    // The 100 and 140 ticks together make the 240 of the two-second cut, so power is back on the
    // last of them.
    TickN(*sim, 140);
    EXPECT_FALSE(sim->powerCut);
    EXPECT_EQ(count(EvPowerBack), 1);
    // The counter already stands at 3 s of service, so this runs no further tick. It ties the
    // check to the warning time if the steps above are changed.
    TickN(*sim, static_cast<int>(prep + 3 * 120 - sim->tick));
    EXPECT_EQ(count(EvRush), 1);
    EXPECT_EQ(sim->admitted, 0);
    TickN(*sim, 2 * 120);
    EXPECT_EQ(sim->admitted, 1);
    TickN(*sim, 120);
    EXPECT_EQ(sim->admitted, 2);
    EXPECT_TRUE(sim->eventRunners[1].done);
}

// ---- movement ----

TEST(SimMove, SlidesAlongWallsAndPushesOut) {
    // Clearing the stations leaves just the room's walls to collide with.
    auto sim = Start(Shipped("lab"));
    sim->stations.clear();
    const Kitchen& k = sim->Layout();
    Chef& c = sim->chefs[0];
    c.position = {k.x0 + 3, k.y0 + 0.3f};
    InputFrame f;
    // A unit diagonal into the wall at y0, which the chef already touches at 0.3 m. The blocked
    // part of the move must be dropped while the part along x goes on: over 1 m in 60 ticks, half
    // a second. moveZ drives position.y.
    f.moveX = 0.7071f;
    f.moveZ = -0.7071f;
    for (int i = 0; i < 60; ++i) sim->MoveChef(c, f);
    EXPECT_NEAR(c.position.y, k.y0 + 0.3f, 1e-4f);
    EXPECT_GT(c.position.x, k.x0 + 4);

    // A centre on the rectangle's centre line leaves through the minimum x side.
    const Point out = Sim::PushOutOfRect({1, 1}, WallRect{0, 0, 2, 2}, 0.3f);
    EXPECT_FLOAT_EQ(out.x, -0.3f);
    EXPECT_FLOAT_EQ(out.y, 1);
    // The centre is outside the rectangle but only 0.1 m from its edge at x 2, less than the
    // radius of 0.3, so it is moved to 2.3 and its y is left alone.
    const Point side = Sim::PushOutOfRect({2.1f, 1}, WallRect{0, 0, 2, 2}, 0.3f);
    EXPECT_FLOAT_EQ(side.x, 2.3f);
}

TEST(SimMove, BrakingAndTheSpillSlowZone) {
    auto sim = Start(Shipped("lab"));
    sim->stations.clear();
    Chef& c = sim->chefs[0];
    c.twoHands = 0;
    // Counts the ticks from 2 m/s to a full stop without input. The loop limit keeps a chef that
    // does not stop from hanging the test.
    auto ticksToStop = [&](bool spill) {
        c.position = {5, 5};
        c.velocity = {2, 0};
        sim->incident = spill ? 4 : 0;
        sim->incidentPoint = {5, 5};
        int n = 0;
        while ((c.velocity.x != 0 || c.velocity.y != 0) && n < 10000) {
            sim->MoveChef(c, InputFrame());
            // Put back after each step so that the slide cannot carry the chef out of the spill
            // and change the braking halfway.
            c.position = {5, 5};
            ++n;
        }
        return n;
    };
    // Braking at 30 m/s² takes 2 / 30 s, which is 8 ticks. The spill leaves 0.3 of that grip, so
    // the same stop takes about 27 ticks.
    EXPECT_NEAR(ticksToStop(false), 2.0 / 30 * 120, 2);
    EXPECT_NEAR(ticksToStop(true), 2.0 / (30 * 0.3) * 120, 3);
}

TEST(SimMove, ReachScoring) {
    auto sim = Start(Shipped("lab"));
    Chef& c = sim->chefs[0];
    const int32_t pot = StationOf(*sim, "pot_rice");
    const int32_t counter = StationOf(*sim, "counter_a");
    ASSERT_GE(pot, 0);
    ASSERT_GE(counter, 0);
    // Cuts the list after the later of the two stations, which keeps both indexes valid. The
    // references are taken only afterwards, because elements removed by the resize must not be
    // referred to.
    sim->stations.resize(std::max(pot, counter) + 1);
    for (Station& s : sim->stations) s.position = {-50, -50};
    // Only these two stand in the room; the others are far outside it.
    Station& p = sim->stations[pot];
    Station& k = sim->stations[counter];
    c.position = {5, 5};
    c.facing = 0;
    c.target = -1;
    // A station is reached at a point 0.86 m in front of its centre. Turned to face the chef, the
    // pot at x 6.66 has that point at x 5.8, which is 0.8 m ahead of the chef.
    p.facing = 3.14159265f;
    p.position = {5 + 0.8f + 0.86f, 5};  // front point 0.8 m straight ahead
    k.position = {5, 5 + 0.7f + 0.86f};  // counter side point 0.7 m to the side
    EXPECT_EQ(sim->StationInReach(c), pot);
    // A held target stays chosen while the other is less than 0.22 better.
    k.position = {5, 5 + 0.6f + 0.86f};  // 0.6 scores 0.15 worse than the pot
    EXPECT_EQ(sim->StationInReach(c), pot);
    // The same two places give the other answer once the counter is the current target. This
    // margin stops the choice from flickering between neighbours that score nearly the same.
    c.target = counter;
    EXPECT_EQ(sim->StationInReach(c), counter);
    c.target = -1;
    // Behind the chef: 0.5 m is out, 0.15 m is in.
    k.position = {-50, -50};
    // The pot now stands behind the chef and is turned the other way, so its front point still
    // lies between the two.
    p.facing = 0;
    p.position = {5 - 0.5f - 0.86f, 5};
    EXPECT_EQ(sim->StationInReach(c), -1);
    p.position = {5 - 0.15f - 0.86f, 5};
    EXPECT_EQ(sim->StationInReach(c), pot);
}

// Whether a chef at p turned to the facing looks at station o: a ray along the facing meets its
// square within reach, or the nearest point of that square lies within reach and less than 30
// degrees off the facing.
bool LooksAt(const Sim& sim, const Station& o, Point p, float facing) {
    // Looks slightly further than the real reach, so that a station just past the limit also
    // counts as looked at and the doubtful place is left out.
    const float dx = std::cos(facing), dy = std::sin(facing), reach = sim.data->reach + 0.15f;
    const float lo[2] = {o.position.x - 0.5f, o.position.y - 0.5f}, hi[2] = {o.position.x + 0.5f, o.position.y + 0.5f};
    // Clamping the chef's position to the square gives its nearest point. If the chef is inside
    // the square the distance is 0, and the nd check below keeps that from being divided by.
    const Point near{std::clamp(p.x, lo[0], hi[0]), std::clamp(p.y, lo[1], hi[1])};
    const float nx = near.x - p.x, ny = near.y - p.y, nd = std::sqrt(nx * nx + ny * ny);
    if (nd <= reach && nd > 1e-4f && (nx * dx + ny * dy) / nd > std::cos(0.5235988f)) return true;
    // t0 to t1 is the stretch of the ray still inside the square, narrowed by one axis at a time.
    // Starting at 0 drops squares behind: one from 1 to 2 m behind gives t1 = -1, below t0.
    float t0 = 0, t1 = reach;
    const float from[2] = {p.x, p.y}, dir[2] = {dx, dy};
    for (int axis = 0; axis < 2; ++axis) {
        // A ray parallel to this axis's sides would divide by almost zero. It either lies between
        // them along its whole length or misses.
        if (std::fabs(dir[axis]) < 1e-6f) {
            if (from[axis] < lo[axis] || from[axis] > hi[axis]) return false;
            continue;
        }
        float a = (lo[axis] - from[axis]) / dir[axis], b = (hi[axis] - from[axis]) / dir[axis];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
    }
    return t0 <= t1;
}

// Where a chef standing in front of a station, facing into its row or along it, reaches
// something else: "shift station x y facing -> got". Left out: places also in front of another
// station (an inside corner of two rows) and facings that look at another station within reach,
// where the facing and the place disagree.
std::vector<std::string> FrontMisses(const Sim& sim, const std::string& shift) {
    std::vector<std::string> misses;
    const float r = sim.data->chefRadius;
    // Splits the offset from the station into a part along its facing and a part across it. The
    // front is a strip 1 m wide, from the station's edge at 0.5 m out to 1.15 m.
    auto inFront = [](const Station& s, Point p) {
        const float fx = std::cos(s.facing), fy = std::sin(s.facing);
        const float depth = (p.x - s.position.x) * fx + (p.y - s.position.y) * fy;
        const float side = -(p.x - s.position.x) * fy + (p.y - s.position.y) * fx;
        return depth > 0.5f && depth <= 1.15f && std::fabs(side) <= 0.5f;
    };
    for (const Station& s : sim.stations) {
        const float fx = std::cos(s.facing), fy = std::sin(s.facing);
        for (int depthStep = 0; depthStep <= 6; ++depthStep) {
            for (int sideStep = -7; sideStep <= 7; ++sideStep) {
                // The grid covers 0.8 to 1.1 m out and 0.35 m to either side, in steps of 5 cm.
                // That stays inside the strip inFront accepts, so each point belongs to s at
                // least.
                const float depth = 0.8f + 0.05f * static_cast<float>(depthStep), side = 0.05f * static_cast<float>(sideStep);
                const Point p{s.position.x + depth * fx - side * fy, s.position.y + depth * fy + side * fx};
                if (sim.IsBlocked(p, r)) continue;
                bool shared = false;
                for (const Station& o : sim.stations) shared = shared || (o.id != s.id && inFront(o, p));
                if (shared) continue;
                for (int turn = 0; turn < 16; ++turn) {
                    const float facing = static_cast<float>(turn) * 3.14159265f / 8;
                    // Positive means that the chef looks the way the station faces, with its back
                    // to it. The small tolerance keeps the facings exactly along the row, whose
                    // product is 0 only up to rounding.
                    if (std::cos(facing) * fx + std::sin(facing) * fy > 1e-3f) continue;  // turned away
                    bool other = false;
                    for (const Station& o : sim.stations) other = other || (o.id != s.id && LooksAt(sim, o, p, facing));
                    if (other) continue;
                    // Works on a copy of a chef, so the simulation stays untouched. Without a
                    // target there is no bonus for a held station to hide a wrong choice.
                    Chef c = sim.chefs[0];
                    c.position = c.previousPosition = p;
                    c.facing = facing;
                    c.target = -1;
                    const int32_t got = sim.StationInReach(c);
                    if (got == s.id) continue;
                    std::ostringstream line;
                    // Results from 1000 up are not station indexes, so they are printed as numbers
                    // instead of being looked up in the station list.
                    line << shift << " " << sim.DefOf(s).id << " (" << p.x << ", " << p.y << ") facing " << turn * 22.5f
                         << " -> " << (got >= 0 && got < 1000 ? sim.DefOf(sim.stations[got]).id : std::to_string(got));
                    misses.push_back(line.str());
                }
            }
        }
    }
    return misses;
}

TEST(SimMove, ReachPicksTheStationInFrontOfTheChef) {
    // Every shipped shift at each crew size's layout, the first morning's row of tea tin, kettle
    // and cup rack among them.
    const std::vector<std::string> shifts = Testing::ShippedShiftIds();
    // Guards the sweep below, which would pass without testing anything if the list of shifts came
    // back empty.
    ASSERT_NE(std::find(shifts.begin(), shifts.end(), "tutorial"), shifts.end());
    for (const std::string& id : shifts) {
        for (const int32_t crew : {1, 4, 8}) {
            auto sim = Start(Shipped(id), crew);
            const std::vector<std::string> found = FrontMisses(*sim, id);
            // The message is built only when the expectation fails, so front() is not called on an
            // empty list.
            EXPECT_TRUE(found.empty()) << found.size() << " misses with " << crew << " chefs, first " << found.front();
        }
    }
}

TEST(SimMove, AChefWalkingAlongTheRowReachesTheStationItStopsAt) {
    // The chef walks along the tutorial's west row (tin at y 1.5, kettle 2.5, cups 3.5) with the
    // stick along the row, lets go at a point and brakes; once still, it reaches the station it
    // stands in front of. Stops within 0.1 m of a station's edge may keep the one just left.
    auto sim = Start(Shipped("tutorial"));
    // The order from low y to high y matters: the expected station is picked from this array by
    // the stopping position.
    const int32_t row[3] = {StationOf(*sim, "pantry_tea"), StationOf(*sim, "kettle"), StationOf(*sim, "rack_cups")};
    for (const int32_t id : row) ASSERT_GE(id, 0);
    ASSERT_NEAR(sim->stations[row[0]].position.y, 1.5f, 1e-4f);
    for (const float way : {-1.0f, 1.0f}) {
        for (int release = 0; release <= 24; ++release) {
            Chef& c = sim->chefs[0];
            c.position = c.previousPosition = {1.3f, way < 0 ? 3.95f : 1.05f};
            c.velocity = {0, 0};
            // The chef already faces its way of travel, along the row, so no turn towards a
            // station helps it choose.
            c.facing = way < 0 ? -1.5707964f : 1.5707964f;
            c.target = -1;
            // The release point moves 0.1 m per round: from 3.8 down to 1.4 going south, and from
            // 1.2 up to 3.6 going north. Braking then carries the chef a little further, so the
            // stops cover the whole row.
            const float letGo = way < 0 ? 3.8f - 0.1f * release : 1.2f + 0.1f * release;
            InputFrame push;
            push.moveZ = way;
            // Multiplying by the direction lets one condition serve both ways: the product is
            // negative until the release point is passed. The 600 ticks are a limit in case the
            // chef gets stuck.
            for (int tick = 0; tick < 600 && (c.position.y - letGo) * way < 0; ++tick) sim->MoveChef(c, push);
            for (int tick = 0; tick < 120; ++tick) sim->MoveChef(c, InputFrame());
            ASSERT_EQ(c.velocity.x, 0.0f);
            ASSERT_EQ(c.velocity.y, 0.0f);
            const float y = c.position.y;
            // The stations are 1 m wide, so their shared edges lie at y 2 and 3. Stops near those
            // edges or near the ends of the row have no single right answer.
            if (y < 1.1f || y > 3.9f || std::fabs(y - 2.0f) < 0.1f || std::fabs(y - 3.0f) < 0.1f) continue;
            const int32_t expected = row[y < 2.0f ? 0 : (y < 3.0f ? 1 : 2)];
            // MoveChef itself keeps the target up to date; the test does not ask StationInReach. A
            // stop at y 2.4, for example, must leave the kettle chosen.
            EXPECT_EQ(c.target, expected) << "walking " << (way < 0 ? "south" : "north") << ", stopped at y " << y;
        }
    }
}

TEST(SimMove, CycleTicketFocus) {
    auto sim = Start(Shipped("lab"));
    Chef& c = sim->chefs[0];
    // With no guests there is nothing to focus, and the ticket stays at -1.
    sim->CycleTicketFocus(c, 1);
    EXPECT_EQ(c.ticket, -1);
    sim->AdmitCustomer(0);
    sim->AdmitCustomer(0);
    // Cleared so that the step back starts from no ticket, whatever the admissions did to the
    // focus. From there it goes to the last guest, id 2, and stepping past either end wraps round.
    c.ticket = -1;
    sim->CycleTicketFocus(c, -1);
    EXPECT_EQ(c.ticket, 2);
    sim->CycleTicketFocus(c, 1);
    EXPECT_EQ(c.ticket, 1);
    sim->CycleTicketFocus(c, -1);
    EXPECT_EQ(c.ticket, 2);
}

// ---- actions ----

struct Kit {
    std::unique_ptr<Sim> sim;
    Chef* chef;
    const DataSet* data;
    int32_t Comp(const std::string& id) const { return IndexOf(data->componentIndex, id); }
    int32_t Cont(const std::string& id) const { return IndexOf(data->containerIndex, id); }
    // Goes through MoveDish, so that the chef's hand and the dish's place agree. It returns the id
    // and not a reference, because serving or binning destroys the dish, and Item(id) then gives
    // null.
    int32_t Give(int32_t container, std::vector<std::pair<std::string, int>> pieces = {}) {
        Dish& d = sim->CreateDish(container, 0);
        for (auto& [c, n] : pieces) d.AddCount(Comp(c), n);
        sim->MoveDish(d.id, {ItemPlace::Chef, 0, -1});
        return d.id;
    }
    // Sets the target by hand because no tick runs to choose one. It returns the station's index,
    // so it can be used inside the test's subscripts.
    int32_t At(const std::string& def) {
        const int32_t s = StationOf(*sim, def);
        StandAt(*sim, 0, s);
        chef->target = s;
        return s;
    }
    // The returned text is a refusal or a hint; it is empty when the action went through. What a
    // serve says goes to the chef's status instead.
    std::string Interact() {
        std::string t;
        sim->PickUpOrServe(*chef, t);
        return t;
    }
    // One tick of holding the work button. Longer work needs repeated calls.
    std::string WorkOnce() {
        std::string t;
        sim->Work(*chef, kTickSeconds, t);
        return t;
    }
};

Kit MakeKit(const DataSet& d, int crew = 1) {
    Kit k;
    k.sim = Start(d, crew);
    k.chef = &k.sim->chefs[0];
    k.data = &d;
    return k;
}

// Each entry prepares a fresh kitchen and returns what one action said. The texts are compared
// word for word, so a changed wording must be changed here too.
TEST(SimActions, EveryStatusText) {
    const DataSet& d = Shipped("lab");
    struct Case {
        const char* want;
        std::function<std::string(Kit&)> run;
    };
    const std::vector<Case> cases = {
        {"nothing in reach", [](Kit& k) { k.chef->target = -1; return k.Interact(); }},
        {"nothing to pick up", [](Kit& k) { k.chef->target = 1000; return k.Interact(); }},
        {"Machine stopped - check the incident", [](Kit& k) { k.sim->machineStation = k.At("pot_rice"); return k.Interact(); }},
        {"hands full", [](Kit& k) { k.Give(k.Cont("cup")); k.At("pantry_tea"); return k.Interact(); }},
        {"Oven is busy", [](Kit& k) {
             // Busy needs both the dish inside and the working state. The second dish in the
             // chef's hand is what the oven then refuses.
             const int32_t o = k.At("oven");
             Dish& x = k.sim->CreateDish(k.Cont("bread_loaf"), 0);
             k.sim->MoveDish(x.id, {ItemPlace::Inside, static_cast<int16_t>(o), -1});
             k.sim->stations[o].state = 2;
             k.Give(k.Cont("cup"));
             return k.Interact(); }},
        {"dish is finished", [](Kit& k) { int32_t id = k.Give(k.Cont("cup")); k.sim->Item(id)->finished = 1; k.At("kettle"); return k.Interact(); }},
        {"Rice pot already loaded", [](Kit& k) { k.Give(-1, {{"rice", 1}}); k.sim->stations[k.At("pot_rice")].state = 2; return k.Interact(); }},
        {"wrong component", [](Kit& k) { k.Give(-1, {{"pasta", 1}}); k.At("pot_rice"); return k.Interact(); }},
        {"pot needs a refill or a dish", [](Kit& k) { k.At("pot_rice"); return k.Interact(); }},
        {"Enough Rice. Finish it at the Serving Board.", [](Kit& k) {
             // All the pieces of a koshary are in the bowl, so the hint points to the board. The
             // entry after this one has only two of them and is sent to the recipe book.
             k.Give(k.Cont("bowl_small"), {{"rice", 1}, {"pasta", 1}, {"lentils", 1}, {"sauce", 1}, {"onions", 1}});
             k.At("pot_rice"); return k.Interact(); }},
        {"Enough Rice. Check the recipe book.", [](Kit& k) {
             k.Give(k.Cont("bowl_small"), {{"rice", 1}, {"pasta", 1}});
             k.At("pot_rice"); return k.Interact(); }},
        {"Tea doesn't go in this dish.", [](Kit& k) { k.Give(k.Cont("bowl_small"), {{"rice", 1}}); k.At("kettle"); return k.Interact(); }},
        {"Rice pot is empty", [](Kit& k) { k.Give(k.Cont("bowl_small")); k.sim->stations[k.At("pot_rice")].state = 3; return k.Interact(); }},
        {"Rice pot not ready", [](Kit& k) { k.Give(k.Cont("bowl_small")); k.At("pot_rice"); return k.Interact(); }},
        {"hold Work to prepare", [](Kit& k) { k.Give(k.Cont("cup")); k.At("assembly"); return k.Interact(); }},
        {"bring a dish here", [](Kit& k) { k.At("assembly"); return k.Interact(); }},
        {"bring a dish here", [](Kit& k) { k.At("assembly"); return k.WorkOnce(); }},
        {"No matching order yet - keep this dish", [](Kit& k) { int32_t id = k.Give(k.Cont("cup"), {{"tea", 1}}); Dish* x = k.sim->Item(id); x->finished = 1; x->recipe = 0; k.At("window"); return k.Interact(); }},
        {"Hold E / A at the Serving Board to finish", [](Kit& k) { k.Give(k.Cont("cup")); k.At("window"); return k.Interact(); }},
        {"nothing to serve", [](Kit& k) { k.At("window"); return k.Interact(); }},
        {"counter full", [](Kit& k) {
             // Only the counter's side is filled, which is enough for the full check; the loose
             // dishes do not know their slots.
             Station& s = k.sim->stations[k.At("counter_a")];
             for (int32_t& slot : s.slots) slot = k.sim->CreateDish(-1, 0).id;
             k.Give(k.Cont("cup")); return k.Interact(); }},
        {"counter empty", [](Kit& k) { k.At("counter_a"); return k.Interact(); }},
        {"hold Work to discard", [](Kit& k) { k.Give(k.Cont("cup")); k.At("trash"); return k.Interact(); }},
        {"nothing to discard", [](Kit& k) { k.At("trash"); return k.Interact(); }},
        {"nothing to discard", [](Kit& k) { k.At("trash"); return k.WorkOnce(); }},
        {"another chef is working", [](Kit& k) { k.sim->stations[k.At("trash")].worker = 1; k.Give(k.Cont("cup")); return k.WorkOnce(); }},
        {"nothing to do here", [](Kit& k) { k.At("pot_rice"); return k.WorkOnce(); }},
        {"Contents do not match a recipe. Check Recipes / R, or empty the dish in the bin.", [](Kit& k) {
             k.Give(k.Cont("bowl_small"), {{"tea", 1}}); k.At("assembly"); return k.WorkOnce(); }},
        {"nowhere to put it", [](Kit& k) {
             // Any id other than an empty mark takes up a floor place. With nothing in reach there
             // is no counter to fall back on either, so the drop is refused and the cup stays in
             // hand.
             for (int32_t& f : k.sim->floorItems) f = 999;
             k.Give(k.Cont("cup")); k.chef->target = -1;
             std::string t; k.sim->Drop(*k.chef, t); return t; }},
    };
    for (const Case& c : cases) {
        Kit k = MakeKit(d);
        EXPECT_EQ(c.run(k), c.want);
    }
}

TEST(SimActions, ServeCalloutAndPartialPatience) {
    DataSet d = Shipped("lab");
    Kit k = MakeKit(d);
    const int32_t tea = IndexOf(d.recipeIndex, "tea");
    k.sim->AdmitCustomer(0);
    Customer& c = k.sim->customers.back();
    // The fields are recipe, size, mods, packaged and served. Two equal lines make the first serve
    // a partial one.
    c.lines = {{tea, 0, 0, 0, 0}, {tea, 0, 0, 0, 0}};
    const int64_t deadline = c.patienceDeadline;
    int32_t id = k.Give(k.Cont("cup"), {{"tea", 1}});
    k.sim->Item(id)->finished = 1;
    k.sim->Item(id)->recipe = tea;
    k.At("window");
    EXPECT_EQ(k.Interact(), "");
    EXPECT_EQ(k.chef->status, "Served to guest #1 / +10s patience");
    EXPECT_EQ(c.state, 2);
    // The lab's bonus of 10 s is 1200 ticks, added to the old deadline and not counted from the
    // present.
    EXPECT_EQ(c.patienceDeadline, deadline + 1200);
    EXPECT_EQ(k.sim->Item(id), nullptr);
    id = k.Give(k.Cont("cup"), {{"tea", 1}});
    k.sim->Item(id)->finished = 1;
    k.sim->Item(id)->recipe = tea;
    k.Interact();
    // The second dish completes the order, so no patience is mentioned. The chef's serves count
    // dishes and reach 2, while the simulation's served counts orders and stays at 1.
    EXPECT_EQ(k.chef->status, "Served to guest #1");
    EXPECT_EQ(c.state, 3);
    EXPECT_EQ(k.sim->served, 1);
    EXPECT_EQ(k.chef->serves, 2);
}

// A finished dish an order waits for but for its box is kept with a message that names the box;
// another hold at the board boxes or unboxes it and then it is served.
TEST(SimActions, ADishThatDiffersOnlyInItsBoxSaysSo) {
    struct Case {
        bool orderBoxed;
        const char* said;
    };
    for (const Case& c : {Case{false, "This order is not boxed - hold E / A at the Serving Board to unbox it"},
                          Case{true, "This order is boxed - hold E / A at the Serving Board to box it"}}) {
        DataSet d = Shipped("lab");
        Kit k = MakeKit(d);
        const int32_t tea = IndexOf(d.recipeIndex, "tea");
        k.sim->AdmitCustomer(0);
        Customer& guest = k.sim->customers.back();
        guest.lines = {{tea, 0, 0, uint8_t(c.orderBoxed), 0}};
        const int32_t id = k.Give(k.Cont("cup"), {{"tea", 1}});
        Dish* cup = k.sim->Item(id);
        cup->finished = 1;
        cup->recipe = tea;
        // The dish is given the opposite box state to the order, so the box is the only difference
        // between them.
        cup->boxed = c.orderBoxed ? 0 : 1;
        k.At("window");
        EXPECT_EQ(k.Interact(), c.said);
        ASSERT_EQ(k.sim->Item(id), cup) << "the dish is kept";
        // Held at the board until the box flips, then served.
        k.At("assembly");
        // The loop stops as soon as the flag flips, because holding on could start to flip it
        // back. The limit of 10 s keeps a board that does nothing from looping without end.
        for (int t = 0; t < 120 * 10 && cup->boxed != uint8_t(c.orderBoxed); ++t) k.WorkOnce();
        ASSERT_EQ(cup->boxed, uint8_t(c.orderBoxed));
        k.chef->work = 0;
        k.At("window");
        EXPECT_EQ(k.Interact(), "");
        EXPECT_EQ(k.sim->Item(id), nullptr);
        EXPECT_EQ(k.sim->served, 1);
    }
    // Another recipe still has no order: the general message.
    DataSet d = Shipped("lab");
    Kit k = MakeKit(d);
    k.sim->AdmitCustomer(0);
    k.sim->customers.back().lines = {{IndexOf(d.recipeIndex, "koshary"), 0, 0, 0, 0}};
    const int32_t id = k.Give(k.Cont("cup"), {{"tea", 1}});
    k.sim->Item(id)->finished = 1;
    k.sim->Item(id)->recipe = IndexOf(d.recipeIndex, "tea");
    // Boxed and ordered unboxed, yet the recipe differs as well. The box hint must appear only
    // when changing the box would be enough.
    k.sim->Item(id)->boxed = 1;
    k.At("window");
    EXPECT_EQ(k.Interact(), "No matching order yet - keep this dish");
}

TEST(SimActions, MatchRecipeOnKoshary) {
    const DataSet& d = Shipped("lab");
    auto sim = Start(d);
    const int32_t koshary = IndexOf(d.recipeIndex, "koshary");
    auto comp = [&](const char* id) { return static_cast<int16_t>(IndexOf(d.componentIndex, id)); };
    // A modifier carries a bit number, not a mask, so it is shifted here before it is compared
    // with the matched bits.
    auto bit = [&](const char* id) { return 1u << d.modifiers[IndexOf(d.modifierIndex, id)].bit; };
    Dish bowl;
    bowl.container = IndexOf(d.containerIndex, "bowl_small");
    const std::vector<Dish::Piece> plain = {{comp("rice"), 1}, {comp("pasta"), 1}, {comp("lentils"), 1},
                                            {comp("sauce"), 1}, {comp("onions"), 1}};
    struct Case {
        std::vector<Dish::Piece> contents;
        int32_t recipe;
        uint32_t bits;
    };
    // Depends on the order of plain: the onions are its last piece and the sauce has index 3.
    std::vector<Dish::Piece> noOnions(plain.begin(), plain.end() - 1);
    std::vector<Dish::Piece> extraSauce = plain;
    extraSauce[3].count = 2;
    std::vector<Dish::Piece> both = noOnions;
    both[3].count = 2;
    const std::vector<Case> cases = {
        {plain, koshary, 0},
        {noOnions, koshary, bit("no_onions")},
        {extraSauce, koshary, bit("extra_sauce")},
        {both, koshary, bit("no_onions") | bit("extra_sauce")},
        {{{comp("rice"), 1}, {comp("pasta"), 1}, {comp("lentils"), 1}}, -1, 0},
    };
    for (const Case& c : cases) {
        bowl.contents = c.contents;
        // A value no match should return, so a match that forgets to write the bits fails, even
        // for the plain dish where 0 is expected.
        uint32_t bits = 99;
        EXPECT_EQ(sim->MatchRecipe(bowl, &bits, false), c.recipe) << c.contents.size();
        if (c.recipe >= 0) EXPECT_EQ(bits, c.bits);
    }
    // The same contents matched above, so the burnt flag alone causes the refusal. Passing null
    // for the bits is allowed when only the recipe is wanted.
    bowl.contents = plain;
    bowl.burnt = 1;
    EXPECT_EQ(sim->MatchRecipe(bowl, nullptr, false), -1);
    // A hawawshi loaf matches only as an oven recipe until it is cooked.
    Dish loaf;
    loaf.container = IndexOf(d.containerIndex, "bread_loaf");
    loaf.contents = {{comp("filling"), 1}};
    const int32_t hawawshi = IndexOf(d.recipeIndex, "hawawshi");
    // The last argument asks for recipes that still have to go through the oven. Cooking moves the
    // loaf from that question to the ordinary one.
    EXPECT_EQ(sim->MatchRecipe(loaf, nullptr, true), hawawshi);
    EXPECT_EQ(sim->MatchRecipe(loaf, nullptr, false), -1);
    loaf.cooked = 1;
    EXPECT_EQ(sim->MatchRecipe(loaf, nullptr, false), hawawshi);
}

// Both press on the same tick. Seats are handled in order, so seat 0 gets the portion, the pot
// falls back to state 0, and seat 1 is refused with its bowl unchanged.
TEST(SimActions, TwoChefsRaceForTheLastPortion) {
    Kit k = MakeKit(Shipped("lab"), 2);
    Sim& sim = *k.sim;
    const int32_t pot = StationOf(sim, "pot_rice");
    Station& s = sim.stations[pot];
    s.state = 3;
    s.portions = 1;
    // Both stand at the pot's front, side by side, facing it.
    StandAt(sim, 0, pot);
    StandAt(sim, 1, pot);
    // Apart by 0.6 m so the chefs do not overlap, yet both still have the pot as their target,
    // which the test checks after the tick.
    sim.chefs[1].position.y += 0.3f;
    sim.chefs[0].position.y -= 0.3f;
    for (int seat = 0; seat < 2; ++seat) {
        Dish& bowl = sim.CreateDish(k.Cont("bowl_small"), 0);
        sim.MoveDish(bowl.id, {ItemPlace::Chef, static_cast<int16_t>(seat), -1});
    }
    Frames f{};
    f[0].interact = f[1].interact = 1;
    sim.Tick(f);
    EXPECT_EQ(sim.chefs[0].target, pot);
    EXPECT_EQ(sim.chefs[1].target, pot);
    EXPECT_EQ(sim.Item(sim.chefs[0].hands[0])->CountOf(k.Comp("rice")), 1);
    EXPECT_EQ(sim.Item(sim.chefs[1].hands[0])->CountOf(k.Comp("rice")), 0);
    EXPECT_EQ(s.state, 0);
    EXPECT_EQ(sim.chefs[1].status, "Rice pot not ready");
}

TEST(SimActions, WorkTimesBinningAndDropFallback) {
    DataSet d = Shipped("lab");
    d.stations[IndexOf(d.stationIndex, "salad_board")].manual = 2;
    {
        auto sim = Start(d, 1, {"sharp_knife"});
        Chef& c = sim->chefs[0];
        c.twoHands = 0;
        Station& board = sim->stations[StationOf(*sim, "salad_board")];
        c.work = 1;
        // The two factors multiply: 2 s become 1.19 s. They are not added up as a 45 % cut, which
        // would give 1.1 s.
        EXPECT_NEAR(sim->WorkSeconds(c, board), 2 * 0.7 * 0.85, 1e-5);
    }
    // Binning: an empty plate is free and no waste; a finished price-8 dish costs 4, or all revenue.
    const int32_t ful = IndexOf(d.recipeIndex, "ful_sandwich");
    d.recipes[ful].price = 8;
    // The cost is half of 8, but no more than the revenue there is: with 3 in the till only 3 are
    // taken and it ends at 0.
    for (auto [revenue, cost] : {std::pair{20, 4}, {3, 3}}) {
        Kit k = MakeKit(d);
        k.sim->revenue = revenue;
        const int32_t id = k.Give(k.Cont("roll"), {{"ful", 1}, {"salad", 1}});
        k.sim->Item(id)->finished = 1;
        k.sim->Item(id)->recipe = ful;
        k.At("trash");
        // Work kind 4 is discarding. Calling FinishWork directly skips the hold time and tests
        // only what finishing does.
        k.chef->work = 4;
        k.sim->FinishWork(*k.chef, k.sim->stations[k.chef->target]);
        EXPECT_EQ(k.sim->revenue, revenue - cost);
        EXPECT_EQ(k.sim->waste, 1);
    }
    {
        Kit k = MakeKit(d);
        k.sim->revenue = 20;
        k.Give(k.Cont("side_plate"));
        k.At("trash");
        k.chef->work = 4;
        k.sim->FinishWork(*k.chef, k.sim->stations[k.chef->target]);
        EXPECT_EQ(k.sim->revenue, 20);
        EXPECT_EQ(k.sim->waste, 0);
        EXPECT_TRUE(k.chef->HandsEmpty());
    }
    {
        Kit k = MakeKit(d);
        Station& s = k.sim->stations[k.At("counter_a")];
        // Fills the counter by hand, so both sides of each link are written: the slot holds the
        // dish's id, and the dish names the station and the slot's index. CheckItemLinks at the
        // end would fail with only one of them.
        for (int32_t& slot : s.slots) {
            Dish& x = k.sim->CreateDish(-1, 0);
            slot = x.id;
            x.place = {ItemPlace::Slot, static_cast<int16_t>(s.id), static_cast<int16_t>(&slot - s.slots.data())};
        }
        const int32_t id = k.Give(k.Cont("cup"));
        std::string t;
        k.sim->Drop(*k.chef, t);
        EXPECT_EQ(t, "");
        // The full counter in reach does not stop the drop; the cup goes to the floor and no
        // message is given.
        EXPECT_EQ(k.sim->Item(id)->place.kind, ItemPlace::Floor);
        EXPECT_TRUE(k.sim->CheckItemLinks());
    }
}

TEST(SimActions, BrewTeaThroughInputFrames) {
    auto sim = Start(Shipped("lab"));
    Frames f{};
    // Puts the chef back in front of the station before each tick, so the run needs no walking.
    // The target and the action still come from the real Tick.
    auto press = [&](int32_t station, InputFrame frame) {
        StandAt(*sim, 0, station);
        f[0] = frame;
        sim->Tick(f);
    };
    InputFrame tap;
    tap.interact = 1;
    InputFrame hold;
    hold.workHeld = 1;
    const int32_t kettle = StationOf(*sim, "kettle");
    press(StationOf(*sim, "pantry_tea"), tap);
    press(kettle, tap);
    EXPECT_EQ(sim->stations[kettle].state, 1);
    // Ends when the kettle starts, with 80 ticks as the limit. The button is still held at that
    // moment, which is why the latch is set afterwards.
    for (int i = 0; i < 80 && sim->stations[kettle].state == 1; ++i) press(kettle, hold);
    EXPECT_EQ(sim->stations[kettle].state, 2);
    EXPECT_TRUE(sim->chefs[0].workLatch);
    // Eight seconds of brewing and two ticks to spare, with no button pressed: the kettle goes on
    // without a chef.
    for (int i = 0; i < 8 * 120 + 2; ++i) press(kettle, InputFrame());
    EXPECT_EQ(sim->stations[kettle].state, 3);
    press(StationOf(*sim, "rack_cups"), tap);
    press(kettle, tap);
    const int32_t assembly = StationOf(*sim, "assembly");
    // The 90 ticks only need to be long enough for the board to finish the cup.
    for (int i = 0; i < 90; ++i) press(assembly, hold);
    const Dish* cup = sim->Item(sim->chefs[0].hands[0]);
    ASSERT_NE(cup, nullptr);
    EXPECT_TRUE(cup->finished);
    EXPECT_EQ(cup->recipe, IndexOf(sim->data->recipeIndex, "tea"));
    EXPECT_TRUE(sim->CheckItemLinks());
}

// The tea must land in the second hand while the cup ends up back in the first. The swap is undone
// after the action, so the main hand looks untouched to the player.
TEST(SimActions, TheOtherHandActsBySwapping) {
    Kit k = MakeKit(Shipped("lab"));
    Sim& sim = *k.sim;
    const int32_t cup = k.Give(k.Cont("cup"));
    StandAt(sim, 0, StationOf(sim, "pantry_tea"));
    Frames f{};
    f[0].otherInteract = 1;
    sim.Tick(f);
    EXPECT_EQ(k.chef->hands[0], cup);
    ASSERT_GE(k.chef->hands[1], 0);
    EXPECT_EQ(sim.Item(k.chef->hands[1])->CountOf(k.Comp("tea")), 1);
    EXPECT_TRUE(sim.CheckItemLinks());
    // One hand only: the other button acts as the main one, and a full hand refuses.
    Kit one = MakeKit(Shipped("lab"));
    one.chef->twoHands = 0;
    one.Give(one.Cont("cup"));
    StandAt(*one.sim, 0, StationOf(*one.sim, "pantry_tea"));
    one.sim->Tick(f);
    EXPECT_EQ(one.chef->status, "hands full");
    EXPECT_EQ(one.chef->hands[1], -1);
}

// ---- customers ----

TEST(SimCustomers, PaymentAndBoxCharges) {
    DataSet d = Shipped("lab");
    const int32_t tea = IndexOf(d.recipeIndex, "tea");
    d.recipes[tea].price = 10;
    // Payout and tip are pinned to 1, so the expected sums do not follow changes in the lab's
    // customers.
    d.customers[0].payout = 1;
    d.customers[0].tip = 1;
    struct Case {
        int price;
        bool packaged, boxes;
        float patience;
        int want;
    } cases[] = {{10, false, false, 0.5f, 11}, {12, true, false, 0, 13}, {12, true, true, 0, 15}};
    // The same 12 boxed comes to 13, and to 15 with the takeaway_boxes upgrade, so the upgrade
    // adds 2. The unboxed dish earns its extra 1 with half of the patience left.
    for (const Case& c : cases) {
        d.recipes[tea].price = c.price;
        auto sim = Start(d, 1, c.boxes ? std::vector<std::string>{"takeaway_boxes"} : std::vector<std::string>{});
        sim->AdmitCustomer(0);
        Customer& cu = sim->customers.back();
        cu.lines = {{tea, 0, 0, static_cast<uint8_t>(c.packaged), 1}};
        // Sets how much patience is left as a share of the whole; 0 puts the deadline on the
        // current tick.
        cu.patienceDeadline = sim->tick + static_cast<int64_t>(cu.patienceTicks * c.patience);
        sim->FinishOrder(cu);
        EXPECT_EQ(sim->revenue, c.want) << c.price;
        EXPECT_EQ(sim->served, 1);
        EXPECT_EQ(sim->combo, 1);
        // A finished order must not pay or count again when it is handed in a second time.
        sim->FinishOrder(cu);  // only once
        EXPECT_EQ(sim->served, 1);
    }
}

TEST(SimCustomers, WalkoutsSecondChanceAndOrderLimit) {
    // With second_chance the first walkout costs no heart and the second costs one. It still
    // counts as a walkout and still breaks the combo.
    for (bool second : {false, true}) {
        auto sim = Start(Shipped("lab"), 1, second ? std::vector<std::string>{"second_chance"} : std::vector<std::string>{});
        const int32_t hearts = sim->hearts;
        sim->AdmitCustomer(0);
        sim->AdmitCustomer(0);
        sim->combo = 4;
        sim->Walkout(sim->customers[0]);
        EXPECT_EQ(sim->hearts, second ? hearts : hearts - 1);
        EXPECT_EQ(sim->combo, 0);
        sim->Walkout(sim->customers[1]);
        EXPECT_EQ(sim->hearts, second ? hearts - 1 : hearts - 2);
        EXPECT_EQ(sim->walkouts, 2);
    }
    auto sim = Start(Shipped("lab"));
    sim->profile.maxOrders = 3;
    sim->tables.resize(1);
    // A table in state 2 takes one of the three order places, so only two guests get in and the
    // third is turned away.
    sim->tables[0].state = 2;
    sim->AdmitCustomer(0);
    sim->AdmitCustomer(0);
    sim->AdmitCustomer(0);
    EXPECT_EQ(sim->admitted, 2);
    EXPECT_EQ(sim->turnedAway, 1);
    // An unknown customer kind is ignored and does not count as turned away.
    sim->AdmitCustomer(99);
    EXPECT_EQ(sim->turnedAway, 1);
}

TEST(SimCustomers, ServeTargetPrefersTheFirstToLeave) {
    auto sim = Start(Shipped("lab"));
    const int32_t tea = IndexOf(sim->data->recipeIndex, "tea");
    for (int i = 0; i < 3; ++i) {
        sim->AdmitCustomer(0);
        // The order each guest came with is replaced, so the three differ only in their deadlines.
        sim->customers.back().lines = {{tea, 0, 0, 0, 0}};
    }
    Dish d;
    d.finished = 1;
    d.recipe = tea;
    sim->customers[0].patienceDeadline = 900;
    sim->customers[1].patienceDeadline = 500;
    // Two guests share the deadline 500, ahead of the one at 900. The expected result therefore
    // fixes how a tie is settled as well as the order.
    sim->customers[2].patienceDeadline = 500;
    EXPECT_EQ(sim->ServeTarget(d), 2);
    // The same dish finds no guest once it is boxed, as no line here is packaged, and none while
    // it is unfinished, even though the recipe fits.
    d.boxed = 1;
    EXPECT_EQ(sim->ServeTarget(d), -1);
    d.boxed = 0;
    d.finished = 0;
    EXPECT_EQ(sim->ServeTarget(d), -1);
}

}  // namespace
}  // namespace Tamsek
