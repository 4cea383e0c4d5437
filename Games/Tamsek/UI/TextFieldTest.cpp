// The bidirectional text field, driven through ImGui's input fields.
#include <gtest/gtest.h>

#include <imgui_internal.h>

#include "Engine/Text/TextEngine.h"
#include "Engine/Text/Unicode.h"
#include "Games/Tamsek/UI/TextField.h"
#include "Games/Tamsek/UI/UiTestSupport.h"

namespace {

namespace UI = Tamsek::UI;

const std::string kMarhaba = "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7";  // five Arabic letters

// Runs the field frame by frame in a fixed box. Setting first_ makes the next Frame ask for
// keyboard focus; id_ is known after a Frame, so State() has to come later.
class TextField : public Tamsek::Testing::UiFixture {
protected:
    static constexpr float kBoxLeft = 20, kBoxWidth = 300;

    // One frame of the field at (20, 20), 300 pixels wide (no padding), focused on the first frame.
    void Frame(std::string& text, const std::string& hint = "") {
        Begin();
        // Without padding the text box starts exactly at kBoxLeft and is kBoxWidth wide, which the
        // expected positions rely on.
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(0, 0));
        ImGui::SetCursorScreenPos(ImVec2(kBoxLeft, 20));
        ImGui::SetNextItemWidth(kBoxWidth);
        if (first_) ImGui::SetKeyboardFocusHere();
        first_ = false;
        UI::BidiInputText("##name", hint, text, 20, IM_COL32_WHITE);
        id_ = ImGui::GetItemID();
        ImGui::PopStyleVar();
        Finish();
    }
    // One frame with the key down and one with it up, so that the next call is a fresh press and
    // not a held key. Ctrl is left to the caller.
    void Key(int key, bool shift, std::string& text) {
        ImGuiIO& io = ImGui::GetIO();
        io.KeysDown[io.KeyMap[key]] = true;
        io.KeyShift = shift;
        Frame(text);
        io.KeysDown[io.KeyMap[key]] = false;
        io.KeyShift = false;
        Frame(text);
    }
    UI::BidiFieldState& State() { return UI::BidiFields()[id_]; }
    // Measured from the start of the layout, without scroll or right alignment, at the size Frame
    // uses.
    static float CaretX(const std::string& text, int byteOffset) {
        auto* layout = Vorn::Text::TextEngine::Instance().Layout(text, 20, 0, false);
        return layout->CaretPosition(UI::ByteToUtf16Index(text, byteOffset)).x;
    }

    bool first_ = true;
    ImGuiID id_ = 0;
};

// Both text and hint are ASCII throughout, so ResizeOnly is the callback and the state keeps its
// defaults.
TEST_F(TextField, AnAsciiFieldIsAPlainImGuiInput) {
    std::string text;
    Frame(text);
    Frame(text);
    ImGui::GetIO().AddInputCharactersUTF8("Dorel");
    Frame(text);
    EXPECT_EQ(text, "Dorel");
    EXPECT_EQ(State().cursor, 0) << "the engine drawing never ran";
    EXPECT_FLOAT_EQ(State().originX, 0);
}

TEST_F(TextField, ArabicSwitchesToEngineDrawingRightAligned) {
    std::string text;
    Frame(text);
    Frame(text);
    ImGui::GetIO().AddInputCharactersUTF8(kMarhaba.c_str());
    // This frame starts with an empty text and still takes the plain path, though the letters
    // arrive in it; the next one is the first drawn by the engine.
    Frame(text);
    Frame(text);
    EXPECT_EQ(text, kMarhaba);
    auto* layout = Vorn::Text::TextEngine::Instance().Layout(text, 20, 0, false);
    // The right edge, 320, less the width of the word; the text fits, so scroll is 0.
    EXPECT_NEAR(State().originX, kBoxLeft + kBoxWidth - layout->width, 0.01);
    EXPECT_EQ(State().cursor, int(kMarhaba.size()));
    // Lit pixels are counted on either side of the box's middle, x 170.
    int right = 0, left = 0;
    for (int y = 15; y < 50; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (At(x, y) != 0) (x < kBoxLeft + kBoxWidth / 2 ? left : right)++;
    EXPECT_GT(right, 0) << "the text is drawn at the right of the box";
}

TEST_F(TextField, ArrowsMoveInScreenOrderAndShiftSelects) {
    std::string text = kMarhaba;
    Frame(text);
    Frame(text);
    // End goes to the end in text order, byte 10, which for Arabic is the left end on screen.
    ImGui::GetIO().KeysDown[ImGui::GetIO().KeyMap[ImGuiKey_End]] = true;
    Frame(text);
    ImGui::GetIO().KeysDown[ImGui::GetIO().KeyMap[ImGuiKey_End]] = false;
    Frame(text);
    const int end = State().cursor;
    ASSERT_EQ(end, int(text.size()));

    Key(ImGuiKey_RightArrow, false, text);
    const int afterRight = State().cursor;
    EXPECT_LT(afterRight, end) << "right on screen is earlier in Arabic";
    EXPECT_GT(CaretX(text, afterRight), CaretX(text, end));
    EXPECT_EQ(State().selectionStart, State().selectionEnd);

    // Nothing is selected yet, so the anchor becomes the caret the right arrow left behind, and
    // the selection runs from there back to the end.
    Key(ImGuiKey_LeftArrow, true, text);
    EXPECT_EQ(State().cursor, end);
    EXPECT_EQ(std::min(State().selectionStart, State().selectionEnd), afterRight);
    EXPECT_EQ(std::max(State().selectionStart, State().selectionEnd), end) << "from the old caret to the new one";
}

TEST_F(TextField, ScrollKeepsTheCaretInsideAndStaysInBounds) {
    std::string text;
    Frame(text);
    Frame(text);
    std::string longText;
    // Each round adds 19 bytes, 14 UTF-16 units, and mixes both directions; the assertion below
    // makes sure the result really overflows the box.
    for (int i = 0; i < 12; ++i) longText += "Koshary " + kMarhaba + " ";
    ImGui::GetIO().AddInputCharactersUTF8(longText.c_str());
    Frame(text);
    Frame(text);
    auto* layout = Vorn::Text::TextEngine::Instance().Layout(text, 20, 0, false);
    ASSERT_GT(layout->width, kBoxWidth);
    const float scroll = State().scroll;
    EXPECT_GE(scroll, 0);
    // The limit Edit clamps to: the hidden width plus the 3 pixels kept for the caret.
    EXPECT_LE(scroll, layout->width - kBoxWidth + 3 + 0.01f);
    const float caret = CaretX(text, State().cursor) - scroll;
    EXPECT_GE(caret, -0.01f);
    EXPECT_LE(caret, kBoxWidth - 3 + 0.01f);
}

// The screens put their own texts into a field while it is left (a name drawn by lot, the room
// code and the address sharing one field): the field's undo keys, once it has the keys again,
// have nothing of the earlier typing to take back, for plain and Arabic texts alike. Where ImGui
// took up its old record they deleted past the end of the new text and aborted.
TEST_F(TextField, UndoKeysAfterTheScreenReplacedTheText) {
    // An ASCII text takes the plain ImGui path and an Arabic one the engine path, so both are
    // covered.
    for (const std::string& typed : {std::string("Dorel Koshary"), kMarhaba + kMarhaba}) {
        SCOPED_TRACE(typed);
        first_ = true;
        std::string text;
        Frame(text);
        Frame(text);
        ImGui::GetIO().AddInputCharactersUTF8(typed.c_str());
        Frame(text);
        ASSERT_EQ(text, typed);
        // Drops the focus; the frame after it shows the field idle, as when a player has left it.
        ImGui::ClearActiveID();
        Frame(text);
        // Both replacements are shorter than what was typed, so old undo records would point past
        // their end.
        for (const std::string& put : {std::string(), std::string("ab")}) {
            text = put;
            Frame(text);
            first_ = true;
            Frame(text);
            Frame(text);
            // An unfocused field ignores the keys, and the checks below would then pass without
            // testing anything.
            ASSERT_TRUE(ImGui::GetActiveID() == id_) << "the field never took the keys";
            ImGuiIO& io = ImGui::GetIO();
            for (const ImGuiKey key : {ImGuiKey_Z, ImGuiKey_Y, ImGuiKey_Z, ImGuiKey_Y}) {
                io.KeyCtrl = true;
                Key(key, false, text);
                // Key resets Shift but not Ctrl, so it is cleared here before the next frame.
                io.KeyCtrl = false;
                EXPECT_EQ(text, put) << (key == ImGuiKey_Z ? "ctrl+z" : "ctrl+y");
            }
            // Left again, so that the next replacement also happens while the field is idle.
            ImGui::ClearActiveID();
            Frame(text);
        }
    }
}

TEST(TextFieldOffsets, ByteAndUtf16OffsetsConvert) {
    const std::string text = "a" + kMarhaba;  // 1 + 10 bytes, 6 UTF-16 units
    // The first letter fills bytes 1 and 2, so offset 3 is a character start, with two units
    // before it. Offset 4 lies inside the second letter and steps back to 3.
    EXPECT_EQ(UI::ByteToUtf16Index(text, 3), 2);
    EXPECT_EQ(UI::ByteToUtf16Index(text, 4), 2) << "inside a character: back to its start";
    EXPECT_EQ(UI::ByteToUtf16Index(text, 99), 6);
    EXPECT_EQ(UI::ByteToUtf16Index(text, -4), 0);
}

}  // namespace
