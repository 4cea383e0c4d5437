// Loading real model files (glTF, GLB, FBX, OBJ; loose and packaged) and drawing them with GPU
// skinning, read back from an offscreen framebuffer.
#include <epoxy/gl.h>

#include <gtest/gtest.h>

#include <assimp/Exporter.hpp>
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <glm/gtc/matrix_transform.hpp>

#include <filesystem>
#include <stdexcept>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Assets/PackageTestSupport.h"
#include "Engine/Graphics/GlTestFixture.h"
#include "Engine/Graphics/ShaderProgram.h"
#include "Engine/Graphics/Texture2D.h"
#include "Engine/Models/MeshSet.h"
#include "Engine/Models/SkinnedModel.h"
#include "Engine/Testing/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace Vorn::Models;
using Vorn::Testing::ReadBytes;
using Vorn::Testing::TempDir;
using Vorn::Testing::WriteBytes;

// Loads small fixture models through SkinnedModel and checks the resulting tables, textures, error
// messages and drawn pixels. The fixtures build on each other: one sets the asset root and empties
// the mounted packages around each test, and a second adds a linked skinning shader and a freshly
// loaded rig. Drawing tests change the model or its pose, render into the 64 x 64 target, then
// read single pixels back at points given in model space. The CollectNodeMeshes tests run on
// Assimp scenes without a GL fixture. Relative model paths resolve against the asset root, so they
// depend on the fixture's set-up having run first.
const fs::path kFixtures = "Tests/fixtures/models";

// Turns a load into a string so that a test can compare the whole message. The model lives inside
// the try block, so whatever a failed load had already built is destroyed before the message is
// compared. Only std::runtime_error is caught; another exception type would escape and fail the
// test.
std::string LoadError(const std::string& path) {
    try {
        SkinnedModel model;
        model.Load(path, false);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(loaded)";
}

// Points the global asset root at the source tree, which is what lets the relative fixture paths
// resolve. The mount list is global too, so it is emptied both before and after a test: a package
// mounted by one test can't answer the file lookups of the next.
class SkinnedModelTest : public Vorn::Testing::GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        Vorn::Package::AssetRoot = Vorn::Testing::SourceDir();
        Vorn::Package::Mounted().clear();
    }
    void TearDown() override {
        Vorn::Package::Mounted().clear();
        GlFixture::TearDown();
    }
};

// What every copy of the rig must hold, whatever format it came in.
void ExpectRig(const SkinnedModel& model, const std::string& format, bool keys) {
    SCOPED_TRACE(format);
    // A failed ASSERT here leaves only this helper, not the test that called it. It still protects
    // the indexing of meshes[0] below, but the caller goes on with its next statement.
    ASSERT_EQ(model.meshes.size(), 1u);
    const ModelMesh& mesh = model.meshes[0];
    EXPECT_EQ(mesh.name, "Body") << "the mesh takes the name of the node that draws it";
    // Four triangles of three indices each.
    EXPECT_EQ(mesh.indexCount, 12);
    EXPECT_TRUE(glIsVertexArray(mesh.vertexArray));
    // The tint channels double as the expected pixel values of the drawing tests: 0.8, 0.6 and 0.4
    // of 255 are 204, 153 and 102, or CC, 99 and 66 in hex.
    EXPECT_NEAR(mesh.tint.r, 0.8f, 1e-5f);
    EXPECT_NEAR(mesh.tint.g, 0.6f, 1e-5f);
    EXPECT_NEAR(mesh.tint.b, 0.4f, 1e-5f);
    ASSERT_TRUE(mesh.texture);
    EXPECT_EQ(mesh.texture->width, 2);
    EXPECT_EQ(fs::path(mesh.texture->path).filename(), "rig.png") << "beside the model file";

    ASSERT_EQ(model.bones.size(), 2u);
    // The order of the bones is left open; each one only has to point at a valid node with one of
    // the two names.
    for (const ModelBone& bone : model.bones) {
        ASSERT_GE(bone.node, 0);
        const std::string& name = model.nodes[bone.node].name;
        EXPECT_TRUE(name == "Hips" || name == "Arm") << name;
        // The Arm joint rests at y = 1, so the matrix that takes a vertex back into the joint's
        // space moves it by -1. A matrix copied without transposing would have that -1 in the
        // bottom row and 0 here.
        if (name == "Arm") EXPECT_NEAR(bone.offset[3].y, -1.0f, 1e-5f) << "the bind-pose inverse, transposed";
    }
    ASSERT_EQ(model.clips.size(), 2u);
    EXPECT_EQ(model.FindClip("Idle"), 0);
    EXPECT_EQ(model.FindClip("Wave"), 1);
    EXPECT_NEAR(model.clips[1].duration, 2.0f, 1e-4f) << "seconds, not ticks";
    // Channels and their keys are checked only where the format carried them; for the others the
    // clip names, order and duration must still hold.
    if (keys) {
        const AnimationChannel& wave = model.clips[1].channels.at(0);
        EXPECT_EQ(model.nodes[wave.node].name, "Arm");
        ASSERT_EQ(wave.rotationTimes.size(), 2u);
        EXPECT_NEAR(wave.rotationTimes[1], 2.0f, 1e-4f);
        // A quarter turn about z has a half angle of 45 degrees, so z and w are both about 0.7071
        // while x and y are zero. Reading the four numbers in the wrong order would put one of
        // these values into x or y.
        EXPECT_NEAR(wave.rotations[1].z, 0.70710678f, 1e-5f) << "stored x, y, z, w";
        EXPECT_NEAR(wave.rotations[1].w, 0.70710678f, 1e-5f);
    }
    ASSERT_EQ(model.palette.size(), 2u);
    // At rest a bone's global matrix and its offset cancel out: for the Arm, one unit up and then
    // one unit down. That leaves the identity for each bone, since these loads don't ask for the
    // Z-up turn.
    for (const glm::mat4& m : model.palette)
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) EXPECT_NEAR(m[c][r], c == r ? 1.0f : 0.0f, 1e-5f) << "rest pose skins to itself";
    EXPECT_EQ(model.boundsMin, glm::vec3(-0.5f, 0, 0));
    EXPECT_EQ(model.boundsMax, glm::vec3(0.5f, 2, 0));
    EXPECT_EQ(model.center, glm::vec3(0, 1, 0));
    // Half the diagonal of the bounds: the half extents are 0.5, 1 and 0, and the root of 0.25 + 1
    // is about 1.118.
    EXPECT_NEAR(model.radius, std::sqrt(5.0f) / 2, 1e-5f);
}

TEST_F(SkinnedModelTest, LoadsTheRigFromEveryFormat) {
    SkinnedModel gltf;
    gltf.Load((kFixtures / "rig.gltf").string(), false);
    ExpectRig(gltf, "gltf", true);
    const std::vector<std::string> names = {"Rig", "Hips", "Arm", "Body"};
    // Body hangs under Rig, not under Arm, so its parent index goes back to 0 after the walk has
    // finished the Hips branch.
    const std::vector<int> parents = {-1, 0, 1, 0};
    ASSERT_EQ(gltf.nodes.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(gltf.nodes[i].name, names[i]) << "depth-first pre-order";
        EXPECT_EQ(gltf.nodes[i].parent, parents[i]);
        EXPECT_EQ(gltf.nodeIndex.at(names[i]), static_cast<int>(i));
    }
    EXPECT_EQ(gltf.nodes[2].restPosition, glm::vec3(0, 1, 0));
    EXPECT_EQ(gltf.nodes[2].restLocal[3], glm::vec4(0, 1, 0, 1)) << "translation in the fourth column";

    SkinnedModel glb;
    glb.Load((kFixtures / "rig.glb").string(), false);
    ExpectRig(glb, "glb", true);

    // FBX: written from the glTF with Assimp's own exporter (its ASCII form; Debian's binary FBX
    // writer produces files its reader refuses). The exporter keeps clips but not their keys.
    TempDir dir;
    // The importer owns the scene it returns, so it has to stay alive until the export below is
    // done.
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile((Vorn::Testing::SourceDir() / kFixtures / "rig.gltf").string(), 0);
    ASSERT_NE(scene, nullptr);
    Assimp::Exporter exporter;
    ASSERT_EQ(exporter.Export(scene, "fbxa", (dir / "rig.fbx").string()), AI_SUCCESS) << exporter.GetErrorString();
    // The picture is looked up beside the model file, so the exported copy needs its own rig.png
    // in the temporary folder.
    fs::copy_file(Vorn::Testing::SourceDir() / kFixtures / "rig.png", dir / "rig.png");
    SkinnedModel fbx;
    fbx.Load((dir / "rig.fbx").string(), false);
    ExpectRig(fbx, "fbx", false);
}

TEST_F(SkinnedModelTest, LoadsFromAPackageWithItsBufferAndTexture) {
    TempDir root;
    Vorn::Testing::FakePackage package;
    for (const char* name : {"rig.bin", "rig.gltf", "rig.png"})
        package.entries.push_back({name, ReadBytes(Vorn::Testing::SourceDir() / kFixtures / name), true});
    // Only the package is written to this folder. The path loaded below, Models/rig.gltf, has no
    // loose file behind it, so the model, its buffer and its picture can only come from the
    // entries of Models.vorn.
    WriteBytes(root / "Models.vorn", Vorn::Testing::BuildPackage(package));
    Vorn::Package::MountFolder(root.Path(), {});
    SkinnedModel model;
    model.Load((root / "Models/rig.gltf").string(), false);
    ExpectRig(model, "package", true);
}

TEST_F(SkinnedModelTest, StaticAndEmbeddedMaterials) {
    SkinnedModel crate;
    crate.Load((kFixtures / "crate.obj").string(), false);
    ASSERT_EQ(crate.meshes.size(), 1u);
    EXPECT_EQ(crate.meshes[0].name, "Crate");
    EXPECT_EQ(crate.meshes[0].tint, glm::vec3(0.5f, 0.25f, 1.0f)) << "the diffuse colour when there is no base colour";
    EXPECT_TRUE(crate.meshes[0].texture) << "map_Kd";
    // Two triangles of three indices. The same file read without import flags keeps four indices,
    // as the test of CollectNodeMeshes below shows.
    EXPECT_EQ(crate.meshes[0].indexCount, 6) << "the quad is triangulated";
    EXPECT_TRUE(crate.bones.empty());
    EXPECT_TRUE(crate.palette.empty());
    EXPECT_TRUE(crate.clips.empty());
    EXPECT_EQ(crate.height, 0.0f);

    SkinnedModel sheet;
    sheet.Load((kFixtures / "embedded.gltf").string(), false);
    ASSERT_EQ(sheet.meshes.size(), 1u);
    EXPECT_FALSE(sheet.meshes[0].texture) << "embedded textures (\"*0\") are not used";
    EXPECT_NEAR(sheet.meshes[0].tint.b, 0.6f, 1e-5f);
    EXPECT_EQ(sheet.meshes[0].name, "Sheet");
}

// Two meshes, each a triangle, whose one material names picture.png beside the file.
const char* kTwoMeshesOnePicture = R"({"asset": {"version": "2.0"}, "scene": 0,
 "scenes": [{"nodes": [0, 1]}],
 "nodes": [{"name": "Left", "mesh": 0}, {"name": "Right", "mesh": 1, "translation": [2, 0, 0]}],
 "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "material": 0}]},
            {"primitives": [{"attributes": {"POSITION": 0}, "material": 0}]}],
 "materials": [{"pbrMetallicRoughness": {"baseColorTexture": {"index": 0}}}],
 "textures": [{"source": 0}], "images": [{"uri": "picture.png"}],
 "buffers": [{"byteLength": 36, "uri": "data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA"}],
 "bufferViews": [{"buffer": 0, "byteLength": 36}],
 "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3",
                "min": [0, 0, 0], "max": [1, 1, 0]}]})";

TEST_F(SkinnedModelTest, APictureIsOneTextureForEveryMeshAndModelOfAShelf) {
    TempDir dir;
    WriteBytes(dir / "two.gltf", kTwoMeshesOnePicture);
    fs::copy_file(Vorn::Testing::SourceDir() / kFixtures / "rig.png", dir / "picture.png");

    SkinnedModel alone;
    alone.Load((dir / "two.gltf").string(), false);
    ASSERT_EQ(alone.meshes.size(), 2u);
    ASSERT_TRUE(alone.meshes[0].texture);
    // This compares the pointers, so it asks for the very same texture object and not just an
    // equal picture.
    EXPECT_EQ(alone.meshes[0].texture, alone.meshes[1].texture) << "one load shares its pictures without a shelf";

    TextureShelf shelf;
    SkinnedModel first, second, apart;
    first.Load((dir / "two.gltf").string(), false, &shelf);
    second.Load((dir / "two.gltf").string(), false, &shelf);
    apart.Load((dir / "two.gltf").string(), false);
    ASSERT_EQ(shelf.size(), 1u);
    // A reference into the shelf stays valid while later loads add entries, because inserting into
    // a std::map doesn't move the existing ones.
    const std::shared_ptr<Texture2D>& picture = shelf.begin()->second;
    EXPECT_EQ(fs::path(shelf.begin()->first).filename(), "picture.png");
    for (const SkinnedModel* model : {&first, &second}) EXPECT_EQ(model->meshes[1].texture, picture);
    EXPECT_NE(apart.meshes[0].texture, picture) << "a load without the shelf makes its own";
    EXPECT_EQ(picture->width, 2);

    // A picture that cannot be read leaves no empty place on the shelf: a later load finds the
    // file mended rather than a missing texture.
    TempDir broken;
    WriteBytes(broken / "two.gltf", kTwoMeshesOnePicture);
    WriteBytes(broken / "picture.png", "not a picture");
    SkinnedModel failed;
    // The failing load is given the shared shelf on purpose: its picture has a new path, so an
    // entry made before the read had succeeded would show up as a second one.
    EXPECT_THROW(failed.Load((broken / "two.gltf").string(), false, &shelf), std::runtime_error);
    EXPECT_EQ(shelf.size(), 1u);
    fs::copy_file(dir / "picture.png", broken / "picture.png", fs::copy_options::overwrite_existing);
    SkinnedModel mended;
    mended.Load((broken / "two.gltf").string(), false, &shelf);
    ASSERT_TRUE(mended.meshes[0].texture);
    EXPECT_EQ(mended.meshes[0].texture->width, 2);
    // The repaired picture has the same bytes as the first one but lies in another folder. The
    // shelf goes by path, so it gets an entry of its own.
    EXPECT_EQ(shelf.size(), 2u);
}

TEST_F(SkinnedModelTest, HeightInTheZUpWorld) {
    SkinnedModel yUp;
    yUp.Load((kFixtures / "rig.gltf").string(), false);
    EXPECT_EQ(yUp.height, 0.0f) << "every node origin has z = 0";
    SkinnedModel zUp;
    zUp.Load((kFixtures / "rig.gltf").string(), true);
    // Height is measured along z. The turn takes the Arm's origin from (0, 1, 0) to (0, 0, 1),
    // while without it the same origin has z = 0.
    EXPECT_NEAR(zUp.height, 1.0f, 1e-6f) << "the Arm joint one unit up";
    // The third column shows where the file's z axis goes: to -y. Together with y going to z, that
    // is a quarter turn about x, not a swap of axes, which would mirror the model.
    EXPECT_EQ(zUp.root[2], glm::vec4(0, -1, 0, 0));
    EXPECT_NEAR(zUp.palette[1][3].z, 0.0f, 1e-6f);
    // At rest a palette matrix comes down to the root alone, so the top of the arm at (0, 2, 0)
    // lands at z = 2.
    EXPECT_NEAR(glm::vec3(zUp.palette[1] * glm::vec4(0, 2, 0, 1)).z, 2.0f, 1e-5f) << "root goes in front of each bone";
}

TEST_F(SkinnedModelTest, FailuresNameTheFile) {
    const std::string missing = (Vorn::Testing::SourceDir() / kFixtures / "missing.gltf").string();
    // rfind with position 0 can only match at the start, so this is a prefix test. The importer's
    // own text between the brackets is left open.
    EXPECT_EQ(LoadError((kFixtures / "missing.gltf").string()).rfind("Cannot load skinned model: " + missing + " (", 0), 0u);
    const std::string broken = LoadError((kFixtures / "broken.gltf").string());
    EXPECT_EQ(broken.rfind("Cannot load skinned model: " + (Vorn::Testing::SourceDir() / kFixtures / "broken.gltf").string() + " (", 0), 0u) << broken;
    EXPECT_EQ(broken.back(), ')');
    // A RAW scene whose empty groups leave null child nodes, and a scene of nodes only that
    // the importer marks incomplete: both say why.
    const std::string nullNode = (Vorn::Testing::SourceDir() / kFixtures / "null-node.raw").string();
    EXPECT_EQ(LoadError((kFixtures / "null-node.raw").string()),
              "Cannot load skinned model: " + nullNode + " (the scene has a null node)");
    const std::string nodesOnly = (Vorn::Testing::SourceDir() / kFixtures / "nodes-only.gltf").string();
    EXPECT_EQ(LoadError((kFixtures / "nodes-only.gltf").string()),
              "Cannot load skinned model: " + nodesOnly + " (the scene is incomplete)");
    EXPECT_EQ(LoadError((kFixtures / "points.obj").string()),
              "Skinned model contains no meshes: " + (Vorn::Testing::SourceDir() / kFixtures / "points.obj").string());

    TempDir dir;
    fs::copy_file(Vorn::Testing::SourceDir() / kFixtures / "rig.gltf", dir / "rig.gltf");
    // With the buffer copied and the picture left out, the load gets past the geometry and fails
    // at the texture.
    fs::copy_file(Vorn::Testing::SourceDir() / kFixtures / "rig.bin", dir / "rig.bin");
    EXPECT_EQ(LoadError((dir / "rig.gltf").string()).rfind("Cannot load texture: " + (dir / "rig.png").string(), 0), 0u)
        << "the texture's own message";
    // A texture of zero height names that reason too.
    Vorn::Testing::WriteBytes(dir / "rig.png", "P6\n4 0\n255\n");
    EXPECT_EQ(LoadError((dir / "rig.gltf").string()),
              "Cannot load texture: " + (dir / "rig.png").string() + " (picture has zero width or height)");
    fs::remove(dir / "rig.png");
    // LoadError destroys its model, so this case keeps one outside the try to look at its state
    // after the throw. The picture is removed first so that the load fails at the texture again.
    SkinnedModel failed;
    EXPECT_THROW(failed.Load((dir / "rig.gltf").string(), false), std::runtime_error);
    EXPECT_TRUE(failed.meshes.empty()) << "no record without its buffers";
    // Also covers the failed loads above: an error flag left by one of them would still be waiting
    // here.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// GPU skinning with the five attribute locations, "bones", "tint" and "useTexture".
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 texCoord;
layout(location = 2) in vec3 normal;
layout(location = 3) in ivec4 boneIndices;
layout(location = 4) in vec4 boneWeights;
uniform mat4 model;
uniform mat3 uNormalMat;
uniform mat4 bones[8];
out vec2 uv;
void main() {
    mat4 skin = boneWeights.x * bones[boneIndices.x] + boneWeights.y * bones[boneIndices.y] +
                boneWeights.z * bones[boneIndices.z] + boneWeights.w * bones[boneIndices.w];
    uv = texCoord + vec2(0.0 * (uNormalMat * normal).x);
    gl_Position = model * skin * vec4(position, 1.0);
}
)";
// With useTexture at 0 the result is the plain tint, otherwise the texel times the tint. Alpha
// stays 1 for an opaque texel, so a drawn pixel differs from the cleared value 0 even when its
// colour is black.
const char* kFragment = R"(#version 330 core
in vec2 uv;
uniform vec3 tint;
uniform int useTexture;
uniform sampler2D diffuse;
out vec4 colour;
void main() { colour = vec4(tint, 1.0) * (useTexture == 1 ? texture(diffuse, uv) : vec4(1.0)); }
)";

// The null length array tells GL that the source is null-terminated. The returned shader belongs
// to the caller, which deletes it after linking.
unsigned Compile(GLenum kind, const char* source) {
    const unsigned shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    Vorn::Gl::CompileShader(const_cast<unsigned*>(&shader));
    return shader;
}

// Model space x in -2..2 and y in -0.5..2.5 fill the 64 x 64 target.
const glm::mat4 kView = glm::scale(glm::mat4(1.0f), glm::vec3(0.5f, 2.0f / 3.0f, 1.0f)) *
                        glm::translate(glm::mat4(1.0f), glm::vec3(0, -1, 0));

// Gives each test its own linked program and its own loaded rig, so a test may pose the model,
// drop its texture or hide its mesh without touching the others.
class SkinnedDrawTest : public SkinnedModelTest {
protected:
    void SetUp() override {
        SkinnedModelTest::SetUp();
        // A skip raised in the base SetUp returns only from that function, so it has to be checked
        // here before the GL calls below.
        if (IsSkipped()) return;
        unsigned vs = Compile(GL_VERTEX_SHADER, kVertex), fs = Compile(GL_FRAGMENT_SHADER, kFragment);
        glAttachShader(program.program, vs);
        glAttachShader(program.program, fs);
        program.Link();
        // A shader still attached to a program is only marked for deletion, so the linked program
        // keeps working.
        glDeleteShader(vs);
        glDeleteShader(fs);
        model.Load((kFixtures / "rig.gltf").string(), false);
    }
    uint32_t PixelAt(float x, float y) {
        // Follows the path of a vertex from model space to the target. For (-0.25, 0.25) the clip
        // position is (-0.125, -0.5), which gives pixel (28, 16). The view has no perspective, so
        // no division by w is needed. Points must stay below the right and top edges: x = 2 would
        // give column 64, one past the last.
        const glm::vec4 ndc = kView * glm::vec4(x, y, 0, 1);
        return Context().Pixel(static_cast<int>((ndc.x * 0.5f + 0.5f) * 64), static_cast<int>((ndc.y * 0.5f + 0.5f) * 64));
    }
    // Clears to all zero first, so a pixel of 0 means that nothing was drawn there. The program is
    // put in use before Draw, which requires it. The shader has no separate view or projection, so
    // kView goes in as the model matrix.
    void Render(const std::string& overrideName = {}, unsigned overrideTexture = 0) {
        glViewport(0, 0, 64, 64);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        program.Use();
        model.Draw(program, kView, overrideName, overrideTexture);
    }
    ShaderProgram program;
    SkinnedModel model;
};

TEST_F(SkinnedDrawTest, PosedArmMovesOnScreen) {
    Render();
    // glTF counts v from the top of the picture, so the lower half of the strip samples its top
    // row (red, green), times the tint.
    EXPECT_EQ(PixelAt(-0.25f, 0.25f), 0xCC0000FFu) << "red texel x tint (0.8, 0.6, 0.4)";
    EXPECT_EQ(PixelAt(0.25f, 0.25f), 0x009900FFu) << "green texel x tint";
    EXPECT_NE(PixelAt(0.0f, 1.8f), 0u) << "the arm stands up at rest";
    EXPECT_EQ(PixelAt(-0.8f, 1.0f), 0u);

    // Wave at its end: the arm swings a quarter turn to the left about the elbow.
    model.EvaluatePose(model.FindClip("Wave"), 2.0f, false, 1.0f);
    Render();
    EXPECT_EQ(PixelAt(0.0f, 1.8f), 0u) << "nothing left where the arm stood";
    // The point is the turned image of the one above: (0, 1.8) lies 0.8 over the elbow at (0, 1),
    // and a quarter turn to the left takes it to (-0.8, 1).
    EXPECT_NE(PixelAt(-0.8f, 1.0f), 0u) << "the arm now lies to the left";
    EXPECT_EQ(PixelAt(-0.25f, 0.25f), 0xCC0000FFu) << "the hips part does not move";
}

// Point clouds and wireframes (glTF modes 0 and 1) once reached the triangle index buffer and
// drew stray triangles over the points' and lines' corners.
TEST_F(SkinnedDrawTest, PointsAndLinesDrawNoTriangles) {
    const std::string file = (Vorn::Testing::SourceDir() / kFixtures / "wire.gltf").string();
    SkinnedModel wire;
    // Both loads run inside one capture, so a second report for the same file would appear in the
    // compared text.
    testing::internal::CaptureStderr();
    wire.Load((kFixtures / "wire.gltf").string(), false);
    SkinnedModel again;
    again.Load((kFixtures / "wire.gltf").string(), false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "model " + file + ": skipped 7 point and line faces; meshes without triangles: Cloud, Wire\n")
        << "one line for the file, however often it loads";
    ASSERT_EQ(wire.meshes.size(), 1u);
    EXPECT_EQ(wire.meshes[0].name, "FaceNode");
    EXPECT_EQ(wire.meshes[0].indexCount, 3);

    glViewport(0, 0, 64, 64);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    program.Use();
    // A vertex without influence is bound wholly to bone 0, and uniforms are zero after linking.
    // With no matrix in place such a vertex would collapse to zero, and the empty pixels below
    // would prove nothing. All eight places of the shader's array are filled.
    std::vector<glm::mat4> identity(8, glm::mat4(1.0f));
    // The program has to be in use already, since this sets a uniform of the current program. The
    // matrices lie one after another in column order, so they are passed without transposing.
    glUniformMatrix4fv(program.Uniform("bones[0]"), 8, GL_FALSE, &identity[0][0][0]);
    wire.Draw(program, kView, {}, 0);
    // White is the default tint without a texture. This check also shows that the draw worked,
    // which gives the two empty pixels their meaning.
    EXPECT_EQ(PixelAt(0.0f, 0.0f), 0xFFFFFFFFu) << "the triangle";
    EXPECT_EQ(PixelAt(-1.2f, 0.5f), 0u) << "no triangle over the points";
    EXPECT_EQ(PixelAt(0.8f, 0.5f), 0u) << "no triangle over the lines";

    // OBJ: "p" and "l" statements, and an object holding a face and an edge.
    SkinnedModel obj;
    testing::internal::CaptureStderr();
    obj.Load((kFixtures / "wire.obj").string(), false);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("meshes without triangles: Cloud, Wire\n"), std::string::npos) << said;
    ASSERT_EQ(obj.meshes.size(), 2u);
    // Includes the object that mixes a face and an edge: its triangle stays and the edge adds no
    // indices.
    for (const ModelMesh& mesh : obj.meshes) EXPECT_EQ(mesh.indexCount, 3) << mesh.name;
    EXPECT_EQ(obj.meshes[1].name, "Mixed");

    // A file of points alone has nothing to draw.
    TempDir dir;
    WriteBytes(dir / "cloud.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\np 1 2 3\nl 1 2\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadError((dir / "cloud.obj").string()), "Skinned model contains no meshes: " + (dir / "cloud.obj").string());
    // The report must come out even though the load ends in an exception.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("model " + (dir / "cloud.obj").string() + ": skipped "),
              std::string::npos);
}

TEST(CollectNodeMeshes, LeavesOutPointsAndLinesAndNamesWhatItLeftOut) {
    for (const char* name : {"wire.gltf", "wire.obj"}) {
        SCOPED_TRACE(name);
        Assimp::Importer importer;
        const aiScene* scene =
            importer.ReadFile((Vorn::Testing::SourceDir() / kFixtures / name).string(), aiProcess_Triangulate);
        ASSERT_NE(scene, nullptr) << importer.GetErrorString();
        MeshSet set;
        CollectNodeMeshes(scene, scene->mRootNode, glm::mat4(1.0f), set);
        ASSERT_FALSE(set.meshes.empty());
        for (const MeshData& mesh : set.meshes) {
            EXPECT_EQ(mesh.indices.size(), 3u) << mesh.name;
            // The indices must still fit the mesh's own vertex list after faces have been left
            // out.
            for (uint32_t index : mesh.indices) EXPECT_LT(index, mesh.positions.size());
        }
        EXPECT_EQ(set.skipped.meshes, (std::vector<std::string>{"Cloud", "Wire"}));
        EXPECT_EQ(SkippedFacesLine("x.gltf", set.skipped).rfind("model x.gltf: skipped ", 0), 0u);
    }
    // Nothing left out gives an empty line, so the caller has nothing to print. The next two cases
    // show that each half of the message appears only when it has something to say, and that an
    // empty name gets a placeholder.
    EXPECT_EQ(SkippedFacesLine("x.gltf", {}), "");
    EXPECT_EQ(SkippedFacesLine("x.gltf", {{"A", ""}, 0}), "model x.gltf: skipped meshes without triangles: A, (unnamed)");
    EXPECT_EQ(SkippedFacesLine("x.gltf", {{}, 2}), "model x.gltf: skipped 2 point and line faces");
}

TEST_F(SkinnedDrawTest, OverrideTextureReplacesTheNamedMesh) {
    unsigned blue = 0;
    glGenTextures(1, &blue);
    glBindTexture(GL_TEXTURE_2D, blue);
    const uint8_t texel[4] = {0, 0, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);

    Render("Body", blue);
    EXPECT_EQ(PixelAt(-0.25f, 0.25f), 0x000066FFu) << "override texel x tint";
    Render("Body", 0);
    // Needs both halves of the override: the name matches here, but the id 0 leaves the mesh's own
    // texture in place.
    EXPECT_EQ(PixelAt(-0.25f, 0.25f), 0xCC0000FFu) << "texture 0 overrides nothing";
    Render("BodyMesh", blue);
    EXPECT_EQ(PixelAt(-0.25f, 0.25f), 0xCC0000FFu) << "the file's mesh name is not the mesh's name";

    // An untextured mesh with an override draws textured.
    model.meshes[0].texture.reset();
    Render();
    EXPECT_EQ(PixelAt(-0.25f, 0.25f), 0xCC9966FFu) << "tint alone";
    Render("Body", blue);
    EXPECT_EQ(PixelAt(-0.25f, 0.25f), 0x000066FFu) << "useTexture 1 with the override";
    model.meshes[0].visible = false;
    Render();
    EXPECT_EQ(PixelAt(-0.25f, 0.25f), 0u) << "invisible meshes are skipped";
    // Draw takes a bare id, and the test that created the texture also deletes it.
    glDeleteTextures(1, &blue);
}

TEST(CollectNodeMeshes, BakesWorldTransformsAndMarkers) {
    Assimp::Importer importer;
    // No import flags, so the quad reaches CollectNodeMeshes as one face with four corners.
    const aiScene* scene = importer.ReadFile((Vorn::Testing::SourceDir() / kFixtures / "crate.obj").string(), 0);
    ASSERT_NE(scene, nullptr);
    MeshSet set;
    // A quarter turn about z, then one unit along x.
    const glm::mat4 parent = glm::translate(glm::mat4(1.0f), glm::vec3(1, 0, 0)) *
                             glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(0, 0, 1));
    CollectNodeMeshes(scene, scene->mRootNode, parent, set);
    ASSERT_EQ(set.meshes.size(), 1u);
    const MeshData& mesh = set.meshes[0];
    EXPECT_EQ(mesh.name, "Crate");
    EXPECT_EQ(mesh.materialName, "Wood");
    EXPECT_EQ(mesh.colour, glm::vec3(0.5f, 0.25f, 1.0f));
    ASSERT_EQ(mesh.positions.size(), 4u);
    // (2, 1, 0) turns to (-1, 2, 0), then moves to (0, 2, 0).
    EXPECT_NEAR(mesh.positions[2].x, 0.0f, 1e-5f);
    EXPECT_NEAR(mesh.positions[2].y, 2.0f, 1e-5f);
    // The parent maps (x, y) to (1 - y, x). A quad from 0 to 2 in x and 0 to 1 in y therefore
    // covers 0 to 1 in x and 0 to 2 in y, so these are the bounds of the moved positions and not
    // of the file's.
    EXPECT_NEAR(mesh.boundsMin.x, 0.0f, 1e-5f);
    EXPECT_NEAR(mesh.boundsMax.x, 1.0f, 1e-5f);
    EXPECT_NEAR(mesh.boundsMax.y, 2.0f, 1e-5f);
    // A normal along z is unchanged by a turn about z, and the shift along x must not reach it
    // because a normal is a direction.
    EXPECT_NEAR(glm::length(mesh.normals[0] - glm::vec3(0, 0, 1)), 0.0f, 1e-5f);
    EXPECT_EQ(mesh.texCoords[2], glm::vec2(1, 1));
    EXPECT_EQ(mesh.indices.size(), 4u) << "the caller's import flags decide triangulation";
    ASSERT_EQ(set.markers.size(), 1u) << "the named root node without meshes";
    EXPECT_EQ(set.markers[0].name, "crate.obj");
    EXPECT_NEAR(set.markers[0].position.x, 1.0f, 1e-6f);

    // Bones and joints without meshes become markers at their world positions.
    const aiScene* rig = importer.ReadFile((Vorn::Testing::SourceDir() / kFixtures / "rig.gltf").string(), 0);
    ASSERT_NE(rig, nullptr);
    MeshSet rigSet;
    CollectNodeMeshes(rig, rig->mRootNode, glm::mat4(1.0f), rigSet);
    // Rig, Hips and Arm; Body draws a mesh and so leaves no marker. Arm comes last because parents
    // are visited before their children.
    ASSERT_EQ(rigSet.markers.size(), 3u);
    EXPECT_EQ(rigSet.markers[2].name, "Arm");
    EXPECT_EQ(rigSet.markers[2].position, glm::vec3(0, 1, 0));
    ASSERT_EQ(rigSet.meshes.size(), 1u);
    // Here the mesh keeps the file's mesh name, whereas SkinnedModel calls the same mesh Body
    // after its node.
    EXPECT_EQ(rigSet.meshes[0].name, "BodyMesh");
    EXPECT_EQ(rigSet.meshes[0].indices.size(), 12u);
}

}  // namespace
