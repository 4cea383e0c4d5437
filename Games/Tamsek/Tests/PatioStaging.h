#pragma once
// Staging shared by the patio audit's scenarios: one crew pass's data set, Sim, input frames and
// reachability grid, and the small moves every scenario makes on them.
#include <memory>
#include <optional>
#include <string>

#include "Games/Tamsek/Data/DataSet.h"
#include "Games/Tamsek/Simulation/Sim.h"
#include "Games/Tamsek/Tests/Check.h"
#include "Games/Tamsek/Tests/Fixtures.h"
#include "Games/Tamsek/Tests/ReachGrid.h"

namespace Tamsek::Tests {

inline constexpr uint64_t kPatioSeed = 550;

struct PatioPass {
    PatioPass(const Vorn::Games::GameSpec& spec, int crew, Check check);

    const Kitchen& K() const { return sim->Layout(); }
    // Every reference point of the kitchen and its patio.
    Point Doorway() const { return {K().x1, K().y1 + K().patioDoorOffset}; }
    Point Breaker() const { return {K().x1 + K().breaker.x, K().y1 + K().breaker.y - 0.5f}; }
    Point Rack() const { return {K().x1 + K().extinguisher.x, K().y1 + K().extinguisher.y}; }
    Point TableAt(int m) const;
    Point ServiceEdge(int m) const {
        const Point t = TableAt(m);
        return {t.x - 1, t.y};
    }

    void BuildGrid();
    bool Reached(Point p) const { return grid && grid->Reached(p); }

    void Place(int chef, Point p, float facing);
    void ClearFrames();
    // n ticks with the current frames, one-tick presses cleared after each.
    void Run(int ticks);
    void Empty(int ticks) {
        ClearFrames();
        Run(ticks);
    }
    void Press(int seat, uint8_t InputFrame::*button) {
        ClearFrames();
        frames[static_cast<size_t>(seat)].*button = 1;
        Run(1);
    }
    void Grab(int seat = 0) { Press(seat, &InputFrame::interact); }
    void Hold(int seat, int ticks) {
        ClearFrames();
        frames[static_cast<size_t>(seat)].work = 1;
        Run(ticks);
    }
    bool Stopped(int station) const {
        return station >= 0 && static_cast<size_t>(station) < sim->stations.size() &&
               sim->IsStationStopped(sim->stations[static_cast<size_t>(station)]);
    }
    // Writes the live Sim, reads it into a fresh Sim started the same way and compares the two.
    void SnapshotCheck(const std::string& text);

    int crew;
    Check check;
    DataSet data;
    std::unique_ptr<Sim> sim;
    Frames frames{};
    std::optional<ReachGrid> grid;
    int kettle = -1;
    int cup = -1;  // the cup container kind
};

// Parts of a crew pass, in their order.
void PatioIncidents(PatioPass& pass);
void PatioTableService(PatioPass& pass);
// The scenarios after the four crew passes.
void PatioDays(const Vorn::Games::GameSpec& spec, Check check);

}  // namespace Tamsek::Tests
