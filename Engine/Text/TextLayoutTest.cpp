#include "Engine/Text/TextEngine.h"

#include "Engine/Platform/KeyNames.h"
#include "Engine/Testing/TestSupport.h"
#include "Engine/Text/Fonts.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <filesystem>
#include <stdexcept>

using namespace Vorn::Text;

namespace {

// U+E100 + code as UTF-8.
std::string Glyph(int code) {
    const char32_t c = 0xE100 + code;
    return {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
            static_cast<char>(0x80 | (c & 0x3F))};
}

using Vorn::Input::KeyCapWidth;

const std::string kBeemWeBouzy = "\xd8\xa8\xd9\x8a\xd9\x85 \xd9\x88\xd8\xa8\xd9\x88\xd8\xb2\xd9\x8a";  // "بيم وبوزي"
const std::string kArabicWord = "\xd8\xb4\xd8\xa7\xd9\x8a";  // "شاي"

TextLayout* Lay(const std::string& text, float size = 28, float width = 0, bool bold = false) {
    return TextEngine::Instance().Layout(text, size, width, bold);
}

float CaretX(const TextLayout* l, int index) { return l->CaretPosition(index).x; }

TEST(TextLayout, ArabicIsShapedIntoJoinedFormsAndLamAlef) {
    // A letter alone, and the same letter joined to its neighbours, give different glyphs.
    const TextLayout* alone = Lay("\xd8\xa8");               // ب
    const TextLayout* joined = Lay("\xd8\xa8\xd8\xa8\xd8\xa8");  // ببب: initial, medial, final
    ASSERT_EQ(alone->layout->Glyphs().size(), 1u);
    ASSERT_EQ(joined->layout->Glyphs().size(), 3u);
    const uint32_t isolated = alone->layout->Glyphs()[0].glyph;
    for (const PlacedGlyph& g : joined->layout->Glyphs()) EXPECT_NE(g.glyph, isolated);
    EXPECT_NE(joined->layout->Glyphs()[0].glyph, joined->layout->Glyphs()[1].glyph);

    // Lam followed by alef becomes one ligature glyph in one cluster, with two caret stops.
    const TextLayout* lamAlef = Lay("\xd9\x84\xd8\xa7");  // لا
    EXPECT_EQ(lamAlef->layout->Glyphs().size(), 1u);
    EXPECT_EQ(lamAlef->ClusterCount(), 1);
    EXPECT_GT(CaretX(lamAlef, 0), CaretX(lamAlef, 1));
    EXPECT_GT(CaretX(lamAlef, 1), CaretX(lamAlef, 2));

    // A combining vowel mark stays with its base character.
    EXPECT_EQ(Lay("\xd8\xb4\xd9\x8e")->ClusterCount(), 1);  // شَ
}

TEST(TextLayout, CaretPositionsFollowTheReadingOrderOfEachRun) {
    const std::string chef = "Chef 12 / " + kArabicWord;  // left-to-right paragraph with an Arabic word
    const std::string arabicChef = kArabicWord + " Chef " + kArabicWord;  // right-to-left with a Latin word
    const struct {
        const char* name;
        std::string text;
        int a, b;  // the caret at a lies left of the caret at b
    } cases[] = {
        {"latin", "Chef", 0, 4},
        {"latin past the end", "Chef", 3, 99},
        {"arabic runs right to left", kBeemWeBouzy, 9, 0},
        {"arabic past the end", kBeemWeBouzy, 99, 8},
        {"latin before arabic", chef, 0, 4},
        {"number keeps its order", chef, 5, 7},
        {"arabic word inside latin line", chef, 13, 10},
        {"latin word inside arabic line", arabicChef, 4, 7},
        {"latin word between arabic words", arabicChef, 12, 5},
        {"glyph then arabic", Glyph(24) + " " + "\xd8\xa7\xd8\xb6\xd8\xba\xd8\xb7", 3, 2},
        {"latin then glyph", "Press " + Glyph(0) + " now", 6, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TextLayout* l = Lay(c.text);
        EXPECT_LT(CaretX(l, c.a) + 0.5f, CaretX(l, c.b));
    }
    // Past the end is the end; every caret lies on the first line.
    const TextLayout* l = Lay("Chef");
    EXPECT_FLOAT_EQ(CaretX(l, 4), CaretX(l, 1000));
    EXPECT_FLOAT_EQ(CaretX(l, 0), 0);
    EXPECT_NEAR(CaretX(l, 4), l->width, 0.01);
    EXPECT_FLOAT_EQ(l->CaretPosition(2).y, 0);
    const TextLayout* rtl = Lay(kBeemWeBouzy);
    EXPECT_NEAR(CaretX(rtl, 0), rtl->width, 0.01);  // the right edge
    EXPECT_NEAR(CaretX(rtl, 1000), 0, 0.01);
}

TEST(TextLayout, NumbersInsideArabicNeedIsolation) {
    const std::string text = "0 / 6 \xd8\xb2\xd8\xa8\xd8\xa7\xd9\x8a\xd9\x86";  // "0 / 6 زباين"
    const TextLayout* isolated = Lay(IsolateNumbers(text));
    ASSERT_EQ(isolated->text[0], u'\u202a');
    EXPECT_LT(CaretX(isolated, 1), CaretX(isolated, 5));  // reads 0 / 6
    const TextLayout* plain = Lay(text);
    EXPECT_GT(CaretX(plain, 0), CaretX(plain, 4));        // without it, 6 / 0
}

TEST(TextLayout, InlineGlyphsReserveTheirBoxAndReportTheirPlace) {
    const TextLayout* e = Lay(Glyph(0), 24);
    ASSERT_EQ(e->glyphs.size(), 1u);
    EXPECT_EQ(e->glyphs[0].code, 0);
    EXPECT_NEAR(e->width, KeyCapWidth(0, 24), 0.1);
    EXPECT_NEAR(e->width, 1.18f * 24, 0.1);
    EXPECT_NEAR(e->glyphs[0].x, 0, 0.01);
    EXPECT_GE(e->height, 1.16f * 24 - 0.1f);
    EXPECT_GE(e->glyphs[0].y, -0.1f);
    EXPECT_LE(e->glyphs[0].y + 1.16f * 24, e->height + 0.1f);

    // "Space" has a five-letter label; the text after a glyph starts at the box's right edge.
    const TextLayout* line = Lay("Press " + Glyph(8) + " now", 20);
    ASSERT_EQ(line->glyphs.size(), 1u);
    EXPECT_EQ(line->glyphs[0].code, 8);
    EXPECT_NEAR(line->glyphs[0].x, CaretX(line, 6), 0.01);
    EXPECT_NEAR(CaretX(line, 7) - CaretX(line, 6), 52.6f, 0.01);

    // Right to left, wrapped: two glyphs inside the measured bounds.
    const std::string arabic = " \xd8\xa7\xd8\xb6\xd8\xba\xd8\xb7 \xd9\x85\xd8\xb7\xd9\x88\xd9\x91\xd9\x84\xd9\x8b\xd8\xa7 "
                               "\xd8\xb9\xd8\xb4\xd8\xa7\xd9\x86 \xd8\xaa\xd9\x82\xd8\xaf\xd9\x91\xd9\x85 "
                               "\xd8\xa7\xd9\x84\xd8\xb4\xd8\xa7\xd9\x8a ";  // " اضغط مطوّلًا عشان تقدّم الشاي "
    const TextLayout* wrapped = Lay(Glyph(24) + arabic + Glyph(0), 24, 150);
    EXPECT_TRUE(IsRightToLeft(wrapped->text));
    ASSERT_EQ(wrapped->glyphs.size(), 2u);
    EXPECT_LE(wrapped->width, 151);
    EXPECT_GT(wrapped->height, 40);
    EXPECT_GT(wrapped->layout->LineCount(), 1);
    for (const InlineGlyph& g : wrapped->glyphs) {
        EXPECT_GE(g.x, -0.1f);
        EXPECT_GE(g.y, -0.1f);
        EXPECT_LE(g.x + KeyCapWidth(g.code, 24), wrapped->width + 0.1f);
        EXPECT_LE(g.y + 27.84f, wrapped->height + 0.1f);
    }
    EXPECT_GT(CaretX(wrapped, 2), CaretX(wrapped, 3));
    // The first glyph starts the paragraph: it sits at the right end of the first line.
    EXPECT_NEAR(wrapped->glyphs[0].x + KeyCapWidth(24, 24), wrapped->width, 0.5);
    EXPECT_LT(wrapped->glyphs[0].y, wrapped->glyphs[1].y);
}

TEST(TextLayout, EveryGlyphCodeSurvivesAMultiLineLayout) {
    std::string text;
    for (int code = 0; code <= 50; ++code) text += Glyph(code) + " ";
    const TextLayout* l = Lay(text, 24, 180);
    ASSERT_EQ(l->glyphs.size(), 51u);
    EXPECT_GT(l->layout->LineCount(), 5);
    for (size_t i = 0; i < l->glyphs.size(); ++i) {
        EXPECT_EQ(l->glyphs[i].code, static_cast<int>(i));
        EXPECT_LE(l->glyphs[i].x + KeyCapWidth(static_cast<int>(i), 24), 181) << i;
    }
}

TEST(TextLayout, WrapsAtTheMaximumWidth) {
    const std::string arabic =
        "\xd8\xa7\xd9\x81\xd8\xaa\xd8\xad \xd8\xa7\xd9\x84\xd9\x85\xd8\xb7\xd8\xa8\xd8\xae \xd9\x88\xd8\xac\xd9\x87\xd9"
        "\x91\xd8\xb2 \xd8\xa7\xd9\x84\xd8\xb4\xd8\xa7\xd9\x8a \xd9\x84\xd9\x84\xd8\xb2\xd8\xa8\xd9\x88\xd9\x86 \xd9\x88"
        "\xd8\xae\xd8\xaf \xd9\x88\xd9\x82\xd8\xaa\xd9\x83 \xd9\x81\xd9\x8a \xd8\xa3\xd9\x88\xd9\x84 \xd9\x8a\xd9\x88"
        "\xd9\x85";  // "افتح المطبخ وجهّز الشاي للزبون وخد وقتك في أول يوم"
    const TextLayout* wrapped = Lay(arabic, 28, 180);
    EXPECT_LE(wrapped->width, 181);
    EXPECT_GT(wrapped->height, 2 * Lay(kBeemWeBouzy)->height);

    const TextLayout* latin = Lay("the quick brown fox jumps over the lazy dog", 20, 100);
    EXPECT_LE(latin->width, 100.01);
    EXPECT_GE(latin->layout->LineCount(), 3);
    // Lines break after spaces: every line after the first starts with a word.
    for (float y = 0; y < latin->height; y += latin->height / latin->layout->LineCount()) {
        const PointHit hit = latin->HitTestPoint(latin->left - 1, y + 1);
        EXPECT_TRUE(hit.textPosition == 0 || latin->text[hit.textPosition - 1] == u' ') << hit.textPosition;
    }
    // Hyphens inside words and ideographs offer breaks too.
    const TextLayout* hyphen = Lay("well-known", 20, Lay("well-kn", 20)->width);
    ASSERT_EQ(hyphen->layout->LineCount(), 2);
    EXPECT_EQ(hyphen->CaretPosition(4).y, 0);
    EXPECT_GT(hyphen->CaretPosition(5).y, 10);  // "known" moved down whole
    const std::string han = "\xe4\xbd\xa0\xe5\xa5\xbd\xe4\xb8\x96\xe7\x95\x8c";  // four ideographs
    const TextLayout* ideographs = Lay(han, 20, Lay(han, 20)->width * 0.6f);
    EXPECT_EQ(ideographs->layout->LineCount(), 2);
    EXPECT_GT(ideographs->CaretPosition(2).y, 10);
    // A word longer than the line is broken between characters.
    const TextLayout* word = Lay("abcdefghijklmnopqrstuvwxyzabcdefghij", 20, 60);
    EXPECT_LE(word->width, 60.01);
    EXPECT_GE(word->layout->LineCount(), 4);
    // White space left at a wrap belongs to the paragraph's direction: after an Arabic word
    // ending a left-to-right line it stays at the line's right end, not inside the Arabic run.
    const float firstLine = Lay("Chef " + kArabicWord, 28)->width;
    const TextLayout* mixed = Lay("Chef " + kArabicWord + " " + kArabicWord, 28, firstLine + 2);
    ASSERT_EQ(mixed->layout->LineCount(), 2);
    EXPECT_GT(mixed->CaretPosition(9).y, 10);
    EXPECT_EQ(mixed->CaretPosition(8).y, 0);
    EXPECT_LE(CaretX(mixed, 5), mixed->HitTestTextPosition(8, false).left - mixed->left + 0.01f);
    // Control characters take no glyph: a tab is as wide as a space.
    EXPECT_NEAR(Lay("a\tb", 20)->width, Lay("a b", 20)->width, 0.01);
    EXPECT_NEAR(Lay(std::string("a\x01") + "b", 20)->width, Lay("ab", 20)->width, 0.01);
    // Without a width nothing wraps; a line feed still does.
    EXPECT_EQ(Lay("the quick brown fox jumps over the lazy dog", 20)->layout->LineCount(), 1);
    const TextLayout* two = Lay("one\ntwo", 20);
    EXPECT_EQ(two->layout->LineCount(), 2);
    EXPECT_GT(two->CaretPosition(4).y, 10);
}

TEST(TextLayout, SizeAndWidthAreClamped) {
    EXPECT_FLOAT_EQ(Lay("clamp", 4)->fontSize, 8);
    EXPECT_FLOAT_EQ(Lay("clamp", 500)->fontSize, 200);
    EXPECT_EQ(Lay("clamp", 4), Lay("clamp", 8));  // one key after clamping
    std::string longText;
    for (int i = 0; i < 400; ++i) longText += "word ";
    const TextLayout* wide = Lay(longText, 20, 5000);
    EXPECT_FLOAT_EQ(wide->layout->Params().maxWidth, 4090);
    EXPECT_LE(wide->width, 4090.01);
    EXPECT_GT(wide->layout->LineCount(), 1);
}

TEST(TextLayout, BoldIsHeavierAndCachedApart) {
    const TextLayout* regular = Lay("Kitchen 42", 24, 0, false);
    const TextLayout* bold = Lay("Kitchen 42", 24, 0, true);
    EXPECT_NE(regular, bold);
    EXPECT_GT(bold->width, regular->width + 1);
    const TextLayout* arabicBold = Lay(kBeemWeBouzy, 24, 0, true);
    EXPECT_GT(arabicBold->width, Lay(kBeemWeBouzy, 24)->width);
}

TEST(TextLayout, MalformedTextShowsReplacementCharacters) {
    const TextLayout* l = Lay("\xd9\xff");
    EXPECT_NE(l->text.find(u'\uFFFD'), std::u16string::npos);
    EXPECT_GT(l->width, 0);
    const TextLayout* empty = Lay("");
    EXPECT_EQ(empty->height, 0);
    EXPECT_EQ(empty->width, 0);
    EXPECT_EQ(empty->CaretPosition(3).x, 0);
}

TEST(TextLayout, HitTestsAgreeWithCarets) {
    const TextLayout* l = Lay("Chef " + kArabicWord + " 12", 24);
    for (int i = 0; i < static_cast<int>(l->text.size()); ++i) {
        const HitTestMetrics cell = l->HitTestTextPosition(i, false);
        const PointHit hit = l->HitTestPoint(cell.left + cell.width * 0.25f, cell.top + 1);
        EXPECT_EQ(hit.textPosition, i);
        EXPECT_TRUE(hit.isInside);
    }
    // Left of the line is the start of the first cluster there; right of it the end.
    EXPECT_EQ(l->HitTestPoint(-50, 5).textPosition, 0);
    const TextLayout* latin = Lay("Chef", 24);
    const PointHit beyond = latin->HitTestPoint(latin->width + 50, 5);
    EXPECT_FALSE(beyond.isInside);
    EXPECT_TRUE(beyond.isTrailingHit);
    EXPECT_EQ(beyond.textPosition + beyond.length, 4);
    // In right-to-left text the left end is the logical end.
    const TextLayout* rtlWord = Lay(kArabicWord, 24);
    const PointHit leftEnd = rtlWord->HitTestPoint(rtlWord->left - 20, 5);
    EXPECT_EQ(leftEnd.textPosition + (leftEnd.isTrailingHit ? leftEnd.length : 0), 3);

    // A range over a whole left-to-right text is one rectangle; the Arabic word inside it is one too.
    const auto all = latin->HitTestTextRange(0, 4);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_NEAR(all[0].width, latin->width, 0.01);
    EXPECT_EQ(l->HitTestTextRange(5, 3).size(), 1u);
    // Latin and Arabic halves of a mixed selection are apart on screen when the runs are reversed.
    const TextLayout* rtl = Lay(kArabicWord + " Chef", 24);
    EXPECT_EQ(rtl->HitTestTextRange(1, 5).size(), 2u);
}

TEST(TextLayout, CustomFontsServeAllButArabicAndKeepLettersApart) {
    auto& engine = TextEngine::Instance();
    const TextLayout* system = Lay("iiii ffi", 24);
    const TextLayout* systemArabic = Lay(kBeemWeBouzy, 24);

    PrimaryFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    const CustomFontCollection* custom = engine.FontCollection();
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(custom->family, "DejaVu Sans Mono");
    const TextLayout* mono = Lay("iiii ffi", 24);
    EXPECT_NE(mono, system);
    EXPECT_GT(mono->width, system->width + 5);  // monospaced "i" is wider
    EXPECT_EQ(mono->ClusterCount(), 8);         // no ligatures with a game's font
    EXPECT_EQ(Lay(kBeemWeBouzy, 24), systemArabic);  // Arabic keeps the system font and key

    PrimaryFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    EXPECT_EQ(Lay("ffi", 24)->ClusterCount(), 3);

    PrimaryFontFile = "/nonexistent/font.ttf";  // a font that cannot load gives the system font
    EXPECT_EQ(engine.FontCollection(), nullptr);
    EXPECT_EQ(Lay("iiii ffi", 24), system);
    PrimaryFontFile.clear();
    EXPECT_EQ(engine.FontCollection(), nullptr);
    EXPECT_LT(Lay("ffi", 24)->ClusterCount(), 3);  // the system font joins "ffi"
}

// An interface context for the tests that count frames; the engine starts empty and goes with it.
struct InterfaceFrames {
    InterfaceFrames() {
        TextEngine::Destroy();
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;  // no imgui.ini in the folder the tests run from
        io.DisplaySize = ImVec2(640, 480);
        io.DeltaTime = 1.0f / 60;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
    }
    ~InterfaceFrames() {
        ImGui::DestroyContext();
        TextEngine::Destroy();
    }
};

TEST(TextLayout, CacheEvictsOnlyTextsNotRequestedThisFrame) {
    InterfaceFrames frames;
    auto& engine = TextEngine::Instance();

    ImGui::NewFrame();
    TextLayout* kept = engine.Layout("kept", 20, 0, false);
    EXPECT_EQ(engine.Layout("kept", 20, 0, false), kept);
    for (int i = 0; engine.CacheSize() < TextEngine::kCacheLimit; ++i)
        engine.Layout("text " + std::to_string(i), 20, 0, false);
    ImGui::EndFrame();

    ImGui::NewFrame();
    EXPECT_EQ(engine.Layout("kept", 20, 0, false), kept);  // a hit stamps the frame
    EXPECT_EQ(kept->lastFrame, ImGui::GetFrameCount());
    engine.Layout("new text", 20, 0, false);               // a miss at the limit prunes
    EXPECT_EQ(engine.CacheSize(), 2u);
    EXPECT_EQ(engine.Layout("kept", 20, 0, false), kept);
    EXPECT_EQ(engine.CacheSize(), 2u);
    engine.Layout("text 1", 20, 0, false);                 // laid out anew
    EXPECT_EQ(engine.CacheSize(), 3u);
    ImGui::EndFrame();
}

// Layouts are found again by where the asking text lives: a text rewritten there, or asked for
// with other parameters, or asked for after an eviction, gets the layout a copy of it elsewhere
// gets.
TEST(TextLayout, ATextRewrittenInPlaceIsLaidOutAsItNowReads) {
    InterfaceFrames frames;
    auto& engine = TextEngine::Instance();
    std::string text(40, ' ');
    const char* place = text.data();
    struct Ask {
        const char* text;
        float size, width;
        bool bold;
    };
    const Ask asks[] = {{"first text", 20, 0, false}, {"other text", 20, 0, false}, {"other text", 21, 0, false},
                        {"other text", 21, 60, false}, {"other text", 21, 60, true}, {"first text", 20, 0, false},
                        {"\xd8\xb4\xd8\xa7\xd9\x8a", 20, 0, false}};
    for (int frame = 0; frame < 2; ++frame) {
        ImGui::NewFrame();
        for (const Ask& a : asks) {
            text.assign(a.text);
            ASSERT_EQ(text.data(), place);
            TextLayout* here = engine.Layout(text, a.size, a.width, a.bold);
            const std::string copy(a.text);
            EXPECT_EQ(here, engine.Layout(copy, a.size, a.width, a.bold)) << a.text << " " << a.size;
            EXPECT_EQ(here->fontSize, a.size) << a.text;
            EXPECT_EQ(here, engine.Layout(text, a.size, a.width, a.bold)) << a.text << " again";
        }
        // Past the limit: the next frame's first miss evicts every text not asked for in it.
        for (int i = 0; i < int(2 * TextEngine::kCacheLimit) && engine.CacheSize() <= TextEngine::kCacheLimit; ++i)
            engine.Layout("filler " + std::to_string(i), 20, 0, false);
        EXPECT_GT(engine.CacheSize(), TextEngine::kCacheLimit);
        ImGui::EndFrame();
    }
    ImGui::NewFrame();
    engine.Layout("a miss that evicts", 20, 0, false);
    text.assign("first text");
    TextLayout* after = engine.Layout(text, 20, 0, false);
    EXPECT_EQ(after->text, u"first text");
    EXPECT_EQ(after, engine.Layout(std::string("first text"), 20, 0, false));
    ImGui::EndFrame();
}

// Texts asked for in the frame are never evicted, so one frame may hold many more than the
// limit: each is found again, in the same entry, however full the cache's index grew.
TEST(TextLayout, OneFrameHoldsMoreTextsThanTheLimitAndFindsEachAgain) {
    InterfaceFrames frames;
    auto& engine = TextEngine::Instance();

    constexpr int kTexts = 1500;
    std::vector<TextLayout*> first;
    ImGui::NewFrame();
    for (int i = 0; i < kTexts; ++i) first.push_back(engine.Layout("many " + std::to_string(i), 20, 0, false));
    EXPECT_EQ(engine.CacheSize(), size_t(kTexts));
    for (int i = kTexts - 1; i >= 0; --i)
        ASSERT_EQ(engine.Layout("many " + std::to_string(i), 20, 0, false), first[size_t(i)]) << i;
    EXPECT_NE(engine.Layout("many 1", 21, 0, false), first[1]);  // another size is another text
    ImGui::EndFrame();

    ImGui::NewFrame();
    engine.Layout("the next frame", 20, 0, false);  // a miss over the limit prunes every earlier text
    EXPECT_EQ(engine.CacheSize(), 1u);
    TextLayout* again = engine.Layout("many 7", 20, 0, false);
    EXPECT_EQ(engine.CacheSize(), 2u);
    EXPECT_EQ(engine.Layout("many 7", 20, 0, false), again);
    EXPECT_EQ(again->text, u"many 7");
    ImGui::EndFrame();
}

// A game's frames: 2,000 distinct texts, 20 new ones a frame, beside texts drawn every frame.
TEST(TextLayout, CacheStaysNearItsLimitOverManyFramesAndKeepsTheTextsOfEveryFrame) {
    InterfaceFrames frames;
    auto& engine = TextEngine::Instance();

    const std::vector<std::string> everyFrame = {"Score 120", kArabicWord + " 7", "Press " + Glyph(3)};
    std::vector<TextLayout*> kept(everyFrame.size(), nullptr);
    size_t largest = 0, prunes = 0, previous = 0;
    constexpr int kFrames = 100, kNewPerFrame = 20;
    for (int frame = 0; frame < kFrames; ++frame) {
        ImGui::NewFrame();
        // The interface draws its steady texts, then this frame's new ones.
        for (size_t k = 0; k < everyFrame.size(); ++k) {
            TextLayout* l = engine.Layout(everyFrame[k], 20, 0, false);
            if (frame == 0) {
                kept[k] = l;
                l->textureWidth = -1 - static_cast<int>(k);  // a mark only the first layout carries
            }
            ASSERT_EQ(l, kept[k]) << "frame " << frame;
            ASSERT_EQ(l->textureWidth, -1 - static_cast<int>(k)) << "laid out again in frame " << frame;
        }
        for (int i = 0; i < kNewPerFrame; ++i) {
            engine.Layout("line " + std::to_string(frame * kNewPerFrame + i), 20, 0, false);
            const size_t size = engine.CacheSize();
            ASSERT_LE(size, TextEngine::kCacheLimit);
            prunes += size < previous;
            previous = size;
            largest = std::max(largest, size);
        }
        ImGui::EndFrame();
    }
    // A text evicted long ago is laid out anew in memory an evicted entry leaves behind, and
    // comes out as it did the first time.
    const std::string sample = kArabicWord + " line 12 " + Glyph(5);
    ImGui::NewFrame();
    TextLayout* first = engine.Layout(sample, 20, 0, false);
    const float width = first->width, height = first->height, left = first->left;
    const int clusters = first->ClusterCount();
    const float caret = first->CaretPosition(3).x;
    const size_t glyphs = first->glyphs.size();
    ImGui::EndFrame();
    for (int frame = 0; frame < 30; ++frame) {
        ImGui::NewFrame();
        for (int i = 0; i < kNewPerFrame; ++i) engine.Layout("again " + std::to_string(frame * kNewPerFrame + i), 20, 0, false);
        ImGui::EndFrame();
    }
    ImGui::NewFrame();
    TextLayout* again = engine.Layout(sample, 20, 0, false);
    EXPECT_EQ(again->width, width);
    EXPECT_EQ(again->height, height);
    EXPECT_EQ(again->left, left);
    EXPECT_EQ(again->ClusterCount(), clusters);
    EXPECT_EQ(again->CaretPosition(3).x, caret);
    EXPECT_EQ(again->glyphs.size(), glyphs);
    EXPECT_EQ(again->texture, 0u);
    ImGui::EndFrame();

    EXPECT_GE(largest, TextEngine::kCacheLimit - kNewPerFrame);
    EXPECT_GE(prunes, 4u);  // 2,000 texts pass through a cache of 384 several times
    for (TextLayout* l : kept) l->textureWidth = 0;
}

// The fallback chain is kept between layouts but follows a change of the font folders.
TEST(TextLayout, FontChainFollowsANewFontFolder) {
    Vorn::Testing::TempDir dir("vorn-chain");
    std::filesystem::create_directories(dir / "fonts");
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", dir / "fonts/segoeui.ttf");
    const float before = Lay("iiii chain 1", 24)->width;
    EXPECT_EQ(Lay("iiii chain 1", 24)->width, before);
    Vorn::Fonts::RegisterFolder(dir / "fonts");
    const float mono = Lay("iiii chain 2", 24)->width;
    Vorn::Fonts::RegisteredFolders.clear();
    const float after = Lay("iiii chain 3", 24)->width;
    EXPECT_GT(mono, after + 5);  // monospaced "i" is wider than the system face's
    EXPECT_NEAR(after, before, 0.01);
}

TEST(TextLayout, FailuresCarryTheirCode) {
    try {
        ThrowIfFailed(kOutOfMemory);
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Unicode text layout failed (2147942414)");
    }
    EXPECT_NO_THROW(ThrowIfFailed(0));
    EXPECT_NO_THROW(ThrowIfFailed(1));
    EXPECT_LT(FreetypeResult(1), 0);
    EXPECT_EQ(FreetypeResult(0), 0);
    EXPECT_THROW(LineLayout(u"x", LayoutParams{}), std::runtime_error);  // no font at all
}

}  // namespace
