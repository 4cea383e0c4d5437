// World events through chef input: incidents, the football kid, goal windows, patio tables,
// event-graph actions, the hook context tables and hands-on batches.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "Games/Tamsek/Simulation/Sim.h"
#include "Games/Tamsek/Simulation/SimTestSupport.h"

namespace Tamsek {
namespace {

using Testing::Shipped;
using Testing::StandAt;
using Testing::StationOf;
using Frames = std::array<InputFrame, kSeats>;

// Upgrades are given by name and turned into indices with IndexOf, since StartShift takes indices.
// hearts is set after StartShift, because StartShift sets the sim up. The sim stays in preparation
// here; InService or enough ticks move it on.
std::unique_ptr<Sim> Start(const DataSet& d, int32_t crew = 1, const std::vector<std::string>& upgrades = {},
                           uint64_t seed = 7) {
    std::vector<int32_t> owned;
    for (const std::string& u : upgrades) owned.push_back(IndexOf(d.upgradeIndex, u));
    auto sim = MakeSim();
    sim->StartShift(d, crew, owned, seed, nullptr);
    sim->hearts = 99;
    return sim;
}

// Straight into service with nothing arriving on its own.
std::unique_ptr<Sim> InService(const DataSet& d, int32_t crew = 1, const std::vector<std::string>& upgrades = {}) {
    auto sim = Start(d, crew, upgrades);
    // The phase is written straight into the sim, so no preparation ticks run and nothing that
    // happens on the way to phase 1 can be relied on. 120 * 600 ticks is ten minutes at 120 ticks
    // a second, longer than these tests play.
    sim->phase = 1;
    sim->phaseDeadline = sim->tick + 120 * 600;
    sim->waveRunners.clear();
    // Zero means no natural incident is due. A test that wants one writes tick + 1 here, and the
    // next Tick draws it. The shift's own timed events in eventRunners are not cleared, so the
    // football tests do that themselves.
    sim->nextIncidentTick = 0;
    return sim;
}

// The same frames go in on each of the n ticks, so an interact in them is a fresh press every tick
// rather than one press held down.
void TickN(Sim& sim, int n, const Frames& frames = {}) {
    for (int i = 0; i < n; ++i) sim.Tick(frames);
}

// Puts a chef just off a point, facing it, and returns its reach target.
int32_t StandFacing(Sim& sim, int seat, Point p, float from = 3.14159265f, float d = 0.35f) {
    Chef& c = sim.chefs[seat];
    // Places the chef d away from p at the angle from, then turns it half a circle to look back.
    // With the defaults it stands 0.35 to the left of p and faces right. previousPosition is moved
    // too, so the jump does not look like movement.
    c.position = c.previousPosition = {p.x + d * std::cos(from), p.y + d * std::sin(from)};
    c.velocity = {0, 0};
    c.facing = from + 3.14159265f;
    // The target is worked out here, without a tick, so a test can assert it at once. The codes
    // expected below are 2000 for the breaker, 2001 for the extinguisher, 2002 for the kid, 2003
    // for the fallen machine, 2004 for the spill and 2100 for the first table.
    c.target = sim.StationInReach(c);
    return c.target;
}

// Looks only at what sim.events holds at this moment, so call it right after the tick that should
// have raised the event.
int CountEvents(const Sim& sim, uint8_t kind) {
    return static_cast<int>(
        std::count_if(sim.events.begin(), sim.events.end(), [&](const SimEvent& e) { return e.kind == kind; }));
}

Point BreakerReach(const Sim& sim) {
    const Point b = sim.BreakerPoint();
    // Aims 0.45 to the smaller-y side of the breaker. StandFacing then puts the chef a further
    // 0.35 to the left of this point, which is still close enough to get target 2000.
    return {b.x, b.y - 0.45f};
}

// ---- incidents ----

TEST(SimIncidents, BreakerNeedsTwoResetsSoloThreeInACrew) {
    for (int crew : {1, 2, 4, 8}) {
        SCOPED_TRACE(crew);
        auto sim = InService(Shipped("q06"), crew);
        // The second argument forces the incident. Forcing gets past the rule that a scolded kid
        // stays away, but not past an incident that is already running, as the refused fire below
        // shows.
        ASSERT_TRUE(sim->StartIncident(1, true));
        EXPECT_TRUE(sim->powerCut);
        EXPECT_FALSE(sim->StartIncident(3, true));  // one incident at a time
        // Parks the crew in a row 0.7 apart near a corner of the kitchen, so that nobody but chef
        // 0 is placed at the breaker.
        for (int i = 0; i < crew; ++i) sim->chefs[i].position = {sim->kitchen.x0 + 1 + 0.7f * i, sim->kitchen.y0 + 1};
        ASSERT_EQ(StandFacing(*sim, 0, BreakerReach(*sim)), 2000);
        // A timed press in the middle half of a 240-tick window resets at once.
        Frames press{};
        // The press is repeated on each tick, so the loop finds the first tick at which the
        // breaker accepts it. Early presses do nothing and carry no penalty.
        press[0].interact = 1;
        const int64_t start = sim->incidentStart;
        while (sim->breakerResets == 0 && sim->tick < start + 300) sim->Tick(press);
        EXPECT_EQ(sim->breakerResets, 1);
        // The middle half of 240 ticks runs from 60 to 180, so a press that never stops first
        // lands at tick 60. The limit of 300 ticks in the loop covers a whole window and more.
        EXPECT_EQ((sim->tick - start) % 240, 60);
        // Holding instead takes breaker_hold (2.4 s).
        Frames hold{};
        hold[0].work = hold[0].workHeld = 1;
        const int64_t holdStart = sim->tick;
        while (sim->breakerResets == 1 && sim->tick < holdStart + 400) sim->Tick(hold);
        // 2.4 s at 120 ticks a second is 288 ticks. The count starts with the first held tick, so
        // the earlier timed press gives the hold no head start.
        EXPECT_EQ(sim->tick - holdStart, 288);
        // The timed press and the hold make two resets, which is enough for a chef alone. Crews of
        // 2, 4 and 8 all need a third one and go on below.
        if (crew == 1) {
            EXPECT_FALSE(sim->powerCut);
            EXPECT_EQ(sim->incident, 0);
            continue;
        }
        EXPECT_TRUE(sim->powerCut);
        // The first chef drops out; a second chef finishes the job.
        sim->chefs[0].present = 0;
        // The absent chef has to be dropped as incidentUser before another can take over, and the
        // count of two resets stays with the incident, not with the chef who made them.
        TickN(*sim, 2);
        EXPECT_EQ(sim->incidentUser, -1);
        ASSERT_EQ(StandFacing(*sim, 1, BreakerReach(*sim)), 2000);
        Frames second{};
        second[1].work = second[1].workHeld = 1;
        // 300 ticks leave a little room over the 288 that a full hold takes, so the second chef
        // earns the whole third reset alone.
        TickN(*sim, 300, second);
        EXPECT_FALSE(sim->powerCut);
        EXPECT_EQ(sim->breakerResets, 3);
    }
}

TEST(SimIncidents, MoppingTakesLessOneHanded) {
    for (int crew : {1, 2, 4, 8})
    for (int twoHands : {1, 0}) {
        SCOPED_TRACE(crew);
        auto sim = InService(Shipped("q06"), crew);
        for (int i = 1; i < crew; ++i) sim->chefs[i].position = {sim->kitchen.x0 + 1 + 0.7f * i, sim->kitchen.y0 + 1};
        // A spill, kind 4, picks a drinks station for itself. The chef then stands 0.3 to the
        // larger-y side of the puddle, which is what the angle 1.5708 (a quarter circle) means.
        ASSERT_TRUE(sim->StartIncident(4, true));
        EXPECT_EQ(sim->stations[sim->incidentStation].kind, static_cast<uint8_t>(StationKind::Drinks));
        sim->chefs[0].twoHands = static_cast<uint8_t>(twoHands);
        ASSERT_EQ(StandFacing(*sim, 0, sim->incidentPoint, 1.5708f, 0.3f), 2004);
        Frames hold{};
        hold[0].work = hold[0].workHeld = 1;
        int ticks = 0;
        while (sim->incident == 4 && ticks < 400) {
            sim->Tick(hold);
            ++ticks;
        }
        // With two hands the mop takes 300 ticks, or 2.5 s. One-handed it takes 255, which is 85
        // percent of that. Crew size makes no difference, so the same numbers hold for 1, 2, 4 and
        // 8 chefs.
        EXPECT_EQ(ticks, twoHands ? 300 : 255);
        EXPECT_EQ(sim->chefs[0].status, "All dry!");
    }
}

TEST(SimIncidents, ExtinguisherNeedsToFaceTheFire) {
    for (int crew : {1, 2, 4, 8}) {
    SCOPED_TRACE(crew);
    auto sim = InService(Shipped("q06"), crew);
    for (int i = 1; i < crew; ++i) sim->chefs[i].position = {sim->kitchen.x0 + 1 + 0.7f * i, sim->kitchen.y0 + 1};
    ASSERT_TRUE(sim->StartIncident(3, true));
    const int32_t fire = sim->incidentStation;
    // After three seconds the fire has reached stage 1 and its station has stopped working. The
    // chefs must not touch it before this check, or the stage could not be told apart from their
    // own progress.
    TickN(*sim, 360);
    EXPECT_EQ(sim->incidentStage, 1);
    EXPECT_TRUE(sim->IsStationStopped(sim->stations[fire]));
    ASSERT_EQ(StandFacing(*sim, 0, sim->toolSpot, 3.14159265f, 0.3f), 2001);
    Frames take{};
    take[0].interact = 1;
    // One press is enough to pick the tool up, and toolHolder then names the seat that has it. The
    // spraying below depends on that seat being 0.
    sim->Tick(take);
    ASSERT_EQ(sim->toolHolder, 0);
    // Stand 1.5 m in front of the station, facing away: no progress.
    const Station& s = sim->stations[fire];
    Chef& c = sim->chefs[0];
    // A station's facing points out to where a chef works, so going 1.5 along it ends in front of
    // the station. Taking over that same facing turns the chef's back to the fire.
    c.position = c.previousPosition = {s.position.x + 1.5f * std::cos(s.facing), s.position.y + 1.5f * std::sin(s.facing)};
    c.facing = s.facing;
    Frames spray{};
    spray[0].work = spray[0].workHeld = 1;
    // 600 ticks is more than the 480 that put the fire out when faced, so zero progress can only
    // come from the direction. Distance, tool and input are the same in both halves.
    TickN(*sim, 600, spray);
    EXPECT_EQ(sim->incident, 3);
    EXPECT_FLOAT_EQ(sim->incidentProgress, 0.0f);
    c.facing = s.facing + 3.14159265f;
    int ticks = 0;
    while (sim->incident == 3 && ticks < 700) {
        sim->Tick(spray);
        ++ticks;
    }
    // 480 ticks is 4 s of spraying. Putting the fire out also gives the station back, which is
    // checked through IsStationStopped.
    EXPECT_EQ(ticks, 480);
    EXPECT_FALSE(sim->IsStationStopped(sim->stations[fire]));
    }
}

TEST(SimIncidents, KidKicksAndTheFallenMachineGoesBack) {
    for (int crew : {1, 2, 4, 8}) {
        SCOPED_TRACE(crew);
        auto sim = InService(Shipped("q06"), crew);
        for (int i = 0; i < crew; ++i) sim->chefs[i].position = {sim->kitchen.x0 + 1 + 0.7f * i, sim->kitchen.y0 + 1};
        ASSERT_TRUE(sim->StartIncident(2, true));
        const int32_t target = sim->incidentStation;
        Station& st = sim->stations[target];
        // Makes the target look busy with a cook that ends 100000 ticks from now. The deadline is
        // far enough away that it cannot run out during the test, so any change in it comes from
        // the freeze.
        st.state = 2;
        st.deadline = sim->tick + 100000;
        EXPECT_EQ(sim->incidentPoint.x, sim->KidGate().x);
        bool reachedDoor = false;
        int ticks = 0;
        // The loop ends when machineStation names a station, which means the ball has knocked the
        // machine off. On the way it notes whether the kid came within 0.01 of the kick point on
        // both axes, so a kick from elsewhere would fail the test.
        while (sim->machineStation < 0 && ticks < 120 * 30) {
            sim->Tick({});
            ++ticks;
            if (std::fabs(sim->incidentPoint.x - sim->kickPoint.x) < 0.01f &&
                std::fabs(sim->incidentPoint.y - sim->kickPoint.y) < 0.01f)
                reachedDoor = true;
        }
        ASSERT_TRUE(reachedDoor);
        ASSERT_EQ(sim->machineStation, target);
        EXPECT_TRUE(sim->scriptError.empty()) << sim->scriptError;
        EXPECT_TRUE(sim->ballImpacted);
        // The cook timer stands still while the machine is off.
        const int64_t frozen = sim->stations[target].deadline;
        sim->Tick({});
        // Freezing works by pushing the deadline along with the clock. One tick passes and the
        // deadline grows by one, so the time left stays the same. Compare the time left, not the
        // deadline, when checking a frozen timer.
        EXPECT_EQ(sim->stations[target].deadline, frozen + 1);
        // Before it settles: refused; with full hands: refused; then lifted.
        ASSERT_EQ(StandFacing(*sim, 0, sim->machinePoint, 3.14159265f, 0.3f), 2003);
        Frames lift{};
        lift[0].interact = 1;
        sim->Tick(lift);
        EXPECT_EQ(sim->chefs[0].status, "Wait for it to settle");
        // Ticks exactly up to machineSettle. From then on the lift is no longer refused for
        // settling, so the next refusal must come from the plate in the chef's hands.
        TickN(*sim, static_cast<int>(sim->machineSettle - sim->tick));
        // Only the id is kept. The dish has to be moved to the chef through MoveDish so that the
        // dish and the hand agree on where it is.
        const int32_t plate = sim->CreateDish(-1, 0).id;
        sim->MoveDish(plate, {ItemPlace::Chef, 0, -1});
        StandFacing(*sim, 0, sim->machinePoint, 3.14159265f, 0.3f);
        sim->Tick(lift);
        EXPECT_EQ(sim->chefs[0].status, "Empty your hands to lift the machine");
        sim->DestroyDish(plate);
        // Both hand slots are emptied together with the dish, because the lift looks for empty
        // hands and -1 is what marks a slot as empty.
        sim->chefs[0].hands = {-1, -1};
        sim->Tick(lift);
        ASSERT_TRUE(sim->CarriesMachine(sim->chefs[0])) << sim->chefs[0].status << " " << sim->chefs[0].target;
        // A carrier who drops out sets it down where it stands.
        if (crew > 1) {
            sim->chefs[0].present = 0;
            // One tick after the carrier is gone the machine has no carrier any more. It lies at
            // machinePoint, which is why the chef is placed there again once present is back.
            sim->Tick({});
            EXPECT_EQ(sim->machineCarrier, -1);
            sim->chefs[0].present = 1;
            // A machine that was just set down is locked for a moment, like one that just fell. 43
            // ticks later it can be reached as 2003 and lifted again.
            TickN(*sim, 43);
            EXPECT_EQ(StandFacing(*sim, 0, sim->machinePoint, 3.14159265f, 0.3f), 2003);
            sim->Tick(lift);
            ASSERT_TRUE(sim->CarriesMachine(sim->chefs[0])) << sim->chefs[0].status << " " << sim->machineLock << " " << sim->machineSettle << " " << sim->tick;
        }
        StandAt(*sim, 0, target);
        // Taken before the press, so it counts the press tick too. That makes 43 ticks up to the
        // check: the deadline moved on 42 of them and stood still on the last, when the machine
        // was back in place.
        const int64_t before = sim->stations[target].deadline;
        sim->Tick(lift);
        EXPECT_GT(sim->machineLock, 0);
        EXPECT_EQ(sim->machineReturnStart, sim->tick);
        TickN(*sim, 42);
        EXPECT_EQ(sim->machineStation, -1);
        EXPECT_EQ(sim->stations[target].deadline, before + 42);  // frozen until the machine was back
        sim->Tick({});
        EXPECT_EQ(sim->stations[target].deadline, before + 42);  // and runs again
        // The kid leaves on its own and the incident ends.
        TickN(*sim, 120 * 12);
        EXPECT_EQ(sim->incident, 0);
    }
}

TEST(SimIncidents, ScoldedKidNeverReturnsAndAKidNeedsItsScript) {
    auto sim = InService(Shipped("q06"));
    ASSERT_TRUE(sim->StartIncident(2, true));
    // Gives the kid a quarter of a second to set off. The chef is then placed beside
    // incidentPoint, which moves with the kid, so the position has to be read right before the
    // press.
    TickN(*sim, 30);
    ASSERT_EQ(StandFacing(*sim, 0, sim->incidentPoint, 3.14159265f, 0.4f), 2002);
    Frames scold{};
    scold[0].interact = 1;
    sim->Tick(scold);
    EXPECT_TRUE(sim->kidScolded);
    EXPECT_EQ(sim->chefs[0].status, "Oi! No football in the kitchen!");
    // 15 seconds is time enough for the kid to walk out. machineStation is still -1 afterwards, so
    // the scolding came before the kick and no machine fell.
    TickN(*sim, 120 * 15);
    EXPECT_EQ(sim->incident, 0);
    EXPECT_EQ(sim->machineStation, -1);
    EXPECT_FALSE(sim->StartIncident(2, false));  // scolded: no natural kid any more
    EXPECT_TRUE(sim->StartIncident(2, true));
    sim->EndIncident();

    // Without a kid script, no kid starts; one whose script stops ends at its stage deadline.
    DataSet bare = Shipped("q06");
    // Drops the rule set from this local data only, so the sim built from it has no hooks at all.
    // Even a forced start is refused then.
    bare.ruleSet.reset();
    auto none = InService(bare);
    EXPECT_FALSE(none->StartIncident(2, true));
    auto stopped = InService(Shipped("q06"));
    ASSERT_TRUE(stopped->StartIncident(2, true));
    stopped->scriptError = "stopped";
    // A kid starts at a stage with 20 s left, as the context test further down reads back, and 20
    // s is these 2400 ticks. The deadline alone clears the incident when no script does, and no
    // guest is counted as turned away.
    TickN(*stopped, 2400);
    EXPECT_EQ(stopped->incident, 0);
    EXPECT_EQ(stopped->turnedAway, 0);
}

TEST(SimIncidents, NaturalIncidentsOncePerShiftWithReliefForSmallCrews) {
    for (int crew : {1, 4}) {
        SCOPED_TRACE(crew);
        DataSet d = Shipped("q06");
        d.shift.incidents = 8;  // spills only
        auto sim = InService(d, crew);
        sim->AdmitCustomer(0);
        const int64_t patience = sim->customers.back().patienceDeadline;
        sim->nextIncidentTick = sim->tick + 1;
        const uint64_t footballRng = sim->footballRng;
        sim->Tick({});
        ASSERT_EQ(sim->incident, 4);
        EXPECT_EQ(sim->naturalIncidents, 1);
        // Football keeps its own random stream, so an incident must leave that state untouched.
        // Drawing from it here would shift the goal moments of every seed.
        EXPECT_EQ(sim->footballRng, footballRng);  // drawn from the incident stream only
        // Crews of one or two get 1200 ticks, or 10 s, added to a waiting guest's patience when
        // the incident starts. With four chefs the deadline stays exactly as it was.
        EXPECT_EQ(sim->customers.back().patienceDeadline, patience + (crew <= 2 ? 1200 : 0));
        sim->EndIncident();
        // Makes another incident due at once. 2000 ticks pass without one, so the limit comes from
        // naturalIncidents and not from the timer.
        sim->nextIncidentTick = sim->tick + 1;
        TickN(*sim, 2000);
        EXPECT_EQ(sim->incident, 0);
        EXPECT_EQ(sim->naturalIncidents, 1);
    }
}

// ---- football moments ----

TEST(SimFootball, SlotsWindowsAndFrozenPatience) {
    DataSet d = Shipped("q06");
    d.shift.worldEvents = true;
    d.football.chance = 1;
    d.shift.events.clear();
    auto sim = Start(d);
    const int64_t prep = SecondsToTicks(d.shift.preparationSeconds);
    std::set<int64_t> slots;
    for (uint64_t seed = 1; seed < 400; ++seed) {
        // Multiplying by a large odd constant turns the small neighbouring seeds into states
        // spread over 64 bits; the unsigned product simply wraps. 399 states are enough here to
        // hit both the first and the last slot.
        sim->footballRng = seed * 0x9E3779B97F4A7C15ULL;
        sim->phaseDeadline = prep + 240 * 120;
        sim->goalCount = 0;
        sim->ScheduleFootball(prep + 75 * 120);
        slots.insert((sim->footballNextTick - prep) / 120);
    }
    EXPECT_EQ(*slots.begin(), 75);
    // Service is set to last 240 s and the search starts at 75 s. The last slot is at 195 s, so 45
    // s are kept free before the end.
    EXPECT_EQ(*slots.rbegin(), 195);
    // A timed event removes the slots within event_gap of it.
    ShiftEvent cut;
    cut.powerCut = true;
    cut.atSeconds = 100;
    cut.durationSeconds = 12;
    d.shift.events = {cut};
    auto withCut = Start(d);
    // In seconds after preparation this window is 85 to 100, plus one tick, and so it touches the
    // cut that runs from 100 to 112. The free window below starts at 172, exactly 60 s after the
    // cut ends, so the edge of the gap counts as free.
    EXPECT_FALSE(withCut->IsEventWindowFree(prep + 160 * 120 - 15 * 120 - 60 * 120 + 1, prep + 160 * 120 - 60 * 120 + 1));
    EXPECT_TRUE(withCut->IsEventWindowFree(prep + 172 * 120, prep + 187 * 120));

    // A goal window freezes waiting guests' patience exactly; no retry in a campaign shift.
    auto s = InService(d);
    // The data still holds the power cut from above. Without its runner the cut cannot start and
    // disturb the goal or the guest's patience.
    s->eventRunners.clear();
    s->AdmitCustomer(0);
    s->footballNextTick = s->tick + 1;
    const int64_t left = s->customers.back().patienceDeadline - s->tick;
    s->Tick({});
    ASSERT_EQ(s->goalCount, 1);
    EXPECT_EQ(CountEvents(*s, EvGoalWindow), 1);
    TickN(*s, 15 * 120);
    // 1 + 1800 ticks have passed since left was taken, and only one of them was counted against
    // the guest. Ten ticks later the difference is 11, so patience runs again as soon as the
    // window has closed.
    EXPECT_EQ(s->customers.back().patienceDeadline - s->tick, left - 1);
    TickN(*s, 10);
    EXPECT_EQ(s->customers.back().patienceDeadline - s->tick, left - 11);
    s->ScheduleFootball(s->tick);
    // Zero means no football is booked. A campaign shift that has had its goal stays at zero even
    // when ScheduleFootball is called again.
    EXPECT_EQ(s->footballNextTick, 0);
    // A held clock holds a running goal too: it ends as late as the clock was held, and the
    // guests' patience moves once a tick, not twice.
    auto held = InService(d);
    held->eventRunners.clear();
    held->AdmitCustomer(0);
    held->footballNextTick = held->tick + 1;
    held->Tick({});
    ASSERT_EQ(held->goalCount, 1);
    // Both values are kept as time left, because the deadlines themselves move while the clock is
    // held. If the hold and the goal each moved the guest's deadline, wait would grow by 240.
    const int64_t end = held->goalWindowEnd - held->tick, wait = held->customers.back().patienceDeadline - held->tick;
    held->clockHeld = 1;
    TickN(*held, 240);
    EXPECT_EQ(held->goalWindowEnd - held->tick, end);
    EXPECT_EQ(held->customers.back().patienceDeadline - held->tick, wait);
    held->clockHeld = 0;
    TickN(*held, 10);
    EXPECT_EQ(held->goalWindowEnd - held->tick, end - 10);
    // The clock runs again but the goal is still open, so the window loses 10 ticks while the
    // guest loses none.
    EXPECT_EQ(held->customers.back().patienceDeadline - held->tick, wait);
    // The draw failing is not retried.
    d.football.chance = 0;
    auto miss = InService(d);
    miss->eventRunners.clear();
    miss->AdmitCustomer(0);
    miss->footballNextTick = miss->tick + 1;
    TickN(*miss, 5);
    EXPECT_EQ(miss->goalCount, 0);
    EXPECT_EQ(miss->footballNextTick, 0);
    // Endless shifts schedule the next moment after the cooldown.
    d.shift.endless = true;
    auto endless = InService(d);
    endless->eventRunners.clear();
    endless->footballNextTick = endless->tick + 1;
    endless->Tick({});
    // chance is still 0 from the case above, so this tick opens no goal, yet an endless shift
    // books the next moment anyway. The earliest is 15 s of window plus 180 s of cooldown, 195 s
    // or 23400 ticks away.
    EXPECT_GE(endless->footballNextTick, endless->tick + SecondsToTicks(15) + SecondsToTicks(180));
}

// ---- patio tables ----

TEST(SimTables, SeatingServingExtrasAndClearing) {
    for (bool caddy : {false, true}) {
        SCOPED_TRACE(caddy);
        auto sim = InService(Shipped("q06"), 2, caddy ? std::vector<std::string>{"table_caddy"} : std::vector<std::string>{});
        ASSERT_EQ(sim->tables.size(), 2u);
        const int32_t regular = IndexOf(sim->data->customerIndex, "regular");
        for (int i = 0; i < 3; ++i) sim->AdmitCustomer(regular);
        ASSERT_EQ(sim->customers.size(), 3u);
        // Guests do not fill the tables one after the other. The first sits at table 0, the second
        // stays off the patio with table -1 and the third gets table 1.
        EXPECT_EQ(sim->customers[0].table, 0);
        EXPECT_EQ(sim->customers[1].table, -1);
        EXPECT_EQ(sim->customers[2].table, 1);
        Customer& guest = sim->customers[0];
        EXPECT_EQ(guest.patienceDeadline - sim->tick, guest.patienceTicks);
        for (const OrderLine& l : guest.lines) EXPECT_FALSE(l.packaged);
        // Serve each line at the table, a wrong dish first.
        ASSERT_EQ(StandFacing(*sim, 0, sim->TablePointOf(0), 3.14159265f, 0.99f), 2100);
        Frames serve{};
        serve[0].interact = 1;
        // Hands chef 0 a finished dish in the recipe's own container, without cooking. It must be
        // marked finished before it is served, and the hand has to be free, so each call follows a
        // serve or a clean-up.
        auto hand = [&](int32_t recipe) {
            const RecipeDef& r = sim->data->recipes[recipe];
            Dish& dish = sim->CreateDish(r.container, 0);
            dish.recipe = recipe;
            dish.finished = 1;
            sim->MoveDish(dish.id, {ItemPlace::Chef, 0, -1});
        };
        const int32_t tea = IndexOf(sim->data->recipeIndex, "tea");
        // Tea is the wrong dish unless the guest's first line is tea, and then pickles take its
        // place. A refused dish stays in the hand, which is why it is destroyed before the right
        // ones are handed over.
        const int32_t wrong = guest.lines[0].recipe == tea ? IndexOf(sim->data->recipeIndex, "pickles") : tea;
        hand(wrong);
        sim->Tick(serve);
        EXPECT_EQ(sim->chefs[0].status, "No matching order - keep your dish");
        sim->DestroyDish(sim->chefs[0].hands[0]);
        sim->chefs[0].hands[0] = -1;
        // Three lines: only the first partial serve buys patience.
        sim->customers[0].lines.assign(3, sim->customers[0].lines[0]);
        const int64_t deadline = sim->customers[0].patienceDeadline;
        for (size_t i = 0; i < 3; ++i) {
            hand(sim->customers[0].lines[i].recipe);
            sim->Tick(serve);
            // The first serve moves the deadline by 1200 ticks and the second leaves it there. The
            // third completes the order, so there is no patience left to compare.
            if (i < 2) EXPECT_EQ(sim->customers[0].patienceDeadline, deadline + SecondsToTicks(10));
        }
        // Table states as they show here: 0 is free, 1 waits for the order, 2 is eating, 3 waits
        // for the extra, 4 is leaving and 5 is dirty.
        EXPECT_EQ(sim->tables[0].state, 2);
        // Eating, then the one extra, then leaving and dirty.
        TickN(*sim, static_cast<int>(sim->tables[0].until - sim->tick));
        ASSERT_EQ(sim->tables[0].state, 3);
        // The extra is a customer entry of its own, added at the end of the list and marked
        // tableExtra. Its dish is therefore read from customers.back() and not from the guest who
        // ordered first.
        EXPECT_TRUE(sim->customers.back().tableExtra);
        hand(sim->customers.back().lines[0].recipe);
        sim->Tick(serve);
        EXPECT_EQ(sim->tables[0].state, 2);
        TickN(*sim, SecondsToTicks(5) + 1);
        EXPECT_EQ(sim->tables[0].state, 4);
        TickN(*sim, SecondsToTicks(3.2f));
        EXPECT_EQ(sim->tables[0].state, 5);
        // A dirty table seats nobody until cleared.
        Frames clear{};
        clear[0].work = clear[0].workHeld = 1;
        int ticks = 0;
        while (sim->tables[0].state == 5 && ticks < 400) {
            sim->Tick(clear);
            ++ticks;
        }
        // Clearing takes 144 held ticks, or 1.2 s, and the table caddy halves that to 72. The chef
        // has not moved since the first serve, so the same spot works for serving and clearing.
        EXPECT_EQ(ticks, caddy ? 72 : 144);
        EXPECT_EQ(sim->tables[0].state, 0);
    }
}

TEST(SimTables, GroupsAndNoExtraWhileClosing) {
    DataSet d = Shipped("q06");
    d.shift.tableGroups = true;
    auto sim = InService(d, 2);
    sim->AdmitCustomer(IndexOf(d.customerIndex, "regular"));
    EXPECT_EQ(sim->tables[0].group, 3);
    // A group of three orders one line a head, capped by the profile's maxItems. The test takes
    // the smaller of the two so that it holds for either limit.
    EXPECT_EQ(sim->customers[0].lines.size(), static_cast<size_t>(std::min(3, sim->profile.maxItems)));
    sim->tables[0].state = 2;
    sim->tables[0].until = sim->tick + 1;
    // Eating ends on the next tick, but the shift is already in phase 2. The table goes from 2
    // straight to 4 and skips 3, so no new order can keep a closing shift open.
    sim->phase = 2;
    sim->Tick({});
    EXPECT_EQ(sim->tables[0].state, 4);
    EXPECT_EQ(sim->tables[0].extraOrdered, 0);
}

// ---- event graphs and their actions ----

TEST(SimGraphs, ActionsAndTheLatchedError) {
    auto sim = InService(Shipped("q06"));
    EXPECT_TRUE(sim->RunEventAction("spill", "", 0));
    // A goal is refused while the spill is running. The same action succeeds after EndIncident, so
    // a graph author has to leave room between the two.
    EXPECT_FALSE(sim->RunEventAction("goal", "", 15));
    sim->EndIncident();
    EXPECT_TRUE(sim->RunEventAction("goal", "", 500));
    sim->Tick({});
    // 500 s were asked for and the window is 60 s, so the number is cut down rather than refused
    // and the action still returns true.
    EXPECT_EQ(sim->goalWindowEnd - sim->goalStart, 60 * 120);
    EXPECT_FALSE(sim->TestCondition("quiet"));
    EXPECT_TRUE(sim->TestCondition("solo"));
    EXPECT_THROW(sim->TestCondition("sunny"), std::runtime_error);
    EXPECT_FALSE(sim->RunEventAction("admit", "martian", 0));
    // All ten report success although the waiting count stops at maxOrders. A full queue is
    // therefore no failure, unlike an unknown customer name, which returns false.
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(sim->RunEventAction("admit", "", 0));
    EXPECT_EQ(sim->WaitingCount(), sim->profile.maxOrders);
    const int64_t before = sim->customers[0].patienceDeadline;
    EXPECT_TRUE(sim->RunEventAction("patience", "", 500));
    // The 500 s are cut to 120 s, which is 14400 ticks. A negative number counts as zero: the
    // action returns true and the deadline does not move back.
    EXPECT_EQ(sim->customers[0].patienceDeadline, before + 14400);
    EXPECT_TRUE(sim->RunEventAction("patience", "", -5));
    EXPECT_EQ(sim->customers[0].patienceDeadline, before + 14400);
    EXPECT_TRUE(sim->RunEventAction("fill_stations", "", 0));
    EXPECT_FALSE(sim->RunEventAction("graph:nothing", "", 0));
    EXPECT_TRUE(sim->RunEventAction("rush", "regular", 2));  // the shipped on_event
    // Names that are not built in go to the on_event hook. The shipped hook knows rush but not
    // dance, and what it does not know comes back as false.
    EXPECT_FALSE(sim->RunEventAction("dance", "", 0));
    DataSet bare = Shipped("q06");
    bare.ruleSet.reset();
    auto none = InService(bare);
    EXPECT_FALSE(none->RunEventAction("patience", "", 5));
    EXPECT_FALSE(none->RunEventAction("dance", "", 0));

    // An unknown condition stops every graph and the kid script for the rest of the shift.
    DataSet d = Shipped("q06");
    // This Lua state only parses the graph tables. ReadEventGraph turns each one into a plain
    // graph with the given id, and that id is what the graph: action looks up.
    sol::state lua;
    lua.open_libraries(sol::lib::base);
    auto graph = [&](const std::string& src, const std::string& id) {
        return ReadEventGraph(lua.safe_script(src).get<sol::object>(), id);
    };
    d.eventGraphs = {graph(R"(return { kind = "event_graph", enabled = true, first = 0, nodes = {
        { id = "start", op = "branch", condition = "sunny", next = "e", otherwise = "e" }, { id = "e", op = "end" } } })",
                           "events/a.lua"),
                     graph(R"(return { kind = "event_graph", name = "Second", nodes = {
        { id = "start", action = "spill", next = "e" }, { id = "e", op = "end" } } })",
                           "events/b.lua")};
    auto run = Start(d);
    // Plays the real preparation instead of using InService, so the sim enters phase 1 by itself.
    // Graph a is enabled and starts on its own, while graph b is started by hand below.
    TickN(*run, static_cast<int>(SecondsToTicks(d.shift.preparationSeconds)));
    ASSERT_EQ(run->phase, 1);
    EXPECT_TRUE(run->RunEventAction("graph:events/b.lua", "", 0));
    TickN(*run, 3);
    EXPECT_EQ(run->scriptError, "Unknown graph condition: sunny");
    EXPECT_EQ(run->incident, 0);  // the later graph was not stepped
    // The kid is refused even when forced, because a latched scriptError stops scripts altogether.
    // Other tests clear the error first when they need a new kid.
    EXPECT_FALSE(run->StartIncident(2, true));
}

TEST(SimGraphs, TemplateInTheKitchenAndAMissingHook) {
    DataSet d = Shipped("q06");
    sol::state lua;
    lua.open_libraries(sol::lib::base);
    auto graph = [&](const std::string& src, const std::string& id) {
        return ReadEventGraph(lua.safe_script(src).get<sol::object>(), id);
    };
    d.eventGraphs = {graph(R"(return { kind = "event_graph", name = "A cheer, then a visitor", nodes = {
        { id = "start", action = "goal", number = 15, next = "wait" },
        { id = "wait", op = "wait", number = 16, next = "guest" },
        { id = "guest", action = "admit", value = "regular", next = "done" }, { id = "done", op = "end" } } })",
                           "events/cheer.lua")};
    auto sim = InService(d);
    // InService jumps into service, so the test makes the run slot itself. There has to be one
    // slot for each graph in eventGraphs, in the same order.
    sim->graphRunners.assign(1, EventGraphRun{});
    TickN(*sim, 10);
    const int64_t t = sim->tick + 1;
    ASSERT_TRUE(sim->RunEventAction("graph:events/cheer.lua", "", 0));
    sim->Tick({});
    EXPECT_EQ(sim->goalCount, 1);
    EXPECT_EQ(sim->goalStart, t);
    // The goal and the wait node are both reached on tick t. 16 s is 1920 ticks, 120 more than the
    // 15 s goal, so the guest comes one second after the window has closed.
    EXPECT_EQ(sim->graphRunners[0].waitUntil, t + 1920);
    TickN(*sim, 99);
    EXPECT_EQ(sim->admitted, 0);
    // Ticks exactly up to t + 1920. The admit and the end node both run on that tick, so the run
    // is already inactive when it is checked.
    TickN(*sim, static_cast<int>(t + 1920 - sim->tick));
    EXPECT_EQ(sim->admitted, 1);
    EXPECT_FALSE(sim->graphRunners[0].active);

    // A custom action without an on_event hook fails the node and latches the error.
    DataSet bare = Shipped("q06");
    bare.ruleSet.reset();
    bare.eventGraphs = {graph(R"(return { kind = "event_graph", nodes = {
        { id = "start", action = "dance", next = "done" }, { id = "done", op = "end" } } })",
                              "events/dance.lua")};
    auto none = InService(bare);
    none->graphRunners.assign(1, EventGraphRun{});
    ASSERT_TRUE(none->RunEventAction("graph:events/dance.lua", "", 0));
    TickN(*none, 2);
    EXPECT_EQ(none->scriptError, "events/dance.lua: action failed: dance");
    EXPECT_TRUE(none->graphRunners[0].active);  // left where it failed, never stepped again
}

TEST(SimFootball, KidWalksAroundAndStopsWhereBlocked) {
    auto sim = InService(Shipped("q06"));
    ASSERT_TRUE(sim->StartIncident(2, true));
    // From the street gate to the patio door: the grid path bends round the tables.
    int ticks = 0;
    bool arrived = false;
    while (!arrived && ticks < 120 * 20) {
        // WalkKid is called directly and the sim does not tick, so each call is one step at speed
        // 2.4. 120 * 20 calls stand for 20 s of walking.
        arrived = sim->WalkKid(sim->kickPoint, 2.4f);
        ++ticks;
    }
    EXPECT_TRUE(arrived);
    // A straight way would need no more than two points. The path is kept after the arrival, so
    // its length can still be read here.
    EXPECT_GT(sim->kidPath.size(), 2u);
    // A station dropped onto the next step blocks it: the path goes and the walk reports false.
    sim->kidPath.clear();
    const Point exitPoint = sim->KidGate();
    sim->WalkKid(exitPoint, 2.4f);  // plans the way out and takes its first step
    ASSERT_FALSE(sim->kidPath.empty());
    // Copies a real station so that its size and kind are valid, then gives it the next free id,
    // which equals its index in the list. Placing it on the next path point forces the walk to run
    // into it.
    Station block = sim->stations[0];
    block.id = static_cast<int32_t>(sim->stations.size());
    block.position = sim->kidPath[static_cast<size_t>(sim->kidPathStep)];
    sim->stations.push_back(block);
    EXPECT_FALSE(sim->WalkKid(exitPoint, 10.0f));
    EXPECT_TRUE(sim->kidPath.empty());
}

// ---- context tables ----

TEST(SimContext, KidContextCallbacks) {
    DataSet d = Shipped("q06");
    auto sim = InService(d);
    ASSERT_TRUE(sim->StartIncident(2, true));
    RuleSet& rules = *d.ruleSet;
    // Runs a Lua body as the kid's hook for one call. The body is stored as a chunk that returns
    // the function, and a small wrapper fetches that function and passes ctx and n on. The old
    // error is cleared first, because a latched one would stop the call.
    auto run = [&](const std::string& body) {
        sim->scriptError.clear();
        rules.lua["tick_body"] = rules.lua.load(body).get<sol::protected_function>();
        const int ref = rules.hooks[static_cast<int>(Hook::TickIncident)];
        // The order matters: push leaves the wrapper on the Lua stack and luaL_ref takes it off
        // again and returns its registry index. The sim reads its hooks from this same rule set,
        // so the swap works after the shift has started.
        rules.hooks[static_cast<int>(Hook::TickIncident)] =
            (rules.lua.safe_script("return function(ctx, n) return tick_body()(ctx, n) end").get<sol::function>().push(),
             luaL_ref(rules.lua.lua_state(), LUA_REGISTRYINDEX));
        sim->TickKidScript();
        // The temporary reference is released before the slot is overwritten. The other way round
        // its index would be lost and the shipped hook's would be freed.
        luaL_unref(rules.lua.lua_state(), LUA_REGISTRYINDEX, rules.hooks[static_cast<int>(Hook::TickIncident)]);
        rules.hooks[static_cast<int>(Hook::TickIncident)] = ref;
        return sim->scriptError;
    };
    EXPECT_EQ(run("return function(ctx, n) ctx.stage(5, 60) end"), "");
    EXPECT_EQ(sim->incidentStage, 5);
    // Stage 5 and 60 s are the largest values accepted, and 60 s gives 7200 ticks. The next two
    // calls go one over, first with stage 6 and then with 61 s, and both get the same error.
    EXPECT_EQ(sim->incidentDeadline, sim->tick + 7200);
    EXPECT_NE(run("return function(ctx, n) ctx.stage(6, 1) end").find("Invalid NPC stage/duration"), std::string::npos);
    EXPECT_EQ(sim->incident, 0);  // a failing kid script ends the kid
    // Clears the error and starts a new kid in one expression. Both are needed: the failed script
    // ended the last kid, and an error left in place would refuse the next one.
    ASSERT_TRUE((sim->scriptError.clear(), sim->StartIncident(2, true)));
    EXPECT_NE(run("return function(ctx, n) ctx.stage(1, 61) end").find("Invalid NPC stage/duration"), std::string::npos);
    ASSERT_TRUE((sim->scriptError.clear(), sim->StartIncident(2, true)));
    TickN(*sim, 5);
    // Progress runs from 0 to 1, and the 2 raises no error. The second call sets the ball back to
    // half way, and those values are what the checks below see. The context is kept in a global
    // for the expiry test.
    EXPECT_EQ(run("return function(ctx, n) ctx.ball_flight(2); ctx.ball_flight(0.5); kept = ctx end"), "");
    EXPECT_TRUE(sim->ballKicked);
    // Half way puts the launch 90 ticks back, so a whole flight is 180 ticks or 1.5 s.
    EXPECT_EQ(sim->ballLaunchTick, sim->tick - 90);
    const Point st = sim->stations[sim->incidentStation].position;
    EXPECT_NEAR(sim->ballPoint.x, (sim->kickPoint.x + st.x) / 2, 1e-4);
    EXPECT_NEAR(sim->ballHeight, 0.16f + 0.32f + 0.9f, 1e-4);
    // A context is valid only during the call it was made for. One saved in a global fails on its
    // next use, so hooks must not keep it.
    EXPECT_NE(run("return function(ctx, n) kept.stage(1, 1) end").find("Script context expired"), std::string::npos);
    ASSERT_TRUE((sim->scriptError.clear(), sim->StartIncident(2, true)));
    EXPECT_EQ(run("return function(ctx, n) got = { n.kind, n.stage, n.remaining, n.scolded, n.kicked, n.impacted, "
                  "ctx.rand(0), ctx.rand(1) } end"),
              "");
    EXPECT_EQ(run("return function(ctx, n) names = {} for k in pairs(ctx) do names[#names + 1] = k end "
                  "table.sort(names) names = table.concat(names, ' ') "
                  "f = ctx.randf() r = ctx.rand(2) end"),
              "");
    // The complete list of callbacks a kid hook sees, sorted because pairs gives no fixed order.
    // Adding or removing one in the context means changing this string as well.
    EXPECT_EQ(rules.lua["names"].get<std::string>(),
              "admit ball_flight ball_rest face_target finish has_upgrade hit incident mod_bit patience rand randf "
              "recipe_large recipe_mods recipe_price recipes requests stage walk");
    EXPECT_GE(rules.lua["f"].get<double>(), 0.0);
    EXPECT_LT(rules.lua["f"].get<double>(), 1.0);
    EXPECT_TRUE(rules.lua["r"].get<int>() == 0 || rules.lua["r"].get<int>() == 1);
    sol::table got = rules.lua["got"];
    EXPECT_EQ(got.get<int>(1), 2);
    // A fresh kid starts in stage 4 with 20 s left. No tick has run since StartIncident, so
    // remaining is still exactly 20.
    EXPECT_EQ(got.get<int>(2), 4);
    EXPECT_DOUBLE_EQ(got.get<double>(3), 20.0);
    // rand(n) gives a value from 0 to n - 1, and a bound of 0 yields 0 instead of an error. The
    // sample with bound 2 above may therefore be 0 or 1.
    EXPECT_EQ(got.get<int>(7), 0);
}

TEST(SimContext, NestedAdmitKeepsTheOuterContext) {
    DataSet d = Shipped("q06");
    sol::state& lua = d.ruleSet->lua;
    const int ref = d.ruleSet->hooks[static_cast<int>(Hook::OnEvent)];
    lua.safe_script("nested_ok = false");
    // ctx.admit runs the on_admit hook inside the on_event hook. The outer context is used again
    // afterwards, so ending the inner one must not expire it; if it did, nested_ok would stay
    // false.
    lua.safe_script("return function(ctx, action) ctx.admit('regular'); nested_ok = ctx.rand(5) >= 0; return true end")
        .get<sol::function>()
        .push();
    d.ruleSet->hooks[static_cast<int>(Hook::OnEvent)] = luaL_ref(lua.lua_state(), LUA_REGISTRYINDEX);
    lua.safe_script("return function(ctx, a) return { lines = { { recipe = ctx.recipes()[1] } } } end")
        .get<sol::function>()
        .push();
    d.ruleSet->hooks[static_cast<int>(Hook::OnAdmit)] = luaL_ref(lua.lua_state(), LUA_REGISTRYINDEX);
    auto sim = InService(d);
    // custom is not a built-in action, so it reaches the replaced on_event hook, which returns
    // true and so makes the action succeed.
    EXPECT_TRUE(sim->RunEventAction("custom", "", 0));
    EXPECT_TRUE(sim->scriptError.empty()) << sim->scriptError;
    EXPECT_TRUE(lua["nested_ok"].get<bool>());
    EXPECT_EQ(sim->customers.size(), 1u);
    // Both temporary references are released before their slots are reset. on_event gets its saved
    // hook back, and on_admit is left with none.
    luaL_unref(lua.lua_state(), LUA_REGISTRYINDEX, d.ruleSet->hooks[static_cast<int>(Hook::OnEvent)]);
    luaL_unref(lua.lua_state(), LUA_REGISTRYINDEX, d.ruleSet->hooks[static_cast<int>(Hook::OnAdmit)]);
    d.ruleSet->hooks[static_cast<int>(Hook::OnEvent)] = ref;
    d.ruleSet->hooks[static_cast<int>(Hook::OnAdmit)] = LUA_NOREF;
}


// ---- lessons through chef input ----

// Brews one tea with chef 0 the way a player does: leaves, kettle, cup, serving board.
bool BrewTea(Sim& sim) {
    Frames f{};
    // One press is one tick, with the chef put at the station first. Walking is skipped, so the
    // loops below count only working and waiting time.
    auto press = [&](int32_t station, InputFrame frame) {
        StandAt(sim, 0, station);
        f[0] = frame;
        sim.Tick(f);
    };
    InputFrame tap;
    tap.interact = 1;
    InputFrame hold;
    hold.workHeld = 1;
    const int32_t kettle = StationOf(sim, "kettle");
    if (kettle < 0) return false;
    // State 3 means brewed tea is ready, so a second cup can skip the leaves. Otherwise the kettle
    // goes through 1, where it needs work, and 2, where it brews by itself and is given up to 20
    // s.
    if (sim.stations[kettle].state != 3) {
        press(StationOf(sim, "pantry_tea"), tap);
        press(kettle, tap);
        for (int i = 0; i < 200 && sim.stations[kettle].state == 1; ++i) press(kettle, hold);
        for (int i = 0; i < 20 * 120 && sim.stations[kettle].state == 2; ++i) press(kettle, InputFrame());
    }
    press(StationOf(sim, "rack_cups"), tap);
    press(kettle, tap);
    for (int i = 0; i < 200; ++i) {
        // Looked up again in each round through the id in the hand, since the pointer may not
        // survive a tick. Success is the finished flag, and 200 ticks without it count as failure.
        const Dish* cup = sim.chefs[0].hands[0] >= 0 ? sim.Item(sim.chefs[0].hands[0]) : nullptr;
        if (cup && cup->finished) return true;
        press(StationOf(sim, "assembly"), hold);
    }
    return false;
}

// Plays the shift's lesson with chef 0 until it is done; false when it got stuck.
bool PlayLesson(Sim& sim) {
    const Shift& shift = sim.data->shift;
    Frames tap{}, hold{};
    tap[0].interact = 1;
    hold[0].work = hold[0].workHeld = 1;
    for (int guard = 0; guard < 120 * 120; ++guard) {
        // The tick check keeps a lesson from passing before anything has been played, should it
        // report done at the very start.
        if (sim.IsLessonDone() && sim.tick > 1) return true;
        if (sim.finished) return false;
        // The lesson numbers are the same as the incident kinds: 1 breaker, 2 kid, 3 fire, 4
        // spill. These cases end with continue, so the table and service parts below are reached
        // only by shifts without an incident lesson.
        switch (shift.incidentLesson) {
        case 1:
            StandFacing(sim, 0, BreakerReach(sim));
            sim.Tick(hold);
            continue;
        case 2:
            // Scolds once and then just ticks, because the lesson goes on until the kid has left.
            if (sim.incident == 2 && !sim.kidScolded) {
                StandFacing(sim, 0, sim.incidentPoint, 3.14159265f, 0.4f);
                sim.Tick(tap);
            } else {
                sim.Tick({});
            }
            continue;
        case 3:
            // The tool comes first, even if the fire is already burning, since spraying without it
            // does nothing. The chef is put back in front of the fire in each round and faces it,
            // as the extinguisher requires.
            if (sim.toolHolder != 0) {
                StandFacing(sim, 0, sim.toolSpot, 3.14159265f, 0.3f);
                sim.Tick(tap);
            } else if (sim.incident == 3) {
                const Station& st = sim.stations[sim.incidentStation];
                Chef& c = sim.chefs[0];
                c.position = c.previousPosition = {st.position.x + 1.4f * std::cos(st.facing),
                                                   st.position.y + 1.4f * std::sin(st.facing)};
                c.facing = st.facing + 3.14159265f;
                sim.Tick(hold);
            } else {
                sim.Tick({});
            }
            continue;
        case 4:
            if (sim.incident == 4) StandFacing(sim, 0, sim.incidentPoint, 1.5708f, 0.3f);
            sim.Tick(hold);
            continue;
        default:
            break;
        }
        if (shift.tableLesson) {
            if (sim.tables.empty()) return false;
            const Table& t = sim.tables[0];
            // States 1 and 3 both wait for a dish, so tea serves the first order and the extra
            // alike. A cup already in hand is used before a new one is brewed.
            if (t.state == 1 || t.state == 3) {
                if (sim.chefs[0].hands[0] < 0 && !BrewTea(sim)) return false;
                StandFacing(sim, 0, sim.TablePointOf(0), 3.14159265f, 0.99f);
                sim.Tick(tap);
            } else if (t.state == 5) {
                StandFacing(sim, 0, sim.TablePointOf(0), 3.14159265f, 0.99f);
                sim.Tick(hold);
            } else {
                sim.Tick({});
            }
            continue;
        }
        // Once chef 0 has served, this part is skipped and the loop only lets time pass until the
        // lesson counts as done. A goal lesson also ends up in that idle tick.
        if (shift.serviceLesson && sim.chefs[0].serves == 0) {
            if (sim.chefs[0].hands[0] < 0 && !BrewTea(sim)) return false;
            const int32_t window = StationOf(sim, "window");
            if (window < 0) return false;
            StandAt(sim, 0, window);
            sim.Tick(tap);
            continue;
        }
        sim.Tick({});
    }
    return false;
}

TEST(SimLessons, TestKitchensAndTheFirstPatioLessonCompleteAndPayNothing) {
    for (const char* id : {"test_power", "test_football", "test_fire", "test_spill", "test_goal", "test_service",
                           "test_patio", "q01"}) {
        for (int crew : {1, 2, 8}) {
            SCOPED_TRACE(std::string(id) + " x" + std::to_string(crew));
            const DataSet& d = Shipped(id);
            auto sim = MakeSim();
            // Calls StartShift directly and not Start, so the lesson runs with its own hearts.
            // Chef 0 does all the work, which shows that a lesson can be finished by one player in
            // a crew of 1, 2 or 8.
            sim->StartShift(d, crew, {}, 11, nullptr);
            if (!d.shift.sandbox) sim->clockHeld = 1;  // the session holds the clock for a lesson
            EXPECT_TRUE(PlayLesson(*sim)) << "tick " << sim->tick << " incident " << int(sim->incident);
            EXPECT_EQ(sim->revenue, 0);
            EXPECT_EQ(sim->tips, 0);
            EXPECT_TRUE(sim->scriptError.empty()) << sim->scriptError;
            if (d.shift.tableLesson) {
                ASSERT_FALSE(sim->customers.empty());
                EXPECT_EQ(sim->customers[0].lines.size(), 1u);
            }
        }
    }
}


// ---- hands-on batches with the shipped rules ----

struct HandsOn {
    std::unique_ptr<Sim> sim;
    int32_t board = -1;
    Frames frames{};

    explicit HandsOn(const DataSet& d) : sim(InService(d)) {
        // Must be set before the board is loaded, because the batch is created when the cut
        // starts.
        sim->handsOnEnabled = 1;
        board = StationOf(*sim, "salad_board");
    }
    void Press(int32_t station, InputFrame f) {
        StandAt(*sim, 0, station);
        frames[0] = f;
        sim->Tick(frames);
    }
    // Loads the board: the refill starts a cut batch at once.
    void LoadBoard() {
        InputFrame tap;
        tap.interact = 1;
        Press(StationOf(*sim, "pantry_salad"), tap);
        Press(board, tap);
    }
    // Lets go of Work, then holds it until the cues are entered.
    int EnterCues() {
        // Work has to be seen released once before a new hold counts. Without this empty tick a
        // key still down from before would not start the cues.
        Press(board, InputFrame());
        InputFrame hold;
        // Only work is set, not workHeld, because workHeld alone never enters the cues. The loop
        // returns how many ticks the hold took, or 100 if chef 0 did not get in.
        hold.work = 1;
        int ticks = 0;
        while (sim->stations[board].cueChef != 0 && ticks < 100) {
            Press(board, hold);
            ++ticks;
        }
        return ticks;
    }
    // Answers step `step` `offset` ticks after its due tick.
    void Answer(int step, int64_t offset, int direction, int64_t batch = -1) {
        const Station& s = sim->stations[board];
        // A cue is due in the middle of its beat. With a beat of 60 ticks, step 1 is due 60 + 30 =
        // 90 ticks after cueStart. The waiting loop stops one tick early, since the answer itself
        // uses the tick that lands on the time.
        const int64_t due = s.cueStart + s.beat * step + s.beat / 2;
        while (sim->tick + 1 < due + offset) Press(board, InputFrame());
        InputFrame a;
        a.cueDirection = static_cast<int8_t>(direction);
        // The answer names its step, station and batch, so one that arrives after the batch has
        // changed can be recognised and dropped. The default of -1 stands for the batch now on the
        // board.
        a.cueStep = static_cast<uint8_t>(step);
        a.cueStation = static_cast<int16_t>(board);
        a.cueBatch = batch >= 0 ? static_cast<uint32_t>(batch) : s.batchNumber;
        Press(board, a);
    }
};

TEST(SimHandsOn, CutBatchThreePerfectHitsTakeTheFullBonus) {
    HandsOn h(Shipped("q06"));
    ASSERT_GE(h.board, 0);
    h.LoadBoard();
    Station& s = h.sim->stations[h.board];
    ASSERT_EQ(s.batchKind, 1);
    EXPECT_EQ(s.state, 2);
    EXPECT_EQ(s.steps, 3);
    // Three hits together save 30 percent of the 960-tick cut. That is 288 ticks, or 96 for each
    // hit.
    EXPECT_EQ(s.speedup, 960 * 3 / 10 / 3);
    EXPECT_EQ(h.EnterCues(), 24);
    const int64_t deadline = s.deadline;
    // The cut pattern is right, left, right.
    const int want[3] = {1, -1, 1};
    h.Answer(0, 0, want[0], s.batchNumber - 1);  // an old batch is ignored
    EXPECT_EQ(s.triedBits, 0);
    // The ignored answer already used the due tick of step 0, so the real one lands a tick later.
    // It still falls inside the window and counts as a full hit.
    for (int i = 0; i < 3; ++i) h.Answer(i, 0, want[i]);
    // Each step owns one bit, so three hits give 1 + 2 + 4 = 7. The saved ticks are taken off the
    // station's deadline as well, so the cut ends 288 ticks sooner.
    EXPECT_EQ(s.hitBits, 7);
    EXPECT_EQ(s.saved, 3 * s.speedup);
    EXPECT_EQ(s.deadline, deadline - 3 * s.speedup);
    h.Answer(1, 0, want[1]);  // an answered step is ignored
    EXPECT_EQ(s.saved, 3 * s.speedup);
}

TEST(SimHandsOn, LateWrongAndLeaving) {
    HandsOn h(Shipped("q06"));
    h.LoadBoard();
    Station& s = h.sim->stations[h.board];
    h.EnterCues();
    // One tick past the grace is refused.
    h.Answer(0, s.window / 2 + s.grace + 1, 1);
    // A refused answer leaves no mark, so step 0 is neither tried nor hit. That is why the wrong
    // answer to step 1 below gives exactly 2, the bit of step 1 alone.
    EXPECT_EQ(s.triedBits, 0);
    EXPECT_EQ(h.sim->chefs[0].status, "Too late - try the next cue");
    // A wrong direction counts as tried, not hit.
    h.Answer(1, 0, 1);
    EXPECT_EQ(s.triedBits, 2);
    EXPECT_EQ(s.hitBits, 0);
    // Moving off releases the cues.
    InputFrame walk;
    walk.moveX = 1;
    h.Press(h.board, walk);
    EXPECT_EQ(s.cueChef, -1);

    // Stirring: a cook started by work on the ful pot asks for a stir batch.
    const int32_t pot = StationOf(*h.sim, "pot_ful");
    ASSERT_GE(pot, 0);
    // Puts the pot straight into the state that needs work, without loading it. Clearing workLatch
    // does what letting go of the key would do, so the hold counts from the first tick.
    h.sim->stations[pot].state = 1;
    h.sim->chefs[0].workLatch = 0;
    InputFrame hold;
    hold.work = 1;
    for (int i = 0; i < 200 && h.sim->stations[pot].state == 1; ++i) h.Press(pot, hold);
    EXPECT_EQ(h.sim->stations[pot].state, 2);
    EXPECT_EQ(h.sim->stations[pot].batchKind, 2);
}

TEST(SimHandsOn, OnlyHoldingEStartsTheCues) {
    HandsOn h(Shipped("q06"));
    h.LoadBoard();
    const Station& s = h.sim->stations[h.board];
    h.Press(h.board, InputFrame());
    InputFrame space;
    space.workHeld = 1;  // Space works the target; it is no way into a minigame
    // 48 ticks is twice the 24 that the right key needs. EnterCues still takes the full 24
    // afterwards, so the other key has not built up any hold.
    for (int i = 0; i < 48; ++i) h.Press(h.board, space);
    EXPECT_EQ(s.cueChef, -1);
    EXPECT_EQ(s.cueActive, 0);
    EXPECT_EQ(h.sim->chefs[0].cueHold, 0);
    EXPECT_EQ(h.EnterCues(), 24);
    EXPECT_EQ(s.cueChef, 0);
}

TEST(SimHandsOn, BadBatchResultAndTheLesson) {
    DataSet d = Shipped("q06");
    RuleSet& rules = *d.ruleSet;
    const int ref = rules.hooks[static_cast<int>(Hook::HandsOnBatch)];
    // One result asks for too many steps, the other for a window longer than its beat. Both are
    // turned down whole with the same message, and the station is left without a batch.
    for (const char* result : {"{ kind = 1, steps = 7 }", "{ kind = 1, beat = 0.5, window = 0.8 }"}) {
        rules.lua.safe_script(std::string("return function(a) return ") + result + " end").get<sol::function>().push();
        rules.hooks[static_cast<int>(Hook::HandsOnBatch)] = luaL_ref(rules.lua.lua_state(), LUA_REGISTRYINDEX);
        // A new sim for each result, because the latched error of the first would hide what the
        // second one does. It must be built after the hook is swapped in, and the shipped hook is
        // back before the lesson starts.
        HandsOn h(d);
        h.LoadBoard();
        EXPECT_EQ(h.sim->stations[h.board].batchKind, 0);
        EXPECT_EQ(h.sim->scriptError, "hands_on_batch: invalid kind, cues, timing or reward");
        luaL_unref(rules.lua.lua_state(), LUA_REGISTRYINDEX, rules.hooks[static_cast<int>(Hook::HandsOnBatch)]);
        rules.hooks[static_cast<int>(Hook::HandsOnBatch)] = ref;
    }
    HandsOn lesson(d);
    ASSERT_TRUE(lesson.sim->StartHandsOnLesson());
    EXPECT_EQ(lesson.sim->handsOnStation, lesson.board);
    EXPECT_TRUE(lesson.sim->clockHeld);
    EXPECT_EQ(lesson.sim->HandsOnStage(), 0);
    // The field handsOnStation is the board the lesson is about, while the method HandsOnStation
    // gives the place the chef should go to now. At stage 0 that is the salad pantry, where the
    // ingredients come from.
    EXPECT_EQ(lesson.sim->HandsOnStation(), StationOf(*lesson.sim, "pantry_salad"));
    EXPECT_FALSE(lesson.sim->IsLessonDone());
}

}  // namespace
}  // namespace Tamsek
