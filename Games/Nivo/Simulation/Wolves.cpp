// Wolves, the lake's ice and the boat's choice.
#include <cmath>

#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Simulation/Hooks.h"

namespace Nivo {

namespace {

// Steps the wolves and the wear of the lake's ice, finds ways across the lake, and passes the
// boat's choice to the rules. StepIce wears a grid of cells under the player's load, and IceLeft
// reads the same grid to tell what a spot still bears. Built bridges are exempt from both.
// LakeDetour picks the next point to walk to, and MoveAcrossLake follows it one step at a time.
// StepWolves spawns guards and packs, chooses targets, moves the wolves, settles raids and bites,
// and last removes those that have fled far enough.
const Tuning& T() { return LiveTuning(); }

int32_t IceCell(double x, double y, double radius) {
    // 25 by 25 cells over the valley's own square, whatever its radius.
    const double cell = 2 * radius / 25;
    // With a radius of 1250 a cell is 100 wide, so x = 0 falls in column 12 and the centre is cell
    // 12 * 25 + 12 = 312. Positions beyond the square are clamped into the edge cells, which keeps
    // the index within 0 to 624.
    const int32_t cx = std::clamp(static_cast<int32_t>(std::floor((x + radius) / cell)), 0, 24);
    const int32_t cy = std::clamp(static_cast<int32_t>(std::floor((y + radius) / cell)), 0, 24);
    return cy * 25 + cx;
}

double DistToSegment(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay, len = dx * dx + dy * dy;
    // u is how far along the segment the nearest point lies, held between its ends. For (5, 3)
    // against (0, 0) to (10, 0) it is 50 / 100 = 0.5, a distance of 3. A segment of no length
    // counts as its first end.
    const double u = len > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / len, 0.0, 1.0) : 0;
    return std::hypot(px - (ax + u * dx), py - (ay + u * dy));
}

}  // namespace

bool Sim::OnBridge(double x, double y) const {
    for (const IceBridge& bridge : T().lake_bridges) {
        bool built = true;
        // A bridge is three pads in a row, and a gap in them makes it no bridge. The range check
        // comes first, so a pad number outside the table is never used as an index.
        for (int32_t p = bridge.first; p < bridge.first + 3; ++p)
            built = built && p >= 0 && p < kPadCount && pad_built[static_cast<size_t>(p)];
        if (!built) continue;
        for (int32_t p = bridge.first; p < bridge.first + 2; ++p) {
            const PadSpec& a = T().pads[static_cast<size_t>(p)];
            const PadSpec& b = T().pads[static_cast<size_t>(p + 1)];
            if (DistToSegment(x, y, a.x, a.y, b.x, b.y) < 50) return true;
        }
        const PadSpec& a = T().pads[static_cast<size_t>(bridge.first)];
        if (std::hypot(x - a.x, y - a.y) < 50) return true;
    }
    return false;
}

// Returns the next point to head for, or the goal itself when no detour is needed. It keeps no
// memory of the route, so callers ask again on each step as the walker moves.
std::pair<double, double> Sim::LakeDetour(double fx, double fy, double gx, double gy) const {
    const Tuning& t = T();
    if (!params.lake) return {gx, gy};
    const double goalR = std::hypot(gx, gy);
    if (goalR > t.lake_island_r && goalR < t.lake_shore_r) return {gx, gy};  // a goal on the water
    const double mid = (t.lake_island_r + t.lake_shore_r) / 2;
    const double fromR = std::hypot(fx, fy);
    const double fromA = std::atan2(fy, fx), goalA = std::atan2(gy, gx);
    // The shortest signed turn between two angles. From -3.0 to 3.0 is -0.28, not 6, so the way
    // round the shore never takes the long side.
    auto diff = [](double a, double b) { return std::remainder(a - b, 2 * M_PI); };
    // A waypoint at most 0.3 radians further round the lake and at least 60 outside the shore.
    // Short hops keep the straight walk to it from cutting across the ice.
    auto turned = [&](double toward) {
        const double step = std::clamp(diff(toward, fromA), -0.3, 0.3);
        const double r = std::fmax(t.lake_shore_r + 60, fromR);
        return std::make_pair(std::cos(fromA + step) * r, std::sin(fromA + step) * r);
    };
    if ((fromR < mid) != (goalR < mid)) {
        // The angle of whichever end lies off the island. The built bridge nearest to that angle
        // is chosen, and the first one wins a tie.
        const double cross = fromR < mid ? goalA : fromA;
        int32_t best = -1;
        double bestD = 0;
        for (int32_t b = 0; b < 2; ++b) {
            const IceBridge& bridge = t.lake_bridges[static_cast<size_t>(b)];
            bool built = true;
            for (int32_t p = bridge.first; p < bridge.first + 3; ++p)
                built = built && p >= 0 && p < kPadCount && pad_built[static_cast<size_t>(p)];
            if (!built) continue;
            const double d = std::fabs(diff(bridge.angle, cross));
            if (best < 0 || d < bestD) {
                best = b;
                bestD = d;
            }
        }
        if (best < 0) return {gx, gy};
        const double a = t.lake_bridges[static_cast<size_t>(best)].angle;
        const double ox = std::cos(a) * (t.lake_shore_r + 40), oy = std::sin(a) * (t.lake_shore_r + 40);
        const double ix = std::cos(a) * (t.lake_island_r - 40), iy = std::sin(a) * (t.lake_island_r - 40);
        // Already on the line of the bridge, so carry on to its far end. Without this check a
        // walker halfway over would be sent back to the near end.
        if (DistToSegment(fx, fy, ix, iy, ox, oy) < 34) return fromR < mid ? std::make_pair(ox, oy) : std::make_pair(ix, iy);
        if (fromR < mid) return {ix, iy};
        // Near the outer end the target switches to the inner one. Further off, a walker roughly
        // in line with the bridge goes to the outer end, and others first go round the shore.
        if (std::hypot(fx - ox, fy - oy) < 40) return {ix, iy};
        if (std::fabs(diff(fromA, a)) < 0.3 && fromR >= t.lake_shore_r) return {ox, oy};
        return turned(a);
    }
    // Both ends are outside, but a straight line between distant angles could cross the lake, so
    // the walker goes round until the goal is within 0.35 radians.
    if (fromR >= mid && goalR >= mid && std::fabs(diff(goalA, fromA)) > 0.35) return turned(goalA);
    return {gx, gy};
}

double Sim::IceLeft(double x, double y) const {
    const Tuning& t = T();
    const double r = std::hypot(x, y);
    // 1e9 stands for no limit: off the water, on a built bridge, or while the grid has not been
    // set up by StepIce.
    if (!params.lake || ice.size() != 625 || r <= t.lake_island_r || r >= t.lake_shore_r || OnBridge(x, y)) return 1e9;
    return std::fmax(config.ice_safe - ice[static_cast<size_t>(IceCell(x, y, t.world_radius))], 0.0);
}

double Sim::IceLeftAlong(double ax, double ay, double bx, double by) const {
    // There are at least two samples, so the division by n - 1 below cannot be by zero. A path of
    // 100 gives three, at 0, 50 and 100.
    const int32_t n = std::max(1, static_cast<int32_t>(std::floor(std::hypot(bx - ax, by - ay) / 40))) + 1;
    double least = 1e9;
    for (int32_t i = 0; i < n; ++i) {
        const double u = static_cast<double>(i) / (n - 1);
        least = std::fmin(least, IceLeft(ax + (bx - ax) * u, ay + (by - ay) * u));
    }
    return least;
}

bool Sim::MoveAcrossLake(Survivor& w, double gx, double gy, double speed, double dt, double arrive) {
    const auto [wx, wy] = LakeDetour(w.x, w.y, gx, gy);
    // An exact comparison works because LakeDetour hands back the goal's own numbers when there is
    // no detour. Reaching a mere waypoint must not count as arriving, hence the false below.
    if (wx == gx && wy == gy) return MoveAgent(w, gx, gy, speed, dt, arrive);
    MoveAgent(w, wx, wy, speed, dt, 10);
    return false;
}

void Sim::StepIce(double dt) {
    const Tuning& t = T();
    if (ice.size() != 625) ice.assign(625, 0.0f);
    // Worn ice heals only at night, over the whole grid and wherever the player is.
    if (phase == 1)
        for (float& wear : ice) wear = std::fmax(0.0f, wear - static_cast<float>(t.lake_refreeze * dt));
    const bool onWater = player.respawn <= 0 && OnLake(player.x, player.y) && !OnBridge(player.x, player.y);
    if (!onWater) {
        player.crack = std::fmax(0.0f, player.crack - static_cast<float>(2 * dt));
        return;
    }
    float& wear = ice[static_cast<size_t>(IceCell(player.x, player.y, t.world_radius))];
    const double safe = config.ice_safe;
    // Logs still flying to the player already count as weight.
    const double load = player.stack + player.incoming;
    wear = static_cast<float>(std::fmin(safe, wear + load * t.lake_ice_wear * config.hazard_mul * config.ice_wear * dt));
    const double left = std::fmax(safe - wear, 0.0);
    if (load <= left) {
        player.crack = std::fmax(0.0f, player.crack - static_cast<float>(2 * dt));
        return;
    }
    // The event marks the moment a crack starts. A crack that closes fully and opens again raises
    // another, but only the first of the run has the flag set.
    if (player.crack == 0) {
        SimEvent e;
        e.kind = Ev::crack;
        e.x = player.x;
        e.y = player.y;
        e.n = static_cast<int32_t>(left);
        e.flag = !player.cracked;
        events.push_back(e);
        player.cracked = true;
    }
    // The more the load exceeds what is left, the faster it breaks. With 10 logs and 5 left it
    // grows by 5 * 2.2 / 5 + 0.45 = 2.65 a second and gives way after about 0.38 s. The floor of 2
    // avoids dividing by zero on ice that is worn through.
    player.crack += static_cast<float>(((load - left) * 2.2 / std::fmax(left, 2.0) + 0.45) * dt);
    if (player.crack < 1) return;
    player.crack = 0;
    // The cell is now fully worn, so it bears nothing until nights have healed it.
    wear = static_cast<float>(safe);
    ++counters.plunges;
    SimEvent e;
    e.kind = Ev::plunge;
    e.x = player.x;
    e.y = player.y;
    e.n = player.stack;
    events.push_back(e);
    player.stack = 0;
    for (ThrownLog& log : thrown)
        if (log.target == 0) log.flag = true;
    player.warmth = 0;
    // While this runs the player does not count as on the water, so one fall cannot lead straight
    // to another.
    player.respawn = 1.8;
    player.vx = player.vy = 0;
    ++counters.frozen;
    for (int32_t id : followers)
        if (id >= 0 && static_cast<size_t>(id) < survivors.size()) SendHome(survivors[static_cast<size_t>(id)]);
    followers.clear();
}

void Sim::SpawnWolves(int32_t n) {
    const double r = params.infinite ? 1000 : T().world_radius - 40;
    const double cx = params.infinite ? player.x : 0, cy = params.infinite ? player.y : 0;
    for (int32_t i = 0; i < n; ++i) {
        const double a = Random() * 2 * M_PI;
        // Each wolf takes one number from the run's random sequence. Another draw here would shift
        // later ones and change runs with the same seed.
        Wolf w;
        w.x = cx + std::cos(a) * r;
        w.y = cy + std::sin(a) * r;
        w.angle = a;
        wolves.push_back(w);
    }
    SimEvent e;
    e.kind = Ev::wolves;
    e.n = n;
    e.flag = wolf_clock == 0;
    events.push_back(e);
    // wolf_clock at 0 means no wolves have come yet. At time 0 a tiny value is stored instead, so
    // that the next pack is not flagged as the first.
    wolf_clock = t > 0 ? t : 1e-9;
}

void Sim::StepWolves(double dt) {
    const Tuning& tu = T();
    auto isFree = [](const Wolf& w) { return w.guarded < 0 && !w.fleeing; };
    for (size_t i = 0; i < survivors.size(); ++i) {
        const Survivor& s = survivors[i];
        bool listed = false;
        // The guarded list holds survivor ids, while a wolf's own guarded field holds an index
        // into survivors.
        for (int32_t g : guarded) listed = listed || g == s.id;
        if (!listed || s.state != SurvivorState::frozen) continue;
        bool has = false;
        for (const Wolf& w : wolves) has = has || w.guarded == static_cast<int32_t>(i);
        if (has) continue;
        Wolf w;
        w.x = s.x + 90;
        w.y = s.y;
        w.guarded = static_cast<int32_t>(i);
        wolves.push_back(w);
        SimEvent e;
        e.kind = Ev::guard;
        e.x = w.x;
        e.y = w.y;
        e.id = s.id;
        events.push_back(e);
    }
    int32_t free = 0;
    for (const Wolf& w : wolves) free += isFree(w);
    // A negative wolf_trickle means packs: one at nightfall, and only if no free wolf is left.
    // Otherwise, once the tutorial is done, one wolf is added per step until that many are free.
    if (wolf_trickle < 0) {
        if (phase == 1 && free == 0 && phase_t < 1 && wolf_pack > 0) SpawnWolves(wolf_pack);
    } else if (tut_done && free < wolf_trickle) {
        SpawnWolves(1);
    }
    if (phase == 0)
        for (Wolf& w : wolves)
            if (isFree(w)) w.fleeing = true;
    const bool huntable = player.respawn <= 0 && !InLight(player.x, player.y, config.wolf_shy);
    // At most one wolf goes for the pile at a time: the nearest that is free, rested and not
    // lunging. The choice is made afresh each step and stays -1 if the pile is empty or lit.
    int32_t raider = -1;
    if (pile > 0 && !InLight(tu.camp_pile_x, tu.camp_pile_y, config.wolf_shy)) {
        double best = 0;
        for (size_t i = 0; i < wolves.size(); ++i) {
            const Wolf& w = wolves[i];
            if (!isFree(w) || w.rest > 0 || w.lunging) continue;
            const double d = std::hypot(w.x - tu.camp_pile_x, w.y - tu.camp_pile_y);
            if (raider < 0 || d < best) {
                raider = static_cast<int32_t>(i);
                best = d;
            }
        }
    }
    for (size_t i = 0; i < wolves.size(); ++i) {
        Wolf& w = wolves[i];
        w.raider = static_cast<int32_t>(i) == raider;
        w.rest = std::fmax(0.0, w.rest - dt);
        double tx = w.x, ty = w.y, speed = 0;
        if (w.guarded >= 0) {
            const Survivor& s = survivors[static_cast<size_t>(w.guarded)];
            if (s.state != SurvivorState::frozen) {
                w.guarded = -1;
                w.fleeing = true;
            }
        }
        // Tested again because a guard whose survivor has just been freed was turned into a
        // fleeing wolf above.
        if (w.guarded >= 0) {
            const Survivor& s = survivors[static_cast<size_t>(w.guarded)];
            // By day a guard stirs only if the player comes close with more than a few logs. The
            // leash is measured from the survivor to the wolf, so a chase ends when the guard
            // strays too far.
            const bool awake = phase == 1 || (player.stack > tu.wolves_guard_quiet &&
                                              std::hypot(player.x - w.x, player.y - w.y) < tu.wolves_guard_wake);
            w.lunging = w.rest <= 0 && player.respawn <= 0 && awake &&
                        std::hypot(player.x - s.x, player.y - s.y) < tu.wolves_guard_sight * config.wolf_sight &&
                        std::hypot(w.x - s.x, w.y - s.y) < tu.wolves_guard_leash;
            if (w.lunging) {
                tx = player.x;
                ty = player.y;
                speed = tu.wolves_speed;
            } else {
                const bool resting = w.rest > 0;
                w.angle += dt * (resting ? 0.15 : 0.5);
                const double r = resting ? 170 : 80;
                tx = s.x + std::cos(w.angle) * r;
                ty = s.y + std::sin(w.angle) * r * 0.8;
                speed = resting ? 90 : 130;
            }
        } else if (w.fleeing) {
            w.lunging = false;
            const double cx = params.infinite ? player.x : 0, cy = params.infinite ? player.y : 0;
            // The point aimed at lies beyond the distance at which fleeing wolves are removed,
            // 1200 against 1120 or 200 against 120 past the edge, so they do not stop short of it.
            const double far = params.infinite ? 1200 : tu.world_radius + 200;
            const double dx = w.x - cx, dy = w.y - cy, d = std::fmax(std::hypot(dx, dy), 1e-9);
            tx = cx + dx / d * far;
            ty = cy + dy / d * far;
            speed = 260;
        } else {
            w.lunging = w.rest <= 0 && huntable &&
                        std::hypot(player.x - w.x, player.y - w.y) < tu.wolves_sight * config.wolf_sight;
            if (w.lunging) {
                tx = player.x;
                ty = player.y;
                speed = tu.wolves_speed;
            } else if (w.raider) {
                tx = tu.camp_pile_x;
                ty = tu.camp_pile_y;
                speed = 230;
            } else {
                w.angle += 0.22 * dt;
                // Prowling wolves circle outside the light: a fire radius of 300 gives a circle of
                // 450, and a small fire still gives 360.
                const double r = std::fmax(360.0, fire_r + 150);
                tx = std::cos(w.angle) * r;
                ty = std::sin(w.angle) * r * 0.9;
                speed = w.rest > 0 ? 240 : 150;
            }
        }
        const double dx = tx - w.x, dy = ty - w.y, d = std::hypot(dx, dy);
        if (d > 1) {
            // Speed closes in on its target by a share that depends on dt, about 0.095 for a step
            // of 1/60 s, so the motion stays much the same at other step lengths.
            const double k = 1 - std::exp(-6 * dt);
            w.vx += (dx / d * speed - w.vx) * k;
            w.vy += (dy / d * speed - w.vy) * k;
        }
        const double nx = w.x + w.vx * dt, ny = w.y + w.vy * dt;
        // The next position is tested before it is taken, so a free wolf bounces back without
        // entering the light. Guards and fleeing wolves are not held by it.
        if (isFree(w) && InLight(nx, ny, config.wolf_shy)) {
            w.lunging = false;
            w.vx *= -0.3;
            w.vy *= -0.3;
        } else {
            w.x = nx;
            w.y = ny;
        }
        if (std::fabs(w.vx) > 12) w.facing = w.vx > 0 ? 1 : -1;
        w.walk += std::hypot(w.vx, w.vy) * dt * 0.05;
        if (w.raider && std::hypot(w.x - tu.camp_pile_x, w.y - tu.camp_pile_y) < 34 && pile > 0) {
            const int32_t taken = std::min(static_cast<int32_t>(tu.wolves_raid_logs), pile);
            pile -= taken;
            w.rest = 10;
            ++counters.raids;
            SimEvent e;
            e.kind = Ev::raid;
            e.x = w.x;
            e.y = w.y;
            e.n = taken;
            events.push_back(e);
        }
        if (w.lunging && std::hypot(w.x - player.x, w.y - player.y) < 26) {
            const int32_t before = player.stack;
            // A third of the stack, rounded up: 7 logs lose 3, a single log is lost, and empty
            // hands lose none. In that last case the player is still knocked back, but loses no
            // warmth and is not counted as bitten.
            DropLogs((player.stack + 2) / 3);
            const int32_t lost = before - player.stack;
            if (lost > 0) {
                // The floor of 1 means a bite alone cannot freeze the player.
                player.warmth = std::fmax(1.0, player.warmth - 12);
                ++counters.bitten;
            }
            const double cd = std::fmax(std::hypot(player.x, player.y), 1e-9);
            // The knock is towards the centre of the camp. The tiny minimum on cd avoids dividing
            // by zero when the player stands exactly there.
            player.vx = -player.x / cd * 320;
            player.vy = -player.y / cd * 320;
            w.rest = w.guarded >= 0 ? tu.wolves_guard_rest : 6;
            w.lunging = false;
            SimEvent e;
            e.kind = Ev::bite;
            e.x = player.x;
            e.y = player.y;
            e.n = lost;
            e.n2 = w.guarded >= 0 ? survivors[static_cast<size_t>(w.guarded)].id : -1;
            events.push_back(e);
        }
    }
    const double cx = params.infinite ? player.x : 0, cy = params.infinite ? player.y : 0;
    const double gone = params.infinite ? 1120 : tu.world_radius + 120;
    // Removal waits until the loop is over, since erasing inside it would shift the raider's index
    // and the references in use.
    wolves.erase(std::remove_if(wolves.begin(), wolves.end(),
                                [&](const Wolf& w) { return w.fleeing && std::hypot(w.x - cx, w.y - cy) > gone; }),
                 wolves.end());
}

void Sim::RunBoatHooks(int32_t pick) {
    if (!boat_pending) return;
    // Cleared before the hooks run and even when there are none, so a choice is answered once and
    // a second call does nothing.
    boat_pending = false;
    if (!HasHooks(*this, RulesHook::boat)) return;
    HookFrame frame(*this, RulesHook::boat, nullptr);
    for (int ref : rules->hooks[RulesHook::boat]) rules->CallBoat(ref, pick);
}

}  // namespace Nivo
