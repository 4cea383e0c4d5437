// Interface fonts, menu skin and picture files, loaded into a real GL and ImGui context.
#include "Games/Tamsek/Data/Art/InterfaceAssets.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <vector>

#include "Engine/Text/TextEngine.h"
#include "Games/Tamsek/Data/Art/ArtTestSupport.h"
#include "Games/Tamsek/Data/LanguageCatalogue.h"

namespace Tamsek {
namespace {

namespace fs = std::filesystem;
using Vorn::Testing::TempDir;

// A system font, not one of the game's files, so a test that needs it skips where it is not
// installed.
const fs::path kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class InterfaceAssets : public Testing::ArtFixture {
protected:
    void SetUp() override {
        ArtFixture::SetUp();
        // The skin is process-wide, so sprites from an earlier test would otherwise answer Find in
        // this one.
        UI::Skin() = UI::MenuSkin{};
        // A value set in the developer's own shell would change which fonts are loaded.
        unsetenv("TAMSEK_PIXEL_FONT");
    }
    void TearDown() override {
        unsetenv("TAMSEK_PIXEL_FONT");
        // FitDesignSpace prefers a stored safe area to the window size, so one left behind would
        // alter later tests.
        UI::SafeArea() = UI::Rect{};
        ArtFixture::TearDown();
    }
    // Draws "H" in a font at the top left and returns the height of the lit rows.
    int InkHeight(ImFont* font) {
        glViewport(0, 0, 256, 256);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        StartFrame();
        ImGui::GetForegroundDrawList()->AddText(font, font->FontSize, ImVec2(4, 4), IM_COL32_WHITE, "H");
        ImGui::Render();
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        const std::vector<uint8_t> px = gl_->ReadPixels();
        int top = -1, bottom = -1;
        // The first lit row found becomes one end and the last the other, so the height is the
        // same whichever way the rows run. Lit rows 10 to 38 give 38 - 10 + 1 = 29. Only the red
        // byte is read, which is enough for white text on black.
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                if (px[(size_t(y) * 256 + x) * 4] > 128) {
                    if (bottom < 0) bottom = y;
                    top = y;
                }
        return bottom < 0 ? 0 : top - bottom + 1;
    }
};

TEST_F(InterfaceAssets, CatalogueAndSystemFontsWithoutPixelFonts) {
    LoadFontsAndLocale();
    // ImGui fills in a font's size while it builds the atlas, so the sizes below can be read only
    // after this.
    ASSERT_TRUE(ImGui::GetIO().Fonts->Build());
    EXPECT_GT(LanguageCatalogue::Size(), 0u);
    const UI::InterfaceFonts& f = UI::Fonts();
    ASSERT_NE(f.systemBody, nullptr);
    ASSERT_NE(f.systemTitle, nullptr);
    EXPECT_EQ(f.systemBody->FontSize, 40);
    // Either a bold face was found at 88 px or the title fell back to the body's font, depending
    // on the machine.
    EXPECT_TRUE(f.systemTitle->FontSize == 88 || f.systemTitle == f.systemBody);
    // No Jersey10 in the game's font folder: no pixel fonts, no error, the paths still named.
    EXPECT_EQ(f.pixelBody, nullptr);
    EXPECT_EQ(f.pixelTitle, nullptr);
    EXPECT_EQ(fs::path(f.pixelBodyPath), (Vorn::Testing::SourceDir() / "Games/Tamsek/Fonts/Jersey10-Regular.ttf").lexically_normal());
    EXPECT_EQ(f.body, f.systemBody);
    UI::SelectFonts(true);  // the warm palette without pixel font files keeps the system fonts
    EXPECT_EQ(f.body, f.systemBody);
    EXPECT_EQ(f.title, f.systemTitle);
    EXPECT_TRUE(Vorn::Text::PrimaryFontFile.empty());
}

TEST_F(InterfaceAssets, PixelFontVariableForms) {
    if (!fs::exists(kSans)) GTEST_SKIP() << "no DejaVu Sans";
    TempDir dir("tamsek-fonts");
    // The same face under two names: the glyphs are equal, so only the paths can show which file
    // went to which role.
    fs::copy_file(kSans, dir / "a.ttf");
    fs::copy_file(kSans, dir / "b.ttf");
    // A readable file with no font in it reaches the FreeType check, while none.ttf, which is
    // never created, fails at opening. Both must end as a null font and not as an abort in the
    // atlas build.
    Vorn::Testing::WriteBytes(dir / "bad.ttf", "not a font");
    const std::string a = (dir / "a.ttf").string(), b = (dir / "b.ttf").string();
    struct Case {
        std::string value, body, title;  // expected files, "" for no font
    } cases[] = {
        {a + ";" + b, a, b},
        {a, a, a},
        {";" + b, "", b},
        {(dir / "bad.ttf").string() + ";" + (dir / "none.ttf").string(), "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Drops the last case's fonts, which leaves the pointers in UI::Fonts dangling until
        // LoadFontsAndLocale sets them again.
        ImGui::GetIO().Fonts->Clear();
        setenv("TAMSEK_PIXEL_FONT", c.value.c_str(), 1);
        LoadFontsAndLocale();
        ASSERT_TRUE(ImGui::GetIO().Fonts->Build());
        const UI::InterfaceFonts& f = UI::Fonts();
        EXPECT_EQ(f.pixelBody != nullptr, !c.body.empty());
        EXPECT_EQ(f.pixelTitle != nullptr, !c.title.empty());
        if (f.pixelBody) {
            EXPECT_EQ(f.pixelBody->FontSize, 40);
            EXPECT_EQ(f.pixelBodyPath, c.body);
            // Shows that the pixel snapping asked for in LoadPixelFont survived the copy of the
            // settings made in AddFontFile.
            EXPECT_TRUE(f.pixelBody->ConfigData->PixelSnapH);
        }
        if (f.pixelTitle) {
            EXPECT_EQ(f.pixelTitle->FontSize, 88);
            EXPECT_EQ(f.pixelTitlePath, c.title);
        }
    }
    // The last good form drawn for real: the title face stands about twice as tall as the body.
    ImGui::GetIO().Fonts->Clear();
    setenv("TAMSEK_PIXEL_FONT", (a + ";" + b).c_str(), 1);
    LoadFontsAndLocale();
    UI::SelectFonts(true);
    // A reference to the one static record, so the reload further down shows through it without
    // fetching it again.
    const UI::InterfaceFonts& f = UI::Fonts();
    EXPECT_EQ(f.body, f.pixelBody);
    EXPECT_EQ(Vorn::Text::PrimaryFontFile, fs::path(a));
    EXPECT_EQ(Vorn::Text::SecondaryFontFile, fs::path(b));
    const int body = InkHeight(f.pixelBody);
    const int title = InkHeight(f.pixelTitle);
    // Makes sure that a glyph was really drawn, since InkHeight returns 0 for a blank target and
    // the ratio below would mean nothing.
    EXPECT_GT(body, 20);
    // The sizes give 88 / 40 = 2.2. Ink is counted in whole rows, so the ratio moves in steps: 64
    // rows over 30 is 2.13 and over 29 is 2.21, and the tolerance takes in such rounding.
    EXPECT_NEAR(double(title) / body, 88.0 / 40.0, 0.25);
    // Only a title file: it alone makes the layout's collection.
    ImGui::GetIO().Fonts->Clear();
    setenv("TAMSEK_PIXEL_FONT", (";" + b).c_str(), 1);
    LoadFontsAndLocale();
    UI::SelectFonts(true);
    // With no pixel body the menus keep the system face for it, while the title still changes.
    EXPECT_EQ(f.body, f.systemBody);
    EXPECT_EQ(f.title, f.pixelTitle);
    EXPECT_EQ(Vorn::Text::PrimaryFontFile, fs::path(b));
    UI::SelectFonts(false);
    EXPECT_EQ(f.body, f.systemBody);
    EXPECT_TRUE(Vorn::Text::SecondaryFontFile.empty());
}

TEST_F(InterfaceAssets, MenuSkinRecords) {
    TempDir dir("tamsek-skin");
    const fs::path image = Vorn::Testing::SourceDir() / "Games/Tamsek/Brand/app-icon.png";
    fs::create_directories(dir / "Menu/sub");
    fs::copy_file(image, dir / "Menu/panel.png");
    fs::copy_file(image, dir / "Menu/sub/icon.png");
    // The file really exists beside the skin folder, so the records that point to it can fail only
    // by the folder rule and not because the file is missing.
    fs::copy_file(image, dir / "outside.png");
    const std::string outside = (dir / "outside.png").string();
    // Each record tries one rule. The second line holds two records split by a tab and spaces, and
    // icon12 is one past the last slot; "shelf" loads a picture but has no slot. The "x" among the
    // borders of "sign" ends the whole read, so the well-formed "note" after it is lost as well.
    Vorn::Testing::WriteBytes(dir / "Menu/menu.txt",
                              "panel panel.png 8 8 8 8\n"
                              "icon3\tsub/icon.png 1 2 3 4 icon12 sub/icon.png 1 1 1 1\n"
                              "shelf panel.png 1 1 1 1\n"
                              "button missing.png 2 2 2 2\n"
                              "tab ../outside.png 1 1 1 1\n"
                              "tab_active " + outside + " 1 1 1 1\n"
                              "board sub/../../outside.png 1 1 1 1\n"
                              "pin sub/../panel.png 5 5 5 5\n"
                              "sign panel.png 3 x 3 3\n"
                              "note panel.png 1 1 1 1\n");
    LoadMenuSkin(dir / "Menu");
    const UI::MenuSkin& skin = UI::Skin();
    const UI::SkinSprite& panel = skin.sprites[0];
    ASSERT_NE(panel.texture, 0u);
    EXPECT_EQ(panel.width, 64);
    EXPECT_EQ(panel.height, 64);
    // Four borders of 8 add up to 32.
    EXPECT_EQ(panel.left + panel.top + panel.right + panel.bottom, 32);
    EXPECT_EQ(skin.Find("panel"), &panel);
    EXPECT_EQ(skin.icons[3].left, 1);
    EXPECT_EQ(skin.icons[3].bottom, 4);
    EXPECT_NE(skin.icons[3].texture, 0u);
    // Catches icon12 landing in some other slot, for instance by being read as icon 1.
    for (size_t i = 0; i < skin.icons.size(); ++i)
        if (i != 3) EXPECT_EQ(skin.icons[i].texture, 0u) << "icon " << i;
    EXPECT_EQ(skin.Find("button"), nullptr) << "missing file";
    EXPECT_EQ(skin.Find("tab"), nullptr) << "a name climbing out of the skin folder";
    EXPECT_EQ(skin.Find("tab_active"), nullptr) << "an absolute name";
    EXPECT_EQ(skin.Find("board"), nullptr);
    ASSERT_NE(skin.Find("pin"), nullptr) << "a name that stays inside";
    EXPECT_EQ(skin.Find("sign"), nullptr) << "a letter for a border ends the read";
    EXPECT_EQ(skin.Find("note"), nullptr);

    GLint wrap = 0, filter = 0;
    glBindTexture(GL_TEXTURE_2D, panel.texture);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
    // The skin loader passes a filter of 0, so this is the filter the texture was created with;
    // pixel art must not be smoothed.
    EXPECT_EQ(filter, GL_NEAREST);

    // Emptied first, or the panel loaded above would still be found. A folder without "menu.txt"
    // then has to leave the skin empty and raise no error.
    UI::Skin() = UI::MenuSkin{};
    LoadMenuSkin(dir / "nothing");
    EXPECT_EQ(UI::Skin().Find("panel"), nullptr);
}

TEST_F(InterfaceAssets, ShippedSkinFillsEveryNamedSprite) {
    LoadMenuSkin("Games/Tamsek/Art/Menu");
    for (const char* name : UI::kSkinSpriteNames) {
        const UI::SkinSprite* sprite = UI::Skin().Find(name);
        ASSERT_NE(sprite, nullptr) << name;
        // Borders that add up to more than the picture would make opposite slices overlap.
        EXPECT_LE(sprite->left + sprite->right, sprite->width) << name;
        EXPECT_LE(sprite->top + sprite->bottom, sprite->height) << name;
    }
}

// The shipped sprites are shaded pixel art, yet a nine-slice sprite's middle, which stretches
// both ways over a whole panel, is one colour: detail lives in the corners and edges.
TEST_F(InterfaceAssets, ShippedSkinIsDetailedAndItsMiddlesAreFlat) {
    LoadMenuSkin("Games/Tamsek/Art/Menu");
    for (const char* name : UI::kSkinSpriteNames) {
        const UI::SkinSprite* sprite = UI::Skin().Find(name);
        ASSERT_NE(sprite, nullptr) << name;
        // One 32-bit value per texel, so that the sets below compare colour and alpha together.
        std::vector<uint32_t> texels(size_t(sprite->width) * size_t(sprite->height));
        glBindTexture(GL_TEXTURE_2D, sprite->texture);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        EXPECT_GE(std::set<uint32_t>(texels.begin(), texels.end()).size(), 6u) << name;
        // Without a left border the middle would run to the picture's own edge and take in its
        // detail, so only bordered sprites are held to a flat middle.
        if (sprite->left == 0) continue;
        std::set<uint32_t> middle;
        for (int y = sprite->top; y < sprite->height - sprite->bottom; ++y)
            for (int x = sprite->left; x < sprite->width - sprite->right; ++x)
                middle.insert(texels[size_t(y) * size_t(sprite->width) + size_t(x)]);
        // Exactly one also fails a sprite whose borders leave no middle, where the set would be
        // empty.
        EXPECT_EQ(middle.size(), 1u) << name;
    }
}

// The title cards show their icons 60 units wide, 64 pixels on a 1080p screen: the shipped icons
// are found by their names and drawn at that size, not small pictures scaled up.
TEST_F(InterfaceAssets, ShippedIconsAreDrawnAtTheirShownSize) {
    LoadMenuSkin("Games/Tamsek/Art/Menu");
    // Only icons 1 to 6 are required; the skin has slots 0 to 11, and the others may be empty.
    for (int n = 1; n <= 6; ++n) {
        const UI::SkinSprite* icon = UI::Skin().Find("icon" + std::to_string(n));
        ASSERT_NE(icon, nullptr) << n;
        EXPECT_GE(icon->width, 64) << n;
        EXPECT_GE(icon->height, 64) << n;
    }
}

TEST_F(InterfaceAssets, PictureFolderKeys) {
    TempDir dir("tamsek-icons");
    const fs::path image = Vorn::Testing::SourceDir() / "Games/Tamsek/Brand/app-icon.png";
    // The first and last names must load. The others each break one rule: no underscore, a leading
    // dot, and an extension in capitals, which does not match ".png".
    for (const char* name : {"food_rice.png", "rice.png", ".food_old.png", "food_tea.PNG", "dish_ful_sandwich.png"})
        Vorn::Testing::WriteBytes(dir / "Icons" / name, Vorn::Testing::ReadBytes(image));
    LoadFolderTextures(dir / "Icons");
    const uint32_t rice = ArtIndex::Find("food:rice");
    EXPECT_NE(rice, 0u);
    EXPECT_NE(ArtIndex::Find("dish:ful_sandwich"), 0u);
    // The hidden file is looked up with and without its dot, so that neither spelling of its key
    // gets through.
    for (const char* key : {"rice", "food:old", ".food:old", "food:tea", "never:loaded"}) EXPECT_EQ(ArtIndex::Find(key), 0u) << key;
    GLint filter = 0, wrap = 0;
    glBindTexture(GL_TEXTURE_2D, rice);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrap);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(filter, GL_LINEAR);
    EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
    // Loading again replaces the texture and frees the old one.
    LoadFolderTextures(dir / "Icons");
    // The new texture is created while the old one is still alive, so OpenGL cannot hand out the
    // same id, and a differing id proves the replacement.
    EXPECT_NE(ArtIndex::Find("food:rice"), rice);
    EXPECT_FALSE(glIsTexture(rice));
    // A folder that does not exist must simply pass; an exception here would fail the test.
    LoadFolderTextures(dir / "missing");
}

TEST(InterfaceMath, BlendColor) {
    // The second colour's alpha is 0 while the first's is 255, so a blended alpha would show up as
    // a value below 255.
    const uint32_t white = 0xFFFFFFFFu, colour = IM_COL32(10, 100, 200, 0);
    const uint32_t mixed = BlendColor(white, colour, 0.55f);
    for (int shift : {0, 8, 16}) {
        const int c = (colour >> shift) & 0xFF;
        // For red this is 255 * 0.45 + 10 * 0.55 = 120.25, rounded to 120; green comes to 170 and
        // blue to 225.
        EXPECT_EQ(int((mixed >> shift) & 0xFF), int(std::lround(255 * 0.45 + c * 0.55)));
    }
    EXPECT_EQ(mixed >> 24, 255u) << "alpha of the first colour";
    // At both ends of the range the channels come out exact, and the alpha of 7 stays even when
    // the second colour is taken whole.
    EXPECT_EQ(BlendColor(IM_COL32(0, 0, 0, 7), white, 0), IM_COL32(0, 0, 0, 7));
    EXPECT_EQ(BlendColor(IM_COL32(0, 0, 0, 7), white, 1), IM_COL32(255, 255, 255, 7));
}

TEST(InterfaceMath, FitDesignSpace) {
    // These tests run without the fixture, so the shared safe area is cleared by hand before and
    // after.
    UI::SafeArea() = UI::Rect{};
    UI::DesignFit fit = UI::FitDesignSpace(1920, 1080);
    EXPECT_FLOAT_EQ(fit.scale, 1.2f);
    EXPECT_NEAR(fit.offset.x, 0, 1e-3);
    EXPECT_NEAR(fit.offset.y, 0, 1e-3);
    fit = UI::FitDesignSpace(1920, 1200);
    EXPECT_FLOAT_EQ(fit.scale, 1.2f);
    EXPECT_NEAR(fit.offset.x, 0, 1e-3);
    // The width allows a scale of 1.2 and the height 1.33; the smaller wins, 900 * 1.2 = 1080 rows
    // are used, and half of the 120 left over is 60.
    EXPECT_NEAR(fit.offset.y, 60, 1e-3);
    UI::SafeArea() = UI::Rect{100, 20, 1600, 1000};  // a notch on the left and top
    fit = UI::FitDesignSpace(1920, 1080);
    EXPECT_FLOAT_EQ(fit.scale, 1);
    EXPECT_FLOAT_EQ(fit.offset.x, 100);
    // The window size no longer counts. The area is 1000 high and the design 900 at scale 1, so
    // the margin is 50, plus the area's own top of 20.
    EXPECT_FLOAT_EQ(fit.offset.y, 70);
    UI::SafeArea() = UI::Rect{};
}

TEST(InterfaceMath, OverridesComeBackAfterAnError) {
    // One slot starts with a value and the other empty, so the guards must put back both kinds of
    // state.
    UI::FrameOverride() = UI::Rect{1, 2, 3, 4};
    try {
        UI::ScopedOverride<UI::Rect> frame(UI::FrameOverride(), UI::Rect{5, 6, 7, 8});
        UI::ScopedOverride<UI::ScaledSurface> surface(UI::SurfaceOverride(), UI::ScaledSurface{{}, 2, ImVec2(1, 1)});
        EXPECT_EQ(UI::FrameOverride()->x, 5);
        EXPECT_EQ(UI::SurfaceOverride()->scale, 2);
        // Unwinding destroys both guards before the handler is entered, so the checks after it see
        // the restored slots.
        throw std::runtime_error("draw failed");
    } catch (const std::runtime_error&) {
    }
    ASSERT_TRUE(UI::FrameOverride().has_value());
    EXPECT_EQ(UI::FrameOverride()->x, 1);
    EXPECT_FALSE(UI::SurfaceOverride().has_value());
    // The slot is process-wide, so the value set by this test is removed for those that follow.
    UI::FrameOverride().reset();
}

}  // namespace
}  // namespace Tamsek
