#pragma once
// Small shorthands the painters share: colours from hex numbers, solid paints, filled shapes.
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <numbers>

#include "Games/Nivo/Art/NivoDraw.h"

namespace Nivo::Draw::Art {

using Vorn::Canvas2D::Paint;

inline constexpr double kPi = std::numbers::pi;

// 0xRRGGBB with an alpha rounded to 1/255, as the byte constructor does.
inline Rgba Hex(uint32_t rgb, double alpha = 1) {
    return Rgba(static_cast<int>((rgb >> 16) & 255), static_cast<int>((rgb >> 8) & 255), static_cast<int>(rgb & 255),
                alpha);
}
// The colour with its alpha multiplied by k.
inline Rgba Times(Rgba c, double k) {
    c.a = static_cast<float>(c.a * k);
    return c;
}
inline Rgba WithAlpha(Rgba c, double a) {
    c.a = static_cast<float>(a);
    return c;
}
inline double Frac(double v) { return v - std::floor(v); }
inline double Clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

inline void SetFill(Context& c, const Rgba& colour) { c.SetFillStyle(Paint::Solid(colour)); }
inline void SetStroke(Context& c, const Rgba& colour) { c.SetStrokeStyle(Paint::Solid(colour)); }

inline void Translate(Context& c, double x, double y) { c.Transform(1, 0, 0, 1, x, y); }
inline void Scale(Context& c, double sx, double sy) { c.Transform(sx, 0, 0, sy, 0, 0); }
// Saves, moves to the foot point and applies the pop-in scale; the caller restores.
inline void Stand(Context& c, double x, double y, double age) {
    c.Save();
    Translate(c, x, y);
    const double s = PopIn(age);
    Scale(c, s, s);
}

// Filled at once through the transform; the path is untouched.
inline void Rect(Context& c, double x, double y, double w, double h, const Rgba& colour) {
    SetFill(c, colour);
    c.FillRect(x, y, w, h);
}
inline void RRect(Context& c, double x, double y, double w, double h, double r, const Rgba& colour) {
    SetFill(c, colour);
    FillRoundRect(c, x, y, w, h, r);
}
inline void RRect4(Context& c, double x, double y, double w, double h, double tl, double tr, double br, double bl,
                   const Rgba& colour) {
    SetFill(c, colour);
    RoundRectPathRadii(c, x, y, w, h, tl, tr, br, bl);
    c.Fill();
}
inline void Ellipse(Context& c, double x, double y, double rx, double ry, const Rgba& colour) {
    SetFill(c, colour);
    FillEllipse(c, x, y, rx, ry);
}
inline void Circle(Context& c, double x, double y, double r, const Rgba& colour) {
    SetFill(c, colour);
    FillCircle(c, x, y, r);
}

struct Pt {
    double x, y;
};
// A new path of straight lines through the points, closed.
inline void PolyPath(Context& c, std::initializer_list<Pt> points) {
    c.BeginPath();
    bool first = true;
    for (const Pt& p : points) {
        if (first)
            c.MoveTo(p.x, p.y);
        else
            c.LineTo(p.x, p.y);
        first = false;
    }
    c.ClosePath();
}
inline void Poly(Context& c, std::initializer_list<Pt> points, const Rgba& colour) {
    SetFill(c, colour);
    PolyPath(c, points);
    c.Fill();
}
inline void Line(Context& c, double x0, double y0, double x1, double y1) {
    c.BeginPath();
    c.MoveTo(x0, y0);
    c.LineTo(x1, y1);
    c.Stroke();
}

// A straight band of the given width filled with the fill paint. Inside a clip this stands in
// for a stroke: the canvas clips fills but not strokes.
inline void FillLine(Context& c, double x0, double y0, double x1, double y1, double width) {
    const double dx = x1 - x0, dy = y1 - y0, l = std::hypot(dx, dy);
    if (!(l > 0)) return;
    const double nx = -dy / l * width / 2, ny = dx / l * width / 2;
    PolyPath(c, {{x0 + nx, y0 + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {x0 - nx, y0 - ny}});
    c.Fill();
}

// The shadow colour under people, trees and buildings.
inline Rgba ShadowColour(double alpha) { return Hex(0x1E3234, alpha); }

}  // namespace Nivo::Draw::Art
