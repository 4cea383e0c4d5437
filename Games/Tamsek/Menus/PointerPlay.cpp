// Pointer and touch play: picking under the pointer, the click walk, the touch hold and their
// marks (the route grid lies in Pointer.cpp).
#include "Games/Tamsek/Menus/PointerPlay.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

#include "Engine/Platform/Input.h"
#include "Games/Tamsek/Data/DataSet.h"
#include "Games/Tamsek/Rendering/Renderer.h"
#include "Games/Tamsek/UI/Canvas.h"

namespace Tamsek {

namespace {

constexpr float kPi = 3.14159265358979f;

float Distance(Point a, Point b) { return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y)); }

// True while some station names this seat as its cueChef; the click walk then neither starts,
// presses nor holds.
bool HandsOnWorker(const Sim& sim, int32_t seat) {
    for (const Station& s : sim.stations)
        if (s.cueChef == seat) return true;
    return false;
}

uint32_t Rgba(uint32_t rgb, uint32_t alpha) {
    return IM_COL32((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, alpha);
}

}  // namespace

// The seat is checked against kSeats, and the chef against both the Sim's count and kSeats, so
// after a true result the chef may be used as an index. A null Sim gives false.
bool PointerPlay::ChefValid(const PointerPlayView& view) const {
    const Sim* sim = view.sim;
    const int32_t seat = view.seat, chef = view.chef;
    return sim && seat >= 0 && seat < kSeats && chef >= 0 && chef < sim->chefCount && chef < kSeats;
}

// Tells whether a chef can walk straight from a to b, by testing points at most 6 cm apart. For
// 0.5 m that is ceil(8.33) = 9 steps of about 5.6 cm.
bool PointerPlay::Path(const PointerPlayView& view, Point a, Point b) const {
    const Sim* sim = view.sim;
    if (!sim) return false;
    const float r = view.data->chefRadius;
    const float len = Distance(a, b);
    // At least one step, so that equal points don't divide by zero in sample and b is still
    // tested.
    const int32_t n = std::max(1, int32_t(std::ceil(len / 0.06f)));
    auto sample = [&](int32_t i) {
        const float f = float(i) / float(n);
        return Point{a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f};
    };
    auto free = [&](int32_t i) {
        const Point q = sample(i);
        // A spot counts as free when the collision push moves a chef standing there by 2 mm or
        // less.
        return Distance(sim->MoveWithCollision(q, r), q) <= 0.002f;
    };
    // Samples lo..hi are free for certain when one circle around them all touches nothing (the
    // Sim's blocking test is a looser box than its push-out); only the rest are tested one by one.
    auto clear = [&](auto&& self, int32_t lo, int32_t hi) -> bool {
        // One or two samples are tested directly, which also ends the recursion.
        if (hi - lo < 2) {
            for (int32_t i = lo; i <= hi; ++i)
                if (!free(i)) return false;
            return true;
        }
        const Point p = sample(lo), q = sample(hi);
        const Point m{(p.x + q.x) / 2, (p.y + q.y) / 2};
        // The circle reaches from the middle past both end samples by the chef's radius plus 1 cm,
        // so it holds the chef at the samples between. If it is blocked, nothing is decided yet
        // and the run is halved.
        if (!sim->IsBlocked(m, r + Distance(p, q) / 2 + 0.01f)) return true;
        const int32_t mid = (lo + hi) / 2;
        return self(self, lo, mid) && self(self, mid + 1, hi);
    };
    // Starts at sample 1: the point a itself is not tested, so a chef touching a counter can still
    // leave it.
    return clear(clear, 1, n);
}

// Gives the points to walk through after from, or an empty list when there is no way. The last
// point may be a cell near to rather than to itself, so a caller that needs the exact spot must
// compare.
std::vector<Point> PointerPlay::Route(const PointerPlayView& view, Point from, Point to) const {
    std::vector<Point> none;
    const Sim* sim = view.sim;
    if (!sim) return none;
    auto PointerPath = [&](Point a, Point b) { return Path(view, a, b); };
    // A clear straight line needs no grid, which keeps most of the work out of simple clicks.
    if (PointerPath(from, to)) return {to};
    // RouteGrid stores a reference to this function, so it must be a named object that outlives
    // the grid. Passing the lambda itself would leave the grid with a dead temporary.
    const std::function<bool(Point, Point)> straight = PointerPath;
    RouteGrid grid(*sim, view.data->chefRadius, straight);
    if (!grid.Inside(to, 0.85f)) return none;
    // The chef must be able to step straight onto the start cell. The goal cell just has to be
    // near, as the target may stand where no clear line leads to it.
    const int32_t start = grid.NearestCell(from, true), goal = grid.NearestCell(to, false);
    if (start < 0 || goal < 0) return none;
    std::vector<Point> points = grid.Search(start, goal);
    if (points.empty()) return none;
    // The exact target is added when the last leg is clear; otherwise the route ends at the goal
    // cell.
    if (PointerPath(points.back(), to)) points.push_back(to);

    std::vector<Point> result;
    Point cur = from;
    size_t i = 0;
    // Straightens the grid's zigzag: from the current point it jumps to the farthest later point
    // in a clear line and drops those between.
    for (;;) {
        while (i < points.size() && Distance(points[i], cur) <= 0.05f) ++i;
        if (i >= points.size()) break;
        // The next point must be reachable at the least; if it is not, the whole route is given up
        // rather than cut short.
        if (!PointerPath(cur, points[i])) return none;
        // Runs from the last point down to i + 1: with five points and i at 1, j takes 4, 3 and 2.
        for (size_t j = points.size(); j-- > i + 1;)
            if (PointerPath(cur, points[j])) {
                i = j;
                break;
            }
        cur = points[i];
        result.push_back(cur);
    }
    // The points all lay within 5 cm of the chef. An empty list would read as no route, so the
    // target itself is returned.
    if (result.empty()) result.push_back(to);
    return result;
}

// The first kind that matches wins: stations by ray, then tables, the patio's breaker, tool and
// kid, the machine, the spill and items on the floor. If none does, target stays -1 and the pick
// is bare floor.
PointerPick PointerPlay::Pick(const PointerPlayView& view, Point pointer) const {
    PointerPick pick;
    const Sim* sim = view.sim;
    if (!sim) return pick;
    const Renderer& renderer = *view.renderer;
    const glm::vec2 floor = renderer.ScreenToGround({pointer.x, pointer.y}, 0);
    // Tables are matched at a height of 0.8, since a point on a raised top lies over another floor
    // point when seen at an angle.
    const glm::vec2 top = renderer.ScreenToGround({pointer.x, pointer.y}, 0.8f);
    pick.floor = {floor.x, floor.y};
    pick.anchor = pick.floor;

    // Pixels become -1..1 across the viewport, with y turned upwards: in an 800 x 450 viewport at
    // the origin, (400, 0) gives 0 and 1. The max avoids dividing by zero.
    const float nx = 2 * (pointer.x - renderer.viewportX) / float(std::max(renderer.viewportWidth, 1)) - 1;
    const float ny = 1 - 2 * (pointer.y - renderer.viewportY) / float(std::max(renderer.viewportHeight, 1));
    const glm::mat4 inv = glm::inverse(renderer.viewProj);
    // The pointer's points on the near and far planes are taken back into the world. The segment
    // runs from one to the other, so a smaller t is closer to the camera.
    glm::vec4 a = inv * glm::vec4(nx, ny, -1, 1), b = inv * glm::vec4(nx, ny, 1, 1);
    a /= a.w;
    b /= b.w;
    const float origin[3] = {a.x, a.y, a.z}, direction[3] = {b.x - a.x, b.y - a.y, b.z - a.z};

    // 2 is what RayHitsBox returns for a miss, so a miss can't pass the test below.
    float best = 2;
    for (const Station& s : sim->stations) {
        const bool low = s.kind == uint8_t(StationKind::Assembly) || s.kind == uint8_t(StationKind::Service) ||
                         s.kind == uint8_t(StationKind::Counter);
        const float lo[3] = {s.position.x - 0.49f, s.position.y - 0.49f, 0};
        const float hi[3] = {s.position.x + 0.49f, s.position.y + 0.49f, low ? 0.98f : 1.35f};
        const float t = RayHitsBox(origin, direction, lo, hi);
        if (!(t < best)) continue;
        best = t;
        pick.target = s.id;
        pick.anchor = s.position;
        // A farther station may have left its points here.
        pick.goals.clear();
        // These two kinds can be used from four sides, the others just from the side they face.
        // The points lie 0.86 m from the centre, 0.37 m outside the box tested above.
        if (s.kind == uint8_t(StationKind::Assembly) || s.kind == uint8_t(StationKind::Counter)) {
            for (const Point d : {Point{0.86f, 0}, Point{-0.86f, 0}, Point{0, 0.86f}, Point{0, -0.86f}})
                pick.goals.push_back({s.position.x + d.x, s.position.y + d.y});
        } else {
            pick.goals.push_back({s.position.x + 0.86f * std::cos(s.facing), s.position.y + 0.86f * std::sin(s.facing)});
        }
    }
    if (pick.target >= 0) return pick;

    const Kitchen& k = sim->Layout();
    for (size_t j = 0; j < sim->tables.size(); ++j) {
        const Point p = TablePoint(k, int32_t(j));
        if (std::fabs(top.x - p.x) > 0.68f || std::fabs(top.y - p.y) > 0.64f) continue;
        pick.target = AimTable + int32_t(j);
        pick.anchor = p;
        // Standing points just over 0.3 m beyond the tested area: 0.99 - 0.68 in x and 0.96 - 0.64
        // in y.
        pick.goals = {{p.x + 0.99f, p.y}, {p.x - 0.99f, p.y}, {p.x, p.y + 0.96f}, {p.x, p.y - 0.96f}};
        return pick;
    }

    const Point f = pick.floor;
    auto take = [&](int32_t target, Point anchor, Point goal) {
        pick.target = target;
        pick.anchor = anchor;
        pick.goals = {goal};
        return pick;
    };
    if (k.exterior) {
        if (sim->incident == 1) {
            // The breaker's position is stored relative to the (x1, y1) corner of the kitchen.
            const Point breaker{k.x1 + k.breaker.x, k.y1 + k.breaker.y};
            if (Distance(f, breaker) <= 0.7f) return take(AimBreaker, breaker, {breaker.x, breaker.y - 0.45f});
        }
        if (sim->toolHolder < 0 && Distance(f, sim->toolSpot) <= 0.55f)
            return take(AimExtinguisher, sim->toolSpot, sim->toolSpot);
        if (sim->incident == 2 && !sim->kidScolded && Distance(f, sim->incidentPoint) <= 0.7f)
            return take(AimKid, sim->incidentPoint, sim->incidentPoint);
    }
    if (sim->machineStation >= 0 && sim->machineCarrier < 0 && sim->machineLock == 0 &&
        Distance(f, sim->machinePoint) <= 0.6f)
        return take(AimMachine, sim->machinePoint, sim->machinePoint);
    if (sim->incident == 4 && Distance(f, sim->incidentPoint) <= 0.72f)
        return take(AimSpill, sim->incidentPoint, sim->incidentPoint);
    // Spots and items are parallel lists, so the index is held within both. A negative item means
    // an empty spot.
    for (size_t i = 0; i < sim->floorSpots.size() && i < sim->floorItems.size(); ++i)
        if (sim->floorItems[i] >= 0 && Distance(f, sim->floorSpots[i]) <= 0.45f)
            return take(AimFloorSpot + int32_t(i), sim->floorSpots[i], sim->floorSpots[i]);
    return pick;
}

// Plans a walk to the pick and returns whether there is one. The old walk is dropped first, so a
// failed call leaves the chef without one.
bool PointerPlay::SetTarget(const PointerPlayView& view, const PointerPick& pick, bool leftHand) {
    walk = {};
    if (!ChefValid(view)) return false;
    const Sim* sim = view.sim;
    const Chef& chef = sim->chefs[size_t(view.chef)];
    const float r = view.data->chefRadius;
    std::vector<Point> route;
    Point goal;
    if (pick.target < 0) {
        route = Route(view, chef.position, pick.floor);
        if (route.empty()) return false;
        // Where the route really ends, which may be a cell beside the clicked point; aiming for
        // the click itself could leave the walk unable to arrive.
        goal = route.back();
    } else {
        float bestLength = 1e9f;
        for (const Point g : pick.goals) {
            // Cheap tests come before Route, which is the costly part of trying a point.
            if (sim->IsBlocked(g, r + 0.01f)) continue;
            // A copy of the chef is put at the point, facing the target, to ask the Sim what it
            // would reach from there. A point from which it would reach something else is of no
            // use.
            Chef probe = chef;
            probe.position = g;
            probe.facing = std::atan2(pick.anchor.y - g.y, pick.anchor.x - g.x);
            probe.target = -1;
            if (sim->StationInReach(probe) != pick.target) continue;
            std::vector<Point> candidate = Route(view, chef.position, g);
            // Route may stop at a nearby cell, but the reach was tested at g, so the end must lie
            // within 5 cm of it.
            if (candidate.empty() || Distance(candidate.back(), g) > 0.05f) continue;
            float length = 0;
            Point at = chef.position;
            for (const Point p : candidate) {
                length += Distance(at, p);
                at = p;
            }
            // The shortest walk wins, measured along the route from the chef; the first one is
            // kept on a tie.
            if (length < bestLength) {
                bestLength = length;
                route = std::move(candidate);
                goal = g;
            }
        }
        if (route.empty()) return false;
    }
    PointerWalk& w = walk;
    w.active = true;
    w.leftHand = leftHand;
    w.target = pick.target;
    w.anchor = pick.target < 0 ? goal : pick.anchor;
    w.goal = goal;
    w.route = std::move(route);
    w.lastPos = chef.position;
    return true;
}

// Tells whether work should be held on the target after the interact press. The special aims must
// be handled before the station index, as their ids are no indices.
bool PointerPlay::TargetAllowed(const PointerPlayView& view, const Chef& chef) const {
    const Sim* sim = view.sim;
    if (!sim) return false;
    const PointerWalk& w = walk;
    // The left hand counts just for a chef with two hands; otherwise hand 0 is looked at whichever
    // button was used.
    const int32_t hand = w.leftHand && chef.twoHands ? chef.hands[1] : chef.hands[0];
    const bool empty = hand < 0;
    if (w.target == AimBreaker) return empty && sim->incident == 1;
    if (w.target == AimSpill) return chef.HandsEmpty() && sim->incident == 4;
    // Whoever holds the tool can work on nothing but the station of incident 3.
    if (sim->toolHolder == chef.seat)
        return sim->incident == 3 && sim->incidentStation >= 0 && w.target == sim->incidentStation;
    // Table ids start at 2100, so 2103 is table 3. The breaker and the spill have lower ids and
    // were answered above.
    if (w.target >= AimTable) {
        const size_t j = size_t(w.target - AimTable);
        return empty && j < sim->tables.size() && sim->tables[j].state == 5;
    }
    // Floor spots, the tool, the kid and the machine end up here: they get the one press and no
    // held work.
    if (w.target < 0 || size_t(w.target) >= sim->stations.size()) return false;
    const Station& s = sim->stations[size_t(w.target)];
    if (s.kind == uint8_t(StationKind::Assembly) || s.kind == uint8_t(StationKind::Trash)) return !empty;
    // Stations that keep working while work is held: chopping, starting or rescuing a batch,
    // clearing a burnt one, or the batch that waits for this chef's hands.
    if (s.kind == uint8_t(StationKind::Prep)) return s.def >= 0 && sim->DefOf(s).manual > 0;
    if (s.state == uint8_t(CookState::Loaded) || s.state == uint8_t(CookState::Burnt)) return true;
    if (s.state == uint8_t(CookState::Burning) && s.kind == uint8_t(StationKind::Fryer) && empty) return true;
    return sim->CueTargetStation(chef) == s.id;
}

// Turns the walk into input for this frame: first the stick along the route, then a small push to
// face the target, then one interact press, then held work until it is done.
void PointerPlay::Move(const PointerPlayView& view, InputFrame& frame, float dt) {
    PointerWalk& w = walk;
    const Sim* sim = view.sim;
    if (!w.active || !sim) return;
    if (view.seat > 7 || !ChefValid(view)) {
        w = {};
        return;
    }
    // The player's own input ends the walk; a stick within 0.1 of rest is taken as noise.
    const bool manual = std::sqrt(frame.moveX * frame.moveX + frame.moveZ * frame.moveZ) > 0.1f || frame.work ||
                        frame.otherWork || frame.workHeld || frame.drop;
    if (manual || w.elapsed > 45) {
        w = {};
        return;
    }
    // A long frame counts as 0.1 s at most, so a hitch doesn't use up the time limits below.
    dt = std::clamp(dt, 0.0f, 0.1f);
    w.elapsed += dt;
    const Chef& chef = sim->chefs[size_t(view.chef)];
    auto pressWork = [&] {
        if (w.leftHand) frame.otherWork = 1;
        else frame.work = 1;
    };

    if (w.acted) {
        w.holdTime += dt;
        if (chef.work != 0) w.sawBusy = true;
        // The Sim has not ticked since the press, so the chef's state can't show its effect yet.
        // Work stays held and nothing is judged.
        if (sim->tick <= w.actTick) {
            if (w.allowed) pressWork();
            return;
        }
        // A status that runs out at another tick than the one noted at the press is a new message
        // to an idle chef, taken as the answer to it.
        const bool newMessage = !chef.status.empty() && chef.statusUntil > sim->tick &&
                                chef.statusUntil != w.statusExpiry && chef.work == 0;
        // Work is let go once the chef has been busy and is idle again, has lost the target, may
        // no longer work on it, or has held for 20 s.
        const bool keep = w.allowed && !HandsOnWorker(*sim, chef.seat) && TargetAllowed(view, chef) &&
                          !(w.sawBusy && chef.work == 0) && !newMessage && chef.target == w.target &&
                          w.holdTime <= 20;
        if (keep) pressWork();
        else w = {};
        return;
    }

    // The kid can move, so the route is planned again once it is over 0.45 m from where the walk
    // was aimed.
    if (w.target == AimKid && Distance(sim->incidentPoint, w.anchor) > 0.45f) {
        PointerPick kid;
        kid.target = AimKid;
        kid.goals = {sim->incidentPoint};
        kid.anchor = sim->incidentPoint;
        // Copied because SetTarget resets the walk that w refers to; afterwards w is the new walk.
        const bool left = w.leftHand;
        if (!SetTarget(view, kid, left)) return;
    }

    while (w.next < w.route.size() && Distance(w.route[w.next], chef.position) <= 0.12f) ++w.next;
    const float d = Distance(chef.position, w.goal);
    // The Sim may pick up the target before the goal is reached; then 0.26 m is near enough
    // instead of 0.1 m.
    const bool aimed = w.target >= 0 && chef.target == w.target;
    if (d >= 0.1f && !(aimed && d < 0.26f)) {
        const Point aim = w.next < w.route.size() ? w.route[w.next] : w.goal;
        const Point v{aim.x - chef.position.x, aim.y - chef.position.y};
        const float L = std::sqrt(v.x * v.x + v.y * v.y);
        if (L > 0.01f) {
            const float k = chef.twoHands ? 1.0f : 1.12f;
            // Full stick until the point is near, then less, so the chef doesn't run past it. With
            // a moveSpeed of 3 and two hands the limit is 0.36 m, so 0.18 m to go gives half.
            const float m = std::min(1.0f, L / std::max(0.12f, k * view.data->moveSpeed * 0.12f));
            frame.moveX = v.x / L * m;
            frame.moveZ = v.y / L * m;
        }
        // Progress means 4 cm from the last noted place. After more than 0.9 s without it,
        // something is in the way and the route is planned anew from here.
        if (Distance(chef.position, w.lastPos) > 0.04f) {
            w.lastPos = chef.position;
            w.stuck = 0;
        } else {
            w.stuck += dt;
            if (w.stuck > 0.9f) {
                w.route = Route(view, chef.position, w.goal);
                if (w.route.empty()) {
                    w = {};
                    return;
                }
                w.next = 0;
                w.stuck = 0;
            }
        }
        return;
    }
    // A walk to bare floor is done on arrival.
    if (w.target < 0) {
        w = {};
        return;
    }
    if (!aimed) {
        const Point v{w.anchor.x - chef.position.x, w.anchor.y - chef.position.y};
        const float L = std::sqrt(v.x * v.x + v.y * v.y);
        // Near enough but facing elsewhere: a push of 0.08 towards the target turns the chef with
        // little movement, until the Sim reports the target. Right on top of it there is no
        // direction to push in.
        if (L > 0.01f) {
            frame.moveX = 0.08f * v.x / L;
            frame.moveZ = 0.08f * v.y / L;
        }
        return;
    }
    if (HandsOnWorker(*sim, chef.seat)) return;
    w.allowed = TargetAllowed(view, chef);
    // The tick and the status expiry are noted before the press goes in, so the acted branch can
    // tell what came after it.
    w.actTick = sim->tick;
    w.statusExpiry = chef.statusUntil;
    if (w.leftHand) frame.otherInteract = 1;
    else frame.interact = 1;
    // From the next frame on, the acted branch takes over, so interact is pressed once per walk.
    w.acted = true;
    if (w.allowed) pressWork();
}

// True when the point belongs to the interface or lies outside the viewport, so that a click there
// must not reach the kitchen. p is in window pixels.
bool PointerPlay::OverInterface(const PointerPlayView& view, Point p) const {
    const Renderer& renderer = *view.renderer;
    if (ImGui::GetCurrentContext()) {
        const ImGuiContext& g = *ImGui::GetCurrentContext();
        // The screens' full-window layers have no background and pass the kitchen through; any
        // other window under the pointer keeps it.
        const bool window = g.HoveredWindow && !(g.HoveredWindow->Flags & ImGuiWindowFlags_NoBackground);
        if (ImGui::IsAnyItemHovered() || ImGui::IsAnyItemActive() || g.HoveredIdPreviousFrame != 0 ||
            (ImGui::GetIO().WantCaptureMouse && window))
            return true;
    }
    if (p.x < renderer.viewportX || p.y < renderer.viewportY || p.x > renderer.viewportX + float(renderer.viewportWidth) ||
        p.y > renderer.viewportY + float(renderer.viewportHeight))
        return true;
    const UI::Restore<UI::ViewRecord> screenView(UI::View, UI::ScreenView());
    // Converts p into design units for one anchor and zoom: at a scale of 0.5 with no offset,
    // pixel (100, 50) is (200, 100). It overwrites UI::View, which screenView puts back at the
    // end.
    auto design = [&](float ax, float ay, float zoom) {
        UI::View.anchorX = ax;
        UI::View.anchorY = ay;
        UI::View.zoom = zoom;
        const UI::Canvas c(false);
        return Point{(p.x - c.offsetX) / c.scale, (p.y - c.offsetY) / c.scale};
    };
    const float zoom = UI::Compact ? UI::CompactZoom : 1.0f;
    // The bars hang from different edges, so the same pixel has other design coordinates for the
    // top, the bottom and the recipe book.
    const Point top = design(0, 0, zoom), bottom = design(0.5f, 1, zoom);
    const Point book = design(0, 0, std::min(1.15f, UI::CompactZoom));
    if (view.recipeBook && book.x >= 24 && book.x <= 294 && book.y >= 142 && book.y <= 762) return true;
    if (top.y < (UI::Compact ? 86.0f : 106.0f)) return true;
    if (bottom.y > 790) return true;
    // This one is already in pixels and is compared with p directly; a width of 0 means there is
    // no strip.
    const UI::PixelRect& strip = view.orderStrip;
    if (strip.width > 0 && p.x >= strip.x && p.x <= strip.x + strip.width && p.y >= strip.y &&
        p.y <= strip.y + strip.height)
        return true;
    if (view.touchMode) {
        const TouchLayoutRects l = TouchLayout();
        // The touch circles are taken 10 % larger than their radius, so a finger slightly off a
        // button doesn't send the chef walking.
        for (int i = 0; i < 3; ++i)
            if (Distance(p, l.centre[i]) <= 1.1f * l.radius[i]) return true;
    }
    return false;
}

void PointerPlay::Click(const PointerPlayView& view, bool inputEnabled) {
    // Cleared first, so that the early returns below leave no old mark behind.
    highlight.target = -1;
    // Press edges come from the buttons of the frame before, whatever this frame ignores.
    const Vorn::Input::InputState& in = Vorn::Input::State();
    const bool leftDown = in.mouseDown[0], rightDown = in.mouseDown[1];
    previousButtons = buttons;
    // Bit 0 is the left button and bit 1 the right.
    buttons = uint8_t((leftDown ? 1 : 0) | (rightDown ? 2 : 0));
    const Sim* sim = view.sim;
    const bool running = sim && !sim->finished;
    if (!view.pointerOn || !inputEnabled || !running || !ChefValid(view) || HandsOnWorker(*sim, view.chef) ||
        view.busyElsewhere) {
        // A walk or hold left alive here would carry on by itself once play resumes.
        walk = {};
        hold = {};
        return;
    }
    const Point p{float(in.cursorX * in.cursorScaleX), float(in.cursorY * in.cursorScaleY)};
    // Leaves the walk going: moving the pointer across a panel doesn't stop the chef.
    if (OverInterface(view, p)) return;
    const PointerPick pick = Pick(view, p);
    highlight = {pick.target, pick.anchor};
    if (Vorn::Input::TouchPointer) {
        UI::Restore<UI::ViewRecord> screenView(UI::View, UI::ScreenView());
        const UI::Canvas c(false);
        Press(view, pick, p, c.scale, UI::FrameSeconds(view.fixedStep), leftDown);
        return;
    }
    hold = {};
    if (pick.target >= 0 && ImGui::GetCurrentContext()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    const bool leftClick = leftDown && !(previousButtons & 1), rightClick = rightDown && !(previousButtons & 2);
    // A right click on bare floor stops the walk; on a target it walks there for the left hand.
    if (rightClick && pick.target < 0) {
        walk = {};
        return;
    }
    if (leftClick || rightClick)
        if (!SetTarget(view, pick, rightClick)) view.toast("Cannot reach that spot", 1.8f);
}

// Tells a tap from a hold. A tap acts on release, for the right hand; a hold of 0.45 s acts at
// once, for the left hand, or stops the walk when it is on bare floor.
void PointerPlay::Press(const PointerPlayView& view, const PointerPick& pick, Point pointer, float scale, float dt,
                        bool down) {
    PointerHold& h = hold;
    const bool pressed = down && !h.pressing && !(previousButtons & 1);
    const bool released = !down && h.pressing;
    if (!down && !released) {
        // A lifted finger hovers over nothing, so there is nothing to mark.
        highlight.target = -1;
        return;
    }
    if (pressed) {
        h = {};
        h.pressing = true;
        h.press = pointer;
        h.pick = pick;
    }
    if (!h.pressing) return;
    if (down) {
        h.held += std::clamp(dt, 0.0f, 0.1f);
        // A drift of more than 18 design units (9 pixels at a scale of 0.5) is a drag and drops
        // the hold. The same touch can't start another, since pressed needs the button up in the
        // frame before.
        if (Distance(pointer, h.press) > 18 * scale) {
            h = {};
            highlight.target = -1;
            return;
        }
        // The mark stays on what was first touched, even if the finger has slid a little.
        highlight = {h.pick.target, h.pick.anchor};
        if (!h.fired && h.held >= 0.45f) {
            // Set before acting, so the hold acts once and the release after it does nothing.
            h.fired = true;
            if (h.pick.target < 0) walk = {};
            else if (!SetTarget(view, h.pick, true)) view.toast("Cannot reach that spot", 1.8f);
        }
        return;
    }
    // In touch mode a tap on bare floor is left out, as walking there is the stick's part.
    if (!h.fired && !(h.pick.target < 0 && view.touchMode))
        if (!SetTarget(view, h.pick, false)) view.toast("Cannot reach that spot", 1.8f);
    h = {};
}

// The ring is laid on the floor in world space and projected point by point, so it follows the
// perspective. size is divided by 65 to get metres: 30 gives a radius of about 0.46.
void PointerPlay::DrawGroundRing(const PointerPlayView& view, const UI::Canvas& canvas, Point centre, float size,
                                 uint32_t colour) const {
    if (!canvas.list) return;
    ImVec2 points[32];
    for (int i = 0; i < 32; ++i) {
        const float a = float(i) * 2 * kPi / 32;
        const glm::vec2 s = view.renderer->WorldToScreen(
            glm::vec3(centre.x + std::cos(a) * size / 65, centre.y + std::sin(a) * size / 65, 0.04f));
        points[i] = ImVec2(s.x, s.y);
    }
    canvas.list->AddPolyline(points, 32, colour, ImDrawFlags_Closed, 2 * canvas.scale);
}

void PointerPlay::DrawMarks(const PointerPlayView& view, const UI::Canvas& canvas) const {
    if (!view.pointerOn || !view.sim || !canvas.list) return;
    if (highlight.target >= 0) DrawGroundRing(view, canvas, highlight.anchor, 30, Rgba(0xE9BE5C, 210));
    const PointerHold& h = hold;
    if (Vorn::Input::TouchPointer && h.pressing && !h.fired && h.held > 0.08f) {
        // The arc starts after 0.08 s, so a quick tap shows none, and is full at 0.08 + 0.37 =
        // 0.45 s, when Press fires. At 0.265 s it is half drawn.
        const float f = std::clamp((h.held - 0.08f) / 0.37f, 0.0f, 1.0f), s = canvas.scale;
        canvas.list->AddCircle(ImVec2(h.press.x, h.press.y), 34 * s - 0.5f, Rgba(0xFFFCF0, 170), 40, 5 * s);
        ImVec2 arc[41];
        for (int i = 0; i <= 40; ++i) {
            // Starts at the top and runs clockwise, as y grows downwards on the screen.
            const float a = -kPi / 2 + float(i) / 40 * f * 2 * kPi;
            arc[i] = ImVec2(h.press.x + std::cos(a) * 34 * s, h.press.y + std::sin(a) * 34 * s);
        }
        canvas.list->AddPolyline(arc, 41, UI::Theme.Highlight, 0, 5 * s);
    }
    // The goal ring pulses between 0.6 and 1 times 16, a radius of about 0.15 to 0.25 m.
    if (walk.active)
        DrawGroundRing(view, canvas, walk.goal, (0.8f + 0.2f * std::sin(9 * view.clock)) * 16, Rgba(0x317D6D, 230));
}

// Fills the frame from the touch controls. Stick and presses are cleared first, so nothing carries
// over from the frame before.
void PointerPlay::ReadTouch(const PointerPlayView& view, bool inputEnabled, InputFrame* frame) {
    TouchControls& t = controls;
    t.stick[0] = t.stick[1] = 0;
    t.rightPressed = t.leftPressed = false;
    if (!(view.touchMode && inputEnabled && view.sim && !view.sim->finished && !view.recipeBook &&
          !view.busyElsewhere && frame)) {
        t = {};
        return;
    }
    t.shown = true;
    t.stickFinger = t.rightFinger = t.leftFinger = 0;
    // No touch events reach this platform: the stick and the buttons stay at rest here.
    const float sx = t.stick[0], sy = t.stick[1];
    if (std::sqrt(sx * sx + sy * sy) > 0.18f) {
        // Turns the stick by 45 degrees from screen to floor axes, keeping its length: (1, 0)
        // gives (-0.707, 0.707).
        frame->moveX = (sy - sx) * 0.70710677f;
        frame->moveZ = (sx + sy) * 0.70710677f;
    }
    if (t.rightPressed) frame->interact = 1;
    if (t.leftPressed) frame->otherInteract = 1;
}

}  // namespace Tamsek
