// The trophies screen: the texts of ui/menus.lua's trophies.screen(), the leaderboard and
// achievements links, one card per milestone with its tiers and claim, one card per feat.
#include <algorithm>
#include <bit>
#include <cmath>

#include "Games/Nivo/Data/Field.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Session/TrophiesScreen.h"
#include "Games/Nivo/UI/NivoUi.h"

namespace Nivo {

using Vorn::Canvas2D::Paint;
using CRgba = Vorn::Canvas2D::Rgba;

namespace {

// Lays the trophies out as one scrolling column and draws it from the script's texts and the
// save's counters. OpenTrophies resets the state and calls LayoutTrophies, which fetches the
// screen's texts, measures the cards and adds a button for each to the layer's layout.
// DrawTrophies walks that list and picks the card and its number from the button's id, so ids,
// rects and card numbers must stay in step. The texts of a milestone are fetched only when its
// card is drawn, and what can be claimed is read from the save each time.
const int kFeatIcons[16] = {12, 22, 24, 14, 28, 29, 16, 7, 3, 27, 9, 15, 7, 20, 11, 8};
// Seven icons; the drawing clamps its index to 0..6, so a milestone past the seventh shares the
// last one.
const int kMilestoneIcons[7] = {9, 24, 11, 19, 8, 15, 7};

// The tiers passed over every milestone plus the feats earned.
int32_t TrophiesEarned(const NivoSave& save) {
    const auto& list = NewestScripts().trophies.milestones;
    int32_t n = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const int32_t value = save.MissionStat(static_cast<int32_t>(i));
        // Each goal reached counts once: a value of 12 against goals of 5, 10, 20 and 40 adds 2.
        for (int32_t goal : list[i].goals) n += value >= goal;
    }
    // Only the low 16 bits are feats for this count, matching the sixteen cards; popcount needs
    // the unsigned type.
    return n + std::popcount(static_cast<uint32_t>(save.feats & 0xFFFF));
}

// Checks the script's answer before any field is asked for, so a wrong type is reported with the
// file and the call that gave it.
Lua::Field TopTable(lua_State* L, const std::string& file, const std::string& label) {
    Lua::Field f = Lua::Field::FromTop(L, file, label);
    if (!f.IsTable()) throw Lua::Error(file + ": " + label + ": expected a table, got " + f.Describe());
    return f;
}

// Only nil counts as left out and becomes an empty text. Any other value goes through the same
// string reading as the required fields.
std::string OptionalText(const Lua::Field& f, const char* key) {
    const Lua::Field v = f.Get(key);
    return v.IsNil() ? std::string() : v.String();
}

}  // namespace

void TrophiesScreen::OpenTrophies() {
    s.openCard();
    trophiesScreen.linkRects.clear();
    trophiesScreen.milestoneRects.clear();
    trophiesScreen.featRects.clear();
    // Must be set before the layout below, which uses it up to choose the first focus.
    trophiesScreen.trophiesFocusPending = true;
    LayoutTrophies();
}

// Reads into a local and moves it over at the end, so an answer that fails halfway leaves the
// screen's texts as LayoutTrophies blanked them, never partly filled.
void TrophiesScreen::ReadTrophiesScreen(const Lua::Field& result) {
    result.AllowOnly({"title", "summary", "streak", "milestones", "feats", "game_center", "leaderboard"});
    TrophiesTexts t;
    t.title = result.Get("title").String();
    t.summary = result.Get("summary").String();
    t.streak = result.Get("streak").String();
    t.milestones = result.Get("milestones").String();
    t.feats = result.Get("feats").String();
    t.game_center = OptionalText(result, "game_center");
    t.leaderboard = OptionalText(result, "leaderboard");
    trophiesScreen.trophiesText = std::move(t);
}

// The texts reach the result only after every field was read, so a failed call gives empty ones
// and the card is drawn without them. The number is passed to the script counting from 0.
MilestoneTexts TrophiesScreen::CallTrophyScript(int32_t milestone) {
    MilestoneTexts out;
    const std::string label = "trophies.milestone(" + std::to_string(milestone) + ")";
    s.kit.gate.MetaCall(
        "menus", "trophies.milestone", "trophies.milestone",
        [&](lua_State* L) {
            lua_pushnumber(L, milestone);
            // Tells the caller how many arguments were pushed.
            return 1;
        },
        1,
        [&](lua_State* L, int) {
            const Lua::Field f = TopTable(L, "ui/menus.lua", label);
            f.AllowOnly({"status", "progress", "progress_short", "claim"});
            MilestoneTexts t;
            t.status = f.Get("status").String();
            t.progress = f.Get("progress").String();
            t.progressShort = OptionalText(f, "progress_short");
            t.claim = OptionalText(f, "claim");
            out = std::move(t);
        });
    return out;
}

void TrophiesScreen::LayoutTrophies() {
    s.layer.layout.clear();
    s.layer.compact = s.layer.viewH < 560;
    // Blanked before the call, so a failing script shows no texts from an earlier layout. It also
    // takes the links away, since they depend on two of these texts; that is why the call precedes
    // the measuring.
    trophiesScreen.trophiesText = TrophiesTexts{};
    s.kit.gate.MetaCall("menus", "trophies.screen", "trophies.screen()", nullptr, 1, [&](lua_State* L, int) {
        ReadTrophiesScreen(TopTable(L, "ui/menus.lua", "trophies.screen()"));
    });

    const double topBarBottom = s.layer.layoutMenuBar("");  // the header below names the screen
    const double left = s.layer.insets[3] + 16;
    const double available = s.layer.viewW - left - (s.layer.insets[1] + 16);
    const double f = std::min(980.0, available);
    s.layer.content.w = f;
    // Centres the column in the space between the insets. At 1280 wide without insets, 1248 are
    // available and 980 are used, so x is 16 + 134 = 150.
    s.layer.content.x = left + (available - f) / 2;
    s.layer.content.top = topBarBottom + (s.layer.compact ? 8 : 12);
    // Keeps at least 80 units of scroll view, even where the bar and insets leave less.
    s.layer.content.viewH = std::max(80.0, s.layer.viewH - s.layer.insets[2] - (s.layer.compact ? 8 : 14) - s.layer.content.top);

    const double l = s.layer.compact ? 10 : 12;
    // m runs down the column, measured from the content's top and not from the screen's. It starts
    // below the header card: 84 + 12 + 4 = 100 in a tall view.
    double m = (s.layer.compact ? 70 : 84) + l + 4;
    const double linkH = s.layer.compact ? 52 : 58;
    trophiesScreen.linkRects.clear();
    std::vector<std::string> links;
    if (!trophiesScreen.trophiesText.leaderboard.empty()) links.push_back("board");
    if (!trophiesScreen.trophiesText.game_center.empty()) links.push_back("gameCenter");
    // Two links share a row from 560 up; at 980 each is (980 - 12) / 2 = 484 wide. In a narrower
    // column, or with a single link, each takes its own row, at most 420 wide.
    if (links.size() == 2 && f >= 560) {
        const double w = (f - l) / 2;
        trophiesScreen.linkRects.push_back({0, m - 4, w, linkH});
        trophiesScreen.linkRects.push_back({w + l, m - 4, w, linkH});
        m += l + linkH;
    } else {
        for (size_t i = 0; i < links.size(); ++i) {
            trophiesScreen.linkRects.push_back({0, m - 4, std::min(420.0, f), linkH});
            m += l + linkH;
        }
    }

    const TrophyData& data = NewestScripts().trophies;
    const int32_t milestones = static_cast<int32_t>(data.milestones.size());
    const int32_t v = f >= 700 ? 2 : 1;
    const double w = (f - (v - 1) * l) / v;
    // A narrow card is taller so that the medals get a row of their own. DrawMilestoneCard
    // recognises this by the height, with limits of 120 and 100 (compact) lying between the two
    // heights here, so the numbers in both places must change together.
    const double A = s.layer.compact ? (w < 320 ? 116 : 92) : (w < 320 ? 140 : 110);
    // Room for the section heading, which is drawn just above the first card.
    m += s.layer.compact ? 26 : 32;
    trophiesScreen.milestoneRects.clear();
    for (int32_t i = 0; i < milestones; ++i)
        trophiesScreen.milestoneRects.push_back({(w + l) * (i % v), (i / v) * (A + l) + m, w, A});
    // The cast makes the division a real one, so a last row that isn't full still counts: seven
    // milestones in two columns take 4 rows of 110 + 12.
    const double E = std::ceil(static_cast<double>(milestones) / v) * (A + l) + 4 + m;

    // As many columns as fit, from 2 to 6. At 980 wide, (980 + 12) / (150 + 12) is about 6.1, so 6
    // columns, each (980 - 60) / 6 or about 153.3 wide. Adding one gap on top allows for the last
    // column having none after it.
    const int32_t G = std::clamp(static_cast<int32_t>(std::floor((f + l) / ((s.layer.compact ? 136 : 150) + l))), 2, 6);
    const double I = (f - (G - 1) * l) / G;
    const double H = s.layer.compact ? 172 : 204;
    const double start = E + (s.layer.compact ? 26 : 32);
    trophiesScreen.featRects.clear();
    for (int32_t j = 0; j < 16; ++j) trophiesScreen.featRects.push_back({(j % G) * (I + l), (j / G) * (H + l) + start, I, H});
    trophiesScreen.featColumns = G;
    // The content ends after the last feat row, without the gap that would follow it but with 8
    // units to spare. Sixteen feats in 6 columns make 3 rows. Content shorter than the view gives
    // a limit of 0.
    s.layer.scrollLimit = std::max(0.0, std::ceil(16.0 / G) * (H + l) + start - l + 8 - s.layer.content.viewH);
    // The scroll position is kept when the screen is laid out again and only pulled back into the
    // new range.
    s.layer.scroll = std::clamp(s.layer.scroll, 0.0, s.layer.scrollLimit);
    s.layer.scrollView = {s.layer.content.x, s.layer.content.top, s.layer.content.w, s.layer.content.viewH};

    // Buttons keep their unscrolled place on the screen; the scroll offset is applied when
    // drawing. The scrolls flag sets them apart from other entries in the layout.
    const auto add = [&](const std::string& id, const ScreenRect& r) {
        UiButton b;
        b.id = id;
        b.x = s.layer.content.x + r.x;
        b.y = s.layer.content.top + r.y;
        b.w = r.w;
        b.h = r.h;
        b.scrolls = true;
        s.layer.layout.push_back(b);
    };
    for (size_t i = 0; i < links.size(); ++i) add(links[i], trophiesScreen.linkRects[i]);
    // Noted here because the entries before the cards vary in number with the bar and the links,
    // while the focus below needs an index into the whole layout.
    const size_t firstMilestone = s.layer.layout.size();
    for (int32_t i = 0; i < milestones; ++i) add("claim:" + std::to_string(i), trophiesScreen.milestoneRects[size_t(i)]);
    const size_t firstFeat = s.layer.layout.size();
    for (int32_t j = 0; j < 16; ++j) add("feat:" + std::to_string(j), trophiesScreen.featRects[size_t(j)]);

    // Happens once per opening, so later layouts leave the player's focus alone. The choice goes
    // to the first milestone ready to claim, then to the first feat earned but not claimed, then
    // to the first milestone.
    if (trophiesScreen.trophiesFocusPending) {
        trophiesScreen.trophiesFocusPending = false;
        int32_t chosen = -1;
        for (int32_t i = 0; i < milestones && chosen < 0; ++i)
            if (i < 7 && s.save.MissionReady(i)) chosen = static_cast<int32_t>(firstMilestone) + i;
        for (int32_t j = 0; j < 16 && chosen < 0; ++j)
            if ((s.save.feats >> j & 1) && !(s.save.feats_claimed >> j & 1)) chosen = static_cast<int32_t>(firstFeat) + j;
        if (chosen < 0 && milestones > 0) chosen = static_cast<int32_t>(firstMilestone);
        // Without keys or a pad in use no focus is set, though the pending flag is already used
        // up.
        if (chosen >= 0 && (s.layer.keysInUse || s.layer.padInUse)) {
            s.layer.focusIndex = s.kit.menus.focused = chosen;
            const UiButton& b = s.layer.layout[static_cast<size_t>(chosen)];
            const double y = b.y - s.layer.content.top;
            // Scrolls only as far as needed to show the chosen card with 6 units around it; a card
            // already in view moves nothing.
            if (y - 6 < s.layer.scroll) s.layer.scroll = std::clamp(y - 6, 0.0, s.layer.scrollLimit);
            else if (y + b.h + 6 > s.layer.scroll + s.layer.content.viewH) s.layer.scroll = std::clamp(y + b.h + 6 - s.layer.content.viewH, 0.0, s.layer.scrollLimit);
        }
    }
    s.layer.mirrorLayout();
}

void TrophiesScreen::DrawTrophies() {
    Vorn::Canvas2D::Context& canvas = s.kit.canvas;
    s.kit.menus.DrawTopBar();
    const double hx = s.layer.content.x, hy = s.layer.content.top, hw = s.layer.content.w, hh = s.layer.compact ? 70 : 84;
    s.kit.menus.view = {s.layer.content.x, s.layer.content.top, s.layer.content.w, s.layer.content.viewH, s.layer.scroll, s.layer.scrollLimit};
    s.kit.menus.BeginScroll();
    canvas.Save();
    // The header and the cards are drawn at their unscrolled places and moved together by this
    // shift. Restore has to end it before the scroll edges are masked.
    canvas.Transform(1, 0, 0, 1, 0, -s.layer.scroll);
    Draw::FillRoundRect(canvas, hx, hy + 5, hw, hh, 18, CRgba(0, 0, 0, 30 / 255.0));
    Draw::FillRoundRect(canvas, hx, hy, hw, hh, 18, Ui::Paper);
    Ui::DrawIcon(canvas, Ui::IconTrophy, hx + 16, hy + hh / 2 - 20, 40, Ui::HexColour("B9852E"), Ui::Paper);
    const CssText titleStyle{800, s.layer.compact ? 18.0 : 21.0, 0, 0, Ui::Ink};
    Ui::DrawFitted(canvas, Ui::FitText(canvas, {trophiesScreen.trophiesText.title}, titleStyle, hw - 84, 12), titleStyle, hx + 68,
                   hy + (s.layer.compact ? 10 : 14), hw - 84, 0, 1);
    double barW = std::min(420.0, hw - 84);
    // Leaves room for the streak plate, drawn at the right under the same condition: at 980 wide
    // the bar shrinks from 420 to 230.
    if (hw > 520) barW -= 190;
    barW = std::max(barW, 8.0);
    const double barY = hy + (s.layer.compact ? 42 : 50);
    Draw::FillRoundRect(canvas, hx + 68, barY, barW, 8, 4, Ui::Line);
    // At least 8 wide, so some gold shows even with nothing earned, and cut to the bar below. With
    // 11 earned, a bar of 230 is filled to 230 * 11 / 44 = 57.5.
    const double fill = std::max(8.0, 1.0 * barW * TrophiesEarned(s.save) / 44.0);
    Draw::FillRoundRect(canvas, hx + 68, barY, std::min(fill, barW), 8, 4, Ui::Gold);
    if (hw > 520) {
        const double bx = hx + hw - 16 - 170, by = hy + hh / 2 - 15;
        Draw::FillRoundRect(canvas, bx, by, 170, 30, 15, Ui::Sand);
        Ui::DrawText(canvas, trophiesScreen.trophiesText.streak, CssText{700, 12, 0, 0, Ui::Ink}, bx + 8, by + 2, 154, 1, 1);
        // The row has seven segments, so a longer streak simply fills it.
        Ui::Segments(canvas, bx + 85, by + 24, 120, std::min(s.save.daily_streak, 7), 7);
    } else if (!s.layer.compact) {
        Ui::DrawText(canvas, trophiesScreen.trophiesText.streak, CssText{600, 14, 0, 0, Ui::Muted}, hx + 68, barY + 12, hw - 84, 0, 1);
    }
    const CssText sectionStyle{800, s.layer.compact ? 13.0 : 14.0, 0, 0, Draw::Faded(Ui::Paper, 0.84)};  // over the menu veil
    if (!trophiesScreen.milestoneRects.empty())
        Ui::DrawText(canvas, trophiesScreen.trophiesText.milestones, sectionStyle, hx + 4, s.layer.content.top + trophiesScreen.milestoneRects[0].y - (s.layer.compact ? 22 : 26),
                     hw, 0, 1);
    if (!trophiesScreen.featRects.empty())
        Ui::DrawText(canvas, trophiesScreen.trophiesText.feats, sectionStyle, hx + 4, s.layer.content.top + trophiesScreen.featRects[0].y - (s.layer.compact ? 22 : 26), hw,
                     0, 1);
    const bool keys = s.layer.keysInUse || s.layer.padInUse;
    for (size_t i = 0; i < s.layer.layout.size(); ++i) {
        const UiButton& b = s.layer.layout[i];
        // Entries that don't scroll aren't cards of this column, and their ids would be misread
        // below.
        if (!b.scrolls) continue;
        const double top = b.y - s.layer.scroll;
        // Leaves out cards more than 10 units outside the view, which also spares the script call
        // that each milestone card makes.
        if (top + b.h < s.layer.content.top - 10 || top > s.layer.content.top + s.layer.content.viewH + 10) continue;
        // A pressed card is marked with any input, a focused one only while keys or a pad are in
        // use.
        const bool focused = static_cast<int32_t>(i) == s.layer.pressed || (keys && static_cast<int32_t>(i) == s.layer.focusIndex);
        if (b.id == "board" || b.id == "gameCenter") {
            Ui::ButtonLook look;
            look.icon = b.id == "board" ? Ui::IconMoon : Ui::IconTrophy;
            look.focused = focused;
            Ui::Button(canvas, b.x, b.y, b.w, b.h, b.id == "board" ? trophiesScreen.trophiesText.leaderboard : trophiesScreen.trophiesText.game_center, look);
        } else if (b.id.rfind("claim:", 0) == 0) {
            DrawMilestoneCard(std::atoi(b.id.c_str() + 6), b, focused);
        } else {
            // Whatever is neither a link nor a claim is taken for a feat, so a new kind of
            // scrolling button needs its own branch before this one. The number starts after the 5
            // characters of "feat:".
            DrawFeatCard(std::atoi(b.id.c_str() + 5), b, focused);
        }
    }
    canvas.Restore();
    s.kit.menus.MaskScrollEdges();
}

void TrophiesScreen::DrawMilestoneCard(int32_t i, const UiButton& b, bool focused) {
    Vorn::Canvas2D::Context& canvas = s.kit.canvas;
    const auto& list = NewestScripts().trophies.milestones;
    // The milestones are fetched afresh here, so the number from the button's id is checked
    // against the current list.
    if (i < 0 || i >= static_cast<int32_t>(list.size())) return;
    const Milestone& ms = list[static_cast<size_t>(i)];
    const MilestoneTexts texts = CallTrophyScript(i);
    // The number of tiers already claimed, held to 0..4. The save is asked only for the first
    // seven milestones; later ones count as unclaimed.
    const int32_t claimed = i < 7 ? std::clamp(s.save.mission[static_cast<size_t>(i)], 0, 4) : 0;
    const int32_t value = s.save.MissionStat(i);
    // Claims go one tier at a time: with 1 claimed, the value must reach goals[1]. The test for
    // fewer than 4 comes first and keeps the index inside the four goals.
    const bool ready = claimed < 4 && value >= ms.goals[static_cast<size_t>(claimed)];
    // With all four tiers claimed the card keeps measuring against the last goal.
    const int32_t shown = std::min(claimed, 3);
    Ui::SmallCard(canvas, b.x, b.y, b.w, b.h, focused, false, 16);
    const CRgba gold = Ui::HexColour("B9852E");
    if (ready) {
        canvas.SetStrokeStyle(Paint::Solid(gold));
        canvas.SetLineWidth(2.5);
        canvas.BeginPath();
        canvas.RoundRectRadius(b.x + 1.25, b.y + 1.25, b.w - 2.5, b.h - 2.5, 14.75);
        canvas.Stroke();
    }
    const bool twoRows = b.h > (s.layer.compact ? 100 : 120);
    const double art = (s.layer.compact ? 22 : 26) + 6;
    // At least 1, so a goal of 0 can't divide by zero; being a double, it also keeps the fraction
    // of the progress.
    const double goal = std::max(1, ms.goals[static_cast<size_t>(shown)]);
    Ui::MilestoneArt(canvas, b.x + 12, b.y + 12, art, std::clamp(value / goal, 0.0, 1.0), ready,
                     kMilestoneIcons[std::clamp(i, 0, 6)]);
    if (ready) {
        // The sine moves the glow between 0.2 and 0.5, which is halved below to an opacity of 0.1
        // to 0.25.
        const double glow = std::clamp(0.35 + 0.15 * std::sin(4 * s.kit.clock), 0.0, 1.0);
        Draw::FillRoundRect(canvas, b.x + 12, b.y + 12, art, art, 8, Draw::Faded(gold, glow * 0.5));
    }
    const double tx = b.x + 12 + art + 10, tw = b.w - (tx - b.x) - 12;
    const CRgba ink = ready ? Ui::HexColour("9C6E22") : Ui::Muted;
    Ui::DrawText(canvas, ms.name, CssText{800, s.layer.compact ? 15.5 : 17.0, 0, 0, Ui::Ink}, tx, b.y + 10, tw, 0, 1);
    const CssText statusStyle{600, s.layer.compact ? 11.0 : 12.5, 0, 0, ink};
    const CssText progressStyle{600, s.layer.compact ? 10.5 : 13.5, 0, 0, ink};
    Ui::DrawFitted(canvas, Ui::FitText(canvas, {texts.status}, statusStyle, tw, 9), statusStyle, tx, b.y + 32, tw, 0, 1);
    // The short wording is offered for fitting only if the script gave one, so an empty text is
    // never among the candidates.
    const std::vector<std::string> sayings = texts.progressShort.empty()
                                                 ? std::vector<std::string>{texts.progress}
                                                 : std::vector<std::string>{texts.progress, texts.progressShort};
    Ui::DrawFitted(canvas, Ui::FitText(canvas, sayings, progressStyle, tw, 9), progressStyle, tx, b.y + 50, tw, 0, 1);
    const double marksY = twoRows ? b.y + b.h - 22 : b.y + b.h - 16;
    // Lights the claimed tiers and the one that can be claimed now: with 2 claimed and the third
    // ready, three are lit. A fourth goal already reached stays dark until the third is claimed.
    for (int32_t k = 0; k < 4; ++k)
        Ui::Medal(canvas, b.x + 24 + k * 22, marksY, 8, k, k < claimed || (ready && k == claimed), 0);
    if (ready && !texts.claim.empty())
        Ui::Chip(canvas, b.x + b.w - 110, marksY - 12, 98, 24, texts.claim, Ui::IconEmber, Ui::HexColour("FBE9C4"),
                 Ui::HexColour("9C6E22"));
}

void TrophiesScreen::DrawFeatCard(int32_t n, const UiButton& b, bool focused) {
    Vorn::Canvas2D::Context& canvas = s.kit.canvas;
    const auto& feats = NewestScripts().trophies.feats;
    // Sixteen cards are laid out however many feats the scripts define, so a number without a feat
    // draws nothing. The limit of 16 also protects the icon table.
    if (n < 0 || n >= static_cast<int32_t>(feats.size()) || n >= 16) return;
    const bool earned = s.save.feats >> n & 1;
    // Each feat has one bit in both masks; it can be claimed when the first is set and the second
    // is not.
    const bool claimable = earned && !(s.save.feats_claimed >> n & 1);
    Ui::SmallCard(canvas, b.x, b.y, b.w, b.h, focused, false, 16);
    if (claimable) {
        canvas.SetStrokeStyle(Paint::Solid(Ui::HexColour("B9852E")));
        canvas.SetLineWidth(2.5);
        canvas.BeginPath();
        canvas.RoundRectRadius(b.x + 1.25, b.y + 1.25, b.w - 2.5, b.h - 2.5, 14.75);
        canvas.Stroke();
    }
    Ui::Medal(canvas, b.x + b.w / 2, b.y + 40, 24, 3, earned, kFeatIcons[n]);
    const Feat& feat = feats[static_cast<size_t>(n)];
    const double size = s.layer.compact ? 13.5 : 14.5;
    const CssText title{800, size * 1.35, 0, 0, Ui::Ink};
    const CssText desc{600, size, 0, 0, Ui::Muted};
    double y = b.y + 74;
    // y moves down with each line, so the description starts right under the name however many
    // lines that takes.
    for (const std::string& line : Ui::WrapBalanced(canvas, feat.name, title, b.w - 16, true)) {
        Ui::DrawText(canvas, line, title, b.x + 8, y, b.w - 16, 1, 1);
        y += Ui::LineHeight(canvas, title);
    }
    for (const std::string& line : Ui::WrapBalanced(canvas, feat.desc, desc, b.w - 16, true)) {
        // Stops before the lines reach the chip, whose top is 44 above the card's bottom. In a
        // card of 204 the last line may start at 142 and the chip begins at 160; the rest of the
        // text is left out.
        if (y > b.y + b.h - 62) break;
        Ui::DrawText(canvas, line, desc, b.x + 8, y, b.w - 16, 1, 1);
        y += Ui::LineHeight(canvas, desc);
    }
    const UiChip chip = s.kit.gate.FeatChipUi(n);
    const double chipW = std::min(b.w - 24, 96.0);
    Ui::Chip(canvas, b.x + (b.w - chipW) / 2, b.y + b.h - 44, chipW, 22, chip.chip, chip.icon, chip.fill, chip.ink);
    Ui::Segments(canvas, b.x + b.w / 2, b.y + b.h - 12, b.w - 40, earned ? 1 : 0, 1);
}

}  // namespace Nivo
