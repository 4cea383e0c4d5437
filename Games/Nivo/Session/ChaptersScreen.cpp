// The chapters screen: the pick stepped within and between the tabs, chapters.screen()'s answer
// read, the carousel laid out, the pointer's drags and taps on the card, and the view the painter
// draws from.
#include <algorithm>
#include <cmath>

#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Screens/ChaptersView.h"
#include "Games/Nivo/Script/Gate.h"
#include "Games/Nivo/Session/ChaptersScreen.h"
#include "Games/Nivo/UI/NivoUi.h"
#include "Games/Nivo/UI/ScriptResult.h"

namespace Nivo {

namespace {

// Steps the shared pick through the chapter lists and turns it into buttons, card geometry and a
// sliding carousel. SelectChapter and ChapterTab write the pick; LayoutChapters copies it into
// `chapters`, reads the script's texts and rebuilds the frame's button list. ChapterSwipe and
// DrawChapters work from that stored layout, so a layout has to come before them. A drag recorded
// by ChapterSwipe moves the carousel in DrawChapters, which in turn runs the swipe's clock.
constexpr int32_t kBonusChapter = 8, kEndlessChapter = 9, kStormChapter = 10;

}  // namespace

// The list is built anew on each call because chapter 10 belongs to it only while open. It is
// never empty, which MoveChapter and ChapterTab rely on when they index it. Places are not chapter
// numbers: on the main tab endless (9) is in slot 8 and the storm (10) in slot 9.
std::vector<int32_t> ChaptersScreen::ChapterList(int32_t tab) const {
    if (tab == 1) return {kBonusChapter};
    std::vector<int32_t> list{0, 1, 2, 3, 4, 5, 6, 7, kEndlessChapter};
    if (s.chapterOpen(kStormChapter)) list.push_back(kStormChapter);
    return list;
}

// A chapter that its tab doesn't list, such as a closed storm, gets slot 0.
int32_t ChaptersScreen::ChapterSlot(int32_t chapter) const {
    const std::vector<int32_t> list = ChapterList(chapter == kBonusChapter ? 1 : 0);
    const auto it = std::find(list.begin(), list.end(), chapter);
    return it == list.end() ? 0 : static_cast<int32_t>(it - list.begin());
}

// Chapter, tab and slot are set together so that they agree; the slot is worked out from the
// chapter.
void ChaptersScreen::SelectChapter(int32_t chapter) {
    s.pick.chapter = chapter;
    s.pick.tab = chapter == kBonusChapter ? 1 : 0;
    s.pick.slot = ChapterSlot(chapter);
}

// Picks the chapter worth playing next as the screen opens, by the first of three rules that fits.
void ChaptersScreen::ShowChapters() {
    s.showCard("chapters");
    for (int32_t c = 0; c <= kBonusChapter; ++c)
        if (s.chapterOpen(c) && s.save.valley_wins[static_cast<size_t>(c)] <= 0) return SelectChapter(c);
    // Here no open chapter up to 8 is left to win, so show the closed one right after a win: with
    // 0 to 3 won and 4 closed, that is 4.
    for (int32_t c = 1; c <= 7; ++c)
        if (!s.chapterOpen(c) && s.save.valley_wins[static_cast<size_t>(c - 1)] > 0) return SelectChapter(c);
    SelectChapter(s.save.valley_wins[0] <= 0 ? 7 : kEndlessChapter);
}

// The step is clamped to the tab's ends. With nine chapters a step of 1 from slot 8 stays at 8,
// the chapter is unchanged and no sound plays.
void ChaptersScreen::MoveChapter(int32_t step) {
    const std::vector<int32_t> list = ChapterList(s.pick.tab);
    const int32_t last = static_cast<int32_t>(list.size()) - 1;
    const int32_t next = list[static_cast<size_t>(std::clamp(s.pick.slot + step, 0, last))];
    if (next == s.pick.chapter) return;
    SelectChapter(next);
    s.cue("ui_tap");
}

void ChaptersScreen::ChapterTab(int32_t tab) {
    if (tab == s.pick.tab) return;
    const std::vector<int32_t> list = ChapterList(tab);
    // The tab's first chapter is the fallback when none of its open chapters is left to win;
    // endless and the storm are never chosen here.
    int32_t chosen = list.front();
    for (int32_t c : list)
        if (c < kEndlessChapter && s.chapterOpen(c) && s.save.valley_wins[static_cast<size_t>(c)] <= 0) {
            chosen = c;
            break;
        }
    s.pick.chapter = chosen;
    s.pick.tab = tab;
    const auto it = std::find(list.begin(), list.end(), chosen);
    s.pick.slot = static_cast<int32_t>(it - list.begin());
    s.cue("ui_tap");
}

// Copies the script's answer into chaptersText. It runs as the callback inside LayoutChapters'
// script call, while the answer is still on the Lua stack.
void ChaptersScreen::ReadChaptersScreen(const Ui::ScriptResult& r) {
    ChaptersText& t = chaptersText;
    r.Fields({"title", "hint", "hint_short", "hearth", "trophies", "prev", "next", "deep", "tabs"});
    r.String(t.title, "title");
    r.String(t.hint, "hint", "");
    r.String(t.hintShort, "hint_short", "");
    r.ChapterLink("hearth", t.hearth.label, t.hearth.accent, t.hearth.icon);
    r.ChapterLink("trophies", t.trophies.label, t.trophies.accent, t.trophies.icon);
    r.String(t.prev, "prev");
    r.String(t.next, "next");
    r.String(t.deep, "deep");
    lua_State* L = r.State();
    // lua_rawget swaps the key for the value, so one slot stays on the stack. The inner reader
    // works on that slot in its own block and the lua_pop after it restores the stack.
    lua_pushstring(L, "tabs");
    lua_rawget(L, r.Index());
    if (!lua_istable(L, -1)) r.Fail("expected a table, got " + Ui::Describe(L, -1), "tabs");
    {
        const Ui::ScriptResult tabs(r, "tabs", 0);
        tabs.Fields({"main", "bonus"});
        tabs.String(t.mainTab, "main");
        tabs.String(t.bonusTab, "bonus");
    }
    lua_pop(L, 1);
}

// Rebuilds the button list and all geometry from the view's size, its insets and the pick. The
// order matters: the arrows' placing decides the pager's height, that the card's area, and the
// card then places its chips, arrows and pager.
void ChaptersScreen::LayoutChapters() {
    Menus::Frame& f = s.kit.menus;
    f.buttons.clear();
    const double W = f.W, H = f.H;
    const double insetR = f.insets[1], insetB = f.insets[2], insetL = f.insets[3];
    ChaptersLayout& l = chapters;
    l.selected = s.pick.chapter;
    l.tab = s.pick.tab;
    l.shortView = H < 560;
    l.sideArt = l.shortView && W > 1.15 * H;
    l.cardAnim = -1;
    // Start from empty texts so that nothing from the last reading stays behind.
    chaptersText = ChaptersText{};
    s.kit.gate.CallUiScript("menus", "chapters.screen()", [&](Lua::Tables& set, int module) {
        Lua::CallUiTable(set, module, "chapters.screen", "chapters.screen()", "ui/menus.lua", nullptr,
                         [&](const Ui::ScriptResult& r) { ReadChaptersScreen(r); });
    });
    const UiChapterCard card = s.kit.gate.ChapterCardUi(l.selected);

    // This button enters the emptied list first; the rotation at the end counts on that to move it
    // last.
    const double b = f.LayoutBackButton("chBack", chaptersText.title, true);
    const double left = insetL + 16;
    l.top = b + (l.shortView ? 4 : 8);
    const double avail = W - left - (insetR + 16);
    const double availH = H - l.top - (insetB + 12);
    const double gap = l.shortView ? 8 : 14, fr = l.shortView ? 2 : 14;

    // arrows is 0 beside the card, 1 in the pager's row and 2 for none. A 40 wide arrow and its 14
    // gap need 54: at 1280 wide without insets 640 - 170 - 54 = 416 is well past left = 16, while
    // at 360 wide 180 - 146 - 54 is below zero. The row under the card is used only if at least 64
    // remains for the art.
    const double cardW0 = std::min(340.0, avail - 36);
    if (l.sideArt || left <= W / 2 - cardW0 / 2 - 54) l.arrows = 0;
    else if (availH - 36 - fr - 46 - gap - 40 - 236 >= 64) l.arrows = 1;
    else l.arrows = 2;
    const bool below = l.arrows == 1;
    const double pagerH = below ? 40 : 22;
    const double areaTop = l.top + 36 + fr, areaBottom = l.top + availH - 46 - gap - pagerH;
    if (!l.sideArt) {
        l.cardW = cardW0;
        const double floor = l.arrows == 0 ? 90 : 64;
        const double ceiling = l.cardW * 0.62;
        // 236 of the card's height is kept for what lies under the art. The ceiling is applied
        // last and wins over the floor: a 340 wide card has art of at most 210.8.
        l.artH = std::min(std::max(areaBottom - areaTop - 236, floor), ceiling);
        l.cardH = l.artH + 236;
    } else {
        // With the art at the side the width follows the height: 200 high gives 480 wide, of which
        // the art takes 230, unless the view is too narrow.
        l.cardH = std::max(areaBottom - areaTop, 150.0);
        l.artH = l.cardH;
        l.cardW = std::min(std::max(2.4 * l.cardH, 420.0), avail - 80);
    }
    l.cardX = W / 2 - l.cardW / 2;
    // A card taller than its area starts at the area's top, so it runs over downwards and not into
    // the tabs.
    l.cardY = areaTop + std::max((areaBottom - areaTop - l.cardH) / 2, 0.0);
    // The distance between neighbouring cards; DrawChapters divides the finger's travel by it to
    // get slots.
    l.slide = l.cardW + 12;
    l.pagerY = l.cardY + l.cardH + gap + pagerH / 2;
    const double artW = l.sideArt ? 1.15 * l.cardH : l.cardW;

    const bool open = s.chapterOpen(l.selected);
    Menus::Button play;
    play.id = "chPlay";
    const double x0 = l.sideArt ? l.cardX + artW : l.cardX, w0 = l.sideArt ? l.cardW - artW : l.cardW;
    play.x = x0 + 16;
    play.y = l.cardY + l.cardH - 68;
    play.w = w0 - 32;
    play.h = 52;
    play.label = card.play;
    play.icon = card.playIcon;
    play.primary = true;
    // A closed chapter can't be played, except that the bonus chapter's button stays live while an
    // ad can unlock it.
    play.disabled = !open && !(l.selected == kBonusChapter && s.chapterAdUnlock(l.selected));
    f.buttons.push_back(play);

    const double half = std::min(360.0, avail) / 2;
    Menus::Button tab;
    tab.id = "chTabMain";
    tab.label = chaptersText.mainTab;
    tab.x = W / 2 - half;
    tab.y = l.top;
    tab.w = half - 3;
    tab.h = 32;
    f.buttons.push_back(tab);
    // The second tab reuses the first one's y, width and height; only id, label and x change.
    tab.id = "chTabBonus";
    tab.label = chaptersText.bonusTab;
    tab.x = W / 2 + 3;
    f.buttons.push_back(tab);

    const CssText chipText{800, 12.5, 0, 0, Ui::Ink};
    const auto measure = [&](const std::string& text) { return Ui::MeasureText(s.kit.canvas, text, chipText); };
    if (!card.deepSwitch.empty() && l.selected != kEndlessChapter && l.selected != kStormChapter && open) {
        const bool locked = card.deepSwitch == "locked";
        Menus::Button chip;
        chip.id = "chDeep";
        chip.label = chaptersText.deep;
        chip.w = measure(chip.label) + 32 + (locked ? 8 : 34) + 12;
        chip.h = 32;
        chip.x = l.cardX + artW - 10 - chip.w;
        chip.y = l.cardY + 10;
        chip.disabled = locked;
        f.buttons.push_back(chip);
    }
    // This chip takes the same corner as chDeep. They never meet, since that one leaves out
    // endless and this one needs it.
    if (!card.board.empty() && l.selected == kEndlessChapter && open) {
        Menus::Button chip;
        chip.id = "chBoard";
        chip.label = card.board;
        chip.w = std::min(measure(chip.label) + 70, artW - 20);
        chip.h = 32;
        chip.x = l.cardX + artW - 10 - chip.w;
        chip.y = l.cardY + 10;
        chip.icon = Ui::IconTrophy;
        f.buttons.push_back(chip);
    }
    if (!card.kit.empty() && open) {
        Menus::Button chip;
        chip.id = "chKit";
        chip.label = card.kit;
        chip.w = std::min(measure(chip.label) + 70, artW - 20);
        chip.h = 32;
        chip.x = l.cardX + 10;
        chip.y = l.cardY + l.artH - 42;
        chip.icon = card.kitIcon;
        f.buttons.push_back(chip);
    }

    const std::vector<int32_t> list = ChapterList(l.tab);
    const int32_t n = static_cast<int32_t>(list.size());
    const int32_t slot = ChapterSlot(l.selected);
    // At least 1, so the bonus tab's single chapter doesn't divide by zero.
    const double gaps = std::max(n - 1, 1);
    double centre = 0;
    if (below) {
        // 112 leaves 56 on each side for an arrow and its gap. With 230 available and nine
        // chapters the step is 118 / 8 = 14.75; wider views stop at 20.
        l.pagerStep = std::clamp((avail - 112) / gaps, 11.0, 20.0);
        centre = l.pagerY;
    } else {
        l.pagerStep = 20;
        centre = l.cardY + l.artH / 2;
    }
    double prevX = 0, nextX = 0;
    // Arrows go outside the card if there is room, else to the ends of the pager's row, else over
    // the art, as with a wide side-art card.
    if (left <= l.cardX - 54) {
        prevX = l.cardX - 54;
        nextX = l.cardX + l.cardW + 14;
    } else if (below) {
        prevX = std::max(W / 2 - l.pagerStep * gaps / 2 - 56, left);
        nextX = std::min(W / 2 + l.pagerStep * gaps / 2 + 16, left + avail - 40);
    } else {
        prevX = l.cardX + 8;
        nextX = l.cardX + artW - 48;
    }
    if (l.arrows != 2) {
        Menus::Button arrow;
        arrow.w = arrow.h = 40;
        arrow.y = centre - 20;
        // No arrow is laid out at an end of the list, so the bonus tab has none.
        if (slot > 0) {
            arrow.id = "chPrev";
            arrow.label = chaptersText.prev;
            arrow.x = prevX;
            f.buttons.push_back(arrow);
        }
        if (slot + 1 < n) {
            arrow.id = "chNext";
            arrow.label = chaptersText.next;
            arrow.x = nextX;
            f.buttons.push_back(arrow);
        }
    }

    const double u = std::min(360.0, avail), bx = W / 2 - u / 2, bh = (u - 10) / 2, by = l.top + availH - 46;
    Menus::Button link;
    link.id = "chHearth";
    link.label = chaptersText.hearth.label;
    link.accent = chaptersText.hearth.accent;
    link.icon = chaptersText.hearth.icon;
    link.x = bx;
    link.y = by;
    link.w = bh;
    link.h = 46;
    f.buttons.push_back(link);
    link.id = "chTrophies";
    link.label = chaptersText.trophies.label;
    link.accent = chaptersText.trophies.accent;
    link.icon = chaptersText.trophies.icon;
    link.x = bx + bh + 10;
    f.buttons.push_back(link);

    // The back button goes last, so focus starts on the play button.
    std::rotate(f.buttons.begin(), f.buttons.begin() + 1, f.buttons.end());
    f.bar.backIndex = static_cast<int>(f.buttons.size()) - 1;
    // The list's length changes with the chapter's chips and arrows; a focus now past the end goes
    // back to play.
    if (f.focused >= static_cast<int>(f.buttons.size())) f.focused = 0;
}

// Takes the pointer going down (phase 0), moving (1) and coming up (any other), and answers
// whether the carousel took it. A press more than 10 above or below the card is refused, and its
// later phases are then refused too.
bool ChaptersScreen::ChapterSwipe(int32_t phase, double x, double y) {
    ChaptersLayout& l = chapters;
    if (phase == 0) {
        if (y < l.cardY - 10 || y > l.cardY + l.cardH + 10) return false;
        l.swiping = true;
        l.swipeStartX = x;
        l.swipeDx = 0;
        l.swipeTime = 0;
        return true;
    }
    if (!l.swiping) return false;
    if (phase == 1) {
        l.swipeDx = x - l.swipeStartX;
        return true;
    }
    l.swiping = false;
    const double d = l.swipeDx;
    l.swipeDx = 0;
    // A drag over 40 steps at any speed, one over 18 only within 0.25 s: 30 in 0.2 s steps, 30 in
    // 0.4 s lets the card slide back. Dragging left brings the next chapter.
    if (std::fabs(d) > 40 || (std::fabs(d) > 18 && l.swipeTime <= 0.25)) {
        MoveChapter(d < 0 ? 1 : -1);
        // Let go of any button the drag began on, so the swipe doesn't press it as well.
        s.release();
        s.kit.menus.pressed = -1;
    } else if (std::fabs(d) < 10 && s.pressed < 0) {
        // A tap: beside the card steps, on it plays. A pressed button (an arrow) acts by itself.
        if (x < l.cardX) MoveChapter(-1);
        else if (x > l.cardX + l.cardW) MoveChapter(1);
        else if (s.chapterOpen(s.pick.chapter)) s.activate("chPlay");
    }
    return true;
}

void ChaptersScreen::DrawChapters() {
    Menus::Frame& f = s.kit.menus;
    Vorn::Canvas2D::Context& c = s.kit.canvas;
    ChaptersLayout& l = chapters;
    // A long frame counts as 0.1 s at most and a negative one as none.
    const double dt = std::clamp(s.frameDt, 0.0, 0.1);
    if (l.swiping) l.swipeTime += dt;
    const std::vector<int32_t> list = ChapterList(l.tab);
    const int32_t slot = ChapterSlot(l.selected);
    // The first draw starts at the picked slot instead of sliding there from 0.
    if (!chapterPosSet) {
        chapterPos = slot;
        chapterPosSet = true;
    }
    // Under the finger the position follows directly: -50 with a slide of 352 shows 0.14 of a slot
    // further on. Otherwise the gap shrinks by exp(-14 dt), so the easing doesn't depend on the
    // frame rate; after 1/14 s about 37% is left.
    if (l.swiping && l.slide > 0) chapterPos = slot - l.swipeDx / l.slide;
    else chapterPos += (slot - chapterPos) * (1 - std::exp(-14 * dt));
    ChaptersView view(f, l, list);
    view.slot = slot;
    view.position = chapterPos;
    const int32_t first = s.save.FirstOpenUnwon();
    // Only chapters 0 to 8 can be marked as next; anything from 9 up becomes -1, no mark.
    view.nextUp = first >= 9 ? -1 : first;
    view.stormNew = s.save.DeepOpen() && !s.save.StormWeekIs(s.today());
    view.deepOn = s.save.deep_on;
    view.clock = s.kit.clock;
    view.padInUse = s.kit.padInUse;
    view.padFamily = s.kit.padFamily;
    view.card = [this](int32_t chapter) { return s.kit.gate.ChapterCardUi(chapter); };
    view.adUnlock = [this](int32_t chapter) { return s.chapterAdUnlock(chapter); };
    view.open = [this](int32_t chapter) { return s.chapterOpen(chapter); };
    view.art = [this](int picture, double x, double y, double w, double h, double t) { s.art(picture, x, y, w, h, t); };
    view.queueGlyph = s.kit.glyphs;
    l.reason = PaintChapters(c, view);
}

}  // namespace Nivo
