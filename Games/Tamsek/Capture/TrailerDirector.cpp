/*
 * Turns each chef's list of beats into controller input, one simulation step at a time. For the
 * current beat, Step picks a free station and a standing point, walks there along a planned path,
 * turns to the station, then waits, holds or presses until the kitchen shows the result. Progress
 * lives in the chef's lane, and lanes also read one another's targets so that two chefs don't
 * claim one station. A beat that can't be completed ends in an exception instead of a bad clip.
 * CheckClip belongs after the last step, when the beats and the kitchen's counters can be
 * compared.
 */
#include "Games/Tamsek/Capture/TrailerDirector.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <stdexcept>

#include "Games/Tamsek/Session/Session.h"

namespace Tamsek {

namespace {

// The lane timers below advance by this much per call, so Step must run once per chef for each
// 1/60 s simulation step.
constexpr float kStep = 1.0f / 60.0f;
constexpr float kStuckSeconds = 25.0f;
constexpr float kApproach = 0.86f;
constexpr float kSide = 0.6f;
// Slightly wider than the path clearance, so a standing point accepted beside another chef doesn't
// count as blocked by that chef when the path is planned.
constexpr float kGoalClearance = 0.7f;
constexpr float kPathClearance = 0.68f;
constexpr float kArrive = 0.085f;
constexpr float kReplan = 0.35f;
constexpr float kWaypointReach = 0.09f;
constexpr float kProbe = 0.12f;
constexpr float kSettle = 0.18f;
constexpr float kPressTimeout = 0.85f;

float Distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Moves on to the next beat and clears what belonged to the last one. Resetting the target frees
// the station for other chefs, and a zero replan timer makes the next walk plan its path at once.
void Advance(TrailerLane& lane, float wait) {
    lane.index += 1;
    lane.wait = wait;
    lane.elapsed = lane.dwell = lane.replan = 0;
    lane.goalChosen = lane.pressed = false;
    lane.target = -1;
    lane.path.clear();
}

}  // namespace

TrailerBeat Beat(const std::string& station, TrailerBeatKind kind, float seconds, int32_t nth) {
    return TrailerBeat{station, int32_t(kind), seconds, nth};
}

Sim& TrailerDirector::SimRef() const {
    if (!session_.sim) throw std::runtime_error("Trailer director has no kitchen");
    return *session_.sim;
}

// The clamp keeps chef indexes within the lanes, which exist per seat.
int32_t TrailerDirector::ChefCount() const { return std::clamp(SimRef().chefCount, 0, int32_t(kSeats)); }

float TrailerDirector::Margin() const { return session_.data.chefRadius + 0.025f; }

// Clips the segment against the box grown by r on each side, one axis at a time; [lo, hi] is the
// part still inside. From (0,0) to (2,0), with a box of x 0.9 to 1.1 and y -0.1 to 0.1 and r =
// 0.3, x leaves 0.3 to 0.7 and y removes nothing, so it hits. Merely touching the grown edge is no
// hit.
bool SegmentHitsBox(Point a, Point b, float x0, float y0, float x1, float y1, float r) {
    float lo = 0, hi = 1;
    const float from[2] = {a.x, a.y};
    const float delta[2] = {b.x - a.x, b.y - a.y};
    const float mins[2] = {x0 - r, y0 - r};
    const float maxs[2] = {x1 + r, y1 + r};
    for (int axis = 0; axis < 2; ++axis) {
        // A segment parallel to this axis has no crossing to divide for: it lies between the two
        // sides throughout or misses the box. A zero-length segment thus becomes a point test.
        if (std::fabs(delta[axis]) < 1e-7f) {
            if (!(mins[axis] < from[axis] && from[axis] < maxs[axis])) return false;
            continue;
        }
        float t0 = (mins[axis] - from[axis]) / delta[axis];
        float t1 = (maxs[axis] - from[axis]) / delta[axis];
        if (t0 > t1) std::swap(t0, t1);
        lo = std::max(lo, t0);
        hi = std::min(hi, t1);
        if (!(lo < hi)) return false;
    }
    return hi > 0 && lo < 1;
}

// Tells whether a chef can walk straight between two points, clear of walls, stations and the
// other chefs where they stand now. Only the end is held against the room's bounds, as a start
// inside them keeps the whole segment inside.
bool TrailerDirector::SegmentClear(Point from, Point to, int32_t chef) const {
    const Sim& sim = SimRef();
    const Kitchen& k = sim.Layout();
    const float r = Margin();
    if (to.x < k.x0 + r || to.x > k.x1 - r || to.y < k.y0 + r || to.y > k.y1 - r) return false;
    for (const WallRect& w : k.walls)
        if (SegmentHitsBox(from, to, w.x0, w.y0, w.x1, w.y1, r)) return false;
    for (const Station& s : sim.stations)
        if (SegmentHitsBox(from, to, s.position.x - 0.5f, s.position.y - 0.5f, s.position.x + 0.5f,
                           s.position.y + 0.5f, r))
            return false;
    const float dx = to.x - from.x, dy = to.y - from.y;
    const float length2 = dx * dx + dy * dy;
    for (int32_t j = 0; j < ChefCount(); ++j) {
        if (j == chef) continue;
        const Point p = sim.chefs[size_t(j)].position;
        float t = 0;
        if (length2 > 1e-8f) t = std::clamp(((p.x - from.x) * dx + (p.y - from.y) * dy) / length2, 0.0f, 1.0f);
        const Point at{from.x + dx * t, from.y + dy * t};
        if (Distance(p, at) < kPathClearance) {
            // When the nearest point is the start itself, the chef is already too close but
            // heading away, and must be let go or the two would block each other for good. From
            // (0,0) to (1,0), with a chef at (-0.5,0), the gap grows from 0.5 to 1.5, so the way
            // is clear.
            if (t != 0) return false;
            if (!(Distance(p, to) > Distance(p, from))) return false;
        }
    }
    return true;
}

bool TrailerDirector::CellFree(Point p, int32_t chef) const {
    const Sim& sim = SimRef();
    if (sim.IsBlocked(p, Margin())) return false;
    for (int32_t j = 0; j < ChefCount(); ++j)
        if (j != chef && Distance(sim.chefs[size_t(j)].position, p) < kPathClearance) return false;
    return true;
}

// Returns the waypoints to the goal, or an empty path when there is no way at present. If the
// straight line is blocked, it searches a grid of points 0.25 apart; a room 10 wide has 41
// columns. The other chefs count as standing still, so a path goes stale and Step plans again
// regularly.
std::vector<Point> TrailerDirector::PlanPath(int32_t chef, Point goal) const {
    const Sim& sim = SimRef();
    const Point c = sim.chefs[size_t(chef)].position;
    if (SegmentClear(c, goal, chef)) return {goal};
    const Kitchen& k = sim.Layout();
    const int32_t W = 1 + int32_t(4 * (k.x1 - k.x0));
    const int32_t H = 1 + int32_t(4 * (k.y1 - k.y0));
    if (W <= 0 || H <= 0) return {};
    const auto centre = [&](int32_t i) { return Point{k.x0 + 0.25f * float(i % W), k.y0 + 0.25f * float(i / W)}; };
    std::vector<uint8_t> free(size_t(W * H));
    int32_t startCell = -1, goalCell = -1;
    float bestStart = 1e9f, bestGoal = 1e9f;
    Point approach = goal;
    for (int32_t i = 0; i < W * H; ++i) {
        const Point p = centre(i);
        free[size_t(i)] = CellFree(p, chef) ? 1 : 0;
        if (!free[size_t(i)]) continue;
        const float dc = Distance(p, c);
        if (dc < bestStart && SegmentClear(c, p, chef)) {
            bestStart = dc;
            startCell = i;
        }
        const float dg = Distance(p, goal);
        // The goal rarely lies on a grid point, so the search ends at the nearest free one within
        // 1.5 that can reach it, directly or round one corner.
        if (dg < bestGoal && dg < 1.5f) {
            if (SegmentClear(p, goal, chef)) {
                bestGoal = dg;
                goalCell = i;
                approach = goal;
            } else {
                // Tries both L-shaped ways. From (1,1) to a goal at (2,1.5), the corners are
                // (1,1.5) and (2,1).
                for (const Point corner : {Point{p.x, goal.y}, Point{goal.x, p.y}}) {
                    if (SegmentClear(p, corner, chef) && SegmentClear(corner, goal, chef)) {
                        bestGoal = dg;
                        goalCell = i;
                        approach = corner;
                        break;
                    }
                }
            }
        }
    }
    if (startCell < 0 || goalCell < 0) return {};
    std::vector<int32_t> parent(size_t(W * H), -1);
    // The start is its own parent, which marks it as visited for the search.
    parent[size_t(startCell)] = startCell;
    std::deque<int32_t> queue{startCell};
    // Breadth-first over the four neighbours, so the first arrival at the goal cell uses the
    // fewest cells.
    while (!queue.empty() && parent[size_t(goalCell)] < 0) {
        const int32_t at = queue.front();
        queue.pop_front();
        const int32_t x = at % W, y = at / W;
        const int32_t next[4][2] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
        for (const auto& n : next) {
            if (n[0] < 0 || n[0] >= W || n[1] < 0 || n[1] >= H) continue;
            const int32_t cell = n[1] * W + n[0];
            if (parent[size_t(cell)] >= 0 || !free[size_t(cell)]) continue;
            parent[size_t(cell)] = at;
            queue.push_back(cell);
        }
    }
    if (parent[size_t(goalCell)] < 0) return {};
    std::vector<Point> path;
    // Follows the parents back from the goal cell, so the list has to be reversed before the last
    // two points are added.
    for (int32_t cell = goalCell;; cell = parent[size_t(cell)]) {
        path.push_back(centre(cell));
        if (cell == startCell) break;
    }
    std::reverse(path.begin(), path.end());
    path.push_back(approach);
    path.push_back(goal);
    return path;
}

// Sums up what an interaction may change: the held item and its contents, the dishes served, and
// the station's state and portions. Step compares the value before and after a press. The
// arithmetic is unsigned so that empty hands (-1) and large sums wrap around instead of
// overflowing.
int32_t TrailerDirector::Signature(const Chef& chef, int32_t station) const {
    const Sim& sim = SimRef();
    const int32_t held = chef.hands[0];
    uint32_t s = uint32_t(held) * 1009u + uint32_t(chef.serves) * 31u;
    if (const Dish* d = held >= 0 ? sim.Item(held) : nullptr) {
        s += uint32_t(d->finished) * 13u;
        // The + 1 lets component 0 count: one piece of it adds 7, where a plain product would add
        // nothing and the change would go unnoticed.
        for (const Dish::Piece& p : d->contents) s += uint32_t(p.count) * uint32_t(p.component + 1) * 7u;
    }
    if (station >= 0 && station < int32_t(sim.stations.size())) {
        const Station& t = sim.stations[size_t(station)];
        s += uint32_t(t.state) * 53u + uint32_t(t.portions) * 97u;
    }
    return int32_t(s);
}

// Finds the nearest usable standing point at a station of the beat's id and claims that station
// through lane.target. On false the lane is unchanged, and Step asks again on its next call while
// the beat's time runs on.
bool TrailerDirector::ChooseTarget(int32_t i) {
    const Sim& sim = SimRef();
    TrailerLane& lane = lanes[size_t(i)];
    const TrailerBeat& b = lane.beats[lane.index];
    const Point c = sim.chefs[size_t(i)].position;
    const float r = Margin();
    float best = 1e30f;
    int32_t bestStation = -1;
    Point bestPoint;
    int32_t seen = 0;
    for (const Station& s : sim.stations) {
        if (s.def < 0 || s.def >= int32_t(session_.data.stations.size()) || session_.data.stations[size_t(s.def)].id != b.station)
            continue;
        // Counted before the taken test, so nth = 1 means the second station of this id even while
        // another chef has the first. A negative nth accepts any of them.
        const int32_t m = seen++;
        if (b.nth >= 0 && b.nth != m) continue;
        bool taken = false;
        for (int32_t j = 0; j < ChefCount(); ++j)
            if (j != i && lanes[size_t(j)].target == s.id) taken = true;
        if (taken) continue;
        std::vector<Point> candidates;
        const Point front{s.position.x + kApproach * std::cos(s.facing), s.position.y + kApproach * std::sin(s.facing)};
        // These kinds can be approached from four sides; the others only from the side they face.
        if (s.kind == 5 || s.kind == 8) {
            candidates = {{s.position.x + kApproach, s.position.y},
                          {s.position.x - kApproach, s.position.y},
                          {s.position.x, s.position.y + kApproach},
                          {s.position.x, s.position.y - kApproach}};
        } else {
            candidates.push_back(front);
            if (s.kind == 7) {
                // The facing direction turned by 90 degrees, for one more point 0.6 to either side
                // of the front.
                const Point side{-std::sin(s.facing), std::cos(s.facing)};
                candidates.push_back({front.x + kSide * side.x, front.y + kSide * side.y});
                candidates.push_back({front.x - kSide * side.x, front.y - kSide * side.y});
            }
        }
        for (const Point q : candidates) {
            if (sim.IsBlocked(q, r)) continue;
            const float own = Distance(q, s.position);
            // A point nearer to another station's centre is dropped. A side point is hypot(0.86,
            // 0.6) = 1.05 from its own station, but just 0.95 from a neighbour standing 1 unit
            // away on that side, so it serves only where that place is empty.
            bool nearer = false;
            for (const Station& o : sim.stations)
                if (o.id != s.id && Distance(q, o.position) < own) nearer = true;
            if (nearer) continue;
            bool crowded = false;
            for (int32_t j = 0; j < ChefCount(); ++j)
                if (j != i && Distance(sim.chefs[size_t(j)].position, q) < kGoalClearance) crowded = true;
            if (crowded) continue;
            const float d = Distance(q, c);
            if (d < best) {
                best = d;
                bestStation = s.id;
                bestPoint = q;
            }
        }
    }
    if (bestStation < 0) return false;
    lane.target = bestStation;
    lane.goal = bestPoint;
    return true;
}

// Returns one chef's input for one step and advances that chef's lane. An empty frame means
// standing still: for a bad seat, during a wait, after the last beat, or while no station or path
// is free.
InputFrame TrailerDirector::Step(int32_t i) {
    InputFrame frame;
    if (i < 0 || i >= int32_t(kSeats)) return frame;
    Sim& sim = SimRef();
    TrailerLane& lane = lanes[size_t(i)];
    const Chef& c = sim.chefs[size_t(i)];
    if (lane.wait > 0) {
        lane.wait -= kStep;
        return frame;
    }
    if (lane.index >= lane.beats.size()) return frame;
    const TrailerBeat& b = lane.beats[lane.index];
    lane.elapsed += kStep;
    // Time spent waiting for a station or for food to cook counts here too, so a Pause or
    // WaitReady beat has to fit within the 25 seconds. The wait between beats doesn't count.
    if (lane.elapsed > kStuckSeconds)
        throw std::runtime_error("Trailer chef " + std::to_string(i) + " stuck at " + b.station + " beat " +
                                 std::to_string(lane.index) + ": " + c.status);
    const auto kind = TrailerBeatKind(b.kind);
    if (kind == TrailerBeatKind::Pause) {
        if (lane.elapsed >= b.seconds) Advance(lane, 0);
        return frame;
    }
    if (!lane.goalChosen) {
        if (kind == TrailerBeatKind::Return) {
            lane.goal = lane.start;
        } else if (!ChooseTarget(i)) {
            return frame;
        }
        lane.goalChosen = true;
    }

    const float d = Distance(lane.goal, c.position);
    if (d > kArrive) {
        // A chef who is pushed off the spot has to settle again after walking back.
        lane.dwell = 0;
        lane.replan -= kStep;
        if (lane.replan <= 0) {
            lane.path = PlanPath(i, lane.goal);
            lane.replan = kReplan;
        }
        // A reached waypoint is dropped only if the next one can be walked to directly, and the
        // last one stays, so the path never runs empty here.
        while (lane.path.size() >= 2 && Distance(c.position, lane.path[0]) <= kWaypointReach &&
               SegmentClear(c.position, lane.path[1], i))
            lane.path.erase(lane.path.begin());
        if (lane.path.empty()) return frame;
        // Heads for the furthest waypoint in a clear straight line, which cuts off the grid's
        // staircase corners.
        size_t w = 0;
        for (size_t k = 0; k < lane.path.size(); ++k)
            if (SegmentClear(c.position, lane.path[k], i)) w = k;
        const Point v{lane.path[w].x - c.position.x, lane.path[w].y - c.position.y};
        const float L = std::hypot(v.x, v.y);
        if (L > 0.005f) {
            // Slows down near the waypoint: full input 0.78 from about 0.28 away, but 0.28 at a
            // distance of 0.1.
            const float m = std::min(2.8f * L, 0.78f);
            const Point move{v.x / L * m, v.y / L * m};
            // Looks a little ahead before moving, because another chef may have stepped into the
            // way since the path was planned.
            if (SegmentClear(c.position, {c.position.x + kProbe * move.x, c.position.y + kProbe * move.y}, i)) {
                frame.moveX = move.x;
                frame.moveZ = move.y;
            }
        }
        return frame;
    }
    // Has to come before the station lookup: a Return beat has no target, and -1 would index
    // outside the list.
    if (kind == TrailerBeatKind::Return) {
        Advance(lane, 0);
        return frame;
    }
    // The target is a station's id used as an index, so ids must match positions in sim.stations.
    const Station& t = sim.stations[size_t(lane.target)];
    const Point u0{t.position.x - c.position.x, t.position.y - c.position.y};
    const float ul = std::hypot(u0.x, u0.y);
    if (ul > 1e-6f) {
        const Point u{u0.x / ul, u0.y / ul};
        // 0.999 is the cosine of about 2.6 degrees. While the chef faces further off than that, a
        // very small push points towards the station.
        if (std::cos(c.facing) * u.x + std::sin(c.facing) * u.y < 0.999f) {
            frame.moveX = 0.012f * u.x;
            frame.moveZ = 0.012f * u.y;
        }
    }
    lane.dwell += kStep;
    if (lane.dwell < kSettle) return frame;
    // No button is pressed until the simulation itself names this station as the chef's target;
    // otherwise the press could act on something else.
    if (c.target != lane.target) return frame;

    switch (kind) {
    case TrailerBeatKind::WaitReady:
        // Burning counts as well, so a chef who arrives late still goes on with the beats.
        if (t.state == uint8_t(CookState::Ready) || t.state == uint8_t(CookState::Burning)) Advance(lane, 0.12f);
        return frame;
    case TrailerBeatKind::Hold:
        // Work is held on each step until the latch reports it done.
        if (c.workLatch) {
            Advance(lane, 0.38f);
            return frame;
        }
        frame.work = 1;
        return frame;
    case TrailerBeatKind::Act:
    case TrailerBeatKind::Serve:
        // The button is down for a single step, with the signature taken just before. The
        // following steps send no press and wait for the signature to change.
        if (!lane.pressed) {
            if (kind == TrailerBeatKind::Serve) {
                // Checked before the press, so a wrong dish or a missing order is reported as such
                // and not as a failed interaction.
                const Dish* held = c.hands[0] >= 0 ? sim.Item(c.hands[0]) : nullptr;
                if (!held || sim.ServeTarget(*held) < 0)
                    throw std::runtime_error("Trailer serving beat has no matching dish/order");
            }
            lane.signature = Signature(c, lane.target);
            lane.pressed = true;
            frame.interact = 1;
            return frame;
        }
        if (Signature(c, lane.target) != lane.signature) {
            Advance(lane, 0.38f);
        } else if (lane.dwell > kPressTimeout) {
            throw std::runtime_error("Trailer interaction failed: chef " + std::to_string(i) + " at " + b.station +
                                     ": " + c.status);
        }
        return frame;
    default:
        return frame;
    }
}

// Throws unless each chef has finished the beats and served as many dishes as they have Serve
// beats. The counters are compared as totals, so the clip needs a shift in which they began at
// zero.
void TrailerDirector::CheckClip(const std::string& clip, int32_t plannedDishes) const {
    const Sim& sim = SimRef();
    int32_t served = 0;
    for (int32_t i = 0; i < ChefCount(); ++i) {
        const TrailerLane& lane = lanes[size_t(i)];
        int32_t serves = 0;
        for (const TrailerBeat& b : lane.beats) serves += b.kind == int32_t(TrailerBeatKind::Serve) ? 1 : 0;
        const Chef& c = sim.chefs[size_t(i)];
        if (c.serves != serves) throw std::runtime_error(clip + ": chef " + std::to_string(i) + " did not serve their planned dishes");
        if (lane.index < lane.beats.size())
            throw std::runtime_error(clip + ": unfinished chef " + std::to_string(i) + " at beat " +
                                     std::to_string(lane.index) + " / " + std::to_string(lane.beats.size()) + " (" +
                                     lane.beats[lane.index].station + ")");
        served += c.serves;
    }
    int32_t discards = 0;
    // Covers all the simulation's chefs, not just those with beats: one discard or any waste fails
    // the clip.
    for (const Chef& c : sim.chefs) discards += c.discards;
    if (served != plannedDishes || sim.waste != 0 || discards != 0)
        throw std::runtime_error(clip + ": failed serving/mistake checks");
}

}  // namespace Tamsek
