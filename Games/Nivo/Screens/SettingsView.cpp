// The settings screen's painter: the done button, the panel and its tabs, and the rows of the
// current tab, drawn with the UI kit from the view the session fills.
#include <algorithm>
#include <cmath>

#include "Games/Nivo/Art/NivoDraw.h"
#include "Games/Nivo/Screens/SettingsView.h"
#include "Games/Nivo/UI/NivoUi.h"

namespace Nivo {

using Vorn::Canvas2D::Context;
using Vorn::Canvas2D::Gradient;
using Vorn::Canvas2D::Paint;
using Colour = Vorn::Canvas2D::Rgba;

namespace {

// These names refer to the one SettingsStyles object inside SettingsText, so the painter measures
// and draws with the same sizes as any other caller of that function.
const CssText& kLabel = SettingsText().label;
const CssText& kHint = SettingsText().hint;
const CssText& kNote = SettingsText().note;
const CssText& kTab = SettingsText().tab;
const CssText& kValue = SettingsText().value;

// The channels run from 0 to 255 but the alpha from 0 to 1, which is why callers write an alpha
// such as 64.0 / 255.
Colour Rgb(int r, int g, int b, double a) { return Colour::Floats(r / 255.0f, g / 255.0f, b / 255.0f, static_cast<float>(a)); }
// The colour comes in by value, so a shared palette colour such as Ui::Paper keeps its own alpha.
// The given alpha replaces the old one and is not multiplied with it.
Colour WithAlpha(Colour c, double a) {
    c.a = static_cast<float>(a);
    return c;
}



// 0xAABBGGRR for a glyph colour.
uint32_t Packed(const Colour& c) {
    // Clamping comes before scaling, so a channel above 1 cannot spill into its neighbour's byte.
    // Rounding takes 0.5 to 127.5 and then to 128.
    const auto byte = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    // With opaque orange (1, 0.5, 0) the bytes are FF, 00, 80, FF from the top, giving 0xFF0080FF.
    return byte(c.a) << 24 | byte(c.b) << 16 | byte(c.g) << 8 | byte(c.r);
}

// An estimate from the character count, without measuring a font. At size 16 a single letter would
// get 0.91 of the size but is raised to 1.18, or 18.88 wide; two letters get 1.34, or 21.44.
double GlyphWidth(const std::string& label, double size) {
    return std::max(0.43 * static_cast<double>(label.size()) + 0.48, 1.18) * size;
}

// Draws one 34 by 34 arrow button of a stepper row. The two dimming factors multiply, so an arrow
// that can't step in a disabled row is drawn at 0.4 * 0.45 = 0.18. The global alpha is left at 1
// and not at its earlier value, so a caller must set its own again afterwards.
void StepperArrow(Context& c, double x, double y, bool left, bool usable, bool hovered, double rowAlpha, bool rowEnabled) {
    const double alpha = (usable ? 1 : 0.4) * rowAlpha;
    c.SetGlobalAlpha(alpha);
    Ui::ButtonLook look;
    look.focused = hovered && usable && rowEnabled;
    look.radius = 10;
    look.size = 0;
    Ui::Button(c, x, y, 34, 34, "", look);
    // The sign of d turns the same three points into either arrow. For the left one the tip lies
    // at x + 15.75 and the open ends at x + 21.25; for the right one the tip lies at x + 18.25 and
    // the ends at x + 12.75.
    const double cx = x + 17 + (left ? 1.5 : -1.5), cy = y + 15.5;
    const double d = left ? 2.75 : -2.75;
    c.SetStrokeStyle(Paint::Solid(Ui::Ink));
    c.SetLineWidth(2.5);
    c.SetLineCap(1);
    c.SetLineJoin(1);
    c.BeginPath();
    c.MoveTo(cx + d, cy - 5);
    c.LineTo(cx - d, cy);
    c.LineTo(cx + d, cy + 5);
    c.Stroke();
    // Cap and join stay set on the context, so they go back to 0 before other strokes are drawn.
    c.SetLineCap(0);
    c.SetLineJoin(0);
    c.SetGlobalAlpha(1);
}

}  // namespace

// The styles are built on the first call and live until the program ends, so holding a reference
// is fine. The values must follow the field order of SettingsStyles: label, hint, note, tab,
// value. Hint and note carry a line step of 1.4 times their size (13.5 gives 18.9, 14 gives 19.6),
// by which the painter spaces their lines.
const SettingsStyles& SettingsText() {
    static const SettingsStyles styles{{700, 16, 0, 0, Ui::Ink},
                                       {400, 13.5, 0, 18.9, Ui::Muted},
                                       {600, 14, 0, 19.6, Ui::Ice},
                                       {700, 13.5, 0, 0, Ui::Ink},
                                       {700, 14.5, 0, 0, Ui::Ice}};
    return styles;
}

// Gives the top edge of a row's control. Stacked, it sits 6 below the label text; otherwise it is
// centred in the taller of text and control. With top 100, margin 10 and a stepper 34 high, a text
// block of 40 gives 110 + 3 = 113, while a block of 20 gives 110. The control heights here must
// match those in PaintSettings.
double SettingsValueTop(const SetRow& r, double top, double margin, double textBlock) {
    const double block = r.kind == SetRow::Stepper ? 34 : 28;
    return r.stacked ? top + margin + textBlock + 6 : top + margin + (std::max(textBlock, block) - block) / 2;
}

// Draws one frame from a layout that is already filled. Nothing in the layout changes here; what
// the call reaches beyond the canvas is the frame, through DrawTopBar and Glide, and the glyph
// queue, which must be callable whenever a pad or the keys are in use.
void PaintSettings(Context& c, const SettingsView& view) {
    Menus::Frame& f = view.frame;
    const SettingsLayout& st = view.layout;
    // Focus is drawn while keys or a pad are in use. With neither, a focused row keeps its plain
    // look and the hover id alone lights things.
    const bool nav = view.keysInUse || view.padInUse;
    const bool touch = view.touch;
    const bool padInUse = view.padInUse, keysInUse = view.keysInUse;
    const int32_t padFamily = view.padFamily;
    const std::string& hoverId = view.hoverId;
    const int32_t n = static_cast<int32_t>(st.rows.size());
    f.DrawTopBar();

    // Done.
    {
        // Focus counts the tab bar as 0 and the rows from 1, so with five rows this button is
        // number 6.
        const bool lit = (nav && st.focus == n + 1) || hoverId == "done";
        const double x = st.doneX, y = st.doneY, w = st.doneW, h = st.doneH;
        Draw::FillRoundRect(c, x, y + 3, w, h, h / 2, Rgb(24, 43, 39, 64.0 / 255));
        Draw::FillRoundRect(c, x, y, w, h, h / 2, lit ? Ui::Sand : Ui::Paper);
        if (lit) Draw::StrokeRoundRect(c, x - 2.5, y - 2.5, w + 5, h + 5, h / 2 + 2.5, Ui::Gold, 3);
        // A button about as wide as it is high has room for the icon alone, which is then centred.
        // The half pixel absorbs rounding in the layout's sizes.
        const bool square = w <= h + 0.5;
        Ui::DrawIcon(c, Ui::IconBack, square ? x + w / 2 - 10 : x + 14, y + h / 2 - 10, 20, Ui::Ink, Ui::Paper);
        if (!square) {
            const double size = st.compact ? 15 : 16;
            const CssText label{700, size, 0, 0, Ui::Ink};
            const double text = Ui::TextAscent(c, size) + Ui::TextDescent(c, size);
            Ui::DrawText(c, st.back, label, x + 38, y + (h - text) / 2, w - 44, 0, 1);
        }
        if (padInUse && lit) {
            const int32_t glyph = padFamily == 1 ? 16 : padFamily == 2 ? 25 : 34;
            view.queueGlyph(glyph, x + w + 8, y + h / 2 - 8, 16, Packed(Ui::Paper));
        }
    }

    // Panel and tab well.
    Ui::Card(c, st.panelX, st.panelY, st.panelW, st.panelH, 16, Ui::Line, 1.5);
    Draw::FillRoundRect(c, st.contentX, st.tabsY, st.contentW, st.tabH, 14, Ui::Cream);
    const int32_t tab = view.tab;
    double hx = 0, hw = 0;
    // The tab index may be -1 or lie past the rectangles. Then no highlight is drawn, and the test
    // on this flag below keeps every tab in its unselected colours.
    const bool selected = tab >= 0 && tab < static_cast<int32_t>(st.tabRects.size());
    if (selected) {
        const ScreenRect& t = st.tabRects[static_cast<size_t>(tab)];
        // Glide takes the selected tab's place and returns the place to draw, which need not be
        // the same. Height and top come straight from the tab.
        std::tie(hx, hw) = f.Glide("settings", t.x, t.w);
        Draw::FillRoundRect(c, hx, t.y, hw, t.h, 11, Ui::Ice);
    }
    for (size_t i = 0; i < st.tabRects.size() && i < st.tabs.size(); ++i) {
        const ScreenRect& t = st.tabRects[i];
        const UiTabName& name = st.tabs[i];
        const double centre = t.x + t.w / 2;
        // The ink follows the drawn highlight and not the tab index, so a label stays readable
        // while the two differ. For a tab from 160 to 240 the centre is 200: a highlight at 100 to
        // 180 leaves it dark, one at 125 to 205 turns it pale.
        const bool under = selected && centre >= hx && centre <= hx + hw;
        const bool hovered = hoverId == "tab:" + std::to_string(i) && static_cast<int32_t>(i) != tab;
        if (!under && hovered) Draw::FillRoundRect(c, t.x, t.y, t.w, t.h, 11, Ui::Sand);
        const Colour ink = under ? Ui::Paper : Ui::Ink, ground = under ? Ui::Ice : Ui::Cream;
        CssText style = kTab;
        style.color = ink;
        // The full name comes first and the short one second. An empty short name is left out so
        // that the fitting is never offered a blank text.
        const std::vector<std::string> sayings =
            name.shortName.empty() ? std::vector<std::string>{name.name} : std::vector<std::string>{name.name, name.shortName};
        if (st.tabH < 50) {
            const Ui::FittedText fit = Ui::FitText(c, sayings, style, t.w - 10, 10);
            const double tw = Ui::MeasureText(c, fit.text, fit.style);
            const double lh = Ui::LineHeight(c, fit.style);
            // The icon needs the full, uncut name and 32 spare pixels: 18 for itself, 6 for the
            // gap and 8 around the pair. A name 60 wide thus needs a tab of at least 92.
            const bool icon = t.w >= tw + 32 && fit.text == name.name && !fit.cut;
            const double pair = icon ? tw + 24 : tw;
            const double x0 = t.x + (t.w - pair) / 2;
            if (icon) Ui::DrawIcon(c, name.icon, x0, t.y + (t.h - 18) / 2, 18, ink, ground);
            Ui::DrawFitted(c, fit, style, icon ? x0 + 24 : x0, t.y + (t.h - lh) / 2, tw + 1, 0, 1);
        } else {
            Ui::DrawIcon(c, name.icon, centre - 10, t.y + 5, 20, ink, ground);
            const Ui::FittedText fit = Ui::FitText(c, sayings, style, t.w - 6, 10);
            const double lh = Ui::LineHeight(c, fit.style);
            Ui::DrawFitted(c, fit, style, t.x + 3, t.y + t.h - 4 - lh, t.w - 6, 1, 1);
        }
    }
    if (nav && st.focus == 0) Draw::StrokeRoundRect(c, st.contentX - 2.5, st.tabsY - 2.5, st.contentW + 5, st.tabH + 5, 16.5, Ui::Gold, 3);

    // The tab switch glyphs in the card's side margins.
    if (padInUse || (keysInUse && !touch)) {
        int32_t prev = 1, next = 0;
        // These strings are not drawn; they feed GlyphWidth, which counts characters. That is why
        // one two-letter string can serve both sides below.
        std::string prevLabel = "Q", nextLabel = "E";
        // The pad is asked first, so its glyphs win when keys and pad are both in use.
        if (padInUse && padFamily == 2) {
            prev = 28;
            next = 29;
            prevLabel = nextLabel = "L1";
        } else if (padInUse) {
            prev = 19;
            next = 20;
            prevLabel = "LB";
            nextLabel = "RB";
        }
        const double gy = st.tabsY + st.tabH / 2 - 8;
        const double wPrev = GlyphWidth(prevLabel, 16), wNext = GlyphWidth(nextLabel, 16);
        const double leftMid = st.panelX + 2 + st.sideMargin / 2, rightMid = st.panelX + st.panelW - 2 - st.sideMargin / 2;
        // A glyph is left out when the side margin can't hold it with 4 to spare. A two-letter
        // one, 21.44 wide, needs a margin of 25.44.
        if (st.sideMargin - 4 >= wPrev) view.queueGlyph(prev, leftMid - wPrev / 2, gy, 16, Packed(Ui::Muted));
        if (st.sideMargin - 4 >= wNext) view.queueGlyph(next, rightMid - wNext / 2, gy, 16, Packed(Ui::Muted));
    }

    // The rows; a list that scrolls goes through the offscreen layer, cut to the view.
    const bool layered = st.maxScroll > 0;
    if (layered) {
        // Flushing first sends the panel and tabs to the main target. Drawn into the layer
        // instead, they would be hit by the erasing further down.
        c.Flush();
        c.BeginLayer();
    }
    const double B = st.rowMargin, cw = st.contentW, cx = st.contentX;
    const double labelLine = Ui::LineHeight(c, kLabel);
    // This is the height of the glyphs at size 16, the label style's size, and must change along
    // with it. It places the control through SettingsValueTop, while the label lines themselves
    // step by labelLine.
    const double textBlock16 = Ui::TextAscent(c, 16) + Ui::TextDescent(c, 16);
    const int32_t confirmGlyph = padFamily == 1 ? 15 : padFamily == 2 ? 24 : 33;
    for (size_t i = 0; i < st.rows.size(); ++i) {
        const SetRow& r = st.rows[i];
        // From the row's place in the list to the canvas: with the list at 200, a row at 120 and a
        // scroll of 50, the row starts at 270.
        const double T = st.listTop + r.y - st.scroll;
        // Rows wholly outside the view are skipped. One that is partly inside is drawn whole, and
        // its overhang is erased from the layer after the loop.
        if (T + r.height < st.listTop || T > st.listTop + st.viewH) continue;
        const bool focused = nav && st.focus == static_cast<int32_t>(i) + 1;
        const bool toggle = r.kind == SetRow::Stepper || r.kind == SetRow::Switch;
        // Dimming by alpha is for steppers and switches. Disabled buttons get their look from
        // look.disabled instead.
        const double alpha = toggle && !r.enabled ? 0.45 : 1;
        const bool afterButton = i > 0 && (st.rows[i - 1].kind == SetRow::Primary || st.rows[i - 1].kind == SetRow::Secondary);
        // A rule separates a row from the one above, except for the first row, for notes and after
        // a button.
        if (i > 0 && r.kind != SetRow::Note && !afterButton) {
            c.SetFillStyle(Paint::Solid(Ui::Line));
            c.FillRect(cx, T - 0.5, cw, 1);
        }
        if (r.kind == SetRow::Note) {
            for (size_t k = 0; k < r.hintLines.size(); ++k)
                Ui::DrawText(c, r.hintLines[k], kNote, cx, T + B + static_cast<double>(k) * kNote.line, cw, 1, 1);
            continue;
        }
        if (!toggle) {
            const bool hovered = hoverId == "row:" + r.id && r.enabled;
            Ui::ButtonLook look;
            look.primary = r.kind == SetRow::Primary;
            look.focused = hovered || focused;
            look.disabled = !r.enabled;
            look.radius = 12;
            look.size = 17;
            Ui::Button(c, cx, T + B, cw, r.height - 2 * B, r.label, look);
            if (focused && padInUse)
                view.queueGlyph(confirmGlyph, cx + cw - 14 - 18, T + B + (r.height - 2 * B) / 2 - 9, 18,
                           Packed(look.primary ? Ui::Paper : Ui::Ink));
            continue;
        }
        if (focused) Draw::StrokeRoundRect(c, cx - 4, T + 2, cw + 8, r.height - 4, 12, Ui::Gold, 3);
        const double block = r.kind == SetRow::Stepper ? 34 : 28;
        const double labelBlock = static_cast<double>(r.labelLines.size()) * labelLine;
        // The height of label and control together, below which the hints start. Two label lines
        // of 20 and a stepper of 34 make 40 + 6 + 34 = 80 when stacked, but 40 side by side.
        const double upper = r.stacked ? labelBlock + 6 + block : std::max(labelBlock, block);
        const double labelTop = T + B + (r.stacked ? 0 : (std::max(labelBlock, block) - labelBlock) / 2);
        const double labelW = r.stacked ? cw : cw - r.valueWidth - 12;
        for (size_t k = 0; k < r.labelLines.size(); ++k)
            Ui::DrawText(c, r.labelLines[k], kLabel, cx, labelTop + static_cast<double>(k) * labelLine, labelW, 0, alpha);
        for (size_t k = 0; k < r.hintLines.size(); ++k)
            Ui::DrawText(c, r.hintLines[k], kHint, cx, T + B + upper + 3 + static_cast<double>(k) * kHint.line, cw, 0, alpha);
        const double vt = SettingsValueTop(r, T, B, static_cast<double>(r.labelLines.size()) * textBlock16);
        const double vx = r.stacked ? cx : cx + cw - r.valueWidth;
        if (r.kind == SetRow::Switch) {
            // The switch compares the row's text exactly: anything other than "On" is drawn as
            // off.
            const bool on = r.value == "On";
            c.SetGlobalAlpha(alpha);
            Draw::FillRoundRect(c, vx, vt, 50, 28, 14, on ? Ui::Ice : Ui::Line);
            if (hoverId == "row:" + r.id) Draw::StrokeRoundRect(c, vx + 1, vt + 1, 48, 26, 13, on ? Ui::IceLight : Ui::Muted, 2);
            const double kx = on ? vx + 50 - 14 : vx + 14, ky = vt + 14;
            c.SetFillStyle(Paint::Solid(Rgb(24, 43, 39, 46.0 / 255)));
            Draw::FillCircle(c, kx, ky + 1.5, 11);
            c.SetFillStyle(Paint::Solid(Ui::Paper));
            Draw::FillCircle(c, kx, ky, 11);
            c.SetGlobalAlpha(1);
        } else {
            StepperArrow(c, vx, vt, true, r.dec, hoverId == "dec:" + r.id, alpha, r.enabled);
            StepperArrow(c, vx + r.valueWidth - 34, vt, false, r.inc, hoverId == "inc:" + r.id, alpha, r.enabled);
            CssText value = kValue;
            value.color = r.enabled ? Ui::Ice : Ui::Muted;
            // The 76 is two arrows of 34 with a gap of 4 beside each, so a value 160 wide leaves
            // 84 for the text. The text shrinks by halves from 14.5 and stops at 11 even if it is
            // still too wide.
            const double room = r.valueWidth - 76;
            while (value.size > 11 && Ui::MeasureText(c, r.value, value) > room) value.size -= 0.5;
            const double lh = Ui::LineHeight(c, value);
            Ui::DrawText(c, r.value, value, vx + 38, vt + (34 - lh) / 2, room, 1, alpha);
        }
    }
    if (layered) {
        // The two rectangles take everything above and below the view out of the layer. The first
        // starts at -10000 and is listTop + 10000 high, so it ends exactly at the list's top.
        c.SetCompositeMode(Vorn::Canvas2D::kErase);
        c.SetFillStyle(Paint::Solid(Ui::Ink));
        c.FillRect(0, -10000, f.W + 10000, st.listTop + 10000);
        c.FillRect(0, st.listTop + st.viewH, f.W + 10000, f.H + 10000);
        c.SetCompositeMode(Vorn::Canvas2D::kSourceOver);
        // The rows and the erasing must reach the layer before it ends, hence the flush ahead of
        // EndLayer.
        c.Flush();
        c.EndLayer();
        c.CompositeLayer(1);
        const double fx = cx - 6, fw = cw + 12;
        if (st.scroll > 1) {
            Gradient g = Gradient::Linear(0, st.listTop, 0, st.listTop + 18);
            g.AddColorStop(0, Ui::Paper);
            // The clear end keeps the paper's own colour at alpha 0, so the fade changes in
            // strength and not in hue.
            g.AddColorStop(1, WithAlpha(Ui::Paper, 0));
            c.SetFillStyle(Paint::FromGradient(g));
            c.FillRect(fx, st.listTop, fw, 18);
        }
        const double viewBottom = st.listTop + st.viewH;
        if (st.scroll < st.maxScroll - 1) {
            Gradient g = Gradient::Linear(0, viewBottom - 18, 0, viewBottom);
            g.AddColorStop(0, WithAlpha(Ui::Paper, 0));
            g.AddColorStop(1, Ui::Paper);
            c.SetFillStyle(Paint::FromGradient(g));
            c.FillRect(fx, viewBottom - 18, fw, 18);
        }
        const double view = st.viewH;
        // The thumb shows the visible share of the list. A view of 300 with 100 to scroll gives
        // 300 * 300 / 400 = 225, and a long list stops at 28. The divisor below can't be zero, as
        // this block needs maxScroll above 0.
        const double thumbH = std::max(view * view / (view + st.maxScroll), 28.0);
        // At a scroll of 50 out of 100 the thumb moves half of the 75 left over, or 37.5; at full
        // scroll its foot meets the view's.
        const double thumbY = st.listTop + (view - thumbH) * st.scroll / st.maxScroll;
        Draw::FillRoundRect(c, st.panelX + st.panelW - 2 - st.sideMargin / 2 - 2, thumbY, 4, thumbH, 2, WithAlpha(Ui::Muted, 115.0 / 255));
    }
}

}  // namespace Nivo
