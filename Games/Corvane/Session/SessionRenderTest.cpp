// The world pass read back from small fixture courses: sun shadows, glowing blocks that cast
// none, hidden blocks, the pennant lines, the hero's height in the rail ride pose and the frame
// buffer the pass must hand back.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Games/Corvane/Session/SessionFixture.h"

using namespace Corvane;
using namespace CorvaneTest;

namespace {

constexpr int kW = 320, kH = 240;

struct Rgb {
    int r, g, b;
    int Sum() const { return r + g + b; }
};

// Shade Yard: a tall block, a low block in its shadow (the sun comes from -x, +y, above) and
// the same low block out in the sun.
std::string ShadeLevel(int tallMat, bool tallHidden) {
    return "level = { title = \"Shade Yard\", spawn = { 0, -10, 0 }, spawn_yaw = 90, shore = { 200, 201, 200, 201 },\n"
           "  blocks = {\n"
           "    { x = 0, y = 0, z = -0.5, sx = 200, sy = 200, sz = 1, mat = 2, color = \"cobble\" },\n"
           "    { x = 0, y = 0, z = 5, sx = 2, sy = 2, sz = 10, mat = " +
           std::to_string(tallMat) + ", color = \"stucco\", hidden = " + (tallHidden ? "true" : "false") +
           " },\n"
           "    { x = 3, y = -2.3, z = 0.5, sx = 1.6, sy = 1.6, sz = 1, mat = 1, color = \"trim\" },\n"
           "    { x = -12, y = 6, z = 0.5, sx = 1.6, sy = 1.6, sz = 1, mat = 1, color = \"trim\" },\n"
           "  } }\n";
}

class SessionRender : public SessionTest {
protected:
    // The pixel at the centre of a view from eye toward target.
    static Rgb Look(Session& s, glm::vec3 eye, glm::vec3 target) {
        const std::vector<uint8_t> px = Frame(s, eye, target);
        const size_t i = (static_cast<size_t>(kH / 2) * kW + kW / 2) * 4;
        return Rgb{px[i], px[i + 1], px[i + 2]};
    }
    static std::vector<uint8_t> Frame(Session& s, glm::vec3 eye, glm::vec3 target) {
        Target t(kW, kH);
        s.camera.eye = eye;
        s.camera.target = target;
        s.camera.roll = 0.0f;
        s.camera.fov = 60.0f;
        s.RenderWorld(kW, kH);
        GLint bound = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ(static_cast<GLuint>(bound), t.fbo);  // the shadow pass hands the target back
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return t.Pixels();
    }
    // The top of the shaded and of the sunny low block, seen the same way.
    static std::pair<Rgb, Rgb> Tops(Session& s) {
        const glm::vec3 view(0.0f, -2.0f, 4.0f);
        const glm::vec3 shade(3.0f, -2.3f, 1.0f), sun(-12.0f, 6.0f, 1.0f);
        return {Look(s, shade + view, shade), Look(s, sun + view, sun)};
    }
};

}  // namespace

TEST_F(SessionRender, ABlockInATallerBlocksShadowIsDarker) {
    GameCopy game;
    game.WriteLevel("shade.lua", ShadeLevel(1, false));
    auto s = game.Make("shade.lua");
    ASSERT_TRUE(s->shadowReady);
    const auto [shade, sun] = Tops(*s);
    EXPECT_LT(shade.Sum(), sun.Sum() * 0.85) << shade.Sum() << " vs " << sun.Sum();

    // Without the shadow map the same frame has no shadow.
    s->shadowReady = false;
    const auto [flatShade, flatSun] = Tops(*s);
    EXPECT_NEAR(flatShade.Sum(), flatSun.Sum(), 12);
}

TEST_F(SessionRender, GlowingBlocksAreLitButCastNoShadowAndHiddenOnesAreNotDrawn) {
    GameCopy game;
    const glm::vec3 side(0.0f, -1.0f, 5.0f), front(0.0f, -7.0f, 5.0f);
    Rgb tallLit{}, tallGlow{}, tallHidden{};
    {
        game.WriteLevel("shade.lua", ShadeLevel(1, false));
        auto s = game.Make("shade.lua");
        tallLit = Look(*s, front, side);
    }
    {
        game.WriteLevel("shade.lua", ShadeLevel(9, false));
        auto s = game.Make("shade.lua");
        const auto [shade, sun] = Tops(*s);
        EXPECT_NEAR(shade.Sum(), sun.Sum(), 12);
        tallGlow = Look(*s, front, side);
        // Lit: the glowing face is brighter than the sunlit plaster face seen the same way.
        EXPECT_GT(tallGlow.Sum(), tallLit.Sum());
    }
    {
        game.WriteLevel("shade.lua", ShadeLevel(1, true));
        auto s = game.Make("shade.lua");
        const auto [shade, sun] = Tops(*s);
        EXPECT_NEAR(shade.Sum(), sun.Sum(), 12);
        tallHidden = Look(*s, front, side);  // what lies beyond, not the block
        EXPECT_NE(tallHidden.Sum(), tallLit.Sum());
        EXPECT_NE(tallHidden.Sum(), tallGlow.Sum());
    }
}

TEST_F(SessionRender, PennantsHangOnTheirRope) {
    GameCopy game;
    auto level = [](int count) {
        return "level = { title = \"Flags\", spawn = { 0, -20, 0 }, spawn_yaw = 90, shore = { 200, 201, 200, 201 },\n"
               "  blocks = { { x = 0, y = 0, z = -0.5, sx = 100, sy = 100, sz = 1, mat = 2, color = \"cobble\" } },\n"
               "  pennants = { { ax = -1.5, ay = 0, az = 2.5, bx = 1.5, by = 0, bz = 2.5, count = " +
               std::to_string(count) + " } } }\n";
    };
    struct Seen {
        int gold = 0, blue = 0, rope = 0;
    };
    auto count = [&](int pennants) {
        game.WriteLevel("flags.lua", level(pennants));
        auto s = game.Make("flags.lua");
        const std::vector<uint8_t> px = Frame(*s, glm::vec3(0.0f, -2.2f, 2.0f), glm::vec3(0.0f, 0.0f, 2.1f));
        Seen seen;
        for (size_t i = 0; i < px.size(); i += 4) {
            const int r = px[i], g = px[i + 1], b = px[i + 2];
            if (r > 180 && g > 130 && b < 90) ++seen.gold;
            if (b > 170 && r < 110 && g < 150) ++seen.blue;
            if (r < 70 && g < 80 && b < 95) ++seen.rope;
        }
        return seen;
    };
    const Seen none = count(0);
    EXPECT_EQ(none.gold, 0);
    EXPECT_EQ(none.blue, 0);
    EXPECT_GT(none.rope, 0);
    const Seen one = count(1);
    EXPECT_GT(one.gold, 0);
    EXPECT_EQ(one.blue, 0);
    const Seen two = count(2);
    EXPECT_GT(two.gold, 0);
    EXPECT_GT(two.blue, 0);
    EXPECT_GT(two.rope, 0);
}

TEST_F(SessionRender, ZeroHeightFrameDrawsWithoutError) {
    GameCopy game;
    auto s = game.Make();
    Target t(kW, kH);
    s->RenderWorld(kW, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // The shipped course: sky above, the lit town below.
    const std::vector<uint8_t> px = Frame(*s, s->camera.eye, s->camera.target);
    long top = 0, bottom = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const size_t i = (static_cast<size_t>(y) * kW + x) * 4;
            (y >= kH / 2 ? top : bottom) += px[i] + px[i + 1] + px[i + 2];
        }
    EXPECT_NE(top, bottom);
}

namespace {

// The rows of a frame where the hero shows against the same frame without it, in a band of
// columns round the middle where the hero stands (gulls circle the hero higher up and wider).
int FigureRows(const std::vector<uint8_t>& with, const std::vector<uint8_t>& without, int& lowest) {
    int top = -1, bottom = -1;
    for (int y = 0; y < kH; ++y)
        for (int x = kW / 2 - 40; x < kW / 2 + 40; ++x) {
            const size_t i = (static_cast<size_t>(y) * kW + x) * 4;
            const int d = std::abs(with[i] - without[i]) + std::abs(with[i + 1] - without[i + 1]) +
                          std::abs(with[i + 2] - without[i + 2]);
            if (d <= 40) continue;
            if (bottom < 0) bottom = y;
            top = y;
        }
    lowest = bottom;
    return bottom < 0 ? 0 : top - bottom + 1;
}

}  // namespace

TEST_F(SessionRender, TheRidePoseStandsAsTallAsTheHeroAtEitherEndOfItsSway) {
    GameCopy game;  // the shipped feel numbers and ride pose
    game.WriteLevel("yard.lua",
                    "level = { title = \"Yard\", spawn = { 0, -10, 0 }, spawn_yaw = 90, shore = { 200, 201, 200, 201 },\n"
                    "  blocks = { { x = 0, y = 0, z = -0.5, sx = 200, sy = 200, sz = 1, mat = 2, color = \"cobble\" } } }\n");
    auto s = game.Make("yard.lua");
    ASSERT_TRUE(s->hero.loaded);
    const float balance = s->world.travel.rail_balance;
    ASSERT_GT(balance, 0.0f);
    Player& p = s->world.player;
    auto pose = [&](PlayerState state, glm::vec3 at, float clock) {
        p.pos = p.prevPos = at;
        p.vel = glm::vec3(0.0f);
        p.yaw = p.shownYaw = 90.0f;
        p.state = state;
        p.hurtTimer = 0.0f;
        std::vector<uint8_t> px;
        // A side view; enough frames for the ride pose to blend fully in.
        for (int i = 0; i < 24; ++i) {
            s->clock = clock;
            px = Frame(*s, glm::vec3(9.0f, 0.0f, 1.2f), glm::vec3(0.0f, 0.0f, 1.2f));
        }
        return px;
    };
    const float crest = 1.5707964f / balance, trough = 3.0f * 1.5707964f / balance;
    const std::vector<uint8_t> standing = pose(PlayerState::Ground, glm::vec3(0.0f), crest);
    const std::vector<uint8_t> empty = pose(PlayerState::Ground, glm::vec3(0.0f, 400.0f, 0.0f), crest);
    int feet = 0;
    const int tall = FigureRows(standing, empty, feet);
    // 23 pixels a metre at 9 m: the standing hero is about 1.7 m.
    EXPECT_GT(tall, 30);
    EXPECT_LT(tall, 50);
    for (const float clock : {crest, trough}) {
        const std::vector<uint8_t> riding = pose(PlayerState::RailGrind, glm::vec3(0.0f), clock);
        // The sky drifts with the clock: the empty frame is taken at the same time.
        const std::vector<uint8_t> away = pose(PlayerState::Ground, glm::vec3(0.0f, 400.0f, 0.0f), clock);
        int rideFeet = 0;
        const int rideTall = FigureRows(riding, away, rideFeet);
        EXPECT_GT(rideTall, tall * 0.6) << "clock " << clock;
        EXPECT_LT(rideTall, tall * 1.15) << "clock " << clock;
        EXPECT_NEAR(rideFeet, feet, 6) << "clock " << clock;
    }
}

TEST_F(SessionRender, TheHerosBlobShadowIsRoundAndSoft) {
    GameCopy game;
    game.WriteLevel("yard.lua",
                    "level = { title = \"Yard\", spawn = { 0, -10, 0 }, spawn_yaw = 90, shore = { 200, 201, 200, 201 },\n"
                    "  blocks = { { x = 0, y = 0, z = -0.5, sx = 200, sy = 200, sz = 1, mat = 2, color = \"cobble\" } } }\n");
    auto s = game.Make("yard.lua");
    Player& p = s->world.player;
    p.state = PlayerState::Air;
    p.vel = glm::vec3(0.0f);
    // The hero hangs 9 m up, behind a camera that looks down on the ground below it from 3 m.
    auto shot = [&](glm::vec3 at) {
        p.pos = p.prevPos = at;
        return Frame(*s, glm::vec3(0.0f, -0.05f, 3.0f), glm::vec3(0.0f, 0.0f, 0.0f));
    };
    const std::vector<uint8_t> blob = shot(glm::vec3(0.0f, 0.0f, 9.0f));
    const std::vector<uint8_t> bare = shot(glm::vec3(0.0f, 400.0f, 9.0f));
    // Darkening at a ground point (x, y) in metres; 240 rows span 2·3·tan 30° metres.
    const float perMetre = kH / (2.0f * 3.0f * std::tan(glm::radians(30.0f)));
    auto dark = [&](float x, float y) {
        const int px = kW / 2 + static_cast<int>(std::lround(x * perMetre));
        const int py = kH / 2 + static_cast<int>(std::lround(y * perMetre));
        const size_t i = (static_cast<size_t>(py) * kW + px) * 4;
        return (bare[i] + bare[i + 1] + bare[i + 2]) - (blob[i] + blob[i + 1] + blob[i + 2]);
    };
    const float half = 0.5f * std::max(1.05f - 0.042f * 9.0f, 0.42f);  // half the blob's quad
    const int middle = dark(0.0f, 0.0f);
    EXPECT_GT(middle, 20);
    // Soft: half-way out it is lighter than in the middle but still shaded; round: the quad's
    // corners stay bare.
    EXPECT_LT(dark(0.5f * half, 0.0f), middle);
    EXPECT_GT(dark(0.5f * half, 0.0f), 0);
    for (const float sx : {-1.0f, 1.0f})
        for (const float sy : {-1.0f, 1.0f}) EXPECT_LE(dark(0.9f * half * sx, 0.9f * half * sy), 3) << sx << " " << sy;
}

TEST_F(SessionRender, EveryCourseIsPavedAndThePavingRepeatsAtItsSizeInMetres) {
    GameCopy game;
    for (const char* course : {"courtyard.lua", "harbor_run.lua", "harbor_blitz.lua", "parkour_course.lua", "veder_funk.lua"}) {
        const CourseConfig c = LoadCourse(game.spec, course);
        EXPECT_FALSE(c.level.paving.texture.empty()) << course << " has no paving: its ground is bare noise";
        EXPECT_TRUE(fs::exists(game.Game("Models") / c.level.paving.texture)) << course;
    }
    game.WriteLevel("flags.lua",
                    "level = { title = \"Flags\", spawn = { 0, -10, 0 }, spawn_yaw = 90, shore = { 200, 201, 200, 201 },\n"
                    "  paving = { texture = \"paving_plaza.png\", metres = 2 },\n"
                    "  blocks = { { x = 0, y = 0, z = -0.5, sx = 200, sy = 200, sz = 1, mat = 2, color = \"cobble\" } } }\n");
    auto s = game.Make("flags.lua");
    s->world.player.pos = s->world.player.prevPos = glm::vec3(0.0f, 400.0f, 0.0f);
    s->shadowReady = false;
    const std::vector<uint8_t> px = Frame(*s, glm::vec3(0.0f, -0.05f, 6.0f), glm::vec3(0.0f));
    auto at = [&](float x, float y) {
        const glm::vec4 clip = s->viewProjection * glm::vec4(x, y, 0.0f, 1.0f);
        const int sx = static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * kW);
        const int sy = static_cast<int>((clip.y / clip.w * 0.5f + 0.5f) * kH);
        const size_t i = (static_cast<size_t>(sy) * kW + sx) * 4;
        return px[i] + px[i + 1] + px[i + 2];
    };
    // Along a line across the view: a whole tile on, the same stones; half a tile on, others.
    double period = 0.0, half = 0.0;
    int n = 0;
    for (float y : {-0.9f, 0.35f})
        for (float x = -2.6f; x <= 0.6f; x += 0.04f, ++n) {
            period += std::abs(at(x, y) - at(x + 2.0f, y));
            half += std::abs(at(x, y) - at(x + 1.0f, y)) + std::abs(at(x, y) - at(x, y + 1.0f));
        }
    period /= n;
    half /= 2 * n;
    EXPECT_GT(half, 12.0) << "the ground shows the paving's stones: " << half;
    EXPECT_LT(period, 0.35 * half) << period << " vs " << half;
}

TEST_F(SessionRender, EveryCourseShowsFourBuildingLooksAndAFacadeShowsWindows) {
    GameCopy game;
    for (const char* course : {"courtyard.lua", "harbor_run.lua", "harbor_blitz.lua", "parkour_course.lua", "veder_funk.lua"}) {
        const CourseConfig c = LoadCourse(game.spec, course);
        const std::vector<int> looks = FacadeLooks(c.level.blocks);
        ASSERT_EQ(looks.size(), c.level.blocks.size());
        std::vector<bool> seen(4, false);
        int buildings = 0;
        for (size_t i = 0; i < looks.size(); ++i) {
            if (looks[i] < 0) continue;
            ++buildings;
            const Block& b = c.level.blocks[i];
            const int houses = std::max(FacadeHouses(b.size.x), FacadeHouses(b.size.y));
            for (int h = 0; h < houses; ++h) seen[size_t((looks[i] + 2 * h) % 4)] = true;
        }
        EXPECT_GE(buildings, 3) << course;
        EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 4) << course;
    }
    // A plain building face-on: a 12 m wide, 9 m tall plaster block. Windows and their frames
    // break the wall into light and dark; a low ledge of the same plaster shows only its stones.
    auto face = [&](float sz) {
        game.WriteLevel("street.lua",
                        "level = { title = \"Street\", spawn = { 0, -30, 0 }, spawn_yaw = 90, shore = { 200, 201, 200, 201 },\n"
                        "  blocks = { { x = 0, y = 0, z = -0.5, sx = 200, sy = 200, sz = 1, mat = 2, color = \"cobble\" },\n"
                        "    { x = 0, y = 0, z = " + std::to_string(sz / 2) + ", sx = 12, sy = 6, sz = " + std::to_string(sz) +
                            ", mat = 1, color = \"stucco\" } } }\n");
        auto s = game.Make("street.lua");
        s->world.player.pos = s->world.player.prevPos = glm::vec3(0.0f, 400.0f, 0.0f);
        const std::vector<uint8_t> px = Frame(*s, glm::vec3(0.0f, -9.0f, 1.0f), glm::vec3(0.0f, 0.0f, 1.0f));
        // The spread of brightness over the wall's middle rows (0.2 m to 1.8 m up, inside the block).
        int lo = 1000, hi = 0;
        for (int y = kH / 2 - 18; y < kH / 2 + 18; ++y)
            for (int x = kW / 2 - 100; x < kW / 2 + 100; ++x) {
                const size_t i = (static_cast<size_t>(y) * kW + x) * 4;
                const int sum = px[i] + px[i + 1] + px[i + 2];
                lo = std::min(lo, sum);
                hi = std::max(hi, sum);
            }
        return hi - lo;
    };
    const int facade = face(9.0f), ledge = face(1.8f);
    EXPECT_GT(facade, 150) << "a façade has doors and windows";
    EXPECT_GT(ledge, 15) << "a ledge shows its stones and joints";
    EXPECT_LT(ledge, facade / 2) << "but no windows";
}

// The dusk sky's slow gradients through the retro pass's 32 levels a channel: dithered, the
// neighbouring pixels of a smooth stretch mix two levels instead of lying in flat contour bands.
TEST_F(SessionRender, TheSkyIsDitheredAcrossTheRetroPassLevels) {
    GameCopy game;
    game.WriteLevel("open.lua", ShadeLevel(1, true));
    auto s = game.Make("open.lua");
    const std::vector<uint8_t> px = Frame(*s, glm::vec3(0.0f, -10.0f, 2.0f), glm::vec3(0.0f, 0.0f, 9.0f));
    auto level = [](int v) { return (v * 31 + 127) / 255; };
    size_t pairs = 0, mixed = 0;
    for (int y = kH * 3 / 4; y < kH - 2; ++y)  // rows bottom first: the top quarter is sky
        for (int x = 0; x + 1 < kW; ++x) {
            const size_t i = (static_cast<size_t>(y) * kW + x) * 4;
            for (int c = 0; c < 3; ++c) {
                ++pairs;
                if (level(px[i + c]) != level(px[i + 4 + c])) ++mixed;
            }
        }
    EXPECT_GT(double(mixed) / double(pairs), 0.2) << mixed << " of " << pairs << " neighbours mix levels";
}

// The harbour water and a pitched roof are not flat colour: the sea moves in waves, the roof is
// laid in courses of tiles. Each is seen close and head-on; the spread of brightness over the
// middle of the frame tells a flat paint from a pattern.
TEST_F(SessionRender, TheSeaHasWavesAndAPitchedRoofItsTiles) {
    GameCopy game;
    game.WriteLevel("quay.lua",
                    "level = { title = \"Quay\", spawn = { 0, -30, 0 }, spawn_yaw = 90, shore = { -100, 100, 10, 100 },\n"
                    "  blocks = { { x = 0, y = 0, z = -0.5, sx = 200, sy = 200, sz = 1, mat = 2, color = \"cobble\" },\n"
                    "    { x = -40, y = -20, z = 2, sx = 12, sy = 8, sz = 4, mat = 1, color = \"roof_red\", shape = \"gable_x\" } } }\n");
    auto s = game.Make("quay.lua");
    s->world.player.pos = s->world.player.prevPos = glm::vec3(0.0f, -400.0f, 0.0f);
    auto spread = [&](glm::vec3 eye, glm::vec3 target) {
        const std::vector<uint8_t> px = Frame(*s, eye, target);
        int lo = 1000, hi = 0;
        for (int y = kH / 2 - 30; y < kH / 2 + 30; ++y)
            for (int x = kW / 2 - 60; x < kW / 2 + 60; ++x) {
                const size_t i = (static_cast<size_t>(y) * kW + x) * 4;
                lo = std::min(lo, px[i] + px[i + 1] + px[i + 2]);
                hi = std::max(hi, px[i] + px[i + 1] + px[i + 2]);
            }
        return hi - lo;
    };
    EXPECT_GT(spread(glm::vec3(0.0f, 20.0f, 6.0f), glm::vec3(0.0f, 32.0f, 0.0f)), 40) << "the sea";
    EXPECT_GT(spread(glm::vec3(-40.0f, -30.0f, 6.0f), glm::vec3(-40.0f, -22.0f, 3.0f)), 40) << "the roof";
}
