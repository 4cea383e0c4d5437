// The layout editor's session side: a preview copy of the kitchen shows the edited layout while
// the live kitchen waits; keeping stores only the placements that differ from the authored
// kitchen, per kitchen, in the campaign profile.
#include <algorithm>
#include <cmath>
#include <map>

#include "Games/Tamsek/Data/KitchenGeometry.h"
#include "Games/Tamsek/Session/Session.h"
#include "Games/Tamsek/Session/ShiftFlow.h"

namespace Tamsek {

namespace {

bool Moved(const StationPlacement& a, const StationPlacement& b) {
    return std::fabs(a.x - b.x) > 0.01f || std::fabs(a.y - b.y) > 0.01f || std::fabs(a.facing - b.facing) > 0.01f;
}

// A Sim that reads its own copy of the given kitchen.
void UseOwnKitchen(Sim& sim, const Kitchen& kitchen) {
    // The layout pointer ends up on the Sim's own member, so later edits to the kitchen passed in
    // don't reach this Sim until the next call.
    sim.kitchen = kitchen;
    sim.layout = &sim.kitchen;
}

}  // namespace

void Session::LoadShift(const std::string& path) {
    shiftPath = path;
    DataSet::Load(data, spec, path);
    sim = MakeSim();
    sim->StartShift(data, std::clamp(localCrew, 1, 8), ShiftUpgrades(), 0, &profile.layout);
    // EndArrange skips inactive chefs, so keeping a layout moves nobody in a kitchen loaded this
    // way.
    for (Chef& c : sim->chefs) c.active = 0;
    // Assigning sim destroyed the previous Sim, so the feedback player's pointer has to be renewed
    // here.
    feedback.sim = sim.get();
    renderer.BuildKitchen(data, sim->Layout());
    EnterArrange();
}

void Session::EnterArrange() {
    LayoutEditor& e = layoutEditor;
    if (!sim || room.Online() == 2) return;
    e.returnTo = screen;
    e.arrangeKitchen = sim->Layout().id;

    {
        // The null last argument leaves out the saved placements that LoadShift passes, which
        // gives SaveLayout its baseline. Crew, upgrades and run match the live Sim, because
        // stations are later compared index by index.
        auto authored = MakeSim();
        authored->StartShift(data, sim->chefCount, sim->ownedUpgrades, sim->runId, nullptr);
        e.authoredKitchen = authored->Layout();
    }
    e.editedKitchen = sim->Layout();
    e.arrangeSim = std::make_unique<Sim>(*sim);
    UseOwnKitchen(*e.arrangeSim, e.editedKitchen);

    e.dragIndex = e.selectedIndex = e.activeHandle = -1;
    e.arrangeDirty = e.arrangeBlocked = false;
    e.editMode = 0;

    profile.arrange_introduced = true;
    SaveProfile(*this);  // said when it fails; a failed save only loses the hint's memory

    screen = Screen::Arrange;
    screenTime = 0;
    paused = false;
    InputFrames::Clear(seats.frames);
    PushLayoutToSim();
}

// Writes the position into the edited kitchen even when it is blocked; arrangeBlocked only records
// that it can't stay there. Service stations never move.
void Session::ApplyLayoutPreview(float x, float z) {
    LayoutEditor& e = layoutEditor;
    if (e.selectedIndex < 0 || size_t(e.selectedIndex) >= e.editedKitchen.stations.size()) return;
    StationPlacement& p = e.editedKitchen.stations[size_t(e.selectedIndex)];
    if (p.def < 0 || size_t(p.def) >= data.stations.size() || data.stations[size_t(p.def)].kind == StationKind::Service)
        return;
    // Snaps to quarter units: 2.3 becomes 9.2, rounds to 9 and gives 2.25.
    x = std::round(4 * x) / 4;
    z = std::round(4 * z) / 4;
    // Locking an axis comes after the snap, so that coordinate keeps its exact grabbed value even
    // off the grid. A placement's y holds the floor's z.
    if (e.editMode == 1) z = e.grabbed.y;
    if (e.editMode == 2) x = e.grabbed.x;
    p.x = x;
    p.y = z;
    e.arrangeDirty = true;
    // This assignment clears the previous verdict; the checks below can only turn it to blocked.
    e.arrangeBlocked =
        !CanPlaceStation(e.editedKitchen, e.editedKitchen.stations, size_t(e.selectedIndex), x, z, p.facing);
    if (sim) {
        for (size_t i = 0; i < sim->floorSpots.size() && i < sim->floorItems.size(); ++i) {
            if (sim->floorItems[i] < 0) continue;
            const Point spot = sim->floorSpots[i];
            // Both axes must be closer than 0.7: an occupied spot 0.5 away on each blocks, but
            // 0.75 on either one doesn't.
            if (std::fabs(spot.x - x) < 0.7f && std::fabs(spot.y - z) < 0.7f) e.arrangeBlocked = true;
        }
    }
    // The patio check below asks the preview Sim, so the new position must be pushed first.
    PushLayoutToSim();
    if (e.arrangeSim && !e.arrangeSim->IsPatioReachable()) e.arrangeBlocked = true;
}

void Session::PushLayoutToSim() {
    LayoutEditor& e = layoutEditor;
    if (!e.arrangeSim) return;
    UseOwnKitchen(*e.arrangeSim, e.editedKitchen);
    const size_t n = std::min(e.editedKitchen.stations.size(), e.arrangeSim->stations.size());
    for (size_t i = 0; i < n; ++i) {
        // Stations carry their own position and facing, so replacing the kitchen alone would leave
        // them at the old place.
        Station& s = e.arrangeSim->stations[i];
        s.position = {e.editedKitchen.stations[i].x, e.editedKitchen.stations[i].y};
        s.facing = e.editedKitchen.stations[i].facing;
    }
    renderer.BuildKitchen(data, e.editedKitchen);
}

// Starts from the stored overrides, so entries for stations absent from this kitchen survive.
void Session::SaveLayout() {
    LayoutEditor& e = layoutEditor;
    LayoutOverrides overrides;
    if (auto it = profile.layout.find(e.arrangeKitchen); it != profile.layout.end()) overrides = it->second;
    std::map<int32_t, int32_t> seen;
    for (size_t i = 0; i < e.editedKitchen.stations.size(); ++i) {
        const StationPlacement& p = e.editedKitchen.stations[i];
        if (p.def < 0 || size_t(p.def) >= data.stations.size()) continue;
        // Numbers repeated stations of one definition in list order: the second with id "stove"
        // gets "stove:1".
        const std::string key = data.stations[size_t(p.def)].id + ":" + std::to_string(seen[p.def]++);
        const bool differs = i >= e.authoredKitchen.stations.size() || Moved(p, e.authoredKitchen.stations[i]);
        if (differs) overrides[key] = StationOverride{p.x, p.y, p.facing};
        else overrides.erase(key);
    }
    if (overrides.empty()) profile.layout.erase(e.arrangeKitchen);
    else profile.layout[e.arrangeKitchen] = overrides;
    SaveProfile(*this);  // said when it fails; the kept layout still applies to the live kitchen
    e.arrangeDirty = false;
}

void Session::EndArrange(bool keep) {
    LayoutEditor& e = layoutEditor;
    if (keep && sim) {
        // A drag still in progress on a blocked spot goes back to where it was grabbed, so that
        // placement isn't saved.
        if (e.dragIndex >= 0 && size_t(e.dragIndex) < e.editedKitchen.stations.size() && e.arrangeBlocked) {
            e.editedKitchen.stations[size_t(e.dragIndex)] = e.grabbed;
            e.dragIndex = e.activeHandle = -1;
            e.arrangeBlocked = false;
            PushLayoutToSim();
        }
        SaveLayout();
        UseOwnKitchen(*sim, e.editedKitchen);
        const size_t n = std::min(e.editedKitchen.stations.size(), sim->stations.size());
        for (size_t i = 0; i < n; ++i) {
            sim->stations[i].position = {e.editedKitchen.stations[i].x, e.editedKitchen.stations[i].y};
            sim->stations[i].facing = e.editedKitchen.stations[i].facing;
        }
        for (Chef& c : sim->chefs) {
            if (!c.active) continue;
            const Point p = sim->MoveWithCollision(c.position, data.chefRadius);
            // Setting both positions leaves no movement between the old and new spot, and clearing
            // the target drops a station choice made under the old layout.
            c.position = c.previousPosition = p;
            c.velocity = {};
            c.target = -1;
        }
        if (room.Online() == 1) room.ForgetAcknowledgedRuns();
    }
    e.arrangeSim.reset();
    e.dragIndex = -1;
    renderer.markedStation = -1;
    // Needed on discard too, since the previews last built the renderer from the edited kitchen.
    if (sim) renderer.BuildKitchen(data, sim->Layout());
    screen = e.returnTo;
    screenTime = 0;
    paused = screen == Screen::Play;
    e.activeHandle = -1;
    seats.ResetLocalInput();
}

}  // namespace Tamsek
