// One frame of the camp world: ground, features, marks, the depth-sorted things, effects, the
// night with its lights, fog, aurora, snow and the overlays; and the touch stick over it.
#include "Games/Nivo/Screens/CampWorldView.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Games/Nivo/Art/NivoAura.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Simulation/Sim.h"
#include "Games/Nivo/UI/NivoUi.h"

namespace Nivo {

using Vorn::Canvas2D::Gradient;
using Vorn::Canvas2D::Paint;
using CRgba = Vorn::Canvas2D::Rgba;

namespace {
constexpr double kPi = 3.141592653589793;

// One thing to paint in PaintThings. The key is the world y of its foot, the type picks the case
// in the painting switch, and item points at the tree, building, survivor or wolf behind it. The
// entry owns nothing, so the containers it points into must not change until the list is painted.
// Single things such as the camp fire, the pile, the player and the banner leave item null.
struct DrawEntry {
    double key = 0;
    int32_t type = 0;
    const void* item = nullptr;
};

// World-space rectangle for culling. The comparisons are strict, so a point exactly on an edge
// counts as outside. It tests a point and knows nothing of the size of what is drawn there; the
// margins must be built into the rectangle.
struct ViewRect {
    double left = 0, right = 0, top = 0, bottom = 0;
    bool Contains(double x, double y) const { return x > left && x < right && y > top && y < bottom; }
};

// The warm light mixed into a ground colour by a fraction.
CRgba TintColor(int r, int g, int b, double alpha, double fraction) {
    const double lr = 255, lg = 170, lb = 90;
    // The fraction is cut to a quarter before mixing, so even 1 moves a channel by 25 percent at
    // most. With 201, 174 and a fraction of 0.55 the share is 0.1375, which gives red 208 and
    // green 173.
    return CRgba(static_cast<int>(std::lround(r + (lr - r) * fraction * 0.25)),
                static_cast<int>(std::lround(g + (lg - g) * fraction * 0.25)),
                static_cast<int>(std::lround(b + (lb - b) * fraction * 0.25)), alpha);
}

void Disc(Vorn::Canvas2D::Context& c, double x, double y, double r) {
    c.BeginPath();
    c.Ellipse(x, y, r, r, 0, 0, 2 * kPi);
    c.Fill();
}

void Ring(Vorn::Canvas2D::Context& c, double x, double y, double r) {
    c.BeginPath();
    c.Ellipse(x, y, r, r, 0, 0, 2 * kPi);
    c.Stroke();
}
}  // namespace

// Paints one soft disc given in world units, mapped here by hand to framebuffer pixels. The
// context must therefore carry the identity transform, or the position would be scaled twice. The
// colour stays black and just the alpha varies, because callers first set the composite mode that
// turns alpha into a cut.
void PaintLightHole(Vorn::Canvas2D::Context& c, const WorldCamera& cam, double x, double y, double radius,
                    double strength) {
    const double s = cam.ratio, z = cam.zoom;
    const double px = ((x - cam.x) * z + cam.viewW / 2) * s, py = ((y - cam.y) * z + cam.viewH / 2) * s;
    const double r = radius * z * s;
    // A circle wholly off the framebuffer, or one without a radius, is dropped before a gradient
    // is built for it.
    if (r <= 0 || px + r < 0 || py + r < 0 || px - r > cam.fbW || py - r > cam.fbH) return;
    Gradient g = Gradient::Radial(px, py, 0, px, py, r);
    // Callers may pass a strength outside 0 to 1; the clamps keep the stops valid. The middle stop
    // holds three quarters of the strength past half the radius, so the light stays broad and
    // falls off mainly near its rim.
    g.AddColorStop(0, CRgba(0, 0, 0, std::clamp(strength, 0.0, 1.0)));
    g.AddColorStop(0.55, CRgba(0, 0, 0, std::clamp(0.75 * strength, 0.0, 1.0)));
    g.AddColorStop(1, CRgba(0, 0, 0, 0));
    c.SetFillStyle(Paint::FromGradient(g));
    Disc(c, px, py, r);
}

namespace {

// One frame of the camp world in the order it is painted: the frame's camera, darkness and
// tuning are worked out once, and each part paints its own layer.
class CampPainter {
public:
    // The fields are initialised in the order they are declared in the private section, whatever
    // the order written here. The view needs the camera and the half sizes, and the sky needs
    // night, so moving a declaration can make one of them read a value that is not set yet.
    CampPainter(Vorn::Canvas2D::Context& context, const CampWorldView& v)
        : c(context), cv(v), cam(v.camera), T(LiveTuning()), sim(v.sim), F(sim.params), t(v.clock),
          W(cam.viewW), H(cam.viewH), z(cam.zoom), s(cam.ratio), cameraX(cam.x), cameraY(cam.y), fbW(cam.fbW),
          fbH(cam.fbH), labelScale(v.labelScale), dx(v.shakeX), dy(v.shakeY), hw(W / z / 2), hh(H / z / 2),
          view{cameraX - hw - 140, cameraX + hw + 140, cameraY - hh - 60, cameraY + hh + 160}, d(PhaseDarkness(sim)),
          night(sim.phase == 1), sky(Draw::SkyPalette(sim.config.endless ? 9 : sim.config.chapter, night)),
          r(sim.FireRadius()), aura(Draw::AuraAt(v.aura)) {
        // This one state serves both aura passes round the player and the aura's lights in
        // PaintNight, so they agree within a frame.
        auraState.time = t;
        auraState.night = d;
        auraState.reduced = cv.reducedEffects;
    }

    // The ground, the chapter's features and the built roads.
    void PaintGround() {
        // PaintCampWorld leaves the identity transform, so world space is set here. PaintWarmth
        // and PaintThings set none of their own and rely on this call having come first.
        world();
        groundFill(view.left, view.top, view.right - view.left, view.bottom - view.top);
        // Chapter features.
        if (F.lighthouse) {
            Draw::Harbour(c, view.left, view.right, view.top, t);
            Draw::Pier(c, sim.pier);
            // The boat exists while its time is from 0 up to, but not including, 40. PaintNight
            // tests the same window for the boat's light, so the two must change together.
            if (cv.boatTime >= 0 && cv.boatTime < 40) Draw::Boat(c, cv.boatTime / 4, t);
        }
        if (F.volcano) {
            // World y grows downward, so this skips the volcano once the top of the view is 360 or
            // more below the crater.
            if (view.top < T.volcano_crater_y + 360)
                Draw::Volcano(c, T.volcano_crater_x, T.volcano_crater_y, sim.stones.empty() ? 0 : 1, t);
            // Lanes and pads share the indices 0 to 4: pad i belongs to lane i. The avalanche
            // lanes below rely on the same pairing.
            for (int i = 0; i < 5; ++i) Draw::Lane(c, T.avalanche_lanes[size_t(i)], sim.PadBuilt(i), 0, t);
            for (const LavaPatch& l : sim.lava)
                if (view.Contains(l.x, l.y)) Draw::Scorch(c, l.x, l.y, 34, t);
            // A stone without a flight time is shown as fully arrived, which also avoids dividing
            // by zero.
            for (const Stone& st : sim.stones)
                if (view.Contains(st.x, st.y)) Draw::DangerMeter(c, st.x, st.y, T.volcano_stone_r, st.flight > 0 ? st.elapsed / st.flight : 1, st.wall, t);
        }
        if (F.avalanches) {
            for (int i = 0; i < 5; ++i) {
                const bool open = sim.PadFree(i);
                // In a chapter without day, a lane whose pad is not free is left out altogether,
                // including its fresh snow.
                if (F.no_day && !open) continue;
                const AvalancheLane& lane = T.avalanche_lanes[size_t(i)];
                // The warning level goes to the threatened lane alone; the others get 0.
                Draw::Lane(c, lane, !open, i == sim.av_lane && sim.av_warn > 0 ? sim.av_warn : 0, t);
                // Fresh snow left by a slide lies on its lane for a while.
                const double load = sim.av_clocks[size_t(i)];
                // The lane's clock sets how white the snow is: 4 or more gives the full alpha of
                // 0.45, 2 gives 0.225, and at 0 nothing is drawn.
                if (load > 0) {
                    c.SetFillStyle(Paint::Solid(CRgba(250, 252, 252, std::clamp(load / 4, 0.0, 1.0) * 0.45)));
                    c.FillRect(lane.x0, lane.top, lane.x1 - lane.x0, std::min(lane.bottom, 1250.0) - lane.top);
                }
            }
        }
        if (F.lake) {
            Draw::LakeSurface(c);
            const double cell = T.lake_ice_cell;
            for (size_t i = 0; i < sim.ice.size(); ++i) {
                // Cells at 1 or below keep the plain lake surface painted above.
                if (sim.ice[i] <= 1) continue;
                // The ice is stored row by row, 25 cells to a row, and each index becomes the
                // centre of its cell. With a cell of 100, index 27 is column 2 of row 1, so x is
                // 200 - 1250 + 50 = -1000 and y is 100 - 1250 + 50 = -1100. The 25 and the 1250
                // must match the way the simulation lays out its grid.
                const double x = double(i % 25) * cell - 1250 + cell / 2, y = double(i / 25) * cell - 1250 + cell / 2;
                if (!view.Contains(x, y) || !OnLake(x, y)) continue;
                Draw::LakeCell(c, x, y, sim.ice[i], T.lake_ice_wear, static_cast<int32_t>(i));
            }
            // The lake surface has covered the middle of the camp, so the island's ground is
            // painted again through a round clip. The Save and Restore pair takes the clip away;
            // without it everything painted later would be cut to the island.
            c.Save();
            c.BeginPath();
            c.Ellipse(0, 0, T.lake_island_r, T.lake_island_r, 0, 0, 2 * kPi);
            c.Clip();
            groundFill(-T.lake_island_r, -T.lake_island_r, 2 * T.lake_island_r, 2 * T.lake_island_r);
            c.Restore();
            c.SetStrokeStyle(Paint::Solid(CRgba(255, 255, 255, 0.7)));
            c.SetLineWidth(5);
            // The stroke is 5 wide and centred 2 outside the island, so it runs from 0.5 inside
            // the edge to 4.5 outside and covers the clipped rim.
            Ring(c, 0, 0, T.lake_island_r + 2);
        }
        // Built roads lie on the ground (over the lake they are its bridges).
        for (const Building& b : sim.buildings) {
            // This runs after the lake, or the water would hide the roads. PaintThings leaves
            // roads out of its sorted list, so this is where they are painted.
            if (b.kind != BuildKind::road || !view.Contains(b.x, b.y)) continue;
            const auto& size = T.kind_size[BuildKind::road];
            // A road runs along its longer side and takes the shorter one as its width. Equal
            // sides count as horizontal.
            if (size[0] >= size[1]) Draw::Road(c, b.x - size[0] / 2, b.y, b.x + size[0] / 2, b.y, size[1]);
            else Draw::Road(c, b.x, b.y - size[1] / 2, b.x, b.y + size[1] / 2, size[0]);
        }
    }

    // Warm ground round the fires, footprints, bursts, the fuel rings and the build outlines.
    void PaintWarmth() {
        // Warm ground round the fire.
        {
            // The disc reaches 8 percent past the warm radius, so the tint has not quite gone
            // where the dashed ring is drawn: at the radius itself the alpha is still about 0.09.
            Gradient g = Gradient::Radial(0, 0, 0, 0, 0, 1.08 * r);
            g.AddColorStop(0, TintColor(201, 174, 130, 0.92, 0.55));
            g.AddColorStop(0.3, TintColor(210, 188, 150, 0.74, 0.45));
            g.AddColorStop(0.7, TintColor(222, 216, 196, 0.36, 0.3));
            g.AddColorStop(1, CRgba(226, 236, 234, 0));
            c.SetFillStyle(Paint::FromGradient(g));
            Disc(c, 0, 0, 1.08 * r);
        }
        for (const Footprint& f : cv.footprints) {
            if (!view.Contains(f.x, f.y)) continue;
            // A print fades evenly over its age: 0.45 when new, 0.225 at 3.5 and nothing at 7.
            c.SetFillStyle(Paint::Solid(CRgba(160, 186, 186, (1 - f.age / 7) * 0.45)));
            c.Save();
            c.Translate(f.x, f.y);
            c.Rotate(f.angle);
            Draw::FillEllipse(c, 0, 0, 4.5, 2.6);
            c.Restore();
        }
        for (const Burst& b : cv.bursts) {
            if (!view.Contains(b.x, b.y)) continue;
            // The share of life left runs from 1 to 0, and its powers shape the burst. Halfway
            // through, u is 0.5: the alpha is down to a quarter, the line is 4.5 wide, and the
            // ring has already covered 0.875 of the way from r0 to r1. A burst without a duration
            // gets 0 and is invisible.
            const double u = b.duration > 0 ? 1 - b.age / b.duration : 0;
            CRgba col = b.colour;
            col.a = Vorn::Canvas2D::QuantizeAlpha(col.a * u * u);
            c.SetStrokeStyle(Paint::Solid(col));
            c.SetLineWidth(5 * u + 2);
            Ring(c, b.x, b.y, b.r0 + (b.r1 - b.r0) * (1 - u * u * u));
        }
        // The floor of 1 keeps the threshold above zero when there is no capacity. Being a double,
        // it also avoids integer division below: a capacity of 30 turns the ring red under 7.5.
        const double cap = std::max(1, sim.FuelCap());
        const CRgba low = CRgba(187, 83, 54, 0.8), ok = CRgba(222, 167, 75, 0.85);
        if (!cv.titleCamp) {
            c.SetLineDash({16, 12});
            // The dashes move with the simulation's own time and not the view's clock, so they
            // stand still whenever that time does. The pattern is 28 long and repeats after about
            // 1.56 units of time.
            c.SetLineDashOffset(-18 * sim.t);
            c.SetLineWidth(4);
            c.SetStrokeStyle(Paint::Solid(sim.fuel < cap / 4 ? low : ok));
            Ring(c, 0, 0, r);
            // The dash pattern stays on the context until it is cleared, and later strokes would
            // come out dashed.
            c.SetLineDash({});
        }
        for (const Building& b : sim.buildings) {
            if (b.kind != BuildKind::hearth || b.fuel <= 0) continue;
            const double wr = sim.WarmRadiusOf(b.kind);
            // The whole warm circle is tested here, not its centre, because a hearth outside the
            // view can still have its ring crossing the screen.
            if (b.x + wr < view.left || b.x - wr > view.right || b.y + wr < view.top || b.y - wr > view.bottom) continue;
            Gradient g = Gradient::Radial(b.x, b.y, 0, b.x, b.y, 1.05 * wr);
            g.AddColorStop(0, TintColor(210, 188, 150, 0.5, 0.45));
            g.AddColorStop(1, CRgba(226, 236, 234, 0));
            c.SetFillStyle(Paint::FromGradient(g));
            Disc(c, b.x, b.y, 1.05 * wr);
            const double reserve = T.fires_hearth_store + b.cap;
            c.SetLineDash({14, 12});
            c.SetLineDashOffset(-16 * sim.t);
            c.SetLineWidth(3.5);
            // The ring turns red when store and burning fuel together fall below a fifth of what
            // the hearth can hold: with a reserve of 100, below 20. A reserve of zero skips the
            // division and shows the normal colour.
            c.SetStrokeStyle(Paint::Solid(reserve > 0 && (b.store + b.fuel) / reserve < 0.2 ? low : ok));
            Ring(c, b.x, b.y, wr);
            c.SetLineDash({});
        }
        for (const Outline& o : sim.outlines) {
            // The pad lights up while the player is within its half size plus 6: for a width of
            // 60, less than 36 from the centre.
            const bool on = std::abs(sim.player.x - o.x) < o.w / 2 + 6 && std::abs(sim.player.y - o.y) < o.h / 2 + 6;
            Draw::OutlinePad(c, o, t, on ? 1 : 0);
        }
        c.SetFillStyle(Paint::Solid(CRgba(24, 43, 39, 0.12)));
        // These are the shadows of logs in flight. They follow the ground path, while PaintAir
        // lifts the logs themselves along an arc.
        for (const ThrownLog& l : sim.thrown) Draw::FillEllipse(c, l.x, l.y + 30, 7, 2.5);
    }

    // Everything that stands, sorted by depth, and the player showing through.
    void PaintThings() {
        // The draw list.
        std::vector<DrawEntry> list;
        list.reserve(sim.trees.size() + cv.decor.size() + sim.buildings.size() + sim.survivors.size() + 16);
        // The address of each tree handed to the callback is kept until the painting loop ends, so
        // the trees must stay where they are in memory until then.
        sim.GrowTreesAround(cameraX, cameraY, std::max(hw, hh) + 300, [&](const Tree& tr) {
            if (view.Contains(tr.x, tr.y)) list.push_back({tr.y, 0, &tr});
        });
        for (const DecorPoint& p : cv.decor)
            if (view.Contains(p.x, p.y)) list.push_back({p.y, 6, &p});
        // Roads already lie on the ground, and a furnace gets no entry from this list of
        // buildings.
        for (const Building& b : sim.buildings)
            if (b.kind != BuildKind::road && b.kind != BuildKind::furnace && view.Contains(b.x, b.y)) list.push_back({b.y, 1, &b});
        // A hearth adds a second entry for its log pile, sorted by the pile's own y. The player
        // can then stand behind the one and in front of the other.
        for (const Building& b : sim.buildings) {
            if (b.kind != BuildKind::hearth) continue;
            const auto [sx, sy] = sim.BuildingSpot(b.id);
            if (view.Contains(sx, sy)) list.push_back({sy, 9, &b});
        }
        // The camp fire is not culled. Its key of 10 is the line where the player passes from
        // behind it to in front of it.
        list.push_back({10, 2, nullptr});
        if (view.Contains(T.camp_pile_x, T.camp_pile_y)) list.push_back({T.camp_pile_y, 3, nullptr});
        for (const Survivor& v : sim.survivors) {
            // A frozen survivor stays out of the picture until found, and so does a worker while
            // on task 6.
            if (v.state == SurvivorState::hidden || v.state == SurvivorState::inside) continue;
            if (v.state == SurvivorState::frozen && !v.found) continue;
            if (v.state == SurvivorState::worker && v.task == 6) continue;
            if (view.Contains(v.x, v.y)) list.push_back({v.y, 4, &v});
        }
        list.push_back({sim.player.y, 5, nullptr});
        if (view.Contains(-88, 14)) list.push_back({14, 8, nullptr});
        for (size_t i = 0; i < sim.wolves.size(); ++i)
            if (view.Contains(sim.wolves[i].x, sim.wolves[i].y)) list.push_back({sim.wolves[i].y, 7, &sim.wolves[i]});
        // Smaller y is painted first, so things lower on the screen cover those behind them. The
        // sort is stable: things with the same y keep the order in which they were added and do
        // not swap places from frame to frame.
        std::stable_sort(list.begin(), list.end(), [](const DrawEntry& a, const DrawEntry& b) { return a.key < b.key; });
        const bool lit = d > 0.2;
        // Painted twice a frame: at the player's depth in the list, and again after the list as a
        // faint copy. The aura's two passes must stay round the figure, one before it and one
        // after.
        auto drawPlayer = [&] {
            const Player& p = sim.player;
            if (aura) Draw::Aura(c, aura, p.x, p.y, Draw::AuraPass::behind, auraState);
            Draw::PersonStyle me;
            Draw::PlayerStyle(me);
            me.facing = p.facing;
            me.fromBehind = p.facing_up;
            me.walking = p.running;
            me.walkPhase = p.walk;
            me.logs = p.stack;
            me.frozen = p.respawn > 0;
            me.time = t;
            Draw::Person(c, p.x, p.y, me);
            if (me.frozen) Draw::FrostShell(c, p.x, p.y, 0, t);
            if (aura) Draw::Aura(c, aura, p.x, p.y, Draw::AuraPass::front, auraState);
        };
        for (const DrawEntry& e : list) {
            switch (e.type) {
            case 0: {
                const Tree& tr = *static_cast<const Tree*>(e.item);
                Draw::Tree(c, tr.x, tr.y, tr.scale, tr.logs <= 0, tr.growth, tr.chop, t);
                break;
            }
            case 6: {
                // Decor trees use the same drawing as real ones with fixed values: full growth, no
                // chop and never out of logs.
                const DecorPoint& p = *static_cast<const DecorPoint*>(e.item);
                Draw::Tree(c, p.x, p.y, p.scale, false, 1, 0, t);
                break;
            }
            case 1: {
                const Building& b = *static_cast<const Building*>(e.item);
                switch (b.kind) {
                case BuildKind::tower: Draw::Tower(c, b, lit, t); break;
                case BuildKind::shed: Draw::Shed(c, b); break;
                case BuildKind::torch:
                    if (F.lantern) Draw::Lantern(c, b, t);
                    else Draw::Torch(c, b, t, lit);
                    break;
                case BuildKind::cook: Draw::Cookfire(c, b, lit, t); break;
                case BuildKind::beacon: Draw::Beacon(c, b, t); break;
                case BuildKind::fence:
                    if (F.volcano) Draw::StoneWall(c, b);
                    else Draw::Fence(c, b);
                    break;
                case BuildKind::lighthouse: Draw::Lighthouse(c, b, t, lit); break;
                case BuildKind::pyre: Draw::Pyre(c, b, t); break;
                case BuildKind::hearth: Draw::Hearth(c, b, t); break;
                // Any kind without a case of its own, such as a hut, is drawn as a cabin. A newly
                // added kind will look like one until it gets a case here.
                default: Draw::Cabin(c, b, lit); break;
                }
                break;
            }
            case 9: {
                const Building& b = *static_cast<const Building*>(e.item);
                const auto [sx, sy] = sim.BuildingSpot(b.id);
                Draw::LogPile(c, sx, sy, b.store);
                break;
            }
            case 2: Draw::CampFire(c, sim, t); break;
            case 3: Draw::CampPile(c, sim.pile); break;
            case 4: {
                const Survivor& v = *static_cast<const Survivor*>(e.item);
                Draw::PersonStyle st;
                // The survivor's number fills in the look first; the fields below then set the
                // pose for this frame.
                Draw::SurvivorStyle(st, v.number);
                st.facing = v.facing;
                st.fromBehind = v.facing_up;
                st.walking = v.moving;
                st.walkPhase = v.walk;
                st.time = t;
                st.index = v.number;
                if (v.state == SurvivorState::worker) st.logs = v.carried;
                st.chopping = v.state == SurvivorState::worker && v.chop > 0;
                // An idle survivor makes a gesture about 30 percent of the time, in a cycle of
                // roughly 9 units. The number shifts the phase so that they do not all move at
                // once.
                if (v.state == SurvivorState::idle && std::sin(v.number + 0.7 * t) > 0.6) st.actionPhase = std::fmod(t, 1.0);
                st.frozen = v.state == SurvivorState::frozen;
                Draw::Person(c, v.x, v.y, st);
                if (st.frozen) {
                    if (v.paid > 0 || v.cost > 0) Draw::WarmingPile(c, v.x + 32, v.y + 4, v.paid, v.cost, t);
                    Draw::FrostShell(c, v.x, v.y, v.nivo, v.number + t);
                }
                break;
            }
            case 5: drawPlayer(); break;
            case 8: Draw::Banner(c, -88, 14, t); break;
            case 7: {
                const Wolf& w = *static_cast<const Wolf*>(e.item);
                // The wolf's index is recovered from its address, which works because the entry
                // points into the contiguous wolves vector. A copy of the wolf would break this.
                // The index finds the matching gait; a wolf that has none yet gets a pose worked
                // out from its facing and the clock.
                const size_t i = static_cast<size_t>(&w - sim.wolves.data());
                const Draw::WolfPoseData pose = i < cv.wolfGaits.size() ? cv.wolfGaits[i].pose : Draw::WolfPose(w.facing, t, double(i));
                Draw::Wolf(c, w.x, w.y, pose);
                break;
            }
            default: break;
            }
        }
        if (sim.player.crack > 0) {
            const double wv = std::clamp(sim.player.crack / 1.6, 0.0, 1.0) + 0.4;
            const double cx = sim.player.x, cy = sim.player.y + 4;
            c.SetStrokeStyle(Paint::Solid(CRgba(255, 255, 255, 0.9)));
            c.SetLineWidth(2.2);
            for (int i = 0; i < 7; ++i) {
                const double L = ((i % 3) * 10 + 16) * wv, a = 0.9 * i + 0.3;
                c.BeginPath();
                c.MoveTo(cx, cy);
                c.LineTo(cx + 0.6 * L * std::cos(a), cy + 0.3 * L * std::sin(a));
                c.LineTo(cx + L * std::cos(a + 0.25), cy + 0.5 * L * std::sin(a + 0.25));
                c.Stroke();
            }
        }
        // The player shows through whatever stands in front.
        c.BeginLayer();
        drawPlayer();
        c.EndLayer();
        c.CompositeLayer(0.3);
    }

    // Thrown logs, particles and the fire's glow.
    void PaintAir() {
        world();
        for (const ThrownLog& l : sim.thrown) {
            const double g = std::clamp(l.duration > 0 ? l.elapsed / l.duration : 1, 0.0, 1.0);
            c.Save();
            // The log rises along half a sine wave, 46 at the middle of the flight and 0 at both
            // ends. A log without a duration counts as landed.
            c.Translate(l.x, l.y - 46 * std::sin(g * kPi));
            c.Rotate(5 * g);
            Draw::LogIcon(c, 0, 0, 1.25);
            c.Restore();
        }
        const CRgba ember = CRgba(255, 150, 60, 1);
        for (const Particle& p : cv.particles) {
            if (!view.Contains(p.x, p.y)) continue;
            // The particle's height is taken off y, since up on the screen is negative. A particle
            // without a lifetime counts as at its end.
            const double a = p.life > 0 ? p.age / p.life : 1, px = p.x, py = p.y - p.z;
            // Opaque black stands for no colour given, and kind 0 then uses its own brown. A chip
            // that is meant to be pure black therefore cannot be drawn.
            const bool own = p.colour.r == 0 && p.colour.g == 0 && p.colour.b == 0 && p.colour.a == 1;
            switch (p.kind) {
            case 0:
                c.SetFillStyle(Paint::Solid(own ? CRgba(201, 147, 95, 1) : p.colour));
                c.Save();
                c.Translate(px, py);
                c.Rotate(p.spin);
                c.FillRect(-p.size / 2, -p.size / 4, p.size, p.size / 2);
                c.Restore();
                break;
            case 1: {
                CRgba col = Draw::MixColor(ember, CRgba(255, 230, 160, 1), 0.55);
                col.a = Vorn::Canvas2D::QuantizeAlpha(1 - a);
                c.SetFillStyle(Paint::Solid(col));
                Disc(c, px, py, (1 - a) * p.size + 0.5);
                break;
            }
            case 2:
                c.SetFillStyle(Paint::Solid(CRgba(190, 196, 200, 0.35 * (1 - a))));
                Disc(c, px, py, (1.6 * a + 1) * p.size);
                break;
            case 3:
                c.SetFillStyle(Paint::Solid(CRgba(255, 255, 255, 0.8 * (1 - a))));
                Disc(c, px, py, (a + 1) * p.size);
                break;
            case 4:
                c.SetFillStyle(Paint::Solid(CRgba(200, 232, 246, 1 - a)));
                c.Save();
                c.Translate(px, py);
                c.Rotate(p.spin);
                c.BeginPath();
                c.MoveTo(0, -p.size);
                c.LineTo(0.6 * p.size, 0.5 * p.size);
                c.LineTo(-0.6 * p.size, 0.5 * p.size);
                c.ClosePath();
                c.Fill();
                c.Restore();
                break;
            default: break;
            }
        }
        if (sim.fuel > 0) {
            c.SetCompositeMode(1);
            Gradient g = Gradient::Radial(0, -30, 0, 0, -30, 0.95 * r);
            // The glow goes from 0.08 by day to 0.30 in full darkness. It lies under the night, so
            // it shows through the fire's hole that PaintNight cuts.
            g.AddColorStop(0, TintColor(222, 140, 60, 0.22 * d + 0.08, 0.3));
            g.AddColorStop(1, CRgba(222, 140, 60, 0));
            c.SetFillStyle(Paint::FromGradient(g));
            Disc(c, 0, -30, 0.95 * r);
            // The mode stays on the context, so it has to go back to 0 before anything else is
            // painted.
            c.SetCompositeMode(0);
        }
    }

    // The night and the lights cut into it, with the wolves' eyes.
    void PaintNight() {
        if (d > 0.01) {
            // Flicker shared by the flames: two sines of unequal speed keep the factor between
            // 0.95 and 1.05 without an obvious beat.
            const double f = 1 + 0.02 * std::sin(13 * t) + 0.03 * std::sin(7.3 * t);
            // The darkness gets its own layer so that the holes remove night from the layer and
            // not the world beneath it.
            c.BeginLayer();
            // PaintLightHole works in framebuffer pixels, and so does the full-screen fill, so the
            // world transform has to go.
            c.ResetTransform();
            c.SetFillStyle(Paint::Solid(CRgba(10, 24, 40, d)));
            c.FillRect(0, 0, fbW, fbH);
            c.SetCompositeMode(2);
            // A dead fire still leaves a small hole of about 90, so the middle of the camp does
            // not go fully dark.
            hole(0, -20, sim.fuel > 0 ? (1.2 * r + 40) * f : 90 * f, 1);
            for (const Building& b : sim.buildings) {
                switch (b.kind) {
                case BuildKind::hut:
                    if (b.residents > 0) hole(b.x, b.y - 30, 95, 0.8);
                    break;
                case BuildKind::tower: hole(b.x, b.y - 140, 120, 0.75); break;
                case BuildKind::torch:
                    // A lantern's light sits 19 to the side of its base; a torch's is straight
                    // above.
                    if (b.fuel > 0) hole(b.x + (F.lantern ? 19 : 0), b.y - 40, T.fires_torch.light * 1.1 * f, 0.95);
                    break;
                case BuildKind::cook: hole(b.x, b.y - 30, 100, 0.8); break;
                case BuildKind::beacon:
                    if (b.fuel > 0) hole(b.x, b.y - 30, sim.LightRadiusOf(b) * 1.15 * f, 0.95);
                    break;
                case BuildKind::lighthouse:
                    if (b.fuel > 0) {
                        // The lighthouse gets two holes: a flickering one at the lamp, 140 up, and
                        // a steady one on the ground at its full light radius.
                        hole(b.x, b.y - 140, 210 * f, 0.95);
                        hole(b.x, b.y, sim.LightRadiusOf(b), 0.8);
                    }
                    break;
                case BuildKind::pyre: hole(b.x, b.y - 80, 420 * f, 1); break;
                case BuildKind::hearth:
                    if (b.fuel > 0) hole(b.x, b.y - 30, sim.LightRadiusOf(b) * 1.15 * f, 1);
                    break;
                default: break;
                }
            }
            if (F.lighthouse && cv.boatTime >= 0 && cv.boatTime < 40) hole(T.harbour_pier_x + 90, T.harbour_pier_y - 140, 110, 0.7);
            const Player& p = sim.player;
            // With a lantern the radius runs from 55 when empty to 165 at 100, so 50 gives 110.
            // Otherwise it is a fixed 115.
            hole(p.x, p.y - 30, F.lantern ? std::clamp(p.lantern / 100, 0.0, 1.0) * 110 + 55 : 115, F.lantern ? 0.92 : 0.8);
            // Once a frozen survivor's cost is fully paid, the pile beside them gives light, at
            // the same offset of 32 where PaintThings draws it.
            for (const Survivor& v : sim.survivors)
                if (v.state == SurvivorState::frozen && v.found && v.cost > 0 && v.paid >= v.cost) hole(v.x + 32, v.y, 70, 0.8);
            AuraLights(aura, auraState.scale, auraState.alpha, p.x, p.y,
                       [&](const LightPool& pool) { hole(pool.x, pool.y, pool.radius, pool.strength); });
            // The last hole must be cut before this point; the layer then closes and is laid over
            // the world in one go.
            c.SetCompositeMode(0);
            c.EndLayer();
            c.CompositeLayer(1);
            // The layer used the identity transform, and the eyes are placed in world units. They
            // come after the night so that it cannot dim them.
            world();
            for (size_t i = 0; i < sim.wolves.size() && i < cv.wolfGaits.size(); ++i) {
                const Wolf& w = sim.wolves[i];
                const Draw::WolfPoseData& pose = cv.wolfGaits[i].pose;
                if (!view.Contains(w.x, w.y) || pose.alert <= 0.35) continue;
                // The eyes begin to show above an alertness of 0.35 and grow with the darkness: an
                // alertness of 0.6 at darkness 0.8 gives 0.25 * 2 * 0.8 = 0.4.
                const double v = (pose.alert - 0.35) * 2 * d;
                const Draw::WolfPoint eye = Draw::WolfHead(pose, w.x, w.y);
                c.SetFillStyle(Paint::Solid(CRgba(246, 210, 110, 0.4 * v)));
                Disc(c, eye.x, eye.y, 7);
                c.SetFillStyle(Paint::Solid(CRgba(255, 226, 140, v)));
                Disc(c, eye.x, eye.y, 2.4);
            }
        }
    }

    // The avalanche warning and slide, and the volcano's sky.
    void PaintHazards() {
        // The lane index is checked before it is used, as it may hold no lane. This part paints in
        // the world transform left by PaintAir, or by PaintNight when there was a night to paint.
        if (F.avalanches && (sim.av_warn > 0 || sim.av_active) && sim.av_lane >= 0 && sim.av_lane < 5) {
            const AvalancheLane& lane = T.avalanche_lanes[size_t(sim.av_lane)];
            // The red pulses between 0.12 and 0.26, scaled by 0.4 in daylight and up to 1.4 in
            // full darkness, where the mark needs more strength to be seen.
            c.SetFillStyle(Paint::Solid(CRgba(187, 83, 54, ((0.5 * std::sin(14 * t) + 0.5) * 0.14 + 0.12) * (d + 0.4))));
            c.FillRect(lane.x0, lane.top, lane.x1 - lane.x0, lane.bottom - lane.top);
            if (sim.av_active) {
                // The slide's front is the first of the run's avalanche values.
                c.SetGlobalAlpha(d > 0.01 ? (1 - d) * 0.4 + 0.6 : 1);
                Draw::Avalanche(c, lane, sim.av_values[0], t);
                c.SetGlobalAlpha(1);
            }
        }
        // The volcano's sky: burning marks, plumes and the stones in flight.
        if (F.volcano && (!sim.stones.empty() || !sim.smoulders.empty())) {
            for (const Smoulder& sm : sim.smoulders) {
                // The mark falls back to the camp pile when its pad is negative or nothing is
                // found there. A building on the pad takes its place, and an outline found for the
                // pad wins over both.
                double x = T.camp_pile_x, y = T.camp_pile_y;
                for (const Building& b : sim.buildings)
                    if (sm.pad >= 0 && b.pad == sm.pad) x = b.x, y = b.y;
                if (const Outline* o = sm.pad >= 0 ? sim.FindOutline(sm.pad) : nullptr) x = o->x, y = o->y;
                Draw::Smoulder(c, x, y, t);
            }
            for (const Stone& st : sim.stones) {
                const double f = std::clamp(st.flight > 0 ? st.elapsed / st.flight : 1, 0.0, 1.0);
                Draw::Eruption(c, T.volcano_crater_x, T.volcano_crater_y, st.x, st.y, f, t, 700, 1);
            }
        }
    }

    // Fog with a clear area round the player, opened further by the burning fires. It is built in
    // a layer like the night, so the holes cut the fog alone. A white night brings fog even in a
    // chapter that has none.
    void PaintFog() {
        if (F.fog || sim.white_night) {
            const double strength = FogStrength(sim.gust_left, d, cv.reducedEffects, cv.titleCamp, F.fog);
            // The floor of 0.05 keeps the gradient's radii above zero. The clear inner radius
            // scales with the sight and the outer one with its square root: a sight of 0.25 cuts
            // the first to a quarter but the second just to half.
            const double g = std::max(0.05, sim.config.fog_sight);
            c.BeginLayer();
            c.SetTransform(s, 0, 0, s, 0, 0);
            const double px = (sim.player.x - cameraX) * z + W / 2, py = (sim.player.y - 40 - cameraY) * z + H / 2;
            Gradient fg = Gradient::Radial(px, py, labelScale * 120 * g, px, py, std::sqrt(g) * std::max(W, H) * 0.62);
            fg.AddColorStop(0, CRgba(226, 234, 238, 0));
            fg.AddColorStop(1, CRgba(226, 234, 238, strength));
            c.SetFillStyle(Paint::FromGradient(fg));
            c.FillRect(0, 0, W, H);
            // The gradient was laid out in view units; the holes need the identity transform
            // again.
            c.ResetTransform();
            c.SetCompositeMode(2);
            if (sim.fuel > 0) hole(0, -20, 1.1 * r, 1);
            for (const Building& b : sim.buildings) {
                if (b.fuel <= 0) continue;
                if (b.kind == BuildKind::beacon) hole(b.x, b.y - 20, 230, 1);
                if (b.kind == BuildKind::hearth) hole(b.x, b.y - 20, 300, 1);
            }
            c.SetCompositeMode(0);
            c.EndLayer();
            c.CompositeLayer(1);
        }
    }

    // In view space: the aurora, snow, gusts, the rescue zoom, the cold and the brightness.
    void PaintViewOverlays() {
        // View space from here.
        c.SetTransform(s, 0, 0, s, 0, 0);
        if ((F.no_day || sim.config.endless) && d > 0.3 && (cv.mode != 0 || cv.titleCamp)) {
            c.SetCompositeMode(1);
            for (int k = 0; k < 3; ++k) {
                // Three bands, each lower, wider and fainter than the one before: they start at 6,
                // 11 and 16 percent of the height, with peak alphas of 0.1, 0.075 and 0.05 times
                // the darkness.
                const double o = 18 + 6 * k, b = (0.05 * k + 0.06) * H;
                Gradient g = Gradient::Linear(0, b - o, 0, b + 60 + o);
                g.AddColorStop(0, CRgba(90, 220, 170, 0));
                g.AddColorStop(0.5, CRgba(90, 220, 170, (0.1 - 0.025 * k) * d));
                g.AddColorStop(1, CRgba(120, 140, 230, 0));
                c.SetFillStyle(Paint::FromGradient(g));
                c.BeginPath();
                c.MoveTo(0, b + 80);
                // Thirteen points span the full width. The band number shifts the wave so that the
                // three do not move together.
                for (int i = 0; i <= 12; ++i) c.LineTo(i * W / 12, std::sin(0.8 * i + 0.25 * t + 1.3 * k) * o + b + 0.02 * cameraX);
                c.LineTo(W, b + 80);
                c.ClosePath();
                c.Fill();
            }
            c.SetCompositeMode(0);
        }
        for (const Snowflake& f : cv.snowflakes) {
            c.SetFillStyle(Paint::Solid(CRgba(255, 255, 255, 0.4 * f.size + 0.5)));
            Disc(c, f.x, f.y, (2 * f.size + 1) * labelScale);
        }
        if (sim.gust_left > 0) {
            // The veil holds its strength until the last unit of the gust and then fades: with 0.5
            // left the alpha is 0.08, or 0.03 with reduced effects.
            c.SetFillStyle(Paint::Solid(CRgba(236, 242, 246, std::min(1.0, sim.gust_left) * (cv.reducedEffects ? 0.06 : 0.16))));
            c.FillRect(0, 0, W, H);
        }
        // The index is checked against the survivors because it comes from the view and might not
        // match the list.
        if (cv.rescueZoom && cv.rescueIndex >= 0 && static_cast<size_t>(cv.rescueIndex) < sim.survivors.size()) {
            const double u = std::clamp(cv.rescueZoomT / 0.85, 0.0, 1.0);
            c.SetFillStyle(Paint::Solid(CRgba(214, 238, 246, 0.25 * u)));
            c.FillRect(0, 0, W, H);
            const Survivor& zoomed = sim.survivors[size_t(cv.rescueIndex)];
            // The overlay is in view units, so the survivor's position is projected by hand, aimed
            // 50 above the feet.
            const double sx = (zoomed.x - cameraX) * z + W / 2, sy = (zoomed.y - 50 - cameraY) * z + H / 2;
            // The wide blue pass goes first and the narrow white one over it, which gives each
            // crack a dark outline.
            for (int pass = 0; pass < 2; ++pass) {
                c.SetStrokeStyle(Paint::Solid(pass == 0 ? CRgba(70, 130, 160, 0.55) : CRgba(255, 255, 255, 0.95)));
                c.SetLineWidth((pass == 0 ? 6.5 : 3) * labelScale);
                for (int j = 0; j < 9; ++j) {
                    double a = 2 * kPi * j / 9 + 0.37, rr = 40 * labelScale;
                    c.BeginPath();
                    c.MoveTo(sx + std::cos(a) * rr, sy + std::sin(a) * rr);
                    for (int k = 0; k < 4; ++k) {
                        // Nine cracks start 40 from the centre and take four steps of 18 to 28, so
                        // their ends move from 112 out to 152 as the zoom runs. The angle sways by
                        // 0.08 and back, which makes them jagged.
                        rr += (18 + 10 * u) * labelScale;
                        a += (k % 2 ? -0.08 : 0.08);
                        c.LineTo(sx + std::cos(a) * rr, sy + std::sin(a) * rr);
                    }
                    c.Stroke();
                }
            }
            // From about 0.68 of the 0.85 onward the screen is fully white and hides the world and
            // the cracks.
            if (u > 0.8) {
                c.SetFillStyle(Paint::Solid(CRgba(255, 255, 255, 1)));
                c.FillRect(0, 0, W, H);
            }
        }
        if (cv.mode != 0 && !cv.titleCamp && sim.player.warmth < 75) {
            // The frost starts at a warmth of 75 and reaches 0.55 at 0; a warmth of 30 gives 45 /
            // 75 * 0.55 = 0.33. The middle of the view stays clear.
            const double a = (75 - sim.player.warmth) / 75 * 0.55;
            Gradient g = Gradient::Radial(W / 2, H / 2, std::min(W, H) / 4, W / 2, H / 2, 0.6 * std::hypot(W, H));
            g.AddColorStop(0, CRgba(225, 242, 248, 0));
            g.AddColorStop(1, CRgba(225, 242, 248, a));
            c.SetFillStyle(Paint::FromGradient(g));
            c.FillRect(0, 0, W, H);
        }
        const double bright = cv.brightness;
        // Values within 0.005 of 1 count as neutral and cost no fill. Below that band black covers
        // the picture, so 0.8 lays on 0.2 of black; above it white is added instead, so 1.2 adds
        // 0.2. This comes last so that it affects the overlays too.
        if (bright < 0.995 || bright > 1.005) {
            if (bright > 1.005) c.SetCompositeMode(1);
            c.SetFillStyle(Paint::Solid(bright < 1 ? CRgba(0, 0, 0, 1 - bright) : CRgba(255, 255, 255, bright - 1)));
            c.FillRect(0, 0, W, H);
            c.SetCompositeMode(0);
        }
    }

private:
    // The painter borrows the context, the view and the simulation by reference, so it must not
    // outlive the call that made it.
    Vorn::Canvas2D::Context& c;
    const CampWorldView& cv;
    const WorldCamera& cam;
    const Tuning& T;
    const Sim& sim;
    const ChapterParams& F;
    const double t, W, H, z, s;
    const double cameraX, cameraY, fbW, fbH, labelScale;
    const double dx, dy;
    const double hw, hh;
    // World rectangle of what is on screen, with margins. The bottom one is the largest, at 160,
    // because things stand upward from their foot: a tall one whose foot is below the screen can
    // still reach into it.
    const ViewRect view;
    const double d;
    const bool night;
    const Draw::Sky sky;
    const double r;  // the fire's warm radius
    const AuraLook* aura;
    Draw::AuraState auraState;

    void hole(double x, double y, double radius, double strength) const { PaintLightHole(c, cam, x, y, radius, strength); }
    // Puts the camera in the middle of the view and adds the shake. With a view width of 1200,
    // zoom 1.5, ratio 2 and the camera at 100, the offset is (600 - 150) * 2 = 900, so world x 100
    // lands on 300 + 900 = 1200, half of 2400 pixels.
    void world() const { c.SetTransform(z * s, 0, 0, z * s, (W / 2 - z * cameraX + dx) * s, (H / 2 - z * cameraY + dy) * s); }
    void groundFill(double x, double y, double w, double h) const {
        // A negative image index means there is no snow pattern, and a plain colour takes its
        // place. The sky's wash goes on top in both cases, so the lake's island matches the ground
        // around it.
        c.SetFillStyle(cv.snowImage >= 0 ? Paint::Pattern(cv.snowImage) : Paint::Solid(CRgba::FromHex("#E8F0EE", 1)));
        c.FillRect(x, y, w, h);
        if (sky.wash.a > 0) {
            c.SetFillStyle(Paint::Solid(sky.wash));
            c.FillRect(x, y, w, h);
        }
    }
};

}  // namespace

// Returns true when the world was painted. When the view is not live it returns false, with the
// screen cleared to the plain snow colour. The resets come first because the context may still
// carry state from earlier painting.
bool PaintCampWorld(Vorn::Canvas2D::Context& c, const CampWorldView& cv) {
    const WorldCamera& cam = cv.camera;
    c.ResetTransform();
    c.SetGlobalAlpha(1);
    c.SetCompositeMode(0);
    c.SetFillStyle(Paint::Solid(CRgba::FromHex("#E8F0EE", 1)));
    c.FillRect(0, 0, cam.fbW, cam.fbH);
    if (!cv.live) return false;
    CampPainter p(c, cv);
    // The order is part of the picture: the ground sets the transform the next parts use, the glow
    // must lie under the night, and the hazards and the fog must lie over it. The overlays end in
    // view space.
    p.PaintGround();
    p.PaintWarmth();
    p.PaintThings();
    p.PaintAir();
    p.PaintNight();
    p.PaintHazards();
    p.PaintFog();
    p.PaintViewOverlays();
    return true;
}

// Paints the stick while it is held or fixed, and otherwise the hint for a first move. It sets no
// transform and takes its positions in view units, so the caller must have the matching transform
// in place.
void PaintTouchStick(Vorn::Canvas2D::Context& c, const TouchStickView& v, double t) {
    const double ls = v.labelScale;
    const bool floating = !v.fixed;
    if (v.held || v.fixed) {
        double x = 0, y = 0, radius = 0;
        // A floating stick appears where the finger came down; a fixed one keeps its own centre
        // and radius, held or not.
        if (v.held && floating) {
            x = v.anchorX;
            y = v.anchorY;
            radius = 58 * v.size;
        } else {
            x = v.centreX;
            y = v.centreY;
            radius = v.radius;
        }
        const double a = v.held ? 0.35 : 0.21;
        c.SetFillStyle(Paint::Solid(CRgba(255, 252, 240, a)));
        Disc(c, x, y, radius);
        c.SetStrokeStyle(Paint::Solid(CRgba(39, 57, 54, a)));
        c.SetLineWidth(2);
        Ring(c, x, y, radius);
        double kx = x, ky = y;
        if (v.held) {
            const double ddx = v.x - x, ddy = v.y - y, dd = std::hypot(ddx, ddy);
            // The knob follows the finger but stops at the rim: with a radius of 58 and the finger
            // 116 away, k is 0.5 and the knob sits exactly on the edge. A finger at the centre
            // gives 1, so nothing is divided by zero.
            const double k = dd > radius ? radius / dd : 1;
            kx += ddx * k;
            ky += ddy * k;
        }
        c.SetFillStyle(Paint::Solid(CRgba::FromHex("#2874AE", 1)));
        Disc(c, kx, ky, 0.4 * radius);
        c.SetStrokeStyle(Paint::Solid(CRgba::FromHex("#FFFCF0", 1)));
        Ring(c, kx, ky, 0.4 * radius);
        // The caption shows while the fixed stick rests, and needs a loaded font face; a negative
        // one skips the text.
        if (!v.held && Ui::FaceBold >= 0) {
            c.font = Ui::FaceBold;
            c.fontSize = 15 * ls;
            c.SetTextAlign(0);
            c.SetTextBaseline(1);
            c.DrawText(v.text("world.stick_fixed"), x + radius + 10, y,
                       Paint::Solid(CRgba::FromHex("#273936", 1)), 0);
        }
        return;
    }
    // The hint teaches the first move; once the player has moved it is not needed.
    if (v.moved) return;
    const double cx = v.viewW / 2, cy = v.viewH - v.bottomInset - 120 * ls;
    c.SetFillStyle(Paint::Solid(CRgba(255, 252, 240, 0.5)));
    Disc(c, cx, cy, 52 * ls);
    c.SetStrokeStyle(Paint::Solid(CRgba(39, 57, 54, 0.3)));
    c.SetLineWidth(2);
    Ring(c, cx, cy, 52 * ls);
    c.SetFillStyle(Paint::Solid(CRgba(40, 116, 174, 0.9)));
    // The knob swings 34 to either side once every 2.2 units of time, to show the dragging motion.
    Disc(c, cx + 34 * std::sin(2 * kPi * std::fmod(t, 2.2) / 2.2) * ls, cy, 22 * ls);
    if (Ui::FaceBold >= 0) {
        c.font = Ui::FaceBold;
        c.fontSize = 15 * ls;
        c.SetTextAlign(1);
        c.SetTextBaseline(1);
        const std::string caption = v.text(floating ? "world.stick_float" : "world.stick_pad");
        c.DrawText(caption, cx, cy + 76 * ls, Paint::Solid(CRgba::FromHex("#273936", 1)), 0);
        if (!floating && v.queueGlyph) v.queueGlyph(37, cx - c.MeasureText(caption) / 2 - 24 * ls, cy + 76 * ls - 9 * ls, 18 * ls, 0xFF363927u);
    }
}

}  // namespace Nivo
