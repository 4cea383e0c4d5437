// The two palettes' values and the brand art, loaded into a real window.
#include "Games/Tamsek/Data/Art/Palettes.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>


#include <climits>

#include "Games/Tamsek/Data/Art/ArtTestSupport.h"

// After the test framework: X11 defines None and Bool as macros.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#undef None
#undef Bool

// GLFW's X11 accessors (its native header wants the XRandR headers too).
extern "C" Display* glfwGetX11Display(void);
// This and the declaration above must match GLFW's own signatures: with C linkage the linker does
// not compare types.
extern "C" Window glfwGetX11Window(GLFWwindow* window);

namespace Tamsek {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t Pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255) { return r | (g << 8) | (b << 16) | (a << 24); }

// The tolerance is far below one byte step, 1 / 255 or about 0.0039, so a channel that is off by
// one fails. EXPECT lets the other channels report too.
void ExpectColour(const glm::vec3& got, float r, float g, float b, const char* what) {
    EXPECT_NEAR(got.r, r, 1e-6) << what;
    EXPECT_NEAR(got.g, g, 1e-6) << what;
    EXPECT_NEAR(got.b, b, 1e-6) << what;
}

TEST(Palettes, SceneValues) {
    const auto& all = Palettes::All();
    ASSERT_EQ(all.size(), 2u);
    const Palette& c = all[0];
    const Palette& w = all[1];
    EXPECT_EQ(c.id, "classic");
    EXPECT_EQ(c.name, "Classic");
    EXPECT_EQ(w.id, "warm");
    EXPECT_EQ(w.name, "Warm pixel");
    // One row checks one field in both palettes through the member pointer. Expected values are in
    // the units each palette is written in: floats for classic, bytes for warm.
    struct Row {
        const char* what;
        glm::vec3 Palette::*field;
        float classic[3];
        int warm[3];
    } rows[] = {
        {"floor A", &Palette::floorA, {0.77f, 0.79f, 0.68f}, {192, 122, 94}},
        {"floor B", &Palette::floorB, {0.84f, 0.82f, 0.70f}, {204, 132, 102}},
        {"joint", &Palette::floorJoint, {0.7392f, 0.7216f, 0.616f}, {230, 178, 146}},
        {"background", &Palette::background, {0.82f, 0.85f, 0.77f}, {98, 80, 66}},
        {"kitchen 1", &Palette::kitchen1, {0.65f, 0.35f, 0.25f}, {176, 98, 72}},
        {"kitchen 2", &Palette::kitchen2, {0.95f, 0.85f, 0.66f}, {236, 220, 192}},
        {"kitchen 3", &Palette::kitchen3, {0.85f, 0.66f, 0.34f}, {120, 128, 138}},
        {"kitchen 4", &Palette::kitchen4, {0.95f, 0.94f, 0.90f}, {178, 184, 190}},
        {"kitchen 5", &Palette::kitchen5, {0.72f, 0.68f, 0.56f}, {160, 96, 74}},
        {"kitchen 6", &Palette::kitchen6, {0.874f, 0.782f, 0.6072f}, {178, 110, 84}},
        {"trim", &Palette::trim, {0.32f, 0.42f, 0.34f}, {132, 122, 118}},
        {"detail", &Palette::detail, {0.72f, 0.75f, 0.80f}, {196, 200, 204}},
        {"figure", &Palette::figure, {0.13f, 0.17f, 0.16f}, {120, 126, 132}},
        {"wall 1", &Palette::wall1, {0.31f, 0.34f, 0.32f}, {92, 84, 82}},
        {"wall 2", &Palette::wall2, {0.72f, 0.70f, 0.60f}, {168, 156, 144}},
        {"wall 3", &Palette::wall3, {0.83f, 0.79f, 0.65f}, {204, 188, 164}},
        {"wall 4", &Palette::wall4, {0.68f, 0.66f, 0.56f}, {118, 108, 100}},
        {"street 1", &Palette::street1, {0.66f, 0.64f, 0.56f}, {158, 146, 136}},
        {"street 2", &Palette::street2, {0.56f, 0.54f, 0.47f}, {118, 108, 100}},
    };
    for (const Row& r : rows) {
        ExpectColour(c.*r.field, r.classic[0], r.classic[1], r.classic[2], r.what);
        ExpectColour(w.*r.field, r.warm[0] / 255.0f, r.warm[1] / 255.0f, r.warm[2] / 255.0f, r.what);
    }
    EXPECT_FLOAT_EQ(c.floorJointWidth, 0.018f);
    EXPECT_FLOAT_EQ(w.floorJointWidth, 0.055f);
    // Classic sets neither tint, so this line and the next check the header's defaults.
    ExpectColour(c.sunTint, 1, 1, 1, "sun");
    ExpectColour(c.ambient, 1, 1, 1, "ambient");
    ExpectColour(w.sunTint, 1.04f, 0.99f, 0.92f, "sun");
    ExpectColour(w.ambient, 1.03f, 0.98f, 0.93f, "ambient");
    EXPECT_FALSE(c.toonShading || c.kitchenDetail);
    EXPECT_TRUE(w.toonShading && w.kitchenDetail);
}

TEST(Palettes, InterfaceValues) {
    const Palette& c = Palettes::All()[0];
    const Palette& w = Palettes::All()[1];
    // Colours are compared as whole packed values, so a wrong alpha fails too: classic's HUD panel
    // must have 244 and not 255.
    struct Row {
        const char* what;
        uint32_t Palette::*field;
        uint32_t classic, warm;
    } rows[] = {
        {"text", &Palette::text, Pack(39, 57, 54), Pack(58, 40, 28)},
        {"second ink", &Palette::secondInk, Pack(111, 120, 107), Pack(118, 94, 72)},
        {"light", &Palette::light, Pack(250, 245, 230), Pack(226, 212, 186)},
        {"panel", &Palette::panel, Pack(255, 252, 240), Pack(241, 230, 204)},
        {"accent", &Palette::accent, Pack(37, 104, 94), Pack(52, 138, 130)},
        {"warm accent", &Palette::warmAccent, Pack(187, 83, 54), Pack(176, 76, 58)},
        {"gold", &Palette::gold, Pack(222, 167, 75), Pack(214, 158, 70)},
        {"pale", &Palette::pale, Pack(224, 218, 199), Pack(196, 168, 130)},
        {"button face", &Palette::buttonFace, Pack(239, 225, 197), Pack(230, 207, 166)},
        {"wood", &Palette::wood, 0, Pack(86, 60, 44)},
        {"HUD panel", &Palette::hudPanel, Pack(255, 252, 240, 244), Pack(224, 182, 132)},
        {"HUD 1", &Palette::hud1, Pack(37, 104, 94), Pack(58, 40, 28)},
        {"HUD 2", &Palette::hud2, Pack(187, 83, 54), Pack(64, 168, 160)},
        {"HUD 3", &Palette::hud3, Pack(224, 218, 199), Pack(130, 102, 76)},
        {"backdrop", &Palette::backdrop, Pack(74, 92, 83), Pack(104, 72, 50)},
        {"gain 1", &Palette::gain1, Pack(255, 252, 240, 250), Pack(100, 126, 142)},
        {"gain 2", &Palette::gain2, Pack(230, 243, 218, 252), Pack(74, 140, 130)},
        {"ticket 1", &Palette::ticket1, Pack(39, 57, 54), Pack(244, 242, 236)},
        {"ticket 2", &Palette::ticket2, Pack(37, 104, 94), Pack(226, 234, 236)},
        {"ticket 3", &Palette::ticket3, Pack(187, 83, 54), Pack(250, 210, 160)},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(c.*r.field, r.classic) << r.what;
        EXPECT_EQ(w.*r.field, r.warm) << r.what;
    }
    // The mask drops the alpha byte and compares just the colour, because the alpha is chosen
    // where the ink is used. Classic's value is 0x272C19.
    EXPECT_EQ(c.shadowInk & 0xFFFFFFu, Pack(25, 44, 39, 0));
    EXPECT_EQ(w.shadowInk & 0xFFFFFFu, Pack(44, 28, 20, 0));
    EXPECT_FALSE(c.pixelPanels || c.outlinedPictures || c.pixelPictures || c.pixelFont || c.menuSkin);
    EXPECT_TRUE(w.pixelPanels && w.pixelPictures && w.pixelFont && w.menuSkin);
    EXPECT_FALSE(w.outlinedPictures);
}

TEST(Palettes, IndexOfAndPostEffects) {
    EXPECT_EQ(Palettes::IndexOf("classic"), 0);
    EXPECT_EQ(Palettes::IndexOf("warm"), 1);
    // Ids are case-sensitive, so this one falls back to warm, as the empty id does.
    EXPECT_EQ(Palettes::IndexOf("Classic"), 1);
    EXPECT_EQ(Palettes::IndexOf(""), 1);

    // Classic leaves post untouched, so this also checks that default settings count as no
    // override.
    EXPECT_FALSE(Palettes::All()[0].PostEffects().has_value());
    const auto post = Palettes::All()[1].PostEffects();
    ASSERT_TRUE(post.has_value());
    EXPECT_EQ(post->pixelRows, 420);
    EXPECT_FLOAT_EQ(post->outline, 0.18f);
    EXPECT_FLOAT_EQ(post->depthOutline, 0.9f);
    EXPECT_FLOAT_EQ(post->depthEdge, 0.0025f);
    ExpectColour(post->outlineColor, 64 / 255.0f, 46 / 255.0f, 40 / 255.0f, "outline");
    EXPECT_FLOAT_EQ(post->warmth, 0.12f);
    EXPECT_FLOAT_EQ(post->saturation, 0);
    EXPECT_FLOAT_EQ(post->paletteMix, 0.25f);
    // Guards the indexing below. The first, 18th and last entries then show that the order of the
    // table is kept and that its end is filled.
    ASSERT_EQ(post->palette.size(), 32u);
    ExpectColour(post->palette[0], 46 / 255.0f, 38 / 255.0f, 34 / 255.0f, "first");
    ExpectColour(post->palette[17], 238 / 255.0f, 224 / 255.0f, 185 / 255.0f, "18th");
    ExpectColour(post->palette[31], 52 / 255.0f, 62 / 255.0f, 84 / 255.0f, "last");
}

// Loads the art into the fixture's window and reads the icon back from the X server, so the check
// covers what GLFW made of the pixels.
class BrandArtTest : public Testing::ArtFixture {
protected:
    // The window's icon as X11 holds it: width, height, then ARGB pixels top row first.
    std::vector<unsigned long> WindowIcon() {
        Display* display = glfwGetX11Display();
        const Window window = glfwGetX11Window(gl_->Window());
        const Atom atom = XInternAtom(display, "_NET_WM_ICON", False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<unsigned long> out;
        // Asks for the whole property from offset 0 without deleting it. The pointer is tested as
        // well, because a window without an icon can give Success and null; the result is then
        // empty.
        if (XGetWindowProperty(display, window, atom, 0, LONG_MAX, False, XA_CARDINAL, &type, &format, &count, &after,
                               &data) == Success &&
            data) {
            // Xlib hands 32-bit items over as an array of long, 8 bytes each on 64-bit Linux, so
            // reading them as uint32_t would misplace the values.
            const unsigned long* values = reinterpret_cast<const unsigned long*>(data);
            out.assign(values, values + count);
            XFree(data);
        }
        return out;
    }
};

// Loads twice into the same struct: the first pass checks the textures and the icon, the second
// that the old textures are freed.
TEST_F(BrandArtTest, ShippedArtSetsTheIconAndReloadsWithoutLeaks) {
    BrandArt art;
    LoadBrandArt(art, "Games/Tamsek", gl_->Window());
    ASSERT_TRUE(art.logoMark && art.logoLockup);
    EXPECT_GT(art.logoLockup->width, art.logoMark->width);
    EXPECT_NE(art.engineLogo.Texture(), nullptr);
    GLint minFilter = 0;
    glBindTexture(GL_TEXTURE_2D, art.logoMark->id);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    // Starts at -1 so that the 0 expected below must come from GL, which reports width 0 for a
    // level that has no image.
    GLint levelOne = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &levelOne);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(levelOne, 0) << "the mip chain waits for the first draw";
    EXPECT_FALSE(art.logoMark->mipmapsMade || art.logoLockup->mipmapsMade);

    const std::vector<unsigned long> icon = WindowIcon();
    // Two size words and 64 * 64 pixels make 4098. The indexes below depend on this: row 40,
    // column 32 is 2 + 2560 + 32 = 2594.
    ASSERT_EQ(icon.size(), 2u + 64 * 64);
    EXPECT_EQ(icon[0], 64u);
    EXPECT_EQ(icon[1], 64u);
    EXPECT_EQ(icon[2] >> 24, 0u) << "the rounded corner is clear";
    // Row 40 from the top crosses the pot's body (176, 76, 58); upside down it would be the lid's ink.
    EXPECT_EQ(icon[2 + 40 * 64 + 32] & 0xFFFFFFFFu, 0xFFB04C3Au);

    // The ids are saved before the reload, which deletes the textures behind them. The new
    // textures are made while the old ones still exist, so their ids must differ.
    const uint32_t mark = art.logoMark->id, lockup = art.logoLockup->id;
    LoadBrandArt(art, "Games/Tamsek", gl_->Window());
    EXPECT_NE(art.logoMark->id, mark);
    EXPECT_NE(art.logoLockup->id, lockup);
    EXPECT_FALSE(glIsTexture(mark));
    EXPECT_FALSE(glIsTexture(lockup));
}

// Fills a temporary folder step by step so that the loads fail at a later stage: first at the
// lockup, then at the icon.
TEST_F(BrandArtTest, MissingPictures) {
    Vorn::Testing::TempDir dir("tamsek-brand");
    const fs::path shipped = Vorn::Testing::SourceDir() / "Games/Tamsek/Brand";
    fs::create_directories(dir / "Brand");
    fs::copy_file(shipped / "logo-mark.png", dir / "Brand/logo-mark.png");
    BrandArt art;
    try {
        LoadBrandArt(art, dir.Path(), gl_->Window());
        ADD_FAILURE() << "loaded without a lockup";
    } catch (const std::exception& e) {
        // rfind with position 0 can match at the start alone, so this is a prefix test; the rest
        // of the message is left open.
        EXPECT_EQ(std::string(e.what()).rfind("Cannot load texture: ", 0), 0u) << e.what();
    }
    // The mark did load, but into a local pointer that freed it when the lockup threw.
    EXPECT_FALSE(art.logoMark) << "a failed load keeps what was there";
    fs::copy_file(shipped / "logo-lockup.png", dir / "Brand/logo-lockup.png");
    const std::string icon = (dir / "Brand/app-icon.png").string();
    // The empty entry writes no file and so tests a missing icon; the second writes bytes that are
    // not a picture. Both logos are present now, so the icon is what fails, with the same message
    // each time.
    for (const char* bytes : {"", "not a picture"}) {
        if (*bytes) Vorn::Testing::WriteBytes(icon, bytes);
        try {
            LoadBrandArt(art, dir.Path(), gl_->Window());
            ADD_FAILURE() << "loaded without an icon";
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot load Pim & Posy app icon: " + icon);
        }
    }
}

}  // namespace
}  // namespace Tamsek
