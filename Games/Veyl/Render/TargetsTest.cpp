// The scene target's size rule and building a program from files.
#include <gtest/gtest.h>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Graphics/ShaderProgram.h"
#include "Engine/Testing/GLTestContext.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Veyl/Render/Targets.h"

namespace {

using namespace Veyl;

// Runs the size rule over a table in which neighbouring rows mostly differ in one input, so a
// failure points at one branch. The last four columns are the expected target and low-resolution
// sizes. The final row checks that an empty area passes through as 0x0 without a division by zero,
// while the low-resolution size keeps its default.
TEST(VeylTargets, SizesForEveryMode) {
    struct Case {
        int width, height, mode;
        bool widescreen, editor;
        int maxTexture;
        float supersample;
        int w, h, lowW, lowH;
    };
    // The pixel count of 1920x1080 doubled on both sides, 8294400. This is below 2^24, so a float
    // holds both it and full - 1 exactly, and the budget row misses by a single pixel.
    const float full = 4.0f * 1920 * 1080;
    const Case cases[] = {
        {1920, 1080, 2, false, false, 16384, 0, 1440, 1080, 640, 480},  // cut to 4:3
        {1920, 1080, 2, true, false, 16384, 0, 1920, 1080, 854, 480},
        {1920, 1080, 1, false, false, 16384, 0, 960, 720, 640, 480},
        {1920, 1080, 0, false, false, 16384, 0, 640, 480, 640, 480},
        {1920, 1080, 0, true, false, 16384, 0, 854, 480, 854, 480},
        {1024, 768, 2, false, false, 16384, 0, 1024, 768, 640, 480},  // 4:3 already: not cut
        {1024, 768, 1, false, false, 16384, 0, 960, 720, 640, 480},
        {1920, 1080, 3, true, false, 3840, full, 3840, 2160, 854, 480},
        {1920, 1080, 3, true, false, 3839, full, 1920, 1080, 854, 480},   // texture limit
        {1920, 1080, 3, true, false, 16384, full - 1, 1920, 1080, 854, 480},  // pixel budget
        {1920, 1080, 0, false, true, 16384, 0, 1920, 1080, 854, 480},  // the editor draws native
        {800, 1200, 2, false, false, 16384, 0, 800, 600, 640, 480},
        {0, 0, 2, false, false, 16384, 0, 0, 0, 640, 480},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " mode " + std::to_string(c.mode));
        TargetSizeInput in;
        in.width = c.width;
        in.height = c.height;
        in.resolutionMode = c.mode;
        in.widescreen = c.widescreen;
        in.editorOpen = c.editor;
        in.maxTextureSize = c.maxTexture;
        in.supersamplePixels = c.supersample;
        const TargetSize s = ComputeTargetSize(in);
        EXPECT_EQ(s.width, c.w);
        EXPECT_EQ(s.height, c.h);
        EXPECT_EQ(s.lowResWidth, c.lowW);
        EXPECT_EQ(s.lowResHeight, c.lowH);
    }
}

TEST(VeylTargets, ProgramFromFiles) {
    if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
    Vorn::Testing::GLTestContext gl;
    Vorn::Package::AssetRoot = Vorn::Testing::SourceDir();
    // Declared after the context so that it is destroyed before it, while GL calls are still
    // possible.
    std::unique_ptr<ShaderProgram> slot;
    BuildShaderProgram(slot, "Shaders/postprocess.vert", "Games/Veyl/Shaders/av_480i.frag");
    // Stops the test here on null, since the next lines dereference the slot.
    ASSERT_NE(slot, nullptr);
    EXPECT_NE(slot->program, 0u);
    EXPECT_GE(slot->Uniform("uScene"), 0);
    // Kept only to compare addresses; the object it points to is destroyed by the second build.
    const ShaderProgram* first = slot.get();
    try {
        // The vertex file is the one that just loaded, so the throw comes from the fragment load,
        // when both shader objects already exist and the builder's catch block has to delete them.
        BuildShaderProgram(slot, "Shaders/postprocess.vert", "Games/Veyl/Shaders/absent.frag");
        ADD_FAILURE() << "a missing shader built";
    } catch (const std::runtime_error& e) {
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test that leaves the rest of the message free.
        EXPECT_EQ(std::string(e.what()).rfind("Cannot open shader: ", 0), 0u) << e.what();
    }
    // The builder creates the new object while the old one is still alive, so the two addresses
    // cannot coincide.
    EXPECT_NE(slot.get(), first) << "the slot's old program is replaced first";
    // The asset root outlives this test, so it is emptied for whichever test runs next.
    Vorn::Package::AssetRoot.clear();
}

}  // namespace
