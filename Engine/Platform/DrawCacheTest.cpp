#include "Engine/Platform/DrawCache.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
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
        UseWide(true);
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
    // (the clip of the first again), each shape and the glyph inside it (a framed label as the
    // form it is moved from where its letters are not clipped, else for its place); the second
    // frame keeps the narrower clip's too, and the third only replays.
    const size_t perClip = shapes.size() + size_t(Input::GlyphCodeCount);
    auto plain = NewList();
    frame(plain.get(), false);  // the glyphs keep themselves here, but replay nothing yet
    Clear();
    auto met = NewList();
    frame(met.get(), true);
    const size_t metKept = Size();
    EXPECT_EQ(metKept, perClip);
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

// Past the vertices it may keep the cache drops everything and keeps afresh; what it replays
// around that stays what ImGui draws.
TEST_F(DrawCacheTest, KeepingPastItsVerticesStartsAfreshWithTheSameBytes) {
    const auto disc = [](ImDrawList* l, int i) {
        l->AddCircleFilled(ImVec2(float(i % 40) * 40 + 20, float(i / 40) * 30 + 20), 12.0f + float(i % 7),
                           IM_COL32(40 + i % 200, 90, 160, 255), 400);
    };
    const auto cachedDisc = [&](ImDrawList* l, int i) {
        Key key("test disc");
        key.Add(uint32_t(i));
        Draw(l, key, [&] { disc(l, i); });
    };
    constexpr int kDiscs = 1500;  // about 800 vertices each: more than a million in all
    size_t most = 0;
    for (int pass = 0; pass < 3; ++pass) {
        auto plain = NewList(), cached = NewList();
        for (int i = 0; i < kDiscs; ++i) {
            disc(plain.get(), i);
            cachedDisc(cached.get(), i);
            most = std::max(most, Size());
        }
        ExpectSameBytes(*plain, *cached);
    }
    EXPECT_GT(most, 500u);            // kept many
    EXPECT_LT(Size(), size_t(kDiscs) * 3 / 4);  // and started again on the way (else all but a few)
}


// A moved shape: drawn at a place by ImGui itself, or through the cache with its anchors.
struct MovedShape {
    std::string name;
    float w, h, r, t;
    bool stroke;
    uint32_t colour;
    void Plain(ImDrawList* l, ImVec2 a) const {
        const ImVec2 b(a.x + w, a.y + h);
        if (stroke) l->AddRect(a, b, colour, r, 0, t);
        else l->AddRectFilled(a, b, colour, r);
    }
    // Returns whether the call ran (false: replayed).
    bool Cached(ImDrawList* l, ImVec2 a) const {
        const ImVec2 b(a.x + w, a.y + h);
        Key key("test moved");
        key.Add(b.x - a.x).Add(b.y - a.y).Add(colour).Add(r).Add(t).Add(uint32_t(stroke));
        const float reach = r + (stroke ? 0.5f : 0.0f);
        Anchors at;
        at.X(a.x, 0, reach).X(b.x, reach, 0).Y(a.y, 0, reach).Y(b.y, reach, 0);
        bool ran = false;
        DrawMoved(l, key, at, [&] {
            ran = true;
            Plain(l, a);
        });
        return ran;
    }
};

TEST_F(DrawCacheTest, MovedReplaysHaveTheBytesImGuiGivesThere) {
    // Fills and outlines kept at one place and drawn at another: by fractions of a pixel (dyadic
    // or not), by whole pixels, across powers of two (the rounding changes there), near 0 and
    // below it. Each must give the bytes ImGui gives there; most must be replays.
    const std::vector<MovedShape> shapes = {
        {"button fill", 150, 28, 12, 0, false, IM_COL32(250, 245, 230, 255)},
        {"button outline", 150, 28, 12, 2, true, IM_COL32(111, 120, 107, 255)},
        {"panel fill", 290, 190, 16, 0, false, IM_COL32(24, 43, 39, 24)},
        {"highlight", 156, 34, 8, 3, true, IM_COL32(222, 167, 75, 255)},
        {"key cap", 21.3f, 20.9f, 3.48f, 1.3f, true, IM_COL32(39, 57, 54, 255)},
        {"square", 40, 40, 0, 1, true, IM_COL32(200, 100, 50, 255)},
        {"pill", 96, 30, 15, 0, false, IM_COL32(37, 104, 94, 255)},
    };
    std::mt19937 random(124);
    std::uniform_real_distribution<float> place(-60.0f, 1700.0f), fraction(-3.0f, 3.0f);
    std::uniform_int_distribution<int> kind(0, 4), sixtyFourth(-64, 64), jump(-600, 600);
    int replayed[5] = {}, cases[5] = {};
    for (int round = 0; round < 1500; ++round) {
        for (const MovedShape& shape : shapes) {
            ImVec2 from(place(random), place(random));
            if (round % 5 == 0) from = ImVec2(std::ldexp(1.0f, 5 + round % 6) - 3.0f, 512.0f - 0.75f * shape.h);  // near a power of two
            ImVec2 by;
            const int k = kind(random);
            switch (k) {
            case 0: by = ImVec2(sixtyFourth(random) / 128.0f, sixtyFourth(random) / 128.0f); break;
            case 1: by = ImVec2(fraction(random), fraction(random)); break;
            case 2: by = ImVec2(float(jump(random)), float(jump(random))); break;
            case 3: by = ImVec2(fraction(random), 0.0f); break;
            default: by = ImVec2(float(jump(random)) + fraction(random), 0.25f); break;
            }
            const ImVec2 to(from.x + by.x, from.y + by.y);
            Clear();
            auto keep = NewList();
            shape.Cached(keep.get(), from);  // met
            shape.Cached(keep.get(), from);  // kept
            auto plain = NewList(), cached = NewList();
            shape.Plain(plain.get(), to);
            ++cases[k];
            if (!shape.Cached(cached.get(), to)) ++replayed[k];
            ExpectSameBytes(*plain, *cached);
            if (HasFailure()) {
                ADD_FAILURE() << shape.name << " kept at " << from.x << "," << from.y << " drawn at " << to.x << "," << to.y;
                return;
            }
        }
    }
    // Short moves by multiples of a 128th of a pixel are mostly replays (the rest leave the 8-pixel
    // cell the entry is kept for, or cross a power of two); any other move replays less often.
    EXPECT_GT(replayed[0], cases[0] / 2);
    EXPECT_LT(replayed[0], cases[0]);
    EXPECT_GT(replayed[1] + replayed[3], 0);
}

TEST_F(DrawCacheTest, AShapeMovedToManyPlacesInTurnHasImGuisBytesAtEach) {
    // One kept shape drawn at one place after another: far moves before near ones and back, both
    // ways, by fractions of unlike last places, near a power of two. What was found exact for one
    // move must not let another through that is not.
    const std::vector<MovedShape> shapes = {
        {"button outline", 150, 28, 12, 2, true, IM_COL32(111, 120, 107, 255)},
        {"panel fill", 290, 190, 16, 0, false, IM_COL32(24, 43, 39, 24)},
        {"key cap", 21.3f, 20.9f, 3.48f, 1.3f, true, IM_COL32(39, 57, 54, 255)},
    };
    const ImVec2 places[] = {{204.0f, 500.0f}, {33.0f, 500.0f}, {20.5f, 28.0f}, {1030.0f, 64.5f}, {2040.0f, 1016.0f}};
    const int moves[] = {255, 1, 128, 3, 64, -1, -255, 96, -2, 511, 7, -64, 200, 9, -3, 33, 0, 900, 5};  // 128ths
    const int count = int(std::size(moves));
    int replayed = 0;
    for (const MovedShape& shape : shapes)
        for (const ImVec2 from : places) {
            Clear();
            auto keep = NewList();
            shape.Cached(keep.get(), from);  // met
            shape.Cached(keep.get(), from);  // kept
            for (int i = 0; i < count; ++i) {
                const ImVec2 to(from.x + moves[i] / 128.0f, from.y + moves[(i * 7 + 3) % count] / 128.0f);
                auto plain = NewList(), cached = NewList();
                shape.Plain(plain.get(), to);
                if (!shape.Cached(cached.get(), to)) ++replayed;
                ExpectSameBytes(*plain, *cached);
                if (HasFailure()) {
                    ADD_FAILURE() << shape.name << " kept at " << from.x << "," << from.y << " drawn at " << to.x << "," << to.y;
                    return;
                }
            }
        }
    EXPECT_GT(replayed, count);
}

TEST_F(DrawCacheTest, ShapesSlidAcrossPowersOfTwoHaveImGuisBytesAtEveryShift) {
    // Shapes whose arcs lie across 32 or 512, or just beside them, slid frame after frame by
    // fractions of a pixel over the power of two and back, one key meeting place after place
    // (some again, most never): each frame must have ImGui's bytes, whether it moved, was kept
    // for its place or ran.
    const std::vector<MovedShape> shapes = {
        {"button fill", 150, 28, 12, 0, false, IM_COL32(250, 245, 230, 255)},
        {"button outline", 150, 28, 12, 2, true, IM_COL32(111, 120, 107, 255)},
        {"key cap", 21.3f, 20.9f, 3.48f, 1.3f, true, IM_COL32(39, 57, 54, 255)},
        {"dot", 6, 6, 3, 0, false, IM_COL32(200, 100, 50, 255)},
        // Its outer edge reaches past what its corners' arcs do, so only its vertices cross.
        {"thick frame", 60, 40, 6, 4, true, IM_COL32(90, 60, 30, 255)},
    };
    // Beside 32 and 512 on either axis, and far from 0, where a 8192th is finer than the last
    // places (a near move is not exact there because a farther one was).
    const ImVec2 starts[] = {{20, 26}, {30.5f, 500}, {31.75f, 31.5f}, {26.25f, 505}, {500, 20.75f}, {505.5f, 509},
                             {511.25f, 30}, {509, 511.5f}, {34.25f, 514.25f}, {514.25f, 34.25f}, {1500.25f, 700},
                             {2040.5f, 1030}};
    // In 128ths, 1024ths, tenths and 8192ths of a pixel, both ways: the bench's cycle, its mirror, and
    // steps that never come back.
    std::vector<float> shifts;
    for (int i = 0; i < 64; ++i) shifts.push_back(float((i * 37) % 64 + 1) / 128.0f);
    for (int i = 0; i < 64; ++i) shifts.push_back(-float((i * 37) % 64 + 1) / 128.0f);
    for (int i = 0; i < 96; ++i) shifts.push_back(float((i * 389) % 4096) / 1024.0f - 2.0f);
    for (int i = 0; i < 40; ++i) shifts.push_back(0.1f * float(i % 20) - 1.0f);
    for (int i = 0; i < 64; ++i) shifts.push_back(float((i * 997) % 8192) / 8192.0f - 0.5f);
    int replayed = 0, ran = 0;
    for (const MovedShape& shape : shapes)
        for (const ImVec2 start : starts) {
            Clear();
            auto keep = NewList();
            shape.Cached(keep.get(), start);  // met
            shape.Cached(keep.get(), start);  // kept
            for (size_t i = 0; i < shifts.size(); ++i) {
                const float by = shifts[i], other = shifts[(i * 7 + 5) % shifts.size()];
                const ImVec2 to(start.x + by, start.y + (i % 3 == 0 ? 0.0f : other));
                auto plain = NewList(), cached = NewList();
                shape.Plain(plain.get(), to);
                if (shape.Cached(cached.get(), to)) ++ran;
                else ++replayed;
                ExpectSameBytes(*plain, *cached);
                if (HasFailure()) {
                    ADD_FAILURE() << shape.name << " kept at " << start.x << "," << start.y << " drawn at " << to.x << ","
                                  << to.y;
                    return;
                }
            }
        }
    EXPECT_GT(replayed, int(shifts.size()));  // many replayed, moved or kept for their place
    EXPECT_GT(ran, 0);
}

TEST_F(DrawCacheTest, MovedReplaysHaveImGuisBytesWrittenWideOrNot) {
    // Fills and outlines of every corner radius up to 12 (so vertex and index counts of many
    // remainders by eight and sixteen, and some below them), kept at one place and replayed
    // moved by a fraction of a pixel, with and without the wide writes.
    for (const bool wide : {true, false}) {
        UseWide(wide);
        int replays = 0, cases = 0;
        for (int step = 0; step <= 24; ++step)
            for (const bool stroke : {false, true}) {
                const MovedShape shape{"shape", 150, 28, 0.5f * float(step), stroke ? 2.0f : 0.0f, stroke,
                                       IM_COL32(250, 245, 230, 255)};
                const ImVec2 from(600.25f, 700.5f), to(600.25f + 3.0f / 128, 700.5f - 5.0f / 128);
                Clear();
                auto keep = NewList();
                shape.Cached(keep.get(), from);
                shape.Cached(keep.get(), from);
                auto plain = NewList(), cached = NewList();
                for (ImDrawList* l : {plain.get(), cached.get()})  // so the indices are rebased
                    l->AddRectFilled(ImVec2(10, 10), ImVec2(90, 40), IM_COL32(20, 30, 40, 255), 6);
                shape.Plain(plain.get(), to);
                ++cases;
                if (!shape.Cached(cached.get(), to)) ++replays;
                ExpectSameBytes(*plain, *cached);
                if (HasFailure()) {
                    ADD_FAILURE() << "radius " << shape.r << (stroke ? " outline" : " fill") << (wide ? " wide" : "");
                    return;
                }
            }
        EXPECT_EQ(replays, cases) << (wide ? "wide" : "narrow");
    }
}

TEST_F(DrawCacheTest, AMovedShapeComingBackToItsPlaceReplaysAndStrangePlacesRun) {
    const MovedShape fill{"fill", 150, 28, 12, 0, false, IM_COL32(250, 245, 230, 255)};
    auto scratch = NewList();
    EXPECT_TRUE(fill.Cached(scratch.get(), ImVec2(300.25f, 700)));
    EXPECT_TRUE(fill.Cached(scratch.get(), ImVec2(300.25f, 700)));   // kept
    EXPECT_FALSE(fill.Cached(scratch.get(), ImVec2(300.25f, 700)));  // replayed where it was kept
    EXPECT_FALSE(fill.Cached(scratch.get(), ImVec2(300.75f, 700)));  // and moved
    // Far and broken places are drawn as ImGui draws them.
    for (const ImVec2 at : {ImVec2(-40, 700), ImVec2(3e7f, 700), ImVec2(std::nanf(""), 700)})
        for (int pass = 0; pass < 3; ++pass) {
            auto plain = NewList(), cached = NewList();
            fill.Plain(plain.get(), at);
            fill.Cached(cached.get(), at);
            ASSERT_EQ(plain->VtxBuffer.Size, cached->VtxBuffer.Size) << at.x;
            if (at.x == at.x) ExpectSameBytes(*plain, *cached);
        }
    // A shape that cannot be moved exactly (its corners' arcs cross 512 between the places) is
    // kept for its new place the second time it comes there, and the moved entry stays.
    auto b = NewList();
    EXPECT_TRUE(fill.Cached(b.get(), ImVec2(505, 400)));
    EXPECT_TRUE(fill.Cached(b.get(), ImVec2(505, 400)));
    EXPECT_FALSE(fill.Cached(b.get(), ImVec2(505, 400)));
    const ImVec2 across(507.5f, 400);
    EXPECT_TRUE(fill.Cached(b.get(), across));
    EXPECT_TRUE(fill.Cached(b.get(), across));
    EXPECT_FALSE(fill.Cached(b.get(), across));
    EXPECT_FALSE(fill.Cached(b.get(), ImVec2(505, 400)));
}

TEST_F(DrawCacheTest, FramesOfShapesKeptForTheirPlacesHaveImGuisBytes) {
    // A screen of three shapes sliding between places and coming back, frame after frame, as
    // ImGui would draw it: the middle one's arcs cross 512 on every move, so it is kept for each
    // of its places and looked up after the moved entry it falls back from; its neighbours move.
    const MovedShape fill{"fill", 150, 28, 12, 0, false, IM_COL32(250, 245, 230, 255)};
    const MovedShape outline{"outline", 156, 34, 8, 3, true, IM_COL32(222, 167, 75, 255)};
    // (Each slide stays inside the 8-pixel cells the shapes are kept for.)
    const std::vector<float> slides = {0, 0, 1.25f, 0, 1.25f, 3.5f, 1.25f, 3.5f, 0, 3.5f, 0, 1.25f, 3.5f};
    const auto frame = [&](ImDrawList* l, float by, bool cached, int& ran) {
        const ImVec2 places[3] = {ImVec2(300.25f + by, 200), ImVec2(505 + by, 400), ImVec2(697.25f + by, 600)};
        for (int i = 0; i < 3; ++i) {
            const MovedShape& shape = i == 1 ? fill : outline;
            if (!cached) shape.Plain(l, places[i]);
            else ran += shape.Cached(l, places[i]) ? 1 << (4 * i) : 0;
        }
    };
    std::vector<int> runs;
    for (size_t f = 0; f < slides.size(); ++f) {
        auto plain = NewList(), cached = NewList();
        int ran = 0, none = 0;
        frame(plain.get(), slides[f], false, none);
        frame(cached.get(), slides[f], true, ran);
        ExpectSameBytes(*plain, *cached);
        if (HasFailure()) {
            ADD_FAILURE() << "frame " << f << " slid by " << slides[f];
            return;
        }
        runs.push_back(ran);
    }
    // Met, kept, then replayed: the moving neighbours from the third frame on, the middle one at
    // each of its three places once it met and kept it there.
    for (size_t f = 2; f < slides.size(); ++f) EXPECT_EQ(runs[f] & 0xF0F, 0) << f;
    for (size_t f = 8; f < slides.size(); ++f) EXPECT_EQ(runs[f], 0) << f;
    EXPECT_EQ(runs[5], 0x010);  // met at its third place
}

TEST_F(DrawCacheTest, GlyphsSlidingWithTheirTextHaveTheBytesOfDrawnOnes) {
    // Every glyph kept at one place and drawn at others: its frame moves with it, its letters by
    // the whole pixels ImGui sets them on; under a clip that cuts some of them.
    const std::vector<ImVec2> moves = {{0.25f, 0}, {0.5f, 0.125f}, {0.3f, 0.7f}, {1, 0}, {-2.5f, 3.25f}, {140.6f, -37.1f}};
    for (const bool clipped : {false, true})
        for (int code = 0; code < Input::GlyphCodeCount; ++code) {
            const ImVec2 from(40.0f + 29.0f * float(code % 40), 400.0f + 31.0f * float(code / 40));
            for (const ImVec2 by : moves) {
                const ImVec2 to(from.x + by.x, from.y + by.y);
                const auto draw = [&](ImDrawList* l, ImVec2 at) {
                    if (clipped) l->PushClipRect(ImVec2(0, 0), ImVec2(from.x + 9, 900), true);
                    Input::DrawButtonGlyph(l, nullptr, code, at, 18, IM_COL32(40, 30, 20, 255));
                    if (clipped) l->PopClipRect();
                };
                Clear();
                auto plain = NewList();
                draw(plain.get(), to);  // met once: drawn as it is
                Clear();
                auto keep = NewList();
                draw(keep.get(), from);
                draw(keep.get(), from);
                auto cached = NewList();
                draw(cached.get(), to);
                ExpectSameBytes(*plain, *cached);
                if (HasFailure()) {
                    ADD_FAILURE() << "glyph " << code << " moved by " << by.x << "," << by.y << (clipped ? " clipped" : "");
                    return;
                }
            }
        }
}

}  // namespace
}  // namespace Vorn::DrawCache
