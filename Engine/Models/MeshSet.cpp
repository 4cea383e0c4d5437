/*
 * Walks an Assimp node tree depth first and bakes each mesh a node refers to into world-space
 * arrays, carrying the accumulated matrix down the recursion. A mesh named by two nodes is copied
 * twice, once under each transform. Results are only appended to the set, so a node's entries come
 * before those of its children.
 */
#include "Engine/Models/MeshSet.h"

#include <assimp/material.h>
#include <assimp/scene.h>

#include "Engine/Models/AssimpConvert.h"

namespace Vorn::Models {

void CollectNodeMeshes(const aiScene* scene, const aiNode* node, const glm::mat4& parent, MeshSet& set) {
    const glm::mat4 world = parent * ToGlm(node->mTransformation);
    // Under a scale of (2, 1, 1) a normal must be scaled by (0.5, 1, 1) to stay perpendicular to
    // its surface, which the inverse transpose does.
    const glm::mat3 normalMatrix = glm::mat3(glm::transpose(glm::inverse(world)));
    const std::string nodeName = node->mName.C_Str();
    if (node->mNumMeshes == 0 && !nodeName.empty()) set.markers.push_back({nodeName, glm::vec3(world[3])});

    for (unsigned i = 0; i < node->mNumMeshes; ++i) {
        if (node->mMeshes[i] >= scene->mNumMeshes) continue;
        const aiMesh* mesh = scene->mMeshes[node->mMeshes[i]];
        MeshData data;
        data.name = mesh->mName.length > 0 ? mesh->mName.C_Str() : nodeName;
        // No points or lines: a mesh of only those is left out and named in the set.
        data.indices = TriangleIndices(mesh, set.skipped, true);
        // This drops meshes that had faces but kept none. A mesh with no faces at all passes on
        // and is stored with its vertices and no indices.
        if (data.indices.empty() && mesh->mNumFaces > 0) {
            set.skipped.AddMesh(data.name);
            continue;
        }
        if (mesh->mMaterialIndex < scene->mNumMaterials && scene->mMaterials[mesh->mMaterialIndex]) {
            const aiMaterial* material = scene->mMaterials[mesh->mMaterialIndex];
            data.materialName = material->GetName().C_Str();
            aiColor4D colour;
            if (material->Get(AI_MATKEY_COLOR_DIFFUSE, colour) == AI_SUCCESS) data.colour = {colour.r, colour.g, colour.b};
        }
        data.positions.reserve(mesh->mNumVertices);
        for (unsigned v = 0; v < mesh->mNumVertices; ++v) {
            const glm::vec3 position = glm::vec3(world * glm::vec4(ToGlm(mesh->mVertices[v]), 1.0f));
            data.positions.push_back(position);
            if (v == 0) {
                // The first vertex seeds both corners; growing from the zero defaults would pull
                // the world origin into the box.
                data.boundsMin = data.boundsMax = position;
            } else {
                data.boundsMin = glm::min(data.boundsMin, position);
                data.boundsMax = glm::max(data.boundsMax, position);
            }
            data.normals.push_back(mesh->HasNormals() ? glm::normalize(normalMatrix * ToGlm(mesh->mNormals[v]))
                                                      : glm::vec3(0.0f, 0.0f, 1.0f));
            data.texCoords.push_back(mesh->HasTextureCoords(0)
                                         ? glm::vec2(mesh->mTextureCoords[0][v].x, mesh->mTextureCoords[0][v].y)
                                         : glm::vec2(0.0f));
        }
        set.meshes.push_back(std::move(data));
    }
    for (unsigned c = 0; c < node->mNumChildren; ++c) {
        // Scenes imported without validation can hold null children (empty RAW groups).
        if (node->mChildren[c]) CollectNodeMeshes(scene, node->mChildren[c], world, set);
    }
}

}  // namespace Vorn::Models
