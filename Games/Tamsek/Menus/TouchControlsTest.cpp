// The on-screen touch controls drawn for real: shown only in touch mode, recorded under the
// names the touch tour presses, the knob and the hand buttons read back from the frame.
#include <epoxy/gl.h>
#include <backends/imgui_impl_opengl3.h>

#include "Games/Tamsek/Menus/UI/Controls.h"
#include "Games/Tamsek/Session/SessionTestSupport.h"

namespace {

using namespace Tamsek;

constexpr int kWidth = 320, kHeight = 180;

class TouchControlsDrawn : public TamsekTest::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        if (IsSkipped()) return;
        imgui_ = ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr;
        ImGui::GetIO().DisplaySize = ImVec2(kWidth, kHeight);
        ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
        ASSERT_TRUE(ImGui_ImplOpenGL3_Init("#version 330 core"));
        s_ = Playing("shifts/lab.lua");
        s_->SetPalette(0);
        s_->introTip = -1;
        glGenTextures(1, &colour_);
        glBindTexture(GL_TEXTURE_2D, colour_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &fbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
    }
    void TearDown() override {
        if (imgui_) {
            s_.reset();
            glDeleteFramebuffers(1, &fbo_);
            glDeleteTextures(1, &colour_);
            ImGui_ImplOpenGL3_Shutdown();
            ImGui::DestroyContext(imgui_);
        }
        SessionTest::TearDown();
    }
    void Frame() {
        ImGui_ImplOpenGL3_NewFrame();
        ImGui::NewFrame();
        UI::BeginScreenWindow("##touch", true);
        s_->DrawTouchControls();
        UI::EndScreenWindow();
        ImGui::Render();
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    }
    uint32_t At(float x, float y) {
        uint8_t p[4] = {};
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
        glReadPixels(int(x), kHeight - 1 - int(y), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }

    ImGuiContext* imgui_ = nullptr;
    std::unique_ptr<Session> s_;
    GLuint fbo_ = 0, colour_ = 0;
};

TEST_F(TouchControlsDrawn, ShownInTouchModeWithTheirNamedControls) {
    s_->profile.control_mode = 0;
    s_->ReadTouchControls(true);
    EXPECT_FALSE(s_->touchControls.shown) << "point and click shows no controls";
    Frame();
    const Session::TouchLayoutRects layout = s_->TouchLayout();
    EXPECT_EQ(At(layout.centre[0].x, layout.centre[0].y), 0x000000u);

    s_->profile.control_mode = 1;
    s_->ReadTouchControls(false);
    EXPECT_FALSE(s_->touchControls.shown) << "not while input is off";
    s_->ReadTouchControls(true);
    ASSERT_TRUE(s_->touchControls.shown);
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
