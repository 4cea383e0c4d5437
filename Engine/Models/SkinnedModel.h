#pragma once
// Models imported through Assimp (glTF, GLB, FBX, OBJ and the other formats it reads), turned
// into GPU meshes with materials and textures, a flat node table, a bone table and animation
// clips, ready for skinned drawing. Pose evaluation lives in Animation.cpp.
//
//   SkinnedModel         Load / Draw, clip lookup and pose evaluation
//   TextureShelf         the pictures a load shares between meshes (and, handed on, models)
//   ModelMesh            one drawable mesh (owns its GL objects)
//   SkinnedVertex        the interleaved vertex every model shader reads (locations 0..4)
//   ModelNode / ModelBone / AnimationClip / AnimationChannel / PoseSample   the tables
//   AddInfluence / NormaliseWeights   how bone weights land in a vertex's four slots
//
// Matrices are column-major (glm) with the translation in the fourth column; quaternions are
// stored x, y, z, w. Main thread only, with the model's GL context current.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct ShaderProgram;
struct Texture2D;
struct aiMesh;
struct aiNode;
struct aiScene;

namespace Vorn::Models {
struct SkippedFaces;
}

namespace Vorn::Models {

// Attribute locations every model shader declares.
enum VertexAttribute : unsigned {
    kPositionAttribute = 0,
    kTexCoordAttribute = 1,
    kNormalAttribute = 2,
    kBoneIndexAttribute = 3,  // integer attribute
    kBoneWeightAttribute = 4,
};

struct SkinnedVertex {
    glm::vec3 position{0.0f};
    glm::vec2 texCoord{0.0f};
    glm::vec3 normal{0.0f};
    glm::ivec4 boneIndices{0};
    glm::vec4 boneWeights{0.0f};
};

// Puts (bone, weight) into the slot holding the smallest weight (the lowest slot on ties) when the
// weight is larger than it: the four strongest influences stay.
void AddInfluence(SkinnedVertex& vertex, int bone, float weight);
// Weights divided by their sum; a vertex without influence is bound wholly to bone 0.
void NormaliseWeights(SkinnedVertex& vertex);

struct ModelMesh {
    std::string name;
    unsigned vertexArray = 0;
    unsigned vertexBuffer = 0;
    unsigned indexBuffer = 0;
    int indexCount = 0;
    std::shared_ptr<Texture2D> texture;  // may be null
    glm::vec3 tint{1.0f};
    bool visible = true;

    ModelMesh() = default;
    ~ModelMesh();  // deletes the index buffer, vertex buffer and vertex array
    ModelMesh(const ModelMesh&) = delete;
    ModelMesh& operator=(const ModelMesh&) = delete;
};

struct ModelNode {
    std::string name;
    int parent = -1;
    glm::mat4 restLocal{1.0f};
    glm::vec3 restPosition{0.0f};
    glm::vec3 restScale{1.0f};
    glm::quat restRotation{1.0f, 0.0f, 0.0f, 0.0f};
};

struct ModelBone {
    int node = -1;
    glm::mat4 offset{1.0f};  // the bind-pose inverse from the file
};

struct AnimationChannel {
    int node = -1;
    std::vector<float> positionTimes;  // seconds, in file order
    std::vector<glm::vec3> positions;
    std::vector<float> rotationTimes;
    std::vector<glm::quat> rotations;
    std::vector<float> scaleTimes;
    std::vector<glm::vec3> scales;
};

struct AnimationClip {
    std::string name;
    float duration = 0.0f;  // seconds
    std::vector<AnimationChannel> channels;
};

struct PoseSample {
    glm::vec3 position{0.0f};
    glm::vec3 scale{1.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// Textures by their file's absolute, normal path. The meshes of one load that name the same
// picture share one texture; a shelf handed to several loads shares it between their models too.
using TextureShelf = std::map<std::string, std::shared_ptr<Texture2D>>;

class SkinnedModel {
public:
    SkinnedModel();
    ~SkinnedModel();
    SkinnedModel(const SkinnedModel&) = delete;
    SkinnedModel& operator=(const SkinnedModel&) = delete;

    // path: relative to the asset root or absolute. zUp turns the file's Y-up content into a Z-up
    // world. Throws "Cannot load skinned model: <path> (<importer error>)", "Skinned model
    // contains no meshes: <path>" or a texture's own "Cannot load texture: " message.
    // shelf: where the pictures are found or left; none means a shelf of this load's own.
    void Load(const std::string& path, bool zUp = false, TextureShelf* shelf = nullptr);
    // The shader must be in use. overrideName + overrideTexture (both set) replace the texture of
    // the mesh of that name.
    void Draw(ShaderProgram& shader, const glm::mat4& model, const std::string& overrideName = {},
              unsigned overrideTexture = 0);

    // Exact name first, then the first clip whose name contains it; -1 when none.
    int FindClip(const std::string& name) const;
    // The node's rest values, replaced by the clip's sampled keys where it has a channel for the
    // node (true then). clip may be null.
    bool NodeTransform(const AnimationClip* clip, int node, float time, glm::vec3& position, glm::quat& rotation,
                       glm::vec3& scale) const;
    // One clip (-1 or an invalid index: the rest pose) into pose, globals and palette. A weight
    // below 1 moves the cached pose only part of the way towards the clip.
    void EvaluatePose(int clip, float time, bool loop, float weight);
    // A cross-fade: weight 0 shows the previous clip, 1 the target. Fills globals and palette.
    void BlendPose(int to, float toTime, bool toLoop, int from, float fromTime, bool fromLoop, float weight);

    // An existing bone whose node has this name, else a new bone for the node of that name, else -1.
    int BoneIndex(const std::string& name);

    std::deque<ModelMesh> meshes;        // records never move once added
    std::vector<ModelNode> nodes;        // depth-first pre-order: parents before children
    std::vector<ModelBone> bones;
    std::vector<AnimationClip> clips;    // file order
    std::unordered_map<std::string, int> nodeIndex;  // a repeated name keeps the last node
    std::vector<glm::mat4> palette;      // per bone: root x global x offset
    std::vector<glm::mat4> globals;      // per node, without root
    std::vector<PoseSample> pose;        // per node, the last evaluation's animated values
    glm::mat4 root{1.0f};
    float height = 0.0f;
    glm::vec3 boundsMin{1e9f};
    glm::vec3 boundsMax{-1e9f};
    glm::vec3 center{0.0f};
    float radius = 1.0f;

private:
    void ReadNode(const aiNode* node, int parent);
    bool ReadMesh(const aiScene* scene, const aiMesh* mesh, const std::string& folder, SkippedFaces& skipped,
                  TextureShelf& shelf);
    void ReadAnimations(const aiScene* scene);
    void FillPalette();
};

// Key sampling: linear between the surrounding keys (slerp for rotations); the first value at or
// before the first key, the last at or after the last; no keys give zero (all-zero quaternion).
glm::vec3 SampleVec3Keys(const std::vector<float>& times, const std::vector<glm::vec3>& values, float time);
glm::quat SampleQuatKeys(const std::vector<float>& times, const std::vector<glm::quat>& values, float time);

}  // namespace Vorn::Models
