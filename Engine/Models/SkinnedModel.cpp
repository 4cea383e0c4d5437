/*
 * Turns an Assimp scene into a node table, bones, clips and GL meshes, and draws them with a
 * palette of bone matrices. Load checks the scene, then reads nodes before meshes and animations,
 * because bones and channels find their nodes by name in that table. Reading meshes may add bones,
 * so the palette is sized afterwards. Draw uploads the palette as the last pose evaluation left
 * it, so a new pose must be evaluated before drawing. Loading, drawing and destroying meshes need
 * a current GL context.
 */
#include "Engine/Models/SkinnedModel.h"

#include <epoxy/gl.h>

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <stdexcept>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Graphics/ShaderProgram.h"
#include "Engine/Graphics/Texture2D.h"
#include "Engine/Models/AssimpConvert.h"
#include "Engine/Models/ModelFiles.h"
#include "Engine/Models/Triangles.h"

namespace Vorn::Models {

namespace {

// Triangulate | GenNormals | LimitBoneWeights (at most four influences a vertex).
constexpr unsigned kImportFlags = aiProcess_Triangulate | aiProcess_GenNormals | aiProcess_LimitBoneWeights;
// The three flags are 0x8, 0x20 and 0x200; a change to the set stops the build here.
static_assert(kImportFlags == 0x228);

// Some importers hand back scenes with null nodes (RAW files with empty groups) or nodes
// naming meshes that do not exist; such a scene fails the load instead of being walked.
// Assimp's own validation step is not used: it also refuses meshes without faces, which a
// load skips instead.
std::string SceneFault(const aiScene* scene, const aiNode* node) {
    // ReadNode and Walk::Name follow child pointers without checking them, so a null has to be
    // found by this walk first.
    if (!node) return "the scene has a null node";
    for (unsigned i = 0; i < node->mNumMeshes; ++i) {
        const unsigned m = node->mMeshes[i];
        if (m >= scene->mNumMeshes || !scene->mMeshes[m]) return "a node names a mesh the scene lacks";
    }
    if (node->mNumChildren && !node->mChildren) return "the scene has a null node";
    for (unsigned c = 0; c < node->mNumChildren; ++c) {
        // The first fault found ends the walk; an empty string means the subtree has none.
        std::string fault = SceneFault(scene, node->mChildren[c]);
        if (!fault.empty()) return fault;
    }
    return {};
}

// The first texture of the type that is a file (embedded "*N" textures are not used).
std::string TexturePath(const aiMaterial* material, aiTextureType type) {
    if (material->GetTextureCount(type) == 0) return {};
    aiString path;
    if (material->GetTexture(type, 0, &path) != AI_SUCCESS) return {};
    std::string text = path.C_Str();
    if (text.empty() || text[0] == '*') return {};
    // Only Windows treats a backslash as a folder separator, so the path is converted before it is
    // joined to the model's folder.
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

}  // namespace

// Keeps the four strongest influences by replacing the weakest slot when the new weight is
// strictly greater. Ties pick the lower slot, so empty slots of weight 0 fill in order. With 0.05,
// 0.3, 0.1 and 0.2 held, 0.25 replaces the 0.05 in slot 0, and a later 0.1 changes nothing.
void AddInfluence(SkinnedVertex& vertex, int bone, float weight) {
    int weakest = 0;
    for (int slot = 1; slot < 4; ++slot)
        if (vertex.boneWeights[slot] < vertex.boneWeights[weakest]) weakest = slot;
    if (weight > vertex.boneWeights[weakest]) {
        vertex.boneIndices[weakest] = bone;
        vertex.boneWeights[weakest] = weight;
    }
}

// Call this after the last AddInfluence, since scaled weights cannot be compared with raw ones.
// Weights 2 and 6 become 0.25 and 0.75. A vertex without influences is bound to bone 0, which also
// avoids dividing by zero.
void NormaliseWeights(SkinnedVertex& vertex) {
    const float sum = vertex.boneWeights[0] + vertex.boneWeights[1] + vertex.boneWeights[2] + vertex.boneWeights[3];
    if (sum > 0.0f) {
        vertex.boneWeights /= sum;
    } else {
        vertex.boneIndices[0] = 0;
        vertex.boneWeights[0] = 1.0f;
    }
}

// A name of 0 means the object was never generated, as when a record is destroyed before its
// buffers exist.
ModelMesh::~ModelMesh() {
    if (indexBuffer) glDeleteBuffers(1, &indexBuffer);
    if (vertexBuffer) glDeleteBuffers(1, &vertexBuffer);
    if (vertexArray) glDeleteVertexArrays(1, &vertexArray);
}

SkinnedModel::SkinnedModel() = default;
SkinnedModel::~SkinnedModel() = default;

// Returns the bone already tied to a node of this name, so meshes sharing a skeleton share palette
// entries. Otherwise it appends one with an identity offset, or returns -1 when no node has the
// name. Appending never changes indices already stored in vertices.
int SkinnedModel::BoneIndex(const std::string& name) {
    for (size_t i = 0; i < bones.size(); ++i) {
        const int node = bones[i].node;
        if (node >= 0 && node < static_cast<int>(nodes.size()) && nodes[node].name == name) return static_cast<int>(i);
    }
    const auto found = nodeIndex.find(name);
    if (found == nodeIndex.end()) return -1;
    bones.push_back({found->second, glm::mat4(1.0f)});
    return static_cast<int>(bones.size()) - 1;
}

// Appends the node before its children, so a parent's index is always lower than theirs and a
// forward pass over the table meets parents first. The root's parent is -1.
void SkinnedModel::ReadNode(const aiNode* node, int parent) {
    ModelNode record;
    record.name = node->mName.C_Str();
    record.parent = parent;
    record.restLocal = ToGlm(node->mTransformation);
    aiVector3D scale, position;
    aiQuaternion rotation;
    // The separate parts are kept beside the matrix because clips may animate only some of them;
    // the others fall back to these rest values.
    node->mTransformation.Decompose(scale, rotation, position);
    record.restPosition = ToGlm(position);
    record.restScale = ToGlm(scale);
    record.restRotation = ToGlm(rotation);
    const int index = static_cast<int>(nodes.size());
    // When names repeat, the last node read wins the lookup, while every node keeps its own table
    // entry.
    nodeIndex[record.name] = index;
    nodes.push_back(std::move(record));
    for (unsigned i = 0; i < node->mNumChildren; ++i) ReadNode(node->mChildren[i], index);
}

// Returns true only when a record was appended to meshes; Load relies on this to take the last
// index as the mesh's slot.
bool SkinnedModel::ReadMesh(const aiScene* scene, const aiMesh* mesh, const std::string& folder, SkippedFaces& skipped,
                            TextureShelf& shelf) {
    if (mesh->mNumFaces == 0 || mesh->mNumVertices == 0) return false;
    // Only triangles reach the triangle index buffer.
    const std::vector<uint32_t> indices = TriangleIndices(mesh, skipped);
    if (indices.empty()) {
        skipped.AddMesh(mesh->mName.C_Str());
        return false;
    }

    std::vector<SkinnedVertex> vertices(mesh->mNumVertices);
    for (unsigned v = 0; v < mesh->mNumVertices; ++v) {
        SkinnedVertex& vertex = vertices[v];
        vertex.position = ToGlm(mesh->mVertices[v]);
        // The bounds grow over all meshes of the model and use the stored vertex positions, before
        // root or any pose is applied.
        boundsMin = glm::min(boundsMin, vertex.position);
        boundsMax = glm::max(boundsMax, vertex.position);
        if (mesh->HasNormals()) vertex.normal = ToGlm(mesh->mNormals[v]);
        if (mesh->HasTextureCoords(0)) vertex.texCoord = {mesh->mTextureCoords[0][v].x, mesh->mTextureCoords[0][v].y};
    }
    for (unsigned b = 0; b < mesh->mNumBones; ++b) {
        const aiBone* source = mesh->mBones[b];
        const int bone = BoneIndex(source->mName.C_Str());
        // A bone without a node cannot be posed, so its weights are dropped; NormaliseWeights then
        // spreads the vertex over the bones that remain.
        if (bone < 0) continue;
        // A bone used by several meshes has one offset, the one from the mesh read last.
        bones[bone].offset = ToGlm(source->mOffsetMatrix);
        for (unsigned w = 0; w < source->mNumWeights; ++w) {
            const aiVertexWeight& weight = source->mWeights[w];
            if (weight.mVertexId < vertices.size()) AddInfluence(vertices[weight.mVertexId], bone, weight.mWeight);
        }
    }
    for (SkinnedVertex& vertex : vertices) NormaliseWeights(vertex);

    // The material first: a texture that fails to load leaves no half-made record behind.
    glm::vec3 tint(1.0f);
    std::shared_ptr<Texture2D> texture;
    if (mesh->mMaterialIndex < scene->mNumMaterials && scene->mMaterials[mesh->mMaterialIndex]) {
        const aiMaterial* material = scene->mMaterials[mesh->mMaterialIndex];
        aiColor4D colour;
        if (material->Get(AI_MATKEY_BASE_COLOR, colour) == AI_SUCCESS ||
            material->Get(AI_MATKEY_COLOR_DIFFUSE, colour) == AI_SUCCESS)
            tint = {colour.r, colour.g, colour.b};
        std::string file = TexturePath(material, aiTextureType_BASE_COLOR);
        if (file.empty()) file = TexturePath(material, aiTextureType_DIFFUSE);
        if (!file.empty()) {
            // Normalising makes skins/../a.png and a.png the same shelf key, so the image is
            // loaded once.
            const std::filesystem::path full = (std::filesystem::path(folder) / file).lexically_normal();
            std::shared_ptr<Texture2D>& shelved = shelf[full.string()];
            if (!shelved) {
                try {
                    shelved = std::make_shared<Texture2D>(full.string(), GL_RGBA, 0);
                } catch (...) {
                    // The lookup above already inserted an empty entry, which is removed before
                    // the error goes on to the caller.
                    shelf.erase(full.string());
                    throw;
                }
            }
            texture = shelved;
        }
    }

    // The record is built in place in a deque, which does not move its elements when it grows at
    // the end. A copied record would have its GL objects deleted twice.
    ModelMesh& record = meshes.emplace_back();
    record.name = mesh->mName.C_Str();
    record.indexCount = static_cast<int>(indices.size());
    record.tint = tint;
    record.texture = std::move(texture);

    glGenVertexArrays(1, &record.vertexArray);
    glGenBuffers(1, &record.vertexBuffer);
    glGenBuffers(1, &record.indexBuffer);
    glBindVertexArray(record.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, record.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(SkinnedVertex)), vertices.data(),
                 GL_STATIC_DRAW);
    // The vertex array records this binding, so it must be made while the array is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, record.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    const GLsizei stride = sizeof(SkinnedVertex);
    auto at = [](size_t offset) { return reinterpret_cast<const void*>(offset); };
    glEnableVertexAttribArray(kPositionAttribute);
    glVertexAttribPointer(kPositionAttribute, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(SkinnedVertex, position)));
    glEnableVertexAttribArray(kTexCoordAttribute);
    glVertexAttribPointer(kTexCoordAttribute, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(SkinnedVertex, texCoord)));
    glEnableVertexAttribArray(kNormalAttribute);
    glVertexAttribPointer(kNormalAttribute, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(SkinnedVertex, normal)));
    glEnableVertexAttribArray(kBoneIndexAttribute);
    // The integer form keeps bone indices as integers; glVertexAttribPointer would convert them to
    // floats.
    glVertexAttribIPointer(kBoneIndexAttribute, 4, GL_INT, stride, at(offsetof(SkinnedVertex, boneIndices)));
    glEnableVertexAttribArray(kBoneWeightAttribute);
    glVertexAttribPointer(kBoneWeightAttribute, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(SkinnedVertex, boneWeights)));
    // The vertex array is unbound first, so later buffer bindings cannot alter what it recorded.
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

void SkinnedModel::ReadAnimations(const aiScene* scene) {
    for (unsigned a = 0; a < scene->mNumAnimations; ++a) {
        const aiAnimation* animation = scene->mAnimations[a];
        // Key times are in ticks. A missing rate counts as 30 a second, so a key at tick 60 falls
        // at 2 seconds.
        const double ticks = animation->mTicksPerSecond > 0.0 ? animation->mTicksPerSecond : 30.0;
        AnimationClip clip;
        clip.name = animation->mName.C_Str();
        clip.duration = static_cast<float>(animation->mDuration) / static_cast<float>(ticks);
        for (unsigned c = 0; c < animation->mNumChannels; ++c) {
            const aiNodeAnim* source = animation->mChannels[c];
            const auto node = nodeIndex.find(source->mNodeName.C_Str());
            // Channels for unknown nodes are left out, so each stored channel has a valid node
            // index.
            if (node == nodeIndex.end()) continue;
            AnimationChannel channel;
            channel.node = node->second;
            auto seconds = [&](double time) { return static_cast<float>(time) / static_cast<float>(ticks); };
            for (unsigned k = 0; k < source->mNumPositionKeys; ++k) {
                channel.positionTimes.push_back(seconds(source->mPositionKeys[k].mTime));
                channel.positions.push_back(ToGlm(source->mPositionKeys[k].mValue));
            }
            for (unsigned k = 0; k < source->mNumRotationKeys; ++k) {
                channel.rotationTimes.push_back(seconds(source->mRotationKeys[k].mTime));
                channel.rotations.push_back(ToGlm(source->mRotationKeys[k].mValue));
            }
            for (unsigned k = 0; k < source->mNumScalingKeys; ++k) {
                channel.scaleTimes.push_back(seconds(source->mScalingKeys[k].mTime));
                channel.scales.push_back(ToGlm(source->mScalingKeys[k].mValue));
            }
            clip.channels.push_back(std::move(channel));
        }
        clips.push_back(std::move(clip));
    }
}

// Fills an empty model: the steps append to the tables and nothing clears them first. Failures
// throw, and may leave the object partly filled. A shelf passed in lets several models share
// textures.
void SkinnedModel::Load(const std::string& path, bool zUp, TextureShelf* shelf) {
    const std::filesystem::path full = Vorn::Package::AssetPath(path);
    const std::string name = full.string();
    const std::string folder = full.parent_path().string();
    // The columns send y to z and z to -y, so (0, 2, 0) becomes (0, 0, 2).
    if (zUp) root = glm::mat4(glm::vec4(1, 0, 0, 0), glm::vec4(0, 0, 1, 0), glm::vec4(0, -1, 0, 0), glm::vec4(0, 0, 0, 1));

    // The importer owns the scene and frees it on leaving this function, so everything kept is
    // copied out.
    Assimp::Importer importer;
    importer.SetIOHandler(new Assets::ModelFiles());
    const aiScene* scene = importer.ReadFile(name, kImportFlags);
    if (!scene || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE) || !scene->mRootNode) {
        // The importer leaves its error empty for scenes it returns incomplete.
        std::string reason = importer.GetErrorString();
        if (reason.empty())
            reason = !scene ? "the importer gave no scene" : !scene->mRootNode ? "the scene has no root node" : "the scene is incomplete";
        throw std::runtime_error("Cannot load skinned model: " + name + " (" + reason + ")");
    }
    if (const std::string fault = SceneFault(scene, scene->mRootNode); !fault.empty())
        throw std::runtime_error("Cannot load skinned model: " + name + " (" + fault + ")");
    // Every mesh is read below, even one that no node refers to, so the node walk alone does not
    // cover this.
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        if (!scene->mMeshes[m]) throw std::runtime_error("Cannot load skinned model: " + name + " (the scene has a null mesh)");
    }

    ReadNode(scene->mRootNode, -1);

    // Maps scene mesh numbers to entries in meshes. If the second of three is skipped, the slots
    // are 0, -1, 1.
    std::vector<int> slots(scene->mNumMeshes, -1);
    SkippedFaces skipped;
    TextureShelf ownShelf;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m)
        if (ReadMesh(scene, scene->mMeshes[m], folder, skipped, shelf ? *shelf : ownShelf)) slots[m] = static_cast<int>(meshes.size()) - 1;
    ReportSkippedFaces(name, skipped);

    // A mesh takes the name of the node that draws it (the last one when several do); the
    // pre-order walk of the scene meets the nodes in the order of the node table.
    struct Walk {
        static void Name(const aiNode* node, const std::vector<int>& slots, std::deque<ModelMesh>& meshes) {
            for (unsigned i = 0; i < node->mNumMeshes; ++i) {
                const unsigned m = node->mMeshes[i];
                if (m < slots.size() && slots[m] >= 0) meshes[slots[m]].name = node->mName.C_Str();
            }
            for (unsigned c = 0; c < node->mNumChildren; ++c) Name(node->mChildren[c], slots, meshes);
        }
    };
    Walk::Name(scene->mRootNode, slots, meshes);

    ReadAnimations(scene);
    palette.resize(bones.size(), glm::mat4(1.0f));
    if (meshes.empty()) throw std::runtime_error("Skinned model contains no meshes: " + name);

    // The rest pose fills globals, which the height below is measured from.
    EvaluatePose(-1, 0.0f, true, 1.0f);
    height = 0.0f;
    // Height is the highest node origin after root is applied, not the highest vertex, and is
    // never below 0.
    for (const glm::mat4& global : globals) height = std::max(height, (root * global)[3].z);
    if (boundsMax.x >= boundsMin.x) {
        center = (boundsMin + boundsMax) * 0.5f;
        // Half the box diagonal: sides of 2, 4 and 4 give a diagonal of 6 and a radius of 3. The
        // floor keeps tiny models from getting a radius near zero.
        radius = std::max(0.05f, glm::length(boundsMax - boundsMin) * 0.5f);
    }
}

// The uniform calls write to the program in use, so the shader must be bound beforehand.
void SkinnedModel::Draw(ShaderProgram& shader, const glm::mat4& model, const std::string& overrideName,
                        unsigned overrideTexture) {
    glUniformMatrix4fv(shader.Uniform("model"), 1, GL_FALSE, glm::value_ptr(model));
    const int normalMat = shader.Uniform("uNormalMat");
    // A location of -1 means the shader has no such uniform, and the inverse is not computed.
    if (normalMat >= 0) {
        const glm::mat3 upper(model);
        // A nearly singular matrix has no usable inverse. A uniform scale of 0.001 has a
        // determinant of 1e-9 and gets the identity; 0.01 gives 1e-6 and is inverted.
        const glm::mat3 normal = std::fabs(glm::determinant(upper)) > 1e-8f ? glm::inverseTranspose(upper) : glm::mat3(1.0f);
        glUniformMatrix3fv(normalMat, 1, GL_FALSE, glm::value_ptr(normal));
    }
    // An empty palette has no first element to point at. Otherwise the matrices lie in one block
    // and go up in a single call.
    if (!palette.empty())
        glUniformMatrix4fv(shader.Uniform("bones[0]"), static_cast<GLsizei>(palette.size()), GL_FALSE,
                           glm::value_ptr(palette[0]));
    for (const ModelMesh& mesh : meshes) {
        if (!mesh.visible || mesh.indexCount <= 0) continue;
        // The override needs both a name and a texture, and applies to every mesh of that name,
        // even one without a texture of its own.
        const bool overridden = !overrideName.empty() && overrideTexture != 0 && mesh.name == overrideName;
        glUniform3fv(shader.Uniform("tint"), 1, glm::value_ptr(mesh.tint));
        if (overridden || mesh.texture) {
            glUniform1i(shader.Uniform("useTexture"), 1);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, overridden ? overrideTexture : mesh.texture->id);
        } else {
            glUniform1i(shader.Uniform("useTexture"), 0);
        }
        glBindVertexArray(mesh.vertexArray);
        // The null pointer is offset 0 in the index buffer recorded by the vertex array.
        glDrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr);
        glBindVertexArray(0);
    }
}

}  // namespace Vorn::Models
