// The valley's colours by valley index and night, and the trees of each valley look: pines,
// birch, boulders and their stumps.
#include <algorithm>
#include <cmath>

#include "Games/Nivo/Art/ArtCommon.h"

namespace Nivo::Draw {

using namespace Art;

namespace {

// One triangle of a pine: w is half the width, b the y of the base and h the height. {38, -12, 46}
// spans x from -38 to 38 at y = -12, with its tip at y = -58.
struct Tier {
    double w, b, h;
    uint32_t colour;
};

// Only the first count tiers are valid; the three-tier looks leave the fourth zeroed. snow scales
// how far the white cap reaches down each tier.
struct PineLook {
    uint32_t trunk;
    Tier tiers[4];
    int count;
    double snow;
};

// Looks 1, 3, 5 and 6 (6 also stands for any unknown look).
const PineLook& Pine(int look) {
    // Static, so the references returned below stay valid for the rest of the program.
    static const PineLook dark{0x6E4430, {{38, -12, 46, 0x183C37}, {30, -40, 42, 0x1E4740}, {22, -66, 38, 0x25524A}}, 3, 0.7};
    static const PineLook frosted{0x7E8A8C, {{40, -12, 46, 0xC9D6DA}, {32, -40, 42, 0xD5E0E3}, {23, -66, 38, 0xE0E9EB}}, 3, 1.6};
    static const PineLook spruce{
        0x6E4430, {{30, -12, 42, 0x21483F}, {25, -38, 40, 0x275247}, {20, -62, 38, 0x2E5D51}, {15, -86, 36, 0x36695B}}, 4, 1.0};
    static const PineLook blue{0x6E4430, {{38, -12, 46, 0x2A5560}, {30, -40, 42, 0x31616B}, {22, -66, 38, 0x3A6E76}}, 3, 1.2};
    switch (look) {
        case 1: return dark;
        case 3: return frosted;
        case 5: return spruce;
        default: return blue;
    }
}

const Rgba kSnow = Hex(0xF7FBFA);

// Paints the whole triangle, then darkens its right half, so that the light seems to come from the
// left.
void TierBody(Context& c, const Tier& t, double shadeAlpha) {
    Poly(c, {{-t.w, t.b}, {t.w, t.b}, {0, t.b - t.h}}, Hex(t.colour));
    Poly(c, {{0, t.b - t.h}, {t.w, t.b}, {0, t.b}}, Hex(0x0A1E1E, shadeAlpha));
}

void SnowLumps(Context& c, const Tier& t) {
    SetFill(c, Hex(0xF7FBFA, 0.9));
    FillEllipse(c, -0.55 * t.w, t.b - 1, 0.22 * t.w, 3);
    FillEllipse(c, 0.35 * t.w, t.b - 1, 0.18 * t.w, 2.6);
}

void SnowyPine(Context& c) {
    // Listed from the bottom up, so each tier overlaps the tip of the one below.
    static const Tier kTiers[3] = {{38, -12, 46, 0x23504A}, {30, -40, 42, 0x2A5D55}, {22, -66, 38, 0x326A60}};
    Ellipse(c, 4, 2, 32, 10, ShadowColour(0.17));
    RRect(c, -6, -18, 12, 20, 3, Hex(0x6E4430));
    for (const Tier& t : kTiers) {
        TierBody(c, t, 0.16);
        const double w = t.w, b = t.b, h = t.h;
        SetFill(c, kSnow);
        c.BeginPath();
        c.MoveTo(0, b - h);
        // Halfway down, the tier's edge is at b - 0.5 * h. Ending at 0.48 makes the snow hang
        // slightly over it.
        c.LineTo(0.5 * w, b - 0.48 * h);
        c.QuadraticCurveTo(0.3 * w, b - 0.38 * h, 0.15 * w, b - 0.46 * h);
        c.QuadraticCurveTo(0, b - 0.36 * h, -0.18 * w, b - 0.45 * h);
        c.QuadraticCurveTo(-0.34 * w, b - 0.38 * h, -0.5 * w, b - 0.48 * h);
        c.ClosePath();
        c.Fill();
        SnowLumps(c, t);
    }
}

void PineTree(Context& c, int look) {
    const PineLook& p = Pine(look);
    Ellipse(c, 4, 2, 32, 10, ShadowColour(0.17));
    RRect(c, -6, -18, 12, 20, 3, Hex(p.trunk));
    // The share of a tier's height that snow covers: 0.336 for look 1 and 0.768 for look 3. The
    // limit of 0.95 keeps the cap's corners above the tier's base.
    const double k = std::min(0.48 * p.snow, 0.95);
    for (int i = 0; i < p.count; ++i) {
        const Tier& t = p.tiers[i];
        const double w = t.w, b = t.b, h = t.h;
        TierBody(c, t, look == 3 ? 0.08 : 0.16);
        SetFill(c, kSnow);
        c.BeginPath();
        c.MoveTo(0, b - h);
        // At depth k the tier is k * w wide on each side; the factor 1.04 pushes the snow a little
        // past the edge.
        c.LineTo(1.04 * k * w, b - (1 - k) * h);
        c.QuadraticCurveTo(0.3 * w, b - (0.9 - k) * h, 0.15 * w, b - (0.98 - k) * h);
        c.QuadraticCurveTo(0, b - (0.88 - k) * h, -0.18 * w, b - (0.97 - k) * h);
        c.QuadraticCurveTo(-0.34 * w, b - (0.9 - k) * h, -1.04 * k * w, b - (1 - k) * h);
        c.ClosePath();
        c.Fill();
        SnowLumps(c, t);
        // Tied to the number 6 itself: another look that falls to Pine's default gets the same
        // blue pine without these dots.
        if (look == 6) {
            SetFill(c, Hex(0xD6EEFA, 0.8));
            FillCircle(c, -0.4 * w, b - 0.2 * h, 1.6);
            FillCircle(c, 0.3 * w, b - 0.3 * h, 1.4);
            FillCircle(c, 0, b - 0.6 * h, 1.3);
        }
    }
}

void PineStump(Context& c) {
    Ellipse(c, 0, 2, 16, 6, ShadowColour(0.16));
    RRect(c, -10, -9, 20, 11, 4, Hex(0x7A4B33));
    Ellipse(c, 0, -9, 10, 4.5, Hex(0xD9B48A));
    SetStroke(c, Hex(0xB48A5C));
    c.SetLineWidth(1);
    c.BeginPath();
    c.Ellipse(0, -9, 5, 2.2, 0, 0, 2 * kPi);
    c.ClosePath();
    c.Stroke();
    Ellipse(c, -4, -10, 4, 1.8, Hex(0xFFFFFF));
}

void Birch(Context& c) {
    Ellipse(c, 4, 2, 24, 8, ShadowColour(0.17));
    RRect(c, -5, -96, 10, 98, 4, Hex(0xF1EEE6));
    Rect(c, 1.5, -96, 3.5, 98, Rgba(0, 0, 0, 0.1));
    SetFill(c, Hex(0x2E2C2A));
    // Each mark is x, y and width; the height is the same for all.
    static constexpr double kMarks[7][3] = {{-5, -16, 6}, {0, -30, 5}, {-5, -44, 4}, {1, -58, 4}, {-5, -70, 5}, {0, -82, 3}, {-3, -8, 3}};
    for (const auto& m : kMarks) c.FillRect(m[0], m[1], m[2], 1.8);
    SetStroke(c, Hex(0x5E544A));
    c.SetLineCap(1);
    BirchBranch(c, 0, -60, -30, -92, 3);
    BirchBranch(c, 0, -66, 28, -100, 3);
    BirchBranch(c, 0, -80, -14, -112, 2.4);
    BirchBranch(c, 0, -84, 12, -116, 2.4);
    // These two fork off near the middle of the first two branches, so their starting points have
    // to move with them.
    BirchBranch(c, -14, -78, -36, -84, 2);
    BirchBranch(c, 12, -82, 34, -86, 2);
    SetStroke(c, Hex(0xFFFFFF));
    // Set again because BirchBranch leaves its own width behind.
    c.SetLineWidth(2);
    Line(c, -6, -74, -24, -90);
    Line(c, 6, -80, 22, -97);
    c.SetLineCap(0);
    SetFill(c, Hex(0xD6AA48, 0.9));
    // Each leaf sits 2 above the tip of one of the six branches.
    for (Pt p : {Pt{-30, -94}, Pt{28, -102}, Pt{-14, -114}, Pt{12, -118}, Pt{-36, -86}, Pt{34, -88}}) FillEllipse(c, p.x, p.y, 3.2, 2.2);
}

void BirchStump(Context& c) {
    Ellipse(c, 0, 2, 16, 6, ShadowColour(0.16));
    RRect(c, -10, -9, 20, 11, 4, Hex(0xE9E6DD));
    Rect(c, -7, -6, 5, 1.6, Hex(0x2E2C2A));
    Rect(c, 2, -3, 6, 1.4, Hex(0x2E2C2A));
    Ellipse(c, 0, -9, 10, 4.5, Hex(0xD9B48A));
    Ellipse(c, -4, -10, 4, 1.8, Hex(0xFFFFFF));
}

// x only shifts the twinkle and does not place the boulder. PaintTree passes the position without
// the shake, so a hit does not make the glints flicker.
void Boulder(Context& c, double x, double time) {
    Ellipse(c, 4, 2, 34, 10, Hex(0x14161A, 0.28));
    // The full outline comes first; the lighter top face and the darker right side are laid over
    // it.
    Poly(c, {{-32, 2}, {-28, -30}, {-12, -52}, {8, -56}, {26, -40}, {33, 2}}, Hex(0x3E4148));
    Poly(c, {{-28, -30}, {-12, -52}, {8, -56}, {2, -30}, {-14, -18}}, Hex(0x555962));
    Poly(c, {{8, -56}, {26, -40}, {33, 2}, {14, 2}, {10, -28}}, Hex(0x2C2E33));
    SetFill(c, Hex(0x141518));
    static constexpr double kFlecks[6][3] = {{-14, -26, 7}, {2, -40, 6}, {14, -18, 8}, {-4, -10, 6}, {-20, -8, 5}, {20, -34, 5}};
    for (const auto& f : kFlecks) {
        const double cx = f[0], cy = f[1], r = f[2];
        PolyPath(c, {{cx - r, cy}, {cx - 0.3 * r, cy - 0.9 * r}, {cx + 0.8 * r, cy - 0.4 * r}, {cx + 0.2 * r, cy + 0.3 * r}});
        c.Fill();
    }
    // The alpha runs from 0 to 0.9. Boulders 45 apart differ by 3.15 in phase, about half a cycle,
    // so one is bright while the other is dim.
    SetFill(c, Hex(0xB4D2E6, Clamp01(0.45 + 0.45 * std::sin(0.07 * x + 2.2 * time))));
    FillCircle(c, 3, -42, 1.4);
    FillCircle(c, 15, -20, 1.2);
    FillCircle(c, -13, -28, 1.1);
    Poly(c, {{-12, -52}, {8, -56}, {16, -50}, {4, -48}, {-6, -46}}, Hex(0xE8EEF2));
}

void BoulderStump(Context& c) {
    Ellipse(c, 0, 2, 20, 6, Hex(0x14161A, 0.25));
    Poly(c, {{-16, 1}, {-10, -9}, {0, -12}, {11, -8}, {17, 1}}, Hex(0x5C5F66));
    Poly(c, {{-10, -9}, {0, -12}, {3, -5}, {-6, -4}}, Hex(0x767A82));
}

// Tree and TreeShape both end here. Stumps ignore size and growth and are drawn at their natural
// size. Looks 0, 2 and 4 have their own shapes, and all other numbers go to PineTree.
void PaintTree(Context& c, int look, double x, double y, double size, bool stump, double growth, double shake, double time) {
    // Sways by up to 3.5 * shake to either side, so 1.75 at a shake of 0.5. Zero or a negative
    // shake stands still.
    const double dx = shake > 0 ? std::sin(time * 70) * 3.5 * shake : 0;
    c.Save();
    Translate(c, x + dx, y);
    if (stump) {
        if (look == 2)
            BirchStump(c);
        else if (look == 4)
            BoulderStump(c);
        else
            PineStump(c);
    } else {
        // Growth above 1 counts as fully grown. On the way PopIn overshoots, so at growth 0.5 the
        // tree is about 1.088 times its size.
        const double s = size * PopIn(std::min(growth, 1.0));
        Scale(c, s, s);
        if (look == 0)
            SnowyPine(c);
        else if (look == 2)
            Birch(c);
        else if (look == 4)
            Boulder(c, x, time);
        else
            PineTree(c, look);
    }
    c.Restore();
}

}  // namespace

// Starts from a default look and overrides it. Night is the same for each valley and keeps the
// default clear wash, mist and light.
Sky SkyPalette(int32_t valley, bool night) {
    Sky s;
    s.look = 0;
    s.wash = Rgba(0, 0, 0, 0);
    s.tone1 = Hex(0x2A4E55);
    s.tone2 = Hex(0x1B353A);
    s.tone3 = Hex(0x14242A);
    s.mist = Hex(0xC8D8D6, 0.55);
    s.light = Hex(0xE8F0EE);
    s.dark = false;
    if (night) {
        s.look = 1;
        s.dark = true;
        s.tone1 = Hex(0x22384A);
        s.tone2 = Hex(0x14212C);
        s.tone3 = Hex(0x0E1820);
        // Returns before the table is read, so valley has no effect at night.
        return s;
    }
    struct Row {
        int look;
        uint32_t wash;
        double washAlpha;
        uint32_t tone1, tone2, tone3, mist;
        double mistAlpha;
        uint32_t light;
        bool dark;
    };
    // Valley n uses row n - 1, so the range test below has to change with the number of rows.
    // Valleys 7 and 8 reuse looks 1 and 3 with other colours, and only valley 7 is dark by day.
    static constexpr Row kValleys[8] = {
        {1, 0x788496, 0.14, 0x33445A, 0x1F2A3A, 0x151C28, 0xBAC4D2, 0.6, 0xDCE3EA, false},
        {2, 0xC8E2EC, 0.18, 0x5E93A8, 0x355F70, 0x24424E, 0xB2D6E2, 0.7, 0xEAF3F6, false},
        {3, 0xFFFFFF, 0.25, 0x7D8F97, 0x4F5E66, 0x39454B, 0xD6DEE2, 0.7, 0xF2F5F6, false},
        {4, 0x464850, 0.5, 0x4A4440, 0x2A2624, 0x1A1716, 0x6E6862, 0.7, 0x8D9096, false},
        {5, 0xE1ECF6, 0.2, 0x4E6E8C, 0x2E4660, 0x203246, 0xCDDCEA, 0.7, 0xEEF3F8, false},
        {6, 0xC4D6E4, 0.16, 0x2C5C7A, 0x183A52, 0x10283A, 0xAAC8DC, 0.65, 0xE4EEF4, false},
        {1, 0x5A6E96, 0.16, 0x22305A, 0x141C38, 0x0C1226, 0x96A2C4, 0.55, 0xC9D2E2, true},
        {3, 0x785C54, 0.16, 0x5A3A34, 0x3A2420, 0x261614, 0xCEBAB0, 0.65, 0xE6DEDA, false},
    };
    // Any number outside the table keeps the defaults, with look 0.
    if (valley < 1 || valley > 8) return s;
    const Row& r = kValleys[valley - 1];
    s.look = r.look;
    s.wash = Hex(r.wash, r.washAlpha);
    s.tone1 = Hex(r.tone1);
    s.tone2 = Hex(r.tone2);
    s.tone3 = Hex(r.tone3);
    s.mist = Hex(r.mist, r.mistAlpha);
    s.light = Hex(r.light);
    s.dark = r.dark;
    return s;
}

// Takes the look from the shared Palette, so set skyKind before drawing.
void Tree(Context& ctx, double x, double y, double size, bool stump, double growth, double shake, double time) {
    PaintTree(ctx, Palette.skyKind, x, y, size, stump, growth, shake, time);
}

// Draws any look the caller names, without reading or changing Palette.
void TreeShape(Context& ctx, int32_t look, double x, double y, double size, bool stump, double growth, double shake,
               double time) {
    PaintTree(ctx, look, x, y, size, stump, growth, shake, time);
}

// The control point lies 8 above the middle of the line, which lifts the curve by 4 there: from
// (0, -60) to (-30, -92) it passes (-15, -80). Colour and line cap are the caller's.
void BirchBranch(Context& ctx, double x0, double y0, double x1, double y1, double width) {
    ctx.SetLineWidth(width);
    ctx.BeginPath();
    ctx.MoveTo(x0, y0);
    ctx.QuadraticCurveTo((x0 + x1) / 2, (y0 + y1) / 2 - 8, x1, y1);
    ctx.Stroke();
}

}  // namespace Nivo::Draw
