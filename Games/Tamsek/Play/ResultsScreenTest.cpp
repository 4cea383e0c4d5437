// The results receipt and the upgrade shop drawn for real into an offscreen target: the buttons
// for each situation, the skip, the third-star shake and flash, the figures, and purchases
// against the session's own campaign file.
#include <epoxy/gl.h>
#include <backends/imgui_impl_opengl3.h>
#include <GLFW/glfw3.h>

#include <algorithm>

#include "Games/Tamsek/UI/Controls.h"
#include "Games/Tamsek/UI/Text.h"
#include "Games/Tamsek/Menus/MenusTestSupport.h"
#include "Games/Tamsek/Session/ResultsShop.h"
#include "Games/Tamsek/Session/RoomTestProbe.h"

namespace {

using Tamsek::RoomProbe;
using Tamsek::Screen;
namespace UI = Tamsek::UI;

constexpr int kWidth = 800, kHeight = 450;  // half the design space

// Drives the results and shop screens through a real session and judges them by pixels, recorded
// control rectangles and session state. A test first calls Finish to get a session in s_, then
// adjusts its profile, role or clock, then calls Frame or Click and checks. Until Finish runs
// there is no session, so the other helpers can't be used before it.
class ResultsScreen : public TamsekTest::DrawnSessionAt<kWidth, kHeight> {
protected:
    // Each test makes its session with Finish.
    std::unique_ptr<Tamsek::Session> MakeSession() override {
        // Click finds buttons by id through UI::FindControl, so recording is on before the first
        // frame. TearDown switches it off again, because the flag is global and outlives the test.
        UI::RecordControls = true;
        return nullptr;
    }
    // The grey is set before the base SetUp runs.
    void SetUp() override {
        clearGrey = 0.5f;
        DrawnSessionAt::SetUp();
    }
    // The session may be null here if a test never reached Finish, so the role reset checks s_
    // first. It runs before the base TearDown, while the session still exists.
    void TearDown() override {
        if (imgui_) {
            if (s_) s_->room.SetRole(0);
            UI::RecordControls = false;
        }
        DrawnSessionAt::TearDown();
    }
    // A finished shift of the given day on the results screen, its time fixed at the end.
    void Finish(const std::string& day, bool passed, int stars) {
        // The result is written straight into the simulation, with no shift played. Tests can
        // therefore flip passed or the role afterwards and ask for the buttons again without
        // another Finish.
        s_ = Playing("shifts/" + day + ".lua");
        s_->SetPalette(0);
        Tamsek::ShiftResult& r = s_->sim->result;
        r.passed = passed ? 1 : 0;
        r.stars = stars;
        r.revenue = 240, r.tips = 12, r.served = 9, r.admitted = 10, r.walkouts = 1;
        s_->sim->finished = 1;
        s_->screen = Screen::Results;
        // 100 lies far past the stars and the counting, so a frame shows the settled receipt.
        // Tests of the live clock put this back to -1.
        s_->results.fixedTime = 100;
    }
    // Draws whichever of the two screens the session is on, so a click that opens another screen
    // is followed by the next frame. On any other screen nothing is drawn.
    void Frame() {
        DrawnSessionAt::Frame([&] {
            if (s_->screen == Screen::Shop) s_->DrawShop();
            else if (s_->screen == Screen::Results) s_->DrawResults();
        });
    }
    // The colour at a design point.
    uint32_t At(float x, float y) const { return DrawnSessionAt::At(int(x / 2), int(y / 2)); }
    // Turns a kit colour into the red-high order that At gives, dropping alpha: 0xFF8CE0FF becomes
    // 0xFFE08C. Compare theme colours with pixels only after this step.
    static uint32_t Rgb(uint32_t packed) {  // kit colours keep red in the lowest byte
        return (packed & 0xFF) << 16 | (packed & 0xFF00) | ((packed >> 16) & 0xFF);
    }
    // Compares the three colour channels one by one, with the tolerance included: a difference of
    // 6 passes and 7 fails. Bits above the lowest 24 are ignored.
    static bool Near(uint32_t a, uint32_t b, int tolerance = 6) {
        for (int shift = 0; shift <= 16; shift += 8)
            if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
        return true;
    }
    // Press and release the mouse at a window pixel; the last frame is the one the release lands in.
    void ClickAt(float px, float py) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = ImVec2(px, py);
        Frame();
        io.MouseDown[0] = true;
        Frame();
        io.MouseDown[0] = false;
        Frame();
    }
    void Click(const std::string& id) {
        // Draws once first, so that the control is recorded as the current state places it. The
        // assertion below ends only this helper when the control is missing; the test itself goes
        // on.
        Frame();
        const auto rect = UI::FindControl(id);
        ASSERT_TRUE(rect) << id;
        ClickAt((rect->left + rect->right) / 2, (rect->top + rect->bottom) / 2);
    }
    // Asks for the buttons afresh at each call, so a role change shows without drawing a frame.
    std::vector<std::string> Ids() {
        std::vector<std::string> ids;
        for (const auto& b : ResultsButtons(*s_)) ids.push_back(b.id);
        return ids;
    }
    // Gives the index of an upgrade in the data set, which is what the shop's functions and the
    // selection take. An unknown id fails the test but still returns 0, so the test goes on with
    // the first upgrade.
    int32_t Upgrade(const std::string& id) {
        for (size_t i = 0; i < s_->data.upgrades.size(); ++i)
            if (s_->data.upgrades[i].id == id) return int32_t(i);
        ADD_FAILURE() << id;
        return 0;
    }

};

// Covers the path from the tutorial's receipt into the first real day: the press has to change the
// shift path and also load a simulation and data for b01.
TEST_F(ResultsScreen, TutorialReceiptOpensDayOne) {
    Finish("tutorial", true, 3);
    ASSERT_TRUE(s_->data.shift.tutorial);
    Frame();
    EXPECT_FLOAT_EQ(s_->results.receiptRect.height, 380);
    // The tea cup pops where the stars would be: not the receipt's paper at the slot's centre.
    EXPECT_FALSE(Near(At(522, 242), Rgb(UI::Theme.PanelFill)));
    const auto buttons = ResultsButtons(*s_);
    ASSERT_FALSE(buttons.empty());
    EXPECT_EQ(buttons[0].id, "next");
    EXPECT_EQ(buttons[0].label, "Open day one");
    Click("next");
    EXPECT_EQ(s_->shiftPath, "shifts/b01.lua");
    ASSERT_TRUE(s_->sim);
    EXPECT_EQ(s_->data.shift.id, "b01");
}

// Walks one finished shift through passed, failed, host and client by changing only the state that
// ResultsButtons reads. No frame is drawn, so the positions checked are the list's own design
// units.
TEST_F(ResultsScreen, ButtonsFollowTheSituation) {
    Finish("b01", true, 2);
    auto buttons = ResultsButtons(*s_);
    ASSERT_EQ(buttons.size(), 5u);
    EXPECT_EQ(buttons[0].label, "Next day: " + s_->ShiftData("shifts/b02.lua").shift.name);
    EXPECT_EQ(buttons[1].id, "retry");
    EXPECT_EQ(buttons[2].y, 462);

    s_->sim->result.passed = 0;
    buttons = ResultsButtons(*s_);
    ASSERT_EQ(buttons.size(), 4u);
    // A failed day has no next day to offer: the primary retry takes the lead and the list drops
    // from five buttons to four.
    const std::pair<const char*, float> failed[] = {{"retryPrimary", 292}, {"upgrades", 384}, {"days", 462}, {"title", 552}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(buttons[i].id, failed[i].first);
        EXPECT_EQ(buttons[i].y, failed[i].second);
    }
    EXPECT_TRUE(buttons[0].primary);

    s_->room.SetRole(1);
    EXPECT_EQ(Ids(), (std::vector<std::string>{"room", "onlineShop", "leaveOnline"}));
    s_->room.SetRole(2);
    EXPECT_EQ(Ids(), (std::vector<std::string>{"leaveOnline"}));
    s_->room.SetRole(0);
}

// Even a passed day with three stars leads with the retry when no day follows it.
TEST_F(ResultsScreen, LastDayOffersTheSameDayAgain) {
    Finish("q06", true, 3);
    EXPECT_EQ(Ids().front(), "retryPrimary");
}

// The fourth figure has two forms: stars gained by this shift, or the best so far when the gain is
// 0. Both are read from the profile, not from the shift result.
TEST_F(ResultsScreen, FiguresShowNewStarsOrBest) {
    Finish("b01", true, 2);
    s_->profile.stars["b01"] = 2;
    s_->profile.last_stars_gained = 2;
    auto lines = ResultsLines(*s_);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[3].label, "New stars");
    EXPECT_EQ(lines[3].prefix, "+");
    EXPECT_EQ(lines[3].colour, UI::Theme.Accent);
    s_->profile.last_stars_gained = 0;
    lines = ResultsLines(*s_);
    EXPECT_EQ(lines[3].label, "Best");
    EXPECT_EQ(lines[3].value, 2);
    EXPECT_EQ(lines[3].suffix, " stars");

    // A client: four lines, its own stars to spend.
    s_->room.SetRole(2);
    lines = ResultsLines(*s_);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3].value, s_->profile.SpendableStars());
    s_->room.SetRole(0);
}

// The sampled point is 2 units below the top of the failed layout's upgrades button, which starts
// at 384. Passing the day would move the button away from it.
TEST_F(ResultsScreen, UpgradesBadgeOnlyWithStarsToSpend) {
    Finish("b01", false, 0);
    s_->profile.stars.clear();
    Frame();
    const uint32_t gold = Rgb(UI::Theme.Highlight);
    EXPECT_FALSE(Near(At(1362, 386), gold));
    s_->profile.stars["b02"] = 3;
    Frame();
    EXPECT_TRUE(Near(At(1362, 386), gold));
}

// The calm frame is taken at the settled time, as the base for the flash. The assertions on the
// feel values come first, since a zero flash or shake would make the later checks meaningless.
TEST_F(ResultsScreen, ThirdStarShakesAndFlashes) {
    Finish("b01", true, 3);
    const Tamsek::Feel& f = s_->data.feel;
    ASSERT_GT(f.threeFlash, 0);
    ASSERT_GT(f.threeShake, 0);
    ASSERT_GT(f.threeTime, 0.02f);
    Frame();
    const uint32_t calm = At(4, 4);
    // The third star starts two gaps after the first and needs starLand to come down, so this is
    // 0.01 after it lands. threeTime was checked to be above 0.02, so the effect is still running
    // then.
    s_->results.fixedTime = 2 * f.starGap + f.firstStar + f.starLand + 0.01f;
    Frame();
    EXPECT_GT(std::abs(s_->results.shownShake.x) + std::abs(s_->results.shownShake.y), 0.0f);
    const uint32_t flash = At(4, 4);
    EXPECT_GT((flash >> 16) & 0xFF, ((calm >> 16) & 0xFF) + 20);  // warmer, brighter corner
    // Turning the shake off must leave the flash as it was, so the corner is compared with the
    // earlier flash and not with the calm colour.
    s_->settingValues.screenShake = 0;
    Frame();
    EXPECT_EQ(s_->results.shownShake.x, 0.0f);
    EXPECT_EQ(s_->results.shownShake.y, 0.0f);
    EXPECT_TRUE(Near(At(4, 4), flash, 2));

    // Reduced effects show the final state at once: the third star is gold from the start.
    s_->results.fixedTime = -1;
    // With no fixed time the clock counts from resultsStart, so setting it to the loop's clock
    // puts the receipt at its very beginning.
    s_->feel.resultsStart = s_->loop.clock;
    s_->settingValues.reducedEffects = true;
    Frame();
    EXPECT_GE(ResultsTime(*s_), 1000.0f);
    EXPECT_TRUE(Near(At(600, 242), Rgb(UI::Theme.Highlight)));
    s_->settingValues.reducedEffects = false;
    Frame();
    // Live, at its start: the receipt hangs 54 units higher and its slots are empty.
    EXPECT_TRUE(Near(At(600, 242 - 54), Rgb(UI::Theme.Muted)));
}

// The live clock is needed here, because a fixed time would hide the skip. A skip shows in two
// ways: the results time jumps past 1000, and the feel's counters go to 99, which marks the stars
// and goals as already played.
TEST_F(ResultsScreen, ClickInsideOrPadXSkips) {
    Finish("b01", true, 2);
    s_->results.fixedTime = -1;
    s_->feel.resultsStart = s_->loop.clock;
    const auto handed = [&] { return s_->results.handed; };
    ClickAt(700, 20);  // beside the receipt
    EXPECT_LT(ResultsTime(*s_), 1.0f);
    EXPECT_NE(s_->feel.starsPlayed, 99);
    ClickAt(260, 100);  // on it
    EXPECT_GT(ResultsTime(*s_), 1000.0f);
    EXPECT_EQ(s_->feel.starsPlayed, 99);
    EXPECT_EQ(s_->feel.goalsPlayed, 99);

    // Rewinds the clock and the star counter, so that the 99 checked below can only come from the
    // pad and not from the click before.
    s_->feel.resultsStart = s_->loop.clock;
    s_->feel.starsPlayed = 0;
    s_->seatKeys.padNewAny = 1u << GLFW_GAMEPAD_BUTTON_X;
    Frame();
    s_->seatKeys.padNewAny = 0;
    EXPECT_EQ(s_->feel.starsPlayed, 99);
    EXPECT_EQ(handed().stars, 2);
    EXPECT_EQ(handed().lines, 5);
}

// Follows one wallet through the test. Three stars buy first_bite for 2 and leave 1; spare_counter
// costs 3, so 2 are missing; three more stars make 4, which buys it and leaves 1.
TEST_F(ResultsScreen, ShopBuysAgainstTheCampaignFile) {
    Finish("b01", true, 2);
    s_->spec.dev = false;
    s_->profile.stars = {{"b01", 3}};
    s_->profile.upgrades.clear();
    s_->profile.stars_spent = 0;
    s_->OpenShop(Screen::Results);
    // The buy button exists only for the selected upgrade and carries its id, so the selection is
    // set before the click.
    s_->shop.selection = Upgrade("first_bite");
    Frame();
    EXPECT_EQ(s_->shop.shownStars, 3);
    Click("buyfirst_bite");
    EXPECT_EQ(s_->shop.shownStars, 1);  // the frame of the press already shows what is left
    // Reads the file back from disk, which proves that the purchase was saved and not just kept in
    // the session's profile.
    const Tamsek::CampaignProfile saved = Tamsek::CampaignProfile::Load(dir / "campaign.ini");
    EXPECT_EQ(saved.upgrades, (std::vector<std::string>{"first_bite"}));
    EXPECT_EQ(saved.stars_spent, 2);
    EXPECT_EQ(ShopStatus(*s_, Upgrade("first_bite")), "Yours. It works on every day it suits.");
    EXPECT_EQ(ShopBuyLabel(*s_, Upgrade("first_bite")), "Owned");

    // Stars short: the status says how many more, and Y buys nothing.
    const int32_t counter = Upgrade("spare_counter");
    s_->shop.selection = counter;
    EXPECT_EQ(ShopStatus(*s_, counter), "Earn 2 more stars.");
    EXPECT_FALSE(ShopBuyable(*s_, counter));
    // The bit stays set until it is cleared below, so both frames see Y down. The first has too
    // few stars and the second has enough.
    s_->seatKeys.padNewAny = 1u << GLFW_GAMEPAD_BUTTON_Y;
    Frame();
    EXPECT_EQ(s_->profile.upgrades.size(), 1u);
    // With the stars, Y buys.
    s_->profile.stars["b02"] = 3;
    Frame();
    s_->seatKeys.padNewAny = 0;
    EXPECT_EQ(s_->profile.upgrades.size(), 2u);

    // A closed restaurant.
    const int32_t guard = Upgrade("heat_guard");
    EXPECT_EQ(ShopStatus(*s_, guard), "Opens with Koshary.");
    EXPECT_EQ(ShopBuyLabel(*s_, guard), "Bring it home  /  4 stars");
    EXPECT_FALSE(ShopBuyable(*s_, guard));
}

// Owns everything except first_bite, so this one purchase completes the set. The second try is
// refused because the upgrade is already owned, and it must add neither a sound event nor a toast.
TEST_F(ResultsScreen, LastUpgradeUnlocksItsTrophyOnce) {
    Finish("b01", true, 2);
    s_->profile.upgrades.clear();
    for (const auto& u : s_->data.upgrades)
        if (u.id != "first_bite") s_->profile.upgrades.push_back(u.id);
    s_->profile.stars = {{"b01", 3}};
    s_->profile.stars_spent = 0;
    s_->profile.trophy.clear();
    s_->trophies.toasts.clear();
    s_->recorder.path = "unused.wav";  // a recording takes the shop's sound event
    s_->soundEvents.events.clear();
    EXPECT_TRUE(BuyShopUpgrade(*s_, Upgrade("first_bite")));
    EXPECT_EQ(s_->profile.trophy.count("shopkeeper"), 1u);
    EXPECT_FALSE(BuyShopUpgrade(*s_, Upgrade("first_bite")));
    EXPECT_EQ(s_->soundEvents.events, std::deque<int32_t>{Tamsek::SoundEventRing::kBought})
        << "one event for the one purchase";
    s_->recorder.path.clear();
    EXPECT_EQ(std::count_if(s_->trophies.toasts.begin(), s_->trophies.toasts.end(),
                            [](const auto& t) { return t.id == "shopkeeper"; }),
              1);
}

// A host's purchase clears every ready mark, raises the revision by one and refreshes the wallet,
// 3 - 2 = 1. The room lists owned upgrades by index, while the campaign file keeps their ids.
TEST_F(ResultsScreen, HostPurchaseTellsTheRoomAndClientsOnlyLook) {
    Finish("b01", true, 2);
    s_->profile.stars = {{"b01", 3}};
    s_->profile.upgrades.clear();
    s_->profile.stars_spent = 0;
    s_->room.SetRole(1);
    RoomProbe::Host(s_->room).ready.fill(1);
    const int32_t revision = RoomProbe::Host(s_->room).revision;
    EXPECT_TRUE(BuyShopUpgrade(*s_, Upgrade("first_bite")));
    for (uint8_t r : RoomProbe::Host(s_->room).ready) EXPECT_EQ(r, 0);
    EXPECT_EQ(RoomProbe::Host(s_->room).revision, revision + 1);
    EXPECT_EQ(RoomProbe::Host(s_->room).wallet, 1u);
    EXPECT_EQ(RoomProbe::Host(s_->room).ownedUpgrades, std::vector<int32_t>{Upgrade("first_bite")});

    s_->room.SetRole(2);
    RoomProbe::Client(s_->room).rosterReceived = false;
    s_->screen = Screen::Shop;
    Frame();
    EXPECT_EQ(s_->shop.shownStars, -1);  // "Syncing..."
    RoomProbe::Client(s_->room).rosterReceived = true;
    // Seven stars would cover the counter's price of 3, so the refusal below comes from being a
    // client and not from the wallet.
    RoomProbe::Client(s_->room).wallet = 7;
    RoomProbe::Client(s_->room).ownedUpgrades = {Upgrade("first_bite")};
    Frame();
    EXPECT_EQ(s_->shop.shownStars, 7);
    const int32_t counter = Upgrade("spare_counter");
    EXPECT_FALSE(ShopBuyable(*s_, counter));
    EXPECT_EQ(ShopBuyLabel(*s_, counter), "Host purchases this upgrade");
    EXPECT_TRUE(ShopOwned(*s_, Upgrade("first_bite")));
    s_->room.SetRole(0);
}

// With seven upgrades left the last index is 6, so a stored 9 is pulled back to it when the shop
// is drawn.
TEST_F(ResultsScreen, StoredSelectionIsClampedToTheList) {
    Finish("b01", true, 2);
    s_->data.upgrades.resize(7);
    s_->screen = Screen::Shop;
    s_->shop.selection = 9;
    Frame();
    EXPECT_EQ(s_->shop.selection, 6);
}

}  // namespace
