// The patio kitchen of the last chapter day, audited for every crew size: everything a chef must
// reach is reachable on foot, the doorway works both ways it should, and the power cut, the
// football kid, the fallen appliance, the fire and the patio tables behave across snapshots.
#include <cmath>
#include <vector>

#include "Engine/Online/ByteCodec.h"
#include "Games/Tamsek/Session/Room/KitchenSnapshot.h"
#include "Games/Tamsek/Session/Seats.h"
#include "Games/Tamsek/Tests/PatioStaging.h"
#include "Games/Tamsek/Tests/Suites.h"

namespace Tamsek::Tests {

// The data set is loaded first because the shift start and both lookups below read it.
PatioPass::PatioPass(const Vorn::Games::GameSpec& spec, int crewSize, Check c) : crew(crewSize), check(c) {
    DataSet::Load(data, spec, "shifts/q06.lua");
    sim = Tamsek::MakeSim();
    sim->StartShift(data, crew, {}, kPatioSeed, nullptr);
    // Nothing may arrive on its own while the scenarios stage theirs.
    sim->waveRunners.clear();
    sim->graphRunners.clear();
    sim->footballNextTick = 0;
    // Either index may be negative when the data has no such entry, so the scenarios test it
    // before indexing.
    kettle = FindStation(*sim, data, "kettle");
    cup = IndexOf(data.containerIndex, "cup");
}

// Uses the layout's own table when it lists number m, and otherwise a computed column 3.15 m east
// of the east wall with 2.6 m between tables: table 1 then stands at y0 + 4.6.
Point PatioPass::TableAt(int m) const {
    const Kitchen& k = K();
    if (m >= 0 && static_cast<size_t>(m) < k.tables.size()) return k.tables[static_cast<size_t>(m)];
    return {k.x1 + 3.15f, k.y0 + 2 + 2.6f * static_cast<float>(m)};
}

// The fill starts from chef 0's position and tests the floor with the chef's own radius, so a gap
// too narrow for a chef counts as closed. Until this has run, Reached answers false for every
// point.
void PatioPass::BuildGrid() {
    const Kitchen& k = K();
    const float radius = data.chefRadius;
    const Sim* s = sim.get();
    grid.emplace(k.x0, k.y0, k.x1, k.y1, sim->chefs[0].position, [s, radius](Point p) { return s->IsBlocked(p, radius); });
}

// Sets the previous position too, so the jump does not look like movement, and drops the old
// target. Nothing checks that the spot is free; the caller picks it.
void PatioPass::Place(int chef, Point p, float facing) {
    Chef& c = sim->chefs[static_cast<size_t>(chef)];
    c.position = c.previousPosition = p;
    c.velocity = {0, 0};
    c.facing = facing;
    c.target = -1;
}

void PatioPass::ClearFrames() { InputFrames::Clear(frames); }

void PatioPass::Run(int ticks) { StepClearing(*sim, ticks, frames); }

void PatioPass::SnapshotCheck(const std::string& text) {
    std::vector<uint8_t> bytes;
    Vorn::Net::ByteWriter w(bytes);
    KitchenSnapshot::Write(w, *sim);
    auto copy = Tamsek::MakeSim();
    // The copy starts from the same data, crew and seed as the live Sim, so the two differ just by
    // what has happened since, and the snapshot has to carry that over.
    copy->StartShift(data, crew, {}, kPatioSeed, nullptr);
    Vorn::Net::ByteReader r(bytes);
    KitchenSnapshot::Read(r, *copy);
    // Bytes left over would mean that writer and reader disagree on the layout, even if every read
    // succeeded.
    check(r.Ok() && r.Remaining() == 0 && KitchenSnapshot::Hash(*sim) == KitchenSnapshot::Hash(*copy) &&
              sim->incident == copy->incident && sim->breakerResets == copy->breakerResets &&
              sim->tables.size() == copy->tables.size() && copy->CheckItemLinks(),
          text);
}

namespace {

// Comes first in a crew pass: it builds the grid that the fallen appliance check uses later.
void LayoutAndPower(PatioPass& p) {
    Sim& sim = *p.sim;
    const Kitchen& k = p.K();
    p.check(sim.IsPatioReachable(), "authored patio kitchen passes the editor reachability audit");
    p.BuildGrid();

    for (const Station& s : sim.stations)
        p.check(p.Reached(Sim::StationFrontPoint(s)), k.id + " patio audit / " + sim.DefOf(s).name);
    p.check(p.Reached(p.Doorway()) && p.Reached(p.Breaker()) && p.Reached(p.Rack()),
            "all crew layouts have a real reachable exit and repair tools");
    for (size_t m = 0; m < sim.tables.size(); ++m)
        p.check(p.Reached(p.ServiceEdge(static_cast<int>(m))), "all table service edges connect to the kitchen");
    p.check(!CanPlaceStation(k, k.stations, k.stations.size(), k.x1 - 0.6f, k.y1 + k.patioDoorOffset, 0),
            "kitchen editor reserves the doorway working aisle");

    // Food goes out through the doorway, and nowhere else through the cut-away wall.
    Chef& chef = sim.chefs[0];
    const int32_t cupId = p.cup >= 0 ? sim.CreateDish(p.cup, 0).id : -1;
    if (cupId >= 0) sim.MoveDish(cupId, ItemPlace{ItemPlace::Chef, 0, 0});
    // Starts 0.8 m inside the east wall in line with the door. The check wants the chef more than
    // 0.7 m beyond the wall, so at least 1.5 m of walking with the cup still in hand.
    p.Place(0, {k.x1 - 0.8f, k.y1 + k.patioDoorOffset}, 0);
    p.ClearFrames();
    p.frames[0].moveX = 1;
    p.Run(90);
    p.check(cupId >= 0 && chef.position.x > k.x1 + 0.7f && chef.hands[0] == cupId && sim.CheckItemLinks(),
            "chef crosses the doorway while carrying food");
    // The same walk, started away from the door, has to end at the wall.
    p.Place(0, {k.x1 - 0.8f, k.y0 + 1.2f}, 0);
    p.ClearFrames();
    p.frames[0].moveX = 1;
    p.Run(90);
    p.check(chef.position.x < k.x1, "cutaway wall remains solid away from the exit");
    // Dish and hand are both cleared, so the scenarios that follow find chef 0 empty-handed.
    if (cupId >= 0) sim.DestroyDish(cupId);
    chef.hands[0] = -1;
    p.ClearFrames();

    // The power cut and its breaker.
    Station* kettle = p.kettle >= 0 ? &sim.stations[static_cast<size_t>(p.kettle)] : nullptr;
    if (kettle) {
        kettle->state = 2;
        kettle->deadline = sim.tick + 1200;
        kettle->portions = 3;
    }
    p.check(kettle && sim.StartIncident(1, false), "interactive power incident finds electric equipment");
    // Compares the time left, not the deadline itself: over 90 frozen ticks the deadline must move
    // forward by 90 to keep the difference equal.
    const int64_t left = kettle ? kettle->deadline - sim.tick : 0;
    p.Empty(90);
    p.check(kettle && kettle->deadline - sim.tick == left && kettle->portions == 3,
            "outage freezes appliance deadlines without consuming portions");
    p.Place(0, p.Breaker(), 1.5708f);
    p.Hold(0, 300);
    p.check(sim.breakerResets == 1 && sim.powerCut, "slower held action resets one breaker switch");
    p.SnapshotCheck("mid-repair snapshot preserves shared progress");
    if (p.crew == 1) {
        p.Hold(0, 300);
    } else {
        // Chef 1 takes over beside the breaker while chef 0 is marked absent, so the remaining
        // switch can be reset by chef 1 alone. The first switch stays done, since repair progress
        // belongs to the kitchen and not to a chef.
        p.Place(1, {chef.position.x + 0.42f, chef.position.y}, chef.facing);
        chef.present = 0;
        p.Hold(1, 600);
        chef.present = 1;
    }
    p.ClearFrames();
    p.check(!sim.powerCut && sim.incident == 0, "another chef can finish a disconnected worker's breaker repair");
}

}  // namespace

void PatioAudit(const Vorn::Games::GameSpec& spec, Check check) {
    // Each crew size gets a new pass, but the parts within a pass share one Sim and run on from
    // the state the part before left behind.
    for (const int crew : {1, 2, 4, 8}) {
        PatioPass pass(spec, crew, check);
        LayoutAndPower(pass);
        PatioIncidents(pass);
        PatioTableService(pass);
        pass.sim.reset();  // the Sim goes before its data set
    }
    PatioDays(spec, check);
}

}  // namespace Tamsek::Tests
