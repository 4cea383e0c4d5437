// The picture of one hearth item: head starts, kit tools, fire, cabin and banner looks, coats,
// hats, the ember pack and auras, each a small camp scene in its card.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "Games/Nivo/Art/NivoAura.h"
#include "Games/Nivo/Art/NivoDraw.h"
#include "Games/Nivo/Data/GameData.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Data/NivoSave.h"
#include "Games/Nivo/Screens/HearthPreview.h"
#include "Games/Nivo/Simulation/Sim.h"
#include "Games/Nivo/UI/NivoUi.h"

namespace Nivo {

using Vorn::Canvas2D::Context;
using Vorn::Canvas2D::Gradient;
using Vorn::Canvas2D::Paint;

namespace {

using Rgba = Vorn::Canvas2D::Rgba;

constexpr double kPi = std::numbers::pi;

Rgba Hex(const char* rgb) { return Rgba::FromHex(rgb, 1); }
// Clamps alpha only, so callers may pass a computed strength that overshoots; the colour channels
// go through as given.
Rgba Rgb(int r, int g, int b, double a = 1) { return Rgba(r, g, b, std::clamp(a, 0.0, 1.0)); }
void Fill(Context& c, const Rgba& colour) { c.SetFillStyle(Paint::Solid(colour)); }
// Uses floor rather than a cast, so a negative value also lands in 0 up to 1: -0.25 gives 0.75.
double Frac(double v) { return v - std::floor(v); }

void Scale(Context& c, double s) { c.Transform(s, 0, 0, s, 0, 0); }

// A look colour from the looks data: "#RRGGBB" or "RRGGBB".
Rgba LookColour(const char* text) {
    // A null look colour gives the default Rgba instead of being read.
    if (!text) return Rgba();
    if (*text == '#') ++text;
    return Rgba::FromHex(text, 1);
}

// Returns 0 for an index outside the tool list, so callers must cope with a tool that has no
// levels; KitToolScene does so where it divides by the count.
int32_t KitToolLevels(int32_t tool) {
    const auto& tools = CurrentData().kit_tools;
    if (tool < 0 || static_cast<size_t>(tool) >= tools.size()) return 0;
    return static_cast<int32_t>(tools[static_cast<size_t>(tool)].levels.size());
}

// Clamps i to the ends of the list: with four entries 1000 becomes 3 and -5 becomes 0. An empty
// list gives -1, so test the result for a negative before indexing with it.
template <typename List>
int32_t HeldIndex(const List& list, int32_t i) {
    if (list.empty()) return -1;
    return std::clamp<int32_t>(i, 0, static_cast<int32_t>(list.size()) - 1);
}

// The outer stop is the same colour with alpha 0, so the glow fades without shifting hue. The
// filled square just encloses the circle of radius r, and the gradient stays behind as the fill
// style.
void SoftGlow(Context& c, double x, double y, double r, const Rgba& colour) {
    Gradient g = Gradient::Radial(x, y, 0, x, y, r);
    g.AddColorStop(0, colour);
    Rgba clear = colour;
    clear.a = 0;
    g.AddColorStop(1, clear);
    c.SetFillStyle(Paint::FromGradient(g));
    c.FillRect(x - r, y - r, 2 * r, 2 * r);
}

// Sets mode 1 or 0 outright and does not remember what was there before, so a true must be
// followed by a false before ordinary painting resumes.
void Additive(Context& c, bool on) { c.SetCompositeMode(on ? 1 : 0); }

// The fire states the previews burn, each re-set before use.
Sim& PreviewFire(int which) {
    // Both fires are static and outlive the call, so fuel keeps its value from the last picture.
    // The level is set here; each caller sets fuel itself before drawing. Neither is guarded
    // against use from two threads.
    static Sim upgradeFire, lookFire;
    Sim& s = which == 0 ? upgradeFire : lookFire;
    s.furnace_level = 2;
    return s;
}
// Goes through PreviewFire so that the level is already 2 when the capacity is read.
double LevelTwoCapacity() { return Draw::FurnaceCapacity(Draw::FurnaceOf(PreviewFire(1)).level); }

// The card in canvas units, with cx its middle and gy the ground line the scenes stand on. Fit
// gives the scale for a scene a units tall and 0.9 a wide, held to the share b of the height and
// to 0.9 of the width. In a 300 by 200 card Fit(150, 0.78) is min(270 / 135, 156 / 150) = 1.04.
struct Box {
    double x, y, w, h, cx, gy;
    double Fit(double a, double b) const { return std::min(0.9 * w / std::max(0.9 * a, 1.0), b * h / a); }
};

// Starts from the player's own style and overrides what the scene needs. A facing of 0 means "keep
// the style's facing", not a direction.
void Player(Context& c, double x, double y, double t, int facing, bool chopping, double swing, int logs) {
    Draw::PersonStyle me;
    Draw::PlayerStyle(me);
    me.time = t;
    if (facing != 0) me.facing = facing;
    me.chopping = chopping;
    me.actionPhase = swing;
    me.logs = logs;
    Draw::Person(c, x, y, me);
}

void HeadStartScene(Context& c, const NivoSave& save, int32_t i, bool next, const Box& b, double t) {
    const auto& list = CurrentData().head_starts;
    const int32_t held = HeldIndex(list, i);
    // Entries past the fifth share slot 4, so a longer data list never reads save.level beyond
    // that index.
    const int32_t owned = held >= 0 ? save.level[static_cast<size_t>(std::min(held, 4))] : 0;
    const int32_t maxLevel = held >= 0 ? list[static_cast<size_t>(held)].levels : 0;
    // Holding at maxLevel makes the next picture equal the current one at the end: owned 3 of 3
    // with next is min(4, 3) = 3.
    const int32_t L = std::min(owned + (next ? 1 : 0), maxLevel);
    // Level zero has the value 0 without asking the save, so the scenes below must look right with
    // V at 0.
    const int32_t V = L > 0 ? save.HeadStartValue(held, L) : 0;
    // An empty list falls through to the last scene, where L is 0 and the sample load is drawn.
    const int32_t pick = held < 0 ? 4 : held;
    const Rgba back = Hex("DCE8E9");
    if (pick == 0) {
        const double s = std::min(0.8 * b.w / 80, 0.7 * b.h / 70);
        const Tuning& tuning = LiveTuning();
        c.Save();
        c.Translate(b.cx, b.gy);
        Scale(c, s);
        // The pile is painted at its place in the camp, so that place is moved back to the origin.
        // This comes after Scale because the offset is in camp units; before it, the pile would
        // drift as the card changes size.
        c.Translate(-tuning.camp_pile_x, -tuning.camp_pile_y);
        Draw::CampPile(c, V);
        c.Restore();
    } else if (pick == 1) {
        const double s = b.Fit(92, 0.78);
        c.Save();
        c.Translate(b.cx, b.gy);
        Scale(c, s);
        // Glow strength grows with the value and breathes by 0.05: V = 0 swings around 0.1 and V =
        // 50 around 0.6. Rgb cuts off anything above 1.
        const double A = 0.1 + 0.5 * (V / 50.0) + 0.05 * std::sin(2 * t);
        Additive(c, true);
        Gradient g = Gradient::Radial(0, -40, 0, 0, -40, 70);
        g.AddColorStop(0, Rgb(240, 150, 70, A));
        g.AddColorStop(1, Rgb(240, 150, 70, 0));
        c.SetFillStyle(Paint::FromGradient(g));
        Draw::FillCircle(c, 0, -40, 70);
        Additive(c, false);
        Player(c, 0, 0, t, 0, false, 0, 0);
        c.Restore();
        Ui::DrawIcon(c, Ui::IconThermo, b.x + 8, b.y + 8, std::min(0.22 * b.h, 26.0), Hex("BB5336"), back);
    } else if (pick == 2) {
        const double s = b.Fit(150, 0.78);
        c.Save();
        c.Translate(b.cx, b.gy - 6);
        Scale(c, s);
        Sim& fire = PreviewFire(0);
        // The fire's height follows the level, not V: level 3 fills 0.75 of the capacity, and
        // level zero burns at half.
        const double f = L > 0 ? 0.6 + 0.05 * L : 0.5;
        fire.fuel = f * LevelTwoCapacity();
        Draw::CampFire(c, fire, t);
        c.Restore();
        Ui::DrawIcon(c, Ui::IconLog, b.x + 8, b.y + 8, std::min(0.22 * b.h, 26.0), Hex("273936"), back);
    } else if (pick == 3) {
        const double s = b.Fit(120, 0.78);
        c.Save();
        c.Translate(b.cx, b.gy);
        Scale(c, s);
        // The phase runs from 0 to 1 and wraps. V is a percentage of extra speed, so V = 50 gives
        // 1.65 swings per unit of t.
        const double swing = std::fmod(1.1 * t * (1 + V / 100.0), 1);
        // The tree jolts as the phase wraps and settles over the first 0.15 of the swing: at 0.06
        // the shake is 0.6.
        const double shake = swing < 0.15 ? 1 - swing / 0.15 : 0;
        Draw::Tree(c, -26, 0, 0.85, false, 1, shake, t);
        Player(c, 30, 4, t, -1, true, swing, 0);
        c.Restore();
    } else {
        const int32_t n = L > 0 ? V : 8;
        // The scene is measured by its stack, so a bigger load shrinks the figure to keep the top
        // log in the card: 8 logs ask for 137.6 units, 20 logs for 224.
        const double s = b.Fit(7.2 * n + 80, 0.86);
        c.Save();
        c.Translate(b.cx, b.gy);
        Scale(c, s);
        Player(c, 0, 0, t, 0, false, 0, n);
        c.Restore();
    }
}

void KitToolScene(Context& c, const NivoSave& save, int32_t i, bool next, const Box& b, double t) {
    // The index is held to the five scenes, not to the tool list, since it also picks the sky and
    // the slot in save.kit.
    i = std::clamp(i, 0, 4);
    const int32_t levels = KitToolLevels(i);
    const int32_t L = std::min(save.kit[static_cast<size_t>(i)] + (next ? 1 : 0), levels);
    // Progress from 0 to 1, which the scenes use to widen light and distance. With no levels L is
    // held to 0 and the divisor to 1, so q is 0.
    const double q = static_cast<double>(L) / std::max(levels, 1);
    static const char* skies[5][2] = {
        {"1C2B36", "3A5260"}, {"C4DEE8", "E9F2F4"}, {"1A1816", "3A3836"}, {"DCE4E7", "F1F5F6"}, {"BFD8EA", "EEF4F8"}};
    Gradient sky = Gradient::Linear(0, b.y, 0, b.y + b.h);
    sky.AddColorStop(0, Hex(skies[i][0]));
    sky.AddColorStop(1, Hex(skies[i][1]));
    c.SetFillStyle(Paint::FromGradient(sky));
    c.FillRect(b.x, b.y, b.w, b.h);
    c.Save();
    c.Translate(b.cx, b.y + b.h / 2);
    // The scenes below are laid out in about 160 by 110 units around the card's middle. Backdrops
    // reach further out, so wide or tall cards show no bare edge near the scene, and the card's
    // clip cuts the rest.
    Scale(c, std::min(b.h / 110, b.w / 160));
    switch (i) {
    case 0: {
        Fill(c, Hex("4A6170"));
        c.FillRect(-90, 22, 180, 40);
        Additive(c, true);
        SoftGlow(c, -34, 6, 34 + 30 * q, Rgb(246, 196, 110, 0.5));
        Additive(c, false);
        Building torch;
        torch.kind = BuildKind::torch;
        torch.fuel = 1;
        torch.cap = 1;
        torch.lit = true;
        c.Save();
        c.Translate(-34, 30);
        Scale(c, 0.62);
        Draw::Torch(c, torch, t, true);
        c.Restore();
        const Draw::WolfPoseData pose = Draw::WolfPose(-1, t, 1.3);
        // The wolf stands further from the torch as the tool improves, from 4 to 44, while the
        // glow radius grows from 34 to 64.
        const double wx = 4 + 40 * q;
        c.Save();
        c.Translate(wx, 36);
        Scale(c, 0.5);
        Draw::Wolf(c, 0, 0, pose);
        c.Restore();
        const Draw::WolfPoint head = Draw::WolfHead(pose, 0, 0);
        Fill(c, Rgb(255, 226, 140));
        // The eye is drawn after the wolf's transform is gone, so the head point is scaled and
        // shifted by hand. The 0.5, wx and 36 must stay equal to the values used for the wolf
        // above.
        Draw::FillCircle(c, wx + 0.5 * head.x, 36 + 0.5 * head.y, 1.4);
        break;
    }
    case 1: {
        Gradient ice = Gradient::Linear(0, 14, 0, 60);
        ice.AddColorStop(0, Hex("A9CFDC"));
        ice.AddColorStop(1, Hex("8DBED0"));
        c.SetFillStyle(Paint::FromGradient(ice));
        Draw::FillEllipse(c, 0, 40, 82, 20);
        Fill(c, Rgb(240, 250, 252, 0.9));
        // Two streaks fewer per level: six at level 0, four at 1, two at 2 and none from 3 on.
        for (int k = 0; k <= 5 - 2 * L; ++k) {
            const double x = -50 + 19 * k;
            if (!(x < 64)) break;
            c.Save();
            c.Translate(x, k % 2 ? 44 : 36);
            c.Rotate(0.4 - 0.35 * (k % 3));
            c.FillRect(0, -0.6, 16, 1.2);
            c.Restore();
        }
        c.Save();
        c.Translate(-26, 44);
        Scale(c, 0.5);
        Player(c, 0, 0, t, 0, false, 0, L + 10);
        c.Restore();
        Ui::DrawIcon(c, Ui::IconCleats, 14, -6, 46, Hex("5B4636"), Hex("C4DEE8"));
        break;
    }
    case 2: {
        Fill(c, Hex("24211F"));
        c.BeginPath();
        c.MoveTo(-90, -60);
        for (int k = 0; k <= 6; ++k) c.LineTo(-90 + 30 * k, 8 * std::sin(1.9 * k) - 40);
        c.LineTo(90, -60);
        c.Fill();
        Fill(c, Hex("141210"));
        Draw::FillEllipse(c, -62, 40, 16, 9);
        Draw::FillEllipse(c, 58, 40, 16, 9);
        Additive(c, true);
        // The lantern's reach grows from 30 to 70 with progress, with a flicker of 2 units either
        // way.
        SoftGlow(c, 0, 2, 30 + 40 * q + 2 * std::sin(3 * t), Rgb(246, 190, 96, 0.62));
        Additive(c, false);
        Ui::DrawIcon(c, Ui::IconLantern, -24, -26, 48, Hex("E0A84C"), Hex("3A3836"));
        break;
    }
    case 3: {
        Fill(c, Rgb(255, 255, 255, 0.7));
        for (int k = 0; k < 22; ++k) {
            c.Save();
            // The streaks drift and wrap within a 200 by 120 field centred on the origin. The
            // uneven steps per k scatter them without random numbers, so the same t gives the same
            // picture.
            c.Translate(std::fmod(90 * t + 37.7 * k, 200) - 100, std::fmod(30 * t + 23.3 * k, 120) - 60);
            c.Rotate(0.42);
            c.FillRect(0, -0.6, 9 + 3 * (k % 3), 1.2);
            c.Restore();
        }
        // Clear up to the inner radius and whitest from the outer one, so the tool pushes the
        // blizzard back: the radii go from 22 and 64 at q = 0 to 44 and 94 at q = 1.
        Gradient clearing = Gradient::Radial(0, 2, 22 + 22 * q, 0, 2, 64 + 30 * q);
        clearing.AddColorStop(0, Rgb(236, 244, 246, 0));
        clearing.AddColorStop(1, Rgb(236, 244, 246, 0.78));
        c.SetFillStyle(Paint::FromGradient(clearing));
        c.FillRect(-100, -70, 200, 140);
        Additive(c, true);
        SoftGlow(c, -4, 0, 22 + 16 * q, Rgb(246, 196, 110, 0.45));
        Additive(c, false);
        Ui::DrawIcon(c, Ui::IconGale, -26, -24, 52, Hex("2E4652"), Hex("E6EEF0"));
        break;
    }
    default: {
        Fill(c, Hex("A9BCC8"));
        c.BeginPath();
        c.MoveTo(-90, 30);
        c.LineTo(30, -60);
        c.LineTo(150, 30);
        c.ClosePath();
        c.Fill();
        Fill(c, Hex("F4F8FA"));
        c.BeginPath();
        c.MoveTo(-90, 40);
        c.LineTo(-10, -30);
        c.LineTo(30, -60);
        c.LineTo(70, -30);
        c.LineTo(150, 40);
        c.ClosePath();
        c.Fill();
        // The tumbling snow runs from -40 down to 10, then jumps back to the top.
        const double cy = std::fmod(22 * t, 50) - 40;
        Fill(c, Rgb(255, 255, 255, 0.95));
        for (int k = 0; k < 5; ++k) Draw::FillCircle(c, 30 + 7 * k, cy + 3 * std::sin(7 * t + k), k % 2 ? 7 : 5);
        Fill(c, Hex("EEF3F1"));
        c.FillRect(-90, 34, 180, 30);
        Ui::DrawIcon(c, Ui::IconHorn, -70, -6, 44, Hex("8E5A3E"), Hex("EEF3F1"));
        c.SetStrokeStyle(Paint::Solid(Rgb(156, 110, 34, 0.8)));
        c.SetLineWidth(2.2);
        c.SetLineCap(1);
        // One arc more than the level, so even an unowned horn sounds: at L = 2 the radii are 12,
        // 21 and 30, each opening 60 degrees above and below the right-hand direction.
        for (int n = 0; n <= L; ++n) {
            c.BeginPath();
            c.Ellipse(-36, 16, 12 + 9 * n, 12 + 9 * n, 0, -kPi / 3, kPi / 3);
            c.Stroke();
        }
        break;
    }
    }
    // Back to card units here, since the veil and the lock are placed by the box and not by the
    // scene.
    c.Restore();
    const auto& tools = CurrentData().kit_tools;
    // A scene with no tool behind it in the data asks about chapter 0.
    const int32_t chapter = static_cast<size_t>(i) < tools.size() ? tools[static_cast<size_t>(i)].opens : 0;
    if (!save.Unlocked(chapter)) {
        Fill(c, Rgb(236, 243, 245, 184.0 / 255));
        c.FillRect(b.x, b.y, b.w, b.h);
        const double r = std::min(0.2 * b.h, 22.0);
        Fill(c, Hex("FFFCF0"));
        Draw::FillCircle(c, b.cx, b.y + b.h / 2, r);
        Ui::DrawIcon(c, Ui::IconLock, b.cx - 0.6 * r, b.y + b.h / 2 - 0.62 * r, 1.2 * r, Hex("6F786B"), Hex("FFFCF0"));
    }
}

// Writes the item's colours into the shared Draw::Palette, because the camp painters take their
// looks from there, and leaves them changed. DrawCampScene puts the palette back, so call this
// only from within it.
void Looks(Context& c, int32_t kind, int32_t i, const Box& b, double t) {
    const GameData& d = CurrentData();
    // Taken before any change, so with an empty list the sparks match the fire colours already
    // worn.
    Rgba spark = Draw::Palette.fireMid;
    if (kind == 2) {
        const int32_t k = HeldIndex(d.fires, i);
        if (k >= 0) {
            const FireLook& look = d.fires[static_cast<size_t>(k)];
            Draw::Palette.fireCore = LookColour(look.core);
            Draw::Palette.fireMid = LookColour(look.mid);
            Draw::Palette.fireTip = LookColour(look.tip);
            spark = Draw::Palette.fireMid;
        }
        const double s = b.Fit(150, 0.78);
        c.Save();
        c.Translate(b.cx, b.gy - 4);
        Scale(c, s);
        Sim& fire = PreviewFire(1);
        // Full fuel for every look, so two fires differ by colour and not by size.
        fire.fuel = LevelTwoCapacity();
        Draw::CampFire(c, fire, t);
        Additive(c, true);
        for (int k2 = 0; k2 < 6; ++k2) {
            const double sp = std::fmod(0.8 * t + 0.17 * k2, 1);
            Rgba colour = spark;
            colour.a = static_cast<float>(std::clamp(std::round(0.9 * (1 - sp) * 255) / 255, 0.0, 1.0));
            Fill(c, colour);
            // Each spark climbs from -70 to -140 while shrinking from 3.6 to 0.6 and fading out,
            // so its wrap to the start is hard to see.
            Draw::FillCircle(c, 14 * std::sin(t + 2.3 * k2), -70 - 70 * sp, 0.6 + 3 * (1 - sp));
        }
        Additive(c, false);
        c.Restore();
    } else if (kind == 3) {
        const int32_t k = HeldIndex(d.cabins, i);
        if (k >= 0) {
            const CabinLook& look = d.cabins[static_cast<size_t>(k)];
            Draw::Palette.cabinWall = LookColour(look.wall);
            Draw::Palette.cabinPlank = LookColour(look.plank);
            Draw::Palette.cabinPost = LookColour(look.post);
            Draw::Palette.cabinDoor = LookColour(look.door);
        }
        const double s = b.Fit(110, 0.78);
        c.Save();
        c.Translate(b.cx, b.gy);
        Scale(c, s);
        Building hut;
        hut.kind = BuildKind::hut;
        hut.residents = 1;
        Draw::Cabin(c, hut, false);
        c.Restore();
    } else {
        const int32_t k = HeldIndex(d.banners, i);
        // Index 0 stands for no banner, and an empty list is treated the same way.
        const int32_t banner = k >= 0 ? k : 0;
        Draw::Palette.bannerIndex = banner;
        if (banner != 0) {
            const BannerLook& look = d.banners[static_cast<size_t>(banner)];
            Draw::Palette.bannerCloth = LookColour(look.cloth);
            Draw::Palette.bannerTrim = LookColour(look.trim);
        }
        const double s = b.Fit(140, 0.78);
        c.Save();
        // This shift comes before Scale, so the 10 scene units are multiplied by s. The sign gets
        // no shift and sits in the middle.
        c.Translate(b.cx - (banner ? 10 * s : 0), b.gy);
        Scale(c, s);
        if (banner != 0) {
            Draw::Banner(c, 0, 0, t);
        } else {
            const Rgba sign = Rgb(111, 120, 107, 0.5);
            c.SetStrokeStyle(Paint::Solid(sign));
            Fill(c, sign);
            c.SetLineWidth(3);
            c.BeginPath();
            c.Ellipse(0, -60, 26, 26, 0, 0, 2 * kPi);
            // MoveTo starts a new subpath, so no line joins the ring to the bar. The bar's ends
            // lie about 25.5 from the centre, just inside the ring's radius of 26.
            c.MoveTo(-18, -42);
            c.LineTo(18, -78);
            c.Stroke();
        }
        c.Restore();
    }
}

// Coats are kind 5 and hats kind 6; the part not being previewed comes from the save, so the item
// is seen with what the player wears. Any other kind that gets here shows the saved coat and hat
// together.
void People(Context& c, const NivoSave& save, int32_t kind, int32_t i, const Box& b, double t) {
    const GameData& d = CurrentData();
    Draw::PersonStyle look;
    Draw::PlayerStyle(look);
    const int32_t coat = HeldIndex(d.coats, kind == 5 ? i : save.coat);
    if (coat >= 0) {
        const CoatLook& entry = d.coats[static_cast<size_t>(coat)];
        look.coat = LookColour(entry.coat);
        look.hat = LookColour(entry.hat);
        look.patternColor = LookColour(entry.pat);
        look.pattern = entry.pattern;
    }
    const int32_t hat = HeldIndex(d.hats, kind == 6 ? i : save.hat);
    if (hat >= 0) look.hatKind = hat;
    look.time = t;
    // A hat is shown larger, and the feet go 0.22 of the height below the ground line, to 1.12 of
    // the card, so the clip cuts the legs and the head fills the picture.
    const double height = kind == 6 ? 70 : 88, fraction = kind == 6 ? 0.9 : 0.8;
    const double s = std::min(0.9 * b.w / std::max(1.0, 0.9 * height), fraction * b.h / height);
    c.Save();
    c.Translate(b.cx, b.gy + (kind == 6 ? 0.22 * b.h : 0));
    Scale(c, s);
    // A 300 by 200 card (ratio 1.5) has room for front and back side by side; a square one shows
    // the front alone.
    if (b.w > 1.4 * b.h) {
        Draw::Person(c, -30, 0, look);
        Draw::PersonStyle backView = look;
        backView.fromBehind = true;
        backView.index = 3;
        Draw::Person(c, 30, 0, backView);
    } else {
        Draw::Person(c, 0, 0, look);
    }
    c.Restore();
}

void EmberPack(Context& c, const Box& b, double t) {
    const double m = std::min(0.22 * b.w, 0.3 * b.h);
    Additive(c, true);
    Gradient g = Gradient::Radial(b.cx, b.gy - m, 0, b.cx, b.gy - m, 2.2 * m);
    g.AddColorStop(0, Rgb(240, 150, 60, 0.45 + 0.1 * std::sin(3 * t)));
    g.AddColorStop(1, Rgb(240, 150, 60, 0));
    c.SetFillStyle(Paint::FromGradient(g));
    Draw::FillCircle(c, b.cx, b.gy - m, 2.2 * m);
    Additive(c, false);
    // Five icons spaced 0.55 m apart around the middle, odd ones raised and the centre one highest
    // at 1.1 m. The 0.45 m terms are half an icon, turning a centre into a corner.
    for (int j = 0; j < 5; ++j)
        Ui::DrawIcon(c, Ui::IconEmber, b.cx + 0.55 * m * (j - 2) - 0.45 * m,
                     b.gy - (j % 2 ? 0.9 : 0.6) * m - (j == 2 ? 0.5 * m : 0) - 0.45 * m, 0.9 * m, Hex("DEA74B"),
                     Hex("DCE8E9"));
    for (int k = 0; k < 6; ++k) {
        const double s = std::fmod(0.6 * t + 0.17 * k, 1);
        Fill(c, Rgb(246, 180, 74, 0.9 * (1 - s)));
        Draw::FillCircle(c, b.cx + m * std::sin(t + 2.3 * k), b.gy - 1.4 * m - 1.6 * m * s, 0.6 + 2 * (1 - s));
    }
}

void AuraScene(Context& c, int32_t i, const Box& b, double t, bool reduced) {
    Gradient night = Gradient::Linear(0, b.y, 0, b.y + b.h);
    night.AddColorStop(0, Hex("1E3446"));
    night.AddColorStop(0.6, Hex("4B6C7C"));
    // Two stops 0.01 apart make a hard horizon between the night sky and the snow.
    night.AddColorStop(0.61, Hex("C5D6DB"));
    night.AddColorStop(1, Hex("E9F1F2"));
    c.SetFillStyle(Paint::FromGradient(night));
    c.FillRect(b.x, b.y, b.w, b.h);
    Fill(c, Rgb(255, 252, 240, 0.55));
    // Fractional parts scatter the stars evenly yet identically on each draw; the factor 0.5 keeps
    // their centres in the upper half. For j = 1 that is 0.688 across and about 0.25 down.
    for (int j = 0; j < 7; ++j)
        Draw::FillCircle(c, b.x + Frac(0.618 * j + 0.07) * b.w, b.y + Frac(0.377 * j + 0.13) * 0.5 * b.h,
                         0.8 + 0.5 * std::fabs(std::sin(1.3 * t + 2 * j)));
    Fill(c, Rgb(30, 50, 52, 0.14));
    Draw::FillEllipse(c, b.cx, b.gy, 0.3 * b.w, 0.05 * b.h);
    c.Save();
    c.Translate(b.cx, b.gy);
    Scale(c, b.Fit(104, 0.9));
    // The index goes over as it is, with no HeldIndex, so AuraAt decides what an index past the
    // list means.
    const AuraLook* aura = Draw::AuraAt(i);
    Draw::AuraState state;
    state.time = t;
    state.reduced = reduced;
    // The order gives depth: pass 0 lies behind the player, and passes 1 and 2 are painted over.
    // The last uses a copy of the state, so lightPass does not touch the first two.
    Draw::Aura(c, aura, 0, 0, 0, state);
    Player(c, 0, 0, t, 0, false, 0, 0);
    Draw::Aura(c, aura, 0, 0, 1, state);
    Draw::AuraState light = state;
    light.lightPass = 0.5;
    Draw::Aura(c, aura, 0, 0, 2, light);
    c.Restore();
}

}  // namespace

void DrawCampScene(Context& c, const NivoSave& save, const HItem& item, double x, double y, double w, double h,
                   bool next, double t, bool reduced) {
    // A full copy taken before any scene runs, since Looks overwrites the shared palette. A return
    // added between here and the end would leave a previewed look on the whole camp.
    const Draw::ArtPalette looks = Draw::Palette;
    const Box b{x, y, w, h, x + w / 2, y + 0.9 * h};
    c.Save();
    Draw::RoundRectPath(c, x, y, w, h, 12);
    // The scenes paint well past their card and rely on this clip. It sits inside the Save, so the
    // closing Restore drops it.
    c.Clip();
    Gradient back = Gradient::Linear(0, y, 0, y + h);
    back.AddColorStop(0, Hex("DCE8E9"));
    back.AddColorStop(1, Hex("F4F8F7"));
    c.SetFillStyle(Paint::FromGradient(back));
    c.FillRect(x, y, w, h);
    Fill(c, Rgb(255, 255, 255, 217.0 / 255));
    // The snow patch is centred on the ground line at 0.9 of the height and is 0.1 high each way,
    // so it just touches the card's bottom. Tools and auras paint their own backdrop over it.
    Draw::FillEllipse(c, b.cx, b.gy, 0.44 * w, 0.1 * h);
    switch (item.kind) {
    case 0: HeadStartScene(c, save, item.i, next, b, t); break;
    case 1: KitToolScene(c, save, item.i, next, b, t); break;
    case 2:
    case 3:
    case 4: Looks(c, item.kind, item.i, b, t); break;
    case 8: EmberPack(c, b, t); break;
    case 10: AuraScene(c, item.i, b, t, reduced); break;
    default: People(c, save, item.kind, item.i, b, t); break;
    }
    c.Restore();
    Draw::Palette = looks;
}

}  // namespace Nivo
