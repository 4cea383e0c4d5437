// The autoplayer: it keeps the fire fed, chops, builds the outlines and frees the frozen, with
// the same stick a player has. It reads the run and never changes it.
#include <cmath>

#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Simulation/Sim.h"

namespace Nivo {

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
    const bool bedsShort = seated || freeBeds < std::min(frozen, 2);
    for (size_t i = 0; i < outlines.size(); ++i) {
        const Outline& o = outlines[i];
        const double remaining = o.cost - o.given;
        double score;
        switch (o.kind) {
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

SimInput Sim::AutoInput(AutoPlan& plan) const {
    SimInput in;
    const Player& p = player;
    if (p.respawn > 0 || result != 0) {
        plan.task = 0;
        return in;
    }
    const Tuning& t = LiveTuning();
    const double cap = FuelCap();
    const int32_t carried = p.stack + p.incoming;
    auto go = [&](int32_t task, int32_t target, double x, double y) {
        plan.task = task;
        plan.target = target;
        plan.x = x;
        plan.y = y;
    };

    // The fire first: cold, a low furnace with logs in hand, or someone to lead home.
    const bool cold = !p.warm && fuel > 0 && p.warmth < 42;
    // Logs go to the furnace first while it is under half full, more so at night.
    const bool low = p.stack > 0 && fuel < (phase == 1 ? 0.6 : 0.45) * cap;
    if (cold || low || !followers.empty()) {
        go(1, -1, 0, 40);
    } else if (plan.task == 1 && (p.warmth < 92 && !p.warm)) {
        // keep walking to the fire
    } else {
        plan.task = 0;
        // A frozen survivor whose logs are paid: stand by until it is free.
        for (size_t i = 0; i < survivors.size() && !plan.task; ++i) {
            const Survivor& s = survivors[i];
            if (s.state != SurvivorState::frozen || !s.found) continue;
            int32_t flying = 0;
            for (const ThrownLog& log : thrown) flying += log.target == 4 && log.target_id == static_cast<int32_t>(i);
            const int32_t need = s.cost - s.paid - flying;
            if (need <= 0 || p.stack >= need) go(4, static_cast<int32_t>(i), s.x - 20, s.y);
        }
        if (!plan.task && p.stack > 0) {
            const int32_t o = NextOutline();
            if (o >= 0) {
                const Outline& out = outlines[static_cast<size_t>(o)];
                go(3, out.pad, out.x, out.y);
            } else if (fuel < 0.9 * cap) {
                go(1, -1, 0, 40);
            }
        }
        if (!plan.task && carried < p.cap2) {
            if (pile > 0) {
                go(5, -1, t.camp_pile_x, t.camp_pile_y + 30);
            } else {
                double best = 0;
                int32_t tree = -1;
                for (const Tree& tr : trees) {
                    if (tr.pinned || tr.logs <= 0 || tr.growth < 1) continue;
                    const double d = std::hypot(tr.x - p.x, tr.y - p.y) + 0.5 * std::hypot(tr.x, tr.y);
                    if (tree < 0 || d < best) {
                        best = d;
                        tree = tr.id;
                    }
                }
                if (tree >= 0) {
                    const Tree& tr = trees[static_cast<size_t>(tree)];
                    const double d = std::hypot(tr.x, tr.y);
                    // Stand on the camp side of the tree, inside chopping reach.
                    go(2, tree, tr.x - tr.x / d * 40, tr.y - tr.y / d * 40);
                }
            }
        }
        if (!plan.task) go(1, -1, 0, 40);
    }

    // Round the furnace and the pile rather than into them.
    double gx = plan.x, gy = plan.y;
    const double obstacles[2][3] = {{0, 0, furnace_level * 6.0 + 40 + 16 + 30}, {t.camp_pile_x, t.camp_pile_y, 24 + 16 + 26}};
    for (const auto& ob : obstacles) {
        const double sx = gx - p.x, sy = gy - p.y, len = std::hypot(sx, sy);
        if (len < 1) break;
        const double ux = sx / len, uy = sy / len;
        const double ox = ob[0] - p.x, oy = ob[1] - p.y;
        const double along = ox * ux + oy * uy;
        if (along <= 0 || along >= len) continue;
        const double cx = ox - ux * along, cy = oy - uy * along, off = std::hypot(cx, cy);
        if (off >= ob[2] || std::hypot(plan.x - ob[0], plan.y - ob[1]) < ob[2]) continue;
        // Pass on the side the line already leans to.
        double nx = -cx, ny = -cy;
        if (off < 1e-6) {
            nx = -uy;
            ny = ux;
        }
        const double nl = std::hypot(nx, ny);
        gx = ob[0] + nx / nl * (ob[2] + 20);
        gy = ob[1] + ny / nl * (ob[2] + 20);
        break;
    }
    const double dx = gx - p.x, dy = gy - p.y, d = std::hypot(dx, dy);
    if (d > 4) {
        const double scale = std::fmin(1.0, d / 60);
        in.x = dx / d * scale;
        in.y = dy / d * scale;
    }
    return in;
}

}  // namespace Nivo
