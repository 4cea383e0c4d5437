// The fixed step: clock hold, world events, cooking, chefs, lessons, patience, phases with
// arrivals, guest figures; and the end of a shift with its score.
#include <algorithm>
#include <cmath>

#include "Games/Tamsek/Simulation/Sim.h"

namespace Tamsek {

namespace {
constexpr uint8_t K(StationKind k) { return static_cast<uint8_t>(k); }
}  // namespace

// One call is one tick, 120 to the second. The order matters: stations cook before chefs act, so a
// chef meets food that became ready on this tick, and guests admitted in TickPhases come after the
// patience test, so they are first tested on the next tick.
void Sim::Tick(const std::array<InputFrame, kSeats>& frames) {
    if (finished || !data) return;  // a Sim is set up by StartShift before it runs
    ++tick;
    const Shift& shift = data->shift;

    // Deadlines are absolute ticks, so a timer that pauses with the clock must move along with
    // tick to keep its remaining time: 500 at tick 400 becomes 501 at tick 401. A new timer that
    // should pause has to be added here. Where zero means unset, it must stay zero.
    if (clockHeld) {
        ++phaseDeadline;
        ++serviceStartTick;
        for (WaveRunner& w : waveRunners) ++w.nextTick;
        for (EventRunner& e : eventRunners) {
            ++e.warnTick;
            ++e.startTick;
            if (e.nextStepTick != 0) ++e.nextStepTick;
        }
        if (!shift.goalLesson) {
            for (Customer& c : customers) ++c.patienceDeadline;
            // A running goal holds with the clock, so it still freezes its full length afterwards.
            if (goalStart > 0 && tick <= goalWindowEnd) {
                ++goalStart;
                ++goalWindowEnd;
            }
        }
        if (nextIncidentTick != 0) ++nextIncidentTick;
        if (footballNextTick != 0) ++footballNextTick;
        if (footballWindowTick != 0 && !shift.sandbox) {
            ++footballWindowTick;
            ++footballWindowCount;
        }
        // A held clock stops food from burning but lets it go on cooking, since only state 4 is
        // moved here. The exception is the unfinished hands-on station, whose cooking is held just
        // below.
        for (Station& s : stations)
            if (s.state == 4) ++s.deadline;
        if (handsOnStation >= 0 && !handsOnDone && static_cast<size_t>(handsOnStation) < stations.size() &&
            stations[handsOnStation].state == 2)
            ++stations[handsOnStation].deadline;
    }

    TickEventGraphs();
    if (!(clockHeld && handsOnStation >= 0 && !handsOnDone)) {
        TickIncidents();
        TickFootball();
    }

    if (powerCut && powerCutEnd > 0 && tick >= powerCutEnd) {
        powerCut = 0;
        for (Station& s : stations) s.powered = 1;
        Emit(EvPowerBack, 0, 0, 0);
    }

    TickStations();

    // Stale claims are cleared first, so TickHandsOn does not meet a chef who has left. It runs on
    // both sides of the chef loop, before this tick's input and again after it.
    ReleaseStaleWork();
    TickHandsOn();
    for (int32_t i = 0; i < chefCount && i < kSeats; ++i) {
        Chef& c = chefs[i];
        if (c.active && c.present) TickChef(c, frames[i]);
    }
    TickHandsOn();
    SeparateChefs();

    TickLessons();
    if (finished) return;

    if (shift.goalServes > 0 && served >= shift.goalServes && hearts > 0) CheckEnd();
    if (finished) return;

    // Walkout runs inside a loop over customers, so it must not add or remove entries there.
    for (Customer& c : customers)
        if ((c.state == 1 || c.state == 2) && tick >= c.patienceDeadline) Walkout(c);

    TickPhases();

    if (hearts < 1 && !finished) CheckEnd();

    for (WalkState& w : walkers) {
        if (w.state == 0) {
            // One 480th per tick, so walking in takes 4 seconds; walking out below loses one 360th
            // per tick and takes 3.
            w.progress += 0.0020833334f;
            if (w.progress >= 1) {
                w.progress = 1;
                w.state = 1;
            }
        } else if (w.state == 2 && tick >= w.leaveTick) {
            w.progress = std::max(0.0f, w.progress - 0.0027777778f);
        }
    }
}

// Moves food from cooking, state 2, to ready and, if left too long, to burnt, state 5. Ready is
// state 4 where a burn countdown runs, as for an oven dish or an unguarded fryer, and state 3
// where food can stand without limit.
void Sim::TickStations() {
    const bool insulated = HasUpgrade("insulated_pots");
    const bool heatGuard = HasUpgrade("heat_guard");
    for (Station& s : stations) {
        if (IsStationStopped(s)) {
            // A stopped station keeps its remaining time by moving its deadline with tick. State 4
            // under a held clock is left out because Tick has already moved it, and a second step
            // would add time.
            if (s.deadline != 0 && !(s.state == 4 && clockHeld)) ++s.deadline;
            continue;
        }
        const StationDef& def = DefOf(s);
        // A burn time of zero or less means 12 seconds, which is 1440 ticks, or 2880 with
        // insulated pots.
        float burn = def.burn > 0 ? def.burn : 12.0f;
        if (insulated) burn *= 2;
        const int64_t burnTicks = static_cast<int64_t>(burn * 120.0f + 0.5f);
        const uint64_t at = PackPoint(s.position);
        // An oven holding a dish marks the dish itself instead of filling portions, and heat_guard
        // does not help it. The continue at the end keeps the portion code below from handling the
        // same deadline.
        if (s.kind == K(StationKind::Oven) && s.held >= 0) {
            Dish* item = Item(s.held);
            if (s.state == 2 && tick >= s.deadline) {
                if (item) item->cooked = 1;
                s.state = 4;
                s.deadline = tick + burnTicks;
                Emit(EvReady, at, s.id, 0);
            } else if (s.state == 4 && tick >= s.deadline) {
                if (item) item->burnt = 1;
                s.state = 5;
                ++waste;
                combo = 0;
                Emit(EvBurnt, at, s.id, 0);
            }
            continue;
        }
        const bool guarded = s.kind == K(StationKind::Fryer) && heatGuard;
        if (s.state == 2 && tick >= s.deadline) {
            if (s.kind == K(StationKind::Fryer) && !heatGuard) {
                s.state = 4;
                s.deadline = tick + burnTicks;
            } else {
                s.state = 3;
                s.deadline = 0;
            }
            s.portions = s.maxPortions;
            Emit(EvReady, at, s.id, 0);
        } else if (s.state == 4 && s.deadline != 0 && tick >= s.deadline && !guarded) {
            s.state = 5;
            s.portions = 0;
            s.progress = 0;
            ++waste;
            combo = 0;
            Emit(EvBurnt, at, s.id, 0);
        }
    }
}

void Sim::SeparateChefs() {
    const float r = data->chefRadius;
    const int32_t n = std::min(chefCount, kSeats);
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t j = i + 1; j < n; ++j) {
            Chef& a = chefs[i];
            Chef& b = chefs[j];
            if (!a.active || !b.active) continue;
            const float dx = b.position.x - a.position.x, dy = b.position.y - a.position.y;
            const float d = std::sqrt(dx * dx + dy * dy);
            // Chefs on the same spot have no direction to part in and are skipped. Otherwise each
            // takes half the overlap: with r 0.3 and d 0.5 the overlap is 0.1, f is 0.1 and each
            // moves 0.05, unless a wall is in the way.
            if (d >= 2 * r || d <= 0.0001f) continue;
            const float f = (2 * r - d) * 0.5f / d;
            const Point offset{dx * f, dy * f};
            a.position = MoveWithCollision({a.position.x - offset.x, a.position.y - offset.y}, r);
            b.position = MoveWithCollision({b.position.x + offset.x, b.position.y + offset.y}, r);
        }
    }
}

void Sim::TickPhases() {
    const Shift& shift = data->shift;
    if (phase == 0) {
        if (tick >= phaseDeadline) {
            phase = 1;
            serviceStartTick = tick;
            phaseDeadline = tick + SecondsToTicks(shift.serviceSeconds);
            // The first incident falls 8400 to 12599 ticks from now, from 70 to just under 105
            // seconds. incidentRng is separate from customerRng, so this draw does not disturb the
            // random sequence for guests.
            nextIncidentTick = tick + 8400 + static_cast<int64_t>(NextRandom(incidentRng) % 4200);
            ScheduleFootball(tick + SecondsToTicks(shift.endless ? data->football.endlessFirst : data->football.earliest));
            Emit(EvPhase, 0, 0, 0);
        }
        return;
    }
    if (phase == 1) {
        if (tick < phaseDeadline || shift.endless) {
            float rate = 1.0f;
            // Whole-number division raises the rate in steps of 0.2 every 90 seconds: 1.2 from 90
            // seconds, 1.6 from 270, and the cap of 1.8 from 360 on.
            if (shift.endless)
                rate = std::min(1.8f, 1.0f + 0.2f * static_cast<float>((tick - serviceStartTick) / 10800));
            const int64_t prep = SecondsToTicks(shift.preparationSeconds);
            for (WaveRunner& runner : waveRunners) {
                if (runner.wave < 0 || static_cast<size_t>(runner.wave) >= shift.waves.size()) continue;
                const ShiftWave& wave = shift.waves[runner.wave];
                // A wave interval of 2400 ticks with rate 1 and arrivalScale 1.5 becomes 1600. The
                // floor of 1 keeps the loop below moving, since with a zero interval nextTick
                // would not advance.
                const int64_t interval = std::max<int64_t>(
                    1, static_cast<int64_t>(static_cast<float>(SecondsToTicks(wave.intervalSeconds)) /
                                            (rate * profile.arrivalScale)));
                while (tick >= runner.nextTick) {
                    if (!shift.endless && static_cast<double>(runner.nextTick - prep) / 120.0 > wave.endSeconds) break;
                    int32_t kind = PickCustomer(wave);
                    if (kind < 0) {
                        // When PickCustomer gives no kind, one is drawn by weight. Weights 3 and 1
                        // sum to 4, so h of 0 to 2 takes the first kind and 3 the second. A sum of
                        // 1 or less skips the draw, which also avoids a remainder by zero.
                        int64_t sum = 0;
                        for (const auto& e : wave.customerWeights) sum += e.second;
                        const uint64_t h = sum > 1 ? NextRandom(customerRng) % static_cast<uint64_t>(sum) : 0;
                        kind = wave.customerWeights.empty() ? -1 : wave.customerWeights[0].first;
                        int64_t running = 0;
                        for (const auto& e : wave.customerWeights) {
                            running += e.second;
                            if (running > static_cast<int64_t>(h)) {
                                kind = e.first;
                                break;
                            }
                        }
                    }
                    AdmitCustomer(kind);
                    runner.nextTick += interval;
                }
            }
            for (EventRunner& runner : eventRunners) {
                if (incident != 0 || runner.done) continue;
                if (runner.event < 0 || static_cast<size_t>(runner.event) >= shift.events.size()) continue;
                const ShiftEvent& ev = shift.events[runner.event];
                if (ev.powerCut) {
                    if (tick >= runner.startTick) {
                        powerCut = 1;
                        powerCutEnd = tick + SecondsToTicks(ev.durationSeconds);
                        for (Station& s : stations)
                            if (DefOf(s).electric) s.powered = 0;
                        Emit(EvPowerCut, 0, 0, 0);
                        runner.done = 1;
                    }
                    continue;
                }
                if (runner.step == 0 && tick >= runner.warnTick) {
                    runner.step = 1;
                    Emit(EvRush, PackPoint(Layout().service), 0, 0);
                }
                // step - 1 is the next guest in the list, because the warning moved step from 0 to
                // 1. With 4 guests, done is set when step reaches 5. Guests beyond the end of the
                // gaps list are followed by 3 seconds.
                if (runner.step >= 1 && tick >= runner.startTick) {
                    const int64_t i = runner.step - 1;
                    if (i < static_cast<int64_t>(ev.customers.size())) {
                        if (tick >= runner.nextStepTick) {
                            AdmitCustomer(ev.customers[i]);
                            ++runner.step;
                            const float gap = i < static_cast<int64_t>(ev.gaps.size()) ? ev.gaps[i] : 3.0f;
                            runner.nextStepTick = tick + SecondsToTicks(gap);
                        }
                    }
                    if (runner.step - 1 >= static_cast<int64_t>(ev.customers.size())) runner.done = 1;
                }
            }
        }
        if (!shift.endless && tick >= phaseDeadline) {
            phase = 2;
            phaseDeadline = tick + SecondsToTicks(shift.closingSeconds);
            Emit(EvPhase, 0, 0, 0);
        }
        return;
    }
    if (phase == 2 && tick >= phaseDeadline) {
        // Those still waiting walk out before CheckEnd, because it copies the totals into the
        // result only once.
        for (Customer& c : customers)
            if (c.state == 1 || c.state == 2) Walkout(c);
        CheckEnd();
    }
}

void Sim::CheckEnd() {
    if (finished || !data) return;
    const Shift& shift = data->shift;
    // Saved before phase becomes 3, or the phase in which the shift ended would be lost. finished
    // makes later calls return at once, so the first result stands.
    endPhase = phase;
    result.revenue = revenue;
    result.tips = tips;
    result.served = served;
    result.admitted = admitted;
    result.walkouts = walkouts;
    result.waste = waste;
    result.bestCombo = bestCombo;
    finished = 1;
    phase = 3;
    result.runId = runId;
    if (shift.endless) {
        result.endless = 1;
        result.survivedSeconds = static_cast<int32_t>(static_cast<float>(tick - serviceStartTick) / 120.0f);
        result.crewSize = crewSize;
        result.earned = revenue;
        result.passed = served > 0;
        result.reason = served > 0 ? "kitchen closed" : "three customers walked out";
        result.stars = 0;
        Emit(EvShiftEnd, 0, 0, 0);
        return;
    }
    const bool goal = shift.goalServes > 0;
    const bool passed = hearts > 0 && (goal ? served >= shift.goalServes : served > 0 && revenue >= profile.revenue1);
    if (passed) {
        result.passed = 1;
        result.earned = revenue;
        if (!goal) {
            result.stars = 1;
            // Two stars need 80 percent of admitted guests served, tested in whole numbers: 8 of
            // 10 gives 800 against 800 and passes. The third star's test sits inside, so high
            // revenue alone cannot skip these terms.
            if (revenue >= profile.revenue2 && walkouts <= 1 && admitted > 0 &&
                static_cast<int64_t>(served) * 100 >= static_cast<int64_t>(admitted) * 80) {
                result.stars = 2;
                if (revenue >= profile.revenue3 && walkouts == 0 && waste <= 1) result.stars = 3;
            }
        } else {
            result.stars = walkouts == 0 && waste <= 1 ? 3 : walkouts <= 1 ? 2 : 1;
        }
    } else {
        result.passed = 0;
        result.earned = revenue / 4;
        result.stars = 0;
        if (hearts <= 0) result.reason = "three customers walked out";
        else if (served <= 0) result.reason = "no orders completed";
        else if (goal) result.reason = "welcome goal unfinished";
        else result.reason = "revenue target missed";
    }
    Emit(EvShiftEnd, 0, 0, 0);
}

void Sim::ReleaseStaleWork() {
    for (Chef& c : chefs) {
        if (!(c.active && c.present)) {
            c.cueHold = 0;
            c.cueHoldStation = -1;
        }
    }
    for (Station& s : stations) {
        if (s.cueChef < 0) continue;
        const bool chefOk = s.cueChef < kSeats && chefs[s.cueChef].active && chefs[s.cueChef].present;
        // A claim lasts through cueEnd + grace: with 1000 and 60 it holds at tick 1060 and is
        // dropped at 1061. It goes sooner if the chef leaves, the station stops or its state is no
        // longer 2, 3 or 4.
        const bool keep = handsOnEnabled && !finished && chefOk && !IsStationStopped(s) && tick <= s.cueEnd + s.grace &&
                          (s.state == 2 || s.state == 3 || s.state == 4);
        if (!keep) s.cueChef = -1;
    }
}

}  // namespace Tamsek
