// The title screen's painter: bands, wordmark and flame, tagline, thanks pill, panel, buttons,
// tiles and footer over the title camp, drawn from the view the session hands over.
#include <algorithm>
#include <cmath>

#include "Engine/Platform/KeyNames.h"
#include "Games/Nivo/Art/NivoDraw.h"
#include "Games/Nivo/Screens/TitleView.h"

namespace Nivo {

using Vorn::Canvas2D::Gradient;
using Vorn::Canvas2D::Paint;
using CRgba = Vorn::Canvas2D::Rgba;

namespace {


constexpr double kPi = 3.14159265358979;

CRgba Rgb8(int r, int g, int b, double a) {
    return CRgba::Floats(r / 255.0f, g / 255.0f, b / 255.0f, static_cast<float>(a));
}

// Works on a copy and replaces the alpha, so the palette colours passed in stay as they are.
CRgba Alpha(CRgba c, double a) {
    c.a = static_cast<float>(a);
    return c;
}

// A badge whose right edge and top are given (the kit's badge is placed by its centre).
void BadgeAt(Vorn::Canvas2D::Context& c, double right, double top, const std::string& text, const CRgba& colour) {
    const CssText style{800, 12.5, 0, 0, Ui::Paper};
    // The width is worked out here because the badge is placed by its centre: half of it is taken
    // off the right edge. It has to agree with the width Ui::Badge draws, or the edge would drift.
    const double w = std::max(Ui::MeasureText(c, text, style) + 12, 22.0);
    Ui::Badge(c, right - w / 2, top + 11, text, colour);
}

// Draws one tile from back to front: focus ring, base, face, border, icon, texts and badge. A
// disabled tile keeps its muted colours even when lit, though the ring is still drawn.
void DrawTitleTile(Vorn::Canvas2D::Context& c, const TitleView& v, const Menus::Button& b, const Menus::UiTitleTile& tile, bool lit,
                   bool down) {
    const bool shortView = v.H < 560;
    // A pressed tile moves its face down by 2 while the base stays. The base ends at y + h and the
    // resting face at y + h - 3, so the visible edge shrinks from 3 to 1.
    const double x = b.x, y = b.y, w = b.w, h = b.h, d = down ? 2 : 0;
    if (lit) Draw::StrokeRoundRect(c, x - 2.5, y - 2.5, w + 5, h + 5, 16.5, Ui::Gold, 3);
    Draw::FillRoundRect(c, x, y + 3, w, h - 3, 14, tile.disabled ? Ui::HexColour("D9D2BE") : Ui::HexColour("9AA196"));
    const CRgba face = tile.disabled ? Ui::Line : lit ? Ui::Sand : Ui::Cream;
    Draw::FillRoundRect(c, x, y + d, w, h - 3, 14, face);
    Draw::StrokeRoundRect(c, x + 1, y + d + 1, w - 2, h - 5, 13, tile.disabled ? Ui::HexColour("C9C2AE") : Ui::Muted, 2);
    const double icon = shortView ? 22 : 30;
    CssText label = TextStyle(700, shortView ? 12.5 : 14, tile.disabled ? Ui::Muted : Ui::Ink);
    CssText sub = TextStyle(600, shortView ? 10.5 : 11.5, tile.disabled ? Ui::Muted : tile.hot ? Ui::Terra : Ui::Muted);
    // Without a subtitle its line counts as 0 in the sum below, so icon and label are centred by
    // themselves.
    const bool withSub = !shortView && !tile.sub.empty();
    const double labelLine = Ui::LineHeight(c, label);
    const double subLine = withSub ? Ui::LineHeight(c, sub) : 0;
    // Centres the whole stack in the face. With h 90, an icon of 30 and lines of 17 and 14, the
    // stack is 65 of 87 high and starts 11 down.
    const double topY = y + d + (h - 3 - (icon + 4 + labelLine + subLine)) / 2;
    Ui::DrawIcon(c, tile.icon, x + w / 2 - icon / 2, topY, icon, tile.disabled ? Ui::Muted : tile.ink, face);
    // The label shrinks in two stages: to a margin of 4 a side while above size 10, then on
    // towards 8.5 only if it would come within 1 of the sides. The line height was taken before,
    // so a shrunk label doesn't move the subtitle.
    CssText fitted = label;
    while (Ui::MeasureText(c, tile.label, fitted) > w - 8 && fitted.size > 10) fitted.size -= 0.5;
    while (Ui::MeasureText(c, tile.label, fitted) > w - 2 && fitted.size > 8.5) fitted.size -= 0.5;
    const double labelY = topY + icon + 4;
    Ui::DrawText(c, tile.label, fitted, x, labelY, w, 1, 1);
    if (withSub) {
        const Ui::FittedText f = Ui::FitText(c, {tile.sub}, sub, w - 8, 9);
        // A subtitle that would still be cut at size 9 is dropped altogether.
        if (!f.cut) Ui::DrawFitted(c, f, sub, x + 4, labelY + labelLine, w - 8, 1, 1);
    }
    if (!tile.badge.empty()) BadgeAt(c, x + w - 8, y + 6, tile.badge, Ui::Terra);
}

}  // namespace

// Paints the title over what is already on the canvas and sets its own transform and alpha first.
// The menu frame is read and not changed, so the entry movement affects the drawing and not the
// stored button boxes.
void PaintTitle(Vorn::Canvas2D::Context& c, const TitleView& v) {
    const Menus::TitleLayout& l = v.layout;
    const Menus::UiTitle& uiTitle = v.title;
    const Menus::Frame& menus = v.menus;
    const double W = v.W, H = v.H;
    const double right = v.insets[1], left = v.insets[3];
    const bool shortView = H < 560;
    const double E = l.titleSize;
    // The scale by the pixel ratio lets everything below be placed in view units. SetTransform
    // replaces the current transform, so leftovers from earlier drawing don't add up.
    c.SetTransform(v.ratio, 0, 0, v.ratio, 0, 0);
    c.SetGlobalAlpha(1);
    const CRgba band = Ui::HexColour("0E1A22");

    // Bands that keep the texts readable over the camp.
    const double bandH = l.titleY + l.blockH + 60;
    // The upper band is darkest at the top edge and runs out 60 below the title block; the lower
    // one starts clear 80 above the panel and is half dark at the bottom.
    Gradient upper = Gradient::Linear(0, 0, 0, bandH);
    upper.AddColorStop(0, Alpha(band, 158 / 255.0));
    upper.AddColorStop(1, Alpha(band, 0));
    c.SetFillStyle(Paint::FromGradient(upper));
    c.FillRect(0, 0, W, bandH);
    Gradient lower = Gradient::Linear(0, l.panelY - 80, 0, H);
    lower.AddColorStop(0, Alpha(band, 0));
    lower.AddColorStop(1, Alpha(band, 0.5));
    c.SetFillStyle(Paint::FromGradient(lower));
    c.FillRect(0, l.panelY - 80, W, H - l.panelY + 80);

    // Wordmark.
    const double s = 0.3 * E;
    const CssText small = TextStyle(800, s, Ui::Gold, 0.34 * s, s);
    const CssText large = TextStyle(800, E, Ui::Paper, 0.05 * E, E);
    const std::string top = "HOLLOW", word = "MERE";
    const double textW = std::max(Ui::MeasureText(c, top, small), Ui::MeasureText(c, word, large));
    const double emblemH = 1.18 * E, emblemW = 0.72 * emblemH;
    // Emblem, a gap of 14 and the wider of the two text lines are centred as one group. For E =
    // 100 the emblem is 118 high and 84.96 wide.
    const double markLeft = W / 2 - (emblemW + 14 + textW) / 2, textX = markLeft + emblemW + 14;
    c.Save();
    c.Translate(markLeft, l.titleY + (1.3 * E - emblemH) / 2);
    // From here to the Restore the emblem is drawn in units of its own, 44 to its height, so the
    // path numbers hold at any title size.
    c.Transform(emblemH / 44, 0, 0, emblemH / 44, 0, 0);
    c.SetCompositeMode(Vorn::Canvas2D::kAdditive);
    Gradient glow = Gradient::Radial(17, 26, 0, 17, 26, 34);
    // The glow's strength swings between 0.27 and 0.43 with the clock.
    const double glowA = std::clamp(0.35 + 0.08 * std::sin(3 * v.clock), 0.0, 1.0);
    glow.AddColorStop(0, Rgb8(246, 180, 90, glowA));
    glow.AddColorStop(1, Rgb8(246, 180, 90, 0));
    c.SetFillStyle(Paint::FromGradient(glow));
    c.BeginPath();
    c.Arc(17, 26, 34, 0, 2 * kPi);
    c.Fill();
    // The glow adds light, but the flame shapes must cover what lies under them, so normal
    // blending returns before they are filled.
    c.SetCompositeMode(Vorn::Canvas2D::kSourceOver);
    c.SetFillStyle(Paint::Solid(Ui::Gold));
    c.BeginPath();
    c.MoveTo(17, 2);
    c.BezierCurveTo(20, 10, 30, 15, 30, 27);
    // The lower half of a circle, from (30, 27), where the curve before it ended, round to (4,
    // 27), where the next one starts.
    c.Ellipse(17, 27, 13, 13, 0, 0, kPi);
    c.BezierCurveTo(4, 20, 8, 17, 10, 12);
    c.BezierCurveTo(11, 16, 13, 18, 15, 19);
    c.BezierCurveTo(14, 13, 15, 7, 17, 2);
    c.ClosePath();
    c.Fill();
    c.SetFillStyle(Paint::Solid(Ui::Terra));
    c.BeginPath();
    c.MoveTo(17, 22);
    c.BezierCurveTo(19, 26, 24, 28, 24, 34);
    c.Ellipse(17, 34, 7, 7, 0, 0, kPi);
    c.BezierCurveTo(10, 30, 13, 28, 14, 25);
    c.BezierCurveTo(15, 27, 16, 28, 17, 28);
    c.ClosePath();
    c.Fill();
    c.SetFillStyle(Paint::Solid(Ui::HexColour("7CB45A")));
    c.BeginPath();
    c.MoveTo(17, 3);
    c.BezierCurveTo(15, -4, 9, -5, 7, -3);
    c.BezierCurveTo(9, 2, 14, 3, 17, 3);
    c.Fill();
    c.Restore();
    const double lhSmall = Ui::LineHeight(c, small), lhLarge = Ui::LineHeight(c, large);
    // The two text lines overlap by 0.08 * E and are centred in the same 1.3 * E block as the
    // emblem.
    const double y1 = l.titleY + (1.3 * E - (lhSmall + lhLarge - 0.08 * E)) / 2;
    const double y2 = y1 + lhSmall - 0.08 * E;
    CssText shadow = large;
    shadow.color = Rgb8(0x0A, 0x14, 0x1A, 115 / 255.0);
    Ui::DrawText(c, word, shadow, textX + 1, y2 + 3, textW + 4, 0, 1);
    Ui::DrawText(c, top, small, textX + 0.2 * s, y1, textW, 0, 1);
    Ui::DrawText(c, word, large, textX, y2, textW + 4, 0, 1);

    // Tagline and thanks.
    if (!shortView && !uiTitle.tagline.empty()) {
        const CssText style = TextStyle(600, 16, Alpha(Ui::Paper, 0.88));
        const double room = W - 32 - left - right;
        const Ui::FittedText fit = Ui::FitText(c, {uiTitle.tagline}, style, room, 12);
        Ui::DrawFitted(c, fit, style, left + 16, l.titleY + 1.3 * E + 6, room, 1, 1);
    }
    if (!uiTitle.thanks.empty()) {
        const CRgba goldText = Ui::HexColour("F4C25E");
        const CssText style = TextStyle(700, 13, goldText, 0.52);
        // The 66 is the pill's 34 around the text plus 16 on either side of the pill.
        const Ui::FittedText fit = Ui::FitText(c, {uiTitle.thanks}, style, W - 66 - left - right, 10.5);
        const double lh = Ui::LineHeight(c, fit.style);
        // Short views show no tagline, so the pill moves up to 4 below the wordmark. Taller ones
        // keep 30 for it, even if the tagline is empty.
        const double y = l.titleY + 1.3 * E + (shortView ? 4 : 30);
        const double pillW = Ui::MeasureText(c, fit.text, fit.style) + 34;
        Draw::FillRoundRect(c, W / 2 - pillW / 2, y - 3, pillW, lh + 6, (lh + 6) / 2, Alpha(Ui::ShadowInk, 0.35));
        Ui::DrawIcon(c, Ui::IconStar, W / 2 - pillW / 2 + 8, y + (lh - 14) / 2, 14, goldText, Ui::Ink);
        Ui::DrawFitted(c, fit, style, W / 2 - pillW / 2 + 26, y, pillW - 30, 0, 1);
    }

    // Panel and buttons.
    const double p = menus.EntryProgress();
    // The panel starts 16 low and settles as the progress reaches 1. The buttons add this same
    // rise to their own, and the footer follows it too.
    const double rise = (1 - p) * 16;
    Draw::FillRoundRect(c, l.panelX, l.panelY + rise + 6, l.panelW, l.panelH, 24, Alpha(Ui::ShadowInk, 77 / 255.0));
    Draw::FillRoundRect(c, l.panelX, l.panelY + rise, l.panelW, l.panelH, 24, Ui::Paper);
    // A blank tile for a button whose id matches none of the script's tiles, so DrawTitleTile has
    // something valid to read.
    const Menus::UiTitleTile none;
    for (size_t i = 0; i < menus.buttons.size(); ++i) {
        // A copy, because the rise is added to its y and the frame's own button must not move.
        Menus::Button b = menus.buttons[i];
        const int k = static_cast<int>(i);
        b.y += menus.EntryRise(k) + rise;
        const bool hover = menus.hovered == k && !b.disabled;
        const bool focus = menus.focused == k && menus.focusShown;
        const bool lit = hover || focus;
        // Pressing shows only while the pointer is still over the button, so sliding off lifts it
        // again.
        const bool down = menus.pressed == k && hover;
        Ui::ButtonLook look;
        look.focused = lit;
        look.pressed = down;
        if (b.id == "play") {
            look.primary = true;
            look.icon = Ui::IconPlay;
            look.size = shortView ? 20 : 23;
            look.radius = 16;
            Ui::Button(c, b.x, b.y, b.w, b.h, b.label, look);
        } else if (b.id == "titleEndless") {
            look.accent = !uiTitle.endlessBadge.empty();
            look.icon = Ui::IconMoon;
            look.size = shortView ? 15.5 : 17;
            look.radius = 14;
            Ui::Button(c, b.x, b.y, b.w, b.h, b.label, look);
            if (!uiTitle.endlessBadge.empty()) BadgeAt(c, b.x + b.w - 8, b.y + 6, uiTitle.endlessBadge, Ui::Terra);
        } else {
            const Menus::UiTitleTile* tile = &none;
            for (const Menus::UiTitleTile& t : uiTitle.tiles)
                if (t.id == b.id) {
                    tile = &t;
                    break;
                }
            DrawTitleTile(c, v, b, *tile, lit, down);
        }
        if (focus && v.padInUse) {
            const int glyph = v.padFamily == 2 ? 24 : v.padFamily == 1 ? 15 : 33;
            // The glyph's width is estimated from its name, as GlyphWidth does for the settings,
            // to keep its right edge 10 inside the button. A three-letter name gives 1.77 * 18 =
            // 31.86.
            const double n = static_cast<double>(Vorn::Input::KeyName(glyph).size());
            v.queueGlyph(glyph, b.x + b.w - 10 - std::max(1.18, 0.43 * n + 0.48) * 18, b.y + 8, 18,
                       b.id == "play" ? 0xFFF0FCFFu : 0xFF363927u);
        }
    }

    // Footer.
    if (!shortView && !uiTitle.footer.empty()) {
        // On a dark pill: the faint line straight over the snowy trees could not be read.
        const CssText style = TextStyle(600, 11, Ui::Paper, 0.88);
        // The footer keeps 6 below the moving panel, and its pill is never wider than the view.
        const double y = l.panelY + l.panelH + rise + 6, pw = std::min(Ui::MeasureText(c, uiTitle.footer, style) + 16, W);
        const double ph = Ui::LineHeight(c, style) + 4;
        Draw::FillRoundRect(c, (W - pw) / 2, y - 2, pw, ph, ph / 2, Alpha(Ui::HexColour("273936"), 0.62));
        Ui::DrawText(c, uiTitle.footer, style, 0, y, W, 1, 1);
    }
}

}  // namespace Nivo
