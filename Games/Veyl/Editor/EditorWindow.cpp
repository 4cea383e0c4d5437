// The editor window: areas, save and reload, the Blender buttons, guides, the outliner and the
// selection's properties.
#include <GLFW/glfw3.h>
#include <imgui.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "Engine/Platform/Input.h"
#include "Engine/Platform/TextBoxes.h"
#include "Games/Veyl/Editor/WorldEditor.h"

namespace Veyl {

namespace {

// The editor panel is rebuilt each time DrawWindow runs, and its fields write straight into the
// scene, so an edit shows at once but reaches the disk only through SaveEdits. A selection is a
// kind and an index shared by the outliner, the prop buttons and the property fields; the kind is
// the outliner tab plus one. Adding or copying a prop selects the new one, and deleting clears the
// pair, so the index does not slide onto a neighbour. Area changes and reloads are handed to the
// caller through two reference parameters. The small helpers measure widgets before they are
// drawn, so rows can wrap.
const ImVec4 kTitleCyan(0.3f, 0.95f, 1.0f, 1.0f);

// Rows of widgets flow onto the next line where the panel is too narrow for them: the next
// widget, `width` wide, stays on the line only when it ends inside the window.
void SameLineIfFits(float width) {
    // The content region is relative to the window, while item rectangles are in screen
    // coordinates, so the window position is added first.
    const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
    // The test reads the last item drawn, so the call belongs directly between two widgets. With
    // that item ending at 200, a spacing of 8 and a width of 100, the next one stays on the line
    // if the right edge is at 308 or beyond.
    if (ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x + width <= right) ImGui::SameLine();
}

// The true argument leaves out what follows a "##" in the label, as the drawn button does. The
// text has frame padding on both sides, hence the factor of two.
float ButtonWidth(const char* label) {
    return ImGui::CalcTextSize(label, nullptr, true).x + 2 * ImGui::GetStyle().FramePadding.x;
}

// A checkbox is a square as high as a frame, then the inner spacing, then its label.
float CheckboxWidth(const char* label) {
    return ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x + ImGui::CalcTextSize(label, nullptr, true).x;
}

// Text in a colour, wrapped at the panel's edge.
void WrappedColoured(const ImVec4& colour, const std::string& text) {
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    // The text goes in as an argument and not as the format, so a percent sign in a tag or model
    // name is printed as it is.
    ImGui::TextWrapped("%s", text.c_str());
    ImGui::PopStyleColor();
}

}  // namespace

// Places the prop three units along the view direction and 0.8 lower, and leaves it selected.
// Fields not set here keep the defaults of PropDef.
void WorldEditor::AddProp(SceneData& scene) {
    PropDef prop;
    prop.model = modelFiles.empty() ? "apt_cardboard_box" : modelFiles.front();
    const glm::vec3 F = Forward();
    prop.pos.x = flyPos.x + 3 * F.x;
    prop.pos.z = flyPos.z + 3 * F.z;
    const float y = flyPos.y + 3 * F.y - 0.8f;
    // The ground is taken as y = 0. From a height of 3 with a level view the prop lands at 2.2;
    // from 0.5 looking steeply down the sum is negative and becomes 0.
    prop.pos.y = y > 0 ? y : 0.0f;
    prop.scale = Vec3{1, 1, 1};
    scene.props.push_back(prop);
    selectionKind = 1;
    selectionIndex = static_cast<int>(scene.props.size()) - 1;
}

// Does nothing unless a prop is selected. The copy goes to the end of the list, so the indices of
// the other props do not change.
void WorldEditor::DuplicateSelected(SceneData& scene) {
    if (selectionKind != 1 || !SelectionValid(scene)) return;
    PropDef copy = scene.props[static_cast<size_t>(selectionIndex)];
    // The sideways step keeps the copy from lying exactly inside its source.
    copy.pos.x += 0.6f;
    scene.props.push_back(copy);
    selectionIndex = static_cast<int>(scene.props.size()) - 1;
}

// Works on props alone; with another kind or no valid selection it returns without a change.
void WorldEditor::DeleteSelected(SceneData& scene) {
    if (selectionKind != 1 || !SelectionValid(scene)) return;
    // Every later prop moves down by one index, so an index held from before the erase no longer
    // names the same prop.
    scene.props.erase(scene.props.begin() + selectionIndex);
    ClearSelection();
}

// Each row pairs the item's index in the scene with its text. The index is not the row number:
// under a filter the rows have gaps, and a click must still select the right item.
std::vector<std::pair<int, std::string>> WorldEditor::OutlinerRows(const SceneData& scene) const {
    std::vector<std::pair<int, std::string>> rows;
    switch (outlinerTab) {
        case 0:
            for (size_t i = 0; i < scene.props.size(); ++i) {
                const PropDef& p = scene.props[i];
                std::string text = std::to_string(i) + ": " +
                                   (p.model.empty() ? "[" + p.shape + ":" + p.tex + "]" : p.model);
                if (!p.tag.empty()) text += " (" + p.tag + ")";
                // The filter is a case-sensitive search through the finished text, index and tag
                // included: "3:" finds rows 3, 13 and 23.
                if (filter[0] == 0 || text.find(filter) != std::string::npos) rows.emplace_back(int(i), text);
            }
            break;
        case 1:
            for (size_t i = 0; i < scene.npcs.size(); ++i)
                rows.emplace_back(int(i), std::to_string(i) + ": " + scene.npcs[i].model + " [" + scene.npcs[i].kind + "]");
            break;
        case 2:
            // Targets count from 0 in memory and from 1 on screen, so target 2 reads "Scene 3".
            for (size_t i = 0; i < scene.triggers.size(); ++i)
                rows.emplace_back(int(i), std::to_string(i) + ": -> Scene " + std::to_string(scene.triggers[i].target + 1) +
                                              " (" + scene.triggers[i].entry + ")");
            break;
        case 3:
            for (size_t i = 0; i < scene.lights.size(); ++i)
                rows.emplace_back(int(i), std::to_string(i) + ": Light " + scene.lights[i].tag);
            break;
        default: break;
    }
    return rows;
}

// Draws one frame and acts on its buttons. requestedArea and reloadRequested are written only when
// something is asked for, so the caller has to reset them before the call to tell a new request
// from an old one.
void WorldEditor::DrawWindow(const Vorn::Games::GameSpec& spec, SceneData& scene, int currentScene, int& requestedArea,
                             bool& reloadRequested) {
    if (!open) return;
    // A value typed into (Ctrl+click on a drag field) belongs to the selection it was typed for:
    // the next selection's same field starts afresh, with no undo of the last one's typing.
    Vorn::Ui::ForgetIdleTextBox();
    // The position and size apply on first use only; after that the user's own placement holds.
    ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(370, 690), ImGuiCond_FirstUseEver);
    // Begin returns false for a collapsed window, yet it still needs its End, which is why the
    // early return calls it. The close button clears open through the pointer.
    if (!ImGui::Begin("VEYL 3D World Editor [F3]", &open)) {
        ImGui::End();
        return;
    }
    // Status or hint.
    if (statusTimer > 0 && !status.empty()) WrappedColoured(ImVec4(0.35f, 1.0f, 0.45f, 1.0f), status);
    else ImGui::TextWrapped("RMB+WASD/QE: Fly | LMB: Pick | Arrows/PgUpDn/[]: Nudge");

    // Areas.
    static const char* const kAreas[6] = {"1:Apt", "2:Street", "3:Mart", "4:Edge", "5:Maint", "6:Tape01"};
    for (int i = 0; i < 6; ++i) {
        if (i > 0) SameLineIfFits(ButtonWidth(kAreas[i]));
        // Kept in a constant so that the push and the pop of the colour go by the same answer.
        const bool current = i == currentScene;
        if (current) ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.2f, 0.55f, 0.3f, 1.0f));
        if (ImGui::SmallButton(kAreas[i])) {
            // The index goes out counted from 0, so "3:Mart" asks for area 2. The selection is
            // dropped because its index belongs to the lists of the scene being left.
            requestedArea = i;
            ClearSelection();
        }
        if (current) ImGui::PopStyleColor();
    }

    ImGui::Separator();
    if (ImGui::Button("SAVE LUA (Ctrl+S)")) SaveEdits(spec, scene);
    SameLineIfFits(ButtonWidth("Reload (F5)"));
    if (ImGui::Button("Reload (F5)")) {
        reloadRequested = true;
        SetStatus("Reloaded Lua & 3D Maps");
    }
    SameLineIfFits(ButtonWidth("Revert Edits"));
    // RevertEdits raises reloadRequested itself, and leaves it alone when the edits file could not
    // be deleted.
    if (ImGui::Button("Revert Edits")) RevertEdits(spec, scene, reloadRequested);
    if (ImGui::Button("Export -> Blender (.gltf)")) ExportToBlender(spec, scene);
    SameLineIfFits(ButtonWidth("Sync <- Blender"));
    if (ImGui::Button("Sync <- Blender")) ImportFromBlender(spec, scene, reloadRequested);

    ImGui::Checkbox("Colliders", &showColliders);
    SameLineIfFits(CheckboxWidth("Triggers"));
    ImGui::Checkbox("Triggers", &showTriggers);
    SameLineIfFits(CheckboxWidth("Lights"));
    ImGui::Checkbox("Lights", &showLights);
    SameLineIfFits(CheckboxWidth("MapWalls"));
    ImGui::Checkbox("MapWalls", &showMapWalls);
    ImGui::Separator();

    // Outliner tabs; a pick elsewhere switches the tab shown.
    if (ImGui::BeginTabBar("OutlinerTabs")) {
        static const char* const kTabs[4] = {"Props", "NPCs", "Triggers", "Lights"};
        // The bar takes a new tab from the next frame on; until then the wanted tab holds.
        const bool switching = outlinerTab != shownTab_;
        for (int t = 0; t < 4; ++t) {
            const ImGuiTabItemFlags flags = switching && t == outlinerTab ? ImGuiTabItemFlags_SetSelected : 0;
            if (ImGui::BeginTabItem(kTabs[t], nullptr, flags)) {
                if (!switching) outlinerTab = t;
                ImGui::EndTabItem();
            }
        }
        // From the next frame the two agree again, and clicks on the tabs are followed as usual.
        shownTab_ = outlinerTab;
        ImGui::EndTabBar();
    }
    ImGui::InputTextWithHint("##filter", "Filter...", filter, sizeof filter);

    if (outlinerTab == 0) {
        if (ImGui::SmallButton("+ Add Prop")) AddProp(scene);
        // Tested after the add button, so a prop added in this frame gets its Duplicate and Delete
        // buttons at once.
        if (selectionKind == 1 && SelectionValid(scene)) {
            SameLineIfFits(ButtonWidth("Duplicate"));
            if (ImGui::SmallButton("Duplicate")) DuplicateSelected(scene);
            SameLineIfFits(ButtonWidth("Delete"));
            if (ImGui::SmallButton("Delete")) DeleteSelected(scene);
        }
    }

    // A row longer than the list scrolls sideways rather than being cut.
    ImGui::BeginChild("OutlinerList", ImVec2(0, 210), true, ImGuiWindowFlags_HorizontalScrollbar);
    // The rows are built after the buttons above have run, so the indices match the scene even
    // when a prop was just added or deleted.
    for (const auto& [index, text] : OutlinerRows(scene)) {
        ImGui::PushID(index);
        const bool isSelected = selectionKind == outlinerTab + 1 && selectionIndex == index;
        if (ImGui::Selectable(text.c_str(), isSelected)) {
            selectionKind = outlinerTab + 1;
            selectionIndex = index;
        }
        ImGui::PopID();
    }
    ImGui::EndChild();

    // The selection's properties.
    ImGui::Separator();
    // Checked here because the buttons and the list above may have changed the selection in this
    // same frame.
    if (!SelectionValid(scene)) {
        ImGui::TextWrapped("Click any 3D object in viewport or outliner to edit.");
    } else {
        // The fields leave room for their longest label.
        ImGui::PushItemWidth(-(ImGui::CalcTextSize("Uniform Scale").x + ImGui::GetStyle().ItemInnerSpacing.x));
        const size_t i = static_cast<size_t>(selectionIndex);
        switch (selectionKind) {
            case 1: {
                PropDef& p = scene.props[i];
                WrappedColoured(kTitleCyan, "Prop #" + std::to_string(selectionIndex) + ": " +
                                                (p.model.empty() ? p.shape : p.model));
                SameLineIfFits(ButtonWidth("Focus"));
                if (ImGui::SmallButton("Focus")) {
                    const glm::vec3 F = Forward();
                    // The camera keeps its angles and moves back 3.8 along the view and up 1.2.
                    // For a prop at the origin and a level view towards -z it lands at (0, 1.2,
                    // 3.8).
                    flyPos = glm::vec3(p.pos.x, p.pos.y, p.pos.z) - 3.8f * F + glm::vec3(0, 1.2f, 0);
                }
                // Choosing a name here also turns a shape prop into a model prop, since an empty
                // model is what marks a shape.
                if (!modelFiles.empty() && ImGui::BeginCombo("Model", p.model.c_str())) {
                    for (const std::string& name : modelFiles) {
                        const bool current = name == p.model;
                        if (ImGui::Selectable(name.c_str(), current)) p.model = name;
                        if (current) ImGui::SetItemDefaultFocus();
                    }
                    ImGui::EndCombo();
                }
                // The three-part widgets get the address of x and go on to the two floats after
                // it, so Vec3 has to hold x, y and z side by side. Equal limits of 0 mean no
                // limit.
                ImGui::DragFloat3("Pos", &p.pos.x, 0.05f, 0, 0, "%.3f");
                ImGui::DragFloat3("Rot (deg)", &p.rot.x, 1.0f, 0, 0, "%.3f");
                ImGui::DragFloat3("Scale", &p.scale.x, 0.02f, 0.01f, 50.0f, "%.3f");
                // The field shows x alone and writes all three parts only when it is changed, so a
                // scale of {1, 2, 3} stays uneven until this field is used.
                float uniform = p.scale.x;
                if (ImGui::DragFloat("Uniform Scale", &uniform, 0.02f, 0.01f, 50.0f, "%.3f"))
                    p.scale = Vec3{uniform, uniform, uniform};
                ImGui::Checkbox("Solid Collider", &p.solid);
                // Clearing the checkbox hides the size but does not reset it; the edits file still
                // carries a collider size that is not zero.
                if (p.solid) ImGui::DragFloat3("Collider Size", &p.collider.x, 0.05f, 0.0f, 30.0f, "%.3f");
                ImGui::ColorEdit3("Tint", &p.color.x, ImGuiColorEditFlags_NoAlpha);
                ImGui::ColorEdit3("Emissive", &p.emissive.x, ImGuiColorEditFlags_NoAlpha);
                break;
            }
            case 2: {
                NpcDef& n = scene.npcs[i];
                WrappedColoured(kTitleCyan, "NPC #" + std::to_string(selectionIndex) + ": " + n.model);
                ImGui::DragFloat3("Pos", &n.pos.x, 0.05f, 0, 0, "%.3f");
                ImGui::DragFloat("Yaw (deg)", &n.yaw, 1.0f, 0, 0, "%.3f");
                ImGui::DragFloat("Scale", &n.scale, 0.02f, 0.2f, 3.0f, "%.3f");
                break;
            }
            case 3: {
                TriggerDef& t = scene.triggers[i];
                WrappedColoured(ImVec4(0.3f, 1.0f, 0.45f, 1.0f), "Door Trigger #" + std::to_string(selectionIndex) +
                                                                     " -> Scene " + std::to_string(t.target + 1) + " (" +
                                                                     t.entry + ")");
                ImGui::DragFloat3("Pos", &t.pos.x, 0.05f, 0, 0, "%.3f");
                ImGui::DragFloat("Radius", &t.radius, 0.05f, 0.3f, 10.0f, "%.3f");
                break;
            }
            case 4: {
                LightDef& l = scene.lights[i];
                ImGui::TextColored(ImVec4(1.0f, 0.8f, 0.3f, 1.0f), "Point Light #%d", selectionIndex);
                ImGui::DragFloat3("Pos", &l.pos.x, 0.05f, 0, 0, "%.3f");
                ImGui::ColorEdit3("Color", &l.color.x, ImGuiColorEditFlags_NoAlpha);
                ImGui::DragFloat("Radius", &l.radius, 0.1f, 0.5f, 40.0f, "%.3f");
                ImGui::DragFloat("Flicker", &l.flicker, 0.002f, 0.0f, 0.2f, "%.3f");
                break;
            }
            default: break;
        }
        // Pairs with the push before the switch, whichever kind was drawn.
        ImGui::PopItemWidth();
    }

    // Ctrl+S belongs to the window's body: closed or collapsed, it is not handled here.
    Vorn::Input::InputState& in = Vorn::Input::State();
    const bool ctrl = in.keyDown[GLFW_KEY_LEFT_CONTROL] || in.keyDown[GLFW_KEY_RIGHT_CONTROL];
    if (ctrl && in.keyPressed[GLFW_KEY_S]) {
        // State() is shared, so clearing the press here keeps code that runs later from acting on
        // it too.
        in.keyPressed[GLFW_KEY_S] = false;
        SaveEdits(spec, scene);
    }
    ImGui::End();
}

}  // namespace Veyl
