// The `pix` table: pixel art in named targets, composed and presented at a whole scale. Each
// entry reads its arguments, clamps them in floating point and calls one renderer operation.
#include <cmath>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "Games/Ferrant/Session/Session.h"
#include "Games/Ferrant/Session/Tables.h"

namespace Ferrant {

namespace {

// Radii past this would only spend native time where no instruction budget reaches.
constexpr int kMaxRadius = 16384;

}  // namespace

// Fills one rect per pixel row from cy - R to cy + R. The rows don't overlap, so a translucent
// disc blends each pixel once. A radius of 0 leaves the single row i = 0, one pixel wide, and a
// radius clamped to -1 makes the loop run from 1 to -1, so nothing is drawn.
void Disc(Renderer& r, double cx, double cy, double radius, double colour, double alpha) {
    const int R = ClampToInt(radius, -1, kMaxRadius, -1);
    for (int i = -R; i <= R; ++i) {
        // Half the row's width, rounded to the nearest pixel. With R = 3, row i = 2 gives sqrt(5)
        // = 2.24, so half = 2 and the row is 5 pixels wide; row i = 3 gives 0, one pixel.
        const int half = int(std::floor(std::sqrt(double(R) * R - double(i) * i) + 0.5));
        r.FillRect(cx - half, cy + i, 2.0 * half + 1, 1, colour, alpha);
    }
}

// Midpoint circle: walks one eighth of the outline from (0, R) to the diagonal using integers
// only, and mirrors each step into the other seven eighths. With R = 3 it visits (0, 3), (1, 3)
// and (2, 2).
void Ring(Renderer& r, double cx, double cy, double radius, double colour, double alpha) {
    const int R = ClampToInt(radius, -1, kMaxRadius, -1);
    if (R < 0) return;
    int x = 0, y = R, d = 1 - R;
    // Each dot is rounded to its nearest whole pixel, so a fractional centre still gives dots on
    // the pixel grid; Disc passes its centre on unrounded.
    auto dot = [&](double px, double py) { r.FillRect(std::floor(px + 0.5), std::floor(py + 0.5), 1, 1, colour, alpha); };
    while (y >= x) {
        dot(cx + y, cy + x);
        dot(cx + x, cy + y);
        dot(cx - x, cy + y);
        dot(cx - y, cy + x);
        dot(cx - y, cy - x);
        dot(cx - x, cy - y);
        dot(cx + x, cy - y);
        dot(cx + y, cy - x);
        // d is negative while the outline can keep its y for the next x; otherwise y moves in by
        // one. For R = 3, d goes -2, 1, 2, so y stays at 3 once and then drops to 2.
        if (d < 0) {
            d += 2 * x + 3;
        } else {
            d += 2 * (x - y) + 5;
            --y;
        }
        ++x;
    }
}

// The lambdas keep raw pointers to the session and its renderer, so the session must outlive every
// Lua call into this table.
void BindPix(Session& s, sol::table pix) {
    Renderer* r = &s.renderer;
    Session* session = &s;
    // The size is cut to whole art pixels before scaling: a width of 12.9 at detail 2 gives 24,
    // not 25. The 4096 limit applies after scaling, so at detail 8 a target is at most 512 art
    // pixels wide.
    pix.set_function("target", [r](const std::string& name, double w, double h) {
        r->SetTarget(name, ClampToInt(std::trunc(w) * r->pixelScale, 1, 4096, 1),
                     ClampToInt(std::trunc(h) * r->pixelScale, 1, 4096, 1));
        // Transform, alpha and clip start afresh with each target, so a script has to set them
        // after pix.target, not before.
        r->a = r->d = 1;
        r->b = r->c = r->e = r->f = 0;
        r->alpha = 1;
        r->SetClip(false, 0, 0, 0, 0);
    });
    pix.set_function("clear", [r](double colour, std::optional<double> alpha, std::optional<bool> depth) {
        r->Clear(colour, alpha.value_or(1), depth.value_or(true));
    });
    pix.set_function("rect", [r](double x, double y, double w, double h, double colour, std::optional<double> alpha) {
        r->FillRect(x, y, w, h, colour, alpha.value_or(1));
    });
    pix.set_function("image", [r](const std::string& name, double sx, double sy, double sw, double sh, double dx,
                                  double dy, double dw, double dh, std::optional<double> alpha, std::optional<double> tint) {
        const Renderer::Picture& p = r->LoadPicture(name);
        const auto rgb = static_cast<unsigned>(ClampToInt(tint.value_or(16777215), 0, 16777215, 0));
        // The source rect is in picture pixels and turns into texture coordinates here: sx = 2 and
        // sw = 2 in a picture 4 wide give 0.5 to 1.
        r->PushQuad(p.texture, dx, dy, dw, dh, sx / p.width, sy / p.height, (sx + sw) / p.width,
                    (sy + sh) / p.height, int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF),
                    alpha.value_or(1));
    });
    pix.set_function("disc", [r](double cx, double cy, double radius, double colour, std::optional<double> alpha) {
        Disc(*r, cx, cy, radius, colour, alpha.value_or(1));
    });
    pix.set_function("ring", [r](double cx, double cy, double radius, double colour, std::optional<double> alpha) {
        Ring(*r, cx, cy, radius, colour, alpha.value_or(1));
    });
    pix.set_function("line", [r](double x0, double y0, double x1, double y1, double colour, std::optional<double> alpha,
                                 std::optional<double> width) {
        r->DrawLine(x0, y0, x1, y1, colour, alpha.value_or(1), width.value_or(1));
    });
    // Goes through LoadPicture as image does, so asking for a size needs the picture itself; has
    // only asks whether the name exists.
    pix.set_function("info", [r](const std::string& name) {
        const Renderer::Picture& p = r->LoadPicture(name);
        return std::make_tuple(p.width, p.height, p.x0, p.y0, p.x1, p.y1);
    });
    pix.set_function("has", [r](const std::string& name) { return r->HasPicture(name); });
    pix.set_function("warm", [session](sol::table names, std::optional<bool> urgent) {
        session->WarmPictures(names, urgent.value_or(false));
    });
    pix.set_function("names", [session](sol::this_state L, const std::string& prefix) {
        return session->PictureNames(L, prefix);
    });
    // Replaces the whole transform; successive calls don't multiply.
    pix.set_function("xf", [r](double a, double b, double c, double d, double e, double f) {
        r->a = a;
        r->b = b;
        r->c = c;
        r->d = d;
        r->e = e;
        r->f = f;
    });
    // The comparison is false for NaN, so NaN and negative values both become 0.
    pix.set_function("alpha", [r](double a) { r->alpha = a > 0 ? std::min(a, 1.0) : 0.0; });
    pix.set_function("clip", [r](double x, double y, double w, double h) { r->SetClip(true, x, y, w, h); });
    pix.set_function("unclip", [r] { r->SetClip(false, 0, 0, 0, 0); });
    pix.set_function("blit", [r](const std::string& name, std::optional<double> alpha, std::optional<double> sx, std::optional<double> sy,
                                 std::optional<double> sw, std::optional<double> sh) {
        r->DrawTarget(name, alpha.value_or(1), nullptr, 0, sx.value_or(0), sy.value_or(0), sw.value_or(0),
                      sh.value_or(0), 16777215, 0);
    });
    pix.set_function("detail", [r](double n) {
        const int detail = ClampToInt(n, 1, 8, 1);
        // Setting the same detail again returns before the flush and so doesn't break up the
        // batch.
        if (detail == r->pixelScale) return;
        // Quads already batched were pushed at the old scale, so they go out before it changes.
        r->Flush2D();
        r->pixelScale = detail;
    });
    pix.set_function("present", [session, r](const std::string& name, double scale, std::optional<double> border) {
        // Width and height are read from the session at each call, so a resized window needs no
        // new binding.
        r->Present(name, session->width, session->height, ClampToInt(scale, 1, 4096, 1), border.value_or(0));
    });
}

}  // namespace Ferrant
