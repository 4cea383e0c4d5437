// The Veyl play path on a real GL context: collision and rays, the story gates and operations,
// the keypad and the frame update, driven through the engine's input record.
#include <epoxy/gl.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cmath>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Platform/Input.h"
#include "Engine/Testing/GLTestContext.h"
#include "Games/Veyl/Session/Session.h"
#include "Games/Veyl/Session/SessionFixture.h"

namespace {

using namespace Veyl;

// Builds a whole session on a temporary game folder for each test. The input record and the asset
// root are global, so they are reset on both sides of a test to keep keys and paths from leaking
// into the next one.
class VeylPlay : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping here leaves the pointers null; TearDown still runs and its reset of an empty
        // pointer does nothing.
        if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
        gl = std::make_unique<Vorn::Testing::GLTestContext>();
        Vorn::Package::AssetRoot = Vorn::Testing::SourceDir();
        Vorn::Input::State().Reset();
        folder = std::make_unique<Veyl::Testing::SessionFolder>(dir / "game");
        GameSpec spec;
        spec.id = "veyl";
        spec.dir = folder->Path();
        // Keeps what the session prints while it is built out of the test log.
        testing::internal::CaptureStdout();
        s = std::make_unique<Session>(false, spec, "");
        testing::internal::GetCapturedStdout();
        s->audioEnabled = true;  // cues are posted only with sound on
    }
    void TearDown() override {
        // The session goes first, while the GL context and its folder still exist.
        s.reset();
        Vorn::Input::State().Reset();
        Vorn::Package::AssetRoot.clear();
    }
    // Sets the one-shot press flag, which stays set until a handler consumes it or the record is
    // reset.
    void Press(int key) { Vorn::Input::State().keyPressed[key] = true; }
    // Sets the held state, which lasts over many steps until it is released with down = false.
    void Hold(int key, bool down = true) { Vorn::Input::State().keyDown[key] = down; }
    // Reads the cue and empties the slot in one go; 0 means none was posted. Calls that ignore the
    // result drop a leftover cue so that the next check sees only its own.
    int TakeCue() { return s->audio.cue.exchange(0); }
    // One frame with an empty walk input, so only keys and timers act.
    void Step(float dt = 1.0f / 60, bool active = true) { s->Update(dt, Vorn::Input::PlayerInput{}, active); }
    // A walk input record: forward and strafe.
    static Vorn::Input::PlayerInput Walk(float forward, float strafe = 0) {
        Vorn::Input::PlayerInput in;
        in.move[0] = forward;
        in.move[1] = strafe;
        in.flags[1] = 0;
        return in;
    }
    PropDef Box(glm::vec3 pos, glm::vec3 scale, const std::string& tag = "crate") {
        PropDef p;
        p.pos = {pos.x, pos.y, pos.z};
        p.scale = {scale.x, scale.y, scale.z};
        p.solid = true;
        p.tag = tag;
        return p;
    }
    // Members are destroyed in reverse order, so the context declared first outlives the session,
    // the folder and the temporary directory.
    std::unique_ptr<Vorn::Testing::GLTestContext> gl;
    Vorn::Testing::TempDir dir{"veyl-play"};
    std::unique_ptr<Veyl::Testing::SessionFolder> folder;
    std::unique_ptr<Session> s;
};

TEST_F(VeylPlay, PropBoxesPushTheBody) {
    s->EnterScene(2, "");  // the minimart: open floor around the middle
    auto& props = s->data.scenes[2].props;
    // Boxes are centred on their position. In the first one the body is 0.4 from the front face at
    // z 0.5 and 0.7 from the side at x 1, so it leaves through the front. The second has its top
    // at 0.1, low enough to step on.
    props = {Box({0, 0, 0}, {2, 1, 1}), Box({0, 0, -3}, {1, 0.2f, 1})};
    const float r = s->data.tuning.player_radius;
    glm::vec3 p(0.3f, 0, 0.1f);
    s->ResolvePlayerCollision(p);
    EXPECT_NEAR(p.x, 0.3f, 1e-5f);
    EXPECT_NEAR(p.z, 0.1f + 0.4f + r, 1e-4f) << "out through the nearer side by the depth plus the radius";
    p = glm::vec3(0.1f, 0, -3.0f);
    s->ResolvePlayerCollision(p);
    EXPECT_NEAR(p.z, -3.0f, 1e-5f) << "a step below the feet + 0.14 does not block";
    // A turned box pushes along its own axes.
    props = {Box({0, 0, 0}, {2, 1, 0.2f})};
    // The quarter turn lays the long side along z and leaves the thin one, 0.1 to each side, along
    // x. The body at x 0.2 is pushed to 0.1 plus its radius.
    props[0].rot.y = 90;
    p = glm::vec3(0.2f, 0, 0.5f);
    s->ResolvePlayerCollision(p);
    EXPECT_NEAR(p.x, 0.1f + r, 1e-4f);
    // Inactive props are not solid.
    props[0].hide_if = "has_watch";
    s->hasWatch = true;
    // The very middle of the box, where a solid prop would have to push.
    p = glm::vec3(0.0f, 0, 0.0f);
    s->ResolvePlayerCollision(p);
    EXPECT_NEAR(p.x, 0.0f, 1e-5f);
}

TEST_F(VeylPlay, BarrierStopsOnlyTheBodyAndRadiusZeroRaysIgnoreNpcs) {
    s->EnterScene(2, "");
    auto& props = s->data.scenes[2].props;
    props = {Box({0, 0.5f, 0}, {2, 2, 0.3f}, "player_barrier")};
    const glm::vec3 from(0, 1, 2), back(0, 0, -1);
    const float wall = s->RayDistance(from, back, 20, 0, false);
    // The ray starts at z 2 and the back wall is at z -6.2, which makes 8.2; stopping at the
    // barrier would give 1.85.
    EXPECT_NEAR(wall, 2 + 6.2f, 1e-3f) << "the ray passes the barrier to the back wall";
    glm::vec3 body(0, 0, 0.1f);
    s->ResolvePlayerCollision(body);
    EXPECT_GT(body.z, 0.15f) << "the body is stopped";
    props[0].tag = "crate";
    EXPECT_NEAR(s->RayDistance(from, back, 20, 0, false), 2 - 0.15f, 1e-4f);
    EXPECT_TRUE(s->SightBlocked(from, {0, 1, -2}));
    // The target at z 0.2 lies before the box's near face at 0.15, so the box is behind it and
    // doesn't block the view.
    EXPECT_FALSE(s->SightBlocked(from, {0, 1, 0.2f}));
    props.clear();

    // The cashier stands in the ray: only a ray with a radius and NPCs sees it.
    const NpcDef& cashier = s->data.scenes[2].npcs[0];
    // The eye is 3 in front of the cashier and the ray ends at 2.9. A ray that hits nothing
    // returns its full length, so a result near 2.9 is a miss and anything under 2.8 a hit.
    const glm::vec3 eye(cashier.pos.x, 1.0f, cashier.pos.z + 3);
    EXPECT_GT(s->RayDistance(eye, back, 2.9f, 0.0f, true), 2.89f);
    EXPECT_LT(s->RayDistance(eye, back, 2.9f, 0.05f, true), 2.8f);
    // Floor and ceiling only count with a radius.
    const glm::vec3 down(0, -1, 0), up(0, 1, 0);
    s->playerPos = glm::vec3(0, 0, 0);
    EXPECT_FLOAT_EQ(s->RayDistance({0, 1, 0}, down, 5, 0, true), 5.0f);
    // The ray stops one radius short of the surface: 1 - 0.1 above the floor, and the same margin
    // under the ceiling.
    EXPECT_NEAR(s->RayDistance({0, 1, 0}, down, 5, 0.1f, true), 0.9f, 1e-5f);
    EXPECT_NEAR(s->RayDistance({0, 1, 0}, up, 50, 0.1f, true), s->data.scenes[2].bounds_max.y - 0.1f - 1, 1e-4f);
}

TEST_F(VeylPlay, TheNegativeViewPeelsThe2020Layer) {
    s->EnterScene(1, "");
    const glm::vec3 inside(-7.0f, 0.14f, -3.1f);  // in the hoarding
    s->hasCamcorder = true;
    // Both flags are needed for the negative view: the camcorder has to be raised and the negative
    // switched on.
    s->camcorderRaised = s->negativeOn = true;
    glm::vec3 p = inside;
    s->ResolvePlayerCollision(p);
    EXPECT_NEAR(p.z, inside.z, 1e-5f);
    // Lowering the camcorder in the update puts the body back outside.
    s->playerPos = inside;
    // Entry grace holds the walk-in triggers off, so the step can't start a transition. V isn't
    // held, which is why the same step lowers the camcorder.
    s->entryGrace = 1;
    Step();
    EXPECT_FALSE(s->camcorderRaised);
    EXPECT_GT(std::fabs(s->playerPos.z - inside.z), 0.3f);
}

TEST(VeylRotation, ShortestArc) {
    const glm::vec3 a(0.3f, 0.2f, -0.9f);
    // An ordinary turn, the exact opposite and the same direction. The last two have a zero cross
    // product, so they can't take their axis from it.
    for (const glm::vec3& b : {glm::vec3(1, 0, 0), glm::vec3(-0.3f, -0.2f, 0.9f), glm::vec3(0.3f, 0.2f, -0.9f)}) {
        const glm::quat q = RotationBetween(a, b);
        EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
        const glm::vec3 turned = q * glm::normalize(a);
        EXPECT_NEAR(glm::distance(turned, glm::normalize(b)), 0.0f, 1e-4f);
    }
    const glm::quat half = RotationBetween(a, -a);
    EXPECT_NEAR(half.w, 0.0f, 1e-6f) << "a half turn";
    // Many axes give a valid half turn, so the test asks only that the axis is perpendicular to
    // the start direction.
    EXPECT_NEAR(glm::dot(glm::vec3(half.x, half.y, half.z), a), 0.0f, 1e-6f);
    // A zero vector has no direction; the result has to be the identity, not NaN from normalizing
    // it.
    const glm::quat none = RotationBetween(glm::vec3(0), glm::vec3(1, 0, 0));
    EXPECT_EQ(none, glm::quat(1, 0, 0, 0));
}

TEST_F(VeylPlay, StoryGates) {
    PropDef p;
    p.hide_if = "has_watch";
    EXPECT_TRUE(s->PropActive(p));
    s->hasWatch = true;
    EXPECT_FALSE(s->PropActive(p));
    p = PropDef{};
    p.only_if = "has_watch";
    s->hasWatch = false;
    // A name that only_if doesn't know lets the prop through, so a misspelt condition shows the
    // prop instead of hiding it.
    EXPECT_TRUE(s->PropActive(p)) << "has_watch is no only_if condition";
    p = PropDef{};
    p.min_loop = 2;
    EXPECT_FALSE(s->PropActive(p));
    s->loopCount = 2;
    EXPECT_TRUE(s->PropActive(p));
    s->loopCount = 40;
    EXPECT_TRUE(s->PropActive(p)) << "max_loop 0: no upper limit";
    // The loop count is still 40 here, past the new upper limit of 3.
    p.max_loop = 3;
    EXPECT_FALSE(s->PropActive(p));
    p = PropDef{};
    p.only_if = "negative";
    s->camcorderRaised = true;
    s->negativeOn = false;
    EXPECT_FALSE(s->PropActive(p));
    s->negativeOn = true;
    EXPECT_TRUE(s->PropActive(p));
    EXPECT_FALSE(s->TriggerAllowed("apt_unlocked"));
    // Unknown conditions pass for triggers too, as they do for props.
    EXPECT_TRUE(s->TriggerAllowed("something_else"));
    s->climax = true;
    EXPECT_FALSE(s->TriggerAllowed("climax")) << "the observer must be gone too";
    // 3 is the state the climax trigger accepts as the observer being gone; the climax flag alone
    // was refused above.
    s->observerState = 3;
    EXPECT_TRUE(s->TriggerAllowed("climax"));
    EXPECT_TRUE(s->OwnsItem("watch") == s->hasWatch && !s->OwnsItem("key"));
}

TEST_F(VeylPlay, StartTapeRules) {
    s->hasTape1 = true;
    s->StartTape(2);
    EXPECT_FALSE(s->tapeLoading) << "tape 2 is not owned";
    s->hasTape2 = true;
    // Owning the tape isn't enough: a different selected tape refuses the request as well.
    s->selectedTape = 1;
    s->StartTape(2);
    EXPECT_FALSE(s->tapeLoading) << "tape 1 is the selected one";
    s->StartTape(3);
    EXPECT_FALSE(s->tapeLoading);
    s->playerPos = glm::vec3(0.5f, 0, 0.7f);
    s->StartTape(1);
    EXPECT_TRUE(s->tapeLoading);
    EXPECT_EQ(s->loadingTapeId, 1);
    // The place to come back to is stored when loading starts, before the playback scene replaces
    // scene and position.
    EXPECT_EQ(s->returnScene, 0);
    EXPECT_EQ(s->returnPos, glm::vec3(0.5f, 0, 0.7f));
}

TEST_F(VeylPlay, TransitionsRewindsAndNewGames) {
    s->StartTransition(2, "from_street", 1);
    EXPECT_TRUE(s->fading && s->fadeIn);
    // -1 marks an empty slot here, because 0 is a valid transition sound. The cue slot uses 0 for
    // empty.
    EXPECT_EQ(s->audio.transitionSound.exchange(-1), 1);
    s->StartTransition(3, "x", 2);
    EXPECT_EQ(s->pendingScene, 2) << "a second request is ignored";
    EXPECT_EQ(s->audio.transitionSound.exchange(-1), -1);
    // The ending is the exception to the rule that a running transition refuses the next one.
    s->StartTransition(4, "ending", 0);
    EXPECT_TRUE(s->ending) << "the ending starts even while a transition runs";
    s->ending = false;

    s->hasWatch = true;
    s->StartRewind(true);
    // Being caught rewinds the loop in any case; the rule only decides whether the rewind also
    // ends in a new game.
    EXPECT_TRUE(s->rewinding);
    EXPECT_FALSE(s->hardResetPending) << "npc_catch_hard_reset is off";
    EXPECT_FALSE(s->fading);
    EXPECT_EQ(TakeCue(), 7);
    // A step is clamped to 0.05 s, so a rewind has to be run in many of them. The bound of 60
    // steps, 3 s, lets a rewind that never ends fail the test instead of hanging it.
    for (int i = 0; i < 60 && s->rewinding; ++i) Step(0.05f);
    EXPECT_FALSE(s->rewinding);
    EXPECT_EQ(s->loopCount, 2);
    EXPECT_TRUE(s->hasWatch) << "a rewind keeps the story";

    s->data.rules.npc_catch_hard_reset = true;
    // Starts away from scene 0, so that the scene checked at the end proves the return.
    s->EnterScene(1, "");
    s->StartRewind(true);
    EXPECT_TRUE(s->hardResetPending);
    for (int i = 0; i < 60 && s->rewinding; ++i) Step(0.05f);
    // The watch and the loop count tell the two rewinds apart: the plain one kept the watch and
    // counted up to 2, this one loses the watch and starts at 1.
    EXPECT_FALSE(s->hasWatch) << "a caught rewind with the hard reset is a new game";
    EXPECT_EQ(s->loopCount, 1);
    EXPECT_EQ(s->sceneIndex, 0);
    EXPECT_EQ(s->returnScene, 0);
}

TEST_F(VeylPlay, Keypad) {
    s->keypadOpen = true;
    // One press for each call, so that the order of the digits is certain.
    for (int key : {GLFW_KEY_1, GLFW_KEY_2, GLFW_KEY_3, GLFW_KEY_4}) {
        Press(key);
        s->HandleKeypad(nullptr);
    }
    Press(GLFW_KEY_5);
    s->HandleKeypad(nullptr);
    // The fifth digit is dropped, not shifted in, and its press is still cleared so nothing later
    // in the frame sees it.
    EXPECT_EQ(s->keypadEntry, "1234");
    EXPECT_FALSE(Vorn::Input::State().keyPressed[GLFW_KEY_5]) << "presses are consumed";
    // With four digits, OK on "0" submits: a wrong code.
    s->keypadCursor = 10;
    TakeCue();
    Press(GLFW_KEY_ENTER);
    s->HandleKeypad(nullptr);
    EXPECT_EQ(TakeCue(), 6);
    EXPECT_EQ(s->keypadEntry, "");
    EXPECT_GT(s->keypadWrongFlash, 0.0f);
    // Cursor keys wrap around the twelve keys.
    Press(GLFW_KEY_UP);
    s->HandleKeypad(nullptr);
    // Up goes back one row of three: 10 - 3 = 7.
    EXPECT_EQ(s->keypadCursor, 7);
    for (char c : s->data.rules.keypad_code) {
        // The code may hold digits only, since the key is found by its offset from '0'.
        Press(GLFW_KEY_0 + (c - '0'));
        s->HandleKeypad(nullptr);
    }
    Press(GLFW_KEY_KP_ENTER);
    s->HandleKeypad(nullptr);
    // Cue 5 is the accepted code, 6 the refused one.
    EXPECT_EQ(TakeCue(), 5);
    EXPECT_TRUE(s->keypadUnlocked);
    // The pad stays open to show the result; the frame update closes it, within the 20 steps of
    // 0.05 s below.
    EXPECT_TRUE(s->keypadOpen);
    for (int i = 0; i < 20; ++i) Step(0.05f);
    EXPECT_FALSE(s->keypadOpen) << "it closes once the flash runs out";
    s->keypadOpen = true;
    Press(GLFW_KEY_ESCAPE);
    s->HandleKeypad(nullptr);
    EXPECT_FALSE(s->keypadOpen);
}

TEST_F(VeylPlay, StepsClampAndTheLoopShrinks) {
    const double c0 = s->clock;
    const float w0 = s->watchClockSec;
    Step(0.5f);
    // A long frame is cut to 0.05 s, so a stall can't jump the game ahead.
    EXPECT_NEAR(s->clock - c0, 0.05, 1e-6);
    Step(0.0f);
    // A zero step is raised to 0.001 s, which makes 0.05 + 0.001 = 0.051 in all. The wall clock
    // runs through the same time multiplied by its fast rate.
    EXPECT_NEAR(s->clock - c0, 0.051, 1e-6);
    EXPECT_NEAR(s->watchClockSec - w0, 0.051f, 1e-5f);
    EXPECT_NEAR(s->wallClockSec - s->data.rules.wall_start_sec, 0.051f * s->data.rules.clock_fast_rate, 1e-4f);

    s->EnterScene(1, "");
    ASSERT_TRUE(s->loopActive);
    const float before = s->loopRemaining;
    // Keeps the walk-in triggers quiet while only the timer is tested.
    s->entryGrace = 10;
    Step(0.05f);
    EXPECT_NEAR(before - s->loopRemaining, 0.05f, 1e-4f);
    // Only 10 s above the minimum, so the next shrink would pass it and has to be cut off there.
    // The 0.01 s left is shorter than one step, so the loop ends in the next one.
    s->loopLength = s->data.rules.loop_min_sec + 10;
    s->loopRemaining = 0.01f;
    TakeCue();
    Step(0.05f);
    EXPECT_TRUE(s->rewinding);
    EXPECT_EQ(TakeCue(), 7);
    const glm::vec3 held = s->playerPos;
    s->Update(0.05f, Walk(1), true);
    // Exact equality is meant: the position may not change at all, even with the walk input
    // pushed.
    EXPECT_EQ(s->playerPos, held) << "nothing moves during a rewind";
    for (int i = 0; i < 60 && s->rewinding; ++i) s->Update(0.05f, Walk(1), true);
    EXPECT_EQ(s->loopCount, 2);
    EXPECT_FLOAT_EQ(s->loopLength, s->data.rules.loop_min_sec) << "never below the minimum";
    // The new loop starts full, but its countdown stays off in scene 0.
    EXPECT_FLOAT_EQ(s->loopRemaining, s->loopLength);
    EXPECT_FALSE(s->loopActive);
    EXPECT_EQ(s->sceneIndex, 0);
}

TEST_F(VeylPlay, NumberKeysSwapAndLoading) {
    s->hasCamcorder = true;
    Press(GLFW_KEY_2);
    Step();
    EXPECT_FALSE(s->tapeLoading) << "tape 2 is not owned";
    s->hasTape1 = s->hasTape2 = true;
    // Swap from nothing selected picks tape 2, then back to 1.
    Hold(GLFW_KEY_V);
    Step();
    ASSERT_TRUE(s->camcorderRaised);
    TakeCue();
    Press(GLFW_KEY_TAB);
    Step();
    EXPECT_EQ(s->selectedTape, 2);
    EXPECT_EQ(TakeCue(), 4);
    // Q swaps tapes while the camcorder is up; with it down the same key raises the watch.
    Press(GLFW_KEY_Q);
    Step();
    EXPECT_EQ(s->selectedTape, 1);
    EXPECT_EQ(TakeCue(), 4);
    // Lowers the camcorder again before the number keys are tried.
    Hold(GLFW_KEY_V, false);
    Step();

    s->playerPos = glm::vec3(0.4f, 0, 0.6f);
    s->camYaw = 0.3f;
    Press(GLFW_KEY_1);
    Press(GLFW_KEY_2);
    Step();
    EXPECT_TRUE(s->tapeLoading);
    EXPECT_EQ(s->loadingTapeId, 2) << "2 wins when both are pressed";
    EXPECT_EQ(s->selectedTape, 2);
    std::vector<int> cues;
    for (int i = 0; i < 100 && s->tapeLoading; ++i) {
        Step(0.05f);
        // The slot holds one cue, so it is emptied after each step; otherwise a later cue could
        // replace one before it is recorded.
        if (int c = TakeCue()) cues.push_back(c);
    }
    EXPECT_EQ(cues, (std::vector<int>{9, 10, 11, 7}));
    // Tape numbers start at 1 and the scene table at 0, so tape 2 is entry 1.
    EXPECT_EQ(s->sceneIndex, s->data.tape_playback_scene[1]);
    EXPECT_EQ(s->playbackTape, 2);

    Press(GLFW_KEY_X);
    Step();
    EXPECT_EQ(s->playbackTape, 0);
    // Leaving playback returns to the scene, position and yaw held when the tape was started, not
    // to the scene's spawn.
    EXPECT_EQ(s->sceneIndex, 0);
    EXPECT_NEAR(s->playerPos.x, 0.4f, 1e-3f);
    EXPECT_NEAR(s->playerPos.z, 0.6f, 1e-3f);
    EXPECT_FLOAT_EQ(s->camYaw, 0.3f);
    EXPECT_EQ(TakeCue(), 9);
}

TEST_F(VeylPlay, WalkInTriggers) {
    s->EnterScene(2, "");
    // A reference into the session's data, so changing the mode in the loop changes the trigger
    // the update reads.
    auto& triggers = s->data.scenes[2].triggers;
    TriggerDef t;
    t.pos = {0, 0, 0};
    t.radius = 1.0f;
    t.target = 1;
    triggers = {t};
    struct Case {
        const char* mode;
        float distance;
        bool fires;
    };
    // With radius 1, "walk" uses the whole radius. "both" fires at 0.6 but not at 0.7, so its
    // walk-in range is smaller. "interact" doesn't fire even from the centre.
    const Case cases[] = {{"walk", 0.95f, true}, {"walk", 1.05f, false}, {"both", 0.6f, true},
                          {"both", 0.7f, false}, {"interact", 0.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.distance));
        triggers[0].mode = c.mode;
        // A running transition refuses new ones, so the one started by the last case has to be
        // cleared.
        s->fading = s->fadeIn = false;
        // Entry grace left from entering the scene would hold off every case.
        s->entryGrace = 0;
        s->playerPos = glm::vec3(c.distance, 0, 0);
        s->UpdateTriggers();
        EXPECT_EQ(s->fading, c.fires);
    }
    // Entry grace holds them off.
    s->fading = false;
    s->entryGrace = 0.5f;
    // The trigger's centre, so only the grace can be what stops it.
    s->playerPos = glm::vec3(0);
    s->UpdateTriggers();
    EXPECT_FALSE(s->fading);
}

TEST_F(VeylPlay, MovementUsesTheCameraFrame) {
    s->EnterScene(2, "");
    s->playerPos = glm::vec3(0, 0, 0);
    s->camYaw = 0;
    // No trigger may take the body away while its steps are measured.
    s->entryGrace = 10;
    s->Update(0.05f, Walk(1), true);
    EXPECT_NEAR(s->playerPos.z, -s->data.tuning.walk_speed * 0.05f, 1e-4f) << "forward is -z at yaw 0";
    EXPECT_NEAR(s->moveDistance, s->data.tuning.walk_speed * 0.05f, 1e-4f);
    const glm::vec3 before = s->playerPos;
    s->Update(0.05f, Walk(1, 1), false);
    EXPECT_EQ(s->playerPos, before) << "inactive: no movement";
    s->Update(0.05f, Walk(1, 1), true);
    // Forward and strafe at 1 have a length of 1.41; the distance walked is still that of a single
    // direction.
    EXPECT_NEAR(glm::distance(s->playerPos, before), s->data.tuning.walk_speed * 0.05f, 1e-4f)
        << "diagonals are no faster";
}

TEST_F(VeylPlay, ClockSnapDecidedOnTheFirstRaiseFrame) {
    s->hasWatch = true;
    // Searches the real scene data, so the test needs a prop with the wall_clock tag in scene 0.
    const PropDef* clockProp = nullptr;
    for (const PropDef& p : s->data.scenes[0].props)
        if (p.tag == "wall_clock") clockProp = &p;
    ASSERT_NE(clockProp, nullptr);
    // Within the clock's interact radius.
    s->playerPos = glm::vec3(clockProp->pos.x + 0.3f, 0, clockProp->pos.z + 1.5f);
    // The clock face lies in front of the prop's centre; its offset scales with the prop's depth.
    const glm::vec3 face(clockProp->pos.x, clockProp->pos.y, clockProp->pos.z + s->data.rules.snap_face.z * clockProp->scale.z);
    // Turns the view from an eye 1.54 above the feet to the target. Yaw 0 looks along -z, so a
    // target straight ahead gives atan2(0, positive) = 0, and one at +x gives minus a quarter
    // turn. Positive pitch looks down.
    auto aim = [&](glm::vec3 target) {
        const glm::vec3 eye = s->playerPos + glm::vec3(0, 1.54f, 0);
        const glm::vec3 d = target - eye;
        s->camYaw = std::atan2(-d.x, -d.z);
        s->camPitch = std::atan2(-d.y, glm::length(glm::vec2(d.x, d.z)));
    };
    // Looking at the face a little off centre: the view swings onto the hit point.
    aim(face + glm::vec3(0.12f, 0.0f, 0));
    const float yaw0 = s->camYaw;
    Hold(GLFW_KEY_Q);
    Step();
    EXPECT_TRUE(s->watchEngaged);
    // About 0.7 s with the first step, not yet enough for the snap, which needs the aim held
    // longer. The loop further down allows another 2 s.
    for (int i = 0; i < 40; ++i) Step();
    EXPECT_NEAR(s->camYaw, yaw0, 0.05f) << "aimed at the hit point already: a small swing";
    EXPECT_FALSE(s->clockSnapped);
    TakeCue();
    for (int i = 0; i < 120 && !s->clockSnapped; ++i) Step();
    EXPECT_TRUE(s->clockSnapped && s->apartmentUnlocked);
    EXPECT_EQ(TakeCue(), 1);

    // Raised while looking away: no swing, and no snap.
    s->clockSnapped = false;
    // The watch has to go down first: the aim is judged in the frame it is raised, so a key still
    // held would give no new decision.
    Hold(GLFW_KEY_Q, false);
    Step();
    // The face is 1.5 or less in front of the player, so a point 4 further along z lies behind
    // them.
    aim(face + glm::vec3(0, 0, 4));
    const float away = s->camYaw;
    Hold(GLFW_KEY_Q);
    for (int i = 0; i < 30; ++i) Step();
    // The yaw must be the very same value: without a hit in the first frame there is no swing at
    // all, not a small one.
    EXPECT_FLOAT_EQ(s->camYaw, away);
    EXPECT_FALSE(s->clockSnapped);
    EXPECT_EQ(s->snapTimer, 0.0f);
}

// Keys and the pause menu, through the engine's press table.
class VeylKeys : public VeylPlay {
protected:
    // Runs the key handler alone, without a frame update, so that timers and movement stay out of
    // these tests.
    void Key(int key) {
        Press(key);
        s->HandleKeys(gl->Window());
    }
    // Moves the main page's cursor to the row of that id.
    void Row(const std::string& id) {
        // An id that isn't in the list leaves the cursor where it was.
        const auto& items = s->data.tuning.pause.items;
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].id == id) s->pauseRow = static_cast<int>(i);
    }
    void GraphicsRow(const std::string& id) {
        // The same search in the graphics page's own list, which has its own cursor.
        const auto& items = s->data.tuning.pause.graphics_items;
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].id == id) s->graphicsRow = static_cast<int>(i);
    }
};

TEST_F(VeylKeys, FullscreenToggles) {
    s->display.mode = 0;
    Key(GLFW_KEY_F11);
    EXPECT_EQ(s->display.mode, 1);
    // Enter toggles the window mode only together with Alt, which has to be down before the press.
    Hold(GLFW_KEY_LEFT_ALT);
    Key(GLFW_KEY_ENTER);
    EXPECT_EQ(s->display.mode, 0);
    Hold(GLFW_KEY_LEFT_ALT, false);
    s->display.mode = -1;
    Key(GLFW_KEY_F11);
    EXPECT_EQ(s->display.mode, 1) << "anything but 1 becomes 1";
}

TEST_F(VeylKeys, PauseMenuRows) {
    Key(GLFW_KEY_ESCAPE);
    ASSERT_TRUE(s->paused);
    // Quit needs two confirms on the same row; moving away disarms.
    Row("quit");
    Key(GLFW_KEY_ENTER);
    EXPECT_TRUE(s->quitArmed);
    EXPECT_FALSE(glfwWindowShouldClose(gl->Window()));
    // Any other row will do; what matters is that the cursor leaves the armed one.
    Key(GLFW_KEY_UP);
    EXPECT_FALSE(s->quitArmed);
    Row("quit");
    Key(GLFW_KEY_ENTER);
    Key(GLFW_KEY_ENTER);
    EXPECT_TRUE(glfwWindowShouldClose(gl->Window()));
    // The close flag lives in the window, so it is taken back before the test goes on.
    glfwSetWindowShouldClose(gl->Window(), GLFW_FALSE);
    s->quitArmed = false;

    Row("audio");
    s->volumePercent = 100;
    TakeCue();
    Key(GLFW_KEY_RIGHT);
    // At 100 the value stays but the step still gives its cue; at 0 the step down gives none.
    EXPECT_EQ(s->volumePercent, 100);
    EXPECT_EQ(TakeCue(), 4);
    s->volumePercent = 0;
    Key(GLFW_KEY_LEFT);
    EXPECT_EQ(s->volumePercent, 0);
    EXPECT_EQ(TakeCue(), 0);
    // D works like Right. 10 percent reaches the audio side as 0.1.
    Key(GLFW_KEY_D);
    EXPECT_EQ(s->volumePercent, 10);
    EXPECT_FLOAT_EQ(s->audio.masterVolume.load(), 0.1f);

    // The graphics page: the frame limit steps, Esc goes back to the main page.
    Row("graphics");
    Key(GLFW_KEY_ENTER);
    ASSERT_EQ(s->pausePage, 1);
    GraphicsRow("fps");
    s->display.frameLimit = 0;
    Key(GLFW_KEY_LEFT);
    // The steps form a ring: left of 0 is 120, and right of 120 is 0 again.
    EXPECT_EQ(s->display.frameLimit, 120);
    Key(GLFW_KEY_RIGHT);
    EXPECT_EQ(s->display.frameLimit, 0);
    // A value that isn't one of the steps is first taken as a near one: 50 as 60, whose next step
    // is 120.
    s->display.frameLimit = 50;
    Key(GLFW_KEY_RIGHT);
    EXPECT_EQ(s->display.frameLimit, 120) << "50 counts as 60";
    GraphicsRow("resolution");
    s->resolutionMode = 0;
    Key(GLFW_KEY_LEFT);
    // The resolution list wraps as well, from mode 0 to mode 3.
    EXPECT_EQ(s->resolutionMode, 3);
    GraphicsRow("textures");
    Key(GLFW_KEY_RIGHT);
    EXPECT_EQ(s->textureQuality, 2);
    // The first Esc leaves the graphics page, the second closes the menu.
    Key(GLFW_KEY_ESCAPE);
    EXPECT_TRUE(s->paused);
    EXPECT_EQ(s->pausePage, 0);
    Key(GLFW_KEY_ESCAPE);
    EXPECT_FALSE(s->paused);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The graphics page names the size the scene is really drawn at in this window, not a fixed one.
TEST_F(VeylKeys, TheGraphicsPageShowsTheRealResolution) {
    s->paused = true;
    s->pausePage = 1;
    const struct {
        int width, height, mode;
        bool wide;
        const char* shown;
    } cases[] = {
        {1280, 720, 2, false, "960X720"},   {1280, 720, 2, true, "1280X720"}, {1920, 1080, 2, false, "1440X1080"},
        {1920, 1080, 1, false, "960X720"},  {1920, 1080, 0, false, "640X480"}, {1920, 1080, 0, true, "854X480"},
    };
    // Without widescreen the width is 4/3 of the height, so 1080 gives 1440. Widescreen uses 16/9:
    // 480 gives 853.3, shown as 854.
    for (const auto& c : cases) {
        s->resolutionMode = c.mode;
        s->widescreen = c.wide;
        s->BuildFramebuffers(c.width, c.height);
        std::string shown = "(no row)";
        const auto& items = s->data.tuning.pause.graphics_items;
        // The page is built again for each case; its rows stand in the same order as
        // graphics_items, so the index found there picks the row.
        const Veyl::MenuPage page = s->PauseMenuPage();
        ASSERT_TRUE(page.graphics);
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].id == "resolution") shown = page.rows.at(i).value;
        EXPECT_EQ(shown, c.shown) << c.width << "x" << c.height << " mode " << c.mode << (c.wide ? " wide" : "");
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(VeylKeys, F3TogglesTheEditor) {
    s->playerPos = glm::vec3(1, 0, 2);
    s->camYaw = 0.5f;
    Key(GLFW_KEY_F3);
    ASSERT_TRUE(s->editor.open);
    // The editor's camera starts 2.6 above the player and 3.2 along +z. The offset is in world
    // axes: with yaw 0.5 a turned one would have moved x too.
    EXPECT_EQ(s->editor.flyPos, glm::vec3(1, 2.6f, 5.2f));
    EXPECT_FLOAT_EQ(s->editor.yaw, 0.5f);
    EXPECT_FLOAT_EQ(s->editor.pitch, -0.28f);
    // Tests only the start of the text, so what follows it may change.
    EXPECT_EQ(s->editor.status.rfind("3D World Editor ON ", 0), 0u);
    EXPECT_FALSE(s->CapturesMouse());
    Key(GLFW_KEY_ESCAPE);
    EXPECT_FALSE(s->editor.open);
    EXPECT_FALSE(s->paused) << "Esc closed the editor, it did not pause";
}

// The pause menu opens on its first row (Resume) and any confirm key presses it.
TEST_F(VeylKeys, EveryConfirmKeyPressesTheOpeningRow) {
    for (const int key : {GLFW_KEY_ENTER, GLFW_KEY_KP_ENTER, GLFW_KEY_SPACE, GLFW_KEY_E}) {
        Key(GLFW_KEY_ESCAPE);
        ASSERT_TRUE(s->paused);
        // Checked in each round, since every key is tried after the menu has been closed and
        // opened again.
        EXPECT_EQ(s->data.tuning.pause.items.at(size_t(s->pauseRow)).id, "resume");
        Key(key);
        EXPECT_FALSE(s->paused) << key;
    }
}

TEST_F(VeylKeys, EWhilePausedDoesNotReachThePlay) {
    Key(GLFW_KEY_ESCAPE);
    ASSERT_TRUE(s->paused);
    // Esc closes the menu in the same frame as E: the update must not see E.
    Press(GLFW_KEY_E);
    Key(GLFW_KEY_ESCAPE);
    EXPECT_FALSE(s->paused);
    // The handler itself clears the press, so an update in the same frame finds nothing to act on.
    EXPECT_FALSE(Vorn::Input::State().keyPressed[GLFW_KEY_E]);
    // Reset rewinds the loop.
    Key(GLFW_KEY_ESCAPE);
    Row("reset");
    Key(GLFW_KEY_ENTER);
    EXPECT_FALSE(s->paused);
    EXPECT_TRUE(s->rewinding);
}

}  // namespace

