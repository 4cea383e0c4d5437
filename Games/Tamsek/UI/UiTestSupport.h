#pragma once
// For the interface kit's tests: a hidden GL context with an ImGui context, its OpenGL 3 back end
// and an offscreen framebuffer; frames are drawn into a full-window test window and read back.
#include <epoxy/gl.h>
#include <backends/imgui_impl_opengl3.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <memory>
#include <vector>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Testing/GLTestContext.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Tamsek/UI/Canvas.h"
#include "Games/Tamsek/UI/Controls.h"
#include "Games/Tamsek/UI/Text.h"

namespace Tamsek::Testing {

class UiFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 400, kHeight = 225;  // scale 0.25 over the design space

    static void SetUpTestSuite() {
        if (Vorn::Testing::HaveDisplay() && !gl_) gl_ = std::make_unique<Vorn::Testing::GLTestContext>(kWidth, kHeight);
    }
    static void TearDownTestSuite() { gl_.reset(); }
    void SetUp() override {
        if (!gl_) GTEST_SKIP() << "no display";
        savedRoot_ = Vorn::Package::AssetRoot;
        Vorn::Package::AssetRoot = Vorn::Testing::SourceDir();
        context_ = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(kWidth, kHeight);
        io.DeltaTime = 1.0f / 60.0f;
        for (int i = 0; i < ImGuiKey_COUNT; ++i) io.KeyMap[i] = i + 256;
        ASSERT_TRUE(ImGui_ImplOpenGL3_Init("#version 330 core"));
        gl_->BindOffscreen();
        while (glGetError() != GL_NO_ERROR) {
        }
        UI::Theme = UI::ThemeSlots{};
        UI::ViewportOverride = {};
        UI::SafeFrame = {};
        UI::View = {};
        UI::Compact = false;
        UI::Language = 0;
        UI::ControlFamily = 0;
        UI::PadFamily = 3;
        UI::RecordControls = true;
        UI::NamedControls().clear();
        UI::TakeSoundRequests();
    }
    void TearDown() override {
        if (!context_) return;
        if (inFrame_) ImGui::EndFrame();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        ImGui_ImplOpenGL3_Shutdown();
        ImGui::DestroyContext(context_);
        Vorn::Package::AssetRoot = savedRoot_;
        UI::Theme = UI::ThemeSlots{};
        UI::ViewportOverride = {};
    }
    // Starts a frame with a full-window, borderless window open ("##test").
    void Begin() {
        ImGui_ImplOpenGL3_NewFrame();
        ImGui::NewFrame();
        inFrame_ = true;
        UI::BeginScreenWindow("##test", false);
    }
    // Ends the window and the frame and draws it over a black framebuffer.
    void Finish() {
        UI::EndScreenWindow();
        ImGui::Render();
        inFrame_ = false;
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    }
    // 0xRRGGBB of a pixel, y from the top.
    static uint32_t At(int x, int y) { return gl_->Pixel(x, kHeight - 1 - y) >> 8; }
    static std::vector<uint8_t> Pixels() { return gl_->ReadPixels(); }

    static inline std::unique_ptr<Vorn::Testing::GLTestContext> gl_;
    ImGuiContext* context_ = nullptr;
    bool inFrame_ = false;
    std::filesystem::path savedRoot_;
};

}  // namespace Tamsek::Testing
