// Targets, the batch, composing and presenting, read back from real framebuffers.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Testing/GLTestContext.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Ferrant/Render/Renderer.h"

using Ferrant::Renderer;

namespace {

// Each test gets its own GL context and Renderer, so targets, batch and drawCalls start fresh. The
// tests also read and set the renderer's public state directly, such as pixelScale, b and batch.
class FerrantRenderer : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping here returns before gl and renderer exist; the test body does not run, but
        // TearDown still does, and resetting a null pointer is harmless.
        if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
        // The context has to come first, because LoadShaders compiles programs and makes GL
        // objects in it.
        gl = std::make_unique<Vorn::Testing::GLTestContext>(64, 64);
        Vorn::Package::AssetRoot = Vorn::Testing::SourceDir();
        renderer = std::make_unique<Renderer>();
        renderer->LoadShaders(Vorn::Testing::SourceDir() / "Games/Ferrant");
    }
    // Destroys the renderer while gl still holds the context its GL objects belong to; the fixture
    // releases gl afterwards.
    void TearDown() override { renderer.reset(); }

    // The bound target's pixels as 0xRRGGBBAA, x and y from the top left.
    uint32_t At(int x, int y) {
        // Quads wait in the batch until something draws them, so without this flush the read would
        // miss the latest ones. A probe can therefore raise drawCalls.
        renderer->Flush2D();
        const Renderer::Target* t = renderer->Current();
        uint8_t p[4] = {};
        // GL counts rows from the bottom: in a target 16 high, y 0 reads row 15. The read takes
        // whatever framebuffer is bound, so the current target must still be bound.
        glReadPixels(x, t->height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    }
    // The first column of row y whose red is set.
    int FirstRed(int y) {
        // Above half counts as red; -1 means no pixel in the row qualified.
        for (int x = 0; x < renderer->Current()->width; ++x)
            if ((At(x, y) >> 24) > 128) return x;
        return -1;
    }
    // Name of the depth object attached to a target, 0 when there is none. The target must already
    // exist, since the result of Find is dereferenced. This leaves that target's framebuffer bound
    // in GL without changing the renderer's current target.
    GLint DepthAttachment(const std::string& name) {
        glBindFramebuffer(GL_FRAMEBUFFER, renderer->Find(name)->framebuffer());
        GLint object = -1;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                              GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &object);
        return object;
    }

    // Declared before renderer so that it is destroyed after it.
    std::unique_ptr<Vorn::Testing::GLTestContext> gl;
    std::unique_ptr<Renderer> renderer;
};

}  // namespace

TEST_F(FerrantRenderer, TargetSizesAreClampedAndOnlyWorldSizedTargetsShareDepth) {
    // Each side is clamped to 1..4096 on its own: 0 becomes 1 and 5000 becomes 4096.
    renderer->SetTarget("a", 0, 5000);
    EXPECT_EQ(renderer->Current()->width, 1);
    EXPECT_EQ(renderer->Current()->height, 4096);
    EXPECT_EQ(renderer->CurrentName(), "a");

    renderer->SetTarget("world", 32, 16);
    renderer->SetTarget("figures", 32, 16);
    // 8 by 8 differs from the world's 32 by 16, so this target gets no depth attachment.
    renderer->SetTarget("small", 8, 8);
    EXPECT_EQ(DepthAttachment("world"), GLint(renderer->depthBuffer));
    EXPECT_EQ(DepthAttachment("figures"), GLint(renderer->depthBuffer));
    EXPECT_EQ(DepthAttachment("small"), 0);

    // A new world size re-attaches the others on their next bind.
    renderer->SetTarget("world", 8, 8);
    // The entries stay in the map with width 0, which makes the next SetTarget build them afresh
    // even at an unchanged size.
    EXPECT_EQ(renderer->Find("figures")->width, 0);
    EXPECT_EQ(renderer->Find("small")->width, 0);
    // The same size as before, but it now matches the world, so the shared depth buffer is
    // attached this time.
    renderer->SetTarget("small", 8, 8);
    EXPECT_EQ(renderer->Find("small")->width, 8);
    EXPECT_EQ(DepthAttachment("small"), GLint(renderer->depthBuffer));
    // The reverse case: 32 by 16 no longer matches the 8 by 8 world. The framebuffer must still be
    // complete with colour alone.
    renderer->SetTarget("figures", 32, 16);
    EXPECT_EQ(DepthAttachment("figures"), 0);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
}

TEST_F(FerrantRenderer, QuadsSnapToWholeVirtualPixelsOnlyWithoutRotation) {
    renderer->pixelScale = 3;
    renderer->SetTarget("t", 30, 30);
    renderer->Clear(0, 1, true);
    // 1.4 snaps to virtual pixel 1, which starts at device pixel 3.
    renderer->FillRect(1.4, 0, 3, 3, 0xFF0000, 1);
    EXPECT_EQ(FirstRed(4), 3);

    renderer->Clear(0, 1, true);
    renderer->b = 0.1;  // a shear: the corner stays at 1.4 · 3 = 4.2
    renderer->FillRect(1.4, 0, 3, 3, 0xFF0000, 1);
    // Pixel 4 has its centre at 4.5, right of the edge at 4.2, so it is filled; pixel 3 has its
    // centre at 3.5 and is not.
    EXPECT_EQ(FirstRed(4), 4);
    EXPECT_NE(At(3, 4) >> 24, 0xFFu);
}

TEST_F(FerrantRenderer, BatchDrawsOncePerTextureRunAndPast60000Vertices) {
    renderer->SetTarget("t", 16, 16);
    // Empties the batch so that earlier work cannot count towards the draws measured below.
    renderer->Flush2D();
    const long long before = renderer->drawCalls;
    // A rectangle is two triangles, six vertices, so 10000 of them make exactly 60000.
    for (int i = 0; i < 10000; ++i) renderer->FillRect(0, 0, 1, 1, 0xFFFFFF, 1);
    EXPECT_EQ(renderer->batch.size(), 60000u);
    renderer->FillRect(0, 0, 1, 1, 0xFFFFFF, 1);  // joins at exactly 60000
    EXPECT_EQ(renderer->batch.size(), 60006u);
    EXPECT_EQ(renderer->drawCalls, before);
    // The size is tested before adding: 60006 is past the limit, so that batch is drawn and only
    // this rectangle's six vertices remain.
    renderer->FillRect(0, 0, 1, 1, 0xFFFFFF, 1);  // draws the full batch first
    EXPECT_EQ(renderer->drawCalls, before + 1);
    EXPECT_EQ(renderer->batch.size(), 6u);

    renderer->FillRect(0, 0, 0, 5, 0xFFFFFF, 1);  // zero width adds nothing
    EXPECT_EQ(renderer->batch.size(), 6u);
    // A texture change starts a new draw; going back starts another.
    renderer->PushQuad(renderer->Find("t")->texture() + 1000, 0, 0, 1, 1, 0, 0, 1, 1, 255, 255, 255, 1);
    // The foreign texture drew the six waiting white vertices (before + 2), and returning to white
    // draws the foreign quad (before + 3). This rectangle waits for the flush, which makes before
    // + 4.
    renderer->FillRect(0, 0, 1, 1, 0xFFFFFF, 1);
    EXPECT_EQ(renderer->drawCalls, before + 3);
    renderer->Flush2D();
    EXPECT_EQ(renderer->drawCalls, before + 4);
}

TEST_F(FerrantRenderer, ZeroLengthLineIsASquareCentredOnItsStart) {
    renderer->SetTarget("t", 12, 12);
    renderer->Clear(0, 1, true);
    renderer->DrawLine(5, 5, 5, 5, 0xFF0000, 1, 3);
    ASSERT_EQ(renderer->batch.size(), 6u);
    // Half the width on each side of the start: 5 - 1.5 = 3.5 and 5 + 1.5 = 6.5. Vertices 0 and 2
    // are opposite corners.
    EXPECT_EQ(renderer->batch[0].x, 3.5f);
    EXPECT_EQ(renderer->batch[0].y, 3.5f);
    EXPECT_EQ(renderer->batch[2].x, 6.5f);
    EXPECT_EQ(renderer->batch[2].y, 6.5f);
    // Edges through pixel centres: the square covers three whole pixels each way.
    int filled = 0, minX = 99, maxX = -1, minY = 99, maxY = -1;
    // The edges at 3.5 and 6.5 cross the centres of pixels 3 and 6, and the rasteriser fills just
    // one of the two. Which one is not fixed here, so the test checks the count and the extent,
    // not the position.
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            if ((At(x, y) >> 24) != 0xFF) continue;
            ++filled;
            minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
    EXPECT_EQ(filled, 9);
    EXPECT_EQ(maxX - minX, 2);
    EXPECT_EQ(maxY - minY, 2);
    // A diagonal line of width 1 reaches both ends.
    renderer->Clear(0, 1, true);
    renderer->DrawLine(0.5, 0.5, 10.5, 10.5, 0x00FF00, 1, 1);
    EXPECT_EQ(At(1, 1), 0x00FF00FFu);
    EXPECT_EQ(At(9, 9), 0x00FF00FFu);
    EXPECT_EQ(At(9, 1), 0x000000FFu);
}

TEST_F(FerrantRenderer, ClearIsPremultipliedAndClipLimitsDrawing) {
    renderer->SetTarget("t", 16, 16);
    glDisable(GL_BLEND);
    renderer->Clear(0xFF0000, 0.5, true);
    const uint32_t p = At(0, 0);
    // 255 · 0.5 is 127.5, which may round either way, hence the tolerance of 1.
    EXPECT_NEAR(int(p >> 24), 128, 1);
    EXPECT_EQ((p >> 16) & 0xFF, 0u);
    EXPECT_NEAR(int(p & 0xFF), 128, 1);
    glEnable(GL_BLEND);

    renderer->Clear(0, 1, true);
    renderer->pixelScale = 2;
    renderer->SetTarget("t", 16, 16);
    renderer->SetClip(true, 1, 2, 3, 2);  // device (2, 4) to (8, 8)
    renderer->FillRect(0, 0, 8, 8, 0xFFFFFF, 1);
    // The rectangle is still queued at this point, so changing the clip has to draw it under the
    // old one; otherwise the pixels outside would turn white too.
    renderer->SetClip(false, 0, 0, 0, 0);
    // The far edges are exclusive: 7 is the last pixel drawn and 8 keeps the background.
    EXPECT_EQ(At(2, 4), 0xFFFFFFFFu);
    EXPECT_EQ(At(7, 7), 0xFFFFFFFFu);
    EXPECT_EQ(At(1, 4), 0x000000FFu);
    EXPECT_EQ(At(8, 7), 0x000000FFu);
    EXPECT_EQ(At(2, 3), 0x000000FFu);
    EXPECT_EQ(At(2, 8), 0x000000FFu);
}

TEST_F(FerrantRenderer, BlitShowsTheChosenPartOfTheSourceUpright) {
    renderer->SetTarget("src", 8, 8);
    renderer->Clear(0, 0, true);
    renderer->FillRect(0, 0, 4, 8, 0xFF0000, 1);  // left half red
    renderer->FillRect(4, 0, 4, 4, 0x00FF00, 1);  // top right green
    renderer->FillRect(4, 4, 4, 4, 0x0000FF, 1);  // bottom right blue

    renderer->SetTarget("dst", 8, 8);
    renderer->Clear(0, 1, true);
    // A source width and height of 0 select the whole source.
    renderer->DrawTarget("src", 1, nullptr, 0, 0, 0, 0, 0, 16777215, 0);
    EXPECT_EQ(At(1, 1), 0xFF0000FFu);
    // Green above blue on the right half would swap if the blit turned the picture upside down.
    EXPECT_EQ(At(6, 1), 0x00FF00FFu);
    EXPECT_EQ(At(6, 6), 0x0000FFFFu);

    renderer->DrawTarget("src", 1, nullptr, 0, 4, 0, 4, 4, 16777215, 0);  // the green part, stretched
    EXPECT_EQ(At(0, 0), 0x00FF00FFu);
    EXPECT_EQ(At(7, 7), 0x00FF00FFu);

    // Onto itself nothing happens; a blit at half opacity over black halves the colour.
    renderer->DrawTarget("dst", 1, nullptr, 0, 0, 0, 0, 0, 0, 0);
    renderer->Clear(0, 1, true);
    renderer->DrawTarget("src", 0.5, nullptr, 0, 0, 0, 0, 0, 16777215, 0);
    EXPECT_NEAR(int(At(1, 1) >> 24), 128, 1);
}

TEST(FerrantRendererPresent, CentresTheTargetAtAWholeScaleOverTheBorder) {
    if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
    Vorn::Package::AssetRoot = Vorn::Testing::SourceDir();
    // Declared before the renderer, so the context outlives it.
    Vorn::Testing::GLTestContext big(1280, 720);
    big.BindOffscreen();
    Renderer r;
    r.LoadShaders(Vorn::Testing::SourceDir() / "Games/Ferrant");
    r.SetTarget("screen", 320, 180);
    r.Clear(0xFF0000, 1, true);
    r.FillRect(0, 0, 1, 1, 0x00FF00, 1);  // the top-left pixel shows at the top left
    r.outputFramebuffer = big.OffscreenFramebuffer();
    // 320 by 180 at scale 2 is 640 by 360, leaving margins of (1280 - 640) / 2 = 320 and (720 -
    // 360) / 2 = 180. The picture covers x 320..959 and y 180..539.
    r.Present("screen", 1280, 720, 2, 0x0000FF);
    EXPECT_EQ(r.Current(), nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, big.OffscreenFramebuffer());
    // Pixel reads here count from the bottom: top y in window rows is 719 - y.
    auto at = [&](int x, int y) { return big.Pixel(x, 719 - y) >> 8; };
    // One source pixel becomes a 2 by 2 block, so green ends at 321, 181 and red begins at 322,
    // 182.
    EXPECT_EQ(at(320, 180), 0x00FF00u);
    EXPECT_EQ(at(321, 181), 0x00FF00u);
    EXPECT_EQ(at(322, 182), 0xFF0000u);
    EXPECT_EQ(at(959, 539), 0xFF0000u);
    EXPECT_EQ(at(319, 300), 0x0000FFu);
    EXPECT_EQ(at(960, 300), 0x0000FFu);
    EXPECT_EQ(at(500, 179), 0x0000FFu);
    EXPECT_EQ(at(500, 540), 0x0000FFu);

    // With no target of that name, the clear colour still fills the window, even in the middle.
    r.Present("nothing", 1280, 720, 2, 0x102030);
    glBindFramebuffer(GL_FRAMEBUFFER, big.OffscreenFramebuffer());
    EXPECT_EQ(at(640, 360), 0x102030u);
}

TEST(FerrantRendererNumbers, ScriptNumbersClampBeforeTheyBecomeIntegers) {
    EXPECT_EQ(Ferrant::ClampToInt(1e300, 1, 4096, 1), 4096);
    EXPECT_EQ(Ferrant::ClampToInt(-1e300, 1, 4096, 1), 1);
    // NaN returns nanValue, here 7, rather than either bound.
    EXPECT_EQ(Ferrant::ClampToInt(std::nan(""), 1, 4096, 7), 7);
    // The conversion cuts towards zero, so -2.9 gives -2 and not -3.
    EXPECT_EQ(Ferrant::ClampToInt(-2.9, -5, 5, 0), -2);
    EXPECT_TRUE(Ferrant::IsAssetName(std::string(63, 'a')));
    EXPECT_FALSE(Ferrant::IsAssetName(std::string(64, 'a')));
    EXPECT_FALSE(Ferrant::IsAssetName("a b"));
    EXPECT_FALSE(Ferrant::IsAssetName(""));
}
