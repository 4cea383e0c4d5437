/*
 * Tests the layout rules, the cursor loader, the pipe closing and the engine logo. The first tests
 * run tables of inputs through the window-free functions, or use files in a temporary folder and
 * small child programs. The logo tests share a fixture that sets up a GL context and an ImGui draw
 * list without running an ImGui frame, then look at the vertices, commands and texture levels that
 * drawing left behind. MipLevels gives each level as a block of bytes, so two whole mip chains can
 * be matched with one comparison.
 */
#include "Engine/App/AppShell.h"
#include "Engine/Platform/Process.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <stb_image_write.h>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Graphics/Texture2D.h"
#include "Engine/Platform/Window.h"
#include "Engine/Testing/GLTestContext.h"
#include "Engine/Testing/TestSupport.h"

using namespace Vorn;
using Vorn::Testing::TempDir;

namespace {

// The name is matched by case: "Phone" is no known form factor, so 1000 x 900 is judged by size
// and is too large. An empty name at scale 2 gives 500 x 450, which counts as a phone.
TEST(AppShellTest, PhoneLayoutFromTheVariableOrTheShorterLogicalSide) {
    struct Case {
        const char* formFactor;
        int w, h;
        float sx, sy;
        bool phone;
    } cases[] = {
        {"phone", 3840, 2160, 1, 1, true},   {"Phone", 1000, 900, 1, 1, false}, {"tablet", 300, 300, 1, 1, false},
        {"desktop", 300, 300, 1, 1, false},  {"", 1000, 900, 2, 2, true},       {"", 1000, 900, 1, 1, false},
        {"other", 1000, 400, 1, 1, true},    {"", 0, 0, 1, 1, false},           {"", 400, 1200, 0.1f, 0.1f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Window::PhoneLayoutFor(c.formFactor, c.w, c.h, c.sx, c.sy), c.phone)
            << c.formFactor << " " << c.w << "x" << c.h << " @" << c.sx;
}

// The framebuffer is twice the window, so each inset doubles: 10,20,10,0 gives x 20, y 40, width
// 1600 - 20 - 20 = 1560 and height 1200 - 40 = 1160. Insets wider than the screen leave a width of
// 1.
TEST(AppShellTest, SafeAreaFromInsetsInWindowUnits) {
    struct Case {
        std::optional<std::string> insets;
        float x, y, w, h;
    } cases[] = {
        {"10,20,10,0", 20, 40, 1560, 1160}, {"10,20,10", 0, 0, 1600, 1200},       {std::nullopt, 0, 0, 1600, 1200},
        {"1,2,3,4 and more", 2, 4, 1592, 1188}, {"1;2;3;4", 0, 0, 1600, 1200},     {"-5,-5,0,0", 0, 0, 1600, 1200},
        {"5000,0,5000,0", 10000, 0, 1, 1200},   {"", 0, 0, 1600, 1200},
    };
    for (const Case& c : cases) {
        const Window::SafeArea a = Window::SafeAreaFor(c.insets, 1600, 1200, 800, 600);
        EXPECT_FLOAT_EQ(a.x, c.x) << c.insets.value_or("unset");
        EXPECT_FLOAT_EQ(a.y, c.y) << c.insets.value_or("unset");
        EXPECT_FLOAT_EQ(a.width, c.w) << c.insets.value_or("unset");
        EXPECT_FLOAT_EQ(a.height, c.h) << c.insets.value_or("unset");
    }
    const Window::SafeArea zeroWindow = Window::SafeAreaFor(std::string("10,0,0,0"), 640, 480, 0, 0);
    EXPECT_FLOAT_EQ(zeroWindow.x, 10) << "a factor of 1 without a window size";
}

// ASSERT_TRUE returns from the function it stands in, so WritePng has to return void, and a failed
// write ends only the helper while the calling test goes on.
void WritePng(const std::filesystem::path& path, int w, int h, const std::vector<uint8_t>& rgba) {
    std::filesystem::create_directories(path.parent_path());
    ASSERT_TRUE(stbi_write_png(path.string().c_str(), w, h, 4, rgba.data(), w * 4));
}

TEST(AppShellTest, CustomCursorKeepsTheImagesTopRowFirst) {
    TempDir dir;
    WritePng(dir / "cursor.png", 1, 2, {255, 0, 0, 255, 0, 0, 255, 255});
    // Slots run from 0 to 8, so 9 and -1 are the nearest numbers outside.
    EXPECT_FALSE(Window::SetCustomCursor(9, (dir / "cursor.png").string(), 0, 0));
    EXPECT_FALSE(Window::SetCustomCursor(-1, (dir / "cursor.png").string(), 0, 0));
    EXPECT_FALSE(Window::SetCustomCursor(2, (dir / "missing.png").string(), 0, 0));
    EXPECT_TRUE(Window::CursorSlots()[2].pixels.empty()) << "a failed load leaves the slot";
    ASSERT_TRUE(Window::SetCustomCursor(2, (dir / "cursor.png").string(), 0.5f, 1.5f));
    const Window::CursorSlot& slot = Window::CursorSlots()[2];
    EXPECT_EQ(slot.width, 1);
    EXPECT_EQ(slot.height, 2);
    EXPECT_EQ(slot.pixels[0], 255) << "red on top";
    // Pixel 1 starts at byte 4 and its blue channel is two further on, hence index 6.
    EXPECT_EQ(slot.pixels[6], 255) << "blue below";
    EXPECT_FLOAT_EQ(slot.hotY, 1.5f);
    EXPECT_TRUE(Window::CustomCursorsEnabled());
}

TEST(AppShellTest, CloseFileGivesTheChildsExitStatus) {
    EXPECT_EQ(Util::CloseFile(nullptr), -1);
    EXPECT_EQ(Util::CloseFile(Util::OpenPipe({"false"}, "r")), 1);
    EXPECT_EQ(Util::CloseFile(Util::OpenPipe({"true"}, "r")), 0);
    // The stream carries the program's output, and a stream no pipe opened is refused.
    std::FILE* echo = Util::OpenPipe({"echo", "pipe; $(not a shell)"}, "r");
    ASSERT_NE(echo, nullptr);
    char line[64] = {};
    ASSERT_NE(std::fgets(line, sizeof line, echo), nullptr);
    EXPECT_STREQ(line, "pipe; $(not a shell)\n");
    EXPECT_EQ(Util::CloseFile(echo), 0);
    // The refusal leaves the stream open, so the test still closes it itself.
    std::FILE* plain = std::tmpfile();
    EXPECT_EQ(Util::CloseFile(plain), -1);
    std::fclose(plain);
}

class BrandLogoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip returns before an ImGui context or a list exists, yet TearDown still runs and
        // has to cope with having neither.
        if (!Testing::HaveDisplay()) GTEST_SKIP() << "no display";
        gl = std::make_unique<Testing::GLTestContext>();
        Package::AssetRoot = dir.Path();
        ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr;  // no imgui.ini in the folder the tests run from
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        list = std::make_unique<ImDrawList>(ImGui::GetDrawListSharedData());
        list->_ResetForNewFrame();
        list->PushClipRectFullScreen();
        // A null texture is the starting state that the logo's Draw must put back.
        list->PushTextureID(ImTextureID(nullptr));
    }
    void TearDown() override {
        // The list points at the context's shared data, so it goes before the context.
        list.reset();
        if (ImGui::GetCurrentContext()) ImGui::DestroyContext();
    }
    TempDir dir;
    std::unique_ptr<Testing::GLTestContext> gl;
    std::unique_ptr<ImDrawList> list;
};

// Draw is tried both before Load and after a Load that found no file; neither may add a vertex.
TEST_F(BrandLogoTest, AbsentLogoDrawsNothing) {
    App::BrandLogo logo;
    logo.Draw(list.get(), ImVec2(0, 0), 100);
    logo.Load();
    EXPECT_EQ(logo.Texture(), nullptr);
    logo.Draw(list.get(), ImVec2(0, 0), 100);
    EXPECT_EQ(list->VtxBuffer.Size, 0);
}

TEST_F(BrandLogoTest, LogoIsDrawnAtItsAspectRatioWithItsOwnTexture) {
    WritePng(dir / "Brand/Vorn/logo.png", 4, 2, std::vector<uint8_t>(4 * 2 * 4, 200));
    App::BrandLogo logo;
    logo.Load();
    ASSERT_NE(logo.Texture(), nullptr);
    EXPECT_EQ(logo.Texture()->width, 4);
    GLint minFilter = 0;
    glBindTexture(GL_TEXTURE_2D, logo.Texture()->id);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_LINEAR);

    logo.Draw(list.get(), ImVec2(10, 20), 100);
    // One quad: four corners here, and six indices for its two triangles in the command below.
    ASSERT_EQ(list->VtxBuffer.Size, 4);
    EXPECT_EQ(list->VtxBuffer[0].pos.x, 10);
    EXPECT_EQ(list->VtxBuffer[0].uv.y, 1) << "top left shows the image's top row";
    // Vertex 2 is the corner opposite the first: 20 + 100 * 2 / 4 = 70.
    EXPECT_EQ(list->VtxBuffer[2].pos.y, 70) << "100 wide, 50 high";
    bool usedLogo = false;
    for (const ImDrawCmd& cmd : list->CmdBuffer)
        usedLogo |= cmd.TextureId == ImTextureID(intptr_t(logo.Texture()->id)) && cmd.ElemCount == 6;
    EXPECT_TRUE(usedLogo);
    EXPECT_EQ(list->_CmdHeader.TextureId, ImTextureID(nullptr)) << "the caller's texture is back";
}


// Every level of a texture as glGetTexImage gives it, with its size.
std::vector<std::vector<uint8_t>> MipLevels(uint32_t texture) {
    std::vector<std::vector<uint8_t>> levels;
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // A level that was never made reports size 0, which ends the loop.
    for (int level = 0;; ++level) {
        GLint w = 0, h = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
        if (w <= 0 || h <= 0) break;
        std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4 + 8);
        // Width and height go into the first four bytes, low byte first, so that levels such as 4
        // x 2 and 2 x 4, both 32 bytes of pixels, still compare as different.
        pixels[0] = uint8_t(w), pixels[1] = uint8_t(w >> 8), pixels[2] = uint8_t(h), pixels[3] = uint8_t(h >> 8);
        glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data() + 8);
        levels.push_back(std::move(pixels));
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    return levels;
}

// A start that never shows the logo pays no mip chain; the first draw makes the one that making
// it at load gave, on odd sizes too (the shipped logo is 210 x 60).
TEST_F(BrandLogoTest, TheFirstDrawMakesTheMipChainTheLoadUsedToMake) {
    std::vector<uint8_t> noise(37 * 11 * 4);
    uint32_t seed = 12345;
    for (uint8_t& b : noise) b = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
    const std::filesystem::path shipped = Testing::SourceDir() / "Brand/Vorn/logo.png";
    struct Case {
        const char* name;
        int w, h;
    } cases[] = {{"shipped", 0, 0}, {"37 x 11 noise", 37, 11}, {"one pixel", 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path file = dir / "Brand/Vorn/logo.png";
        // copy_file throws when the target exists, so a file left by an earlier case has to go
        // first.
        std::filesystem::remove(file);
        if (c.w == 0) {
            std::filesystem::create_directories(file.parent_path());
            std::filesystem::copy_file(shipped, file);
        } else {
            WritePng(file, c.w, c.h, std::vector<uint8_t>(noise.begin(), noise.begin() + c.w * c.h * 4));
        }
        Texture2D eager(file.string(), GL_RGBA, 0);
        glBindTexture(GL_TEXTURE_2D, eager.id);
        glGenerateMipmap(GL_TEXTURE_2D);
        // Sizes halve, rounding down but not below 1, so 37 x 11 gives six levels: 37 x 11, 18 x
        // 5, 9 x 2, 4 x 1, 2 x 1, 1 x 1.
        const auto expected = MipLevels(eager.id);

        App::BrandLogo logo;
        logo.Load();
        ASSERT_NE(logo.Texture(), nullptr);
        EXPECT_EQ(MipLevels(logo.Texture()->id).size(), 1u) << "nothing but the picture at start";
        // MipLevels leaves texture 0 bound, so a real one is bound again to show that Draw
        // restores it.
        const GLuint other = eager.id;
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, other);
        logo.Draw(list.get(), ImVec2(0, 0), 20);
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(GLuint(bound), other) << "the caller's binding is kept";
        const auto made = MipLevels(logo.Texture()->id);
        // One pixel has a single level; the other pictures must have gained some.
        EXPECT_GT(made.size(), c.w == 1 ? 0u : 1u);
        EXPECT_TRUE(made == expected) << made.size() << " levels against " << expected.size();
        logo.Draw(list.get(), ImVec2(0, 0), 20);
        EXPECT_TRUE(MipLevels(logo.Texture()->id) == expected);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

}  // namespace
