// People of the camp: palettes, the figure in two passes (a grown outline, then colour), the
// face, hats, carried loads, the ice shell of a frozen survivor and the pile that warms them.
#include <algorithm>
#include <cmath>

#include "Games/Nivo/Art/ArtCommon.h"
#include "Games/Nivo/Data/Loader.h"

namespace Nivo::Draw {

using namespace Art;

namespace {

// Draws camp people from plain canvas shapes, with feet at the origin and negative y upward. A
// style struct is filled first, then turned into a Figure that fixes the motion values and colours
// for both passes. The first pass draws the silhouette grown by g in one outline colour, and the
// second paints the real colours at g = 0, so a rim is left showing. Legs stay in the ground
// frame, while arms, body, hat and face share a body frame that bobs, leans and breathes. The
// palette and the live tuning are read as shared state when styles are filled and loads or flames
// are drawn.
const Rgba kWhite = Rgba::Floats(1, 1, 1, 1);

Rgba White(double alpha) { return WithAlpha(kWhite, alpha); }
Rgba Black(double alpha) { return Rgba(0, 0, 0, alpha); }

// Rounds a 0 to 1 channel to its 0 to 255 value, so that colours can be compared without float
// noise.
int Byte(float c) { return static_cast<int>(std::lround(c * 255.0)); }

// Motion values and colours worked out once per figure.
struct Figure {
    // Held by reference, so the style must outlive the Figure and must not change between the two
    // passes.
    const PersonStyle& s;
    // F is 1 while walking and 0 otherwise, and switches the walking terms on and off. G is the
    // sine of the walk phase and decides which foot is up.
    double F = 0, G = 0, t = 0, a = 0;
    double bob = 0, breath = 0, hop = 0, lean = 0;
    double liftLeft = 0, liftRight = 0, stepShift = 0, swing = 0, tilt = 0;
    bool prism = false;
    bool facesViewer = true;
    Rgba outline, coat, hat, skin, scarf, hair, trousers, boots, mittens;

    explicit Figure(const PersonStyle& style) : s(style) {
        F = s.walking ? 1 : 0;
        G = std::sin(s.walkPhase);
        t = s.time;
        a = s.actionPhase;
        // The body is highest when G is 0 and both feet are down, and lowest when a foot is at
        // full lift. This gives two bobs for each walk cycle.
        bob = F * std::fabs(std::cos(s.walkPhase)) * 2.2;
        // The index shifts the phase so that neighbours don't breathe in unison.
        breath = s.walking ? 0 : 0.016 * std::sin(s.index * 1.7 + t * 2.1);
        // The hop fills the first half of the action phase, peaking at 1.6 when a = 0.25, then
        // stays at 0. Chopping uses the same phase for the axe, so it gets no hop.
        hop = (a > 0 && !s.chopping) ? 1.6 * std::max(std::sin(2 * kPi * a), 0.0) : 0;
        const double chopLean = s.chopping ? std::sin(2 * kPi * a) * s.facing * 0.07 : 0;
        lean = (G * 0.018 + s.facing * 0.05) * F + chopLean;
        // The lifts take opposite halves of G, so at most one foot is off the ground.
        liftLeft = 4.5 * F * std::max(G, 0.0);
        liftRight = 4.5 * F * std::max(-G, 0.0);
        stepShift = s.facing * 1.5 * F;
        swing = G * F * 2.6;
        // An idle flutter, plus a flap at twice the stride rate and a constant trail against the
        // walking direction.
        tilt = 0.12 * std::sin(s.index + t * 3.1) + 0.22 * F * std::sin(2 * s.walkPhase) - 0.25 * F * s.facing;
        // Frozen figures lose the prism effect here, which also keeps PersonBody from using the
        // gradient over the icy coat.
        prism = s.pattern == CoatPattern::prism && !s.frozen;
        facesViewer = !s.fromBehind;

        if (s.frozen) {
            outline = Hex(0x5C7A82);
            coat = Hex(0x9DB2B7);
            hat = Hex(0xA8BABE);
            skin = Hex(0xCBD9DB);
            scarf = Hex(0xB9C8CB);
            hair = Hex(0x93A9AE);
            trousers = Hex(0x7D8F94);
            boots = Hex(0x71858A);
            mittens = Hex(0xA8BABE);
        } else {
            outline = Hex(0x2B3432);
            // Coat and hat cycle through the hues together, with the hat 0.32 ahead so the two
            // stay distinct.
            coat = prism ? HsvColor(t * 0.12 + 0.3, 0.66, 0.9) : s.coat;
            hat = prism ? HsvColor(t * 0.12 + 0.62, 0.66, 0.9) : s.hat;
            skin = s.skin;
            scarf = s.scarf;
            hair = s.hair;
            trousers = Hex(0x36423F);
            boots = Hex(0x3F2D23);
            // Taken from the resolved hat colour, so it must come after the hat is set.
            mittens = Shade(hat, -0.08);
        }
    }

    // The pass colour: every shape is the outline colour in the outline pass.
    Rgba Pick(bool outlinePass, const Rgba& colour) const { return outlinePass ? outline : colour; }

    // Leaves one Save open, which the caller must Restore. The lean and the breathing scale pivot
    // on y = -14, the hip line, so the body does not slide off the legs. Pass and Face both use
    // it, which keeps the face on the head.
    void EnterBodyFrame(Context& c) const {
        c.Save();
        Translate(c, 0, -bob - hop);
        Translate(c, 0, -14);
        c.Rotate(lean);
        Scale(c, 1, 1 + breath);
        Translate(c, 0, 14);
    }
};

void PersonLegs(Context& c, const Figure& f, double g, bool outline) {
    const double bases[2] = {-8.5, 1.5};
    const double lifts[2] = {f.liftLeft, f.liftRight};
    for (int i = 0; i < 2; ++i) {
        const double lift = lifts[i];
        // The foot on the ground keeps its place, and the lifted one moves 1.5 towards the facing
        // side.
        const double bx = bases[i] + (lift > 0 ? f.stepShift : 0);
        RRect(c, bx - g, -18 - g, 7 + 2 * g, 18 - lift + 2 * g, 3 + g, f.Pick(outline, f.trousers));
        RRect(c, bx - 0.8 - g, -lift - 6 - g, 8.6 + 2 * g, 6.4 + 2 * g, 3 + g, f.Pick(outline, f.boots));
        if (!outline) RRect(c, bx + 0.6, -lift - 5.6, 4.2, 1.6, 0.8, White(36.0 / 255));
    }
}

// Draws one arm hanging from a shoulder pivot at (side, -38). The mitten is placed from the
// length, so a longer arm carries its hand down with it.
void PersonArm(Context& c, const Figure& f, double side, double angle, double length, double g, bool outline) {
    c.Save();
    Translate(c, side, -38);
    c.Rotate(angle);
    RRect(c, -3.5 - g, -2 - g, 7 + 2 * g, length + 2 * g, 3.5 + g, f.Pick(outline, Shade(f.coat, -0.12)));
    Circle(c, 0, length - 1.5, 4.1 + g, f.Pick(outline, f.mittens));
    if (!outline) Circle(c, -1.2, length - 2.6, 1.3, White(46.0 / 255));
    c.Restore();
}

void PersonArms(Context& c, const Figure& f, double g, bool outline) {
    const PersonStyle& s = f.s;
    const Rgba sleeve = f.Pick(outline, Shade(f.coat, -0.12));
    const Rgba mitten = f.Pick(outline, f.mittens);
    // A load wins over chopping: both arms are held up with the mittens at -47, and no axe is
    // drawn.
    if (s.logs > 0) {
        for (double side : {-15.5, 15.5}) {
            RRect(c, side - 3.5 - g, -48 - g, 7 + 2 * g, 18 + 2 * g, 3.5 + g, sleeve);
            Circle(c, side, -47, 4.1 + g, mitten);
        }
        return;
    }
    if (!s.chopping) {
        // The swing lengthens one arm as it shortens the other, up to 2.6 each way, which reads as
        // arms moving to and fro in a flat view.
        PersonArm(c, f, -15.5, 0.04 * f.F * f.G + 0.12, 16 + f.swing, g, outline);
        PersonArm(c, f, 15.5, 0.04 * f.F * f.G - 0.12, 16 - f.swing, g, outline);
        return;
    }
    // A facing of 0 counts as right, so d is never 0 and the Scale below cannot collapse the axe.
    const double d = s.facing < 0 ? -1 : 1;
    // The angle runs from -3.2, about overhead, at phase 0.75 to -0.6, low in front, at phase
    // 0.25.
    const double w = 1.3 * std::sin(2 * kPi * s.actionPhase) - 1.9;
    PersonArm(c, f, -15.5 * d, 0.12 * d, 16, g, outline);
    c.Save();
    Translate(c, 13 * d, -38);
    c.Rotate(d * w);
    // Negating the angle and then flipping x gives an exact mirror image, so the axe shapes below
    // are written once, for facing right.
    Scale(c, d, 1);
    if (outline) {
        RRect(c, -2 - g, 10 - g, 5 + 2 * g, 18 + 2 * g, 1 + g, f.outline);
        RRect(c, -6 - g, 24 - g, 10 + 2 * g, 7 + 2 * g, 2 + g, f.outline);
    } else {
        Rect(c, -1, 10, 3, 18, Hex(0x8B5A3A));
        RRect(c, -6, 24, 10, 7, 2, Hex(0xA7B1AE));
        Rect(c, -6, 29, 10, 1.5, Hex(0xD5DCDA));
    }
    // Sleeve and mitten come after the axe so that the hand covers the handle it grips.
    RRect(c, -3.5 - g, -g, 7 + 2 * g, 16 + 2 * g, 3.5 + g, sleeve);
    Circle(c, 0.5, 14.5, 4.1 + g, mitten);
    c.Restore();
}

void Hat(Context& c, const Figure& f, double g, bool outline) {
    const PersonStyle& s = f.s;
    // From behind the cuff reaches down to -46 instead of -52, since there is no face to leave
    // clear.
    const double top = s.fromBehind ? -55 : -59;
    const double cuff = s.fromBehind ? 9 : 7;
    const Rgba cream = s.frozen ? Hex(0xD7E3E5) : Hex(0xFAF1DC);
    const Rgba gold = s.frozen ? Hex(0xC9D6D8) : Hex(0xDEA74B);
    // Weighs the hat's brightness to keep the band visible: light hats get blue, darker ones
    // cream. The base hat 2874AE comes to about 0.41, so it gets cream.
    const Rgba band = 0.21 * f.hat.r + 0.72 * f.hat.g + 0.07 * f.hat.b > 0.55 ? Hex(0x2874AE) : cream;
    const int kind = s.hatKind;

    // Leaves a Save open with the clip active; each use must end with Restore, or later shapes are
    // cut to the dome.
    auto clipToDome = [&] {
        c.Save();
        c.BeginPath();
        c.Ellipse(0, -56, 13.5, 13.5, 0, kPi, 2 * kPi);
        c.ClosePath();
        c.Clip();
    };

    if (kind == 2) {  // earmuffs
        // Earmuffs have no dome, so hair is painted on the crown of the head, clipped to the head
        // circle.
        if (!outline) {
            c.Save();
            c.BeginPath();
            c.Ellipse(0, -54, 12.5, 12.5, 0, 0, 2 * kPi);
            c.Clip();
            Ellipse(c, 0, -66, 14, 8, f.hair);
            Ellipse(c, 3, -64, 10, 4, Black(20.0 / 255));
            c.Restore();
        }
        SetStroke(c, f.Pick(outline, Shade(f.hat, -0.1)));
        // A stroke is centred on its path, so adding 2g to the width grows it by g on each side,
        // like the filled shapes.
        c.SetLineWidth(3.2 + 2 * g);
        c.SetLineCap(1);
        c.BeginPath();
        c.Ellipse(0, -55, 13.2, 13.2, 0, 1.08 * kPi, 1.92 * kPi);
        c.Stroke();
        // No Save surrounds this stroke, so the cap is put back by hand for later lines.
        c.SetLineCap(0);
        for (double side : {-1.0, 1.0}) {
            const double mx = side * 12.8;
            Ellipse(c, mx, -52.5, 5 + g, 6 + g, f.Pick(outline, f.hat));
            if (outline) continue;
            Ellipse(c, mx - 1.5, -54.5, 2, 2.4, White(71.0 / 255));
            Ellipse(c, mx + side * 1.4, -51, 2.6, 3.4, Shade(f.hat, -0.14));
        }
        return;
    }

    // Every other kind starts with the dome.
    SetFill(c, f.Pick(outline, f.hat));
    c.BeginPath();
    // With y pointing down, the arc from pi to 2 pi is the upper half of the circle.
    c.Ellipse(0, -56, 13.5 + g, 13.5 + g, 0, kPi, 2 * kPi);
    c.ClosePath();
    c.Fill();

    auto domeHighlight = [&] {
        c.Save();
        Translate(c, -5, -65);
        c.Rotate(-0.5);
        Ellipse(c, 0, 0, 4.5, 2.2, White(56.0 / 255));
        c.Restore();
    };

    if (kind == 3) {  // flap hat
        const Rgba fill = f.Pick(outline, cream);
        RRect(c, -15.5 - g, top - 1 - g, 31 + 2 * g, cuff + 2 + 2 * g, 4 + g, fill);
        RRect(c, -16 - g, top + 2 - g, 7 + 2 * g, 15 + 2 * g, 3.5 + g, fill);
        RRect(c, 9 - g, top + 2 - g, 7 + 2 * g, 15 + 2 * g, 3.5 + g, fill);
        if (!outline) {
            SetFill(c, Shade(cream, -0.1));
            // Eleven dots from x = -13 to 13 give the cuff a scalloped lower edge.
            for (int i = 0; i < 11; ++i) FillCircle(c, -13 + 2.6 * i, top + cuff + 0.2, 1.1);
            domeHighlight();
        }
        return;
    }

    // Painted in the hat colour in both passes; the colour pass repaints it below, after the dome
    // decorations, so the cuff covers their lower ends.
    RRect(c, -14.5 - g, top - g, 29 + 2 * g, cuff + 2 * g, 3.5 + g, f.Pick(outline, f.hat));
    if (!outline) {
        if (s.pattern == CoatPattern::galaxy && !s.frozen) {
            clipToDome();
            for (int i = 0; i < 6; ++i) {
                const double tw = 0.5 + 0.5 * std::sin(2.4 * f.t + 2.2 * i);
                // Each star keeps its height, between -67 and -58, and drifts sideways, wrapping
                // from x = 10 back to -10. The twinkle drives both size and alpha.
                Circle(c, 20 * Frac(0.02 * f.t + 0.618 * i) - 10, 9 * Frac(0.41 * i) - 67, 0.6 + 0.3 * tw, White(0.3 + 0.7 * tw));
            }
            c.Restore();
        }
        if (kind == 1) {
            clipToDome();
            Rect(c, -14, -65, 28, 4.5, band);
            c.Restore();
        }
        RRect(c, -14.5, top, 29, cuff, 3.5, kind == 1 ? band : Shade(f.hat, -0.12));
        SetFill(c, Black(26.0 / 255));
        for (int i = 0; i < 7; ++i) c.FillRect(-10.5 + 3.5 * i - 0.5, top + 1.5, 1, cuff - 3);
        domeHighlight();
    }

    if (kind == 4) {  // crown
        SetFill(c, f.Pick(outline, gold));
        // The base and peaks move outward by g, while the notches at -72 stay put.
        PolyPath(c, {{-9 - g, -66 + g}, {-10 - g, -78 - g}, {-4.5, -72}, {0, -81 - g}, {4.5, -72}, {10 + g, -78 - g}, {9 + g, -66 + g}});
        c.Fill();
        if (!outline) {
            Circle(c, 0, -70, 2, s.frozen ? Hex(0xB9C8CB) : Hex(0xBB5336));
            Rect(c, -8, -68.5, 16, 1.2, White(89.0 / 255));
        }
        return;
    }

    const Rgba pom = s.frozen ? Hex(0xD7E3E5) : (kind == 1 ? f.hat : Hex(0xFFFCF0));
    Circle(c, 0, -69.5, (kind == 1 ? 6 : 5) + g, f.Pick(outline, pom));
    if (!outline) {
        Circle(c, 1.5, -68.4, 3.6, Black(20.0 / 255));
        Circle(c, -1.3, -70.8, 2.3, s.frozen ? Hex(0xE4EEEF) : Hex(0xFFFFFF));
    }
}

// Parts are painted back to front, so their order decides what overlaps: the hat hides the top of
// the head, and the head hides the middle of the scarf.
void PersonBody(Context& c, const Figure& f, double g, bool outline) {
    const PersonStyle& s = f.s;
    // 1-2: torso and hem in the coat fill.
    if (!outline && f.prism) {
        auto grad = Vorn::Canvas2D::Gradient::Linear(-14, -44, 14, -12);
        static constexpr double kStops[4] = {0, 0.33, 0.66, 1};
        // Four stops 0.2 of a hue apart, moving at the same rate as the prism hat.
        for (int i = 0; i < 4; ++i) grad.AddColorStop(kStops[i], HsvColor(f.t * 0.12 + 0.2 * i, 0.66, 0.9));
        c.SetFillStyle(Paint::FromGradient(grad));
    } else {
        SetFill(c, f.Pick(outline, f.coat));
    }
    FillRoundRect(c, -14 - g, -44 - g, 28 + 2 * g, 31 + 2 * g, 10 + g);
    FillRoundRect(c, -15.5 - g, -24 - g, 31 + 2 * g, 12 + 2 * g, 5.5 + g);

    // 3: pattern and shading, colour pass only.
    if (!outline) {
        // The pattern goes over the coat fill but under the shading, so the folds darken it as
        // well.
        if (!s.frozen) PaintCoatPattern(c, s.pattern, f.coat, s.patternColor, s.time, s.fromBehind);
        c.Save();
        RoundRectPath(c, -14, -44, 28, 31, 10);
        // The shade strip reaches x = 17, past the torso edge at 14; the clip trims it to the
        // rounded outline.
        c.Clip();
        Rect(c, 5, -46, 12, 36, Shade(f.coat, -0.13));
        Rect(c, -14, -44, 3.2, 30, White(31.0 / 255));
        c.Restore();
        // The hem lies outside the torso clip, so its shade is drawn apart, rounded on the right
        // to match the hem's own corners.
        RRect4(c, 5, -24, 10.5, 12, 0, 5.5, 5.5, 0, Shade(f.coat, -0.13));
        RRect(c, -15.5, -16, 31, 4, 2, Black(33.0 / 255));
        if (f.facesViewer) {
            SetStroke(c, Black(41.0 / 255));
            c.SetLineWidth(1.4);
            Line(c, 0, -38, 0, -14);
            const Rgba toggle = s.frozen ? Hex(0xC9D6D8) : Hex(0xF3E2BF);
            RRect(c, 2, -34, 4.5, 2.4, 1.2, toggle);
            RRect(c, 2, -27, 4.5, 2.4, 1.2, toggle);
        }
    }

    // 4: the scarf's hanging end.
    c.Save();
    // Seen from behind, the hanging end changes sides and its tilt changes sign, so it still blows
    // the same way relative to the wearer.
    Translate(c, s.fromBehind ? 6 : -6.5, -41);
    c.Rotate(s.fromBehind ? -f.tilt : f.tilt);
    RRect(c, -3 - g, -1 - g, 6 + 2 * g, 10.5 + 2 * g, 3 + g, f.Pick(outline, Shade(f.scarf, -0.06)));
    if (!outline) Rect(c, -2, 5.6, 4, 1.3, Shade(f.scarf, -0.18));
    c.Restore();

    // 5: the scarf round the neck.
    RRect(c, -12.5 - g, -46 - g, 25 + 2 * g, 7 + 2 * g, 3.5 + g, f.Pick(outline, f.scarf));
    if (!outline) Rect(c, -12, -43.6, 24, 1.3, Shade(f.scarf, -0.14));

    // 6: the head.
    Circle(c, 0, -54, 12.5 + g, f.Pick(outline, f.skin));
    if (!outline) {
        c.Save();
        c.BeginPath();
        c.Ellipse(0, -54, 12.5, 12.5, 0, 0, 2 * kPi);
        c.Clip();
        Rect(c, -14, -68, 28, 28, Shade(f.skin, -0.1));
        // The lit circle sits up and to the left over the shaded fill, leaving a darker crescent
        // at the lower right of the head.
        Circle(c, -2.3, -56, 12.3, f.skin);
        if (s.fromBehind) {
            Rect(c, -14, -60, 28, 19, f.hair);
            Rect(c, -14, -46, 28, 6, Black(26.0 / 255));
        }
        c.Restore();
        if (f.facesViewer) {
            Ellipse(c, -11.2, -52.5, 2.8, 4.6, f.hair);
            Ellipse(c, 11.2, -52.5, 2.8, 4.6, f.hair);
        }
    }

    // 7: the hat.
    Hat(c, f, g, outline);
}

// Legs are drawn before entering the body frame, so bob, hop and lean never pull the feet off the
// ground. From the front, or with a load, the body overlaps the arms; from behind without one, the
// arms go on top.
void Pass(Context& c, const Figure& f, double g, bool outline) {
    PersonLegs(c, f, g, outline);
    f.EnterBodyFrame(c);
    const bool armsFirst = f.facesViewer || f.s.logs > 0;
    if (armsFirst) PersonArms(c, f, g, outline);
    PersonBody(c, f, g, outline);
    if (!armsFirst) PersonArms(c, f, g, outline);
    c.Restore();
}

// Must run inside the body frame, after the colour pass, or the features would miss the head or be
// painted over. All features shift by e, 2.6 towards the facing side, to suggest a turned head.
void Face(Context& c, const Figure& f) {
    const PersonStyle& s = f.s;
    const double e = s.facing * 2.6;
    // A blink lasts 0.13 out of each 3.9 units of time; the index offsets it so that people don't
    // blink together.
    const bool closed = s.frozen || s.eyesClosed || std::fmod(s.index * 1.37 + f.t, 3.9) < 0.13;
    if (closed) {
        SetStroke(c, Hex(0x3C4A4C));
        c.SetLineWidth(1.6);
        for (double side : {-1.0, 1.0}) {
            c.BeginPath();
            c.MoveTo(e + side * 6.4, -51);
            c.QuadraticCurveTo(e + side * 4.4, -49.8, e + side * 2.4, -51);
            c.Stroke();
        }
    } else {
        SetFill(c, Hex(0x253331));
        FillEllipse(c, e - 4.4, -51.2, 1.9, 2.4);
        FillEllipse(c, e + 4.4, -51.2, 1.9, 2.4);
        SetFill(c, White(242.0 / 255));
        // Both glints sit 0.6 right of their pupils, as if lit from one side, so they are not
        // mirrored.
        FillCircle(c, e - 3.8, -52.1, 0.75);
        FillCircle(c, e + 5, -52.1, 0.75);
    }
    SetFill(c, Hex(0xD66E5A, 87.0 / 255));
    FillCircle(c, e - 8, -47.2, 2.5);
    FillCircle(c, e + 8, -47.2, 2.5);
    // Moves 1.15 times as far as the eyes, so the nose seems to stand out when the head turns.
    Circle(c, 1.15 * e, -49.2, 1, Shade(f.skin, -0.16));
    if (s.frozen) return;
    SetStroke(c, Hex(0x7E4536));
    c.SetLineWidth(1.2);
    c.BeginPath();
    // Effort straightens the mouth: 14 logs still give a smile, 15 do not.
    if (s.chopping || s.logs > 14) {
        c.MoveTo(e - 1.4, -47);
        c.LineTo(e + 1.4, -47);
    } else {
        c.MoveTo(e - 1.8, -47.6);
        c.QuadraticCurveTo(e, -46.1, e + 1.8, -47.6);
    }
    c.Stroke();
}

}  // namespace

void BaseStyle(PersonStyle& style) {
    // Resets the whole style, so callers must set walking, time, logs and other state after this,
    // not before.
    style = PersonStyle{};
    style.coat = Hex(0xE2722A);
    style.hat = Hex(0x2874AE);
    style.scarf = Hex(0xFAF5E6);
    style.skin = Hex(0xEDC49C);
    style.hair = Hex(0x6B4A36);
    style.patternColor = Hex(0xFAF5E6);
}

// Copies the worn looks out of the palette at the time of the call, so a later palette change
// needs another call.
void PlayerStyle(PersonStyle& style) {
    BaseStyle(style);
    style.coat = Palette.coat;
    style.hat = Palette.hat;
    style.patternColor = Palette.coatPat;
    style.hatKind = Palette.hatKind;
    style.pattern = Palette.pattern;
    style.scarf = Hex(0xDEA74B);
    style.skin = Hex(0xF1C9A2);
    style.hair = Hex(0x5A3B2A);
}

void SurvivorStyle(PersonStyle& style, int32_t number) {
    static constexpr uint32_t kSkins[6] = {0xF1C9A2, 0xE3B48C, 0xC98E64, 0xA86F4C, 0xF4D3B5, 0x8C5A3C};
    static constexpr uint32_t kHair[5] = {0x5A3B2A, 0x2F2622, 0xA0643A, 0xD9B061, 0x7A4A2E};
    static constexpr uint32_t kScarves[4] = {0xFAF5E6, 0xDEA74B, 0xBB5336, 0xF2E3C6};
    BaseStyle(style);
    const SurvivorPlacement& camp = LiveTuning().survivors;
    // An empty coat list counts as one entry, which avoids a modulo by zero; every number then
    // maps to 0 and keeps the base colours.
    const int n = std::max<int>(1, static_cast<int>(camp.coats.size()));
    // The second modulo brings negative numbers into range: with 5 coats, -6 % 5 is -1, plus 5 is
    // 4.
    const int b = ((number % n) + n) % n;
    if (!camp.coats.empty()) style.coat = Rgba::FromHex(camp.coats[b], 1);
    // Shorter hat lists wrap instead of reading past their end.
    if (!camp.hats.empty()) style.hat = Rgba::FromHex(camp.hats[b % camp.hats.size()], 1);
    // Steps of 5 over 6 tones and 3 over 5 hair colours share no factor, so consecutive entries
    // visit every one before repeating. Entry 2 gives skin 11 % 6 = 5 and hair 8 % 5 = 3.
    style.skin = Hex(kSkins[(b * 5 + 1) % 6]);
    style.hair = Hex(kHair[(b * 3 + 2) % 5]);
    Rgba scarf = Hex(kScarves[(b + b / 4) % 4]);
    if (Byte(scarf.r) == Byte(style.hat.r) && Byte(scarf.g) == Byte(style.hat.g)) scarf = Hex(kScarves[(b + 1) % 4]);
    style.scarf = scarf;
    // Stores the wrapped entry, not the number passed in, so survivors who share a coat also share
    // their breathing and blinking phase.
    style.index = b;
}

// Draws one pass at the current origin, without shadow, load or face. The temporary Figure lives
// until the call ends.
void PersonPass(Context& ctx, const PersonStyle& style, double g, bool outline) { Pass(ctx, Figure(style), g, outline); }

void Person(Context& ctx, double x, double y, const PersonStyle& style) {
    const Figure f(style);
    ctx.Save();
    Translate(ctx, x, y);
    Ellipse(ctx, 0, 1, 15, 5.5, ShadowColour(51.0 / 255));
    // From the front the load is drawn first, so the figure covers it; from behind it is drawn
    // last, over the figure. Both ways it follows bob and hop but not the lean.
    if (style.logs > 0 && !style.fromBehind) CarriedLogs(ctx, style.logs, style.logSway, -40 - f.bob - f.hop);
    // The whole outline pass comes before any colour, so the 1.6 rim shows around the silhouette
    // and not across neighbouring parts.
    Pass(ctx, f, 1.6, true);
    Pass(ctx, f, 0, false);
    if (!style.fromBehind) {
        f.EnterBodyFrame(ctx);
        Face(ctx, f);
        ctx.Restore();
    }
    ctx.Restore();
    if (style.logs > 0 && style.fromBehind) {
        ctx.Save();
        Translate(ctx, x, y - f.bob - f.hop);
        CarriedLogs(ctx, style.logs, style.logSway, -40);
        ctx.Restore();
    }
}

void CarriedLogs(Context& ctx, int32_t count, double sway, double baseY) {
    for (int i = 0; i < count; ++i) {
        // The bend grows with height: the bottom log never moves, while log 4 shifts by about 3.7
        // times the sway.
        const double dx = std::pow(i, 1.45) * sway * 0.5;
        // Logs are 9 tall but stacked 7.2 apart, so each overlaps the one below and the pile shows
        // no gaps.
        const double y = baseY - 7.2 * i;
        if (Palette.coal) {
            Poly(ctx, {{dx - 14, y + 3}, {dx - 10, y - 4.5}, {dx + 2, y - 5}, {dx + 13, y - 2}, {dx + 12, y + 4.5}, {dx - 6, y + 4.5}},
                 Hex(0x1C1D21));
            Poly(ctx, {{dx - 10, y - 4.5}, {dx + 2, y - 5}, {dx - 1, y - 1}}, Hex(0x3A3C43));
            Circle(ctx, dx + 6, y - 1.5, 0.9, Hex(0xAAC8DC, 179.0 / 255));
            continue;
        }
        RRect(ctx, dx - 15, y - 4.5, 30, 9, 4.5, Hex(0x8B5A3A));
        RRect(ctx, dx - 13, y + 1.5, 26, 3, 1.5, Hex(0x6E452C));
        Ellipse(ctx, dx + 12.5, y, 3.3, 4.4, Hex(0xE2BF8F));
        SetStroke(ctx, Hex(0xB48A5C));
        ctx.SetLineWidth(1);
        ctx.BeginPath();
        ctx.Ellipse(dx + 12.5, y, 1.6, 2.2, 0, 0, 2 * kPi);
        ctx.ClosePath();
        ctx.Stroke();
    }
}

void FrostShell(Context& ctx, double x, double y, double melt, double time) {
    ctx.Save();
    Translate(ctx, x, y);
    // With melt going from 0 to 1, the shell shrinks to 65% about its base point and fades to half
    // alpha.
    const double k = 1 - 0.35 * melt;
    Scale(ctx, k, k);
    ctx.SetGlobalAlpha(1 - 0.5 * melt);
    RRect(ctx, -24, -82, 48, 84, 9, Hex(0xC8EAF3, 140.0 / 255));
    RRect(ctx, -24, -82, 48, 11, 6, Hex(0xECFAFC, 191.0 / 255));
    SetStroke(ctx, Hex(0x9CCDDA));
    ctx.SetLineWidth(2);
    RoundRectPath(ctx, -24, -82, 48, 84, 9);
    ctx.Stroke();
    SetStroke(ctx, White(217.0 / 255));
    ctx.SetLineWidth(2.5);
    Line(ctx, -16, -66, -8, -74);
    Line(ctx, -17, -50, -3, -64);
    Line(ctx, 10, -18, 17, -25);
    const double o = std::fmod(0.6 * time, 3.0);
    // The cycle lasts 5 units of time and the sheen crosses in the first third. Its left edge goes
    // from -24 to 12, which keeps the 10 wide bar inside the shell, and the sine fades it in and
    // out.
    if (o >= 0 && o < 1) RRect(ctx, 36 * o - 24, -82, 10, 84, 4, White(0.35 * std::sin(kPi * o)));
    // Full alpha is restored so the snow at the base stays opaque however far the shell has
    // melted; it still shrinks with the scale.
    ctx.SetGlobalAlpha(1);
    Ellipse(ctx, 0, 2, 30, 8, kWhite);
    ctx.Restore();
}

void WarmingPile(Context& ctx, double x, double y, int32_t given, int32_t cost, double time) {
    ctx.Save();
    Translate(ctx, x, y);
    for (double angle : {0.5, -0.5}) {
        ctx.Save();
        ctx.Rotate(angle);
        RRect(ctx, -12, -3, 24, 6, 3, Hex(0x7A4B33));
        ctx.Restore();
    }
    // The flame appears once the cost is met and stays for any surplus; a cost of 0 burns at once.
    if (given >= cost) {
        // Flickers between 0.88 and 1.12. It multiplies the tip and curve heights, while the base
        // stays fixed on the logs at -2.
        const double h = 1 + 0.12 * std::sin(18 * time);
        SetFill(ctx, Palette.fireMid);
        ctx.BeginPath();
        ctx.MoveTo(-8, -2);
        ctx.QuadraticCurveTo(-6, -16 * h, 0, -24 * h);
        ctx.QuadraticCurveTo(6, -16 * h, 8, -2);
        ctx.ClosePath();
        ctx.Fill();
        SetFill(ctx, Palette.fireTip);
        ctx.BeginPath();
        ctx.MoveTo(-4, -2);
        ctx.QuadraticCurveTo(-2, -9 * h, 0, -13 * h);
        ctx.QuadraticCurveTo(2, -9 * h, 4, -2);
        ctx.ClosePath();
        ctx.Fill();
    }
    ctx.Restore();
}

}  // namespace Nivo::Draw
