// The line batch: box corners and an empty frame.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "Engine/Testing/GLTestContext.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Veyl/Render/Batch.h"
#include "Games/Veyl/Render/Lighting.h"

namespace {

using namespace Veyl;

TEST(VeylLineBatch, BoxTurnsAboutY) {
    LineBatch b;
    b.AddBox({1, 2, 3}, {2, 1, 0.5f}, 90, {1, 1, 1, 1});
    ASSERT_EQ(b.lines.size(), size_t(24));
    // Edge 1-2 is the local +x side of the bottom face: with yaw 90 it lies along world -z.
    const glm::vec3 p1 = b.lines[2].pos, p2 = b.lines[3].pos;
    // Local +x turned by 90 degrees points along -z, so both ends lie at the centre's z 3 less the
    // half width 2.
    EXPECT_NEAR(p1.z, 3 - 2, 1e-5f);
    EXPECT_NEAR(p2.z, 3 - 2, 1e-5f);
    EXPECT_NEAR(p1.y, 1, 1e-5f);
    // The edge spans the box's depth, twice the half size 0.5.
    EXPECT_NEAR(std::abs(p1.x - p2.x), 1.0f, 1e-5f);
    b.Clear();
    b.AddAxes({0, 0, 0}, 2);
    ASSERT_EQ(b.lines.size(), size_t(6));
    EXPECT_EQ(b.lines[5].pos, glm::vec3(0, 0, 2));
}

TEST(VeylLineBatch, EmptyFrameDrawsNothing) {
    if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
    Vorn::Testing::GLTestContext gl(32, 32);
    gl.BindOffscreen();
    glViewport(0, 0, 32, 32);
    LineBatch b;
    b.Init();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    // The list is empty, so the states set above must come through unchanged.
    b.Draw(glm::mat4(1.0f));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    b.AddLine({-1, 0, 0}, {1, 0, 0}, {1, 0, 0, 1});
    b.Draw(glm::mat4(1.0f));
    // Height 0 falls on the border between pixel rows 15 and 16 of 32, so the line may land in
    // either; the top byte of a pixel is its red.
    const uint32_t red = std::max(gl.Pixel(16, 15) >> 24, gl.Pixel(16, 16) >> 24);
    EXPECT_EQ(red, 255u) << "a line across the middle is drawn";
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
}

TEST(VeylLighting, FrustumFitAndSizes) {
    const auto planes = FrustumPlanes(glm::mat4(1.0f));  // the clip cube itself
    EXPECT_FALSE(SphereOutside(planes, {0, 0, 0}, 0.1f, 1.0f));
    // The centre is 0.5 beyond the plane x = 1, so a radius of 0.6 still reaches in and 0.4 does
    // not.
    EXPECT_FALSE(SphereOutside(planes, {1.5f, 0, 0}, 0.6f, 1.0f));
    EXPECT_TRUE(SphereOutside(planes, {1.5f, 0, 0}, 0.4f, 1.0f));
    EXPECT_NEAR(planes[0].x, 1.0f, 1e-6f);
    EXPECT_NEAR(planes[1].x, -1.0f, 1e-6f);
    // 720 x 4/3 = 960 leaves 1280 - 960 = 320, or 160 on each side; 640 x 3/4 = 480 leaves 60
    // above and below.
    struct Case {
        int w, h, x, y, fw, fh;
    } cases[] = {{1280, 720, 160, 0, 960, 720}, {1024, 768, 0, 0, 1024, 768}, {640, 600, 0, 60, 640, 480}};
    for (const Case& c : cases) {
        const FitRect r = Fit43(c.w, c.h);
        EXPECT_EQ(r.x, c.x);
        EXPECT_EQ(r.y, c.y);
        EXPECT_EQ(r.width, c.fw);
        EXPECT_EQ(r.height, c.fh);
    }
    EXPECT_EQ(ShadowMapSizeFor(1), 512);
    EXPECT_EQ(ShadowMapSizeFor(2), 1024);
    EXPECT_EQ(ShadowMapSizeFor(5), 2048);
    // No dusk gives the lower limit 0.05, not 0.
    EXPECT_FLOAT_EQ(LightFactor(0, "dusk_lamp", 0, 0, 0.0f, 0), 0.05f);
    EXPECT_FLOAT_EQ(LightFactor(0, "phone", 0, 0, 0, 0.5f), 0.5f);
}

}  // namespace
