// The television goal: every waiting guest stops to watch for the goal's length, which freezes
// their patience exactly (never twice) while the kitchen cooks on, and the goal is scheduled only
// into a safe window of the shift from its own random stream.
#include <cmath>
#include <memory>
#include <vector>

#include "Engine/Online/ByteCodec.h"
#include "Games/Tamsek/Session/Room/KitchenSnapshot.h"
#include "Games/Tamsek/Tests/Fixtures.h"
#include "Games/Tamsek/Tests/Suites.h"

namespace Tamsek::Tests {

namespace {

constexpr uint64_t kSeed = 71;

// The sim runs 120 ticks a second, so 5 s is 600 ticks. Rounding keeps a float product just under
// a whole number from losing a tick.
int64_t Ticks(float seconds) { return static_cast<int64_t>(std::lround(seconds * 120.0)); }

// The window includes its start tick and excludes goalWindowEnd. A goalStart of 0 means no goal,
// and a finished shift does not count even if the window is still open.
bool Celebrating(const Sim& s) {
    return !s.finished && s.phase == 1 && s.goalStart >= 1 && s.goalStart <= s.tick && s.tick < s.goalWindowEnd;
}

int32_t FirstKind(const DataSet& data) { return data.shift.customerTypes.empty() ? 0 : data.shift.customerTypes[0]; }

// Service at tick 9600 with a goal due on the next tick and one guest with 5 s of patience.
std::unique_ptr<Sim> StageService(const DataSet& data, int crew, uint64_t seed = kSeed) {
    auto sim = Tamsek::MakeSim();
    sim->StartShift(data, crew, {}, seed, nullptr);
    sim->phase = 1;
    sim->tick = 9600;
    // Closing is 28800 ticks, or 240 s, away, which leaves ample room for a goal.
    sim->phaseDeadline = 38400;
    sim->footballNextTick = 9601;
    sim->AdmitCustomer(FirstKind(data));
    // Deadlines are absolute ticks, here 9600 + 600 = 10200. A freeze therefore shows as the
    // deadline moving one tick later with each tick, while the difference from the current tick
    // stays at 600.
    if (!sim->customers.empty()) sim->customers.back().patienceDeadline = sim->tick + 600;
    return sim;
}

std::vector<uint8_t> Snapshot(const Sim& sim) {
    std::vector<uint8_t> bytes;
    Vorn::Net::ByteWriter w(bytes);
    KitchenSnapshot::Write(w, sim);
    return bytes;
}

// Gives 0 when nobody was admitted, so the checks can run without indexing an empty list.
int64_t FirstDeadline(const Sim& s) { return s.customers.empty() ? 0 : s.customers[0].patienceDeadline; }

// With a goal of L ticks, the first tick starts it at 9601 and L - 1 more reach 9600 + L. The
// deadline has then moved by L and 600 ticks of patience remain. One tick later the window has
// ended and 599 remain.
void GoalPerCrew(const DataSet& data, Check check) {
    const int64_t length = Ticks(data.football.duration);
    for (const int crew : {1, 2, 4, 8}) {
        auto sim = StageService(data, crew);
        const int64_t d = FirstDeadline(*sim), e = sim->tick;
        const int kettle = FindStation(*sim, data, "kettle");
        if (kettle >= 0) {
            sim->stations[static_cast<size_t>(kettle)].state = 2;
            // Due two ticks from now, so the kettle finishes inside the celebration and not before
            // it.
            sim->stations[static_cast<size_t>(kettle)].deadline = sim->tick + 2;
        }
        RunIdleTicks(*sim, 1);
        check(Celebrating(*sim) && sim->goalCount == 1, "goal activates once for every supported crew size");
        // Read after the goal has started, so the comparison covers the rest of the celebration
        // and not the activation tick.
        const uint64_t rng = sim->customerRng;
        RunIdleTicks(*sim, static_cast<int>(length - 1));
        check(FirstDeadline(*sim) == d + length && FirstDeadline(*sim) - sim->tick == d - e,
              "goal preserves exact remaining patience for the whole celebration");
        check(kettle >= 0 && sim->stations[static_cast<size_t>(kettle)].state == 3 &&
                  sim->stations[static_cast<size_t>(kettle)].portions >= 1,
              "cooking completes while guests celebrate");
        check(sim->customerRng == rng, "celebration never consumes customer randomness");
        RunIdleTicks(*sim, 1);
        check(!Celebrating(*sim) && FirstDeadline(*sim) - sim->tick == d - e - 1, "patience resumes on the exact end tick");
        int goals = 0;
        for (const SimEvent& ev : sim->events) goals += ev.kind == EvGoalWindow;
        check(goals == 1, "goal presentation event is emitted only once");
        sim->CheckEnd();
        check(!Celebrating(*sim), "results cannot retain active event presentation");
    }
}

// Freezes, late joins, serving and re-read snapshots during one celebration.
void DuringCelebration(const DataSet& data, Check check) {
    auto d = StageService(data, 2);
    RunIdleTicks(*d, 1);
    const int64_t end = d->goalWindowEnd, t0 = d->tick, d0 = FirstDeadline(*d);
    // The checks compare the time left, not absolute ticks, so they hold whether a held clock
    // stops the tick or moves the deadlines along with it.
    d->clockHeld = 1;
    RunIdleTicks(*d, 240);
    check(d->goalWindowEnd - d->tick == end - t0 && FirstDeadline(*d) - d->tick == d0 - t0,
          "untimed practice freezes celebration and patience without a double bonus");
    d->clockHeld = 0;
    d->AdmitCustomer(FirstKind(data));
    const bool second = d->customers.size() == 2;
    // The baseline is the new guest's deadline on arrival, part way through the goal. After 37
    // ticks it must be exactly 37 later; a grant of the whole goal length would overshoot.
    const int64_t a = second ? d->customers[1].patienceDeadline : 0;
    RunIdleTicks(*d, 37);
    check(second && d->customers[1].patienceDeadline == a + 37, "new arrivals receive only the remaining celebration freeze");

    // This pointer is used across a tick, so no guest may be admitted in between: growing the list
    // could move its elements.
    Customer* first = d->customers.empty() ? nullptr : &d->customers[0];
    int64_t h = 0;
    if (first) {
        first->state = 2;  // part of the ticket served
        first->firstBite = 1;
        h = first->patienceDeadline;
    }
    RunIdleTicks(*d, 1);
    check(first && first->patienceDeadline == h + 1 && first->firstBite,
          "partial tickets freeze without resetting their one-time first-dish reward");
    const int fryer = FindStation(*d, data, "fryer_falafel");
    if (fryer >= 0) {
        d->stations[static_cast<size_t>(fryer)].state = 4;
        d->stations[static_cast<size_t>(fryer)].deadline = d->tick + 2;
    }
    RunIdleTicks(*d, 2);
    check(fryer >= 0 && d->stations[static_cast<size_t>(fryer)].state == 5, "hot batches can still burn during a goal");

    // Taken three ticks after h was recorded (1 + 2), so the first guest's deadline in these bytes
    // is h + 3, the value the last check expects.
    const std::vector<uint8_t> bytes = Snapshot(*d);
    auto u = Tamsek::MakeSim();
    u->StartShift(data, 2, {}, kSeed, nullptr);
    {
        Vorn::Net::ByteReader r(bytes);
        KitchenSnapshot::Read(r, *u);
        // Remaining() == 0 shows that the reader consumed exactly what the writer produced, which
        // a successful read alone would not.
        check(r.Ok() && r.Remaining() == 0 && !u->finished && u->phase == 1 && Celebrating(*u) &&
                  u->goalWindowEnd == d->goalWindowEnd && u->footballNextTick == d->footballNextTick &&
                  u->footballRng == d->footballRng && KitchenSnapshot::Hash(*u) == KitchenSnapshot::Hash(*d),
              "late join restores celebration without receiving its initial one-shot event");
    }
    RunIdleTicks(*d, 25);
    RunIdleTicks(*u, 25);
    check(FirstDeadline(*d) == FirstDeadline(*u) && KitchenSnapshot::Hash(*u) == KitchenSnapshot::Hash(*d),
          "recovered celebration continues deterministically without awarding time twice");
    // One tick of difference must change the hash. The change does not leak into the last check,
    // because the snapshot is read into this sim again first.
    ++u->goalWindowEnd;
    check(KitchenSnapshot::Hash(*u) != KitchenSnapshot::Hash(*d), "snapshot watchdog covers the celebration deadline");

    // The window keeps serving while the guests watch.
    auto c = StageService(data, 1);
    RunIdleTicks(*c, 1);
    const int32_t tea = IndexOf(data.recipeIndex, "tea");
    const int32_t cup = IndexOf(data.containerIndex, "cup");
    const int window = FindStation(*c, data, "window");
    bool served = false;
    // If the data lacks the tea, the cup or the window, served stays false and the check below
    // fails instead of being skipped.
    if (tea >= 0 && cup >= 0 && window >= 0 && !c->customers.empty()) {
        // The guest's whole order is the one tea, so handing it over completes the order.
        OrderLine line;
        line.recipe = tea;
        c->customers[0].lines = {line};
        Dish& dish = c->CreateDish(cup, 0);
        dish.recipe = tea;
        dish.finished = 1;
        // MoveDish puts the cup in the chef's hands, and CheckItemLinks below confirms that the
        // dish and its holder still agree after serving.
        c->MoveDish(dish.id, ItemPlace{ItemPlace::Chef, 0, 0});
        PlaceChefAtStation(*c, 0, window);
        Frames frames{};
        frames[0].interact = 1;
        StepClearing(*c, 1, frames);
        served = c->served == 1;
    }
    check(served && !c->finished && Celebrating(*c) && c->CheckItemLinks(),
          "automatic serving continues during celebration without delaying departure");
    // This sim has ticked 25 times since its first read. Two more reads must each put the deadline
    // back to h + 3; a read that added patience would end higher.
    for (int i = 0; i < 2; ++i) {
        Vorn::Net::ByteReader r(bytes);
        KitchenSnapshot::Read(r, *u);
    }
    check(FirstDeadline(*u) == h + 3, "reapplying the same snapshot does not add patience");
}

// Takes the data by mutable reference because the first case changes chance after StartShift,
// relying on the sim to read the caller's DataSet while ticking. It is set back to 1 so that
// chance cannot be what stops the goal in the later cases.
void NoGoal(DataSet& data, Check check) {
    {
        auto sim = StageService(data, 1);
        data.football.chance = 0;
        RunIdleTicks(*sim, 1);
        data.football.chance = 1.0f;
        // A footballNextTick of 0 means that nothing is scheduled, so the failed roll is not tried
        // again.
        check(sim->goalCount == 0 && sim->footballNextTick == 0, "quiet campaign roll is final for the shift");
    }
    {
        // Built by hand because StageService would admit a guest, and this case needs an empty
        // street with a goal due at tick 1.
        auto sim = Tamsek::MakeSim();
        sim->StartShift(data, 1, {}, 1, nullptr);
        sim->phase = 1;
        sim->phaseDeadline = 28800;
        sim->footballNextTick = 1;
        RunIdleTicks(*sim, 1);
        check(sim->goalCount == 0, "empty streets do not celebrate invisible customers");
    }
    {
        auto sim = StageService(data, 1);
        // Brings closing from 28800 ticks away to 2400, or 20 s, with the goal still due on the
        // next tick.
        sim->phaseDeadline = sim->tick + 2400;
        RunIdleTicks(*sim, 1);
        check(sim->goalCount == 0, "no goal starts near closing");
    }
    {
        auto sim = StageService(data, 1);
        sim->powerCut = 1;
        // The cut lasts 6000 ticks, or 50 s, so it is still active on the tick when the goal falls
        // due.
        sim->powerCutEnd = sim->tick + 6000;
        RunIdleTicks(*sim, 1);
        check(sim->goalCount == 0, "active power cut prevents the television event");
    }
}

void Scheduling(const Vorn::Games::GameSpec& spec, const DataSet& data, Check check) {
    // A goal must start at least this long before closing, so that it can play out and still leave
    // closingGap.
    const int64_t tail = Ticks(data.football.closingGap + data.football.duration);
    bool ok = true;
    for (uint64_t seed = 1; seed <= 24; ++seed) {
        auto a = Tamsek::MakeSim();
        auto b = Tamsek::MakeSim();
        for (Sim* s : {a.get(), b.get()}) {
            s->StartShift(data, 2, {}, seed, nullptr);
            s->phase = 1;
            s->tick = 3000;
            s->phaseDeadline = 48000;
        }
        const uint64_t rng = a->customerRng;
        a->ScheduleFootball(12000);
        b->ScheduleFootball(12000);
        const int64_t w = a->footballNextTick;
        // The chosen tick must lie between 12000 and 48000 - tail. Both sims must agree on it and
        // on the football stream, and customerRng must be as it was before scheduling.
        ok = ok && w > 0 && w >= 3000 + 9000 && w + tail <= 48000 && a->customerRng == rng &&
             b->footballNextTick == w && b->footballRng == a->footballRng;
    }
    check(ok, "safe-window scheduling repeats across seeds and leaves the customer stream untouched");

    // A copy, so the long power cut does not reach the data the other cases use.
    DataSet busy(data);
    ShiftEvent cut;
    cut.powerCut = true;  // a timed event
    cut.atSeconds = 0;
    cut.durationSeconds = 1000;
    busy.shift.events.push_back(cut);
    {
        auto sim = Tamsek::MakeSim();
        sim->StartShift(busy, 1, {}, 9, nullptr);
        // Uses up the preparation time, so the schedule is read once service has begun.
        RunIdleTicks(*sim, static_cast<int>(Ticks(busy.shift.preparationSeconds)));
        check(sim->footballNextTick == 0, "shift with no safe window skips the event");
    }

    DataSet endless;
    DataSet::Load(endless, spec, "shifts/endless.lua");
    endless.football.chance = 1.0f;
    endless.shift.waves.clear();
    auto sim = Tamsek::MakeSim();
    sim->StartShift(endless, 2, {}, 18, nullptr);
    RunIdleTicks(*sim, static_cast<int>(Ticks(endless.shift.preparationSeconds)));
    check(sim->footballNextTick >= sim->serviceStartTick + Ticks(endless.football.endlessFirst),
          "endless waits its configured first-event delay");
    // Jumps to the tick before the goal instead of simulating the delay. A guest is admitted
    // because an empty street gets no goal, and the waves were cleared above.
    sim->tick = sim->footballNextTick - 1;
    sim->AdmitCustomer(FirstKind(endless));
    RunIdleTicks(*sim, 1);
    // The cooldown counts from the end of the celebration, not from its start.
    check(Celebrating(*sim) && sim->footballNextTick >= sim->goalWindowEnd + Ticks(endless.football.cooldown),
          "endless schedules the next opportunity only after the long cooldown");
    sim.reset();
}

}  // namespace

// Clearing waves and events leaves AdmitCustomer as the suite's source of guests and keeps timed
// power cuts out. A chance of 1 makes the goal roll certain, so a missing goal points to the rule
// under test. The groups share this one DataSet, and Scheduling relies on NoGoal having restored
// chance.
void GoalEvent(const Vorn::Games::GameSpec& spec, Check check) {
    DataSet data;
    DataSet::Load(data, spec, "shifts/b04.lua");
    data.shift.waves.clear();
    data.shift.events.clear();
    data.football.chance = 1.0f;
    GoalPerCrew(data, check);
    DuringCelebration(data, check);
    NoGoal(data, check);
    Scheduling(spec, data, check);
}

}  // namespace Tamsek::Tests
