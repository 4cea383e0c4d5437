// The scripted tours' input: the shift is started from the title, every chef's driver works
// through its route and writes that chef's input frame as a player's device would.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>

#include "Games/Tamsek/Data/KitchenGeometry.h"
#include "Games/Tamsek/Session/Session.h"

namespace Tamsek {

namespace {

// The environment is read once, on the first call; setting the variable later in the run changes
// nothing.
bool Tracing() {
    static const bool on = std::getenv("TAMSEK_TOUR_DEBUG") != nullptr;
    return on;
}

float Distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// No dish gives -1 and an empty dish gives 0, so a Press step can tell picking up an empty
// container from still having nothing in hand.
int32_t ContentsCount(const Dish* dish) {
    if (!dish) return -1;
    int32_t n = 0;
    for (const Dish::Piece& p : dish->contents) n += p.count;
    return n;
}

bool Waiting(const Customer& c) { return c.state == 1 || c.state == 2; }

// The serving point in front of patio table t.
Point TableServePoint(const Sim& sim, int32_t t) {
    const Point p = sim.TablePointOf(t);
    return {p.x - 0.99f, p.y};
}

}  // namespace

// Runs once per tour frame: it starts and plans the shift if needed, steps every local driver,
// then returns seat 0's frame in the engine's form. The other seats are driven only through
// seats.frames.
Vorn::Input::PlayerInput Session::ScriptedInput(int kind, int frame) {
    tours.kind = kind;
    tours.frame = frame;
    seatKeys.autoStart = false;
    if (screen == Screen::Title) {
        const int forced = ForcedCrew();
        // A forced crew wins over everything, then the tutorial's single chef. Otherwise kind 2
        // gets two chefs and any other kind one.
        localCrew = forced > 0 ? forced : (data.shift.tutorial ? 1 : (kind == 2 ? 2 : 1));
        StartShift();
        PlanTour();
    } else if (tours.drivers[0].route.empty()) {
        // Covers a shift that is already past the title when the tour begins. PlanTour also resets
        // the tour's stats, so it must not run again once driver 0 has a route.
        PlanTour();
    }
    for (int32_t n = 0; n < std::min(localCrew, kSeats); ++n) tours.drivers[size_t(n)].Step(*this, n);
    // A level tour whose shift has finished with a passing verdict is settled: nothing the later
    // frames do can change it, so the run ends there, unless it records its sound or was asked
    // for its last frame or a profile.
    if (kind == 2 && sim && sim->finished && recorder.path.empty() && !spec.wholeRun) {
        // TourVerdict reports a failure by throwing, so here an exception only means that the run
        // goes on.
        bool passes = true;
        try {
            TourVerdict(kind, frame, 0, 0);
        } catch (const std::exception&) {
            passes = false;
        }
        if (passes)
            if (GLFWwindow* window = glfwGetCurrentContext()) glfwSetWindowShouldClose(window, GLFW_TRUE);
    }

    const InputFrame& f = seats.frames[0];
    Vorn::Input::PlayerInput input;
    // The engine's first move axis is the negated z and its second is x: moveX 0 with moveZ -1
    // becomes move {1, 0}.
    input.move[0] = -f.moveZ;
    input.move[1] = f.moveX;
    std::fill(std::begin(input.flags), std::end(input.flags), uint8_t(0));
    input.flags[0] = 1;
    input.choice = -1;
    return input;
}

// Moves to the next step with both clocks at zero. The press counter is not touched, so the
// pressing steps clear it themselves, or the next one would skip its first press.
void TourDriver::Complete(bool countAction) {
    stepIndex += 1;
    timer = timeout = 0;
    if (countAction) actions += 1;
}

// Advances one chef by one frame. Steps that need no walk return early; the rest clear the seat's
// movement and work, walk to the station and only then act. Most acts span many frames, with their
// progress kept in the driver's fields.
void TourDriver::Step(Session& session, int32_t n) {
    if (n >= std::min(session.localCrew, kSeats) || Finished() || !session.sim) return;
    Sim& sim = *session.sim;
    // A copy, because the "@plan" branch below edits the route that holds the step.
    const TourStep s = route[size_t(stepIndex)];
    if (s.station == "@respond") {
        RespondStep(session, n);
        return;
    }
    if (s.station == "@plan") {
        // The old claim is dropped first, so a plan that picks no dish leaves none behind for the
        // other chefs' planning to count.
        recipe.clear();
        TourRoute next = session.ReplanRoute(n, recipe);
        // The plan step is replaced in place and stepIndex stays put, so the next frame runs the
        // first new step. The inserted route ends in another "@plan", which keeps the chef
        // cooking.
        route.erase(route.begin() + stepIndex);
        route.insert(route.begin() + stepIndex, next.begin(), next.end());
        return;
    }
    int32_t station = session.StationByName(s.station);
    const TourAct act = TourAct(s.act);
    if (act == TourAct::SkipIfBusy) {
        // Jumps over the next s.value steps as well as this one: with value 3 at index 0, a busy
        // station leads to index 4 and an idle one (state 0) to index 1.
        if (station >= 0 && sim.stations[size_t(station)].state != 0) stepIndex += int32_t(s.value);
        timer = timeout = 0;
        stepIndex += 1;
        return;
    }
    if (act == TourAct::TakeBowl) {
        // The bowl size follows the open orders: each unserved line whose recipe has a large
        // container sets it anew, so the last one found decides. Without a large rack the small
        // one is used.
        bool large = false;
        for (const Customer& c : sim.customers) {
            if (!Waiting(c)) continue;
            for (const OrderLine& l : c.lines) {
                if (l.served || l.recipe < 0 || l.recipe >= int32_t(session.data.recipes.size())) continue;
                if (session.data.recipes[size_t(l.recipe)].containerLarge >= 0) large = l.size == 1;
            }
        }
        station = session.StationByName(large ? "rack_bowls_l" : "rack_bowls_s");
        if (station < 0) station = session.StationByName("rack_bowls_s");
    }

    InputFrame& frame = session.seats.frames[size_t(n)];
    Chef& chef = sim.chefs[size_t(n)];
    frame.moveX = frame.moveZ = 0;
    frame.work = frame.workHeld = 0;

    // This is the value chef.target must show on arrival. Stations use their own id; other things
    // use codes from 2000 up, such as 2004 for the spill. With -1 there is no walk and the act
    // runs where the chef stands.
    int32_t wanted = station;
    Point point;
    if (s.station == "@spill") {
        // Before the spill appears the chef waits with both clocks stopped, so the wait cannot
        // time out. Once the incident is done the step completes.
        if (sim.incident != 4) {
            if (sim.incidentDone) Complete(true);
            return;
        }
        wanted = 2004;
        point = sim.incidentPoint;
    } else if (station >= 0) {
        point = Sim::StationFrontPoint(sim.stations[size_t(station)]);
    }

    timer += kTourFrame;
    timeout += kTourFrame;
    if (Tracing() && session.tours.frame % 60 == 0) {
        const Point front = station >= 0 ? Sim::StationFrontPoint(sim.stations[size_t(station)]) : Point{};
        std::cout << "tour p" << n << " step" << stepIndex << " '" << s.station << "' act" << s.act << " pos("
                  << chef.position.x << "," << chef.position.y << ") target=" << chef.target << " want=" << station
                  << " dist=" << Distance(chef.position, front) << " timer=" << timer << " timeout=" << timeout
                  << "\n";
    }
    // A step that has gone over 40 of tour time without progress is given up and not counted as an
    // action, so one blocked step cannot hold up the whole route. Acts that see progress set
    // timeout back to zero.
    if (timeout > 40.0f) {
        timeout = 0;
        presses = 0;
        stepIndex += 1;
        return;
    }
    // ServeStep picks its own destination from the waiting customers, so it has to come before the
    // common walk.
    if (s.station == "@serve") {
        ServeStep(session, n);
        return;
    }
    if (wanted >= 0 && !WalkTo(session, n, wanted, point, stepIndex)) return;
    // A stopped station is waited out at the spot, however long it takes, instead of using up the
    // step's time-out.
    if (station >= 0 && sim.IsStationStopped(sim.stations[size_t(station)])) {
        timeout = 0;
        return;
    }

    const Dish* held = chef.hands[0] >= 0 ? sim.Item(chef.hands[0]) : nullptr;
    const Station* st = station >= 0 ? &sim.stations[size_t(station)] : nullptr;
    switch (act) {
        case TourAct::Press:
        case TourAct::TakeBowl: {
            // A press has worked when any of these five values changes: the item held, its piece
            // count, its finished flag, the station's state or its portions. Missing things read
            // as -1 or 0.
            const int32_t seen[5] = {chef.hands[0], ContentsCount(held), held ? int32_t(held->finished) : 0,
                                     st ? int32_t(st->state) : -1, st ? st->portions : -1};
            // The first frame at the station stores the values and presses once; later frames
            // compare against them.
            if (presses == 0) {
                heldSnapshot = seen[0];
                contentsSnapshot = seen[1];
                finishedSnapshot = seen[2];
                stateSnapshot = seen[3];
                portionsSnapshot = seen[4];
                frame.interact = 1;
                presses = 1;
                pressTimer = 0;
                break;
            }
            const bool same = seen[0] == heldSnapshot && seen[1] == contentsSnapshot && seen[2] == finishedSnapshot &&
                              seen[3] == stateSnapshot && seen[4] == portionsSnapshot;
            // With no change the press is repeated after more than 0.6, up to ten presses in all.
            // The frame after the tenth completes the step even if nothing has changed, so the
            // route goes on.
            if (same && presses < 10) {
                pressTimer += kTourFrame;
                if (pressTimer > 0.6f) {
                    frame.interact = 1;
                    presses += 1;
                    pressTimer = 0;
                }
                break;
            }
            Complete(true);
            presses = 0;
            break;
        }
        case TourAct::Hold:
            frame.work = 1;
            // WalkTo zeroes timer on every frame of walking, so the hold is measured at the
            // station and not from the start of the walk.
            if (timer >= s.value) Complete(true);
            break;
        case TourAct::AwaitCooked:
            if (!st) {
                // A station the kitchen does not have can never become ready, so the step is
                // passed over without counting as an action.
                stepIndex += 1;
            } else if (st->state == 3 || st->state == 4) {
                stepIndex += 1;
                timeout = 0;
                actions += 1;
            }
            break;
        case TourAct::Wait:
            if (timer >= s.value) Complete(false);
            break;
        case TourAct::Serve: {
            // Empty hands are the sign that the dish was handed over.
            if (!held) {
                stepIndex += 1;
                timeout = 0;
                actions += 1;
                break;
            }
            // The dish must be finished and agree with an unserved line in recipe, size, modifiers
            // and packaging. Without such a line no press is made.
            bool fits = false;
            for (const Customer& c : sim.customers) {
                if (!Waiting(c)) continue;
                for (const OrderLine& l : c.lines)
                    fits = fits || (held->finished && !l.served && l.recipe == held->recipe && l.size == held->size &&
                                     uint32_t(l.mods) == held->mods && l.packaged == held->boxed);
            }
            if (fits) {
                frame.interact = 1;
                timeout = 0;
            } else if (sim.admitted != lastAdmitted) {
                lastAdmitted = sim.admitted;
                timeout = 0;
            }
            break;
        }
        case TourAct::WorkUntilDone: {
            // What counts as done depends on the station: at an assembly the held dish must be
            // finished, at a trash the hand must be empty, and elsewhere the station must have
            // left states 1 and 5. A missing station completes at once.
            bool unfinished = false;
            if (st && st->kind == uint8_t(StationKind::Assembly)) unfinished = !held || !held->finished;
            else if (st && st->kind == uint8_t(StationKind::Trash)) unfinished = held != nullptr;
            else if (st) unfinished = st->state == 1 || st->state == 5;
            // The work is capped at 10 of time at the station. The input is released on frames
            // where the chef's work latch is set, so it pulses instead of staying down.
            if (unfinished && timer <= 10.0f) {
                frame.work = chef.workLatch ? 0 : 1;
            } else {
                Complete(true);
            }
            break;
        }
        case TourAct::ScoopCheck: {
            // One extra press is made to see whether the station refuses it. It counts as refused
            // only if neither the pieces nor the portions changed and the chef's status begins
            // with "Enough "; anything else counts as overfilled.
            const int32_t sum = std::max(0, ContentsCount(held));
            const int32_t portions = st ? st->portions : 0;
            if (presses == 0) {
                contentsSnapshot = sum;
                portionsSnapshot = portions;
                frame.interact = 1;
                presses = 1;
                pressTimer = 0;
                break;
            }
            pressTimer += kTourFrame;
            // The small tolerance keeps rounding in the summed frame times from costing an extra
            // frame at exactly 0.3.
            if (pressTimer + 1e-6f < 0.3f) break;
            if (sum == contentsSnapshot && portions == portionsSnapshot && chef.status.rfind("Enough ", 0) == 0)
                session.tours.stats.refused += 1;
            else
                session.tours.stats.overfilled += 1;
            Complete(true);
            presses = 0;
            break;
        }
        default:  // Visit, and anything newer than this driver
            stepIndex += 1;
            break;
    }
}

// Returns true once the chef is close enough and targets the wanted thing; until then it writes
// this frame's movement and returns false. The key names the walk, so calls with the same key and
// nearly the same goal share one path.
bool TourDriver::WalkTo(Session& session, int32_t n, int32_t wanted, Point point, int32_t key) {
    Sim& sim = *session.sim;
    Chef& chef = sim.chefs[size_t(n)];
    InputFrame& frame = session.seats.frames[size_t(n)];
    const float reach = session.data.reach;
    // Being near is not enough, since the chef may be targeting a neighbour. The radius is never
    // below 0.5: a reach of 1 gives 0.9 and a reach of 0.5 gives 0.5.
    if (Distance(chef.position, point) <= std::max(0.5f, 0.9f * reach) && chef.target == wanted) return true;
    // The path is searched again only for a new key or when the goal has moved more than 0.4, so a
    // slightly drifting target does not restart it every frame.
    if (!(pathKey == key && Distance(point, pathGoal) <= 0.4f)) {
        path = NavGrid::TourPath(session, chef.position, point);
        pathIndex = 0;
        pathKey = key;
        pathGoal = point;
    }
    while (pathIndex < path.size() && Distance(path[pathIndex], chef.position) < 0.17f) ++pathIndex;
    // With the path used up, or none found, the chef heads straight for the goal.
    const Point waypoint = pathIndex < path.size() ? path[pathIndex] : point;

    // Moving less than 0.004 in a frame counts as stuck. After more than 0.75 of that the chef
    // sidesteps for 0.5, and each new sidestep takes the opposite side, so a blocked side is not
    // tried twice in a row.
    if (Distance(chef.position, lastPos) < 0.004f) stuckTime += kTourFrame;
    else stuckTime = 0;
    lastPos = chef.position;
    if (stuckTime > 0.75f && sidestepTime <= 0) {
        sidestepSign = -sidestepSign;
        sidestepTime = 0.5f;
        stuckTime = 0;
    }
    Point v{waypoint.x - chef.position.x, waypoint.y - chef.position.y};
    if (sidestepTime > 0) {
        sidestepTime -= kTourFrame;
        // Turns the direction by a quarter: (1, 0) becomes (0, 1) with sign 1 and (0, -1) with
        // sign -1.
        v = {-v.y * sidestepSign, v.x * sidestepSign};
        // No caller passes a negative key, so -1 forces a fresh path from where the sidestep
        // ended.
        if (sidestepTime <= 0) pathKey = -1;
    }
    if (Distance(chef.position, point) > 0.1f) {
        // The lower bound avoids dividing by almost zero when the chef stands on the waypoint.
        const float len = std::max(0.01f, Distance(waypoint, chef.position));
        frame.moveX = v.x / len;
        frame.moveZ = v.y / len;
    } else if (wanted >= 0 && wanted < int32_t(sim.stations.size())) {
        // On the spot but facing a neighbour (a corner's other station): a light push toward the
        // wanted station turns the chef to it; standing still would face the neighbour forever.
        const Point c = sim.stations[size_t(wanted)].position;
        const float len = std::max(0.0001f, Distance(c, chef.position));
        frame.moveX = 0.05f * (c.x - chef.position.x) / len;
        frame.moveZ = 0.05f * (c.y - chef.position.y) / len;
    }
    // Holding the timer at zero while walking makes the callers' hold and press delays start on
    // arrival.
    timer = 0;
    return false;
}

// Brings the held dish to a waiting customer. The choice is made afresh every frame, so a customer
// who leaves or is served by another chef is simply replaced by the next best one.
void TourDriver::ServeStep(Session& session, int32_t n) {
    Sim& sim = *session.sim;
    Chef& chef = sim.chefs[size_t(n)];
    InputFrame& frame = session.seats.frames[size_t(n)];
    const Dish* dish = chef.hands[0] >= 0 ? sim.Item(chef.hands[0]) : nullptr;
    if (!dish) {
        // The serve is credited only if a press was made for it, because servedRecipe stays -1
        // until then. A table of -1 means the window, which does not count as a table serve.
        if (servedRecipe >= 0 && servedRecipe < int32_t(session.data.recipes.size())) {
            session.tours.stats.servedByRecipe[session.data.recipes[size_t(servedRecipe)].id] += 1;
            if (servedTable >= 0) session.tours.stats.tableServes += 1;
        }
        stepIndex += 1;
        actions += 1;
        servedTable = servedRecipe = -1;
        timer = timeout = 0;
        presses = 0;
        return;
    }
    const Customer* best = nullptr;
    bool bestMismatch = false;
    if (dish->finished) {
        for (const Customer& c : sim.customers) {
            // A customer whose patience has already run out is not worth walking to.
            if (!Waiting(c) || c.patienceDeadline <= sim.tick) continue;
            for (const OrderLine& l : c.lines) {
                if (l.served || l.recipe != dish->recipe || l.size != dish->size || uint32_t(l.mods) != dish->mods)
                    continue;
                const bool mismatch = l.packaged != dish->boxed;
                // Matching packaging beats an earlier deadline; deadlines decide only between
                // equals. A matching order due at tick 900 is taken before a mismatched one due at
                // 500.
                const bool better = !best || (bestMismatch && !mismatch) ||
                                    (bestMismatch == mismatch && c.patienceDeadline < best->patienceDeadline);
                if (better) {
                    best = &c;
                    bestMismatch = mismatch;
                }
            }
        }
    }
    // Without the station a delivery needs the dish matches nobody: the chef waits and the
    // step's time-out moves on.
    const int32_t assembly = session.StationByName("assembly");
    const int32_t window = session.StationByName("window");
    if (best && bestMismatch && assembly < 0) best = nullptr;
    if (best && !bestMismatch && best->table < 0 && window < 0) best = nullptr;
    if (!best) {
        // As in the Serve act, a new admission restarts the waiting time.
        if (sim.admitted != lastAdmitted) {
            lastAdmitted = sim.admitted;
            timeout = 0;
        }
        return;
    }
    timeout = 0;
    if (bestMismatch) {
        // The two walks of this step need different keys: step 3 uses 25 for the assembly and 26
        // for the delivery, so switching between them drops the old path.
        if (!WalkTo(session, n, assembly, Sim::StationFrontPoint(sim.stations[size_t(assembly)]), 8 * stepIndex + 1))
            return;
        // Work goes on until the dish's packaging agrees with the order; a later frame then takes
        // the delivery branch.
        frame.work = chef.workLatch ? 0 : 1;
        return;
    }
    // Window customers have a negative table. Others are served at their table, whose target code
    // is 2100 plus its index, so table 3 is 2103.
    const int32_t table = best->table;
    const bool arrived =
        table < 0 ? WalkTo(session, n, window, Sim::StationFrontPoint(sim.stations[size_t(window)]), 8 * stepIndex + 2)
                  : WalkTo(session, n, 2100 + table, TableServePoint(sim, table), 8 * stepIndex + 2);
    if (!arrived) return;
    pressTimer += kTourFrame;
    // The first press comes at once on arrival, as servedRecipe is still -1; repeats wait for more
    // than 0.5. Recipe and table are noted now, since the dish is gone when the serve is credited.
    if (servedRecipe < 0 || pressTimer > 0.5f) {
        frame.interact = 1;
        pressTimer = 0;
        servedRecipe = dish->recipe;
        servedTable = table;
    }
}

// Handles whatever goes wrong in the shift. The step never advances, so the chef stays on duty to
// the end. The order sets the priority: put away the tool, carry the machine, treat the incident,
// clear tables, return to the spawn point.
void TourDriver::RespondStep(Session& session, int32_t n) {
    Sim& sim = *session.sim;
    Chef& chef = sim.chefs[size_t(n)];
    InputFrame& frame = session.seats.frames[size_t(n)];
    frame.moveX = frame.moveZ = 0;
    frame.work = frame.workHeld = 0;
    const bool tool = sim.toolHolder == n;
    if (tool) session.tours.stats.toolUsed = true;
    if (Tracing() && sim.incident != 0 && session.tours.frame % 30 == 0) {
        std::cout << "resp kind=" << int(sim.incident) << " stage=" << sim.incidentStage << " pos(" << chef.position.x
                  << "," << chef.position.y << ") target=" << chef.target << " tool(" << sim.toolSpot.x << ","
                  << sim.toolSpot.y << ") owner=" << sim.toolHolder << " fireAt=" << sim.incidentStation
                  << " path=" << pathIndex << "/" << path.size() << " prog=" << sim.incidentProgress << "\n";
    }
    // lastIncident holds the incident this chef worked on. It counts as fixed once the current
    // incident differs and no machine is still out of place, and clearing it keeps it from
    // counting twice.
    if (lastIncident != 0 && lastIncident != sim.incident && sim.machineStation < 0) {
        session.tours.stats.fixed[lastIncident < 5 ? lastIncident : 0] += 1;
        lastIncident = 0;
    }
    // The tool serves only incident 3, so in any other situation it is dropped before the chef
    // does anything else.
    if (tool && sim.incident != 3) {
        frame.drop = 1;
        return;
    }
    timer += kTourFrame;
    auto pressEvery = [&] {
        // WalkTo zeroes this timer on the way, so the first press comes just over 0.5 after
        // arrival and the next ones at the same spacing.
        if (timer > 0.5f) {
            frame.interact = 1;
            timer = 0;
        }
    };
    const Kitchen& k = sim.Layout();
    // A displaced machine is dealt with before the incident itself. The chef brings it to its
    // station if carrying it, or picks it up if nobody has it, it is not locked and its settle
    // tick has passed. While another chef carries it, this one waits.
    if (sim.machineStation >= 0) {
        const Station& m = sim.stations[size_t(sim.machineStation)];
        if (sim.machineCarrier == n) {
            if (WalkTo(session, n, m.id, Sim::StationFrontPoint(m), 10)) {
                pressEvery();
                lastIncident = 2;
            }
        } else if (sim.machineCarrier < 0 && sim.machineLock == 0) {
            if (WalkTo(session, n, 2003, sim.machinePoint, 11) && sim.tick >= sim.machineSettle) pressEvery();
        }
        return;
    }
    switch (sim.incident) {
        case 1:
            // The breaker's place is relative to the kitchen's x1, y1 corner; the chef stands 0.45
            // short of it in y.
            if (WalkTo(session, n, 2000, {k.x1 + k.breaker.x, k.y1 + k.breaker.y - 0.45f}, 12)) {
                frame.work = 1;
                lastIncident = 1;
            }
            return;
        case 2:
            if (sim.kidScolded) {
                lastIncident = 2;
                return;
            }
            if (WalkTo(session, n, 2002, sim.incidentPoint, 14)) pressEvery();
            return;
        case 3:
            if (tool) {
                if (sim.incidentStation < 0) return;
                const Station& s = sim.stations[size_t(sim.incidentStation)];
                if (WalkTo(session, n, s.id, Sim::StationFrontPoint(s), 16)) {
                    // A slight push toward the station turns the chef to face it while working,
                    // without really walking off the spot.
                    const Point d{s.position.x - chef.position.x, s.position.y - chef.position.y};
                    const float len = std::max(0.0001f, std::hypot(d.x, d.y));
                    frame.moveX = 0.05f * d.x / len;
                    frame.moveZ = 0.05f * d.y / len;
                    frame.work = 1;
                    lastIncident = 3;
                }
            } else if (sim.toolHolder < 0) {
                // The tool is fetched only while nobody holds it; if another chef has it, this one
                // stands still.
                if (WalkTo(session, n, 2001, sim.toolSpot, 15)) pressEvery();
            }
            return;
        case 4:
            if (WalkTo(session, n, 2004, sim.incidentPoint, 13)) {
                frame.work = 1;
                lastIncident = 4;
            }
            return;
        default:
            break;
    }
    // In this step servedTable is the table being cleared. It counts as cleared when its state is
    // no longer 5, checked on a later frame than the work.
    if (servedTable >= 0 && servedTable < int32_t(sim.tables.size()) && sim.tables[size_t(servedTable)].state != 5) {
        session.tours.stats.tablesCleared += 1;
        servedTable = -1;
    }
    for (size_t i = 0; i < sim.tables.size(); ++i) {
        if (sim.tables[i].state != 5) continue;
        if (WalkTo(session, n, 2100 + int32_t(i), TableServePoint(sim, int32_t(i)), 20 + int32_t(i))) {
            frame.work = 1;
            servedTable = int32_t(i);
        }
        // Only the first table in state 5 is handled, so the chef finishes one before turning to
        // the next.
        return;
    }
    // With nothing to do the chef goes back to a spawn point, shared out by seat number. A wanted
    // value of -1 means that no target is expected there.
    if (!k.spawns.empty()) WalkTo(session, n, -1, k.spawns[size_t(n) % k.spawns.size()], 30);
}

}  // namespace Tamsek
