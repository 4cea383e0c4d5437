// The chapter pictures: a small winter scene per chapter in a 320 x 180 design space.
#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <utility>

#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Data/Tuning.h"
#include "Games/Nivo/Screens/ChapterArt.h"
#include "Games/Nivo/Simulation/Sim.h"

namespace Nivo::ChapterArt {

using Vorn::Canvas2D::Gradient;
using Vorn::Canvas2D::Paint;

namespace {

constexpr double kPi = std::numbers::pi;

Rgba Hex(const char* rgb) { return Rgba::FromHex(rgb, 1); }
// Computed alphas are held to 0..1 and kept in steps of 1/255.
Rgba Rgb(int r, int g, int b, double a = 1) { return Rgba(r, g, b, std::clamp(a, 0.0, 1.0)); }

// Paints nothing by itself: it sets the fill style, which stays in force for later shapes until
// the next call or a Restore.
void Fill(Context& c, const Rgba& colour) { c.SetFillStyle(Paint::Solid(colour)); }

// The first point starts the path and the rest extend it. The colour stays set as the fill style
// afterwards.
void Poly(Context& c, std::initializer_list<std::pair<double, double>> points, const Rgba& colour) {
    Fill(c, colour);
    c.BeginPath();
    bool first = true;
    for (const auto& [x, y] : points) {
        if (first)
            c.MoveTo(x, y);
        else
            c.LineTo(x, y);
        first = false;
    }
    c.ClosePath();
    c.Fill();
}

// Tints whatever is already painted, so it goes last in a scene. It starts 10 units outside the
// 320 x 180 space on the left and top; the default height of 200 brings the bottom edge to y =
// 190.
void Veil(Context& c, const Rgba& colour, double h = 200) {
    Fill(c, colour);
    c.FillRect(-10, -10, 340, h);
}

// Uses the current fill style, so set the colour first. The bar starts at (x, y) and runs along
// the angle, with its thickness split evenly to both sides of that line. Note that angle comes
// before length in the arguments.
void Sliver(Context& c, double x, double y, double angle, double length, double thick) {
    c.Save();
    c.Translate(x, y);
    c.Rotate(angle);
    c.FillRect(0, -thick / 2, length, thick);
    c.Restore();
}

// A positive fuel also becomes the capacity, so the building counts as full: fuel 1 gives cap 1.
// With the default fuel both are 0.
Building Record(int32_t kind, double fuel = 0, bool light = false) {
    Building b;
    b.kind = kind;
    b.fuel = fuel;
    b.cap = fuel > 0 ? fuel : 0;
    b.lit = light;
    return b;
}

// The eye of a wolf drawn at (x, y) scaled by s.
void WolfEye(Context& c, const Draw::WolfPoseData& pose, double x, double y, double s, double r) {
    // The head is found for a wolf at the origin, then scaled and shifted the way DrawScaled
    // places the body. Callers must therefore repeat the x, y and s of the wolf they drew. The
    // radius r is not scaled.
    const Draw::WolfPoint head = Draw::WolfHead(pose, 0, 0);
    Fill(c, Rgb(255, 226, 140));
    Draw::FillCircle(c, x + s * head.x, y + s * head.y, r);
}

// Paints three overlapping bands and reads base[0] to base[2], so base needs three entries. Each
// band is fainter than the one before by alphaStep: 0.2 and 0.04 give 0.2, 0.16 and 0.12. The
// lower edge is straight, at Y + right on the right side and Y + left on the left.
void Aurora(Context& c, const double base[3], int r, int g, int b, double alpha0, double alphaStep, double wave,
            double freq, double speed, double t, double right, double left) {
    for (int k = 0; k < 3; ++k) {
        const double Y = base[k];
        Fill(c, Rgb(r, g, b, alpha0 - alphaStep * k));
        c.BeginPath();
        c.MoveTo(-10, Y + 8);
        // Eight steps of 42.5 take the upper edge from x = -10 to x = 330. Adding k to the phase
        // keeps the three bands from waving in step.
        for (int j = 0; j <= 8; ++j) c.LineTo(42.5 * j - 10, Y + wave * std::sin(freq * j + speed * t + k));
        c.LineTo(330, Y + right);
        c.LineTo(-10, Y + left);
        c.Fill();
    }
}

// The scenes share their figures' set-up: a copy of the worn look with a pose.
struct Figures {
    // Filled by PaintChapter before a scene runs. Player hands out changed copies, so one scene's
    // pose does not alter this look.
    Draw::PersonStyle player;
    double t;
    Draw::PersonStyle Player(int facing, bool walking, double phase, int logs) const {
        Draw::PersonStyle f = player;
        f.facing = facing;
        f.walking = walking;
        f.walkPhase = phase;
        f.logs = logs;
        f.time = t;
        return f;
    }
    // The frozen flag and the clock are set after SurvivorStyle, so the styling cannot overwrite
    // them.
    Draw::PersonStyle Survivor(int n, bool frozen) const {
        Draw::PersonStyle f;
        Draw::SurvivorStyle(f, n);
        f.frozen = frozen;
        f.time = t;
        return f;
    }
};

// Each triple is x, y and size. Trees are painted in list order, so a later one covers an earlier
// one where they overlap.
void PlainTrees(Context& c, std::initializer_list<std::array<double, 3>> trees, double t) {
    for (const auto& p : trees) Draw::Tree(c, p[0], p[1], p[2], false, 1.0, 0, t);
}

// Like the other scenes, this one is painted back to front: sky, snow, ground, glow, far trees,
// buildings, figures, then the near trees. Moving a call changes what hides what.
void Chapter0(Context& c, const Figures& f, double t) {
    SkyBand(c, Hex("C9DFE6"), Hex("EEF4F2"));
    SnowBank(c, Hex("DCE8EA"), 62);
    // The bank above reaches down to y = 72 and the ground starts at 64, so the ground hides the
    // bank's straight lower edge.
    GroundFill(c, Hex("EEF3F1"), 64);
    WarmGlow(c, 160, 122, 120, 0.38);
    PlainTrees(c, {{22, 92, 0.45}, {58, 78, 0.38}, {290, 84, 0.42}, {262, 72, 0.34}, {120, 70, 0.3}, {205, 70, 0.3}}, t);
    SceneCabin(c, 92, 118, 0.42, false);
    SceneCabin(c, 236, 124, 0.42, false);
    SceneFire(c, 160, 134, 0.5, t);
    const Draw::PersonStyle me = f.Player(-1, true, 9 * t, 6);
    DrawScaled(c, 196, 160, 0.62, PersonPiece(c, me));
    const Draw::PersonStyle s3 = f.Survivor(3, false);
    DrawScaled(c, 122, 156, 0.62, PersonPiece(c, s3));
    PlainTrees(c, {{18, 178, 0.55}, {300, 176, 0.6}, {60, 196, 0.5}, {268, 200, 0.5}}, t);
}

void Chapter1(Context& c, const Figures& f, const double& t) {
    SkyBand(c, Hex("1C2B36"), Hex("2C4250"));
    StarField(c, 26, t);
    Fill(c, Hex("F4EBD0"));
    Draw::FillCircle(c, 262, 24, 11);
    // A second disc in a dark, sky-like colour lies 5 units right of the moon and 4 above it. It
    // covers most of the first disc and leaves a crescent at the lower left.
    Fill(c, Hex("2A4050"));
    Draw::FillCircle(c, 267, 20, 9.5);
    MountainRow(c, Hex("2A3B44"), Hex("C9D6D9"), 66, 44);
    GroundFill(c, Hex("40555E"), 64);
    WarmGlow(c, 160, 126, 110, 0.42);
    WarmGlow(c, 86, 118, 50, 0.35);
    WarmGlow(c, 238, 122, 50, 0.35);
    // The spelled-out first element gives the braced list its element type; the shorter entries
    // convert to it.
    for (const auto& p : {std::array<double, 3>{20, 90, 0.42}, {300, 88, 0.44}, {130, 70, 0.3}, {200, 72, 0.3}})
        SceneTree(c, p[0], p[1], p[2], t);
    // One full, lit record serves both torches. The shifts of 0 and 1 put their flames at
    // different moments, so they do not flicker alike.
    const Building torch = Record(BuildKind::torch, 1, true);
    DrawScaled(c, 86, 122, 0.7, TorchPiece(c, torch, t, 0));
    DrawScaled(c, 238, 126, 0.7, TorchPiece(c, torch, t, 1));
    SceneFire(c, 160, 132, 0.48, t);
    const Draw::PersonStyle me = f.Player(f.player.facing, false, 0, 3);
    DrawScaled(c, 184, 158, 0.62, PersonPiece(c, me));
    const Draw::WolfPoseData a = Draw::WolfPose(1, t, 0), b = Draw::WolfLyingPose(t, 2.3);
    DrawScaled(c, 44, 160, 0.55, WolfPiece(c, a));
    DrawScaled(c, 286, 156, 0.55, WolfPiece(c, b));
    // The eyes go over the finished wolves and repeat their positions and scale. The veil at the
    // end dims them along with everything else.
    WolfEye(c, a, 44, 160, 0.55, 1.6);
    WolfEye(c, b, 286, 156, 0.55, 1.6);
    PlainTrees(c, {{14, 186, 0.55}, {306, 184, 0.58}}, t);
    Veil(c, Rgb(10, 20, 30, 46.0 / 255));
}

void Chapter2(Context& c, const Figures& f, const double& t) {
    SkyBand(c, Hex("D6E8EE"), Hex("F1F6F5"));
    SnowBank(c, Hex("E0EBEE"), 60);
    GroundFill(c, Hex("EEF3F1"), 62);
    for (const auto& p : {std::array<double, 3>{20, 84, 0.42}, {58, 76, 0.34}, {270, 78, 0.38}, {302, 86, 0.42},
                          {120, 70, 0.28}, {214, 70, 0.28}})
        SceneTree(c, p[0], p[1], p[2], t);
    // The pale ellipse is larger than the lake painted over it, which leaves a shore 8 units wide
    // at the sides and 5 at the top and bottom.
    Fill(c, Rgb(214, 234, 240));
    Draw::FillEllipse(c, 166, 130, 150, 50);
    Gradient lake = Gradient::Linear(0, 82, 0, 178);
    lake.AddColorStop(0, Rgb(178, 214, 226));
    lake.AddColorStop(1, Rgb(146, 194, 212));
    c.SetFillStyle(Paint::FromGradient(lake));
    Draw::FillEllipse(c, 166, 130, 142, 45);
    Fill(c, Rgb(255, 255, 255, 0.4));
    c.BeginPath();
    c.Ellipse(96, 114, 30, 4, -0.1, 0, 2 * kPi);
    c.Fill();
    c.BeginPath();
    c.Ellipse(240, 146, 26, 4, 0.1, 0, 2 * kPi);
    c.Fill();
    Fill(c, Rgb(240, 250, 252, 0.85));
    // Each entry is x, y, length, angle, while Sliver takes the angle first; hence k[3] is passed
    // before k[2].
    for (const auto& k : {std::array<double, 4>{232, 120, 26, 0.3}, {252, 128, 18, -0.6}, {66, 140, 22, 0.2},
                          {84, 146, 14, -0.4}})
        Sliver(c, k[0], k[1], k[3], k[2], 1.2);
    Fill(c, Hex("E9F0EE"));
    Draw::FillEllipse(c, 166, 128, 60, 21);
    Fill(c, Rgb(120, 150, 160, 64.0 / 255));
    c.BeginPath();
    // With y growing downward, the angles from 0 to pi sweep the lower half. This shades the
    // island's near side and reaches y = 152, 3 units below the island's own edge.
    c.Ellipse(166, 134, 60, 18, 0, 0, kPi);
    c.Fill();
    // Five boards step away from the island, each 9 units further right and 3.2 lower. They run
    // from x = 224, just inside the island's right tip at 226, to x = 268.
    for (int i = 0; i < 5; ++i) {
        Fill(c, Hex(i % 2 == 0 ? "8E5A3E" : "A06A45"));
        c.FillRect(224 + 9 * i, 133 + 3.2 * i, 8, 6);
    }
    WarmGlow(c, 160, 124, 60, 0.35);
    SceneCabin(c, 136, 120, 0.3, false);
    SceneFire(c, 176, 128, 0.36, t);
    SceneTree(c, 204, 116, 0.22, t);
    const Draw::PersonStyle me = f.Player(-1, true, 9 * t, 4);
    DrawScaled(c, 98, 142, 0.55, PersonPiece(c, me));
    const Draw::PersonStyle s6 = f.Survivor(6, true);
    DrawScaled(c, 282, 154, 0.55, FrozenPersonPiece(c, s6, t));
    PlainTrees(c, {{10, 182, 0.55}, {312, 186, 0.55}, {160, 204, 0.5}}, t);
}

void Chapter3(Context& c, const Figures& f, const double& t) {
    SkyBand(c, Hex("DCE4E7"), Hex("EEF2F3"));
    MountainRow(c, Hex("9FB2B8"), Hex("F4F8F8"), 70, 52);
    GroundFill(c, Hex("ECF1F1"), 68);
    WarmGlow(c, 150, 128, 90, 0.3);
    for (const auto& p : {std::array<double, 3>{30, 98, 0.45}, {280, 94, 0.45}, {220, 80, 0.32}})
        SceneTree(c, p[0], p[1], p[2], t);
    SceneCabin(c, 100, 120, 0.4, false);
    SceneFire(c, 160, 136, 0.46, t);
    const Draw::PersonStyle me = f.Player(-1, true, 7 * t, 5);
    DrawScaled(c, 214, 158, 0.62, PersonPiece(c, me));
    // The haze lies over the finished scene and is thinnest at 0.6 of the width, x = 192, near the
    // player at 214. It is densest at the left edge.
    Gradient storm = Gradient::Linear(0, 0, 320, 0);
    storm.AddColorStop(0, Rgb(240, 246, 247, 0.75));
    storm.AddColorStop(0.6, Rgb(240, 246, 247, 0.25));
    storm.AddColorStop(1, Rgb(240, 246, 247, 0.45));
    c.SetFillStyle(Paint::FromGradient(storm));
    c.FillRect(-10, -10, 340, 200);
    for (int i = 0; i < 46; ++i) {
        // Each streak moves 160 units right and 60 down per unit of t and wraps round. For t from
        // 0 up, x stays within -20 to 340 and y within -10 to 190. Streak 1 at t = 1 has x = 213.7
        // - 20 = 193.7 and y = 89.3 - 10 = 79.3. The slant of 0.42 roughly follows that path.
        const double x = std::fmod(53.7 * i + 160 * t, 360) - 20, y = std::fmod(29.3 * i + 60 * t, 200) - 10;
        Fill(c, Rgb(255, 255, 255, 0.55 + 0.3 * (i % 2)));
        Sliver(c, x, y, 0.42, 9 + 3 * (i % 4), 1.4);
    }
}

void Chapter4(Context& c, const Figures& f, const double& t) {
    Gradient rock = Gradient::Linear(0, 0, 0, 200);
    rock.AddColorStop(0, Hex("1A1816"));
    rock.AddColorStop(0.45, Hex("2C2926"));
    rock.AddColorStop(1, Hex("3A3836"));
    c.SetFillStyle(Paint::FromGradient(rock));
    c.FillRect(-10, -10, 340, 220);
    Fill(c, Hex("24211F"));
    c.BeginPath();
    c.MoveTo(-10, -10);
    // Steps of 34 give k = 0 to 10, and the last point falls exactly on x = 330. The outline has
    // no time term, so the roof stands still.
    for (int k = 0; -10 + 34 * k <= 330; ++k) c.LineTo(-10 + 34 * k, 26 + 14 * std::sin(1.9 * k) + 6 * (k % 3));
    c.LineTo(330, -10);
    c.ClosePath();
    c.Fill();
    // Gives 14 downward spikes, a = 0 to 13, at x = 10 to 309. Their lengths cycle through 9, 13
    // and 17.
    for (int a = 0; 10 + 23 * a <= 331; ++a) {
        const double x = 10 + 23 * a, y0 = 30 + 10 * std::sin(1.9 * a);
        Poly(c, {{x - 3, y0}, {x, y0 + 9 + 4 * (a % 3)}, {x + 3, y0}}, Rgb(200, 230, 255, 0.5));
    }
    Fill(c, Hex("4A4744"));
    c.FillRect(-10, 120, 340, 90);
    Fill(c, Hex("6B5A48"));
    c.FillRect(-10, 150, 340, 3);
    c.FillRect(-10, 160, 340, 3);
    Fill(c, Hex("4E3A2C"));
    // The pieces start at -6 and the last starts at 314. Being 8 wide, it ends at 322, just past
    // the right edge of the design space.
    for (double x = -6; x < 330; x += 16) c.FillRect(x, 148, 8, 17);
    WarmGlow(c, 160, 130, 120, 0.4);
    WarmGlow(c, 70, 108, 60, 0.4);
    WarmGlow(c, 250, 104, 60, 0.4);
    PlainTrees(c, {{26, 120, 0.7}, {296, 118, 0.75}, {118, 104, 0.5}, {214, 102, 0.5}}, t);
    const Building lantern = Record(BuildKind::torch, 1, true);
    DrawScaled(c, 66, 124, 0.62, LanternPiece(c, lantern, t, 0));
    DrawScaled(c, 244, 122, 0.62, LanternPiece(c, lantern, t, 1));
    SceneFire(c, 160, 138, 0.48, t);
    const Draw::PersonStyle me = f.Player(-1, true, 9 * t, 4);
    DrawScaled(c, 198, 164, 0.62, PersonPiece(c, me));
    const Draw::PersonStyle s4 = f.Survivor(4, true);
    DrawScaled(c, 290, 172, 0.62, FrozenPersonPiece(c, s4, t));
    // The height of 220 takes the tint down to y = 210, where the rock and the floor end. The
    // default would stop at 190 and leave a brighter strip below.
    Veil(c, Rgb(10, 8, 6, 46.0 / 255), 220);
}

void Chapter5(Context& c, const Figures& f, const double& t) {
    SkyBand(c, Hex("BFD8EA"), Hex("E8F1F6"));
    Poly(c, {{-10, 120}, {160, -6}, {330, 120}}, Hex("A9BCC8"));
    // Shares its peak with the darker shape but falls slightly lower on both sides, so a thin dark
    // rim stays visible along the slopes. At x = 110 the rim is about 3 units high.
    Poly(c, {{-10, 130}, {110, 34}, {160, -6}, {210, 34}, {330, 130}}, Hex("F4F8FA"));
    for (const double X : {70.0, 250.0}) {
        // The exact comparison holds because X is taken unchanged from the list, and 250 is exact
        // as a double.
        const bool red = X == 250;
        Poly(c, {{X - 8, 40}, {X + 8, 40}, {X + 26, 200}, {X - 26, 200}},
             red ? Rgb(187, 83, 54, 0.16) : Rgb(150, 170, 190, 0.18));
        for (int r = 0; r < 4; ++r) {
            // The poles spread as the run widens: d is 10, 14.5, 19 and 23.5 at y = 56 to 164.
            // That keeps each pair just outside the edges of the run, whose half width is 9.8 at
            // the first pair and about 22 at the last.
            const double y = 56 + 36 * r, d = 10 + 4.5 * r;
            // m is -1 for the left pole and 1 for the right. It also turns the pennant, so both
            // point outward.
            for (int m = -1; m <= 1; m += 2) {
                Fill(c, Hex("3E4A48"));
                c.FillRect(X + m * d - 0.8, y - 10, 1.6, 10);
                Poly(c, {{X + m * d, y - 10}, {X + m * d + 5 * m, y - 8}, {X + m * d, y - 6}},
                     Hex(red ? "DEA74B" : "2874AE"));
            }
        }
        if (red) {
            // The cloud slides from y = 60 to just under 140, then starts again at the top, once
            // every 80 / 30, or about 2.7, units of t. The sine bobs each puff by up to 4 around
            // that line.
            const double cy = std::fmod(30 * t, 80) + 60;
            Fill(c, Rgb(255, 255, 255, 242.0 / 255));
            for (int k = 0; k < 6; ++k) Draw::FillCircle(c, 236 + 6 * k, cy + 4 * std::sin(8 * t + k), k % 2 ? 9 : 7);
        }
    }
    const Building fence = Record(BuildKind::fence);
    DrawScaled(c, 70, 44, 0.2, FencePiece(c, fence));
    PlainTrees(c, {{14, 150, 0.5}, {306, 148, 0.52}, {118, 132, 0.34}, {205, 134, 0.34}}, t);
    WarmGlow(c, 160, 168, 80, 0.35);
    SceneCabin(c, 110, 176, 0.36, false);
    SceneFire(c, 176, 180, 0.4, t);
    const Draw::PersonStyle me = f.Player(1, true, 9 * t, 3);
    DrawScaled(c, 212, 196, 0.58, PersonPiece(c, me));
}

void Chapter6(Context& c, const Figures& f, const double& t) {
    SkyBand(c, Hex("2E4660"), Hex("C9866A"));
    Gradient water = Gradient::Linear(0, 60, 0, 110);
    water.AddColorStop(0, Hex("5E86A0"));
    water.AddColorStop(1, Hex("9CC0D2"));
    c.SetFillStyle(Paint::FromGradient(water));
    c.FillRect(-10, 60, 340, 52);
    Fill(c, Rgb(226, 238, 244, 0.9));
    for (int e = 0; e < 8; ++e) {
        c.BeginPath();
        // Floes drift right by 3 units per unit of t, and for t from 0 up their centres wrap
        // between -10 and 330. They sit in four rows at y = 70, 79, 88 and 97, with half widths of
        // 12, 17 or 22.
        c.Ellipse(std::fmod(47.3 * e + 3 * t, 340) - 10, 70 + 9 * (e % 4), 12 + 5 * (e % 3), 3, 0, 0, 2 * kPi);
        c.Fill();
    }
    SnowBank(c, Hex("E8F0F4"), 108);
    Fill(c, Hex("8E5A3E"));
    c.FillRect(200, 82, 16, 30);
    // Boards 5 high are laid every 7 units, so the post painted before them shows through the
    // 2-unit gaps.
    for (int j = 0; j < 4; ++j) {
        Fill(c, Hex(j % 2 == 0 ? "8E5A3E" : "A06A45"));
        c.FillRect(197, 84 + 7 * j, 22, 5);
    }
    const Building lighthouse = Record(BuildKind::lighthouse, 1, true);
    DrawScaled(c, 70, 118, 0.55, LighthousePiece(c, lighthouse, t));
    const Tuning& tuning = LiveTuning();
    c.Save();
    c.Translate(230, 82);
    c.Transform(0.32, 0, 0, 0.32, 0, 0);
    // The boat is painted in its own coordinates, so this brings the point (pier x + 90, pier y -
    // 130) to the origin. The transforms above then shrink the drawing about that point and set it
    // at (230, 82). The point stays there whatever the tuning values are.
    c.Translate(-(tuning.harbour_pier_x + 90), -(tuning.harbour_pier_y - 130));
    Draw::Boat(c, 1, t);
    c.Restore();
    WarmGlow(c, 190, 150, 70, 0.35);
    SceneCabin(c, 150, 148, 0.36, true);
    SceneFire(c, 212, 156, 0.42, t);
    PlainTrees(c, {{20, 168, 0.55}, {300, 160, 0.55}, {270, 128, 0.36}}, t);
    // The facing comes from the worn look instead of being fixed by the scene.
    const Draw::PersonStyle me = f.Player(f.player.facing, false, 0, 5);
    DrawScaled(c, 244, 182, 0.6, PersonPiece(c, me));
}

void Chapter7(Context& c, const Figures& f, const double& t) {
    SkyBand(c, Hex("0C1426"), Hex("1C2C48"));
    StarField(c, 46, t);
    const double base[3] = {18, 27, 36};
    // The aurora must precede the snow bank, which covers most of the bands' lower edges.
    Aurora(c, base, 90, 220, 170, 0.2, 0.04, 12, 0.8, 0.35, t, 32, 30);
    SnowBank(c, Hex("22324A"), 70);
    GroundFill(c, Hex("33435C"), 72);
    WarmGlow(c, 160, 120, 140, 0.55);
    PlainTrees(c, {{22, 98, 0.44}, {298, 96, 0.44}, {100, 84, 0.32}, {222, 84, 0.32}}, t);
    SceneCabin(c, 76, 128, 0.36, true);
    SceneCabin(c, 246, 130, 0.36, true);
    const Building pyre = Record(BuildKind::pyre);
    DrawScaled(c, 160, 150, 0.46, PyrePiece(c, pyre, t));
    const Draw::PersonStyle me = f.Player(-1, false, 0, 6);
    DrawScaled(c, 206, 172, 0.6, PersonPiece(c, me));
    const Draw::WolfPoseData wolf = Draw::WolfPose(1, t, 1.1);
    DrawScaled(c, 30, 178, 0.5, WolfPiece(c, wolf));
    WolfEye(c, wolf, 30, 178, 0.5, 1.5);
    PlainTrees(c, {{12, 196, 0.55}, {308, 194, 0.55}}, t);
}

void Chapter8(Context& c, const Figures& f, const double& t) {
    SkyBand(c, Hex("3A2A2E"), Hex("8A6A66"));
    // Painted before the snow bank and the ground, so both can cover its lower part.
    DrawScaled(c, 160, 34, 0.17, VolcanoPiece(c, t));
    SnowBank(c, Hex("6E5C5C"), 74);
    GroundFill(c, Hex("E6DEDA"), 76);
    WarmGlow(c, 160, 132, 110, 0.4);
    for (const auto& p : {std::array<double, 3>{26, 100, 0.42}, {292, 98, 0.44}, {12, 190, 0.55}, {310, 186, 0.55}})
        SceneTree(c, p[0], p[1], p[2], t);
    // The record is of the fence kind; the stone look comes from the piece that paints it.
    const Building wall = Record(BuildKind::fence);
    DrawScaled(c, 84, 96, 0.3, StoneWallPiece(c, wall));
    DrawScaled(c, 236, 96, 0.3, StoneWallPiece(c, wall));
    SceneCabin(c, 98, 136, 0.36, false);
    SceneFire(c, 170, 140, 0.46, t);
    DrawScaled(c, 120, 176, 1, ScorchPiece(c, t));
    // For t from 0 up, p climbs from 0 towards 1 and drops back about every 2.9 units of t. The
    // meter and the eruption both take it, together with the point (236, 168), so they stay in
    // step at the same spot.
    const double p = std::fmod(0.35 * t, 1);
    DrawScaled(c, 236, 168, 0.4, DangerMeterPiece(c, p, t));
    // Called without DrawScaled, so its positions are in design units.
    Draw::Eruption(c, 160, 46, 236, 168, p, t, 70, 0.35);
    const Draw::PersonStyle me = f.Player(-1, false, 0, f.player.logs);
    DrawScaled(c, 206, 158, 0.6, PersonPiece(c, me));
}

// Reached for any chapter index without a case in PaintChapter, negative ones included.
void NightValley(Context& c, const Figures& f, const double& t) {
    SkyBand(c, Hex("14212C"), Hex("22384A"));
    StarField(c, 40, t);
    const double base[3] = {22, 30, 38};
    Aurora(c, base, 90, 200, 170, 0.16, 0.03, 10, 0.9, 0.4, t, 30, 28);
    SnowBank(c, Hex("2E4350"), 66);
    Fill(c, Hex("3A4F5A"));
    c.FillRect(-10, 68, 340, 132);
    WarmGlow(c, 160, 128, 110, 0.45);
    PlainTrees(c, {{40, 96, 0.42}, {282, 94, 0.44}, {14, 176, 0.55}, {306, 180, 0.55}}, t);
    SceneFire(c, 160, 136, 0.5, t);
    // Keeps the pose of the worn look and changes just the clock, where the other scenes set
    // facing, walk and logs through Player.
    Draw::PersonStyle me = f.player;
    me.time = t;
    DrawScaled(c, 194, 156, 0.62, PersonPiece(c, me));
    Veil(c, Rgb(10, 20, 30, 38.0 / 255));
}

}  // namespace

const Sim& SceneFireState() {
    // A function-local static: the lambda runs once, on the first call, and later calls return the
    // same object. C++ makes that first construction thread-safe.
    static const Sim state = [] {
        Sim s;
        s.fuel = 30.0;
        s.furnace_level = 2;
        return s;
    }();
    return state;
}

// The gradient runs from y = 0 to 70 and the rectangle from -10 to 80, so the end colours fill the
// strips beyond the stops. Anything below 80 is left to later layers.
void SkyBand(Context& c, const Rgba& top, const Rgba& bottom) {
    Gradient g = Gradient::Linear(0, 0, 0, 70);
    g.AddColorStop(0, top);
    g.AddColorStop(1, bottom);
    c.SetFillStyle(Paint::FromGradient(g));
    c.FillRect(-10, -10, 340, 90);
}

// The height is 200 - y, so the bottom edge is at 200 for any y. Pass a y below 200.
void GroundFill(Context& c, const Rgba& colour, double y) {
    Fill(c, colour);
    c.FillRect(-10, y, 340, 200 - y);
}

void SnowBank(Context& c, const Rgba& colour, double y) {
    Fill(c, colour);
    c.BeginPath();
    c.MoveTo(-10, y);
    // The crest swings between y - 19 and y - 1 and depends on i alone, so the bank does not move.
    // At i = 0 the sine is about 0.84, which puts the left end near y - 17.6.
    for (int i = 0; i <= 8; ++i) c.LineTo(i * 42.5 - 10, y - 10 - 9 * std::sin(1.7 * i + 1));
    c.LineTo(330, y + 10);
    c.LineTo(-10, y + 10);
    c.Fill();
}

void MountainRow(Context& c, const Rgba& body, const Rgba& cap, double base, double height) {
    static constexpr double centres[5] = {20, 85, 160, 235, 300};
    static constexpr double factors[5] = {0.7, 1.0, 0.8, 1.1, 0.75};
    for (int k = 0; k < 5; ++k) {
        // Neighbouring centres are at most 75 apart while each base is 110 wide, so every mountain
        // overlaps the one before it.
        const double cx = centres[k], e = factors[k] * height;
        Poly(c, {{cx - 55, base}, {cx, base - e}, {cx + 55, base}}, body);
        // The cap's outer corners lie exactly on the slopes: at 0.68 of the height, 0.32 of the
        // half width remains, and 0.32 * 55 = 17.6. Change one number and the other must follow.
        // The last two points form the uneven lower edge of the snow.
        Poly(c, {{cx - 17.6, base - 0.68 * e}, {cx, base - e}, {cx + 17.6, base - 0.68 * e}, {cx + 6, base - 0.6 * e},
                 {cx - 4, base - 0.7 * e}},
             cap);
    }
}

void StarField(Context& c, int count, double t) {
    for (int i = 0; i < count; ++i) {
        // Only the opacity depends on t, ranging from 0.4 to 0.9, with i as the phase so that the
        // stars twinkle separately.
        Fill(c, Rgb(255, 252, 240, 0.4 + 0.5 * (0.5 + 0.5 * std::sin(2 * t + i))));
        // Positions come from i alone, so the stars hold still and a larger count adds stars
        // without moving the earlier ones. Star 5 has x = 365.5 - 320 = 45.5 and y = 188.5 - 165 =
        // 23.5.
        Draw::FillCircle(c, std::fmod(73.1 * i, 320), std::fmod(37.7 * i, 55), i % 3 == 0 ? 1.4 : 0.9);
    }
}

void WarmGlow(Context& c, double cx, double cy, double r, double alpha) {
    Gradient g = Gradient::Radial(cx, cy, 0, cx, cy, r);
    g.AddColorStop(0, Rgba(0xF6, 0xC4, 0x6E, std::clamp(alpha, 0.0, 1.0)));
    // The same colour at zero opacity at radius r makes the glow fade out before the edge of the
    // square filled below, so no corners show.
    g.AddColorStop(1, Rgba(0xF6, 0xC4, 0x6E, 0));
    c.SetFillStyle(Paint::FromGradient(g));
    c.FillRect(cx - r, cy - r, 2 * r, 2 * r);
}

// Runs the painter before returning, which is why callers can pass pieces that refer to their own
// locals. The painter must hold a callable, since an empty std::function throws.
void DrawScaled(Context& c, double x, double y, double s, const Painter& painter) {
    c.Save();
    c.Translate(x, y);
    c.Transform(s, 0, 0, s, 0, 0);
    painter();
    c.Restore();
}

void SceneTree(Context& c, double x, double y, double size, double t) { Draw::Tree(c, x, y, size, false, 1.0, 0, t); }

// The light is passed to the cabin painter as its own argument; the record's lit field stays false
// in both cases.
void SceneCabin(Context& c, double x, double y, double s, bool lit) {
    Building hut = Record(BuildKind::hut);
    hut.residents = 1;
    DrawScaled(c, x, y, s, CabinPiece(c, hut, lit));
}

void SceneFire(Context& c, double x, double y, double s, double t) { DrawScaled(c, x, y, s, CampFirePiece(c, t)); }

// One full wave takes 2 * pi / 1.3, about 4.8 units of t.
double VolcanoActivity(double t) { return 0.5 + 0.5 * std::sin(1.3 * t); }

// The captured references name the caller's objects, not this function's parameters, so the piece
// stays usable after the return. It must not outlive the context or the figure.
Painter PersonPiece(Context& c, const Draw::PersonStyle& figure) {
    return [&c, &figure] { Draw::Person(c, 0, 0, figure); };
}
// The shell is painted second so that it lies over the figure.
Painter FrozenPersonPiece(Context& c, const Draw::PersonStyle& figure, const double& time) {
    return [&c, &figure, &time] {
        Draw::Person(c, 0, 0, figure);
        Draw::FrostShell(c, 0, 0, 0, time);
    };
}
Painter WolfPiece(Context& c, const Draw::WolfPoseData& pose) {
    return [&c, &pose] { Draw::Wolf(c, 0, 0, pose); };
}
// The shift is copied into the piece, so a literal is fine there. Time is held by reference and
// must be a variable that lives as long as the piece.
Painter TorchPiece(Context& c, const Building& building, const double& time, double shift) {
    return [&c, &building, &time, shift] { Draw::Torch(c, building, time + shift, true); };
}
Painter LanternPiece(Context& c, const Building& building, const double& time, double shift) {
    return [&c, &building, &time, shift] { Draw::Lantern(c, building, time + shift); };
}
Painter FencePiece(Context& c, const Building& building) {
    return [&c, &building] { Draw::Fence(c, building); };
}
Painter StoneWallPiece(Context& c, const Building& building) {
    return [&c, &building] { Draw::StoneWall(c, building); };
}
Painter LighthousePiece(Context& c, const Building& building, const double& time) {
    return [&c, &building, &time] { Draw::Lighthouse(c, building, time, true); };
}
Painter PyrePiece(Context& c, const Building& building, const double& time) {
    return [&c, &building, &time] { Draw::Pyre(c, building, time); };
}
// The activity is worked out from time on each run, so one piece keeps following the clock.
Painter VolcanoPiece(Context& c, const double& time) {
    return [&c, &time] { Draw::Volcano(c, 0, 0, VolcanoActivity(time), time); };
}
Painter ScorchPiece(Context& c, const double& time) {
    return [&c, &time] { Draw::Scorch(c, 0, 0, 30, time); };
}
Painter DangerMeterPiece(Context& c, const double& fraction, const double& time) {
    return [&c, &fraction, &time] { Draw::DangerMeter(c, 0, 0, 55, fraction, false, time); };
}
// lit is held by reference as well: a literal would be a temporary that is gone after the full
// expression. SceneCabin passes its own parameter, which lives through the drawing.
Painter CabinPiece(Context& c, const Building& building, const bool& lit) {
    return [&c, &building, &lit] { Draw::Cabin(c, building, lit); };
}
// Every fire uses the one shared state, so fires differ just by place, scale and time.
Painter CampFirePiece(Context& c, const double& time) {
    return [&c, &time] { Draw::CampFire(c, SceneFireState(), time); };
}

void PaintChapter(Context& c, int chapter, double x, double y, double w, double h, double t) {
    c.Save();
    c.Translate(x + w / 2, y + h / 2);
    // The larger ratio makes the picture cover the rectangle, and the excess hangs over equally on
    // opposite sides. A 400 x 180 target gives max(1, 1.25) = 1.25, so the picture is 400 x 225
    // with 22.5 over at the top and bottom. No clip is set here.
    const double s = std::max(h / 180, w / 320);
    c.Transform(s, 0, 0, s, 0, 0);
    c.Translate(-160, -90);
    SceneFireState();
    Figures figures{{}, t};
    Draw::PlayerStyle(figures.player);
    // Both palette values are shared state that is changed for the scene, so they are kept here
    // and written back after the switch.
    const int32_t treeLook = Draw::Palette.skyKind;
    const bool coal = Draw::Palette.coal;
    // Negative indexes also pass this test and take the look of their own sky palette, though they
    // paint the night valley. Indexes from 9 up take look 1.
    Draw::Palette.skyKind = chapter <= 8 ? Draw::SkyPalette(chapter, false).look : 1;
    Draw::Palette.coal = chapter == 4;
    const double time = t;
    switch (chapter) {
    case 0: Chapter0(c, figures, time); break;
    case 1: Chapter1(c, figures, time); break;
    case 2: Chapter2(c, figures, time); break;
    case 3: Chapter3(c, figures, time); break;
    case 4: Chapter4(c, figures, time); break;
    case 5: Chapter5(c, figures, time); break;
    case 6: Chapter6(c, figures, time); break;
    case 7: Chapter7(c, figures, time); break;
    case 8: Chapter8(c, figures, time); break;
    default: NightValley(c, figures, time); break;
    }
    // Put back by hand, so an early return added above would leave the changed look and coal flag
    // for whatever is painted next.
    Draw::Palette.skyKind = treeLook;
    Draw::Palette.coal = coal;
    c.Restore();
}

}  // namespace Nivo::ChapterArt
