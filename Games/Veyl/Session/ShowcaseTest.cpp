// Prepared starts on a real GL context: the boot intro and its options, the showcase modes and
// the trailer camera.
#include <epoxy/gl.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Platform/Input.h"
#include "Engine/Testing/GLTestContext.h"
#include "Games/Veyl/Session/Session.h"
#include "Games/Veyl/Session/SessionFixture.h"

namespace {

using namespace Veyl;
// Degrees to radians, pi / 180.
constexpr float kDeg = 0.017453292f;

// Holds one live Session at a time, built by Start() from a map of game options and driven by
// Step(). The tests then read the session's own fields instead of its picture.
class VeylShowcase : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip returns from SetUp at once and the test body doesn't run. TearDown still does,
        // so it has to cope with a session that was never made.
        if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
        // Comes before any session, which needs a current GL context to be built.
        gl = std::make_unique<Vorn::Testing::GLTestContext>();
        // The asset root and the input state are global to the process, so both are set here and
        // cleared in TearDown, or they would carry over into the next test.
        Vorn::Package::AssetRoot = Vorn::Testing::SourceDir();
        Vorn::Input::State().Reset();
        folder = std::make_unique<Veyl::Testing::SessionFolder>(dir / "game");
        std::filesystem::create_directories(folder->Path() / "Video");
        // The tests work on a copy of the video in a temporary folder, so they can remove or
        // replace it without touching the shipped one.
        std::filesystem::copy_file(Testing::ShippedGame() / "Video/intro.mpg", folder->Path() / "Video/intro.mpg");
    }
    void TearDown() override {
        // The session goes first, while the GL context and the asset root it was built with are
        // still there.
        s.reset();
        Vorn::Input::State().Reset();
        Vorn::Package::AssetRoot.clear();
    }
    // A session with these options; returns what it printed to standard error.
    std::string Start(const std::map<std::string, std::string>& args) {
        GameSpec spec;
        spec.id = "veyl";
        spec.dir = folder->Path();
        for (const auto& [k, v] : args) spec.gameArgs[k] = v;
        // The old session is destroyed before the capture begins, so nothing it prints on its way
        // out lands in the returned text, and two sessions never exist side by side.
        s.reset();
        // Standard output is captured just to keep it out of the test log, and is thrown away
        // below.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        s = std::make_unique<Session>(false, spec, "");
        testing::internal::GetCapturedStdout();
        return testing::internal::GetCapturedStderr();
    }
    void Step(float dt = 1.0f / 60) { s->Update(dt, Vorn::Input::PlayerInput{}, true); }
    // Sets the key's pressed flag and hands it straight to the key handling, with no time passing.
    // Time moves only in Step().
    void PressSpace() {
        Vorn::Input::State().keyPressed[GLFW_KEY_SPACE] = true;
        s->HandleKeys(gl->Window());
    }
    // Members are destroyed in reverse order, so the context, declared first, outlives the
    // session.
    std::unique_ptr<Vorn::Testing::GLTestContext> gl;
    Vorn::Testing::TempDir dir{"veyl-showcase"};
    std::unique_ptr<Veyl::Testing::SessionFolder> folder;
    std::unique_ptr<Session> s;
};

TEST_F(VeylShowcase, IntroPlaysToItsEndAndHandsOff) {
    EXPECT_EQ(Start({}), "");
    // As these tests see it, bootState is 1 while the intro plays, 2 during the handoff to the
    // game and 0 once the game has the screen.
    ASSERT_EQ(s->bootState, 1);
    EXPECT_TRUE(s->video.frame_ready);
    EXPECT_EQ(s->video.audio, nullptr);  // the session runs without sound
    // The cap of 600 steps is 10 s at 1/60 s each, so an intro that never ends fails the next
    // check instead of hanging the test.
    int frames = 0;
    while (s->bootState == 1 && frames < 600) Step(), ++frames;
    EXPECT_EQ(s->bootState, 2);
    EXPECT_GT(s->video.time, 3.5);
    // The handoff never lasts less than 0.05 s, even if the tuning asks for less.
    const float h = std::max(s->data.tuning.boot_intro.handoff_sec, 0.05f);
    // Three steps more than the handoff needs, to absorb rounding: a handoff of 0.5 s gets 30 + 3
    // = 33 steps.
    for (int i = 0; i < int(h * 60) + 3; ++i) Step();
    EXPECT_EQ(s->bootState, 0);
    EXPECT_FALSE(s->video.Playing());
    EXPECT_EQ(s->sceneIndex, 0);
}

TEST_F(VeylShowcase, OptionsThatSuppressOrForceTheIntro) {
    // skip_boot counts by being present and not by its value, so "0" suppresses the intro just as
    // "1" does.
    for (auto args : std::vector<std::map<std::string, std::string>>{
             {{"skip_boot", "1"}}, {{"skip_boot", "0"}}, {{"scene", "2"}}, {{"mode", "watch"}},
             {{"trailer_clip", "clip_01_news_tv"}}}) {
        EXPECT_EQ(Start(args), "");
        EXPECT_EQ(s->bootState, 0) << args.begin()->first;
    }
    // Forced: silent and held on screen, even when the data turns it off and skip_boot is given.
    folder->Patch("tuning.lua", "t.boot_intro.enabled = false");
    Start({{"mode", "boot_intro"}, {"skip_boot", "1"}});
    ASSERT_EQ(s->bootState, 1);
    EXPECT_EQ(s->video.audio, nullptr);
    const double t0 = s->video.time;
    for (int i = 0; i < 30; ++i) Step();
    EXPECT_EQ(s->bootState, 1);
    // Thirty steps are half a second, in which the held video must not advance at all, hence the
    // exact comparison.
    EXPECT_EQ(s->video.time, t0);
    // The patched tuning is still in force, so without the mode the intro stays off. That shows it
    // was the mode that forced it above.
    Start({});
    EXPECT_EQ(s->bootState, 0);
}

TEST_F(VeylShowcase, IntroStartOptions) {
    Start({{"boot_at", "2.5"}});
    EXPECT_FLOAT_EQ(s->bootTime, 2.5f);
    // bootTime is exactly what was asked for, while the video's own time may differ from it by up
    // to 0.1 s.
    EXPECT_NEAR(s->video.time, 2.5, 0.1);
    for (const char* bad : {"nan", "inf", "-inf", "junk"}) {
        Start({{"boot_at", bad}, {"boot_handoff", bad}});
        EXPECT_EQ(s->bootTime, 0.0f) << bad;
        // A bad boot_handoff still starts in the handoff, but from 0. The unusable value is
        // dropped, not the option.
        EXPECT_EQ(s->bootState, 2) << bad;
        EXPECT_EQ(s->bootHandoffTime, 0.0f) << bad;
    }
    // A copy, since the next Start() destroys the session that owns the original.
    const BootIntro b = s->data.tuning.boot_intro;
    const float h = std::max(b.handoff_sec, 0.05f);
    Start({{"boot_handoff", "2"}});
    EXPECT_EQ(s->bootState, 2);
    // The option is a fraction of the handoff's length and is capped at 1, so 2 gives the whole of
    // h and 0.5 below gives half of it.
    EXPECT_FLOAT_EQ(s->bootHandoffTime, h);
    Start({{"boot_handoff", "0.5"}});
    EXPECT_FLOAT_EQ(s->bootHandoffTime, 0.5f * h);
    Start({{"boot_skip_hint", ""}});
    EXPECT_FLOAT_EQ(s->bootSkipHintTime, b.skip_prompt_sec);
}

TEST_F(VeylShowcase, SkipNeedsTwoPressesAfterTheGrace) {
    Start({});
    ASSERT_EQ(s->bootState, 1);
    PressSpace();  // before 0.35 s: ignored
    EXPECT_EQ(s->bootSkipHintTime, 0.0f);
    // 24 steps are 0.4 s, just past the 0.35 s in which presses are ignored.
    for (int i = 0; i < 24; ++i) Step();
    PressSpace();
    EXPECT_EQ(s->bootState, 1);
    // The first press that counts only brings up the hint; the second, made while the hint is
    // still showing, does the skipping.
    EXPECT_GT(s->bootSkipHintTime, 0.0f);
    Step();
    PressSpace();
    // A skip goes straight to 0, without passing through the handoff state 2.
    EXPECT_EQ(s->bootState, 0);
    EXPECT_FALSE(s->video.Playing());
}

TEST_F(VeylShowcase, UnplayableIntrosAreSkipped) {
    const auto fixtures = Vorn::Testing::SourceDir() / "Games/Veyl/Video/TestData";
    const auto intro = folder->Path() / "Video/intro.mpg";
    struct Case {
        const char* fixture;
        std::string message;
    } cases[] = {{"random.bin", "[veyl] Boot intro skipped: not an MPEG-1 system stream"},
                 {"mpeg2.vob", "[veyl] Boot intro skipped: not an MPEG-1 system stream"},
                 {nullptr, "[veyl] Boot intro skipped: cannot read video "}};
    for (const Case& c : cases) {
        // The copy below would fail on an existing target, so the last video goes first. For the
        // null case nothing replaces it, and the file is simply missing.
        std::filesystem::remove(intro);
        if (c.fixture) std::filesystem::copy_file(fixtures / c.fixture, intro);
        const std::string err = Start({});
        // True only when the text begins with the message. What follows it, such as a path, is
        // left open.
        EXPECT_EQ(err.rfind(c.message, 0), 0u) << err;
        EXPECT_EQ(s->bootState, 0);
    }
}

struct ModeCase {
    const char* mode;
    int scene;
    glm::vec3 pos;
};

TEST_F(VeylShowcase, ModesSetTheirScenePoseAndFlags) {
    const ModeCase cases[] = {
        {"watch", 0, {-0.72f, 0, 0.32f}},         {"cam_tv", 0, {-0.62f, 0, 0.65f}},
        {"cam_alley", 1, {5.85f, 0.14f, -0.35f}}, {"alley", 1, {8.45f, 0.14f, -10.35f}},
        {"stealth_mart", 2, {0.48f, 0, 0.55f}},   {"climax", 3, {0, 0, -5.2f}},
        {"maint_tape", 4, {-0.18f, 0, 0.08f}},    {"bookshelf_closeup", 0, {-1.85f, 0, -1.65f}},
        {"apt_balcony_left", 0, {1.95f, 0, 0.65f}}, {"apt_door_gap", 0, {0, 0, 1.85f}},
        {"tape01_observer", 5, {1.15f, 0.14f, 3.1f}}, {"keypad", 1, {8.45f, 0.14f, -11.45f}},
        {"apt_entrance", 1, {-12.55f, 0.14f, 5.75f}}, {"phonebooth_idle", 1, {-1.15f, 0.14f, -4.35f}},
        {"phonebooth_offhook", 1, {-1.15f, 0.14f, -4.35f}},
    };
    for (const ModeCase& c : cases) {
        Start({{"mode", c.mode}});
        EXPECT_EQ(s->modeName, c.mode);
        EXPECT_EQ(s->sceneIndex, c.scene) << c.mode;
        // Positions are compared by distance with a small tolerance, so float rounding doesn't
        // matter but a moved pose does.
        EXPECT_LT(glm::distance(s->playerPos, c.pos), 1e-5f) << c.mode;
        EXPECT_EQ(s->bootState, 0) << c.mode;
    }
    Start({{"mode", "alley"}});
    // The session keeps its angles in radians: 46 degrees is about 0.803.
    EXPECT_NEAR(s->bodyYaw, 46 * kDeg, 1e-5f);
    EXPECT_NEAR(s->camYaw, 26 * kDeg, 1e-5f);
    EXPECT_NEAR(s->camPitch, 7 * kDeg, 1e-5f);
    EXPECT_FLOAT_EQ(s->camDistance, 1.85f);
    EXPECT_TRUE(s->hasCamcorder);
    Start({{"mode", "cam_alley"}});
    EXPECT_TRUE(s->hasWatch && s->clockSnapped && s->apartmentUnlocked && s->camcorderRaised);
    EXPECT_FLOAT_EQ(s->raiseBlend, 1);
    EXPECT_FLOAT_EQ(s->suspicion, 0.32f);
    // The check applies only if the scene has NPCs, as indexing an empty list would be undefined.
    if (!s->npcStates[1].empty()) EXPECT_FLOAT_EQ(s->npcStates[1][0].attention, 0.85f);
    Start({{"mode", "stealth_mart"}});
    EXPECT_FLOAT_EQ(s->crouch, 1);
    Start({{"mode", "climax"}});
    EXPECT_TRUE(s->climax && s->hasTape2);
    EXPECT_EQ(s->observerState, 1);
    EXPECT_FLOAT_EQ(s->observerTimer, 0.4f);
    EXPECT_NEAR(s->observerYaw, 180 * kDeg, 1e-5f);
    Start({{"mode", "vhsc_load"}});
    EXPECT_EQ(s->sceneIndex, 4);
    EXPECT_TRUE(s->tapeLoading);
    EXPECT_EQ(s->loadingTapeId, 1);
    // preview_at is a fraction of the loading time: 0.5 of a 1.4 s load would start it at 0.7 s.
    EXPECT_FLOAT_EQ(s->tapeLoadTime, s->data.tuning.tape_view.preview_at * s->data.tuning.tape_view.load_sec);
    Start({{"mode", "loop_anomaly"}});
    EXPECT_EQ(s->loopCount, 2);
    Start({{"mode", "ending"}});
    EXPECT_TRUE(s->ending);
    EXPECT_EQ(s->sceneIndex, 3);
    EXPECT_FLOAT_EQ(s->endingTime, 4.6f);
    Start({{"mode", "inventory"}});
    EXPECT_TRUE(s->hasTape1 && s->hasTape2);
    EXPECT_EQ(s->sceneIndex, 4);
    Start({{"mode", "pause"}});
    EXPECT_TRUE(s->paused);
    EXPECT_EQ(s->pausePage, 0);
    Start({{"mode", "graphics"}});
    EXPECT_EQ(s->pausePage, 1);
    Start({{"mode", "keypad"}});
    EXPECT_TRUE(s->keypadOpen);
    EXPECT_EQ(s->keypadEntry.size(), 3u);
    Start({{"mode", "editor"}});
    EXPECT_TRUE(s->editor.open);
    EXPECT_EQ(s->editor.flyPos, glm::vec3(-1.2f, 4.8f, 4.2f));
    EXPECT_EQ(s->editor.selectionKind, 3);
    EXPECT_EQ(s->editor.selectionIndex, 0);
    // The watch mode enters no scene: with a scene option it applies where that put the player.
    Start({{"mode", "watch"}, {"scene", "4"}});
    // The scene option counts from 1 and sceneIndex from 0, so "4" is index 3.
    EXPECT_EQ(s->sceneIndex, 3);
    EXPECT_FLOAT_EQ(s->watchRaise, 1);
    // Unknown modes change nothing else but still suppress the intro.
    Start({{"mode", "no_such_mode"}});
    EXPECT_EQ(s->sceneIndex, 0);
    EXPECT_EQ(s->bootState, 0);
    // A trailer clip wins over a mode.
    Start({{"mode", "climax"}, {"trailer_clip", "clip_06_teaser_mart"}});
    // The mode is dropped altogether, not applied first and then overridden: its name is empty and
    // its climax flag was never set.
    EXPECT_TRUE(s->modeName.empty());
    EXPECT_EQ(s->sceneIndex, 2);
    EXPECT_FALSE(s->climax);
}

TEST_F(VeylShowcase, OffHookCallerHeadsForTheBooth) {
    Start({{"mode", "phonebooth_offhook"}});
    EXPECT_EQ(s->boothStage, 3);
    EXPECT_EQ(s->boothUses, 1);
    EXPECT_FLOAT_EQ(s->callerTravel, 6.5f);
    EXPECT_TRUE(s->callerMoved);
    EXPECT_FALSE(s->callerAtPost);
    const Vec3 a = s->data.rules.approach;
    const NpcDef* trench = nullptr;
    for (const NpcDef& n : s->data.scenes[1].npcs)
        if (n.kind == "trench") trench = &n;
    ASSERT_NE(trench, nullptr);
    const glm::vec3 p(trench->pos.x, trench->pos.y, trench->pos.z), d = glm::vec3(a.x, a.y, a.z) - p;
    // The 6.5 units are measured on the ground plane, as the division uses x and z only. With d =
    // (6, y, 8) the length is 10, so the caller covers 0.65 of d and moves by 3.9 in x and 5.2 in
    // z; the height changes by the same share.
    EXPECT_LT(glm::distance(s->callerPos, p + d * 6.5f / std::hypot(d.x, d.z)), 1e-4f);
    // Yaw 0 faces down negative z, which is why both components are negated.
    EXPECT_NEAR(s->callerYaw, std::atan2(-d.x, -d.z), 1e-5f);

    // Without a trench NPC the caller keeps the pose the scene entry gave it.
    Start({{"skip_boot", "1"}});
    // Every kind is overwritten, so the search for a trench NPC finds nothing.
    for (NpcDef& n : s->data.scenes[1].npcs) n.kind = "clerk";
    s->EnterScene(1, "");
    const glm::vec3 entered = s->callerPos;
    const float yaw = s->callerYaw;
    s->spec.gameArgs["mode"] = "phonebooth_offhook";
    // The mode is applied to the live session here. Another Start() would load the data afresh and
    // undo the change to the NPCs.
    s->LoadTrailerClips();
    EXPECT_EQ(s->boothStage, 3);
    EXPECT_EQ(s->callerPos, entered);
    EXPECT_EQ(s->callerYaw, yaw);
}

TEST_F(VeylShowcase, TrailerFramesFollowTheClip) {
    Start({{"trailer_clip", "clip_05_teaser_street"}, {"trailer_dir", "D"}});
    EXPECT_TRUE(s->trailerActive);
    EXPECT_TRUE(s->hudHidden);
    EXPECT_EQ(s->sceneIndex, 1);
    Step();
    EXPECT_EQ(s->pendingScreenshot, "D/f_0000.ppm");
    // Taking the path also clears it, so each frame is handed out once.
    EXPECT_EQ(s->TakeScreenshotPath(), "D/f_0000.ppm");
    EXPECT_TRUE(s->pendingScreenshot.empty());
    EXPECT_LT(glm::distance(s->playerPos, glm::vec3(0.85f, 0.14f, 4.65f)), 1e-5f);
    EXPECT_LT(glm::distance(s->trailerCamPos, glm::vec3(1.28f, 1.72f, 7.75f)), 1e-5f);
    EXPECT_TRUE(s->trailerCamActive);
    EXPECT_FALSE(s->loopActive);
    for (int i = 1; i < 60; ++i) Step();
    EXPECT_EQ(s->pendingScreenshot, "D/f_0059.ppm");
    // trailerFrame is the next frame to show: after 60 steps the last file is number 59.
    EXPECT_EQ(s->trailerFrame, 60);
    EXPECT_LT(glm::distance(s->playerPos, glm::vec3(0.65f, 0.14f, 3.25f)), 1e-5f);
    EXPECT_LT(glm::distance(s->trailerCamTarget, glm::vec3(1.15f, 1.5f, -8)), 1e-5f);
    // The clip runs on its own frame time, not on the 1/60 s that Step() passes. The first frame
    // is at 0, so 60 steps give 59 intervals, about 1.9686 s.
    EXPECT_NEAR(s->clock, 59 * 0.033366665, 1e-4);

    Start({{"trailer_clip", "clip_07_teaser_edge_red"}});
    Step();
    // Without trailer_dir the clip still plays, but no frame is asked for.
    EXPECT_TRUE(s->pendingScreenshot.empty());
    EXPECT_FLOAT_EQ(s->trailerFov, 60);
    for (int i = 0; i < 80; ++i) Step();
    EXPECT_FLOAT_EQ(s->trailerFov, 56);
    EXPECT_LT(glm::distance(s->playerPos, glm::vec3(0, 0, -3.9f)), 1e-5f);

    Start({{"trailer_clip", "clip_03_perimeter_rift"}});
    Step();
    EXPECT_LT(glm::distance(s->trailerCamPos, glm::vec3(0.42f, 1.65f, -0.35f)), 1e-5f);
    // The climax isn't on from the clip's first frame; it sets in on the way, and the checks after
    // 60 more steps find it with the observer in state 1.
    EXPECT_FALSE(s->climax);
    for (int i = 0; i < 60; ++i) Step();
    EXPECT_LT(glm::distance(s->trailerCamPos, glm::vec3(0.28f, 1.54f, -4.15f)), 1e-5f);
    EXPECT_TRUE(s->climax);
    EXPECT_EQ(s->observerState, 1);
    EXPECT_FLOAT_EQ(s->trailerFov, 50);
}

}  // namespace
