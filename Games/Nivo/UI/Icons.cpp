// The UI icons: small path drawings on a 24-unit grid, made anew at every call.
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <utility>

#include "Games/Nivo/Art/NivoDraw.h"
#include "Games/Nivo/UI/NivoUi.h"

namespace Nivo::Ui {

using Vorn::Canvas2D::Paint;

namespace {

constexpr double kPi = std::numbers::pi;

// A thin layer over the context with no state of its own: colours, line width and alpha live in
// the context and last until changed. RRect, Circle, Ellipse and Rect paint at once with the
// current fill, while Poly only lays a path that the caller must then fill or stroke.
struct Pen {
    Context& c;
    void Fill(const Rgba& colour) { c.SetFillStyle(Paint::Solid(colour)); }
    void StrokeColour(const Rgba& colour) { c.SetStrokeStyle(Paint::Solid(colour)); }
    void Begin() { c.BeginPath(); }
    void M(double x, double y) { c.MoveTo(x, y); }
    void L(double x, double y) { c.LineTo(x, y); }
    // The first two pairs are the control points and the last pair is the end point; the curve
    // starts wherever the path stands.
    void C(double a, double b, double d, double e, double x, double y) { c.BezierCurveTo(a, b, d, e, x, y); }
    // Angles are in radians and y grows downwards, so kPi to 0 runs over the top half of the
    // circle and 0 to kPi runs under the bottom half. The arc joins the current path, which lets
    // outlines mix curves and arcs.
    void Arc(double x, double y, double r, double a0, double a1) { c.Ellipse(x, y, r, r, 0, a0, a1); }
    void Close() { c.ClosePath(); }
    void Stroke(double w) {
        // The width stays set afterwards. Several icons rely on this and call c.Stroke() directly
        // for a second line of equal weight.
        c.SetLineWidth(w);
        c.Stroke();
    }
    void FillPath() { c.Fill(); }
    void RRect(double x, double y, double w, double h, double r) {
        Draw::RoundRectPath(c, x, y, w, h, r);
        c.Fill();
    }
    void Circle(double x, double y, double r) { Draw::FillCircle(c, x, y, r); }
    void Ellipse(double x, double y, double rx, double ry) { Draw::FillEllipse(c, x, y, rx, ry); }
    void Rect(double x, double y, double w, double h) { c.FillRect(x, y, w, h); }
    // A new path through the points, closed.
    void Poly(std::initializer_list<std::pair<double, double>> points) {
        // Starting a new path drops the one before, so each polygon has to be painted before the
        // next is laid.
        Begin();
        bool first = true;
        for (const auto& [x, y] : points) {
            if (first)
                M(x, y);
            else
                L(x, y);
            first = false;
        }
        Close();
    }
};

// Drawn in layers: body in the current fill, window in back, then flame and base in colour. The
// caller's fill must therefore be colour on entry. It is shared by the lantern and gale icons, and
// the Save and Restore pair keeps its line width and fill from reaching what the caller draws
// next.
void Lantern(Pen& p, const Rgba& colour, const Rgba& back) {
    p.c.Save();
    p.Begin();
    p.Arc(12, 3.6, 2.4, kPi, 0);
    p.Stroke(1.8);
    p.Poly({{7.4, 7.4}, {16.6, 7.4}, {14.6, 4.6}, {9.4, 4.6}});
    p.FillPath();
    p.RRect(7, 7, 10, 12.4, 1.6);
    // Openings are painted over in back, not cut out, so they look like holes only where back
    // matches the surface behind the icon. The other icons do the same.
    p.Fill(back);
    p.RRect(8.8, 9, 6.4, 8.4, 1.4);
    p.Fill(colour);
    p.Begin();
    // The flame runs from its tip down to (14, 14.4), half round to (10, 14.4) and back to the
    // tip. Each piece starts where the last one ends, so the outline has no stray joining line.
    p.M(12, 10.6);
    p.C(13.4, 12.4, 14, 13.4, 14, 14.4);
    p.Arc(12, 14.4, 2, 0, kPi);
    p.C(10, 13.4, 10.6, 12.4, 12, 10.6);
    p.FillPath();
    p.RRect(6.2, 19, 11.6, 2.6, 1.2);
    p.c.Restore();
}

// The menus' and settings' controls.
bool PaintControlIcon(Pen& p, int kind, const Rgba& colour, const Rgba& back) {
    Context& c = p.c;
    // Each of the four painters returns true once it has drawn the kind and false when it has no
    // case for it; Shapes uses that to try the next one.
    switch (kind) {
    case IconPlay:
        p.Poly({{8, 4.5}, {19.5, 12}, {8, 19.5}});
        // The same path is filled and then stroked, which pushes the edge out by half the line
        // width, 1.2 units here. The restart arrow and the roof use the same trick.
        c.SetLineWidth(2.4);
        p.FillPath();
        c.Stroke();
        break;
    case IconGear:
        for (int i = 0; i < 8; ++i) {
            // Save and Restore around each tooth keep the turns from adding up: tooth i stands at
            // i times 45 degrees. A tooth reaches from radius 11 in to 5, so it overlaps the ring,
            // which covers radius 4.2 to 7.8, and no gap shows.
            c.Save();
            c.Translate(12, 12);
            c.Rotate(i * kPi / 4);
            p.RRect(-2.4, -11, 4.8, 6, 1.4);
            c.Restore();
        }
        p.Begin();
        p.Arc(12, 12, 6, 0, 2 * kPi);
        p.Stroke(3.6);
        break;
    case IconBack:
        p.Begin();
        p.M(19.5, 12);
        p.L(5.5, 12);
        p.M(11, 6);
        p.L(5, 12);
        p.L(11, 18);
        p.Stroke(2.8);
        break;
    case IconRestart:
        p.Begin();
        // The arc spans 1.87 pi, about 337 degrees, leaving a gap at the upper left. The arrowhead
        // drawn next covers the arc's starting end, near (9.4, 6).
        p.Arc(12, 12.5, 7, -0.62 * kPi, 1.25 * kPi);
        p.Stroke(2.8);
        p.Poly({{8.2, 1.8}, {8.4, 7.4}, {13.6, 5.6}});
        c.SetLineWidth(1.6);
        p.FillPath();
        c.Stroke();
        break;
    case IconHome:
    // Both kinds share one drawing, so a change here alters both icons.
    case IconHouse:
        p.Poly({{2.8, 11.8}, {12, 3.8}, {21.2, 11.8}});
        c.SetLineWidth(2.2);
        p.FillPath();
        c.Stroke();
        p.RRect(5.5, 10.5, 13, 10.5, 2);
        p.Fill(back);
        p.RRect(10.2, 14.5, 3.6, 6.5, 1.4);
        break;
    case IconLock:
        p.Begin();
        // The arc ends at (17, 10), from where the right leg goes on; the left leg needs its own
        // move. Both legs reach down to 12, and the body, which starts at 11 and is drawn
        // afterwards, hides their ends.
        p.Arc(12, 10, 5, kPi, 0);
        p.L(17, 12);
        p.M(7, 12);
        p.L(7, 10);
        p.Stroke(2.6);
        p.RRect(4.5, 11, 15, 10.5, 2.6);
        p.Fill(back);
        p.Circle(12, 15.4, 1.6);
        p.Rect(11.3, 15.4, 1.4, 3);
        break;
    case IconCheck:
        p.Begin();
        p.M(4.5, 12.5);
        p.L(9.6, 17.6);
        p.L(19.5, 6.5);
        p.Stroke(3);
        break;
    case IconClose:
        p.Begin();
        p.M(6, 6);
        p.L(18, 18);
        p.M(18, 6);
        p.L(6, 18);
        p.Stroke(2.8);
        break;
    case IconStar:
        p.Begin();
        for (int i = 0; i < 10; ++i) {
            // Ten points 36 degrees apart take turns between radius 10 and 4.4. The quarter turn
            // subtracted puts the first point straight up, at (12, 2.6).
            const double a = i * kPi / 5 - kPi / 2, r = i % 2 == 0 ? 10 : 4.4;
            const double x = 12 + r * std::cos(a), y = 12.6 + r * std::sin(a);
            if (i == 0)
                p.M(x, y);
            else
                p.L(x, y);
        }
        p.Close();
        p.FillPath();
        break;
    case IconChevron:
        p.Begin();
        p.M(9, 5);
        p.L(16, 12);
        p.L(9, 19);
        p.Stroke(3);
        break;
    case IconUp:
        p.Begin();
        p.M(12, 20);
        p.L(12, 5);
        p.M(5.5, 11);
        p.L(12, 4.5);
        p.L(18.5, 11);
        p.Stroke(2.8);
        break;
    case IconSpeaker:
        p.Poly({{3, 9}, {7.5, 9}, {12.5, 4.5}, {12.5, 19.5}, {7.5, 15}, {3, 15}});
        p.FillPath();
        p.Begin();
        p.Arc(13, 12, 4.4, -5 * kPi / 16, 5 * kPi / 16);
        p.Stroke(2.2);
        // The outer sound wave is a path of its own but keeps the 2.2 width from the inner one.
        p.Begin();
        p.Arc(13, 12, 8.2, -5 * kPi / 16, 5 * kPi / 16);
        c.Stroke();
        break;
    case IconScreen:
        p.RRect(2.5, 4, 19, 13, 2.4);
        p.Fill(back);
        p.RRect(4.6, 6.1, 14.8, 8.8, 1);
        // Going back to colour paints the display and also the stand below it, which would
        // otherwise come out in back.
        p.Fill(colour);
        p.Rect(10.8, 17, 2.4, 3);
        p.RRect(7, 19.4, 10, 2.2, 1.1);
        break;
    case IconPad:
        p.Begin();
        p.M(7, 7);
        p.L(17, 7);
        p.C(21, 7, 23, 13, 22.4, 17);
        p.C(21.8, 20.4, 18.6, 20.4, 17, 17.6);
        p.L(15.6, 15.4);
        p.L(8.4, 15.4);
        p.L(7, 17.6);
        p.C(5.4, 20.4, 2.2, 20.4, 1.6, 17);
        p.C(1, 13, 3, 7, 7, 7);
        p.Close();
        p.FillPath();
        p.Fill(back);
        // Two bars of equal size cross at (8, 11) to make the direction pad.
        p.Rect(5.6, 10.2, 4.8, 1.6);
        p.Rect(7.2, 8.6, 1.6, 4.8);
        p.Circle(16.4, 9.8, 1.2);
        p.Circle(18.4, 12.2, 1.2);
        break;
    case IconAccess:
        p.Begin();
        p.Arc(12, 12, 10, 0, 2 * kPi);
        p.Stroke(1.8);
        p.Circle(12, 6.6, 1.9);
        p.Begin();
        p.M(6.4, 9.6);
        p.L(17.6, 9.6);
        p.M(12, 9.8);
        p.L(12, 14);
        p.L(9, 18.6);
        p.M(12, 14);
        p.L(15, 18.6);
        p.Stroke(2);
        break;
    case IconBell:
        p.Begin();
        p.M(12, 3.4);
        p.C(7.6, 3.4, 6, 7, 6, 10.6);
        p.L(6, 14.4);
        p.L(3.4, 17.6);
        p.L(20.6, 17.6);
        p.L(18, 14.4);
        p.L(18, 10.6);
        p.C(18, 7, 16.4, 3.4, 12, 3.4);
        p.Close();
        p.FillPath();
        p.Circle(12, 2.8, 1.7);
        p.Circle(12, 19.8, 2.3);
        break;
    default: return false;
    }
    return true;
}

// The weather and the warmth.
bool PaintWeatherIcon(Pen& p, int kind, const Rgba& colour, const Rgba& back) {
    Context& c = p.c;
    switch (kind) {
    case IconSun:
        // The sun replaces the caller's colour with Gold for both fill and stroke; the Restore in
        // DrawIcon undoes that.
        p.Fill(Gold);
        p.StrokeColour(Gold);
        p.Circle(12, 12, 5);
        for (int j = 0; j < 8; ++j) {
            // Rays stand 45 degrees apart and run from radius 8 to 10.6, clear of the disc, whose
            // radius is 5.
            const double a = j * kPi / 4;
            p.Begin();
            p.M(12 + 8 * std::cos(a), 12 + 8 * std::sin(a));
            p.L(12 + 10.6 * std::cos(a), 12 + 10.6 * std::sin(a));
            p.Stroke(2.2);
        }
        break;
    case IconMoon:
        p.Circle(12, 12, 8.4);
        // The second disc, in back, covers part of the first and leaves the crescent, so the order
        // matters. Colour has to return before the two small discs.
        p.Fill(back);
        p.Circle(16.2, 8.6, 7.2);
        p.Fill(colour);
        p.Circle(18.6, 15.8, 1);
        p.Circle(15.2, 19.4, 0.8);
        break;
    case IconThermo:
        p.RRect(9, 2.5, 6, 14, 3);
        p.Circle(12, 18, 4.6);
        // The empty bore in back spans y 4.3 to 13.3. The column in colour then starts at 8.8 and
        // runs into the bulb, so the stretch from 4.3 to 8.8 reads as empty.
        p.Fill(back);
        p.RRect(10.8, 4.3, 2.4, 9, 1.2);
        p.Fill(colour);
        p.RRect(10.8, 8.8, 2.4, 6, 1.2);
        break;
    case IconSnow:
        // Set once before the loop: each Save inside it takes this width along, and each Restore
        // returns to it.
        c.SetLineWidth(2.2);
        for (int k = 0; k < 3; ++k) {
            c.Save();
            c.Translate(12, 12);
            // Three full lines turned by 0, 60 and 120 degrees make six arms. The inner loop
            // mirrors the side twigs with s at -1 and 1, so both ends of a line get a pair.
            c.Rotate(k * kPi / 3);
            p.Begin();
            p.M(0, -10);
            p.L(0, 10);
            for (int s = -1; s <= 1; s += 2) {
                p.M(0, 6.2 * s);
                p.L(-3, 9 * s);
                p.M(0, 6.2 * s);
                p.L(3, 9 * s);
            }
            c.Stroke();
            c.Restore();
        }
        p.Circle(12, 12, 2.2);
        break;
    case IconDrop:
        p.Begin();
        p.M(12, 2.5);
        p.C(15, 8, 19, 11, 19, 15);
        // The half circle starts at (19, 15), where the right side ends, and stops at (5, 15),
        // where the left side begins.
        p.Arc(12, 15, 7, 0, kPi);
        p.C(5, 11, 9, 8, 12, 2.5);
        p.FillPath();
        break;
    case IconWave:
        p.Begin();
        p.M(3, 9);
        p.C(6, 5, 9, 13, 12, 9);
        p.C(15, 5, 18, 13, 21, 9);
        p.Stroke(2.4);
        p.Begin();
        p.M(3, 16);
        p.C(6, 12, 9, 20, 12, 16);
        p.C(15, 12, 18, 20, 21, 16);
        // The lower wave is the upper one moved down by 7 units, stroked with the width already
        // set.
        c.Stroke();
        break;
    case IconGale:
        c.Save();
        // Moving before scaling keeps the offset in full units: x becomes 0.86x - 3.4. The
        // lantern's base, 6.2 to 17.8 wide, lands at about 1.9 to 11.9, which leaves the right
        // side free for the gusts.
        c.Translate(-3.4, 1);
        c.Transform(0.86, 0, 0, 0.86, 0, 0);
        Lantern(p, colour, back);
        c.Restore();
        p.Begin();
        p.M(15.4, 8.4);
        p.L(20.4, 8.4);
        p.C(23, 8.4, 23, 5, 20.6, 5.2);
        p.M(16.4, 12.6);
        p.L(22.4, 12.6);
        p.M(15.4, 16.8);
        p.L(19.8, 16.8);
        p.C(22.6, 16.8, 22.6, 20.2, 20.2, 20);
        p.Stroke(1.9);
        break;
    default: return false;
    }
    return true;
}

// The camp: fire, logs, people and what stands in the snow.
bool PaintCampIcon(Pen& p, int kind, const Rgba& colour, const Rgba& back) {
    Context& c = p.c;
    switch (kind) {
    case IconEmber:
        // The flame has fixed colours, Gold outside and Terra inside, and uses neither colour nor
        // back. The inner flame must come second or the outer one would cover it.
        p.Fill(Gold);
        p.Begin();
        p.M(12, 1.5);
        p.C(14, 6.5, 20, 9.5, 20, 15.5);
        p.Arc(12, 15.5, 8, 0, kPi);
        // From the left end of the half circle the outline climbs to a side tongue at (7.5, 6.5),
        // dips to (10.8, 10.8) and returns to the main tip.
        p.C(4, 11.5, 6.5, 9.5, 7.5, 6.5);
        p.C(8.3, 9, 9.6, 10.2, 10.8, 10.8);
        p.C(10.3, 7.5, 10.8, 4, 12, 1.5);
        p.Close();
        p.FillPath();
        p.Fill(Terra);
        p.Begin();
        p.M(12, 11.5);
        p.C(13.5, 14, 16.4, 15.4, 16.4, 18.6);
        p.Arc(12, 18.6, 4.4, 0, kPi);
        p.C(7.6, 16.6, 9.4, 15.2, 10.2, 13.6);
        p.C(10.7, 14.8, 11.3, 15.3, 12, 15.4);
        p.Close();
        p.FillPath();
        break;
    case IconPerson:
        p.Circle(12, 8.6, 4.6);
        p.Begin();
        // The half circle is left open; filling treats it as closed along its chord, which gives
        // the cap over the head.
        p.Arc(12, 7.4, 5, kPi, 0);
        p.FillPath();
        p.Circle(12, 2.2, 1.7);
        p.Begin();
        p.M(4, 21.5);
        p.C(4, 16.3, 7.6, 13.6, 12, 13.6);
        p.C(16.4, 13.6, 20, 16.3, 20, 21.5);
        p.Close();
        p.FillPath();
        break;
    case IconLog:
        // Bark, shadow, cut end and ring are laid one over the other in fixed colours, so the icon
        // looks alike whatever colour the caller asks for.
        p.Fill(HexColour("8B5A3A"));
        p.RRect(2, 7, 18, 10, 5);
        p.Fill(HexColour("6E452C"));
        p.RRect(4, 12.6, 13, 2.4, 1.2);
        p.Fill(HexColour("E2BF8F"));
        p.Ellipse(19, 12, 4, 5);
        p.StrokeColour(HexColour("B48A5C"));
        p.Begin();
        c.Ellipse(19, 12, 2, 2.6, 0, 0, 2 * kPi);
        p.Stroke(1.2);
        break;
    case IconSprout:
        // Stem, leaves and foot have fixed colours too. The stem comes first, so the leaves, which
        // start at (12, 12) and (12, 10), cover its upper part.
        p.StrokeColour(HexColour("3F7F5A"));
        p.Begin();
        p.M(12, 21);
        p.L(12, 11);
        p.Stroke(2.4);
        p.Fill(HexColour("5E9E45"));
        p.Begin();
        p.M(12, 12);
        p.C(10, 5, 4, 5, 2.5, 6.5);
        p.C(4, 12, 9, 13, 12, 12);
        p.FillPath();
        p.Fill(HexColour("7CB45A"));
        p.Begin();
        p.M(12, 10);
        p.C(14, 3, 20, 2, 21.5, 3.5);
        p.C(20, 9.5, 15, 11, 12, 10);
        p.FillPath();
        p.Fill(Gold);
        p.Circle(12, 21, 2.2);
        break;
    case IconFlag:
        p.Begin();
        p.M(6, 21.5);
        p.L(6, 3);
        p.Stroke(2.4);
        p.Poly({{6.5, 3.5}, {19.5, 7.5}, {6.5, 12.5}});
        p.FillPath();
        break;
    case IconWolf:
        p.Poly({{4, 5}, {9, 9}, {15, 9}, {20, 5}, {19.5, 13}, {14.5, 20.5}, {9.5, 20.5}, {4.5, 13}});
        p.FillPath();
        // The eyes go on after the head and in back, so they seem to look through it.
        p.Fill(back);
        p.Circle(9.4, 13, 1.3);
        p.Circle(14.6, 13, 1.3);
        break;
    case IconTorch:
        p.Begin();
        p.M(12, 1.6);
        p.C(14.6, 5, 17, 7, 17, 9.6);
        p.Arc(12, 9.6, 5, 0, kPi);
        p.C(7, 7, 9.4, 5, 12, 1.6);
        p.FillPath();
        // The hollow of the flame is a smaller flame in back. Colour is then set again for the
        // bowl and handle.
        p.Fill(back);
        p.Begin();
        p.M(12, 6.8);
        p.C(13.4, 8.6, 14.4, 9.6, 14.4, 10.8);
        p.Arc(12, 10.8, 2.4, 0, kPi);
        p.C(9.6, 9.6, 10.6, 8.6, 12, 6.8);
        p.FillPath();
        p.Fill(colour);
        p.Poly({{6.6, 14.6}, {17.4, 14.6}, {15.6, 18}, {8.4, 18}});
        p.FillPath();
        p.RRect(10.8, 17.4, 2.4, 5.4, 1.2);
        break;
    case IconLantern: Lantern(p, colour, back); break;
    case IconHorn:
        p.Begin();
        p.M(2.6, 15.2);
        p.L(2.6, 12.6);
        p.C(7, 12.4, 10.4, 10.6, 13.6, 6.4);
        p.L(16.4, 5);
        p.L(17, 18.4);
        p.L(14.4, 17.8);
        p.C(10.4, 15.6, 7, 15.2, 2.6, 15.2);
        p.Close();
        p.FillPath();
        p.Begin();
        // The strap is stroked at 1.4 and the sound arcs at 1.9; the last arc has no width of its
        // own and takes the one before it.
        p.M(5.4, 13.4);
        p.C(6.4, 19.6, 12.4, 20.4, 14, 17);
        p.Stroke(1.4);
        p.Begin();
        p.Arc(16.6, 11.7, 4.2, -5 * kPi / 16, 5 * kPi / 16);
        p.Stroke(1.9);
        p.Begin();
        p.Arc(16.6, 11.7, 7.2, -5 * kPi / 17, 5 * kPi / 17);
        c.Stroke();
        break;
    default: return false;
    }
    return true;
}

// The player's kit, perks and rewards.
bool PaintKitIcon(Pen& p, int kind, const Rgba& colour, const Rgba& back) {
    Context& c = p.c;
    switch (kind) {
    case IconTrophy:
        p.Begin();
        p.M(6.5, 3);
        p.L(17.5, 3);
        p.L(17.5, 7);
        p.C(17.5, 11.6, 15, 14, 12, 14);
        p.C(9, 14, 6.5, 11.6, 6.5, 7);
        p.Close();
        p.FillPath();
        p.Begin();
        p.M(6.6, 5);
        p.C(2.2, 5, 2.4, 11, 7.6, 11.4);
        p.M(17.4, 5);
        p.C(21.8, 5, 21.6, 11, 16.4, 11.4);
        p.Stroke(2);
        p.Rect(10.8, 13.4, 2.4, 4.6);
        p.RRect(7.5, 17.6, 9, 3.6, 1.6);
        p.Fill(back);
        // The shine is back at 45 percent, so it tints the cup instead of cutting a hole in it.
        // Alpha lasts like any other state, hence the reset to 1 straight after.
        c.SetGlobalAlpha(0.45);
        p.RRect(8.6, 4.6, 2.2, 6, 1.1);
        c.SetGlobalAlpha(1);
        break;
    case IconPack:
        p.Begin();
        p.Arc(12, 6.5, 3.4, kPi, 0);
        p.Stroke(2.2);
        // The body covers the lower ends of the handle drawn just before it; the pocket and seam
        // then go on top in back.
        p.RRect(5, 6, 14, 15.5, 4.5);
        p.Fill(back);
        p.RRect(8, 14, 8, 5, 2);
        p.Rect(5.5, 10.2, 13, 1.4);
        break;
    case IconAxe:
        p.Begin();
        p.M(6, 21);
        p.L(15.5, 5.5);
        p.Stroke(2.8);
        p.Begin();
        p.M(12.6, 4.2);
        p.L(18.6, 2.4);
        p.C(21.6, 6, 21.2, 10.6, 18, 12.6);
        p.L(15.6, 8.4);
        p.Close();
        p.FillPath();
        break;
    case IconCoat:
        // The outline mirrors about x = 12: each point on the left has a partner whose x adds up
        // to 24 with it, such as 2.6 and 21.4. Move points in pairs to keep the coat even.
        p.Poly({{8.4, 3}, {4.4, 5.6}, {2.6, 14}, {5.6, 15}, {6.6, 10.6}, {6.6, 21}, {17.4, 21}, {17.4, 10.6},
                {18.4, 15}, {21.4, 14}, {19.6, 5.6}, {15.6, 3}, {12, 7}});
        p.FillPath();
        p.StrokeColour(back);
        p.Begin();
        p.M(12, 7.5);
        p.L(12, 20.5);
        p.Stroke(1.3);
        break;
    case IconHat:
        p.Begin();
        p.Arc(12, 15, 8, kPi, 0);
        p.FillPath();
        p.RRect(3.4, 14, 17.2, 5.4, 2.4);
        p.Circle(12, 5.4, 2.8);
        p.Fill(back);
        c.SetGlobalAlpha(0.5);
        // Four ribs start at x 6, 9.8, 13.6 and 17.4, all inside the brim, which spans 3.4 to
        // 20.6. They are half transparent, so alpha is reset once they are done.
        for (int i = 0; i < 4; ++i) p.Rect(6 + 3.8 * i, 14.8, 1.2, 3.8);
        c.SetGlobalAlpha(1);
        break;
    case IconCleats:
        p.Begin();
        p.M(6, 2.8);
        p.L(13.4, 2.8);
        p.L(13.4, 11);
        p.C(17.8, 11.6, 21, 13, 21, 16.4);
        p.L(21, 17.6);
        p.L(5, 17.6);
        p.L(5, 9);
        p.Close();
        p.FillPath();
        p.Fill(back);
        p.Rect(6, 6, 7.4, 1.2);
        p.Rect(5.4, 15.2, 15.6, 1);
        // The bands above were painted in back, so colour must return for the spikes.
        p.Fill(colour);
        for (int m = 0; m < 5; ++m) {
            // Spike centres run 6.4, 9.8, 13.2, 16.6 and 20. Their tops at 17.4 lie just inside
            // the sole, which ends at 17.6, so no seam shows between them.
            const double cx = 6.4 + 3.4 * m;
            p.Poly({{cx - 1.3, 17.4}, {cx + 1.3, 17.4}, {cx, 21.6}});
            p.FillPath();
        }
        break;
    case IconAura: {
        p.Begin();
        p.Arc(12, 21.5, 6.6, kPi, 0);
        p.Close();
        p.FillPath();
        p.Circle(12, 11, 3.5);
        p.Begin();
        // Negative angles point up. The values sit evenly on either side of -1.57, straight up, at
        // distances of 0.38 and 0.98, and the rays circle the head's centre at (12, 11). All five
        // share one path and one stroke.
        for (double a : {-2.55, -1.95, -1.57, -1.19, -0.59}) {
            p.M(12 + 6.3 * std::cos(a), 11 + 6.3 * std::sin(a));
            p.L(12 + 8.6 * std::cos(a), 11 + 8.6 * std::sin(a));
        }
        p.Stroke(1.9);
        const double sparks[2][3] = {{4, 15, 2.6}, {20.2, 14, 2.2}};
        for (const auto& s : sparks) {
            // Each row holds a centre and a radius. A spark is two thin crossed diamonds, each 0.3
            // of the radius at its half width: the first reaches from y 12.4 to 17.6 and only 0.78
            // to either side.
            const double x = s[0], y = s[1], r = s[2];
            p.Poly({{x, y - r}, {x + 0.3 * r, y}, {x, y + r}, {x - 0.3 * r, y}});
            p.FillPath();
            p.Poly({{x - r, y}, {x, y + 0.3 * r}, {x + r, y}, {x, y - 0.3 * r}});
            p.FillPath();
        }
        break;
    }
    case IconGift:
        p.RRect(4, 10.5, 16, 10.5, 1.6);
        p.RRect(2.8, 7, 18.4, 4.6, 1.4);
        p.Fill(back);
        // The ribbon is painted in back over box and lid together; the cross line sits at 11.6,
        // exactly where the lid ends.
        p.Rect(10.9, 7, 2.2, 14);
        p.Rect(2.8, 11.6, 18.4, 1);
        p.StrokeColour(colour);
        p.Begin();
        p.M(12, 7);
        p.C(9, 2.5, 5.5, 4.5, 8, 7);
        p.M(12, 7);
        p.C(15, 2.5, 18.5, 4.5, 16, 7);
        p.Stroke(1.8);
        break;
    default: return false;
    }
    return true;
}

void Shapes(Pen& p, int kind, const Rgba& colour, const Rgba& back) {
    // The chain stops at the first painter that returns true, so a kind is drawn at most once, and
    // one given a case in two painters would use the earlier. If all four return false, nothing is
    // drawn.
    PaintControlIcon(p, kind, colour, back) || PaintWeatherIcon(p, kind, colour, back) ||
        PaintCampIcon(p, kind, colour, back) || PaintKitIcon(p, kind, colour, back);
}

}  // namespace

const std::vector<IconEntry>& IconNames() {
    // Built on the first call and kept for the rest of the run, so returned references and name
    // pointers stay valid. The numbers must match the Icon constants used in the painters' cases;
    // a new icon needs both an entry here and a case there.
    static const std::vector<IconEntry> names{
        {"none", 0},     {"play", 1},    {"gear", 2},     {"ember", 3},    {"back", 4},     {"restart", 5},
        {"home", 6},     {"sun", 7},     {"moon", 8},     {"person", 9},   {"log", 10},     {"house", 11},
        {"thermo", 12},  {"lock", 13},   {"sprout", 14},  {"flag", 15},    {"snow", 16},    {"trophy", 17},
        {"pack", 18},    {"axe", 19},    {"coat", 20},    {"hat", 21},     {"check", 22},   {"close", 23},
        {"star", 24},    {"chevron", 25}, {"up", 26},     {"drop", 27},    {"wolf", 28},    {"wave", 29},
        {"speaker", 30}, {"screen", 31}, {"pad", 32},     {"access", 33},  {"gift", 34},    {"bell", 35},
        {"aura", 36},    {"torch", 37},  {"cleats", 38},  {"lantern", 39}, {"gale", 40},    {"horn", 41}};
    return names;
}

// Names must match exactly, including case. An unknown name gives -1, which tells it apart from
// "none", a valid name with kind 0.
int IconByName(const std::string& name) {
    for (const IconEntry& e : IconNames())
        if (name == e.name) return e.kind;
    return -1;
}

// An unknown kind falls back to "none", so a failed IconByName passed through here comes out as
// "none" and not as a null pointer.
const char* IconNameOf(int kind) {
    for (const IconEntry& e : IconNames())
        if (e.kind == kind) return e.name;
    return "none";
}

// The point (x, y) is the icon's top left corner, not its middle. At size 48 the scale is 2, so
// the grid's centre (12, 12) lands at (x + 24, y + 24). Kind 0 leaves before touching the context.
void DrawIcon(Context& c, int kind, double x, double y, double size, const Rgba& colour, const Rgba& back) {
    if (kind == 0) return;
    c.Save();
    // The move comes before the scaling, so x and y stay in the caller's units.
    c.Transform(1, 0, 0, 1, x, y);
    const double k = size / 24;
    c.Transform(k, 0, 0, k, 0, 0);
    // The painters count on starting with both fill and stroke in colour; many shapes never set
    // either.
    c.SetFillStyle(Paint::Solid(colour));
    c.SetStrokeStyle(Paint::Solid(colour));
    c.SetLineCap(1);
    Pen pen{c};
    Shapes(pen, kind, colour, back);
    // Brings back the caller's transform, colours, line settings and alpha, so painters may leave
    // them changed.
    c.Restore();
}

}  // namespace Nivo::Ui
