// The day planner: the star-shop notice, locked days, chapter tabs, starting a day from its card
// and the tag row's fitting, drawn on a real session and read back.
#include <imgui_internal.h>

#include <string>
#include <vector>

#include "Games/Tamsek/Menus/ScreensTestSupport.h"

namespace {

using Tamsek::Screen;

class Lobby : public TamsekTest::ScreenSession {
protected:
    void SetUp() override {
        ScreenSession::SetUp();
        if (IsSkipped()) return;
        s_->spec.dev = false;
        s_->profile.star_shop_notice = false;
        s_->screen = Screen::Lobby;
    }
    bool ClickLobby(const std::string& id) {
        return Click(id, [this] { s_->DrawLobby(); });
    }
    // The lit pixel box of the last frame: left, top, right, bottom (exclusive), in pixels.
    std::array<int, 4> LitBox() const {
        std::array<int, 4> box = {kWidth, kHeight, 0, 0};
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (At(x, y) != 0) {
                    box[0] = std::min(box[0], x);
                    box[1] = std::min(box[1], y);
                    box[2] = std::max(box[2], x + 1);
                    box[3] = std::max(box[3], y + 1);
                }
        return box;
    }
};

TEST_F(Lobby, TheStarShopNoticeStandsUntilGotItAndItsCountNeverGoesBelowZero) {
    s_->profile.star_shop_notice = true;
    s_->profile.stars_spent = 40;
    EXPECT_EQ(s_->profile.SpendableStars(), 0);
    Frame([this] { s_->DrawLobby(); });
    EXPECT_TRUE(Has("starNotice"));
    EXPECT_FALSE(Has("open")) << "nothing of the planner while the notice stands";
    ASSERT_TRUE(ClickLobby("starNotice"));
    EXPECT_FALSE(s_->profile.star_shop_notice);
    EXPECT_FALSE(Tamsek::CampaignProfile::Load(dir / "campaign.ini").star_shop_notice) << "saved";
    Tamsek::UI::NamedControls().clear();
    Frame([this] { s_->DrawLobby(); });
    EXPECT_TRUE(Has("open"));
}

TEST_F(Lobby, ALockedDayCannotBeStartedOrArranged) {
    const std::vector<std::string> days = s_->PlayableShifts();
    ASSERT_GT(days.size(), 2u);
    s_->shiftIndex = 1;
    ASSERT_FALSE(s_->ShiftUnlocked(days[1]));
    const std::string id = s_->ShiftData(days[1]).shift.id;
    for (const std::string& control : {std::string("open"), std::string("planningArrange"), "day" + id, "day" + id}) {
        ASSERT_TRUE(ClickLobby(control)) << control;
        EXPECT_EQ(s_->screen, Screen::Lobby) << control;
    }
    EXPECT_EQ(s_->shiftIndex, 1);
}

TEST_F(Lobby, TabsSelectTheirFirstDayAndASecondPressOnTheSelectedCardStartsIt) {
    const std::vector<std::string> days = s_->PlayableShifts();
    ASSERT_TRUE(ClickLobby("chapter4"));
    EXPECT_EQ(s_->shiftIndex, std::min(int(days.size()) - 1, 24));
    ASSERT_TRUE(ClickLobby("chapter1"));
    EXPECT_EQ(s_->shiftIndex, 6);
    EXPECT_EQ(s_->seatKeys.dayPage, 1);

    ASSERT_TRUE(ClickLobby("chapter0"));
    const std::string first = s_->ShiftData(days[0]).shift.id;
    const std::string second = s_->ShiftData(days[1]).shift.id;
    ASSERT_TRUE(ClickLobby("day" + second));
    EXPECT_EQ(s_->shiftIndex, 1) << "a press selects, even a locked day";
    EXPECT_EQ(s_->screen, Screen::Lobby);
    ASSERT_TRUE(ClickLobby("day" + first));
    EXPECT_EQ(s_->shiftIndex, 0);
    EXPECT_EQ(s_->screen, Screen::Lobby) << "the first press only selects";
    ASSERT_TRUE(ClickLobby("day" + first));
    EXPECT_NE(s_->screen, Screen::Lobby);
    EXPECT_EQ(s_->shiftPath, days[0]);
}

TEST_F(Lobby, APageTurnedByPadFocusesItsFirstCard) {
    const std::vector<std::string> days = s_->PlayableShifts();
    ASSERT_GT(days.size(), 7u);
    s_->shiftIndex = 6;
    s_->seatKeys.dayPageByPad = true;
    Frame([this] { s_->DrawLobby(); });
    EXPECT_FALSE(s_->seatKeys.dayPageByPad);
    ImGuiWindow* window = ImGui::FindWindowByName("##tamsek_lobby");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(ImGui::GetCurrentContext()->NavId, window->GetID(("##day" + s_->ShiftData(days[6]).shift.id).c_str()));
    Frame([this] { s_->DrawLobby(); });
    EXPECT_EQ(s_->shiftIndex, 6);
}

TEST_F(Lobby, TagRowsShrinkToFitTheCard) {
    Tamsek::DataSet day = s_->ShiftData(s_->PlayableShifts()[0]);
    ASSERT_FALSE(day.shift.recipes.empty());
    struct Case {
        int incidents, lesson;
        bool recipes;
        float size, top;
    };
    // Four incident kinds leave room for one recipe: five tags at 56 need 304 > 248 units.
    const Case cases[] = {{15, 0, true, 44.8f, 105.6f}, {7, 4, true, 44.8f, 105.6f}, {15, 0, false, 56, 100},
                          {3, 1, false, 56, 100}};
    for (const Case& c : cases) {
        day.shift.incidents = c.incidents;
        day.shift.incidentLesson = c.lesson;
        if (!c.recipes) day.shift.recipes.clear();
        int tags = 0;
        for (int bit = 1; bit <= 8; bit <<= 1) tags += ((c.incidents | (c.lesson ? 1 << (c.lesson - 1) : 0)) & bit) != 0;
        if (c.recipes) tags += std::max(1, std::min(3, 5 - tags));
        CanvasFrame([&](Tamsek::UI::Canvas& canvas) { s_->DrawDayTags(canvas, day, 400, 100, 56, 248); });
        const std::array<int, 4> box = LitBox();
        const float width = float(tags) * (c.size + 6) - 6;
        // Pixels are half a design unit; the box may lose a pixel to anti-aliasing.
        EXPECT_NEAR(box[2] * 2, 400 + width / 2, 3) << c.incidents;
        EXPECT_NEAR(box[1] * 2, c.top, 3) << c.incidents;
        EXPECT_NEAR(box[3] * 2, c.top + c.size, 3) << c.incidents;
    }
}

}  // namespace
