// The in-shift HUD: its arithmetic, the tickets laid out from a staged kitchen, a click on a dish
// line, the revive offer through a test ad table, the recipe checklist, and a real frame read
// back for the buttons.
#include <epoxy/gl.h>
#include <backends/imgui_impl_opengl3.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "Engine/App/GameResolve.h"
#include "Engine/Assets/AssetRoot.h"
#include "Engine/Online/Hooks.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Tamsek/Data/DataSet.h"
#include "Games/Tamsek/Data/LanguageCatalogue.h"
#include "Games/Tamsek/UI/Controls.h"
#include "Games/Tamsek/UI/Labels.h"
#include "Games/Tamsek/UI/Text.h"
#include "Games/Tamsek/Play/PlayHud.h"
#include "Games/Tamsek/Play/PlayHudScreen.h"
#include "Games/Tamsek/Play/RecipeSteps.h"
#include "Games/Tamsek/Menus/MenusTestSupport.h"

namespace {

using Tamsek::Screen;
namespace UI = Tamsek::UI;
namespace Hud = Tamsek::Hud;

// Pins the HUD's pure formatting and layout functions by value, so it needs neither a session nor
// a GL context.
TEST(PlayHudText, ClockPhaseCardsEmotesAndTutorialCounter) {
    // The first argument minus the second is the ticks left, at 120 a second: 15000 ticks are 125
    // s, shown as 2:05. The next check has a deadline already past, 100 against 5000, and the text
    // stays at 0:00 instead of going negative.
    EXPECT_EQ(Hud::ClockText(120 * 125, 0), "2:05");
    EXPECT_EQ(Hud::ClockText(100, 5000), "0:00");
    EXPECT_STREQ(Hud::PhaseWord(0), "Time to prepare");
    EXPECT_STREQ(Hud::PhaseWord(2), "Last orders");
    // Phase values outside the known range, on either side, fall back to "Kitchen open", so a
    // caller needs no range check of its own.
    EXPECT_STREQ(Hud::PhaseWord(7), "Kitchen open");
    EXPECT_STREQ(Hud::PhaseWord(-1), "Kitchen open");

    // The numbers are design units. A lone card spans 510 to 1090, centred on 800. For a crew of
    // eight the cards start 190 apart, (1370 - 40) / 7, and at 178 wide they leave gaps of 12; the
    // pair has the same gap, 788 to 800.
    const struct {
        int crew, seat;
        float x, width, head, body;
    } cards[] = {{1, 0, 510, 580, 21, 22}, {2, 0, 420, 368, 21, 22}, {2, 1, 800, 368, 21, 22}, {8, 0, 40, 178, 17, 17},
                 {8, 7, 1370, 178, 17, 17}};
    for (const auto& c : cards) {
        const Hud::CardSlot slot = Hud::ChefCardSlot(c.crew, c.seat);
        EXPECT_FLOAT_EQ(slot.x, c.x) << c.crew << "/" << c.seat;
        EXPECT_FLOAT_EQ(slot.width, c.width) << c.crew;
        EXPECT_FLOAT_EQ(slot.headSize, c.head) << c.crew;
        EXPECT_FLOAT_EQ(slot.bodySize, c.body) << c.crew;
    }

    // The alpha is 235 at 600, lower at 40 and fully gone at 0; 156 is what 235 * 40 / 60
    // truncates to.
    EXPECT_EQ(Hud::EmoteAlpha(40), 156);
    EXPECT_EQ(Hud::EmoteAlpha(600), 235);
    EXPECT_EQ(Hud::EmoteAlpha(0), 0);
    EXPECT_STREQ(Hud::EmoteText(8), ">:(");
    // An index past the last emote must give an empty string and not null: EXPECT_STREQ fails when
    // only one side is null.
    EXPECT_STREQ(Hud::EmoteText(9), "");

    // Steps count from 0 but are shown from 1, so step 8 reads 9 / 9. Step 9 is the state after
    // the last step and keeps that counter instead of showing 10 / 9.
    EXPECT_NE(Hud::TutorialHeading(8, false).find("9 / 9   Serve at the window"), std::string::npos);
    EXPECT_EQ(Hud::TutorialHeading(9, false), "9 / 9   Nicely done");
    // The second argument puts the "Nice!" prefix before the heading of the step now reached.
    EXPECT_EQ(Hud::TutorialHeading(0, true), "Nice!  /  1 / 9   Take a few steps");
    EXPECT_EQ(Hud::TutorialInstruction(4, true), "Watch the countdown. Your customer is happy to wait.");
    EXPECT_EQ(Hud::TutorialInstruction(1, true), "Tap the Tea Chest.");
}

// The tutorial sends the player to each station by the name that station's label shows: the
// steps' instructions, and the shift's opening lines in English and in every locale.
TEST(PlayHudText, TheTutorialNamesEachStationByItsLabel) {
    // This is a plain TEST without the session fixture, so it points the asset root at the source
    // tree and reads the game config itself before it loads the tutorial shift.
    Vorn::Package::AssetRoot = Vorn::Testing::SourceDir();
    Vorn::Games::GameSpec spec;
    spec.id = "tamsek";
    spec.dir = Vorn::Testing::SourceDir() / "Games/Tamsek";
    Vorn::Games::ReadGameConfig(spec);
    Tamsek::DataSet data;
    Tamsek::DataSet::Load(data, spec, "shifts/tutorial.lua");
    // The lambda returns a string, so it can't use ASSERT. ADD_FAILURE is what fails the test for
    // an unknown id: the empty name returned after it would be found in any text and pass the
    // later checks.
    const auto label = [&](const std::string& id) {
        for (const Tamsek::StationDef& d : data.stations)
            if (d.id == id) return d.name;
        ADD_FAILURE() << "no station " << id;
        return std::string();
    };
    const auto lower = [](std::string text) {
        // The unsigned char parameter matters: std::tolower is undefined for negative values,
        // which plain char can hold for bytes above 127.
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return text;
    };
    const auto names = [&](const std::string& text, const std::string& id) {
        return lower(text).find(lower(label(id))) != std::string::npos;
    };
    struct Step {
        int step;
        const char* station;
        bool keys;  // the keyboard and pad instruction names it too, not only the touch one
    };
    // Only steps whose instruction names a station are listed. Steps 3 and 6 check the touch
    // wording alone, since their `keys` is false.
    for (const Step c : {Step{1, "pantry_tea", true}, Step{2, "kettle", true}, Step{3, "kettle", false},
                         Step{5, "rack_cups", true}, Step{6, "kettle", false}, Step{7, "assembly", true}}) {
        SCOPED_TRACE("step " + std::to_string(c.step));
        EXPECT_TRUE(names(Hud::TutorialInstruction(c.step, true), c.station)) << label(c.station);
        if (c.keys) EXPECT_TRUE(names(Hud::TutorialInstruction(c.step, false), c.station)) << label(c.station);
    }
    struct Line {
        size_t line;
        const char* station;
    };
    const std::vector<std::string>& intro = data.shift.intro;
    const Line lines[] = {{0, "pantry_tea"}, {1, "kettle"}};
    for (const Line& l : lines) {
        // A fatal check, because the next line indexes the intro with the same number.
        ASSERT_LT(l.line, intro.size());
        EXPECT_TRUE(names(intro[l.line], l.station)) << intro[l.line];
    }
    int locales = 0;
    for (const auto& e : std::filesystem::directory_iterator(Vorn::Testing::SourceDir() / "Games/Tamsek/Locales")) {
        if (e.path().extension() != ".tsv") continue;
        SCOPED_TRACE(e.path().filename().string());
        ++locales;
        Tamsek::LanguageCatalogue::Load(e.path().string());
        for (const Line& l : lines) {
            // The catalogue is keyed by the English text, so each .tsv needs an entry for both the
            // whole intro line and the station's name. A missing entry comes back as null and
            // stops the test before it is dereferenced.
            const std::string* line = Tamsek::LanguageCatalogue::Find(intro[l.line]);
            const std::string* name = Tamsek::LanguageCatalogue::Find(label(l.station));
            ASSERT_TRUE(line && name) << intro[l.line];
            // Unlike the English check this one is case-sensitive: the translated name must appear
            // in the line exactly as the label spells it.
            EXPECT_NE(line->find(*name), std::string::npos) << *line << " / " << *name;
        }
    }
    Tamsek::LanguageCatalogue::LoadText("");
    // Without this count a Locales folder with no .tsv in it would let the loop above pass without
    // checking anything.
    EXPECT_GE(locales, 1);
}

// Fixture that draws the play screen of a staged session at 1600 by 900. At that size a design
// unit is one pixel, so tests compare layout numbers directly with pixels read through At. The
// kitchen starts in phase 1 with no guests and no intro tip; tests add guests and chefs to the
// sim, call Frame, then look up recorded controls by name or sample colours.
class PlayHud : public TamsekTest::DrawnSessionAt<1600, 900> {
protected:
    std::unique_ptr<Tamsek::Session> MakeSession() override {
        // FindControl depends on this global recording, so it is on before the first frame is
        // drawn; TearDown turns it off again.
        UI::RecordControls = true;
        auto s = Playing();
        s->flow.introTip = -1;
        s->sim->clockHeld = 0;
        s->sim->phase = 1;
        s->sim->customers.clear();
        return s;
    }
    void SetUp() override {
        // Mid grey marks the pixels nothing was drawn on. Tests sample it at a bare spot such as
        // (5, 600) to tell where a card begins and ends.
        clearGrey = 0.5f;
        DrawnSessionAt::SetUp();
    }
    void TearDown() override {
        if (imgui_) {
            // The revive test's table holds a lambda that captures a local by reference, so it
            // must be replaced before another test could call it.
            Vorn::Ads::Install(Vorn::Ads{});
            UI::RecordControls = false;
        }
        DrawnSessionAt::TearDown();
    }
    void Frame() {
        DrawnSessionAt::Frame([&] { s_->DrawPlay(); });
    }
    // Takes three frames: one to hover, one to press and one to release. ImGui finds clicks by
    // comparing the button's state between frames, so pressing and releasing within one frame
    // would go unnoticed.
    void ClickAt(float x, float y) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = ImVec2(x, y);
        Frame();
        io.MouseDown[0] = true;
        Frame();
        io.MouseDown[0] = false;
        Frame();
    }
    // The returned reference points into the sim's customer list, and a later AddCustomer may move
    // the elements. Callers that add more guests copy the customer or keep only its id.
    Tamsek::Customer& AddCustomer(std::vector<Tamsek::OrderLine> lines, int64_t deadline = 100000) {
        Tamsek::Customer c;
        c.id = s_->sim->nextCustomerId++;
        c.kind = 0;
        c.state = 1;
        c.lines = std::move(lines);
        c.patienceDeadline = deadline;
        c.patienceTicks = 12000;
        s_->sim->customers.push_back(c);
        return s_->sim->customers.back();
    }
    // Gives an index into the data set's recipes, not a menu position. It wraps round, so a menu
    // shorter than i repeats dishes; an empty menu would divide by zero.
    int32_t Recipe(size_t i) const { return s_->data.shift.recipes[i % s_->data.shift.recipes.size()]; }
    // A crew of n present chefs, each with a live status line (a card without a red outline).
    void Crew(int n, const std::string& status = "Oi! Mind the pot") {
        s_->sim->crewSize = s_->sim->chefCount = n;
        for (int i = 0; i < Tamsek::kSeats; ++i) {
            Tamsek::Chef& c = s_->sim->chefs[size_t(i)];
            // Seats from n upwards are switched off, so a smaller crew can follow a larger one in
            // the same test. Hands are emptied too, so a dish must be put in a hand after this
            // call, not before.
            c.active = c.present = i < n;
            c.seat = i;
            c.hands = {-1, -1};
            c.target = -1;
            c.status = status;
            // A status shows only until its tick, so it is set 1000 ticks ahead of the sim's
            // present tick; an empty status gets 0 and is never live.
            c.statusUntil = status.empty() ? 0 : s_->sim->tick + 1000;
        }
    }
    // ImGui packs red in the lowest byte, while At gives 0xRRGGBB. This swaps red and blue and
    // drops alpha: 0xFF5E6825 becomes 0x25685E.
    static uint32_t Rgb(uint32_t imColour) {
        return (imColour & 0xFF) << 16 | (imColour & 0xFF00) | (imColour >> 16 & 0xFF);
    }
    // Compares each channel by itself, and a difference equal to the tolerance still counts as
    // near.
    static bool Near(uint32_t a, uint32_t b, int tolerance) {
        for (int shift = 0; shift <= 16; shift += 8)
            if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > tolerance) return false;
        return true;
    }
    // Pixels of a column (or row) range near the colour.
    int CountNear(int x0, int x1, int y0, int y1, uint32_t rgb, int tolerance = 0) {
        std::vector<uint8_t> p(size_t(x1 - x0) * size_t(y1 - y0) * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
        // GL counts rows from the bottom, while callers count from the top. Rows 760 to 872 of 900
        // are therefore read from GL row 28, 112 rows high. They arrive upside down, which makes
        // no difference to a count.
        glReadPixels(x0, kHeight - y1, x1 - x0, y1 - y0, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        int n = 0;
        for (size_t i = 0; i < p.size(); i += 4)
            n += Near(uint32_t(p[i]) << 16 | uint32_t(p[i + 1]) << 8 | p[i + 2], rgb, tolerance);
        return n;
    }
    // Dark (text) pixels of a rectangle.
    int Dark(int x0, int x1, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; y += 1)
            for (int x = x0; x < x1; x += 1) {
                const uint32_t c = At(x, y);
                // The three channels add up to at most 765. The mid-grey background comes to about
                // 382 and so is not taken for text; only clearly darker pixels are.
                n += int(c >> 16 & 0xFF) + int(c >> 8 & 0xFF) + int(c & 0xFF) < 300;
            }
        return n;
    }

};

TEST(PlayHudText, StepPanelsFlashOnlyWhenAStepAdvancesWithinOneRun) {
    struct Note {
        uint64_t run;
        int32_t step, stage;
        bool flashes;
    };
    // Each row is compared with the one before it. A step or stage going up flashes, even by two
    // as in the last row; an unchanged pair, or a step going back from 3 to 1, does not. Moving
    // from run 7 to run 8 only remembers the new values, though both numbers rose.
    const Note notes[] = {{7, 2, -1, false},  // the first look only remembers
                          {7, 2, -1, false}, {7, 3, -1, true},  {7, 3, 0, true},   {7, 3, 0, false},
                          {7, 1, 0, false},  {8, 4, 2, false},  {8, 4, 3, true},   {8, 4, 5, true}};
    Tamsek::PlayHud hud;
    float clock = 0;
    for (const Note& n : notes) {
        SCOPED_TRACE(std::to_string(n.run) + "/" + std::to_string(n.step) + "/" + std::to_string(n.stage));
        clock += 2.0f;  // past any earlier flash
        hud.NoteSteps(n.run, n.step, n.stage, clock);
        EXPECT_EQ(hud.stepFlashUntil > clock, n.flashes);
        if (n.flashes) EXPECT_FLOAT_EQ(hud.stepFlashUntil, clock + 1.3f);
    }
}

TEST_F(PlayHud, TicketLinesGroupCopiesAndSizeTheTicket) {
    // LayoutTicket is called here outside the HUD's own drawing, so the test opens an ImGui frame
    // by hand, backend first. EndFrame closes it without rendering.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    const int32_t r = Recipe(0);
    // The last field marks the line as served. Of the four equal lines below, this one is left
    // out, so they become one ticket line with a count of 3.
    Tamsek::OrderLine served{r, 0, 0, 0, 1};
    const Tamsek::Customer three = AddCustomer({{r, 0, 0, 0, 0}, {r, 0, 0, 0, 0}, served, {r, 0, 0, 0, 0}});
    std::vector<Tamsek::TicketLine> lines;
    Tamsek::LayoutTicket(s_->data, three, &lines);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].count, 3);
    EXPECT_FLOAT_EQ(lines[0].y, 40);

    // Five distinct dishes: plain, large, boxed, large boxed and with an extra of one recipe.
    std::vector<Tamsek::OrderLine> five = {
        {r, 0, 0, 0, 0}, {r, 1, 0, 0, 0}, {r, 0, 0, 1, 0}, {r, 1, 0, 1, 0}, {r, 0, 1 << 30, 0, 0}};
    const Tamsek::Customer big = AddCustomer(five);
    lines.clear();
    const float h = Tamsek::LayoutTicket(s_->data, big, &lines);
    // Lines merge only when their options match too: these five share a recipe but each differs in
    // size, box or extras, so none are grouped.
    EXPECT_EQ(lines.size(), 5u);
    EXPECT_GE(h, 328.0f);
    EXPECT_EQ(lines[3].note, "Large  Boxed");
    ImGui::EndFrame();
}

TEST_F(PlayHud, SevenGuestsShowThreeAndTheMoreButtonThenAClickOpensTheBook) {
    // The deadlines run from 50000 to 50600, so list order is also order of urgency: guests 0 to 2
    // get the three places and guest 3 is the first left out.
    for (int i = 0; i < 7; ++i) AddCustomer({{Recipe(size_t(i)), 0, 0, 0, 0}}, 50000 + i * 100);
    Frame();
    const auto more = UI::FindControl("allOrders");
    ASSERT_TRUE(more);
    // The most urgent ticket (the first guest) hangs at the far right.
    const auto first = UI::FindControl("ticket" + std::to_string(s_->sim->customers[0].id) + "line0");
    ASSERT_TRUE(first);
    EXPECT_GT(first->left, 1400);
    EXPECT_FALSE(UI::FindControl("ticket" + std::to_string(s_->sim->customers[3].id) + "line0"));
    EXPECT_GT(s_->orderStripRect.width, 0);

    const auto& target = s_->sim->customers[1];
    const auto line = UI::FindControl("ticket" + std::to_string(target.id) + "line0");
    ASSERT_TRUE(line);
    s_->recipeBook = false;
    // One click on a dish line has two effects, checked below: the recipe book opens at that dish,
    // and the guest's ticket becomes the one held by the chef in seat 0.
    ClickAt((line->left + line->right) / 2, (line->top + line->bottom) / 2);
    EXPECT_TRUE(s_->recipeBook);
    EXPECT_EQ(s_->playHud.bookCustomer, target.id);
    EXPECT_EQ(s_->playHud.bookLine, 0);
    EXPECT_EQ(s_->sim->chefs[0].ticket, target.id);
    const auto& menu = s_->data.shift.recipes;
    // recipePage counts positions in the shift's menu, while an order line holds an index into the
    // data set, so the page goes through the menu before the two are compared.
    EXPECT_EQ(menu[size_t(s_->recipePage)], target.lines[0].recipe);

    ClickAt((more->left + more->right) / 2, (more->top + more->bottom) / 2);
    EXPECT_TRUE(s_->allOrders);

    // Three of seven hang on the rail; the button names the other four and the O key's glyph.
    const std::string label = Hud::MoreOrdersLabel(4, false);
    EXPECT_EQ(label, "+ 4 more orders  /  O / D-pad up");
    UI::SetControlFamily(0);
    // Prompted swaps the whole "O / D-pad up" part for the single glyph of the current control
    // family, so the label has to keep that exact wording.
    EXPECT_EQ(UI::Prompted(label), "+ 4 more orders  /  " + UI::Glyph(3));
    EXPECT_EQ(Hud::MoreOrdersLabel(4, true), "Show less  /  O / D-pad up");
}

// Each stage adds a banner without removing the earlier one, so the checks show precedence: the
// incident covers a toast that is still queued, and the goal covers the incident.
TEST_F(PlayHud, GoalIncidentAndToastShareOneSlotInThatOrder) {
    constexpr uint32_t kPrimary = 0x25685E, kPaper = 0xFFFCF0, kGold = 0xDEA74B;
    s_->sim->tick = 1000;
    s_->sim->phaseDeadline = 90000;
    s_->AddToast("Fresh tea!", 5);
    Frame();
    EXPECT_EQ(At(560, 60), kPrimary);
    s_->sim->incident = 1;
    Frame();
    EXPECT_EQ(At(1118, 60), kPaper);
    EXPECT_NE(At(560, 60), kPrimary);
    s_->sim->goalStart = s_->sim->tick;
    s_->sim->goalWindowEnd = s_->sim->tick + 1200;
    // Guards the staging: if these ticks did not open the goal window, the colour checks after it
    // would fail for a misleading reason.
    ASSERT_TRUE(s_->sim->GoalWindowOpen());
    Frame();
    EXPECT_EQ(At(540, 110), kGold);
    EXPECT_NE(At(1118, 60), kPaper);
}

TEST_F(PlayHud, AReadyDishInTheRightHandMovesItsTicketFirst) {
    const int32_t r = Recipe(0);
    // Only the ids are kept, as the second AddCustomer may invalidate the first reference. The
    // early guest wants the large size, so the plain dish made below can only go to the later one.
    const int32_t earlyId = AddCustomer({{r, 1, 0, 0, 0}}, 1000).id;
    const int32_t lateId = AddCustomer({{r, 0, 0, 0, 0}}, 90000).id;
    // A finished dish of the later guest's order.
    Tamsek::Dish& dish = s_->sim->CreateDish(s_->data.recipes[size_t(r)].container, 0);
    dish.recipe = r;
    dish.finished = 1;
    for (const auto& n : s_->data.recipes[size_t(r)].need) dish.AddCount(n.component, n.count);
    const int32_t id = dish.id;
    // Confirms that the kitchen itself matches the dish to the later guest; the ticket order
    // tested below relies on that match.
    ASSERT_EQ(s_->sim->ServeTarget(*s_->sim->Item(id)), lateId);
    // First means furthest right on the rail. By deadline alone, 1000 against 90000, the early
    // guest would hold that place.
    auto firstTicket = [&] {
        Frame();
        const auto a = UI::FindControl("ticket" + std::to_string(earlyId) + "line0");
        const auto b = UI::FindControl("ticket" + std::to_string(lateId) + "line0");
        return a && b && b->left > a->left;
    };
    s_->sim->chefs[0].hands = {-1, id};
    EXPECT_FALSE(firstTicket());
    // The same dish moves the ticket only from hands[0]; in hands[1], tried just before, it leaves
    // the order by deadline unchanged.
    s_->sim->chefs[0].hands = {id, -1};
    EXPECT_TRUE(firstTicket());
}

TEST_F(PlayHud, ButtonsHaveCreamFacesAndAnIntroTipHidesThem) {
    Frame();
    for (const char* id : {"pause", "recipes"}) {
        const auto r = UI::FindControl(id);
        ASSERT_TRUE(r) << id;
        EXPECT_EQ(At(int(r->left + 6), int((r->top + r->bottom) / 2)), 0xFAF5E6u) << id;
    }
    // Forgets the controls recorded by the first frame; otherwise the old "pause" entry could
    // still be found after a frame that doesn't draw the button.
    UI::NamedControls().clear();
    s_->data.shift.intro = {"Tea first."};
    s_->flow.introTip = 0;
    Frame();
    EXPECT_FALSE(UI::FindControl("pause"));
    ASSERT_TRUE(UI::FindControl("introNext"));
}

TEST_F(PlayHud, ReviveThroughATestAdTable) {
    int answer = 0;
    Vorn::Ads table;
    table.ready = [](const std::string& placement) { return placement == "revive"; };
    // The table answers inside show, before it returns, so WatchReviveAd has run its whole course
    // by the next line. `answer` is captured by reference, which lets the test change the outcome
    // later: 0 grants the heart, 2 means no ad.
    table.show = [&](const std::string&, std::function<void(Vorn::Ads::Outcome)> done) {
        done(Vorn::Ads::Outcome(answer));
    };
    Vorn::Ads::Install(std::move(table));
    // Stages a shift lost on hearts. It has to run before each offer, because a revive clears
    // `finished` and a refusal leaves the play screen.
    auto endWithoutHearts = [&] {
        s_->screen = Screen::Play;
        s_->sim->hearts = 0;
        s_->sim->finished = 1;
        s_->sim->phase = 1;
    };
    endWithoutHearts();
    s_->OfferRevive();
    ASSERT_EQ(s_->flow.reviveState, 1);
    s_->WatchReviveAd();
    EXPECT_EQ(s_->flow.reviveState, 0);
    EXPECT_EQ(s_->sim->hearts, 1);
    EXPECT_FALSE(s_->sim->finished);
    EXPECT_TRUE(HasToast(*s_, "One heart back. Keep cooking!"));

    // The offer comes once a shift; a fresh one with the ad unavailable ends it.
    endWithoutHearts();
    s_->OfferRevive();
    EXPECT_EQ(s_->screen, Screen::Results);
    // Clears the once-a-shift mark by hand, standing in for a fresh shift, so that the offer
    // appears again.
    s_->reviveSpent = false;
    answer = 2;
    endWithoutHearts();
    s_->OfferRevive();
    ASSERT_EQ(s_->flow.reviveState, 1);
    s_->WatchReviveAd();
    EXPECT_TRUE(HasToast(*s_, "No ad right now."));
    EXPECT_EQ(s_->screen, Screen::Results);
}

TEST_F(PlayHud, RecipeChecklistTicksFromTheCarriedDishAndNeverUntoTooMany) {
    const Tamsek::DataSet& data = s_->data;
    int32_t recipe = -1;
    // Keeps the last menu recipe that is assembled from at least one component, because the checks
    // below use need[0].
    for (int32_t r : data.shift.recipes)
        if (!data.recipes[size_t(r)].pickupOnly && !data.recipes[size_t(r)].need.empty()) recipe = r;
    ASSERT_GE(recipe, 0);
    const Tamsek::RecipeDef& def = data.recipes[size_t(recipe)];
    const Tamsek::OrderLine line{recipe, 0, 0, 0, 0};

    auto none = Tamsek::RecipeSteps(data, recipe, line, nullptr);
    ASSERT_GE(none.size(), 3u);
    EXPECT_EQ(none[0].kind, -1);
    // Without a dish in hand no row is ticked. Row 0 is the container, the rows after it are the
    // components, and the last row is serving.
    for (const auto& s : none) EXPECT_FALSE(s.done);

    Tamsek::Dish dish;
    dish.container = def.container;
    // Puts in one more than the recipe asks for, so a need of 2 gets 3.
    dish.contents.push_back({def.need[0].component, int16_t(def.need[0].count + 1)});
    auto over = Tamsek::RecipeSteps(data, recipe, line, &dish);
    EXPECT_TRUE(over[0].done);
    EXPECT_TRUE(over[1].over);
    EXPECT_EQ(over[1].note, "Too many. Start again at the bin.");
    dish.finished = 1;
    dish.recipe = recipe;
    auto finished = Tamsek::RecipeSteps(data, recipe, line, &dish);
    EXPECT_TRUE(finished[1].over);
    // Being marked finished doesn't excuse the surplus: the component row stays over and unticked,
    // and so the serving row at the end isn't ticked either.
    EXPECT_FALSE(finished[1].done);
    EXPECT_FALSE(finished.back().done);
    EXPECT_EQ(finished.back().label, "Serve at the window");
}

TEST_F(PlayHud, ChefCardsSitInTheirSlotsAndOnlyALiveWarningTurnsThemRed) {
    Frame();
    const uint32_t grey = At(5, 600);
    const uint32_t seats[8] = {0xE57326, 0x33A6B2, 0xA64D99, 0x59B24D, 0xEBB833, 0x5973B8, 0xD9738C, 0x805940};
    const struct {
        int crew, seat;
        int x, width;
    } cases[] = {{1, 0, 510, 580}, {2, 0, 420, 368}, {2, 1, 800, 368}, {8, 0, 40, 178}, {8, 7, 1370, 178}};
    // The probes lie 4 pixels outside each card. That still falls in the 12-pixel gap between
    // neighbours: seat 0 of eight ends at 218, the probe is at 222 and the next card starts at
    // 230.
    for (const auto& c : cases) {
        Crew(c.crew);
        Frame();
        EXPECT_EQ(At(c.x + 2, 835), seats[c.seat]) << "the seat stripe, crew " << c.crew << " seat " << c.seat;
        EXPECT_NE(At(c.x + c.width - 4, 835), grey) << "crew " << c.crew;
        EXPECT_EQ(At(c.x + c.width + 4, 835), grey) << "the card ends, crew " << c.crew;
        EXPECT_EQ(At(c.x - 4, 835), grey) << "and starts, crew " << c.crew;
    }
    const uint32_t alert = Rgb(UI::Theme.Alert);
    for (const char* status : {"Oi! Mind the pot", "Served!", "Served to guest #4", "Too hot to carry"}) {
        Crew(1, status);
        Frame();
        // This narrow strip runs through the middle of the lone card, 510 to 1090, and across its
        // outline. The tolerance of 40 lets in edge pixels blended with what lies beneath.
        const bool red = CountNear(795, 805, 760, 872, alert, 40) > 0;
        EXPECT_EQ(red, std::string(status) == "Too hot to carry") << status;
    }
}

TEST_F(PlayHud, AnIdleChefGetsACardOnlyWhenItsControllerIsGone) {
    Crew(1, "");
    Frame();
    EXPECT_NE(At(512, 835), 0xE57326u) << "an idle chef has no card";
    s_->seatKeys.padLostPause = true;
    s_->seatKeys.lostPadSeat = 0;
    Frame();
    // The veil tints the card, so its exact stripe colour can't be expected. Comparing with a bare
    // spot on the same row shows that something is drawn there.
    EXPECT_NE(At(512, 835), At(5, 835)) << "the card stands under the take-over veil";
    std::string head, prompt;
    Tamsek::ChefCardText(*s_->sim, s_->sim->chefs[0], 1, false, false, "Ready to help", head, prompt);
    EXPECT_EQ(prompt, "Controller disconnected");
    EXPECT_EQ(head, "Ready to help") << "a solo card has no name";
    Tamsek::ChefCardText(*s_->sim, s_->sim->chefs[0], 2, true, false, "Ready to help", head, prompt);
    // The last 18 characters are the 5 of the separator and the 13 of "Ready to help"; what comes
    // before them is the chef's name, which a crew of two shows.
    EXPECT_EQ(head.substr(head.size() - 18), "  /  Ready to help");
    s_->seatKeys.padLostPause = false;
}

TEST_F(PlayHud, ChefTagsDodgeEachOtherAndStayUnderTheBannerZone) {
    // A camera that maps the floor point (x, y) to the screen point ((x + 1) 800, (1 - y) 450).
    s_->renderer.viewProj = glm::mat4(1);
    s_->renderer.viewportX = s_->renderer.viewportY = 0;
    s_->renderer.viewportWidth = kWidth;
    s_->renderer.viewportHeight = kHeight;
    Crew(2, "");
    auto tags = [&] {
        Frame();
        const std::vector<UI::LabelRect>& placed = UI::PlacedLabels();
        EXPECT_GE(placed.size(), 3u);
        return std::vector<UI::LabelRect>(placed.end() - 3, placed.end());  // the banner zone, then the two tags
    };
    auto apart = [](const UI::LabelRect& a, const UI::LabelRect& b) {
        return a.bottom <= b.top || b.bottom <= a.top || a.right <= b.left || b.right <= a.left;
    };
    // Floor y 0 lands mid-screen at 450, where only the neighbour is in the way. Floor y 1 lands
    // on the top edge, where the tags must also be pushed down below the banner zone. The chefs
    // stand 8 pixels apart, at 800 and 808, so their tags would overlap if neither moved.
    for (const float floorY : {0.0f, 1.0f}) {
        s_->sim->chefs[0].position = {0, floorY};
        s_->sim->chefs[1].position = {0.01f, floorY};
        const std::vector<UI::LabelRect> r = tags();
        ASSERT_EQ(r.size(), 3u);
        EXPECT_TRUE(apart(r[1], r[2])) << "chefs standing together, floor y " << floorY;
        // Checks the first chef's tag only: its centre stays at x 800, so moving out of the way
        // must not shift it sideways.
        EXPECT_LT(std::abs((r[1].left + r[1].right) / 2 - 800), 2.0f) << "a tag stays over its chef";
        for (int i = 1; i <= 2; ++i) {
            EXPECT_GE(r[size_t(i)].top, r[0].bottom) << "under the banner zone, tag " << i << ", floor y " << floorY;
            EXPECT_TRUE(apart(r[0], r[size_t(i)]));
        }
    }
    // A chef at the very top is held at the zone's lower limit, 168 design units down.
    s_->sim->chefs[1].position = {0.9f, 1.0f};
    const std::vector<UI::LabelRect> r = tags();
    EXPECT_FLOAT_EQ(r[2].top, 168.0f);
}

TEST_F(PlayHud, ArabicMirrorsTheRecipeBookAndRightAlignsTheCardHeads) {
    const Tamsek::DataSet& data = s_->data;
    int32_t page = -1;
    for (size_t i = 0; i < data.shift.recipes.size(); ++i) {
        const Tamsek::RecipeDef& r = data.recipes[size_t(data.shift.recipes[i])];
        // `page < 0` keeps the first match. The value is a menu position, as recipePage expects,
        // not a data set index.
        if (!r.pickupOnly && !r.need.empty() && page < 0) page = int32_t(i);
    }
    ASSERT_GE(page, 0);
    const Tamsek::RecipeDef& def = data.recipes[size_t(data.shift.recipes[size_t(page)])];
    // The right container in hand ticks the first row.
    Crew(1, "");
    // Must follow Crew, which empties the hands.
    s_->sim->chefs[0].hands = {s_->sim->CreateDish(def.container, 0).id, -1};
    s_->recipeBook = true;
    s_->recipePage = page;
    const uint32_t primary = Rgb(UI::Theme.Accent);
    struct Seen {
        int leftMark, rightMark, leftHead, rightHead;
    };
    Frame();
    const uint32_t grey = At(5, 600);
    // Draws the same scene in one language and counts pixels at both mirrored places. The disc
    // centres 56 and 264 add up to 320, so they mirror about x 160; the head samples lie just
    // inside either end of the card.
    auto look = [&](int language) {
        UI::Language = language;
        Frame();
        // The card's top isn't assumed: the scan climbs column 800 from inside the card until it
        // meets the background grey, and the head line is then sampled relative to that row. The
        // limit at 600 ends the scan if no grey is met.
        int top = 869;
        while (top > 600 && At(800, top - 1) != grey) --top;
        // The done row's disc: x 56 (264 in Arabic); the first and last 70 units of the card's head line.
        return Seen{CountNear(46, 50, 330, 740, primary), CountNear(254, 258, 330, 740, primary),
                    Dark(526, 596, top + 9, top + 32), Dark(1006, 1076, top + 9, top + 32)};
    };
    const Seen english = look(0), arabic = look(1);
    // The language is a global, so it goes back to English before the results are checked, or
    // later tests would draw in Arabic.
    UI::Language = 0;
    EXPECT_GT(english.leftMark, 0);
    EXPECT_EQ(english.rightMark, 0);
    EXPECT_EQ(arabic.leftMark, 0);
    EXPECT_GT(arabic.rightMark, 0);
    EXPECT_GT(english.leftHead, 0);
    EXPECT_EQ(english.rightHead, 0);
    EXPECT_EQ(arabic.leftHead, 0);
    EXPECT_GT(arabic.rightHead, 0);
}

}  // namespace
