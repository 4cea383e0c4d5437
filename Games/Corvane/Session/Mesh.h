#pragma once
// The level's nine unit shapes: one small GPU mesh type, its vertex layout and the builders.
// Every shape lies inside the unit cube (-0.5..0.5), z up; the world renderer scales, turns
// and tints each object drawn from them.
#include <array>
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace Corvane {

// 88 bytes: position (attribute 0), normal (attribute 2), uv (attribute 1), then fields the
// shader is not fed.
struct MeshVertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f};
    glm::vec2 uv{0.0f};
    float unused[14] = {};
};
static_assert(sizeof(MeshVertex) == 88);

struct Mesh {
    uint32_t vao = 0;
    uint32_t vbo = 0;
    int32_t count = 0;

    void Upload(const std::vector<MeshVertex>& vertices);
    void Draw() const;
};

enum MeshIndex : int32_t {
    kMeshBox = 0,
    kMeshCylinder = 1,
    kMeshSphere = 2,
    kMeshPyramid = 3,
    kMeshQuad = 4,
    kMeshGableX = 5,
    kMeshGableY = 6,
    kMeshHip = 7,
    kMeshRing = 8,
    kMeshCount = 9,
};

// The vertex lists, built on the CPU (the GL side only uploads them).
std::vector<MeshVertex> UnitCubeVertices();
std::vector<MeshVertex> BuildCylinder();
std::vector<MeshVertex> BuildSphere();
std::vector<MeshVertex> BuildPyramid();
std::vector<MeshVertex> BuildQuad();
std::vector<MeshVertex> BuildGable(bool alongY);
std::vector<MeshVertex> BuildHip();
std::vector<MeshVertex> BuildRing();
// The list of a shape by index (indices outside 0..8 give the box).
std::vector<MeshVertex> ShapeVertices(int32_t index);

void AddFlatTriangle(std::vector<MeshVertex>& out, glm::vec3 a, glm::vec3 b, glm::vec3 c);
MeshVertex RingVertex(int i, int j);

void BuildUnitCube(Mesh& mesh);

class WorldMeshes {
public:
    WorldMeshes();  // one vertex array and one buffer per mesh, counts 0
    ~WorldMeshes();
    WorldMeshes(const WorldMeshes&) = delete;
    WorldMeshes& operator=(const WorldMeshes&) = delete;

    void Build();
    // Indices outside 1..8 draw the box.
    void DrawShape(int32_t index) const;
    void Draw(int32_t index) const { DrawShape(index); }
    const Mesh& At(int32_t index) const { return meshes_[index >= 1 && index < kMeshCount ? index : 0]; }

private:
    std::array<Mesh, kMeshCount> meshes_{};
};

}  // namespace Corvane
