// Chef movement, collision and the choice of what a chef would act on.
#include <algorithm>
#include <array>
#include <cmath>

#include "Games/Tamsek/Simulation/Sim.h"

namespace Tamsek {

namespace {
// The body counts as a square of half-width r, not a circle. With r 0.3 and a corner at (0, 0),
// the point (-0.25, -0.25) overlaps, although it is 0.35 away. Edges that just touch do not count.
bool Overlaps(Point p, float r, const WallRect& w) {
    // Strict overlap with the rectangle grown by the radius.
    return p.x + r > w.x0 && p.x - r < w.x1 && p.y + r > w.y0 && p.y - r < w.y1;
}

// Index 2 is height. A solid prop blocks only if it reaches into the band from 0 to 1.5. One
// centred at 2.0 and 0.6 tall starts at 1.7, so chefs walk under it.
bool PropIsSolid(const SceneProp& prop) {
    if (!prop.solid) return false;
    const float low = prop.position[2] - prop.size[2] / 2, high = prop.position[2] + prop.size[2] / 2;
    return high > 0 && low < 1.5f;
}

// Sizes are full extents, so half goes to each side of the centre. No rotation enters into it.
WallRect PropRect(const SceneProp& prop) {
    return {prop.position[0] - prop.size[0] / 2, prop.position[1] - prop.size[1] / 2,
            prop.position[0] + prop.size[0] / 2, prop.position[1] + prop.size[1] / 2};
}

float Length(Point p) { return std::sqrt(p.x * p.x + p.y * p.y); }

// Clearly apart (with a margin, so the exact test below is never needed to decide): no push.
inline bool FarFrom(Point p, float r, float x0, float y0, float x1, float y1) {
    const float m = r + 1e-3f;
    return p.x + m < x0 || p.x - m > x1 || p.y + m < y0 || p.y - m > y1;
}
}  // namespace

// The station test is kept apart from the rest so that StationInReach can run the other checks and
// try only the stations near the chef.
bool Sim::IsBlocked(Point p, float r) const {
    if (IsBlockedBesideStations(p, r)) return true;
    for (const Station& s : stations)
        if (std::fabs(p.x - s.position.x) < 0.5f + r && std::fabs(p.y - s.position.y) < 0.5f + r) return true;
    return false;
}

bool Sim::IsBlockedBesideStations(Point p, float r) const {
    const Kitchen& k = Layout();
    // An exterior kitchen extends the walkable area past x1 by the patio and past y1 by 0.45.
    // MoveWithCollision uses the same limits; if the two differ, a chef can stand where this
    // reports blocked.
    const float maxX = k.exterior ? k.x1 + k.patioWidth : k.x1;
    const float maxY = k.exterior ? k.y1 + 0.45f : k.y1;
    if (p.x - r < k.x0 || p.x + r > maxX || p.y - r < k.y0 || p.y + r > maxY) return true;
    // The callback returns nothing and so cannot stop the walk over the obstacles. The flag only
    // spares the remaining tests.
    bool hit = false;
    ForEachObstacle(k, [&](const WallRect& w) {
        if (!hit && Overlaps(p, r, w)) hit = true;
    });
    if (hit) return true;
    for (const SceneProp& prop : k.props)
        if (PropIsSolid(prop) && Overlaps(p, r, PropRect(prop))) return true;
    for (size_t t = 0; t < tables.size(); ++t) {
        const Point c = TablePointOf(static_cast<int32_t>(t));
        // The half extents 0.65 by 0.6 must match the table rectangle in MoveWithCollision.
        if (std::fabs(p.x - c.x) < r + 0.65f && std::fabs(p.y - c.y) < r + 0.6f) return true;
    }
    return false;
}

// Moves a circle of radius r out of w by the shortest way and leaves it alone when it is already
// clear. In a unit square from 0 to 1 with r 0.3, the point (1.1, 0.5) has its nearest point at
// (1, 0.5) and ends at (1.3, 0.5). The rectangle needs x0 <= x1 and y0 <= y1, which std::clamp
// requires.
Point Sim::PushOutOfRect(Point p, const WallRect& w, float r) {
    const Point c{std::clamp(p.x, w.x0, w.x1), std::clamp(p.y, w.y0, w.y1)};
    const float dx = p.x - c.x, dy = p.y - c.y;
    const float m = dx * dx + dy * dy;
    if (m >= r * r) return p;
    if (m > 1e-9f) {
        const float len = std::sqrt(m);
        return {c.x + dx / len * r, c.y + dy / len * r};
    }
    // The centre lies in or on the rectangle, so there is no direction to push along and dividing
    // by the length would fail. It leaves through the nearest side instead: (0.9, 0.5) in the unit
    // square goes right to x 1.3. On a tie the order is left, right, down, up.
    const float left = p.x - w.x0, right = w.x1 - p.x, down = p.y - w.y0, up = w.y1 - p.y;
    const float best = std::min(std::min(left, right), std::min(down, up));
    if (best == left) p.x = w.x0 - r;
    else if (best == right) p.x = w.x1 + r;
    else if (best == down) p.y = w.y0 - r;
    else p.y = w.y1 + r;
    return p;
}

Point Sim::MoveWithCollision(Point p, float r) const {
    const Kitchen& k = Layout();
    const float maxX = k.exterior ? k.x1 + k.patioWidth : k.x1;
    const float maxY = k.exterior ? k.y1 + 0.45f : k.y1;
    // p is captured by reference, so each push starts from where the last one left the point.
    auto push = [&](const WallRect& w) {
        if (!FarFrom(p, r, w.x0, w.y0, w.x1, w.y1)) p = PushOutOfRect(p, w, r);
    };
    // A push out of one rectangle can lead into another or over the outer limit, so the whole
    // round is repeated. The count is fixed, and the caller gets the point after the third round
    // whether or not it has settled.
    for (int pass = 0; pass < 3; ++pass) {
        // Unlike std::clamp, nested min and max stay defined when the room is narrower than the
        // chef. The upper limit then wins.
        p.x = std::min(std::max(p.x, k.x0 + r), maxX - r);
        p.y = std::min(std::max(p.y, k.y0 + r), maxY - r);
        ForEachObstacle(k, push);
        for (const SceneProp& prop : k.props)
            if (PropIsSolid(prop)) push(PropRect(prop));
        for (size_t t = 0; t < tables.size(); ++t) {
            const Point c = TablePointOf(static_cast<int32_t>(t));
            push(WallRect{c.x - 0.65f, c.y - 0.6f, c.x + 0.65f, c.y + 0.6f});
        }
        for (const Station& s : stations)
            push(WallRect{s.position.x - 0.5f, s.position.y - 0.5f, s.position.x + 0.5f, s.position.y + 0.5f});
    }
    return p;
}

// Seats are not told apart, so an active chef already standing at p makes the point taken, even
// for itself.
bool Sim::IsSpawnFree(Point p) const {
    const float r = data ? data->chefRadius : 0.3f;
    if (IsBlocked(p, r)) return false;
    // Two radii would let the chefs touch; the extra 0.1 keeps them apart. With radius 0.3 the gap
    // is 0.7.
    const float gap = 2 * r + 0.1f;
    for (int i = 0; i < kSeats; ++i) {
        const Chef& c = chefs[i];
        if (!c.active) continue;
        if (Length({c.position.x - p.x, c.position.y - p.y}) < gap) return false;
    }
    return true;
}

// A station square reaches 0.5 from its centre, so 0.86 leaves 0.36 for a chef standing in front.
// Facing 0 at (2, 3) gives (2.86, 3).
Point Sim::StationFrontPoint(const Station& s) {
    return {s.position.x + 0.86f * std::cos(s.facing), s.position.y + 0.86f * std::sin(s.facing)};
}

float Sim::Reach() const { return data ? data->reach : 0.85f; }

// Scores each candidate and returns the id with the lowest score, or -1. Station ids are the plain
// indices, floor spots start at 1000, 2000 to 2004 are single special points and tables start at
// 2100. Keep the ranges apart, because the number alone says what was chosen.
int32_t Sim::StationInReach(const Chef& chef) const {
    float bestScore = 1e9f;
    int32_t best = -1;
    const float reach = Reach();
    const Point facing{std::cos(chef.facing), std::sin(chef.facing)};
    // Every sight-line point lies within reach + 0.15 of the chef, so only stations whose square
    // (grown by the 0.02 sight radius) comes that close can block one.
    const float near = reach + 0.15f + 0.52f + 0.01f;
    // A fixed array avoids an allocation on each call. If more than 64 stations are near, the list
    // is incomplete and sightBlocked falls back to testing them all.
    std::array<int32_t, 64> nearby;
    size_t nearCount = 0;
    bool tooMany = false;
    for (const Station& s : stations) {
        if (std::fabs(s.position.x - chef.position.x) > near || std::fabs(s.position.y - chef.position.y) > near) continue;
        if (nearCount == nearby.size()) {
            tooMany = true;
            break;
        }
        // The id is used below as an index into stations, so a station's id must equal its
        // position in that list.
        nearby[nearCount++] = s.id;
    }
    auto sightBlocked = [&](Point q) {
        if (tooMany) return IsBlocked(q, 0.02f);
        if (IsBlockedBesideStations(q, 0.02f)) return true;
        for (size_t i = 0; i < nearCount; ++i) {
            const Point c = stations[nearby[i]].position;
            if (std::fabs(q.x - c.x) < 0.5f + 0.02f && std::fabs(q.y - c.y) < 0.5f + 0.02f) return true;
        }
        return false;
    };
    // A station is faced when its centre or the nearest point of its square is: a chef at one end
    // of a cabinet who faces along the row still faces that cabinet, and not only the neighbour
    // whose centre lies ahead.
    auto footprint = [&](const Station& s) {
        // For a chef inside the square this is the chef's own position, which toward then counts
        // as straight ahead.
        return Point{std::clamp(chef.position.x, s.position.x - 0.5f, s.position.x + 0.5f),
                     std::clamp(chef.position.y, s.position.y - 0.5f, s.position.y + 0.5f)};
    };
    auto toward = [&](Point q) {
        // The result is the cosine of the angle to the facing: 1 ahead, 0 beside, -1 behind. At
        // nearly zero distance there is no direction, so it counts as ahead and the division is
        // skipped.
        const Point dir{q.x - chef.position.x, q.y - chef.position.y};
        const float len = Length(dir);
        return len > 0.01f ? (dir.x / len * facing.x + dir.y / len * facing.y) : 1.0f;
    };
    auto score = [&](int32_t id, Point point, Point centre, Point faced) {
        // Returns true only if this candidate becomes the new best. The test is strict, so on a
        // tie the earlier candidate stays and the order of the calls below matters.
        const float dx = point.x - chef.position.x, dy = point.y - chef.position.y;
        const float d = std::sqrt(dx * dx + dy * dy);
        if (d > reach + 0.15f) return false;
        const float o = std::max(toward(centre), toward(faced));
        // Things behind the chef are ignored, unless the chef stands almost on the point.
        if (o < -0.2f && d > 0.18f) return false;
        // Seven points between the ends are probed. The chef's own position and the target point
        // are left out, so a block exactly there does not hide the target.
        for (int i = 1; i < 8; ++i) {
            const float f = static_cast<float>(i) / 8.0f;
            if (sightBlocked({chef.position.x + dx * f, chef.position.y + dy * f})) return false;
        }
        // Facing is traded against distance. A point 0.6 straight ahead scores 0.25 and beats one
        // 0.3 to the side, which scores 0.30.
        float s = d - 0.35f * o;
        // The current target gets a bonus so that the choice does not flicker between neighbours.
        // At 0.45 it counts as 0.23 and holds against a rival at 0.30.
        if (id == chef.target) s -= 0.22f;
        if (s < bestScore) {
            bestScore = s;
            best = id;
            return true;
        }
        return false;
    };
    static const Point kSides[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    // The chef carrying the machine can target only the machine's own station, from any side. Out
    // of reach of it the answer is -1, whatever else is near.
    if (machineStation >= 0 && static_cast<size_t>(machineStation) < stations.size() &&
        machineCarrier == chef.seat) {
        const Station& s = stations[machineStation];
        for (const Point& side : kSides)
            score(s.id, {s.position.x + side.x * 0.86f, s.position.y + side.y * 0.86f}, s.position, footprint(s));
        return best;
    }
    // This runs before any other candidate, while bestScore is still huge, so a free machine in
    // reach wins even over a closer station.
    if (machineStation >= 0 && machineCarrier < 0 && machineLock == 0) {
        if (score(2003, machinePoint, machinePoint, machinePoint)) return 2003;
    }
    // A station whose offered points all lie 0.86 m from its centre is out of reach when its centre
    // is clearly farther than reach + 0.15 + 0.86: skip it before any trigonometry.
    const float far = reach + 0.15f + 0.86f + 0.01f;
    for (const Station& s : stations) {
        if (std::fabs(s.position.x - chef.position.x) > far || std::fabs(s.position.y - chef.position.y) > far) continue;
        // These two kinds can be used from all four sides, the others only from the front. Each
        // side is scored alone and the best one counts.
        if (s.kind == static_cast<uint8_t>(StationKind::Assembly) || s.kind == static_cast<uint8_t>(StationKind::Counter)) {
            for (const Point& side : kSides)
                score(s.id, {s.position.x + side.x * 0.86f, s.position.y + side.y * 0.86f}, s.position, footprint(s));
        } else {
            score(s.id, StationFrontPoint(s), s.position, footprint(s));
        }
    }
    // A spot with a negative item is empty and offers nothing.
    for (size_t i = 0; i < floorSpots.size(); ++i)
        if (floorItems[i] >= 0) score(1000 + static_cast<int32_t>(i), floorSpots[i], floorSpots[i], floorSpots[i]);
    const Kitchen& k = Layout();
    if (k.exterior) {
        if (incident == 1) {
            const Point b{k.x1 + k.breaker.x, k.y1 + k.breaker.y - 0.45f};
            score(2000, b, b, b);
        }
        if (toolHolder < 0) score(2001, toolSpot, toolSpot, toolSpot);
        if (incident == 2 && !kidScolded) score(2002, incidentPoint, incidentPoint, incidentPoint);
        for (size_t j = 0; j < tables.size(); ++j) {
            const Point c = TablePointOf(static_cast<int32_t>(j));
            for (const Point& side : kSides) {
                // Table sides are offered at 0.99 because a table is larger than a station. Here
                // facing is judged towards the side point, not the table's centre.
                const Point p{c.x + side.x * 0.99f, c.y + side.y * 0.99f};
                score(2100 + static_cast<int32_t>(j), p, p, p);
            }
        }
    }
    // This one is outside the exterior block, so it applies in each kitchen.
    if (incident == 4 && chef.HandsEmpty() && toolHolder != chef.seat) score(2004, incidentPoint, incidentPoint, incidentPoint);
    return best;
}

void Sim::MoveChef(Chef& chef, const InputFrame& frame) {
    chef.actionTime = std::max(0.0f, chef.actionTime - kTickSeconds);
    float speedF = 1, accelF = 1, brakeF = 1;
    // Near the point of incident 4 the brake drops more than the speed does, so the chef slides on
    // after the stick is released.
    if (incident == 4 && Length({chef.position.x - incidentPoint.x, chef.position.y - incidentPoint.y}) <= 0.72f) {
        speedF = 0.55f;
        accelF = 0.45f;
        brakeF = 0.3f;
    }
    const float moveSpeed = data ? data->moveSpeed : 3.6f;
    const float accel = data ? data->accel : 24;
    const float brake = data ? data->brake : 30;
    // Without twoHands a chef is 12 percent faster, 4.032 instead of 3.6 by default, and also
    // speeds up more quickly.
    const float top = moveSpeed * (chef.twoHands ? 1.0f : 1.12f) * speedF;
    Point stick{frame.moveX, frame.moveZ};
    // A value that is not finite would enter the velocity and stay there on later ticks.
    if (!std::isfinite(stick.x) || !std::isfinite(stick.y)) stick = {0, 0};
    const float stickLen = Length(stick);
    // Only long sticks are shortened, so a full diagonal (1, 1) is no faster than a straight push
    // and a half push still gives half speed.
    if (stickLen > 1) stick = {stick.x / stickLen, stick.y / stickLen};
    if (stickLen > 0.01f) {
        const Point want{stick.x * top, stick.y * top};
        Point change{want.x - chef.velocity.x, want.y - chef.velocity.y};
        // This is the largest velocity change in one tick. With twoHands and the default 24 it is
        // 0.2, so 3.6 is reached from rest in 18 ticks.
        const float limit = accel * (chef.twoHands ? 1.0f : 1.25f) * accelF / 120.0f;
        const float len = Length(change);
        if (len > limit) change = {change.x / len * limit, change.y / len * limit};
        chef.velocity = {chef.velocity.x + change.x, chef.velocity.y + change.y};
        // Facing changes only while the stick is pushed, so a chef who stops keeps facing the same
        // target.
        chef.facing = std::atan2(stick.y, stick.x);
    } else {
        const float v = Length(chef.velocity);
        const float b = brake * brakeF / 120.0f;
        // Stopping outright below one brake step keeps the chef from reversing and avoids dividing
        // by a zero speed.
        if (v <= b) chef.velocity = {0, 0};
        else chef.velocity = {chef.velocity.x * (1 - b / v), chef.velocity.y * (1 - b / v)};
    }
    // Must be saved before the move, or it would equal the new position.
    chef.previousPosition = chef.position;
    const float r = data ? data->chefRadius : 0.3f;
    chef.position = MoveWithCollision(
        {chef.position.x + chef.velocity.x / 120.0f, chef.position.y + chef.velocity.y / 120.0f}, r);
    // Collision moves the position but leaves the velocity alone, so walk time also runs while a
    // chef pushes against a wall.
    if (Length(chef.velocity) > 0.2f) chef.walkTime += kTickSeconds;
    // Chosen after the move, so that the actions of this tick see what is in reach at the new
    // position.
    chef.target = StationInReach(chef);
}

// The two swaps belong together. An early return between them would leave the hands exchanged for
// later ticks.
void Sim::ApplyWithSwappedHands(Chef& chef, const InputFrame& frame, int32_t servesBefore) {
    chef.SwapHands();
    chef.target = StationInReach(chef);
    DoAction(chef, frame, servesBefore);
    chef.SwapHands();
    chef.target = StationInReach(chef);
}

void Sim::TickChef(Chef& chef, const InputFrame& frame) {
    // Taken once before anything happens, so two actions in one tick are measured from the same
    // count.
    const int32_t servesBefore = chef.serves;
    MoveChef(chef, frame);
    if (!chef.twoHands) {
        // Without twoHands there is one set of actions, so either button of a pair triggers it.
        InputFrame f = frame;
        f.interact = frame.interact || frame.otherInteract;
        f.work = frame.work || frame.otherWork;
        DoAction(chef, f, servesBefore);
        return;
    }
    const bool busy = frame.interact || frame.work;
    if (!frame.otherInteract && !frame.otherWork) {
        // With the first hand empty and the second full, drop and held work go to the second hand
        // even though no button of that hand is pressed.
        if (!busy && chef.hands[0] < 0 && chef.hands[1] >= 0 && (frame.drop || frame.workHeld))
            ApplyWithSwappedHands(chef, frame, servesBefore);
        else
            DoAction(chef, frame, servesBefore);
        return;
    }
    if (!busy) {
        // Only the other hand's buttons are down. They take the place of the main ones, and the
        // rest of the frame is kept.
        InputFrame f = frame;
        f.interact = frame.otherInteract;
        f.work = frame.otherWork;
        ApplyWithSwappedHands(chef, f, servesBefore);
        return;
    }
    // Both sides are pressed: the main hand acts first, and the other then sees the result. Its
    // frame starts blank apart from interact, so a drop or work input is not applied twice.
    DoAction(chef, frame, servesBefore);
    if (frame.otherInteract) {
        InputFrame f;
        f.interact = 1;
        ApplyWithSwappedHands(chef, f, servesBefore);
    }
}

void Sim::CycleTicketFocus(Chef& chef, int32_t direction) {
    std::vector<int32_t> ids;
    for (const Customer& c : customers)
        if (c.state == 1 || c.state == 2) ids.push_back(c.id);
    // With nobody in state 1 or 2 there is nothing to focus, and the division by count below is
    // never reached.
    if (ids.empty()) {
        chef.ticket = -1;
        return;
    }
    const int32_t count = static_cast<int32_t>(ids.size());
    auto it = std::find(ids.begin(), ids.end(), chef.ticket);
    if (it != ids.end()) {
        const int64_t i = it - ids.begin();
        // Wraps both ways: with 3 tickets, going back from index 0 gives (3 + 0 - 1) % 3 = 2. The
        // second addition covers steps larger than the list, where the remainder can be negative.
        // 64 bits keep the sum from overflowing.
        const int64_t next = ((static_cast<int64_t>(count) + i + direction) % count + count) % count;
        chef.ticket = ids[static_cast<size_t>(next)];
    } else {
        // The focused ticket is gone or none was set, so the cycle enters from the end that
        // matches the direction.
        chef.ticket = direction <= 0 ? ids.back() : ids.front();
    }
}

}  // namespace Tamsek
