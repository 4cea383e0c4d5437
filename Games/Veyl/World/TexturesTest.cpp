// The material-name grammar, the texture table's fallbacks and the filtering levels.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Graphics/GlHelpers.h"
#include "Engine/Testing/GLTestContext.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Veyl/World/Textures.h"
#include "Games/Veyl/World/WorldMap.h"

namespace {

using namespace Veyl;

// The colour must be set before parsing, because an em tag multiplies it into the emissive value.
MapMesh Parse(const std::string& name, glm::vec3 colour = glm::vec3(1.0f)) {
    MapMesh m;
    m.color = colour;
    ParseMaterialName(name, m);
    return m;
}

TEST(VeylMaterials, KeysAndTags) {
    // Neither name leaves any key once "#7" or "m_" is removed, so MapMesh's default key shows
    // through.
    EXPECT_EQ(Parse("#7").textureKey, "white");
    EXPECT_EQ(Parse("m_").textureKey, "white");
    EXPECT_EQ(Parse("m_brick#2").textureKey, "brick");
    const MapMesh sky = Parse("floor_tile__u_sky");
    EXPECT_EQ(sky.textureKey, "floor_tile");
    EXPECT_TRUE(sky.unlit && sky.sky);
    EXPECT_FALSE(sky.castShadow);
    const MapMesh glass = Parse("x__a50");
    EXPECT_FLOAT_EQ(glass.alpha, 0.5f);
    EXPECT_FALSE(glass.castShadow);
    // A cutoff does not change alpha, so unlike a50 it leaves the shadow on.
    const MapMesh cut = Parse("x__c50");
    EXPECT_FLOAT_EQ(cut.alphaCutoff, 0.5f);
    EXPECT_TRUE(cut.castShadow);
    EXPECT_FLOAT_EQ(cut.alpha, 1.0f);
    // 50 hundredths of each colour channel: 1, 0.5 and 0 become 0.5, 0.25 and 0.
    const MapMesh glow = Parse("x__em50", {1, 0.5f, 0});
    EXPECT_EQ(glow.emissive, glm::vec3(0.5f, 0.25f, 0));
    // Two characters, or a second character that is no digit: ignored.
    const MapMesh ignored = Parse("x__a5_ax1_s9_b");
    EXPECT_FLOAT_EQ(ignored.alpha, 1.0f);
    EXPECT_FLOAT_EQ(ignored.spec, 0.0f);
    // The double underscore before wet yields an empty token, which must be skipped without losing
    // the tag after it.
    const MapMesh many = Parse("m_k__s25_b15_ao5x_nc_vi_vm_st__wet");
    EXPECT_FLOAT_EQ(many.spec, 0.25f);
    EXPECT_FLOAT_EQ(many.bump, 1.5f);
    EXPECT_FLOAT_EQ(many.aoBottom, 0.05f) << "5x reads 5";
    EXPECT_TRUE(many.voidOff && many.voidMask && many.staticMode && many.wet);
    EXPECT_FALSE(many.castShadow);
    const MapMesh later = Parse("x__a20_a90");
    EXPECT_FLOAT_EQ(later.alpha, 0.9f);
    EXPECT_FALSE(later.castShadow) << "0.9 is still below 0.99";
    // Caught by hand rather than with EXPECT_THROW, so that the message can be compared as well.
    try {
        Parse("x__aoxx");
        ADD_FAILURE() << "an ao tag without a number was taken";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "invalid stof argument");
    }
}

TEST(VeylTextures, BlobTexels) {
    const std::string halo = BlobTexels(0), shadow = BlobTexels(1);
    // Texels are four bytes each, row by row, and alpha is the fourth.
    auto alpha = [](const std::string& t, int i, int j) { return uint8_t(t[(size_t(j) * 64 + i) * 4 + 3]); };
    EXPECT_GT(alpha(halo, 32, 32), 240);
    EXPECT_EQ(alpha(halo, 0, 0), 0);
    EXPECT_EQ(alpha(shadow, 0, 0), 0);
    // Texel 32 is half a texel off the centre on both axes, so r is about 0.022, not 0, and the
    // expected alpha is worked out from it.
    const double r = std::sqrt(2.0) * (32.5 / 64 * 2 - 1);
    EXPECT_EQ(alpha(shadow, 32, 32), int(255 * 0.58 * std::pow(1 - r, 1.85)));
    // The corner keeps its dark colour although its alpha is 0.
    EXPECT_EQ(uint8_t(shadow[0]), 10);
}

class VeylTextureTable : public ::testing::Test {
protected:
    // The context is a fixture member, so it outlives the tables declared in the test bodies,
    // whose destructors still delete GL textures.
    void SetUp() override {
        if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
        gl = std::make_unique<Vorn::Testing::GLTestContext>();
    }
    std::unique_ptr<Vorn::Testing::GLTestContext> gl;
};

TEST_F(VeylTextureTable, ShippedFilesLoadAndMissingOnesDrawWhite) {
    {
        // The scope destroys this table and its textures before the second part starts with a
        // fresh one.
        TextureTable table;
        // Capturing has to start before Init, which prints its load warnings while it runs.
        testing::internal::CaptureStderr();
        table.Init(Vorn::Testing::SourceDir() / "Games/Veyl");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        // One for each row of kFileTextures; the three generated textures are not counted.
        EXPECT_EQ(table.LoadedCount(), 33u);
        EXPECT_NE(table.Get("wall_clock"), table.Get("white"));
        EXPECT_NE(table.Get("halo"), table.Get("white"));
        EXPECT_EQ(table.Get("no_such_texture"), table.Get("white"));
        GLint wrapT = 0;
        // Both pictures repeat, but only the sky has clampT, so their vertical wrapping must
        // differ.
        glBindTexture(GL_TEXTURE_2D, table.Get("sky_day"));
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
        EXPECT_EQ(wrapT, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, table.Get("asphalt"));
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
        EXPECT_EQ(wrapT, GL_REPEAT);
    }
    Vorn::Testing::TempDir dir("veyl-textures");
    TextureTable table;
    testing::internal::CaptureStderr();
    // The temporary folder has no Textures subfolder, so every file load fails; Init must still
    // return and leave white usable.
    table.Init(dir.Path());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[veyl] Texture load warning (tex_wallpaper.png): Cannot load texture: "), std::string::npos);
    EXPECT_EQ(table.Get("wallpaper"), table.Get("white"));
    // With propagate set, the same kind of failure reaches the caller instead of becoming a
    // warning.
    EXPECT_THROW(table.Load("sky_soundstage", "absent.png", true, true), std::runtime_error);
}

TEST_F(VeylTextureTable, FilteringLevels) {
    TextureTable table;
    table.Init(Vorn::Testing::SourceDir() / "Games/Veyl");
    glBindTexture(GL_TEXTURE_2D, table.Get("carpet"));
    GLint minFilter = 0;
    // Level 0 runs first, so the check after level 2 shows that the filter really changes on the
    // same texture.
    ApplyTextureFiltering(0);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    EXPECT_EQ(minFilter, GL_NEAREST_MIPMAP_NEAREST);
    ApplyTextureFiltering(2);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_LINEAR);
    // A driver that offers at most 1 (or reports none) gets no anisotropy call at all.
    Vorn::Gl::Caps& caps = const_cast<Vorn::Gl::Caps&>(Vorn::Gl::QueryCaps());
    // The limit is changed in the shared caps that MaxAnisotropy reads, so the real value is kept
    // to be put back at the end; otherwise later tests in this process would see the last fake
    // limit.
    const float real = caps.maxAnisotropy;
    for (float limit : {0.0f, 1.0f}) {
        caps.maxAnisotropy = limit;
        // 2 is a marker: level 1 would write 4 or the driver's limit, so finding 2 afterwards
        // shows that no call was made. It is set only where the driver really has anisotropy,
        // since the enum would otherwise raise a GL error.
        if (real > 1.0f) glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 2.0f);
        ApplyTextureFiltering(1);
        if (real > 1.0f) {
            GLfloat aniso = 0;
            glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &aniso);
            EXPECT_FLOAT_EQ(aniso, 2.0f) << limit;
        }
    }
    caps.maxAnisotropy = real;
    // Covers the whole test, as GL keeps an error until it is read.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
