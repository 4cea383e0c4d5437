// The autoplayer: it keeps the fire fed, chops, builds the outlines and frees the frozen, with
// the same stick a player has. It reads the run and never changes it.
#include <cmath>
#include <tuple>

#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Simulation/Sim.h"

namespace Nivo {

// Gives the point to walk to next: the goal itself, or one waypoint beside whichever of the
// furnace and pile blocks the straight line. Nothing is remembered between calls, so the detour is
// worked out afresh from wherever the player now stands, and it ends once the line is clear.
std::pair<double, double> Sim::RoundTheCamp(double fx, double fy, double gx, double gy, double r) const {
    const Tuning& t = LiveTuning();
    // Each row is a centre and the radius to keep out of. With r = 16 the pile's radius is 66, and
    // a level 2 furnace's is 2 * 6 + 40 + 16 + 30 = 98.
    const double ob[2][3] = {{0, 0, furnace_level * 6.0 + 40 + r + 30}, {t.camp_pile_x, t.camp_pile_y, 24 + r + 26}};
    const double sx = gx - fx, sy = gy - fy, len = std::hypot(sx, sy);
    if (len < 1) return {gx, gy};
    const double ux = sx / len, uy = sy / len;
    for (int i = 0; i < 2; ++i) {
        const double ox = ob[i][0] - fx, oy = ob[i][1] - fy;
        const double along = ox * ux + oy * uy;
        // An obstacle whose centre lies behind the start or beyond the goal does not count as
        // blocking.
        if (along <= 0 || along >= len) continue;
        const double cx = ox - ux * along, cy = oy - uy * along, off = std::hypot(cx, cy);
        // A goal inside the radius is walked to directly, else it could not be reached. The fire's
        // standing point (0, 40) depends on this, as it lies within the furnace's own radius.
        if (off >= ob[i][2] || std::hypot(gx - ob[i][0], gy - ob[i][1]) < ob[i][2]) continue;
        // Pass on the side the line already leans to; a line that hardly leans passes on the
        // side away from the other obstacle.
        double nx = -cx, ny = -cy;
        // When the line runs through the centre, the offset has no direction and its length would
        // be a zero divisor below, so the line's own perpendicular is used.
        if (off < 1e-6) {
            nx = -uy;
            ny = ux;
        }
        const double nl = std::hypot(nx, ny), R = ob[i][2] + 20;
        const double* other = ob[1 - i];
        // The side is switched only for a small lean, and only when the waypoint would land within
        // the other obstacle's radius.
        if (off < 30 && std::hypot(ob[i][0] + nx / nl * R - other[0], ob[i][1] + ny / nl * R - other[1]) < other[2]) {
            nx = -nx;
            ny = -ny;
        }
        return {ob[i][0] + nx / nl * R, ob[i][1] + ny / nl * R};
    }
    return {gx, gy};
}

// The lowest score wins: a base in thousands ranks the kinds, and the logs still missing decide
// within a kind. The ranking holds while fewer than 1000 logs are missing. Equal scores keep the
// earlier outline, and -1 means there are none.
int32_t Sim::NextOutline() const {
    int32_t best = -1;
    double bestScore = 0;
    int32_t freeBeds = 0, frozen = 0;
    bool seated = false;
    for (const Building& b : buildings)
        if (b.kind == BuildKind::hut) freeBeds += params.beds - b.residents;
    for (const Survivor& s : survivors) {
        frozen += s.state == SurvivorState::frozen;
        seated = seated || s.state == SurvivorState::idle || s.state == SurvivorState::to_seat;
    }
    // Beds are short when someone is idle or heading for a seat, or when the free beds do not
    // cover the next two frozen. With five frozen and one free bed, 1 < 2 holds; with nobody
    // frozen or seated, zero free beds is enough.
    const bool bedsShort = seated || freeBeds < std::min(frozen, 2);
    for (size_t i = 0; i < outlines.size(); ++i) {
        const Outline& o = outlines[i];
        const double remaining = o.cost - o.given;
        double score;
        switch (o.kind) {
            // A hut missing 30 logs scores 30 while beds are short, ahead of a furnace at 1000 or
            // more; otherwise it scores 5030 and waits behind a shed.
            case BuildKind::hut: score = bedsShort ? remaining : 5000 + remaining; break;
            case BuildKind::hearth: score = bedsShort ? remaining : 2000 + remaining; break;
            case BuildKind::furnace: score = 1000 + remaining; break;
            case BuildKind::pack:
            case BuildKind::beacon:
            case BuildKind::fence: score = 2000 + remaining; break;
            case BuildKind::shed: score = 4000 + remaining; break;
            case BuildKind::pyre: score = 6000 + remaining; break;
            default: score = 3000 + remaining; break;
        }
        if (best < 0 || score < bestScore) {
            best = static_cast<int32_t>(i);
            bestScore = score;
        }
    }
    return best;
}

namespace {

// What plan.target holds depends on the task: an index for trees and survivors, an id for
// buildings, a pad for outlines and smoulders, the visit number for a walk, and the beacon count
// at the start for a beacon.
enum Task : int32_t { kNone, kWarm, kChop, kOutline, kSurvivor, kPile, kBuilding, kPier, kWalk, kBeacon, kSmoulder, kStone };

bool FireKind(int32_t kind) {
    return kind == BuildKind::torch || kind == BuildKind::beacon || kind == BuildKind::lighthouse ||
           kind == BuildKind::hearth;
}

}  // namespace

// The plan is the only memory between calls. Each call lets the fire interrupt, drops a task that
// is finished or pointless, picks a new one if none is left, then steers. In the picking, the
// first candidate to fit wins, so the order of those blocks is the order of priority.
SimInput Sim::AutoInput(AutoPlan& plan) const {
    SimInput in;
    const Player& p = player;
    if (p.respawn > 0 || result != 0) {
        plan.task = kNone;
        return in;
    }
    const Tuning& t = LiveTuning();
    const double cap = FuelCap();
    // Logs still on their way count against the carrying limit, while decisions to spend logs look
    // at p.stack alone.
    const int32_t load = p.stack + p.incoming;
    const bool darkNow = params.lantern || dark;
    // The night's goal steers the bot only in an endless night.
    const int32_t goalKind = config.endless && phase == 1 ? goal_kind : 0;
    auto go = [&](int32_t task, int32_t target, double x, double y) {
        plan.task = task;
        plan.target = target;
        plan.x = x;
        plan.y = y;
    };
    // What the ice on the way lets the player carry.
    auto limitTo = [&](double x, double y) {
        int32_t limit = p.cap2;
        if (params.lake) {
            const double left = IceLeftAlong(p.x, p.y, x, y);
            // The ice left is rounded down but never below two logs: 5.7 allows 5, and 0.4 still
            // allows 2. A value of 1e8 or more sets no limit.
            if (left < 1e8) limit = std::min(limit, std::max(2, static_cast<int32_t>(std::floor(left))));
        }
        return limit;
    };
    auto survivorNeed = [&](int32_t i) { return LogsStillNeeded(i); };
    // A negative pad stands for the pile. The answer is false once the outline is gone or holds no
    // logs, which ends the task as well as preventing its choice.
    auto smoulderPoint = [&](int32_t pad, double& x, double& y) {
        if (pad < 0) {
            x = t.camp_pile_x;
            y = t.camp_pile_y + 30;
            return pile > 0;
        }
        const Outline* o = FindOutline(pad);
        if (!o) return false;
        x = o->x;
        y = o->y;
        return o->given > 0;
    };

    // 3. The fire comes first.
    bool wolfNear = false;
    const bool guardGoal = goalKind == 5;
    for (const Wolf& w : wolves)
        if (!w.fleeing && (w.lunging || w.guarded < 0) && std::hypot(w.x - p.x, w.y - p.y) < (guardGoal ? 360 : 260))
            wolfNear = true;
    // These thresholds lie well below the ones that end kWarm: ordinarily warmth under 42 sends
    // the player in and over 92 lets them go. The gap stops the bot from turning back and forth at
    // the edge of the warm ring.
    const bool toFire =
        (!p.warm && fuel > 0 && p.warmth < (goalKind == 3 ? 62 : 42)) ||
        (fuel < ((goalKind == 2 || goalKind == 10) ? 0.55 : 0.22) * cap && p.stack > 0) || !followers.empty() ||
        (wolfNear && p.stack >= (guardGoal ? 1 : 3)) ||
        (darkNow && p.lantern < (goalKind == 6 ? 45 : 28) && !InLight(p.x, p.y, 0));
    if (plan.task != kWarm && toFire) go(kWarm, -1, 0, 40);

    // 4. A running task stops when its reason is gone.
    bool frozenFound = false;
    for (const Survivor& s : survivors) frozenFound = frozenFound || (s.state == SurvivorState::frozen && s.found);
    const auto& tr = trees;
    switch (plan.task) {
        case kWarm:
            // All of these must hold together, so a warm player with logs stays until the stack is
            // empty or the furnace reaches 97% of its cap.
            if (followers.empty() && p.warm && p.warmth > 92 && (p.stack == 0 || fuel >= 0.97 * cap) &&
                (!darkNow || p.lantern > 90))
                plan.task = kNone;
            break;
        case kChop:
            // The index is checked before the tree is read, so the order of these tests matters.
            if (load >= limitTo(plan.x, plan.y) || plan.target < 0 || static_cast<size_t>(plan.target) >= tr.size() ||
                tr[static_cast<size_t>(plan.target)].logs <= 0 || tr[static_cast<size_t>(plan.target)].pinned)
                plan.task = kNone;
            break;
        case kOutline:
            if (!FindOutline(plan.target) || p.stack == 0) plan.task = kNone;
            break;
        case kSurvivor: {
            const bool gone = plan.target < 0 || static_cast<size_t>(plan.target) >= survivors.size() ||
                              survivors[static_cast<size_t>(plan.target)].state != SurvivorState::frozen;
            if (gone) {
                plan.task = kNone;
                break;
            }
            const int32_t need = survivorNeed(plan.target);
            // A survivor with nothing left to pay stays the target even with empty hands. When
            // plan.all is set, the trip was chosen because the stack covered the whole need, so it
            // ends if the stack falls short of it.
            if (need > 0 && (plan.all ? p.stack < need : p.stack == 0)) plan.task = kNone;
            break;
        }
        case kPile:
            if (pile <= 0 || load >= limitTo(plan.x, plan.y)) plan.task = kNone;
            break;
        case kBuilding: {
            const Building* b = FindBuilding(plan.target);
            // With coal each incoming log counts as two: at cap 20, fuel 16 and two logs incoming,
            // 20 reaches 19.5 and the task ends, while without coal 18 does not.
            if (!b || b->fuel + b->incoming * (params.coal ? 2 : 1) >= b->cap - 0.5 || p.stack == 0) plan.task = kNone;
            break;
        }
        case kPier:
            if (pier <= 0 || load >= limitTo(plan.x, plan.y)) plan.task = kNone;
            break;
        case kWalk:
            // Only an arrival advances plan.visits. A walk cut short by a found survivor leaves
            // the count alone, so the search later resumes at the same point.
            if (std::hypot(plan.x - p.x, plan.y - p.y) < 80) {
                plan.task = kNone;
                ++plan.visits;
            } else if (frozenFound) {
                plan.task = kNone;
            }
            break;
        case kBeacon:
            // The target is the beacon count when the task was chosen, so a higher count means a
            // beacon has been added since.
            if (BeaconCount() > plan.target || p.stack < t.fog_beacon_cost) plan.task = kNone;
            break;
        case kSmoulder: {
            bool still = false;
            for (const Smoulder& m : smoulders) still = still || m.pad == plan.target;
            double x = 0, y = 0;
            if (!still || !smoulderPoint(plan.target, x, y)) plan.task = kNone;
            break;
        }
        case kStone: {
            bool there = false;
            // The patch is known by its exact place, so plan.x and plan.y must remain the
            // unrounded copies made when it was chosen.
            for (const LavaPatch& l : lava) there = there || (l.cool <= 0 && l.x == plan.x && l.y == plan.y);
            if (!there || load + t.volcano_lava_logs > p.cap2) plan.task = kNone;
            break;
        }
        default: plan.task = kNone; break;
    }

    // 5. A new task from the state of the camp.
    if (plan.task == kNone) {
        // A smouldering pile or outline is put out before it burns away.
        for (const Smoulder& m : smoulders) {
            double x = 0, y = 0;
            if (smoulderPoint(m.pad, x, y)) {
                go(kSmoulder, m.pad, x, y);
                break;
            }
        }
        // A found survivor that is paid, or that the logs in hand pay for.
        for (size_t i = 0; i < survivors.size() && plan.task == kNone; ++i) {
            const Survivor& s = survivors[i];
            if (s.state != SurvivorState::frozen || !s.found || pending_pick == static_cast<int32_t>(i)) continue;
            const int32_t need = survivorNeed(static_cast<int32_t>(i));
            if (need <= 0 || p.stack >= need) {
                go(kSurvivor, static_cast<int32_t>(i), s.x - 20, s.y);
                plan.all = need > 0;
            }
        }
        // Logs in hand go to the furnace while it is under half full, more so at night.
        if (plan.task == kNone && p.stack > 0 && fuel < (phase == 1 ? 0.6 : 0.45) * cap) go(kWarm, -1, 0, 40);
        // A lit fire of the camp running low.
        if (plan.task == kNone && p.stack > 0) {
            for (const Building& b : buildings) {
                if (!FireKind(b.kind) || b.fuel + b.incoming >= b.cap * 0.5) continue;
                go(kBuilding, b.id, b.x, b.y + 30);
                break;
            }
        }
        // In the fog, a beacon towards a survivor far out lights the way and shows them.
        if (plan.task == kNone && params.fog && BeaconCount() < t.fog_beacon_max && p.stack >= t.fog_beacon_cost) {
            for (const Survivor& s : survivors) {
                if (s.state != SurvivorState::frozen) continue;
                const double r = std::hypot(s.x, s.y);
                // The beacon goes on the line from the camp to the survivor, no farther out than
                // the ring. For a survivor at (300, 400) and a ring of 250, it goes at (150, 200),
                // if the minimum radius allows.
                const double at = std::fmax(t.fog_beacon_min_r + 20, std::fmin(r, t.bot_fires_ring));
                if (r < t.fog_beacon_min_r + 20) continue;
                const double bx = s.x / r * at, by = s.y / r * at;
                bool near = false;
                for (const Building& b : buildings)
                    near = near || (b.kind == BuildKind::beacon && std::hypot(b.x - bx, b.y - by) < t.fog_beacon_gap);
                for (const Outline& o : outlines)
                    near = near || (std::fabs(o.x - bx) < o.w / 2 + 40 && std::fabs(o.y - by) < o.h / 2 + 40);
                if (near || (s.found && r < at + 60 + t.fires_beacon.reach)) continue;
                go(kBeacon, BeaconCount(), bx, by);
                break;
            }
        }
        if (plan.task == kNone && p.stack > 0) {
            const int32_t o = NextOutline();
            if (o >= 0) {
                const Outline& out = outlines[static_cast<size_t>(o)];
                go(kOutline, out.pad, out.x, out.y);
            } else if (fuel < 0.9 * cap) {
                go(kWarm, -1, 0, 40);
            }
        }
        // A cooled stone of the volcano is two logs to carry home.
        if (plan.task == kNone) {
            double best = 0;
            for (const LavaPatch& l : lava) {
                if (l.cool > 0 || load + t.volcano_lava_logs > p.cap2) continue;
                const double d = std::hypot(l.x - p.x, l.y - p.y);
                // While the task is still kNone no patch has been chosen, so the first one is
                // taken whatever best holds; later ones must be nearer.
                if (d < 600 && (plan.task == kNone || d < best)) {
                    go(kStone, -1, l.x, l.y);
                    best = d;
                }
            }
        }
        if (plan.task == kNone && pier > 0 && params.lighthouse && load < limitTo(t.harbour_pier_x, t.harbour_pier_y))
            go(kPier, -1, t.harbour_pier_x, t.harbour_pier_y + 20);
        if (plan.task == kNone && pile > 0 && load < limitTo(t.camp_pile_x, t.camp_pile_y))
            go(kPile, -1, t.camp_pile_x, t.camp_pile_y + 30);
        // Someone out there not yet seen: walk the search rings with logs in hand.
        if (plan.task == kNone && p.stack >= 4) {
            bool unseen = false;
            for (const Survivor& s : survivors) unseen = unseen || (s.state == SurvivorState::frozen && !s.found);
            if (unseen) {
                const int32_t k = plan.visits;
                const double ring = t.bot_search_rings[static_cast<size_t>((k / 8) % 4)];
                // Eight points 45 degrees apart make a ring, and each further round turns by 0.4
                // radians. Visit 10 is on the second ring at 90 degrees plus 0.4; after 32 visits
                // the rings repeat at new angles.
                const double a = (k % 8) * 2 * M_PI / 8 + (k / 8) * 0.4;
                go(kWalk, k, std::cos(a) * ring, std::sin(a) * ring);
            }
        }
        if (plan.task == kNone && load < limitTo(p.x, p.y)) {
            double best = 0;
            int32_t tree = -1;
            GrowTreesAround(p.x, p.y, 1200, [&](const Tree& tr2) {
                if (tr2.pinned || tr2.logs <= 0 || tr2.growth < 1) return;
                // Distance from the camp counts half, for the way home. A tree 100 away and 400
                // from the camp scores 300, and loses to one 200 away and 100 from the camp at
                // 250.
                const double d = std::hypot(tr2.x - p.x, tr2.y - p.y) + 0.5 * std::hypot(tr2.x, tr2.y);
                if (tree < 0 || d < best) {
                    best = d;
                    tree = tr2.id;
                }
            });
            if (tree >= 0) {
                const Tree& tr2 = trees[static_cast<size_t>(tree)];
                const double d = std::fmax(1.0, std::hypot(tr2.x, tr2.y));
                // Stand on the camp side of the tree, inside chopping reach.
                go(kChop, tree, tr2.x - tr2.x / d * 40, tr2.y - tr2.y / d * 40);
            }
        }
        if (plan.task == kNone) go(kWarm, -1, 0, 40);
    }

    // 6. Steer: over a built bridge rather than across open ice, and round the furnace and
    // the pile rather than into them.
    double gx = 0, gy = 0;
    std::tie(gx, gy) = LakeDetour(p.x, p.y, plan.x, plan.y);
    // An unchanged goal means no lake detour. A lake waypoint is followed as it is, without
    // bending it round the camp.
    const bool waypoint = gx != plan.x || gy != plan.y;
    if (!waypoint) std::tie(gx, gy) = RoundTheCamp(p.x, p.y, gx, gy, 16);
    const double dx = gx - p.x, dy = gy - p.y, d = std::hypot(dx, dy);
    if (d > 4) {
        // The stick eases off within 60 of the goal, so 30 away gives half a push, but a lake
        // waypoint is passed at full push.
        const double scale = waypoint ? 1.0 : std::fmin(1.0, d / 60);
        in.x = dx / d * scale;
        in.y = dy / d * scale;
    }
    in.fog = plan.task == kBeacon && std::hypot(plan.x - p.x, plan.y - p.y) < 30 && BeaconState().empty();
    return in;
}

}  // namespace Nivo
