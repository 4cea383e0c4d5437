/*
 * Checks the pure decision functions with tables of made-up driver strings, then runs Start,
 * SetSwapInterval, Stop and SwapBuffers in sequence against a real context. That last test reads
 * state shared by the whole process, so its steps depend on their order.
 */
#include "Engine/Platform/Present.h"

#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "Engine/Testing/GLTestContext.h"

using namespace Vorn::Present;

TEST(Present, IntelIntegratedDetection) {
    struct Case {
        const char* vendor;
        const char* renderer;
        bool intel;
    };
    // Either string alone can mark the GPU as Intel, in any case, while "arc" in the renderer
    // overrides both.
    const Case cases[] = {
        {"Intel", "Intel(R) UHD Graphics 620", true},
        {"Mesa", "Mesa Intel(R) HD Graphics 4000 (IVB GT2)", true},
        {"INTEL", "whatever", true},
        {"Intel", "Intel(R) Arc(TM) A770 Graphics", false},
        {"Intel", "INTEL ARC", false},
        {"Mesa", "llvmpipe (LLVM 15.0.6, 256 bits)", false},
        {"NVIDIA Corporation", "NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
        {"", "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsIntelIntegrated(c.vendor, c.renderer), c.intel) << c.vendor << " / " << c.renderer;
}

TEST(Present, ExtensionIsMatchedAsAWholeWord) {
    const char* name = "WGL_NV_DX_interop2";
    struct Case {
        const char* list;
        bool found;
    };
    // In the row starting with X, the first hit is at offset 1 and fails on the preceding X; the
    // search resumes 18 characters on, at offset 19, and accepts the hit at 20.
    const Case cases[] = {
        {"WGL_NV_DX_interop2", true},
        {"WGL_ARB_pixel_format WGL_NV_DX_interop2", true},
        {"WGL_NV_DX_interop2 WGL_EXT_swap_control", true},
        {"WGL_NV_DX_interop WGL_EXT_swap_control", false},
        {"WGL_NV_DX_interop23 X", false},
        {"XWGL_NV_DX_interop2", false},
        {"XWGL_NV_DX_interop2 WGL_NV_DX_interop2", true},  // a later whole-word match still counts
        {"", false},
        {nullptr, false},
    };
    for (const Case& c : cases) EXPECT_EQ(HasExtension(c.list, name), c.found) << (c.list ? c.list : "(null)");
}

TEST(Present, RefusalReasonsInOrder) {
    const char* interop = "WGL_NV_DX_interop2";
    struct Case {
        // Rows fill DriverFacts by position, so reordering its fields changes what they mean.
        DriverFacts facts;
        bool force;
        const char* reason;
    };
    // Rows combine obstacles to pin their order: the first has no window, an Intel GPU,
    // multisampling and no extension list, yet must report only the window.
    const Case cases[] = {
        {{false, "Intel", "UHD", 1, nullptr}, false, "no window"},
        {{true, "Intel", "Intel UHD", 0, interop}, false, "Intel integrated GPU; pass --present dxgi to force DXGI interop"},
        {{true, "Intel", "Intel UHD", 0, nullptr}, true, "the driver has no WGL_NV_DX_interop2"},
        {{true, "Intel", "Intel Arc A380", 1, interop}, false, "the window's own framebuffer is multisampled"},
        {{true, "Mesa", "llvmpipe", 0, nullptr}, false, "the driver has no WGL_NV_DX_interop2"},
        {{true, "Mesa", "llvmpipe", 0, "WGL_NV_DX_interop"}, true, "the driver has no WGL_NV_DX_interop2"},
    };
    for (const Case& c : cases) EXPECT_EQ(RefusalReason(c.facts, c.force), c.reason) << c.reason;
}

TEST(Present, StartOnThisDriverFallsBackToSwapBuffers) {
    // Holds only if nothing in this process has called Start before; the other tests here never
    // touch that state.
    EXPECT_EQ(Status(), "OpenGL SwapBuffers (not started)");
    EXPECT_FALSE(Start(nullptr, true, false));
    EXPECT_EQ(Status(), "OpenGL SwapBuffers (no window)");
    // Placed after the windowless checks so that they run even without a display.
    if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
    Vorn::Testing::GLTestContext gl(32, 32);
    // Both passes expect the same reason, so the unforced one needs a driver that is not classed
    // as Intel integrated, and both need a single-sampled window.
    for (bool force : {false, true}) {
        EXPECT_FALSE(Start(gl.Window(), false, force));
        EXPECT_EQ(Status(), "OpenGL SwapBuffers (the driver has no WGL_NV_DX_interop2)");
        // Start returned false, yet its vsync argument was kept.
        EXPECT_FALSE(Vsync());
    }
    // Reaches GLFW because the swap-chain path is inactive, and relies on the context made above
    // being current.
    SetSwapInterval(1);
    EXPECT_TRUE(Vsync());
    EXPECT_EQ(LastSwapInterval(), 1);
    SetSwapInterval(0);
    EXPECT_EQ(LastSwapInterval(), 0);
    Stop();
    EXPECT_EQ(Status(), "OpenGL SwapBuffers (the driver has no WGL_NV_DX_interop2)") << "Stop keeps the status";

    // A frame drawn and presented on the GL path: the back buffer holds what was drawn before the swap.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    SwapBuffers(gl.Window());
    // GL keeps an error flag until it is read, so this also catches errors from earlier calls, not
    // just the swap.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
