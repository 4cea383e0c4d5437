#include "Engine/App/ImGuiFonts.h"

#include <imgui.h>

#include "Engine/Text/Fonts.h"

namespace Vorn::Fonts {

void ApplyImGuiStyle() {
    ImGuiStyle& st = ImGui::GetStyle();
    st.WindowPadding = ImVec2(10, 8);
    st.WindowRounding = 6;
    st.WindowBorderSize = 1;
    st.WindowTitleAlign = ImVec2(0.5f, 0.5f);
    st.ChildRounding = 5;
    st.PopupRounding = 5;
    st.FramePadding = ImVec2(7, 4);
    st.FrameRounding = 4;
    st.FrameBorderSize = 1;
    st.ItemSpacing = ImVec2(9, 6);
    st.ItemInnerSpacing = ImVec2(7, 5);
    st.IndentSpacing = 18;
    st.ScrollbarSize = 13;
    st.ScrollbarRounding = 8;
    st.GrabMinSize = 11;
    st.GrabRounding = 4;
    st.TabRounding = 4;

    struct Entry {
        ImVec4 colour;
        std::initializer_list<ImGuiCol> slots;
    };
    // This ImGui names the tab colours Tab/TabActive/TabUnfocused/TabUnfocusedActive.
    const Entry table[] = {
        {{0.88f, 0.88f, 0.84f, 1}, {ImGuiCol_Text}},
        {{0.56f, 0.58f, 0.56f, 1}, {ImGuiCol_TextDisabled}},
        {{0.055f, 0.07f, 0.078f, 1}, {ImGuiCol_WindowBg}},
        {{0.055f, 0.07f, 0.078f, 0.97f}, {ImGuiCol_PopupBg}},
        {{0.086f, 0.104f, 0.114f, 1},
         {ImGuiCol_ChildBg, ImGuiCol_TitleBg, ImGuiCol_TitleBgCollapsed, ImGuiCol_MenuBarBg, ImGuiCol_Tab,
          ImGuiCol_TabUnfocused}},
        {{0.125f, 0.15f, 0.162f, 1}, {ImGuiCol_TitleBgActive, ImGuiCol_TabUnfocusedActive, ImGuiCol_TableHeaderBg}},
        {{0.135f, 0.16f, 0.17f, 1}, {ImGuiCol_FrameBg, ImGuiCol_Header}},
        {{0.2f, 0.24f, 0.255f, 1},
         {ImGuiCol_FrameBgHovered, ImGuiCol_ScrollbarGrab, ImGuiCol_Button, ImGuiCol_HeaderHovered, ImGuiCol_ResizeGrip,
          ImGuiCol_TabActive}},
        {{0.265f, 0.31f, 0.325f, 1}, {ImGuiCol_FrameBgActive, ImGuiCol_ScrollbarGrabHovered}},
        {{0.215f, 0.46f, 0.5f, 1},
         {ImGuiCol_ScrollbarGrabActive, ImGuiCol_ButtonHovered, ImGuiCol_HeaderActive, ImGuiCol_SeparatorHovered,
          ImGuiCol_ResizeGripHovered, ImGuiCol_TabHovered}},
        {{0.215f, 0.46f, 0.5f, 0.5f}, {ImGuiCol_TextSelectedBg}},
        {{0.3f, 0.62f, 0.66f, 1},
         {ImGuiCol_SliderGrab, ImGuiCol_ButtonActive, ImGuiCol_SeparatorActive, ImGuiCol_ResizeGripActive,
          ImGuiCol_PlotLines, ImGuiCol_NavHighlight}},
        {{0.4f, 0.74f, 0.77f, 1}, {ImGuiCol_CheckMark, ImGuiCol_SliderGrabActive}},
        {{0.24f, 0.28f, 0.29f, 1}, {ImGuiCol_Separator, ImGuiCol_TableBorderStrong}},
        {{0.22f, 0.25f, 0.26f, 0.9f}, {ImGuiCol_Border}},
        {{0.88f, 0.66f, 0.3f, 1}, {ImGuiCol_PlotHistogram}},
        {{0, 0, 0, 0.5f}, {ImGuiCol_BorderShadow}},
        {{0, 0, 0, 0.25f}, {ImGuiCol_ScrollbarBg}},
        {{0, 0, 0, 0.55f}, {ImGuiCol_ModalWindowDimBg}},
    };
    for (const Entry& e : table)
        for (ImGuiCol slot : e.slots) st.Colors[slot] = e.colour;
}

const ImWchar* InterfaceGlyphRanges() {
    // Latin, the punctuation, currency signs and arrows texts use, and Arabic with its
    // presentation forms: the Studio's source tab shows the games' scripts, whose strings hold
    // Arabic (drawn letter by letter: Dear ImGui does not shape).
    static const ImWchar ranges[] = {
        0x0020, 0x024F,  // Basic Latin to Latin Extended-B
        0x0600, 0x06FF,  // Arabic
        0x0750, 0x077F,  // Arabic Supplement
        0x08A0, 0x08FF,  // Arabic Extended-A
        0x2000, 0x206F,  // General Punctuation
        0x20A0, 0x20CF,  // Currency Symbols
        0x2100, 0x21FF,  // Letterlike Symbols, Number Forms, Arrows
        0x25A0, 0x25FF,  // Geometric Shapes
        0xFB50, 0xFDFF,  // Arabic Presentation Forms-A
        0xFE70, 0xFEFF,  // Arabic Presentation Forms-B
        0xFFFD, 0xFFFD,  // the replacement character
        0,
    };
    return ranges;
}

void LoadImGuiFonts() {
    ImGuiIO& io = ImGui::GetIO();
    if (const auto path = ResolveFont(Regular)) {
        if (ImFont* font =
                io.Fonts->AddFontFromFileTTF(path->string().c_str(), 17.0f, nullptr, InterfaceGlyphRanges())) {
            io.FontDefault = font;
            // Arabic from the Arabic interface face when that is another file; the regular face
            // keeps every glyph it has.
            const auto arabic = ResolveFont(ArabicRegular);
            if (arabic && *arabic != *path) {
                static const ImWchar arabicRanges[] = {0x0600, 0x06FF, 0x0750, 0x077F, 0x08A0, 0x08FF,
                                                       0xFB50, 0xFDFF, 0xFE70, 0xFEFF, 0};
                ImFontConfig merge;
                merge.MergeMode = true;
                io.Fonts->AddFontFromFileTTF(arabic->string().c_str(), 17.0f, &merge, arabicRanges);
            }
        }
    }
    ApplyImGuiStyle();
}

}  // namespace Vorn::Fonts
