// The 3D side of the renderer: the camera, quad meshes, baked models, figures and ink, drawn
// into real targets and read back.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <cmath>
#include <memory>
#include <stdexcept>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Testing/GLTestContext.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Ferrant/Render/Renderer.h"

using Ferrant::Renderer;

namespace {

// Gives each test a fresh GL context and renderer, with shaders from the game's own folder and
// pictures and models from the fixtures. Without a display SetUp skips before anything is made, so
// both pointers may still be null in TearDown.
class FerrantScene : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
        gl = std::make_unique<Vorn::Testing::GLTestContext>(64, 64);
        Vorn::Package::AssetRoot = Vorn::Testing::SourceDir();
        renderer = std::make_unique<Renderer>();
        renderer->LoadShaders(Vorn::Testing::SourceDir() / "Games/Ferrant");
        renderer->root = Vorn::Testing::SourceDir() / "Tests/fixtures/ferrant";
    }
    // The renderer goes while its GL context still exists; resetting a null pointer after a skip
    // does nothing.
    void TearDown() override { renderer.reset(); }

    // Reads one device pixel as 0xRRGGBBAA with y counted from the top. GL counts rows from the
    // bottom, so y = 2 on a target 10 high reads row 7. Pending 2D drawing is flushed first, or
    // the pixel would be out of date.
    uint32_t At(int x, int y) {
        renderer->Flush2D();
        const Renderer::Target* t = renderer->Current();
        glBindFramebuffer(GL_FRAMEBUFFER, t->framebuffer());
        uint8_t p[4] = {};
        glReadPixels(x, t->height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    }
    // Returns the rows bottom first, which does not matter to tests that just compare two of these
    // readings.
    std::vector<uint8_t> All() {
        const Renderer::Target* t = renderer->Current();
        std::vector<uint8_t> out(size_t(t->width) * t->height * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, t->framebuffer());
        glReadPixels(0, 0, t->width, t->height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        return out;
    }
    // A flat rectangle x0..x1, y0..y1 at depth z in the open mesh.
    void Rect(const std::string& texture, double x0, double y0, double x1, double y1, double z, double colour,
              double alpha = 1) {
        // The corners run round the edge, as AddQuad's split into triangles needs. Texture
        // coordinates of 0..1 suit targets and the plain white texture; a picture would want its
        // size in pixels.
        const Renderer::Corner c[4] = {{x0, y0, z, 0, 0}, {x1, y0, z, 1, 0}, {x1, y1, z, 1, 1}, {x0, y1, z, 0, 1}};
        renderer->AddQuad(texture, c, colour, alpha);
    }
    int RectMesh(double x0, double y0, double x1, double y1, double z, double colour) {
        renderer->BeginMesh();
        Rect("", x0, y0, x1, y1, z, colour);
        return renderer->EndMesh();
    }
    // An empty result means nothing was thrown, so comparing it with an expected message fails as
    // it should.
    std::string Failure(const std::function<void()>& f) {
        try {
            f();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }

    // Declared before the renderer, the context is destroyed after it.
    std::unique_ptr<Vorn::Testing::GLTestContext> gl;
    std::unique_ptr<Renderer> renderer;
};

// Catches the NaN that a camera looking along its own up vector would spread through the matrix.
bool Finite(const glm::mat4& m) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (!std::isfinite(m[c][r])) return false;
    return true;
}

}  // namespace

TEST_F(FerrantScene, CameraStartsFlatAndFlatMapsLogicalPixels) {
    EXPECT_TRUE(renderer->flat);
    EXPECT_EQ(renderer->viewProj, glm::mat4(1.0f));
    renderer->pixelScale = 2;
    renderer->SetTarget("world", 640, 360);
    renderer->SetFlat(1);
    // At pixelScale 2 the target is 320 by 180 logical pixels, so (160, 90) is its centre and must
    // come back unchanged. The z of 1 is the flat camera's w.
    const glm::vec3 p = renderer->Project(160, 90, 0);
    EXPECT_FLOAT_EQ(p.x, 160);
    EXPECT_FLOAT_EQ(p.y, 90);
    EXPECT_FLOAT_EQ(p.z, 1);
    EXPECT_TRUE(std::signbit(renderer->viewProj[3][2]));  // the negative zero
    renderer->Unbind();
    // With no target there is no size to project onto, and z = -1 says so.
    const glm::vec3 none = renderer->Project(160, 90, 0);
    EXPECT_EQ(none, glm::vec3(0, 0, -1));
}

TEST_F(FerrantScene, PerspectiveClampsAndKeepsSaneOnDegenerateViews) {
    renderer->SetTarget("world", 100, 100);
    // Every limit is hit at once: 200 degrees becomes 170, whose half is the 85 below, near 0
    // becomes 0.001, and far 0.5 is raised to near + 1.
    renderer->SetCamera({0, 0, 5}, {0, 0, 0}, 200, 0, 0.5, 0);
    EXPECT_FALSE(renderer->flat);
    EXPECT_NEAR(renderer->viewProj[1][1], 1.0 / std::tan(85.0 * M_PI / 180.0), 1e-5);
    EXPECT_FLOAT_EQ(renderer->nearPlane, 0.001f);
    EXPECT_FLOAT_EQ(renderer->farPlane, 1.0f);
    // Behind the camera: negative w.
    renderer->SetCamera({0, 0, 5}, {0, 0, 0}, 60, 0.1, 100, 0);
    // The eye at z = 5 looks towards -z, so z = 10 lies 5 behind it.
    EXPECT_LT(renderer->Project(0, 0, 10).z, 0);
    EXPECT_NEAR(renderer->Project(0, 0, 0).x, 50, 1e-3);

    // The eye on its target keeps the last camera.
    const glm::mat4 kept = renderer->viewProj;
    renderer->SetCamera({1, 1, 1}, {1, 1, 1}, 60, 0.1, 100, 0);
    EXPECT_EQ(renderer->viewProj, kept);

    // Straight down: (0, 0, -1) is up, so -z lands above the centre; a half turn of roll flips it.
    renderer->SetCamera({0, 10, 0}, {0, 0, 0}, 60, 0.1, 100, 0);
    ASSERT_TRUE(Finite(renderer->viewProj));
    EXPECT_NEAR(renderer->Project(0, 0, 0).y, 50, 1e-3);
    EXPECT_LT(renderer->Project(0, 0, -1).y, 50);
    // Seen from below, up would again be (0, 0, -1); the half turn makes it (0, 0, 1), so -z lands
    // under the centre, at a larger y.
    renderer->SetCamera({0, -10, 0}, {0, 0, 0}, 60, 0.1, 100, M_PI);
    ASSERT_TRUE(Finite(renderer->viewProj));
    EXPECT_GT(renderer->Project(0, 0, -1).y, 50);
}

// Models and hand-built meshes draw their ids from one counter. The second load of "lit" answers
// from the cache with the same id, and freeing 3 does not bring it back. Three empty meshes give
// three "0q" entries, while the model is counted in its own statistics.
TEST_F(FerrantScene, MeshIdsCountUpAcrossModelsAndAreNeverReused) {
    renderer->BeginMesh();
    EXPECT_EQ(renderer->EndMesh(), 1);
    EXPECT_EQ(renderer->LoadModel("lit"), 2);
    EXPECT_EQ(renderer->LoadModel("lit"), 2);
    renderer->BeginMesh();
    EXPECT_EQ(renderer->EndMesh(), 3);
    renderer->FreeMesh(3);
    renderer->BeginMesh();
    EXPECT_EQ(renderer->EndMesh(), 4);
    EXPECT_EQ(renderer->meshStats.count, 3);
    EXPECT_EQ(renderer->meshStats.names, "0q 0q 0q");
    EXPECT_EQ(renderer->modelStats.names, "lit");
}

// The wrong orders of calls are checked by their exact messages, which name the script functions.
TEST_F(FerrantScene, MeshErrorsAndAModelBuiltInsideAnOpenMesh) {
    const Renderer::Corner c[4] = {};
    EXPECT_EQ(Failure([&] { renderer->AddQuad("", c, 0, 1); }), "g3.quad outside g3.mesh_begin() and g3.mesh_end()");
    EXPECT_EQ(Failure([&] { renderer->FlushMesh(false, 1, 0); }), "g3.mesh_flush without g3.mesh_begin");
    renderer->BeginMesh();
    renderer->FlushMesh(false, 1, 0);  // no target: ends the mesh, draws nothing
    EXPECT_EQ(Failure([&] { renderer->EndMesh(); }), "g3.mesh_end without g3.mesh_begin");

    renderer->BeginMesh();
    Rect("", 0, 0, 1, 1, 0, 0xFFFFFF);
    // Loading a model builds a mesh too, and must hand back the one already open with its quads.
    // Both rectangles then share the white texture: one range of 2 * 6 = 12 vertices.
    renderer->LoadModel("lit");
    EXPECT_TRUE(renderer->meshOpen);
    Rect("", 0, 0, 1, 1, 0, 0xFFFFFF);
    const int id = renderer->EndMesh();
    ASSERT_EQ(renderer->meshes[id].ranges.size(), 1u);
    EXPECT_EQ(renderer->meshes[id].ranges[0].count, 12);
}

TEST_F(FerrantScene, ThreeTexturesDrawThreeTimesInTextureOrderAndTargetsTexture) {
    renderer->SetTarget("red", 4, 4);
    renderer->Clear(0xFF0000, 1, false);
    renderer->SetTarget("blue", 4, 4);
    renderer->Clear(0x0000FF, 1, false);
    renderer->SetTarget("world", 30, 10);
    renderer->Clear(0, 1, true);
    renderer->SetFlat(1);
    // The quads are added out of texture order, and the second red one shares its range with the
    // first, so four quads need three draw calls.
    renderer->BeginMesh();
    Rect("blue", 20, 0, 30, 10, 0, 0xFFFFFF);
    Rect("", 10, 0, 20, 10, 0, 0x00FF00);
    Rect("red", 0, 0, 10, 10, 0, 0xFFFFFF);
    Rect("red", 0, 0, 5, 5, 1, 0xFFFFFF);
    const int id = renderer->EndMesh();
    const long long before = renderer->sceneDrawCalls;
    renderer->DrawMesh(id, {0, 0, 0}, 1, 0xFFFFFF, 0, 0, 0, false);
    EXPECT_EQ(renderer->sceneDrawCalls - before, 3);
    ASSERT_EQ(renderer->lastMeshTextures.size(), 3u);
    EXPECT_LT(renderer->lastMeshTextures[0], renderer->lastMeshTextures[1]);
    EXPECT_LT(renderer->lastMeshTextures[1], renderer->lastMeshTextures[2]);
    // The targets come out in the colours they were cleared to, since white vertices leave a
    // texture unchanged.
    EXPECT_EQ(At(5, 5), 0xFF0000FFu);
    EXPECT_EQ(At(15, 5), 0x00FF00FFu);
    EXPECT_EQ(At(25, 5), 0x0000FFFFu);
    // The same mesh offset and tinted.
    renderer->Clear(0, 1, true);
    // Moved down by 5, the mesh starts at row 5: row 2 shows the cleared black and row 7 the
    // green. The tint 0x80 scales green from 255 to 128, and the shift drops alpha from the
    // comparison.
    renderer->DrawMesh(id, {0, 5, 0}, 1, 0x808080, 0, 0, 0, false);
    EXPECT_EQ(At(15, 2), 0x000000FFu);
    EXPECT_EQ(At(15, 7) >> 8, 0x008000u);
}

TEST_F(FerrantScene, GlassBlendsAndWritesNoDepth) {
    renderer->SetTarget("world", 10, 10);
    renderer->SetFlat(1);
    // In flat view the larger z is nearer, so 100 stands in front of 0.
    const int solidNear = RectMesh(0, 0, 10, 10, 100, 0xFF0000);
    const int solidFar = RectMesh(0, 0, 10, 10, 0, 0x00FF00);
    // Solid near first: the far one is hidden.
    renderer->Clear(0, 1, true);
    renderer->DrawMesh(solidNear, {0, 0, 0}, 1, 0xFFFFFF, 0, 0, 0, false);
    renderer->DrawMesh(solidFar, {0, 0, 0}, 1, 0xFFFFFF, 0, 0, 0, false);
    EXPECT_EQ(At(5, 5), 0xFF0000FFu);
    // The same near quad as glass at half: blended, and the far solid still lands.
    renderer->Clear(0, 1, true);
    renderer->DrawMesh(solidNear, {0, 0, 0}, 0.5, 0xFFFFFF, 0, 0, 0, true);
    const uint32_t glass = At(5, 5);
    // Half of 255 over black is about 128; the tolerance leaves room for rounding.
    EXPECT_NEAR(int(glass >> 24), 128, 2);
    // Had the glass written depth, this quad would be rejected. It passes and, drawn without
    // blending, replaces the glass completely.
    renderer->DrawMesh(solidFar, {0, 0, 0}, 1, 0xFFFFFF, 0, 0, 0, false);
    EXPECT_EQ(At(5, 5), 0x00FF00FFu);
}

// Reads the baked colours back from the GPU buffer, so the test covers what is really drawn. Five
// faces of two triangles make the 30 vertices.
TEST_F(FerrantScene, ModelsBakeBandLightIntoVertexColours) {
    const int id = renderer->LoadModel("lit");
    const Renderer::Mesh& mesh = renderer->meshes.at(id);
    ASSERT_EQ(mesh.ranges.size(), 1u);
    EXPECT_EQ(unsigned(mesh.ranges[0].texture), renderer->whiteTexture);
    ASSERT_EQ(mesh.ranges[0].count, 30);
    std::vector<Renderer::MeshVertex> v(30);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.buffer);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(v.size() * sizeof(v[0])), v.data());
    // Faces up, down, +x, -x and -z in colour (1, 0.5, 0.25): lit, shadow, shadow, lit, mid.
    const int expected[5][3] = {{255, 127, 63}, {147, 73, 36}, {147, 73, 36}, {255, 127, 63}, {204, 102, 51}};
    // The first vertex of each face stands for all six. Channels are cut down, not rounded: 255 *
    // 0.25 = 63.75 is stored as 63, and 147 * 0.5 = 73.5 as 73.
    for (int f = 0; f < 5; ++f) {
        SCOPED_TRACE(f);
        EXPECT_EQ(v[f * 6].r, expected[f][0]);
        EXPECT_EQ(v[f * 6].g, expected[f][1]);
        EXPECT_EQ(v[f * 6].b, expected[f][2]);
        EXPECT_EQ(v[f * 6].a, 255);
    }
    EXPECT_EQ(v[0].v, 0.0f);  // the file's own v: the pictures keep their top row first

    // The base colour comes before the diffuse one.
    glBindBuffer(GL_ARRAY_BUFFER, renderer->meshes.at(renderer->LoadModel("glossy")).buffer);
    // One vertex is enough here: pure blue shows which of the two colours was taken.
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(v[0]), v.data());
    EXPECT_EQ(v[0].r, 0);
    EXPECT_EQ(v[0].g, 0);
    EXPECT_EQ(v[0].b, 255);

    // The embedded model falls back to the white texture; the textured one gets its own, the
    // single entry in modelTextures.
    EXPECT_EQ(unsigned(renderer->meshes.at(renderer->LoadModel("embedded")).ranges[0].texture), renderer->whiteTexture);
    const int textured = renderer->LoadModel("textured");
    EXPECT_NE(unsigned(renderer->meshes.at(textured).ranges[0].texture), renderer->whiteTexture);
    EXPECT_EQ(renderer->modelTextures.size(), 1u);
}

TEST_F(FerrantScene, ModelFailuresNameTheModelAndNothingIsCached) {
    const std::string models = (Vorn::Testing::SourceDir() / "Tests/fixtures/ferrant/Models").generic_string();
    EXPECT_EQ(Failure([&] { renderer->LoadModel("a/b"); }), "'a/b' is not a model name (letters, digits, _ and -)");
    // Only the start of the message is compared, as the reason in the brackets comes from the
    // model reader.
    EXPECT_EQ(Failure([&] { renderer->LoadModel("broken"); }).rfind("cannot load the model " + models + "/broken.gltf (", 0), 0u);
    EXPECT_EQ(Failure([&] { renderer->LoadModel("missing_tex"); }),
              "cannot load the texture " + models + "/nothing_here.png of the model missing_tex");
    // A texture path that climbs out of the game folder is refused, though the file exists.
    const std::string escaped = (Vorn::Testing::SourceDir() / "Games/Ferrant/Models/kiosk.png").generic_string();
    EXPECT_EQ(Failure([&] { renderer->LoadModel("escape"); }),
              "cannot load the texture " + escaped + " of the model escape");
    // After four failures nothing may remain: a cached half-loaded model would be handed out next
    // time, and an open mesh would swallow later quads.
    EXPECT_TRUE(renderer->models.empty());
    EXPECT_TRUE(renderer->modelTextures.empty());
    EXPECT_FALSE(renderer->meshOpen);
}

TEST_F(FerrantScene, FiguresLoadJointsClipsAndTurns) {
    // The limit is tested from both sides: 49 bones are refused and not kept in figures, while 48
    // load.
    EXPECT_EQ(Failure([&] { renderer->LoadFigure("bones49"); }), "the model bones49 has 49 bones; Shaders/skin.vert takes 48");
    EXPECT_EQ(renderer->figures.count("bones49"), 0u);
    Renderer::Figure& f = renderer->LoadFigure("bones48");
    EXPECT_EQ(f.model->bones.size(), 48u);
    EXPECT_EQ(f.root, f.joints.at("rig:Hips"));
    // A joint is found both with its "rig:" prefix and without it.
    EXPECT_EQ(f.joints.at("rig:Spine"), f.joints.at("Spine"));
    EXPECT_EQ(renderer->figureStats.names, "bones48");

    // "Stand" must not be mistaken for "Standing", which begins the same way; a clip that is not
    // there has length 0.
    EXPECT_FLOAT_EQ(renderer->ClipLength("bones48", "Stand"), 2.0f);
    EXPECT_FLOAT_EQ(renderer->ClipLength("bones48", "Standing"), 3.0f);
    EXPECT_FLOAT_EQ(renderer->ClipLength("bones48", "long"), 3.0f);
    EXPECT_EQ(renderer->ClipLength("bones48", "Run"), 0.0);

    Renderer::FigureDraw pose;
    pose.figure = "bones48";
    pose.clipA = "Stand";
    const glm::vec3 rest = *renderer->JointPosition("bones48", "Bone5", pose);
    EXPECT_NEAR(rest.y, 0.5f, 1e-4);
    // A quarter turn of the spine about z swings everything above it round the spine's head.
    pose.turns.push_back({f.joints.at("Spine"), 0, 0, float(M_PI / 2)});
    const glm::vec3 turned = *renderer->JointPosition("bones48", "Bone5", pose);
    // The spine's head is at height 0.1 and Bone5 stood 0.4 above it. A quarter turn about z
    // carries up to -x, giving (-0.4, 0.1).
    EXPECT_NEAR(turned.x, -0.4f, 1e-4);
    EXPECT_NEAR(turned.y, 0.1f, 1e-4);
    // The hips are below the spine in the skeleton, so turning the spine must not move them.
    const glm::vec3 hips = *renderer->JointPosition("bones48", "Hips", pose);
    EXPECT_NEAR(glm::length(hips), 0.0f, 1e-4);
    EXPECT_FALSE(renderer->JointPosition("bones48", "Tail", pose));

    // Pinned at a height: the hips are held that far above the figure's position.
    Renderer::Placement place;
    place.x = 3;
    place.y = 1;
    EXPECT_FLOAT_EQ((renderer->FigureMatrix(place) * glm::vec4(0, 1, 0, 1)).y, 0.0f);  // flat: y mirrored
    // Set directly, since only the matrix is under test; FigureMatrix then leaves y unmirrored.
    renderer->flat = false;
    pose.model = renderer->FigureMatrix(place);
    pose.pin = true;
    pose.pinHeight = 2;
    const glm::vec3 pinned = *renderer->JointPosition("bones48", "Hips", pose);
    EXPECT_NEAR(pinned.x, 3.0f, 1e-4);
    // Position 1 plus pin height 2 gives 3, whatever height the clip has the hips at.
    EXPECT_NEAR(pinned.y, 3.0f, 1e-4);

    // Every expected block is a power of two and none is below 8.
    EXPECT_EQ(Renderer::OutlineBlock(0, 2), 8);
    EXPECT_EQ(Renderer::OutlineBlock(4, 2), 32);
    EXPECT_EQ(Renderer::OutlineBlock(1, 2), 8);
    EXPECT_EQ(Renderer::OutlineBlock(1, 3), 16);
}

TEST_F(FerrantScene, PerspectiveFiguresHideBehindTheSceneAndNoTargetForgetsThem) {
    Renderer::FigureDraw draw;
    draw.figure = "bones48";
    draw.clipA = "Stand";
    Renderer::Placement place;
    place.size = 4;  // a pole 0.4 wide and 19 high
    renderer->SetTarget("world", 64, 64);
    renderer->Clear(0, 1, true);
    renderer->SetCamera({0, 1, 6}, {0, 1, 0}, 60, 0.1, 50, 0);
    draw.model = renderer->FigureMatrix(place);
    // A red wall nearer than the figure over the lower half of the view.
    renderer->BeginMesh();
    // The wall's top, y = 1, is level with the eye and so falls on the middle row. Row 56 is
    // therefore behind the wall and row 10 above it, where the figure at z = 0 shows.
    const Renderer::Corner c[4] = {{-5, -5, 2, 0, 0}, {5, -5, 2, 1, 0}, {5, 1, 2, 1, 1}, {-5, 1, 2, 0, 1}};
    renderer->AddQuad("", c, 0xFF0000, 1);
    renderer->DrawMesh(renderer->EndMesh(), {0, 0, 0}, 1, 0xFFFFFF, 0, 0, 0, false);
    renderer->QueueFigure(draw);
    renderer->DrawFigures("figures", 1, false, 0, 0, 0xFFFFFF);
    EXPECT_TRUE(renderer->figureQueue.empty());
    // DrawFigures works through a target of its own and must return to the one that was current.
    EXPECT_EQ(renderer->CurrentName(), "world");
    EXPECT_EQ(At(32, 56), 0xFF0000FFu);  // behind the wall
    const uint32_t above = At(32, 10);
    EXPECT_NE(above, 0x000000FFu);  // the figure over the wall's top
    EXPECT_NE(above, 0xFF0000FFu);
    EXPECT_EQ(At(4, 10), 0x000000FFu);

    renderer->Unbind();
    renderer->QueueFigure(draw);
    // The queue has to empty even with nothing to draw on, or old poses would show up on the next
    // target.
    renderer->DrawFigures("figures", 1, true, 0, 0, 0xFFFFFF);
    EXPECT_TRUE(renderer->figureQueue.empty());
}

TEST_F(FerrantScene, InkMarksDepthStepsOnlyInPerspectiveOnTheWorldSize) {
    renderer->SetTarget("world", 40, 40);
    // Redrawn after each change of camera, because the ink reads the depth this leaves behind.
    auto scene = [&] {
        renderer->Clear(0, 1, true);
        renderer->BeginMesh();
        const Renderer::Corner c[4] = {{-20, -20, 0, 0, 0}, {0, -20, 0, 1, 0}, {0, 20, 0, 1, 1}, {-20, 20, 0, 0, 1}};
        renderer->AddQuad("", c, 0xFFFFFF, 1);
        renderer->FlushMesh(false, 1, 0xFFFFFF);
    };
    renderer->SetFlat(1);
    scene();
    const std::vector<uint8_t> flat = All();
    // The fade distances lie beyond the far plane of 100 used later, so in this test they should
    // not weaken the ink.
    renderer->DrawInk(0x0000FF, 1, 1000, 2000, 0.01, 1);
    EXPECT_EQ(All(), flat);

    // At 90 degrees and a distance of 10 the view spans -10..10, which puts the edge at x = 0 on
    // column 20 of 40.
    renderer->SetCamera({0, 0, 10}, {0, 0, 0}, 90, 1, 100, 0);
    scene();
    // The quad's right edge sits on the view's middle column.
    EXPECT_EQ(At(10, 20), 0xFFFFFFFFu);
    EXPECT_EQ(At(30, 20), 0x000000FFu);
    renderer->DrawInk(0x0000FF, 1, 1000, 2000, 0.01, 1);
    int inked = -1;
    for (int x = 15; x < 25; ++x)
        if (At(x, 20) == 0x0000FFFFu) inked = x;
    // The loop keeps the rightmost inked column. The range allows the line to fall on either side
    // of the edge, while columns 10 and 30, away from the step, must stay as they were.
    EXPECT_GE(inked, 18);
    EXPECT_LE(inked, 20);
    EXPECT_EQ(At(10, 20), 0xFFFFFFFFu);
    EXPECT_EQ(At(30, 20), 0x000000FFu);

    // Another size than the world's: nothing.
    renderer->SetTarget("small", 20, 20);
    renderer->Clear(0, 1, true);
    const std::vector<uint8_t> small = All();
    renderer->DrawInk(0x0000FF, 1, 1000, 2000, 0.01, 1);
    EXPECT_EQ(All(), small);
}

TEST_F(FerrantScene, FlatOutlinedFiguresGetAnInkRingAndTheirFlash) {
    renderer->pixelScale = 2;
    renderer->SetTarget("world", 128, 128);
    renderer->Clear(0xFFFFFF, 1, true);
    renderer->SetFlat(1);
    Renderer::FigureDraw draw;
    draw.figure = "bones48";
    draw.clipA = "Stand";
    // A flash with full alpha replaces the figure's own shading, so its pixels can be compared
    // exactly.
    draw.flash = {1, 0, 0, 1};
    Renderer::Placement place;
    place.x = 32;
    place.y = 60;  // flat: the pole stands up the screen from here
    place.size = 10;
    draw.model = renderer->FigureMatrix(place);
    renderer->QueueFigure(draw);
    renderer->DrawFigures("figures", 1, true, 1, 0x140F24, 0xFFFFFF);
    EXPECT_EQ(renderer->blockSize, 0);
    EXPECT_NE(renderer->Find("figures-near"), nullptr);
    // Device pixels: the pole is 1 unit = 2 pixels wide around x = 64, from y = 120 up.
    EXPECT_EQ(At(64, 100), 0xFF0000FFu);
    // The ring's exact column is left open: any pixel of pure ink near the pole counts. Column 100
    // is far enough away to stay white.
    int inked = 0;
    for (int x = 56; x < 72; ++x) inked += At(x, 100) == 0x140F24FFu;
    EXPECT_GT(inked, 0);
    EXPECT_EQ(At(100, 100), 0xFFFFFFFFu);
}
