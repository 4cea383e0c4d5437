// The settings screen laid out every frame from ui/settings.lua's rows, drawn with the UI kit,
// and driven by pointer, keys and pad.
#include <algorithm>
#include <cmath>
#include <sstream>

#include "Engine/Platform/Input.h"
#include "Games/Nivo/Art/NivoDraw.h"
#include "Games/Nivo/Session/Session.h"
#include "Games/Nivo/UI/NivoUi.h"

namespace Nivo {

using Vorn::Canvas2D::Context;
using Vorn::Canvas2D::Gradient;
using Vorn::Canvas2D::Paint;
using Colour = Vorn::Canvas2D::Rgba;

namespace {

// The fourth number is the line advance by which wrapped hints and notes are stacked (13.5 * 1.4 =
// 18.9, 14 * 1.4 = 19.6). Labels hold 0 there, so their line height is asked from Ui::LineHeight
// instead.
const CssText kLabel{700, 16, 0, 0, Ui::Ink};
const CssText kHint{400, 13.5, 0, 18.9, Ui::Muted};
const CssText kNote{600, 14, 0, 19.6, Ui::Ice};
const CssText kTab{700, 13.5, 0, 0, Ui::Ink};
const CssText kValue{700, 14.5, 0, 0, Ui::Ice};

// Channels run 0 to 255 but alpha runs 0 to 1, so callers with a byte alpha divide it first, as in
// 64.0 / 255.
Colour Rgb(int r, int g, int b, double a) { return Colour::Floats(r / 255.0f, g / 255.0f, b / 255.0f, static_cast<float>(a)); }
Colour WithAlpha(Colour c, double a) {
    c.a = static_cast<float>(a);
    return c;
}



// Gates the focus rings. SettingsHit clears both flags on a pointer press, which makes the rings
// vanish until keys or pad are used again.
bool NavInUse(const Session& s) { return s.keysInUse || s.padInUse; }

// 0xAABBGGRR for a glyph colour.
uint32_t Packed(const Colour& c) {
    // The clamp comes before the scaling so that a channel outside 0 to 1 can't spill into the
    // neighbouring byte. 0.5 becomes 127.5 and rounds to 128; opaque red packs to 0xFF0000FF.
    const auto byte = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return byte(c.a) << 24 | byte(c.b) << 16 | byte(c.g) << 8 | byte(c.r);
}

// Estimates the width from the label's length, with a floor for short labels: "Q" at 16 gives
// 0.91, is raised to 1.18, and so takes 18.88 units.
double GlyphWidth(const std::string& label, double size) {
    return std::max(0.43 * static_cast<double>(label.size()) + 0.48, 1.18) * size;
}

// Top of a row's control, given the row's top on screen. A stacked control sits 6 under its label;
// otherwise it is centred against a taller label. With a 60-high label block, a 34-high stepper
// moves down (60 - 34) / 2 = 13, while a 20-high block leaves it at the margin. Layout and drawing
// both call this, which keeps the arrows under their hit zones.
double ValueTop(const SetRow& r, double top, double margin, double textBlock) {
    const double block = r.kind == SetRow::Stepper ? 34 : 28;
    return r.stacked ? top + margin + textBlock + 6 : top + margin + (std::max(textBlock, block) - block) / 2;
}

}  // namespace

// Measures everything the other methods read: the row boxes, scroll limits, hit zones and
// dispatcher buttons. It has to run before DrawSettings in a frame, and again after the rows, tab
// or canvas size change, because the zones hold absolute positions with the scroll already
// applied.
void Session::LayoutSettings() {
    Menus::Frame& f = menus;
    SettingsState& st = settings;
    Context& c = canvas;
    FollowResize();
    st.title = UiTextV("settings", "title", true);
    st.back = BackLabel();
    const double W = f.W, H = f.H;
    const double top = f.insets[0], right = f.insets[1], bottom = f.insets[2], left = f.insets[3];
    const bool compact = H <= 560;
    st.compact = compact;

    // The shared top bar; its back button is "done".
    f.bar.y = top + (compact ? 8 : 14);
    f.bar.h = compact ? 42 : 48;
    f.bar.x = left + 16;
    f.bar.w = W - f.bar.x - (right + 16);
    f.bar.title = st.title;
    f.bar.embers = false;
    f.bar.backW = f.BackButtonWidth(st.back, st.title, false);
    // The done zone copies the bar's geometry, so it must be taken after the bar's position,
    // height and back width are settled.
    st.doneX = f.bar.x;
    st.doneY = f.bar.y;
    st.doneW = f.bar.backW;
    st.doneH = f.bar.h;

    const double bodyTop = f.bar.y + f.bar.h + (compact ? 8 : 12);
    const double roomW = W - (left + 16) - (right + 16);
    const double roomH = H - bodyTop - (compact ? 8 : 14) - bottom;
    // A second, tighter step below compact. With H = 360 and no insets the body starts at 8 + 42 +
    // 8 = 58, leaving 360 - 58 - 8 = 294, so the tabs shrink to 38 high.
    st.shortRoom = roomH < 300;
    const bool shortRoom = st.shortRoom;
    const double gap = shortRoom ? 6 : compact ? 8 : 12;
    st.sideMargin = compact ? 18 : 24;
    st.panelW = std::min(roomW, 560.0);
    // The 4 is a 2-unit edge on each side, matching the + 2 in contentX. With W = 390, no insets
    // and a tall screen, the panel is 358 wide and the content 358 - 4 - 48 = 306.
    st.contentW = st.panelW - 4 - 2 * st.sideMargin;
    st.tabH = shortRoom ? 38 : compact ? 42 : 56;
    const double above = shortRoom ? 8 : compact ? 10 : 14;
    const double below = shortRoom ? 8 : compact ? 10 : 16;
    const double B = compact ? 9 : 12;
    st.rowMargin = B;
    const double extra = compact ? 0 : 4;
    const double cw = st.contentW;
    const double valueBase = cw < 280 ? 80 : cw < 340 ? 88 : 108;

    st.tabs = SettingsTabNames();
    // The list is replaced on each layout, so state that outlives it refers to rows by index
    // (focus) or by a copied id (zones), not by pointer.
    st.rows = SettingsRows();
    settingsRowCount = static_cast<int32_t>(st.rows.size());
    const double labelLine = Ui::LineHeight(c, kLabel);
    double y = 0;
    for (SetRow& r : st.rows) {
        // Row tops are measured from the start of the list, unscrolled. Screen positions are
        // listTop + r.y - scroll.
        r.y = y;
        r.labelLines.clear();
        r.hintLines.clear();
        r.stacked = r.overflow = false;
        r.valueWidth = 0;
        if (r.kind == SetRow::Note) {
            // A note keeps its wrapped label in hintLines, which is where DrawSettings looks for
            // it. The text starts one margin down and has half a margin beneath it: two lines at
            // margin 12 take 39.2 + 18 = 57.2.
            r.hintLines = Ui::WrapBalanced(c, r.label, kNote, cw, true);
            r.height = static_cast<double>(r.hintLines.size()) * kNote.line + 1.5 * B;
        } else if (r.kind == SetRow::Primary || r.kind == SetRow::Secondary) {
            // The margins are taken off again when the button is drawn, leaving it 48 high, or 44
            // when compact.
            r.height = 44 + 2 * B + extra;
        } else {
            const bool stepper = r.kind == SetRow::Stepper;
            // The 68 is two 34-wide arrows with the value between them. At content width 306 the
            // base is 88, so a stepper takes 156 and leaves the label 306 - 156 - 12 = 138.
            r.valueWidth = stepper ? valueBase + 68 : 50;
            const double block = stepper ? 34 : 28;
            const double column = cw - r.valueWidth - 12;
            // The control drops below the label when the label column is under 96 wide, or when a
            // single word is wider than the column, since wrapping at spaces can't help there. The
            // loop stops at the first such word.
            bool wide = column < 96;
            std::istringstream words(r.label);
            for (std::string w; !wide && words >> w;) wide = Ui::MeasureText(c, w, kLabel) > column;
            r.stacked = wide;
            const double labelW = r.stacked ? cw : column;
            r.labelLines = Ui::WrapWords(c, r.label, kLabel, labelW);
            if (!r.hint.empty()) r.hintLines = Ui::WrapWords(c, r.hint, kHint, cw);
            const double labelBlock = static_cast<double>(r.labelLines.size()) * labelLine;
            // DrawSettings repeats this sum to place the hint, so the two must change together. A
            // one-line label beside a stepper, with margin 12 and no hint, gives 34 + 24 = 58; two
            // hint lines add 2 * 18.9 + 3 = 40.8.
            const double upper = r.stacked ? labelBlock + 6 + block : std::max(labelBlock, block);
            const double hintPart = r.hintLines.empty() ? 0 : static_cast<double>(r.hintLines.size()) * kHint.line + 3;
            r.height = upper + B + hintPart + B;
            // Flags lines still too wide after wrapping, with half a unit of slack for rounding.
            // The flag alters no layout here; SettingsJson reports it.
            for (const std::string& l : r.labelLines) r.overflow = r.overflow || Ui::MeasureText(c, l, kLabel) > labelW + 0.5;
            for (const std::string& l : r.hintLines) r.overflow = r.overflow || Ui::MeasureText(c, l, kHint) > cw + 0.5;
        }
        y += r.height;
    }
    const double content = y;

    const double head = above + 2 + st.tabH + gap + below + 2;
    // The view takes the content's height, up to the room left under the tabs. With content 500,
    // room 400 and head 102 it is 298, and maxScroll is 202. The floor of 96, or less for shorter
    // content, wins over the room, so on a very low screen the panel can be taller than roomH.
    st.viewH = std::max(std::min(content, roomH - head), std::min(content, 96.0));
    st.panelH = head + st.viewH;
    st.panelX = left + 16 + (roomW - st.panelW) / 2;
    st.panelY = bodyTop;
    st.contentX = st.panelX + 2 + st.sideMargin;
    st.tabsY = bodyTop + 2 + above;
    st.listTop = st.tabsY + st.tabH + gap;
    st.maxScroll = std::max(content - st.viewH, 0.0);

    const int32_t n = static_cast<int32_t>(st.rows.size());
    // Focus counts 0 for the tab bar, 1 to n for the rows and n + 1 for done; a negative value
    // means nothing is focused. When the list shrinks, a focus past the end lands on done: with 5
    // rows left, 8 becomes 6.
    if (st.focus >= n + 2) st.focus = n + 1;
    if (st.scrollToFocus && st.focus >= 1 && st.focus <= n) {
        const SetRow& r = st.rows[static_cast<size_t>(st.focus - 1)];
        // Scrolls by the least that shows the row: up to its top, or down until its bottom meets
        // the view's. The bottom is handled last, so a row taller than the view ends up showing
        // its lower part.
        st.scroll = std::min(st.scroll, r.y);
        if (r.y + r.height > st.scroll + st.viewH) st.scroll = r.y + r.height - st.viewH;
    }
    // One request scrolls once. Left set, it would pull the list back to the focused row on each
    // layout and fight the wheel and drag.
    st.scrollToFocus = false;
    // Needed even without a focus change, because a resize or a different tab can lower maxScroll
    // below the current scroll.
    st.scroll = std::clamp(st.scroll, 0.0, st.maxScroll);

    // Tabs.
    st.tabRects.clear();
    const size_t tabCount = st.tabs.size();
    std::vector<std::string> labels, shorts;
    for (const UiTabName& t : st.tabs) {
        labels.push_back(t.name);
        shorts.push_back(t.shortName);
    }
    // Leaves 4 units at each end of the well and 4 between neighbours. Four tabs in 306 share 306
    // - 8 - 12 = 286.
    const double tabRoom = cw - 8 - 4 * static_cast<double>(tabCount - 1);
    CssText tabStyle = kTab;
    std::vector<double> widths = Ui::TabWidths(c, labels, tabRoom, tabStyle, st.tabH < 50 ? 34 : 8, 10.5, shorts);
    // An answer of the wrong length is replaced by equal shares, here 71.5 each, so widths[i]
    // below stays in range.
    if (widths.size() != tabCount) widths.assign(tabCount, tabRoom / static_cast<double>(std::max<size_t>(tabCount, 1)));
    double run = st.contentX + 4;
    for (size_t i = 0; i < tabCount; ++i) {
        st.tabRects.push_back({run, st.tabsY + 4, widths[i], st.tabH - 8});
        run += widths[i] + 4;
    }

    // Hit zones: tabs, the stepper arrows, the rows, done.
    st.zones.clear();
    for (size_t i = 0; i < tabCount; ++i) {
        const Rect& t = st.tabRects[i];
        st.zones.push_back({"tab:" + std::to_string(i), t.x, t.y - 2, t.w, t.h + 4, false});
    }
    const double textBlock16 = Ui::TextAscent(c, 16) + Ui::TextDescent(c, 16);
    // Arrows are added before the rows because SettingsZoneAt returns the first match and a row's
    // zone covers its arrows. In the other order a press on an arrow would just focus the row.
    for (const SetRow& r : st.rows) {
        if (r.kind != SetRow::Stepper) continue;
        const double T = st.listTop + r.y - st.scroll;
        const double vt = ValueTop(r, T, B, static_cast<double>(r.labelLines.size()) * textBlock16);
        const double vx = r.stacked ? st.contentX : st.contentX + cw - r.valueWidth;
        // Each zone is the 34-unit arrow grown by 8 on every side, giving 50. On the right,
        // valueWidth - 42 is the arrow's own valueWidth - 34 less those 8.
        st.zones.push_back({"dec:" + r.id, vx - 8, vt - 8, 50, 50, true});
        st.zones.push_back({"inc:" + r.id, vx + r.valueWidth - 42, vt - 8, 50, 50, true});
    }
    // Steppers and switches react over their full height, buttons over the painted part without
    // the margins, and notes get no zone.
    for (const SetRow& r : st.rows) {
        const double T = st.listTop + r.y - st.scroll;
        if (r.kind == SetRow::Stepper || r.kind == SetRow::Switch)
            st.zones.push_back({"row:" + r.id, st.contentX, T, cw, r.height, true});
        else if (r.kind != SetRow::Note)
            st.zones.push_back({"row:" + r.id, st.contentX, T + B, cw, r.height - 2 * B, true});
    }
    st.zones.push_back({"done", st.doneX, st.doneY, st.doneW, st.doneH, false});
    // Both are indices into the list just rebuilt, which may now be shorter.
    if (st.hover >= static_cast<int32_t>(st.zones.size())) st.hover = -1;
    if (st.pressed >= static_cast<int32_t>(st.zones.size())) st.pressed = -1;

    // The dispatcher's list: the tab bar, the rows, done.
    Menus::Button tabsButton;
    // The buttons follow the order of settings.focus: tab bar, rows, done. Notes go in as hidden
    // entries so that the rows after them keep matching positions.
    tabsButton.id = "tabs";
    tabsButton.label = "Tabs";
    tabsButton.x = st.contentX;
    tabsButton.y = st.tabsY;
    tabsButton.w = cw;
    tabsButton.h = st.tabH;
    f.buttons.push_back(tabsButton);
    for (const SetRow& r : st.rows) {
        Menus::Button b;
        b.id = "row:" + r.id;
        b.label = r.label;
        b.x = st.contentX;
        b.y = st.listTop + r.y - st.scroll;
        b.w = cw;
        b.h = r.height;
        b.primary = r.kind == SetRow::Primary;
        b.hidden = r.kind == SetRow::Note;
        b.disabled = !r.enabled;
        b.scrolls = true;
        f.buttons.push_back(std::move(b));
    }
    Menus::Button done;
    done.id = "done";
    done.label = st.back;
    done.x = st.doneX;
    done.y = st.doneY;
    done.w = st.doneW;
    done.h = st.doneH;
    done.iconOff = 0;
    // Must be read before the push: the current size is the index that done is about to get.
    f.bar.backIndex = static_cast<int>(f.buttons.size());
    f.buttons.push_back(std::move(done));
}

// Draws a 34-unit button with a chevron. The two alphas multiply, so an unusable arrow in a
// disabled row is drawn at 0.4 * 0.45 = 0.18. Alpha, line cap and line join are put back at the
// end so that later drawing doesn't inherit them.
void Session::DrawStepperArrow(double x, double y, bool left, bool usable, bool hovered, double rowAlpha, bool rowEnabled) {
    Context& c = canvas;
    const double alpha = (usable ? 1 : 0.4) * rowAlpha;
    c.SetGlobalAlpha(alpha);
    Ui::ButtonLook look;
    look.focused = hovered && usable && rowEnabled;
    look.radius = 10;
    look.size = 0;
    Ui::Button(c, x, y, 34, 34, "", look);
    const double cx = x + 17 + (left ? 1.5 : -1.5), cy = y + 15.5;
    // The sign of d mirrors the chevron. From x = 0, the left arrow's ends are at 21.25 with its
    // tip at 15.75; the right arrow's ends are at 12.75 with its tip at 18.25.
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
    c.SetLineCap(0);
    c.SetLineJoin(0);
    c.SetGlobalAlpha(1);
}

// Paints from the boxes LayoutSettings left in settings, so that must have run first. Row
// positions are worked out again here with the same formulas; a spacing changed in one place and
// not the other would part the text and controls from their row heights and zones.
void Session::DrawSettings() {
    Menus::Frame& f = menus;
    SettingsState& st = settings;
    Context& c = canvas;
    const bool nav = NavInUse(*this);
    const bool touch = Vorn::Input::State().touchMode;
    // Hover is turned into an id so each widget can recognise itself without knowing its place in
    // the zone list.
    const std::string hoverId =
        st.hover >= 0 && st.hover < static_cast<int32_t>(st.zones.size()) ? st.zones[static_cast<size_t>(st.hover)].id : "";
    const int32_t n = static_cast<int32_t>(st.rows.size());
    f.DrawTopBar();

    // Done.
    {
        const bool lit = (nav && st.focus == n + 1) || hoverId == "done";
        const double x = st.doneX, y = st.doneY, w = st.doneW, h = st.doneH;
        Draw::FillRoundRect(c, x, y + 3, w, h, h / 2, Rgb(24, 43, 39, 64.0 / 255));
        Draw::FillRoundRect(c, x, y, w, h, h / 2, lit ? Ui::Sand : Ui::Paper);
        if (lit) Draw::StrokeRoundRect(c, x - 2.5, y - 2.5, w + 5, h + 5, h / 2 + 2.5, Ui::Gold, 3);
        // A button no wider than it is high has room for the centred icon alone. Otherwise the
        // icon starts at 14 and the label at 38, which is 14 + 20 + 4, with 6 units kept free on
        // the right.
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
            QueueGlyph(glyph, x + w + 8, y + h / 2 - 8, 16, Packed(Ui::Paper));
        }
    }

    // Panel and tab well.
    Ui::Card(c, st.panelX, st.panelY, st.panelW, st.panelH, 16, Ui::Line, 1.5);
    Draw::FillRoundRect(c, st.contentX, st.tabsY, st.contentW, st.tabH, 14, Ui::Cream);
    const int32_t tab = settingsTab;
    double hx = 0, hw = 0;
    // A tab index outside the list draws no highlight and leaves every label in the plain colours.
    const bool selected = tab >= 0 && tab < static_cast<int32_t>(st.tabRects.size());
    if (selected) {
        const Rect& t = st.tabRects[static_cast<size_t>(tab)];
        std::tie(hx, hw) = f.Glide("settings", t.x, t.w);
        Draw::FillRoundRect(c, hx, t.y, hw, t.h, 11, Ui::Ice);
    }
    for (size_t i = 0; i < st.tabRects.size() && i < st.tabs.size(); ++i) {
        const Rect& t = st.tabRects[i];
        const UiTabName& name = st.tabs[i];
        const double centre = t.x + t.w / 2;
        // Text colour follows the moving highlight, not the selected index: a label turns light
        // once the highlight covers the tab's centre. For a tab at 100, 70 wide, that means
        // covering 135.
        const bool under = selected && centre >= hx && centre <= hx + hw;
        const bool hovered = hoverId == "tab:" + std::to_string(i) && static_cast<int32_t>(i) != tab;
        if (!under && hovered) Draw::FillRoundRect(c, t.x, t.y, t.w, t.h, 11, Ui::Sand);
        const Colour ink = under ? Ui::Paper : Ui::Ink, ground = under ? Ui::Ice : Ui::Cream;
        CssText style = kTab;
        style.color = ink;
        const std::vector<std::string> sayings =
            name.shortName.empty() ? std::vector<std::string>{name.name} : std::vector<std::string>{name.name, name.shortName};
        // Low tabs put the icon beside the name, taller ones above it. The same threshold of 50
        // picks the padding passed to TabWidths in LayoutSettings, so keep them equal.
        if (st.tabH < 50) {
            const Ui::FittedText fit = Ui::FitText(c, sayings, style, t.w - 10, 10);
            const double tw = Ui::MeasureText(c, fit.text, fit.style);
            const double lh = Ui::LineHeight(c, fit.style);
            // The icon needs 18 plus a 6 gap, and 8 more to spare. A 50-wide name therefore needs
            // a tab of 82. A shortened or cut name goes without its icon.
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
        std::string prevLabel = "Q", nextLabel = "E";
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
        // A glyph is left out when the margin can't hold it with 4 to spare. "Q" needs 18.88: the
        // margin of 24 leaves 20 and shows it, the compact 18 leaves 14 and doesn't.
        if (st.sideMargin - 4 >= wPrev) QueueGlyph(prev, leftMid - wPrev / 2, gy, 16, Packed(Ui::Muted));
        if (st.sideMargin - 4 >= wNext) QueueGlyph(next, rightMid - wNext / 2, gy, 16, Packed(Ui::Muted));
    }

    // The rows; a list that scrolls goes through the offscreen layer, cut to the view.
    const bool layered = st.maxScroll > 0;
    // Rows at the edges of a scrolled list are drawn whole and stick out of the view. In a layer
    // of their own the overhang can be erased without harming the panel and tabs already painted.
    if (layered) {
        c.Flush();
        c.BeginLayer();
    }
    const double B = st.rowMargin, cw = st.contentW, cx = st.contentX;
    const double labelLine = Ui::LineHeight(c, kLabel);
    const double textBlock16 = Ui::TextAscent(c, 16) + Ui::TextDescent(c, 16);
    const int32_t confirmGlyph = padFamily == 1 ? 15 : padFamily == 2 ? 24 : 33;
    for (size_t i = 0; i < st.rows.size(); ++i) {
        const SetRow& r = st.rows[i];
        const double T = st.listTop + r.y - st.scroll;
        // Skips rows wholly outside the view; those partly inside are kept and trimmed later.
        if (T + r.height < st.listTop || T > st.listTop + st.viewH) continue;
        const bool focused = nav && st.focus == static_cast<int32_t>(i) + 1;
        const bool toggle = r.kind == SetRow::Stepper || r.kind == SetRow::Switch;
        const double alpha = toggle && !r.enabled ? 0.45 : 1;
        // Divider lines are left out above the first row, above notes and right after a button.
        const bool afterButton = i > 0 && (st.rows[i - 1].kind == SetRow::Primary || st.rows[i - 1].kind == SetRow::Secondary);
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
                QueueGlyph(confirmGlyph, cx + cw - 14 - 18, T + B + (r.height - 2 * B) / 2 - 9, 18,
                           Packed(look.primary ? Ui::Paper : Ui::Ink));
            continue;
        }
        if (focused) Draw::StrokeRoundRect(c, cx - 4, T + 2, cw + 8, r.height - 4, 12, Ui::Gold, 3);
        // Mirrors the height sum in LayoutSettings. An unstacked label shorter than its control is
        // centred on it: 20 against 34 starts 7 lower.
        const double block = r.kind == SetRow::Stepper ? 34 : 28;
        const double labelBlock = static_cast<double>(r.labelLines.size()) * labelLine;
        const double upper = r.stacked ? labelBlock + 6 + block : std::max(labelBlock, block);
        const double labelTop = T + B + (r.stacked ? 0 : (std::max(labelBlock, block) - labelBlock) / 2);
        const double labelW = r.stacked ? cw : cw - r.valueWidth - 12;
        for (size_t k = 0; k < r.labelLines.size(); ++k)
            Ui::DrawText(c, r.labelLines[k], kLabel, cx, labelTop + static_cast<double>(k) * labelLine, labelW, 0, alpha);
        for (size_t k = 0; k < r.hintLines.size(); ++k)
            Ui::DrawText(c, r.hintLines[k], kHint, cx, T + B + upper + 3 + static_cast<double>(k) * kHint.line, cw, 0, alpha);
        const double vt = ValueTop(r, T, B, static_cast<double>(r.labelLines.size()) * textBlock16);
        const double vx = r.stacked ? cx : cx + cw - r.valueWidth;
        if (r.kind == SetRow::Switch) {
            // The switch state is read from the row's text: exactly "On" is on, anything else is
            // drawn as off.
            const bool on = r.value == "On";
            c.SetGlobalAlpha(alpha);
            Draw::FillRoundRect(c, vx, vt, 50, 28, 14, on ? Ui::Ice : Ui::Line);
            if (hoverId == "row:" + r.id) Draw::StrokeRoundRect(c, vx + 1, vt + 1, 48, 26, 13, on ? Ui::IceLight : Ui::Muted, 2);
            // The knob's centre is 14 from the end of the track with a radius of 11, leaving 3
            // units around it.
            const double kx = on ? vx + 50 - 14 : vx + 14, ky = vt + 14;
            c.SetFillStyle(Paint::Solid(Rgb(24, 43, 39, 46.0 / 255)));
            Draw::FillCircle(c, kx, ky + 1.5, 11);
            c.SetFillStyle(Paint::Solid(Ui::Paper));
            Draw::FillCircle(c, kx, ky, 11);
            c.SetGlobalAlpha(1);
        } else {
            DrawStepperArrow(vx, vt, true, r.dec, hoverId == "dec:" + r.id, alpha, r.enabled);
            DrawStepperArrow(vx + r.valueWidth - 34, vt, false, r.inc, hoverId == "inc:" + r.id, alpha, r.enabled);
            CssText value = kValue;
            value.color = r.enabled ? Ui::Ice : Ui::Muted;
            // 76 is an arrow and a 4-unit gap on each side, so a 176-wide stepper leaves 100 for
            // the value. The text shrinks by half a unit until it fits or reaches 11, at most
            // seven steps from 14.5.
            const double room = r.valueWidth - 76;
            while (value.size > 11 && Ui::MeasureText(c, r.value, value) > room) value.size -= 0.5;
            const double lh = Ui::LineHeight(c, value);
            Ui::DrawText(c, r.value, value, vx + 38, vt + (34 - lh) / 2, room, 1, alpha);
        }
    }
    if (layered) {
        // Erases everything above and below the view, with oversized rectangles whose inner edges
        // lie exactly on its borders. This has to be flushed before EndLayer so it cuts the rows
        // and not the main canvas, and normal blending must be restored before the fades are
        // drawn.
        c.SetCompositeMode(Vorn::Canvas2D::kErase);
        c.SetFillStyle(Paint::Solid(Ui::Ink));
        c.FillRect(0, -10000, f.W + 10000, st.listTop + 10000);
        c.FillRect(0, st.listTop + st.viewH, f.W + 10000, f.H + 10000);
        c.SetCompositeMode(Vorn::Canvas2D::kSourceOver);
        c.Flush();
        c.EndLayer();
        c.CompositeLayer(1);
        // Six units wider on each side than the content, to cover the focus ring, which reaches
        // 5.5 past it (an offset of 4 plus half its 3-wide stroke).
        const double fx = cx - 6, fw = cw + 12;
        if (st.scroll > 1) {
            Gradient g = Gradient::Linear(0, st.listTop, 0, st.listTop + 18);
            g.AddColorStop(0, Ui::Paper);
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
        // view + maxScroll is the full content height, so the thumb takes the view's share of the
        // track, but at least 28. A view of 298 over 500 gives about 177.6; halfway through the
        // scroll it sits 60.2 down. The division below is sound because a layered list has
        // maxScroll above 0.
        const double thumbH = std::max(view * view / (view + st.maxScroll), 28.0);
        const double thumbY = st.listTop + (view - thumbH) * st.scroll / st.maxScroll;
        Draw::FillRoundRect(c, st.panelX + st.panelW - 2 - st.sideMargin / 2 - 2, thumbY, 4, thumbH, 2, WithAlpha(Ui::Muted, 115.0 / 255));
    }
}

// Acts on a zone id built in LayoutSettings; the prefix picks the action and the rest names the
// tab or row.
void Session::PressSettings(const std::string& id) {
    if (id == "done") {
        Cue("ui_tap");
        CloseSettings();
        return;
    }
    const std::string tab = SettingsIdAfter(id, "tab:");
    if (!tab.empty()) {
        const int32_t n = static_cast<int32_t>(std::strtol(tab.c_str(), nullptr, 10));
        // Pressing the tab that is already open does nothing.
        if (n != settingsTab) SelectSettingsTab(n);
        return;
    }
    if (const std::string row = SettingsIdAfter(id, "dec:"); !row.empty()) return SettingsStep(row, -1);
    if (const std::string row = SettingsIdAfter(id, "inc:"); !row.empty()) return SettingsStep(row, 1);
    const std::string row = SettingsIdAfter(id, "row:");
    if (row.empty()) return;
    // Works on a copy so that rows[i] stays valid even if SettingsStep causes settings.rows to
    // change.
    const std::vector<SetRow> rows = settings.rows;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].id != row) continue;
        // A pressed row takes focus even when it is disabled. For a stepper that is all that
        // happens, as its value changes through the arrows' own zones.
        settings.focus = static_cast<int32_t>(i) + 1;
        if (rows[i].enabled && rows[i].kind != SetRow::Stepper && rows[i].kind != SetRow::Note) SettingsStep(row, 0);
    }
}

// Returns the index of the first zone containing the point, edges included, or -1. The order in
// which LayoutSettings adds zones is therefore their priority.
int32_t Session::SettingsZoneAt(double x, double y) const {
    const SettingsState& st = settings;
    // List zones count just inside the visible list, so a row scrolled up behind the tabs can't
    // take their press. The extra 8 on each side lets the arrow zones that stick out past the
    // content still work.
    const bool inList = x >= st.contentX - 8 && x <= st.contentX + st.contentW + 8 && y >= st.listTop && y <= st.listTop + st.viewH;
    for (size_t i = 0; i < st.zones.size(); ++i) {
        const SettingsZone& z = st.zones[i];
        if (z.inList && !inList) continue;
        if (x >= z.x && x <= z.x + z.w && y >= z.y && y <= z.y + z.h) return static_cast<int32_t>(i);
    }
    return -1;
}

// Takes the pointer's current state and compares it with heldLast to find presses and releases. A
// press is remembered, acts on release, and is dropped if it turns into a drag.
void Session::SettingsHit(bool held, bool inside, double x, double y, double wheel) {
    SettingsState& st = settings;
    const bool touch = Vorn::Input::State().touchMode;
    st.hover = inside && !touch && !st.dragging ? SettingsZoneAt(x, y) : -1;
    const bool wasHeld = st.heldLast;
    st.heldLast = held;
    if (held && inside) {
        if (!wasHeld) {
            keysInUse = padInUse = false;
            st.pressed = SettingsZoneAt(x, y);
            st.pressY = y;
            // A drag is measured from these starting values and not from the previous call, so
            // rounding or clamping along the way doesn't build up.
            st.scrollAtPress = st.scroll;
            st.dragging = false;
            st.pressInList = x >= st.contentX - 8 && x <= st.contentX + st.contentW + 8 && y >= st.listTop &&
                             y <= st.listTop + st.viewH;
        } else {
            // Movement up to 8 units still counts as a tap. Beyond that the pressed zone is
            // dropped, so the release can't fire it. A press at 300 moved to 280 scrolls the list
            // 20 further down.
            if (st.pressInList && st.maxScroll > 0 && !st.dragging && std::fabs(y - st.pressY) > 8) {
                st.dragging = true;
                st.pressed = -1;
            }
            if (st.dragging) st.scroll = std::clamp(st.scrollAtPress - (y - st.pressY), 0.0, st.maxScroll);
        }
    } else if (!held && wasHeld) {
        // The release must land on the zone where the press began, so sliding off cancels it. The
        // press state is cleared before PressSettings, which may close the screen.
        const int32_t under = inside ? SettingsZoneAt(x, y) : -1;
        const int32_t pressedZone = st.pressed;
        const bool dragged = st.dragging;
        st.pressed = -1;
        st.dragging = false;
        if (!dragged && under >= 0 && under == pressedZone) PressSettings(st.zones[static_cast<size_t>(under)].id);
    }
    // One wheel unit moves a fifth of the view, held between 12 and 48: a view of 298 would give
    // 59.6 and moves 48. Positive values scroll towards the top.
    if (wheel != 0 && st.maxScroll > 0)
        st.scroll = std::clamp(st.scroll - std::clamp(st.viewH / 5, 12.0, 48.0) * wheel, 0.0, st.maxScroll);
}

void Session::SettingsMoveFocus(int32_t direction) {
    SettingsState& st = settings;
    const int32_t n = static_cast<int32_t>(st.rows.size()), places = n + 2;
    int32_t at = st.focus;
    // With no valid focus, start one place outside the rows, so the first step forward tries row 1
    // and the first step back tries row n.
    if (at < 0 || at >= places) at = direction < 0 ? n + 1 : 0;
    for (int32_t k = 0; k < places; ++k) {
        // The added places keeps the result positive when stepping back: with 7 places, going back
        // from 0 gives (-1 + 7) % 7 = 6, which is done.
        at = ((at + direction) % places + places) % places;
        // The tab bar and done accept focus at all times, so the search ends even if every row is
        // a note or disabled.
        if (at == 0 || at == n + 1) break;
        const SetRow& r = st.rows[static_cast<size_t>(at - 1)];
        if (r.enabled && r.kind != SetRow::Note) break;
    }
    st.focus = at;
    st.scrollToFocus = true;
}

// Applies one set of navigation flags. A tab change returns at once, so the other flags in the
// same call are dropped instead of acting on the new tab's rows.
void Session::SettingsPadNav(const SettingsNav& nav) {
    SettingsState& st = settings;
    const int32_t n = static_cast<int32_t>(st.rows.size());
    // Gives the focused row, or null for the tab bar, done, no focus or a disabled row. The
    // pointer leads into st.rows and is good just until that list changes.
    const auto usableRow = [&](int32_t focus) -> const SetRow* {
        if (focus < 1 || focus > n) return nullptr;
        const SetRow& r = st.rows[static_cast<size_t>(focus - 1)];
        return r.enabled ? &r : nullptr;
    };
    if (nav.previous || nav.next) {
        SelectSettingsTab(settingsTab + (nav.next ? 1 : -1));
        return;
    }
    if (nav.step) SettingsMoveFocus(nav.backwards ? -1 : 1);
    // Opposite directions held together cancel out; the same goes for left and right below.
    if (nav.up != nav.down) {
        // With nothing focused, the first press places the focus instead of moving it.
        if (st.focus < 0) {
            st.focus = 1;
            st.scrollToFocus = true;
        } else {
            SettingsMoveFocus(nav.up ? -1 : 1);
        }
    }
    if (nav.left != nav.right) {
        const int32_t d = nav.left ? -1 : 1;
        // Sideways changes the tab on the tab bar and passes -1 or 1 to a stepper or switch. On an
        // action button it does nothing.
        if (st.focus == 0) {
            SelectSettingsTab(settingsTab + d);
        } else if (const SetRow* r = usableRow(st.focus); r && (r->kind == SetRow::Stepper || r->kind == SetRow::Switch)) {
            SettingsStep(r->id, d);
        } else if (st.focus < 0) {
            st.focus = 1;
            st.scrollToFocus = true;
        }
    }
    if (nav.activate) {
        if (st.focus < 0) {
            st.focus = 1;
            st.scrollToFocus = true;
        } else if (st.focus == 0) {
            SelectSettingsTab(settingsTab + 1);
        } else if (st.focus == n + 1) {
            Cue("ui_tap");
            CloseSettings();
            // Returns so that a back flag in the same call doesn't close the screen a second time.
            return;
        } else if (const SetRow* r = usableRow(st.focus); r && r->kind != SetRow::Note) {
            SettingsStep(r->id, 0);
        }
    }
    if (nav.back) {
        Cue("ui_tap");
        CloseSettings();
    }
}

// Writes the screen's state as one JSON object, with flags as 0 or 1. Ids, values and the notice
// are escaped because they go inside quoted strings. The geometry is what the last LayoutSettings
// left, so a scroll changed since then shows in "scroll" but not yet in the hits.
std::string Session::SettingsJson() const {
    const SettingsState& st = settings;
    std::ostringstream o;
    o << "{\"tab\":" << settingsTab << ",\"focus\":" << st.focus << ",\"scroll\":" << JsonNumber(st.scroll)
      << ",\"max_scroll\":" << JsonNumber(st.maxScroll) << ",\"preview\":" << (st.trial ? 1 : 0) << ",\"view\":["
      << JsonNumber(st.contentX) << ',' << JsonNumber(st.listTop) << ',' << JsonNumber(st.contentW) << ','
      << JsonNumber(st.viewH) << "],\"card\":[" << JsonNumber(st.panelW) << ',' << JsonNumber(st.panelH)
      << "],\"notice\":\"" << JsonEscape(settingsNotice) << "\",\"hits\":[";
    // Hits keep the zone order, so the first match wins here too. Rows outside the visible list
    // are included, and a reader has to check them against "view".
    for (size_t i = 0; i < st.zones.size(); ++i) {
        const SettingsZone& z = st.zones[i];
        o << (i ? "," : "") << "{\"id\":\"" << JsonEscape(z.id) << "\",\"x\":" << JsonNumber(z.x) << ",\"y\":" << JsonNumber(z.y)
          << ",\"w\":" << JsonNumber(z.w) << ",\"h\":" << JsonNumber(z.h) << '}';
    }
    o << "],\"rows\":[";
    for (size_t i = 0; i < st.rows.size(); ++i) {
        const SetRow& r = st.rows[i];
        o << (i ? "," : "") << "{\"id\":\"" << JsonEscape(r.id) << "\",\"value\":\"" << JsonEscape(r.value)
          << "\",\"enabled\":" << (r.enabled ? 1 : 0) << ",\"lines\":" << (r.labelLines.size() + r.hintLines.size())
          << ",\"stacked\":" << (r.stacked ? 1 : 0) << ",\"overflow\":" << (r.overflow ? 1 : 0) << '}';
    }
    o << "]}";
    return o.str();
}

}  // namespace Nivo
