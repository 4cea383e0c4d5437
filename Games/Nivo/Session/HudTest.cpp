// The in-run HUD under Xvfb: its layout at several sizes and safe areas, the status row's
// presets falling through in order, the banner colliding with a notice, the stars row, the
// beacon and workers buttons and the painting read back; and the rescue games' buttons.
#include <algorithm>
#include <set>

#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Session/RunScreensFixture.h"

namespace Nivo {
namespace {

using Testing::HexRgb;
using Testing::Near;

// The comparisons are strict, so panels that only share an edge do not overlap: with a from 0 to
// 100 and b starting at 100, 100 < 100 fails and the answer is false.
bool Overlap(const HudSlot& a, const HudSlot& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

class HudTest : public Testing::RunScreensTest {};

// Runs every view size with every set of insets, nine layouts in all, on one session, so each pass
// also shows that nothing from the previous size is left in the layout.
TEST_F(HudTest, SlotsKeepApartAtEverySizeAndSafeArea) {
    Open(1280, 720);
    Session& s = Playing();
    Probe(s).menus.notices.clear();
    Probe(s).objectiveText = "Carry logs to the furnace before the night";
    Probe(s).sim.config.tool = 0;
    struct Size {
        int w, h;
    } sizes[] = {{1280, 720}, {640, 400}, {360, 640}};
    // The fields are in the order of viewInsets: top, right, bottom, left. The three sets cover no
    // inset, top and bottom only, and both sides with the bottom.
    struct Insets {
        double top, right, bottom, left;
    } insets[] = {{0, 0, 0, 0}, {40, 0, 30, 0}, {0, 44, 21, 44}};
    for (const Size& z : sizes)
        for (const Insets& in : insets) {
            SCOPED_TRACE(std::to_string(z.w) + "x" + std::to_string(z.h) + " top " + std::to_string(in.top));
            viewInsets[0] = in.top;
            viewInsets[1] = in.right;
            viewInsets[2] = in.bottom;
            viewInsets[3] = in.left;
            Hud(s, z.w, z.h);
            ASSERT_TRUE(s.hudState.hudLayout.laidOut);
            const HudSlot* status = Slot(s, "status");
            const HudSlot* people = Slot(s, "people");
            const HudSlot* objective = Slot(s, "objective");
            ASSERT_TRUE(status && people && objective);
            // The panels keep 12 units from the safe area, not from the raw edge. With a left
            // inset of 44 the status panel starts at 56, and on a 1280 view with a right inset of
            // 44 the people panel ends at 1224.
            EXPECT_DOUBLE_EQ(status->x, 12 + in.left);
            EXPECT_DOUBLE_EQ(status->y, 12 + in.top);
            EXPECT_NEAR(people->x + people->w, z.w - 12 - in.right, 1e-9);
            std::vector<const HudSlot*> panels{status, people, objective};
            // The tool panel is optional, since the tighter status presets leave it out, so it
            // joins the overlap check only when a slot was listed for it.
            if (const HudSlot* tool = Slot(s, "tool")) panels.push_back(tool);
            for (size_t i = 0; i < panels.size(); ++i)
                for (size_t j = i + 1; j < panels.size(); ++j)
                    EXPECT_FALSE(Overlap(*panels[i], *panels[j])) << panels[i]->name << " and " << panels[j]->name;
            EXPECT_GE(objective->x, in.left);
            EXPECT_LE(objective->x + objective->w, z.w - in.right + 1e-9);
            // An inset gets a slot of its own once it is larger than 1, so that the world labels
            // keep out of the unsafe strip as they keep off the panels.
            EXPECT_EQ(Slot(s, "inset-top") != nullptr, in.top > 1);
            EXPECT_EQ(Slot(s, "inset-left") != nullptr, in.left > 1);
            // Pause comes first and sits inside the people panel.
            ASSERT_FALSE(Probe(s).menus.buttons.empty());
            const Menus::Button& pause = Probe(s).menus.buttons[0];
            EXPECT_EQ(pause.id, "pause");
            // The session's own button list has to follow the frame's, with pause first in both.
            EXPECT_EQ(Probe(s).layout[0].id, "pause");
            EXPECT_GE(pause.x, people->x);
            EXPECT_LE(pause.x + pause.w, people->x + people->w + 1e-9);
            // The layout's bottom is in UI units and hudBottomPx is in framebuffer pixels, so the
            // zoom is the factor between them.
            EXPECT_DOUBLE_EQ(s.hudState.hudBottomPx, s.hudState.hudLayout.bottom * s.UiZoom());
        }
    // The insets belong to the fixture and would otherwise carry over into the frame below.
    viewInsets[0] = viewInsets[1] = viewInsets[2] = viewInsets[3] = 0;
    // A full-screen menu has no HUD.
    s.ShowCard("hearth");
    Frame(s, 1280, 720);
    EXPECT_FALSE(s.hudState.hudLayout.laidOut);
    EXPECT_TRUE(s.hudState.hudSlots.empty());
}

// Lays out the same text twice, wide and then narrow. The second line appears only in the narrow
// view, and because even two lines cannot hold the text there, it must also be recorded as cut.
TEST_F(HudTest, ALongObjectiveTakesTwoLinesAndIsListedWhenStillCut) {
    Open(1280, 720);
    Session& s = Playing();
    Probe(s).menus.notices.clear();
    const std::string text = "Carry logs to the furnace before the long night comes down over the camp and the lake";
    Probe(s).objectiveText = text;
    Frame(s, 1280, 720);
    EXPECT_TRUE(s.hudState.hudLayout.objective2.empty()) << "one line where the view is wide";
    // Kept by value, because the next Hud call lays out again and overwrites hudLayout.
    const double oneLine = s.hudState.hudLayout.objective.h;
    Hud(s, 360, 640);
    EXPECT_FALSE(s.hudState.hudLayout.objective2.empty());
    EXPECT_DOUBLE_EQ(s.hudState.hudLayout.objectiveStyle.size, 14);
    EXPECT_GT(s.hudState.hudLayout.objective.h, oneLine);
    // The list of cut texts holds the whole sentence rather than its shortened form, so the search
    // is for the full string.
    EXPECT_NE(std::find(Ui::CutTexts.begin(), Ui::CutTexts.end(), text), Ui::CutTexts.end());
}

// Narrows the view step by step and checks that the preset number only rises, and that each preset
// drops exactly what its number stands for: the tool after 1, the icon after 2, the full
// temperature text after 3, the larger sizes after 4 and the short text after 5.
TEST_F(HudTest, StatusPresetsFallThroughInOrder) {
    Open(1280, 720);
    Session& s = Playing();
    Probe(s).menus.notices.clear();
    Probe(s).sim.config.tool = 1;
    // Both wordings come from the same script function; the second argument chooses the shorter
    // one. They must differ, or the check per preset could not tell which of them was used.
    const std::string full = s.gate.Text("temp", {UiArg(Probe(s).sim.Temperature()), UiArg(false)});
    const std::string shorter = s.gate.Text("temp", {UiArg(Probe(s).sim.Temperature()), UiArg(true)});
    ASSERT_NE(full, shorter);
    int last = 0;
    std::set<int> seen;
    for (int w = 1280; w >= 240; w -= 8) {
        SCOPED_TRACE(w);
        Hud(s, w, 720);
        const Menus::HudLayout& h = s.hudState.hudLayout;
        const int p = h.preset;
        // A narrower view may keep its preset or move to a later one, but must not return to an
        // earlier one.
        EXPECT_GE(p, last);
        last = p;
        seen.insert(p);
        EXPECT_EQ(h.toolShown, p <= 1);
        EXPECT_EQ(h.tempIconShown, p <= 2);
        // Preset 3 still has the full text though its icon is gone, 4 and 5 have the shorter text,
        // and from 6 on there is no temperature text.
        EXPECT_EQ(h.tempText, p <= 3 ? full : p <= 5 ? shorter : std::string());
        EXPECT_DOUBLE_EQ(h.phaseStyle.size, p <= 4 ? 17 : 15);
        EXPECT_DOUBLE_EQ(h.pauseSize, p <= 4 ? 38 : 34);
        // The widest preset also has a least width, 24 + 128 + 4 = 156, which holds however short
        // the texts are.
        if (p == 0) EXPECT_GE(h.status.w, 24 + 128 + 4);
    }
    EXPECT_TRUE(seen.count(0));
    EXPECT_TRUE(seen.count(6));
    // The view shrinks 8 units at a time, so a preset that fits only a very small span of widths
    // may be stepped over. The first and preset 6 must be met, and five different ones in all.
    EXPECT_GE(seen.size(), 5u);
}

// The stack fades by time, not at once: a frame of 0.05 seconds is a quarter of the 0.2 seconds it
// takes, so stackHidden goes 0.25, 0.5, 0.75, 1 and then stays at 1.
TEST_F(HudTest, BannerCollidingWithANoticeHidesTheStackOverAFifthOfASecond) {
    Open(1280, 720);
    Session& s = Playing();
    // The collision needs a notice on screen, so one is pushed if the session opened without any.
    if (Probe(s).menus.notices.empty()) s.PushBanner("chapter", "Chapter one", "", false);
    Probe(s).objectiveText = "Build the first hut";
    Probe(s).runBanner.title = "The night comes down hard over the frozen lake tonight";
    Probe(s).runBanner.sub = "Keep every fire fed until the morning comes";
    Probe(s).runBanner.shown = true;
    Probe(s).runBanner.seconds = 30;
    const double expected[] = {0.25, 0.5, 0.75, 1.0, 1.0};
    for (double e : expected) {
        Hud(s, 640, 340, 0.05);
        ASSERT_TRUE(s.hudState.hudLayout.noticeShows);
        // Checked on every frame, because a single frame without the collision would break the run
        // of expected values. The message prints the measures that decide it.
        ASSERT_TRUE(s.hudState.hudLayout.collides) << s.hudState.hudLayout.noticeH << " " << s.hudState.hudLayout.stackBottom << " " << s.hudState.hudLayout.bannerY << " " << s.hudState.hudLayout.bannerH << " " << s.hudState.hudLayout.wide;
        EXPECT_NEAR(s.hudState.hudLayout.stackHidden, e, 1e-9);
        // The slots go as soon as the collision is found, even while the stack is only a quarter
        // hidden, so the world labels do not wait for the fade. The notice keeps its slot.
        EXPECT_EQ(Slot(s, "objective"), nullptr);
        EXPECT_EQ(Slot(s, "chip"), nullptr);
        EXPECT_NE(Slot(s, "toast"), nullptr);
    }
    // Without the notice and the banner the stack comes back.
    Probe(s).menus.notices.clear();
    Probe(s).runBanner.shown = false;
    // Clearing shown alone could leave a banner that is still fading, so the fade is set to zero
    // as well.
    Probe(s).runBanner.fade = 0;
    // Five frames make 0.25 seconds, by which time the stack must be fully back.
    for (int i = 0; i < 5; ++i) Hud(s, 640, 340, 0.05);
    EXPECT_DOUBLE_EQ(s.hudState.hudLayout.stackHidden, 0);
    EXPECT_NE(Slot(s, "objective"), nullptr);
}

TEST_F(HudTest, OnlyThreeStarLabelsMakeAStarsRow) {
    Open(1280, 720);
    Session& s = Playing();
    Probe(s).menus.notices.clear();
    // Tries one label fewer and one more than three, so that neither a "two or more" rule nor a
    // "three or more" rule would pass. The banner is set up afresh each time, since the frame in
    // between runs on its clock.
    for (size_t n : {2u, 3u, 4u}) {
        SCOPED_TRACE(n);
        Probe(s).runBanner.title = "Dawn";
        Probe(s).runBanner.sub = "";
        Probe(s).runBanner.shown = true;
        Probe(s).runBanner.seconds = 30;
        Probe(s).runBanner.stars.assign(n, "Goal");
        Frame(s, 1280, 720);
        EXPECT_EQ(s.hudState.hudLayout.starsRow > 0, n == 3);
    }
}

TEST_F(HudTest, AnEndlessNightShowsItsGoalChipFromTheRules) {
    Open(1280, 720);
    Session& s = Make();
    s.OpenScreenOption("endless");
    Probe(s).mode = 1;
    Probe(s).menus.notices.clear();
    Probe(s).sim.tut_done = true;
    Hud(s, 1280, 720);
    EXPECT_EQ(Slot(s, "chip"), nullptr) << "no goal by day";
    while (Probe(s).sim.phase == 0 && Probe(s).sim.result == 0) Probe(s).sim.Step(1.0 / 60, {});
    // The loop above also stops when the run gets a result, so this makes sure that the night
    // really came with a goal before the chip is looked for.
    ASSERT_GE(Probe(s).sim.goal, 0);
    Hud(s, 1280, 720);
    ASSERT_NE(Slot(s, "chip"), nullptr);
    const std::string& chip = s.hudState.hudLayout.chipText;
    // The rules choose the goal, so any of the three wordings will do; rfind with position 0 tests
    // only the start of the text. The feeding goal must start from 0, as the night has only just
    // begun.
    EXPECT_TRUE(chip.rfind("Feed 0/", 0) == 0 || chip.rfind("Pile ", 0) == 0 || chip == "Warm: none frozen") << chip;
}

TEST_F(HudTest, BeaconAndWorkersFollowTheLeftHandSwitch) {
    Open(1280, 720);
    Session& s = Playing();
    Probe(s).menus.notices.clear();
    Probe(s).sim.params.fog = true;
    Probe(s).sim.params.infinite = true;
    Probe(s).sim.tut_done = true;
    // The player is put 20 units from the hearth added below, so that the workers' buttons for
    // that hearth are offered.
    Probe(s).sim.player.x = 2400;
    Probe(s).sim.player.y = 0;
    Building hearth;
    hearth.id = 900;
    hearth.kind = BuildKind::hearth;
    hearth.x = 2400;
    hearth.y = 20;
    Probe(s).sim.buildings.push_back(hearth);
    for (bool left : {false, true}) {
        SCOPED_TRACE(left ? "left hand" : "right hand");
        // The stick and the buttons take opposite sides: with the stick on the right, the buttons
        // move to the left edge.
        Probe(s).user.touchStickRight = left;
        Frame(s, 1280, 720);
        std::vector<std::string> ids;
        for (const Menus::Button& b : Probe(s).menus.buttons) ids.push_back(b.id);
        // The order is fixed as well as the set, and the indices 1 to 3 used below rely on it.
        ASSERT_EQ(ids, (std::vector<std::string>{"pause", "beacon", "hearthLess", "hearthMore"}));
        const Menus::Button& beacon = Probe(s).menus.buttons[1];
        const Menus::Button& less = Probe(s).menus.buttons[2];
        const Menus::Button& more = Probe(s).menus.buttons[3];
        // On the right the beacon starts at 1280 - 16 - 196 = 1068 and, 56 high, at 720 - 16 - 56
        // = 648. The workers' row stands 66 above it, at 582.
        EXPECT_DOUBLE_EQ(beacon.x, left ? 16 : 1280 - 16 - 196);
        EXPECT_DOUBLE_EQ(beacon.y, 720 - 16 - 56);
        EXPECT_EQ(beacon.primary, Probe(s).sim.BeaconState().empty());
        EXPECT_DOUBLE_EQ(less.x, left ? 16 : 1280 - 16 - 252);
        EXPECT_DOUBLE_EQ(less.y, beacon.y - 66);
        EXPECT_DOUBLE_EQ(more.x, less.x + 62);
        EXPECT_TRUE(less.disabled) << "no worker is at the hearth";
        ASSERT_NE(Slot(s, "beacon"), nullptr);
        ASSERT_NE(Slot(s, "workers"), nullptr);
        // One slot covers the whole workers' row, not a slot per button, so world labels keep out
        // of the space between the buttons too.
        EXPECT_DOUBLE_EQ(Slot(s, "workers")->w, 252);
    }
    // The workers' key hints: Q and E for keys, the shoulders for a pad (L1 and R1 on family 2).
    struct Hint {
        bool keys, pad;
        int family, less, more;
    } hints[] = {{true, false, 0, 1, 0}, {false, true, 1, 19, 20}, {false, true, 2, 28, 29}};
    for (const Hint& h : hints) {
        SCOPED_TRACE(h.less);
        Probe(s).keysInUse = h.keys;
        Probe(s).padInUse = h.pad;
        Probe(s).padFamily = h.family;
        // Hints add up in this list, so it is emptied before the frame to count only that frame's
        // two.
        Probe(s).glyphs.clear();
        Frame(s, 1280, 720);
        ASSERT_EQ(Probe(s).glyphs.size(), 2u);
        EXPECT_EQ(Probe(s).glyphs[0].glyph, h.less);
        EXPECT_EQ(Probe(s).glyphs[1].glyph, h.more);
        EXPECT_DOUBLE_EQ(Probe(s).glyphs[1].y, Probe(s).menus.buttons[3].y - 7.2);
        EXPECT_DOUBLE_EQ(Probe(s).glyphs[1].size, 16);
    }
    Probe(s).keysInUse = Probe(s).padInUse = false;
    Probe(s).glyphs.clear();
    Frame(s, 1280, 720);
    EXPECT_TRUE(Probe(s).glyphs.empty()) << "no hints for the pointer";
    // Off the run (a card open) only the layout is made: no buttons.
    s.ShowCard("pause");
    Frame(s, 1280, 720);
    for (const Menus::Button& b : Probe(s).menus.buttons) EXPECT_NE(b.id, "beacon");
}

TEST_F(HudTest, HiddenStackPaintsNeitherObjectiveNorChipNorTheirShadows) {
    Open(1280, 720);
    Session& s = Playing();
    Probe(s).menus.notices.clear();
    Probe(s).objectiveText = "Build the first hut";
    for (double hidden : {0.0, 1.0}) {
        SCOPED_TRACE(hidden);
        Paint(s, 1280, 720, [&] {
            // A step of zero leaves the timed values where they are. The fields below are set
            // between layout and drawing, since another layout would overwrite them.
            s.hudState.LayoutHud(0);
            Menus::HudLayout& h = s.hudState.hudLayout;
            h.stackHidden = hidden;
            h.chipText = "Two huts";
            h.chip = {h.objective.x, h.objective.y + h.objective.h + 6, 140, 26};
            s.DrawHud();
        });
        const Menus::HudLayout& h = s.hudState.hudLayout;
        const Menus::Box& o = h.objective;
        const Menus::Box& c = h.chip;
        if (hidden > 0) {
            // The areas reach past the panels' edges, further below than above, so that a shadow
            // left behind by a hidden panel is caught too.
            EXPECT_EQ(Lit(o.x - 2, o.y - 2, o.x + o.w + 2, o.y + o.h + 8), 0);
            EXPECT_EQ(Lit(c.x - 2, c.y - 2, c.x + c.w + 2, c.y + c.h + 5), 0);
        } else {
            // Sampled near the right end, 10 units in, to read the panel's own colour rather than
            // its text.
            EXPECT_TRUE(Near(At(int(o.x + o.w - 10), int(o.y + o.h / 2)), HexRgb(0xF2EFE4), 3));
            EXPECT_TRUE(Near(At(int(c.x + c.w - 14), int(c.y + c.h / 2)), HexRgb(0xF2EFE4), 3));
            // The strip ends 5 units below the objective and the chip starts at 6, so what is lit
            // here can only be the shadow.
            EXPECT_GT(Lit(o.x, o.y + o.h, o.x + o.w, o.y + o.h + 5), 0) << "its shadow";
        }
        // The status panel shows either way.
        EXPECT_TRUE(Near(At(int(h.status.x + h.status.w / 2), int(h.status.y + h.status.h - 5)), HexRgb(0xF2EFE4), 3));
    }
}

TEST_F(HudTest, TemperatureTurnsFromMutedToIceAndThePhaseBarFills) {
    Open(1280, 720);
    Session& s = Playing();
    Probe(s).menus.notices.clear();
    // The tuning is a reference to live values, so the day's temperature is copied first and put
    // back after the cases.
    Tuning& t = LiveTuning();
    const auto kept = t.temperature_day;
    struct Case {
        double cold;
        bool muted, ice;
    } cases[] = {{12, true, false}, {26, false, true}, {40, false, true}, {19, false, false}};
    // At 12 the text is in the muted colour and from 26 in the ice colour. 19 lies halfway
    // between, where the mixed colour must match neither within the tolerance.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cold);
        t.temperature_day = {c.cold, 0};
        Probe(s).sim.phase = 0;
        Paint(s, 1280, 720, [&] {
            s.hudState.LayoutHud(0);
            s.DrawHud();
        });
        const Menus::Box& b = s.hudState.hudLayout.status;
        // Only the right part of the status panel is counted, where the temperature stands, and
        // the lowest 12 units are left out to keep the phase bar from adding pixels.
        const double x0 = b.x + b.w * 0.55, x1 = b.x + b.w - 4, y0 = b.y + 6, y1 = b.y + b.h - 12;
        EXPECT_EQ(Count(x0, y0, x1, y1, 0x6F786B, 10) > 0, c.muted);
        EXPECT_EQ(Count(x0, y0, x1, y1, 0x2874AE, 10) > 0, c.ice);
    }
    t.temperature_day = kept;
    // The bar: empty at the phase's start, half filled in gold by day at its middle.
    for (double part : {0.0, 0.5}) {
        SCOPED_TRACE(part);
        Probe(s).sim.phase_t = part * Probe(s).sim.PhaseLength();
        Paint(s, 1280, 720, [&] {
            s.hudState.LayoutHud(0);
            s.DrawHud();
        });
        const Menus::HudLayout& h = s.hudState.hudLayout;
        const double barX = h.status.x + 2 + 12, barY = h.status.y + 2 + 8 + h.textBlock + 7;
        // Two pixel rows are counted, so half the count is the filled length: a bar 200 long, half
        // filled, gives about 200 gold pixels, or 100 per row.
        const int gold = Count(barX, barY + 1, barX + h.statusContent + 5, barY + 3, 0xDEA74B, 12);
        if (part == 0) EXPECT_EQ(gold, 0);
        else EXPECT_NEAR(gold / 2.0, h.statusContent / 2, 5);
    }
}

TEST_F(HudTest, RescueButtonsShareTheFootOfTheScreen) {
    Open(400, 600);
    Session& s = Playing();
    Probe(s).mode = 4;
    s.rescue.roundActive = true;
    s.rescue.round.kind = BonusRounds::kBath;
    s.rescue.round.ended = false;
    s.rescue.round.bath.dug = true;
    s.ShowCard("");
    // Paints the foot buttons alone, without the rest of the HUD, so the button list holds nothing
    // else.
    auto draw = [&](int w) { Paint(s, w, 600, [&] { s.hudState.DrawInstaCard(); }); };

    s.rescue.round.plan.survivor = -1;
    draw(400);
    ASSERT_EQ(Probe(s).menus.buttons.size(), 1u);
    EXPECT_EQ(Probe(s).menus.buttons[0].id, "bathRestart");
    // Alone, the start over button has its full width of 168 and is centred: (400 - 168) / 2 =
    // 116.
    EXPECT_DOUBLE_EQ(Probe(s).menus.buttons[0].w, 168);
    EXPECT_DOUBLE_EQ(Probe(s).menus.buttons[0].x, (400 - 168) / 2.0);
    EXPECT_DOUBLE_EQ(Probe(s).menus.buttons[0].y, 600 - 12 - 52);

    // With a survivor the insta button joins in and the start over button shrinks to a square of
    // 52.
    s.rescue.round.plan.survivor = 0;
    for (int w : {400, 300}) {
        SCOPED_TRACE(w);
        draw(w);
        ASSERT_EQ(Probe(s).menus.buttons.size(), 2u);
        const Menus::Button& insta = Probe(s).menus.buttons[0];
        const Menus::Button& again = Probe(s).menus.buttons[1];
        EXPECT_EQ(insta.id, "insta");
        EXPECT_TRUE(insta.gold);
        EXPECT_EQ(again.id, "bathRestart");
        EXPECT_DOUBLE_EQ(again.w, 52);
        EXPECT_DOUBLE_EQ(again.h, 52);
        // The insta button takes what is left beside the square, up to 260: a 400 view would leave
        // 306 and gives 260, a 300 view gives 206.
        EXPECT_DOUBLE_EQ(insta.w, std::min(w - 32 - 52 - 10.0, 260.0));
        EXPECT_LE(insta.w, 260);
        EXPECT_DOUBLE_EQ(insta.x, again.x + 52 + 10);
        // The pair is centred as one group. At 400 it is 52 + 10 + 260 = 322 wide and runs from 39
        // to 361, with its middle at 200. The insta button comes first in the list though it
        // stands on the right.
        EXPECT_NEAR(again.x + (insta.x + insta.w - again.x) / 2, w / 2.0, 1e-9);
    }
    // A pins game has no start over; a game that ended or a card over it shows nothing.
    s.rescue.round.kind = BonusRounds::kPins;
    draw(400);
    ASSERT_EQ(Probe(s).menus.buttons.size(), 1u);
    EXPECT_EQ(Probe(s).menus.buttons[0].id, "insta");
    EXPECT_NEAR(Probe(s).menus.buttons[0].x + Probe(s).menus.buttons[0].w / 2, 200, 1e-9);
    s.rescue.round.ended = true;
    // Emptied by hand, so that an empty list afterwards shows that the draw added nothing.
    Probe(s).menus.buttons.clear();
    draw(400);
    EXPECT_TRUE(Probe(s).menus.buttons.empty());
    s.rescue.round.ended = false;

    // With a pad the insta button shows its north glyph at its right end and the small start
    // over button its east glyph above it.
    s.rescue.round.kind = BonusRounds::kBath;
    Probe(s).padInUse = true;
    Probe(s).padFamily = 1;
    Probe(s).glyphs.clear();
    draw(400);
    ASSERT_EQ(Probe(s).glyphs.size(), 2u);
    EXPECT_EQ(Probe(s).glyphs[0].glyph, 18);
    EXPECT_DOUBLE_EQ(Probe(s).glyphs[0].size, 18);
    // A glyph is drawn 1.16 times as high as its size, so 18 gives 20.88, centred in the 52 high
    // button; below, 16 gives 18.56 and stands 6 above its button.
    EXPECT_DOUBLE_EQ(Probe(s).glyphs[0].y, Probe(s).menus.buttons[0].y + (52 - 20.88) / 2);
    EXPECT_EQ(Probe(s).glyphs[1].glyph, 16);
    EXPECT_DOUBLE_EQ(Probe(s).glyphs[1].y, Probe(s).menus.buttons[1].y - 6 - 18.56);
    Probe(s).padInUse = false;
    Probe(s).glyphs.clear();
    // A press that slides off the button draws it as not pressed.
    auto frameWith = [&](int pressed, int hover) {
        Probe(s).pressed = pressed;
        Probe(s).hover = hover;
        draw(400);
        // Returns a copy, so that the three pictures can be compared after later draws have
        // replaced the pixels.
        return pixels;
    };
    const std::vector<uint8_t> plain = frameWith(-1, -1);
    const std::vector<uint8_t> down = frameWith(0, 0);
    const std::vector<uint8_t> slid = frameWith(0, -1);
    EXPECT_NE(plain, down);
    // Button 0 is still the pressed one here, but with the pointer off it the picture must equal
    // the untouched one, pixel for pixel.
    EXPECT_EQ(plain, slid);
}

}  // namespace
}  // namespace Nivo
