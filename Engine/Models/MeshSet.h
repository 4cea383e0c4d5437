#pragma once
// The static path: an Assimp scene flattened into CPU-side meshes with baked world transforms,
// for games that build their own geometry from it.
#include <glm/glm.hpp>

#include "Engine/Models/Triangles.h"

#include <cstdint>
#include <string>
#include <vector>

struct aiNode;
struct aiScene;

namespace Vorn::Models {

struct MeshData {
    std::string name;
    std::string materialName;
    glm::vec3 colour{1.0f};
    std::vector<glm::vec3> positions;  // world space
    std::vector<glm::vec3> normals;    // world space, unit length
    std::vector<glm::vec2> texCoords;
    std::vector<uint32_t> indices;
    glm::vec3 boundsMin{0.0f};
    glm::vec3 boundsMax{0.0f};
};

// A named node without meshes: a place the game puts something.
struct MeshMarker {
    std::string name;
    glm::vec3 position{0.0f};
};

struct MeshSet {
    std::vector<MeshData> meshes;
    std::vector<MeshMarker> markers;
    SkippedFaces skipped;  // what was left out; the caller reports it with ReportSkippedFaces
};

// Appends the node's meshes (and its marker) with parent x node transform applied, then recurses.
// The caller imports the scene itself and starts at the root node with the identity. Point and
// line faces are left out (polygons stay, as the caller's import flags made them); a mesh of
// only points and lines adds no MeshData.
void CollectNodeMeshes(const aiScene* scene, const aiNode* node, const glm::mat4& parent, MeshSet& set);

}  // namespace Vorn::Models
