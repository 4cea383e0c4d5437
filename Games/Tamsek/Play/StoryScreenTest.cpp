// The story and credits screens drawn for real into an offscreen target and read back: the fade,
// the film bars, subtitles-only mode and the credits' replay buttons.
#include <epoxy/gl.h>
#include <backends/imgui_impl_opengl3.h>
#include <GLFW/glfw3.h>

#include "Games/Tamsek/UI/Controls.h"
#include "Games/Tamsek/UI/Text.h"
#include "Games/Tamsek/Menus/MenusTestSupport.h"
#include "Games/Tamsek/Play/StoryScreen.h"

namespace {

using Tamsek::Screen;
namespace UI = Tamsek::UI;

constexpr uint32_t kFilm = 0x0E0A08;

// Over a grey clear, with the controls recorded so that buttons can be pressed by name.
class StoryScreen : public TamsekTest::DrawnSessionAt<320, 180> {
protected:
    void SetUp() override {
        UI::RecordControls = true;
        clearGrey = 0.5f;
        DrawnSessionAt::SetUp();
    }
    void TearDown() override {
        DrawnSessionAt::TearDown();
        UI::RecordControls = false;
    }
    void Click(const std::string& id) {
        const auto rect = UI::FindControl(id);
        ASSERT_TRUE(rect) << id;
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = ImVec2((rect->left + rect->right) / 2, (rect->top + rect->bottom) / 2);
        Frame([&] { s_->DrawCredits(); });
        io.MouseDown[0] = true;
        Frame([&] { s_->DrawCredits(); });
        io.MouseDown[0] = false;
        if (s_->screen == Screen::Credits) Frame([&] { s_->DrawCredits(); });
    }
};

}  // namespace

TEST_F(StoryScreen, FadeBarsAndSubtitlesOnly) {
    ASSERT_TRUE(s_->StartStory("cinematics/opening.lua", Screen::Title, false));
    auto story = [&] { s_->DrawStory(false); };
    s_->story.time = 0;
    Frame(story);
    EXPECT_EQ(At(160, 90), 0u) << "black at the start";
    EXPECT_EQ(At(5, 2), 0u) << "no bars yet";

    // At 0.8 s the bars are 9 % of the window: 16 rows at each edge.
    s_->story.time = 0.8f;
    Frame(story);
    EXPECT_EQ(At(5, 0), kFilm);
    EXPECT_EQ(At(5, 15), kFilm);
    EXPECT_NE(At(5, 17), kFilm);
    EXPECT_EQ(At(5, 179), kFilm);
    EXPECT_EQ(At(5, 164), kFilm);
    EXPECT_NE(At(5, 162), kFilm);

    // Over the last 1.6 s they close again.
    s_->story.time = s_->story.stage->scene.duration;
    Frame(story);
    EXPECT_NE(At(5, 0), kFilm);

    s_->story.time = 0.8f;
    Frame([&] { s_->DrawStory(true); });
    EXPECT_NE(At(5, 0), kFilm) << "subtitles only: no bars";
}

TEST_F(StoryScreen, WatchEndingWaitsForTheEndingOrTheLastDay) {
    s_->OpenCredits(Screen::Title, false);
    Frame([&] { s_->DrawCredits(); });
    Click("endingReplay");
    EXPECT_EQ(s_->screen, Screen::Credits) << "disabled before the ending was seen";
    // Either a star on the last day or the ending seen once opens it.
    for (const bool star : {true, false}) {
        SCOPED_TRACE(star ? "a star on q06" : "the ending seen");
        s_->profile.stars.erase("q06");
        s_->profile.intro.erase("story.ending");
        if (star) s_->profile.stars["q06"] = 1;
        else s_->profile.MarkIntroSeen("story.ending");
        s_->OpenCredits(Screen::Title, false);
        Frame([&] { s_->DrawCredits(); });
        Click("endingReplay");
        EXPECT_EQ(s_->screen, Screen::Story);
        EXPECT_EQ(s_->story.scene, "cinematics/ending.lua");
        EXPECT_EQ(s_->story.returnTo, Screen::Credits);
        EXPECT_FALSE(s_->story.record);
    }
}

// The session hands its fixed step to the credits: a hidden or frame-counted run scrolls the roll
// by 1/60 s a frame whatever the wall-clock frame took (the roll's own rule: CreditsScreenTest).
TEST_F(StoryScreen, TheCreditsStickScrollsByTheFixedFrameInFixedStepRuns) {
    joysticks.pads[0].present = true;
    float& stick = joysticks.pads[0].state.axes[GLFW_GAMEPAD_AXIS_RIGHT_Y];
    auto scrolled = [&](bool fixedStep, float frameTime) {
        s_->spec.fixedStep = fixedStep;
        ImGui::GetIO().DeltaTime = frameTime;
        s_->OpenCredits(Screen::Title, false);
        stick = 0;
        for (int i = 0; i < 2; ++i) Frame([&] { s_->DrawCredits(); });  // the roll back at its top
        const float top = s_->story.roll.scroll;
        stick = 1;
        for (int i = 0; i < 4; ++i) Frame([&] { s_->DrawCredits(); });
        return s_->story.roll.scroll - top;
    };
    const float reference = scrolled(false, 1.0f / 60.0f);  // an interactive run at 60 frames a second
    ASSERT_GT(reference, 0.0f) << "the stick scrolls the roll";
    EXPECT_FLOAT_EQ(scrolled(true, 0.1f), reference) << "a fixed-step run ignores a slow frame";
    ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
}

TEST_F(StoryScreen, SpeakerTagSitsAtTheBoxCornerOfTheReadingDirection) {
    ASSERT_TRUE(s_->StartStory("cinematics/opening.lua", Screen::Title, false));
    s_->story.time = 1.5f;  // the regular's greeting
    const auto* line = Tamsek::CinematicScene::LineAt(s_->story.stage->scene, s_->story.time);
    ASSERT_TRUE(line);
    EXPECT_FALSE(Tamsek::StorySpeakerLabel(s_->story.stage.get(), *line).first.empty());
    // The mean column of the tag's colour in the lower half of the window.
    auto tagColumn = [&] {
        const uint32_t accent = UI::Theme.Accent & 0xFFFFFF;
        const uint32_t want = (accent & 0xFF) << 16 | (accent & 0xFF00) | (accent >> 16 & 0xFF);
        double sum = 0;
        int n = 0;
        for (int y = 90; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (At(x, y) == want) sum += x, ++n;
        return n > 0 ? sum / n : -1.0;
    };
    Frame([&] { s_->DrawStory(true); });
    const double english = tagColumn();
    UI::Restore<int> arabic(UI::Language, 1);
    Frame([&] { s_->DrawStory(true); });
    const double right = tagColumn();
    ASSERT_GT(english, 0);
    EXPECT_LT(english, kWidth / 2);
    EXPECT_GT(right, kWidth / 2) << "in Arabic the tag moves to the box's right corner";
}
