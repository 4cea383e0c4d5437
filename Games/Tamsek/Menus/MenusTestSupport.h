#pragma once
// A real session with an ImGui context and an off-screen target (800 x 450 by default, canvas
// scale 0.5): frames are drawn over a grey clear (black unless told) and read back.
#include <epoxy/gl.h>
#include <backends/imgui_impl_opengl3.h>

#include <functional>
#include <memory>
#include <vector>

#include "Games/Tamsek/UI/Canvas.h"
#include "Games/Tamsek/Session/SessionTestSupport.h"

namespace TamsekTest {

template <int W, int H>
class DrawnSessionAt : public SessionTest {
protected:
    static constexpr int kWidth = W, kHeight = H;

    // The session the frames draw; a fixture may start another one.
    virtual std::unique_ptr<Tamsek::Session> MakeSession() { return Make(); }

    void SetUp() override {
        SessionTest::SetUp();
        if (IsSkipped()) return;
        imgui_ = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(kWidth, kHeight);
        io.DeltaTime = 1.0f / 60.0f;
        ASSERT_TRUE(ImGui_ImplOpenGL3_Init("#version 330 core"));
        s_ = MakeSession();
        if (s_) s_->SetPalette(0);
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
    // One frame running draw inside it, rendered over the clear and read back.
    void Frame(const std::function<void()>& draw) {
        ImGui_ImplOpenGL3_NewFrame();
        ImGui::NewFrame();
        draw();
        ImGui::Render();
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(clearGrey, clearGrey, clearGrey, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        pixels_.assign(size_t(kWidth) * kHeight * 4, 0);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
    }
    // A frame in a bare full-window window with a canvas on it.
    void CanvasFrame(const std::function<void(Tamsek::UI::Canvas&)>& draw) {
        Frame([&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(kWidth, kHeight));
            ImGui::Begin("##test", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground);
            Tamsek::UI::Canvas canvas(true);
            draw(canvas);
            ImGui::End();
        });
    }
    // 0xRRGGBB of the last frame, y from the top.
    uint32_t At(int x, int y) const {
        const uint8_t* p = &pixels_[(size_t(kHeight - 1 - y) * kWidth + size_t(x)) * 4];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    // The pixels of a design-unit square of the last frame, row by row.
    std::vector<uint32_t> Square(float x, float y, float size) const {
        std::vector<uint32_t> out;
        for (int py = int(y / 2); py < int((y + size) / 2); ++py)
            for (int px = int(x / 2); px < int((x + size) / 2); ++px) out.push_back(At(px, py));
        return out;
    }
    // Pixels of the last frame that are not black.
    int Lit() const {
        int n = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) n += At(x, y) != 0;
        return n;
    }

    std::unique_ptr<Tamsek::Session> s_;
    ImGuiContext* imgui_ = nullptr;
    GLuint fbo_ = 0, colour_ = 0;
    std::vector<uint8_t> pixels_;
    float clearGrey = 0;
};

using DrawnSession = DrawnSessionAt<800, 450>;

}  // namespace TamsekTest
