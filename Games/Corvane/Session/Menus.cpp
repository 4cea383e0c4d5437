// The pause menu (resume, restart, ghost and radio toggles, courses, help) and the debug rows of
// the engine's settings window.
#include "Games/Corvane/Session/Menus.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include <imgui.h>

#include "Engine/Platform/MenuNav.h"
#include "Engine/Scripting/Sandbox.h"
#include "Games/Corvane/Session/Session.h"

namespace Corvane {

// Builds the pause menu's labels and draws the menu and the debug rows with ImGui. Course labels
// come from a small Lua chunk run under an instruction budget; PauseMenuButtons lists them after
// the fixed entries, and DrawMenus takes the list by position. Both therefore have to test the
// same conditions in the same order. Drawing also refills menuRects and menuFocus, and a press
// acts on the session within the same frame, with unpausing last.
std::string CourseLabel(sol::state& lua, const std::string& file) {
    Vorn::Scripts::InstructionBudget budget(lua.lua_state(), kCallBudget);
    // The file name goes in as the chunk's argument, not as part of its source, so quotes or
    // backslashes in it cannot change the Lua.
    sol::load_result loaded = lua.load(
        "local file = ...\n"
        "local d = dispatch\n"
        "local metas = type(d) == 'table' and d.course_meta\n"
        "local m = type(metas) == 'table' and metas[file]\n"
        "if type(m) ~= 'table' then return nil end\n"
        "return tostring(m.label or file) .. '  /  ' .. tostring(m.tag or '')\n");
    if (!loaded.valid()) throw std::runtime_error("course_meta reader does not compile");
    sol::protected_function reader = loaded.get<sol::protected_function>();
    sol::protected_function_result result = reader(file);
    if (!result.valid()) {
        sol::error e = result;
        throw std::runtime_error(std::string("Corvane Lua error (course_meta): ") + e.what());
    }
    sol::object value = result;
    if (value.get_type() != sol::type::string) return file;
    return value.as<std::string>();
}

std::vector<std::string> Session::PauseMenuButtons() {
    std::vector<std::string> buttons = {world.Text("resume"), world.Text("restart")};
    if (world.level.HasRoute())
        buttons.push_back(ghost.shown ? "Ghost Runner: ON   [G]" : "Ghost Runner: OFF   [G]");
    if (sound.stations.size() > 1) buttons.push_back("Radio Track: " + sound.CurrentName() + "   [ ]");
    for (const std::string& file : world.courses) {
        // Without a Lua state the bare file name serves as label. The current course is marked
        // afterwards, so the mark stays out of the lookup.
        std::string label = world.lua ? CourseLabel(*world.lua, file) : file;
        if (file == course) label = "> " + label;
        buttons.push_back(label);
    }
    return buttons;
}

void Session::DrawMenus(GLFWwindow* window, const std::string&) {
    if (!paused || !ImGui::GetCurrentContext()) return;
    // Labels are built before Begin, so a script error thrown by CourseLabel leaves no ImGui
    // window open.
    const std::vector<std::string> buttons = PauseMenuButtons();
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos(ImVec2(size.x * 0.5f, size.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(460.0f, 0.0f));
    const std::string title = world.Text("pause");
    menuRects.clear();
    menuFocus.clear();
    size_t b = 0;
    // One full-width button; its rectangle is kept for whoever drives the menu from outside.
    auto button = [&](float height) {
        // Each call uses up one label, so b is already 1 while the first button is handled.
        const std::string& label = buttons[b++];
        bool hit = ImGui::Button(label.c_str(), ImVec2(-1.0f, height));
        // The menu opens on Resume, shown; Enter presses as Space does.
        if (b == 1) Vorn::MenuNav::FocusOnOpen();
        // EnterPressed stands first so that it is called even when ImGui has already reported a
        // hit.
        hit = Vorn::MenuNav::EnterPressed() || hit;
        if (ImGui::IsItemFocused()) menuFocus = label;
        const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
        menuRects.push_back({label, lo.x, lo.y, hi.x, hi.y});
        return hit;
    };
    if (ImGui::Begin(title.c_str(), nullptr, ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse)) {
        ImGui::TextUnformatted(world.level.title.c_str());
        ImGui::Separator();
        bool resume = button(32.0f);
        if (button(28.0f)) {
            RestartRun();
            resume = true;
        }
        // The condition precedes button() so that a hidden row uses up no label. With a route and
        // one station, buttons[2] is the ghost row and buttons[3] the first course.
        if (world.level.HasRoute() && button(26.0f)) ghost.shown = !ghost.shown;
        if (sound.stations.size() > 1 && button(26.0f)) sound.Tune(+1);
        ImGui::Separator();
        ImGui::TextUnformatted("Select Course   [F4]");
        std::string chosen;
        for (const std::string& file : world.courses) {
            // The file name scopes the ImGui ID, which keeps two courses with equal labels apart.
            ImGui::PushID(file.c_str());
            if (button(26.0f)) chosen = file;
            ImGui::PopID();
        }
        ImGui::Separator();
        for (const std::string& line : world.help) ImGui::TextUnformatted(line.c_str());
        // The switch waits until the course and help loops are done, so the whole menu is drawn
        // from one state.
        if (!chosen.empty()) {
            SwitchCourse(chosen);
            resume = true;
        }
        if (resume) SetPaused(window, false);
    }
    ImGui::End();
}

void Session::DrawDebugRows() {
    const Player& p = world.player;
    // Horizontal speed leaves out z: a velocity of (3, 4, 10) shows 5.
    const float hs = std::sqrt(p.vel.x * p.vel.x + p.vel.y * p.vel.y);
    ImGui::Text("State: %s (t=%.3fs) | Grounded=%d | Weapon=%s", PlayerStateName(p.state), p.stateTime,
                p.grounded ? 1 : 0, p.weapon == 1 ? "Spreader" : "Pulse");
    ImGui::Text("Pos: (%.2f, %.2f, %.2f) | Vel: (%.2f, %.2f, %.2f) | HSp=%.2f", p.pos.x, p.pos.y, p.pos.z, p.vel.x,
                p.vel.y, p.vel.z, hs);
    // The gauge is scaled to percent, 0.5 showing as 50%, and BossHP reads -1 on a level without a
    // boss.
    ImGui::Text("Gauge: %.0f%% | Relays=%d/%d | BossHP=%.1f | Chain=x%d", p.gauge * 100.0f, world.stats.relaysBroken,
                int(world.relays.size()), world.level.boss.present ? world.boss.hp : -1.0f, p.flowCount);
    if (ImGui::Button("Reload Lua (F5)")) ReloadScripts();
    if (!lastError.empty()) ImGui::TextColored(ImVec4(1.0f, 0.4f, 0.4f, 1.0f), "%s", lastError.c_str());
}

}  // namespace Corvane
