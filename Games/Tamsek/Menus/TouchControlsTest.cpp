// The on-screen touch controls drawn for real: shown only in touch mode, recorded under the
// names the touch tour presses, the knob and the hand buttons read back from the frame.
#include <epoxy/gl.h>
#include <backends/imgui_impl_opengl3.h>

#include "Games/Tamsek/UI/Controls.h"
#include "Games/Tamsek/Menus/MenusTestSupport.h"

namespace {

using namespace Tamsek;

class TouchControlsDrawn : public TamsekTest::DrawnSessionAt<320, 180> {
protected:
    std::unique_ptr<Session> MakeSession() override {
        auto s = Playing("shifts/lab.lua");
        s->flow.introTip = -1;
        return s;
    }
    void Frame() {
        DrawnSessionAt::Frame([&] {
            UI::BeginScreenWindow("##touch", true);
            s_->DrawTouchControls();
            UI::EndScreenWindow();
        });
    }
    uint32_t At(float x, float y) const { return DrawnSessionAt::At(int(x), int(y)); }
};

TEST_F(TouchControlsDrawn, ShownInTouchModeWithTheirNamedControls) {
    s_->profile.control_mode = 0;
    s_->ReadTouchControls(true);
    EXPECT_FALSE(s_->pointer.controls.shown) << "point and click shows no controls";
    Frame();
    const Tamsek::TouchLayoutRects layout = s_->TouchLayout();
    EXPECT_EQ(At(layout.centre[0].x, layout.centre[0].y), 0x000000u);

    s_->profile.control_mode = 1;
    s_->ReadTouchControls(false);
    EXPECT_FALSE(s_->pointer.controls.shown) << "not while input is off";
    s_->ReadTouchControls(true);
    ASSERT_TRUE(s_->pointer.controls.shown);
    Frame();
    EXPECT_EQ(At(layout.centre[0].x, layout.centre[0].y), 0x25685Eu) << "the knob at rest, in Accent";
    EXPECT_EQ(At(layout.centre[1].x, layout.centre[1].y + 0.5f * layout.radius[1]), 0x25685Eu)
        << "the right hand's primary face";
    EXPECT_EQ(At(layout.centre[2].x, layout.centre[2].y + 0.6f * layout.radius[2]), 0xFAF5E6u) << "the left hand's Paper face";

    // The touch tour finds them by name (the stick's rectangle holds its centre).
    const auto stick = UI::FindControl("ctlStick");
    ASSERT_TRUE(stick.has_value());
    EXPECT_LT(stick->left, layout.centre[0].x);
    EXPECT_GT(stick->right, layout.centre[0].x);
    EXPECT_TRUE(UI::FindControl("ctlRight").has_value());
    EXPECT_TRUE(UI::FindControl("ctlLeft").has_value());
    // At rest the controls write no movement.
    EXPECT_FLOAT_EQ(s_->seats.frames[0].moveX, 0);
}

}  // namespace
