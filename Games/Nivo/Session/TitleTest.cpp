// The title under Xvfb: the camp built from the player's progress and its two hand-moved
// workers, the layout at several sizes, title()'s contract and failures, and the painting read
// back (what short views leave out, the endless badge's look, the panel over the camp).
#include <fstream>
#include <sstream>

#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Session/RunScreensFixture.h"

namespace fs = std::filesystem;

namespace Nivo {
namespace {

using Testing::HexRgb;
using Testing::Near;

// Runs the title against a real session and altered copies of the shipped scripts, then checks the
// simulation, the button list and the painted pixels. A test opens a target, makes the session and
// usually swaps in its own title() through Title, which goes through Publish. PaintTitle lays out
// and paints the title alone, while Frame runs a whole frame with the camp behind it. A script has
// to be published before the painting that should show it, and both the button list and the pixels
// describe the latest painting only.
class TitleTest : public Testing::RunScreensTest {
protected:
    // A copy of the shipped scripts whose file has `from` replaced by `to`, loaded as the only set
    // (so that no older set answers for a failing call) and bound.
    void Publish(const std::string& file, const std::string& from, const std::string& to) {
        // The counter gives each publication its own folder, so a later copy never mixes with the
        // files of an earlier one.
        const fs::path root = dir / ("scripts" + std::to_string(++published));
        fs::remove_all(root);
        fs::copy(fs::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts", root, fs::copy_options::recursive);
        std::ifstream in(root / file);
        std::stringstream text;
        text << in.rdbuf();
        std::string s = text.str();
        const size_t at = s.find(from);
        // A missing text fails here, so a test can't pass on an unaltered script. The assertion
        // leaves only Publish, not the test that called it.
        ASSERT_NE(at, std::string::npos) << from;
        // Only the first occurrence is replaced, so `from` must be long enough to hit the intended
        // place first.
        s.replace(at, from.size(), to);
        Vorn::Testing::WriteBytes(root / file, s);
        Lua::ScriptSets().clear();
        UseScripts(root);
        // A test may publish before Make, when there is no session to bind to yet; with one
        // running, the new set is bound here.
        if (session)
            for (auto& set : Lua::ScriptSets())
                if (set && !set->uiBound) session->gate.BindUi(*set);
    }
    // Swaps the table entry and leaves the script's own title function in the file. `lua` must be
    // an expression that gives a function, and the entry must be spelt in menus.lua exactly as it
    // is here.
    void Title(const std::string& lua) { Publish("ui/menus.lua", "  title = title,", "  title = " + lua + ","); }
    // The title's layout and painter alone on a black target.
    void PaintTitle(Session& s, int w, int h) {
        // Paintings are compared with each other pixel for pixel, so motion is turned down before
        // each one.
        Probe(s).menus.reducedMotion = true;
        Paint(s, w, h, [&] {
            // LayoutTitle appends, so without this the buttons of the last painting would stay in
            // front and the tests' indexes would point at them.
            Probe(s).menus.buttons.clear();
            s.title.LayoutTitle();
            s.title.DrawTitle();
        });
    }
    // Gives null when no button has the id, which is how a test checks that one was left out.
    const Menus::Button* Find(const Session& s, const std::string& id) const {
        for (const Menus::Button& b : Probe(s).menus.buttons)
            if (b.id == id) return &b;
        return nullptr;
    }
    int Kinds(const Session& s, int32_t kind) const {
        int n = 0;
        for (const Building& b : Probe(s).sim.buildings) n += b.kind == kind;
        return n;
    }
    // The expected numbers of buildings come from the simulation's own rule for its pads, so the
    // tests don't write down how many a chapter offers.
    int Offered(const Session& s, std::initializer_list<int32_t> pads) const {
        int n = 0;
        for (int32_t p : pads) n += Probe(s).sim.PadOffered(p);
        return n;
    }
    int published = 0;
};

// Checks the camp that Make builds for a fresh save first, then marks the chapters as won and
// rebuilds it by hand on the same session.
TEST_F(TitleTest, CampFollowsTheProgress) {
    Open(640, 480);
    Session& s = Make();
    using namespace PadId;
    // A fresh save: chapter 0, its huts and fixtures, furnace 1, three idle; its four
    // survivors leave none for the workers, so only the clock moves.
    ASSERT_TRUE(Probe(s).simLive);
    EXPECT_EQ(Probe(s).mode, 0);
    EXPECT_TRUE(Probe(s).titleCamp);
    EXPECT_EQ(Probe(s).sim.config.chapter, 0);
    EXPECT_EQ(Kinds(s, BuildKind::hut), Offered(s, {hut1, hut2, hut3}));
    EXPECT_EQ(Kinds(s, BuildKind::torch), Offered(s, {torch1, torch2, torch3, torch4, torch5, torch6, torch7, torch8, torch9, torch10}));
    // Counts can't be negative, so a sum of zero means that none of the four kinds stands.
    EXPECT_EQ(Kinds(s, BuildKind::shed) + Kinds(s, BuildKind::tower) + Kinds(s, BuildKind::cook) + Kinds(s, BuildKind::pyre), 0);
    EXPECT_EQ(Probe(s).sim.furnace_level, 1);
    EXPECT_TRUE(Probe(s).sim.tut_done);
    EXPECT_TRUE(Probe(s).sim.outlines.empty());
    EXPECT_EQ(Probe(s).sim.day, 2);
    EXPECT_EQ(Probe(s).sim.phase, 0);
    int idle = 0, workers = 0;
    for (const Survivor& v : Probe(s).sim.survivors) {
        idle += v.state == SurvivorState::idle;
        workers += v.state == SurvivorState::worker;
    }
    EXPECT_EQ(idle, 3);
    EXPECT_EQ(workers, 0);
    // A carrier index at or past the number of survivors stands for having no workers; it must not
    // be used to index the list.
    ASSERT_GE(s.title.titleLayout.carrier, static_cast<int>(Probe(s).sim.survivors.size()));
    // Copied by value, since the step below changes the survivors in place.
    const std::vector<Survivor> before = Probe(s).sim.survivors;
    s.title.StepTitleCamp(0.5);
    EXPECT_DOUBLE_EQ(s.title.titleLayout.clock, 0.5);
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(Probe(s).sim.survivors[i].x, before[i].x);

    // Every chapter won: chapter 7, the pyre where its pad allows it, furnace 3, seven idle and
    // the two workers.
    for (auto& w : Probe(s).save.valley_wins) w = 1;
    s.title.BuildTitleCamp();
    ASSERT_TRUE(Probe(s).simLive);
    EXPECT_EQ(Probe(s).sim.config.chapter, 7);
    EXPECT_EQ(Kinds(s, BuildKind::pyre), Offered(s, {PadId::pyre}));
    EXPECT_EQ(Kinds(s, BuildKind::hut), Offered(s, {hut1, hut2, hut3, hut4, hut5, hut6}));
    EXPECT_EQ(Kinds(s, BuildKind::tower), Offered(s, {tower}));
    EXPECT_EQ(Probe(s).sim.furnace_level, 3);
    if (!Probe(s).sim.params.no_day) EXPECT_EQ(Probe(s).sim.day, 2);
    idle = 0;
    for (const Survivor& v : Probe(s).sim.survivors) idle += v.state == SurvivorState::idle;
    EXPECT_EQ(idle, 7);
    const Menus::TitleLayout& l = s.title.titleLayout;
    // With the workers present the index is a real one, which the accesses below rely on.
    ASSERT_LT(l.carrier, static_cast<int>(Probe(s).sim.survivors.size()));
    // The index 8 is expected only from ten survivors on.
    EXPECT_EQ(l.chopper, Probe(s).sim.survivors.size() >= 10 ? 8 : l.chopper);
    const Survivor& chopper = Probe(s).sim.survivors[static_cast<size_t>(l.chopper)];
    EXPECT_EQ(chopper.state, SurvivorState::worker);
    EXPECT_EQ(chopper.task, 2);
    EXPECT_EQ(Probe(s).sim.survivors[static_cast<size_t>(l.carrier)].carried, 3);
    // The carrier walks to the pile, stops, drops its logs and heads for the far tree.
    bool dropped = false, walked = false;
    // Sixty steps of 0.05 make three seconds. Walking and empty hands are passing states, so the
    // flags collect them over all the steps and don't look at the last one alone.
    for (int i = 0; i < 60; ++i) {
        s.title.StepTitleCamp(0.05);
        const Survivor& c = Probe(s).sim.survivors[static_cast<size_t>(l.carrier)];
        walked = walked || c.moving;
        dropped = dropped || c.carried == 0;
    }
    EXPECT_TRUE(walked);
    EXPECT_TRUE(dropped);
    // The two values are added because progress in either of them shows that the chopper worked.
    EXPECT_GT(Probe(s).sim.trees[static_cast<size_t>(l.treeA)].chop + Probe(s).sim.survivors[static_cast<size_t>(l.chopper)].chop, 0);

    // Without trees nothing animates, not even the clock.
    Probe(s).sim.trees.clear();
    // The clock is copied because l refers to the live layout, which the step would change under
    // the comparison.
    const double clock = l.clock;
    const Survivor carrier = Probe(s).sim.survivors[static_cast<size_t>(l.carrier)];
    s.title.StepTitleCamp(0.5);
    EXPECT_DOUBLE_EQ(l.clock, clock);
    EXPECT_EQ(Probe(s).sim.survivors[static_cast<size_t>(l.carrier)].x, carrier.x);
}

// The error is published before Make, so the very first camp build runs into it. The session must
// still reach the title, with play as the first button.
TEST_F(TitleTest, AFailingRulesBuildLeavesTheTitleWithoutAWorld) {
    Open(640, 480);
    Publish("rules/base.lua", "placed = function(run)", "placed = function(run) error('no camp today')");
    Session& s = Make();
    EXPECT_FALSE(Probe(s).simLive);
    EXPECT_EQ(Probe(s).mode, 0);
    EXPECT_TRUE(Probe(s).titleCamp);
    EXPECT_EQ(Probe(s).screen, "title");
    Frame(s, 640, 480);
    ASSERT_FALSE(Probe(s).menus.buttons.empty());
    EXPECT_EQ(Probe(s).menus.buttons[0].id, "play");
}

// Each row picks a side of the layout's limits: heights 540 and 600 lie around 560, 720 and 800
// around 760, and width 340 is below 360. The second row repeats the first with insets of 12,
// which moves titleY from 10 to 22. For the shape, 760x600 is wide because 760 is more than 1.15 *
// 600 = 690, while 400x540 and 340x700 are not.
TEST_F(TitleTest, LayoutAtSeveralSizes) {
    Open(1280, 800);
    Session& s = Make();
    Probe(s).save.valley_wins[0] = 1;  // the endless run is open
    struct Case {
        int w, h;
        double inset;
        double titleY, titleSize, playH, endlessH, tileH;
    } cases[] = {
        {400, 540, 0, 10, 40, 58, 44, 66},
        {400, 540, 12, 22, 40, 58, 44, 66},
        {1280, 720, 0, 26, 58, 66, 52, 84},
        {760, 600, 0, 26, 58, 66, 52, 84},
        {1280, 800, 0, 46, 58, 66, 52, 84},
        {340, 700, 0, 26, 48, 66, 52, 84},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        // Set before the painting, because the layout reads the insets while it runs.
        for (double& v : viewInsets) v = c.inset;
        PaintTitle(s, c.w, c.h);
        const Menus::TitleLayout& l = s.title.titleLayout;
        EXPECT_DOUBLE_EQ(l.titleY, c.titleY);
        EXPECT_DOUBLE_EQ(l.titleSize, c.titleSize);
        const Menus::Button* play = Find(s, "play");
        const Menus::Button* endless = Find(s, "titleEndless");
        ASSERT_TRUE(play && endless);
        // The order matters as well as the presence: play comes first, then the endless button,
        // and the tiles start at index 2.
        EXPECT_EQ(&Probe(s).menus.buttons[0], play);
        EXPECT_TRUE(play->primary);
        EXPECT_DOUBLE_EQ(play->h, c.playH);
        EXPECT_DOUBLE_EQ(endless->h, c.endlessH);
        const double avail = c.w - 2 * (c.inset + 16);
        const bool wide = c.w > 1.15 * c.h;
        EXPECT_EQ(l.wide, wide);
        EXPECT_DOUBLE_EQ(l.panelW, std::min(wide ? 820.0 : 460.0, avail));
        const double pad = c.h < 560 ? 10 : 14;
        // At 1280x720 this is 42% of 792 capped to 320; at 400x540 without insets the panel is 368
        // wide and play takes all but the padding, 348.
        EXPECT_DOUBLE_EQ(play->w, wide ? std::min((l.panelW - 2 * pad) * 0.42, 320.0) : l.panelW - 2 * pad);
        // The bottom edge is checked, not the height, so the result doesn't depend on the button
        // stack: 720 - 14 - 20 = 686 for the tall view and 540 - 10 = 530 for the short one.
        EXPECT_DOUBLE_EQ(l.panelY + l.panelH, c.h - c.inset - pad - (c.h < 560 ? 0 : 20));
        for (size_t i = 2; i < Probe(s).menus.buttons.size(); ++i) EXPECT_DOUBLE_EQ(Probe(s).menus.buttons[i].h, c.tileH);
        // The camp's camera looks a little below the middle of the band between wordmark and panel.
        const double y0 = l.titleY + l.blockH, mid = (y0 + l.panelY) / 2 + (l.panelY - y0) * 0.08;
        // The layout also multiplies by the user's interface scale. The factor is left out here,
        // so the check holds for a scale of 1.
        EXPECT_DOUBLE_EQ(l.cameraY, -30 - (mid - c.h / 2.0));
    }
    // The last case left its inset in place, so it is cleared before the painting below.
    for (double& v : viewInsets) v = 0;
    // Without the endless run there is no endless button.
    Probe(s).save.valley_wins[0] = 0;
    PaintTitle(s, 400, 540);
    EXPECT_EQ(Find(s, "titleEndless"), nullptr);
}

TEST_F(TitleTest, TilesShareTheRowAndAFailingScriptKeepsPlayAndThePanel) {
    Open(500, 700);
    Session& s = Make();
    const std::string tile = "{ id = 't%', label = 'Tile', icon = 'gear', ink = 'ink' }";
    // Builds a title() with n tiles named t0, t1 and so on. The endless entry is there with an
    // empty label, so the button count stays at play plus the tiles.
    auto tiles = [&](int n) {
        std::string list;
        for (int i = 0; i < n; ++i) {
            // A fresh copy for each tile, since the replacement uses up the % mark.
            std::string t = tile;
            t.replace(t.find('%'), 1, std::to_string(i));
            list += (i ? ", " : "") + t;
        }
        return "function() return { play = 'Go', endless = { label = '' }, tiles = { " + list + " } } end";
    };
    Title(tiles(1));
    PaintTitle(s, 500, 700);
    ASSERT_EQ(Probe(s).menus.buttons.size(), 2u) << "an empty endless label leaves the button out";
    // 28 is the padding of 14 on both sides of a tall view. The panel is 460 wide here, so 432
    // remain, and six tiles with five gaps of 10 get (432 - 50) / 6, about 63.67 each.
    const double innerW = s.title.titleLayout.panelW - 28;
    EXPECT_DOUBLE_EQ(Probe(s).menus.buttons[1].w, innerW);
    Title(tiles(6));
    PaintTitle(s, 500, 700);
    ASSERT_EQ(Probe(s).menus.buttons.size(), 7u);
    for (size_t i = 1; i < 7; ++i) {
        EXPECT_DOUBLE_EQ(Probe(s).menus.buttons[i].w, (innerW - 5 * 10) / 6);
        EXPECT_DOUBLE_EQ(Probe(s).menus.buttons[i].x, Probe(s).menus.buttons[1].x + static_cast<double>(i - 1) * (Probe(s).menus.buttons[1].w + 10));
    }
    // Seven tiles, a bad icon, a stray key, a script that throws: play (as far as it was read)
    // and the panel stay.
    struct Bad {
        // The last column shows how far the reading came. A script that throws and one with a
        // stray key stop before play is stored, so its label is empty; too many tiles or a bad
        // icon stop after it, so 'Go' stays.
        std::string lua, message, play;
    } bad[] = {
        {"function() error('boom') end", "boom", ""},
        {tiles(7), "ui/menus.lua: title().tiles", "Go"},
        {"function() return { play = 'Go', tiles = { { id = 'a', label = 'A', icon = 'nope', ink = 'ink' } } } end",
         "expected an icon (", "Go"},
        {"function() return { play = 'Go', colour = 1, tiles = {} } end", "unknown field (this table takes ", ""},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.lua);
        Title(b.lua);
        // Cleared so that the message of the case before can't satisfy this one.
        s.gate.lastUiError.clear();
        // The failures here are expected, so what is printed during the painting is caught and
        // dropped.
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        PaintTitle(s, 500, 700);
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        EXPECT_NE(s.gate.lastUiError.find(b.message), std::string::npos) << s.gate.lastUiError;
        ASSERT_GE(Probe(s).menus.buttons.size(), 1u);
        EXPECT_EQ(Probe(s).menus.buttons[0].id, "play");
        EXPECT_EQ(Probe(s).menus.buttons[0].label, b.play);
        EXPECT_GT(s.title.titleLayout.panelH, 0);
        // The point lies five units below the panel's top edge, inside its padding of 14, where no
        // button can cover the paper.
        EXPECT_TRUE(Near(At(int(s.title.titleLayout.panelX + s.title.titleLayout.panelW / 2), int(s.title.titleLayout.panelY + 5)),
                         HexRgb(0xFFFCF0), 2));
    }
}

// Paints each view twice, with and without the extra texts, and compares the pictures. The script
// texts differ in nothing else that is drawn, so at 400 high the pictures must be equal and at 720
// they must not.
TEST_F(TitleTest, ShortViewsLeaveOutTaglineFooterAndSubLines) {
    Open(1280, 720);
    Session& s = Make();
    const std::string bare =
        "function() return { play = 'Go', tiles = { { id = 'a', label = 'A', icon = 'gear', ink = 'ink' } } } end";
    const std::string dressed =
        "function() return { play = 'Go', tagline = 'Warm hands', footer = 'Made small', tiles = { { id = 'a', label = "
        "'A', sub = 'a sub line', icon = 'gear', ink = 'ink' } } } end";
    for (bool shortView : {true, false}) {
        SCOPED_TRACE(shortView ? "short" : "tall");
        const int w = shortView ? 640 : 1280, h = shortView ? 400 : 720;
        Title(bare);
        PaintTitle(s, w, h);
        // A copy, because the next painting writes over pixels.
        const std::vector<uint8_t> plain = pixels;
        Title(dressed);
        PaintTitle(s, w, h);
        EXPECT_EQ(plain == pixels, shortView);
    }
}

// The badge plays no part in the layout, so the button keeps its place and one point can be
// compared between both paintings.
TEST_F(TitleTest, AnEndlessBadgeGivesTheAccentLook) {
    Open(800, 600);
    Session& s = Make();
    const std::string head = "function() return { play = 'Go', endless = { label = 'Endless'";
    const std::string tail = " }, tiles = { { id = 'a', label = 'A', icon = 'gear', ink = 'ink' } } } end";
    Title(head + tail);
    PaintTitle(s, 800, 600);
    const Menus::Button* endless = Find(s, "titleEndless");
    ASSERT_NE(endless, nullptr);
    // A point of the face left of the label, clear of the badge and the icon.
    const int x = int(endless->x + 6), y = int(endless->y + endless->h / 2);
    const Testing::Rgb plain = At(x, y);
    Title(head + ", badge = 'Night 4'" + tail);
    PaintTitle(s, 800, 600);
    const Testing::Rgb accent = At(x, y);
    EXPECT_FALSE(Near(plain, accent, 6)) << plain.r << "," << plain.g << "," << plain.b;
    // The badge sits in the button's top right corner in terra.
    EXPECT_GT(Count(endless->x + endless->w - 60, endless->y, endless->x + endless->w - 8, endless->y + 28, 0xBB5336, 4), 20);
}

// Uses Frame, since PaintTitle has only black behind the panel and couldn't show whether the camp
// comes through.
TEST_F(TitleTest, ThePanelStandsOverTheCamp) {
    Open(1280, 720);
    Session& s = Make();
    Probe(s).menus.reducedMotion = true;
    Probe(s).user.reducedEffects = true;
    Frame(s, 1280, 720);
    const Menus::TitleLayout& l = s.title.titleLayout;
    EXPECT_TRUE(Near(At(int(l.panelX + l.panelW / 2), int(l.panelY + 5)), HexRgb(0xFFFCF0), 2));
    // Between the wordmark and the panel the camp shows: neither black nor the panel's paper.
    const Testing::Rgb camp = At(200, int((l.titleY + l.blockH + l.panelY) / 2));
    EXPECT_GT(camp.r + camp.g + camp.b, 60);
    EXPECT_FALSE(Near(camp, HexRgb(0xFFFCF0), 4));
}

}  // namespace
}  // namespace Nivo
