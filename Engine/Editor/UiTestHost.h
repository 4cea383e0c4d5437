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

    // A frame whose body runs inside a window of its own, handing back every text the body
    // rendered (ImGui's text log, which ends with the first top-level window that ends: so the
    // body draws a panel's content, not whole windows).
    std::string FrameText(const std::function<void()>& body) {
        std::string text;
        ImGui::NewFrame();
        ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
        // Never focused and never hovered: the next frames' clicks and typing go where they went.
        ImGui::Begin("##text", nullptr,
                     ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoBringToFrontOnFocus |
                         ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoSavedSettings);
        ImGui::LogToBuffer();
        body();
        ImGuiContext& g = *GImGui;
        text = g.LogBuffer.c_str();
        ImGui::LogFinish();
        ImGui::End();
        ImGui::Render();
        return text;
    }

    static ImGuiWindow* Window(const char* name) { return ImGui::FindWindowByName(name); }
    // A child window begun as `child` inside `parent` ("parent/child_XXXXXXXX"); empty when none.
    static std::string ChildName(const std::string& parent, const std::string& child) {
        const std::string prefix = parent + "/" + child + "_";
        for (ImGuiWindow* w : GImGui->Windows)
            if (std::string(w->Name).rfind(prefix, 0) == 0) return w->Name;
        return {};
    }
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

    // Starts text input in the field with this id on the next frame, as keyboard navigation would
    // (the field's text is selected, so typing replaces it).
    static void Focus(ImGuiID id) {
        GImGui->NavInputSource = ImGuiInputSource_Keyboard;
        ImGui::ActivateItem(id);
    }
    // Holds a key down for the next frame (the caller releases it with the frame after).
    static void SetKey(ImGuiKey key, bool down) {
        ImGuiIO& io = ImGui::GetIO();
        io.KeyMap[key] = 256 + key;
        io.KeysDown[256 + key] = down;
    }
    // Focus, type, Enter: a field edited and left, over four frames.
    void Type(ImGuiID id, const std::string& text, const std::function<void()>& body) {
        Focus(id);
        Frame(body);
        ImGui::GetIO().AddInputCharactersUTF8(text.c_str());
        Frame(body);
        SetKey(ImGuiKey_Enter, true);
        Frame(body);
        SetKey(ImGuiKey_Enter, false);
        Frame(body);
    }

private:
    ImGuiContext* context_ = nullptr;
};

}  // namespace Vorn::Testing
