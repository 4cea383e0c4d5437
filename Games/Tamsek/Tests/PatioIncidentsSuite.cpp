// The patio audit's incident scenarios on a crew pass's Sim: the football kid and its ball, the
// appliance the ball knocks down, and the kitchen fire with the extinguisher.
#include <cmath>
#include <memory>

#include "Games/Tamsek/Tests/PatioStaging.h"

namespace Tamsek::Tests {

namespace {

constexpr float kPi = 3.14159f;

// Counts height as well as floor distance, so a ball that jumps straight up is also seen to move.
float Distance3(Point a, float ha, Point b, float hb) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (ha - hb) * (ha - hb));
}

Point Offset(Point p, float dx) { return {p.x + dx, p.y}; }

// The kid's visit up to its ball in flight; the scolding in flight is tried on a copy.
void FootballVisit(PatioPass& p) {
    Sim& sim = *p.sim;
    p.check(sim.StartIncident(2, false), "football has a clear route through the real doorway");
    // The index is tested before use, so a missing target fails the check instead of reading
    // outside the stations.
    const bool target = sim.incidentStation >= 0 && static_cast<size_t>(sim.incidentStation) < sim.stations.size();
    p.check(target && sim.IsArcClear(sim.stations[static_cast<size_t>(sim.incidentStation)], sim.kickPoint),
            "football does not travel through walls or unrelated counters");
    bool clear = true;
    // Steps one tick at a time so that every position on the kid's way in is tested against the
    // walls. The 2400 ticks are a limit: a kid that gets stuck is still in stage 4 afterwards and
    // fails the check below.
    for (int i = 0; i < 2400 && sim.incident == 2 && sim.incidentStage == 4; ++i) {
        p.Empty(1);
        if (sim.IsBlocked(sim.incidentPoint, 0.2f)) clear = false;
    }
    p.check(clear && sim.incident == 2 && sim.incidentStage == 0,
            "kid enters through the street gate and follows a collision-free approach");
    p.Empty(510);
    p.check(sim.incident == 2 && sim.incidentStage == 1, "football exposes a replicated flight phase");
    p.SnapshotCheck("ball-flight snapshot preserves target and timing");

    // A copy of the Sim reads its own kitchen; what happens on it never feeds back.
    auto copy = std::make_unique<Sim>(sim);
    Frames frames{};
    const Point ball0 = copy->ballPoint;
    const float height0 = copy->ballHeight;
    Chef& chef = copy->chefs[0];
    // Stands 0.35 m east of the kid. Facing 0 looks east, so kPi turns the chef towards it.
    chef.position = chef.previousPosition = Offset(copy->incidentPoint, 0.35f);
    chef.facing = kPi;
    chef.target = -1;
    frames[0].interact = 1;
    // One tick of flight may move the ball a little, so the check allows under 0.3 m and not an
    // exact match.
    StepClearing(*copy, 1, frames);
    p.check(copy->kidScolded && Distance3(copy->ballPoint, copy->ballHeight, ball0, height0) < 0.3f,
            "scolding during flight cannot teleport the ball");
    const Point ball1 = copy->ballPoint;
    const float height1 = copy->ballHeight;
    RunIdleTicks(*copy, 12);
    p.check(Distance3(copy->ballPoint, copy->ballHeight, ball1, height1) > 0.02f,
            "ball flight continues independently while the kid reacts");
    // Long enough for the ball to land. A station index in machineStation is the sign that it hit.
    RunIdleTicks(*copy, 120);
    p.check(copy->machineStation >= 0, "scolding a launched ball does not cancel its eventual impact");
}

// Starts with the ball that FootballVisit left in the air and ends with the appliance back on its
// counter. The next scenario depends on that, because no incident can start while a machine is off
// its place.
void FallenAppliance(PatioPass& p) {
    Sim& sim = *p.sim;
    Chef& chef = sim.chefs[0];
    p.Empty(72);
    const int chosen = sim.incidentStation;
    p.check(chosen >= 0 && p.Stopped(chosen) && sim.machineStation == chosen,
            "ball impact knocks the chosen appliance onto the floor");
    // The pointer is kept for the whole scenario, so nothing run here may resize the station list.
    Station* station = chosen >= 0 && static_cast<size_t>(chosen) < sim.stations.size()
                           ? &sim.stations[static_cast<size_t>(chosen)]
                           : nullptr;
    int64_t left = 0;
    // Gives the fallen station a known timer of 1200 ticks and three portions, whatever it was
    // doing before, so later checks can tell whether both were preserved.
    if (station) {
        station->state = 2;
        station->deadline = sim.tick + 1200;
        station->portions = 3;
        left = station->deadline - sim.tick;
    }
    p.check(!sim.IsBlocked(sim.machinePoint, 0.42f) && p.Reached(sim.machinePoint),
            "fallen appliance has a reachable clear landing");
    p.SnapshotCheck("falling appliance pose and lock deadlines survive snapshot");

    // Tried straight after the impact: the chef must be able to target the machine but not yet
    // lift it.
    p.Place(0, sim.machinePoint, 0);
    p.Grab();
    p.check(!sim.CarriesMachine(chef) && chef.target == 2003,
            "floor pickup uses real targeting and respects the impact lock");
    // Long enough for the kid's visit to end. The incident is then over while the machine still
    // lies on the floor, so the two have to be tracked apart.
    p.Empty(2880);
    p.check(sim.incident == 0 && chosen >= 0 && sim.machineStation == chosen,
            "kid leaves but machine never automatically repairs");
    // 2880 ticks have passed on a timer of 1200, so without the freeze the deadline would be long
    // gone.
    p.check(station && station->deadline - sim.tick == left && station->portions == 3,
            "displaced appliance preserves stock and freezes cooking");
    p.check(!sim.StartIncident(3, false), "unfinished recovery prevents overlapping incidents");

    // Hands must be empty to lift it: neither food nor the extinguisher may share them.
    const int32_t cupId = p.cup >= 0 ? sim.CreateDish(p.cup, 0).id : -1;
    if (cupId >= 0) sim.MoveDish(cupId, ItemPlace{ItemPlace::Chef, 0, 0});
    p.Place(0, sim.machinePoint, 0);
    p.Grab();
    p.check(cupId >= 0 && !sim.CarriesMachine(chef) && chef.hands[0] == cupId,
            "food cannot share hands with an appliance");
    if (cupId >= 0) sim.DestroyDish(cupId);
    chef.hands[0] = -1;
    // Hands chef 0 the extinguisher directly, without a walk to the rack.
    sim.toolHolder = 0;
    p.Grab();
    p.check(!sim.CarriesMachine(chef) && sim.toolHolder == 0, "extinguisher cannot share hands with an appliance");
    sim.toolHolder = -1;
    // Back on the rack, where the fire scenario expects to pick it up.
    sim.toolSpot = p.Rack();
    p.Grab();
    p.check(sim.machineStation >= 0 && sim.CarriesMachine(chef) && sim.CheckItemLinks(),
            "unlocked appliance can be lifted with empty hands");
    p.SnapshotCheck("carried machine ownership survives a late-join snapshot");

    if (p.crew >= 2) {
        Chef& other = sim.chefs[1];
        const Point home = other.position;
        const float facing = other.facing;
        p.Place(1, sim.machinePoint, 0);
        p.Grab(1);
        // Chef 1 returns to where it stood and loses whatever the press put in its hand, so the
        // attempt leaves nothing behind.
        other.position = other.previousPosition = home;
        other.facing = facing;
        if (other.hands[0] >= 0) {
            sim.DestroyDish(other.hands[0]);
            other.hands[0] = -1;
        }
        p.check(sim.machineCarrier == 0, "second chef cannot duplicate the carried machine");
    }

    const int assembly = FindStation(sim, p.data, "assembly");
    if (assembly >= 0) {
        const Station& a = sim.stations[static_cast<size_t>(assembly)];
        // The front point looks away from the counter, so adding kPi turns the chef to face it.
        p.Place(0, Sim::StationFrontPoint(a), a.facing + kPi);
        p.Grab();
        p.Empty(1);
    }
    p.check(assembly >= 0 && sim.machineStation >= 0 && sim.CarriesMachine(chef),
            "only the original counter accepts this appliance");

    // One tick with the carrier absent is enough to make it let go. The chef is then marked
    // present again, because the rest of the scenario needs it.
    chef.present = 0;
    p.Empty(1);
    chef.present = 1;
    p.check(sim.machineCarrier < 0 && chosen >= 0 && sim.machineStation == chosen &&
                !sim.IsBlocked(sim.machinePoint, 0.12f),
            "disconnect drops the machine at a reachable location");
    p.Empty(48);
    p.Place(0, sim.machinePoint, 0);
    p.Grab();
    p.check(sim.machineStation >= 0 && sim.CarriesMachine(chef), "another pickup works after disconnect");
    p.Press(0, &InputFrame::drop);
    p.check(!sim.CarriesMachine(chef), "place drops a carried machine without destroying it");

    // The machine gets time to settle before it is lifted again, as after the other drops here.
    p.Empty(48);
    p.Place(0, sim.machinePoint, 0);
    p.Grab();
    if (station) p.Place(0, Sim::StationFrontPoint(*station), station->facing + kPi);
    // This second press is made at the machine's own counter and begins the return. The station
    // stays stopped until the tick in machineLock.
    p.Grab();
    p.check(station && sim.tick < sim.machineLock && p.Stopped(chosen),
            "returning starts an animation before cooking resumes");
    p.SnapshotCheck("return animation survives a multiplayer snapshot");
    p.Empty(48);
    p.check(sim.machineStation < 0 && station && !p.Stopped(chosen) && sim.CheckItemLinks(),
            "placing back restores the original appliance exactly once");
    // Now the timer has to run again: if 1190 ticks were left, five ticks later 1185 are, and
    // adding 5 gives 1190 back.
    const int64_t before = station ? station->deadline - sim.tick : 0;
    p.Empty(5);
    p.check(station && before == station->deadline - sim.tick + 5, "restored machine resumes its preserved cook timer");
}

void SecondVisitAndFire(PatioPass& p) {
    Sim& sim = *p.sim;
    Chef& chef = sim.chefs[0];
    p.check(sim.StartIncident(2, false), "a fresh test incident can be intercepted");
    // Catches the kid at the start of its visit, before it has kicked, so no station may end up
    // stopped.
    p.Place(0, Offset(sim.incidentPoint, 0.3f), kPi);
    p.Grab();
    p.check(sim.kidScolded && sim.incidentStage == 3 && !p.Stopped(sim.incidentStation),
            "scolding before the kick prevents the jam");
    // The wait must also outlast the kid's departure, since the fire below needs the incident slot
    // to be free.
    p.Empty(396);
    p.check(!sim.StartIncident(2, false), "scolded kid cannot return this shift");

    Station* kettle = p.kettle >= 0 ? &sim.stations[static_cast<size_t>(p.kettle)] : nullptr;
    if (kettle) {
        kettle->state = 2;
        // Far enough ahead that the kettle is still busy when the warning of up to 372 ticks runs
        // out.
        kettle->deadline = sim.tick + 2400;
    }
    p.check(kettle && sim.StartIncident(3, false), "an active hot appliance can warn before a fire");
    // Moves the fire to the kettle whichever station the Sim picked, because every later step
    // stands at the kettle and checks it.
    if (kettle) sim.incidentStation = p.kettle;
    p.Empty(372);
    p.check(p.Stopped(p.kettle), "warned fire stops its station");

    p.Place(0, p.Rack(), 0);
    p.Grab();
    // The extinguisher is held through toolHolder, so hand slot 0 stays empty while it is carried.
    p.check(sim.toolHolder == 0 && chef.hands[0] < 0, "extinguisher is acquired once with empty hands");
    if (p.crew >= 2) {
        p.Place(1, chef.position, 0);
        p.Grab(1);
        p.check(sim.toolHolder == 0, "simultaneous pickup cannot duplicate the tool");
    }
    // The kettle lies east of its front point in this kitchen, so kPi sprays away from it and 0
    // sprays at it.
    if (kettle) p.Place(0, Sim::StationFrontPoint(*kettle), kPi);
    p.Hold(0, 120);
    p.check(sim.incidentProgress == 0, "spray facing away does not extinguish a fire");
    chef.facing = 0;
    // Run keeps the frames that Hold set, so chef 0 goes on spraying and only the facing has
    // changed.
    p.Run(240);
    p.check(sim.incidentProgress > 1.9f, "spray uses direction, range and clear approach");
    p.SnapshotCheck("spraying snapshot retains tool ownership and extinguishing progress");
    // Brings the spray on target to 504 ticks in all, 240 of them before the snapshot.
    p.Run(264);
    p.check(sim.incident == 0 && !p.Stopped(p.kettle) && sim.CheckItemLinks(),
            "four seconds of spray recovers intact cookware");
    // Leaving for one tick must put the extinguisher back on the rack. Chef 0 is present again
    // afterwards for the table service.
    chef.present = 0;
    p.Empty(1);
    chef.present = 1;
    const Point rack = p.Rack();
    p.check(sim.toolHolder < 0 && sim.toolSpot.x == rack.x && sim.toolSpot.y == rack.y,
            "disconnected tool recovers to a reachable rack");
}

}  // namespace

// The order is fixed: the first leaves a ball in flight, the second needs it and clears up the
// appliance, and the third needs a kitchen with no incident.
void PatioIncidents(PatioPass& pass) {
    FootballVisit(pass);
    FallenAppliance(pass);
    SecondVisitAndFire(pass);
}

}  // namespace Tamsek::Tests
