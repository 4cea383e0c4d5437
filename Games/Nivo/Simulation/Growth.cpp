// The rules behind the run object's questions and the endless valley's growth: what the rules
// scripts ask through run.* is answered here, so the binding only reads arguments.
#include <algorithm>
#include <cmath>

#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Simulation/Sim.h"

namespace Nivo {

namespace {

const Tuning& T() { return LiveTuning(); }

// A kind outside the table falls back to entry 0, so a bad number from a caller never reads past
// the end.
const std::array<double, 2>& SizeOf(int32_t kind) {
    return T().kind_size[static_cast<size_t>(kind < 0 || kind >= kKindCount ? 0 : kind)];
}

// Footprints closer than their half sizes plus a path's width collide.
bool Overlaps(double cx, double cy, double W, double H, double px, double py, double w, double h) {
    // Two footprints 100 wide collide when their centres are less than 130 apart in x; at exactly
    // 130 they do not. In y the path allowance is 40.
    return std::fabs(cx - px) < (W + w) / 2 + 30 && std::fabs(cy - py) < (H + h) / 2 + 40;
}

}  // namespace

// The first spot that passes every test wins, so nearer rings are preferred. On failure outX and
// outY keep what they held, so look at the result before using them.
bool Sim::FreeSpot(int32_t kind, double x, double y, double near, double far, double angle, double& outX,
                   double& outY) const {
    const double W = SizeOf(kind)[0], H = SizeOf(kind)[1];
    // Six rings from near to far, 24 golden-angle tries on each.
    for (int j = 0; j <= 5; ++j) {
        // With near 100 and far 600 the rings lie at 100, 200 and so on up to 600.
        const double r = near + (far - near) * j / 5;
        for (int k = 0; k < 24; ++k) {
            // The caller's angle turns the whole pattern, and the half radian per ring keeps tries
            // on neighbouring rings from lining up.
            const double a = k * 2.399963229728653 + angle + j * 0.5;
            const double cx = x + r * std::cos(a), cy = y + r * std::sin(a);
            // Measured from the origin, not from x and y, so a search close to the middle can lose
            // whole rings here.
            bool ok = std::hypot(cx, cy) >= 300;
            for (int32_t p = 0; ok && p < kPadCount; ++p) {
                if (!PadOffered(p)) continue;
                const PadSpec& pad = T().pads[static_cast<size_t>(p)];
                ok = !Overlaps(cx, cy, W, H, pad.x, pad.y, SizeOf(pad.kind)[0], SizeOf(pad.kind)[1]);
            }
            // Grown pads block whether or not they have been built on.
            for (const PadSpec& pad : grown_pads) {
                if (!ok) break;
                ok = !Overlaps(cx, cy, W, H, pad.x, pad.y, SizeOf(pad.kind)[0], SizeOf(pad.kind)[1]);
                // A hearth also keeps a second area clear, centred 64 right of and 32 below its
                // pad.
                if (ok && pad.kind == BuildKind::hearth)
                    ok = !(std::fabs(cx - (pad.x + 64)) < W / 2 + 50 && std::fabs(cy - (pad.y + 32)) < H / 2 + 50);
            }
            for (const Survivor& v : survivors) {
                if (!ok) break;
                if (v.state == SurvivorState::frozen || v.state == SurvivorState::hidden)
                    ok = std::hypot(v.x - cx, v.y - cy) >= 150;
            }
            if (ok) {
                outX = cx;
                outY = cy;
                return true;
            }
        }
    }
    return false;
}

// Outside the infinite mode the id is ignored and every hut counts. In it, huts are matched by
// their hearth, while open hut outlines are reported only for id -1.
Sim::FireCount Sim::CountAtFire(int32_t id) const {
    FireCount c;
    for (const Building& b : buildings)
        if (b.kind == BuildKind::hut && (!params.infinite || b.hearth == id)) {
            ++c.huts;
            c.free += params.beds - b.residents;
        }
    for (const Outline& o : outlines) c.open += o.kind == BuildKind::hut && (!params.infinite || id == -1);
    return c;
}

// One torch without fuel settles it. The final comparison catches offered torch posts not built
// yet: two lit torches against three offered pads gives false. With no torches and no such pads
// the answer is true.
bool Sim::AllTorchesLit() const {
    int32_t torches = 0, pads = 0;
    for (const Building& b : buildings) {
        if (b.kind != BuildKind::torch) continue;
        if (b.fuel <= 0) return false;
        ++torches;
    }
    for (int32_t p = 0; p < kPadCount; ++p) pads += PadOffered(p) && PadAt(p)->kind == BuildKind::torch;
    return torches == pads;
}

int32_t Sim::OpenOutlineCount(int32_t kind) const {
    int32_t open = 0, grown = 0;
    for (const Outline& o : outlines) open += o.kind == kind;
    for (size_t g = 0; g < grown_pads.size(); ++g) {
        // Grown pads are numbered after the fixed ones, the same numbering AddOutline returns.
        const int32_t pad = kPadCount + static_cast<int32_t>(g);
        bool built = false;
        for (int32_t p : built_pads) built = built || p == pad;
        grown += grown_pads[g].kind == kind && !built;
    }
    // A grown pad can also stand among the outlines, so adding the two would count it twice. One
    // open outline and two unbuilt grown pads give 2.
    return std::max(open, grown);
}

int32_t Sim::CountBuilt(int32_t kind) const {
    int32_t n = 0;
    for (int32_t p : built_pads) {
        const PadSpec* pad = PadAt(p);
        // A pad number that PadAt cannot resolve is skipped.
        n += pad && pad->kind == kind;
    }
    return n;
}

int32_t Sim::AddSurvivor(double x, double y, bool hidden) {
    Survivor v;
    // Taken before the push, so it equals the survivor's index, which also serves as id, number
    // and return value.
    const int32_t place = static_cast<int32_t>(survivors.size());
    v.x = x;
    v.y = y;
    v.state = SurvivorState::frozen;
    v.found = !hidden;
    v.id = place;
    v.number = place;
    // Sides alternate: place 0 gets -1, place 1 gets 1.
    v.side = place % 2 ? 1 : -1;
    survivors.push_back(v);
    params.survivors = static_cast<int32_t>(survivors.size());
    // The trees round a new survivor are pinned bare, so nobody fells them onto it.
    GrowTreesAround(x, y, 90, [&](Tree& tree) {
        // Leaves alone trees already pinned and those 75 or more away, although the surrounding
        // call uses 90.
        if (tree.pinned || std::hypot(tree.x - x, tree.y - y) >= 75) return;
        tree.logs = 0;
        tree.pinned = true;
        // Whoever was assigned to the tree must let go of it, since it has no logs left. On task 1
        // or 2, a survivor carrying something switches to task 3 and an empty-handed one to 0.
        for (Survivor& w : survivors)
            if (w.tree == tree.id) {
                w.tree = -1;
                if (w.task == 1 || w.task == 2) w.task = w.carried > 0 ? 3 : 0;
            }
    });
    GrowValley(x, y, 700);
    return place;
}

// The pad has to be in grown_pads before OpenOutlines runs. The first grown pad returns kPadCount,
// the next one more.
int32_t Sim::AddOutline(int32_t kind, double x, double y, int32_t cost) {
    PadSpec pad;
    pad.id = "grown";
    pad.kind = kind;
    pad.x = x;
    pad.y = y;
    pad.cost = cost;
    // Any kind other than hut or torch is labelled as a hearth.
    pad.label = kind == BuildKind::hut ? "Shelter" : kind == BuildKind::torch ? "Torch post" : "Hearth";
    pad.after = -2;
    pad.only = 256;
    grown_pads.push_back(pad);
    ClearUnder(kind, x, y);
    GrowValley(x, y, 900);
    OpenOutlines();
    return kPadCount + static_cast<int32_t>(grown_pads.size()) - 1;
}

// With lit false, fuel is ignored and burnt-out buildings count too.
int32_t Sim::CountBuildings(int32_t kind, bool lit) const {
    int32_t n = 0;
    for (const Building& b : buildings) n += b.kind == kind && (!lit || b.fuel > 0);
    return n;
}

// Points at the entry inside buildings, not at a copy; null means nothing stands on that pad.
const Building* Sim::BuildingOnPad(int32_t pad) const {
    for (const Building& b : buildings)
        if (b.pad == pad) return &b;
    return nullptr;
}

// Null tells a variable that was never set from one holding zero.
const RunVar* Sim::FindVar(std::string_view name) const {
    for (const RunVar& v : vars)
        if (v.name == name) return &v;
    return nullptr;
}

// The limit applies only to new names: when the list is full, a known name can still be changed,
// and false means nothing was stored.
bool Sim::SetVar(std::string_view name, double value) {
    for (RunVar& v : vars)
        if (v.name == name) {
            v.value = value;
            return true;
        }
    // A run with more could never be continued.
    if (vars.size() >= kMostVars) return false;
    RunVar v;
    v.name.assign(name);
    v.value = value;
    vars.push_back(std::move(v));
    return true;
}

// Each call raises the rescued counter without looking at the survivor's earlier state, so call it
// once per rescue. SendHome runs last and works from the position set here.
void Sim::BringHome(Survivor& v, double x, double y) {
    v.x = x;
    v.y = y;
    v.nivo = 1;
    v.paid = 0;
    v.found = true;
    ++counters.rescued;
    SendHome(v);
}

}  // namespace Nivo
