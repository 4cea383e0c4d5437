// Starting a run: rules, survivors, trees, the setup and placed hooks and the first outlines;
// the outline opening, sending a survivor home and a finished building, which the step calls
// again later; and the small queries they use.
#include <cmath>

#include "Games/Nivo/Data/Field.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Data/References.h"
#include "Games/Nivo/Simulation/Hooks.h"

namespace Nivo {

namespace {

// The random state moves by this fixed amount per draw, so a later state can be worked out by
// adding multiples of it, which the tree placing in Start relies on.
constexpr uint32_t kMixStep = 0x6D2B79F5u;

// Hashes a state into a number from 0 up to but not including 1. The unsigned arithmetic wraps at
// 32 bits, and the largest result is 4294967295 / 4294967296. The state comes by value, so
// advancing it is left to the caller.
double Mix(uint32_t z) {
    z = (z ^ (z >> 15)) * (z | 1u);
    z ^= z + (z ^ (z >> 7)) * (z | 61u);
    return static_cast<double>(z ^ (z >> 14)) / 4294967296.0;
}

// Part of a pad's box, widened by the tree margins, that no tree may stand in.
bool InPadBox(const Tuning& t, const PadSpec& pad, double x, double y) {
    // A kind outside the table borrows the size of kind 0, which keeps the index in range.
    const auto& size = t.kind_size[static_cast<size_t>(pad.kind < 0 || pad.kind >= kKindCount ? 0 : pad.kind)];
    return std::fabs(x - pad.x) < size[0] / 2 + t.trees_outline_side && y > pad.y - size[1] / 2 - t.trees_outline_back &&
           y < pad.y + size[1] / 2 + t.trees_outline_front;
}

// True when one of the rules forbids a tree at this spot. The rules are changed here, since kind 1
// keeps a running count, so one vector has to serve the whole placing loop.
bool TreeRulesRefuse(std::vector<TreeRule>& rules, double x, double y) {
    const double d = std::hypot(x, y);
    for (TreeRule& r : rules) {
        switch (r.kind) {
            case 0:
                // Kind 0 keeps a ring round the centre bare. Both edges are strict, so with a =
                // 200 and b = 300 a tree at exactly 300 may stand.
                if (r.a < d && d < r.b) return true;
                break;
            case 1:
                // Kind 1 lets n spots through inside radius a. With n = 3 the first three raise
                // count to 3 and the fourth is refused.
                if (d <= r.a) {
                    if (r.count >= r.n) return true;
                    ++r.count;
                }
                break;
            case 2:
                if (y < r.a) return true;
                break;
            case 3:
                // Kind 3 clears a strip centred on x = a, b wide to each side, for y below c.
                if (std::fabs(x - r.a) < r.b && y < r.c) return true;
                break;
            default: break;
        }
    }
    return false;
}

}  // namespace

// All draws made through here share one stream, so adding, removing or moving a call changes what
// each later draw of the same seed gives.
double Sim::Random() {
    rng += kMixStep;
    return Mix(rng);
}

void Sim::AddEvent(int32_t kind) {
    SimEvent e;
    e.kind = kind;
    events.push_back(e);
}

// Pad numbers run through two lists: those below kPadCount are the tuning's own, and the rest
// index grown_pads, so kPadCount + 2 is grown_pads[2]. Negative or too large numbers give null.
const PadSpec* Sim::PadAt(int32_t pad) const {
    if (pad >= 0 && pad < kPadCount) return &LiveTuning().pads[static_cast<size_t>(pad)];
    const int32_t grown = pad - kPadCount;
    if (grown >= 0 && grown < static_cast<int32_t>(grown_pads.size())) return &grown_pads[static_cast<size_t>(grown)];
    return nullptr;
}

bool Sim::PadOffered(int32_t pad) const {
    const PadSpec* spec = PadAt(pad);
    if (!spec) return false;
    // A zero mask means the pad belongs to no chapter in particular and is offered in each run.
    if (spec->only == 0) return true;
    return (spec->only & Lua::ChapterBit(config.endless ? 9 : config.chapter)) != 0 ||
           (config.endless && (spec->only & 256u));
}

const Outline* Sim::FindOutline(int32_t pad) const {
    for (const Outline& o : outlines)
        if (o.pad == pad) return &o;
    return nullptr;
}

const Building* Sim::FindBuilding(int32_t id) const {
    for (const Building& b : buildings)
        if (b.id == id) return &b;
    return nullptr;
}

int32_t Sim::FuelCap() const {
    const Tuning& t = LiveTuning();
    // Clamped to 1..3 so that level - 1 stays a valid index into the three caps.
    const int32_t level = furnace_level < 1 ? 1 : furnace_level > 3 ? 3 : furnace_level;
    return t.furnace_cap[static_cast<size_t>(level - 1)];
}

double Sim::FireRadius() const {
    const Tuning& t = LiveTuning();
    if (fuel <= 0) return t.furnace_embers_reach;
    const int32_t level = furnace_level < 1 ? 1 : furnace_level > 3 ? 3 : furnace_level;
    // The square root makes the reach grow quickly at low fuel: a quarter of the cap gives a share
    // of 0.5, halfway between the least and the full reach. Fuel above the cap counts as full.
    const double share = std::sqrt(std::fmin(fuel / FuelCap(), 1.0));
    return t.furnace_least_reach + share * (t.furnace_reach[static_cast<size_t>(level - 1)] - t.furnace_least_reach);
}

void Sim::Start(int32_t runSeed, const RunConfig& runConfig) {
    // The scripts come first because the tuning read below depends on them; the assignment after
    // it then wipes the previous run, so nothing set earlier survives.
    Lua::EnsureScripts();
    *this = Sim();
    const Tuning& t = LiveTuning();
    seed = runSeed;
    rng = static_cast<uint32_t>(runSeed);
    base_config = config = runConfig;
    // Endless runs use entry 9; other chapters are clamped to 0..8, so chapter 12 plays with the
    // settings of 8.
    params = t.chapter_params[static_cast<size_t>(config.endless ? 9 : config.chapter < 0 ? 0 : config.chapter > 8 ? 8 : config.chapter)];
    // Has to be set before the first RunHooks call below, as the hooks are looked up through it.
    rules = &config.Rules();

    fuel = t.start_fuel;
    player.x = t.start_x;
    player.y = t.start_y;
    player.cap2 = t.start_carry + config.carry_extra;
    fire_r = fire_r_eased = t.start_heat_r;
    gust_next = params.gusts.first;
    lanes_open.fill(1);
    player.facing = 1;
    av_timer = t.avalanche_first;
    eruption_timer = 1e9;

    std::vector<TreeRule> treeRules;
    // Setup runs before anything is placed, because the params read below decide how many
    // survivors and trees there are. The tree rules are empty up to here, so they can come from
    // these hooks alone.
    RunHooks(RulesHook::setup, &treeRules);
    if (params.lake && ice.empty()) ice.assign(625, 0.0f);

    const SurvivorPlacement& place = t.survivors;
    double angle = place.start;
    // The shorter of the two counts wins: 12 survivors with 9 listed distances gives 9.
    for (int32_t i = 0; i < params.survivors && static_cast<size_t>(i) < place.distances.size(); ++i) {
        const double u = Random();
        // The angle carries over from one survivor to the next, so each jitter shifts those after
        // it too. With rand 0.4 and a draw of 0.75 the turn is the step plus 0.1.
        angle += (u - 0.5) * place.rand + place.step;
        Survivor s;
        const double r = place.distances[static_cast<size_t>(i)];
        s.x = std::cos(angle) * r;
        s.y = std::sin(angle) * r;
        s.number = i;
        // The id equals the index in survivors. Followers and thrown logs look survivors up by it,
        // so the vector must not be reordered or have entries erased.
        s.id = i;
        s.state = SurvivorState::frozen;
        s.found = true;
        s.ready = false;
        s.side = i % 2 ? 1 : -1;
        s.task_target = -1;
        survivors.push_back(s);
    }

    if (params.infinite) {
        GrowValley(0, 0, t.world_radius + 400);
    } else {
        const double reach = t.world_radius - t.trees_edge;
        // Spots are drawn and thrown away when they fail a test. The limit on tries ends the loop
        // when the map is too crowded, with fewer trees than asked for.
        for (int32_t tries = 0; tries < t.trees_tries && static_cast<int32_t>(trees.size()) < params.trees; ++tries) {
            // Two draws at once: the radius from the new state, the angle from the one between.
            const uint32_t between = rng + kMixStep;
            // Moves the state on by two steps, just as two Random calls would.
            rng += 2 * kMixStep;
            const double m = Mix(rng);
            const double o = Mix(between) * 2 * M_PI;
            // The square root spreads the trees evenly over the area instead of crowding them at
            // the centre: a draw of 0.25 lands at half the reach.
            const double d = std::sqrt(m) * reach;
            if (d < t.trees_clearing) continue;
            const double x = std::cos(o) * d, y = std::sin(o) * d;
            bool ok = true;
            for (const Tree& other : trees)
                if (std::hypot(other.x - x, other.y - y) < t.trees_gap) {
                    ok = false;
                    break;
                }
            for (const Survivor& s : survivors)
                if (ok && std::hypot(s.x - x, s.y - y) < t.trees_survivor_gap) ok = false;
            // Asked after the gap tests, so a counting rule does not spend its allowance on spots
            // already refused by them.
            if (ok && TreeRulesRefuse(treeRules, x, y)) ok = false;
            // Every offered pad keeps its ground free, whether or not its outline is open yet.
            for (int32_t p = 0; ok && p < kPadCount; ++p)
                if (PadOffered(p) && InPadBox(t, t.pads[static_cast<size_t>(p)], x, y)) ok = false;
            if (!ok) continue;
            Tree tree;
            // The id equals the index in trees, and workers index the vector with it.
            tree.id = static_cast<int32_t>(trees.size());
            tree.x = x;
            tree.y = y;
            tree.scale = t.trees_scale + Random() * t.trees_scale_rand;
            tree.logs = t.camp_tree_logs;
            tree.growth = 1;
            tree.owner = -1;
            trees.push_back(tree);
        }
    }

    pile = config.start_pile;
    // A starting pack counts as already built, so its outline is not offered. With start_cap 10, a
    // first pack of 14 and 2 extra, the player carries 16.
    if (config.start_cap > 0) {
        pad_built[PadId::pack2] = 1;
        player.cap2 = std::max(config.start_cap, t.camp_pack_carry[0]) + config.carry_extra;
    }
    if (config.tree_logs != t.camp_tree_logs && config.tree_logs > 0)
        for (Tree& tree : trees) tree.logs = config.tree_logs;

    // The placed hooks need the survivors and trees to exist and must set each survivor's cost. A
    // cost of zero would let a survivor thaw without a single log, so the loop below stops the
    // run. Its message counts from 1, as Lua does.
    RunHooks(RulesHook::placed, nullptr);
    for (size_t i = 0; i < survivors.size(); ++i)
        if (survivors[i].cost < 1)
            throw Lua::Error("Hollowmere's rules (" + (rules ? rules->label : std::string("?")) + ", placed): survivor " +
                             std::to_string(i + 1) +
                             " has no nivo cost: a placed hook sets run.survivors[n].cost (rules/base.lua sets them "
                             "from chapters.lua's nivo)");
    OpenOutlines();
}

// May be called again at any time: pads that are open, built or not offered are passed over, so
// just the newly allowed ones are added.
void Sim::OpenOutlines() {
    const Tuning& t = LiveTuning();
    for (int32_t p = 0; p < PadCount(); ++p) {
        const PadSpec* pad = PadAt(p);
        if (!pad || FindOutline(p) || !PadOffered(p)) continue;
        // pad_built has room for the tuning's pads alone; grown pads are found in built_pads.
        const bool built = p < kPadCount ? pad_built[static_cast<size_t>(p)] != 0
                                         : std::find(built_pads.begin(), built_pads.end(), p) != built_pads.end();
        if (built) continue;
        // Pads with after at -1 open once the tutorial reaches step 2. The others wait for its
        // end, and a pad naming a predecessor also waits until that one is built.
        if (pad->after == -1) {
            if (tut < 2 && !tut_done) continue;
        } else {
            if (!tut_done) continue;
            if (pad->after >= 0 && !(pad->after < kPadCount && pad_built[static_cast<size_t>(pad->after)])) continue;
        }
        // Pads may share a place, as successive stages would. The lowest number opens first, and
        // the next has to wait for a later call, when the first outline is gone.
        bool taken = false;
        for (const Outline& o : outlines) taken = taken || (o.x == pad->x && o.y == pad->y);
        if (taken) continue;
        Outline o;
        o.pad = p;
        o.kind = pad->kind;
        o.x = pad->x;
        o.y = pad->y;
        const auto& size = t.kind_size[static_cast<size_t>(pad->kind < 0 || pad->kind >= kKindCount ? 0 : pad->kind)];
        o.w = size[0];
        o.h = size[1];
        o.label = pad->label;
        if (pad->kind == BuildKind::torch && params.lantern) o.label = t.mine_lamp_label;
        if (pad->kind == BuildKind::fence && params.volcano) o.label = t.volcano_wall_label;
        int32_t cost = pad->cost;
        if (params.chapter_prices) cost = static_cast<int32_t>(std::round(pad->cost * t.camp_chapter_cost * config.cost_mul));
        else if (config.cost_mul != 1.0) cost = std::max(1, static_cast<int32_t>(std::round(cost * config.cost_mul)));
        // A cost of zero would never be paid off, since a building goes up when a log lands on its
        // outline and no log is thrown at one that needs none.
        o.cost = std::max(cost, 1);
        outlines.push_back(o);
        SimEvent e;
        e.kind = Ev::padNew;
        e.n = p;
        e.x = pad->x;
        e.y = pad->y;
        events.push_back(e);
    }
}

int32_t Sim::HutWithRoom(double x, double y) const {
    int32_t best = -1;
    double bestD = 0;
    for (const Building& b : buildings) {
        if (b.kind != BuildKind::hut || b.residents >= params.beds) continue;
        // Outside the valley the first hut with a free bed will do; in the valley the search goes
        // on for the nearest. The result is -1 when all beds are taken.
        if (!params.infinite) return b.id;
        const double d = std::hypot(b.x - x, b.y - y);
        if (best < 0 || d < bestD) {
            best = b.id;
            bestD = d;
        }
    }
    return best;
}

void Sim::SendHome(Survivor& s) {
    const int32_t hut = HutWithRoom(s.x, s.y);
    if (hut >= 0) {
        // The bed is taken now, before the walk, so that two survivors cannot both set out for the
        // last one.
        for (Building& b : buildings)
            if (b.id == hut) ++b.residents;
        s.home = hut;
        s.state = SurvivorState::to_hut;
        return;
    }
    s.state = SurvivorState::to_seat;
    int32_t seat = 0;
    // The state was set first, so a survivor held in the vector counts itself and the first one
    // seated gets seat 1.
    for (const Survivor& other : survivors) seat += other.state == SurvivorState::idle || other.state == SurvivorState::to_seat;
    s.seat = seat;
}

void Sim::PlaceBuilding(int32_t pad) {
    const Tuning& t = LiveTuning();
    const PadSpec* spec = PadAt(pad);
    if (!spec) return;
    outlines.erase(std::remove_if(outlines.begin(), outlines.end(), [&](const Outline& o) { return o.pad == pad; }),
                   outlines.end());
    // built_pads takes each pad, grown ones included, while pad_built is a fixed table for the
    // tuning's pads.
    if (pad < kPadCount) pad_built[static_cast<size_t>(pad)] = 1;
    built_pads.push_back(pad);
    Building b;
    b.id = static_cast<int32_t>(buildings.size());
    b.kind = spec->kind;
    b.pad = pad;
    b.x = spec->x;
    b.y = spec->y;
    b.level = 1;
    // Fires start full and stand 10 lower than their pad's centre.
    auto fire = [&](const FireTuning& f) {
        b.y += 10;
        b.fuel = b.cap = f.cap;
    };
    switch (spec->kind) {
        case BuildKind::hut:
        case BuildKind::tower:
        case BuildKind::shed:
        case BuildKind::cook: b.y += 30; break;
        case BuildKind::torch: fire(t.fires_torch); break;
        case BuildKind::beacon: fire(t.fires_beacon); break;
        case BuildKind::lighthouse: fire(t.fires_lighthouse); break;
        case BuildKind::hearth:
            fire(t.fires_hearth);
            // A hearth in the valley starts half full: a cap of 40 gives 20.
            if (params.infinite) b.fuel = b.cap / 2;
            break;
        case BuildKind::pyre: b.y += 24; break;
        case BuildKind::fence: b.y += 10; break;
        // Kinds without a body, such as roads, end here. Their pad is already marked as built,
        // which is all GroundFactor needs to find a road.
        default: return;
    }
    // Looked up after the switch has moved the hut down, so the distance is taken from where it
    // really stands.
    if (params.infinite && b.kind == BuildKind::hut) b.hearth = NearestHearthInReach(b.x, b.y);
    buildings.push_back(b);
    ClearUnder(b.kind, b.x, b.y);
    if (params.infinite) {
        if (b.kind == BuildKind::hearth) GrowValley(b.x, b.y, 1400);
        valley_far = std::fmax(valley_far, std::hypot(b.x, b.y));
    }
}

// The order matters: the building stands before the built hooks run, and new outlines open last,
// so they see both the finished pad and whatever the hooks changed.
void Sim::RunBuiltHooks(int32_t pad) {
    const PadSpec* spec = PadAt(pad);
    if (!spec) return;
    ++counters.built;
    PlaceBuilding(pad);
    if (HasHooks(*this, RulesHook::built)) {
        HookFrame frame(*this, RulesHook::built, nullptr);
        for (int ref : rules->hooks[RulesHook::built]) rules->CallBuilt(ref, pad, spec->kind, spec->x, spec->y);
    }
    OpenOutlines();
}

}  // namespace Nivo
