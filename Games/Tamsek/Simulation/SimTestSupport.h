/*
 * Shipped supplies the shift data a Sim is started on; chefs are then placed by hand with StandAt
 * or played by a KitchenBot. Before each Sim::Tick the bot's Frames fills the input array: each
 * active chef follows a stored plan of station steps, walking down a distance field until the
 * step's station is the chef's target, then pressing or holding. The bot draws no random numbers,
 * so equal runs get equal input. StateDigest folds the resulting state into one number for
 * comparing such runs.
 */
#pragma once
// Shared by the simulation's tests and benchmark: the game's shipped shifts, loaded once, and a
// small deterministic input bot that walks chefs to stations and works them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "Engine/App/GameResolve.h"
#include "Engine/Assets/AssetRoot.h"
#include "Games/Tamsek/Data/DataSet.h"
#include "Games/Tamsek/Simulation/Sim.h"

namespace Tamsek::Testing {

// Built on the first call and left allocated, so references stay good until the process ends.
// AssetRoot is set before the config is read because dir is a relative path.
inline Vorn::Games::GameSpec& ShippedSpec() {
    static Vorn::Games::GameSpec* spec = [] {
        Vorn::Package::AssetRoot = VORN_SOURCE_DIR;
        auto* s = new Vorn::Games::GameSpec();
        s->id = "tamsek";
        s->dir = "Games/Tamsek";
        Vorn::Games::ReadGameConfig(*s);
        return s;
    }();
    return *spec;
}

// The shipped shift with that id, loaded on first use and kept for the process.
inline const DataSet& Shipped(const std::string& id) {
    // References handed out stay valid while more shifts are added, because a std::map does not
    // move its elements when it grows. There is no lock, so callers must share one thread.
    static std::map<std::string, DataSet>* cache = new std::map<std::string, DataSet>();
    auto it = cache->find(id);
    if (it != cache->end()) return it->second;
    DataSet data;
    DataSet::Load(data, ShippedSpec(), "shifts/" + id + ".lua");
    return (*cache)[id] = std::move(data);
}

inline std::vector<std::string> ShippedShiftIds() {
    std::vector<std::string> ids;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(VORN_SOURCE_DIR) /
                                                             "Games/Tamsek/Scripts/shifts"))
        if (e.path().extension() == ".lua") ids.push_back(e.path().stem().string());
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The id test comes first in the condition, so nth drops only on a match: with nth 1 the first
// match lowers it to 0 and the second is returned. Too few matches give -1.
inline int32_t StationOf(const Sim& sim, const std::string& defId, int nth = 0) {
    for (const Station& s : sim.stations)
        if (sim.DefOf(s).id == defId && nth-- == 0) return s.id;
    return -1;
}

// Puts a chef on a station's front point, facing it, so the station is its reach target.
inline void StandAt(Sim& sim, int seat, int32_t station) {
    // The station number is used as an index without a check, so a -1 from StationOf must be ruled
    // out before the call.
    Chef& c = sim.chefs[seat];
    const Station& s = sim.stations[station];
    c.position = c.previousPosition = Sim::StationFrontPoint(s);
    c.velocity = {0, 0};
    c.facing = s.facing + 3.14159265f;
    c.target = sim.StationInReach(c);
}

// Walks chefs over a breadth-first distance field toward station front points and plays simple
// recipes: fetch, load, hold work, take portions, finish, serve, bin what is stuck.
class KitchenBot {
public:
    // Walls are sampled into the grid once, so later layout changes go unseen. The Sim must
    // already have its shift data, and it must outlive the bot, which keeps a reference to it.
    explicit KitchenBot(const Sim& sim) : sim_(sim) {
        const Kitchen& k = sim.Layout();
        lo_ = {k.x0, k.y0};
        // The extra one covers both edges: a kitchen 8 wide has points at 0, 0.25 and so on up to
        // 8, which is 33 columns.
        cols_ = static_cast<int32_t>((k.x1 - k.x0) / kCell) + 1;
        rows_ = static_cast<int32_t>((k.y1 - k.y0) / kCell) + 1;
        open_.resize(static_cast<size_t>(cols_ * rows_));
        for (int32_t i = 0; i < cols_ * rows_; ++i) open_[i] = !sim.IsBlocked(PointOf(i), sim.data->chefRadius);
        fields_.resize(sim.stations.size());
        plans_.resize(kSeats);
    }

    void Frames(Sim& sim, std::array<InputFrame, kSeats>& frames) {
        for (int i = 0; i < kSeats; ++i) {
            frames[i] = InputFrame();
            if (i < sim.chefCount && sim.chefs[i].active) Drive(sim, i, frames[i]);
        }
    }

private:
    static constexpr float kCell = 0.25f;
    struct Plan {
        std::vector<std::pair<int32_t, int>> steps;  // station, action: 0 interact, 1 hold work
        size_t at = 0;
        int64_t since = 0;
        int32_t customer = -1;
    };

    Point PointOf(int32_t i) const {
        return {lo_.x + static_cast<float>(i % cols_) * kCell, lo_.y + static_cast<float>(i / cols_) * kCell};
    }
    int32_t CellOf(Point p) const {
        const int32_t c = std::clamp(static_cast<int32_t>(std::lround((p.x - lo_.x) / kCell)), 0, cols_ - 1);
        const int32_t r = std::clamp(static_cast<int32_t>(std::lround((p.y - lo_.y) / kCell)), 0, rows_ - 1);
        return r * cols_ + c;
    }
    // Gives the number of grid steps from each cell to the station's front point, filled outward
    // from that goal and cached per station. Cells that cannot reach it keep 1 << 30, far above a
    // real distance and still small enough to add one without overflow.
    const std::vector<int32_t>& Field(int32_t station) {
        std::vector<int32_t>& f = fields_[station];
        if (!f.empty()) return f;
        f.assign(open_.size(), 1 << 30);
        std::deque<int32_t> queue;
        const int32_t goal = CellOf(Sim::StationFrontPoint(sim_.stations[station]));
        f[goal] = 0;
        queue.push_back(goal);
        while (!queue.empty()) {
            const int32_t c = queue.front();
            queue.pop_front();
            const int32_t col = c % cols_;
            // Left and right need their own edge test, since c - 1 in column 0 is a valid index at
            // the end of the row before. Steps off the top or bottom fall outside the array and
            // are dropped below.
            const int32_t next[4] = {col > 0 ? c - 1 : -1, col + 1 < cols_ ? c + 1 : -1, c - cols_, c + cols_};
            for (int32_t n : next) {
                if (n < 0 || n >= static_cast<int32_t>(open_.size()) || !open_[n] || f[n] <= f[c] + 1) continue;
                f[n] = f[c] + 1;
                queue.push_back(n);
            }
        }
        return f;
    }
    int32_t Find(const Sim& sim, const std::string& id) const {
        for (const Station& s : sim.stations)
            if (sim.DefOf(s).id == id) return s.id;
        return -1;
    }
    int32_t Supply(const Sim& sim, int32_t component, int32_t container) const {
        for (const Station& s : sim.stations) {
            const StationDef& d = sim.DefOf(s);
            if (d.kind != StationKind::Supply) continue;
            if (component >= 0 ? d.component == component : (d.component < 0 && d.container == container)) return s.id;
        }
        return -1;
    }
    int32_t Cooker(const Sim& sim, int32_t component) const {
        for (const Station& s : sim.stations) {
            const StationDef& d = sim.DefOf(s);
            if (d.kind != StationKind::Supply && d.component == component) return s.id;
        }
        return -1;
    }

    // A plan for the first unserved line of some waiting customer, picked by seat.
    void MakePlan(Sim& sim, int seat, Plan& plan) {
        plan = Plan();
        std::vector<const Customer*> waiting;
        for (const Customer& c : sim.customers)
            if (c.state == 1 || c.state == 2) waiting.push_back(&c);
        if (waiting.empty()) return;
        // Seats spread over the queue by remainder: with two customers waiting, seats 0 and 2 take
        // the first and seat 1 the second.
        const Customer& c = *waiting[static_cast<size_t>(seat) % waiting.size()];
        const OrderLine* line = nullptr;
        for (const OrderLine& l : c.lines)
            if (!l.served) line = &l;
        if (!line) return;
        const RecipeDef& r = sim.data->recipes[line->recipe];
        const int32_t assembly = Find(sim, "assembly"), window = Find(sim, "window");
        if (window < 0) return;
        plan.customer = c.id;
        if (r.pickupOnly) {
            const int32_t rack = Supply(sim, -1, r.container);
            if (rack < 0) return;
            plan.steps = {{rack, 0}, {window, 0}};
            return;
        }
        // Cook every component first, then fetch the container and collect.
        for (const NeedEntry& e : r.need) {
            const int32_t cooker = Cooker(sim, e.component), supply = Supply(sim, e.component, -1);
            if (cooker < 0 || supply < 0) return;
            // A cooker in state 0 or 5 gets a fetch, a load and a held work; state 5, burnt, is
            // worked once beforehand. In other states food is already under way, so no steps are
            // added.
            const Station& s = sim.stations[cooker];
            if (s.state == 0 || s.state == 5) {
                if (s.state == 5) plan.steps.push_back({cooker, 1});
                plan.steps.push_back({supply, 0});
                plan.steps.push_back({cooker, 0});
                plan.steps.push_back({cooker, 1});
            }
        }
        const int32_t rack = Supply(sim, -1, r.container);
        if (rack < 0 || assembly < 0) return;
        plan.steps.push_back({rack, 0});
        for (const NeedEntry& e : r.need)
            for (int n = 0; n < e.count; ++n) plan.steps.push_back({Cooker(sim, e.component), 0});
        plan.steps.push_back({assembly, 1});
        if (line->packaged) plan.steps.push_back({assembly, 2});
        plan.steps.push_back({window, 0});
    }

    void Drive(Sim& sim, int seat, InputFrame& f) {
        Chef& chef = sim.chefs[seat];
        Plan& plan = plans_[seat];
        // A plan is given up after 4800 ticks, 40 seconds at 120 ticks a second, so a chef waiting
        // for something that does not come is set free. MakePlan is called only with empty hands,
        // because its plans assume nothing is being carried.
        if (plan.at >= plan.steps.size() || sim.tick - plan.since > 120 * 40) {
            if (chef.hands[0] >= 0 || chef.hands[1] >= 0) {
                // Stuck with something in hand: bin it.
                const int32_t trash = Find(sim, "trash");
                if (trash >= 0) {
                    plan = Plan();
                    plan.steps = {{trash, 1}};
                    plan.since = sim.tick;
                    if (chef.hands[0] < 0) f.workHeld = 1;
                }
            } else {
                MakePlan(sim, seat, plan);
                plan.since = sim.tick;
            }
            if (plan.steps.empty()) return;
        }
        const auto [station, action] = plan.steps[plan.at];
        if (station < 0) {
            plan.at = plan.steps.size();
            return;
        }
        if (chef.target != station) {
            const std::vector<int32_t>& field = Field(station);
            const int32_t here = CellOf(chef.position);
            // Starting from the current cell means only a strictly nearer neighbour is chosen.
            // When there is none, as in the goal cell, the chef heads straight for the front
            // point.
            int32_t best = here;
            const int32_t col = here % cols_;
            const int32_t next[4] = {col > 0 ? here - 1 : -1, col + 1 < cols_ ? here + 1 : -1, here - cols_,
                                     here + cols_};
            for (int32_t n : next)
                if (n >= 0 && n < static_cast<int32_t>(field.size()) && field[n] < field[best]) best = n;
            const Point goal = best == here ? Sim::StationFrontPoint(sim.stations[station]) : PointOf(best);
            const Point centre = sim.stations[station].position;
            float dx = goal.x - chef.position.x, dy = goal.y - chef.position.y;
            const float len = std::sqrt(dx * dx + dy * dy);
            // The chef stands on the goal but does not have the target yet. Dividing by this tiny
            // length would give an erratic direction, so the input becomes a nudge towards the
            // station's centre at a twentieth of full strength.
            if (len < 0.05f) {
                dx = centre.x - chef.position.x;
                dy = centre.y - chef.position.y;
                const float l2 = std::sqrt(dx * dx + dy * dy);
                f.moveX = dx / l2 * 0.05f;
                f.moveZ = dy / l2 * 0.05f;
            } else {
                f.moveX = dx / len;
                f.moveZ = dy / len;
            }
            return;
        }
        const Station& s = sim.stations[station];
        if (action == 0) {
            // Wait for a cooking station to be ready before taking a portion.
            if (chef.hands[0] >= 0 && (s.state == 2 || s.state == 1) && sim.DefOf(s).kind != StationKind::Supply) {
                // Only a chef carrying a container waits here. One bringing an ingredient has to
                // go on and press, or the cooker would not be loaded.
                const Dish* d = sim.Item(chef.hands[0]);
                if (d && d->container >= 0) return;
            }
            f.interact = 1;
            ++plan.at;
        } else {
            // Work is held from tick to tick until the chef's workLatch is set. The release then
            // leaves a gap before a following held step at the same station, such as packaging
            // after assembly.
            f.workHeld = 1;
            if (chef.workLatch) {
                f.workHeld = 0;
                ++plan.at;
            }
        }
    }

    const Sim& sim_;
    Point lo_;
    int32_t cols_ = 0, rows_ = 0;
    std::vector<uint8_t> open_;
    std::vector<std::vector<int32_t>> fields_;
    std::vector<Plan> plans_;
};

// A digest of the state that matters for lock-step comparisons.
inline uint64_t StateDigest(const Sim& sim) {
    uint64_t h = 1469598103934665603ULL;
    // Multiplying after each XOR makes the order count, so the same values in swapped places give
    // another digest.
    auto mix = [&](uint64_t v) {
        h ^= v;
        h *= 1099511628211ULL;
    };
    auto mixf = [&](float f) {
        uint32_t u;
        // The raw bits are mixed, so positions that differ only in the last bit already give
        // different digests.
        std::memcpy(&u, &f, 4);
        mix(u);
    };
    mix(static_cast<uint64_t>(sim.tick));
    mix(sim.customerRng);
    mix(sim.incidentRng);
    mix(sim.phase);
    mix(static_cast<uint64_t>(sim.revenue));
    mix(static_cast<uint64_t>(sim.served));
    mix(static_cast<uint64_t>(sim.hearts));
    for (const Chef& c : sim.chefs) {
        mixf(c.position.x);
        mixf(c.position.y);
        mix(static_cast<uint64_t>(c.hands[0]));
        mix(static_cast<uint64_t>(c.hands[1]));
    }
    for (const Station& s : sim.stations) {
        mix(s.state);
        mix(static_cast<uint64_t>(s.portions));
        mix(static_cast<uint64_t>(s.deadline));
    }
    for (const Customer& c : sim.customers) {
        mix(c.state);
        mix(static_cast<uint64_t>(c.patienceDeadline));
        for (const OrderLine& l : c.lines) mix(static_cast<uint64_t>(l.recipe * 31 + l.size * 7 + l.mods));
    }
    mix(sim.items.size());
    return h;
}

}  // namespace Tamsek::Testing
