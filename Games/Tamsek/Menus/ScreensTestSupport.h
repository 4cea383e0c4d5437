#pragma once
// A drawn session whose screens are pressed by name: the mouse goes to the centre of a control's
// recorded rectangle, is pressed and released over two frames of the same screen.
#include <functional>
#include <string>

#include "Games/Tamsek/Menus/MenusTestSupport.h"
#include "Games/Tamsek/UI/Controls.h"
#include "Games/Tamsek/UI/Text.h"

namespace TamsekTest {

class ScreenSession : public DrawnSession {
protected:
    void SetUp() override {
        DrawnSession::SetUp();
        if (IsSkipped()) return;
        Tamsek::UI::Language = 0;
        Tamsek::UI::NamedControls().clear();
        Away();
    }
    void TearDown() override {
        Tamsek::UI::Language = 0;
        DrawnSession::TearDown();
    }
    static void Away() {
        ImGui::GetIO().MousePos = ImVec2(-100, -100);
        ImGui::GetIO().MouseDown[0] = false;
    }
    // Draws the screen once so that its controls are recorded, then clicks id (false when the
    // screen has no such control).
    bool Click(const std::string& id, const std::function<void()>& draw) {
        Tamsek::UI::NamedControls().clear();
        Away();
        Frame(draw);
        const auto r = Tamsek::UI::FindControl(id);
        if (!r) return false;
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = ImVec2((r->left + r->right) / 2, (r->top + r->bottom) / 2);
        Frame(draw);
        io.MouseDown[0] = true;
        Frame(draw);
        io.MouseDown[0] = false;
        Frame(draw);
        Away();
        return true;
    }
    // Clicks id on whatever screen the session shows.
    bool ClickScreen(const std::string& id) {
        return Click(id, [this] { s_->DrawScreen(); });
    }
    bool Has(const std::string& id) { return Tamsek::UI::FindControl(id).has_value(); }
};

}  // namespace TamsekTest
