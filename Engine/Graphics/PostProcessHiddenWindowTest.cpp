// A hidden run's "window" is an offscreen target: both the direct and the target path of the
// post-processing pass must end up there, where screenshots read it back.
#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <gtest/gtest.h>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Graphics/PostProcess.h"
#include "Engine/Platform/Window.h"
#include "Engine/Testing/GLTestContext.h"
#include "Engine/Testing/TestSupport.h"

namespace {

// Binds the read framebuffer itself, so the result does not depend on what End left bound.
int RedOfTheWindow(int x, int y) {
    unsigned char px[4] = {};
    glBindFramebuffer(GL_READ_FRAMEBUFFER, Vorn::Window::ScreenFramebuffer());
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    return px[0];
}

TEST(PostProcessHiddenWindow, DirectAndTargetFramesReachTheOffscreenWindow) {
    if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
    Vorn::Package::AssetRoot = Vorn::Testing::SourceDir();
    Vorn::Window::Window win;
    win.Create(false, false, 320, 240);
    // Framebuffer 0 would be the real window; a nonzero name shows that the offscreen one is in
    // use.
    ASSERT_NE(Vorn::Window::ScreenFramebuffer(), 0u);
    {
        // The inner scope destroys the pass while the window's GL context still exists.
        Vorn::Post::PostProcess post;
        struct Case { bool retro; float grey; int red; };
        // Direct, target, direct again on one object, so each switch of route is covered. Expected
        // reds are the grey times 255: 0.45 gives 114.75, read as 115.
        for (const Case c : {Case{false, 0.45f, 115}, Case{true, 0.2f, 51}, Case{false, 0.8f, 204}}) {
            SCOPED_TRACE(c.retro);
            post.retro = c.retro;
            // Zero levels turn quantising off, so the retro frame keeps its grey.
            post.colorLevels = 0;
            post.Begin(320, 240);
            EXPECT_EQ(post.direct, !c.retro);
            glClearColor(c.grey, c.grey, c.grey, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            post.End(320, 240);
            EXPECT_NEAR(RedOfTheWindow(160, 120), c.red, 1);
        }
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

}  // namespace
