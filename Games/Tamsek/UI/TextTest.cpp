// The text pipeline: control prompts, Latin embedding, hints, and the renderer choice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Text/TextEngine.h"
#include "Games/Tamsek/Data/ControlPrompt.h"
#include "Games/Tamsek/Data/LanguageCatalogue.h"
#include "Games/Tamsek/UI/Text.h"
#include "Games/Tamsek/UI/UiTestSupport.h"

namespace {

namespace UI = Tamsek::UI;
using UI::Glyph;

// family is the device in use; padFamily picks the glyphs for pad buttons named on their own while
// the keyboard is in use.
struct PromptCase {
    std::string text;
    int family, padFamily;
    std::string expected;
};

TEST(ControlPrompts, PhrasesBecomeTheFamilysGlyphs) {
    const std::string arabicEA = "\xD8\xA7\xD8\xB6\xD8\xBA\xD8\xB7 E / A";  // "press E / A"
    // A pair such as "E / A" becomes one glyph of the family: 0, 15 or 24 for families 0, 1 and 2.
    // A letter, digit or underscore right beside a pair keeps it as text, and so do ordinary uses
    // of "A" and "Enter" in a sentence.
    const PromptCase cases[] = {
        {"Hold E / A to mop", 0, 3, "Hold " + Glyph(0) + " to mop"},
        {"Hold E / A to mop", 2, 3, "Hold " + Glyph(24) + " to mop"},
        {"E/A: pick up", 1, 3, Glyph(15) + ": pick up"},
        {"E / AB", 1, 3, "E / AB"},
        {"E / A_", 1, 3, "E / A_"},
        {"E / A2", 1, 3, "E / A2"},
        {"xE / A", 1, 3, "xE / A"},
        {"Esc / Start: restart or choose another test.", 2, 3, Glyph(31) + ": restart or choose another test."},
        {"Esc to leave", 1, 3, Glyph(22) + " to leave"},
        {"More chefs: A or Enter to join, Back or Backspace to leave", 0, 2,
         "More chefs: " + Glyph(24) + " or " + Glyph(7) + " to join, " + Glyph(32) + " or " + Glyph(14) + " to leave"},
        {"Recipes  /  R", 2, 3, "Recipes  /  " + Glyph(32)},
        {"Turn  /  R", 1, 3, "Turn  /  " + Glyph(2)},
        {"A Cup of Welcome", 1, 3, "A Cup of Welcome"},
        {"Enter the room code", 1, 3, "Enter the room code"},
        {"Dorel", 1, 3, "Dorel"},
        {arabicEA, 2, 3, "\xD8\xA7\xD8\xB6\xD8\xBA\xD8\xB7 " + Glyph(24)},
        {"", 0, 3, ""},
    };
    for (const PromptCase& c : cases)
        EXPECT_EQ(UI::ResolveControlPrompts(c.text, c.family, c.padFamily), c.expected) << c.text << " / " << c.family;
    // For family 4 the result has to equal what ControlPrompt gives for the whole phrase.
    EXPECT_EQ(UI::ResolveControlPrompts("F / B: leave", 4, 3), Tamsek::ControlPrompt("F / B: leave"));
}

// The kept forms are found by where the caller's text lives: a text rewritten there, or many
// texts met on few places, still get their own forms.
TEST(ControlPrompts, KeptFormsFollowTheTextNotItsPlace) {
    // Both are process-wide, so they are put back at the end for the tests that follow.
    const int family = UI::ControlFamily, language = UI::Language;
    UI::Language = 0;
    UI::SetControlFamily(1);
    // Forty characters give room for all the phrases below, so assign reuses the buffer and the
    // address stays the same while the content changes.
    std::string text(40, ' ');  // one buffer, rewritten in place
    const char* place = text.data();
    for (const char* now : {"Esc / Start: back", "Q / LB: swap", "Hold E / A to mop", "Koshary", "Esc / Start: back"}) {
        text.assign(now);
        ASSERT_EQ(text.data(), place);
        // Asked twice in a row: the first call meets new content at a known address, the second
        // can be served from the kept form.
        EXPECT_EQ(UI::Prompted(text), UI::ResolveControlPrompts(now, 1, UI::PadFamily)) << now;
        EXPECT_EQ(UI::Prompted(text), UI::ResolveControlPrompts(now, 1, UI::PadFamily)) << now << " again";
    }
    std::vector<std::string> many;  // far more texts than places in a pair of slots
    for (int i = 0; i < 3000; ++i) many.push_back((i % 2 ? "F / B: leave " : "E / A ") + std::to_string(i));
    for (int i = 0; i < 9000; ++i) many.push_back(i % 2 ? "Q / LB" : "Tea");  // few texts, many places
    // The vector no longer grows here, so in the second round each text is met again at the
    // address it had in the first.
    for (int round = 0; round < 2; ++round)
        for (const std::string& t : many) ASSERT_EQ(UI::Prompted(t), UI::ResolveControlPrompts(t, 1, UI::PadFamily)) << t;
    UI::SetControlFamily(2);  // another family: the forms are made again
    text.assign("Esc / Start: back");
    EXPECT_EQ(UI::Prompted(text), UI::ResolveControlPrompts(text, 2, UI::PadFamily));
    UI::SetControlFamily(family);
    UI::Language = language;
}

// The translations must keep the button names in a form ResolveControlPrompts recognises. With the
// keyboard in use and pad family 2, A has to come out as glyph 24, and no lone A may remain.
TEST(ControlPrompts, TheCataloguesArabicJoinSentencesKeepTheirGlyphs) {
    Tamsek::LanguageCatalogue::Load(
        (Vorn::Testing::SourceDir() / "Games/Tamsek/Locales/ar-EG.tsv").string());
    UI::Language = 1;
    const std::string sentences[] = {
        "Press A on another controller to join. Enter joins the keyboard.",
        "Press A on a controller, or Enter on the keyboard, to take over. Your dish is safe.",
        "More chefs: A or Enter to join, Back or Backspace to leave",
        "More chefs: press A on another controller to join. Back leaves.",
    };
    for (const std::string& english : sentences) {
        const std::string shown = UI::ResolveControlPrompts(UI::Localize(english), 0, 2);
        EXPECT_NE(shown.find(Glyph(24)), std::string::npos) << english;
        EXPECT_EQ(shown.find(" A "), std::string::npos) << english;
    }
    // Labels that end in a key after a slash are checked too: the key has to survive translation
    // and become the same glyph as in English.
    EXPECT_NE(UI::ResolveControlPrompts(UI::Localize("Recipes  /  R"), 2, 3).find(Glyph(32)), std::string::npos);
    EXPECT_NE(UI::ResolveControlPrompts(UI::Localize("Turn  /  R"), 1, 3).find(Glyph(2)), std::string::npos);
    UI::Language = 0;
}

TEST(ControlPrompts, GlyphsAreThreeBytePrivateUseCharacters) {
    // U+E100 encodes as EE 84 80. Code 45 is 0x2D, which fits in the last byte: 0x80 + 0x2D =
    // 0xAD.
    EXPECT_EQ(Glyph(0), "\xEE\x84\x80");
    EXPECT_EQ(Glyph(45), "\xEE\x84\xAD");
}

TEST(LatinEmbedding, OnlyPlainAsciiIsEmbeddedAndOnlyOnce) {
    UI::Language = 1;
    std::string text = "Dorel 42";
    UI::EmbedLatinRun(text);
    // In front stand U+061C, the Arabic letter mark, and U+202A, which opens a left-to-right
    // embedding; U+202C closes it. The literal is split because the D of "Dorel" is a hex digit
    // and would be read as part of the escape \xAA.
    EXPECT_EQ(text, "\xD8\x9C\xE2\x80\xAA" "Dorel 42\xE2\x80\xAC");
    const std::string once = text;
    // The added marks are not ASCII, so a second call finds a text that no longer qualifies.
    UI::EmbedLatinRun(text);
    EXPECT_EQ(text, once);
    std::string arabic = "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 A";
    UI::EmbedLatinRun(arabic);
    EXPECT_EQ(arabic, "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 A");
    // Blanks are ASCII but hold nothing to embed, so they stay as they are.
    std::string spaces = "   ";
    UI::EmbedLatinRun(spaces);
    EXPECT_EQ(spaces, "   ");
    UI::Language = 0;
    std::string english = "Dorel";
    UI::EmbedLatinRun(english);
    EXPECT_EQ(english, "Dorel");
}

TEST(LabelHints, OnlyPadFamiliesGetTheHint) {
    // The language is fixed first, since the expected labels are the English ones.
    UI::Language = 0;
    UI::ControlFamily = 1;
    // Two spaces separate the label from its glyph. Family 1 gets it; the keyboard (0) and touch
    // (4) keep the bare label.
    EXPECT_EQ(UI::LabelWithHint("Back", 16), "Back  " + Glyph(16));
    UI::ControlFamily = 0;
    EXPECT_EQ(UI::LabelWithHint("Back", 16), "Back");
    UI::ControlFamily = 4;
    EXPECT_EQ(UI::LabelWithHint("Back", 16), "Back");
    UI::ControlFamily = 0;
}

class TextDraw : public Tamsek::Testing::UiFixture {};

TEST_F(TextDraw, NonAsciiTextGoesThroughTheEngineLayout) {
    Begin();
    auto& engine = Vorn::Text::TextEngine::Instance();
    // The cache size shows which renderer was used: an engine layout of a new text adds an entry,
    // the atlas font adds none.
    const size_t before = engine.CacheSize();
    ImFont* font = ImGui::GetFont();
    const ImVec2 ascii = UI::MeasureText(font, 20, "Koshary", 0, false);
    EXPECT_EQ(engine.CacheSize(), before) << "ASCII is measured with the atlas font";
    EXPECT_FLOAT_EQ(ascii.x, font->CalcTextSizeA(20, 16384, 0, "Koshary").x);
    // The bytes C3 A1 are one accented letter; it alone sends the whole word to the engine.
    const ImVec2 accented = UI::MeasureText(font, 20, "Kosh\xC3\xA1ry", 0, false);
    EXPECT_EQ(engine.CacheSize(), before + 1) << "one non-ASCII byte: the engine layout";
    EXPECT_GT(accented.x, 0);

    UI::Canvas canvas(true);
    // Counted around the call. Atlas text would take four vertices for each visible glyph, while
    // an engine layout is one picture and takes four in all.
    const int vertices = canvas.list->VtxBuffer.Size;
    UI::DrawTextRun(canvas.list, font, 40, ImVec2(10, 10), IM_COL32_WHITE, "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7", 0,
                    false);
    EXPECT_EQ(canvas.list->VtxBuffer.Size - vertices, 4) << "one textured quad";
    Finish();
    int lit = 0;
    for (int y = 5; y < 60; ++y)
        for (int x = 5; x < 150; ++x)
            if (At(x, y) != 0) ++lit;
    EXPECT_GT(lit, 20) << "the Arabic word shows";
}

// A label drawn every frame keeps the layout it was drawn with only while the engine evicts
// nothing: after an eviction, whose entries the next texts take over, it draws its own text again.
TEST_F(TextDraw, ALabelKeepsItsLayoutOnlyUntilAnEviction) {
    auto& engine = Vorn::Text::TextEngine::Instance();
    const std::string label = "\xD8\xB4\xD8\xA7\xD9\x8A 3";  // asked for from the same string each frame
    // Draws the label and returns the texture it used, walking the commands backwards past those
    // that use the font atlas or hold no elements.
    const auto textureDrawn = [&] {
        UI::Canvas canvas(true);
        UI::DrawText(canvas, 100, 100, label, 24, UI::Theme.Ink);
        // The last picture drawn (ImGui folds a quad into the command before when it can).
        const ImTextureID atlas = ImGui::GetIO().Fonts->TexID;
        for (int i = canvas.list->CmdBuffer.Size - 1; i >= 0; --i)
            if (canvas.list->CmdBuffer[i].TextureId != atlas && canvas.list->CmdBuffer[i].ElemCount > 0)
                return canvas.list->CmdBuffer[i].TextureId;
        return ImTextureID{};
    };
    // Asks the engine directly with a copy of the label, so the text comes from another address.
    // The size is scaled here because DrawText takes canvas units.
    const auto own = [&] {
        Vorn::Text::TextLayout* layout = engine.Layout(std::string(label), 24 * UI::Canvas(true).scale, 0, false);
        EXPECT_EQ(layout->text, Vorn::Text::Utf8ToUtf16(label, false));
        return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(layout->texture));
    };
    for (int frame = 0; frame < 3; ++frame) {
        Begin();
        if (frame == 2) {  // past the limit: the first miss evicts the label, later ones reuse its entry
            // Fills the cache until it is just over its limit; the bound of twice the limit ends
            // the loop even if the size never gets there.
            for (int i = 0; i < int(2 * Vorn::Text::TextEngine::kCacheLimit) && engine.CacheSize() <= Vorn::Text::TextEngine::kCacheLimit; ++i)
                engine.Layout("filler " + std::to_string(i), 20, 0, false);
            Finish();
            Begin();
            // Forty new texts, so that an entry freed by the eviction is taken by another text
            // before the label is drawn again.
            for (int i = 0; i < 40; ++i) engine.Layout("after " + std::to_string(i), 20, 0, false);
        }
        const ImTextureID drawn = textureDrawn();
        // Checked first, because two empty texture ids would also compare equal below.
        EXPECT_NE(drawn, ImTextureID{}) << frame;
        EXPECT_EQ(drawn, own()) << frame;
        // Drawing again in the same frame must give the same picture, whether it was kept or made
        // anew.
        EXPECT_EQ(textureDrawn(), drawn) << frame;
        Finish();
    }
}

TEST_F(TextDraw, ArabicWrappedTextIsRightAligned) {
    UI::Language = 1;
    Begin();
    UI::Canvas canvas(true);
    // The word is far narrower than the 1600 wrap width, so where it lands shows the alignment:
    // right-aligned it lies wholly in the right half of the screen, left-aligned it would start at
    // x 0.
    UI::DrawText(canvas, 0, 100, "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7", 60, IM_COL32_WHITE, 1600, false);
    Finish();
    UI::Language = 0;
    int left = 0, right = 0;
    for (int y = 20; y < 60; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (At(x, y) != 0) (x < kWidth / 2 ? left : right)++;
    EXPECT_EQ(left, 0);
    EXPECT_GT(right, 10);
}

}  // namespace
