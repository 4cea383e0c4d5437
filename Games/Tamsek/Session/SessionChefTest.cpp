// The saved chef, the chef creator's confirm, the title's entries and the service window.
#include "Games/Tamsek/Session/ChefProfile.h"
#include "Games/Tamsek/Session/RoomTestProbe.h"
#include "Games/Tamsek/Session/SessionTestSupport.h"

using namespace Tamsek;

namespace {
// Checks the saved chef from name cleaning to the kitchen, then the routes out of the title and
// the countdown that opens service. The tests set profile, screen or loop fields directly and call
// one session method at a time, so each later step builds on the state left by the one before.
// Saving is confirmed by loading the campaign file afresh.
class ChefProfile : public TamsekTest::SessionTest {};

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}
}  // namespace

TEST_F(ChefProfile, NamesAreCleanedAndCutOnALetter) {
    const std::string alef = "\xD8\xA7";  // two bytes
    const struct {
        std::string in, out;
    } cases[] = {
        {Repeat(alef, 30), Repeat(alef, 12)},
        {";=;==;", "Chef"},
        {"", "Chef"},
        {"Po;s=y\t\n", "Posy"},
        {Repeat("a", 23) + alef, Repeat("a", 23)},  // the letter would end at byte 25
        {Repeat("a", 22) + alef + "b", Repeat("a", 22) + alef},
        {Repeat("a", 30), Repeat("a", 24)},
    };
    // Thirty two-byte letters make 60 bytes; byte 24 starts the 13th letter, so 12 stay whole. In
    // the case ending in "b", byte 24 is the "b" itself, so the letter before it fits exactly and
    // is kept.
    for (const auto& c : cases) {
        const std::string got = CleanChefName(c.in);
        EXPECT_EQ(got, c.out) << c.in;
        EXPECT_LE(got.size(), 24u);
    }
}

TEST_F(ChefProfile, ConfirmSavesTheChefAndDressesTheKitchenChef) {
    auto s = Playing();
    s->profile.chef_name = Repeat("\xD8\xA8", 30);
    // Negative means not chosen yet: the confirm turns the build into 1 and the style then follows
    // it.
    s->profile.chef_build = -1;
    s->profile.chef_style = -1;
    s->profile.chef_hat = 0x102;  // only the low byte is a look
    s->ApplyChefProfile();
    EXPECT_EQ(s->profile.chef_name, Repeat("\xD8\xA8", 12));
    EXPECT_EQ(s->profile.chef_build, 1);
    EXPECT_EQ(s->profile.chef_style, 1);
    EXPECT_TRUE(s->profile.chef_created);
    const CampaignProfile saved = CampaignProfile::Load(dir / "campaign.ini");
    EXPECT_EQ(saved.chef_name, s->profile.chef_name);
    EXPECT_EQ(s->sim->chefs[0].name, s->profile.chef_name);
    // 0x102 & 0xFF is 2, and the kitchen chef and LocalChef must agree on it.
    EXPECT_EQ(s->sim->chefs[0].look[0], 2);
    EXPECT_EQ(s->LocalChef().look[0], 2);
    EXPECT_TRUE(s->LocalChef().twoHands);
    for (const AchievementDef& a : s->data.achievements)
        if (a.kind == "chef") EXPECT_TRUE(s->profile.trophy.count(a.id)) << a.id;

    // LocalChef supplies the fallback name itself, so it holds even for a profile that was never
    // confirmed.
    s->profile.chef_name.clear();
    EXPECT_EQ(s->LocalChef().name, "Chef");
    s->profile.chef_build = 0;
    s->profile.chef_style = -1;
    EXPECT_FALSE(s->LocalChef().twoHands) << "a negative style follows the build";
}

TEST_F(ChefProfile, TitlePlayEntry) {
    auto s = Make();
    s->profile = CampaignProfile{};
    s->PlayFromTitle();
    EXPECT_EQ(s->screen, Screen::Chef) << "no chef yet: the creator comes first";

    s->profile.chef_created = true;
    s->screen = Screen::Title;
    s->PlayFromTitle();
    EXPECT_EQ(s->shiftPath, "shifts/tutorial.lua");
    EXPECT_EQ(s->data.shift.id, "tutorial");
    ASSERT_TRUE(s->sim);
    // The first day opens with its film, then plays.
    EXPECT_EQ(s->screen, Screen::Story);
    EXPECT_EQ(s->story.returnTo, Screen::Play);

    s->screen = Screen::Title;
    // A star on record takes the next call past the tutorial and on to the lobby.
    s->profile.stars["b01"] = 1;
    s->PlayFromTitle();
    EXPECT_EQ(s->screen, Screen::Lobby);
    const std::vector<std::string> days = s->PlayableShifts();
    ASSERT_FALSE(days.empty());
    // Every day counts as unlocked until the day list decides otherwise: the last one is chosen.
    int32_t last = -1;
    // Repeats the search over the whole day list, again without stopping at the first hit, to find
    // the last open day.
    for (size_t i = 0; i < days.size(); ++i)
        if (s->ShiftUnlocked(days[i])) last = int32_t(i);
    EXPECT_EQ(s->shiftIndex, last);
    EXPECT_EQ(s->seatKeys.dayPage, last / 6);

    // Developer mode skips the search for an open day, so the index keeps its starting value of 0.
    s->spec.dev = true;
    s->PlayFromTitle();
    EXPECT_EQ(s->shiftIndex, 0) << "developer mode starts the planner at the first day";
}

TEST_F(ChefProfile, NetworkEntry) {
    auto s = Make();
    s->profile.chef_created = false;
    // An old status is planted to show that entering the network clears it.
    s->room.SetStatus("old");
    s->OpenNetwork();
    EXPECT_EQ(s->screen, Screen::Chef);
    EXPECT_EQ(s->chefCreator.returnTo, Screen::Network);
    EXPECT_TRUE(RoomProbe::Options(s->room).relayRoom);
    EXPECT_TRUE(s->room.Status().empty());
    s->profile.chef_created = true;
    s->OpenNetwork();
    EXPECT_EQ(s->screen, Screen::Network);
}

TEST_F(ChefProfile, ServiceWindowOpensOnceWhenTheCountdownEnds) {
    auto s = Playing();
    s->flow.introTip = -1;
    ASSERT_TRUE(s->sim->IsLessonDone());
    s->sim->clockHeld = 1;
    // Two steps of 0.3 spend this: the first leaves 0.2 with the clock still held, the second is
    // clamped to 0 and opens the window.
    s->loop.windowCountdown = 0.5f;
    s->toasts.clear();
    s->OpenWindow(0.3f);
    EXPECT_TRUE(s->sim->clockHeld);
    EXPECT_NEAR(s->loop.windowCountdown, 0.2f, 1e-5);
    s->OpenWindow(0.3f);
    EXPECT_FALSE(s->sim->clockHeld);
    EXPECT_EQ(s->loop.windowCountdown, 0.0f);
    EXPECT_TRUE(HasToast(*s, "The window is open. Welcome your guests!"));
    s->sim->clockHeld = 1;  // held again: a spent countdown opens nothing
    s->toasts.clear();
    s->OpenWindow(1.0f);
    EXPECT_TRUE(s->sim->clockHeld);
    EXPECT_TRUE(s->toasts.empty());

    // Paused or on a client the countdown waits.
    s->loop.windowCountdown = 0.1f;
    s->paused = true;
    s->OpenWindow(1.0f);
    // Exact equality holds because the early return comes before anything is subtracted.
    EXPECT_EQ(s->loop.windowCountdown, 0.1f);
    s->paused = false;
    // Role 2 is the client, whose countdown must not run locally.
    s->room.SetRole(2);
    s->OpenWindow(1.0f);
    EXPECT_EQ(s->loop.windowCountdown, 0.1f);
    EXPECT_TRUE(s->sim->clockHeld);
    s->room.SetRole(0);
}

TEST_F(ChefProfile, LearnedPracticeIsRemembered) {
    auto s = Playing();
    // Erased first so that the mark checked below is known to come from OpenWindow.
    s->profile.intro.erase("hands_on");
    s->sim->handsOnDone = 1;
    s->OpenWindow(0.01f);
    EXPECT_TRUE(s->profile.IntroSeen("hands_on"));
    EXPECT_TRUE(CampaignProfile::Load(dir / "campaign.ini").IntroSeen("hands_on"));
}
