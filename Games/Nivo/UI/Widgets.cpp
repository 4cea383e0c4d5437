// The painted widgets: cards, buttons, the light sweep, sparkles, tab widths, badges, ember
// counters and prices, chips, segments, rings, medals and milestone tiles.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "Games/Nivo/Art/NivoDraw.h"
#include "Games/Nivo/UI/NivoUi.h"

namespace Nivo::Ui {

using Vorn::Canvas2D::Gradient;
using Vorn::Canvas2D::Paint;

namespace {

constexpr double kPi = std::numbers::pi;

Rgba WithAlpha(Rgba c, double a) {
    c.a = static_cast<float>(std::clamp(std::round(a * 255) / 255, 0.0, 1.0));
    return c;
}



// Leaves its colour as the canvas's fill style, so a caller must set its own again before filling
// anything else.
void Circle(Context& c, double x, double y, double r, const Rgba& colour) {
    c.SetFillStyle(Paint::Solid(colour));
    Draw::FillCircle(c, x, y, r);
}

// The colours of one button state. gradientTop counts only when gradient is set, and face is then
// the gradient's lower colour.
struct LookColours {
    Rgba face, gradientTop, border, edge, main, sub;
    double gloss = 0;  // 0: none
    bool hasEdge = true, gradient = false;
};

// When several flags are set, the order decides: disabled, then gold, then primary, then accent,
// then plain. A look that is both gold and primary is therefore painted gold. Focus brightens the
// face in every state but disabled.
LookColours ColoursOf(const ButtonLook& look) {
    LookColours k;
    const bool accent = look.accent && !look.primary && !look.disabled;
    const bool gold = look.gold && !look.disabled;
    if (look.disabled) {
        // Edge and gloss stay unset because Button draws neither when disabled.
        k.face = Line, k.border = Muted, k.main = Muted, k.sub = Muted, k.hasEdge = false;
    } else if (gold) {
        k.face = HexColour(look.focused ? "F7C661" : "F0B544");
        k.gradientTop = HexColour(look.focused ? "FFD978" : "F8C95A");
        k.gradient = true;
        k.border = HexColour("B07A22"), k.edge = HexColour("8C5A14");
        k.main = HexColour("3A230C"), k.sub = WithAlpha(HexColour("3A230C"), 0.78), k.gloss = 0.5;
    } else if (look.primary) {
        k.face = look.focused ? IceLight : Ice;
        k.border = Ice, k.edge = HexColour("1B5480"), k.main = Paper, k.sub = WithAlpha(Paper, 0.82), k.gloss = 0.1;
    } else if (accent) {
        k.face = HexColour(look.focused ? "FBE9C4" : "FFF2D6");
        k.border = Gold, k.edge = HexColour("B9852E"), k.main = Ink, k.sub = Terra, k.gloss = 0.45;
    } else {
        k.face = look.focused ? Sand : Cream;
        k.border = Muted, k.edge = HexColour("9AA196"), k.main = Ink, k.sub = Muted, k.gloss = 0.45;
    }
    return k;
}

std::string Digits(int64_t count) { return std::to_string(count); }

}  // namespace

void Card(Context& c, double x, double y, double w, double h, double r, const Rgba& border, double bw) {
    Draw::FillRoundRect(c, x, y + 5, w, h, r, WithAlpha(ShadowInk, 24.0 / 255));
    Draw::FillRoundRect(c, x, y, w, h, r, Paper);
    c.SetStrokeStyle(Paint::Solid(border));
    if (bw > 0 && std::isfinite(bw)) c.SetLineWidth(bw);
    // The path is inset by half the border width so that the stroke stays inside the card: with bw
    // 2 it runs 1 px in and covers the outer 2 px. The radius shrinks by the same amount to keep
    // the corners parallel.
    Draw::RoundRectPath(c, x + bw / 2, y + bw / 2, w - bw, h - bw, r - bw / 2);
    c.Stroke();
}

// Selection and focus are independent: selection changes the card's own border, while focus adds a
// second ring outside it, so a card can show both.
void SmallCard(Context& c, double x, double y, double w, double h, bool focused, bool selected, double r) {
    Draw::FillRoundRect(c, x, y + 5, w, h, r, WithAlpha(ShadowInk, 30.0 / 255));
    Draw::FillRoundRect(c, x, y, w, h, r, Paper);
    if (selected)
        Draw::StrokeRoundRect(c, x + 1, y + 1, w - 2, h - 2, r - 1, Ice, 2.5);
    else
        Draw::StrokeRoundRect(c, x + 1, y + 1, w - 2, h - 2, r - 1, HexColour("D5CDB6"), 2);
    // The ring lies 2.5 px outside the card, so neighbours need a gap for it. Its radius grows by
    // the same 2.5 to follow the corners.
    if (focused) Draw::StrokeRoundRect(c, x - 2.5, y - 2.5, w + 5, h + 5, r + 2.5, Gold, 3);
}

// Paints from back to front: focus ring, lower edge, face, border, gloss, then icon and text
// placed by FitButton. Everything on the face is positioned from faceTop, so it moves down
// together when the button is pressed.
void Button(Context& c, double x, double y, double w, double h, const std::string& label, const ButtonLook& look) {
    const double depth = look.disabled ? 0 : 3;
    const double sink = look.pressed && !look.disabled ? 2 : 0;
    const double r = look.radius;
    // The face is 3 px shorter than the button, which leaves the edge visible below it. At h 56
    // the face covers y to y + 53 and the edge shows 3 px; pressed, the face sinks by 2 and 1 px
    // of edge remains.
    const double faceTop = y + sink, faceH = h - depth;
    const LookColours k = ColoursOf(look);

    if (look.focused && !look.disabled) Draw::StrokeRoundRect(c, x - 2.5, y - 2.5, w + 5, h + 5, r + 2.5, Gold, 3);
    if (depth > 0) Draw::FillRoundRect(c, x, y + 3, w, h - 3, r, k.edge);
    if (k.gradient) {
        Gradient g = Gradient::Linear(0, faceTop, 0, faceTop + faceH);
        g.AddColorStop(0, k.gradientTop);
        g.AddColorStop(1, k.face);
        c.SetFillStyle(Paint::FromGradient(g));
        Draw::RoundRectPath(c, x, faceTop, w, faceH, r);
        c.Fill();
    } else {
        Draw::FillRoundRect(c, x, faceTop, w, faceH, r, k.face);
    }
    Draw::StrokeRoundRect(c, x + 1, faceTop + 1, w - 2, faceH - 2, r - 1, k.border, 2);
    if (!look.disabled) Draw::FillRoundRect(c, x + 5, faceTop + 3, w - 10, 2, 1, WithAlpha(HexColour("FFFFFF"), k.gloss));

    const ButtonFit fit = FitButton(c, w, label, look);
    const double mainLH = LineHeight(c, fit.main), subLH = fit.hasSub ? LineHeight(c, fit.sub) : 0;
    // Main and sub line are centred as one block; without a sub line subLH is 0 and the main line
    // is centred alone.
    const double textTop = faceTop + (faceH - (mainLH + subLH)) / 2;
    // FitButton works only on sizes and fills in placeholder colours, so the look's own colours
    // are put in here.
    CssText mainStyle = fit.main, subStyle = fit.sub;
    mainStyle.color = k.main;
    subStyle.color = k.sub;
    // Icon and text are centred as one group. With w 140, a text width of 80 and an icon room of
    // 26, the group starts 17 px in and the text 43 px in.
    const double left = x + (w - (fit.textWidth + fit.iconRoom)) / 2;
    if (fit.icon) DrawIcon(c, look.icon, left, faceTop + (faceH - fit.iconSize) / 2, fit.iconSize, k.main, k.face);
    // The fitted width is also DrawText's limit, so a line still too wide at FitButton's smallest
    // size is shortened there instead of running over the border.
    DrawText(c, fit.mainText, mainStyle, left + fit.iconRoom, textTop, fit.textWidth, 0, 1);
    if (fit.hasSub) DrawText(c, fit.subText, subStyle, left + fit.iconRoom, textTop + mainLH, fit.textWidth, 0, 1);
}

// Finds the largest sizes at which both lines fit, giving up comfort in steps: smaller text first,
// then the icon, then the wide margin. It only measures and paints nothing. The label splits at
// its first line feed; a later one stays in the sub line.
ButtonFit FitButton(Context& c, double w, const std::string& label, const ButtonLook& look) {
    ButtonFit f;
    const size_t feed = label.find('\n');
    f.hasSub = feed != std::string::npos;
    f.mainText = f.hasSub ? label.substr(0, feed) : label;
    if (f.hasSub) f.subText = label.substr(feed + 1);
    const double main0 = look.size > 0 ? look.size : (look.primary ? 19 : 17), sub0 = 12.5;
    f.main = CssText{700, main0, 0, 0, Ink};
    f.sub = CssText{600, sub0, 0, 0, Muted};
    f.icon = look.icon != 0;
    // The margin is the total for both sides, so a narrow button keeps 8 px at each end.
    f.margin = w < 150 ? 16 : 32;
    // Widths grow with the size, so each line is measured once at its starting size.
    const double mainAt0 = MeasureText(c, f.mainText, f.main);
    const double subAt0 = f.hasSub ? MeasureText(c, f.subText, f.sub) : 0;
    double room = 0, mw = 0, sw = 0;
    // The cap bounds the loop for large starting sizes. A 19 px label that loses its icon and
    // still does not fit reaches its floor within 23 passes.
    for (int pass = 0; pass < 30; ++pass) {
        f.iconRoom = f.icon ? std::round(f.main.size * 1.05) + 8 : 0;
        // The 4 leaves room for the 2 px border on each side. At w 140 with a 17 px main line the
        // icon takes 18 + 8 = 26, so 140 - 4 - 16 - 26 leaves 94 px for text.
        room = w - 4 - f.margin - f.iconRoom;
        mw = f.main.size == main0 ? mainAt0 : mainAt0 * f.main.size / main0;
        sw = f.hasSub ? (f.sub.size == sub0 ? subAt0 : subAt0 * f.sub.size / sub0) : 0;
        const bool mainFits = mw <= room, subFits = !f.hasSub || sw <= room;
        if (mainFits && subFits) break;
        // Once the main line has lost 3 px, the icon is judged not worth it: it goes, and both
        // lines start again at full size with the room it frees.
        if (!mainFits && f.icon && main0 - f.main.size >= 3) {
            f.icon = false;
            f.main.size = main0, f.sub.size = sub0;
            continue;
        }
        // A wide button gives up half its margin before either line gets very small. The sizes
        // stay as they are, and the next pass tries them against 16 px more room.
        if (f.margin == 32 && (f.main.size <= 13 || f.sub.size <= 10.5)) {
            f.margin = 16;
            continue;
        }
        // A line at its floor, 12 px for main and 9.5 px for sub, counts as done even if it does
        // not fit; otherwise the loop could not settle. The two lines shrink independently of each
        // other.
        const bool mainDone = mainFits || f.main.size <= 12, subDone = subFits || f.sub.size <= 9.5;
        if (mainDone && subDone) break;
        if (!mainDone) f.main.size -= 0.5;
        if (!subDone) f.sub.size -= 0.5;
    }
    f.iconSize = std::round(f.main.size * 1.05);
    // Worked out again from the final size and icon choice, because the loop may also end at its
    // cap right after changing them.
    f.iconRoom = f.icon ? f.iconSize + 8 : 0;
    room = w - 4 - f.margin - f.iconRoom;
    // The wider line sets the width, capped at the room, so the centred group cannot outgrow the
    // button when a line did not fit.
    f.textWidth = std::min(room, std::max(mw, sw));
    return f;
}

// Sweeps a slanted band of light from left to right once each period, then rests. It keeps no
// state: the position follows from time alone, and phase lets several widgets shine at different
// moments.
void Shine(Context& c, double x, double y, double w, double h, double r, double time, double period, double phase,
           double strength) {
    // Written as a negation so that NaN is turned away along with zero and negative periods, which
    // fmod could not use.
    if (!(period > 0)) return;
    // The sweep lasts half the period, but at most 1.1. With period 4, progress is 0.5 at 0.55,
    // reaches 1 at 1.1, and nothing is drawn for the remaining 2.9.
    const double progress = std::fmod(time + phase, period) / std::min(period / 2, 1.1);
    if (!(progress < 1) || progress < 0) return;
    const double b = std::max(0.9 * h, 28.0);
    // The centre travels from b before the left side to b past the right side, so the band is
    // fully outside the box at both ends and does not pop in. At h 56, b is 50.4 and the band's
    // foremost corner starts 5.6 px left of x.
    const double cx = x - b + (2 * b + w) * progress;
    c.Save();
    Draw::RoundRectPath(c, x, y, w, h, r);
    c.Clip();
    c.SetCompositeMode(1);
    const Rgba tint = HexColour("FFFAE1");
    Gradient g = Gradient::Linear(cx - b / 2, 0, cx + b / 2, 0);
    g.AddColorStop(0, WithAlpha(tint, 0));
    g.AddColorStop(0.5, WithAlpha(tint, std::clamp(strength, 0.0, 1.0)));
    g.AddColorStop(1, WithAlpha(tint, 0));
    c.SetFillStyle(Paint::FromGradient(g));
    // The lean: the top edge moves right and the bottom edge left by this much, 19.6 px each at h
    // 56.
    const double s = 0.35 * h;
    c.BeginPath();
    c.MoveTo(cx - b / 2 + s, y);
    c.LineTo(cx + b / 2 + s, y);
    c.LineTo(cx + b / 2 - s, y + h);
    c.LineTo(cx - b / 2 - s, y + h);
    c.ClosePath();
    c.Fill();
    c.SetCompositeMode(0);
    c.Restore();
}

void Sparkle(Context& c, double x, double y, double s, const Rgba& colour) {
    if (s <= 0.2) return;
    c.SetFillStyle(Paint::Solid(colour));
    c.BeginPath();
    c.MoveTo(x, y - s);
    // The control point of all four curves is the centre, which pulls the sides inwards and leaves
    // four thin points.
    c.QuadraticCurveTo(x, y, x + s, y);
    c.QuadraticCurveTo(x, y, x, y + s);
    c.QuadraticCurveTo(x, y, x - s, y);
    c.QuadraticCurveTo(x, y, x, y - s);
    c.ClosePath();
    c.Fill();
}

// Tries equal shares first and falls back to widths that follow the labels. style is also an
// output: its size may come back smaller, and the tabs should be drawn with it. labels is a copy,
// so swapping in short names does not change the caller's list.
std::vector<double> TabWidths(Context& c, std::vector<std::string> labels, double width, CssText& style, double extra,
                              double smallest, const std::vector<std::string>& shortLabels) {
    const size_t n = labels.size();
    // Returning here also keeps the divisions by n below away from zero.
    if (n == 0) return {};
    auto measureAt = [&](const std::string& text, double size) {
        CssText s = style;
        s.size = size;
        return MeasureText(c, text, s);
    };
    double sum = 0;
    for (const std::string& l : labels) sum += measureAt(l, smallest) + extra;
    // Short names are used only if the full ones would not fit even at the smallest size, and then
    // for every tab that has a non-empty one.
    if (sum > width)
        for (size_t i = 0; i < n && i < shortLabels.size(); ++i)
            if (!shortLabels[i].empty()) labels[i] = shortLabels[i];
    const double share = width / static_cast<double>(n);
    bool equal = true;
    // Equal tabs are accepted if each label would fit at up to 1.5 px below its size. style.size
    // is left unchanged in that case, so the drawing has to do that little shrinking.
    for (const std::string& l : labels)
        if (measureAt(l, std::max(style.size - 1.5, smallest)) + extra > share) equal = false;
    if (equal) return std::vector<double>(n, share);
    std::vector<double> measured(n);
    double total = 0;
    for (;;) {
        total = 0;
        for (size_t i = 0; i < n; ++i) total += (measured[i] = MeasureText(c, labels[i], style) + extra);
        // Stops before a step would go below the smallest size, so the total may still be too wide
        // here.
        if (total <= width || style.size - 0.5 < smallest) break;
        style.size -= 0.5;
    }
    std::vector<double> widths(n);
    // Spare width is shared out equally. If the labels are still too wide, they are scaled down in
    // proportion: 100, 200 and 100 in a width of 300 become 75, 150 and 75. Either way the tabs
    // fill the width.
    for (size_t i = 0; i < n; ++i)
        widths[i] = total <= width ? measured[i] + (width - total) / static_cast<double>(n)
                                   : (total > 0 ? width * measured[i] / total : share);
    return widths;
}

void Badge(Context& c, double cx, double cy, const std::string& text, const Rgba& colour) {
    const CssText style{800, 12.5, 0, 0, Paper};
    // The least width equals the badge's height, so a single digit sits in a circle rather than a
    // narrow capsule.
    const double w = std::max(MeasureText(c, text, style) + 12, 22.0);
    const double left = cx - w / 2, top = cy - 11;
    Draw::FillRoundRect(c, left, top + 2, w, 22, 11, WithAlpha(ShadowInk, 0.22));
    // A paper-coloured rim 2 px wide all round sets the badge off from what lies beneath, so it
    // takes up 26 px of height, not 22.
    Draw::FillRoundRect(c, left - 2, top - 2, w + 4, 26, 13, Paper);
    Draw::FillRoundRect(c, left, top, w, 22, 11, colour);
    DrawText(c, text, style, left, cy - LineHeight(c, style) / 2, w, 1, 1);
}

// EmberPill takes its width from here, so a layout can reserve the space before drawing. The style
// must stay the same in both.
double EmberPillWidth(Context& c, int64_t count, double height) {
    const CssText style{800, 0.46 * height, 0, 0, Ink};
    return 0.56 * height + MeasureText(c, Digits(count), style) + 30;
}

// Anchored at its right end and growing to the left as the number gets longer. It returns the left
// side, from which a caller can place the next thing.
double EmberPill(Context& c, double right, double cy, int64_t count, double height) {
    const CssText style{800, 0.46 * height, 0, 0, Ink};
    const double width = EmberPillWidth(c, count, height);
    const double left = right - width;
    Draw::FillRoundRect(c, left, cy - height / 2 + 3, width, height, height / 2, WithAlpha(ShadowInk, 0.22));
    Draw::FillRoundRect(c, left, cy - height / 2, width, height, height / 2, Paper);
    DrawIcon(c, IconEmber, left + 11, cy - 0.28 * height, 0.56 * height, Gold, Paper);
    // The limit comes to the number's measured width plus 6 px, so rounding cannot make DrawText
    // shrink or cut it.
    DrawText(c, Digits(count), style, left + 13 + 0.56 * height, cy - LineHeight(c, style) / 2,
             width - 0.56 * height - 24, 0, 1);
    return left;
}

void Pill(Context& c, double x, double y, double w, double h, int64_t count, bool affordable) {
    const Rgba face = affordable ? Ice : Line;
    Draw::FillRoundRect(c, x, y, w, h, h / 2, face);
    const CssText style{800, h / 2, 0, 0, affordable ? Paper : Muted};
    const std::string text = Digits(count);
    const double tw = MeasureText(c, text, style);
    const double icon = 0.62 * h;
    // Icon, a 4 px gap and number are centred as a group in the given box; unlike EmberPill, this
    // one does not grow with the count.
    const double ix = x + (w - tw - icon - 4) / 2;
    DrawIcon(c, IconEmber, ix, y + (h - icon) / 2, icon, Gold, face);
    DrawText(c, text, style, ix + icon + 4, y + (h - LineHeight(c, style)) / 2, tw + 2, 0, 1);
}

void Chip(Context& c, double x, double y, double w, double h, const std::string& text, int icon, const Rgba& fill,
          const Rgba& ink) {
    Draw::FillRoundRect(c, x, y, w, h, h / 2, fill);
    const CssText style{800, 0.46 * h, 0, 0, ink};
    const double tw = MeasureText(c, text, style);
    // Icon 0 means none: its size and its gap both drop to zero, and the text is centred alone.
    const double iconSize = icon != 0 ? 0.56 * h : 0, iconRoom = icon != 0 ? 0.56 * h + 4 : 0;
    const double start = x + (w - tw - iconRoom) / 2;
    if (icon != 0) DrawIcon(c, icon, start, y + (h - iconSize) / 2, iconSize, ink, fill);
    DrawText(c, text, style, start + iconRoom, y + (h - LineHeight(c, style)) / 2, tw + 2, 0, 1);
}

void Segments(Context& c, double cx, double cy, double width, int filled, int total) {
    if (total <= 0) return;
    const double g = total <= 8 ? 4 : 3;
    // Segments share the width left between the gaps but stop at 16 px, so a short row does not
    // stretch. For 5 in a width of 200, (200 - 16) / 5 = 36.8 is capped to 16, and the row is 96
    // px wide, centred on cx.
    const double s = std::min((width - (total - 1) * g) / total, 16.0);
    const double left = cx - (total * s + (total - 1) * g) / 2;
    for (int i = 0; i < total; ++i) Draw::FillRoundRect(c, left + i * (s + g), cy - 3, s, 6, 3, i < filled ? Gold : Line);
}

void ProgressRing(Context& c, double cx, double cy, double radius, double fraction, const Rgba& colour,
                  double lineWidth) {
    c.SetStrokeStyle(Paint::Solid(Line));
    if (lineWidth > 0 && std::isfinite(lineWidth)) c.SetLineWidth(lineWidth);
    c.BeginPath();
    c.Ellipse(cx, cy, radius, radius, 0, 0, 2 * kPi);
    c.Stroke();
    // A fraction of zero, below zero or NaN leaves just the track; without this test the changed
    // line cap could still paint a dot.
    if (fraction > 0) {
        c.SetLineCap(1);
        c.SetStrokeStyle(Paint::Solid(colour));
        c.BeginPath();
        // The arc starts at the top and runs clockwise, since y grows downwards: 0.25 ends at the
        // right-hand side. Anything above 1 is drawn as one full turn.
        c.Ellipse(cx, cy, radius, radius, 0, -kPi / 2, -kPi / 2 + std::min(fraction, 1.0) * 2 * kPi);
        c.Stroke();
        // Put back so that later strokes on this canvas do not inherit the changed cap.
        c.SetLineCap(0);
    }
}

// Painted from back to front: ribbons, shadow, rim, face, highlight, icon. The ribbons must come
// first so that the disc hides their upper ends. An unearned medal has no ribbons or highlight and
// uses grey tones whatever its tier.
void Medal(Context& c, double cx, double cy, double r, int tier, bool earned, int icon) {
    static const char* faces[4] = {"B9773D", "9EADB2", "DEA74B", "D9643A"};
    static const char* rims[4] = {"7E4E26", "66767C", "9C6E22", "8E3A20"};
    // Must come before the tables are indexed, as they hold four entries.
    tier = std::clamp(tier, 0, 3);
    const Rgba face = HexColour(earned ? faces[tier] : "D9D4C4");
    const Rgba rim = HexColour(earned ? rims[tier] : "B9B4A4");
    if (earned) {
        c.SetFillStyle(Paint::Solid(tier == 3 ? Terra : Ice));
        // Runs for -1 and 1 only, mirroring one ribbon's outline about the medal's centre.
        for (int side = -1; side <= 1; side += 2) {
            const double m = side;
            c.BeginPath();
            c.MoveTo(cx + m * 0.7 * r, cy - 0.2 * r);
            c.LineTo(cx + m * 0.95 * r, cy + 1.25 * r);
            c.LineTo(cx + m * 0.55 * r, cy + 1.05 * r);
            c.LineTo(cx + m * 0.3 * r, cy + 1.35 * r);
            c.LineTo(cx + m * 0.05 * r, cy + 0.1 * r);
            c.ClosePath();
            c.Fill();
        }
    }
    Circle(c, cx, cy + 0.1 * r, r, WithAlpha(ShadowInk, 0.18));
    Circle(c, cx, cy, r, rim);
    Circle(c, cx, cy, 0.84 * r, face);
    if (earned) {
        c.SetFillStyle(Paint::Solid(WithAlpha(HexColour("FFFFFF"), 0.28)));
        c.BeginPath();
        c.MoveTo(cx, cy);
        // A sector from 189 to 315 degrees, which is the upper part of the face because y grows
        // downwards. It shares the face's radius, so the rim stays untouched.
        c.Ellipse(cx, cy, 0.84 * r, 0.84 * r, 0, 1.05 * kPi, 1.75 * kPi);
        c.ClosePath();
        c.Fill();
    }
    // The icon's box has its corners at 0.52 * 1.414 = 0.74 r, inside the 0.84 r face, so no icon
    // can reach the rim.
    DrawIcon(c, icon, cx - 0.52 * r, cy - 0.52 * r, 1.04 * r, earned ? Paper : HexColour("A6A090"), face);
}

void MilestoneArt(Context& c, double x, double y, double size, double fraction, bool ready, int icon) {
    const double r = size * 0.28;
    Draw::FillRoundRect(c, x, y, size, size, r, Line);
    // The finite test comes first because clamp would let NaN through; infinity also counts as no
    // progress.
    const double f = std::clamp(std::isfinite(fraction) ? fraction : 0.0, 0.0, 1.0);
    if (f > 0) {
        c.Save();
        // The progress fill is a plain rectangle, so it is clipped to the tile's rounded shape to
        // keep it out of the corners. At half progress on an 80 px tile it covers the left 40 px.
        Draw::RoundRectPath(c, x, y, size, size, r);
        c.Clip();
        c.SetFillStyle(Paint::Solid(ready ? HexColour("B9852E") : Muted));
        c.FillRect(x, y, size * f, size);
        c.Restore();
    }
    // Drawn after Restore and thus unclipped, in a centred box 60% of the tile's size.
    DrawIcon(c, icon, x + size * 0.2, y + size * 0.2, size * 0.6, Paper, ready ? HexColour("B9852E") : Line);
}

}  // namespace Nivo::Ui
