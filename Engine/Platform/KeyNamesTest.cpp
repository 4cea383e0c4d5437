#include "Engine/Platform/KeyNames.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>

#include <cmath>
#include <memory>

#include "Engine/Testing/GLTestContext.h"

using namespace Vorn::Input;

TEST(KeyNames, LabelTable) {
    const std::pair<int, const char*> cases[] = {
        {0, "E"},      {1, "Q"},      {2, "R"},     {3, "O"},    {4, "T"},     {5, "G"},    {6, "Esc"},
        {7, "Enter"},  {8, "Space"},  {9, "Tab"},   {10, "Shift"}, {11, "Alt"}, {12, "WASD"}, {13, ""},
        {14, "Back"},  {15, "A"},     {16, "B"},    {17, "X"},   {18, "Y"},    {19, "LB"},  {20, "RB"},
        {21, "LT"},    {22, ""},      {23, ""},     {24, ""},    {27, ""},     {28, "L1"},  {29, "R1"},
        {30, "L2"},    {31, ""},      {32, ""},     {33, ""},    {38, ""},     {42, ""},    {43, "A"},
        {44, "D"},     {45, "F"},     {46, ""},     {47, ""},    {48, ""},     {50, ""},    {51, ""},
        {-1, ""},      {1000, ""},
    };
    for (auto [code, label] : cases) EXPECT_EQ(KeyName(code), label) << "code " << code;
}

TEST(KeyNames, CapWidthAndHeight) {
    struct Case {
        int code;
        float size, width;
    };
    const Case cases[] = {
        {8, 20, 52.6f},   // "Space": (0.43*5 + 0.48) * 20
        {0, 20, 23.6f},   // "E": the 1.18 minimum wins
        {13, 20, 23.6f},  // label-less
        {12, 10, 22.0f},  // "WASD": (0.43*4 + 0.48) * 10
        {19, 10, 13.4f},  // "LB": 1.34 > 1.18
        {99, 10, 11.8f},
    };
    for (const Case& c : cases) EXPECT_NEAR(KeyCapWidth(c.code, c.size), c.width, 1e-4) << c.code;
    EXPECT_NEAR(GlyphHeight(20), 23.2f, 1e-5);
}

TEST(KeyNames, ControllerFamily) {
    const std::pair<const char*, int> cases[] = {
        {"Sony DualSense Wireless Controller", 2},
        {"PS4 Controller", 2},
        {"PLAYSTATION(R)3 Controller", 2},
        {"DualShock 4", 2},
        {"Xbox Controller", 1},
        {"XInput Gamepad (GLFW)", 1},
        {"Microsoft X-Box 360 pad", 1},
        {"Wireless Gamepad", 3},
        {"", 3},
        {"xbox style ps4 pad", 2},  // PlayStation words are tested first
    };
    for (auto [name, family] : cases) EXPECT_EQ(ControllerFamily(name), family) << name;
}

TEST(KeyNames, PadGlyphIndex) {
    const int cases[][3] = {
        {2, 0, 24}, {2, 3, 27}, {1, 0, 15}, {1, 3, 18}, {3, 1, 34}, {3, 0, 33}, {0, 2, 35}, {7, 3, 36},
    };
    for (const auto& c : cases) EXPECT_EQ(PadGlyphIndex(c[0], c[1]), c[2]) << c[0] << "/" << c[1];
}

// Draws into a real ImGui draw list and checks what lands in its vertex buffer.
class GlyphDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;  // no imgui.ini in the folder the tests run from
        io.DisplaySize = ImVec2(800, 600);
        io.DeltaTime = 1.0f / 60.0f;
        unsigned char* px;
        int w, h;
        io.Fonts->GetTexDataAsRGBA32(&px, &w, &h);
        ImGui::NewFrame();
    }
    void TearDown() override {
        ImGui::EndFrame();
        ImGui::DestroyContext();
    }

    struct Drawn {
        int vertices = 0;
        int opaque = 0;  // vertices in the caller's colour at full alpha
        int faint = 0;   // vertices in the faint fill
        ImVec2 min{1e9f, 1e9f}, max{-1e9f, -1e9f};
    };

    Drawn Draw(int code, ImVec2 pos, float size, uint32_t color) {
        ImDrawList* list = ImGui::GetForegroundDrawList();
        const int start = list->VtxBuffer.Size;
        DrawButtonGlyph(list, nullptr, code, pos, size, color);
        Drawn d;
        for (int i = start; i < list->VtxBuffer.Size; ++i) {
            const ImDrawVert& v = list->VtxBuffer[i];
            ++d.vertices;
            const uint32_t a = v.col >> IM_COL32_A_SHIFT;
            if (a == 255) ++d.opaque;
            if (a == 16) ++d.faint;
            d.min = ImVec2(std::min(d.min.x, v.pos.x), std::min(d.min.y, v.pos.y));
            d.max = ImVec2(std::max(d.max.x, v.pos.x), std::max(d.max.y, v.pos.y));
        }
        return d;
    }
};

TEST_F(GlyphDrawing, EveryCodeDrawsInsideItsBox) {
    const ImVec2 pos(100, 200);
    const float size = 24;
    const uint32_t white = IM_COL32(255, 255, 255, 255);
    for (int code = -1; code <= 51; ++code) {
        const Drawn d = Draw(code, pos, size, white);
        const float w = KeyCapWidth(code, size), h = GlyphHeight(size);
        EXPECT_GT(d.opaque, 0) << "code " << code << " draws nothing in its colour";
        // One pixel of anti-aliasing fringe around the box.
        EXPECT_GE(d.min.x, pos.x - 1.5f) << code;
        EXPECT_GE(d.min.y, pos.y - 1.5f) << code;
        EXPECT_LE(d.max.x, pos.x + w + 1.5f) << code;
        EXPECT_LE(d.max.y, pos.y + h + 1.5f) << code;
        // Glyphs are roughly centred in their box (a lopsided one has a sign or offset wrong).
        const float midX = (d.min.x + d.max.x) * 0.5f, midY = (d.min.y + d.max.y) * 0.5f;
        EXPECT_NEAR(midX, pos.x + w * 0.5f, 0.2f * w) << code;
        EXPECT_NEAR(midY, pos.y + h * 0.5f, 0.25f * h) << code;
    }
}

TEST_F(GlyphDrawing, FaintFillFollowsTheColoursAlpha) {
    const ImVec2 pos(10, 10);
    struct Case {
        int code;
        bool fill;  // a frame or lever that takes the faint fill
    };
    const Case cases[] = {{0, true}, {15, true}, {24, true}, {47, true}, {13, true}, {42, false}, {38, false}};
    for (const Case& c : cases) {
        const Drawn d = Draw(c.code, pos, 24, IM_COL32(255, 0, 0, 255));
        EXPECT_EQ(d.faint > 0, c.fill) << "code " << c.code;
    }
    // Alpha 15 gives a fill alpha of 0: a circle glyph then draws only its outline and label.
    EXPECT_LT(Draw(15, pos, 24, IM_COL32(255, 0, 0, 15)).vertices, Draw(15, pos, 24, IM_COL32(255, 0, 0, 16)).vertices);
    EXPECT_EQ(Draw(15, pos, 24, IM_COL32(255, 0, 0, 15)).faint, 0);
    // A fully transparent colour draws nothing at all.
    for (int code : {0, 15, 13, 33, 38, 42, 48}) EXPECT_EQ(Draw(code, pos, 24, IM_COL32(255, 0, 0, 0)).vertices, 0) << code;
}

TEST_F(GlyphDrawing, LabelsScaleWithTextSize) {
    // "Space" at twice the size spans about twice the width.
    const Drawn small = Draw(8, ImVec2(0, 0), 16, IM_COL32_WHITE);
    const Drawn big = Draw(8, ImVec2(0, 0), 32, IM_COL32_WHITE);
    EXPECT_NEAR((big.max.x - big.min.x) / (small.max.x - small.min.x), 2.0f, 0.15f);
    // The same cap with a two letters longer label: "Space" against "Esc" is two more glyph quads.
    EXPECT_EQ(Draw(8, ImVec2(0, 0), 16, IM_COL32_WHITE).vertices - Draw(6, ImVec2(0, 0), 16, IM_COL32_WHITE).vertices, 8);
}

// Glyphs rendered for real through ImGui's OpenGL 3 renderer, read back from an offscreen target.
class GlyphPixels : public ::testing::Test {
protected:
    static constexpr int kSize = 160;
    void SetUp() override {
        if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
        gl = std::make_unique<Vorn::Testing::GLTestContext>(kSize, kSize);
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(kSize, kSize);
        io.DeltaTime = 1.0f / 60.0f;
        ASSERT_TRUE(ImGui_ImplOpenGL3_Init("#version 330"));
        ImGui_ImplOpenGL3_NewFrame();
        ImGui::NewFrame();
    }
    void TearDown() override {
        if (!gl) return;
        ImGui_ImplOpenGL3_Shutdown();
        ImGui::DestroyContext();
    }
    // Draws one glyph with its box centred on the target and renders the frame.
    void Render(int code, float size, uint32_t color) {
        const float w = KeyCapWidth(code, size), h = GlyphHeight(size);
        DrawButtonGlyph(ImGui::GetBackgroundDrawList(), nullptr, code, ImVec2(kSize / 2 - w / 2, kSize / 2 - h / 2), size,
                        color);
        ImGui::Render();
        gl->BindOffscreen();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    // Red channel at an offset in pixels from the centre, y growing downward as in ImGui.
    int Red(float dx, float dy) const {
        const int x = int(kSize / 2 + dx), yDown = int(kSize / 2 + dy);
        return int(gl->Pixel(x, kSize - 1 - yDown) >> 24);
    }
    std::unique_ptr<Vorn::Testing::GLTestContext> gl;
};

TEST_F(GlyphPixels, TwoBarsWithAGap) {
    const float size = 48, u = GlyphHeight(size) / 24;
    Render(49, size, IM_COL32(255, 0, 0, 255));
    EXPECT_EQ(Red(-3.25f * u, 0), 255) << "left bar";
    EXPECT_EQ(Red(3.25f * u, 0), 255) << "right bar";
    EXPECT_EQ(Red(0, 0), 0) << "gap between the bars";
    EXPECT_EQ(Red(-3.25f * u, -9 * u), 0) << "above the bars";
}

TEST_F(GlyphPixels, FaceButtonRingAndFaintFill) {
    const float size = 48, h = GlyphHeight(size), u = h / 24;
    Render(25, size, IM_COL32(255, 0, 0, 255));  // circle frame holding a circle pictogram
    const float ring = 0.44f * h - 0.5f;
    EXPECT_GE(Red(ring, 0), 200) << "outer ring";
    EXPECT_GE(Red(0, -4.7f * u + 0.5f), 200) << "inner circle";
    const int fill = Red(0.5f * (ring + 4.7f * u), 0);
    EXPECT_GT(fill, 8) << "faint fill between the circles";
    EXPECT_LT(fill, 30);
    EXPECT_EQ(Red(ring + 4 * u, 0), 0) << "outside the frame";
}
