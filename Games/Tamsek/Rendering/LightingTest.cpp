// The lit program and the lighting kit, drawn offscreen and read back.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "Engine/Graphics/GlTestFixture.h"
#include "Games/Tamsek/Rendering/Renderer.h"

using namespace Tamsek;
namespace fs = std::filesystem;

namespace {

// The spec's dir is the folder that holds Shaders, so a test can hand Init either the real game
// folder or a trimmed copy.
Vorn::Games::GameSpec SpecAt(const fs::path& dir) {
    Vorn::Games::GameSpec spec;
    spec.id = "tamsek";
    spec.dir = dir;
    return spec;
}

// Built from the source tree's path, so these tests read the real shader files and need that tree
// at run time.
fs::path GameFolder() { return fs::path(VORN_SOURCE_DIR) / "Games/Tamsek"; }

// A copy of the game's shaders without one file.
fs::path ShadersWithout(const std::string& missing) {
    // The missing file's name keeps the two cases of one run apart, and the process id keeps
    // parallel runs apart.
    const fs::path dir = fs::temp_directory_path() / ("tamsek_shaders_" + missing + "_" + std::to_string(::getpid()));
    // Leftovers must go first, because fs::copy_file with no options throws when the target
    // already exists.
    fs::remove_all(dir);
    fs::create_directories(dir / "Shaders");
    for (const auto& e : fs::directory_iterator(GameFolder() / "Shaders"))
        if (e.path().filename() != missing) fs::copy_file(e.path(), dir / "Shaders" / e.path().filename());
    // The folder stays on disk, so the caller has to remove it.
    return dir;
}

// The camera below and TopPixel describe the same square, so they must change together. For
// example, the floor point (3.4, 4.5) becomes 4.4 / 10 * 64 = 28.16 and 5.5 / 10 * 64 = 35.2,
// which is pixel (28, 35).
class TamsekLighting : public Vorn::Testing::GlFixture {
protected:
    // Straight down over the kitchen: world x -1..9 and y -1..9 fill the 64 x 64 target.
    const glm::mat4 topView = glm::lookAt(glm::vec3(4, 4, 20), glm::vec3(4, 4, 0), glm::vec3(0, 1, 0));
    const glm::mat4 topProj = glm::ortho(-5.0f, 5.0f, -5.0f, 5.0f, 0.1f, 50.0f);
    // The target's pixel over a floor point seen from above.
    uint32_t TopPixel(glm::vec2 at) { return Context().Pixel(int((at.x + 1) / 10 * 64), int((at.y + 1) / 10 * 64)); }
};

// Each channel of a pixel packed as 0xRRGGBBAA.
int Red(uint32_t p) { return (p >> 24) & 0xFF; }
// Alpha is left out, so the result runs from 0 to 765. The margin of 60 used by the tests is
// therefore an average of 20 per channel.
int Sum(uint32_t p) { return ((p >> 24) & 0xFF) + ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF); }

// The static mesh drawn with the kit's program, lit by `light`, over a cleared black target.
void DrawStatic(Renderer& r, bool lit, const FrameLight& light, const glm::mat4& view, const glm::mat4& proj) {
    // The program has to be current before its uniforms are set and until the mesh is drawn, and
    // the last line lets it go again.
    r.program->Use();
    r.SetFrameUniforms(lit, light, {0, 0, 1});
    r.program->SetMat4("view", glm::value_ptr(view));
    r.program->SetMat4("projection", glm::value_ptr(proj));
    const glm::mat4 model(1);
    r.program->SetMat4("model", glm::value_ptr(model));
    r.program->SetFloat("pulse", 0);
    // Floor and walls share one mesh, so without the depth test a floor triangle appended after a
    // wall could paint over it.
    glEnable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    r.staticMesh.Draw();
    glDisable(GL_DEPTH_TEST);
    glUseProgram(0);
}

}  // namespace

TEST_F(TamsekLighting, ShadowFitAndUniformSteps) {
    // The same 9.3 is given once as the first and once as the second argument. Both must yield
    // 5.5, so the larger extent decides whichever side it is on.
    EXPECT_FLOAT_EQ(ShadowHalfWidth(9.3f, 2), 5.5f);
    EXPECT_FLOAT_EQ(ShadowHalfWidth(1, 9.3f), 5.5f);
    // At 11 the step is 0.05 divided by the width. At 80 that quotient would be 0.000625, but the
    // larger 0.000732421875 is expected, so the step does not keep shrinking with the width.
    EXPECT_NEAR(ShadowTexel(11), 0.05f / 11, 1e-7f);
    EXPECT_FLOAT_EQ(ShadowTexel(80), 0.000732421875f);

    const glm::mat4 vp = glm::ortho(-5.0f, 5.0f, -5.0f, 5.0f, 0.1f, 50.0f) *
                         glm::lookAt(glm::vec3(4, -6, 14), glm::vec3(4, 4, 0), glm::vec3(0, 0, 1));
    // With the sun straight overhead the z axis is parallel to the light and cannot serve as the
    // up vector, so y is expected. The slanted sun below can use z again.
    const ShadowFit overhead = Renderer::FitShadow(vp, {0, 0, 1});
    ASSERT_TRUE(overhead.ok);
    EXPECT_EQ(overhead.up, glm::vec3(0, 1, 0));
    const ShadowFit slanted = Renderer::FitShadow(vp, {1, 0, 1});
    EXPECT_EQ(slanted.up, glm::vec3(0, 0, 1));
    // Multiples of 0.5 are exact in a float, so the remainder can be compared with zero without a
    // tolerance.
    EXPECT_EQ(std::fmod(slanted.half, 0.5f), 0.0f);
    EXPECT_EQ(slanted.extent, 2 * slanted.half);
}

TEST_F(TamsekLighting, EveningBlendsOnlyWithTheKit) {
    Renderer r;
    SkyKey day;
    day.sun = {0, 0, 1};
    day.night = 0.1f;
    // While kitActive is unset the direction is a constant, although the key's own sun points
    // straight up.
    FrameLight fixed = r.FrameLighting(day, 0.3f);
    EXPECT_EQ(fixed.sunDir, glm::vec3(0.45f, 0.35f, 0.85f));
    r.kitActive = true;
    const FrameLight l = r.FrameLighting(day, 0.3f);
    // At 0.3 the direction takes 0.4 of the evening vector, while the tint takes 4/7, which equals
    // (0.3 - 0.1) / (0.45 - 0.1). The checks at 0.45 and 0.1 below cover the two ends, full
    // evening ambient and the untouched sun.
    const glm::vec3 want = glm::normalize(0.6f * glm::vec3(0, 0, 1) + 0.4f * glm::normalize(glm::vec3(0.6f, 0.24f, 0.56f)));
    EXPECT_NEAR(glm::length(l.sunDir - want), 0, 1e-5f);
    EXPECT_NEAR(l.sunTint.x, 0.67f * 3 / 7 + 0.78f * 4 / 7, 1e-5f);
    const FrameLight full = r.FrameLighting(day, 0.45f);
    EXPECT_NEAR(glm::length(full.ambient - glm::vec3(0.4f, 0.43f, 0.47f)), 0, 1e-5f);
    EXPECT_EQ(r.FrameLighting(day, 0.1f).sunDir, glm::vec3(0, 0, 1));
}

TEST_F(TamsekLighting, ScreenAndGroundRoundTrip) {
    Renderer r;
    // The camera looks at (4, 4, 0), so that point must land in the middle of the view. The
    // viewport offsets are nonzero so that a conversion which forgets them fails.
    r.viewProj = glm::perspective(0.8f, 16.0f / 9, 0.5f, 80.0f) *
                 glm::lookAt(glm::vec3(4, -7, 11.5f), glm::vec3(4, 4, 0), glm::vec3(0, 0, 1));
    r.viewportX = 30;
    r.viewportY = 12;
    const glm::vec2 centre = r.WorldToScreen({4, 4, 0});
    EXPECT_NEAR(centre.x, 30 + 640, 1e-2f);
    EXPECT_NEAR(centre.y, 12 + 360, 1e-2f);
    for (glm::vec3 p : {glm::vec3(1, 2, 0), glm::vec3(7.5f, 6, 0.9f), glm::vec3(-3, 12, 1.83f)}) {
        // One pixel matches a whole line of world points, so the height must be passed along to
        // get a single point back. The three samples use different heights for that reason.
        const glm::vec2 back = r.ScreenToGround(r.WorldToScreen(p), p.z);
        EXPECT_NEAR(back.x, p.x, 1e-3f);
        EXPECT_NEAR(back.y, p.y, 1e-3f);
    }
}

TEST_F(TamsekLighting, InnerWallShadowsTheFloorOnlyWithSoftLighting) {
    Renderer r;
    r.Init(SpecAt(GameFolder()));
    ASSERT_TRUE(r.kit && r.kit->ready);
    DataSet data;
    Kitchen k;
    k.streetBackdrop = false;
    k.service = {4, 0};
    // The wall covers x 3.8 to 4.2 and y 2 to 6, so the shaded sample at x 3.4 lies 0.4 beyond its
    // face on the side away from the sun.
    k.walls.push_back({3.8f, 2, 4.2f, 6});
    r.BuildKitchen(data, k);

    // The shadow pass gets its camera from viewProj, so it must be the same camera DrawStatic is
    // given later.
    r.viewProj = topProj * topView;
    auto draw = [&](bool soft) {
        r.softLighting = soft;
        r.kitActive = soft && r.kit && r.kit->ready;
        Context().BindOffscreen();
        glViewport(0, 0, 64, 64);
        const FrameLight light = r.FrameLighting(SkyKey{}, 0.1f);
        // With soft lighting off, the && stops before RenderShadowMaps, so no depth pass runs and
        // the mesh is drawn unlit by the kit.
        const bool lit = r.kitActive && r.RenderShadowMaps(r.viewProj, light.sunDir, {&r.staticMesh, &r.dynamicMesh});
        // The shadow pass must hand back the framebuffers and viewport it found, because
        // DrawStatic draws into whatever is bound. These checks sit between the two so that a
        // leaked binding is reported here and not as an odd pixel.
        GLint drawFbo = 0, readFbo = 0, viewport[4] = {};
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFbo);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFbo);
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(static_cast<unsigned>(drawFbo), Context().OffscreenFramebuffer());
        EXPECT_EQ(static_cast<unsigned>(readFbo), Context().OffscreenFramebuffer());
        EXPECT_EQ(viewport[2], 64);
        DrawStatic(r, lit, light, topView, topProj);
        return lit;
    };
    // (3.4, 4.5) lies in the wall's shadow (the sun stands high towards +x +y); (5.5, 4.5) is in the
    // sun; both are tiles of the same colour.
    const int before = r.depthPasses;
    ASSERT_TRUE(draw(true));
    EXPECT_EQ(r.depthPasses, before + 2);
    const uint32_t shade = TopPixel({3.4f, 4.5f}), sun = TopPixel({5.5f, 4.5f});
    EXPECT_LT(Sum(shade) + 60, Sum(sun)) << std::hex << shade << " " << sun;

    // The plain frame follows the soft one on the same Renderer, so this also shows that nothing
    // of the soft state lingers: no new depth pass, no shadow, and the lighting uniform back at 0.
    EXPECT_FALSE(draw(false));
    EXPECT_EQ(r.depthPasses, before + 2);
    EXPECT_EQ(TopPixel({3.4f, 4.5f}), TopPixel({5.5f, 4.5f}));
    // Two black pixels would also be equal, so the floor must be visibly drawn for the comparison
    // above to count.
    EXPECT_GT(Red(TopPixel({5.5f, 4.5f})), 60);
    GLint lighting = -1;
    glGetUniformiv(r.program->program, r.program->Uniform("lighting"), &lighting);
    EXPECT_EQ(lighting, 0);
}

TEST_F(TamsekLighting, MissingShadersFailAsDocumented) {
    {
        const fs::path dir = ShadersWithout("tamsek_depth.frag");
        Renderer r;
        // Capturing has to start before Init, which writes the message. Exactly one line is
        // expected, and rfind with position 0 tests that the text starts with the given words.
        testing::internal::CaptureStderr();
        r.Init(SpecAt(dir));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.rfind("Soft lighting unavailable: Cannot open shader: ", 0), 0u) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
        // Without the kit the Renderer stays usable: RenderShadowMaps just reports false, and
        // callers draw unlit.
        EXPECT_FALSE(r.kit);
        EXPECT_FALSE(r.RenderShadowMaps(glm::mat4(1), {0, 0, 1}, {&r.staticMesh}));
        fs::remove_all(dir);
    }
    {
        // The main program has no fallback, so losing its fragment shader must make Init throw,
        // unlike the depth shader above.
        const fs::path dir = ShadersWithout("tamsek.frag");
        Renderer r;
        try {
            r.Init(SpecAt(dir));
            // ADD_FAILURE records the failure without leaving the test, so the folder is still
            // removed below.
            ADD_FAILURE() << "Init succeeded without tamsek.frag";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Cannot open shader: ", 0), 0u) << e.what();
        }
        fs::remove_all(dir);
    }
}

TEST_F(TamsekLighting, EmptyMeshUploadsAsNothing) {
    // An empty list must give a count of 0 and a Draw that does nothing, and the same mesh must
    // still accept real vertices afterwards.
    Mesh m;
    m.Upload({});
    EXPECT_EQ(m.count, 0);
    m.Draw();
    VertexList v;
    Builder b{&v};
    b.Box(glm::mat4(1), {1, 1, 1});
    m.Upload(v);
    // A box has 6 faces of 2 triangles with 3 vertices each, which makes 36.
    EXPECT_EQ(m.count, 36);
    GLint size = 0;
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    EXPECT_EQ(size, 36 * 88);
}

TEST_F(TamsekLighting, OverlayDrawsFlatAndSelfLitPartsGlow) {
    Renderer r;
    r.Init(SpecAt(GameFolder()));
    // two floor quads side by side: the left one plain, the right one self-lit
    VertexList v;
    Builder b{&v};
    b.Quad({-0.5f, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, 2, {0.4f, 0.3f, 0.2f});
    // The builder copies its current material into each vertex as it is appended, so this affects
    // only the second quad. The second value is the glow.
    b.material = {0, 0.92f};
    b.Quad({0.5f, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, 2, {0.4f, 0.3f, 0.2f});
    Mesh mesh;
    mesh.Upload(v);
    const glm::mat4 view = glm::lookAt(glm::vec3(0, 0, 5), glm::vec3(0), glm::vec3(0, 1, 0));
    const glm::mat4 proj = glm::ortho(-1.0f, 1.0f, -1.0f, 1.0f, 0.1f, 10.0f), model(1);
    auto draw = [&](int overlay) {
        Context().BindOffscreen();
        glViewport(0, 0, 64, 64);
        r.program->Use();
        r.SetFrameUniforms(false, r.FrameLighting(SkyKey{}, 0.1f), {0, 0, 1});
        // With overlay at 1 the colour goes out as it is, so the glow makes no difference either.
        // With 0 both lighting and glow apply.
        r.program->SetInt("overlay", overlay);
        r.program->SetMat4("view", glm::value_ptr(view));
        r.program->SetMat4("projection", glm::value_ptr(proj));
        r.program->SetMat4("model", glm::value_ptr(model));
        r.program->SetFloat("pulse", 0);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        mesh.Draw();
        glUseProgram(0);
    };
    draw(1);
    // The view is 2 units wide over 64 pixels, so pixel 16 is x -0.5 and pixel 48 is x 0.5, the
    // centres of the two quads.
    const uint32_t flat = Context().Pixel(16, 32);
    EXPECT_NEAR(Red(flat), 102, 1);  // 0.4 of 255, untouched by light
    EXPECT_EQ(flat, Context().Pixel(48, 32));
    draw(0);
    EXPECT_NE(Context().Pixel(16, 32), flat);
    EXPECT_GT(Sum(Context().Pixel(48, 32)), Sum(Context().Pixel(16, 32)) + 60);
}

// Each of the six lamps the lit program takes brightens the floor under it, and only the first
// lightCount do, whatever the arrays still hold past them.
TEST_F(TamsekLighting, EachOfSixLampsLightsOnlyWhileCounted) {
    Renderer r;
    r.Init(SpecAt(GameFolder()));
    ASSERT_TRUE(r.kit && r.kit->ready);
    DataSet data;
    Kitchen k;
    k.streetBackdrop = false;
    r.BuildKitchen(data, k);
    // The flags are set by hand because the draws below call the lighting steps directly.
    r.softLighting = r.kitActive = true;

    r.viewProj = topProj * topView;
    // The spots lie at least 3 units apart. The exact comparison below needs that, since a lamp
    // that reached a neighbour's spot would change its pixel when switched off.
    const glm::vec2 spots[6] = {{1, 1.5f}, {4, 1.5f}, {7, 1.5f}, {1, 6.5f}, {4, 6.5f}, {7, 6.5f}};
    auto draw = [&](int count) {
        Context().BindOffscreen();
        glViewport(0, 0, 64, 64);
        FrameLight light = r.FrameLighting(SkyKey{}, 0.1f);
        const bool lit = r.RenderShadowMaps(r.viewProj, light.sunDir, {&r.staticMesh, &r.dynamicMesh});
        EXPECT_TRUE(lit);
        // All six slots are filled whatever the count is, so lamps past the count hold real values
        // and would show if the shader read them.
        for (int i = 0; i < 6; ++i) {
            light.lightPos[size_t(i)] = glm::vec4(spots[i], 0.5f, 1.2f);
            light.lightColor[size_t(i)] = glm::vec4(0.5f, 0.5f, 0.5f, 1);
        }
        light.lightCount = count;
        DrawStatic(r, lit, light, topView, topProj);
        std::array<uint32_t, 6> out{};
        for (int i = 0; i < 6; ++i) out[size_t(i)] = TopPixel(spots[i]);
        return out;
    };
    // All six first, so the fewer counts below leave lamps set past their count.
    const std::array<uint32_t, 6> all = draw(6);
    for (int count : {5, 3, 1, 0}) {
        const std::array<uint32_t, 6> some = draw(count);
        for (int i = 0; i < 6; ++i) {
            // With a count of 3, lamps 0 to 2 must match the full picture bit for bit, and lamps 3
            // to 5 must be darker by more than 60.
            if (i < count) EXPECT_EQ(some[size_t(i)], all[size_t(i)]) << "lamp " << i << " of " << count;
            else EXPECT_LT(Sum(some[size_t(i)]) + 60, Sum(all[size_t(i)])) << "lamp " << i << " of " << count;
        }
    }
    const std::array<uint32_t, 6> none = draw(0);
    for (uint32_t p : none) EXPECT_GT(Sum(p), 60) << std::hex << p;  // the spots are lit floor
}
