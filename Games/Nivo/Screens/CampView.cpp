/*
 * Works out where, how large and how strongly the play view's parts appear, and leaves the
 * painting to callbacks. Labels are gathered by AddWorldLabel, may then be given a push, and go
 * through LayOutLabels, which writes offset and alpha back into them and returns the order.
 * PhaseDarkness gives the hour's darkness and AmbientLight scales it down during spring. No state
 * is kept between calls: the simulation and the live tuning are only read, so equal input gives
 * equal output.
 */
#include "Games/Nivo/Screens/CampView.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "Games/Nivo/Data/GameData.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Simulation/Sim.h"

namespace Nivo {

namespace {
constexpr double kTau = 6.283185307179586;
constexpr int64_t kParkMiller = 2147483647;

// Signed gap between two boxes, each given as top, height, left, width. It is the larger of the
// vertical and horizontal gaps; a negative result means overlap, by the shortest way out. Tops 0
// and 15 with height 20 in the same column give -5.
double Separation(double t, double h, double x, double w, double ot, double oh, double ox, double ow) {
    return std::max({t - (ot + oh), ot - (t + h), x - (ox + ow), ox - (x + w)});
}
}  // namespace

void AddWorldLabel(std::vector<WorldLabel>& list, double cx, double cy, double w, double h, int32_t priority,
                   std::function<void(double)> painter, int32_t group, double lift) {
    WorldLabel l;
    l.x = cx - w / 2;
    l.y = cy - h / 2;
    l.w = w;
    l.h = h;
    l.priority = priority;
    l.group = group;
    l.lift = lift;
    l.painter = std::move(painter);
    list.push_back(std::move(l));
}

// Labels are settled one at a time from the highest priority down, and each looks only at those
// settled before it, so a lower one never displaces a higher. Each takes its lift, then its push,
// then its fades. Offsets must start at 0, because the push subtracts from what is there.
std::vector<size_t> LayOutLabels(std::vector<WorldLabel>& labels, const std::vector<ViewBox>& hud,
                                 const LabelMetrics& m) {
    std::vector<size_t> order(labels.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return labels[a].priority > labels[b].priority; });
    for (size_t j = 0; j < order.size(); ++j) {
        WorldLabel& L = labels[order[j]];
        if (L.lift > 0) {
            double g = 0;
            const double mm = m.margin + m.fade;
            // Moving down past one box can run into a box already visited, hence the second pass.
            for (int pass = 0; pass < 2; ++pass)
                for (const ViewBox& r : hud)
                    if (r.x + r.w + mm > L.x && L.x + L.w > r.x - mm && r.y + r.h + mm > L.y + g &&
                        L.y + g + L.h > r.y - mm)
                        g = std::max(g, r.y + r.h + mm - L.y);
            // A lift too short to clear the HUD is still used in full; the HUD fade below deals
            // with the rest.
            L.offset = std::min(L.lift, g);
        }
        const double t = L.y + L.offset;
        if (L.push > 0) {
            double f = 0;
            for (int pass = 0; pass < 3; ++pass)
                for (size_t k = 0; k < j; ++k) {
                    const WorldLabel& O = labels[order[k]];
                    if (O.alpha <= 0.05) continue;
                    if (L.group != -1 && O.group == L.group) continue;
                    const double u = O.y + O.offset;
                    // Raises the label until its bottom is 2 above the other's top: t 50, height
                    // 20 and u 40 give f = 32, so the bottom ends at 38.
                    if (Separation(t - f, L.h, L.x, L.w, u, O.h, O.x, O.w) < 0) f = std::max(f, t + L.h - u + 2);
                }
            // All or nothing: a label that would need more than its push stays put and fades
            // instead.
            if (f <= L.push) L.offset -= f;
        }
        const double top = L.y + L.offset;
        double e = 1;
        for (const ViewBox& r : hud) {
            const double sep = Separation(top, L.h, L.x, L.w, r.y, r.h, r.x, r.w);
            // Zero up to the margin, full at margin plus fade: with 4 and 12, a gap of 10 gives
            // 0.5. Several boxes multiply.
            e *= std::clamp((sep - m.margin) / m.fade, 0.0, 1.0);
        }
        for (size_t k = 0; k < j && e > 0; ++k) {
            const WorldLabel& O = labels[order[k]];
            // Groups from 0 up share visibility, so a member is never stronger than those settled
            // before it. Groups below -1 merely ignore each other, and -1 means no group.
            if (L.group >= 0 && O.group == L.group) {
                e = std::min(e, O.alpha);
                continue;
            }
            if (O.alpha <= 0 || (L.group != -1 && O.group == L.group)) continue;
            const double ot = O.y + O.offset;
            if (L.push > 0) {
                const double ox = std::min(O.x + O.w, L.x + L.w) - std::max(O.x, L.x);
                const double oy = std::min(ot + O.h, top + L.h) - std::max(ot, top);
                // A pushable label fades by twice its covered share, so it is gone once half is
                // covered; a faint cover counts for less.
                if (ox > 0 && oy > 0) e *= 1 - std::min(2 * ox * oy / (L.w * L.h), 1.0) * O.alpha;
            } else {
                const double sep = Separation(top, L.h, L.x, L.w, ot, O.h, O.x, O.w);
                e *= 1 - std::clamp(-sep / m.overlap, 0.0, 1.0) * O.alpha;
            }
        }
        L.alpha = e;
    }
    return order;
}

bool NudgeAlongEdge(double& px, double& py, bool horizontal, double lo, double hi, double r, double c,
                    const std::vector<ViewBox>& hud, const std::vector<PointerCircle>& circles) {
    // A reference to the moving coordinate, so the hit test sees each move through px and py.
    double& m = horizontal ? px : py;
    const double m0 = m;
    auto hit = [&](double& a, double& b) {
        for (const ViewBox& h : hud)
            if (h.x - r - c < px && px < h.x + h.w + r + c && h.y - r - c < py && py < h.y + h.h + r + c) {
                a = horizontal ? h.x - r - c : h.y - r - c;
                b = horizontal ? h.x + h.w + r + c : h.y + h.h + r + c;
                return true;
            }
        for (const PointerCircle& q : circles) {
            const double e = r + q.r + 2;
            if (e > std::abs(px - q.x) && e > std::abs(py - q.y)) {
                a = (horizontal ? q.x : q.y) - e;
                b = (horizontal ? q.x : q.y) + e;
                return true;
            }
        }
        return false;
    };
    // Leaving one obstacle can enter another and lead back again, so the number of moves is
    // capped.
    for (int move = 0; move < 8; ++move) {
        double a = 0, b = 0;
        if (!hit(a, b)) return true;
        // The side nearer to the starting point wins, not the one nearer to the current position.
        // The extra 0.01 keeps rounding from leaving the point inside.
        if (a >= lo && b <= hi) m = b - m0 < m0 - a ? b + 0.01 : a - 0.01;
        else if (a >= lo) m = a - 0.01;
        else if (b <= hi) m = b + 0.01;
        else return false;
    }
    double a = 0, b = 0;
    return !hit(a, b);
}

int64_t DecorStart(int32_t seed) {
    const int64_t s = (static_cast<int64_t>(seed) * 9301 + 49297) % 233280;
    // A state of 0 would stay 0 under multiplication and put all points in one place.
    return s == 0 ? 1 : s;
}

std::vector<DecorPoint> DecorRing(int32_t seed, double worldRadius) {
    std::vector<DecorPoint> out;
    out.reserve(420);
    int64_t s = DecorStart(seed);
    for (int i = 0; i < 420; ++i) {
        // Three draws per point, in the fixed order angle, distance, scale; reordering them would
        // change the ring of a seed. Products need the 64-bit type.
        const int64_t s1 = s * 16807 % kParkMiller, s2 = s1 * 16807 % kParkMiller, s3 = s2 * 16807 % kParkMiller;
        const double angle = static_cast<double>(s1) / kParkMiller * kTau;
        const double d = static_cast<double>(s2) / kParkMiller * 260 + worldRadius + 30;
        out.push_back({std::cos(angle) * d, std::sin(angle) * d, static_cast<double>(s3) / kParkMiller * 0.5 + 0.9});
        s = s3;
    }
    return out;
}

double ViewSizeFactor(double w, double h) { return std::clamp(std::sqrt(w * h / 677600), 0.5, 2.2); }
double LabelScaleFor(double w, double h) { return std::clamp(std::min(w, h) / 400, 0.9, 1.45); }
double PanelScaleFor(double w, double h) { return std::clamp(std::min(w, h) / 560, 1.0, 1.35); }
double UiScaleFor(double dpr, double content) { return dpr > 0 ? dpr : std::clamp(content, 1.0, 4.0); }

double PhaseDarkness(const Sim& sim) {
    const double L = sim.PhaseLength();
    const double F = sim.params.lantern ? 0.62 : 0;
    // Counts nights from 0: 0.64, then 0.04 more per night, capped at 0.8 from the fifth.
    auto level = [](int32_t n) { return std::min(0.8, 0.64 + 0.04 * std::max(n, 0)); };
    if (sim.phase == 1) return std::max(level(sim.night - 1), F);
    if (sim.day > 1 && sim.phase_t < 5) return std::max(level(sim.day - 2) * (1 - sim.phase_t / 5), F);
    if (L - sim.phase_t < 9) return std::max(level(sim.day - 1) * (1 - (L - sim.phase_t) / 9), F);
    return F;
}

double AmbientLight(const Sim& sim) {
    const double d = PhaseDarkness(sim);
    if (!sim.spring) return d;
    const double len = LiveTuning().world_spring_time;
    // The result is still a darkness, falling to 0 as spring runs out; a zero length gives 0
    // instead of a division by zero.
    return d * std::clamp(len > 0 ? sim.spring_left / len : 0.0, 0.0, 1.0);
}

bool FogHides(const Sim& sim, double x, double y) {
    if (!sim.params.fog) return false;
    const Tuning& T = LiveTuning();
    if (std::hypot(x - sim.player.x, y - sim.player.y) <= T.fog_sight * sim.config.fog_sight) return false;
    if (std::hypot(x, y) <= sim.FireRadius() + 80) return false;
    for (const Building& b : sim.buildings)
        if (b.kind == BuildKind::beacon && b.fuel > 0 && std::hypot(b.x - x, b.y - y) < T.fires_beacon.light + 80)
            return false;
    return true;
}

double FogStrength(double blizzard, double d, bool reduced, bool titleCamp, bool fogChapter) {
    double s = std::max({0.62, blizzard > 0 ? std::min(1.0, 0.3 * blizzard + 0.62) : 0.0, 1.2 * d});
    // The cap comes before the reductions, so reduced effects reach at most 0.95 x 0.6 = 0.57.
    s = std::min(s, 0.95);
    if (reduced) s *= 0.6;
    if (titleCamp) s *= 0.5;
    if (!fogChapter) s *= std::clamp(1.6 * d, 0.0, 1.0);
    return s;
}

double BackOut(double u) { return 1 + 2.70158 * std::pow(u - 1, 3) + 1.70158 * (u - 1) * (u - 1); }

double ThanksAlpha(double age) { return std::clamp(std::min({1.0, age / 0.2, (3.4 - age) / 0.4}), 0.0, 1.0); }
double ThanksPop(double age) { return 0.9 + 0.1 * BackOut(std::min(age / 0.3, 1.0)); }
double FloatTextAlpha(double age) {
    const double p = age / 1.6;
    return p < 0.8 ? 1 : 1 - (p - 0.8) / 0.2;
}
// A fixed 9 seconds, not the tuning's embers time.
int32_t FeedMeCount(double secondsOut) { return std::max(0, static_cast<int32_t>(std::ceil(9 - secondsOut))); }
// Gold means that two more logs would be too many: with 2 carried, 3 held gives 1 and 4 held gives
// 0.
int32_t IceTone(int32_t carried, int32_t holds) { return carried > holds ? 2 : carried + 2 > holds ? 1 : 0; }

void AuraLights(const AuraLook* aura, double scale, double strength, double x, double y,
                const std::function<void(const LightPool&)>& pool) {
    if (!aura) return;
    for (const AuraLayer& layer : aura->layers) {
        // glow 0, rays 1, halo 11
        if (!layer.light || (layer.kind != 0 && layer.kind != 1 && layer.kind != 11)) continue;
        const double k = layer.kind == 1 ? 0.6 : layer.kind == 11 ? 1.5 : 1.25;
        // The cap keeps a strong layer from exceeding 0.55 whatever its alpha.
        const double power = std::min(layer.alpha * (layer.kind == 1 ? 3.0 : 1.3) * strength, 0.55);
        pool({x, y - layer.y, layer.radius * k * scale, power});
    }
}

double MinOf(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

}  // namespace Nivo
