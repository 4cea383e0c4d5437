#include "Engine/Platform/DrawCache.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "Engine/Platform/KeyNames.h"

namespace Vorn::DrawCache {
namespace {

class DrawCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;  // no imgui.ini in the folder the tests run from
        io.DisplaySize = ImVec2(1600, 900);
        io.DeltaTime = 1.0f / 60.0f;
        unsigned char* px;
        int w, h;
        io.Fonts->GetTexDataAsRGBA32(&px, &w, &h);
        ImGui::NewFrame();
        Clear();
    }
    void TearDown() override {
        Clear();
        ImGui::EndFrame();
        ImGui::DestroyContext();
    }

    // A fresh list as a window's would be at the start of a frame.
    std::unique_ptr<ImDrawList> NewList() {
        auto list = std::make_unique<ImDrawList>(ImGui::GetDrawListSharedData());
        list->_ResetForNewFrame();
        list->Flags = ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AntiAliasedLinesUseTex |
                      ImDrawListFlags_AntiAliasedFill | ImDrawListFlags_AllowVtxOffset;
        list->PushTextureID(ImGui::GetIO().Fonts->TexID);
        list->PushClipRectFullScreen();
        return list;
    }

    static void ExpectSameBytes(const ImDrawList& a, const ImDrawList& b) {
        ASSERT_EQ(a.VtxBuffer.Size, b.VtxBuffer.Size);
        ASSERT_EQ(a.IdxBuffer.Size, b.IdxBuffer.Size);
        ASSERT_EQ(a.CmdBuffer.Size, b.CmdBuffer.Size);
        EXPECT_EQ(std::memcmp(a.VtxBuffer.Data, b.VtxBuffer.Data, size_t(a.VtxBuffer.Size) * sizeof(ImDrawVert)), 0);
        EXPECT_EQ(std::memcmp(a.IdxBuffer.Data, b.IdxBuffer.Data, size_t(a.IdxBuffer.Size) * sizeof(ImDrawIdx)), 0);
        for (int i = 0; i < a.CmdBuffer.Size; ++i) {
            const ImDrawCmd &x = a.CmdBuffer[i], &y = b.CmdBuffer[i];
            EXPECT_EQ(x.ElemCount, y.ElemCount) << i;
            EXPECT_EQ(x.VtxOffset, y.VtxOffset) << i;
            EXPECT_EQ(x.IdxOffset, y.IdxOffset) << i;
            EXPECT_EQ(x.TextureId, y.TextureId) << i;
            EXPECT_EQ(std::memcmp(&x.ClipRect, &y.ClipRect, sizeof(ImVec4)), 0) << i;
        }
        EXPECT_EQ(a._VtxCurrentIdx, b._VtxCurrentIdx);
    }
};

// Each shape once through its plain call and once through the cache.
struct Shape {
    std::function<void(ImDrawList*)> draw;
    std::function<void(Key&)> key;
};

void DrawAll(ImDrawList* list, const std::vector<Shape>& shapes, bool cached) {
    for (const Shape& s : shapes) {
        if (!cached) {
            s.draw(list);
            continue;
        }
        Key key("test shape");
        s.key(key);
        Draw(list, key, [&] { s.draw(list); });
    }
}

TEST_F(DrawCacheTest, ReplayedFramesHaveTheBytesOfDrawnOnes) {
    // Rounded fills and outlines, button glyphs and text, under two clip rectangles (the same
    // arguments under another clip are another entry: the text is cut by it).
    std::vector<Shape> shapes;
    for (int i = 0; i < 12; ++i) {
        const float x = 10.0f + 37.5f * float(i), y = 20.0f + 3.25f * float(i), r = 2.0f + float(i), t = 1.0f + 0.5f * float(i % 4);
        const uint32_t c = IM_COL32(20 * i, 255 - 9 * i, 90, 255 - 7 * i);
        shapes.push_back({[=](ImDrawList* l) { l->AddRectFilled(ImVec2(x, y), ImVec2(x + 150, y + 28), c, r); },
                          [=](Key& k) { k.Add(0u).Add(x).Add(y).Add(c).Add(r); }});
        shapes.push_back({[=](ImDrawList* l) { l->AddRect(ImVec2(x, y), ImVec2(x + 150, y + 28), c, r, 0, t); },
                          [=](Key& k) { k.Add(1u).Add(x).Add(y).Add(c).Add(r).Add(t); }});
    }
    for (int code = 0; code < Input::GlyphCodeCount; ++code) {
        const ImVec2 at(12.0f + 29.0f * float(code % 40), 400.0f + 31.0f * float(code / 40));
        shapes.push_back({[=](ImDrawList* l) { Input::DrawButtonGlyph(l, nullptr, code, at, 18, IM_COL32(40, 30, 20, 255)); },
                          [=](Key& k) { k.Add(2u).Add(uint32_t(code)).Add(at.x).Add(at.y); }});  // a kept call in a kept call
    }
    // Text across the narrower clip's edge, cut glyph by glyph there.
    shapes.push_back({[](ImDrawList* l) {
                          const ImVec4 clip = l->_CmdHeader.ClipRect;
                          l->AddText(nullptr, 0.0f, ImVec2(330, 870), IM_COL32_WHITE, "Koshary 3 / Tea / Ful", nullptr, 0.0f, &clip);
                      },
                      [](Key& k) { k.Add(3u); }});

    const auto frame = [&](ImDrawList* list, bool cached) {
        DrawAll(list, shapes, cached);
        list->PushClipRect(ImVec2(0, 0), ImVec2(400, 884), true);
        DrawAll(list, shapes, cached);
        list->PopClipRect();
        DrawAll(list, shapes, cached);
    };
    // A key is kept the second time it comes: within the first frame that is the third pass
    // (the clip of the first again), each shape and the glyph inside it; the second frame keeps
    // the narrower clip's too, and the third only replays.
    const size_t perClip = shapes.size() + size_t(Input::GlyphCodeCount);
    auto plain = NewList();
    frame(plain.get(), false);  // the glyphs keep themselves here, but replay nothing yet
    Clear();
    auto met = NewList();
    frame(met.get(), true);
    EXPECT_EQ(Size(), perClip);
    auto first = NewList();
    frame(first.get(), true);
    const size_t kept = Size();
    EXPECT_EQ(kept, 2 * perClip);
    auto again = NewList();
    frame(again.get(), true);
    EXPECT_EQ(Size(), kept);
    ExpectSameBytes(*plain, *met);
    ExpectSameBytes(*plain, *first);
    ExpectSameBytes(*plain, *again);
}

TEST_F(DrawCacheTest, CommandsAndTheSixteenBitLimitAreLeftToImGui) {
    // A call that opens a command of its own (another texture) runs every time and is not kept.
    auto a = NewList(), b = NewList();
    const auto image = [](ImDrawList* l) {
        l->AddImage(reinterpret_cast<ImTextureID>(intptr_t(77)), ImVec2(1, 1), ImVec2(9, 9));
    };
    image(a.get());
    image(a.get());
    for (int i = 0; i < 3; ++i) {
        Key key("test image");
        Draw(b.get(), key, [&] { image(b.get()); });
    }
    image(a.get());
    EXPECT_EQ(Size(), 0u);
    ExpectSameBytes(*a, *b);

    // Past 65536 vertices ImGui moves the vertex offset: replays must cross it where drawing does.
    const auto ring = [](ImDrawList* l, int i) {
        const float x = float(i % 30) * 50, y = float(i / 30) * 30;
        l->AddRect(ImVec2(x, y), ImVec2(x + 40, y + 25), IM_COL32(200, 100, 50, 255), 10, 0, 2);
    };
    const auto cachedRing = [&](ImDrawList* l, int i) {
        Key key("test ring");
        key.Add(uint32_t(i));
        Draw(l, key, [&] { ring(l, i); });
    };
    auto scratch = NewList(), plain = NewList(), cached = NewList();
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < 900; ++i) cachedRing(scratch.get(), i);  // met, then kept; replayed below
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < 900; ++i) {
            ring(plain.get(), i);
            cachedRing(cached.get(), i);
        }
    EXPECT_GT(plain->CmdBuffer.Size, 1);  // the limit was crossed
    ExpectSameBytes(*plain, *cached);
}

}  // namespace
}  // namespace Vorn::DrawCache
