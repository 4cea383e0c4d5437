// The `ui` table: the interface canvas drawn over the frame. Fonts, picture sizes and text widths
// work at any time; the state and drawing entries act only inside the ui hook (arguments are
// still checked outside it). ui.poly and ui.text take many positional arguments and read the
// Lua stack themselves.
#include <cmath>
#include <optional>
#include <string>
#include <tuple>

#include "Games/Ferrant/Session/Session.h"
#include "Games/Ferrant/Session/Tables.h"

namespace Ferrant {

namespace {

// One full turn, the end angle ui.circle gives Ellipse for a closed shape.
constexpr double kTwoPi = 6.283185307179586;

// The canvas of the session in its ui pass, or null.
Session* UiSession() {
    // The raw Lua functions below capture no session, unlike the lambdas in BindUi, so they look
    // it up here on each call; a null result makes them return without drawing.
    Session* s = Session::Current();
    return s && s->inUiPass ? s : nullptr;
}

// Takes a colour, an alpha and then x, y pairs. Three points need 2 + 6 = 8 arguments, so a
// shorter call draws nothing.
int UiPoly(lua_State* L) {
    Session* s = UiSession();
    const int n = lua_gettop(L);
    if (!s || n < 8) return 0;
    const double colour = luaL_checknumber(L, 1), alpha = luaL_checknumber(L, 2);
    Vorn::Canvas2D::Context& canvas = s->canvas;
    canvas.SetFillStyle(Vorn::Canvas2D::Paint::Solid(UiColour(colour, alpha)));
    canvas.BeginPath();
    canvas.MoveTo(luaL_checknumber(L, 3), luaL_checknumber(L, 4));
    // The first point went to MoveTo, so the pairs start at 5. A lone last number is dropped: with
    // n = 9 the loop takes 5 and 7, and at 9 the test 10 <= 9 fails.
    for (int i = 5; i + 1 <= n; i += 2) canvas.LineTo(luaL_checknumber(L, i), luaL_checknumber(L, i + 1));
    canvas.ClosePath();
    canvas.Fill();
    return 0;
}

// Tests the type instead of converting, so a numeric string counts as absent, as do nil and an
// index past the last argument. Callers then use their default and no Lua error is raised.
std::optional<double> OptionalNumber(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TNUMBER) return std::nullopt;
    return lua_tonumber(L, index);
}

int UiText(lua_State* L) {
    Session* s = UiSession();
    // Without a font the highest index would be -1, so this has to come before the clamp below
    // picks one.
    if (!s || s->fonts.empty()) return 0;
    size_t length = 0;
    const char* chars = luaL_checklstring(L, 1, &length);
    // Built from the length, so a zero byte inside the Lua string does not cut the text short.
    const std::string text(chars, length);
    const double x = luaL_checknumber(L, 2), y = luaL_checknumber(L, 3);
    const double size = OptionalNumber(L, 4).value_or(0);
    const double font = OptionalNumber(L, 5).value_or(0);
    const double align = OptionalNumber(L, 6).value_or(0);
    const double colour = OptionalNumber(L, 7).value_or(16777215);
    const std::optional<double> alpha = OptionalNumber(L, 8);
    const std::optional<double> outline = OptionalNumber(L, 9);
    const double outlineWidth = OptionalNumber(L, 10).value_or(0);
    const std::optional<double> outlineAlpha = OptionalNumber(L, 11);
    const double spacing = OptionalNumber(L, 12).value_or(0);

    Vorn::Canvas2D::Context& canvas = s->canvas;
    canvas.font = s->fonts[size_t(ClampToInt(font, 0, int(s->fonts.size()) - 1, 0))];
    // NaN fails size > 0 too, so it draws at 12 like zero and negative sizes.
    canvas.fontSize = size > 0 ? size : 12;
    canvas.textAlign = align == 1 ? Vorn::Canvas2D::kAlignCenter
                       : align == 2 ? Vorn::Canvas2D::kAlignEnd
                                    : Vorn::Canvas2D::kAlignStart;
    canvas.textBaseline = Vorn::Canvas2D::kBaselineAlphabetic;
    canvas.letterSpacing = std::isfinite(spacing) ? spacing : 0;
    // The outline goes first: a stroke straddles the glyph edge, and the fill then covers its
    // inner half. Drawn after the fill, it would eat into the letters.
    if (outlineWidth > 0 && outline) {
        canvas.SetStrokeStyle(Vorn::Canvas2D::Paint::Solid(UiColour(*outline, outlineAlpha)));
        canvas.SetLineWidth(outlineWidth);
        canvas.StrokeText(text, x, y);
    }
    canvas.SetFillStyle(Vorn::Canvas2D::Paint::Solid(UiColour(colour, alpha)));
    canvas.FillText(text, x, y);
    // The canvas is shared with the other entries, so the spacing must not reach later text.
    canvas.letterSpacing = 0;
    return 0;
}

}  // namespace

// The lambdas keep raw pointers to the session and its canvas, so the session must outlive every
// call made through this table.
void BindUi(Session& s, sol::table ui) {
    Session* session = &s;
    Vorn::Canvas2D::Context* canvas = &s.canvas;
    ui.set_function("font", [session](const std::string& file) { return session->LoadFont(file); });
    ui.set_function("set", [session, canvas](double a, double b, double c, double d, double e, double f) {
        if (session->inUiPass) canvas->SetTransform(a, b, c, d, e, f);
    });
    ui.set_function("push", [session, canvas] {
        if (session->inUiPass) canvas->Save();
    });
    ui.set_function("pop", [session, canvas] {
        if (session->inUiPass) canvas->Restore();  // nothing saved: nothing happens
    });
    ui.set_function("translate", [session, canvas](double x, double y) {
        if (session->inUiPass) canvas->Translate(x, y);
    });
    ui.set_function("scale", [session, canvas](double sx, double sy, std::optional<bool> keepText) {
        if (!session->inUiPass) return;
        canvas->Transform(sx, 0, 0, sy, 0, 0);
        // The text scale follows the geometric mean of the axes: 2 by 8 gives sqrt(16) = 4. A zero
        // or NaN mean is left out, because textPixelScale is a running product and could not
        // recover from a factor of 0.
        const double k = std::sqrt(std::fabs(sx * sy));
        if (keepText.value_or(false) && k > 0) canvas->textPixelScale *= k;
    });
    ui.set_function("rotate", [session, canvas](double angle) {
        if (session->inUiPass) canvas->Rotate(angle);
    });
    ui.set_function("alpha", [session, canvas](double a) {
        // The comparison sends NaN to 0 along with negative values; 2 becomes 1.
        if (session->inUiPass) canvas->globalAlpha = a > 0 ? std::min(a, 1.0) : 0.0;
    });
    ui.set_function("rect", [session, canvas](double x, double y, double w, double h, double colour,
                                              std::optional<double> alpha) {
        if (!session->inUiPass) return;
        canvas->SetFillStyle(Vorn::Canvas2D::Paint::Solid(UiColour(colour, alpha)));
        canvas->FillRect(x, y, w, h);
    });
    ui.set_function("rrect", [session, canvas](double x, double y, double w, double h, double radius, double colour,
                                               std::optional<double> alpha) {
        if (!session->inUiPass) return;
        canvas->SetFillStyle(Vorn::Canvas2D::Paint::Solid(UiColour(colour, alpha)));
        canvas->BeginPath();
        canvas->RoundRectRadius(x, y, w, h, radius);
        canvas->Fill();
    });
    ui.set_function("circle", [session, canvas](double x, double y, double r, double colour,
                                                std::optional<double> alpha) {
        if (!session->inUiPass) return;
        canvas->SetFillStyle(Vorn::Canvas2D::Paint::Solid(UiColour(colour, alpha)));
        canvas->BeginPath();
        canvas->Ellipse(x, y, r, r, 0, 0, kTwoPi);
        canvas->Fill();
    });
    ui.set_function("line", [session, canvas](double x0, double y0, double x1, double y1, double width,
                                              double colour, std::optional<double> alpha) {
        if (!session->inUiPass) return;
        canvas->SetStrokeStyle(Vorn::Canvas2D::Paint::Solid(UiColour(colour, alpha)));
        canvas->SetLineWidth(width);  // kept only when above 0 and finite
        canvas->SetLineCap(Vorn::Canvas2D::kRoundCap);
        canvas->BeginPath();
        canvas->MoveTo(x0, y0);
        canvas->LineTo(x1, y1);
        canvas->Stroke();
    });
    ui.set_function("image", [session, canvas](const std::string& name, double x, double y, double w, double h) {
        // The negated comparisons reject NaN as well as zero and negative sizes.
        if (!session->inUiPass || !(w > 0) || !(h > 0)) return;
        const UiImageEntry* picture = session->FindUiImage(name);
        if (!picture) return;
        // Each axis scales by its own size, so a picture that is not square keeps its shape.
        canvas->Save();
        // Moving before scaling keeps x and y in the caller's units. After both steps one unit is
        // one picture pixel: a 64 x 32 picture drawn at 128 x 64 gets the factors 2 and 2, and the
        // rectangle below covers the pattern once.
        canvas->Translate(x, y);
        canvas->Transform(w / picture->width, 0, 0, h / picture->height, 0, 0);
        canvas->SetFillStyle(Vorn::Canvas2D::Paint::Pattern(picture->image));
        canvas->FillRect(0, 0, picture->width, picture->height);
        canvas->Restore();
    });
    ui.set_function("image_size", [session](const std::string& name) {
        const UiImageEntry* picture = session->FindUiImage(name);
        return picture ? std::make_tuple(picture->width, picture->height) : std::make_tuple(0, 0);
    });
    // Registered as plain C functions, so the number of arguments may vary and is read from the
    // stack.
    ui.set("poly", static_cast<lua_CFunction>(&UiPoly));
    ui.set("text", static_cast<lua_CFunction>(&UiText));
    // Chooses the font and checks the spacing as ui.text does, so the two agree, but takes the
    // size as given, without the fallback to 12. It works outside the ui pass and leaves its font
    // and size on the canvas; ui.text sets both again before it draws.
    ui.set_function("text_w", [session, canvas](const std::string& text, double size, std::optional<double> font,
                                                std::optional<double> spacing) -> double {
        if (session->fonts.empty()) return 0.0;
        canvas->font = session->fonts[size_t(ClampToInt(font.value_or(0), 0, int(session->fonts.size()) - 1, 0))];
        canvas->fontSize = size;
        const double extra = spacing.value_or(0);
        canvas->letterSpacing = std::isfinite(extra) ? extra : 0;
        const double width = canvas->MeasureText(text);
        canvas->letterSpacing = 0;
        return width;
    });
}

}  // namespace Ferrant
