// `--ui-screen` fixtures built in one process: names, refusals and the prepared states.
#include <gmock/gmock.h>

#include "Games/Tamsek/Session/SessionTestSupport.h"

using namespace Tamsek;
using ::testing::HasSubstr;

namespace {

class Fixtures : public TamsekTest::SessionTest {
protected:
    std::unique_ptr<Session> With(const std::string& level = "") {
        if (!level.empty()) spec.level = level;
        return Make();
    }
    static std::string Error(Session& s, const std::string& name) {
        try {
            s.ApplyUiScreen(name);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }
};

}  // namespace

TEST_F(Fixtures, UnknownAndUnsafeNamesAreRefused) {
    auto s = With();
    const std::string unknown = Error(*s, "bogus");
    EXPECT_EQ(unknown.rfind("Unknown --ui-screen bogus (title, settings[-tab], lobby, arrange, chef, help, ", 0), 0u)
        << unknown;
    EXPECT_THAT(unknown, HasSubstr("hands-salad[-cutN]|ful|sauce, crew8[-hands|-lobby], results, pause)"));
    for (const char* name : {"film-../x", "film-../../etc/passwd", "film-a/b", "film-", "film-a.b", "settings-nope",
                             "upgrades-x", "results-soon", "hands-salad-cut", "trophy-sheet-"})
        EXPECT_EQ(Error(*s, name).rfind(std::string("Unknown --ui-screen ") + name + " (", 0), 0u) << name;
    EXPECT_TRUE(s->story.started.empty()) << "no film was opened";

    EXPECT_EQ(Error(*s, "film-opening-2.5"), "");
    EXPECT_EQ(s->story.started.back(), "cinematics/opening.lua");
    EXPECT_EQ(s->screen, Screen::Story);
    EXPECT_DOUBLE_EQ(s->story.start, 2.5);
    // A dash not followed by seconds stays part of the name; no such scene ships, so the story
    // player refuses it with a toast.
    EXPECT_EQ(Error(*s, "film-street_corner-b"), "") << "letters, digits, _ and - make a film name";
    EXPECT_EQ(s->story.started.back(), "cinematics/street_corner-b.lua");
    ASSERT_FALSE(s->toasts.empty());
    EXPECT_THAT(s->toasts.back().text, HasSubstr("street_corner-b"));
}

TEST_F(Fixtures, MenuScreens) {
    auto s = With();
    const struct {
        const char* name;
        Screen screen;
    } rows[] = {{"title", Screen::Title},   {"chef", Screen::Chef},       {"help", Screen::Help},
                {"trophies", Screen::Trophies}, {"upgrades-2", Screen::Shop}, {"credits", Screen::Credits},
                {"tests", Screen::TestKitchen}, {"lobby", Screen::Lobby}};
    for (const auto& row : rows) {
        s->ApplyUiScreen(row.name);
        EXPECT_EQ(s->screen, row.screen) << row.name;
    }
    EXPECT_EQ(s->shop.page, 2);
    EXPECT_TRUE(s->spec.dev);
    s->ApplyUiScreen("settings-audio");
    EXPECT_TRUE(s->settings.settingsModal);
    EXPECT_EQ(s->settings.settingsTab, 2);
    s->ApplyUiScreen("trophy-sheet-3");
    EXPECT_EQ(s->fixture.trophySheetPage, 3);
    s->profile.chef_created = true;
    s->ApplyUiScreen("multiplayer");
    EXPECT_EQ(s->screen, Screen::Network);
}

TEST_F(Fixtures, ResultsAndLiveAnimations) {
    auto s = With();
    s->ApplyUiScreen("results-failed-live");
    EXPECT_TRUE(s->fixture.live);
    EXPECT_EQ(s->screen, Screen::Results);
    EXPECT_EQ(s->sim->result.stars, 0);
    EXPECT_FALSE(s->sim->result.passed);
    EXPECT_EQ(s->sim->hearts, 0);
    EXPECT_EQ(s->sim->result.revenue, s->sim->profile.revenue1 / 2);
    EXPECT_EQ(s->sim->result.walkouts, 3);

    auto t = With();
    t->ApplyUiScreen("results-three-1.5");
    EXPECT_FALSE(t->fixture.live);
    EXPECT_EQ(t->sim->result.stars, 3);
    EXPECT_EQ(t->sim->result.revenue, t->sim->profile.revenue3 + 18);
    EXPECT_EQ(t->profile.last_stars_gained, 3);
    EXPECT_FLOAT_EQ(t->results.fixedTime, 1.5f);
}

TEST_F(Fixtures, HandsOnBatchesAndCuts) {
    auto s = With("shifts/lab.lua");
    s->ApplyUiScreen("hands-salad-cut9");
    ASSERT_TRUE(s->sim);
    const int32_t board = HandsOn::CloseUps::CueStation(s->sim.get(), 0);
    ASSERT_GE(board, 0);
    const Station& st = s->sim->stations[size_t(board)];
    EXPECT_EQ(s->sim->DefOf(st).id, "salad_board");
    EXPECT_EQ(st.triedBits, 7) << "nine cuts count as two";
    EXPECT_EQ(st.hitBits, 7);
    EXPECT_EQ(st.cueStart, s->sim->tick - 2 * 3600 - 120);
    EXPECT_EQ(st.cueEnd, st.cueStart + int64_t(st.steps) * 3600);
    EXPECT_EQ(st.state, uint8_t(CookState::Cooking));
    EXPECT_TRUE(s->CanPlayHandsOn());
    const Chef& chef = s->sim->chefs[0];
    EXPECT_NEAR(std::hypot(chef.position.x - st.position.x, chef.position.y - st.position.y), 0.86f, 1e-4);

    auto t = With("shifts/lab.lua");
    t->ApplyUiScreen("hands-ful");
    const int32_t pot = HandsOn::CloseUps::CueStation(t->sim.get(), 0);
    ASSERT_GE(pot, 0);
    EXPECT_EQ(t->sim->stations[size_t(pot)].cueStart, t->sim->tick - 3720);
    EXPECT_EQ(t->sim->stations[size_t(pot)].triedBits, 1);

    auto b = With("shifts/b01.lua");
    EXPECT_EQ(Error(*b, "hands-sauce"), "--ui-screen hands-sauce: this day has no pot_sauce");
}

TEST_F(Fixtures, BusyKitchensAndHeldOrders) {
    auto s = With("shifts/lab.lua");
    s->ApplyUiScreen("orders-held");
    EXPECT_TRUE(s->recipeBook);
    int32_t waiting = 0;
    for (const Customer& c : s->sim->customers) waiting += c.state == 1 || c.state == 2;
    EXPECT_GT(waiting, 2);
    EXPECT_EQ(s->sim->chefs[0].statusUntil, 1199880);
    const auto& menu = s->data.shift.recipes;
    EXPECT_EQ(menu[size_t(s->recipePage)], IndexOf(s->data.recipeIndex, "ful_sandwich"));

    auto c = With("shifts/lab.lua");
    c->ApplyUiScreen("crew8-hands");
    EXPECT_EQ(c->localCrew, 8);
    EXPECT_EQ(c->seats.keyboardSeat, 0);
    for (int32_t seat : {3, 5, 7}) EXPECT_GE(HandsOn::CloseUps::CueStation(c->sim.get(), seat), 0) << seat;
    for (int32_t l : {0, 1, 2, 4, 6}) EXPECT_GE(c->sim->chefs[size_t(l)].hands[0], 0) << l;
    EXPECT_LT(c->sim->chefs[5].hands[0], 0);
    const Dish* odd = c->sim->Item(c->sim->chefs[1].hands[0]);
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->CountOf(IndexOf(c->data.componentIndex, "ful")), 1);

    auto k = With("shifts/lab.lua");
    k->ApplyUiScreen("keyart");
    EXPECT_TRUE(k->fixture.keyArt);
    for (const Station& st : k->sim->stations)
        if (st.component >= 0 && st.kind != uint8_t(StationKind::Supply))
            EXPECT_EQ(st.state, uint8_t(CookState::Ready)) << k->sim->DefOf(st).id;
}

TEST_F(Fixtures, ArrangeOpensTheEditorAndRevivePlaysTheDayOut) {
    auto s = With();
    s->ApplyUiScreen("arrange");
    EXPECT_EQ(s->screen, Screen::Arrange);
    EXPECT_EQ(s->layoutEditor.returnTo, Screen::Lobby);
    EXPECT_TRUE(CampaignProfile::Load(dir / "campaign.ini").arrange_introduced);

    // Nobody cooks: where the guests' walkouts use up the hearts the day offers a revive; a day
    // that keeps its hearts, or an endless one, does not.
    const struct {
        const char* day;
        int offer;
        bool heartsLeft;
    } rows[] = {{"shifts/b01.lua", 1, false}, {"shifts/tutorial.lua", 0, true}, {"shifts/endless.lua", 0, false}};
    for (const auto& row : rows) {
        auto r = With(row.day);
        r->ApplyUiScreen("revive");
        EXPECT_EQ(r->flow.reviveState, row.offer) << row.day;
        EXPECT_EQ(r->sim->hearts > 0, row.heartsLeft) << row.day;
    }
}
