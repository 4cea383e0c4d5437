// The flying embers a claim sends to the ember counter, drawn by a real session's canvas and read
// back from an offscreen target.
#include <gtest/gtest.h>

#include "Engine/Testing/TestSupport.h"
#include "Games/Nivo/Art/ArtFixture.h"
#include "Games/Nivo/Session/Session.h"
#include "Games/Nivo/Session/SessionTestSupport.h"

namespace fs = std::filesystem;

namespace Nivo {
namespace {

class EmbersTest : public Testing::ArtFixture {
protected:
    void SetUp() override {
        ArtFixture::SetUp();
        if (IsSkipped()) return;
        Vorn::Games::GameSpec spec = TestSpec(dir);
        session = std::make_unique<Session>(false, spec, (dir / "save.ini").string());
    }
    void TearDown() override {
        session.reset();
        ArtFixture::TearDown();
    }
    // One frame of the embers alone over transparent black.
    void Frame(double dt) {
        gl->BindOffscreen();
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        Vorn::Canvas2D::Context& c = Probe(*session).canvas;
        c.Begin(W, H, static_cast<int>(gl->OffscreenFramebuffer()), 1);
        session->DrawFlyingEmbers(dt);
        mode = c.compositeMode;
        c.End();
        pixels = gl->ReadPixels();
    }
    static FlyingEmber Ember(double delay) {
        FlyingEmber e;
        e.startX = 40, e.startY = 200;
        e.burstX = 60, e.burstY = 180;
        e.targetX = 200, e.targetY = 60;
        e.delay = delay;
        return e;
    }
    Vorn::Testing::TempDir dir{"nivo-embers"};
    std::unique_ptr<Session> session;
    int mode = -1;
};

TEST_F(EmbersTest, AWaitingEmberAgesUndrawn) {
    Probe(*session).embers = {Ember(1.0)};
    Frame(0.1);
    EXPECT_EQ(Painted(), 0);
    ASSERT_EQ(Probe(*session).embers.size(), 1u);
    EXPECT_DOUBLE_EQ(Probe(*session).embers[0].time, 0.1);
}

TEST_F(EmbersTest, TheLastFrameDrawsAtTheTargetAndRemoves) {
    Probe(*session).embers = {Ember(0)};
    Probe(*session).embers[0].time = 0.7;
    Frame(0.1);  // t passes 1: at the target, no lift, core 1.7 at alpha 0.54, halo 4 at 0.25
    EXPECT_TRUE(Probe(*session).embers.empty());
    const Testing::Px centre = Device(200, 60);
    EXPECT_NEAR(centre.r, (246 * 138 + 246 * 64) / 255, 6);  // core and halo added
    const Testing::Px halo = Device(202, 60);  // 2.5 from the centre: beyond the core
    EXPECT_NEAR(halo.r, 246 * 64 / 255, 6);
    EXPECT_EQ(Device(205, 60).a, 0);
    const auto b = Bounds();
    EXPECT_GE(b[0], 195);
    EXPECT_LE(b[2], 205);
}

TEST_F(EmbersTest, TheCompositeModeAfterAFrame) {
    Probe(*session).canvas.SetCompositeMode(2);
    Probe(*session).embers.clear();
    {
        gl->BindOffscreen();
        Vorn::Canvas2D::Context& c = Probe(*session).canvas;
        c.Begin(W, H, static_cast<int>(gl->OffscreenFramebuffer()), 1);
        c.SetCompositeMode(2);
        session->DrawFlyingEmbers(0.016);
        EXPECT_EQ(c.compositeMode, 2) << "no embers leave the mode untouched";
        c.End();
    }
    Probe(*session).embers = {Ember(0)};
    Frame(0.016);
    EXPECT_EQ(mode, 0);
    EXPECT_GT(Painted(), 0);
    EXPECT_EQ(Probe(*session).embers.size(), 1u);
}

}  // namespace
}  // namespace Nivo
