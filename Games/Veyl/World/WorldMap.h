#pragma once
// One scene's map: drawable meshes with their material values, walkable floor triangles and wall
// boxes, imported from a glTF file through Assimp. Also the meshes the game builds in code (the
// primitives and each scene's sagging wires).
#include <glm/glm.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Models/MeshSet.h"
#include "Games/Veyl/Data/SceneData.h"

struct ShaderProgram;

namespace Veyl {

class TextureTable;

struct MeshVertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f};
    glm::vec2 uv{0.0f};
};
static_assert(sizeof(MeshVertex) == 32, "MeshVertex is 32 bytes");

// An indexed GPU mesh; a new one owns a fresh vertex array and two buffers.
struct GpuMesh {
    unsigned vao = 0, vbo = 0, ibo = 0;
    int indexCount = 0;

    GpuMesh();
    ~GpuMesh();
    GpuMesh(const GpuMesh&) = delete;
    GpuMesh& operator=(const GpuMesh&) = delete;

    void Upload(const std::vector<MeshVertex>& vertices, const std::vector<uint32_t>& indices);
};

enum class MapMeshKind : uint8_t { plain, floor, wall, glass, glassSolid, layer2020, voidSolid, voidClimax };

// The kind a mesh name's prefix gives.
MapMeshKind KindFromName(const std::string& name);

struct MapMesh {
    std::string name;
    MapMeshKind kind = MapMeshKind::plain;
    std::string textureKey = "white";
    glm::vec3 color{1.0f};
    glm::vec3 emissive{0.0f};
    float alpha = 1.0f;
    float alphaCutoff = 0.0f;
    float spec = 0.0f;
    float bump = 0.0f;
    float aoBottom = 0.9f;
    bool unlit = false, sky = false, voidOff = false, voidMask = false, staticMode = false;
    bool castShadow = true;
    bool wet = false;
    glm::vec3 boundsMin{0.0f}, boundsMax{0.0f};
    std::unique_ptr<GpuMesh> gpu;
};

struct FloorTriangle {
    glm::vec3 a, b, c;
    float minX, maxX, minZ, maxZ, maxY;
};

struct WallBox {
    glm::vec3 min, max;
    bool layer2020 = false;
    bool voidSolid = false;
};

// Imports a map file: relative paths are under the asset root. Throws "Cannot load map file: "
// and "Map file contains no meshes: ".
struct MapImport {
    Vorn::Models::MeshSet set;
    glm::vec3 boundsMin{0.0f}, boundsMax{0.0f};
};
MapImport LoadMap(const std::filesystem::path& path);

class WorldMap {
public:
    std::vector<MapMesh> meshes;
    std::vector<FloorTriangle> floorTriangles;
    std::vector<WallBox> wallBoxes;
    bool loaded = false;
    GpuMesh wireMesh;
    bool hasWires = false;

    // Empties the map and fills it from the file; false (with a "[veyl] Map load failed" line on
    // standard error) when any part failed.
    bool Load(const std::filesystem::path& path);
    // The highest floor under (x, z) at most 0.36 above y; y itself when none.
    float FloorHeight(float x, float z, float y) const;
    void PushOutOfWalls(glm::vec3& position, float radius, bool skipLayer2020, bool skipVoidSolid) const;

    void Draw(ShaderProgram& shader, const TextureTable& textures, bool transparentPass, bool setVoidMode,
              bool hideLayer2020, bool climax, bool soundstageSky) const;
    void DrawShadowCasters(ShaderProgram& shader, const TextureTable& textures, bool hideLayer2020,
                           bool climax) const;
};

// How far a ray travels before it enters the box, never beyond maxDistance (0 from inside).
float RayBoxDistance(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, const glm::vec3& min,
                     const glm::vec3& max);

// The unit cube, the upright quad and the floor quad.
void BuildPrimitiveMeshes(GpuMesh& cube, GpuMesh& quad, GpuMesh& floorQuad);
// The vertices and indices of the three primitives (for tests and the upload).
void PrimitiveGeometry(int which, std::vector<MeshVertex>& vertices, std::vector<uint32_t>& indices);
// All of a scene's wires as ribbons in one mesh.
void WireGeometry(const std::vector<WireDef>& wires, std::vector<MeshVertex>& vertices,
                  std::vector<uint32_t>& indices);
void BuildWireMesh(const std::vector<WireDef>& wires, GpuMesh& mesh);

}  // namespace Veyl
