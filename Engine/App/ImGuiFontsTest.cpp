#include "Engine/App/ImGuiFonts.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <filesystem>
#include <set>
#include <string>

#include "Engine/Testing/TestSupport.h"
#include "Engine/Text/Fonts.h"
#include "Engine/Text/Unicode.h"

namespace {

class ImGuiFontsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr;  // no imgui.ini in the folder the tests run from
        ImGui::StyleColorsDark();
        dark = ImGui::GetStyle();
        Vorn::Fonts::LoadImGuiFonts();
    }
    void TearDown() override { ImGui::DestroyContext(); }
    ImGuiStyle dark;
};

void ExpectColour(ImGuiCol slot, float r, float g, float b, float a) {
    const ImVec4 c = ImGui::GetStyle().Colors[slot];
    EXPECT_FLOAT_EQ(c.x, r) << ImGui::GetStyleColorName(slot);
    EXPECT_FLOAT_EQ(c.y, g) << ImGui::GetStyleColorName(slot);
    EXPECT_FLOAT_EQ(c.z, b) << ImGui::GetStyleColorName(slot);
    EXPECT_FLOAT_EQ(c.w, a) << ImGui::GetStyleColorName(slot);
}

TEST_F(ImGuiFontsTest, EngineColoursOverTheDarkOnes) {
    struct Case {
        ImGuiCol slot;
        float r, g, b, a;
    } cases[] = {
        {ImGuiCol_Text, 0.88f, 0.88f, 0.84f, 1},
        {ImGuiCol_PopupBg, 0.055f, 0.07f, 0.078f, 0.97f},
        {ImGuiCol_Tab, 0.086f, 0.104f, 0.114f, 1},
        {ImGuiCol_TabUnfocused, 0.086f, 0.104f, 0.114f, 1},         // the newer "dimmed" tab
        {ImGuiCol_TabUnfocusedActive, 0.125f, 0.15f, 0.162f, 1},    // "dimmed selected"
        {ImGuiCol_TabActive, 0.2f, 0.24f, 0.255f, 1},               // "selected"
        {ImGuiCol_TabHovered, 0.215f, 0.46f, 0.5f, 1},
        {ImGuiCol_NavHighlight, 0.3f, 0.62f, 0.66f, 1},
        {ImGuiCol_CheckMark, 0.4f, 0.74f, 0.77f, 1},
        {ImGuiCol_Border, 0.22f, 0.25f, 0.26f, 0.9f},
        {ImGuiCol_ModalWindowDimBg, 0, 0, 0, 0.55f},
    };
    for (const Case& c : cases) ExpectColour(c.slot, c.r, c.g, c.b, c.a);
    for (ImGuiCol untouched : {ImGuiCol_DragDropTarget, ImGuiCol_TableRowBgAlt, ImGuiCol_NavWindowingHighlight}) {
        const ImVec4 d = dark.Colors[untouched];
        ExpectColour(untouched, d.x, d.y, d.z, d.w);
    }
}

TEST_F(ImGuiFontsTest, EngineSizes) {
    const ImGuiStyle& s = ImGui::GetStyle();
    EXPECT_EQ(s.WindowPadding.x, 10);
    EXPECT_EQ(s.WindowPadding.y, 8);
    EXPECT_EQ(s.WindowTitleAlign.x, 0.5f);
    EXPECT_EQ(s.FramePadding.x, 7);
    EXPECT_EQ(s.ItemInnerSpacing.y, 5);
    EXPECT_EQ(s.IndentSpacing, 18);
    EXPECT_EQ(s.ScrollbarRounding, 8);
    EXPECT_EQ(s.GrabMinSize, 11);
    EXPECT_EQ(s.TabRounding, 4);
}

TEST_F(ImGuiFontsTest, RegularFaceBecomesTheDefaultFontAt17Pixels) {
    const auto path = Vorn::Fonts::ResolveFont(Vorn::Fonts::Regular);
    ImFont* font = ImGui::GetIO().FontDefault;
    if (!path) {
        EXPECT_EQ(font, nullptr) << "ImGui keeps its built-in font";
        return;
    }
    ASSERT_NE(font, nullptr);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);  // sizes are known once built
    EXPECT_EQ(font->FontSize, 17.0f);
    ASSERT_NE(font->ConfigData, nullptr);
    EXPECT_EQ(std::string(font->ConfigData->Name).rfind(path->filename().string(), 0), 0u) << font->ConfigData->Name;
    EXPECT_NE(font->FindGlyphNoFallback('A'), nullptr);
    // The punctuation of the games' interface texts has glyphs of its own, not the "?" fallback:
    // the em dash of the world editor's status line, the ellipsis, accented Latin, the euro, arrows.
    for (const ImWchar c : {ImWchar(0x2014), ImWchar(0x2013), ImWchar(0x2026), ImWchar(0x201C), ImWchar(0x00E9),
                            ImWchar(0x0161), ImWchar(0x20AC), ImWchar(0x2192)})
        EXPECT_NE(font->FindGlyphNoFallback(c), nullptr) << std::hex << int(c);
}

}  // namespace

// The Studio shows every game's scripts in its source tab: each character their text holds has
// a glyph in the interface font, not the "?" of a missing one (the Arabic of the kitchen game's
// strings in particular).
TEST_F(ImGuiFontsTest, TheFontCoversEveryCharacterOfTheGamesScripts) {
    ImGuiIO& io = ImGui::GetIO();
    if (!Vorn::Fonts::ResolveFont(Vorn::Fonts::Regular)) GTEST_SKIP() << "no interface font installed";
    ASSERT_NE(io.FontDefault, nullptr);
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);
    ASSERT_TRUE(io.Fonts->IsBuilt());

    std::set<char32_t> characters;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Vorn::Testing::SourceDir() / "Games")) {
        if (entry.path().extension() != ".lua") continue;
        const std::string text = Vorn::Testing::ReadBytes(entry.path());
        for (char16_t c : Vorn::Text::Utf8ToUtf16(text, true))
            if (c >= 0x80 && c != 0xFEFF && (c < 0xD800 || c > 0xDFFF)) characters.insert(c);  // no mark, no pair
    }
    ASSERT_FALSE(characters.empty());
    EXPECT_TRUE(characters.count(0x0634)) << "the kitchen game's Arabic strings";
    int arabic = 0;
    for (char32_t c : characters) {
        EXPECT_NE(io.FontDefault->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr) << "U+" << std::hex << uint32_t(c);
        arabic += c >= 0x0600 && c <= 0x06FF;
    }
    EXPECT_GT(arabic, 10);
    // The glyphs are drawn: the Arabic letter Sheen has ink in the atlas.
    const ImFontGlyph* sheen = io.FontDefault->FindGlyphNoFallback(0x0634);
    ASSERT_NE(sheen, nullptr);
    int ink = 0;
    for (int y = int(sheen->V0 * height); y < int(sheen->V1 * height); ++y)
        for (int x = int(sheen->U0 * width); x < int(sheen->U1 * width); ++x) ink += pixels[y * width + x] > 128;
    EXPECT_GT(ink, 10);
}
