// The hearth: five tabs of item cards, switch rows and headings in a scrolling grid, the notice
// bubble and the free-embers reward. What each item says comes from ui/hearth.lua and is cached
// until progress, the scripts, the day or the tab change.
#include <algorithm>
#include <cmath>

#include "Games/Nivo/Art/NivoDraw.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Session/Session.h"
#include "Games/Nivo/UI/NivoUi.h"
#include "Games/Nivo/UI/ScriptResult.h"

namespace Nivo {

using Vorn::Canvas2D::Paint;
using CRgba = Vorn::Canvas2D::Rgba;

namespace {

// Only the bytes a to z change, so digits, spaces and the bytes of accented UTF-8 letters pass
// through as they were.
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

}  // namespace

// Reads the tab names out of the script's module table at stack index table and refills tabs from
// scratch. A "tabs" field that is no table, nil included, ends in a ListError. Lua lists count
// from 1, hence the loop bounds.
void Session::HearthTabs(lua_State* L, int table, std::vector<UiTabName>& tabs) {
    const Lua::TopGuard guard(L, lua_gettop(L));
    tabs.clear();
    lua_getfield(L, table, "tabs");
    if (!lua_istable(L, -1)) throw Menus::ListError();
    const std::string root = "tabs";
    const Ui::ScriptResult list(L, "ui/hearth.lua", &root);
    const int64_t n = list.List(5, 5);
    for (int64_t i = 1; i <= n; ++i) list.TabName(static_cast<int>(i), tabs);
}

// Rebuilds the frame's buttons, the scroll view and the card slots from the window size and the
// current tab. The order matters: back button and tabs fix the top of the view, the view's height
// limits the art, the art sets the card height, and only then can the slots and the scroll range
// be worked out. DrawHearth and DrawHearthCard rely on what is left here.
void Session::LayoutHearth() {
    Menus::Frame& f = menus;
    f.buttons.clear();
    const double W = f.W, H = f.H;
    const double insetR = f.insets[1], insetB = f.insets[2], insetL = f.insets[3];
    const bool narrow = H < 560;
    const std::string title = UiText("hearth", "title", false);
    // The list is topped up to five entries right after this call, so a shorter one still gives
    // five tabs to lay out.
    CallUiScript("hearth", "tabs", [&](Lua::Tables& set, int module) { HearthTabs(set.lua.lua_state(), module, hearthTabs); });
    while (hearthTabs.size() < 5) hearthTabs.push_back(UiTabName{"?", Ui::IconNone, ""});

    const double barBottom = f.LayoutBackButton("back", title, true);
    const double left = insetL + 16;
    // The content is at most 980 wide and centred between the side insets, each with a margin of
    // 16.
    const double avail = W - left - (insetR + 16);
    const double width = std::min(avail, 980.0);
    const double x = left + (avail - width) / 2;
    std::vector<Menus::TabName> names;
    for (const UiTabName& t : hearthTabs) names.push_back({t.name, t.icon, t.shortName});
    const double tabsBottom = f.LayoutTabs("htab:", names, barBottom + (narrow ? 8 : 12), x, width);

    Menus::ScrollView& view = f.view;
    view.x = x;
    view.w = width;
    view.top = tabsBottom + (narrow ? 8 : 12);
    // The floor of 80 keeps the view's height positive in a very low window, where the bars and
    // insets could otherwise use up all the room.
    view.h = std::max(H - insetB - (narrow ? 8 : 14) - view.top, 80.0);

    const double gap = narrow ? 10 : 12;
    // Counts how many cards of at least 160 (132 when narrow) fit with their gaps. At width 980
    // and gap 12 this is 992 / 172 = 5.77, so 5 columns, and each card becomes (980 - 48) / 5 =
    // 186.4 wide. The clamp keeps at least 2 columns, even if the cards then fall below the
    // minimum width.
    const int columns = std::clamp(static_cast<int>(std::trunc((width + gap) / (gap + (narrow ? 132 : 160)))), 2, 6);
    const double cardW = (width - gap * (columns - 1)) / columns;
    const double textH = narrow ? 92 : 104;
    // The art follows the card's width but gives way in a low view, so that art and text together
    // take about 80% of the view's height. A 186.4 wide card asks for 115.6; a view 200 high
    // allows 200 * 0.8 - 104 = 56, and 56 wins. It never drops below 48.
    hearthArtHeight = std::min(std::max(view.h * 0.8 - textH, 48.0), std::clamp(cardW * 0.62, narrow ? 64.0 : 78.0, 128.0));
    const double cardH = hearthArtHeight + textH;

    hearthHeadings.clear();
    hearthSlots.clear();
    slotInfos.clear();

    // The scripts are asked again only when one of these four parts differs from the last layout.
    // A resize or a scroll changes none of them and reuses the stored texts.
    const HearthCacheKey key{changeCount, static_cast<int32_t>(Lua::Generation), Today(), hearthTab};
    if (!(key == hearthCache.key)) {
        hearthCache.key = key;
        ++hearthCache.rebuilds;
        hearthCache.items = HearthItems(hearthTab);
        hearthCache.infos.clear();
        hearthCache.cards.clear();
        // The infos and cards lists keep the order and length of items, since later code pairs the
        // three by index.
        for (const HItem& item : hearthCache.items) {
            hearthCache.infos.push_back(HearthInfo(item));
            hearthCache.cards.push_back(HearthCardUi(item, hearthCache.infos.back()));
        }
    }

    double y = 0;
    int col = 0;
    // Closes a partly filled row, so that a heading or a full-width row starts below it. With no
    // card in the current row it does nothing, which avoids an empty row after one that was filled
    // exactly.
    const auto flush = [&] {
        if (col != 0) {
            y += cardH + gap;
            col = 0;
        }
    };
    for (const HItem& item : hearthCache.items) {
        if (!item.heading.empty()) {
            flush();
            hearthHeadings.push_back({item.heading, y});
            y += narrow ? 26 : 32;
        }
        // Slot positions are relative to the top left of the scrolled content; the view's origin
        // and the scroll are added later, for the buttons here and for painting in DrawHearth.
        HearthSlot slot{item.kind, item.i, item.heading};
        // Kind 7 is the switch row: it takes the full width and a fixed height of 64 instead of a
        // grid cell.
        if (item.kind == 7) {
            flush();
            slot.x = 0;
            slot.y = y;
            slot.w = width;
            slot.h = 64;
            y += 64 + gap;
        } else {
            slot.x = (cardW + gap) * col;
            slot.y = y;
            slot.w = cardW;
            slot.h = cardH;
            if (++col == columns) {
                col = 0;
                y += cardH + gap;
            }
        }
        hearthSlots.push_back(slot);
    }
    flush();
    // Takes back the gap after the last row and leaves 8 of space. An empty list would give 0 - 12
    // + 8 = -4, so the result is held at 0.
    const double total = std::max(y - gap + 8, 0.0);
    view.maxScroll = std::max(total - view.h, 0.0);
    // The kept scroll may come from a longer tab or another window size, so it is clamped to the
    // new range before any button is placed.
    view.scroll = std::clamp(scroll, 0.0, view.maxScroll);

    // Back button and tabs are already in the list. Card buttons are appended in slot order, so
    // slot n owns button first + n.
    const size_t first = f.buttons.size();
    for (size_t n = 0; n < hearthSlots.size(); ++n) {
        const HearthSlot& s = hearthSlots[n];
        // Adds one info for each slot, with an empty one as a fallback, so slotInfos and
        // hearthSlots stay equally long.
        slotInfos.push_back(n < hearthCache.infos.size() ? hearthCache.infos[n] : HInfo{});
        Menus::Button b;
        b.id = "hcard:" + std::to_string(s.kind) + ":" + std::to_string(s.i);
        b.label = slotInfos.back().name;
        b.x = view.x + s.x;
        b.y = view.top + s.y - view.scroll;
        b.w = s.w;
        b.h = s.h;
        b.scrolls = true;
        f.buttons.push_back(std::move(b));
    }

    if (sheetOpen) {
        LayoutSheet();
    } else {
        // A request to focus the first card stays pending while there are no cards, because the
        // flag is cleared only once it has been met.
        if (f.focusFirst && f.buttons.size() > first) {
            f.focused = static_cast<int>(first);
            f.focusFirst = false;
        }
        // cardToFocus is an index into the whole button list, not a card number. Scrolling to it
        // changes view.scroll after the buttons were placed, so their y has to be worked out again
        // or clicks would land on the old positions.
        if (f.cardToFocus >= 0 && f.cardToFocus < static_cast<int>(f.buttons.size())) {
            f.focused = f.cardToFocus;
            f.cardToFocus = -1;
            f.ScrollToSelected();
            for (size_t n = first; n < f.buttons.size(); ++n)
                f.buttons[n].y = view.top + hearthSlots[n - first].y - view.scroll;
        }
    }
    // Hands the clamped or moved scroll back to the session, which is where the next layout starts
    // from.
    scroll = view.scroll;
    scrollLimit = view.maxScroll;
    scrollView = {view.x, view.top, view.w, view.h};
}

// Paints one slot at the given place, either as a switch row or as a card with art, name, level or
// eyebrow, and a footer. The index button is compared with the frame's hovered and focused ones;
// the focused one counts only while focus is shown.
void Session::DrawHearthCard(const HearthSlot& slot, const HInfo& info, double x, double y, double w, double h, int32_t button) {
    Vorn::Canvas2D::Context& c = canvas;
    const Menus::Frame& f = menus;
    const bool narrow = f.H < 560;
    const bool focused = button == f.hovered || (button == f.focused && f.focusShown);
    HCardUi cardUi;
    bool cached = false;
    // Looks up the prepared card by kind and index. If the cache has no such item, the card is
    // built on the spot from the info passed in.
    for (size_t k = 0; k < hearthCache.items.size() && k < hearthCache.cards.size(); ++k)
        if (hearthCache.items[k].kind == slot.kind && hearthCache.items[k].i == slot.i) {
            cardUi = hearthCache.cards[k];
            cached = true;
            break;
        }
    const HItem item{slot.kind, slot.i, slot.heading};
    if (!cached) cardUi = HearthCardUi(item, info);

    if (slot.kind == 7) {
        Ui::SmallCard(c, x, y, w, h, focused, false, 16);
        const CssText titleStyle{700, 16, 0, 0, Ui::Ink};
        // The 100 kept free on the right holds the switch: 52 for the track, 16 of margin and the
        // left padding of 16, with 16 to spare between text and track.
        const Ui::FittedText title = Ui::FitText(c, {info.name}, titleStyle, w - 100, 13);
        if (title.cut) Ui::CutTexts.push_back(info.name);
        FittedCentred(c, title, titleStyle, x + 16, y + 12, w - 100);
        const CssText subStyle{400, 13, 0, 0, Ui::Muted};
        const Ui::FittedText sub = Ui::FitText(c, {cardUi.sub}, subStyle, w - 100, 11);
        if (!sub.cut) {
            FittedCentred(c, sub, subStyle, x + 16, y + 36, w - 100);
        } else {
            // A subtitle that does not fit even at size 11 is wrapped at 11.5 instead, starting 3
            // higher to make room for more lines.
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
        // The knob has radius 12 in a track 52 by 30. Its centre is 15 from whichever end it rests
        // at, which leaves a rim of 3 all round.
        const double knob = info.inUse ? tx + 52 - 15 : tx + 15;
        c.SetFillStyle(Paint::Solid(Draw::Faded(Ui::ShadowInk, 46.0 / 255)));
        Draw::FillCircle(c, knob, ty + 16.5, 12);
        c.SetFillStyle(Paint::Solid(Ui::Paper));
        Draw::FillCircle(c, knob, ty + 15, 12);
        return;
    }

    // Kinds 0 and 1 get no highlight or check mark even when in use.
    const bool highlighted = info.inUse && slot.kind >= 2;
    Ui::SmallCard(c, x, y, w, h, focused, highlighted, 16);
    DrawCampScene(item, x + 6, y + 6, w - 12, hearthArtHeight - 6, false);
    if (highlighted) {
        c.SetFillStyle(Paint::Solid(Ui::Ice));
        Draw::FillCircle(c, x + w - 18, y + 18, 11);
        Ui::DrawIcon(c, Ui::IconCheck, x + w - 26, y + 10, 16, Ui::Paper, Ui::Ice);
    }
    if (!cardUi.corner.empty()) {
        const CssText style{800, 10, 0.6, 0, cardUi.cornerWine ? Ui::Paper : Ui::Ink};
        // The 26 is made up of 20 to the left of the text, for the star and its margins, and 6
        // after it.
        const double tagW = Ui::MeasureText(c, cardUi.corner, style) + 26;
        const CRgba fill = cardUi.cornerWine ? Ui::HexColour("6E1F22") : Ui::Gold;
        Draw::FillRoundRect(c, x + 12, y + 12, tagW, 18, 9, fill);
        Ui::DrawIcon(c, Ui::IconStar, x + 16, y + 14, 14, cardUi.cornerWine ? Ui::HexColour("F4C25E") : Ui::Paper, fill);
        Ui::DrawText(c, cardUi.corner, style, x + 32, y + 12 + (18 - Ui::LineHeight(c, style)) / 2, tagW - 22, 0, 1);
    }
    if (cardUi.cornerWine && !info.owned) Ui::Shine(c, x + 6, y + 6, w - 12, hearthArtHeight - 6, 12, clock, 4.0, slot.i * 0.3, 0.22);

    const double textX = x + 12, textW = w - 24;
    const double footerH = narrow ? 26 : 30;
    const double footerY = y + h - footerH - 10;
    double ty = y + hearthArtHeight + (narrow ? 6 : 10);
    CssText name{700, narrow ? 14.0 : 15.5, 0, 0, Ui::Ink};
    // A long name shrinks in steps of 0.5, from 15.5 to 13.5 or from 14 to 12.5 when narrow. One
    // that is still too wide is wrapped, and the first two lines are drawn.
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
        // The level bar is left out if the name has used up its room. In a wide layout the footer
        // begins 104 - 40 = 64 below the art and the name 10 below it, so two name lines leave
        // space for the bar only up to a line height of 21.
        if (footerY >= ty + 12) Ui::Segments(c, x + w / 2, ty + 8, textW, info.lv, info.maxLv);
    } else {
        const CssText eyebrow{600, narrow ? 11.5 : 12.5, 0, 0, Ui::Muted};
        if (ty + Ui::LineHeight(c, eyebrow) <= footerY - 2)
            FittedCentred(c, Ui::FitText(c, {info.eyebrow}, eyebrow, textW, 10), eyebrow, textX, ty, textW);
    }
    // The price pill is also told whether the saved embers cover the cost; an exact match counts
    // as enough.
    if (cardUi.price) Ui::Pill(c, textX, footerY, textW, footerH, info.cost, save.embers >= info.cost);
    else Ui::Chip(c, textX, footerY, textW, footerH, cardUi.chip, cardUi.icon, cardUi.fill, cardUi.ink);
}

// Paints the screen from the last layout, so LayoutHearth has to run first. Bars and cards come
// before the edge mask, and the sheet or the notice bubble after it, so these lie on top.
void Session::DrawHearth() {
    Menus::Frame& f = menus;
    Vorn::Canvas2D::Context& c = canvas;
    const double W = f.W, H = f.H;
    const bool narrow = H < 560;
    const Menus::ScrollView& view = f.view;
    f.DrawTopBar();
    f.DrawTabs(hearthTab);
    f.BeginScroll();
    const CssText heading{800, narrow ? 13.0 : 14.0, 0.84, 0, Draw::Faded(Ui::Paper, 230.0 / 255)};
    for (const HearthHeading& h : hearthHeadings) {
        const double v = view.top + h.y - view.scroll;
        // Headings wholly out of view are skipped; the 40 above the top covers a heading's own
        // height.
        if (v > view.top + view.h || v < view.top - 40) continue;
        Ui::DrawText(c, Upper(h.text), heading, view.x + 4, v + (narrow ? 4 : 8), view.w, 0, 1);
    }
    int firstCard = -1;
    // Finds where the card buttons begin, so that slot n can be matched with button firstCard + n.
    // Without any, the cards get -100, which is no valid button index.
    for (size_t k = 0; k < f.buttons.size(); ++k)
        if (f.buttons[k].id.rfind("hcard:", 0) == 0) {
            firstCard = static_cast<int>(k);
            break;
        }
    int drawn = 0;
    for (size_t n = 0; n < hearthSlots.size(); ++n) {
        const HearthSlot& s = hearthSlots[n];
        double y = view.top + s.y - view.scroll;
        if (y > view.top + view.h + 10 || view.top - 10 > y + s.h) continue;
        // Only painted cards are counted, so those scrolled out of view take no place in the entry
        // movement. The offset changes this local y alone; the button keeps the position from the
        // layout.
        y += f.EntryRise(drawn++);
        DrawHearthCard(s, n < slotInfos.size() ? slotInfos[n] : HInfo{}, view.x + s.x, y, s.w, s.h,
                       firstCard >= 0 ? firstCard + static_cast<int32_t>(n) : -100);
    }
    f.MaskScrollEdges();
    // Cleared on each draw, so no old rectangle remains once the bubble is gone.
    hearthBubble = {};
    if (sheetOpen) {
        DrawSheet();
    } else if (!hearthNote.empty() && hearthNoticeTime >= 0 && hearthNoticeTime < 3) {
        // Leaves 16 of margin on each side outside the bubble, the insets, and 16 of padding on
        // each side within it.
        const double maxW = W - 32 - f.insets[3] - f.insets[1] - 32;
        const CssText style{700, 14, 0, 0, Ui::Ink};
        Ui::FittedText fit = Ui::FitText(c, {hearthNote}, style, maxW, 12.5);
        std::vector<std::string> lines;
        CssText used = fit.style;
        if (fit.cut) {
            used = CssText{700, 13, 0, 0, Ui::Ink};
            lines = Ui::WrapBalanced(c, hearthNote, used, maxW, true);
        } else {
            lines = {fit.text};
        }
        double widest = 0;
        for (const std::string& line : lines) widest = std::max(widest, Ui::MeasureText(c, line, used));
        const double bw = std::min(widest, maxW) + 32;
        const double lh = Ui::LineHeight(c, used);
        const double count = static_cast<double>(lines.size());
        const double bh = std::max(count * lh + 18, 40.0);
        // A bubble at the minimum height of 40 has fully round ends; a taller one keeps the radius
        // of 20.
        const double radius = std::min(bh / 2, 20.0);
        double y = H - f.insets[2] - 18 - bh;
        for (const Menus::Button& b : f.buttons)
            if (b.id.rfind("hcard:7:", 0) == 0) {
                // With a switch row on the tab, the bubble sits 8 above the first one. If that
                // would rise over the top of the view it goes below the row, but no lower than 8
                // above the bottom inset.
                y = b.y - 8 - bh;
                if (y < view.top) y = std::min(H - f.insets[2] - 8 - bh, b.y + b.h + 8);
                break;
            }
        const double x = W / 2 - bw / 2;
        hearthBubble = {x, y, bw, bh};
        Draw::FillRoundRect(c, x, y + 3, bw, bh, radius, Draw::Faded(Ui::ShadowInk, 64.0 / 255));
        Draw::FillRoundRect(c, x, y, bw, bh, radius, Ui::Paper);
        for (size_t k = 0; k < lines.size(); ++k)
            Ui::DrawText(c, lines[k], used, x + 16, y + (bh - count * lh) / 2 + static_cast<double>(k) * lh, bw - 32, 1, 1);
    }
    // A negative time means that no notice is running. The clock advances after painting, so a new
    // notice is painted at time 0 first, and it also runs on while the sheet is open.
    if (hearthNoticeTime >= 0) hearthNoticeTime += frameDt;
}

// Grants one free reward if today's allowance is not used up. The saved count belongs to free_day,
// so on another day it is read as 0 and then reset: with 3 per day and 3 used yesterday, today's
// first call leaves free_used at 1 and the notice reports 2 left.
void Session::OnFreeEmbers() {
    const int32_t day = Today();
    const FreeEmbers& free = LiveFreeEmbers();
    const int32_t taken = save.free_day == day ? save.free_used : 0;
    if (free.per_day - taken <= 0) return;
    if (save.free_day != day) {
        save.free_day = day;
        save.free_used = 0;
    }
    ++save.free_used;
    save.embers += free.embers;
    save.embers_total += free.embers;
    if (free.embers == 0) return;
    SaveProgress();
    Cue("build_pack");
    // Restarts the notice clock that DrawHearth reads, so a second reward within the display time
    // shows its text for the full time again.
    hearthNoticeTime = 0;
    hearthNote = UiText("texts", "notice.free_got", false, {UiArg(free.embers), UiArg(free.per_day - save.free_used)});
}

}  // namespace Nivo
