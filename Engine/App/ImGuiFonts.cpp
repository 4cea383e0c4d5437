/*
 * Sets up the look of Dear ImGui in the current context, which must exist before either public
 * function runs. Loading asks the font finder for the regular face, adds it to ImGui's atlas with
 * a fixed set of glyph ranges and makes it the default font. The style is applied afterwards
 * whether or not a font was found, and it can also be applied alone, since it touches only sizes
 * and colours.
 */
#include "Engine/App/ImGuiFonts.h"

#include <imgui.h>

#include "Engine/Text/Fonts.h"

namespace Vorn::Fonts {

void ApplyImGuiStyle() {
    // A reference to the context's live style: the assignments take effect directly, and being
    // absolute values they give the same result when repeated.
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

    // One colour shared by several slots. The list refers to an array that lives only as long as
    // the table, so an Entry must not be kept beyond this function.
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
    // Slots missing from the table keep the colour they had, so the base theme has to be chosen
    // before this runs. A slot listed twice would take the later row's colour.
    for (const Entry& e : table)
        for (ImGuiCol slot : e.slots) st.Colors[slot] = e.colour;
}

namespace {

// Each pair is an inclusive first and last code point: the em dash 0x2014 falls in 0x2000 to
// 0x206F. The array is static because ImGui keeps the pointer and reads it when the atlas is
// built, after this returns.
const ImWchar* InterfaceGlyphRanges() {
    // Latin-1 and Latin Extended-A, the general punctuation the games' texts use (dashes, quotes,
    // the ellipsis, bullets), currency signs and arrows; a character outside them draws as "?".
    static const ImWchar ranges[] = {0x0020, 0x017F, 0x2000, 0x206F, 0x20A0, 0x20CF, 0x2190, 0x21FF, 0};
    return ranges;
}

}  // namespace

void LoadImGuiFonts() {
    ImGuiIO& io = ImGui::GetIO();
    // With no path or no font made, FontDefault stays as it was and ImGui falls back to the first
    // font in its atlas.
    if (const auto path = ResolveFont(Regular)) {
        if (ImFont* font = io.Fonts->AddFontFromFileTTF(path->string().c_str(), 17.0f, nullptr, InterfaceGlyphRanges()))
            io.FontDefault = font;
    }
    ApplyImGuiStyle();
}

}  // namespace Vorn::Fonts
