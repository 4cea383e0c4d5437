// The story player in a real session (audio off): its clock, its voice lines, what it records,
// the credits it opens and the Studio's scene preview.
#include <gtest/gtest.h>

#include <imgui.h>

#include "Engine/Scripting/ScriptFiles.h"
#include "Games/Tamsek/UI/Controls.h"
#include "Games/Tamsek/Session/SessionTestSupport.h"

using Tamsek::CinematicScene;
using Tamsek::Screen;

namespace {

// Drives a real session through its story calls and reads the result back from the session's
// fields and from campaign.ini on disk. A test makes a session, starts a story, a shift or the
// credits, sets story.time straight to the moment it needs and then steps with UpdateStory or ends
// with FinishStory. The staged scene is one object shared by the player, the credits backdrop and
// the Studio preview, so several tests compare its address to tell a kept scene from a reloaded
// one. Script overrides are installed as a pointer to a map local to the test body, and TearDown
// clears it before the base class cleans up.
class StoryTest : public TamsekTest::SessionTest {
protected:
    void TearDown() override {
        Vorn::Scripts::SetScriptOverrides(nullptr);
        SessionTest::TearDown();
    }
    // Reads the file as raw bytes, so a check sees what reached the disk and not only what the
    // profile holds in memory.
    std::string Campaign() const { return Vorn::Testing::ReadBytes(dir / "campaign.ini"); }
};

}  // namespace

// A step counts for at most 0.1 s of scene time, and the lines passed within a step are spoken in
// file order.
TEST_F(StoryTest, ClockCapsLongFramesAndPlaysLinesInFileOrder) {
    auto s = Make();
    ASSERT_TRUE(s->StartStory("cinematics/ending.lua", Screen::Title, false));
    ASSERT_EQ(s->screen, Screen::Story);
    s->UpdateStory(5.0f);
    EXPECT_FLOAT_EQ(s->story.time, 0.1f) << "a long frame slows the scene";

    // Two lines 0.05 s apart, both passed by one long frame: the later one speaks last.
    auto& lines = s->story.stage->scene.lines;
    // The reference points into the staged scene itself, so the player reads the two lines put
    // here instead of the scene's own.
    lines.clear();
    CinematicScene::Line a, b;
    a.time = 1.0f, a.id = "opening.regular.tea";
    b.time = 1.05f, b.id = "ending.kid.help";
    lines = {a, b};
    // The 0.2 s step is capped to 0.1 s: 0.98 becomes 1.08, which passes both 1.0 and 1.05 in one
    // update.
    s->story.time = 0.98f;
    // Cleared so that the value checked below can come only from this update.
    s->feedbackSession.duck = 0;
    s->UpdateStory(0.2f);
    EXPECT_FLOAT_EQ(s->story.time, 1.08f);
    EXPECT_FLOAT_EQ(s->feedback.busy, 2.25f) << "the kid's line, second in the file, speaks last";
    EXPECT_GT(s->feedbackSession.duck, 2.2f);

    // The step of 0.05 s is under the cap, so an unchanged time can only be the pause's doing.
    s->story.paused = true;
    s->UpdateStory(0.05f);
    EXPECT_FLOAT_EQ(s->story.time, 1.08f) << "a paused scene keeps its time";
}

TEST_F(StoryTest, VoiceLines) {
    auto s = Make();
    // The take has 88200 samples at 44100 a second, which is 2 s, and a 0.25 s tail is added:
    // 2.25. The same number goes into feedback.busy.
    EXPECT_FLOAT_EQ(s->PlayStoryLine("ending.kid.help"), 88200.0f / 44100.0f + 0.25f);
    EXPECT_FLOAT_EQ(s->feedback.busy, 2.25f);
    EXPECT_EQ(s->PlayStoryLine("no.such.line"), 0);
    // The switch is put back two lines further on, and the same line then plays; this shows that
    // the silence came from the switch and not from a missing take.
    s->feedback.voices.chefEnabled = false;
    EXPECT_EQ(s->PlayStoryLine("opening.chef.reply"), 0) << "the chef's own voice stays off";
    s->feedback.voices.chefEnabled = true;
    // The tail alone would give exactly 0.25, so anything above it means that samples were found.
    EXPECT_GT(s->PlayStoryLine("opening.chef.reply"), 0.25f);
    // A regular's callback without its own take falls back to the generic tea line.
    EXPECT_FLOAT_EQ(s->PlayStoryLine("ending.regular.callback"), float(s->sound.Sample(19, 0).size()) / 44100 + 0.25f);
    EXPECT_EQ(s->PlayStoryLine("ending.elder.gather"), 0) << "a missing take is silent";
}

// StartShift on the tutorial goes to the opening scene first; ending that scene must leave the
// kitchen as the last picture showed it, so that the cut to play is not seen.
TEST_F(StoryTest, SkippingTheTutorialOpeningRecordsItAndHandsOver) {
    auto s = Make();
    s->shiftPath = "shifts/tutorial.lua";
    s->StartShift();
    ASSERT_EQ(s->screen, Screen::Story);
    ASSERT_EQ(s->story.scene, "cinematics/opening.lua");
    s->UpdateStory(0.1f);
    s->FinishStory();
    EXPECT_EQ(s->screen, Screen::Play);
    EXPECT_NE(Campaign().find("intro.story.opening=1\n"), std::string::npos) << Campaign();
    // State 1 with progress 1 is a guest who has arrived, so nobody walks in a second time after
    // the scene.
    for (const auto& w : s->sim->walkers) {
        EXPECT_EQ(w.state, 1);
        EXPECT_FLOAT_EQ(w.progress, 1);
    }
    // The chef faces where the scene's chef ended.
    const auto& st = *s->story.stage;
    // The chef is found by kind because its place in the actor list belongs to the scene file; its
    // pose is taken at the full duration even though the scene was left after 0.1 s.
    for (size_t a = 0; a < st.scene.actors.size(); ++a)
        if (st.scene.actors[a].kind == "chef")
            EXPECT_FLOAT_EQ(s->sim->chefs[0].facing, CinematicScene::ActorAt(st, a, st.scene.duration).facing);
}

// The last argument of StartStory is the record flag. With false, neither the file nor the profile
// may change.
TEST_F(StoryTest, ReplayedEndingRecordsNothingAndReturnsToTheCredits) {
    auto s = Make();
    // Saved first so that there are bytes to compare with afterwards.
    s->profile.Save(dir / "campaign.ini");
    const std::string before = Campaign();
    s->OpenCredits(Screen::Title, false);
    ASSERT_EQ(s->screen, Screen::Credits);
    ASSERT_TRUE(s->story.stage);
    EXPECT_FLOAT_EQ(s->story.time, s->story.stage->scene.duration) << "the backdrop is the ending's last picture";

    ASSERT_TRUE(s->StartStory("cinematics/ending.lua", Screen::Credits, false));
    // The step runs from 0.05 s before the end to 0.05 s past it; the time must stop at the
    // duration, which keeps the last picture as the backdrop.
    s->story.time = s->story.stage->scene.duration - 0.05f;
    s->UpdateStory(0.1f);
    EXPECT_EQ(s->screen, Screen::Credits);
    // Opening the credits anew would have replaced Title as the screen they return to.
    EXPECT_EQ(s->story.creditsReturn, Screen::Title) << "the credits are not opened again";
    EXPECT_EQ(s->story.scene, "cinematics/ending.lua");
    EXPECT_FLOAT_EQ(s->story.time, s->story.stage->scene.duration);
    EXPECT_EQ(Campaign(), before);
    EXPECT_FALSE(s->profile.IntroSeen("story.ending")) << "the replay button stays as it was";
}

// With the record flag set, the end of the ending writes its intro key and opens the credits,
// which then return to the screen the story was started for.
TEST_F(StoryTest, RecordedEndingOpensTheCreditsOverItsLastPicture) {
    auto s = Make();
    ASSERT_TRUE(s->StartStory("cinematics/ending.lua", Screen::Results, true));
    // Kept only as an address to compare.
    const Tamsek::StudioPreview* staged = s->story.stage.get();
    s->FinishStory();
    EXPECT_EQ(s->screen, Screen::Credits);
    EXPECT_EQ(s->story.creditsReturn, Screen::Results);
    EXPECT_EQ(s->story.stage.get(), staged) << "the ending is kept, not reloaded";
    EXPECT_NE(Campaign().find("intro.story.ending=1\n"), std::string::npos);
    EXPECT_TRUE(s->profile.IntroSeen("story.ending")) << "which opens the ending's replay";
}

TEST_F(StoryTest, BrokenCreditsKeepTheScreenWithTheFallback) {
    auto s = Make();
    // The session reads this text in place of the script on disk. The map is installed by pointer,
    // so the later edits of its text take effect without installing it again. This first text has
    // no dedication, which refuses the whole roll.
    Vorn::Scripts::ScriptOverrides map{
        {Vorn::Games::CanonicalPath(spec.dir / "Scripts" / "credits.lua"), "return {sections={{names={'Ana'}}}}"}};
    Vorn::Scripts::SetScriptOverrides(&map);
    s->OpenCredits(Screen::Title, false);
    EXPECT_EQ(s->screen, Screen::Credits);
    EXPECT_TRUE(HasToast(*s, "Credits: Credit dedication must be a table"));
    ASSERT_EQ(s->story.credits.sections.size(), 1u);
    EXPECT_EQ(s->story.credits.sections[0].role, "Created by");

    // The number 3 among the names is refused, not turned into text.
    map.begin()->second = "return {sections={{names={'Ana', 3}}}, dedication={}}";
    s->OpenCredits(Screen::Title, true);
    EXPECT_TRUE(HasToast(*s, "Credits: Credit names must be text"));
    // Only English is given here, and both Arabic texts must fall back to it.
    map.begin()->second =
        "return {sections={{role='Cooks', names={'Ana'}}}, dedication={en='For you'}}";
    s->OpenCredits(Screen::Title, true);
    ASSERT_EQ(s->story.credits.sections.size(), 1u);
    EXPECT_EQ(s->story.credits.sections[0].roleAr, "Cooks") << "the Arabic role defaults to the English one";
    EXPECT_EQ(s->story.credits.dedication.ar, "For you");
    std::string names = "{";
    // Lua allows the comma after the last name, so the list is valid and only its length of 21 is
    // refused.
    for (int i = 0; i < 21; ++i) names += "'n',";
    map.begin()->second = "return {sections={{names=" + names + "}}}, dedication={}}";
    s->OpenCredits(Screen::Title, true);
    EXPECT_TRUE(HasToast(*s, "Credits: Too many names in a credit section"));
    // The built-in roll stands in only while no roll has been read; here the last good one is
    // kept.
    EXPECT_EQ(s->story.credits.sections[0].role, "Cooks") << "a roll that was read stays";
}

TEST_F(StoryTest, StudioSceneLoadReloadsOnlyForChangedDrafts) {
    auto s = Make();
    auto& buffers = s->studio.project.buffers;
    buffers["a.lua"].text = "b.luax";
    s->StudioLoadScene("cinematics/opening.lua", 5);
    const Tamsek::StudioPreview* first = s->story.stage.get();
    ASSERT_NE(first, nullptr);
    EXPECT_FLOAT_EQ(s->story.time, 5);
    // The start time is held between zero and the scene's duration: -3 gives 0, and 1000 below
    // gives the end.
    s->StudioLoadScene("cinematics/opening.lua", -3);
    EXPECT_EQ(s->story.stage.get(), first) << "unchanged drafts load once";
    EXPECT_FLOAT_EQ(s->story.time, 0);
    s->StudioLoadScene("cinematics/opening.lua", 1000);
    EXPECT_FLOAT_EQ(s->story.time, s->story.stage->scene.duration);

    // {"a.lua": "b.luax"} and {"a.lua": "", "b.lua": "x"} are different drafts.
    buffers["a.lua"].text = "";
    // Names and texts simply joined would read "a.luab.luax" for both sets of drafts, so the
    // comparison has to keep them apart.
    buffers["b.lua"].text = "x";
    s->StudioLoadScene("cinematics/opening.lua", 1);
    EXPECT_NE(s->story.stage.get(), first);
    const Tamsek::StudioPreview* second = s->story.stage.get();
    buffers["b.lua"].text = "xy";
    s->StudioLoadScene("cinematics/opening.lua", 1);
    EXPECT_NE(s->story.stage.get(), second) << "any draft change reloads";

    // A broken scene keeps the current one and the override map that was installed.
    const Tamsek::StudioPreview* kept = s->story.stage.get();
    // A failed load has to put back exactly this pointer, not null and not its own map.
    Vorn::Scripts::ScriptOverrides outer;
    Vorn::Scripts::SetScriptOverrides(&outer);
    EXPECT_THROW(s->StudioLoadScene("cinematics/../../x.lua", 1), std::exception);
    EXPECT_EQ(s->story.stage.get(), kept);
    EXPECT_EQ(Vorn::Scripts::InstalledScriptOverrides(), &outer);
}

TEST_F(StoryTest, SceneCameraCreditsBackdropAndTutorialHandover) {
    auto s = Make();
    s->shiftPath = "shifts/tutorial.lua";
    s->StartShift();
    ASSERT_EQ(s->screen, Screen::Story);
    ASSERT_TRUE(s->story.renderer);
    // Both references point into the staged opening, so they are read only before OpenCredits,
    // which may stage another scene.
    const auto& st = *s->story.stage;
    const auto& keys = st.scene.camera;
    ASSERT_GE(keys.size(), 2u);
    // Halfway between two camera keys the camera looks at their midpoint.
    s->story.time = (keys[0].time + keys[1].time) / 2;
    // Starts empty so that the size checked below must come from RenderStory.
    Tamsek::UI::Rect whole{0, 0, 0, 0};
    s->RenderStory(320, 180, whole);
    const Tamsek::Point a = CinematicScene::ResolveAnchor(st, keys[0].anchor), b = CinematicScene::ResolveAnchor(st, keys[1].anchor);
    const glm::vec3 target = s->story.renderer->fixedTarget;
    EXPECT_NEAR(target.x, (a.x + keys[0].x + b.x + keys[1].x) / 2, 1e-4f);
    EXPECT_NEAR(target.y, (a.y + keys[0].y + b.y + keys[1].y) / 2, 1e-4f);
    EXPECT_NEAR(s->story.renderer->fixedSize, (keys[0].height + keys[1].height) / 2, 1e-4f);
    EXPECT_EQ(whole.width, 320) << "before its last three seconds the opening fills the window";

    // At the end of the recorded tutorial opening the view is the play viewport exactly.
    s->safeRect = {0, 0, 320, 180};
    // The handover ends with the play viewport, so the first frame of play does not jump.
    s->story.time = st.scene.duration;
    Tamsek::UI::Rect view{0, 0, 0, 0};
    s->RenderStory(320, 180, view);
    // The layout is 1600 by 900 units. At 320 by 180 both ratios are 0.2, so the play view is 1.6,
    // 14, 316.8 and 162 pixels.
    const float sc = std::min(320 / 1600.0f, 180 / 900.0f);
    EXPECT_NEAR(view.x, 8 * sc, 1e-3f);
    EXPECT_NEAR(view.y, 70 * sc, 1e-3f);
    EXPECT_NEAR(view.width, 1584 * sc, 1e-3f);
    EXPECT_NEAR(view.height, 810 * sc, 1e-3f);

    // The credits show the staged scene in their frame, from the patio, still breathing.
    s->OpenCredits(Screen::Title, false);
    // On the credits screen the same update advances the roll's clock, which is added to the story
    // time below to keep the actors moving over a held picture.
    s->UpdateStory(0.05f);
    EXPECT_FLOAT_EQ(s->story.roll.clock, 0.05f);
    Tamsek::UI::Rect frame{0, 0, 0, 0};
    s->RenderStory(320, 180, frame);
    EXPECT_NEAR(frame.x, 728 * sc, 1e-3f);
    EXPECT_NEAR(frame.y, 120 * sc, 1e-3f);
    EXPECT_NEAR(frame.width, 800 * sc, 1e-3f);
    EXPECT_FLOAT_EQ(s->story.renderer->fixedSize, 3.6f);
    EXPECT_FLOAT_EQ(s->story.renderer->time, s->story.time + 0.05f);
    EXPECT_GT(s->story.renderer->dynamicVerts.size(), 1000u) << "the actors are built";
}
