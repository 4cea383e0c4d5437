// The shipped maps as the game imports them: the tape scenes are modelled at least as fully as
// the apartment, their buildings have storeys of windows, the street's far side and the blocks
// behind it are built, and every picture a map names is one of the game's full-size textures.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <set>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Testing/GLTestContext.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Veyl/World/Textures.h"
#include "Games/Veyl/World/WorldMap.h"

namespace {

using namespace Veyl;

const char* const kMaps[] = {"apartment", "street", "minimart", "edge", "maint", "tape01"};

struct MapCount {
    size_t triangles = 0;
    size_t upperPanes = 0;  // window panes whose sill is above the ground storey
    size_t farPanes = 0;    // window panes beyond the walkable street or over its 6 m fronts
    std::set<std::string> textureKeys;
};

MapCount Count(const std::string& key) {
    const MapImport map = LoadMap(Vorn::Testing::SourceDir() / "Games/Veyl/Maps" / (key + ".gltf"));
    MapCount c;
    for (const Vorn::Models::MeshData& mesh : map.set.meshes) {
        c.triangles += mesh.indices.size() / 3;
        MapMesh parsed;
        ParseMaterialName(mesh.materialName, parsed);
        c.textureKeys.insert(parsed.textureKey);
        if (mesh.name.rfind("deco_window_", 0) != 0) continue;
        // Each pane is one quad: count its first triangle, placed by its lowest corner.
        for (size_t i = 0; i + 5 < mesh.indices.size(); i += 6) {
            const glm::vec3& a = mesh.positions[mesh.indices[i]];
            const glm::vec3& b = mesh.positions[mesh.indices[i + 1]];
            const glm::vec3& d = mesh.positions[mesh.indices[i + 2]];
            const float low = std::min({a.y, b.y, d.y});
            const glm::vec3 mid = (a + b + d) / 3.0f;
            if (low > 3.0f) ++c.upperPanes;
            if (low > 6.0f || mid.z > 10.0f || mid.z < -14.3f) ++c.farPanes;
        }
    }
    return c;
}

TEST(VeylShippedMaps, TapeScenesAreModelledWithStoreysOfWindows) {
    const MapCount apartment = Count("apartment");
    for (const char* key : {"edge", "tape01"}) {
        SCOPED_TRACE(key);
        const MapCount c = Count(key);
        EXPECT_GE(c.triangles, apartment.triangles) << "modelled at least as fully as the apartment";
        EXPECT_GE(c.upperPanes, 40u) << "flats with windows above the ground storey";
        for (const char* needed : {"brick_wall", "sidewalk"}) EXPECT_TRUE(c.textureKeys.count(needed)) << needed;
    }
    EXPECT_TRUE(Count("edge").textureKeys.count("asphalt")) << "the edge's road";
}

TEST(VeylShippedMaps, TheStreetsFarBuildingsHaveWindows) {
    const MapCount street = Count("street");
    EXPECT_GE(street.farPanes, 60u) << "the far side of the road, the blocks behind and the upper storeys";
    EXPECT_GE(street.triangles, 2 * Count("apartment").triangles);
}

class VeylShippedTextures : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
        gl = std::make_unique<Vorn::Testing::GLTestContext>();
    }
    std::unique_ptr<Vorn::Testing::GLTestContext> gl;
};

TEST_F(VeylShippedTextures, EveryPictureAMapNamesIsLoadedAtFullSize) {
    TextureTable textures;
    textures.Init(Vorn::Testing::SourceDir() / "Games/Veyl");
    const unsigned white = textures.Get("white");
    std::set<std::string> named;
    for (const char* key : kMaps) {
        const MapCount c = Count(key);
        named.insert(c.textureKeys.begin(), c.textureKeys.end());
    }
    size_t pictures = 0;
    for (const std::string& key : named) {
        const unsigned id = textures.Get(key);
        if (id == white) continue;  // a colour-only material (trim, glass, paint)
        ++pictures;
        glBindTexture(GL_TEXTURE_2D, id);
        int w = 0, h = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
        EXPECT_GE(w, 256) << key;
        EXPECT_GE(h, 256) << key;
    }
    EXPECT_GE(pictures, 20u) << "the maps between them use most of the game's pictures";
}

}  // namespace
