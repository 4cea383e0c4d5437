// The canvas's pixel pictures: painted once into the art atlas, drawn as a whole-pixel quad.
#include "Games/Tamsek/UI/UiTestSupport.h"

#include <filesystem>
#include <utility>

#include "Games/Tamsek/Data/Art/ArtAtlas.h"
#include "Games/Tamsek/Data/Art/InterfaceAssets.h"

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

// A dish, food or vessel picture keeps the texture it found, until the art index changes: art
// loaded for it afterwards is drawn, and once released the drawing comes back.
TEST_F(CanvasPictures, AKeptPictureFollowsTheArtIndex) {
    UI::Theme.PixelPictures = true;
    const auto draw = [&] {
        Begin();
        UI::Canvas canvas(true);
        canvas.Food(600, 250, "rice", 400);
        uintptr_t texture = 0;
        for (const ImDrawCmd& cmd : canvas.list->CmdBuffer)
            if (cmd.ElemCount > 0 && cmd.TextureId != ImGui::GetIO().Fonts->TexID) texture = uintptr_t(cmd.TextureId);
        const int n = UI::PlacePixelPicture(canvas.scale, canvas.offsetX, canvas.offsetY, 600, 250, 400).n;
        Finish();
        return std::pair{uint32_t(texture), n};
    };
    const auto [drawn, n] = draw();
    ASSERT_NE(drawn, 0u);
    EXPECT_EQ(drawn, Tamsek::ArtAtlas::Cached("food:rice", n, false));
    EXPECT_EQ(draw().first, drawn);

    Vorn::Testing::TempDir dir("tamsek-kept-pictures");
    std::filesystem::create_directories(dir / "Icons");
    Vorn::Testing::WriteBytes(dir / "Icons" / "food_rice.png",
                              Vorn::Testing::ReadBytes(Vorn::Testing::SourceDir() / "Games/Tamsek/Brand/app-icon.png"));
    Tamsek::LoadFolderTextures(dir / "Icons");
    const uint32_t fromArt = draw().first;
    EXPECT_NE(fromArt, drawn);
    EXPECT_EQ(fromArt, Tamsek::ArtAtlas::Cached("food:rice", n, true));
    EXPECT_EQ(draw().first, fromArt);

    Tamsek::ReleaseInterfaceTextures();
    EXPECT_EQ(draw().first, drawn);
}

}  // namespace
