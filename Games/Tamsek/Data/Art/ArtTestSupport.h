#pragma once
// For the art tests: a hidden GL context with an ImGui context and its OpenGL 3 back end.
#include <epoxy/gl.h>
#include <backends/imgui_impl_opengl3.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <memory>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Testing/GLTestContext.h"
#include "Engine/Testing/TestSupport.h"

namespace Tamsek::Testing {

class ArtFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (Vorn::Testing::HaveDisplay() && !gl_) gl_ = std::make_unique<Vorn::Testing::GLTestContext>(256, 256);
    }
    static void TearDownTestSuite() { gl_.reset(); }
    void SetUp() override {
        if (!gl_) GTEST_SKIP() << "no display";
        savedRoot_ = Vorn::Package::AssetRoot;
        Vorn::Package::AssetRoot = Vorn::Testing::SourceDir();
        context_ = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(256, 256);
        ASSERT_TRUE(ImGui_ImplOpenGL3_Init("#version 330 core"));
        gl_->BindOffscreen();
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    void TearDown() override {
        if (!context_) return;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        ImGui_ImplOpenGL3_Shutdown();
        ImGui::DestroyContext(context_);
        Vorn::Package::AssetRoot = savedRoot_;
    }
    // Builds the font atlas and the back end's objects, as the first frame would.
    void StartFrame() {
        ImGui_ImplOpenGL3_NewFrame();
        ImGui::NewFrame();
    }
    void EndFrame() { ImGui::EndFrame(); }

    static inline std::unique_ptr<Vorn::Testing::GLTestContext> gl_;
    ImGuiContext* context_ = nullptr;
    std::filesystem::path savedRoot_;
};

// The RGBA bytes of a texture, its rows in the texture's own order.
inline std::vector<uint8_t> TexturePixels(uint32_t texture, int width, int height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    return pixels;
}

}  // namespace Tamsek::Testing
