#pragma once
// The interface context a capture draws its screens with: made for the run and torn down with
// it however the run ends, leaving the interface language as it found it.
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include "Games/Tamsek/UI/Text.h"

namespace Tamsek {

class CaptureInterface {
public:
    // size 0 x 0 leaves the display size to the session's frames.
    explicit CaptureInterface(float frameSeconds, ImVec2 size = ImVec2(0, 0)) : context_(ImGui::CreateContext()) {
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        if (size.x > 0 && size.y > 0) io.DisplaySize = size;
        io.DeltaTime = frameSeconds;
        ImGui_ImplOpenGL3_Init("#version 330");
    }
    ~CaptureInterface() {
        UI::Language = 0;
        ImGui_ImplOpenGL3_Shutdown();
        ImGui::DestroyContext(context_);
    }
    CaptureInterface(const CaptureInterface&) = delete;
    CaptureInterface& operator=(const CaptureInterface&) = delete;

private:
    ImGuiContext* context_;
};

}  // namespace Tamsek
