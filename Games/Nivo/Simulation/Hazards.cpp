// Avalanches and the volcano: both timed by the rules' answers.
#include <cmath>

#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Simulation/Hooks.h"

namespace Nivo {

namespace {

// Steps the burning buildings, the snow slides and the volcano forward by dt, each reporting
// through the events list. The two disasters are small state machines kept in Sim fields: a timer
// runs down, the rules are asked what comes next, a warning gives the player time to move, then
// the strike hits player, workers, trees and stored logs. If the rules give no answer, a rules
// error is raised. The fence state read here both narrows a slide and stops stones.
const Tuning& T() { return LiveTuning(); }

// av_values: the front's y, then the slide's span; av_flags: buried this slide, warned in the
// run, stood in the lane.
constexpr size_t kFront = 0, kSpan0 = 1, kSpan1 = 2;
// kStood is cleared when a warning starts and kBuried when the snow starts to move; kWarned is
// only set here.
constexpr size_t kBuried = 0, kWarned = 1, kStood = 2;

// Compares only x, with distance 0 inside a lane's span. The test is strict, so a tie keeps the
// lower index. With spans 0..100 and 200..300, x = 140 is 40 from the first and 60 from the
// second, giving lane 0.
int32_t NearestLane(double x) {
    int32_t best = 0;
    double bestD = 1e300;
    for (int32_t l = 0; l < 5; ++l) {
        const AvalancheLane& lane = T().avalanche_lanes[static_cast<size_t>(l)];
        const double d = x < lane.x0 ? lane.x0 - x : x > lane.x1 ? x - lane.x1 : 0;
        if (d < bestD) {
            best = l;
            bestD = d;
        }
    }
    return best;
}

}  // namespace

void Sim::StepBuildingFires(double dt) {
    // The size is read again on each pass, so a building added by a fire_out hook is stepped in
    // the same call. Nothing touches b after the hooks have run.
    for (size_t i = 0; i < buildings.size(); ++i) {
        Building& b = buildings[i];
        if (b.kind == BuildKind::hearth) {
            b.feed = static_cast<float>(b.feed - dt);
            // Logs in flight count as fuel, so the store doesn't overfill the fire. With cap 10,
            // fuel 9.4 and none in flight sends a log; fuel 8.6 with one in flight makes 9.6 and
            // waits.
            if (b.store > 0 && b.fuel + b.incoming < b.cap - 0.5 && b.feed <= 0) {
                const int32_t id = b.id;
                const double sx = b.x + 64, sy = b.y + 8;
                --b.store;
                ++b.incoming;
                b.feed = 0.3f;
                ThrowLog(sx, sy, 5, id, 0.42);
            }
            // Cold time builds up only while the fuel is gone and drops to 0 once there is some;
            // HearthCold reads it.
            b.cold = b.fuel > 0 ? 0 : b.cold + dt;
        }
        if (b.kind != BuildKind::torch && b.kind != BuildKind::beacon && b.kind != BuildKind::lighthouse &&
            b.kind != BuildKind::hearth)
            continue;
        if (b.fuel <= 0) continue;
        const double before = b.fuel;
        b.fuel = std::fmax(0.0, b.fuel - BuildingBurn(b) * dt);
        // Fires on the crossing, not on the level: with cap 10, going from 3.02 to 2.99 reports
        // once, and later steps stay silent until the fuel has been back at 3 or more.
        if (before >= 0.3 * b.cap && b.fuel < 0.3 * b.cap) {
            SimEvent e;
            e.kind = Ev::fireLow;
            e.x = b.x;
            e.y = b.y;
            e.id = b.id;
            e.n = b.kind;
            events.push_back(e);
        }
        // Buildings already empty were skipped above, so this runs once for each time a fire goes
        // out.
        if (b.fuel <= 0) {
            SimEvent e;
            e.kind = Ev::fireOut;
            e.x = b.x;
            e.y = b.y;
            e.id = b.id;
            e.n = b.kind;
            events.push_back(e);
            ++counters.light_out;
            if (HasHooks(*this, RulesHook::fire_out)) {
                const Building copy = b;  // hooks may grow the list
                HookFrame frame(*this, RulesHook::fire_out, nullptr);
                // All functions of this kind run inside one frame and so share its instruction
                // budget.
                for (int ref : rules->hooks[RulesHook::fire_out])
                    rules->CallFireOut(ref, copy.pad, copy.kind, copy.x, copy.y);
            }
        }
    }
}

// Three states: waiting (av_lane negative), warned (lane set, av_active false) and sliding
// (av_active true). Each change of state returns, so the next state starts on the following step.
void Sim::StepAvalanche(double dt) {
    const Tuning& t = T();
    // One clock per lane, set when a slide there ends. They run down in all states, so this must
    // stay ahead of the early returns.
    for (double& fresh : av_clocks) fresh = std::fmax(0.0, fresh - dt);
    if (!av_active && av_warn <= 0 && av_lane < 0) {
        av_timer -= dt;
        if (av_timer > 0) return;
        int32_t lane = -1;
        if (!AskLane(lane))
            ThrowRulesError(RulesHook::slide, "avalanches are on but no rules script picks their lane (use rules/slides.lua)");
        if (lane < 0) {
            // A negative lane means no slide; the huge timer keeps the rules from being asked
            // again on each step.
            av_timer = 1e9;
            return;
        }
        av_lane = lane;
        av_warn = t.avalanche_warn + config.av_warn_extra;
        av_flags[kStood] = false;
        const AvalancheLane& l = t.avalanche_lanes[static_cast<size_t>(lane)];
        // f is the fence's finished share, 1 once built. With avalanche_narrow 0.4 and a lane 200
        // wide, a fence given 5 of 20 logs has f = 0.25 and half = 90; a built one has half = 60.
        double f = 0;
        if (const Outline* fence = FindOutline(l.fence)) f = fence->cost > 0 ? double(fence->given) / fence->cost : 0;
        if (l.fence >= 0 && l.fence < kPadCount && pad_built[static_cast<size_t>(l.fence)]) f = 1;
        const double centre = (l.x0 + l.x1) / 2, half = (1 - f * t.avalanche_narrow) * (l.x1 - l.x0) / 2;
        // The span is settled at the warning, so logs given to the fence afterwards don't narrow
        // this slide.
        av_values[kSpan0] = centre - half;
        av_values[kSpan1] = centre + half;
        SimEvent e;
        e.kind = Ev::avWarn;
        e.x = centre;
        e.y = l.top;
        e.n = lane + 1;
        // Marks the first warning of the run, so it has to be read before kWarned is set below.
        e.flag = !av_flags[kWarned];
        events.push_back(e);
        av_flags[kWarned] = true;
        return;
    }
    if (av_lane < 0) return;
    const AvalancheLane& l = t.avalanche_lanes[static_cast<size_t>(av_lane)];
    const double centre = (l.x0 + l.x1) / 2;
    // Counts from the warning on as well as during the slide; the dodge at the end depends on it.
    if (player.x > av_values[kSpan0] && player.x < av_values[kSpan1] && player.y > l.top - 40 && player.y < l.bottom)
        av_flags[kStood] = true;
    if (!av_active) {
        av_warn -= dt;
        if (av_warn > 0) return;
        av_warn = 0;
        av_active = true;
        av_values[kFront] = l.top;
        av_flags[kBuried] = false;
        SimEvent e;
        e.kind = Ev::avalanche;
        e.x = centre;
        e.y = l.top;
        e.n = av_lane + 1;
        events.push_back(e);
        return;
    }
    double& front = av_values[kFront];
    front += t.avalanche_speed * dt;
    // The deadly band moves with the front: at front 500 and ahead 30 it covers y between 410 and
    // 530. Points within avalanche_shelter of the origin are spared.
    auto inSlide = [&](double x, double y, double ahead) {
        return x > av_values[kSpan0] - 10 && x < av_values[kSpan1] + 10 && std::hypot(x, y) > t.avalanche_shelter &&
               y > l.top && y < l.bottom + 20 && y > front - 90 && y < front + ahead;
    };
    // The flag limits the burial to one per slide, even if the player walks back in.
    if (!av_flags[kBuried] && player.respawn <= 0 && inSlide(player.x, player.y, 30)) {
        av_flags[kBuried] = true;
        ++counters.buried;
        const int32_t lost = player.stack;
        DropLogs(player.stack);
        for (ThrownLog& log : thrown)
            if (log.target == 0) log.flag = true;
        // 50 becomes 15, but 20 becomes 1: the blow alone can't use up the last warmth.
        player.warmth = std::fmax(1.0, player.warmth - 35);
        const bool left = player.x < centre;
        // 34 outside the span is beyond the 10 margin of inSlide, and the speed points further
        // outwards.
        player.x = left ? av_values[kSpan0] - 34 : av_values[kSpan1] + 34;
        player.vx = left ? -260 : 260;
        for (int32_t id : followers)
            if (id >= 0 && static_cast<size_t>(id) < survivors.size()) SendHome(survivors[static_cast<size_t>(id)]);
        followers.clear();
        SimEvent e;
        e.kind = Ev::buried;
        e.x = player.x;
        e.y = player.y;
        e.n = lost;
        events.push_back(e);
    }
    for (Survivor& w : survivors) {
        if (w.state != SurvivorState::worker || !inSlide(w.x, w.y, 30)) continue;
        w.carried = 0;
        // The claim is released only if this worker holds it, so a tree taken by another keeps its
        // owner.
        if (w.tree >= 0 && static_cast<size_t>(w.tree) < trees.size() && trees[static_cast<size_t>(w.tree)].owner == w.id)
            trees[static_cast<size_t>(w.tree)].owner = -1;
        w.tree = -1;
        // Put outside the 10 margin, so the next step doesn't catch the worker again.
        w.x = w.x < centre ? av_values[kSpan0] - 30 : av_values[kSpan1] + 30;
        w.task = 0;
    }
    for (Tree& tree : trees)
        if (!tree.pinned && tree.logs > 0 && inSlide(tree.x, tree.y, 10)) FellTree(tree);
    for (Outline& o : outlines)
        if (o.given > 0 && inSlide(o.x, o.y, 10)) {
            SimEvent e;
            e.kind = Ev::padLost;
            e.x = o.x;
            e.y = o.y;
            // The whole store of the outline is lost; the event needs the amount before it is
            // zeroed.
            e.n = o.given;
            events.push_back(e);
            o.given = 0;
        }
    // The band trails 90 behind the front, so its rear edge has passed the lane's bottom by now.
    if (front > l.bottom + 100) {
        // av_lane is the index here, so the clock must be set before the lane is cleared.
        av_clocks[static_cast<size_t>(av_lane)] = t.avalanche_fresh;
        av_active = false;
        av_warn = 0;
        av_lane = -1;
        double next = 0;
        if (!AskNextSlide(next))
            ThrowRulesError(RulesHook::next_slide,
                            "avalanches are on but no rules script says when the next comes (use rules/slides.lua)");
        av_timer = next;
        if (av_flags[kStood] && !av_flags[kBuried]) ++counters.dodged;
    }
}

// Works in a fixed order: start an eruption, launch stones, land them, burn what smoulders, then
// cool and hand out lava. A stone landing in this step can therefore light a smoulder that is
// already handled below.
void Sim::StepVolcano(double dt) {
    const Tuning& t = T();
    // The countdown waits until no stone is left to launch or in the air.
    if (stones_left <= 0 && stones.empty()) {
        eruption_timer -= dt;
        if (eruption_timer <= 0) {
            int32_t count = 0;
            if (!AskStones(count))
                ThrowRulesError(RulesHook::erupt, "the volcano is on but no rules script says how it erupts (use rules/eruptions.lua)");
            if (count < 1) {
                eruption_timer = CheckEruptions();
            } else {
                stones_left = count;
                // Zero lets the first stone launch in this same step, in the block below.
                stone_timer = 0;
                SimEvent e;
                e.kind = Ev::erupt;
                e.x = t.volcano_crater_x;
                e.y = t.volcano_crater_y;
                e.n = count;
                // first_eruption turns true once an eruption has begun, so the flag is set only
                // for the first one.
                e.flag = !first_eruption;
                events.push_back(e);
                first_eruption = true;
            }
        }
    }
    if (stones_left > 0) {
        stone_timer -= dt;
        if (stone_timer <= 0) {
            double x = 0, y = 0;
            if (!AskStoneSpot(x, y))
                ThrowRulesError(RulesHook::stone, "the volcano is on but no rules script aims its stones (use rules/eruptions.lua)");
            Stone s;
            s.x = x;
            s.y = y;
            const int32_t lane = NearestLane(x);
            if (PadBuilt(lane)) {
                // A built fence holds the stone at the lane's head: with top 600, a stone aimed at
                // y 300 lands at 580, and one aimed at 700 stays there. In both cases wall is set,
                // and the landing below then does no harm.
                s.y = std::fmax(s.y, t.avalanche_lanes[static_cast<size_t>(lane)].top - 20);
                s.wall = true;
            }
            s.flight = t.volcano_warn;
            stones.push_back(s);
            --stones_left;
            stone_timer = t.volcano_spacing;
            if (stones_left == 0) eruption_timer = CheckEruptions();
        }
    }
    // Runs backwards so that erasing entry k doesn't shift those still to be visited.
    for (size_t k = stones.size(); k-- > 0;) {
        Stone& s = stones[k];
        s.elapsed += dt;
        if (s.elapsed < s.flight) continue;
        // Copied because the erase below invalidates s.
        const Stone landed = s;
        stones.erase(stones.begin() + static_cast<std::ptrdiff_t>(k));
        SimEvent e;
        e.kind = Ev::stone;
        e.x = landed.x;
        e.y = landed.y;
        e.flag = landed.wall;
        events.push_back(e);
        if (landed.wall) continue;
        if (player.respawn <= 0 && std::hypot(player.x - landed.x, player.y - landed.y) < t.volcano_stone_r) {
            ++scorched;
            const int32_t lost = player.stack;
            DropLogs(player.stack);
            for (ThrownLog& log : thrown)
                if (log.target == 0) log.flag = true;
            player.warmth = std::fmax(1.0, player.warmth - t.volcano_hit);
            double ax = player.x - landed.x, ay = player.y - landed.y;
            // Almost on top of the player the direction means little, so the push goes away from
            // the crater instead. The 1e-9 floor below prevents a division by zero.
            if (std::hypot(ax, ay) < 1) {
                ax = player.x - t.volcano_crater_x;
                ay = player.y - t.volcano_crater_y;
            }
            const double al = std::fmax(std::hypot(ax, ay), 1e-9);
            player.vx = ax / al * t.volcano_knock;
            player.vy = ay / al * t.volcano_knock;
            SimEvent hit;
            hit.kind = Ev::scorched;
            hit.x = player.x;
            hit.y = player.y;
            hit.n = lost;
            events.push_back(hit);
        }
        for (Survivor& w : survivors)
            if (w.state == SurvivorState::worker && w.carried > 0 && std::hypot(w.x - landed.x, w.y - landed.y) < t.volcano_stone_r) {
                w.carried = 0;
                w.task = 0;
            }
        // A pad burns once at a time; a second hit neither adds an entry nor resets its timer. Pad
        // -1 is the camp pile.
        auto smoulder = [&](int32_t pad, double x, double y) {
            for (const Smoulder& sm : smoulders)
                if (sm.pad == pad) return;
            smoulders.push_back({pad, t.volcano_burn_every});
            SimEvent sm;
            sm.kind = Ev::smoulder;
            sm.x = x;
            sm.y = y;
            sm.n = pad;
            events.push_back(sm);
        };
        if (pile > 0 && std::hypot(t.camp_pile_x - landed.x, t.camp_pile_y - landed.y) < t.volcano_stone_r + 30)
            smoulder(-1, t.camp_pile_x, t.camp_pile_y);
        for (const Outline& o : outlines)
            if (o.given > 0 && std::hypot(o.x - landed.x, o.y - landed.y) < std::fmax(o.w, o.h) / 2 + 0.6 * t.volcano_stone_r)
                smoulder(o.pad, o.x, o.y);
        lava.push_back({landed.x, landed.y, t.volcano_cool});
    }
    for (size_t k = smoulders.size(); k-- > 0;) {
        Smoulder& sm = smoulders[k];
        Outline* o = nullptr;
        for (Outline& c : outlines)
            if (c.pad == sm.pad) o = &c;
        // Checked before burning, so the decrements below start from at least one log.
        const bool gone = sm.pad >= 0 ? (!o || o->given <= 0) : pile <= 0;
        if (gone) {
            smoulders.erase(smoulders.begin() + static_cast<std::ptrdiff_t>(k));
            continue;
        }
        const double x = o ? o->x : t.camp_pile_x, y = o ? o->y : t.camp_pile_y;
        const double half = o ? std::fmax(o->w, o->h) / 2 : 24;
        if (player.respawn <= 0 && std::hypot(player.x - x, player.y - y) < half + t.volcano_put_out) {
            SimEvent e;
            e.kind = Ev::putOut;
            e.x = x;
            e.y = y;
            e.n = sm.pad;
            events.push_back(e);
            smoulders.erase(smoulders.begin() + static_cast<std::ptrdiff_t>(k));
            continue;
        }
        sm.timer -= dt;
        if (sm.timer <= 0) {
            // Each full interval costs one log, from the outline or from the camp pile.
            sm.timer = t.volcano_burn_every;
            if (o) {
                --o->given;
                SimEvent e;
                e.kind = Ev::padLost;
                e.x = x;
                e.y = y;
                e.n = 1;
                events.push_back(e);
            } else {
                --pile;
            }
        }
    }
    for (size_t k = lava.size(); k-- > 0;) {
        LavaPatch& patch = lava[k];
        if (patch.cool > 0) {
            patch.cool -= dt;
            continue;
        }
        if (player.respawn > 0 || std::hypot(player.x - patch.x, player.y - patch.y) >= 44) continue;
        // The patch is taken whole or not at all. With 3 carried, 2 incoming and 3 offered, a cap2
        // of 7 leaves it lying.
        if (player.stack + player.incoming + t.volcano_lava_logs > player.cap2) continue;
        // Flight times are staggered: 0.26, 0.32, 0.38 and so on.
        for (int32_t i = 0; i < t.volcano_lava_logs; ++i) ThrowLog(patch.x, patch.y, 0, -1, 0.26 + 0.06 * i);
        // Reserved at once, so another patch in the same step sees the room already taken.
        player.incoming += t.volcano_lava_logs;
        ++lava_taken;
        SimEvent e;
        e.kind = Ev::lava;
        e.x = patch.x;
        e.y = patch.y;
        e.n = t.volcano_lava_logs;
        events.push_back(e);
        lava.erase(lava.begin() + static_cast<std::ptrdiff_t>(k));
    }
}

}  // namespace Nivo
