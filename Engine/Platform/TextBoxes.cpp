/*
 * Clears ImGui's editing record unless its box is still active; without a context it does nothing.
 */
#include "Engine/Platform/TextBoxes.h"

#include <imgui.h>
#include <imgui_internal.h>

namespace Vorn::Ui {

void ForgetIdleTextBox() {
    ImGuiContext* g = ImGui::GetCurrentContext();
    if (!g || g->InputTextState.ID == 0 || g->InputTextState.ID == g->ActiveId) return;
    g->InputTextState.ID = 0;
}

}  // namespace Vorn::Ui
