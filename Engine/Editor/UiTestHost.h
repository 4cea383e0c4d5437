#pragma once
// For the Studio's tests: an ImGui context of the test's own (no renderer), frames run around a
// callable, and buttons "clicked" by id through ImGui's remote activation, as the keyboard would.
#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <string>

namespace Vorn::Testing {

class UiTestHost {
public:
    UiTestHost(float width, float height) {
        context_ = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(width, height);
        io.DeltaTime = 1.0f / 60.0f;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    ~UiTestHost() { ImGui::DestroyContext(context_); }
    UiTestHost(const UiTestHost&) = delete;
    UiTestHost& operator=(const UiTestHost&) = delete;

    void Resize(float width, float height) { ImGui::GetIO().DisplaySize = ImVec2(width, height); }

    // One whole frame; the body runs between NewFrame and Render.
    void Frame(const std::function<void()>& body) {
        ImGui::NewFrame();
        body();
        ImGui::Render();
    }

    static ImGuiWindow* Window(const char* name) { return ImGui::FindWindowByName(name); }
    // The window took part in the last frame.
    static bool Drawn(const char* name) {
        ImGuiWindow* w = Window(name);
        return w && w->Active;
    }
    // The id of a widget labelled so, directly inside a window, under the given id pushes.
    static ImGuiID ItemId(const char* window, const std::string& label, std::initializer_list<std::string> pushes = {}) {
        ImGuiWindow* w = Window(window);
        ImGuiID seed = w ? w->ID : ImHashStr(window);
        for (const std::string& push : pushes) seed = ImHashStr(push.c_str(), 0, seed);
        return ImHashStr(label.c_str(), 0, seed);
    }
    // Presses the widget during the next frame, as keyboard navigation would.
    static void Click(const char* window, const std::string& label, std::initializer_list<std::string> pushes = {}) {
        ImGui::ActivateItem(ItemId(window, label, pushes));
    }

private:
    ImGuiContext* context_ = nullptr;
};

}  // namespace Vorn::Testing
