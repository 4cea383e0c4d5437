// The layout editor's session side: a preview copy of the kitchen shows the edited layout while
// the live kitchen waits; keeping stores only the placements that differ from the authored
// kitchen, per kitchen, in the campaign profile.
#include <algorithm>
#include <cmath>
#include <map>

#include "Games/Tamsek/Data/KitchenGeometry.h"
#include "Games/Tamsek/Session/Session.h"

namespace Tamsek {

namespace {

bool Moved(const StationPlacement& a, const StationPlacement& b) {
    return std::fabs(a.x - b.x) > 0.01f || std::fabs(a.y - b.y) > 0.01f || std::fabs(a.facing - b.facing) > 0.01f;
}

// A Sim that reads its own copy of the given kitchen.
void UseOwnKitchen(Sim& sim, const Kitchen& kitchen) {
    sim.kitchen = kitchen;
    sim.layout = &sim.kitchen;
}

}  // namespace

void Session::LoadShift(const std::string& path) {
    shiftPath = path;
    DataSet::Load(data, spec, path);
    sim = MakeSim();
    sim->StartShift(data, std::clamp(localCrew, 1, 8), ShiftUpgrades(), 0, &profile.layout);
    for (Chef& c : sim->chefs) c.active = 0;
    feedback.sim = sim.get();
    RebuildKitchen();
    EnterArrange();
}

void Session::EnterArrange() {
    if (!sim || online == 2) return;
    arrangeReturn = screen;
    arrangeKitchen = sim->Layout().id;

    {
        auto authored = MakeSim();
        authored->StartShift(data, sim->chefCount, sim->ownedUpgrades, sim->runId, nullptr);
        authoredKitchen = authored->Layout();
    }
    editedKitchen = sim->Layout();
    arrangeSim = std::make_unique<Sim>(*sim);
    UseOwnKitchen(*arrangeSim, editedKitchen);

    dragIndex = selectedIndex = activeHandle = -1;
    arrangeDirty = arrangeBlocked = false;
    editMode = 0;

    profile.arrange_introduced = true;
    profile.Save(savePath);  // a failed save only loses the hint's memory

    screen = Screen::Arrange;
    screenTime = 0;
    paused = false;
    InputFrames::Clear(seats.frames);
    PushLayoutToSim();
}

void Session::ApplyLayoutPreview(float x, float z) {
    if (selectedIndex < 0 || size_t(selectedIndex) >= editedKitchen.stations.size()) return;
    StationPlacement& p = editedKitchen.stations[size_t(selectedIndex)];
    if (p.def < 0 || size_t(p.def) >= data.stations.size() || data.stations[size_t(p.def)].kind == StationKind::Service)
        return;
    x = std::round(4 * x) / 4;
    z = std::round(4 * z) / 4;
    if (editMode == 1) z = grabbed.y;
    if (editMode == 2) x = grabbed.x;
    p.x = x;
    p.y = z;
    arrangeDirty = true;
    arrangeBlocked = !CanPlaceStation(editedKitchen, editedKitchen.stations, size_t(selectedIndex), x, z, p.facing);
    if (sim) {
        for (size_t i = 0; i < sim->floorSpots.size() && i < sim->floorItems.size(); ++i) {
            if (sim->floorItems[i] < 0) continue;
            const Point spot = sim->floorSpots[i];
            if (std::fabs(spot.x - x) < 0.7f && std::fabs(spot.y - z) < 0.7f) arrangeBlocked = true;
        }
    }
    PushLayoutToSim();
    if (arrangeSim && !arrangeSim->IsPatioReachable()) arrangeBlocked = true;
}

void Session::PushLayoutToSim() {
    if (!arrangeSim) return;
    UseOwnKitchen(*arrangeSim, editedKitchen);
    const size_t n = std::min(editedKitchen.stations.size(), arrangeSim->stations.size());
    for (size_t i = 0; i < n; ++i) {
        Station& s = arrangeSim->stations[i];
        s.position = {editedKitchen.stations[i].x, editedKitchen.stations[i].y};
        s.facing = editedKitchen.stations[i].facing;
    }
    renderer.BuildKitchen(data, editedKitchen);
}

void Session::SaveLayout() {
    LayoutOverrides overrides;
    if (auto it = profile.layout.find(arrangeKitchen); it != profile.layout.end()) overrides = it->second;
    std::map<int32_t, int32_t> seen;
    for (size_t i = 0; i < editedKitchen.stations.size(); ++i) {
        const StationPlacement& p = editedKitchen.stations[i];
        if (p.def < 0 || size_t(p.def) >= data.stations.size()) continue;
        const std::string key = data.stations[size_t(p.def)].id + ":" + std::to_string(seen[p.def]++);
        const bool differs = i >= authoredKitchen.stations.size() || Moved(p, authoredKitchen.stations[i]);
        if (differs) overrides[key] = StationOverride{p.x, p.y, p.facing};
        else overrides.erase(key);
    }
    if (overrides.empty()) profile.layout.erase(arrangeKitchen);
    else profile.layout[arrangeKitchen] = overrides;
    profile.Save(savePath);  // the kept layout still applies to the live kitchen
    arrangeDirty = false;
}

void Session::EndArrange(bool keep) {
    if (keep && sim) {
        if (dragIndex >= 0 && size_t(dragIndex) < editedKitchen.stations.size() && arrangeBlocked) {
            editedKitchen.stations[size_t(dragIndex)] = grabbed;
            dragIndex = activeHandle = -1;
            arrangeBlocked = false;
            PushLayoutToSim();
        }
        SaveLayout();
        UseOwnKitchen(*sim, editedKitchen);
        const size_t n = std::min(editedKitchen.stations.size(), sim->stations.size());
        for (size_t i = 0; i < n; ++i) {
            sim->stations[i].position = {editedKitchen.stations[i].x, editedKitchen.stations[i].y};
            sim->stations[i].facing = editedKitchen.stations[i].facing;
        }
        for (Chef& c : sim->chefs) {
            if (!c.active) continue;
            const Point p = sim->MoveWithCollision(c.position, data.chefRadius);
            c.position = c.previousPosition = p;
            c.velocity = {};
            c.target = -1;
        }
        if (online == 1)
            for (RoomPeer& peer : host.peers) peer.acknowledgedRun = 0;
    }
    arrangeSim.reset();
    dragIndex = -1;
    renderer.markedStation = -1;
    if (sim) RebuildKitchen();
    screen = arrangeReturn;
    screenTime = 0;
    paused = screen == Screen::Play;
    activeHandle = -1;
    ResetLocalInput();
}

}  // namespace Tamsek
