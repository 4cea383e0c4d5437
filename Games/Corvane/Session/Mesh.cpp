// The unit shapes and their upload. The builders write plain vertex lists so their geometry can
// be checked without a GL context.
#include "Games/Corvane/Session/Mesh.h"

#include <epoxy/gl.h>

#include <cmath>
#include <cstddef>

#include <glm/geometric.hpp>

namespace Corvane {

namespace {

// Generates fixed shapes as plain triangle lists, three vertices to a triangle with no index
// buffer, and keeps one GL mesh for each. WorldMeshes creates the GL names on construction, Build
// fills them through ShapeVertices and Mesh::Upload, and DrawShape draws one by the same index.
// The builders make no GL calls, but creating, uploading, drawing and destroying meshes need a
// current context. The shapes are centred on the origin and reach 0.5 along an axis, except the
// ring, which reaches 1.11.
constexpr float kTwoPi = 6.28318530718f;
constexpr float kPi = 3.14159265359f;

MeshVertex Vertex(glm::vec3 p, glm::vec3 n, glm::vec2 uv) {
    MeshVertex v;
    v.position = p;
    v.normal = n;
    v.uv = uv;
    return v;
}

// The normal follows the corner order by the right-hand rule, so swapping two corners flips it. A
// triangle without area gets +z, which avoids a division by zero.
glm::vec3 FlatNormal(glm::vec3 a, glm::vec3 b, glm::vec3 c) {
    const glm::vec3 n = glm::cross(b - a, c - a);
    const float len = glm::length(n);
    return len > 0.0f ? n / len : glm::vec3(0.0f, 0.0f, 1.0f);
}

// A flat triangle whose uv is its corners' (x + 0.5, y + 0.5).
void AddPlanarTriangle(std::vector<MeshVertex>& out, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 n) {
    for (glm::vec3 p : {a, b, c}) out.push_back(Vertex(p, n, glm::vec2(p.x + 0.5f, p.y + 0.5f)));
}

// Splits the quad along a-c and gives both halves the normal of a, b, c, so the four corners must
// lie in one plane and run around the edge.
void AddQuad(std::vector<MeshVertex>& out, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
    const glm::vec3 n = FlatNormal(a, b, c);
    AddPlanarTriangle(out, a, b, c, n);
    AddPlanarTriangle(out, a, c, d, n);
}

}  // namespace

// Replaces the whole buffer, so a mesh can be uploaded again. The vao and vbo must already exist.
// An empty list leaves count at 0, and Draw then issues no draw call.
void Mesh::Upload(const std::vector<MeshVertex>& vertices) {
    count = static_cast<int32_t>(vertices.size());
    // The vertex array is bound first because it records the attribute setup below, and each
    // glVertexAttribPointer call captures the buffer bound at that moment.
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)),
                 vertices.empty() ? nullptr : vertices.data(), GL_STATIC_DRAW);
    const GLsizei stride = sizeof(MeshVertex);
    glEnableVertexAttribArray(0);
    // Locations are 0 for position, 1 for uv and 2 for normal; shaders drawing these meshes must
    // use the same numbers.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glBindVertexArray(0);
}

// The vertex array stays bound afterwards, even when nothing is drawn.
void Mesh::Draw() const {
    glBindVertexArray(vao);
    if (count > 0) glDrawArrays(GL_TRIANGLES, 0, count);
}

std::vector<MeshVertex> UnitCubeVertices() {
    static const float kB[4] = {-0.5f, 0.5f, 0.5f, -0.5f};
    static const float kC[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
    static const glm::vec2 kUv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    std::vector<MeshVertex> out;
    out.reserve(36);
    for (int a = 0; a < 3; ++a) {
        // b and c are the two axes following a in cyclic order, so one corner table serves all
        // three axes. For a = 2 (z) they are 0 and 1, x and y.
        const int b = (a + 1) % 3, c = (a + 2) % 3;
        for (float s : {-1.0f, 1.0f}) {
            MeshVertex corner[4];
            for (int k = 0; k < 4; ++k) {
                glm::vec3 p(0.0f), n(0.0f);
                p[a] = 0.5f * s;
                p[b] = kB[k];
                p[c] = kC[k];
                // The normal comes from the side s, not from the winding: both faces of an axis
                // list their corners in the same order.
                n[a] = s;
                corner[k] = Vertex(p, n, kUv[k]);
            }
            for (int k : {0, 1, 2, 0, 2, 3}) out.push_back(corner[k]);
        }
    }
    return out;
}

// Twelve segments of 12 vertices each, 6 for the side and 3 for each cap, make the 144 reserved.
// Side normals point along the radius, so shading runs smoothly around; the caps repeat the rim
// points with flat normals to keep the edge sharp.
std::vector<MeshVertex> BuildCylinder() {
    std::vector<MeshVertex> out;
    out.reserve(144);
    for (int i = 0; i < 12; ++i) {
        const float a = i * kTwoPi / 12.0f, b = (i + 1) * kTwoPi / 12.0f;
        const float ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
        const glm::vec3 na(ca, sa, 0.0f), nb(cb, sb, 0.0f);
        out.push_back(Vertex({0.5f * ca, 0.5f * sa, -0.5f}, na, {0, 0}));
        out.push_back(Vertex({0.5f * cb, 0.5f * sb, -0.5f}, nb, {1, 0}));
        out.push_back(Vertex({0.5f * cb, 0.5f * sb, 0.5f}, nb, {1, 1}));
        out.push_back(Vertex({0.5f * ca, 0.5f * sa, -0.5f}, na, {0, 0}));
        out.push_back(Vertex({0.5f * cb, 0.5f * sb, 0.5f}, nb, {1, 1}));
        out.push_back(Vertex({0.5f * ca, 0.5f * sa, 0.5f}, na, {0, 1}));
        const glm::vec3 up(0, 0, 1), down(0, 0, -1);
        out.push_back(Vertex({0, 0, 0.5f}, up, {0.5f, 0.5f}));
        out.push_back(Vertex({0.5f * ca, 0.5f * sa, 0.5f}, up, {0, 1}));
        out.push_back(Vertex({0.5f * cb, 0.5f * sb, 0.5f}, up, {1, 1}));
        out.push_back(Vertex({0, 0, -0.5f}, down, {0.5f, 0.5f}));
        out.push_back(Vertex({0.5f * cb, 0.5f * sb, -0.5f}, down, {1, 0}));
        out.push_back(Vertex({0.5f * ca, 0.5f * sa, -0.5f}, down, {0, 0}));
    }
    return out;
}

std::vector<MeshVertex> BuildSphere() {
    auto at = [](int k, int m) {
        // phi runs from -90 degrees at k = 0 to +90 at k = 7, and theta makes a full turn over m =
        // 0 to 10. The unit direction d doubles as the normal.
        const float phi = (k / 7.0f - 0.5f) * kPi, theta = m / 10.0f * kTwoPi;
        const glm::vec3 d(std::cos(phi) * std::cos(theta), std::cos(phi) * std::sin(theta), std::sin(phi));
        return Vertex(0.5f * d, d, {0.5f, 0.5f});
    };
    std::vector<MeshVertex> out;
    out.reserve(420);
    // 7 bands of 10 cells with 6 vertices each give 420. In the bands touching the poles, one
    // triangle of each cell shrinks to practically no area.
    for (int k = 0; k < 7; ++k) {
        for (int m = 0; m < 10; ++m) {
            out.push_back(at(k, m));
            out.push_back(at(k, m + 1));
            out.push_back(at(k + 1, m + 1));
            out.push_back(at(k, m));
            out.push_back(at(k + 1, m + 1));
            out.push_back(at(k + 1, m));
        }
    }
    return out;
}

// All three corners share the face normal, for hard edges, and one uv, so the triangle samples a
// single texture point.
void AddFlatTriangle(std::vector<MeshVertex>& out, glm::vec3 a, glm::vec3 b, glm::vec3 c) {
    const glm::vec3 n = FlatNormal(a, b, c);
    for (glm::vec3 p : {a, b, c}) out.push_back(Vertex(p, n, {0.5f, 0.5f}));
}

std::vector<MeshVertex> BuildPyramid() {
    // The tip A lies on the -x side and the square base at x = 0.5, so the shape points along -x.
    const glm::vec3 A(-0.5f, 0, 0), P0(0.5f, -0.5f, -0.5f), P1(0.5f, 0.5f, -0.5f), P2(0.5f, 0.5f, 0.5f),
        P3(0.5f, -0.5f, 0.5f);
    std::vector<MeshVertex> out;
    AddFlatTriangle(out, A, P0, P1);
    AddFlatTriangle(out, A, P1, P2);
    AddFlatTriangle(out, A, P2, P3);
    AddFlatTriangle(out, A, P3, P0);
    AddFlatTriangle(out, P0, P2, P1);
    AddFlatTriangle(out, P0, P3, P2);
    return out;
}

std::vector<MeshVertex> BuildQuad() {
    const glm::vec3 n(0, 0, 1);
    const MeshVertex c[4] = {Vertex({-0.5f, -0.5f, 0}, n, {0, 0}), Vertex({0.5f, -0.5f, 0}, n, {1, 0}),
                             Vertex({0.5f, 0.5f, 0}, n, {1, 1}), Vertex({-0.5f, 0.5f, 0}, n, {0, 1})};
    return {c[0], c[1], c[2], c[0], c[2], c[3]};
}

std::vector<MeshVertex> BuildGable(bool alongY) {
    static const float kTris[8][9] = {
        {-0.5f, -0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.0f, 0.5f},
        {-0.5f, -0.5f, -0.5f, 0.5f, 0.0f, 0.5f, -0.5f, 0.0f, 0.5f},
        {0.5f, 0.5f, -0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.0f, 0.5f},
        {0.5f, 0.5f, -0.5f, -0.5f, 0.0f, 0.5f, 0.5f, 0.0f, 0.5f},
        {-0.5f, 0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f, 0.0f, 0.5f},
        {0.5f, -0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f, 0.0f, 0.5f},
        {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f, -0.5f, -0.5f},
        {-0.5f, -0.5f, -0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f},
    };
    std::vector<MeshVertex> out;
    out.reserve(24);
    for (const auto& t : kTris) {
        glm::vec3 p[3];
        for (int k = 0; k < 3; ++k) {
            p[k] = glm::vec3(t[3 * k], t[3 * k + 1], t[3 * k + 2]);
            // A quarter turn about z carries the ridge end (0.5, 0, 0.5) to (0, 0.5, 0.5). Being a
            // rotation, it keeps the winding, and normal and uv are then computed from the turned
            // corners.
            if (alongY) p[k] = glm::vec3(-p[k].y, p[k].x, p[k].z);
        }
        AddPlanarTriangle(out, p[0], p[1], p[2], FlatNormal(p[0], p[1], p[2]));
    }
    return out;
}

std::vector<MeshVertex> BuildHip() {
    // Half the width of the flat top, against 0.5 at the bottom. Top and bottom edges stay
    // parallel, so each sloping side is planar as AddQuad needs.
    const float t = 0.39f;
    std::vector<MeshVertex> out;
    out.reserve(36);
    AddQuad(out, {-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {t, -t, 0.5f}, {-t, -t, 0.5f});
    AddQuad(out, {0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}, {t, t, 0.5f}, {t, -t, 0.5f});
    AddQuad(out, {0.5f, 0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f}, {-t, t, 0.5f}, {t, t, 0.5f});
    AddQuad(out, {-0.5f, 0.5f, -0.5f}, {-0.5f, -0.5f, -0.5f}, {-t, -t, 0.5f}, {-t, t, 0.5f});
    AddQuad(out, {-t, -t, 0.5f}, {t, -t, 0.5f}, {t, t, 0.5f}, {-t, t, 0.5f});
    AddQuad(out, {-0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {-0.5f, -0.5f, -0.5f});
    return out;
}

// i steps around the ring and j around its tube, which has radius 0.11 about a circle of radius 1.
// The uv traces a band of radius 0.386 to 0.468 in the texture. For i = 0, j = 0 the position is
// (1.11, 0, 0) and the uv (0.965, 0.504).
MeshVertex RingVertex(int i, int j) {
    // The remainders make step 64 reuse the angle of step 0, and step 12 likewise, so the seams
    // close exactly.
    const float c = (i % 64) * kTwoPi / 64.0f, e = (j % 12) * kTwoPi / 12.0f;
    const glm::vec3 n(std::cos(e) * std::cos(c), std::cos(e) * std::sin(c), std::sin(e));
    const float r = 0.427f + 0.041f * std::cos(e);
    return Vertex(glm::vec3(std::cos(c), std::sin(c), 0.0f) + 0.11f * n, n,
                  {r * std::cos(c) + 0.497f, r * std::sin(c) + 0.504f});
}

std::vector<MeshVertex> BuildRing() {
    std::vector<MeshVertex> out;
    // 64 by 12 cells of 6 vertices.
    out.reserve(4608);
    for (int i = 0; i < 64; ++i) {
        for (int j = 0; j < 12; ++j) {
            out.push_back(RingVertex(i, j));
            out.push_back(RingVertex(i + 1, j));
            out.push_back(RingVertex(i + 1, j + 1));
            out.push_back(RingVertex(i, j));
            out.push_back(RingVertex(i + 1, j + 1));
            out.push_back(RingVertex(i, j + 1));
        }
    }
    return out;
}

// An index without a case of its own yields the cube, out-of-range values included.
std::vector<MeshVertex> ShapeVertices(int32_t index) {
    switch (index) {
        case kMeshCylinder: return BuildCylinder();
        case kMeshSphere: return BuildSphere();
        case kMeshPyramid: return BuildPyramid();
        case kMeshQuad: return BuildQuad();
        case kMeshGableX: return BuildGable(false);
        case kMeshGableY: return BuildGable(true);
        case kMeshHip: return BuildHip();
        case kMeshRing: return BuildRing();
        default: return UnitCubeVertices();
    }
}

// Upload only binds, so the caller must have generated the mesh's vao and vbo.
void BuildUnitCube(Mesh& mesh) { mesh.Upload(UnitCubeVertices()); }

// Only names are created here. With count at 0, drawing before Build shows nothing.
WorldMeshes::WorldMeshes() {
    for (Mesh& m : meshes_) {
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        m.count = 0;
    }
}

WorldMeshes::~WorldMeshes() {
    for (int i = kMeshCount - 1; i >= 0; --i) {
        if (meshes_[i].vbo) glDeleteBuffers(1, &meshes_[i].vbo);
        if (meshes_[i].vao) glDeleteVertexArrays(1, &meshes_[i].vao);
    }
}

void WorldMeshes::Build() {
    // The array position is the shape index, so the kMesh constants that ShapeVertices switches on
    // also select the mesh to draw.
    for (int32_t i = 0; i < kMeshCount; ++i) meshes_[i].Upload(ShapeVertices(i));
}

void WorldMeshes::DrawShape(int32_t index) const { At(index).Draw(); }

}  // namespace Corvane
