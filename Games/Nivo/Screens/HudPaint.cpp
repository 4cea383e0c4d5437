// The in-run HUD painted from this frame's layout: soft shadows under the panels, the status
// panel with its phase bar, the tool badge, the people panel and pause button, the objective
// box, the goal chip, the banner and the beacon and workers buttons.
#include <algorithm>
#include <cmath>

#include "Engine/Platform/KeyNames.h"
#include "Games/Nivo/Art/NivoDraw.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Data/Tables.h"
#include "Games/Nivo/Screens/HudPaint.h"

namespace Nivo {

using Vorn::Canvas2D::Paint;
using CRgba = Vorn::Canvas2D::Rgba;

namespace {

// Paints one frame of the in-run HUD from a finished layout, changing neither the layout nor the
// run. PaintHud first builds the shadows of the panels and the banner in a layer of their own,
// then draws the status panel, the people panel with pause, the objective with its chip, the
// banner and last the run's buttons. Later parts lie over earlier ones. The parts share one
// canvas, so a part that changes the transform or the global alpha has to put it back before the
// next begins.
const CRgba kShadow = CRgba::Floats(24 / 255.0f, 43 / 255.0f, 39 / 255.0f, 1);
// Slightly see-through, at an alpha of about 0.95, so a shadow left beneath a panel would tint it.
// PaintHud erases the shadows there for this reason.
const CRgba kPanel = CRgba::Floats(1, 252 / 255.0f, 240 / 255.0f, 242 / 255.0f);
const CRgba kToolBrown = Ui::HexColour("9C6E22");

// Replaces the alpha and doesn't scale it; a caller that wants to fade a colour further multiplies
// by the old alpha itself.
CRgba Alpha(CRgba c, double a) {
    c.a = static_cast<float>(a);
    return c;
}

// Blends the alpha too, and holds t to 0..1 so that callers can pass an unbounded ramp. At t = 0
// the result is exactly a, which PaintHudPanel's colour comparison relies on.
CRgba Mix(const CRgba& a, const CRgba& b, double t) {
    const float k = static_cast<float>(std::clamp(t, 0.0, 1.0));
    return CRgba::Floats(a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k, a.a + (b.a - a.a) * k);
}


void FillCircle(Vorn::Canvas2D::Context& c, double x, double y, double r, const CRgba& colour) {
    c.SetFillStyle(Paint::Solid(colour));
    c.BeginPath();
    c.Arc(x, y, r, 0, 2 * 3.14159265358979);
    c.Fill();
}

// Ten points, 36 degrees apart and starting straight up, alternate between the full radius and
// 0.45 of it, which makes five tips.
void FillStar(Vorn::Canvas2D::Context& c, double cx, double cy, double r, const CRgba& colour) {
    c.SetFillStyle(Paint::Solid(colour));
    c.BeginPath();
    for (int i = 0; i < 10; ++i) {
        const double a = -3.14159265358979 / 2 + i * 3.14159265358979 / 5;
        const double k = i % 2 ? 0.45 * r : r;
        if (i == 0) c.MoveTo(cx + std::cos(a) * k, cy + std::sin(a) * k);
        else c.LineTo(cx + std::cos(a) * k, cy + std::sin(a) * k);
    }
    c.ClosePath();
    c.Fill();
}

void PaintHudPanel(Vorn::Canvas2D::Context& canvas, double x, double y, double w, double h, const CRgba& border) {
    Draw::FillRoundRect(canvas, x, y, w, h, 16, kPanel);
    // The plain line colour gets a 1.5 border and anything else gets 2, so an objective border
    // that has begun to blend towards its alert colour is already thicker. The alpha isn't
    // compared. The path is inset by half the width to keep the stroke inside the box.
    const bool thin = border.r == Ui::Line.r && border.g == Ui::Line.g && border.b == Ui::Line.b;
    const double width = thin ? 1.5 : 2;
    canvas.SetStrokeStyle(Paint::Solid(border));
    canvas.SetLineWidth(width);
    Draw::RoundRectPath(canvas, x + width / 2, y + width / 2, w - width, h - width, 16 - width / 2);
    canvas.Stroke();
}


}  // namespace

void PaintHud(Vorn::Canvas2D::Context& c, const HudView& v) {
    const Menus::HudLayout& h = v.layout;
    if (!h.laidOut) return;
    const double s = v.scale;
    // Set outright and not multiplied onto the current transform, so whatever the canvas held
    // before doesn't matter. From here on, coordinates are in layout units.
    c.SetTransform(v.ratio, 0, 0, v.ratio, 0, 0);
    c.SetGlobalAlpha(1);
    // The objective's shadow and the chip show only while the stack is at least half visible,
    // whereas the objective box itself fades on down. At stackHidden 0.6 the box is drawn at 0.4
    // without shadow or chip.
    const bool stackShows = 1 - h.stackHidden >= 0.5;
    const CRgba objectiveBorder = Mix(Ui::Line, Ui::Terra, h.objectiveAlert);
    const bool withObjective = stackShows && h.objective.h > 0;

    // Shadows in the offscreen layer, then the panels' own shapes erased from under them.
    c.BeginLayer();
    // Runs twice with the same geometry: once in the shadow colour, moved down by drop, and once
    // undropped to erase. A panel that casts a shadow must be in here, and its box must match the
    // one painted later.
    auto shapes = [&](const CRgba& colour, double drop, double bannerAlpha) {
        Draw::FillRoundRect(c, h.status.x, h.status.y + drop, h.status.w, h.status.h, 16, colour);
        Draw::FillRoundRect(c, h.people.x, h.people.y + drop, h.people.w, h.people.h, 16, colour);
        if (withObjective) Draw::FillRoundRect(c, h.objective.x, h.objective.y + drop, h.objective.w, h.objective.h, 16, colour);
        if (h.bannerShown > 0) {
            c.Save();
            // The banner's position is its centre, so moving the origin there makes the pop scale
            // it about its middle. The banner below uses the same transform, which keeps shadow
            // and panel together.
            c.Translate(h.bannerX, h.bannerY);
            c.Transform(h.bannerPop, 0, 0, h.bannerPop, 0, 0);
            Draw::FillRoundRect(c, -h.bannerW / 2, drop - h.bannerH / 2, h.bannerW, h.bannerH, 16, Alpha(colour, colour.a * bannerAlpha));
            c.Restore();
        }
    };
    shapes(Alpha(kShadow, 24 / 255.0), 5, h.bannerShown);
    // Erasing needs the separate layer, since on the main canvas it would remove the picture
    // behind the HUD as well. The opaque colour clears the shadow fully under the panels and
    // leaves just the part that sticks out below.
    c.SetCompositeMode(Vorn::Canvas2D::kErase);
    shapes(CRgba::Floats(0, 0, 0, 1), 0, 1);
    c.SetCompositeMode(Vorn::Canvas2D::kSourceOver);
    c.Flush();
    c.EndLayer();
    c.CompositeLayer(1);
    c.SetTransform(v.ratio, 0, 0, v.ratio, 0, 0);

    // Status panel.
    const Menus::Box& st = h.status;
    PaintHudPanel(c, st.x, st.y, st.w, st.h, Ui::Line);
    if (h.toolShown) {
        const double r = h.toolRadius, cx = st.x + st.w + 6 + r, cy = st.y + st.h / 2;
        FillCircle(c, cx, cy + 2, r, Alpha(kShadow, 41 / 255.0));
        FillCircle(c, cx, cy, r, kPanel);
        c.SetStrokeStyle(Paint::Solid(Ui::Gold));
        c.SetLineWidth(1.5);
        c.BeginPath();
        c.Arc(cx, cy, r - 0.75, 0, 2 * 3.14159265358979);
        c.Stroke();
        // Icon 0 stands in when the tools table is too short or the icon's name gives a negative
        // number. The tool itself is held to 0..4, so 7 reads entry 4.
        int icon = 0;
        const auto& tools = NewestScripts().data.kit_tools;
        const size_t tool = static_cast<size_t>(std::clamp(v.tool, 0, 4));
        if (tool < tools.size()) icon = std::max(0, Ui::IconByName(tools[tool].icon));
        // The square has sides of 1.4 r, so its corners just stay in the circle: with r = 20 it is
        // 28 wide and its corners are 19.8 from the centre.
        Ui::DrawIcon(c, icon, cx - 0.7 * r, cy - 0.7 * r, 1.4 * r, kToolBrown, Ui::Paper);
    }
    const double y0 = st.y + 2 + 8 * s;
    const double iconX = st.x + 2 + 12 * s - 1;
    Ui::DrawIcon(c, v.night ? Ui::IconMoon : Ui::IconSun, iconX, y0 + h.textBlock / 2 - h.phaseIcon / 2, h.phaseIcon,
                 Ui::Ice, Ui::Paper);
    // The line's shared ascent minus the text's own puts the phase and the temperature on one
    // baseline, whatever their sizes. With a shared ascent of 14, a text whose ascent is 11 starts
    // 3 lower.
    Ui::DrawText(c, h.phaseText, h.phaseStyle, iconX + h.phaseIcon + 6,
                 y0 + h.ascent - Ui::TextAscent(c, h.phaseStyle.size), st.w, 0, 1);
    if (!h.tempText.empty()) {
        const double temperature = v.temperature;
        CssText style = h.tempStyle;
        // The colour runs from muted at -12 to ice at -26, halfway at -19, and stays put beyond
        // either end.
        style.color = Mix(Ui::Muted, Ui::Ice, (-temperature - 12) / 14);
        const double tw = Ui::MeasureText(c, h.tempText, style);
        const double right = st.x + st.w - 2 - 12 * s;
        Ui::DrawText(c, h.tempText, style, right - tw, y0 + h.ascent - Ui::TextAscent(c, style.size), tw + 1, 0, 1);
        if (h.tempIconShown)
            Ui::DrawIcon(c, Ui::IconThermo, right - tw - 3 - h.tempIcon, y0 + h.textBlock / 2 - h.tempIcon / 2, h.tempIcon,
                         style.color, Ui::Paper);
    }
    const double barX = st.x + 2 + 12 * s, barY = y0 + h.textBlock + 7, barW = h.statusContent;
    Draw::FillRoundRect(c, barX, barY, barW, 4, 2, Ui::Line);
    const double progress = std::clamp(v.phaseProgress, 0.0, 1.0);
    // Rounding to thousandths turns a vanishingly small share into 0, so neither fill nor marker
    // is drawn then.
    const double filled = std::round(progress * barW * 1000) / 1000;
    if (filled > 0) {
        const CRgba fill = v.night ? Ui::Ice : Ui::Gold;
        // The clip keeps a very short fill within the track's rounded end. It is lifted before the
        // marker, whose radius of 3.6 reaches beyond the 4 high track.
        c.Save();
        Draw::RoundRectPath(c, barX, barY, barW, 4, 2);
        c.Clip();
        Draw::FillRoundRect(c, barX, barY, filled, 4, 2, fill);
        c.Restore();
        FillCircle(c, barX + filled, barY + 2, 3.6, fill);
        FillCircle(c, barX + filled, barY + 2, 1.5, Ui::Paper);
    }

    // People panel and pause.
    const Menus::Box& pp = h.people;
    PaintHudPanel(c, pp.x, pp.y, pp.w, pp.h, Ui::Line);
    const double rowMid = pp.y + 2 + 5 + h.peopleRow / 2;
    const double personX = pp.x + 2 + (h.peopleIcon > 19 ? 11 : 8) - 1;
    Ui::DrawIcon(c, Ui::IconPerson, personX, rowMid - h.peopleIcon / 2, h.peopleIcon, Ui::Ice, Ui::Paper);
    Ui::DrawText(c, h.peopleText, h.peopleStyle, personX + 1 + h.peopleIcon - 2 + 8,
                 rowMid - Ui::LineHeight(c, h.peopleStyle) / 2, pp.w, 0, 1);
    const bool focusNav = v.keysInUse || v.padInUse;
    // Takes an index into v.buttons, the same numbering that hover, focusIndex and pressed use.
    // Hover counts with any device, but focus shows only while keys or a pad are in use.
    auto lookOf = [&](int i) {
        Ui::ButtonLook look;
        look.focused = v.hover == i || (focusNav && v.focusIndex == i);
        look.pressed = v.pressed == i;
        return look;
    };
    for (size_t i = 0; i < v.buttons.size(); ++i) {
        const Menus::Button& b = v.buttons[i];
        if (b.id != "pause") continue;
        Ui::ButtonLook look = lookOf(static_cast<int>(i));
        look.radius = 10;
        Ui::Button(c, b.x, b.y, b.w, b.h, "", look);
        // The two bars span 12 together, so (w - 14) / 2 + 1 centres them: in a 40 wide button
        // they cover 14 to 18 and 22 to 26. A press moves them down by 2.
        const double bx = b.x + (b.w - 14) / 2 + 1, by = b.y + (b.h - 19) / 2 + 1 + (look.pressed ? 2 : 0);
        Draw::FillRoundRect(c, bx, by, 4, 14, 1.5, Ui::Ink);
        Draw::FillRoundRect(c, bx + 8, by, 4, 14, 1.5, Ui::Ink);
    }

    // Objective and chip.
    const double opacity = 1 - h.stackHidden;
    if (opacity > 0.005) {
        c.SetGlobalAlpha(opacity);
        if (h.objective.h > 0) {
            const Menus::Box& o = h.objective;
            const double pop = v.objectivePop;
            c.Save();
            // Moves to the box's centre, scales and moves back, so the pop grows from the middle
            // while the drawing below keeps using layout coordinates. The chip comes after the
            // Restore and doesn't pop.
            c.Translate(o.x + o.w / 2, o.y + o.h / 2);
            c.Transform(pop, 0, 0, pop, 0, 0);
            c.Translate(-(o.x + o.w / 2), -(o.y + o.h / 2));
            PaintHudPanel(c, o.x, o.y, o.w, o.h, objectiveBorder);
            const bool alert = h.objectiveAlert > 0.5;
            const double size = h.objectiveIcon + (alert ? 2 : 0);
            const double ix = o.x + 2 + 14 * s - 2;
            Ui::DrawIcon(c, alert ? Ui::IconEmber : Ui::IconFlag, ix, o.y + o.h / 2 - size / 2 - (alert ? 1 : 0), size,
                         alert ? Ui::Terra : Ui::Ice, Ui::Paper);
            const double tx = ix + size + 7, tw = o.w - 4 - 28 * s - h.objectiveIcon - 7;
            if (!h.objective2.empty()) {
                const double line = Ui::LineHeight(c, h.objectiveStyle);
                Ui::DrawText(c, h.objective1, h.objectiveStyle, tx, o.y + 2 + 7 * s, tw, 0, 1);
                Ui::DrawText(c, h.objective2, h.objectiveStyle, tx, o.y + 2 + 7 * s + line, tw, 0, 1);
            } else {
                Ui::DrawText(c, h.objective1, h.objectiveStyle, tx,
                             o.y + o.h / 2 - Ui::LineHeight(c, h.objectiveStyle) / 2, tw, 0, 1);
            }
            c.Restore();
        }
        if (!h.chipText.empty() && stackShows) {
            const Menus::Box& k = h.chip;
            Draw::FillRoundRect(c, k.x, k.y + 3, k.w, k.h, k.h / 2, Alpha(kShadow, 26 / 255.0));
            Draw::FillRoundRect(c, k.x, k.y, k.w, k.h, k.h / 2, kPanel);
            c.SetStrokeStyle(Paint::Solid(h.chipDone ? Ui::Ice : Ui::Line));
            c.SetLineWidth(1.5);
            Draw::RoundRectPath(c, k.x + 0.75, k.y + 0.75, k.w - 1.5, k.h - 1.5, k.h / 2 - 0.75);
            c.Stroke();
            c.SetFillStyle(Paint::Solid(h.chipDone ? Ui::Ice : Ui::Gold));
            Draw::ItemIcon(c, h.chipIcon, k.x + 12 * s + h.chipIconSize / 2, k.y + k.h / 2, 0.6 * s);
            Ui::DrawText(c, h.chipText, h.chipStyle, k.x + 16 * s + h.chipIconSize,
                         k.y + k.h / 2 - Ui::LineHeight(c, h.chipStyle) / 2, k.w - h.chipIconSize - 26 * s, 0, 1);
        }
        c.SetGlobalAlpha(1);
    }

    // Banner.
    if (h.bannerShown > 0) {
        // A partly shown banner is drawn at full strength into a layer and faded as one picture.
        // Fading its pieces singly would let the panel show through the text and stars.
        const bool layered = h.bannerShown < 1;
        if (layered) c.BeginLayer();
        c.SetTransform(v.ratio, 0, 0, v.ratio, 0, 0);
        c.Translate(h.bannerX, h.bannerY);
        c.Transform(h.bannerPop, 0, 0, h.bannerPop, 0, 0);
        c.Translate(-h.bannerW / 2, -h.bannerH / 2);
        PaintHudPanel(c, 0, 0, h.bannerW, h.bannerH, Ui::Line);
        const CRgba tone = v.banner.tone == 1 ? Ui::Ice : v.banner.tone == 2 ? Ui::Terra : Ui::Gold;
        Draw::FillRoundRect(c, h.bannerW / 2 - 20, 10, 40, 4, 2, tone);
        double y = 24;
        const double titleLine = Ui::LineHeight(c, h.bannerTitleStyle);
        for (const std::string& l : h.bannerTitle) {
            Ui::DrawText(c, l, h.bannerTitleStyle, 24, y, h.bannerTextW, 1, 1);
            y += titleLine;
        }
        if (!h.bannerText.empty()) y += 4;
        const double textLine = Ui::LineHeight(c, h.bannerTextStyle);
        for (const std::string& l : h.bannerText) {
            Ui::DrawText(c, l, h.bannerTextStyle, 24, y, h.bannerTextW, 1, 1);
            y += textLine;
        }
        // The row needs exactly three labels; with another number it is left out, even if the
        // layout kept room for it.
        if (h.starsRow > 0 && v.banner.stars.size() == 3) {
            c.SetFillStyle(Paint::Solid(Ui::Line));
            c.FillRect(24, y + 4 * s, h.bannerTextW, 1);
            const double r = h.starSize / 2, third = h.bannerTextW / 3;
            for (int i = 0; i < 3; ++i) {
                // Bit i belongs to star i, so a value of 5 lights the first and the third.
                const bool earned = (v.banner.earned >> i) & 1;
                const double cx = 24 + (i + 0.5) * third, cy = y + 10 * s + r;
                FillStar(c, cx, cy + 1.2, r, earned ? kToolBrown : Alpha(kShadow, 20 / 255.0));
                FillStar(c, cx, cy, r, earned ? Ui::Gold : Ui::Line);
                if (earned)
                    FillStar(c, cx - 0.08 * h.starSize, cy - 0.08 * h.starSize, h.starSize / 5,
                             CRgba::Floats(1, 1, 1, 0.35f));
                CssText style = h.starsStyle;
                if (earned) style.color = Ui::Ink;
                const double ly = cy + r + 5, lw = third - 4;
                // The flag holds for the whole row: either the three labels all wrap, or each is
                // fitted to one line on its own.
                if (h.starsOverlong) {
                    const auto lines = Ui::WrapBalanced(c, v.banner.stars[static_cast<size_t>(i)], style, lw, true);
                    double yy = ly;
                    for (const std::string& l : lines) {
                        Ui::DrawText(c, l, style, cx - lw / 2, yy, lw, 1, 1);
                        yy += Ui::LineHeight(c, style);
                    }
                } else {
                    const Ui::FittedText fit = Ui::FitText(c, {v.banner.stars[static_cast<size_t>(i)]}, style, lw, 9.5 * s);
                    Ui::DrawFitted(c, fit, style, cx - lw / 2, ly, lw, 1, 1);
                }
            }
        }
        if (layered) {
            c.Flush();
            c.EndLayer();
            c.CompositeLayer(h.bannerShown);
        }
        // Undoes the banner's move and scale, which were made without a Save, so that the buttons
        // below land at their layout positions.
        c.SetTransform(v.ratio, 0, 0, v.ratio, 0, 0);
    }

    // Beacon and workers.
    if (!v.running) return;
    for (size_t i = 0; i < v.buttons.size(); ++i) {
        const Menus::Button& b = v.buttons[i];
        if (b.id != "beacon" && b.id != "hearthLess" && b.id != "hearthMore") continue;
        Ui::ButtonLook look = lookOf(static_cast<int>(i));
        look.radius = 12;
        look.disabled = b.disabled;
        look.primary = b.primary && !b.disabled;
        if (b.id == "beacon") {
            look.size = 15;
            if (!b.disabled) look.icon = Ui::IconEmber;
        } else {
            look.size = b.id == "hearthLess" ? 30 : 15;
        }
        Ui::Button(c, b.x, b.y, b.w, b.h, b.label, look);
        if (b.id == "beacon") continue;
        const bool less = b.id == "hearthLess";
        // -1 means no key hint. The pad goes before the keys when both are in use, and pad family
        // 2 has glyphs of its own. The beacon never gets this far.
        int glyph = -1;
        if (v.padInUse) glyph = v.padFamily == 2 ? (less ? 28 : 29) : (less ? 19 : 20);
        else if (v.keysInUse) glyph = less ? 1 : 0;
        if (glyph < 0) continue;
        // The hint's width is estimated from the length of the key's name, with a floor for short
        // ones: one letter gives 1.18 * 16 = 18.88, four give 2.2 * 16 = 35.2. Subtracting it
        // makes the hint end 4 before the button's right edge.
        const double n = static_cast<double>(Vorn::Input::KeyName(glyph).size());
        v.queueGlyph(glyph, b.x + b.w - 4 - std::max(0.43 * n + 0.48, 1.18) * 16, b.y - 7.2, 16, 0xFF363927u);
    }
}

}  // namespace Nivo
