// The chase camera's limits: look and final pitch, field of view and kick, shake, the collision
// pull-in and a zero time step.
#include "Games/Corvane/Play/ChaseCamera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Games/Corvane/Play/World.h"

using namespace Corvane;

namespace {

// A course of defaults: no blocks, the kite at the origin.
struct OpenWorld : World {
    OpenWorld() { ResetRun(); }
};

}  // namespace

TEST(CorvaneCamera, LookPitchStaysInItsRangeAndTheBiasInTheFinalOne) {
    ChaseCamera cam;
    cam.Look(0.0f, -10000.0f, 0.12f, false);
    EXPECT_FLOAT_EQ(cam.pitch, 54.0f);
    cam.Look(0.0f, -10000.0f, 0.12f, true);  // inverted: the same motion pitches down
    EXPECT_FLOAT_EQ(cam.pitch, -48.0f);
    EXPECT_FLOAT_EQ(cam.lookTimer, 0.0f);
    cam.pitchBias = -20.0f;
    EXPECT_FLOAT_EQ(cam.FinalPitch(), -46.0f);
    cam.pitch = 54.0f;
    cam.pitchBias = 20.0f;
    EXPECT_FLOAT_EQ(cam.FinalPitch(), 56.0f);
    cam.Look(10.0f, 0.0f, 0.5f, false);
    EXPECT_FLOAT_EQ(cam.yaw, 85.0f);
}

TEST(CorvaneCamera, FovAndKickStayBoundedUnderManyEvents) {
    OpenWorld w;
    ChaseCamera cam;
    cam.Reset(w.player, w);
    std::vector<GameEvent> events(40);
    for (size_t i = 0; i < events.size(); ++i) events[i].kind = 35;  // the largest kick
    for (int frame = 0; frame < 60; ++frame) {
        cam.shake.OnEvents(events);
        cam.shake.Kick(30.0f);
        EXPECT_FLOAT_EQ(cam.shake.fovKick, 11.0f);
        EXPECT_LE(cam.shake.fovKick, 11.0f);
        EXPECT_LE(cam.shake.amplitude, 0.24f);
        w.player.vel = glm::vec3(0.0f, 40.0f, 0.0f);
        w.player.state = PlayerState::GroundDash;
        cam.Update(&w, w.player, w, 1.0f / 60.0f, false);
        EXPECT_GE(cam.fov, 54.0f);
        EXPECT_LE(cam.fov, 84.0f);
    }
    EXPECT_GT(cam.fov, 80.0f);  // the dash at speed widened it toward the top
}

TEST(CorvaneCamera, ShakeKeepsItsDirectionForSmallerShakes) {
    CameraShake s;
    s.Add(0.2f, glm::vec3(1.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(s.amplitude, 0.2f);
    s.Add(0.13f, glm::vec3(0.0f, 1.0f, 0.0f));  // below 70 % of 0.2: the direction stays
    EXPECT_EQ(s.direction, glm::vec3(1.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(s.amplitude, 0.2f);
    s.Add(0.15f, glm::vec3(0.0f, 3.0f, 0.0f));  // at least 70 %: it turns, normalised
    EXPECT_EQ(s.direction, glm::vec3(0.0f, 1.0f, 0.0f));
    s.Add(0.5f, glm::vec3(0.0f, 0.0f, 0.01f));  // a near-zero direction means up
    EXPECT_EQ(s.direction, glm::vec3(0.0f, 0.0f, 1.0f));
    EXPECT_FLOAT_EQ(s.amplitude, 0.24f);
}

TEST(CorvaneCamera, AWallCloseBehindLeavesTheMinimumDistance) {
    OpenWorld w;
    w.player.pos = glm::vec3(0.0f);
    w.player.yaw = 90.0f;  // looking along +y, so the camera sits toward -y
    ChaseCamera cam;
    cam.Reset(w.player, w);
    cam.pitch = 0.0f;
    // A wall whose near face is 1.54 m behind the look-at target.
    Block wall;
    wall.id = 1;
    wall.pos = glm::vec3(0.0f, -1.54f - 0.5f, w.tuning.cam_height);
    wall.size = glm::vec3(20.0f, 1.0f, 20.0f);
    w.level.blocks.push_back(wall);
    cam.Update(&w, w.player, w, 1.0f / 60.0f, true);
    EXPECT_NEAR(cam.distance, 1.2f, 1e-4f);
    EXPECT_NEAR(cam.eye.y, -1.2f, 1e-3f);
    w.level.blocks.clear();
    cam.Update(&w, w.player, w, 1.0f / 60.0f, true);
    EXPECT_NEAR(cam.distance, w.tuning.cam_dist_base, 1e-4f);
}

TEST(CorvaneCamera, ZeroTimeStepChangesNothing) {
    OpenWorld w;
    ChaseCamera cam;
    cam.Reset(w.player, w);
    w.player.pos = glm::vec3(3.0f, 4.0f, 1.0f);
    w.player.yaw = 30.0f;
    w.player.vel = glm::vec3(5.0f, 0.0f, 0.0f);
    const ChaseCamera before = cam;
    cam.Update(&w, w.player, w, 0.0f, false);
    EXPECT_EQ(cam.eye, before.eye);
    EXPECT_EQ(cam.target, before.target);
    EXPECT_FLOAT_EQ(cam.fov, before.fov);
    EXPECT_FLOAT_EQ(cam.distance, before.distance);
    EXPECT_FLOAT_EQ(cam.yaw, before.yaw);
    // The yaw-rate step divided by the 0.0001 s floor but moved by a zero fraction.
    EXPECT_FLOAT_EQ(cam.yawRate, 0.0f);
    EXPECT_TRUE(std::isfinite(cam.yawRate));
}

TEST(CorvaneCamera, ResetPutsTheCameraBehindTheKite) {
    OpenWorld w;
    w.player.pos = glm::vec3(2.0f, 3.0f, 1.0f);
    w.player.yaw = 0.0f;  // facing +x
    ChaseCamera cam;
    cam.shake.Add(0.2f, glm::vec3(1.0f, 0.0f, 0.0f));
    cam.Reset(w.player, w);
    EXPECT_FLOAT_EQ(cam.yaw, 0.0f);
    EXPECT_FLOAT_EQ(cam.pitch, w.tuning.cam_pitch_default);
    EXPECT_FLOAT_EQ(cam.fov, w.tuning.cam_fov_base);
    EXPECT_FLOAT_EQ(cam.shake.amplitude, 0.0f);
    EXPECT_NEAR(cam.target.z, 1.0f + w.tuning.cam_height, 1e-5f);
    EXPECT_LT(cam.eye.x, w.player.pos.x - 4.0f);  // behind, along -x
    EXPECT_NEAR(cam.eye.y, w.player.pos.y, 1e-4f);
    EXPECT_GT(cam.eye.z, cam.target.z);  // above, looking down a little
    EXPECT_NEAR(glm::length(cam.eye - cam.target), w.tuning.cam_dist_base, 1e-4f);
}
