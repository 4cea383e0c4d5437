// The small read-only questions of a run, and the cells of the infinite valley.
#include <cmath>

#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Simulation/Sim.h"

namespace Nivo {

namespace {

// Answers questions about a run from its state and the live tuning: how fast fires burn, how far
// they reach, how cold it is, who belongs to which hearth. Most are const and build on each other,
// with EffectiveNight feeding night length, burning and temperature. GrowValley and ClearUnder do
// change the run: the first plants trees cell by cell in the infinite valley, the second clears
// them from under a building. Hearth id -1 means the main fire at the origin.
const Tuning& T() { return LiveTuning(); }

// Keeps the level within 1..3, so that level - 1 is an index from 0 to 2.
int32_t Level(int32_t level) { return level < 1 ? 1 : level > 3 ? 3 : level; }

// Unsigned arithmetic wraps by definition, so the same cell and seed give the same hash
// everywhere, negative cells included.
uint32_t CellHash(int32_t cx, int32_t cy, int32_t seed) {
    uint32_t h = static_cast<uint32_t>(cy) * 0xC2B2AE3Du ^ static_cast<uint32_t>(cx) * 0x85EBCA77u ^
                 static_cast<uint32_t>(seed) * 0x9E3779B1u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

// The cell's own mixer, the same draw as the run's.
double CellDraw(uint32_t& state) {
    // Advances the caller's state, so the order of draws matters. Dividing by 2 to the 32nd keeps
    // the result at 0 or more and below 1.
    state += 0x6D2B79F5u;
    uint32_t z = state;
    z = (z ^ (z >> 15)) * (z | 1u);
    z ^= z + (z ^ (z >> 7)) * (z | 61u);
    return static_cast<double>(z ^ (z >> 14)) / 4294967296.0;
}

bool InBox(const Tuning& t, int32_t kind, double px, double py, double x, double y) {
    // An out-of-range kind borrows the size of kind 0 rather than reading past the table.
    const auto& size = t.kind_size[static_cast<size_t>(kind < 0 || kind >= kKindCount ? 0 : kind)];
    return std::fabs(x - px) < size[0] / 2 + t.trees_outline_side && y > py - size[1] / 2 - t.trees_outline_back &&
           y < py + size[1] / 2 + t.trees_outline_front;
}

}  // namespace

bool OnLake(double x, double y) {
    const double d = std::hypot(x, y);
    return d > T().lake_island_r && d < T().lake_shore_r;
}

// A positive margin widens the lane and a negative one shrinks it; the edges themselves are
// outside.
bool LaneContains(int32_t lane, double v, double margin) {
    if (lane < 0 || lane >= 5) return false;
    const AvalancheLane& l = T().avalanche_lanes[static_cast<size_t>(lane)];
    return v > l.x0 - margin && v < l.x1 + margin;
}

bool Sim::PadBuilt(int32_t lane) const {
    if (lane < 0 || lane >= 5) return false;
    const int32_t fence = T().avalanche_lanes[static_cast<size_t>(lane)].fence;
    // A lane whose fence is negative has none and never counts as built.
    return fence >= 0 && fence < kPadCount && pad_built[static_cast<size_t>(fence)];
}

bool Sim::PadFree(int32_t lane) const {
    return lane >= 0 && lane < 5 && lanes_open[static_cast<size_t>(lane)] && !PadBuilt(lane);
}

int32_t Sim::SurvivorsShown() const {
    int32_t n = 0;
    for (const Survivor& s : survivors) n += s.state != SurvivorState::hidden;
    return n;
}

double Sim::EffectiveNight(int32_t n) const {
    double e = n;
    if (params.cold_stops && n > T().camp_deep_winter) e = T().camp_deep_winter;
    // Past grow_until the nights count only in part: with grow_until 10 and grow_after 0.5, night
    // 14 counts as 12. The deep winter cap above is applied first.
    if (params.infinite && e > params.grow_until) e = (e - params.grow_until) * params.grow_after + params.grow_until;
    return e;
}

double Sim::EffectiveDay(int32_t d) const { return EffectiveNight(d); }

double Sim::NightLength() const {
    if (params.no_day) return 1e9;
    // The first night adds nothing; an effective night of 3 adds two steps of growth.
    return T().clock_night + std::fmax(EffectiveNight(night) - 1, 0.0) * T().clock_night_grows;
}

double Sim::PhaseLength() const {
    if (phase == 1) return NightLength();
    return (day == 1 ? T().clock_first_day : T().clock_day) * config.day_mul;
}

int32_t Sim::Residents(int32_t hearth) const {
    int32_t n = 0;
    for (const Building& b : buildings)
        if (b.kind == BuildKind::hut && b.hearth == hearth) n += b.residents;
    return n;
}

// Day growth is the base for both phases: with a furnace_burn_grows of 0.1, day 3 burns 1.2 times
// as much. At night the night factor multiplies that, and a gust comes on top.
double Sim::BurnWith(double base) const {
    const Tuning& t = T();
    const double d = EffectiveDay(day);
    double h = ((d - 1) * t.furnace_burn_grows + 1) * base * config.burn_mul * params.burn;
    const bool gust = gust_left > 0;
    if (phase == 0) return gust ? h * params.gusts.day_burn : h;
    const double n = EffectiveNight(night);
    h *= (n - 1) * t.furnace_night_burn_grows + t.furnace_night_burn;
    if (gust) {
        const GustPreset& g = params.gusts;
        // A softened gust replaces mul altogether: soft 0.5 with gust_soft 0.4 gives a factor of
        // 1.2.
        h *= g.soft > 0 && config.gust_soft != 1 ? g.soft * config.gust_soft + 1 : g.mul;
    }
    return h;
}

double Sim::BurnRate() const {
    const Tuning& t = T();
    double base = t.furnace_burn_rate * t.furnace_burn[static_cast<size_t>(Level(furnace_level) - 1)];
    double rate = BurnWith(base);
    if (player.perks[Perk::coals]) rate *= t.perks_coals;
    // Huts tied to no built hearth feed from the main fire, but only in the infinite valley do
    // they raise its burning.
    if (params.infinite) rate *= Residents(-1) * t.fires_hunger + 1;
    return rate;
}

double Sim::BuildingBurn(const Building& b) const {
    const Tuning& t = T();
    const bool gust = gust_left > 0;
    switch (b.kind) {
        case BuildKind::torch: {
            // The order decides: no_day wins over lantern, and without either a torch burns only
            // at night.
            double burn = params.no_day ? t.long_night_torch_burn
                          : params.lantern ? t.mine_lamp_burn
                          : phase == 1     ? t.fires_torch.burn
                                           : 0.0;
            return burn * config.torch_burn_mul * config.hazard_mul;
        }
        case BuildKind::beacon: return t.fires_beacon.burn * (gust ? t.fires_beacon.gust_burn : 1.0);
        case BuildKind::lighthouse: return phase == 1 ? t.fires_lighthouse.burn * config.light_burn_mul : 0.0;
        case BuildKind::hearth:
            // Unlike the main fire, a hearth pays for its residents in any kind of run.
            return BurnWith(t.fires_hearth.burn * t.furnace_burn_rate) * (Residents(b.id) * t.fires_hunger + 1);
        default: return 0.0;
    }
}

double Sim::LightRadiusOf(const Building& b) const {
    switch (b.kind) {
        case BuildKind::torch: return config.torch_light;
        case BuildKind::beacon: return T().fires_beacon.light;
        case BuildKind::lighthouse: return T().fires_lighthouse.light;
        case BuildKind::hearth: return T().fires_hearth.light;
        default: return 0;
    }
}

double Sim::WarmRadiusOf(int32_t kind) const {
    switch (kind) {
        case BuildKind::beacon: return T().fires_beacon.warm;
        case BuildKind::lighthouse: return T().fires_lighthouse.warm;
        case BuildKind::hearth: return T().fires_hearth.warm;
        default: return 0;
    }
}

double Sim::Temperature() const {
    const Tuning& t = T();
    if (params.no_day) return -(t.temperature_long_night[0] + t.temperature_long_night[1] * EffectiveNight(night));
    if (phase == 1) return -(t.temperature_night[0] + t.temperature_night[1] * EffectiveNight(night));
    return -(t.temperature_day[0] + t.temperature_day[1] * EffectiveDay(day));
}

int32_t Sim::NearestHearth(double x, double y) const {
    int32_t best = -1;
    // Starts from the distance to the origin, so -1 means that no hearth is closer than the main
    // fire.
    double bestD = std::hypot(x, y);
    for (const Building& b : buildings) {
        if (b.kind != BuildKind::hearth) continue;
        const double d = std::hypot(b.x - x, b.y - y);
        if (d < bestD) {
            best = b.id;
            bestD = d;
        }
    }
    return best;
}

int32_t Sim::NearestHearthInReach(double x, double y) const {
    int32_t best = -1;
    // Here -1 means none within reach. The reach itself still counts, and on a tie the later
    // building wins.
    double bestD = T().fires_hearth.reach;
    for (const Building& b : buildings) {
        if (b.kind != BuildKind::hearth) continue;
        const double d = std::hypot(b.x - x, b.y - y);
        if (d <= bestD) {
            best = b.id;
            bestD = d;
        }
    }
    return best;
}

bool Sim::HearthCold(const Building& b) const {
    // A hearth without residents is never reported cold, however long it has been out.
    if (b.kind != BuildKind::hearth || b.fuel > 0 || Residents(b.id) == 0) return false;
    if (phase == 1) return b.cold >= T().fires_hearth_cold_night;
    // By day, time from before daybreak doesn't count: 90 cold with the phase 5 old is taken as 5.
    return std::fmin(b.cold, phase_t) >= T().fires_hearth_cold_day;
}

std::pair<double, double> Sim::BuildingSpot(int32_t id) const {
    if (const Building* b = FindBuilding(id)) return {b->x + 64, b->y + 22};
    // An unknown id, such as -1, falls back to the camp pile.
    return {T().camp_pile_x, T().camp_pile_y};
}

int32_t Sim::WorkersAt(int32_t hearth) const {
    int32_t n = 0;
    for (const Survivor& s : survivors) {
        if (s.state != SurvivorState::worker) continue;
        // Outside the infinite valley each worker belongs to -1. Inside it an assignment comes
        // first, and a worker without one goes with the hearth of the home hut.
        int32_t at = -1;
        if (params.infinite) {
            for (const HearthAssignment& a : hearth_assignments)
                if (a.survivor == s.id) at = a.hearth;
            if (at == -1)
                if (const Building* home = FindBuilding(s.home)) at = home->hearth;
        }
        n += at == hearth;
    }
    return n;
}

int32_t Sim::AssignedCount(int32_t hearth) const {
    int32_t n = 0;
    for (const HearthAssignment& a : hearth_assignments) n += a.hearth == hearth;
    return n;
}

void Sim::GrowValley(double x, double y, double r) {
    if (!params.infinite) return;
    const Tuning& t = T();
    // Floor is needed left of and above the origin: -10 / 512 must give cell -1, where plain
    // truncation would give 0.
    const int32_t x0 = static_cast<int32_t>(std::floor((x - r) / 512)), x1 = static_cast<int32_t>(std::floor((x + r) / 512));
    const int32_t y0 = static_cast<int32_t>(std::floor((y - r) / 512)), y1 = static_cast<int32_t>(std::floor((y + r) / 512));
    const double area = M_PI * ((t.world_radius - t.trees_edge) * (t.world_radius - t.trees_edge) -
                                t.trees_clearing * t.trees_clearing);
    // Carries the ordinary map's tree density over to one cell: 400 trees on an area of 100 cells
    // make 4. At least 1 is always tried for.
    const int32_t want =
        std::max(1, static_cast<int32_t>(std::round(area > 0 ? params.trees / area * 512.0 * 512.0 : 1)));
    for (int32_t cx = x0; cx <= x1; ++cx)
        for (int32_t cy = y0; cy <= y1; ++cy) {
            const uint64_t key = CellKey(cx, cy);
            // The list stays sorted for the binary search. The key goes in before planting, so a
            // cell is grown only once.
            auto at = std::lower_bound(cells.begin(), cells.end(), key);
            if (at != cells.end() && *at == key) continue;
            cells.insert(at, key);
            uint32_t state = CellHash(cx, cy, seed);
            TreeCell cell;
            cell.key = key;
            for (int32_t n = 0; n < want; ++n) {
                // Four tries per tree; if all fail it is left out, so a cell may hold fewer than
                // want.
                for (int attempt = 0; attempt < 4; ++attempt) {
                    const double tx = (cx + CellDraw(state)) * 512, ty = (cy + CellDraw(state)) * 512;
                    bool ok = std::hypot(tx, ty) >= t.trees_clearing;
                    // Neighbours in this cell and the cells around it.
                    GrowTreesAround(tx, ty, t.trees_gap, [&](const Tree& o) {
                        if (ok && std::hypot(o.x - tx, o.y - ty) < t.trees_gap) ok = false;
                    });
                    // This cell joins tree_grid only after its last tree, so its own trees need a
                    // separate check.
                    for (int32_t i : cell.trees)
                        if (ok && std::hypot(trees[static_cast<size_t>(i)].x - tx, trees[static_cast<size_t>(i)].y - ty) <
                                      t.trees_gap)
                            ok = false;
                    for (const Survivor& s : survivors)
                        if (ok && std::hypot(s.x - tx, s.y - ty) < t.trees_survivor_gap) ok = false;
                    for (int32_t p = 0; ok && p < PadCount(); ++p) {
                        const PadSpec* pad = PadAt(p);
                        if (pad && PadOffered(p) && InBox(t, pad->kind, pad->x, pad->y, tx, ty)) ok = false;
                    }
                    if (!ok) continue;
                    Tree tree;
                    // The id equals the index in trees, which the lookups by id rely on.
                    tree.id = static_cast<int32_t>(trees.size());
                    tree.x = tx;
                    tree.y = ty;
                    tree.scale = t.trees_scale + CellDraw(state) * t.trees_scale_rand;
                    tree.logs = config.tree_logs > 0 ? config.tree_logs : t.camp_tree_logs;
                    tree.growth = 1;
                    tree.owner = -1;
                    cell.trees.push_back(tree.id);
                    trees.push_back(tree);
                    break;
                }
            }
            // Finds the place that keeps tree_grid sorted by key.
            auto g = std::lower_bound(tree_grid.begin(), tree_grid.end(), key,
                                      [](const TreeCell& c, uint64_t k) { return c.key < k; });
            tree_grid.insert(g, std::move(cell));
        }
}

bool Sim::Connected(int32_t a, int32_t b) const {
    // Two grown outlines are joined when a chain of built roads links them, each step within
    // reach of a road's size.
    const PadSpec* pa = PadAt(a);
    const PadSpec* pb = PadAt(b);
    if (!pa || !pb || !params.infinite) return false;
    std::vector<const Building*> roads;
    for (const Building& bl : buildings)
        if (bl.kind == BuildKind::road) roads.push_back(&bl);
    // One and a half road widths: a size of 40 allows steps up to 60. Two outlines that close
    // together are joined without any road.
    const double reach = T().kind_size[BuildKind::road][0] * 1.5;
    std::vector<bool> seen(roads.size(), false);
    std::vector<std::pair<double, double>> open = {{pa->x, pa->y}};
    while (!open.empty()) {
        const auto [x, y] = open.back();
        open.pop_back();
        if (std::hypot(x - pb->x, y - pb->y) <= reach) return true;
        for (size_t i = 0; i < roads.size(); ++i)
            if (!seen[i] && std::hypot(roads[i]->x - x, roads[i]->y - y) <= reach) {
                // Marked when queued, so rings of roads can't keep the search going.
                seen[i] = true;
                open.emplace_back(roads[i]->x, roads[i]->y);
            }
    }
    return false;
}

void Sim::ClearUnder(int32_t kind, double x, double y) {
    const Tuning& t = T();
    const auto& size = t.kind_size[static_cast<size_t>(kind < 0 || kind >= kKindCount ? 0 : kind)];
    // The circle only gathers candidates; InBox then decides by the building's widened rectangle.
    GrowTreesAround(x, y, std::fmax(size[0], size[1]) / 2 + t.trees_outline_side + t.trees_outline_front, [&](Tree& tree) {
        if (tree.pinned || !InBox(t, kind, x, y, tree.x, tree.y)) return;
        // Pinned with no logs, the tree is passed over by later slides.
        tree.pinned = true;
        tree.logs = 0;
        for (Survivor& s : survivors)
            if (s.tree == tree.id) {
                s.tree = -1;
                // A worker already carrying logs keeps the task and only loses the tree.
                if (s.carried == 0) s.task = 0;
            }
    });
}

}  // namespace Nivo
