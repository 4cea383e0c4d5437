// The interface canvas: design space mapping, and shapes drawn for real and read back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "Engine/Platform/DrawCache.h"

#include "Games/Tamsek/Data/Art/InterfaceAssets.h"
#include "Games/Tamsek/Data/Art/Palettes.h"
#include "Games/Tamsek/UI/UiTestSupport.h"
#include "Games/Tamsek/UI/Text.h"

namespace {

using Tamsek::Testing::UiFixture;
namespace UI = Tamsek::UI;

struct MapCase {
    const char* name;
    float width, height;
    UI::PixelRect safe, override;
    bool view;
    float zoom;
    float scale, offsetX, offsetY;
};

TEST(CanvasMapping, ScaleAndOffsetsFollowOverrideViewAndSafeFrame) {
    ImGuiContext* context = ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // no imgui.ini in the folder the tests run from
    const MapCase cases[] = {
        {"wide window", 1920, 1080, {}, {}, false, 1, 1.2f, 0, 0},
        {"tall window letterboxed", 1920, 1200, {}, {}, false, 1, 1.2f, 0, 60},
        {"compact view in a safe frame", 1250, 540, {40, 0, 1170, 540}, {}, true, 1.45f, 0.87f, 40, 0},
        {"safe frame letterboxed", 1920, 1080, {100, 0, 1600, 1080}, {}, false, 1, 1.0f, 100, 90},
        {"override wins", 1920, 1200, {40, 0, 1170, 540}, {10, 20, 800, 900}, true, 1.45f, 0.5f, 10, 245},
    };
    for (const MapCase& c : cases) {
        ImGui::GetIO().DisplaySize = ImVec2(c.width, c.height);
        UI::SafeFrame = c.safe;
        UI::ViewportOverride = c.override;
        UI::View = {};
        UI::View.enabled = c.view;
        UI::View.zoom = c.zoom;
        const UI::Canvas canvas(false);
        EXPECT_NEAR(canvas.scale, c.scale, 1e-4) << c.name;
        EXPECT_NEAR(canvas.offsetX, c.offsetX, 1e-3) << c.name;
        EXPECT_NEAR(canvas.offsetY, c.offsetY, 1e-3) << c.name;
        EXPECT_EQ(canvas.list, nullptr);
    }
    UI::SafeFrame = {};
    UI::ViewportOverride = {};
    UI::View = {};
    ImGui::DestroyContext(context);
}

TEST(CanvasMapping, CompactPanAppliesOnlyInTheCompactLayout) {
    ImGuiContext* context = ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // no imgui.ini in the folder the tests run from
    ImGui::GetIO().DisplaySize = ImVec2(1600, 900);
    UI::View = {1, 0.5f, 0.5f, 100, 0, 1};
    UI::Compact = false;
    EXPECT_FLOAT_EQ(UI::Canvas(false).offsetX, 0);
    UI::Compact = true;
    EXPECT_FLOAT_EQ(UI::Canvas(false).offsetX, 100);
    UI::Compact = false;
    UI::View = {};
    ImGui::DestroyContext(context);
}

TEST(CanvasMapping, ThemeCopiesThePaletteRoles) {
    const auto& palettes = Tamsek::Palettes::All();
    const UI::ThemeSlots classic = UI::ThemeFromPalette(palettes[0]);
    EXPECT_EQ(classic.PanelFill, IM_COL32(0xFF, 0xFC, 0xF0, 255));
    EXPECT_EQ(classic.DimColour, IM_COL32(0x4A, 0x5C, 0x53, 255));
    EXPECT_EQ(classic.PanelOutline, 0u);
    EXPECT_EQ(classic.TicketPaper, IM_COL32(0xFF, 0xFC, 0xF0, 0xFA));
    EXPECT_FALSE(classic.SkinEnabled || classic.PixelStyle || classic.PixelPictures);
    const UI::ThemeSlots warm = UI::ThemeFromPalette(palettes[1]);
    EXPECT_EQ(warm.PanelOutline, IM_COL32(0x56, 0x3C, 0x2C, 255));
    EXPECT_EQ(warm.HudHeart, IM_COL32(0x40, 0xA8, 0xA0, 255));
    EXPECT_EQ(warm.TicketNote, IM_COL32(0xFA, 0xD2, 0xA0, 255));
    EXPECT_TRUE(warm.SkinEnabled && warm.PixelStyle && warm.PixelFont && warm.PixelPictures);
    EXPECT_FALSE(warm.PictureOutline);
}

class CanvasDraw : public UiFixture {};

// Every byte ImGui is handed for the frame: vertices, indices and commands of each list.
std::string FrameBytes() {
    std::string out;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int n = 0; data && n < data->CmdListsCount; ++n) {
        const ImDrawList* list = data->CmdLists[n];
        out.append(reinterpret_cast<const char*>(list->VtxBuffer.Data), size_t(list->VtxBuffer.Size) * sizeof(ImDrawVert));
        out.append(reinterpret_cast<const char*>(list->IdxBuffer.Data), size_t(list->IdxBuffer.Size) * sizeof(ImDrawIdx));
        for (const ImDrawCmd& c : list->CmdBuffer) {
            const unsigned words[3] = {c.ElemCount, c.VtxOffset, c.IdxOffset};
            out.append(reinterpret_cast<const char*>(words), sizeof words);
            out.append(reinterpret_cast<const char*>(&c.ClipRect), sizeof c.ClipRect);
            const intptr_t texture = reinterpret_cast<intptr_t>(c.TextureId);
            out.append(reinterpret_cast<const char*>(&texture), sizeof texture);
        }
    }
    return out;
}

TEST_F(CanvasDraw, ASlidingScreenDrawsWhatItDrawsFresh) {
    // Panels, buttons and labels (control glyphs, Arabic, plain ASCII) slid by fractions of a
    // pixel and by whole pixels: drawn with the kit's kept shapes, each frame holds the bytes and
    // the pixels of the same frame drawn with nothing kept.
    const std::vector<std::string> labels = {"Hold E / A to mop 3", "Koshary 1", "Esc / Start: back",
                                             "\xD9\x83\xD8\xB4\xD8\xB1\xD9\x8A 2", "F / B: \xD8\xA7\xD8\xAE\xD8\xB1\xD8\xAC",
                                             "Tea 5"};
    const auto frame = [&](float shift) {
        Begin();
        UI::Canvas canvas(true);
        for (int i = 0; i < 6; ++i)
            canvas.Panel(shift + 20.0f + float(i % 3) * 520, shift + 30.0f + float(i / 3) * 300, 480, 260, UI::Theme.PanelFill);
        for (int i = 0; i < 8; ++i)
            UI::Button(canvas, "b" + std::to_string(i), shift + 40.0f + float(i % 4) * 390, shift + 680.0f + float(i / 4) * 100,
                       360, 80, i % 2 ? "Start" : "Back", i % 3 == 0);
        for (size_t i = 0; i < labels.size(); ++i)
            UI::DrawText(canvas, shift + 60.0f + float(i % 3) * 520, shift + 80.0f + float(i / 3) * 300, labels[i], 64,
                         UI::Theme.Ink);
        Finish();
    };
    // A design unit is a quarter pixel here.
    const std::vector<float> shifts = {0, 0.5f, 1.25f, 2, 0.37f, 3.9f, 4, 8, 0.03125f, 1.7f, 0, 60.5f, 61};
    std::vector<std::string> fresh;
    std::vector<std::vector<uint8_t>> freshPixels;
    for (const float shift : shifts) {
        Vorn::DrawCache::Clear();
        frame(shift);
        fresh.push_back(FrameBytes());
        freshPixels.push_back(Pixels());
    }
    Vorn::DrawCache::Clear();
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < shifts.size(); ++i) {
            frame(shifts[i]);
            ASSERT_EQ(FrameBytes(), fresh[i]) << "shift " << shifts[i] << " pass " << pass;
            ASSERT_EQ(Pixels(), freshPixels[i]) << "shift " << shifts[i] << " pass " << pass;
        }
    EXPECT_NE(fresh[0], fresh[1]);  // the frames do move
    EXPECT_GT(Vorn::DrawCache::Size(), 0u);
    Vorn::DrawCache::Clear();
}

TEST_F(CanvasDraw, RoundRectPairsDrawWhatTheirTwoCallsDraw) {
    // Pairs kept as one entry, slid frame after frame by fractions of a pixel, by whole pixels,
    // across powers of two and back, in turn with their colour, size and rounding changed: each
    // frame holds the bytes of the same frame drawn with nothing kept.
    using R = UI::Canvas::RoundRect;
    struct PairCase {
        const char* name;
        R first, second;
    };
    const PairCase cases[] = {
        {"face and outline", {0, 0, 150, 28, IM_COL32(250, 245, 230, 255), 12, 0, false},
         {0, 0, 150, 28, IM_COL32(111, 120, 107, 255), 12, 2, true}},
        {"shadow and panel", {0, 5, 290, 190, IM_COL32(24, 43, 39, 24), 16, 0, false},
         {0, 0, 290, 190, IM_COL32(255, 252, 240, 255), 16, 0, false}},
        {"outline under a fill", {-3, -3, 156, 34, IM_COL32(222, 167, 75, 255), 10, 3, true},
         {0, 0, 150, 28, IM_COL32(37, 104, 94, 255), 9, 0, false}},
        {"square fill, never kept", {0, 0, 40, 40, IM_COL32(200, 100, 50, 255), 0, 0, false},
         {0, 0, 40, 40, IM_COL32(20, 30, 40, 255), 6, 1, true}},
    };
    const ImVec2 places[] = {{300.25f, 200}, {300.5f, 200.125f}, {301.25f, 200}, {24.5f, 20},   {25.75f, 21.5f},
                             {300.25f, 200}, {505, 400},         {507.5f, 400},   {300.5f, 200.125f}};
    const auto frame = [&](const PairCase& c, ImVec2 at, int variant) {
        Begin();
        UI::Canvas canvas(true);
        for (int i = 0; i < 3; ++i) {
            R first = c.first, second = c.second;
            const float dx = at.x + 170.0f * float(i), dy = at.y + 40.0f * float(i);
            first.x += dx, first.y += dy, second.x += dx, second.y += dy;
            if (variant == 1) second.colour ^= 0x00FF0000u;
            if (variant == 2) first.w += 10, second.w += 10;
            if (variant == 3) first.rounding += 1, second.thickness += 1;
            canvas.RoundRectPair(first, second);
        }
        Finish();
    };
    constexpr int kVariants = 4;
    for (const PairCase& c : cases) {
        std::vector<std::string> fresh;
        for (const ImVec2 at : places)
            for (int variant = 0; variant < kVariants; ++variant) {
                Vorn::DrawCache::Clear();
                frame(c, at, variant);
                fresh.push_back(FrameBytes());
            }
        // Kept as they come, one variant after another at each place.
        Vorn::DrawCache::Clear();
        for (int pass = 0; pass < 3; ++pass)
            for (size_t i = 0; i < fresh.size(); ++i) {
                const int variant = int(i % kVariants);
                frame(c, places[i / kVariants], variant);
                ASSERT_EQ(FrameBytes(), fresh[i]) << c.name << " variant " << variant << " place " << i / kVariants << " pass " << pass;
            }
    }
    EXPECT_GT(Vorn::DrawCache::Size(), 0u);
    Vorn::DrawCache::Clear();
}

TEST_F(CanvasDraw, ClassicPanelFaceIsExactlyPanelFill) {
    Begin();
    UI::Canvas canvas(true);
    canvas.Panel(100, 100, 800, 400, UI::Theme.PanelFill);
    Finish();
    EXPECT_EQ(At(125, 75), 0xFFFCF0u) << std::hex << At(125, 75);
    EXPECT_EQ(At(10, 10), 0x000000u);
}

TEST_F(CanvasDraw, BoardSpecklesAreTheSameEveryFrame) {
    std::vector<uint8_t> first;
    for (int frame = 0; frame < 2; ++frame) {
        Begin();
        UI::Canvas canvas(true);
        canvas.Board(40, 40, 1500, 800);
        Finish();
        if (frame == 0) first = Pixels();
    }
    EXPECT_EQ(Pixels(), first);
    // The speckles show: the board holds more than its base colour.
    const uint32_t base = At(200, 12);  // inside the panel, outside the speckled area
    int other = 0;
    for (int y = 16; y < 205; ++y)
        for (int x = 16; x < 380; ++x)
            if (At(x, y) != base) ++other;
    EXPECT_GT(other, 20);
}

TEST_F(CanvasDraw, NineSliceSmallerThanItsMarginsDrawsNoMiddleCells) {
    const uint32_t white = 0xFFFFFFFFu;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const std::vector<uint32_t> texels(32 * 32, white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 32, 32, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    Tamsek::UI::SkinSprite sprite{texture, 32, 32, 12, 12, 12, 12};  // a texel a pixel at this size

    Begin();
    UI::Canvas canvas(true);
    const int before = canvas.list->VtxBuffer.Size;
    canvas.DrawSkinSprite(sprite, 0, 0, 400, 400, IM_COL32_WHITE);  // 100 px square: margins fit
    const int full = canvas.list->VtxBuffer.Size - before;
    canvas.DrawSkinSprite(sprite, 600, 0, 60, 60, IM_COL32_WHITE);  // 15 px against 24 px of margins
    const int small = canvas.list->VtxBuffer.Size - before - full;
    canvas.DrawSkinSprite(sprite, 800, 0, 400, 400, IM_COL32(255, 255, 255, 0));
    EXPECT_EQ(canvas.list->VtxBuffer.Size - before - full - small, 0) << "a clear tint draws nothing";
    Finish();
    EXPECT_EQ(full, 9 * 4);
    EXPECT_EQ(small, 4 * 4) << "only the four corners";
    EXPECT_EQ(At(150 + 7, 7), 0xFFFFFFu) << "the corners still cover the rectangle";
    EXPECT_EQ(At(150 + 16, 7), 0x000000u);
    glDeleteTextures(1, &texture);
}

TEST_F(CanvasDraw, DimFadeIsClampedAndTheWallTilesFollowIt) {
    auto frame = [this](float fade) {
        Begin();
        UI::Canvas canvas(true);
        canvas.Dim(IM_COL32(0x4A, 0x5C, 0x53, 255), fade);
        Finish();
        return Pixels();
    };
    const auto full = frame(1.0f);
    EXPECT_EQ(frame(1.5f), full);
    EXPECT_EQ(At(200, 100), 0x4A5C53u);
    frame(0.5f);
    EXPECT_NE(At(200, 100), 0x4A5C53u);

    // With the wall sprite the tiles carry the fade; at 0 nothing is drawn.
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const std::vector<uint32_t> texels(8 * 8, 0xFF336699u);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    const UI::SkinSprite saved = UI::Skin().sprites[9];
    UI::Skin().sprites[9] = {texture, 8, 8, 0, 0, 0, 0};
    UI::Theme.SkinEnabled = true;
    const auto wall = frame(1.0f);
    EXPECT_EQ(At(200, 100), 0x996633u);
    EXPECT_EQ(frame(1.5f), wall);
    frame(0);
    EXPECT_EQ(At(200, 100), 0u);
    UI::Skin().sprites[9] = saved;
    glDeleteTextures(1, &texture);
}

// The menus write a selected tab's label in the panel colour and the others' in ink, so each of
// the shipped tabs must read under its label.
TEST_F(CanvasDraw, ShippedTabsKeepTheirLabelsReadable) {
    const UI::MenuSkin saved = UI::Skin();
    Tamsek::LoadMenuSkin("Games/Tamsek/Art/Menu");
    const Tamsek::Palette& warm = Tamsek::Palettes::All()[size_t(Tamsek::Palettes::IndexOf("warm"))];
    const UI::SkinSprite* active = UI::Skin().Find("tab_active");
    const UI::SkinSprite* tab = UI::Skin().Find("tab");
    ASSERT_NE(active, nullptr);
    ASSERT_NE(tab, nullptr);
    EXPECT_GE(UI::ContrastRatio(active->fill, warm.panel), UI::kReadableContrast);
    EXPECT_GE(UI::ContrastRatio(tab->fill, warm.text), UI::kReadableContrast);
    UI::Skin() = saved;
}

// At 1920 x 1080 the menus show a skin pixel two screen pixels wide: the shipped pictures are
// drawn at that size, so a nine-slice margin or an icon comes out a texel a pixel, not scaled up.
TEST_F(CanvasDraw, ShippedSkinIsDrawnAtTheSizeItIsShown) {
    const UI::MenuSkin saved = UI::Skin();
    Tamsek::LoadMenuSkin("Games/Tamsek/Art/Menu");
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    ImGui::GetIO().DisplaySize = ImVec2(1920, 1080);
    const UI::Canvas canvas(false);
    ImGui::GetIO().DisplaySize = display;
    EXPECT_FLOAT_EQ(canvas.SkinPixel(), 2.0f);
    EXPECT_FLOAT_EQ(canvas.SkinTexel(), 1.0f);
    for (const char* name : UI::kSkinSpriteNames) {
        const UI::SkinSprite* sprite = UI::Skin().Find(name);
        ASSERT_NE(sprite, nullptr) << name;
        // Every picture spans at least 24 skin pixels (12 for the pin), margins of 6 to 8.
        const int least = std::string(name) == "pin" ? 12 : 24;
        EXPECT_GE(sprite->width * canvas.SkinTexel(), least * canvas.SkinPixel()) << name;
        if (sprite->left > 0) EXPECT_GE(sprite->left * canvas.SkinTexel(), 6 * canvas.SkinPixel()) << name;
    }
    // The title cards' icons, 60 units wide: drawn one texel a pixel.
    for (int n = 1; n <= 6; ++n) {
        const UI::SkinSprite* icon = UI::Skin().Find("icon" + std::to_string(n));
        ASSERT_NE(icon, nullptr) << n;
        EXPECT_EQ(std::floor(canvas.scale * 60 / float(icon->width) + 0.15f), 1.0f) << n;
    }
    UI::Skin() = saved;
}

TEST_F(CanvasDraw, StarIsFilledAsAConcaveShape) {
    Begin();
    UI::Canvas canvas(true);
    canvas.Star(800, 450, 400, IM_COL32(255, 0, 0, 255), 0);
    Finish();
    EXPECT_EQ(At(200, 112), 0xFF0000u) << "centre";
    EXPECT_EQ(At(200, 112 - 90), 0xFF0000u) << "upper point";
    EXPECT_EQ(At(200 + 45, 112 - 70), 0x000000u) << "the notch between two points stays empty";
}

TEST_F(CanvasDraw, PixelPanelHasRivetsOnlyWhenLargeEnough) {
    UI::Theme = UI::ThemeFromPalette(Tamsek::Palettes::All()[1]);
    UI::Theme.SkinEnabled = false;
    UI::ViewportOverride = {0, 0, 1600, 900};  // one pixel per unit
    auto rivetPixel = [this](float side) {
        Begin();
        UI::Canvas canvas(true);
        canvas.PixelPanel(0, 0, side, side, UI::Theme.PanelFill);
        Finish();
        return At(2, 3);
    };
    EXPECT_EQ(rivetPixel(400), 0xDEB260u) << "bevel 7: a rivet in the corner";
    EXPECT_NE(rivetPixel(160), 0xDEB260u) << "bevel 4.8: none";
}

}  // namespace
