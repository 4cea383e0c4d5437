#include "Engine/Platform/MenuNav.h"

#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "Engine/Platform/Gamepads.h"
#include "Engine/Platform/Input.h"

namespace Vorn::MenuNav {

void FocusOnOpen() {
    if (!ImGui::GetCurrentContext() || !ImGui::IsWindowAppearing()) return;
    const ImGuiID id = ImGui::GetItemID();
    if (id == 0) return;
    ImGuiContext& g = *ImGui::GetCurrentContext();
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    ImGui::SetItemDefaultFocus();
    ImGui::SetFocusID(id, window);
    // The item was placed before it took the focus: its rectangle is where a first arrow or d-pad
    // press moves from.
    window->NavRectRel[window->DC.NavLayerCurrent] = ImGui::WindowRectAbsToRel(window, g.LastItemData.NavRect);
    g.NavDisableHighlight = false;
}

bool EnterPressed() {
    if (!ImGui::GetCurrentContext()) return false;
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    const ImGuiID id = ImGui::GetItemID();
    if (id == 0 || g.NavId != id || g.NavDisableHighlight || g.ActiveId != 0 || g.IO.WantTextInput) return false;
    bool* latch = Input::State().keyPressed;
    for (const int key : {GLFW_KEY_ENTER, GLFW_KEY_KP_ENTER}) {
        if (ImGui::IsKeyPressed(key, false)) {
            latch[key] = false;
            return true;
        }
    }
    return false;
}

void PadToNavInputs(const GLFWgamepadstate& state, float* nav) {
    const auto button = [&](int input, int b) {
        if (state.buttons[b] == GLFW_PRESS) nav[input] = 1.0f;
    };
    button(ImGuiNavInput_Activate, GLFW_GAMEPAD_BUTTON_A);
    button(ImGuiNavInput_Cancel, GLFW_GAMEPAD_BUTTON_B);
    button(ImGuiNavInput_Menu, GLFW_GAMEPAD_BUTTON_X);
    button(ImGuiNavInput_Input, GLFW_GAMEPAD_BUTTON_Y);
    button(ImGuiNavInput_DpadLeft, GLFW_GAMEPAD_BUTTON_DPAD_LEFT);
    button(ImGuiNavInput_DpadRight, GLFW_GAMEPAD_BUTTON_DPAD_RIGHT);
    button(ImGuiNavInput_DpadUp, GLFW_GAMEPAD_BUTTON_DPAD_UP);
    button(ImGuiNavInput_DpadDown, GLFW_GAMEPAD_BUTTON_DPAD_DOWN);
    button(ImGuiNavInput_FocusPrev, GLFW_GAMEPAD_BUTTON_LEFT_BUMPER);
    button(ImGuiNavInput_FocusNext, GLFW_GAMEPAD_BUTTON_RIGHT_BUMPER);
    button(ImGuiNavInput_TweakSlow, GLFW_GAMEPAD_BUTTON_LEFT_BUMPER);
    button(ImGuiNavInput_TweakFast, GLFW_GAMEPAD_BUTTON_RIGHT_BUMPER);
    // The stick past a dead zone of 0.3, full at 0.9, as ImGui's own backend reads it.
    const auto axis = [&](int input, int a, float from, float to) {
        const float v = std::clamp((state.axes[a] - from) / (to - from), 0.0f, 1.0f);
        nav[input] = std::max(nav[input], v);
    };
    axis(ImGuiNavInput_LStickLeft, GLFW_GAMEPAD_AXIS_LEFT_X, -0.3f, -0.9f);
    axis(ImGuiNavInput_LStickRight, GLFW_GAMEPAD_AXIS_LEFT_X, 0.3f, 0.9f);
    axis(ImGuiNavInput_LStickUp, GLFW_GAMEPAD_AXIS_LEFT_Y, -0.3f, -0.9f);
    axis(ImGuiNavInput_LStickDown, GLFW_GAMEPAD_AXIS_LEFT_Y, 0.3f, 0.9f);
}

void FeedPadNav() {
    if (!ImGui::GetCurrentContext()) return;
    ImGuiIO& io = ImGui::GetIO();
    if ((io.ConfigFlags & ImGuiConfigFlags_NavEnableGamepad) == 0) return;
    // The backend's raw reading of the first joystick (whose button order here is not the one it
    // expects: the d-pad is a hat) is replaced by every pad in the mapping.
    std::fill(std::begin(io.NavInputs), std::end(io.NavInputs), 0.0f);
    bool any = false;
    for (int id = 0; id < Pads::SlotCount; ++id) {
        GLFWgamepadstate state{};
        if (!Pads::GamepadState(id, &state)) continue;
        PadToNavInputs(state, io.NavInputs);
        any = true;
    }
    if (any) io.BackendFlags |= ImGuiBackendFlags_HasGamepad;
    else io.BackendFlags &= ~ImGuiBackendFlags_HasGamepad;
    // The frame after a menu first appeared. Its window still has the inner rectangle it had
    // before it fitted its items; a pad move clamps the focused item's rectangle into that one
    // and, finding it outside, drops the focus and moves from the window's top edge, so the first
    // d-pad press lands on the item the menu opened on. Begin sets the rectangle again this
    // frame, so widening it to the focused item changes only that check. And a d-pad press made
    // in the frame the menu appeared went to no menu: still held, it counts again now.
    ImGuiContext& g = *ImGui::GetCurrentContext();
    ImGuiWindow* window = g.NavWindow;
    if (!any || !window || !window->Active || !window->Appearing || g.NavId == 0) return;
    window->InnerRect.Add(ImGui::WindowRectRelToAbs(window, window->NavRectRel[g.NavLayer]));
    for (const int input : {ImGuiNavInput_DpadLeft, ImGuiNavInput_DpadRight, ImGuiNavInput_DpadUp, ImGuiNavInput_DpadDown})
        if (io.NavInputs[input] > 0.0f && io.NavInputsDownDuration[input] == 0.0f) io.NavInputsDownDuration[input] = -1.0f;
}

}  // namespace Vorn::MenuNav
