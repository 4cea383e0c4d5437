// Map import and the world queries, on small generated glTF files and a real GL context.
#include <gtest/gtest.h>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Testing/GLTestContext.h"
#include "Games/Veyl/World/MapFixture.h"
#include "Games/Veyl/World/Textures.h"
#include "Games/Veyl/World/WorldMap.h"

namespace {

using namespace Veyl;
using Veyl::Testing::BoxMesh;
using Veyl::Testing::FixtureMesh;
using Veyl::Testing::FloorMesh;
using Veyl::Testing::WriteMap;

// Holds the GL context that each WorldMap in these tests needs. The maps are locals of the test
// body, so they are destroyed before the fixture, while the context still exists.
class VeylMap : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so no test reaches a GpuMesh
        // without a context.
        if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
        gl = std::make_unique<Vorn::Testing::GLTestContext>();
    }
    // Writes the meshes as a map file and loads it.
    bool Load(WorldMap& map, const std::vector<FixtureMesh>& meshes) {
        WriteMap(dir / "map.gltf", meshes);
        return map.Load(dir / "map.gltf");
    }
    // Gives the first mesh of that name, or null. The pointer goes into map.meshes, so another
    // Load on the same map invalidates it.
    const MapMesh* Find(const WorldMap& map, const std::string& name) {
        for (const MapMesh& m : map.meshes)
            if (m.name == name) return &m;
        return nullptr;
    }
    std::unique_ptr<Vorn::Testing::GLTestContext> gl;
    Vorn::Testing::TempDir dir{"veyl-map"};
};

// The near misses matter as much as the matches: "glass_solid" without its last underscore is
// plain glass, a capital letter breaks the match, and "walls" lacks the underscore.
TEST(VeylMapKinds, PrefixesInTheirOrder) {
    const std::pair<const char*, MapMeshKind> cases[] = {
        {"floor_", MapMeshKind::floor},           {"floor_tiles", MapMeshKind::floor},
        {"wall_n", MapMeshKind::wall},            {"glass_solid_cooler", MapMeshKind::glassSolid},
        {"glass_window", MapMeshKind::glass},     {"glass_solid", MapMeshKind::glass},
        {"layer2020_x", MapMeshKind::layer2020}, {"voidsolid_a", MapMeshKind::voidSolid},
        {"voidclimax_a", MapMeshKind::voidClimax}, {"Floor_x", MapMeshKind::plain},
        {"walls", MapMeshKind::plain},            {"", MapMeshKind::plain},
    };
    for (const auto& [name, kind] : cases) EXPECT_EQ(KindFromName(name), kind) << name;
}

TEST_F(VeylMap, CollisionFromNamesAndThinWallsGrow) {
    WorldMap map;
    // Two triangles in one floor mesh: the first has z = 0 at every corner and stands upright, the
    // second lies flat at y = 0.
    FixtureMesh vertical{"floor_ramp", "m_carpet", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}},
                         {0, 1, 2, 3, 4, 5}};
    // The order of this list matters, because the wall boxes are checked by position below.
    ASSERT_TRUE(Load(map, {FloorMesh("floor_", 0, 0, 2, 2, 0), vertical,
                           BoxMesh("wall_thin", "m_brick_wall", {0, 0, 0}, {0.02f, 2, 3}),
                           BoxMesh("wall_post", "m_brick_wall", {5, 0, 5}, {5.02f, 2, 5.02f}),
                           BoxMesh("glass_solid_case", "m_x", {0, 0, 0}, {1, 1, 1}),
                           BoxMesh("glass_pane", "m_x", {0, 0, 0}, {1, 1, 1}),
                           BoxMesh("layer2020_sign", "m_x", {0, 0, 0}, {1, 1, 1}),
                           BoxMesh("voidsolid_edge", "m_x", {0, 0, 0}, {1, 1, 1}),
                           BoxMesh("voidclimax_rift", "m_x", {0, 0, 0}, {1, 1, 1})}));
    EXPECT_TRUE(map.loaded);
    ASSERT_EQ(map.meshes.size(), 9u);
    EXPECT_EQ(Find(map, "floor_")->kind, MapMeshKind::floor);
    EXPECT_FALSE(Find(map, "floor_")->castShadow) << "floors never cast shadows";
    EXPECT_EQ(Find(map, "glass_solid_case")->kind, MapMeshKind::glassSolid);
    // The flat quad gives two triangles; of the ramp only the flat one counts.
    EXPECT_EQ(map.floorTriangles.size(), 3u);
    // Boxes: the two walls, glass_solid, layer2020 and voidsolid; plain glass and voidclimax none.
    ASSERT_EQ(map.wallBoxes.size(), 5u);
    const WallBox& thin = map.wallBoxes[0];
    // 0.02 is under the 0.08 limit, so 0.05 is added on both sides: 0.02 + 0.1 = 0.12. The 3.0
    // along z is far above the limit and stays.
    EXPECT_NEAR(thin.max.x - thin.min.x, 0.12f, 1e-5f);
    EXPECT_NEAR(thin.max.z - thin.min.z, 3.0f, 1e-5f);
    EXPECT_NEAR(thin.max.y - thin.min.y, 2.0f, 1e-5f);
    const WallBox& post = map.wallBoxes[1];
    // The post is thin in x and in z, so each axis grows on its own.
    EXPECT_NEAR(post.max.x - post.min.x, 0.12f, 1e-5f);
    EXPECT_NEAR(post.max.z - post.min.z, 0.12f, 1e-5f);
    EXPECT_TRUE(map.wallBoxes[3].layer2020);
    EXPECT_TRUE(map.wallBoxes[4].voidSolid);
    EXPECT_FALSE(map.wallBoxes[4].layer2020);
}

TEST_F(VeylMap, MaterialsSetTextureKeysAndTags) {
    WorldMap map;
    // The numbers in the tags are hundredths: em50 makes the emission half of the mesh colour, so
    // (1, 0.5, 0) gives (0.5, 0.25, 0), and ao40 gives 0.4.
    FixtureMesh coloured = BoxMesh("glow", "m_lamp__em50_ao40", {0, 0, 0}, {1, 1, 1});
    coloured.colour = {1, 0.5f, 0};
    // "m_" has nothing after its prefix, so that mesh keeps the default key.
    ASSERT_TRUE(Load(map, {BoxMesh("brick", "m_brick_wall__wet_a80", {0, 0, 0}, {1, 1, 1}), coloured,
                           BoxMesh("anon", "m_", {0, 0, 0}, {1, 1, 1})}));
    const MapMesh* brick = Find(map, "brick");
    ASSERT_NE(brick, nullptr);
    EXPECT_EQ(brick->textureKey, "brick_wall");
    EXPECT_TRUE(brick->wet);
    EXPECT_FLOAT_EQ(brick->alpha, 0.8f);
    // The name "brick" has no kind prefix, so this comes from the material name and not from the
    // floor rule.
    EXPECT_FALSE(brick->castShadow);
    const MapMesh* glow = Find(map, "glow");
    EXPECT_NEAR(glow->emissive.x, 0.5f, 1e-6f);
    EXPECT_NEAR(glow->emissive.y, 0.25f, 1e-6f);
    EXPECT_NEAR(glow->emissive.z, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(glow->aoBottom, 0.4f);
    EXPECT_EQ(Find(map, "anon")->textureKey, "white");
    ASSERT_NE(brick->gpu, nullptr);
    // Six faces of two triangles, three indices each.
    EXPECT_EQ(brick->gpu->indexCount, 36);
}

TEST_F(VeylMap, FailedLoadsReportAndStayUnloaded) {
    WorldMap map;
    // A tag whose number does not read makes the whole load fail, keeping what came before.
    testing::internal::CaptureStderr();
    // The floor goes first, so one complete mesh is already stored when the second one's material
    // name throws.
    EXPECT_FALSE(Load(map, {FloorMesh("floor_a", 0, 0, 1, 1, 0), BoxMesh("bad", "m_x__emzz", {0, 0, 0}, {1, 1, 1})}));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[veyl] Map load failed ("), std::string::npos) << err;
    EXPECT_NE(err.find("): invalid stof argument"), std::string::npos) << err;
    EXPECT_FALSE(map.loaded);
    EXPECT_EQ(map.meshes.size(), 1u);

    // Only lines and points: nothing to draw.
    FixtureMesh lines{"wire", "m_x", {{0, 0, 0}, {1, 0, 0}}, {0, 1}, 1};
    WriteMap(dir / "lines.gltf", {lines});
    try {
        // Calls LoadMap directly, since WorldMap::Load turns both errors into the same false
        // result.
        LoadMap(dir / "lines.gltf");
        ADD_FAILURE() << "a map of lines loaded";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Map file contains no meshes: ", 0), 0u) << e.what();
    }
    try {
        LoadMap(dir / "absent.gltf");
        ADD_FAILURE() << "a missing map loaded";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Cannot load map file: ", 0), 0u) << e.what();
    }
    testing::internal::CaptureStderr();
    EXPECT_FALSE(map.Load(dir / "absent.gltf"));
    testing::internal::GetCapturedStderr();
    // The floor kept by the first failed load is gone: Load clears the lists before it opens the
    // file.
    EXPECT_TRUE(map.meshes.empty());
    // With no floor triangles left, the height passed in comes back unchanged.
    EXPECT_EQ(map.FloorHeight(0.5f, 0.5f, 1.25f), 1.25f);
}

TEST_F(VeylMap, FloorHeightTakesStepsUpTo036) {
    WorldMap map;
    // The step and the high floor both lie over the ground, so each query there has two candidates
    // and must choose by height.
    ASSERT_TRUE(Load(map, {FloorMesh("floor_ground", -5, -5, 5, 5, 0), FloorMesh("floor_step", 1, 0, 2, 1, 0.3f),
                           FloorMesh("floor_high", 3, 0, 4, 1, 0.4f)}));
    // Reach is 0 + 0.36, so the ground and the step at 0.3 both qualify and the higher one wins.
    EXPECT_FLOAT_EQ(map.FloorHeight(1.5f, 0.5f, 0.0f), 0.3f);
    EXPECT_FLOAT_EQ(map.FloorHeight(3.5f, 0.5f, 0.0f), 0.0f) << "0.4 above the feet is not stood on";
    // Raising the feet by 0.1 lifts the reach to 0.46, which now takes in the floor at 0.4.
    EXPECT_FLOAT_EQ(map.FloorHeight(3.5f, 0.5f, 0.1f), 0.4f);
    EXPECT_FLOAT_EQ(map.FloorHeight(9.0f, 9.0f, 0.7f), 0.7f) << "no floor under the point";
    EXPECT_FLOAT_EQ(map.FloorHeight(0.0f, 0.0f, 2.0f), 0.0f) << "the ground far below still counts";
}

TEST_F(VeylMap, PushOutOfWalls) {
    WorldMap map;
    ASSERT_TRUE(Load(map, {BoxMesh("wall_thin", "m_x", {0, 0, 0}, {0.02f, 2, 4}),
                           BoxMesh("layer2020_a", "m_x", {10, 0, 0}, {11, 2, 1}),
                           BoxMesh("wall_low", "m_x", {20, 0, 0}, {21, 0.1f, 1})}));
    // Inside the thin box (0.12 wide after growing): out through the nearer x face.
    glm::vec3 p(0.02f, 0, 2);
    // The grown box spans x from -0.05 to 0.07 with its middle at 0.01. The point at 0.02 is 0.05
    // from the nearer x face but 2 from either z face, so it leaves along x, on the high side.
    map.PushOutOfWalls(p, 0.3f, false, false);
    EXPECT_NEAR(p.x, 0.07f + 0.3f, 1e-5f);
    EXPECT_FLOAT_EQ(p.z, 2.0f);
    // Beside a box: moved to the radius along the offset.
    p = glm::vec3(-0.1f, 0, 2);
    map.PushOutOfWalls(p, 0.3f, false, false);
    // The nearest point of the box is x = -0.05, only 0.05 away, so the centre is moved out to the
    // full 0.3 on the same side.
    EXPECT_NEAR(p.x, -0.05f - 0.3f, 1e-5f);
    // Skipped layers and a box the body steps over.
    p = glm::vec3(10.5f, 0, 0.5f);
    map.PushOutOfWalls(p, 0.3f, true, false);
    EXPECT_FLOAT_EQ(p.x, 10.5f);
    p = glm::vec3(20.5f, 0, 0.5f);
    map.PushOutOfWalls(p, 0.3f, false, false);
    EXPECT_FLOAT_EQ(p.x, 20.5f);
}

// Every direction here is a unit vector along one axis, so the results are plain distances, and
// the other two axes go through the parallel case.
TEST(VeylRays, SlabsAndInside) {
    const glm::vec3 lo(0, 0, 0), hi(1, 1, 1);
    EXPECT_FLOAT_EQ(RayBoxDistance({-2, 0.5f, 0.5f}, {1, 0, 0}, 10, lo, hi), 2.0f);
    EXPECT_FLOAT_EQ(RayBoxDistance({-2, 1.5f, 0.5f}, {1, 0, 0}, 10, lo, hi), 10.0f) << "outside the y slab";
    EXPECT_FLOAT_EQ(RayBoxDistance({0.5f, 0.5f, 0.5f}, {0, 0, 1}, 10, lo, hi), 0.0f) << "from inside";
    // The box is entered at 2, past the limit of 1.5, so the limit itself comes back.
    EXPECT_FLOAT_EQ(RayBoxDistance({-2, 0.5f, 0.5f}, {1, 0, 0}, 1.5f, lo, hi), 1.5f) << "beyond the maximum";
    // Both x planes lie behind the origin, at -3 and -2, so the range that starts at 0 is empty.
    EXPECT_FLOAT_EQ(RayBoxDistance({-2, 0.5f, 0.5f}, {-1, 0, 0}, 10, lo, hi), 10.0f) << "pointing away";
}

TEST(VeylPrimitives, CubeAndQuads) {
    std::vector<MeshVertex> v;
    std::vector<uint32_t> idx;
    // Four vertices for each face: six faces for the cube, one for each quad.
    const size_t counts[3] = {24, 4, 4};
    for (int i = 0; i < 3; ++i) {
        PrimitiveGeometry(i, v, idx);
        EXPECT_EQ(v.size(), counts[i]);
        // Each group of four vertices is drawn as two triangles, which takes six indices.
        EXPECT_EQ(idx.size(), counts[i] / 4 * 6);
        for (size_t f = 0; f < v.size(); f += 4) {
            // Counter-clockwise seen from outside: the corners' winding agrees with the normal.
            const glm::vec3 n = glm::cross(v[f + 1].position - v[f].position, v[f + 2].position - v[f].position);
            EXPECT_GT(glm::dot(n, v[f].normal), 0.0f) << i << " face " << f / 4;
            EXPECT_EQ(v[f + 2].uv, glm::vec2(1, 1));
        }
    }
    PrimitiveGeometry(2, v, idx);
    // Fixes where the floor quad starts: its first corner, with uv (0, 0), is at -x and +z.
    EXPECT_EQ(v[0].position, glm::vec3(-0.5f, 0, 0.5f));
}

// Uses a wire 12 long, so each of its 12 segments covers exactly 1 in x.
TEST(VeylWires, SagAndRibbons) {
    std::vector<MeshVertex> v;
    std::vector<uint32_t> idx;
    WireDef wire;
    wire.sag = 0.5f;
    wire.b = {0, 5, 0};
    wire.a = {12, 5, 0};
    WireGeometry({wire, wire}, v, idx);
    // Two wires of 12 segments, each with two ribbons of 4 vertices: 192 in all.
    ASSERT_EQ(v.size(), 2u * 12 * 2 * 4);
    EXPECT_EQ(idx.size(), 2u * 12 * 2 * 6);
    // One wire takes 24 quads of 6 indices, so entry 144 is the first of the second wire.
    EXPECT_EQ(idx[6 * 24], 96u) << "the second wire's indices start after the first's vertices";
    // The end of segment 6 is the middle of the chord, 0.5 below it; the flat ribbon is 0.036 wide.
    const MeshVertex* flat = &v[5 * 8];
    EXPECT_NEAR((flat[2].position.y + flat[3].position.y) / 2, 4.5f, 1e-5f);
    EXPECT_NEAR(glm::length(flat[2].position - flat[3].position), 0.036f, 1e-4f);
    // Vertex 4 opens the first upright ribbon, whose normal is fixed at +x even though this wire
    // runs along x.
    EXPECT_EQ(v[4].normal, glm::vec3(1, 0, 0));
}

}  // namespace
