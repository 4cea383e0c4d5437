// A box whose text the program replaced while it was left takes its undo keys to that text: with
// ImGui's kept record forgotten, Ctrl+Z and Ctrl+Y find nothing of an earlier edit to replay (where
// the record was taken up again they deleted past the end and aborted, or wrote digits never
// typed). One row per kind of box the games and the Studio draw, Ctrl+click on a drag field too.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include <cstdio>
#include <functional>
#include <string>

#include "Engine/Editor/UiTestHost.h"
#include "Engine/Platform/TextBoxes.h"

namespace {

using Vorn::Testing::UiTestHost;

struct Box {
    const char* name;
    // Draws the box (label "##box") over the text; numbers are kept as their text.
    std::function<void(std::string&)> draw;
    std::string replaced;  // what the program puts in while the box is left
};

void Number(std::string& text, const std::function<bool(float&)>& widget) {
    float v = std::stof(text.empty() ? "0" : text);
    widget(v);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    text = buf;
}

const Box kBoxes[] = {
    {"InputText", [](std::string& t) { ImGui::InputText("##box", &t); }, ""},
    {"InputTextMultiline", [](std::string& t) { ImGui::InputTextMultiline("##box", &t, ImVec2(300, 100)); }, "x"},
    {"InputFloat",
     [](std::string& t) { Number(t, [](float& v) { return ImGui::InputFloat("##box", &v, 0, 0, "%.3f"); }); },
     "0.500"},
    {"DragFloatTyped",
     [](std::string& t) { Number(t, [](float& v) { return ImGui::DragFloat("##box", &v, 0.05f, 0, 0, "%.3f"); }); },
     "0.500"},
};

class TextBoxes : public testing::TestWithParam<Box> {};

TEST_P(TextBoxes, UndoKeysAfterTheProgramReplacedTheText) {
    const Box& box = GetParam();
    UiTestHost ui(800, 600);
    std::string text = box.replaced == "x" ? "" : box.replaced;
    bool focus = false;
    auto frame = [&] {
        ui.Frame([&] {
            Vorn::Ui::ForgetIdleTextBox();
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::Begin("w", nullptr, ImGuiWindowFlags_NoSavedSettings);
            if (focus) ImGui::SetKeyboardFocusHere();
            focus = false;
            box.draw(text);
            ImGui::End();
        });
    };
    auto chord = [&](ImGuiKey key) {
        ImGui::GetIO().KeyCtrl = true;
        UiTestHost::SetKey(key, true);
        frame();
        UiTestHost::SetKey(key, false);
        frame();
        ImGui::GetIO().KeyCtrl = false;
        frame();
    };
    auto takeKeys = [&] {
        focus = true;
        frame();
        frame();
        ASSERT_NE(GImGui->ActiveId, 0u) << "the box never took the keys";
    };
    frame();
    // Typed at the end of a long text, and left.
    takeKeys();
    UiTestHost::SetKey(ImGuiKey_End, true);
    frame();
    UiTestHost::SetKey(ImGuiKey_End, false);
    ImGui::GetIO().AddInputCharactersUTF8("987654");
    frame();
    frame();
    ImGui::ClearActiveID();
    frame();
    ASSERT_NE(text, box.replaced);
    // The program puts its own text in; the box takes the keys again: its keys have nothing of
    // the first edit to take back or bring again, whatever their order.
    text = box.replaced;
    frame();
    takeKeys();
    for (const ImGuiKey key : {ImGuiKey_Z, ImGuiKey_Y, ImGuiKey_Z, ImGuiKey_Z, ImGuiKey_Y, ImGuiKey_Y}) {
        chord(key);
        EXPECT_EQ(text, box.replaced) << (key == ImGuiKey_Z ? "ctrl+z" : "ctrl+y");
    }
    // What is typed now is the box's one history: undone and made again.
    ImGui::GetIO().AddInputCharactersUTF8("7");
    frame();
    const std::string typed = text;
    chord(ImGuiKey_Z);
    EXPECT_EQ(text, box.replaced) << "ctrl+z after typing";
    chord(ImGuiKey_Y);
    EXPECT_EQ(text, typed) << "ctrl+y after ctrl+z";
    ImGui::ClearActiveID();
    frame();
}

INSTANTIATE_TEST_SUITE_P(EveryKind, TextBoxes, testing::ValuesIn(kBoxes),
                         [](const testing::TestParamInfo<Box>& info) { return std::string(info.param.name); });

}  // namespace
