// The hearth's session side: five tabs of item cards, switch rows and headings laid out in a
// scrolling grid, the detail sheet's layout, the free-embers reward and the view the painters
// draw from. What each item says comes from ui/hearth.lua and is cached until progress, the
// scripts, the day or the tab change.
#include <algorithm>
#include <cmath>

#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Screens/HearthView.h"
#include "Games/Nivo/Session/HearthScreen.h"
#include "Games/Nivo/UI/NivoUi.h"
#include "Games/Nivo/UI/ScriptResult.h"

namespace Nivo {

// Reads the module's tabs into the given list. The list is emptied first, so a second call after a
// failed one does not append to half-read entries.
void HearthScreen::HearthTabs(lua_State* L, int table, std::vector<UiTabName>& tabs) {
    const Lua::TopGuard guard(L, lua_gettop(L));
    tabs.clear();
    lua_getfield(L, table, "tabs");
    if (!lua_istable(L, -1)) throw Menus::ListError();
    const std::string root = "tabs";
    const Ui::ScriptResult list(L, "ui/hearth.lua", &root);
    const int64_t n = list.List(5, 5);
    for (int64_t i = 1; i <= n; ++i) list.TabName(static_cast<int>(i), tabs);
}

void HearthScreen::LayoutHearth() {
    Menus::Frame& f = session.kit.menus;
    f.buttons.clear();
    const double W = f.W, H = f.H;
    const double insetR = f.insets[1], insetB = f.insets[2], insetL = f.insets[3];
    const bool narrow = H < 560;
    const std::string title = session.kit.gate.UiText("hearth", "title", false);
    // Asked on every layout pass, outside the item cache. If fewer than five tabs arrive, the loop
    // below pads with "?" entries, so the tab bar still has five.
    session.kit.gate.CallUiScript("hearth", "tabs", [&](Lua::Tables& set, int module) { HearthTabs(set.lua.lua_state(), module, hearthScreen.hearthTabs); });
    while (hearthScreen.hearthTabs.size() < 5) hearthScreen.hearthTabs.push_back(UiTabName{"?", Ui::IconNone, ""});

    const double barBottom = f.LayoutBackButton("back", title, true);
    const double left = insetL + 16;
    const double avail = W - left - (insetR + 16);
    const double width = std::min(avail, 980.0);
    // Centres the column between the insets: at W 1280 without insets, avail is 1248, width 980
    // and x is 16 + 134 = 150.
    const double x = left + (avail - width) / 2;
    std::vector<Menus::TabName> names;
    for (const UiTabName& t : hearthScreen.hearthTabs) names.push_back({t.name, t.icon, t.shortName});
    const double tabsBottom = f.LayoutTabs("htab:", names, barBottom + (narrow ? 8 : 12), x, width);

    Menus::ScrollView& view = f.view;
    view.x = x;
    view.w = width;
    view.top = tabsBottom + (narrow ? 8 : 12);
    view.h = std::max(H - insetB - (narrow ? 8 : 14) - view.top, 80.0);

    const double gap = narrow ? 10 : 12;
    // n cards need n - 1 gaps, so one gap is added to the width before dividing: (980 + 12) / 172
    // gives 5 columns, and (980 + 10) / 142 gives 6 on a short screen. A width of 268 would give 1
    // and is raised to 2.
    const int columns = std::clamp(static_cast<int>(std::trunc((width + gap) / (gap + (narrow ? 132 : 160)))), 2, 6);
    const double cardW = (width - gap * (columns - 1)) / columns;
    const double textH = narrow ? 92 : 104;
    // Art follows the card's width, but a low view may press it down to 48: a narrow view of 150
    // leaves 120 - 92 = 28, so 48 is used even though the width rule starts at 64.
    hearthScreen.hearthArtHeight = std::min(std::max(view.h * 0.8 - textH, 48.0), std::clamp(cardW * 0.62, narrow ? 64.0 : 78.0, 128.0));
    const double cardH = hearthScreen.hearthArtHeight + textH;

    hearthScreen.hearthHeadings.clear();
    hearthScreen.hearthSlots.clear();
    hearthScreen.slotInfos.clear();

    // The window size is not part of the key: a resize lays the slots out again from the same
    // script answers. The key is stored before the scripts are asked, so an empty item list is
    // kept too and not asked for again every frame.
    const HearthCacheKey key{changeCount, static_cast<int32_t>(Lua::Generation), session.today(), session.hearthTab};
    if (!(key == hearthScreen.hearthCache.key)) {
        hearthScreen.hearthCache.key = key;
        ++hearthScreen.hearthCache.rebuilds;
        hearthScreen.hearthCache.items = session.kit.gate.HearthItems(session.hearthTab);
        hearthScreen.hearthCache.infos.clear();
        hearthScreen.hearthCache.cards.clear();
        // infos and cards run parallel to items; the same index must mean the same item in all
        // three, as the slots and DrawHearth rely on it.
        for (const HItem& item : hearthScreen.hearthCache.items) {
            hearthScreen.hearthCache.infos.push_back(session.kit.gate.HearthInfo(item));
            hearthScreen.hearthCache.cards.push_back(session.kit.gate.HearthCardUi(item, hearthScreen.hearthCache.infos.back()));
        }
    }

    // Slot and heading positions count from the top of the scrolled content; view.top and the
    // scroll are applied only when the buttons are made.
    double y = 0;
    int col = 0;
    // Ends a part-filled row. A full row has already moved y and reset col, so flushing then adds
    // no blank row.
    const auto flush = [&] {
        if (col != 0) {
            y += cardH + gap;
            col = 0;
        }
    };
    for (const HItem& item : hearthScreen.hearthCache.items) {
        if (!item.heading.empty()) {
            flush();
            hearthScreen.hearthHeadings.push_back({item.heading, y});
            y += narrow ? 26 : 32;
        }
        HearthSlot slot{item.kind, item.i, item.heading};
        // Kind 7 takes a whole row of its own, 64 high, after ending any row of cards begun before
        // it.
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
        hearthScreen.hearthSlots.push_back(slot);
    }
    flush();
    // Every row leaves a gap below it; the last one is swapped for 8 px of room. With no items y
    // stays 0 and the negative result becomes 0.
    const double total = std::max(y - gap + 8, 0.0);
    view.maxScroll = std::max(total - view.h, 0.0);
    // A scroll kept from a longer tab or a smaller window is pulled back into the new range here.
    view.scroll = std::clamp(session.scroll, 0.0, view.maxScroll);

    // From here button first + n belongs to slot n; the back button and the tabs come before it.
    const size_t first = f.buttons.size();
    for (size_t n = 0; n < hearthScreen.hearthSlots.size(); ++n) {
        const HearthSlot& s = hearthScreen.hearthSlots[n];
        hearthScreen.slotInfos.push_back(n < hearthScreen.hearthCache.infos.size() ? hearthScreen.hearthCache.infos[n] : HInfo{});
        Menus::Button b;
        b.id = "hcard:" + std::to_string(s.kind) + ":" + std::to_string(s.i);
        b.label = hearthScreen.slotInfos.back().name;
        b.x = view.x + s.x;
        b.y = view.top + s.y - view.scroll;
        b.w = s.w;
        b.h = s.h;
        b.scrolls = true;
        f.buttons.push_back(std::move(b));
    }

    // The sheet comes after the grid because LayoutSheet reads the item cache, and it replaces all
    // the buttons laid out so far.
    if (session.sheetOpen) {
        LayoutSheet();
    } else {
        // The request stays pending while the tab has no cards, and is used up by the first layout
        // that has one.
        if (f.focusFirst && f.buttons.size() > first) {
            f.focused = static_cast<int>(first);
            f.focusFirst = false;
        }
        // cardToFocus is an index into all the buttons, not into the slots. Scrolling to it may
        // change view.scroll, so the card buttons get their y again; the back button and tabs do
        // not scroll and stay put.
        if (f.cardToFocus >= 0 && f.cardToFocus < static_cast<int>(f.buttons.size())) {
            f.focused = f.cardToFocus;
            f.cardToFocus = -1;
            f.ScrollToSelected();
            for (size_t n = first; n < f.buttons.size(); ++n)
                f.buttons[n].y = view.top + hearthScreen.hearthSlots[n - first].y - view.scroll;
        }
    }
    // Written back last, so the session keeps the clamped scroll, including any move made for the
    // focused card.
    session.scroll = view.scroll;
    session.scrollLimit = view.maxScroll;
    session.scrollView = {view.x, view.top, view.w, view.h};
}

// Paints what the last LayoutHearth left in the slots, headings, infos and sheet layout, so a
// layout pass must come first.
void HearthScreen::DrawHearth() {
    HearthView view(session.kit.menus, hearthScreen.hearthSlots, hearthScreen.hearthHeadings, hearthScreen.slotInfos, hearthScreen.sheetLayout);
    view.artHeight = hearthScreen.hearthArtHeight;
    view.clock = session.kit.clock;
    view.embers = session.save.embers;
    view.note = session.hearthNote;
    view.noticeTime = hearthScreen.hearthNoticeTime;
    view.tab = session.hearthTab;
    view.sheetOpen = session.sheetOpen;
    view.sheetItem = HItem{session.hearthKind, session.hearthIndex, ""};
    view.padInUse = session.kit.padInUse;
    view.padFamily = session.kit.padFamily;
    // Looks the card up by kind and index, ignoring the heading, and asks the scripts only for an
    // item that is not in the cached tab.
    view.cardUi = [this](const HItem& item, const HInfo& info) {
        for (size_t k = 0; k < hearthScreen.hearthCache.items.size() && k < hearthScreen.hearthCache.cards.size(); ++k)
            if (hearthScreen.hearthCache.items[k].kind == item.kind && hearthScreen.hearthCache.items[k].i == item.i) return hearthScreen.hearthCache.cards[k];
        return session.kit.gate.HearthCardUi(item, info);
    };
    view.campScene = [this](const HItem& item, double x, double y, double w, double h, bool next) {
        session.drawCampScene(item, x, y, w, h, next);
    };
    view.queueGlyph = session.kit.glyphs;
    hearthScreen.hearthBubble = PaintHearth(session.kit.canvas, view);
    // A negative time means no notice. The time advances after painting, so a notice started at 0
    // is painted at 0 first.
    if (hearthScreen.hearthNoticeTime >= 0) hearthScreen.hearthNoticeTime += session.frameDt;
}

// "2\t3" splits into "2" and "3"; a value without a tab, such as "soft", gets an empty second
// part.
std::pair<std::string, std::string> HearthScreen::SplitStatValue(const std::string& value) { return SplitSheetStat(value); }

bool HearthScreen::StatLabelTooLong(const std::string& label, const std::string& value, double textW) {
    return SheetStatLabelTooLong(session.kit.canvas, label, value, textW);
}

bool HearthScreen::InsideTextTooLong(const std::string& line, double textW) { return SheetInsideTooLong(session.kit.canvas, line, textW); }

// Measures the texts first, since the sheet's height follows from them, then places the sheet, its
// art and its buttons. Info and texts are asked for on each pass rather than taken from the item
// cache.
void HearthScreen::LayoutSheet() {
    Menus::Frame& f = session.kit.menus;
    SheetLayout& s = hearthScreen.sheetLayout;
    f.buttons.clear();
    f.bar.backIndex = -1;  // the top bar's back button is gone with the rest
    const HItem item{session.hearthKind, session.hearthIndex, ""};
    s.info = session.kit.gate.HearthInfo(item);
    s.ui = session.kit.gate.HearthSheetUi(item, s.info);
    const double W = f.W, H = f.H;
    const double insetT = f.insets[0], insetR = f.insets[1], insetB = f.insets[2], insetL = f.insets[3];
    const bool narrow = H < 560, wide = W > H * 1.15;
    // Side by side needs a screen both low and wide: 900 x 420 qualifies, 1280 x 720 is too high
    // and 400 x 800 too narrow.
    s.side = narrow && wide;
    const double sheetW = std::min(s.side ? 700.0 : 520.0, W - 24 - insetL - insetR);
    const double pad = narrow ? 14 : 20;
    // Side by side at 700 with pad 14, the text gets 364 - 14 = 350 and the art 336 - 21 = 315,
    // which leaves 7 px between them.
    s.textW = s.side ? sheetW * 0.52 - pad : sheetW - 2 * pad;
    const CssText body{400, 14, 0, 19.88, Ui::Muted};
    const CssText notice{600, 14, 0, 19.6, Ui::Ice};
    s.bodyLines = Ui::WrapWords(session.kit.canvas, s.info.locked ? s.info.lockText : s.info.desc, body, s.textW);
    s.noticeLines.clear();
    if (!session.hearthNote.empty()) s.noticeLines = Ui::WrapWords(session.kit.canvas, session.hearthNote, notice, s.textW);
    s.need = s.ui.need;

    double stats = 0, inside = 0;
    // A label too long to share its row puts the value on a second line, 16 px more.
    for (const auto& [label, value] : s.info.stats) stats += 34 + (StatLabelTooLong(label, value, s.textW) ? 16 : 0);
    for (const InsideRow& row : s.info.inside)
        inside += 46 + (InsideTextTooLong(row.line, s.textW) ? SheetInsideWrappedLine(session.kit.canvas) : 0);
    // Rounds down to 1/64 px. Body lines are rounded singly, 19.88 to 19.875, and then multiplied;
    // the notice is rounded as a whole block.
    const auto snap = [](double v) { return std::floor(v * 64) / 64; };
    const double noticeH = s.noticeLines.empty() ? 0 : snap(static_cast<double>(s.noticeLines.size()) * 19.6) + 6;
    const double needH = s.need.empty() ? 0 : Ui::LineHeight(session.kit.canvas, CssText{700, 14, 0, 0, Ui::Terra}) + 8;
    const double bodyH = static_cast<double>(s.bodyLines.size()) * snap(19.88);
    const double content = bodyH + stats + inside + 78 + noticeH + needH + 16 + 56;
    double sheetH = 0;
    if (s.side) {
        sheetH = std::min(std::max(220.0, 2 * pad + content), H - insetT - insetB - 16);
        s.art.w = sheetW * 0.48 - 1.5 * pad;
        s.art.h = sheetH - 2 * pad;
    } else {
        s.art.w = sheetW - 2 * pad;
        s.art.h = std::clamp(H * 0.26, narrow ? 110.0 : 150.0, 240.0);
        sheetH = std::min(s.art.h + pad + 14 + content + pad, H - insetT - insetB - 24);
    }
    // Only a wide screen that is not low centres the sheet; otherwise its bottom edge sits 12 px
    // above the bottom inset.
    s.sheet = {W / 2 - sheetW / 2, wide && !narrow ? H / 2 - sheetH / 2 : H - insetB - 12 - sheetH, sheetW, sheetH};
    s.art.x = s.sheet.x + pad;
    s.art.y = s.sheet.y + pad;
    s.textX = s.side ? s.sheet.x + sheetW - pad - s.textW : s.art.x;
    s.textY = s.side ? s.art.y : s.art.y + s.art.h + 14;

    const size_t count = s.ui.buttons.size();
    const double bw = count == 1 ? s.textW : (s.textW - 10) / 2;
    for (size_t n = 0; n < count; ++n) {
        Menus::Button b = s.ui.buttons[n];
        b.x = s.textX + static_cast<double>(n) * (bw + 10);
        // Placed from the sheet's bottom edge, so the buttons stay inside even when the window
        // caps the sheet's height below its content.
        b.y = s.sheet.y + sheetH - pad - 56;
        b.w = bw;
        b.h = 56;
        f.buttons.push_back(std::move(b));
    }
    Menus::Button round;
    round.w = round.h = 40;
    round.iconOff = 0;
    round.id = "sheetClose";
    round.label = s.ui.close;
    round.x = s.sheet.x + sheetW - 12 - 40;
    round.y = s.sheet.y + 12;
    f.buttons.push_back(round);
    // The cache may still hold another tab's items, so it counts only when its key names the
    // current tab. With a single item there is nothing to step to, and both arrows are left out.
    const std::vector<HItem>& items = hearthScreen.hearthCache.key.tab == session.hearthTab ? hearthScreen.hearthCache.items : session.kit.gate.HearthItems(session.hearthTab);
    if (items.size() > 1) {
        round.id = "sheetPrev";
        round.label = s.ui.prev;
        round.x = s.art.x + 6;
        round.y = s.art.y + s.art.h / 2 - 20;
        f.buttons.push_back(round);
        round.id = "sheetNext";
        round.label = s.ui.next;
        round.x = s.art.x + s.art.w - 46;
        f.buttons.push_back(round);
    }
    // A focus index left over from the grid may lie past the sheet's few buttons. It then goes to
    // button 0, the script's first button if there is one, or to none while focus is not shown.
    if (f.focused < 0 || f.focused >= static_cast<int>(f.buttons.size())) f.focused = f.focusShown ? 0 : -1;
    session.sheetRect = s.sheet;
}

void HearthScreen::OnFreeEmbers() {
    const int32_t day = session.today();
    const FreeEmbers& free = LiveFreeEmbers();
    // The stored count holds only for its own day: three claims used yesterday count as 0 today.
    const int32_t taken = session.save.free_day == day ? session.save.free_used : 0;
    if (free.per_day - taken <= 0) return;
    if (session.save.free_day != day) {
        session.save.free_day = day;
        session.save.free_used = 0;
    }
    ++session.save.free_used;
    session.save.embers += free.embers;
    session.save.embers_total += free.embers;
    // A reward of 0 still uses up a claim, but ends here without a save, sound or note.
    if (free.embers == 0) return;
    // Saved after the day, count and embers have all changed, so the claim and its reward are
    // stored together.
    session.saveProgress();
    session.cue("build_pack");
    hearthScreen.hearthNoticeTime = 0;
    // free_used already includes this claim: with three a day, the first one reports 2 left.
    session.hearthNote = session.kit.gate.UiText("texts", "notice.free_got", false, {UiArg(free.embers), UiArg(free.per_day - session.save.free_used)});
}

}  // namespace Nivo
