// Pixel pictures: sizes and snapping, and what the cache draws, read back from the screen.
#include <cmath>
#include <vector>

#include "Games/Tamsek/Data/Art/ArtTestSupport.h"
#include "Games/Tamsek/Rendering/PixelPicture.h"

using namespace Tamsek;
using Tamsek::UI::PixelPlacement;
using Tamsek::UI::PlacePixelPicture;

namespace {

// The least a canvas must offer PictureOn. The constructor ignores its flag and leaves the list
// null, so the list has to be set before anything is drawn.
struct TestCanvas {
    float scale = 1, offsetX = 0, offsetY = 0;
    ImDrawList* list = nullptr;
    explicit TestCanvas(bool) {}
    void DrawImage(uint32_t texture, float x, float y, float size) {
        list->AddImage(reinterpret_cast<ImTextureID>(static_cast<uintptr_t>(texture)),
                       ImVec2(offsetX + x * scale, offsetY + y * scale),
                       ImVec2(offsetX + (x + size) * scale, offsetY + (y + size) * scale));
    }
};

// Draws in the picture's 48-unit square: a red disc and, unless flat, a dark ground shadow.
struct TestPen {
    // The pen refers to the canvas and does not copy it, so the canvas must outlive it.
    TestCanvas& canvas;
    float x, y, unit;
    uint32_t tint;
    bool flat;
    TestPen(TestCanvas& c, float px, float py, float u, uint32_t t, bool f) : canvas(c), x(px), y(py), unit(u), tint(t), flat(f) {}
    // The unit is size / 48, so (24, 24) is the middle of the picture at any size.
    ImVec2 At(float ux, float uy) const {
        return ImVec2(canvas.offsetX + (x + ux * unit) * canvas.scale, canvas.offsetY + (y + uy * unit) * canvas.scale);
    }
    float Len(float u) const { return u * unit * canvas.scale; }
    void Disc() const {
        // A zero tint means the disc's own red; another value replaces it.
        canvas.list->AddCircleFilled(At(24, 24), Len(16), tint ? tint : IM_COL32(220, 40, 30, 255), 48);
        // The shadow shows which route a picture took: direct drawing passes flat = false and the
        // cache passes true.
        if (!flat) canvas.list->AddRectFilled(At(6, 44), At(42, 48), IM_COL32(10, 200, 10, 255));
    }
};

const UI::PictureFlags kPixel{true, false};
const UI::PictureFlags kDirect{false, false};

class PixelPictureTest : public Tamsek::Testing::ArtFixture {
protected:
    // Draws the frame's background list to the offscreen target and reads it back, top row first.
    std::vector<uint8_t> Present() {
        // Render also ends the ImGui frame, so a test that calls Present does not call EndFrame.
        ImGui::Render();
        glViewport(0, 0, 256, 256);
        // Clearing to zero lets a zero pixel stand for "nothing drawn" in the checks.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        std::vector<uint8_t> bottomUp(256 * 256 * 4);
        // GL returns the bottom row first; the copy below flips the rows so that y runs downwards
        // as in ImGui.
        glReadPixels(0, 0, 256, 256, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
        std::vector<uint8_t> rows(bottomUp.size());
        for (int r = 0; r < 256; ++r)
            std::copy_n(&bottomUp[size_t(255 - r) * 256 * 4], 256 * 4, &rows[size_t(r) * 256 * 4]);
        return rows;
    }
    // Packs red into the low byte and drops alpha. x and y must lie in 0..255, as nothing checks
    // them.
    static uint32_t Pixel(const std::vector<uint8_t>& rows, int x, int y) {
        const uint8_t* p = &rows[(size_t(y) * 256 + size_t(x)) * 4];
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    }
    // Matches the shadow's (10, 200, 10) and rejects the disc's (220, 40, 30).
    static bool Greenish(uint32_t c) { return ((c >> 8) & 0xFF) > 150 && (c & 0xFF) < 60; }
};

}  // namespace

TEST(PixelPlacement, SizesCellsAndWholePixelCorners) {
    const struct {
        float scale, size;
        float p;
        int n;
        float side;
    } rows[] = {
        {1, 48, 2, 24, 48},   {1, 10, 2, 8, 16},      {1, 200, 2, 64, 128},    {0.5f, 48, 2, 12, 24},
        {0.875f, 48, 2, 21, 42}, {1.375f, 48, 3, 22, 66}, {1.2f, 48, 2, 29, 58}, {1.6f, 48, 3, 26, 78},
        {2.4f, 48, 5, 23, 115},
    };
    // At scale 1.6 the pixel is floor(3.45) = 3 and 76.8 / 3 = 25.6 rounds to 26 cells, 78 pixels
    // wide. Scale 0.5 gives a pixel of 1, raised to 2. Sizes 10 and 200 would need 5 and 100 cells
    // and are clamped to 8 and 64.
    for (const auto& r : rows) {
        const PixelPlacement at = PlacePixelPicture(r.scale, 0, 0, 0, 0, r.size);
        EXPECT_EQ(at.p, r.p) << r.scale << " " << r.size;
        EXPECT_EQ(at.n, r.n) << r.scale << " " << r.size;
        EXPECT_EQ(at.side, r.side) << r.scale << " " << r.size;
    }
    // The 10-unit square's 16-pixel quad is centred on it.
    const PixelPlacement small = PlacePixelPicture(1, 0, 0, 100, 40, 10);
    // The centre is 105, less half of 16.
    EXPECT_EQ(small.left, 97);
    EXPECT_EQ(small.top, 37);
    for (float fx : {0.1f, 0.37f, 0.5f, 0.93f}) {
        const PixelPlacement at = PlacePixelPicture(1.375f, 3.3f + fx, 7.71f, 20 + fx, 31.4f - fx, 48);
        EXPECT_EQ(at.left, std::floor(at.left));
        EXPECT_EQ(at.top, std::floor(at.top));
        const float centre = (20 + fx + 24) * 1.375f + 3.3f + fx;
        // Flooring the corner moves the quad by less than one pixel.
        EXPECT_LE(std::fabs(at.left + at.side / 2 - centre), 1.0f);
    }
}

TEST_F(PixelPictureTest, CachedPicturesAreWholeBlocksWithoutShadows) {
    StartFrame();
    TestCanvas canvas(true);
    canvas.list = ImGui::GetBackgroundDrawList();
    // Fractional offsets make the snapping matter: left is floor(10.3 + 0.4) = 10 and top is
    // floor(20.6 + 0.7) = 21.
    canvas.offsetX = 0.4f;
    canvas.offsetY = 0.7f;
    const auto paint = [](TestPen& pen) { pen.Disc(); };
    // The same painter goes through the cache here and straight to the list below, far enough
    // right that the two do not overlap.
    UI::PictureOn<TestPen>(canvas, kPixel, "test:blocks", 10.3f, 20.6f, 48, paint);
    UI::PictureOn<TestPen>(canvas, kDirect, "test:blocks", 140, 20, 48, paint);
    const PixelPlacement at = PlacePixelPicture(1, 0.4f, 0.7f, 10.3f, 20.6f, 48);
    const std::vector<uint8_t> rows = Present();

    int filled = 0;
    for (int by = 0; by < at.n; ++by)
        for (int bx = 0; bx < at.n; ++bx) {
            // The step of 2 is the texel size at scale 1, so each block has four pixels, and all
            // must match its first.
            const int x = int(at.left) + bx * 2, y = int(at.top) + by * 2;
            const uint32_t c = Pixel(rows, x, y);
            filled += c != 0;
            EXPECT_EQ(Pixel(rows, x + 1, y), c) << bx << "," << by;
            EXPECT_EQ(Pixel(rows, x, y + 1), c) << bx << "," << by;
            EXPECT_EQ(Pixel(rows, x + 1, y + 1), c) << bx << "," << by;
        }
    // Blocks that are all empty would match too, so some must be filled.
    EXPECT_GT(filled, 100);
    EXPECT_EQ(Pixel(rows, int(at.left) - 1, int(at.top) + 24), 0u) << "nothing outside the quad";
    // The ground shadow: drawn directly it is there, through the cache it is not.
    int directShadow = 0, cachedShadow = 0;
    for (int x = 0; x < 48; ++x) {
        // Row 46 runs through the middle of the shadow strip, which is 36 pixels wide.
        directShadow += Greenish(Pixel(rows, 140 + x, 20 + 46));
        // The disc ends at 24 + 16 = 40, so anything in the last four rows could come only from
        // the shadow.
        for (int y = 44; y < 48; ++y) cachedShadow += Pixel(rows, int(at.left) + x, int(at.top) + y) != 0;
    }
    EXPECT_GT(directShadow, 20);
    EXPECT_EQ(cachedShadow, 0);
}

TEST_F(PixelPictureTest, PicturesInsideAPainterAreDrawnDirectly) {
    StartFrame();
    TestCanvas canvas(true);
    canvas.list = ImGui::GetBackgroundDrawList();
    struct Seen {
        bool flat;
        ImDrawList* list;
    };
    std::vector<Seen> inner;
    int outer = 0;
    const auto dish = [&](TestPen& pen) {
        inner.push_back({pen.flat, pen.canvas.list});
        pen.Disc();
    };
    ImDrawList* painterList = nullptr;
    const auto step = [&](TestPen& pen) {
        ++outer;
        painterList = pen.canvas.list;
        // This runs while the outer picture bakes, so PictureOn takes its direct branch although
        // the flags ask for pixels.
        UI::PictureOn<TestPen>(pen.canvas, kPixel, "test:nested-dish", 8, 8, 32, dish);
    };
    UI::PictureOn<TestPen>(canvas, kPixel, "test:nested-step", 10, 10, 48, step);
    ASSERT_EQ(outer, 1);
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_FALSE(inner[0].flat) << "drawn directly, not through the cache";
    // The nested picture lands in the list being baked, and that is not the frame's own list.
    EXPECT_EQ(inner[0].list, painterList);
    EXPECT_NE(painterList, canvas.list);

    // On its own the same picture goes through the cache, painted flat.
    UI::PictureOn<TestPen>(canvas, kPixel, "test:nested-dish", 100, 10, 32, dish);
    // The painter runs again, so the nested draw left no cache entry under this key.
    ASSERT_EQ(inner.size(), 2u);
    EXPECT_TRUE(inner[1].flat);
    EndFrame();
}

TEST_F(PixelPictureTest, EachScaleHasItsOwnEntry) {
    StartFrame();
    TestCanvas canvas(true);
    canvas.list = ImGui::GetBackgroundDrawList();
    int painted = 0;
    const auto paint = [&](TestPen& pen) {
        ++painted;
        pen.Disc();
    };
    auto drawAt = [&](float scale) {
        canvas.scale = scale;
        UI::PictureOn<TestPen>(canvas, kPixel, "test:scales", 10, 10, 48, paint);
        // Switching back from the quad's texture can leave an empty command at the end, so the
        // search runs backwards to the last one with elements.
        for (int i = canvas.list->CmdBuffer.Size - 1; i >= 0; --i)
            if (canvas.list->CmdBuffer[i].ElemCount > 0) return canvas.list->CmdBuffer[i].TextureId;
        return ImTextureID{};
    };
    const ImTextureID first = drawAt(1);
    EXPECT_EQ(painted, 1);
    // A repeat at the same scale returns the same texture without painting.
    EXPECT_EQ(drawAt(1), first);
    EXPECT_EQ(painted, 1);
    // Scale 1 needs 24 cells and scale 1.6 needs 26, and the cell count is part of what identifies
    // an entry.
    const ImTextureID bigger = drawAt(1.6f);
    EXPECT_EQ(painted, 2);
    EXPECT_NE(bigger, first);
    EXPECT_EQ(drawAt(1), first) << "going back reuses the first entry";
    EXPECT_EQ(painted, 2);
    EndFrame();
}
