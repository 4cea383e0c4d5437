// The unit shapes: their vertex counts and the corners the renderer relies on, and that the
// draw of an unknown shape index falls back to the box (read back from a render).
#include "Games/Corvane/Session/Mesh.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "Engine/Graphics/GlHelpers.h"
#include "Engine/Graphics/GlTestFixture.h"

using namespace Corvane;

namespace {

void ExpectVec(glm::vec3 got, glm::vec3 want) {
    EXPECT_NEAR(got.x, want.x, 1e-5f);
    EXPECT_NEAR(got.y, want.y, 1e-5f);
    EXPECT_NEAR(got.z, want.z, 1e-5f);
}

}  // namespace

TEST(CorvaneMesh, VertexCountsOfTheNineShapes) {
    // The order follows MeshIndex. The lists are unindexed, so each count is a multiple of three:
    // the box has 6 faces * 2 triangles * 3 vertices = 36.
    const int want[kMeshCount] = {36, 144, 420, 18, 6, 24, 24, 36, 4608};
    for (int i = 0; i < kMeshCount; ++i) EXPECT_EQ(static_cast<int>(ShapeVertices(i).size()), want[i]) << i;
    EXPECT_EQ(ShapeVertices(9).size(), 36u);
    EXPECT_EQ(ShapeVertices(-1).size(), 36u);
}

TEST(CorvaneMesh, CubeCornersAndNormals) {
    const std::vector<MeshVertex> cube = UnitCubeVertices();
    // Checking the first and last vertex pins the order of the list too: it starts on the -x face
    // and ends on the +z face.
    ExpectVec(cube.front().position, {-0.5f, -0.5f, -0.5f});
    ExpectVec(cube.front().normal, {-1.0f, 0.0f, 0.0f});
    EXPECT_EQ(cube.front().uv, glm::vec2(0.0f, 0.0f));
    ExpectVec(cube.back().position, {-0.5f, 0.5f, 0.5f});
    ExpectVec(cube.back().normal, {0.0f, 0.0f, 1.0f});
    EXPECT_EQ(cube.back().uv, glm::vec2(0.0f, 1.0f));
    // With a normal of length one along an axis, the dot product is the face's distance from the
    // centre: (-0.5, -0.5, -0.5) with (-1, 0, 0) gives 0.5. A normal pointing inwards would give
    // -0.5.
    for (const MeshVertex& v : cube) {
        // Every vertex lies on the face its normal names, and the unfed bytes stay zero.
        EXPECT_NEAR(glm::dot(v.position, v.normal), 0.5f, 1e-6f);
        for (float f : v.unused) EXPECT_EQ(f, 0.0f);
    }
}

TEST(CorvaneMesh, GableYIsGableXTurnedAQuarterAboutZ) {
    const std::vector<MeshVertex> x = BuildGable(false), y = BuildGable(true);
    // Has to stop the test on a mismatch, because the loop below indexes y by the size of x.
    ASSERT_EQ(x.size(), y.size());
    for (size_t i = 0; i < x.size(); ++i) {
        const glm::vec3 p = x[i].position, n = x[i].normal;
        // A quarter turn takes (x, y) to (-y, x), so (0.5, -0.5) lands on (0.5, 0.5). Vertices are
        // compared index by index, so both variants must emit their corners in the same order.
        ExpectVec(y[i].position, {-p.y, p.x, p.z});
        ExpectVec(y[i].normal, {-n.y, n.x, n.z});
        // The uv is not turned along with the shape: it is the turned position's x and y plus 0.5,
        // a projection from above.
        EXPECT_NEAR(y[i].uv.x, -p.y + 0.5f, 1e-6f);
        EXPECT_NEAR(y[i].uv.y, p.x + 0.5f, 1e-6f);
    }
    // The ridge runs along x at the top.
    bool ridge = false;
    for (const MeshVertex& v : x) ridge = ridge || (v.position.z == 0.5f && v.position.y == 0.0f);
    EXPECT_TRUE(ridge);
}

TEST(CorvaneMesh, FlatNormalsFollowTheCornerOrder) {
    const std::vector<MeshVertex> hip = BuildHip();
    // Indices count vertices, three to a triangle, so 24 starts the ninth triangle and 30 the
    // eleventh. Reordering the faces in the builder breaks these two lines.
    ExpectVec(hip[24].normal, {0.0f, 0.0f, 1.0f});   // the top
    ExpectVec(hip[30].normal, {0.0f, 0.0f, -1.0f});  // the bottom
    const MeshVertex ring = RingVertex(0, 0);
    ExpectVec(ring.position, {1.11f, 0.0f, 0.0f});
    EXPECT_NEAR(ring.uv.x, 0.468f + 0.497f, 1e-5f);
}

class CorvaneMeshGl : public Vorn::Testing::GlFixture {
protected:
    // Draws a shape at the centre of the view in white, returns the framebuffer.
    std::vector<uint8_t> Render(const WorldMeshes& meshes, int shape) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(program_);
        // Uniforms go to the program in use, so this follows glUseProgram. At 1.2 the box stays in
        // view: x reaches 0.5 * 1.2 = 0.6 and y, with z mixed in, (0.5 + 0.15) * 1.2 = 0.78.
        glUniform1f(glGetUniformLocation(program_, "uScale"), 1.2f);
        meshes.DrawShape(shape);
        glBindVertexArray(0);
        glUseProgram(0);
        return Context().ReadPixels();
    }
    void SetUp() override {
        GlFixture::SetUp();
        // The program is static and built once, so later tests in the process reuse it; its name
        // must stay valid between them.
        if (program_) return;
        const char* vs = "#version 330 core\nlayout(location=0) in vec3 p;\nuniform float uScale;\n"
                         "void main(){ gl_Position = vec4(p.x * uScale, (p.y + p.z * 0.3) * uScale, 0.0, 1.0); }\n";
        const char* fs = "#version 330 core\nout vec4 c;\nvoid main(){ c = vec4(1.0); }\n";
        const unsigned v = Vorn::Gl::CompileSource(GL_VERTEX_SHADER, vs), f = Vorn::Gl::CompileSource(GL_FRAGMENT_SHADER, fs);
        program_ = glCreateProgram();
        glAttachShader(program_, v);
        glAttachShader(program_, f);
        glLinkProgram(program_);
        // Deleting an attached shader only marks it; GL frees it once the program lets go of it.
        glDeleteShader(v);
        glDeleteShader(f);
    }
    static inline unsigned program_ = 0;
};

TEST_F(CorvaneMeshGl, UnknownShapesDrawTheBox) {
    WorldMeshes meshes;
    for (int i = 0; i < kMeshCount; ++i) EXPECT_EQ(meshes.At(i).count, 0);
    meshes.Build();
    const std::vector<uint8_t> box = Render(meshes, 0);
    EXPECT_EQ(Render(meshes, 9), box);
    EXPECT_EQ(Render(meshes, -1), box);
    EXPECT_NE(Render(meshes, 1), box);  // the cylinder is another outline
    EXPECT_NE(Render(meshes, 8), box);
}

TEST_F(CorvaneMeshGl, UploadReplacesTheContentsAndAnEmptyListDrawsNothing) {
    WorldMeshes meshes;
    meshes.Build();
    Mesh mesh;
    // Mesh has no constructor or destructor that handles GL names, so the test creates both
    // objects before the first upload and deletes them itself.
    glGenVertexArrays(1, &mesh.vao);
    glGenBuffers(1, &mesh.vbo);
    BuildUnitCube(mesh);
    EXPECT_EQ(mesh.count, 36);
    mesh.Upload({});
    EXPECT_EQ(mesh.count, 0);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(program_);
    mesh.Draw();
    glBindVertexArray(0);
    glUseProgram(0);
    const std::vector<uint8_t> pixels = Context().ReadPixels();
    // Pixels are four bytes apart and the shader paints white, so the first byte of each is enough
    // to reveal a drawn one.
    for (size_t i = 0; i < pixels.size(); i += 4) ASSERT_EQ(pixels[i], 0) << i / 4;  // nothing was drawn
    mesh.Upload(BuildQuad());
    EXPECT_EQ(mesh.count, 6);
    glDeleteBuffers(1, &mesh.vbo);
    glDeleteVertexArrays(1, &mesh.vao);
}
