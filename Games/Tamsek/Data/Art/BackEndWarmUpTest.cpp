// The back end's warm-up draws through the real OpenGL 3 back end and leaves every pixel of the
// target, and the bindings a caller had, as they were.
#include "Games/Tamsek/Data/Art/BackEndWarmUp.h"

#include <cstdint>
#include <vector>

#include "Games/Tamsek/Data/Art/ArtTestSupport.h"

namespace Tamsek {
namespace {

class BackEndWarmUpTest : public Testing::ArtFixture {};

std::vector<uint8_t> TargetPixels() {
    std::vector<uint8_t> px(256 * 256 * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 256, 256, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

TEST_F(BackEndWarmUpTest, DrawsNoPixelAndKeepsTheCallersBindings) {
    // A picture in every corner of the target, where a warm-up picture placed at the origin or
    // at the far end would show.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    const float colours[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
    for (int i = 0; i < 4; ++i) {
        glScissor((i % 2) * 192, (i / 2) * 192, 64, 64);
        glClearColor(colours[i][0], colours[i][1], colours[i][2], 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
    const std::vector<uint8_t> before = TargetPixels();

    GLuint mine = 0;
    glGenTextures(1, &mine);
    glBindTexture(GL_TEXTURE_2D, mine);
    GLint framebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);

    StartFrame();
    ArtAtlas::WarmBackEnd();
    EndFrame();

    GLint texture = 0, framebufferAfter = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebufferAfter);
    EXPECT_EQ(GLuint(texture), mine);
    EXPECT_EQ(framebufferAfter, framebuffer);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST)) << "the back end puts the caller's state back";
    EXPECT_TRUE(TargetPixels() == before) << "a warm-up draw showed";
    glDeleteTextures(1, &mine);
}

}  // namespace
}  // namespace Tamsek
