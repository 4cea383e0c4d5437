// The hearth's painter: five tabs of item cards, switch rows and headings in a scrolling grid and
// the notice bubble, drawn from the view the session fills.
#include <algorithm>
#include <cmath>

#include "Games/Nivo/Art/NivoDraw.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Screens/HearthView.h"
#include "Games/Nivo/UI/NivoUi.h"

namespace Nivo {

using Vorn::Canvas2D::Paint;
using CRgba = Vorn::Canvas2D::Rgba;

namespace {

// Paints one frame of the hearth from a filled HearthView. PaintHearth draws the top bar and tabs,
// turns content positions into canvas positions by adding the scroll view's top and subtracting
// the scroll, skips what lies well outside, and hands the visible slots to PaintCard. The sheet or
// the notice bubble comes last, so that it lies over the grid. Slots, infos and card buttons are
// parallel lists matched by index, so their order must agree.
std::string Upper(std::string s) {
    for (char& ch : s)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    return s;
}

// Draws a fitted text from y; the kit moves it down by half the line height it lost against the
// base style.
void FittedCentred(Vorn::Canvas2D::Context& c, const Ui::FittedText& fit, const CssText& base, double x, double y, double w) {
    Ui::DrawFitted(c, fit, base, x, y, w, 0, 1);
}

void PaintCard(Vorn::Canvas2D::Context& c, const HearthView& view, const HearthSlot& slot, const HInfo& info, double x, double y, double w,
               double h, int32_t button) {
    const Menus::Frame& f = view.frame;
    const bool narrow = f.H < 560;
    const bool focused = button == f.hovered || (button == f.focused && f.focusShown);
    const HItem item{slot.kind, slot.i, slot.heading};
    const HCardUi cardUi = view.cardUi(item, info);

    // Kind 7 is a row with a switch and returns early, so it gets no scene, corner tag or footer.
    // Its texts start at x + 16 and are w - 100 wide, so they end 16 short of the switch, which
    // starts at x + w - 68.
    if (slot.kind == 7) {
        Ui::SmallCard(c, x, y, w, h, focused, false, 16);
        const CssText titleStyle{700, 16, 0, 0, Ui::Ink};
        const Ui::FittedText title = Ui::FitText(c, {info.name}, titleStyle, w - 100, 13);
        if (title.cut) Ui::CutTexts.push_back(info.name);
        FittedCentred(c, title, titleStyle, x + 16, y + 12, w - 100);
        const CssText subStyle{400, 13, 0, 0, Ui::Muted};
        const Ui::FittedText sub = Ui::FitText(c, {cardUi.sub}, subStyle, w - 100, 11);
        if (!sub.cut) {
            FittedCentred(c, sub, subStyle, x + 16, y + 36, w - 100);
        } else {
            // A subtitle that would be cut is wrapped at a fixed size instead, starting 3 higher
            // to make room. That is why it isn't added to CutTexts as a cut title is.
            const CssText small{400, 11.5, 0, 0, Ui::Muted};
            const double lh = Ui::LineHeight(c, small);
            double ly = y + 33;
            for (const std::string& line : Ui::WrapBalanced(c, cardUi.sub, small, w - 100, true)) {
                Ui::DrawText(c, line, small, x + 16, ly, w - 100, 0, 1);
                ly += lh;
            }
        }
        const double tx = x + w - 16 - 52, ty = y + h / 2 - 15;
        Draw::FillRoundRect(c, tx, ty, 52, 30, 15, info.inUse ? Ui::Ice : Ui::Line);
        // The knob's centre stays 15 from the track's end, leaving a rim of 3 around its radius of
        // 12. With tx = 100 it sits at 137 when in use and at 115 when not.
        const double knob = info.inUse ? tx + 52 - 15 : tx + 15;
        c.SetFillStyle(Paint::Solid(Draw::Faded(Ui::ShadowInk, 46.0 / 255)));
        Draw::FillCircle(c, knob, ty + 16.5, 12);
        c.SetFillStyle(Paint::Solid(Ui::Paper));
        Draw::FillCircle(c, knob, ty + 15, 12);
        return;
    }

    // Kinds 0 and 1 get neither the highlight nor the tick, even when their info says in use.
    const bool highlighted = info.inUse && slot.kind >= 2;
    Ui::SmallCard(c, x, y, w, h, focused, highlighted, 16);
    view.campScene(item, x + 6, y + 6, w - 12, view.artHeight - 6, false);
    if (highlighted) {
        c.SetFillStyle(Paint::Solid(Ui::Ice));
        Draw::FillCircle(c, x + w - 18, y + 18, 11);
        Ui::DrawIcon(c, Ui::IconCheck, x + w - 26, y + 10, 16, Ui::Paper, Ui::Ice);
    }
    if (!cardUi.corner.empty()) {
        const CssText style{800, 10, 0.6, 0, cardUi.cornerWine ? Ui::Paper : Ui::Ink};
        // The 26 covers 20 on the left for the star and 6 on the right. A 40 wide text gives a 66
        // wide tag, with the text starting 20 inside it.
        const double tagW = Ui::MeasureText(c, cardUi.corner, style) + 26;
        const CRgba fill = cardUi.cornerWine ? Ui::HexColour("6E1F22") : Ui::Gold;
        Draw::FillRoundRect(c, x + 12, y + 12, tagW, 18, 9, fill);
        Ui::DrawIcon(c, Ui::IconStar, x + 16, y + 14, 14, cardUi.cornerWine ? Ui::HexColour("F4C25E") : Ui::Paper, fill);
        Ui::DrawText(c, cardUi.corner, style, x + 32, y + 12 + (18 - Ui::LineHeight(c, style)) / 2, tagW - 22, 0, 1);
    }
    if (cardUi.cornerWine && !info.owned) Ui::Shine(c, x + 6, y + 6, w - 12, view.artHeight - 6, 12, view.clock, 4.0, slot.i * 0.3, 0.22);

    const double textX = x + 12, textW = w - 24;
    const double footerH = narrow ? 26 : 30;
    // The footer hangs from the card's bottom while the name flows down from the art, so the two
    // can meet. The row between them is left out below when the space is too small.
    const double footerY = y + h - footerH - 10;
    double ty = y + view.artHeight + (narrow ? 6 : 10);
    CssText name{700, narrow ? 14.0 : 15.5, 0, 0, Ui::Ink};
    // The name shrinks in steps of 0.5 until it fits one line or reaches this size, so at most
    // from 15.5 to 13.5, or from 14 to 12.5 on a narrow screen. If it is still too wide it wraps,
    // and lines after the second are dropped.
    const double smallest = narrow ? 12.5 : 13.5;
    while (Ui::MeasureText(c, info.name, name) > textW && name.size > smallest) name.size -= 0.5;
    const std::vector<std::string> lines = Ui::WrapWords(c, info.name, name, textW);
    const double lh = Ui::LineHeight(c, name);
    for (size_t k = 0; k < lines.size() && k < 2; ++k) {
        Ui::DrawText(c, lines[k], name, textX, ty, textW, 0, 1);
        ty += lh;
    }
    if (lines.size() == 1) ty += lh / 4;
    if (slot.kind == 0 || (slot.kind == 1 && !info.locked)) {
        if (footerY >= ty + 12) Ui::Segments(c, x + w / 2, ty + 8, textW, info.lv, info.maxLv);
    } else {
        const CssText eyebrow{600, narrow ? 11.5 : 12.5, 0, 0, Ui::Muted};
        if (ty + Ui::LineHeight(c, eyebrow) <= footerY - 2)
            FittedCentred(c, Ui::FitText(c, {info.eyebrow}, eyebrow, textW, 10), eyebrow, textX, ty, textW);
    }
    // Having exactly the cost counts as enough: 50 embers against a cost of 50 passes true.
    if (cardUi.price) Ui::Pill(c, textX, footerY, textW, footerH, info.cost, view.embers >= info.cost);
    else Ui::Chip(c, textX, footerY, textW, footerH, cardUi.chip, cardUi.icon, cardUi.fill, cardUi.ink);
}

}  // namespace

ScreenRect PaintHearth(Vorn::Canvas2D::Context& c, const HearthView& hv) {
    Menus::Frame& f = hv.frame;
    const double W = f.W, H = f.H;
    const bool narrow = H < 560;
    const Menus::ScrollView& view = f.view;
    f.DrawTopBar();
    f.DrawTabs(hv.tab);
    f.BeginScroll();
    const CssText heading{800, narrow ? 13.0 : 14.0, 0.84, 0, Draw::Faded(Ui::Paper, 230.0 / 255)};
    for (const HearthHeading& h : hv.headings) {
        // With the view's top at 100, a heading at 300 and a scroll of 250, v is 150. Headings are
        // kept until they are 40 above the top, so one that is partly scrolled out still shows.
        const double v = view.top + h.y - view.scroll;
        if (v > view.top + view.h || v < view.top - 40) continue;
        Ui::DrawText(c, Upper(h.text), heading, view.x + 4, v + (narrow ? 4 : 8), view.w, 0, 1);
    }
    // Slot n belongs to button firstCard + n, so the card buttons must stand together in slot
    // order: with the first at 6, slot 3 is button 9. Without card buttons, -100 is passed, which
    // is no index in the list.
    int firstCard = -1;
    for (size_t k = 0; k < f.buttons.size(); ++k)
        if (f.buttons[k].id.rfind("hcard:", 0) == 0) {
            firstCard = static_cast<int>(k);
            break;
        }
    int drawn = 0;
    for (size_t n = 0; n < hv.slots.size(); ++n) {
        const HearthSlot& s = hv.slots[n];
        double y = view.top + s.y - view.scroll;
        if (y > view.top + view.h + 10 || view.top - 10 > y + s.h) continue;
        // The count covers just the cards that pass the visibility test, so the rise follows their
        // order on screen and not the slot index. The test uses the resting position, before the
        // rise is added.
        y += f.EntryRise(drawn++);
        PaintCard(c, hv, s, n < hv.infos.size() ? hv.infos[n] : HInfo{}, view.x + s.x, y, s.w, s.h,
                       firstCard >= 0 ? firstCard + static_cast<int32_t>(n) : -100);
    }
    f.MaskScrollEdges();
    ScreenRect bubble;
    if (hv.sheetOpen) {
        PaintHearthSheet(c, hv);
    } else if (!hv.note.empty() && hv.noticeTime >= 0 && hv.noticeTime < 3) {
        // Leaves 16 outside the bubble and 16 of padding inside it on both sides, besides the
        // insets: a width of 800 without insets gives 736 for the text.
        const double maxW = W - 32 - f.insets[3] - f.insets[1] - 32;
        const CssText style{700, 14, 0, 0, Ui::Ink};
        Ui::FittedText fit = Ui::FitText(c, {hv.note}, style, maxW, 12.5);
        std::vector<std::string> lines;
        CssText used = fit.style;
        if (fit.cut) {
            used = CssText{700, 13, 0, 0, Ui::Ink};
            lines = Ui::WrapBalanced(c, hv.note, used, maxW, true);
        } else {
            lines = {fit.text};
        }
        double widest = 0;
        for (const std::string& line : lines) widest = std::max(widest, Ui::MeasureText(c, line, used));
        const double bw = std::min(widest, maxW) + 32;
        const double lh = Ui::LineHeight(c, used);
        const double count = static_cast<double>(lines.size());
        // One line of height 17 would need 35 and gets the minimum of 40; two lines get 52. The
        // radius is half the height but stops at 20.
        const double bh = std::max(count * lh + 18, 40.0);
        const double radius = std::min(bh / 2, 20.0);
        double y = H - f.insets[2] - 18 - bh;
        // If there is a button for a kind 7 card, the bubble goes 8 above the first one. Where
        // that would pass the view's top it goes below the button instead, held at least 8 above
        // the bottom inset.
        for (const Menus::Button& b : f.buttons)
            if (b.id.rfind("hcard:7:", 0) == 0) {
                y = b.y - 8 - bh;
                if (y < view.top) y = std::min(H - f.insets[2] - 8 - bh, b.y + b.h + 8);
                break;
            }
        const double x = W / 2 - bw / 2;
        bubble = {x, y, bw, bh};
        Draw::FillRoundRect(c, x, y + 3, bw, bh, radius, Draw::Faded(Ui::ShadowInk, 64.0 / 255));
        Draw::FillRoundRect(c, x, y, bw, bh, radius, Ui::Paper);
        for (size_t k = 0; k < lines.size(); ++k)
            Ui::DrawText(c, lines[k], used, x + 16, y + (bh - count * lh) / 2 + static_cast<double>(k) * lh, bw - 32, 1, 1);
    }
    return bubble;
}

}  // namespace Nivo
