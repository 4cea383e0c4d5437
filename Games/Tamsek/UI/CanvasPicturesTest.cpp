// The canvas's pixel pictures: painted once into the art atlas, drawn as a whole-pixel quad.
#include "Games/Tamsek/UI/UiTestSupport.h"

namespace {

using Tamsek::Testing::UiFixture;
namespace UI = Tamsek::UI;

class CanvasPictures : public UiFixture {};

TEST_F(CanvasPictures, PixelCanvasDrawsTheCachedImageCentredOnTheSquare) {
    int painted = 0;
    auto paint = [&](UI::Canvas& c, float x, float y, float side) {
        ++painted;
        EXPECT_EQ(c.scale, 1.0f);
        c.FillRect(x, y, side, side, IM_COL32(230, 30, 20, 255));
    };
    for (int frame = 0; frame < 2; ++frame) {
        Begin();
        UI::Canvas canvas(true);
        ASSERT_FLOAT_EQ(canvas.scale, 0.25f);
        canvas.PixelCanvas("test:canvas-square", 600, 250, 400, paint, true);
        Finish();
    }
    EXPECT_EQ(painted, 1) << "the second frame draws from the cache";
    // p = 2, n = 50: a 100-pixel quad from (150, 62).
    const uint32_t inside = At(200, 112);
    EXPECT_GT(inside >> 16, 150u) << std::hex << inside;
    EXPECT_LT((inside >> 8) & 0xFF, 90u) << std::hex << inside;
    EXPECT_EQ(At(148, 112), 0u);
    EXPECT_EQ(At(200, 60), 0u);
    EXPECT_NE(At(150, 62), 0u);
    EXPECT_NE(At(249, 161), 0u);
    EXPECT_EQ(At(251, 112), 0u);
}

}  // namespace
