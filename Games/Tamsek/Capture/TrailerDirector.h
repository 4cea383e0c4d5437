#pragma once
// The trailer's puppeteer: it walks up to eight chefs of a running kitchen through hand-written
// beat lists by writing the same input frames a player would (stick, interact press, work hold).
//
//   TrailerDirector::Step(i)   chef i's input frame for the next 1/60 s
//   TrailerDirector::CheckClip every chef served its planned dishes and finished its beats
//
// Walking takes a straight line where it is clear and a coarse grid search where it is not;
// a press is confirmed by a checksum of what it could change. A chef that cannot finish a beat
// throws with the chef, station and beat. Main thread only, between simulation ticks.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Games/Tamsek/Simulation/Sim.h"

namespace Tamsek {

class Session;

enum class TrailerBeatKind : int32_t { Act = 0, Hold = 1, WaitReady = 2, Pause = 3, Serve = 4, Return = 5 };

struct TrailerBeat {
    std::string station;
    int32_t kind = 0;
    float seconds = 0;
    int32_t nth = -1;  // -1 any station of that name, else only the n-th of that name
};

struct TrailerLane {
    std::vector<TrailerBeat> beats;
    size_t index = 0;
    int32_t target = -1;
    int32_t signature = 0;
    bool goalChosen = false;
    bool pressed = false;
    float wait = 0;
    float elapsed = 0;
    float dwell = 0;
    float replan = 0;
    Point start;
    Point goal;
    std::vector<Point> path;

    static void InitLanes(std::array<TrailerLane, kSeats>& lanes) { lanes = {}; }
};

// A beat for the clip lists: Beat("kettle", TrailerBeatKind::Act), Beat("window", Serve, 0, 1) ...
TrailerBeat Beat(const std::string& station, TrailerBeatKind kind, float seconds = 0, int32_t nth = -1);

class TrailerDirector {
public:
    explicit TrailerDirector(Session& session) : session_(session) {}

    InputFrame Step(int32_t lane);
    std::vector<Point> PlanPath(int32_t chef, Point goal) const;
    bool SegmentClear(Point from, Point to, int32_t chef) const;
    bool CellFree(Point p, int32_t chef) const;
    void CheckClip(const std::string& clip, int32_t plannedDishes) const;

    std::array<TrailerLane, kSeats> lanes;

private:
    bool ChooseTarget(int32_t lane);
    int32_t Signature(const Chef& chef, int32_t station) const;
    int32_t ChefCount() const;
    float Margin() const;
    Sim& SimRef() const;

    Session& session_;
};

// Slab test of the segment a->b against the box grown by r.
bool SegmentHitsBox(Point a, Point b, float x0, float y0, float x1, float y1, float r);

}  // namespace Tamsek
