// The session's frame on a real GL context: the picture, its passes' uniforms, the shadow cache,
// the HUD read back and the censor box.
#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Graphics/ShaderProgram.h"
#include "Engine/Platform/Input.h"
#include "Engine/Testing/GLTestContext.h"
#include "Games/Veyl/Session/Session.h"
#include "Games/Veyl/Session/SessionFixture.h"

namespace {

using namespace Veyl;
using Vorn::Testing::TempDir;

// Builds a session over a hidden GL target of the size a test asks for, then lets the test set
// state directly, draw and read back pixels or uniforms. The session is a local of the test body,
// so it is destroyed before the fixture's gl and its destructor can still delete its GL names.
class VeylRender : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip returns from SetUp at once and the test body does not run, so no session is
        // built without a context.
        if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
        Vorn::Package::AssetRoot = Vorn::Testing::SourceDir();
        Vorn::Input::State().Reset();
    }
    void TearDown() override { Vorn::Package::AssetRoot.clear(); }
    // The context has to come first, because the Session constructor already creates GL objects. A
    // second call replaces the context but keeps the folder, so a session from an earlier call
    // must be gone by then.
    std::unique_ptr<Session> Make(int w, int h, const std::string& mode = "") {
        gl = std::make_unique<Vorn::Testing::GLTestContext>(w, h);
        if (!folder) folder = std::make_unique<Veyl::Testing::SessionFolder>(dir / "game");
        GameSpec spec;
        spec.id = "veyl";
        spec.title = "Veyl";
        spec.dir = folder->Path();
        spec.gameArgs = {{"skip_boot", "1"}};
        if (!mode.empty()) spec.gameArgs["mode"] = mode;
        testing::internal::CaptureStdout();
        auto s = std::make_unique<Session>(false, spec, "");
        testing::internal::GetCapturedStdout();
        gl->BindOffscreen();
        return s;
    }
    // Draws without calling Update, so state a test sets by hand is not moved on by a game step.
    // The target and viewport are bound again for each frame, whatever the previous one left
    // bound.
    void Frame(Session& s) {
        glBindFramebuffer(GL_FRAMEBUFFER, gl->OffscreenFramebuffer());
        glViewport(0, 0, gl->Width(), gl->Height());
        s.RenderWorld(gl->Width(), gl->Height());
    }
    // Reads the value stored in the program, which need not be the one in use. For a name the
    // linked program lacks, the location is -1, GL records an error and v stays -1.
    static float Uniform(ShaderProgram& p, const char* name) {
        float v = -1;
        glGetUniformfv(p.program, glGetUniformLocation(p.program, name), &v);
        return v;
    }
    static int UniformInt(ShaderProgram& p, const char* name) {
        int v = -1;
        glGetUniformiv(p.program, glGetUniformLocation(p.program, name), &v);
        return v;
    }
    std::unique_ptr<Vorn::Testing::GLTestContext> gl;
    TempDir dir{"veyl-render"};
    std::unique_ptr<Veyl::Testing::SessionFolder> folder;
};

TEST_F(VeylRender, EveryScenePicturesInsideItsPillars) {
    auto s = Make(160, 90);
    for (int scene = 0; scene < 6; ++scene) {
        s->EnterScene(scene, "");
        Frame(*s);
        // A 4:3 picture 90 high is 120 wide; the 40 columns left over of 160 are split into two
        // pillars of 20.
        EXPECT_EQ(s->presentRect, glm::ivec4(20, 0, 120, 90)) << scene;
        std::set<uint32_t> colours;
        for (int y = 0; y < 90; y += 3) {
            // Pixel packs red in the top byte and alpha in the lowest, so the shift drops alpha
            // and compares only the colour with black.
            EXPECT_EQ(gl->Pixel(5, y) >> 8, 0u) << "left pillar, scene " << scene;
            EXPECT_EQ(gl->Pixel(150, y) >> 8, 0u) << "right pillar, scene " << scene;
            // Samples stay two pixels or more inside the picture: 29 columns by 30 rows, 870 in
            // all, of which more than eight must differ.
            for (int x = 22; x < 138; x += 4) colours.insert(gl->Pixel(x, y));
        }
        EXPECT_GT(colours.size(), size_t(8)) << "scene " << scene << " is not one colour";
    }
    s->widescreen = true;
    Frame(*s);
    EXPECT_EQ(s->presentRect, glm::ivec4(0, 0, 160, 90));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(VeylRender, FogIsFullAtItsFinishAndItsExponentShapesTheWayThere) {
    auto s = Make(16, 16);
    ShaderProgram& w = *s->worldShader;
    // The uniforms below go to the program in use, and no RenderWorld runs here to fill them, so
    // the test sets by hand those its wall depends on.
    w.Use();
    // A black unlit wall filling the view at a given distance, under white fog from 6 to 28 m.
    const glm::mat4 viewProj = glm::perspective(glm::radians(60.0f), 1.0f, 0.1f, 100.0f);
    const glm::vec3 zero(0.0f), white(1.0f);
    w.SetMat4("uViewProj", &viewProj[0][0]);
    w.SetMat4("uLightVP", &viewProj[0][0]);
    w.SetVec3("uCamPos", &zero.x);
    w.SetVec3("uColor", &zero.x);
    w.SetVec3("uEmissive", &zero.x);
    w.SetVec3("uFogColor", &white.x);
    w.SetFloat("uAlpha", 1.0f);
    w.SetFloat("uAlphaCutoff", 0.0f);
    w.SetFloat("uUnlit", 1.0f);
    w.SetFloat("uStaticMode", 0.0f);
    w.SetInt("uVoidEnable", 0);
    w.SetInt("uUvMode", 0);
    w.SetVec2("uUvScale", 1.0f, 1.0f);
    glUniform4f(glGetUniformLocation(w.program, "uRiftGlow"), 0, 0, 0, 0);
    w.SetFloat("uFogStart", 6.0f);
    w.SetFloat("uFogEnd", 28.0f);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, s->textures.Get("white"));
    glBindFramebuffer(GL_FRAMEBUFFER, gl->OffscreenFramebuffer());
    glViewport(0, 0, 16, 16);
    // With depth, blending and culling off, the wall's colour reaches the target whatever was
    // drawn before and whichever way its triangles face.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    // Fog is ((distance - 6) / 22) raised to the exponent, held to 0..1. At 17 m the base is 0.5,
    // so exponent 1.5 gives 0.354 and 2 gives 0.25; at 27 m, 0.955 to the 1.5 gives 0.932.
    // Exponent 0 is expected to act as 1, not to give full fog.
    const struct {
        float exponent, distance, fog;
    } cases[] = {{1.5f, 5.0f, 0.0f},  {1.5f, 17.0f, 0.354f}, {1.5f, 27.0f, 0.932f}, {1.5f, 40.0f, 1.0f},
                 {1.0f, 17.0f, 0.5f}, {0.0f, 17.0f, 0.5f},   {2.0f, 17.0f, 0.25f}};
    for (const auto& c : cases) {
        w.SetFloat("uFogExp", c.exponent);
        // The size grows with the distance, so the wall covers the same share of the view in each
        // case; at 60 degrees the view is about 1.15 times the distance high.
        const glm::mat4 model = glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, -c.distance)),
                                           glm::vec3(4.0f * c.distance));
        w.SetMat4("uModel", &model[0][0]);
        // Red is cleared to 0.5, so a wall that missed the sampled pixel would fail the cases
        // expecting 0, 0.25, 0.354 or about 1.
        glClearColor(0.5f, 0.0f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glBindVertexArray(s->primitives[1]->vao);
        glDrawElements(GL_TRIANGLES, s->primitives[1]->indexCount, GL_UNSIGNED_INT, nullptr);
        // Black wall and white fog make the red channel the fog share itself.
        const float red = static_cast<float>(gl->Pixel(8, 8) >> 24) / 255.0f;
        EXPECT_NEAR(red, c.fog, 0.02f) << "exponent " << c.exponent << " at " << c.distance << " m";
    }
    glBindVertexArray(0);
}

TEST_F(VeylRender, ResolutionModesSizeTheSceneAndThePictureFillsItsRect) {
    auto s = Make(160, 90);
    // Far above the largest scene expected here, 640 x 480 or 307,200 pixels, so a pixel budget
    // does not shrink any of them.
    s->data.tuning.supersample_pixels = 1e9f;
    // Mode 0 ignores the window's size, 1 and 2 match the 120 x 90 picture, and 3 doubles both
    // sides. The rect on screen stays the same in all four.
    const int expect[4][2] = {{640, 480}, {120, 90}, {120, 90}, {240, 180}};
    for (int mode = 0; mode < 4; ++mode) {
        s->resolutionMode = mode;
        Frame(*s);
        EXPECT_EQ(s->sceneWidth, expect[mode][0]) << mode;
        EXPECT_EQ(s->sceneHeight, expect[mode][1]) << mode;
        EXPECT_EQ(s->presentRect, glm::ivec4(20, 0, 120, 90));
    }
}

TEST_F(VeylRender, StaticShadowLayerIsCached) {
    auto s = Make(64, 48);
    s->EnterScene(1, "");
    // Counted from here, so redraws made while the session was being built do not matter.
    const int start = s->staticShadowRedraws;
    for (int i = 0; i < 3; ++i) Frame(*s);
    // The first of the three frames fills the layer and the other two reuse it.
    EXPECT_EQ(s->staticShadowRedraws, start + 1) << "once per scene entry while the player stands";
    s->shadowQuality = 1;
    Frame(*s);
    Frame(*s);
    EXPECT_EQ(s->staticShadowRedraws, start + 2) << "a quality change redraws once";
    EXPECT_EQ(s->shadowMapSize, 512);
    s->editor.open = true;
    Frame(*s);
    Frame(*s);
    // Two frames add two redraws, from start + 2 to start + 4: an open editor may move things, so
    // the cached layer is not reused.
    EXPECT_EQ(s->staticShadowRedraws, start + 4) << "every frame with the editor open";
    s->editor.open = false;
    s->shadowQuality = 0;
    Frame(*s);
    EXPECT_EQ(s->staticShadowRedraws, start + 4);
    // With quality 0 the shader is told there is no shadow map, and the layer is not redrawn
    // although the editor has just closed.
    EXPECT_EQ(UniformInt(*s->worldShader, "uHasShadow"), 0);
    float m[16];
    glGetUniformfv(s->worldShader->program, glGetUniformLocation(s->worldShader->program, "uLightVP"), m);
    // Indices 0, 5, 10 and 15 are the diagonal of a 4 x 4 matrix, so this expects the identity in
    // place of a light's matrix.
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(m[i], i % 5 == 0 ? 1.0f : 0.0f);
}

TEST_F(VeylRender, LightsBeyondEightAreDropped) {
    auto s = Make(64, 48);
    SceneData& scene = s->data.scenes[static_cast<size_t>(s->sceneIndex)];
    scene.lights.resize(11);
    // Radii run from 1 to 11, so each light can be told apart by its value. Slot 7 holding 8 shows
    // that the first eight in list order are kept, not the largest.
    for (size_t i = 0; i < scene.lights.size(); ++i) scene.lights[i].radius = float(i + 1);
    Frame(*s);
    EXPECT_EQ(UniformInt(*s->worldShader, "uLightCount"), 8);
    EXPECT_EQ(UniformInt(*s->skinShader, "uLightCount"), 8);
    EXPECT_FLOAT_EQ(Uniform(*s->worldShader, "uLightRad[7]"), 8.0f);
}

TEST_F(VeylRender, PostUniformsFollowTheSettings) {
    auto s = Make(64, 48);
    // A reference into the live data, so the expected values are those the session draws with.
    const Tuning& tu = s->data.tuning;
    ShaderProgram& post = *s->avShader;
    s->resolutionMode = 2;
    Frame(*s);
    EXPECT_FLOAT_EQ(Uniform(post, "uBlur"), tu.av_blur);
    EXPECT_FLOAT_EQ(Uniform(post, "uGrain"), tu.av_grain);
    EXPECT_EQ(UniformInt(post, "uHasSsao"), s->ssaoRan ? 1 : 0);
    s->camcorderRaised = true;
    Frame(*s);
    EXPECT_FLOAT_EQ(Uniform(post, "uScanlines"), tu.av_record.lines);
    // The camcorder is still raised here, so this also shows that mode 0 wins over the recording
    // set.
    s->resolutionMode = 0;
    Frame(*s);
    EXPECT_FLOAT_EQ(Uniform(post, "uChromaBleed"), tu.av_classic.chroma) << "mode 0 always uses the classic set";
    s->blurOn = false;
    Frame(*s);
    // Turning blur off zeroes these four together, while the vignette below keeps its tuned value.
    for (const char* name : {"uBlur", "uChromaBleed", "uScanlines", "uGrain"}) EXPECT_FLOAT_EQ(Uniform(post, name), 0) << name;
    EXPECT_FLOAT_EQ(Uniform(post, "uVignette"), tu.av_vignette);
    s->ssaoQuality = 0;
    Frame(*s);
    EXPECT_FALSE(s->ssaoRan);
    EXPECT_EQ(UniformInt(post, "uHasSsao"), 0);
    s->ssaoQuality = 2;
    // Both strengths are set, so the result does not hang on whether the scene is indoors. A
    // strength this near zero skips the pass even at quality 2.
    s->data.tuning.ao_indoor = s->data.tuning.ao_outdoor = 0.001f;
    Frame(*s);
    EXPECT_FALSE(s->ssaoRan);
    s->data.tuning.ao_indoor = s->data.tuning.ao_outdoor = 0.5f;
    Frame(*s);
    EXPECT_TRUE(s->ssaoRan);
    EXPECT_EQ(UniformInt(*s->ssaoShader, "uAoSamples"), 12);
}

TEST_F(VeylRender, ViewfinderReadsBackAfterThePostPass) {
    auto s = Make(1280, 720);
    s->camcorderRaised = true;
    // Set straight to its end, since no Update runs here to carry the raise through.
    s->raiseBlend = 1.0f;
    s->negativeOn = false;
    Frame(*s);
    // The top-left bracket's bar, canvas x 38..84 at y 32, lands at x 217..286, y 48 from the top.
    for (int x = 219; x <= 284; x += 5) {
        // Pixel counts rows from the bottom, so row 48 from the top of 720 is 719 - 48 = 671.
        const uint32_t p = gl->Pixel(x, 719 - 48);
        EXPECT_GT(int(p >> 24), 220) << x;
        EXPECT_GT(int((p >> 16) & 255), 220) << x;
        EXPECT_GT(int((p >> 8) & 255), 220) << x;
    }
    EXPECT_EQ(gl->Pixel(100, 719 - 48) >> 8, 0u) << "the pillar stays black";
}

TEST_F(VeylRender, InventoryAndPrompt) {
    auto s = Make(64, 48);
    Frame(*s);
    s->hasWatch = s->hasCamcorder = s->hasTape1 = s->hasTape2 = false;
    s->overlay.Begin(640, 480);
    // One rectangle is two triangles, six vertices. They act as a marker: a flush or an extra quad
    // would change the count checked below.
    s->overlay.Rect(0, 0, 1, 1, {1, 1, 1, 1});
    s->DrawInventoryBar();
    EXPECT_EQ(s->overlay.Vertices().size(), size_t(6)) << "nothing drawn, nothing flushed";
    s->hasCamcorder = true;
    s->DrawInventoryBar();
    EXPECT_EQ(s->overlay.Vertices().size() % 6, size_t(0));
    EXPECT_TRUE(s->overlay.Vertices().empty() || s->overlay.Vertices()[0].x != 0.0f)
        << "an owned item flushes and begins the overlay again";

    // A prompt in front is drawn, clamped inside the margins; one behind the camera is not.
    const glm::mat4 viewProj(1.0f);
    s->focusKind = "door";
    s->promptVisible = true;
    // Returns a copy, because the next ComposeHud rebuilds the batch. Camcorder and raise are set
    // off each time, so the lists differ only by the prompt.
    auto promptVertices = [&](glm::vec3 pos) {
        s->promptPos = pos;
        s->hasCamcorder = false;
        s->raiseBlend = 0;
        s->ComposeHud(viewProj);
        return s->overlay.Vertices();
    };
    const auto front = promptVertices({0, 0, 0});
    // Under the identity matrix x = 5 lands at (0.5 * 5 + 0.5) * 640 = 1920 on the canvas, far
    // past its right edge, so the prompt has to be pulled back.
    const auto edge = promptVertices({5, 0, 0});
    s->promptVisible = false;
    // The HUD without a prompt, the baseline the other lists are measured against.
    const auto none = promptVertices({0, 0, 0});
    EXPECT_GT(front.size(), none.size());
    EXPECT_EQ(edge.size(), front.size());
    float maxX = 0;
    for (const OverlayVertex& v : edge) maxX = std::max(maxX, v.x);
    EXPECT_LT(maxX, 640.0f) << "clamped inside the canvas";
    glm::mat4 back(1.0f);
    // x / w is still 0, the middle of the picture, so only a check of w's sign can keep this
    // prompt out.
    back[3][3] = -1.0f;  // w = -1: behind the camera
    s->promptVisible = true;
    s->promptPos = {0, 0, 0};
    s->ComposeHud(back);
    EXPECT_EQ(s->overlay.Vertices().size(), none.size());
}

TEST_F(VeylRender, CensorBoxSmoothsWhileValidAndSnapsAfterAGap) {
    auto s = Make(64, 48);
    s->EnterScene(3, "");  // the edge holds the observer
    const NpcDef* observer = nullptr;
    for (const NpcDef& n : s->data.scenes[3].npcs)
        if (n.kind == "observer") observer = &n;
    ASSERT_NE(observer, nullptr);
    const glm::vec3 at(observer->pos.x, observer->pos.y, observer->pos.z);
    // Sets the matrices by hand instead of drawing a frame, so each call is exactly one step of
    // the box's smoothing.
    auto look = [&](glm::vec3 eye, glm::vec3 target) {
        s->viewMatrix = glm::lookAt(eye, target, glm::vec3(0, 1, 0));
        s->projMatrix = glm::perspective(glm::radians(60.0f), 4.0f / 3.0f, 0.08f, 180.0f);
        s->avShader->Use();
        s->UpdateCensor(*s->avShader);
        return s->censorRect;
    };
    const glm::vec3 eye = at + glm::vec3(0, 1, 6);
    ASSERT_EQ(s->sceneIndex, 3);
    s->playbackTape = 0;  // live: the observer stands at its entry
    const glm::vec4 first = look(eye, at + glm::vec3(0, 1, 0));
    EXPECT_TRUE(s->censorValid);
    EXPECT_NEAR(first.x, 0.5f, 0.01f);
    EXPECT_EQ(Uniform(*s->avShader, "uCensorStrength"), 1.0f);
    // Turned a little: the box moves 18 % of the way.
    const glm::vec3 aside = at + glm::vec3(0.8f, 1, 0);
    // Marking the box invalid makes the next call snap, which yields the unsmoothed place for this
    // view. That call makes it valid again, so putting the first rect back lets the one after it
    // smooth from there.
    s->censorValid = false;
    const glm::vec4 snapped = look(eye, aside);
    s->censorRect = first;
    const glm::vec4 smoothed = look(eye, aside);
    EXPECT_NEAR(smoothed.x, 0.82f * first.x + 0.18f * snapped.x, 0.003f);
    // Behind the camera: no box, and the next framed frame snaps.
    look(eye, eye + glm::vec3(0, 0, 1));
    EXPECT_FALSE(s->censorValid);
    EXPECT_EQ(Uniform(*s->avShader, "uCensorStrength"), 0.0f);
    // Without the gap this call would have blended from the last box; equal to the snapped place,
    // it shows no old position is carried over.
    const glm::vec4 again = look(eye, aside);
    EXPECT_NEAR(again.x, snapped.x, 0.003f);
    // Off screen to the side.
    look(eye, at + glm::vec3(40, 1, 0));
    // Looking 40 aside from 6 away turns the view about 81 degrees, well beyond the 38 degrees it
    // covers to either side.
    EXPECT_FALSE(s->censorValid);
}

}  // namespace

// Tape 01 with the protagonist between the camera and the observer: the box stands where the
// observer is, but the protagonist's back in front of it is drawn as it is without an observer
// (the inventory's viewmodel pass clears the depth the box is tested against; the world's depth
// is kept for it). Beside the protagonist, where the box meets only what lies behind the observer,
// it still shows.
TEST_F(VeylRender, CensorBoxLeavesWhatStandsInFrontOfTheObserver) {
    // The window is 4:3, so the picture has no pillars and a 0..1 position times 320 or 240 is
    // directly a pixel.
    auto s = Make(320, 240, "tape01_observer");
    Frame(*s);
    Frame(*s);
    ASSERT_EQ(s->playbackTape, 1);
    ASSERT_TRUE(s->censorValid) << "the observer is framed";
    const glm::vec4 box = s->censorRect;
    const glm::mat4 vp = s->projMatrix * s->viewMatrix;
    const glm::vec4 c = vp * glm::vec4(s->playerPos + glm::vec3(0, 1.2f, 0), 1);
    // Dividing by w gives -1..1, which is then mapped to the 0..1 range censorRect uses; its x and
    // y are the centre, z and w the half sizes.
    const float u = 0.5f * c.x / c.w + 0.5f, v = 0.5f * c.y / c.w + 0.5f;
    ASSERT_LT(std::abs(u - box.x), box.z) << "the protagonist's back lies inside the box";
    ASSERT_LT(std::abs(v - box.y), box.w);
    auto picture = [&] {
        std::vector<uint32_t> px;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x) px.push_back(gl->Pixel(x, y));
        return px;
    };
    const std::vector<uint32_t> observed = picture();
    const int bx = int(u * 320), by = int(v * 240);
    const float clock = float(s->clock);
    s->observerState = 3;  // gone: no box and no observer
    Frame(*s);
    ASSERT_FALSE(s->censorValid);
    // The post pass may vary with the clock, so at another moment the pixels could differ without
    // any box.
    ASSERT_EQ(float(s->clock), clock) << "both pictures of the same moment";
    const std::vector<uint32_t> alone = picture();
    int same = 0, checked = 0;
    // A patch of 13 x 13 pixels around the protagonist's back, 169 in all, must match exactly. Its
    // centre has to lie at least six pixels inside the picture.
    for (int y = by - 6; y <= by + 6; ++y)
        for (int x = bx - 6; x <= bx + 6; ++x, ++checked) same += observed[size_t(y * 320 + x)] == alone[size_t(y * 320 + x)];
    EXPECT_EQ(same, checked) << "the box was drawn on the protagonist's back";
    // Inside the box but off the protagonist: the far side of the alley around the observer.
    int boxed = 0;
    // Pulled in by a pixel on each side so the box's rounded edges are left out; the loops then
    // clamp to the picture, as the box may reach past it.
    const int x0 = int((box.x - box.z) * 320) + 1, x1 = int((box.x + box.z) * 320) - 1;
    const int y0 = int((box.y - box.w) * 240) + 1, y1 = int((box.y + box.w) * 240) - 1;
    for (int y = std::max(y0, 0); y <= std::min(y1, 239); ++y)
        for (int x = std::max(x0, 0); x <= std::min(x1, 319); ++x) boxed += observed[size_t(y * 320 + x)] != alone[size_t(y * 320 + x)];
    EXPECT_GT(boxed, 0) << "the box shows where nothing stands in front of the observer";
}
