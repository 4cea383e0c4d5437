#pragma once
// Flat-shaded, non-indexed geometry built in code, and its GPU meshes.
//
//   Builder b{&verts};            appends to verts with material (0, 0), segment cap 64
//   b.Box(translate * rotate * scale, colour)
//   mesh.Upload(verts)            one buffer upload, drawn as plain triangles
//
// World: right-handed, z up, metres, floor at z = 0.
#include <cstdint>
#include <vector>

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace Tamsek {

// GPU buffer format: 88 bytes, the tail reserved and always zero.
struct Vertex {
    glm::vec3 position{0};
    glm::vec3 normal{0};
    glm::vec2 material{0};
    glm::vec3 color{0};
    float reserved[11] = {};
};
static_assert(sizeof(Vertex) == 88, "vertex record is a buffer format");

using VertexList = std::vector<Vertex>;

struct Mesh {
    unsigned vao = 0;
    unsigned vbo = 0;
    int32_t count = 0;

    Mesh();  // needs a current GL context
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    void Upload(const VertexList& verts);
    void Draw() const;  // skips an empty mesh
};

struct Builder {
    // Where a figure built at the origin goes, applied to each vertex as it is appended: heights
    // folded for sitting (below 0.6: 0.3 z + 0.27, else z - 0.15) when `fold`, then scaled
    // (w, w, h), turned by the angle of (c, s) about z and moved to (x, y). Normals follow the
    // inverse transpose of that, renormalised.
    struct Placement {
        float x = 0, y = 0, c = 1, s = 0, w = 1, h = 1;
        bool fold = false;
        // the last normal placed: a face's vertices share theirs
        mutable glm::vec3 lastIn{0}, lastOut{0};
    };

    VertexList* out = nullptr;
    glm::vec2 material{0, 0};
    int32_t maxSegments = 64;
    const Placement* place = nullptr;

    void Vertex(const glm::vec3& position, const glm::vec3& normal, const glm::mat4& model, const glm::mat3& normalMatrix,
                const glm::vec3& color);
    void Triangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& normal, const glm::mat4& model,
                  const glm::mat3& normalMatrix, const glm::vec3& color);
    void Box(const glm::mat4& model, const glm::vec3& color);
    void Cylinder(const glm::mat4& model, const glm::vec3& color, int32_t segments);
    void Sphere(const glm::mat4& model, const glm::vec3& color, int32_t segments);
    void RingArc(const glm::mat4& model, const glm::vec3& color, float fraction, int32_t segments);
    void Quad(const glm::vec3& center, const glm::vec3& axisU, const glm::vec3& axisV, float width, float height,
              const glm::vec3& color);
    // An 8-segment cylinder whose axis runs from one point to the other.
    void Rod(const glm::vec3& from, const glm::vec3& to, float diameter, const glm::vec3& color);
};

// translate(centre) x rotate(angle about +z) x scale(size)
glm::mat4 PartMatrix(const glm::vec3& centre, const glm::vec3& size, float angle = 0);

// Sets a material pair for one scope and puts the previous one back.
struct MaterialScope {
    Builder& b;
    glm::vec2 saved;
    MaterialScope(Builder& builder, float gloss, float self) : b(builder), saved(builder.material) { b.material = {gloss, self}; }
    ~MaterialScope() { b.material = saved; }
};

}  // namespace Tamsek
