// One fixed step of a winter run and the camp mechanics it calls: walking, thrown logs,
// felling and freeing.
//
// Contents, in reading order:
//   GroundFactor, PushOut, MoveAgent     ground speed, pushing out of solids, one walking step
//   ThrowLog, ThrowTarget, LandLog       a log's flight to the furnace, a pad or a worker
//   DropLogs, FellTree, FreeSurvivor     what felling, dropping and freeing change
//   InLight, PadsTotal/Left, AllSettled  the questions the step and the goals ask
//   StepWorker                           one survivor's job: fetch, carry, chop, follow, rest
//   LogsStillNeeded ... FetchedHome      what a rescue still needs, and a fetched survivor home
//   Step                                 spring and the day and night clock, gusts, the furnace and
//                                        its fuel, the player's walk and work, thrown logs, trees,
//                                        survivors, followers, then the tutorial's steps
#include <cmath>

#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Simulation/Hooks.h"

namespace Nivo {

namespace {

const Tuning& T() { return LiveTuning(); }

// Constants of the run that tuning.lua has no key for.
// How much faster walkers go on a built road.
constexpr double kRoadGround = 1.35;
// A player slower than this stands by a frozen survivor and gives it logs one by one even when
// carrying fewer than it still needs.
constexpr double kThrowSpeed = 60;
// A coat given a second time keeps out this much more of the cold again.
constexpr double kSecondCoat = 0.85;
// How far a worker goes to fetch a frozen survivor.
constexpr double kFetchReach = 1500;

// Speeds up over the first half and slows over the second: 0.25 gives 0.125, 0.5 gives 0.5 and
// 0.75 gives 0.875.
double Ease(double k) { return k < 0.5 ? 2 * k * k : 1 - (2 - 2 * k) * (2 - 2 * k) / 2; }

// Null for kinds that hold no fire, which callers take as a building that cannot be fed.
const FireTuning* FireOf(const Tuning& t, int32_t kind) {
    switch (kind) {
        case BuildKind::torch: return &t.fires_torch;
        case BuildKind::beacon: return &t.fires_beacon;
        case BuildKind::lighthouse: return &t.fires_lighthouse;
        case BuildKind::hearth: return &t.fires_hearth;
        default: return nullptr;
    }
}

}  // namespace

// --- camp mechanics -------------------------------------------------------------------------

double Sim::GroundFactor(double x, double y) const {
    // Roads have no entry in buildings, so they are found through the list of built pads. The
    // first hit returns, so crossing roads do not add up.
    for (int32_t pad : built_pads) {
        const PadSpec* spec = PadAt(pad);
        if (!spec || spec->kind != BuildKind::road) continue;
        const auto& size = T().kind_size[BuildKind::road];
        if (std::fabs(x - spec->x) < size[0] / 2 && std::fabs(y - spec->y) < size[1] / 2) return kRoadGround;
    }
    return 1.0;
}

// Moves the point in place out of trees, then the furnace, then the pile, and last back inside the
// world. A later push may undo an earlier one slightly, which the next step corrects in turn. The
// result is the final distance from the furnace at the origin.
double Sim::PushOut(double& x, double& y, double r) const {
    const Tuning& t = T();
    for (const Tree& tree : trees) {
        // Felled trees and those less than half grown can be walked through.
        if (tree.pinned || tree.logs <= 0 || tree.growth < 0.5) continue;
        if (std::fabs(tree.x - x) > 60 || std::fabs(tree.y - y) > 60) continue;
        const double want = tree.scale * 14 + r;
        const double dx = x - tree.x, dy = y - tree.y, d = std::hypot(dx, dy);
        // The lower bound avoids a division by zero when the point sits exactly on the trunk.
        if (d < want && d > 1e-9) {
            x = tree.x + dx / d * want;
            y = tree.y + dy / d * want;
        }
    }
    // At level 1 with a radius of 16 the nearest allowed distance is 6 + 40 + 16 = 62.
    const double furnace = furnace_level * 6 + 40 + r;
    const double d = std::hypot(x, y);
    if (d < furnace) {
        // The exact centre has no direction to push along, so straight down is chosen.
        if (d < 1e-9) {
            x = 0;
            y = furnace;
        } else {
            x = x / d * furnace;
            y = y / d * furnace;
        }
    }
    const double px = t.camp_pile_x, py = t.camp_pile_y, pr = r + 24;
    const double pd = std::hypot(x - px, y - py);
    if (pd < pr && pd > 1e-9) {
        x = px + (x - px) / pd * pr;
        y = py + (y - py) / pd * pr;
    }
    // The valley has no outer edge; other runs hold everyone within the world's radius.
    if (!params.infinite) {
        const double far = std::hypot(x, y);
        if (far > t.world_radius) {
            x = x / far * t.world_radius;
            y = y / far * t.world_radius;
        }
    }
    return std::hypot(x, y);
}

std::pair<double, double> Sim::Steer(const Survivor& w, double dx, double dy, int32_t ignoreTree, double gx,
                                     double gy) const {
    // Bends a heading round obstacles. dx and dy must form a unit vector, because the distances
    // along and across the path are measured by projecting on it, and the result is a unit vector
    // again.
    const Tuning& t = T();
    const double toGoal = std::hypot(gx - w.x, gy - w.y);
    double ax = 0, ay = 0;
    auto avoid = [&](double ox, double oy, double c, double a) {
        const double rx = ox - w.x, ry = oy - w.y;
        // An obstacle the walker is already deep inside is left to PushOut.
        if (std::hypot(rx, ry) < c * 0.5) return;
        // m is how far ahead the obstacle lies. Those well behind, beyond the look-ahead a, or
        // past the goal do not matter to this walk.
        const double m = rx * dx + ry * dy;
        if (m < -0.3 * c || m > a || m > toGoal) return;
        const double px = rx - dx * m, py = ry - dy * m, f = std::hypot(px, py);
        if (f >= c) return;
        // The push is stronger the nearer the path comes to the middle: with c = 34, a miss by 17
        // gives 0.5.
        const double u = (c - f) / c;
        // Dead ahead there is no nearer side, so the walker turns to a fixed one rather than
        // dividing by almost nothing.
        if (f < 0.01) {
            ax += -dy * u;
            ay += dx * u;
        } else {
            ax -= px / f * u;
            ay -= py / f * u;
        }
    };
    GrowTreesAround(w.x, w.y, 90, [&](const Tree& tree) {
        // The tree the walker is heading for is left out; otherwise it would be steered away from
        // its own goal.
        if (tree.id != ignoreTree && !tree.pinned && tree.logs > 0 && std::fabs(tree.x - w.x) < 90 &&
            std::fabs(tree.y - w.y) < 90)
            avoid(tree.x, tree.y, 34, 70);
    });
    for (const Building& b : buildings) {
        const auto& foot = t.kind_foot[static_cast<size_t>(b.kind < 0 || b.kind >= kKindCount ? 0 : b.kind)];
        avoid(b.x, b.y - foot[4], foot[3], 140);
    }
    avoid(0, 0, furnace_level * 6 + 64, 120);
    avoid(t.camp_pile_x, t.camp_pile_y, 46, 80);
    // The pushes weigh 1.4 against the heading. With a heading of (1, 0) and a sideways push of
    // 0.5 this is (1, 0.7), or about (0.82, 0.57) once scaled. If they cancel exactly, the length
    // of 1 keeps the division valid.
    double sx = dx + 1.4 * ax, sy = dy + 1.4 * ay;
    double len = std::hypot(sx, sy);
    if (len == 0) len = 1;
    return {sx / len, sy / len};
}

bool Sim::MoveAgent(Survivor& w, double gx, double gy, double speed, double dt, double arrive) {
    const double dx = gx - w.x, dy = gy - w.y, dist = std::hypot(dx, dy);
    // The share of the speed difference closed in this step. The exponential makes it nearly
    // independent of the step length; at 1/60 second it is about 0.15.
    const double r = 1 - std::exp(-10 * dt);
    // Within reach of the goal the walker is told it has arrived and just loses speed, its
    // position left alone. This also returns before the division by a distance of zero, as long as
    // arrive is not negative.
    if (dist <= arrive) {
        w.vx *= 1 - r;
        w.vy *= 1 - r;
        w.moving = false;
        return true;
    }
    // Slows the walker near the goal: 10 units short of the arrival distance the top speed is 90.
    // The added 30 keeps it from creeping in ever more slowly.
    const double top = std::fmin((dist - arrive) * 6 + 30, speed);
    const auto [ux, uy] = Steer(w, dx / dist, dy / dist, w.tree, gx, gy);
    w.vx += (top * ux - w.vx) * r;
    w.vy += (top * uy - w.vy) * r;
    w.x += w.vx * dt;
    w.y += w.vy * dt;
    PushOut(w.x, w.y, 13);
    // Small sideways speeds do not turn the figure, so it does not flicker between left and right.
    if (std::fabs(w.vx) > 12) w.facing = w.vx > 0 ? 1 : -1;
    w.moving = std::hypot(w.vx, w.vy) > 15;
    if (w.moving) w.walk += 12 * dt;
    return false;
}

// Puts a log in the air. Where a target keeps a count of incoming logs, the caller raises it, and
// LandLog takes it down again. An id of -1 is used for targets that need none.
void Sim::ThrowLog(double fx, double fy, int32_t target, int32_t id, double duration) {
    ThrownLog log;
    log.sx = log.x = fx;
    log.sy = log.y = fy;
    log.target = target;
    log.target_id = id;
    // A duration above zero is guaranteed here, since StepThrownLogs divides by it.
    log.duration = duration > 0 ? duration : 0.34;
    const auto [tx, ty] = ThrowTarget(log);
    log.tx = tx;
    log.ty = ty;
    thrown.push_back(log);
}

std::pair<double, double> Sim::ThrowTarget(const ThrownLog& log) const {
    const Tuning& t = T();
    // The targets are 0 the player, 1 the furnace, 2 the pile, 3 an outline, 4 a survivor, 5 a
    // building's fire and 6 a building's store. StepThrownLogs asks again each step, so a log
    // follows a moving target, and one whose outline, survivor or burning building is gone keeps
    // its last aim.
    switch (log.target) {
        // Aims at the top of the carried stack: with 5 logs that is 44 + 36 = 80 above the
        // player's feet.
        case 0: return {player.x, player.y - 44 - player.stack * 7.2};
        case 1: return {0, -34};
        case 2: return {t.camp_pile_x, t.camp_pile_y - 12};
        case 3:
            if (const Outline* o = FindOutline(log.target_id)) return {o->x, o->y};
            return {log.tx, log.ty};
        case 4:
            if (log.target_id >= 0 && static_cast<size_t>(log.target_id) < survivors.size()) {
                const Survivor& s = survivors[static_cast<size_t>(log.target_id)];
                return {s.x + 32, s.y + 2};
            }
            return {log.tx, log.ty};
        case 5:
            if (const Building* b = FindBuilding(log.target_id))
                return {b->x, b->y - (b->kind == BuildKind::lighthouse ? 70 : b->kind == BuildKind::torch ? 46 : 14)};
            return {log.tx, log.ty};
        case 6:
            if (const Building* b = FindBuilding(log.target_id)) return {b->x + 64, b->y + 10};
            return {t.camp_pile_x, t.camp_pile_y - 12};
        default: return {log.tx, log.ty};
    }
}

// Carries out what a log does on arrival, with the same target numbers as ThrowTarget. The
// incoming counts are kept from going below zero.
void Sim::LandLog(const ThrownLog& log) {
    auto emit = [&](int32_t kind, double x, double y, int32_t n) {
        SimEvent e;
        e.kind = kind;
        e.x = x;
        e.y = y;
        e.n = n;
        events.push_back(e);
    };
    switch (log.target) {
        case 0:
            player.incoming = std::max(0, player.incoming - 1);
            // A flagged log was on its way when the player froze. It still leaves the incoming
            // count, but is not added to the stack.
            if (!log.flag) {
                ++player.stack;
                emit(Ev::pick, player.x, player.y, player.stack);
            }
            break;
        case 1:
            furnace_incoming = std::max(0, furnace_incoming - 1);
            // Coal counts double. Fuel past the cap is lost, so a log landing at 39.5 of 40 leaves
            // 40.
            fuel = std::fmin(fuel + (params.coal ? 2 : 1), FuelCap());
            ++counters.burned;
            // A log reaching the embers in time saves the run, because out_t is the clock
            // StepFurnace ends it by.
            if (out_t > 0) {
                out_t = 0;
                emit(Ev::relit, 0, 0, 0);
            }
            // Cleared so that the next time the fire dies is announced and counted again.
            out_warned = false;
            emit(Ev::feed, 0, 0, 0);
            break;
        case 2:
            ++pile;
            pile_incoming = std::max(0, pile_incoming - 1);
            break;
        case 3: {
            Outline* o = nullptr;
            for (Outline& c : outlines)
                if (c.pad == log.target_id) o = &c;
            // The outline may have been completed or removed while the log flew; the log is then
            // lost.
            if (!o) break;
            o->incoming = std::max(0, o->incoming - 1);
            ++o->given;
            emit(Ev::padLog, o->x, o->y, o->pad);
            if (o->given >= o->cost) {
                // The pad number is copied because RunBuiltHooks erases the outline, after which o
                // no longer points at it.
                const int32_t pad = o->pad;
                RunBuiltHooks(pad);
                // Sent after the building, its hooks and the new outlines, so events those raise
                // come earlier in the list than this one.
                SimEvent e;
                e.kind = Ev::built;
                e.n = pad;
                if (const PadSpec* spec = PadAt(pad)) {
                    e.x = spec->x;
                    e.y = spec->y;
                }
                events.push_back(e);
            }
            break;
        }
        case 4:
            if (log.target_id >= 0 && static_cast<size_t>(log.target_id) < survivors.size()) {
                Survivor& s = survivors[static_cast<size_t>(log.target_id)];
                // Survivors have no incoming count; logs on their way are counted from the thrown
                // list instead.
                ++s.paid;
                emit(Ev::kindle, s.x + 32, s.y, s.id);
            }
            break;
        case 5:
            for (Building& b : buildings)
                if (b.id == log.target_id) {
                    b.incoming = std::max(0, b.incoming - 1);
                    b.fuel = std::fmin(b.fuel + (params.coal ? 2 : 1), b.cap);
                    emit(Ev::kindle, b.x, b.y - 20, b.id);
                }
            break;
        case 6:
            for (Building& b : buildings)
                if (b.id == log.target_id) {
                    ++b.store;
                    b.store_incoming = std::max(0, b.store_incoming - 1);
                }
            break;
        default: break;
    }
}

void Sim::DropLogs(int32_t count) {
    // A negative count drops nothing, and one above the stack drops all of it.
    count = std::clamp(count, 0, player.stack);
    player.stack -= count;
    // The logs are lost whatever the count; only a few are shown flying.
    for (int32_t i = 0; i < std::min(count, 24); ++i)
        ThrowLog(player.x, player.y - 44 - (player.stack + i) * 7.2, 3, -1, 0.45);
    // The logs just thrown are the last ones in the list. They use target 3 with id -1, which
    // matches no outline, so ThrowTarget keeps the landing place given here and LandLog pays
    // nobody. They spread to both sides: offsets of -24, 30, -36 and so on.
    for (size_t k = thrown.size() - static_cast<size_t>(std::min(count, 24)); k < thrown.size(); ++k) {
        const int32_t i = static_cast<int32_t>(k - (thrown.size() - static_cast<size_t>(std::min(count, 24))));
        thrown[k].tx = player.x + (i % 2 ? 6 : -6) * (i + 4);
        thrown[k].ty = player.y + 12;
    }
}

// Leaves the tree in the list as a stump, its regrow clock at zero for StepTrees, so tree ids stay
// equal to their indexes.
void Sim::FellTree(Tree& tree) {
    tree.logs = 0;
    tree.chop = 0;
    tree.owner = -1;
    tree.growth = 0;
    tree.regrow = 0;
    // Workers bound for this tree carry home what they have or choose again. The task has to be
    // checked as well, because in task 4 task_target is a survivor's index, not a tree's id.
    for (Survivor& s : survivors)
        if (s.task_target == tree.id && (s.task == 1 || s.task == 2)) s.task = s.carried > 0 ? 3 : 0;
    SimEvent e;
    e.kind = Ev::fell;
    e.x = tree.x;
    e.y = tree.y;
    e.n = tree.id;
    events.push_back(e);
}

void Sim::FreeSurvivor(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= survivors.size()) return;
    // Cleared before the state is checked, so a waiting pick does not linger when the survivor is
    // no longer frozen.
    if (pending_pick == index) pending_pick = -1;
    Survivor& s = survivors[static_cast<size_t>(index)];
    // A second call for the same survivor ends here, which keeps it from being counted or added to
    // the followers twice.
    if (s.state != SurvivorState::frozen) return;
    s.nivo = 1.0;
    s.ready = false;
    s.state = SurvivorState::follow;
    followers.push_back(s.id);
    ++counters.rescued;
    SimEvent e;
    e.kind = Ev::nivoed;
    e.x = s.x;
    e.y = s.y;
    e.id = s.id;
    e.n = s.id;
    events.push_back(e);
    // The hooks run last, when the survivor already follows and has been counted, so they may
    // still change where it goes.
    if (HasHooks(*this, RulesHook::freed)) {
        HookFrame frame(*this, RulesHook::freed, nullptr);
        for (int ref : rules->hooks[RulesHook::freed]) rules->CallFreed(ref, index);
    }
}

// Uses fire_r, the true radius, not the eased one. The margin widens the furnace's circle and each
// building's alike, and an empty fire gives no light.
bool Sim::InLight(double x, double y, double margin) const {
    if (std::hypot(x, y) < margin + fire_r) return true;
    for (const Building& b : buildings) {
        if (b.fuel <= 0) continue;
        if (b.kind != BuildKind::torch && b.kind != BuildKind::beacon && b.kind != BuildKind::lighthouse &&
            b.kind != BuildKind::hearth)
            continue;
        if (std::hypot(b.x - x, b.y - y) < LightRadiusOf(b) + margin) return true;
    }
    return false;
}

// Counts the tuning's pads offered in this run; pads grown in the valley are not part of the
// total.
int32_t Sim::PadsTotal() const {
    int32_t n = 0;
    for (int32_t p = 0; p < kPadCount; ++p) n += PadOffered(p);
    return n;
}

int32_t Sim::PadsLeft() const {
    int32_t n = 0;
    for (int32_t p = 0; p < kPadCount; ++p) n += PadOffered(p) && !pad_built[static_cast<size_t>(p)];
    return n;
}

bool Sim::AllSettled() const {
    // With nobody on the map there is nobody to settle, so spring cannot start through this check.
    if (survivors.empty()) return false;
    for (const Survivor& s : survivors)
        if (s.state != SurvivorState::to_hut && s.state != SurvivorState::inside && s.state != SurvivorState::to_seat &&
            s.state != SurvivorState::worker)
            return false;
    return true;
}

// A worker chops by day and carries its logs to the pile; when night falls it lets go of its
// tree and waits at its hut. Tasks: 0 choose, 1 walk to the tree, 2 chop, 3 carry home.
void Sim::StepWorker(Survivor& w, double dt) {
    const Tuning& t = T();
    const double speed = GroundFactor(w.x, w.y) * (phase == 1 ? t.workers_night_speed : t.workers_speed);
    const double dropX = t.camp_pile_x, dropY = t.camp_pile_y + 30;
    // Gives the tree up. The owner is cleared only if it is still this worker, so a claim made
    // since by another stays.
    auto release = [&] {
        if (w.tree >= 0 && static_cast<size_t>(w.tree) < trees.size() && trees[static_cast<size_t>(w.tree)].owner == w.id)
            trees[static_cast<size_t>(w.tree)].owner = -1;
        w.tree = -1;
        w.task_target = -1;
    };
    // A worker with logs in hand at nightfall falls through to its task and brings them in first.
    // Where there is no day, work goes on all the time.
    if (phase == 1 && !params.no_day && w.carried == 0) {
        release();
        w.task = 0;
        const auto [hx, hy] = BuildingSpot(w.home);
        MoveAgent(w, hx, hy + 18, speed, dt, 10);
        return;
    }
    switch (w.task) {
        case 0: {
            // A survivor out there whose logs are paid, or that the pile can pay for, comes
            // first; rescue games free their survivors themselves.
            if (!config.second && (phase == 0 || params.no_day)) {
                // Just the nearest frozen survivor is considered. If another worker is already
                // fetching it, this one turns to the trees.
                const int32_t f = NearestFrozen(w.x, w.y);
                bool taken = false;
                for (const Survivor& o : survivors)
                    taken = taken || (&o != &w && o.state == SurvivorState::worker && o.task == 4 && o.task_target == f);
                if (f >= 0 && !taken) {
                    // Logs in the air can exceed what is needed, so the count is held at zero or
                    // above. A need of zero passes even with an empty pile: the worker then goes
                    // to stand by.
                    const int32_t need = std::max(0, LogsStillNeeded(f));
                    if (need <= pile) {
                        w.task = 4;
                        w.task_target = f;
                        // extra holds the number of logs to take along; task 4 compares the load
                        // with it.
                        w.extra = need;
                        break;
                    }
                }
            }
            int32_t best = -1;
            double bestScore = 0;
            for (const Tree& tree : trees) {
                if (tree.pinned || tree.logs <= 0 || tree.growth < 1 || tree.owner >= 0) continue;
                // A lower score wins, and the way back to the pile weighs twice the walk there. A
                // tree 200 from the drop and 100 from the worker scores 250 and loses to one at
                // 150 from both, with 225.
                const double score = std::hypot(tree.x - dropX, tree.y - dropY) + 0.5 * std::hypot(tree.x - w.x, tree.y - w.y);
                if (best < 0 || score < bestScore) {
                    best = tree.id;
                    bestScore = score;
                }
            }
            if (best < 0) return;
            // The claim keeps other workers off this tree. It does not hold back the player, who
            // may empty it first.
            trees[static_cast<size_t>(best)].owner = w.id;
            w.tree = best;
            w.task_target = best;
            w.task = 1;
            break;
        }
        case 1: {
            if (w.tree < 0) {
                w.task = 0;
                break;
            }
            const Tree& tree = trees[static_cast<size_t>(w.tree)];
            // The tree may have been felled by the player during the walk.
            if (tree.logs <= 0) {
                release();
                w.task = w.carried > 0 ? 3 : 0;
                break;
            }
            // The worker stands 30 to its own side of the trunk, side being 1 or -1, and a little
            // below it.
            if (MoveAcrossLake(w, tree.x + 30 * w.side, tree.y + 6, speed, dt, 14)) {
                w.task = 2;
                w.chop = 0;
            }
            break;
        }
        case 2: {
            if (w.tree < 0) {
                w.task = w.carried > 0 ? 3 : 0;
                break;
            }
            Tree& tree = trees[static_cast<size_t>(w.tree)];
            // worker_mul speeds up the chopping: at 2 the same log takes half the time.
            w.chop += dt * config.worker_mul;
            if (w.chop >= t.workers_chop) {
                w.chop = 0;
                // Another hand may have taken the last log since the previous step, so none is
                // added to the load then.
                if (tree.logs > 0) {
                    --tree.logs;
                    ++w.carried;
                    SimEvent e;
                    e.kind = Ev::wchop;
                    e.x = tree.x;
                    e.y = tree.y;
                    e.id = w.id;
                    events.push_back(e);
                }
                if (tree.logs <= 0) FellTree(tree);
                // A full load or an empty tree ends the chopping; release frees the tree for
                // others while this worker walks home.
                if (w.carried >= t.workers_carry || tree.logs <= 0) {
                    release();
                    w.task = 3;
                }
            }
            break;
        }
        case 3:
            if (MoveAcrossLake(w, dropX, dropY, speed, dt, 20)) {
                // The whole load is announced at once, and each log takes one off as it lands. The
                // flights are staggered by 0.05 seconds, so the third log takes 0.4.
                pile_incoming += w.carried;
                for (int32_t i = 0; i < w.carried; ++i) ThrowLog(w.x, w.y - 30, 2, -1, 0.3 + 0.05 * i);
                w.carried = 0;
                w.task = 0;
            }
            break;
        case 4: {
            // Fetching a frozen survivor: logs from the pile first, then stand by it until
            // it thaws (the survivor's own step melts it and sends it home).
            const int32_t f = w.task_target;
            // The survivor may have been freed by the player in the meantime. Logs already in hand
            // go back to the pile through task 3.
            if (f < 0 || static_cast<size_t>(f) >= survivors.size() ||
                survivors[static_cast<size_t>(f)].state != SurvivorState::frozen) {
                w.task = w.carried > 0 ? 3 : 0;
                w.task_target = -1;
                w.extra = 0;
                break;
            }
            const Survivor& s = survivors[static_cast<size_t>(f)];
            if (w.carried < w.extra) {
                if (MoveAcrossLake(w, dropX, dropY, speed, dt, 20)) {
                    // The pile may have shrunk since the task was chosen, so the worker takes no
                    // more than is there.
                    const int32_t k = std::min(w.extra - w.carried, pile);
                    pile -= k;
                    w.carried += k;
                    if (w.carried < w.extra) {  // the pile ran short: put them back
                        pile += w.carried;
                        w.carried = 0;
                        w.task = 0;
                        w.task_target = -1;
                        w.extra = 0;
                    }
                }
                break;
            }
            const double sx = s.x + 40 * w.side, sy = s.y + 4;
            // RoundTheCamp hands back a point to walk to next. When that is not the survivor's
            // side itself, the worker goes there first instead of straight across the camp.
            const auto [rx, ry] = RoundTheCamp(w.x, w.y, sx, sy, 13);
            if (rx != sx || ry != sy) {
                MoveAgent(w, rx, ry, speed, dt, 10);
            } else if (MoveAcrossLake(w, sx, sy, speed, dt, 24) && w.carried > 0) {
                for (int32_t i = 0; i < w.carried; ++i) ThrowLog(w.x, w.y - 30, 4, f, 0.3 + 0.05 * i);
                // With load and extra both at zero the next steps skip the pile and keep the
                // worker here. StepSurvivors counts it as help when it carries nothing and stands
                // within 82; stopping 24 short of a spot about 40 away leaves it within about 64.
                w.carried = 0;
                w.extra = 0;
            }
            break;
        }
        default: w.task = 0; break;
    }
}

int32_t Sim::LogsStillNeeded(int32_t index) const {
    const Survivor& s = survivors[static_cast<size_t>(index)];
    int32_t flying = 0;
    // Logs in flight count as given, so nobody brings them twice. With a cost of 8, 3 paid and 2
    // flying, 3 are needed. The result can be negative, and the index must be valid.
    for (const ThrownLog& log : thrown) flying += log.target == 4 && log.target_id == index;
    return s.cost - s.paid - flying;
}

int32_t Sim::NearestFrozen(double x, double y) const {
    int32_t best = -1;
    // Starting from the reach instead of infinity leaves out survivors that are too far away.
    double bestD = kFetchReach;
    for (size_t i = 0; i < survivors.size(); ++i) {
        const Survivor& s = survivors[i];
        // Survivors not yet found are unknown to the workers, and one waiting for the player's
        // pick is spoken for.
        if (s.state != SurvivorState::frozen || !s.found || pending_pick == static_cast<int32_t>(i)) continue;
        const double d = std::hypot(s.x - x, s.y - y);
        if (d < bestD) {
            best = static_cast<int32_t>(i);
            bestD = d;
        }
    }
    return best;
}

void Sim::FetchedHome(int32_t index) {
    // FreeSurvivor makes the survivor a follower and runs the freed hooks. If it does not follow
    // afterwards, nothing more is done; otherwise it is taken off the list again before SendHome,
    // so it does not trail after the player.
    FreeSurvivor(index);
    Survivor& s = survivors[static_cast<size_t>(index)];
    if (s.state != SurvivorState::follow) return;
    std::erase(followers, s.id);
    SendHome(s);
}

// --- the step -------------------------------------------------------------------------------

void Sim::Emit(int32_t kind, double x, double y, int32_t n, double value) {
    SimEvent e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    e.n = n;
    e.value = value;
    events.push_back(e);
}

// Spring, the hours, dusk, night and dawn; true when spring has won the run.
bool Sim::StepSeasons(double dt, double cap) {
    const Tuning& t = T();
    // Spring comes before the fire: a countdown ending as the fire dies still wins.
    if (spring) {
        spring_left -= dt;
        if (spring_left <= 0) {
            counters.nights = std::max(counters.nights, night);
            result = 1;
            Emit(Ev::win, 0, 0, 0, 0);
            return true;
        }
    } else if (!config.endless && PadsLeft() == 0 && AllSettled() && AskGoalMet()) {
        // Once begun, spring counts down to the win even if its conditions stop holding, as they
        // are not asked again.
        spring = true;
        spring_left = t.world_spring_time;
        Emit(Ev::spring, 0, 0, 0, 0);
    }

    // One clock serves day, night and the hours of a run without days; each change sets it back to
    // zero.
    phase_t += dt;
    if (params.no_day && phase_t >= t.long_night_hour) {
        // Where there is no day, each such hour counts as one more night.
        phase_t = 0;
        ++night;
        Emit(Ev::night, 0, 0, night, Temperature());
        if (HasHooks(*this, RulesHook::hour)) {
            HookFrame frame(*this, RulesHook::hour, nullptr);
            for (int ref : rules->hooks[RulesHook::hour]) rules->CallHour(ref, night);
        }
    }
    // The first day has a length of its own, and day_mul stretches both kinds.
    const double dayLength = (day == 1 ? t.clock_first_day : t.clock_day) * config.day_mul;
    // Given once per day, as dawn clears the flag. With a day of 120 and a warning of 20 it comes
    // just after 100.
    if (phase == 0 && !dusk_warned && dayLength - phase_t < t.clock_dusk_warning) {
        dusk_warned = true;
        Emit(Ev::dusk, 0, 0, day, 0);
    }
    if (phase_t >= (phase == 1 ? NightLength() : dayLength)) {
        phase_t = 0;
        if (phase == 1) {
            // A night counts as survived at its dawn.
            counters.nights = night;
            phase = 0;
            ++day;
            dusk_warned = false;
            Emit(Ev::dawn, 0, 0, day, 0);
            if (HasHooks(*this, RulesHook::dawn)) {
                HookFrame frame(*this, RulesHook::dawn, nullptr);
                for (int ref : rules->hooks[RulesHook::dawn]) rules->CallDawn(ref, day);
            }
        } else {
            phase = 1;
            // A night bears the number of the day it follows.
            night = day;
            Emit(Ev::night, 0, 0, night, Temperature());
            // Starts the record of the night's lowest fuel share, which StepFurnace then lowers.
            fuel_low = fuel / cap;
            if (HasHooks(*this, RulesHook::night)) {
                HookFrame frame(*this, RulesHook::night, nullptr);
                for (int ref : rules->hooks[RulesHook::night]) rules->CallNight(ref, night);
            }
        }
    }
    return false;
}

// The gusts of their nights (or days).
void Sim::StepGusts(double dt) {
    // Two clocks take turns: gust_next runs down to the next gust, and gust_left runs while it
    // blows. The gap is therefore counted from a gust's end, not its beginning.
    const GustPreset& g = params.gusts;
    const bool gustTime = (phase == 1 && night >= g.from_night) || (phase == 0 && g.by_day_from > 0 && day >= g.by_day_from);
    if (gustTime) {
        if (gust_left > 0) {
            gust_left = std::fmax(0.0, gust_left - dt);
        } else {
            gust_next -= dt;
            if (gust_next <= 0) {
                gust_left = g.length;
                // With a gap of 20, a spread of 10 and a draw of 0.5 the next pause lasts 25
                // seconds.
                gust_next = g.gap + Random() * g.gap_rand;
                SimEvent e;
                e.kind = Ev::gust;
                // The flag marks the first gust of the run.
                e.flag = !gust_seen;
                events.push_back(e);
                gust_seen = true;
            }
        }
    } else {
        // Outside the gust hours both clocks are set back, so a gust is cut off at dawn where days
        // have none, and each spell begins with the first wait again.
        gust_left = 0;
        gust_next = g.first;
    }
}

// The furnace burning down and the pile feeding it; true when the fire has gone out for good.
bool Sim::StepFurnace(double dt, double cap) {
    const Tuning& t = T();
    if (fuel > 0) {
        fuel = std::fmax(0.0, fuel - BurnRate() * dt);
        // The flag lets a fire be announced and counted once each time it dies; LandLog clears it
        // when a log is fed.
        if (fuel <= 0 && !out_warned) {
            out_warned = true;
            ++counters.furnace_out;
            Emit(Ev::out, 0, 0, 0, 0);
        }
    }
    // Once spring has begun a dead fire no longer ends the run.
    if (fuel <= 0 && !spring) {
        out_t += dt;
        if (out_t > t.furnace_embers_time) {
            result = 2;
            Emit(Ev::over, 0, 0, 0, 0);
            return true;
        }
    }
    // Two thresholds keep the warning from repeating while fuel hovers at the limit. With 0.25 and
    // 0.4 it comes below 0.25 and cannot return until fuel has been above 0.4.
    if (fuel / cap < t.furnace_low && fuel > 0 && !low_warned) {
        low_warned = true;
        Emit(Ev::low, 0, 0, 0, 0);
    }
    if (phase == 1) fuel_low = std::fmin(fuel_low, fuel / cap);
    if (fuel / cap > t.furnace_low_clear) low_warned = false;
    // Set before the player and the survivors move, so this step's warmth, light and homecoming
    // tests use the new radius.
    fire_r = FireRadius();
    fire_r_eased += (fire_r - fire_r_eased) * (1 - std::exp(-4 * dt));
    flare = std::fmin(1.0, flare + 2.2 * dt);
    pile_throw -= dt;
    // The pile feeds one log every 0.3 seconds, and logs in flight count as burning already. With
    // a cap of 40, fuel of 36.2 and 3 on their way make 39.2, under 39.5, so another goes.
    if (pile > 0 && pile_throw <= 0 && cap - 0.5 > furnace_incoming + fuel) {
        --pile;
        ++furnace_incoming;
        ThrowLog(t.camp_pile_x, t.camp_pile_y - 14, 1, -1, 0.42);
        pile_throw = 0.3;
    }
    return false;
}

// The player: thawing, walking, warmth and the lantern.
void Sim::StepPlayer(double dt, const SimInput& input) {
    const Tuning& t = T();
    Player& p = player;
    const GustPreset& g = params.gusts;
    // While the player is frozen this clock is all that runs here: no walking, no cold and no
    // lantern burning.
    if (p.respawn > 0) {
        p.respawn -= dt;
        if (p.respawn <= 0) {
            p.respawn = 0;
            p.x = t.player_respawn_x;
            p.y = t.player_respawn_y;
            p.vx = p.vy = 0;
            p.warmth = t.player_respawn_warmth;
            Emit(Ev::respawn, p.x, p.y, 0, 0);
        }
    } else {
        double sx = input.x, sy = input.y;
        const double len = std::hypot(sx, sy);
        // Input longer than 1 is shortened, so walking diagonally is not faster: (1, 1) becomes
        // about (0.71, 0.71). Shorter input is kept and means a slower walk.
        if (len > 1) {
            sx /= len;
            sy /= len;
        }
        if (len > 0.15) moved = true;
        const bool ice = params.lake && OnLake(p.x, p.y) && !OnBridge(p.x, p.y);
        // The shoes scale the walking speed.
        const double shoes = p.perks[Perk::shoes] ? t.perks_shoes : 1.0;
        const double speed =
            GroundFactor(p.x, p.y) * t.player_speed * shoes * (ice ? t.player_ice_speed : 1.0) * config.speed_mul;
        // Grip sets how fast the velocity follows the input. A low value on ice lets the player
        // slide on after a turn.
        const double grip = ice ? t.player_ice_grip : t.player_grip;
        const double k = 1 - std::exp(-grip * dt);
        const double oldVx = p.vx;
        p.vx += (sx * speed - p.vx) * k;
        p.vy += (sy * speed - p.vy) * k;
        p.x += p.vx * dt;
        p.y += p.vy * dt;
        PushOut(p.x, p.y, 16);
        if (std::fabs(p.vx) > 12) p.facing = p.vx > 0 ? 1 : -1;
        // The figure turns its back when the upward walk clearly outweighs the sideways one, and
        // faces front again for walking down or sideways.
        if (std::fabs(p.vy) > 25 && std::fabs(p.vy) > 0.8 * std::fabs(p.vx)) p.facing_up = p.vy < 0;
        else if (std::fabs(p.vx) > 25) p.facing_up = false;
        p.running = std::hypot(p.vx, p.vy) > 20;
        if (p.running) p.walk += 13 * dt;
        // A damped spring driven by the sideways acceleration, so the carried stack tips against a
        // start or stop and swings back. It divides by dt, which must be above zero.
        p.lean_speed += (-60 * p.lean - 7 * p.lean_speed - 0.02 * (p.vx - oldVx) / dt) * dt;
        p.lean = std::clamp(p.lean + p.lean_speed * dt, -1.4, 1.4);

        // Warmth.
        bool nearFire = false;
        for (const Building& b : buildings)
            if (b.fuel > 0 && WarmRadiusOf(b.kind) > 0 && std::hypot(b.x - p.x, b.y - p.y) < WarmRadiusOf(b.kind))
                nearFire = true;
        // The volcano's warm vents warm like a fire.
        if (params.volcano)
            for (const auto& [vx, vy] : t.volcano_vents)
                if (std::hypot(vx - p.x, vy - p.y) < t.volcano_vent_r) nearFire = true;
        p.warm = std::hypot(p.x, p.y) < fire_r || nearFire;
        if (p.warm) {
            // A small fire's rate goes before the furnace's, and the cookhouse improves the rate
            // by the furnace alone.
            const double rate = nearFire ? t.player_warm_fire
                                : pad_built[PadId::cook] ? t.player_warm_cookhouse
                                                         : t.player_warm_furnace;
            p.warmth = std::fmin(100.0, p.warmth + rate * dt);
        } else {
            double cold;
            if (phase == 1) {
                // Cold grows by an equal amount each night: an effective night of 3 costs
                // cold_night plus twice the growth.
                cold = (EffectiveNight(night) - 1) * t.cold_night_grows + t.cold_night;
                // A softened gust is worked out afresh rather than scaled from mul: soft 0.8 with
                // gust_soft 0.5 gives 0.4 + 1 = 1.4.
                if (gust_left > 0) cold *= g.soft > 0 && config.gust_soft != 1 ? g.soft * config.gust_soft + 1 : g.mul;
            } else {
                cold = t.cold_day * (gust_left > 0 ? g.day_cold : 1.0);
            }
            // The coats multiply: the second works on what the first lets through.
            if (p.perks[Perk::coat]) cold *= t.perks_coat;
            if (p.perks[Perk::coat] > 1) cold *= kSecondCoat;
            cold *= config.cold_mul * params.cold;
            // In the dark an empty lantern brings the extra cold, while a burning one brings its
            // own factor from the config.
            if (params.lantern || dark) cold *= p.lantern <= 0 ? t.cold_dark : config.lantern_warm;
            p.warmth -= cold * dt;
        }
        if (params.lantern || dark) {
            if (InLight(p.x, p.y, 0)) {
                p.lantern = std::fmin(100.0, p.lantern + t.mine_lantern_refill * dt);
                if (p.lantern > t.mine_lantern_ok) p.lantern_warned = false;
            } else if (p.lantern > 0) {
                const double before = p.lantern;
                // hazard_mul speeds the burning up and lantern_mul slows it down: at 2 the lantern
                // lasts twice as long.
                p.lantern = std::fmax(0.0, p.lantern - t.mine_lantern_burn * config.hazard_mul * dt / config.lantern_mul);
                if (p.lantern <= 0) ++counters.lantern_out;
                // Fires on the step that crosses the limit. The flag is cleared once the lantern
                // has been refilled above its own, separate level.
                if (before >= t.mine_lantern_warn && p.lantern < t.mine_lantern_warn && !p.lantern_warned) {
                    p.lantern_warned = true;
                    Emit(Ev::lantern, p.x, p.y, static_cast<int32_t>(p.lantern), 0);
                }
            }
        }
        if (p.warmth <= 0) {
            // Freezing costs the player the carried logs and a wait, not the run. The stack's size
            // is kept for the event before it is cleared.
            p.respawn = t.player_frozen_time;
            p.warmth = 0;
            p.vx = p.vy = 0;
            ++counters.frozen;
            const int32_t dropped = p.stack;
            p.stack = 0;
            for (ThrownLog& log : thrown)
                if (log.target == 0) log.flag = true;
            // The followers are not lost: each is sent home from where it stands, and the list is
            // emptied so that they stop trailing the player.
            for (int32_t id : followers)
                if (id >= 0 && static_cast<size_t>(id) < survivors.size()) SendHome(survivors[static_cast<size_t>(id)]);
            followers.clear();
            Emit(Ev::freeze, p.x, p.y, dropped, 0);
        }
    }
}

// Player work: chopping, carrying, feeding and building.
void Sim::StepPlayerWork(double dt, const SimInput& input, double cap) {
    const Tuning& t = T();
    Player& p = player;
    if (p.respawn <= 0) {
        const double chopTime = t.camp_chop_time * config.chop_mul * (p.perks[Perk::axe] ? t.perks_axe : 1.0);
        Tree* nearest = nullptr;
        double best = 64;
        // Logs still flying to the player take up room too, so the stack cannot grow past the
        // limit. With the lantern out in the dark there is no chopping.
        if (p.stack + p.incoming < p.cap2 && !((params.lantern || dark) && p.lantern <= 0)) {
            GrowTreesAround(p.x, p.y, 64, [&](Tree& tree) {
                if (tree.pinned || tree.logs <= 0 || tree.growth < 1) return;
                const double d = std::hypot(tree.x - p.x, tree.y - p.y);
                if (d < best) {
                    best = d;
                    nearest = &tree;
                }
            });
        }
        if (nearest) {
            p.chop += dt;
            p.swing = std::fmod(p.swing + dt / chopTime, 1.0);
            if (p.chop >= chopTime) {
                // The remainder is kept, so the pace does not depend on the step length: 0.52 with
                // a chop time of 0.5 leaves 0.02.
                p.chop -= chopTime;
                --nearest->logs;
                ++counters.chopped;
                ThrowLog(nearest->x, nearest->y - 34, 0, -1, 0.3);
                // Raised together with the throw; LandLog takes it down when the log arrives.
                ++p.incoming;
                Emit(Ev::chop, nearest->x, nearest->y, nearest->id, 0);
                if (nearest->logs <= 0) FellTree(*nearest);
            }
        } else {
            // Stepping away lets a half-done chop fade instead of losing it at once.
            p.chop = std::fmax(0.0, p.chop - dt);
            p.swing = 0;
        }

        p.throw_timer -= dt;
        p.timer2 -= dt;
        if (p.stack > 0 && p.throw_timer <= 0) {
            // The log leaves from the top of the stack, worked out before the stack is lowered
            // further down.
            const double fx = p.x, fy = p.y - 44 - (p.stack - 1) * 7.2;
            bool thrownOne = false;
            // One log leaves at a time, to the first taker in this order: the furnace, an outline,
            // a building's fire, a frozen survivor. Each takes a different pause before the next
            // throw.
            if (std::hypot(p.x, p.y) < t.world_feed_reach && cap - 0.01 > furnace_incoming + fuel) {
                ++furnace_incoming;
                ++counters.fed;
                ThrowLog(fx, fy, 1, -1, 0.34);
                p.throw_timer = 0.075;
                thrownOne = true;
            }
            for (Outline& o : outlines) {
                if (thrownOne) break;
                // Counting the logs on their way stops an outline from being overpaid. The player
                // may stand up to 6 units outside its box.
                if (std::fabs(o.x - p.x) < o.w / 2 + 6 && std::fabs(o.y - p.y) < o.h / 2 + 6 && o.given + o.incoming < o.cost) {
                    ++o.incoming;
                    ThrowLog(fx, fy, 3, o.pad, 0.32);
                    p.throw_timer = 0.065;
                    thrownOne = true;
                }
            }
            for (Building& b : buildings) {
                if (thrownOne) break;
                const FireTuning* f = FireOf(t, b.kind);
                if (!f || std::hypot(b.x - p.x, b.y - p.y) > f->reach) continue;
                // Logs in the air are weighed as they will burn, two each for coal, so a fire is
                // not fed far past its cap.
                if (b.fuel + b.incoming * (params.coal ? 2 : 1) < b.cap - 0.5) {
                    ++b.incoming;
                    ThrowLog(fx, fy, 5, b.id, 0.32);
                    p.throw_timer = 0.1;
                    thrownOne = true;
                }
            }
            for (size_t i = 0; i < survivors.size() && !thrownOne; ++i) {
                Survivor& s = survivors[i];
                if (s.state != SurvivorState::frozen || std::hypot(s.x - p.x, s.y - p.y) > 80) continue;
                int32_t flying = 0;
                for (const ThrownLog& log : thrown) flying += log.target == 4 && log.target_id == static_cast<int32_t>(i);
                const bool slow = std::hypot(p.vx, p.vy) < kThrowSpeed;
                // In passing, a survivor gets logs when the stack covers all it still needs. With
                // 6 needed and 3 carried the player has to slow down first.
                if (s.paid + flying < s.cost && (p.stack >= s.cost - s.paid - flying || slow)) {
                    ThrowLog(fx, fy, 4, static_cast<int32_t>(i), 0.36);
                    p.throw_timer = 0.14;
                    thrownOne = true;
                }
            }
            if (thrownOne) {
                --p.stack;
                Emit(Ev::give, p.x, p.y, p.stack, 0);
            }
        }
        // Picking up: from the pile, a hearth's store in the valley, or the pier's store.
        if (p.timer2 <= 0 && p.stack + p.incoming < p.cap2) {
            // Callers check that the store holds a log before calling. The pause of 0.07 seconds
            // spaces the logs, and they count as incoming until they land.
            auto take = [&](int32_t& store, double fx, double fy) {
                --store;
                ThrowLog(fx, fy, 0, -1, 0.26);
                ++p.incoming;
                p.timer2 = 0.07;
            };
            if (pile > 0 && std::hypot(p.x - t.camp_pile_x, p.y - t.camp_pile_y) < 54) {
                take(pile, t.camp_pile_x, t.camp_pile_y - 14);
            } else if (pier > 0 && params.lighthouse && std::hypot(p.x - t.harbour_pier_x, p.y - t.harbour_pier_y) < 56) {
                take(pier, t.harbour_pier_x, t.harbour_pier_y - 14);
            } else if (params.infinite) {
                // In the valley the first hearth in reach with logs in store gives one, then the
                // search ends.
                for (Building& b : buildings) {
                    if (b.kind != BuildKind::hearth || b.store <= 0) continue;
                    const auto [dx, dy] = BuildingSpot(b.id);
                    if (std::hypot(p.x - dx, p.y - dy) >= 54) continue;
                    take(b.store, b.x + 64, b.y + 8);
                    break;
                }
            }
        }
        // The fog action lights a beacon where the player stands.
        if (input.fog && params.fog) PlaceBeacon();
    }
}

// Thrown logs, last first.
void Sim::StepThrownLogs(double dt) {
    // Going backwards lets a landed log be erased without skipping another: what moves down has
    // already been handled, and logs added on landing wait for the next step.
    for (size_t k = thrown.size(); k-- > 0;) {
        ThrownLog& log = thrown[k];
        log.elapsed += dt;
        // Asked again each step because the player and others move while a log flies. The start
        // stays fixed, and the path bends to the new end.
        const auto [tx, ty] = ThrowTarget(log);
        log.tx = tx;
        log.ty = ty;
        const double e = Ease(std::clamp(log.elapsed / log.duration, 0.0, 1.0));
        log.x = log.sx + (tx - log.sx) * e;
        log.y = log.sy + (ty - log.sy) * e;
        if (log.elapsed >= log.duration) {
            // Copied and erased before it lands, because landing may finish a building and run
            // hooks that change the list, and the reference would not survive that.
            const ThrownLog landed = log;
            thrown.erase(thrown.begin() + static_cast<std::ptrdiff_t>(k));
            LandLog(landed);
        }
    }
}

// Trees grow back.
void Sim::StepTrees(double dt) {
    const Tuning& t = T();
    const Player& p = player;
    for (Tree& tree : trees) {
        // Trees with logs are growing up: at 1.6 a second a regrown one takes about 0.63 seconds,
        // and it cannot be chopped before growth reaches 1.
        if (tree.logs > 0) {
            tree.growth = std::fmin(1.0, tree.growth + 1.6 * dt);
        } else if (!tree.pinned) {
            tree.regrow += dt;
            // A stump waits out its time and then for the player to be more than 40 away, so that
            // no trunk rises underfoot. In a coal run nothing grows back.
            if (tree.regrow > t.camp_regrow_time * params.regrow && std::hypot(tree.x - p.x, tree.y - p.y) > 40 &&
                !params.coal) {
                tree.logs = config.tree_logs;
                tree.growth = 0;
                tree.regrow = 0;
                if (HasHooks(*this, RulesHook::regrown)) {
                    HookFrame frame(*this, RulesHook::regrown, nullptr);
                    for (int ref : rules->hooks[RulesHook::regrown]) rules->CallRegrown(ref, tree.id);
                }
            }
        }
    }
}

// Survivors: walking home, working, waiting and being found.
void Sim::StepSurvivors(double dt) {
    const Tuning& t = T();
    const Player& p = player;
    for (size_t i = 0; i < survivors.size(); ++i) {
        Survivor& s = survivors[i];
        switch (s.state) {
            case SurvivorState::to_hut: {
                const auto [hx, hy] = BuildingSpot(s.home);
                // After 15 seconds the walk counts as done, so a survivor who gets stuck still
                // reaches its bed.
                s.task_t += dt;
                if (MoveAcrossLake(s, hx, hy, 160, dt, 8) || s.task_t > 15) {
                    s.state = SurvivorState::inside;
                    s.wait = 0.9;
                    Emit(Ev::home, hx, hy, s.id, 0);
                }
                break;
            }
            case SurvivorState::inside:
                s.wait -= dt;
                if (s.wait <= 0) {
                    const auto [hx, hy] = BuildingSpot(s.home);
                    // After the short rest the survivor steps out below its hut and starts work.
                    s.state = SurvivorState::worker;
                    s.x = hx;
                    s.y = hy + 18;
                }
                break;
            case SurvivorState::worker: StepWorker(s, dt); break;
            case SurvivorState::idle:
                // A seat by the fire is a wait for a bed: a hut with room takes them in.
                if (HutWithRoom(s.x, s.y) >= 0) SendHome(s);
                break;
            case SurvivorState::to_seat: {
                // Seats lie on an oval round the fire, 0.62 radians apart. Seat 1 is at 2.12
                // radians, about 43 to the left and 61 below the furnace.
                const double a = s.seat * 0.62 + 1.5;
                if (MoveAgent(s, 82 * std::cos(a), 62 * std::sin(a) + 8, 150, dt, 6)) s.state = SurvivorState::idle;
                break;
            }
            case SurvivorState::frozen: {
                // The fog hides a survivor until the furnace's circle, the player or a burning
                // beacon comes close enough. Once found it stays found.
                bool seen = std::hypot(s.x, s.y) < fire_r ||
                            (p.respawn <= 0 && std::hypot(s.x - p.x, s.y - p.y) < t.fog_found_r * config.fog_sight);
                for (const Building& b : buildings)
                    seen = seen || (b.kind == BuildKind::beacon && b.fuel > 0 &&
                                    std::hypot(s.x - b.x, s.y - b.y) < 60 + t.fires_beacon.reach);
                if (!s.found && seen) {
                    s.found = true;
                    Emit(Ev::found, s.x, s.y, s.id, 0);
                }
                const bool near = p.respawn <= 0 && std::hypot(s.x - p.x, s.y - p.y) < 82;
                bool helped = false;  // a worker fetching it stands by
                for (const Survivor& w : survivors)
                    helped = helped || (w.state == SurvivorState::worker && w.task == 4 &&
                                        w.task_target == static_cast<int32_t>(i) && w.carried == 0 &&
                                        std::hypot(s.x - w.x, s.y - w.y) < 82);
                // With nobody by, the thaw is lost at 0.2 a second. With somebody near but logs
                // still owed it neither rises nor falls.
                if (!near && !helped) {
                    s.nivo = std::fmax(0.0, s.nivo - 0.2 * dt);
                } else if (s.paid >= s.cost) {
                    // A full thaw from zero takes 1.4 seconds.
                    s.nivo += dt / 1.4;
                    // Thawed with just a worker by, the survivor goes straight home; with the
                    // player near it becomes a follower, or waits for a pick where config.second
                    // is set.
                    if (s.nivo >= 1 && !near) {
                        FetchedHome(static_cast<int32_t>(i));
                    } else if (s.nivo >= 1) {
                        // One pick is open at a time. Others that are thawed stay frozen in state
                        // until pending_pick is free again.
                        if (config.second && pending_pick < 0) {
                            s.nivo = 1;
                            pending_pick = static_cast<int32_t>(i);
                            Emit(Ev::rescue, s.x, s.y, s.id, 0);
                        } else if (!config.second) {
                            FreeSurvivor(static_cast<int32_t>(i));
                        }
                    }
                }
                break;
            }
            default: break;
        }
    }
}

// Followers walk after the player, each after the one before it.
void Sim::StepFollowers(double dt) {
    const Player& p = player;
    double lx = p.x, ly = p.y;
    for (int32_t id : followers) {
        if (id < 0 || static_cast<size_t>(id) >= survivors.size()) continue;
        Survivor& s = survivors[static_cast<size_t>(id)];
        MoveAgent(s, lx, ly, 300, dt, 40);
        lx = s.x;
        ly = s.y;
    }
    // Backwards, so that erasing one does not skip the next.
    for (size_t k = followers.size(); k-- > 0;) {
        const int32_t id = followers[k];
        if (id < 0 || static_cast<size_t>(id) >= survivors.size()) continue;
        Survivor& s = survivors[static_cast<size_t>(id)];
        // Well inside the firelight a follower leaves the line and is given a bed or a seat.
        if (std::hypot(s.x, s.y) < 0.85 * fire_r) {
            followers.erase(followers.begin() + static_cast<std::ptrdiff_t>(k));
            SendHome(s);
        }
    }
}

// The tutorial's steps.
void Sim::StepTutorial() {
    const Player& p = player;
    while (!tut_done) {
        // The loop goes on as long as a step is passed, so work done early, such as a hut already
        // built, is credited within one call.
        const int32_t before = tut;
        if (tut == 0 && p.stack + p.incoming >= 3) tut = 1;
        else if (tut == 1 && counters.fed >= 1) {
            tut = 2;
            // Step 2 is what lets pads without a predecessor open, so they are asked for right
            // after it is set.
            OpenOutlines();
        } else if (tut == 2 && pad_built[PadId::hut1]) tut = 3;
        else if (tut == 3 && counters.rescued >= 1) tut = 4;
        else if (tut == 4) {
            bool home = false;
            for (const Survivor& s : survivors) home = home || s.state == SurvivorState::inside || s.state == SurvivorState::worker;
            if (home) {
                tut = 5;
                // Set before OpenOutlines, which holds back the remaining pads until the tutorial
                // is done.
                tut_done = true;
                OpenOutlines();
                Emit(Ev::tutDone, 0, 0, 0, 0);
            }
        }
        if (tut == before) break;
    }
}

void Sim::Step(double dt, const SimInput& input) {
    // A finished run stands still: once a result is set, further calls change nothing.
    if (result != 0) return;
    this->t += dt;
    // Read once, so the seasons, the furnace and the player's work share one cap even if the
    // furnace changes within the step.
    const double cap = FuelCap();
    if (StepSeasons(dt, cap)) return;
    StepGusts(dt);
    if (StepFurnace(dt, cap)) return;
    StepPlayer(dt, input);
    StepPlayerWork(dt, input, cap);
    if (params.lake) StepIce(dt);
    if (params.wolves) StepWolves(dt);
    if (params.avalanches) StepAvalanche(dt);
    if (params.volcano) StepVolcano(dt);
    StepBuildingFires(dt);
    // After the player's work, so a log the player threw in this step already moves; logs thrown
    // by workers further down start with the next one.
    StepThrownLogs(dt);
    StepTrees(dt);
    StepSurvivors(dt);
    StepFollowers(dt);
    for (Building& b : buildings) b.flare = std::fmin(1.0, b.flare + 2.2 * dt);
    for (Outline& o : outlines) o.flash = std::fmin(1.0, o.flash + 2.5 * dt);
    // Last, so it sees everything this step has fed, built and rescued.
    StepTutorial();
}

}  // namespace Nivo
