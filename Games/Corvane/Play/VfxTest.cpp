// The effects: what each event spawns and how many random draws it takes, the ribbon trail, the
// lists' reserves, the effects-off path and an additive flash read back from a frame.
#include "Games/Corvane/Play/Vfx.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "Games/Corvane/Session/SessionFixture.h"

using namespace Corvane;
using namespace CorvaneTest;

namespace {

// Replays the effects' random generator by the given number of draws. Unsigned arithmetic wraps at
// 32 bits, which is part of the sequence, and zero draws return the state unchanged. The constants
// have to match those behind Vfx::Random.
uint32_t Advance(uint32_t state, int draws) {
    while (draws-- > 0) state = state * 1664525u + 1013904223u;
    return state;
}

GameEvent Event(int kind, int value = 0) {
    GameEvent e;
    e.kind = kind;
    e.x = 1.0f;
    e.y = 2.0f;
    e.z = 3.0f;
    e.a = 0.0f;
    e.b = 1.0f;
    e.value = value;
    return e;
}

}  // namespace

// Each case starts from a new Vfx, so its random state is the seed and the whole advance belongs
// to one event. For kind 45 with value 1 the 30 sparks alone account for 210 draws.
TEST(Vfx, EventsSpawnTheirRecordsWithSevenDrawsPerPuffOrSparkAndTwoPerFlash) {
    World world;
    // Kinds that expect three zeros must also leave the random state alone, since Advance is then
    // asked for no draws.
    struct Case {
        int kind, value;
        size_t particles, sparks, rings;
    } cases[] = {
        {0, 0, 0, 0, 0},  {19, 0, 0, 0, 0}, {42, 0, 0, 0, 0}, {47, 0, 0, 0, 0}, {99, 0, 0, 0, 0},
        {12, 0, 2, 0, 0}, {8, 0, 7, 0, 0},  {6, 0, 1, 0, 1},  {15, 1, 1, 12, 0}, {15, 0, 1, 6, 0},
        {45, 0, 11, 24, 2}, {45, 1, 11, 30, 2}, {45, 5, 11, 37, 2},
    };
    for (const Case& c : cases) {
        Vfx vfx;
        vfx.Update({Event(c.kind, c.value)}, world.style, world);
        EXPECT_EQ(vfx.particles.size(), c.particles) << c.kind;
        EXPECT_EQ(vfx.sparks.size(), c.sparks) << c.kind;
        EXPECT_EQ(vfx.rings.size(), c.rings) << c.kind;
        size_t flashes = 0, puffs = 0;
        // The additive flag tells flashes from puffs, which cost different numbers of draws.
        for (const auto& p : vfx.particles) (p.additive ? flashes : puffs)++;
        EXPECT_EQ(vfx.random, Advance(0x5eed1234u, static_cast<int>(2 * flashes + 7 * puffs + 7 * vfx.sparks.size())))
            << c.kind;
    }
    // The same events from the same state give the same effects.
    Vfx a, b;
    a.Update({Event(17), Event(5)}, world.style, world);
    b.Update({Event(17), Event(5)}, world.style, world);
    ASSERT_EQ(a.sparks.size(), b.sparks.size());
    for (size_t i = 0; i < a.sparks.size(); ++i) EXPECT_EQ(a.sparks[i].vel, b.sparks[i].vel);
    // A burst of one puff sits within 0.22 rad of e1.
    Vfx one;
    one.SpawnBurst({0, 0, 0}, {0, 0, 1}, {1, 1, 1}, 1, 1.0f, 1.0f);
    ASSERT_EQ(one.particles.size(), 1u);
    // Subtracting the height leaves only the horizontal offset, so the angle is measured around
    // the vertical axis. A puff with no horizontal offset would make normalize divide by zero.
    const glm::vec3 w = one.particles[0].pos - glm::vec3(0, 0, one.particles[0].pos.z);
    // e1 for a straight-up axis is +y.
    EXPECT_LE(std::acos(std::clamp(glm::dot(glm::normalize(w), glm::vec3(0, 1, 0)), -1.0f, 1.0f)), 0.2201f);
}

TEST(Vfx, TheTrailKeeps36SamplesAndBreaksAtGapsAndTheWallJetFeetStartApart) {
    World world;
    Player p;
    p.state = PlayerState::DiveKick;
    Vfx vfx;
    for (int i = 0; i < 36; ++i) {
        TrailSample s;
        // A life this long keeps the prefilled samples from expiring during the update, so only
        // the limit on the count can remove one.
        s.life = 100.0f;
        s.foot = true;
        vfx.trail.push_back(s);
    }
    // This would be sample 37. The count staying at 36 with the new feet at the front shows that
    // the oldest sample left from the back.
    vfx.UpdateTrails(p, {0, 0, 7}, {1, 0, 7}, {0.5f, 0, 8}, 0.012f);
    ASSERT_EQ(vfx.trail.size(), 36u);
    EXPECT_EQ(vfx.trail.front().left, glm::vec3(0, 0, 7));
    // The dive kick set on the player above is what marks the new sample hot.
    EXPECT_TRUE(vfx.trail.front().hot);

    // Three foot samples with a 4 m jump between the second and third: one pair per ribbon.
    vfx.trail.clear();
    // The steps along y are 0.5 m, which joins, and 4.0 m, which does not.
    for (float y : {0.0f, 0.5f, 4.5f}) {
        TrailSample s;
        s.left = {0, y, 0};
        s.right = {0.3f, y, 0};
        s.back = {0.15f, y, 1};
        s.foot = true;
        s.life = 0.3f;
        vfx.trail.push_back(s);
    }
    const glm::mat4 view = glm::lookAt(glm::vec3(5, 0, 5), glm::vec3(0), glm::vec3(0, 0, 1));
    vfx.Build(world.style, view, {5, 0, 5}, world.boss, world);
    // One surviving pair gives one quad in each of three ribbons: 3 x 6 = 18 vertices.
    EXPECT_EQ(vfx.additiveList.size(), 18u);
    EXPECT_TRUE(vfx.alphaList.empty());

    // Wall jet: feet closer than 0.26 m along the wall are set 0.3 m apart, then drift.
    Vfx jet;
    Player climber;
    climber.state = PlayerState::WallSprintVJet;
    climber.wallNormal = {1, 0, 0};
    const float dt = 0.012f;
    // The wall faces +x, so along the wall means along y, where the feet are only 0.05 m apart.
    jet.UpdateTrails(climber, {0.5f, 0.0f, 1.0f}, {0.5f, 0.05f, 1.0f}, {0.5f, 0, 1.5f}, dt);
    ASSERT_EQ(jet.trail.size(), 1u);
    // The drift is already applied in the call that adds the sample: 0.3 + 4.4 x 0.012 = 0.3528 m.
    EXPECT_NEAR(glm::length(jet.trail[0].right - jet.trail[0].left), 0.3f + 4.4f * dt, 1e-5f);
}

TEST_F(SessionTest, EffectsFillTheirReservesWithoutAllocatingAndDrawNothingWhenOff) {
    GameCopy game;
    testing::internal::CaptureStderr();
    auto s = game.Make();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("Corvane VFX init warning: "), std::string::npos) << err;
    Vfx& vfx = s->vfx;
    ASSERT_TRUE(vfx.ready);
    EXPECT_GE(vfx.alphaList.capacity(), 4096u);
    EXPECT_GE(vfx.additiveList.capacity(), 6144u);
    vfx.Update({Event(32), Event(27)}, s->world.style, s->world);
    // A vector that grows past its capacity moves its storage, so unchanged data pointers after
    // Build show that neither list reallocated.
    const auto* alphaData = vfx.alphaList.data();
    const auto* addData = vfx.additiveList.data();
    vfx.Build(s->world.style, glm::mat4(1.0f), {0, -5, 3}, s->world.boss, s->world);
    EXPECT_FALSE(vfx.additiveList.empty());
    EXPECT_EQ(vfx.alphaList.data(), alphaData);
    EXPECT_EQ(vfx.additiveList.data(), addData);

    // Off: Draw leaves the lists and the GL state alone.
    vfx.ready = false;
    // The list is emptied and the program unbound first, so that any build or bind inside Draw
    // would show up in the checks below.
    vfx.additiveList.clear();
    glUseProgram(0);
    vfx.Draw(s->world.style, glm::mat4(1.0f), glm::mat4(1.0f), {0, 0, 0}, s->world.boss, s->world);
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);
    EXPECT_TRUE(vfx.additiveList.empty());
    // Restored so the session is torn down in the state in which it was made.
    vfx.ready = true;
}

// Renders the same view twice into an offscreen target, without and then with a flash, and
// compares the middle pixel. No Update runs in between, so the flash is the difference between the
// frames.
TEST_F(SessionTest, AnAdditiveFlashBrightensTheFrameWhereItLies) {
    GameCopy game;
    auto s = game.Make();
    ASSERT_TRUE(s->vfx.ready);
    // With a gain of zero the flash would add no light and the comparison could not succeed.
    if (s->world.travel.flash_gain <= 0.0f) s->world.travel.flash_gain = 1.0f;
    constexpr int kW = 96, kH = 72;
    GLuint fbo = 0, rb[2];
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glGenRenderbuffers(2, rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kW, kH);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb[0]);
    glBindRenderbuffer(GL_RENDERBUFFER, rb[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kW, kH);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rb[1]);
    const glm::vec3 spot = s->world.player.pos + glm::vec3(0.0f, 2.0f, 2.5f);
    // Puts the camera 1.5 m from the spot and looking at it, so the spot falls on the middle
    // pixel. Returns the sum of red, green and blue, 0 to 765.
    const auto centre = [&] {
        s->camera.eye = spot + glm::vec3(0.0f, -1.5f, 0.0f);
        s->camera.target = spot;
        s->camera.roll = 0.0f;
        s->camera.fov = 60.0f;
        s->RenderWorld(kW, kH);
        uint8_t px[4];
        glReadPixels(kW / 2, kH / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        return px[0] + px[1] + px[2];
    };
    // Effects left from making the session would otherwise brighten the plain frame.
    s->vfx.Clear();
    const int plain = centre();
    // Equal start and end sizes hold the quad at one size whatever its age.
    s->vfx.SpawnFlash(spot, {1.0f, 0.9f, 0.6f}, 0.6f, 0.6f, 10.0f, 5, 1.0f);
    const int lit = centre();
    EXPECT_GT(lit, plain + 20) << plain << " -> " << lit;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteRenderbuffers(2, rb);
    glDeleteFramebuffers(1, &fbo);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
