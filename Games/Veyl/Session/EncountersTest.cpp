// Veyl characters and encounters on a real GL context: the focus and its use, the phone booth
// and its guard, the two observers, NPC attention, the lunge and suspicion, the protagonist's
// gait and the NPCs' poses and drawing.
#include <epoxy/gl.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Platform/Input.h"
#include "Engine/Testing/GLTestContext.h"
#include "Games/Veyl/Session/Session.h"
#include "Games/Veyl/Session/SessionFixture.h"

namespace {

using namespace Veyl;
using Vorn::Models::SkinnedModel;

constexpr float kPi = 3.14159265358979f;

// Scene and rule data use Vec3 while the session's live state uses glm, so this lets both meet in
// one expression.
glm::vec3 G(const Vec3& v) { return {v.x, v.y, v.z}; }

// SetUp prepares only the context and the game folder; each test calls Start when it is ready,
// which leaves room to edit game files first. Most tests then call one stage directly, such as
// UpdateInteractions, StreetStep, UpdateNpcs or UpdateGait, with a fixed step, so that only the
// timers of that stage run and durations can be compared with the rules.
class VeylEncounters : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
        gl = std::make_unique<Vorn::Testing::GLTestContext>(160, 120);
        Vorn::Package::AssetRoot = Vorn::Testing::SourceDir();
        Vorn::Input::State().Reset();
        folder = std::make_unique<Veyl::Testing::SessionFolder>(dir / "game");
    }
    void Start() {
        GameSpec spec;
        spec.id = "veyl";
        spec.title = "Veyl";
        spec.dir = folder->Path();
        spec.gameArgs = {{"skip_boot", "1"}};
        testing::internal::CaptureStdout();
        s = std::make_unique<Session>(false, spec, "");
        testing::internal::GetCapturedStdout();
        // Switched on after construction, and the cue slot is then emptied so that a start-up cue
        // cannot be taken for the test's first one.
        s->audioEnabled = true;  // cues are posted only with sound on
        TakeCue();
    }
    void TearDown() override {
        s.reset();
        Vorn::Input::State().Reset();
        Vorn::Package::AssetRoot.clear();
    }
    // Reads the cue and clears it in one atomic step; 0 means none was posted. There is a single
    // slot, so a test that needs every cue has to take it after each step.
    int TakeCue() { return s->audio.cue.exchange(0); }
    void Step(float dt = 0.05f, const Vorn::Input::PlayerInput& in = {}) { s->Update(dt, in, true); }
    // Points the view from the interaction eye at a point.
    void LookAt(const glm::vec3& point, float eyeBase = 1.56f) {
        // Yaw 0 looks along -z and a positive pitch looks down: a point 1 ahead and 1 below the
        // eye gives a pitch of +0.785. This is the opposite sign to the editor's fly camera. Set
        // the player's position first, since the eye is derived from it.
        const glm::vec3 d = point - s->PlayerEye(eyeBase);
        s->camYaw = std::atan2(-d.x, -d.z);
        s->camPitch = std::atan2(-d.y, glm::length(glm::vec2(d.x, d.z)));
    }
    // A small prop with only the fields the focus needs; anything farther than the 2.4 radius is
    // out of reach.
    PropDef Prop(const std::string& interact, glm::vec3 pos) {
        PropDef p;
        p.interact = interact;
        p.pos = {pos.x, pos.y, pos.z};
        p.scale = {0.2f, 0.2f, 0.2f};
        p.interact_radius = 2.4f;
        return p;
    }
    // Returns a reference into the live scene data, so later changes to the prop are seen through
    // it. A missing prop throws, which gtest reports as a failure.
    const PropDef& StreetProp(const std::string& tagOrInteract) {
        for (const PropDef& p : s->data.scenes[1].props)
            if (p.tag == tagOrInteract || p.interact == tagOrInteract) return p;
        throw std::runtime_error("no street prop " + tagOrInteract);
    }
    glm::vec3 Receiver() {
        // The receiver's position is stored relative to the booth, so it goes through the booth's
        // model matrix, with w = 1 to pick up the translation.
        return glm::vec3(s->PropModelMatrix(StreetProp("phonebooth"), s->playerPos) * glm::vec4(G(s->data.rules.receiver), 1));
    }
    const NpcDef& Npc(int scene, const std::string& kind) {
        for (const NpcDef& n : s->data.scenes[static_cast<size_t>(scene)].npcs)
            if (n.kind == kind) return n;
        throw std::runtime_error("no npc " + kind);
    }
    static glm::vec3 Joint(const SkinnedModel& m, int bone) {
        // A palette matrix is the joint's global transform times the bone's offset. Multiplying by
        // the inverse offset leaves the joint's transform, whose last column is its position in
        // model space.
        return glm::vec3((m.palette[static_cast<size_t>(bone)] * glm::inverse(m.bones[static_cast<size_t>(bone)].offset))[3]);
    }
    // Returns an index into bones and palette, which is not the same numbering as nodes and
    // globals. Gives -1 when no bone uses a node of that name.
    static int Bone(const SkinnedModel& m, const std::string& name) {
        for (size_t b = 0; b < m.bones.size(); ++b)
            if (m.nodes[static_cast<size_t>(m.bones[b].node)].name == name) return static_cast<int>(b);
        return -1;
    }
    std::unique_ptr<Vorn::Testing::GLTestContext> gl;
    Vorn::Testing::TempDir dir{"veyl-encounters"};
    std::unique_ptr<Veyl::Testing::SessionFolder> folder;
    std::unique_ptr<Session> s;
};

// ---- Interactions ----

TEST_F(VeylEncounters, FocusPrefersTheNearerPropAndATriggerOnlyByScore) {
    Start();
    s->EnterScene(2, "");
    SceneData& mart = s->data.scenes[2];
    s->playerPos = glm::vec3(0, 0, 0);
    s->crouch = 0;
    const glm::vec3 eye = s->PlayerEye(1.56f);
    mart.triggers.clear();
    // The farther prop comes first in the list, so list order cannot explain the result. Both are
    // dead centre, where the score is 2 less 0.12 per metre: 1.784 at 1.8 m against 1.88 at 1.0 m.
    mart.props = {Prop("apt_phone", eye + glm::vec3(0, 0, -1.8f)), Prop("apt_phone", eye + glm::vec3(0, 0, -1.0f))};
    s->camYaw = s->camPitch = 0;
    s->UpdateInteractions();
    EXPECT_EQ(s->focusKind, "apt_phone");
    EXPECT_NEAR(glm::distance(s->focusPos, eye + glm::vec3(0, 0, -1.0f)), 0.0f, 1e-4f) << "equally centred: the nearer wins";
    // Props leave focusIndex at -1; only a trigger focus stores its index there.
    EXPECT_EQ(s->focusIndex, -1);
    EXPECT_TRUE(s->promptVisible);
    EXPECT_NEAR(s->promptPos.y - s->focusPos.y, 0.14f, 1e-5f);

    // A trigger at h = 0.5 scores 1.4: it loses to a centred prop (1.88) and beats an off-centre one.
    TriggerDef trigger;
    trigger.pos = {0, 0, -0.5f};
    trigger.radius = 1.4f;
    mart.triggers = {trigger};
    s->UpdateInteractions();
    EXPECT_EQ(s->focusKind, "apt_phone");
    // The prop below lies at a cosine of 0.6 from the view axis. The limit is lowered to 0.5 so
    // that it stays a candidate and loses on score, not on the cone test.
    s->data.tuning.reticle.aim_cos = 0.5f;
    const glm::vec3 side = glm::normalize(glm::vec3(0.8f, 0, -0.6f));
    mart.props = {Prop("apt_phone", eye + side * 2.0f)};  // score 2 x 0.6 - 0.24 = 0.96
    s->UpdateInteractions();
    EXPECT_EQ(s->focusKind, "trigger");
    EXPECT_EQ(s->focusIndex, 0);
    // A trigger's focus point is 1.24 above its position, which is also where the blocked-door
    // test looks.
    EXPECT_NEAR(glm::distance(s->focusPos, glm::vec3(0, 1.24f, -0.5f)), 0.0f, 1e-5f);
    // A walk-only trigger is never a focus.
    mart.triggers[0].mode = "walk";
    s->UpdateInteractions();
    EXPECT_EQ(s->focusKind, "apt_phone");
}

TEST_F(VeylEncounters, TapesKeypadsAndWallsLimitTheFocus) {
    Start();
    s->EnterScene(2, "");
    SceneData& mart = s->data.scenes[2];
    mart.triggers.clear();
    s->playerPos = glm::vec3(0, 0, 0);
    const glm::vec3 eye = s->PlayerEye(1.56f);
    // Makes the given prop the only one in the scene and aims at its use point: the item's pivot,
    // carried through the model matrix, for inventory items, and the prop's own position for
    // everything else.
    auto focusOn = [&](const PropDef& prop) {
        mart.props = {prop};
        glm::vec3 target = G(prop.pos);
        for (const InventoryItemDef& item : s->data.tuning.inventory.items)
            if (item.id == prop.interact) target = glm::vec3(s->PropModelMatrix(prop, eye) * glm::vec4(G(item.pivot), 1));
        LookAt(target);
        s->UpdateInteractions();
        return s->focusKind;
    };
    // Before the camcorder: tape 1 can be inspected, tape 2 not at all.
    EXPECT_EQ(focusOn(Prop("tape1", {0, 1.0f, -1.2f})), "inspect");
    EXPECT_EQ(focusOn(Prop("tape2", {0, 1.0f, -1.2f})), "");
    s->hasCamcorder = true;
    EXPECT_EQ(focusOn(Prop("tape2", {0, 1.0f, -1.2f})), "tape2");
    s->hasCamcorder = false;

    // Inspecting twice in quick succession posts one cue.
    EXPECT_EQ(focusOn(Prop("tape1", {0, 1.0f, -1.2f})), "inspect");
    s->UseFocus();
    EXPECT_EQ(TakeCue(), 9);
    EXPECT_FLOAT_EQ(s->inspectTimer, s->data.tuning.inventory.inspect_sec);
    // Taken off by hand to stand for time passing. The timer is still running, so the second use
    // must stay silent.
    s->inspectTimer -= 0.1f;
    s->UseFocus();
    EXPECT_EQ(TakeCue(), 0);

    // A keypad faces +z: from in front it is a focus, from behind not.
    PropDef keypad = Prop("keypad", {0, 1.5f, -1.0f});
    EXPECT_EQ(focusOn(keypad), "keypad");
    // Prop rotation is in degrees; half a turn points the keys away from the player.
    keypad.rot.y = 180;
    EXPECT_EQ(focusOn(keypad), "");
    s->keypadUnlocked = true;
    keypad.rot.y = 0;
    EXPECT_EQ(focusOn(keypad), "") << "an unlocked keypad is done";

    // A prop behind a solid box: the ray to it stops short.
    PropDef phone = Prop("apt_phone", eye + glm::vec3(0, 0, -2.0f));
    PropDef wall;
    wall.pos = {0, 1.0f, -1.0f};
    wall.scale = {1.5f, 3.0f, 0.1f};
    wall.solid = true;
    mart.props = {phone, wall};
    LookAt(G(phone.pos));
    s->UpdateInteractions();
    EXPECT_EQ(s->focusKind, "");
    // The same phone from the same view, without the wall, becomes the focus. This rules out range
    // or aim as the reason for the empty result above.
    mart.props = {phone};
    s->UpdateInteractions();
    EXPECT_EQ(s->focusKind, "apt_phone");
}

TEST_F(VeylEncounters, ABlockedTriggerPostsCue2AndThePromptStays) {
    Start();
    s->EnterScene(2, "");
    SceneData& mart = s->data.scenes[2];
    mart.props.clear();
    TriggerDef door;
    door.pos = {0, 0, -0.6f};
    door.radius = 1.2f;
    door.target = 4;
    // The condition that keypadUnlocked satisfies further down; until then a use is refused.
    door.require = "keypad_unlocked";
    mart.triggers = {door};
    s->playerPos = glm::vec3(0, 0, 0);
    LookAt(glm::vec3(0, 1.24f, -0.6f));
    s->UpdateInteractions();
    ASSERT_EQ(s->focusKind, "trigger");
    const glm::vec3 prompt = s->promptPos;
    s->UseFocus();
    EXPECT_EQ(TakeCue(), 2);
    EXPECT_FALSE(s->fading);
    EXPECT_FLOAT_EQ(s->lockedMsgTimer, s->data.tuning.inventory.blocked_sec);
    s->camYaw += kPi;  // look away: no focus, but the message keeps the prompt in place
    s->UpdateInteractions();
    EXPECT_EQ(s->focusKind, "");
    EXPECT_TRUE(s->promptVisible);
    EXPECT_EQ(s->promptPos, prompt);
    // Ends the message by hand. With no focus and no message, nothing is left to hold the prompt.
    s->lockedMsgTimer = 0;
    s->UpdateInteractions();
    EXPECT_FALSE(s->promptVisible);
    // Once allowed, the same use starts the transition.
    s->keypadUnlocked = true;
    s->camYaw -= kPi;
    s->UpdateInteractions();
    s->UseFocus();
    // The use starts the fade and records the destination as pending.
    EXPECT_TRUE(s->fading);
    EXPECT_EQ(s->pendingScene, 4);
}

// ---- Phone booth ----

TEST_F(VeylEncounters, TheLureRunsEveryStageOnTime) {
    Start();
    s->EnterScene(1, "");
    // With the hints done the booth does not ring, so this use starts the lure and does not answer
    // a hint call.
    s->hintsDone = true;
    const Rules& r = s->data.rules;
    const NpcDef& guard = Npc(1, "trench");
    const glm::vec3 post = G(guard.pos);
    // Measured on the ground plane, ignoring height, because the walk time is checked against
    // horizontal distance.
    const float dist = glm::length(glm::vec2(r.approach.x - post.x, r.approach.z - post.z));
    s->focusKind = "phonebooth";
    s->UseFocus();
    EXPECT_EQ(TakeCue(), 9);
    ASSERT_EQ(s->boothStage, 1);
    EXPECT_EQ(s->boothUses, 1);
    const float dt = 0.02f;
    // Entry k holds the time at which stage k began. The return to stage 0 is stored as entry 9,
    // so stage 8 also has an end to subtract from.
    std::vector<float> begins(10, -1.0f);
    begins[1] = 0;
    int cue10Stage = -1;
    bool barrierOpen = false;
    float t = 0;
    // At most 3000 steps of 0.02, which is 60 seconds. The t > 1 condition keeps a stage 0 in the
    // first second from ending the loop.
    for (int i = 0; i < 3000 && !(s->boothStage == 0 && t > 1); ++i) {
        const int before = s->boothStage;
        s->StreetStep(dt);
        t += dt;
        if (s->boothStage != before) begins[static_cast<size_t>(s->boothStage == 0 ? 9 : s->boothStage)] = t;
        // The cue is taken after each step, so the stage recorded is the one that step ended in.
        if (TakeCue() == 10) cue10Stage = s->boothStage;
        ASSERT_TRUE(std::isfinite(s->callerPos.x) && std::isfinite(s->callerPos.z));
        barrierOpen = barrierOpen || !s->PropActive(StreetProp("player_barrier"));
    }
    EXPECT_EQ(s->boothStage, 0);
    const float walk = dist / r.walk_speed;
    // How long each of the stages 1 to 8 lasts.
    const float lasts[9] = {0, r.lure_delay, r.turn_sec, walk, r.replace_sec, r.pause_sec, r.turn_sec, walk, r.turn_sec};
    // A stage change shows only at the end of a step, so each measured length may be off by about
    // one step; 1.5 steps is 0.03 seconds.
    for (int k = 1; k <= 8; ++k)
        EXPECT_NEAR(begins[static_cast<size_t>(k + 1)] - begins[static_cast<size_t>(k)], lasts[k], 1.5f * dt) << "stage " << k;
    EXPECT_EQ(cue10Stage, 5) << "cue 10 comes with the hang-up";
    EXPECT_TRUE(barrierOpen) << "the guarded entrance opens while he is away";
    EXPECT_TRUE(s->callerAtPost);
    EXPECT_NEAR(glm::distance(glm::vec2(s->callerPos.x, s->callerPos.z), glm::vec2(post.x, post.z)), 0.0f, 1e-4f);
    // The remainder folds the difference into -pi to pi, so two yaws a full turn apart count as
    // equal.
    EXPECT_NEAR(std::remainder(s->callerYaw - guard.yaw * kDegToRad, 2 * kPi), 0.0f, 1e-3f);
}

TEST_F(VeylEncounters, AnApproachAboveThePostGivesNoNaN) {
    Start();
    s->EnterScene(1, "");
    s->hintsDone = true;
    const NpcDef& guard = Npc(1, "trench");
    // Directly above the post, the horizontal distance to walk is zero. Dividing by it or
    // normalising that direction would give NaN, which would then stay in the caller's position
    // and yaw.
    s->data.rules.approach = {guard.pos.x, guard.pos.y + 2.0f, guard.pos.z};
    s->boothStage = 1;
    s->boothUses = 1;
    // 400 steps of 0.05 give the sequence 20 seconds.
    for (int i = 0; i < 400; ++i) {
        s->StreetStep(0.05f);
        ASSERT_TRUE(std::isfinite(s->callerPos.x) && std::isfinite(s->callerPos.y) && std::isfinite(s->callerPos.z)) << i;
        ASSERT_TRUE(std::isfinite(s->callerYaw));
    }
    // The collision edits the position it is given, so it works on a copy. This runs after the
    // walk to show that the resolved position is finite too.
    glm::vec3 p = s->playerPos;
    s->ResolvePlayerCollision(p);
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.z));
}

TEST_F(VeylEncounters, TheSecondUseWalksFasterSweepsAndSpotsAFilmingPlayer) {
    Start();
    s->EnterScene(1, "");
    s->hintsDone = true;
    const Rules& r = s->data.rules;
    const glm::vec3 post = G(Npc(1, "trench").pos);
    const float dist = glm::length(glm::vec2(r.approach.x - post.x, r.approach.z - post.z));
    // The second use is what brings in repeat_speed, the sweep and the spotting. Stage 3 is the
    // walk to the booth, entered directly to time it alone.
    s->boothUses = 2;
    s->boothStage = 3;
    float t = 0;
    while (s->boothStage == 3 && t < 60) {
        s->StreetStep(0.02f);
        t += 0.02f;
    }
    EXPECT_NEAR(t, dist / (r.walk_speed * r.repeat_speed), 0.05f);
    ASSERT_EQ(s->boothStage, 4);
    s->boothStage = 5;
    s->boothStageTime = 0;
    NpcState& gaze = s->npcStates[1][0];
    const NpcDef& guard = Npc(1, "trench");
    // Not filming: he sweeps his gaze while he pauses.
    s->playerPos = s->callerPos + glm::vec3(0, 0, 9.0f);
    s->camcorderRaised = s->negativeOn = false;
    float widest = 0;
    for (int i = 0; i < 20; ++i) {
        // CallerGaze is called here without StreetStep, so the stage time has to be moved on by
        // hand for the sweep to progress.
        s->boothStageTime = 0.05f * static_cast<float>(i);
        EXPECT_FALSE(s->CallerGaze(gaze, guard, 0.05f));
        widest = std::max(widest, std::fabs(gaze.headYaw));
    }
    EXPECT_GT(widest, 0.1f);
    // Filming within 9.5 m he sees the player; beyond, not.
    s->camcorderRaised = s->negativeOn = true;
    s->boothStageTime = 0.1f;
    EXPECT_TRUE(s->CallerGaze(gaze, guard, 0.05f));
    EXPECT_EQ(gaze.attention, 1.0f);
    // At 9.8 m the player is beyond the 9.5 m limit; with the filming flags and the stage time
    // unchanged, distance alone decides.
    s->playerPos = s->callerPos + glm::vec3(0, 0, 9.8f);
    EXPECT_FALSE(s->CallerGaze(gaze, guard, 0.05f));
    // The first use in a loop does not sweep or spot at the booth.
    s->boothUses = 1;
    s->playerPos = s->callerPos + glm::vec3(0, 0, 5.0f);
    // Clears the head yaw left by the calls above; otherwise the exact zero expected below could
    // not hold.
    gaze = NpcState{};
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(s->CallerGaze(gaze, guard, 0.05f));
    EXPECT_EQ(gaze.headYaw, 0.0f);
}

TEST_F(VeylEncounters, TheBoothRingsOncePerMilestoneAndTheHintPlays) {
    Start();
    s->EnterScene(1, "");
    const Rules& r = s->data.rules;
    // The guard's sequence and a playing hint hold the ring back.
    s->boothStage = 1;
    // Runs half a second longer than stall_sec, long enough for a ring if nothing held it back.
    for (int i = 0; i < static_cast<int>((r.stall_sec + 0.5f) / 0.05f); ++i) s->StreetStep(0.05f);
    EXPECT_FALSE(s->ringing);
    s->ResetBooth();
    s->hintZoneTime = 0;
    // A running receiver timer means a hint is playing in the handset; 100 seconds outlasts the
    // loop below.
    s->receiverTimer = 100;
    for (int i = 0; i < static_cast<int>((r.stall_sec + 0.5f) / 0.05f); ++i) s->StreetStep(0.05f);
    EXPECT_FALSE(s->ringing);
    s->receiverTimer = 0;

    // Left to ring: it rings after stall_sec, stops after ring_sec and that milestone stays quiet.
    s->hintZoneTime = 0;
    float t = 0;
    while (!s->ringing && t < 30) {
        s->StreetStep(0.05f);
        t += 0.05f;
    }
    EXPECT_NEAR(t, r.stall_sec, 0.06f);
    EXPECT_EQ(s->hintZone, 0) << "the camcorder is the first milestone";
    // Ring level: full at the receiver, none at hear_dist.
    for (int i = 0; i < 4; ++i) s->StreetStep(0.05f);  // into the bell's first burst
    ASSERT_GT(s->RingLevel(), 0.99f);
    s->playerPos = Receiver();
    // StreetStep returns the ring's volume for the player's position: the full bell level times
    // gain at the receiver, falling to nothing at hear_dist.
    EXPECT_NEAR(s->StreetStep(0.01f), s->RingLevel() * r.gain, 1e-5f);
    EXPECT_GT(s->ringLevel, 0.99f) << "the phone light follows the bell";
    s->playerPos = Receiver() + glm::vec3(r.hear_dist, 0, 0);
    EXPECT_NEAR(s->StreetStep(0.01f), 0.0f, 1e-5f);
    t = 0;
    while (s->ringing && t < 60) {
        s->StreetStep(0.05f);
        t += 0.05f;
    }
    // The ring has already sounded for 0.22 seconds when this count begins: four steps of 0.05
    // into the burst and two of 0.01 for the volume checks.
    EXPECT_NEAR(t, r.ring_sec - 0.22f, 0.1f);
    for (int i = 0; i < static_cast<int>(3 * r.stall_sec / 0.05f); ++i) s->StreetStep(0.05f);
    EXPECT_FALSE(s->ringing) << "a milestone rings once a loop";

    // The next milestone rings and is answered: its hint plays in the handset.
    s->hasCamcorder = true;
    t = 0;
    while (!s->ringing && t < 30) {
        s->StreetStep(0.05f);
        t += 0.05f;
    }
    ASSERT_TRUE(s->ringing);
    EXPECT_EQ(s->hintZone, 1);
    s->focusKind = "phonebooth";
    // The focus is set by hand, so this tests the use itself without aiming. Answering a ring
    // plays the hint of the current milestone and leaves the guard alone.
    s->UseFocus();
    EXPECT_EQ(TakeCue(), 9);
    EXPECT_FALSE(s->ringing);
    EXPECT_EQ(s->boothStage, 0) << "answering does not lure the guard";
    EXPECT_EQ(s->hintSoundIndex, 1);
    s->StreetStep(0.05f);
    EXPECT_EQ(s->audio.hintSound.load(), s->audio.hintSounds[1].load());
    EXPECT_NE(s->audio.hintSound.load(), nullptr);
    EXPECT_FALSE(glm::all(glm::equal(s->PropModelMatrix(StreetProp("booth_handset"), s->playerPos)[3],
                                     glm::translate(glm::mat4(1.0f), G(StreetProp("booth_handset").pos))[3])))
        << "the handset is off the hook while the hint plays";
    // Two extra steps cover rounding, so the hint has certainly ended. The handset going back
    // posts cue 9 again.
    for (int i = 0; i < static_cast<int>(r.hint_sec / 0.05f) + 2; ++i) s->StreetStep(0.05f);
    EXPECT_EQ(s->hintSoundIndex, -1);
    EXPECT_EQ(TakeCue(), 9);
    EXPECT_EQ(s->audio.hintSound.load(), nullptr);

    // With the hints done the booth never rings.
    s->hintsDone = true;
    // With the mask cleared no milestone counts as played, so the silence has to come from
    // hintsDone.
    s->hintsPlayedMask = 0;
    for (int i = 0; i < static_cast<int>(3 * r.stall_sec / 0.05f); ++i) s->StreetStep(0.05f);
    EXPECT_FALSE(s->ringing);
    EXPECT_EQ(s->hintZone, -1);
}

TEST_F(VeylEncounters, TheGuardReachesForTheHandsetOnlyWithAForearm) {
    // A copy of the guard model whose forearm node has another name.
    const std::string original = Vorn::Testing::ReadBytes(folder->Path() / "Models/npc_trenchcoat.gltf");
    std::string edited = original;
    const std::string from = "\"LeftForeArm\"";
    ASSERT_NE(edited.find(from), std::string::npos);
    // Only the name string changes, so the model still loads but a lookup of the forearm by name
    // finds nothing. The copy has to be written before Start.
    edited.replace(edited.find(from), from.size(), "\"LeftElbow\"");
    Vorn::Testing::WriteBytes(folder->Path() / "Models/npc_noforearm.gltf", edited);
    Start();
    s->EnterScene(1, "");
    s->boothStage = 4;  // full reach
    s->callerPos = G(s->data.rules.approach);
    const NpcDef& guard = Npc(1, "trench");
    // The caller's model transform: scale first, then rotation, then translation. The extra half
    // turn is there because the model's front points opposite to the direction of yaw.
    glm::mat4 M = glm::translate(glm::mat4(1.0f), s->callerPos);
    M = glm::rotate(M, s->callerYaw + kPi, glm::vec3(0, 1, 0));
    M = glm::scale(M, glm::vec3(guard.scale));
    const PropDef& handset = StreetProp("booth_handset");
    const glm::vec3 grip = glm::vec3(s->PropModelMatrix(handset, s->playerPos) * glm::vec4(G(s->data.rules.grip), 1));
    // Joint gives positions in model space, so the grip is brought there through the inverse of M
    // before distances are compared.
    const glm::vec3 T = glm::vec3(glm::inverse(M) * glm::vec4(grip, 1));

    SkinnedModel* trench = s->GetModel("npc_trenchcoat");
    ASSERT_NE(trench, nullptr);
    // Clip -1 poses the model at rest, and the identity quaternion leaves the head unturned.
    SampleClip(*trench, -1, 0, "Head", glm::quat(1, 0, 0, 0));
    const int hand = Bone(*trench, "LeftHand");
    const float before = glm::distance(Joint(*trench, hand), T);
    s->ReachForHandset(*trench, M);
    const float after = glm::distance(Joint(*trench, hand), T);
    EXPECT_LT(after, 0.5f * before) << "the hand goes to the grip";

    SkinnedModel* plain = s->GetModel("npc_noforearm");
    ASSERT_NE(plain, nullptr);
    SampleClip(*plain, -1, 0, "Head", glm::quat(1, 0, 0, 0));
    // Without the forearm the reach must leave the palette exactly as it was, not bend the arm
    // part of the way.
    const std::vector<glm::mat4> rest = plain->palette;
    s->ReachForHandset(*plain, M);
    EXPECT_EQ(plain->palette, rest);
    // At the post (stage 0) there is no reach either.
    s->boothStage = 0;
    // The reach above altered this model's palette in place, so it is posed afresh before the
    // comparison.
    SampleClip(*trench, -1, 0, "Head", glm::quat(1, 0, 0, 0));
    const std::vector<glm::mat4> idle = trench->palette;
    s->ReachForHandset(*trench, M);
    EXPECT_EQ(trench->palette, idle);
}

// ---- Observers ----

TEST_F(VeylEncounters, TapeOneObserverWatchesStaresAndLeaves) {
    Start();
    s->EnterScene(5, "");
    ASSERT_EQ(s->playbackTape, 1);
    const Observer& o = s->data.rules.observer;
    const glm::vec3 P = s->observerPos;
    // Puts the observer back at his starting place and the player at the given one. States run 0
    // watching, 1 staring, 2 leaving, 3 gone. Movement is cleared too, since the rushing alarm
    // reads it.
    auto reset = [&](glm::vec3 player) {
        s->observerState = 0;
        s->observerTimer = 0;
        s->observerPos = P;
        s->observerRouteIndex = 0;
        s->observerWalking = false;
        s->playerPos = player;
        s->moveDistance = 0;
        s->running = false;
    };
    // Trigger distance (11 m) is beyond the 9.5 m alarm: the observer stares first.
    reset(P + glm::vec3(-3.0f, 0, 10.0f));
    // An offset of (-3, 10) is 10.44 m away: inside the 11 m trigger and outside the 9.5 m alarm,
    // so the stare must come first.
    s->UpdateNpcs(0.05f);
    EXPECT_EQ(s->observerState, 1);
    float t = 0;
    while (s->observerState == 1 && t < 10) {
        s->UpdateNpcs(0.05f);
        t += 0.05f;
    }
    EXPECT_NEAR(t, o.stare_sec, 0.06f);
    EXPECT_EQ(s->observerState, 2);

    // Look distance: only when the player looks at him.
    s->data.rules.observer.trigger_dist = 4;
    // The same 10.44 m is now outside the shortened trigger distance, which leaves the look as the
    // only way to start the stare.
    reset(P + glm::vec3(-3.0f, 0, 10.0f));
    s->camYaw = std::atan2(3.0f, -10.0f);  // looking away
    s->camPitch = 0;
    s->UpdateNpcs(0.05f);
    EXPECT_EQ(s->observerState, 0);
    LookAt(P + glm::vec3(0, 1.55f, 0));
    s->UpdateNpcs(0.05f);
    EXPECT_EQ(s->observerState, 1);

    // Alarms: past x 4.2, within 9.5 m, or rushing at him from within 12 m.
    s->data.rules.observer.look_dist = 4;
    // With the trigger and look distances both at 4, neither can start a stare at these ranges. An
    // alarm goes from state 0 straight to 2.
    struct Case {
        glm::vec3 player;
        bool rushing, running;
        int state;
    };
    // The first row tests the x limit at a range beyond 9.5 m. The second is 9.24 m away, inside
    // the alarm. Rows three and four share a point 10.92 m away and differ only in rushing. The
    // last is 12.56 m away, too far for a rush to count, even while running.
    const Case cases[] = {
        {glm::vec3(4.3f, P.y, P.z + 10.5f), false, false, 2},
        {P + glm::vec3(-2.5f, 0, 8.9f), false, false, 2},
        {P + glm::vec3(-3.0f, 0, 10.5f), true, false, 2},
        {P + glm::vec3(-3.0f, 0, 10.5f), false, false, 0},
        {P + glm::vec3(-3.0f, 0, 12.2f), true, true, 0},
    };
    for (const Case& c : cases) {
        reset(c.player);
        if (c.rushing) {
            // A rush needs movement in this step and a direction toward him; both are set by hand
            // because UpdateNpcs does not move the player.
            s->moveDistance = 0.05f;
            s->moveDir = glm::normalize(glm::vec2(P.x - s->playerPos.x, P.z - s->playerPos.z));
        }
        s->running = c.running;
        s->UpdateNpcs(0.05f);
        EXPECT_EQ(s->observerState, c.state) << c.player.x << " " << c.player.z;
    }

    // Leaving: he walks the route and is gone beyond z -7.25 once out of sight, or at its end.
    reset(P + glm::vec3(-4.0f, 0, 12.0f));
    s->observerState = 2;
    t = 0;
    bool walked = false;
    while (s->observerState == 2 && t < 60) {
        s->UpdateNpcs(0.05f);
        t += 0.05f;
        walked = walked || s->observerWalking;
    }
    EXPECT_TRUE(walked);
    EXPECT_EQ(s->observerState, 3);
    EXPECT_LT(s->observerPos.z, -7.25f);
    EXPECT_FALSE(s->observerWalking);
    const glm::vec3 gone = s->observerPos;
    s->UpdateNpcs(0.05f);
    EXPECT_EQ(s->observerPos, gone) << "gone is final";

    // A route of one short leg, 0.5 m long, whose end lies before z -7.25. Reaching state 3 here
    // can therefore come only from the route running out.
    s->data.rules.observer.route = {{P.x, P.z}, {P.x + 0.3f, P.z - 0.4f}};
    reset(P + glm::vec3(-4.0f, 0, 12.0f));
    s->observerState = 2;
    for (int i = 0; i < 100 && s->observerState == 2; ++i) s->UpdateNpcs(0.05f);
    EXPECT_EQ(s->observerState, 3) << "the route's end";
    EXPECT_GT(s->observerPos.z, -7.25f);
}

TEST_F(VeylEncounters, TheClimaxObserverStaresTurnsAndRetreats) {
    Start();
    s->EnterScene(3, "");
    ASSERT_EQ(s->playbackTape, 2);
    const Fracture& f = s->data.rules.fracture;
    const NpcDef& npc = Npc(3, "observer");
    const float v = s->data.scenes[3].void_z;
    // Two metres beyond approach_dist, so the stare timer first runs at its normal speed.
    s->playerPos = glm::vec3(0, 0, v + f.approach_dist + 2);
    for (int i = 0; i < 10; ++i) s->UpdateNpcs(0.05f);
    EXPECT_EQ(s->observerState, 0) << "nothing without the climax";
    s->climax = true;
    s->UpdateNpcs(0.05f);
    EXPECT_EQ(s->observerState, 1);
    // The step that sees the climax only changes the state; the timer begins to count on the next
    // one.
    EXPECT_EQ(s->observerTimer, 0.0f);
    EXPECT_EQ(s->observerPos, G(npc.pos));
    s->UpdateNpcs(0.1f);
    EXPECT_NEAR(s->observerTimer, 0.1f, 1e-6f);
    s->playerPos.z = v + f.approach_dist - 0.1f;
    s->UpdateNpcs(0.1f);
    // Inside approach_dist the timer runs 1.8 times as fast: 0.1 from before plus 0.1 times 1.8
    // makes 0.28.
    EXPECT_NEAR(s->observerTimer, 0.28f, 1e-5f) << "near the edge the stare hurries";
    float t = 0;
    int turnedAt = -1;
    for (int i = 0; i < 2000 && s->observerState != 3; ++i) {
        s->UpdateNpcs(0.01f);
        t += 0.01f;
        if (turnedAt < 0 && s->observerState == 2) turnedAt = i;
    }
    EXPECT_GE(turnedAt, 0);
    EXPECT_EQ(s->observerState, 3);
    // One timer runs through stare, pivot and retreat without starting again, so it is compared
    // with the sum of all three.
    EXPECT_GT(s->observerTimer, f.stare_sec + f.pivot_sec + f.retreat_sec - 0.02f);
    const glm::vec3 last = s->observerPos;
    EXPECT_GT(G(npc.pos).z - last.z, 0.8f * f.retreat_m) << "backed off into the dark";
    for (int i = 0; i < 20; ++i) s->UpdateNpcs(0.05f);
    EXPECT_EQ(s->observerState, 3);
    EXPECT_EQ(s->observerPos, last);
    s->EnterScene(3, "");
    EXPECT_EQ(s->observerState, 0) << "entering the scene again resets him";
}

TEST_F(VeylEncounters, LivePosesByKindAndSceneAndTheAimTest) {
    Start();
    // Both definitions carry the same pose and differ only in kind. Whether NpcPosition returns
    // that pose or the session's moving one then depends on kind and scene alone.
    NpcDef trench;
    trench.kind = "trench";
    trench.pos = {1, 0, 2};
    trench.yaw = 90;
    NpcDef observer = trench;
    observer.kind = "observer";
    s->callerPos = glm::vec3(5, 0, 5);
    s->callerYaw = 0.3f;
    s->observerPos = glm::vec3(-5, 0, -5);
    s->observerYaw = -0.4f;
    s->EnterScene(2, "");
    EXPECT_EQ(s->NpcPosition(trench), glm::vec3(1, 0, 2));
    EXPECT_NEAR(s->NpcYaw(trench), kPi / 2, 1e-5f);
    EXPECT_EQ(s->NpcPosition(observer), glm::vec3(1, 0, 2)) << "live: its own pose";
    s->EnterScene(1, "");
    // Set again after EnterScene, so that what entering the scene does to the caller cannot decide
    // the result.
    s->callerPos = glm::vec3(5, 0, 5);
    s->callerYaw = 0.3f;
    EXPECT_EQ(s->NpcPosition(trench), glm::vec3(5, 0, 5));
    EXPECT_FLOAT_EQ(s->NpcYaw(trench), 0.3f);
    s->EnterScene(5, "");
    s->observerPos = glm::vec3(-5, 0, -5);
    s->observerYaw = -0.4f;
    EXPECT_EQ(s->NpcPosition(observer), glm::vec3(-5, 0, -5));
    EXPECT_FLOAT_EQ(s->NpcYaw(observer), -0.4f);
    EXPECT_EQ(s->NpcPosition(trench), glm::vec3(1, 0, 2));

    // The aim test: a clear point ahead is seen, the same point behind the player is not.
    s->EnterScene(2, "");
    s->playerPos = glm::vec3(0, 0, 0);
    const glm::vec3 ahead(0, 1.5f, -2.0f);
    // Looks from an eye base of 1.54, as the filming helper does, and not from the 1.56 of
    // interactions.
    LookAt(ahead, 1.54f);
    EXPECT_TRUE(s->IsAimedAt(ahead, 0));
    EXPECT_FALSE(s->IsAimedAt(glm::vec3(0, 1.5f, 2.0f), 0));
    s->camYaw += kPi;
    EXPECT_FALSE(s->IsAimedAt(ahead, 0));
}

// ---- Attention, lunge and suspicion ----

TEST_F(VeylEncounters, NpcsNoticeOnlyFilmingOrSneakingAndSuspicionEndsTheLoop) {
    Start();
    s->EnterScene(2, "");
    const Rules& r = s->data.rules;
    const NpcDef& cashier = Npc(2, "cashier");
    // Stands 2.2 m in front of the cashier, near enough that only the missing filming or crouching
    // can keep her from noticing.
    s->playerPos = G(cashier.pos) + glm::vec3(0, 0, 2.2f);
    s->playerPos.y = 0;
    LookAt(G(cashier.pos) + glm::vec3(0, 1.56f, 0));
    for (int i = 0; i < 100; ++i) s->UpdateNpcs(0.05f);
    EXPECT_EQ(s->suspicion, 0.0f) << "close, but neither filming nor crouching";
    EXPECT_EQ(s->npcStates[2][0].seenTime, 0.0f);

    s->crouchInput = true;
    for (int i = 0; i < 20; ++i) s->UpdateNpcs(0.05f);
    EXPECT_GT(s->suspicion, 0.0f) << "sneaking up is noticed";
    EXPECT_GT(s->npcStates[2][0].attention, 0.0f);
    const float high = s->suspicion;
    s->crouchInput = false;
    s->UpdateNpcs(0.1f);
    // Suspicion falls at a constant rate that would empty a full meter in suspicion_decay_sec, so
    // this step takes off 0.1 divided by that time.
    EXPECT_NEAR(s->suspicion, high - 0.1f / r.suspicion_decay_sec, 1e-5f) << "decay";
    EXPECT_FALSE(s->rewinding);

    // Full suspicion starts the rewind, caught.
    s->data.rules.npc_catch_hard_reset = true;
    s->crouchInput = true;
    // Starts with the noticing already done and suspicion just short of full, so that a single
    // step of 0.05 crosses the limit.
    s->npcStates[2][0].seenTime = 1;
    s->suspicion = 0.99f;
    s->UpdateNpcs(0.05f);
    EXPECT_TRUE(s->rewinding);
    EXPECT_TRUE(s->hardResetPending) << "reason 1: caught";
    EXPECT_EQ(TakeCue(), 7);
}

TEST_F(VeylEncounters, TheGuardCatchesAtTheBoothRate) {
    Start();
    s->EnterScene(1, "");
    const Rules& r = s->data.rules;
    // The alley mouth is a point on the ground plane, so its y is the world's z.
    s->playerPos = glm::vec3(r.alley_mouth.x, 0.14f, r.alley_mouth.y + 0.5f);
    s->hasCamcorder = s->camcorderRaised = s->negativeOn = true;
    // The first update only brings the guard's attention to 1; the rate is measured over the next
    // one, which starts from full attention.
    s->UpdateNpcs(0.05f);
    ASSERT_EQ(s->npcStates[1][0].attention, 1.0f) << "the guard at his post sees the filming player";
    const float before = s->suspicion;
    s->UpdateNpcs(0.05f);
    EXPECT_NEAR(s->suspicion - before, 0.05f / r.catch_sec, 1e-5f);
}

TEST_F(VeylEncounters, TheCashierLungesOncePerVisit) {
    Start();
    s->EnterScene(2, "");
    const CameraLunge& c = s->data.rules.camera_lunge;
    const NpcDef& cashier = Npc(2, "cashier");
    const glm::vec3 head = G(cashier.pos) + glm::vec3(0, 1.56f * cashier.scale, 0);
    s->playerPos = glm::vec3(cashier.pos.x, 0, cashier.pos.z + 2.0f);
    s->hasCamcorder = s->camcorderRaised = s->negativeOn = true;
    LookAt(head);
    NpcState& st = s->npcStates[2][0];
    std::vector<float> amounts;
    for (int i = 0; i < 200; ++i) {
        s->UpdateNpcs(0.01f);
        amounts.push_back(st.lungeAmount);
        // Suspicion would otherwise fill while she watches the camera and start a rewind in the
        // middle of the lunge.
        s->suspicion = 0;  // keep the loop going
    }
    EXPECT_TRUE(s->lungeActive);
    const float dt = 0.01f;
    // Converts the lunge's times to sample indices at 0.01 a step: it starts after head_delay, is
    // fully out after extend_sec and begins to return after hold_sec. The checks stay two samples
    // or so away from each boundary to allow for rounding.
    const int start = static_cast<int>(cashier.head_delay / dt);
    const int extended = start + static_cast<int>(c.extend_sec / dt);
    const int held = extended + static_cast<int>(c.hold_sec / dt);
    ASSERT_GT(static_cast<int>(amounts.size()), held + 2);
    for (int i = 1; i < extended - 1; ++i) EXPECT_GE(amounts[static_cast<size_t>(i)] + 1e-6f, amounts[static_cast<size_t>(i - 1)]) << i;
    EXPECT_GT(amounts[static_cast<size_t>(extended + 2)], 0.999f);
    EXPECT_GT(amounts[static_cast<size_t>(held - 2)], 0.999f) << "held at the lens";
    EXPECT_EQ(amounts.back(), 0.0f) << "and back";
    for (int i = 0; i < 100; ++i) s->UpdateNpcs(0.01f);
    EXPECT_EQ(st.lungeAmount, 0.0f) << "a finished lunge never repeats in a visit";

    // The lunge moves the head bone toward the eye.
    SkinnedModel* model = s->GetModel(cashier.model);
    ASSERT_NE(model, nullptr);
    glm::mat4 M = glm::translate(glm::mat4(1.0f), G(cashier.pos));
    M = glm::rotate(M, cashier.yaw * kDegToRad + kPi, glm::vec3(0, 1, 0));
    // A fresh state with no lunge gives the rest position of the head. The same model is then
    // posed again with the full amount, so the lunge is the only difference.
    NpcState pose;
    s->AnimateCharacters(*model, pose, M, false);
    const int headBone = Bone(*model, "Head");
    const glm::vec3 rest = glm::vec3(M * glm::vec4(Joint(*model, headBone), 1));
    pose.lungeAmount = 1;
    s->AnimateCharacters(*model, pose, M, false);
    const glm::vec3 lunged = glm::vec3(M * glm::vec4(Joint(*model, headBone), 1));
    const glm::vec3 eye = s->PlayerEye(1.54f);
    // Compared on the ground plane, so a difference in height between head and eye does not count.
    const float restAway = glm::length(glm::vec2(rest.x - eye.x, rest.z - eye.z));
    const float lungedAway = glm::length(glm::vec2(lunged.x - eye.x, lunged.z - eye.z));
    EXPECT_LT(lungedAway, 0.5f * restAway);
    EXPECT_GT(lungedAway, 0.5f * c.lens_distance) << "it stops short of the lens";
}

// ---- Gait ----

TEST_F(VeylEncounters, GaitWeightsFootstepsAndTheCrouchBlend) {
    Start();
    ASSERT_NE(s->protagonist, nullptr);
    const Tuning& t = s->data.tuning;
    s->crouch = 0;
    s->gaitWalk = 1;
    // Here -1 means no footstep is waiting; any other value is the number passed to UpdateGait as
    // its last argument.
    s->audio.footstep.store(-1);
    const float dt = 0.01f;
    float time = 0;
    while (s->gaitWalk > 0 && time < 10) {
        s->UpdateGait(0, dt, 1);
        time += dt;
    }
    // Standing still, the walk weight falls from 1 to 0 over stop_sec.
    EXPECT_NEAR(time, t.stop_sec, 2 * dt);
    EXPECT_EQ(s->audio.footstep.load(), -1) << "standing still makes no sound";

    // One stride of walk length at walk speed: two footsteps.
    s->gaitWalk = 1;
    s->gaitJog = 0;
    s->stridePhase = 0.1f;
    // Rounded to a whole number of frames; the distance per frame is then worked out from that
    // count, so the loop covers exactly one stride. The phase has to return to the 0.1 it started
    // from.
    const int frames = static_cast<int>(std::lround(t.walk_stride / (t.walk_speed * dt)));
    const float moved = t.walk_stride / static_cast<float>(frames);
    int steps = 0;
    for (int i = 0; i < frames; ++i) {
        // The time passed in matches the distance at walk speed, so the figure keeps walking and
        // does not drift toward the jog.
        s->UpdateGait(moved, moved / t.walk_speed, 2);
        const int f = s->audio.footstep.exchange(-1);
        if (f >= 0) {
            EXPECT_EQ(f, 2);
            ++steps;
        }
    }
    EXPECT_EQ(steps, 2);
    EXPECT_NEAR(s->stridePhase, 0.1f, 1e-3f);

    // Crouch 0.5: half standing, half crouched, and the soles kept above the ground.
    SkinnedModel& m = *s->protagonist;
    const int hips = m.nodeIndex.at("Hips");
    // The arguments are the walk, jog and crouch weights, so this is the plain standing pose.
    s->PoseProtagonist(0, 0, 0);
    const glm::vec3 standing = glm::vec3(s->protagonistNodes[static_cast<size_t>(hips)][3]);
    s->PoseProtagonist(0, 0, 1);
    const glm::vec3 crouched = glm::vec3(s->protagonistNodes[static_cast<size_t>(hips)][3]);
    s->PoseProtagonist(0, 0, 0.5f);
    const glm::vec3 half = glm::vec3(s->protagonistNodes[static_cast<size_t>(hips)][3]);
    EXPECT_NEAR(glm::distance(half, 0.5f * (standing + crouched)), 0.0f, 1e-4f);
    const int bone = Bone(m, "Hips");
    ASSERT_GE(bone, 0);
    // The palette holds the pose after it was raised, protagonistNodes the pose before. The gap
    // between the two heights at the hips is the lift.
    const float lift = m.palette[static_cast<size_t>(bone)][3].y -
                       (s->protagonistNodes[static_cast<size_t>(m.bones[static_cast<size_t>(bone)].node)] *
                        m.bones[static_cast<size_t>(bone)].offset)[3].y;
    float lowest = 1e9f;
    for (int marker : s->footMarkerNodes) lowest = std::min(lowest, s->protagonistNodes[static_cast<size_t>(marker)][3].y);
    EXPECT_GE(lowest + lift, -1e-4f);
    // The lift is just enough to bring the lowest marker to the ground: a marker at -0.03 raises
    // the figure by 0.03, one at 0.02 leaves it alone.
    EXPECT_NEAR(lift, std::max(0.0f, -lowest), 1e-5f);
}

// A planted foot keeps its place on the ground: in the figure's own frame it moves back by one
// stride per cycle, the distance the game moves the figure by, so feet neither skate nor sink.
struct FeetTrack {
    std::vector<glm::vec3> left, right;  // per sample of one cycle
    // Kept across all foot markers, not just the two tracked above, to show whether a sole goes
    // into the ground.
    float lowest = 1e9f;
};

// Returns the largest error in metres between how far a planted foot moves and how far it should.
// With 60 samples, a stride of 1.5 and a foot down for 20 steps, it should move by -0.5 along z;
// if it moves by -0.46, the slide is 0.04.
float WorstSlide(const FeetTrack& feet, float stride) {
    const int n = static_cast<int>(feet.left.size());
    float worst = 0.0f;
    for (const std::vector<glm::vec3>* foot : {&feet.left, &feet.right}) {
        // Each foot has its own floor, its lowest point over the cycle. Samples within 1 cm of it
        // count as planted.
        float floor = 1e9f;
        for (const glm::vec3& p : *foot) floor = std::min(floor, p.y);
        // Runs of samples with the foot flat on the ground, across the cycle's end.
        for (int start = 0; start < n; ++start) {
            // The modulo gives sample 0 the last sample as its predecessor. A run is measured only
            // from its first planted sample, so each one counts once, even across the end of the
            // cycle.
            const int before = (start + n - 1) % n;
            if ((*foot)[static_cast<size_t>(start)].y > floor + 0.01f || (*foot)[static_cast<size_t>(before)].y <= floor + 0.01f)
                continue;
            int len = 0;
            while (len < n - 1 && (*foot)[static_cast<size_t>((start + len + 1) % n)].y <= floor + 0.01f) ++len;
            // The distance is taken from the first planted sample to the last, and len counts the
            // steps between them. A run of a single sample has len 0 and no slide.
            const float moved = (*foot)[static_cast<size_t>((start + len) % n)].z - (*foot)[static_cast<size_t>(start)].z;
            worst = std::max(worst, std::fabs(moved + stride * static_cast<float>(len) / static_cast<float>(n)));
        }
    }
    return worst;
}

TEST_F(VeylEncounters, PlantedFeetKeepTheirPlace) {
    Start();
    ASSERT_NE(s->protagonist, nullptr);
    const Tuning& t = s->data.tuning;
    constexpr int kSamples = 60;
    struct Gait {
        const char* what;
        float jog, crouch, stride;
    } gaits[] = {{"walk", 0, 0, t.walk_stride}, {"jog", 1, 0, t.jog_stride}, {"crouch walk", 0, 1, t.crouch_stride}};
    for (const Gait& g : gaits) {
        FeetTrack feet;
        for (int i = 0; i < kSamples; ++i) {
            s->stridePhase = static_cast<float>(i) / kSamples;
            s->PoseProtagonist(1, g.jog, g.crouch);
            // Marker 0 belongs to the left foot and marker 3 to the right.
            const glm::vec3 l = glm::vec3(s->protagonistNodes[static_cast<size_t>(s->footMarkerNodes[0])][3]);
            const glm::vec3 r = glm::vec3(s->protagonistNodes[static_cast<size_t>(s->footMarkerNodes[3])][3]);
            feet.left.push_back(l);
            feet.right.push_back(r);
            for (int marker : s->footMarkerNodes)
                feet.lowest = std::min(feet.lowest, s->protagonistNodes[static_cast<size_t>(marker)][3].y);
        }
        EXPECT_LT(WorstSlide(feet, g.stride), 0.04f) << g.what;
        // These nodes are read before the lift is applied, and a crouch can rely on that lift, so
        // only the upright gaits are held to the ground here.
        if (g.crouch == 0) EXPECT_GT(feet.lowest, -0.02f) << g.what << ": the soles stay out of the ground";
    }
    // The guard and the observer, by their own strides.
    const std::pair<const char*, float> walkers[] = {{"npc_trenchcoat", s->data.rules.stride},
                                                     {"npc_observer", s->data.rules.observer.stride}};
    for (const auto& [name, stride] : walkers) {
        SkinnedModel* model = s->GetModel(name);
        ASSERT_NE(model, nullptr) << name;
        const int walk = model->FindClip("Walk");
        ASSERT_GE(walk, 0) << name;
        const float duration = model->clips[static_cast<size_t>(walk)].duration;
        FeetTrack feet;
        for (int i = 0; i < kSamples; ++i) {
            // Samples the clip at equal fractions of its duration; one pass of the clip
            // corresponds to one stride of the walker.
            SampleClip(*model, walk, duration * static_cast<float>(i) / kSamples, "Head", glm::quat(1, 0, 0, 0));
            feet.left.push_back(glm::vec3(model->globals[static_cast<size_t>(model->nodeIndex.at("LeftFoot"))][3]));
            feet.right.push_back(glm::vec3(model->globals[static_cast<size_t>(model->nodeIndex.at("RightFoot"))][3]));
        }
        EXPECT_LT(WorstSlide(feet, stride), 0.04f) << name;
    }
}

// ---- NPC poses and drawing ----

TEST_F(VeylEncounters, ClipChoiceAndHeadTurn) {
    Start();
    // The cashier outside the street: rest pose, but the head turns.
    s->EnterScene(2, "");
    SkinnedModel* cashier = s->GetModel("npc_cashier");
    ASSERT_NE(cashier, nullptr);
    // Reference pose, with an empty head name and no rotation, to compare each node with.
    SampleClip(*cashier, -1, 0, "", glm::quat(1, 0, 0, 0));
    const std::vector<glm::mat4> rest = cashier->globals;
    NpcState turned;
    turned.headYaw = 0.6f;
    // A clock away from zero would show up as movement if a clip were playing.
    s->clock = 1.3;
    s->AnimateCharacters(*cashier, turned, glm::mat4(1.0f), false);
    const int head = cashier->nodeIndex.at("Head");
    // Checks both directions: the head and everything below it must have changed, and every other
    // node must be exactly equal. Walking up the parents decides which group a node belongs to.
    for (size_t j = 0; j < rest.size(); ++j) {
        bool underHead = false;
        for (int n = static_cast<int>(j); n >= 0; n = cashier->nodes[static_cast<size_t>(n)].parent)
            underHead = underHead || n == head;
        EXPECT_EQ(cashier->globals[j] == rest[j], !underHead) << cashier->nodes[j].name;
    }

    // The observer: blend weights of 0.001 and 0.999 take one clip alone.
    s->EnterScene(5, "");
    SkinnedModel* observer = s->GetModel("npc_observer");
    ASSERT_NE(observer, nullptr);
    const int idle = observer->FindClip("Idle"), walk = observer->FindClip("Walk");
    const float walkDuration = observer->clips[static_cast<size_t>(walk)].duration;
    s->observerStridePhase = 0.37f;
    NpcState still;
    const glm::quat none(1, 0, 0, 0);
    // Smoothstep is 3x² - 2x³: for 0.018 that is 0.000972 - 0.000012, or 0.00096, just under the
    // 0.001 limit. The result must then equal the idle clip alone, bit for bit.
    s->observerBlend = 0.018f;  // smoothstep 0.00096
    s->AnimateCharacters(*observer, still, glm::mat4(1.0f), true);
    const std::vector<glm::mat4> low = observer->palette;
    SampleClip(*observer, idle, static_cast<float>(s->clock), "Head", none);
    EXPECT_EQ(low, observer->palette);
    s->observerBlend = 0.982f;  // smoothstep 0.99904
    s->AnimateCharacters(*observer, still, glm::mat4(1.0f), true);
    const std::vector<glm::mat4> high = observer->palette;
    // The walk clip is driven by stride phase and not by the clock, so phase 0.37 means 37 percent
    // of its duration.
    SampleClip(*observer, walk, walkDuration * 0.37f, "Head", none);
    EXPECT_EQ(high, observer->palette);
    s->observerBlend = 0.5f;
    s->AnimateCharacters(*observer, still, glm::mat4(1.0f), true);
    EXPECT_NE(observer->palette, high);
    EXPECT_NE(observer->palette, low);
}

TEST_F(VeylEncounters, TheObserversCaseHangsFromHisRightHand) {
    Start();
    SkinnedModel* observer = s->GetModel("npc_observer");
    ASSERT_NE(observer, nullptr);
    const int hand = Bone(*observer, "RightHand");
    ASSERT_GE(hand, 0);
    const int walk = observer->FindClip("Walk");
    const glm::vec3 grip = G(s->data.rules.observer.grip);
    // Where the drawing puts the case's handle, against the hand, at rest and along the walk.
    for (float phase : {-1.0f, 0.0f, 0.3f, 0.6f, 0.85f}) {
        // A negative phase stands for the rest pose; the others are fractions of the walk clip.
        const int clip = phase < 0 ? -1 : walk;
        const float time = phase < 0 ? 0.0f : phase * observer->clips[static_cast<size_t>(walk)].duration;
        SampleClip(*observer, clip, time, "Head", glm::quat(1, 0, 0, 0));
        // The grip is given in the model's bind pose, so the palette matrix, which includes the
        // offset, carries it along with the hand.
        const glm::vec3 g = glm::vec3(observer->palette[static_cast<size_t>(hand)] * glm::vec4(grip, 1.0f));
        EXPECT_LT(glm::distance(g, Joint(*observer, hand)), 0.12f) << phase;
        EXPECT_GT(g.y, 0.6f) << phase << ": not on the ground";
    }
}

TEST_F(VeylEncounters, TheTapeOneObserverIsDrawnUntilHeIsGone) {
    Start();
    s->EnterScene(5, "");
    const NpcDef& npc = Npc(5, "observer");
    s->playerPos = G(npc.pos) + glm::vec3(-1.0f, 0, 3.0f);
    // The observer is 1 to the right and 3 ahead of the player, so this yaw faces him, by the same
    // formula as LookAt.
    s->bodyYaw = s->camYaw = std::atan2(-1.0f, 3.0f);
    s->camPitch = 0.05f;
    s->observerPos = G(npc.pos);
    // Sets the state directly and renders without any update, so nothing but the observer's state
    // differs between frames.
    auto frame = [&](int state) {
        s->observerState = state;
        glBindFramebuffer(GL_FRAMEBUFFER, gl->OffscreenFramebuffer());
        glViewport(0, 0, gl->Width(), gl->Height());
        s->RenderWorld(gl->Width(), gl->Height());
        std::vector<uint32_t> px;
        for (int y = 0; y < gl->Height(); ++y)
            for (int x = 0; x < gl->Width(); ++x) px.push_back(gl->Pixel(x, y));
        return px;
    };
    gl->BindOffscreen();
    // The second frame without him is a control: it shows how much two equal frames differ, which
    // the count with him has to exceed clearly.
    const std::vector<uint32_t> gone = frame(3), goneAgain = frame(3), watching = frame(0);
    auto differing = [](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
        int n = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            const int d = std::abs(int(a[i] & 0xff) - int(b[i] & 0xff)) + std::abs(int((a[i] >> 8) & 0xff) - int((b[i] >> 8) & 0xff)) +
                          std::abs(int((a[i] >> 16) & 0xff) - int((b[i] >> 16) & 0xff));
            // Adds the differences of the three colour channels, so a pixel counts only when the
            // sum is above 24.
            if (d > 24) ++n;
        }
        return n;
    };
    EXPECT_LT(differing(gone, goneAgain), 20);
    EXPECT_GT(differing(gone, watching), 60) << "the observer shows in the frame";
}

// ---- The whole story, played frame by frame ----

class VeylPlayThrough : public VeylEncounters {
protected:
    // Every cue taken during play, in order, for comparison with the story at the end.
    std::vector<int> cues;
    void Frames(int n, const Vorn::Input::PlayerInput& in = {}) {
        for (int i = 0; i < n; ++i) {
            // Whole updates, unlike the single stages used in the tests above. The cue is taken
            // after each one, before the next can replace it.
            Step(0.05f, in);
            if (const int c = TakeCue()) cues.push_back(c);
        }
    }
    // For cues posted by a direct call such as HandleKeypad, outside Frames.
    void Collect() {
        if (const int c = TakeCue()) cues.push_back(c);
    }
    void Press(int key) { Vorn::Input::State().keyPressed[key] = true; }
    void Hold(int key, bool down = true) { Vorn::Input::State().keyDown[key] = down; }
    // Moves the player there at once, without walking or collision, at the floor height the
    // scene's map gives, or at 0 when no map is loaded.
    void StandAt(float x, float z) {
        const WorldMap& map = s->maps[static_cast<size_t>(s->sceneIndex)];
        s->playerPos = glm::vec3(x, 0, z);
        s->playerPos.y = map.loaded ? map.FloorHeight(x, z, 0.5f) : 0.0f;
    }
    const PropDef& SceneProp(const std::string& interact) {
        for (const PropDef& p : s->data.scenes[static_cast<size_t>(s->sceneIndex)].props)
            if (p.interact == interact) return p;
        throw std::runtime_error("no prop " + interact);
    }
    // Stands at (x, z), looks at the prop's use point and presses E.
    void Use(const std::string& interact, float x, float z) {
        StandAt(x, z);
        const PropDef& prop = SceneProp(interact);
        // Taken after StandAt, since the matrix is computed for the player's current position.
        const glm::mat4 M = s->PropModelMatrix(prop, s->playerPos);
        glm::vec3 target = G(prop.pos);
        if (interact == "phonebooth") target = glm::vec3(M * glm::vec4(G(s->data.rules.receiver), 1));
        for (const InventoryItemDef& item : s->data.tuning.inventory.items)
            if (item.id == interact) target = glm::vec3(M * glm::vec4(G(item.pivot), 1));
        LookAt(target);
        Press(GLFW_KEY_E);
        Frames(1);
    }
    // Walks onto the scene's trigger that leads to `target` and waits for the new scene.
    void WalkInto(int target) {
        // If no trigger leads to the target the player stays where he is, and the scene check
        // after the call fails. The wait is at most 80 frames, or 4 seconds; the 8 frames after it
        // let the new scene run for a moment.
        const int from = s->sceneIndex;
        for (const TriggerDef& t : s->data.scenes[static_cast<size_t>(from)].triggers)
            if (t.target == target) {
                StandAt(t.pos.x, t.pos.z);
                break;
            }
        for (int i = 0; i < 80 && s->sceneIndex == from; ++i) Frames(1);
        Frames(8);
    }
    void Film(const glm::vec3& point) {
        Hold(GLFW_KEY_V);
        Frames(1);
        // The negative view may still be on from an earlier shot, so the button is pressed only
        // when it is off.
        if (!s->negativeOn) {
            s->negativePress = true;
            Frames(1);
        }
        LookAt(point, 1.54f);
        Frames(6);
    }
};

TEST_F(VeylPlayThrough, FromTheWatchToTheEnding) {
    Start();
    ASSERT_EQ(s->sceneIndex, 0);
    Use("watch", -0.72f, 0.55f);
    ASSERT_TRUE(s->hasWatch);

    // The wall clock, held in view with the watch raised.
    const PropDef& clock = s->FindWallClock();
    StandAt(clock.pos.x, clock.pos.z + 1.5f);
    LookAt(G(clock.pos), 1.54f);
    Hold(GLFW_KEY_Q);
    // Waits up to 4 seconds for the snap while Q stays held and the clock stays in view.
    for (int i = 0; i < 80 && !s->clockSnapped; ++i) Frames(1);
    Hold(GLFW_KEY_Q, false);
    ASSERT_TRUE(s->clockSnapped && s->apartmentUnlocked);

    // Needs the apartment unlocked by the snap; this trigger is the way to the street.
    WalkInto(1);
    ASSERT_EQ(s->sceneIndex, 1);
    WalkInto(2);
    ASSERT_EQ(s->sceneIndex, 2);
    Use("camcorder", -2.3f, -2.6f);
    ASSERT_TRUE(s->hasCamcorder);
    WalkInto(1);
    WalkInto(0);
    ASSERT_EQ(s->sceneIndex, 0);

    // The television clue, seen in the negative view.
    StandAt(0.85f, -1.0f);
    Film(G(s->data.rules.clue_scan.tv));
    EXPECT_TRUE(s->tvClueSeen);
    Hold(GLFW_KEY_V, false);
    Frames(2);
    WalkInto(1);
    ASSERT_EQ(s->sceneIndex, 1);

    // The off-hook lure takes the guard away from the alley.
    const Rules& r = s->data.rules;
    // A ringing booth would be answered with a hint; silencing it makes the use start the lure.
    s->ringing = false;
    Use("phonebooth", r.approach.x, r.approach.z + 0.2f);
    ASSERT_EQ(s->boothStage, 1);
    // The guard has to leave his post before the alley can be entered for the tape, which can take
    // up to 20 seconds of play here.
    for (int i = 0; i < 400 && s->callerAtPost; ++i) Frames(1);
    ASSERT_FALSE(s->callerAtPost);
    Use("tape1", 7.7f, -8.8f);
    ASSERT_TRUE(s->hasTape1);

    // Tape 1: the wall clue in the alley as it was.
    Press(GLFW_KEY_1);
    Frames(1);
    ASSERT_TRUE(s->tapeLoading);
    for (int i = 0; i < 80 && s->playbackTape == 0; ++i) Frames(1);
    ASSERT_EQ(s->playbackTape, 1);
    StandAt(7.0f, -9.0f);
    Film(G(r.clue_scan.wall));
    EXPECT_TRUE(s->wallClueSeen);
    Hold(GLFW_KEY_V, false);
    // Ends the playback and returns to the street, where the keypad is.
    Press(GLFW_KEY_X);
    Frames(2);
    ASSERT_EQ(s->playbackTape, 0);
    ASSERT_EQ(s->sceneIndex, 1);

    // The code at the maintenance door.
    Use("keypad", 8.45f, -11.45f);
    ASSERT_TRUE(s->keypadOpen);
    for (char digit : r.keypad_code) {
        // GLFW's digit keys follow one another, so '7' becomes GLFW_KEY_0 + 7. Each press is
        // handled by its own HandleKeypad call, so repeated digits count separately.
        Press(GLFW_KEY_0 + (digit - '0'));
        s->HandleKeypad(nullptr);
        Collect();
    }
    Press(GLFW_KEY_ENTER);
    s->HandleKeypad(nullptr);
    Collect();
    ASSERT_TRUE(s->keypadUnlocked);
    // One second of play, after which the keypad panel has closed by itself.
    Frames(20);
    ASSERT_FALSE(s->keypadOpen);
    WalkInto(4);
    ASSERT_EQ(s->sceneIndex, 4);
    EXPECT_TRUE(s->hintsDone);
    Use("tape2", -0.18f, 0.05f);
    ASSERT_TRUE(s->hasTape2);

    // Tape 2: the edge, the climax and the way out.
    Press(GLFW_KEY_2);
    Frames(1);
    for (int i = 0; i < 80 && s->playbackTape == 0; ++i) Frames(1);
    ASSERT_EQ(s->playbackTape, 2);
    StandAt(0.0f, -11.0f);
    Film(G(s->data.scenes[3].void_signal));
    ASSERT_TRUE(s->climax);
    // The observer has to finish his retreat before the player goes on to the way out.
    for (int i = 0; i < 200 && s->observerState != 3; ++i) Frames(1);
    ASSERT_EQ(s->observerState, 3);
    Hold(GLFW_KEY_V, false);
    StandAt(0.0f, -14.6f);
    Frames(2);
    EXPECT_TRUE(s->ending);

    // The story's cues, in order.
    const std::vector<int> story = {3, 1, 3, 9, 3, 7, 9, 4, 5, 3, 7, 8};
    // Matches the story as a subsequence: extra cues in between are passed over, but a missing one
    // stops k at its step. k reaches 12 only when all came in this order.
    size_t k = 0;
    for (int c : cues)
        if (k < story.size() && c == story[k]) ++k;
    EXPECT_EQ(k, story.size()) << "cues in order up to story step " << k;
}

}  // namespace
