// The hero's stand-in and the procedural props: the draws the pass records, and the box body read
// back where the kite stands when the hero model is missing.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Games/Corvane/Session/SessionFixture.h"

using namespace Corvane;
using namespace CorvaneTest;

namespace {

// Shared by the framebuffer storage, the RenderWorld call and the readback arithmetic, so these
// must change together. The centre pixel is (80, 60) and a full frame is 160 * 120 = 19200 pixels.
constexpr int kW = 160, kH = 120;

// Off-screen framebuffer with its own colour and depth storage, tied to a scope. The constructor
// leaves it bound, so whatever is rendered or read next goes to it without a further bind. A GL
// context must be current at both ends of its life.
struct Target {
    GLuint fbo = 0, rb[2] = {0, 0};
    Target() {
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glGenRenderbuffers(2, rb);
        glBindRenderbuffer(GL_RENDERBUFFER, rb[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kW, kH);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb[0]);
        glBindRenderbuffer(GL_RENDERBUFFER, rb[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kW, kH);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rb[1]);
    }
    ~Target() {
        // Back to the default framebuffer first, so nothing keeps drawing to the one deleted
        // below.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteRenderbuffers(2, rb);
        glDeleteFramebuffers(1, &fbo);
    }
};

using Draws = std::vector<Session::MeshDrawRecord>;

// One frame looking at the kite from behind; the draws DrawMesh saw and the centre pixel.
Draws Frame(Session& s, glm::vec3* centre = nullptr, std::vector<uint8_t>* pixels = nullptr) {
    // Has to live until the last glReadPixels in this function, because the pixels are gone once
    // its destructor runs.
    Target t;
    const glm::vec3 p = s.world.player.pos;
    // The eye sits 3.5 m towards -y and looks almost level along +y. Offsets with a larger y
    // therefore lie beyond the kite, and the kite itself covers the middle of the picture.
    s.camera.eye = p + glm::vec3(0.0f, -3.5f, 1.2f);
    s.camera.target = p + glm::vec3(0.0f, 0.0f, 0.85f);
    s.camera.roll = 0.0f;
    s.camera.fov = 50.0f;
    Draws draws;
    // The session writes into this local vector during RenderWorld. The pointer is cleared right
    // after the call, since it would dangle once the function returns.
    s.drawLog = &draws;
    s.RenderWorld(kW, kH);
    s.drawLog = nullptr;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    if (centre) {
        uint8_t px[4];
        glReadPixels(kW / 2, kH / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        *centre = glm::vec3(px[0], px[1], px[2]) / 255.0f;
    }
    if (pixels) {
        // Four bytes per pixel make 76800 bytes. A row is 640 bytes, a multiple of GL's default
        // pack alignment of 4, so rows follow each other without padding. Row 0 is the bottom of
        // the picture.
        pixels->resize(size_t(kW) * kH * 4);
        glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, pixels->data());
    }
    return draws;
}

// Compares by distance rather than exactly, and serves for positions as well as tints.
bool Same(glm::vec3 a, glm::vec3 b) { return glm::length(a - b) < 1e-4f; }
// Counts records by tint and material alone. Mesh and place are ignored, so two different meshes
// in the same tint and material count as 2. The tests rely on tints distinctive enough to tell one
// prop from another.
int Count(const Draws& d, glm::vec3 tint, int material) {
    int n = 0;
    for (const auto& r : d) n += Same(r.tint, tint) && r.material == material;
    return n;
}
// The share of blue in a colour, which stays the same when lighting scales all channels alike:
// (0.2, 0.3, 0.5) gives 0.5, and so does half of it. Any grey gives about 0.33. The floor keeps
// black from dividing by zero and yields 0.
float Hue(glm::vec3 c) { return c.b / std::max(c.r + c.g + c.b, 1e-3f); }

}  // namespace

TEST_F(SessionTest, WithoutTheHeroModelAJacketBoxStandsWhereTheKiteIs) {
    GameCopy game;
    // Removed before Make, because the session looks for the model while it is being made. For the
    // same reason the output capture starts ahead of that call.
    fs::remove(game.Game("Models/kite_plenx.gltf"));
    testing::internal::CaptureStdout();
    auto s = game.Make();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Corvane Kite: Models/kite_plenx.gltf not found, using procedural fallback."), std::string::npos);
    ASSERT_FALSE(s->hero.loaded);
    s->world.player.prevPos = s->world.player.pos;
    const glm::vec3 jacket = s->world.style.kite[kKiteJacket];
    glm::vec3 withBox, without;
    const Draws d = Frame(*s, &withBox);
    int heroBoxes = 0;
    for (const auto& r : d) heroBoxes += r.isHero == 1 && Same(r.tint, jacket) && r.material == 7 && r.mesh == kMeshBox;
    EXPECT_EQ(heroBoxes, 1);
    EXPECT_TRUE(Same(s->hero.leftFoot, s->world.player.pos + glm::vec3(0.0f, 0.12f, 0.1f)));

    s->hero.loaded = true;  // an empty model: nothing of the hero is drawn
    Frame(*s, &without);
    s->hero.loaded = false;
    EXPECT_GT(glm::length(withBox - without), 0.05f);
    // Lighting shifts the jacket's colour on screen, so no exact match is asked for. It is enough
    // that the centre pixel's blue share is nearer the jacket's with the box than without it.
    EXPECT_LT(std::abs(Hue(withBox) - Hue(jacket)), std::abs(Hue(without) - Hue(jacket)));
}

TEST_F(SessionTest, StandInsShowForMissingModelsOnly) {
    GameCopy game;
    auto s = game.Make();
    World& w = s->world;
    // The level's own enemies, relays and props go first, so the exact counts below come from the
    // one of each that is added here.
    w.enemies.clear();
    w.relays.clear();
    w.props.clear();
    w.boss.active = false;
    Enemy scout;
    scout.hp = 1.0f;
    scout.pos = scout.prevPos = w.player.pos + glm::vec3(2.0f, 4.0f, 1.0f);
    scout.work[3] = 0.1f;  // firing
    w.enemies.push_back(scout);
    Relay relay;
    relay.pos = w.player.pos + glm::vec3(-3.0f, 5.0f, 0.0f);
    w.relays.push_back(relay);
    PropState crate;
    crate.crate = true;
    crate.r = 0.4f;
    // A colour of its own, so that Count picks out this crate by tint.
    crate.color = {0.31f, 0.32f, 0.33f};
    crate.pos = crate.prevPos = w.player.pos + glm::vec3(1.0f, 3.0f, 0.4f);
    w.props.push_back(crate);
    w.boss.active = w.boss.alive = true;
    w.boss.pos = w.boss.prevPos = w.player.pos + glm::vec3(0.0f, 9.0f, 0.0f);
    const glm::vec3 scoutColour(0.92f, 0.3f, 0.28f), pillar(0.28f, 0.36f, 0.46f), flash(1.0f, 0.42f, 0.16f),
        bossBody(0.65f, 0.18f, 0.22f), halo(0.92f, 1.0f, 1.0f);
    for (bool present : {false, true}) {
        s->loaded[kEnemyScout] = s->loaded[kPropBeacon] = s->loaded[kPropCrate] = s->loaded[kBossSentinel] = present;
        const Draws d = Frame(*s);
        EXPECT_EQ(Count(d, bossBody, 7), present ? 0 : 1);
        EXPECT_EQ(Count(d, halo, 9), 1);  // the back core either way
        EXPECT_EQ(Count(d, scoutColour, 7), present ? 0 : 1);
        EXPECT_EQ(Count(d, pillar, 6), present ? 0 : 1);
        EXPECT_EQ(Count(d, crate.color, 6), present ? 0 : 1);
        EXPECT_EQ(Count(d, flash, 9), 1);               // the muzzle flash either way
        // A lower bound, unlike the exact counts above, as it leaves room for other draws in the
        // style's cyan.
        EXPECT_EQ(Count(d, w.style.vfx_cyan, 9) >= 1, true);  // the relay core either way
    }
}

TEST_F(SessionTest, RailsShadowsAndTheCourtyardsOwnProps) {
    GameCopy game;
    auto s = game.Make();
    World& w = s->world;
    GrindRail rail;
    // One straight 6 m segment, which should give one body and a post at each end.
    rail.points = {w.player.pos + glm::vec3(0, 3, 1), w.player.pos + glm::vec3(0, 9, 1)};
    w.level.grind_rails = {rail};
    const glm::vec3 body(0.3f, 0.4f, 0.52f), post(0.82f, 0.64f, 0.24f), fountain(0.72f, 0.98f, 1.0f);
    Draws d = Frame(*s);
    EXPECT_EQ(Count(d, body, 6), 1);
    EXPECT_EQ(Count(d, post, 6), 2);
    EXPECT_EQ(Count(d, fountain, 9), 1);

    // A segment under 0.25 m draws no body, but the post at its far end still stands.
    GrindRail kinked;
    const glm::vec3 a = w.player.pos + glm::vec3(3, 3, 1);
    // Segments of 3, 0.1, 3 and 3 m: the second is too short for a body, which leaves three
    // bodies. Posts fall on every second point, and point 2 is the far end of the short segment,
    // so it shows that skipping a body doesn't skip the post.
    kinked.points = {a, a + glm::vec3(0, 3, 0), a + glm::vec3(0, 3.1f, 0), a + glm::vec3(0, 6.1f, 0),
                     a + glm::vec3(0, 9.1f, 0)};
    w.level.grind_rails = {kinked};
    d = Frame(*s);
    EXPECT_EQ(Count(d, body, 6), 3);
    EXPECT_EQ(Count(d, post, 6), 3);  // points 0, 2 and the last
    w.level.grind_rails = {rail};

    // High above the ground the blob shadow is at its smallest and faintest.
    w.player.pos.z += 40.0f;
    w.player.prevPos = w.player.pos;
    // A result of -50 or lower counts as no ground, and then no blob is expected at all. Both
    // outcomes are accepted, so the test doesn't depend on what lies under the spawn point.
    const float ground = w.GroundBelow(w.player.pos, 28.0f);
    d = Frame(*s);
    int blobs = 0;
    for (const auto& r : d) {
        if (!Same(r.tint, {0.1f, 0.16f, 0.26f}) || r.material != 10) continue;
        ++blobs;
        if (ground > -50.0f) {
            // The first entry of the model matrix is the blob's scale along x.
            EXPECT_NEAR(r.model[0][0], 0.42f, 1e-5f);
            EXPECT_NEAR(r.alpha, 0.1f, 1e-5f);
        }
    }
    EXPECT_EQ(blobs, ground > -50.0f ? 1 : 0);

    // A bare level with one block and no props. It must be written before Make, which loads it by
    // name. The zero counts below show that the fountain, buoys and beams belong to the courtyard
    // level and not to every session.
    game.WriteLevel("plain.lua", "level = { title = \"Plain\", spawn = { 0, 0, 0 }, spawn_yaw = 90, shore = { 200, 201, 200, 201 },\n"
                                 "  blocks = { { x = 0, y = 0, z = -0.5, sx = 40, sy = 40, sz = 1, mat = 2, color = \"cobble\" } } }\n");
    auto plain = game.Make("plain.lua");
    d = Frame(*plain);
    EXPECT_EQ(Count(d, fountain, 9), 0);
    EXPECT_EQ(Count(d, {0.88f, 0.24f, 0.22f}, 7), 0);  // no buoys
    EXPECT_EQ(Count(d, {1.0f, 0.94f, 0.62f}, 9), 0);   // no lighthouse beams
    int blobs2 = 0;
    for (const auto& r : d) blobs2 += Same(r.tint, {0.1f, 0.16f, 0.26f}) && r.material == 10;
    // The kite's own shadow remains, as it doesn't come from the level.
    EXPECT_EQ(blobs2, 1);
}

TEST_F(SessionTest, ADoneTagShowsItsWholeDecalAndNoFrameAFreshOneOnlyItsFrame) {
    GameCopy game;
    auto s = game.Make("veder_funk.lua");
    World& w = s->world;
    ASSERT_TRUE(w.IsTurf());
    // These two checks must stop the test, since spots and states 0 and 1 are indexed below.
    ASSERT_GE(w.level.tag_spots.size(), 2u);
    ASSERT_GE(w.tagStates.size(), 2u);
    // Every spot starts from the default state, so the single decal expected below can come from
    // none but the two changed here.
    for (auto& t : w.tagStates) t = TagState{};
    w.tagStates[0].tagged = true;
    w.tagStates[1].reveal = 0.005f;
    const Draws d = Frame(*s);
    // Frames are four bars and a spinner in the spot's colour; decals are material 14.
    const auto frameColour = [&](const TagSpot& spot) {
        // Must match the colours the frames are drawn in: size 2 is orange, size 1 the style's
        // spark colour, anything else cyan.
        return spot.size == 2 ? glm::vec3(1.0f, 0.32f, 0.16f) : spot.size == 1 ? w.style.vfx_spark_hi : w.style.vfx_cyan;
    };
    const auto framesAt = [&](const TagSpot& spot) {
        int n = 0;
        for (const auto& r : d) {
            const glm::vec3 origin(r.model[3]);
            // The translation column says where the box stands. It belongs to a spot when it lies
            // within half of width plus height, plus 0.5 m: a 3 by 2 m spot reaches 3 m.
            n += r.material == 9 && Same(r.tint, frameColour(spot)) && glm::length(origin - spot.pos) < 0.5f * (spot.w + spot.h) + 0.5f &&
                 r.mesh == kMeshBox;
        }
        return n;
    };
    std::vector<float> reveals;
    for (const auto& r : d)
        if (r.material == 14) reveals.push_back(r.reveal);
    // One decal in all: a reveal of 0.005 is too little for the second spot to draw its own.
    ASSERT_EQ(reveals.size(), 1u);
    // Slightly above 1, so a finished tag is past the full reveal.
    EXPECT_FLOAT_EQ(reveals[0], 1.01f);
    EXPECT_EQ(framesAt(w.level.tag_spots[1]), 5);
    // Spots nearer than this could catch each other's bars in framesAt, so the zero is checked
    // only when they are well apart.
    if (glm::length(w.level.tag_spots[0].pos - w.level.tag_spots[1].pos) > 8.0f)
        EXPECT_EQ(framesAt(w.level.tag_spots[0]), 0);
}

TEST_F(SessionTest, TheBossCoreRidesItsModelsBackCoreNode) {
    GameCopy game;
    auto s = game.Make();
    World& w = s->world;
    ASSERT_TRUE(s->loaded[kBossSentinel]);
    w.boss.active = w.boss.alive = true;
    w.boss.pos = w.boss.prevPos = w.player.pos + glm::vec3(0.0f, 9.0f, 0.0f);
    w.boss.yaw = w.boss.shownYaw = -90.0f;
    const glm::vec3 halo(0.92f, 1.0f, 1.0f);
    // Renders a fresh frame on each call and returns the place of the first halo draw. A missing
    // halo is reported as a failure and gives the origin, so the test carries on.
    auto haloAt = [&] {
        const Draws d = Frame(*s);
        for (const auto& r : d)
            if (Same(r.tint, halo) && r.material == 9) return glm::vec3(r.model[3]);
        ADD_FAILURE() << "no back core drawn";
        return glm::vec3(0.0f);
    };
    // At rest the node puts the core on the point the fight aims at.
    s->boss.forcedClip = "Boss_Idle";
    s->boss.forcedTime = 0.0f;
    const glm::vec3 rest = haloAt();
    EXPECT_LT(glm::length(rest - w.boss.BackCorePoint()), 0.02f);
    // It follows the pose: the falling mech carries it along.
    s->boss.forcedClip = "Boss_Defeat";
    s->boss.forcedTime = 1.0f;
    const glm::vec3 fallen = haloAt();
    EXPECT_GT(glm::length(fallen - rest), 0.3f);
    // Exact equality: the draw and BossBackCore must work from the same posed node.
    EXPECT_EQ(s->BossBackCore(1.0f), fallen);
    // Without the model the fight's point is used as it is.
    s->loaded[kBossSentinel] = false;
    // The defeat clip is still forced here, so an exact match also shows that the pose no longer
    // has a say.
    EXPECT_EQ(haloAt(), w.boss.BackCorePoint());
}

TEST_F(SessionTest, ThePosedKiteShowsItsJacketItsHairAndItsPose) {
    GameCopy game;
    auto s = game.Make();
    ASSERT_TRUE(s->hero.loaded);
    World& w = s->world;
    w.enemies.clear();
    w.relays.clear();
    w.player.prevPos = w.player.pos;
    w.player.yaw = w.player.shownYaw = 90.0f;  // facing away from the camera
    for (const auto& mesh : s->hero.meshes)
        EXPECT_EQ(mesh.texture != nullptr, mesh.name.find("Thruster") == std::string::npos) << mesh.name;

    s->hero.previewClip = "Kite_Idle";
    s->hero.previewTime = 0.0f;
    std::vector<uint8_t> idle, again, kick;
    Frame(*s, nullptr, &idle);
    // Reads the picture at a world offset from the kite, using the view projection left by the
    // latest frame. Dividing by w gives -1 to 1, which is mapped to pixels: 0.25 across becomes
    // (0.125 + 0.5) * 160 = 100. Row 0 is at the bottom in both GL spaces, so y needs no flip. The
    // offset must be on screen, as the index isn't checked.
    auto colourAt = [&](const std::vector<uint8_t>& px, glm::vec3 offset) {
        const glm::vec4 clip = s->viewProjection * glm::vec4(w.player.pos + offset, 1.0f);
        const int x = int((clip.x / clip.w * 0.5f + 0.5f) * kW), y = int((clip.y / clip.w * 0.5f + 0.5f) * kH);
        const uint8_t* p = &px[(size_t(y) * kW + size_t(x)) * 4];
        return glm::vec3(p[0], p[1], p[2]) / 255.0f;
    };
    const glm::vec3 back = colourAt(idle, {0.14f, -0.12f, 1.1f});  // beside the thruster
    // Grey would score about 0.33, so 0.45 asks for a clear lean to blue.
    EXPECT_GT(Hue(back), 0.45f) << "the jacket's blue back";
    const glm::vec3 hair = colourAt(idle, {0.0f, -0.12f, 1.62f});
    // Skin from the left hand hanging at the hero's side (the old probe beside the shoulder fell
    // on the wall behind the hero, which now has windows and doors).
    const glm::vec3 skin = colourAt(idle, {-0.37f, -0.05f, 1.0f});
    EXPECT_GT(skin.r, skin.b + 0.2f) << "the probe is on the hand's skin";
    // Green over red cancels brightness, so this compares the colour itself; the next check
    // compares the brightness.
    EXPECT_LT(hair.g / hair.r, skin.g / skin.r - 0.05f) << "the back of the head is hair, not skin";
    EXPECT_LT(hair.r + hair.g + hair.b, 0.6f * (skin.r + skin.g + skin.b)) << "hair is darker than skin";

    Frame(*s, nullptr, &again);
    // Every byte must agree, so nothing in the frame may depend on the clock or on the frame
    // before. Without this the comparison with the kick would prove little.
    EXPECT_EQ(idle, again) << "the same preview, the same picture";
    s->hero.previewClip = "Kite_Kick";
    s->hero.previewTime = 1.0f;
    Frame(*s, nullptr, &kick);
    int changed = 0;
    for (size_t i = 0; i < idle.size(); i += 4)
        changed += std::abs(int(idle[i]) - int(kick[i])) + std::abs(int(idle[i + 1]) - int(kick[i + 1])) > 40;
    // Counted in pixels whose red and green together moved by more than 40, out of 19200.
    EXPECT_GT(changed, 30) << "the kicking leg moves";
}

// The figures' clips read apart: every pose the game shows for the kite (run, jump, wall run,
// strike, hit, roll) and for the boss (walk, volley, stomp, stagger, fall) draws a picture that
// differs from each other pose in a fair share of the figure's pixels.
TEST_F(SessionTest, EachFigureClipStrikesItsOwnPose) {
    GameCopy game;
    auto s = game.Make();
    ASSERT_TRUE(s->hero.loaded);
    ASSERT_TRUE(s->loaded[kBossSentinel]);
    World& w = s->world;
    w.enemies.clear();
    w.relays.clear();
    w.player.prevPos = w.player.pos;
    w.player.yaw = w.player.shownYaw = 90.0f;
    // Compares each pair of pictures once: seven shots make 21 pairs. A pixel counts as changed
    // when its three channel differences add up to more than 40, so faint shading changes don't
    // help a pose pass. All shots must have the same size, as the index runs over the first of the
    // pair.
    auto apart = [](const std::vector<std::vector<uint8_t>>& shots, const std::vector<std::string>& names, int least) {
        for (size_t i = 0; i < shots.size(); ++i)
            for (size_t j = i + 1; j < shots.size(); ++j) {
                int changed = 0;
                for (size_t k = 0; k < shots[i].size(); k += 4)
                    changed += std::abs(shots[i][k] - shots[j][k]) + std::abs(shots[i][k + 1] - shots[j][k + 1]) +
                                   std::abs(shots[i][k + 2] - shots[j][k + 2]) >
                               40;
                EXPECT_GT(changed, least) << names[i] << " and " << names[j];
            }
    };
    const std::vector<std::pair<std::string, float>> kite = {
        {"Kite_Idle", 0.0f},         {"Kite_Run", 0.3f},   {"Kite_DashJump", 0.2f}, {"Kite_WallLateralL", 0.3f},
        {"Kite_Melee1", 0.5f},       {"Kite_Hurt", 0.3f},  {"Kite_DodgeRoll", 0.4f}};
    std::vector<std::vector<uint8_t>> shots;
    std::vector<std::string> names;
    for (const auto& [clip, time] : kite) {
        s->hero.previewClip = clip;
        s->hero.previewTime = time;
        // The empty buffer is added first so that Frame can fill it in place.
        shots.emplace_back();
        Frame(*s, nullptr, &shots.back());
        names.push_back(clip);
    }
    apart(shots, names, 150);

    w.StartBoss();
    // Set after StartBoss, so that these values are the ones the frames are drawn with.
    w.boss.active = w.boss.alive = true;
    w.boss.pos = w.boss.prevPos = w.player.pos + glm::vec3(3.0f, 9.0f, 0.0f);
    w.boss.yaw = w.boss.shownYaw = -90.0f;
    const std::vector<std::pair<std::string, float>> boss = {
        {"Boss_Idle", 0.0f},   {"Boss_Walk", 0.5f},     {"Boss_Volley", 0.5f},
        {"Boss_Stomp", 0.35f}, {"Boss_Stagger", 0.4f}, {"Boss_Defeat", 1.0f}};
    shots.clear();
    names.clear();
    for (const auto& [clip, time] : boss) {
        s->boss.forcedClip = clip;
        s->boss.forcedTime = time;
        // Looking at the boss from in front of it, past the kite.
        const CorvaneTest::Target t(kW, kH);
        // The fixture's Target, not the one above; the name needs its namespace because both are
        // visible here.
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        // The boss stands 3 m to the side and 9 m ahead of the kite, so this eye ends up beside
        // the kite, which stays out of the picture.
        s->camera.eye = w.boss.pos + glm::vec3(0.0f, -9.0f, 2.5f);
        s->camera.target = w.boss.pos + glm::vec3(0.0f, 0.0f, 1.6f);
        s->camera.roll = 0.0f;
        s->camera.fov = 50.0f;
        s->RenderWorld(kW, kH);
        // Read while the target of this round still exists.
        shots.push_back(t.Pixels());
        names.push_back(clip);
    }
    // Six shots make 15 pairs. The floor is lower than the kite's, whose camera stands 3.5 m away
    // rather than 9 m.
    apart(shots, names, 45);
}
