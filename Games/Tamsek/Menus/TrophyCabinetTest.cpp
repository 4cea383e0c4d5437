// Trophy pictures, the toast, the cabinet and the trophy sheet, drawn for real and read back.
#include <string>
#include <vector>

#include "Games/Tamsek/Data/Art/InterfaceAssets.h"
#include "Games/Tamsek/Menus/MenusTestSupport.h"
#include "Games/Tamsek/UI/Controls.h"

namespace {

using Tamsek::Screen;
using TamsekTest::DrawnSession;

class TrophyCabinet : public DrawnSession {
protected:
    std::vector<uint32_t> Art(const std::string& icon, bool unlocked, const std::string& goal = "") {
        CanvasFrame([&](Tamsek::UI::Canvas& c) { s_->TrophyArt(c, icon, 200, 20, 400, unlocked, goal); });
        return Square(200, 20, 400);
    }
    // Lit pixels of the last frame inside a pixel rectangle, and outside it.
    std::pair<int, int> LitInside(int left, int top, int right, int bottom) const {
        int in = 0, out = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                if (At(x, y) == 0) continue;
                (x >= left && x < right && y >= top && y < bottom ? in : out) += 1;
            }
        return {in, out};
    }
};

TEST_F(TrophyCabinet, IconsMatchExactlyAndLockedAddsOnlyTheVeil) {
    const std::vector<uint32_t> star = Art("star", true);
    EXPECT_EQ(Art("no_such_icon", true), star);
    EXPECT_EQ(Art("Star", true), star) << "names differ in case";
    EXPECT_NE(Art("moon", true), star);
    // The moon's bite is Paper, so it matches the square around it.
    Art("moon", true);
    EXPECT_EQ(At(int((200 + 0.72f * 400) / 2), int((20 + 0.3f * 400) / 2)), 0xFAF5E6u);
    // "table" is the plain patio-table card, with no square of its own.
    const std::vector<uint32_t> table = Art("table", true);
    CanvasFrame([&](Tamsek::UI::Canvas& c) { s_->UpgradeArt(c, "patio_table", 200, 20, 400, false); });
    EXPECT_EQ(Square(200, 20, 400), table);
    // Locked: the same drawing under a veil and the lock mark; a goal adds its badge.
    const std::vector<uint32_t> locked = Art("star", false);
    EXPECT_NE(locked, star);
    EXPECT_NE(Art("star", true, "25"), star);
    EXPECT_NE(Art("table", false, "10"), table);
}

TEST_F(TrophyCabinet, TheToastSitsTopCentreInPlayAndBottomRightOnMenus) {
    s_->trophies.toasts = {{"first_cup", 4.0f}};
    s_->screen = Screen::Title;
    Frame([&] { s_->DrawTrophyToast(); });
    // Panel (1196, 792) 380 x 84 in design units: half that in pixels.
    auto [in, out] = LitInside(598, 396, 788, 442);
    EXPECT_GT(in, 5000);
    EXPECT_EQ(out, 0);
    s_->screen = Screen::Play;
    Frame([&] { s_->DrawTrophyToast(); });
    std::tie(in, out) = LitInside(300, 48, 490, 94);
    EXPECT_GT(in, 5000);
    EXPECT_EQ(out, 0);
    EXPECT_LT(s_->trophies.toasts[0].seconds, 4.0f);

    s_->trophies.toasts = {{"no_longer_defined", 4.0f}, {"first_cup", 4.0f}};
    Frame([&] { s_->DrawTrophyToast(); });
    EXPECT_EQ(Lit(), 0);
    ASSERT_EQ(s_->trophies.toasts.size(), 1u);
    EXPECT_EQ(s_->trophies.toasts[0].id, "first_cup");
}

// The toast stays above the screen it covers: the title's Credits card, under the toast's corner,
// does not come over it when the title opens again (a screen window that appears takes the
// focus, and ImGui brings a focused window to the front).
TEST_F(TrophyCabinet, TheToastStaysOverTheTitlesCreditsCard) {
    // Where the Credits card (1142, 742, 156 x 116) and the toast (1196, 792, 380 x 84) overlap,
    // a little inside, in pixels.
    const auto corner = [this] {
        std::vector<uint32_t> out;
        for (int y = 400; y < 426; ++y)
            for (int x = 602; x < 646; ++x) out.push_back(At(x, y));
        return out;
    };
    s_->settingValues.reducedEffects = true;  // no fade between the screens
    s_->screen = Screen::Title;
    s_->trophies.toasts = {{"first_cup", 60.0f}};
    Frame([&] { s_->DrawTrophyToast(); });
    const std::vector<uint32_t> toast = corner();
    const std::vector<Tamsek::TrophyToast> waiting = s_->trophies.toasts;
    s_->trophies.toasts.clear();
    Frame([&] { s_->DrawSheets(); });
    ASSERT_NE(corner(), toast) << "the card is there";
    s_->trophies.toasts = waiting;
    for (const Screen away : {Screen::Help, Screen::Trophies}) {
        SCOPED_TRACE(int(away));
        s_->screen = Screen::Title;
        Frame([&] { s_->DrawSheets(); });
        EXPECT_EQ(corner(), toast) << "the title as the toast arrives";
        s_->screen = away;
        Frame([&] { s_->DrawSheets(); });
        s_->screen = Screen::Title;
        for (int i = 0; i < 3; ++i) Frame([&] { s_->DrawSheets(); });
        EXPECT_EQ(corner(), toast) << "the title opened again under the toast";
    }
}

// A hidden or frame-counted run counts the toast down by the fixed frame however slowly frames
// come; an interactive run by the frame time it is given.
TEST_F(TrophyCabinet, AFixedStepRunCountsTheToastByFrames) {
    const Tamsek::UI::Restore<bool> keep(Tamsek::UI::FixedFrames);
    ImGui::GetIO().DeltaTime = 0.5f;  // a loaded machine's frame
    s_->screen = Screen::Title;
    for (const bool fixedStep : {true, false}) {
        s_->spec.fixedStep = fixedStep;
        s_->trophies.toasts = {{"first_cup", 4.0f}};
        for (int frame = 0; frame < 3; ++frame) Frame([&] { s_->DrawSheets(); });
        ASSERT_EQ(s_->trophies.toasts.size(), 1u) << fixedStep;
        EXPECT_NEAR(s_->trophies.toasts[0].seconds, fixedStep ? 4.0f - 3.0f / 60 : 2.5f, 1e-5f) << fixedStep;
    }
    ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
}

TEST_F(TrophyCabinet, TheCabinetDrawsACardPerTrophy) {
    s_->screen = Screen::Trophies;
    s_->profile.trophy = {s_->data.achievements[0].id};
    Frame([&] { s_->DrawTrophies(); });
    for (const Tamsek::AchievementDef& a : s_->data.achievements)
        EXPECT_TRUE(Tamsek::UI::FindControl("trophy" + a.id).has_value()) << a.id;
    ASSERT_TRUE(Tamsek::UI::FindControl("trophiesBack").has_value());
    // The first card's picture: its Paper square beside the tea glass.
    EXPECT_EQ(At((48 + 6 + 6) / 2, (160 + 24 + 48) / 2), 0xFAF5E6u);
}

TEST_F(TrophyCabinet, ASheetPagePastTheLastIsOnlyBackground) {
    const size_t trophies = s_->data.achievements.size();
    ASSERT_GT(trophies, 21u);
    s_->fixture.trophySheetPage = int32_t(trophies / 21 + 1);
    Frame([&] { s_->DrawSheets(); });
    for (int y = 0; y < kHeight; y += 3)
        for (int x = 0; x < kWidth; x += 3) ASSERT_EQ(At(x, y), 0xFFFCF0u) << x << "," << y;
    // The last page holds what is left: its first cell is drawn, the next one is not.
    s_->fixture.trophySheetPage = int32_t(trophies / 21);
    Frame([&] { s_->DrawSheets(); });
    const size_t left = trophies % 21;
    ASSERT_GT(left, 0u);
    EXPECT_NE(At((256 * int(left - 1) + 20 + 4) / 2, (20 + 108) / 2), 0xFFFCF0u);
    EXPECT_EQ(At((256 * int(left) + 20 + 4) / 2, (20 + 108) / 2), 0xFFFCF0u);
}

// Authored pictures in the art index replace the drawn dish and upgrade pictures in the pixel
// look only; a trophy's art shows whenever it exists.
TEST_F(TrophyCabinet, ArtPicturesReplaceTheDrawingsInThePixelLook) {
    auto icon = [&] {
        CanvasFrame([&](Tamsek::UI::Canvas& c) { c.Icon(200, 20, "koshary", 400); });
        return Square(200, 20, 400);
    };
    auto upgrade = [&] {
        CanvasFrame([&](Tamsek::UI::Canvas& c) { s_->UpgradeArt(c, "larger_pots", 200, 20, 400, true); });
        return Square(200, 20, 400);
    };
    std::vector<uint32_t> drawn[2][3];
    for (int palette : {0, 1}) {
        s_->SetPalette(palette);
        drawn[palette][0] = icon();
        drawn[palette][1] = upgrade();
        drawn[palette][2] = Art("gear", true);
    }
    Vorn::Testing::TempDir art("tamsek-art");
    const std::string png = Vorn::Testing::ReadBytes(Vorn::Testing::SourceDir() / "Games/Tamsek/Brand/app-icon.png");
    for (const char* name : {"dish_koshary.png", "upgrade_larger_pots.png", "trophy_gear.png"})
        Vorn::Testing::WriteBytes(art / "Icons" / name, png);
    Tamsek::LoadFolderTextures(art / "Icons");
    ASSERT_NE(Tamsek::ArtIndex::Find("dish:koshary"), 0u);
    s_->SetPalette(0);
    EXPECT_EQ(icon(), drawn[0][0]);
    EXPECT_EQ(upgrade(), drawn[0][1]);
    EXPECT_NE(Art("gear", true), drawn[0][2]);
    s_->SetPalette(1);
    EXPECT_NE(icon(), drawn[1][0]);
    EXPECT_NE(upgrade(), drawn[1][1]);
    EXPECT_NE(Art("gear", true), drawn[1][2]);
}

}  // namespace
