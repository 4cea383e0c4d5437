// The side panels: PROJECT on the left (scripts, new files, level, crew, World-tab settings, mod
// export) and, on the World tab, the SCENE INSPECTOR on the right (objects, numeric edits, add,
// delete, triggers). Every host action runs through CallBridge and clears the error on success.
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <stdexcept>

#include "Engine/Editor/Studio.h"

namespace Vorn::Editor {

// Widgets act in the frame they report a click. In the lists a click is only noted inside the loop
// and carried out after the list is closed, so an action that changes the buffers or the host's
// data never runs in the middle of an iteration. An action reports failure by throwing, so in
// these lambdas the order of statements decides what a failure leaves unchanged.
void Studio::ProjectPanel(Bridge& bridge) {
    const float s = scale;
    ImGui::TextUnformatted("PROJECT");
    ImGui::SetNextItemWidth(-FLT_MIN);
    ImGui::InputTextWithHint("##filter", "Find Lua file...", &filter);

    if (!bridge.behaviors.empty()) {
        ImGui::SetNextItemWidth(-FLT_MIN);
        if (ImGui::BeginCombo("##behavior", "Edit behavior...")) {
            const Behavior* chosen = nullptr;
            for (const Behavior& behavior : bridge.behaviors) {
                // The path is the ImGui id, so two behaviors with the same label stay separate
                // rows.
                ImGui::PushID(behavior.path.c_str());
                if (ImGui::Selectable(behavior.label.c_str(), behavior.path == project.selected)) chosen = &behavior;
                ImGui::PopID();
            }
            ImGui::EndCombo();
            if (chosen)
                CallBridge(
                    [&] {
                        // Checked before anything is assigned: a missing script leaves the
                        // selected file, the tab and the filter as they were.
                        if (!project.buffers.count(chosen->path))
                            throw std::runtime_error("Missing editable script: " + chosen->path +
                                                     ". Open the source/Studio distribution.");
                        project.selected = chosen->path;
                        tab = 1;
                        selection = -1;
                        dragging = false;
                        // A leftover filter could hide the file just opened from the list below.
                        filter.clear();
                        project.status = chosen->hint;
                    },
                    true);
        }
    }

    // The list gives up 40 units of height when the behavior combo is drawn above it.
    ImGui::BeginChild("files", ImVec2(-FLT_MIN, (bridge.behaviors.empty() ? 220 : 180) * s), true);
    std::string clicked;
    for (const auto& [key, buffer] : project.buffers) {
        // An empty filter is found at position 0 of any key, so nothing is hidden.
        if (key.find(filter) == std::string::npos) continue;  // byte for byte, case-sensitive
        const std::string shown = buffer.HasUnsavedChanges() ? key + " *" : key;
        ImGui::PushID(key.c_str());
        if (ImGui::Selectable(shown.c_str(), key == project.selected)) clicked = key;
        ImGui::PopID();
    }
    ImGui::EndChild();
    // Empty can stand for "no click" because LoadProject skips empty keys and NewScript refuses a
    // path without the .lua extension.
    if (!clicked.empty()) {
        project.selected = clicked;
        selection = -1;
    }

    ImGui::SetNextItemWidth(-FLT_MIN);
    ImGui::InputText("##newfile", &newScriptPath);
    if (ImGui::Button("New Lua")) CallBridge([&] { NewScript(project, newScriptPath, "return {}\n"); }, true);
    ImGui::SameLine();
    if (ImGui::Button("New graph"))
        CallBridge(
            [&] {
                // NewScript throws on a bad or existing path, and the tab then stays where it is.
                NewScript(project, newScriptPath, kEventGraphTemplate);
                tab = 2;
                selection = -1;
            },
            true);
    // Looked up after the New buttons, so Undo and Redo act on a script created in this same
    // frame. With nothing selected it is null and the buttons are not drawn.
    if (EditBuffer* buffer = CurrentBuffer(project)) {
        if (ImGui::Button("Undo")) buffer->Undo();
        ImGui::SameLine();
        if (ImGui::Button("Redo")) buffer->Redo();
    }

    ImGui::Separator();
    ImGui::TextUnformatted("LEVEL / SCENARIO");
    ImGui::SetNextItemWidth(-FLT_MIN);
    // The closed combo shows the level's id, while the rows show labels; the id is also what marks
    // the current row and goes to the host.
    if (ImGui::BeginCombo("##level", bridge.level.c_str())) {
        const Choice* chosen = nullptr;
        for (const Choice& level : bridge.levels) {
            ImGui::PushID(level.id.c_str());
            if (ImGui::Selectable(level.label.c_str(), level.id == bridge.level)) chosen = &level;
            ImGui::PopID();
        }
        ImGui::EndCombo();
        if (chosen) CallBridge([&] { bridge.chooseLevel(chosen->id); }, true);
    }
    // Copies: the host's values are shown every frame, so a refused change shows the old one.
    int crew = std::clamp<int>(bridge.crew, 1, 8);
    ImGui::SetNextItemWidth(-FLT_MIN);
    // The flag holds a number typed into the slider to 1..8 as well, not just a dragged one.
    if (ImGui::SliderInt("##crew", &crew, 1, 8, "Preview chefs: %d", ImGuiSliderFlags_AlwaysClamp))
        CallBridge([&] { bridge.setCrew(std::clamp(crew, 1, 8)); }, true);
    bool allStations = bridge.allStations;
    if (ImGui::Checkbox("All authored stations", &allStations))
        CallBridge([&] { bridge.setAllStations(allStations); }, true);
    ImGui::TextWrapped("Wheel: zoom. Middle drag: pan. Select a marker, drag to move. X/Y constrain the gizmo.");

    if (tab == 0) {
        ImGui::Checkbox("Grid", &showGrid);
        ImGui::SetNextItemWidth(85 * s);
        // Zero steps leave out the +/- buttons. The field itself accepts numbers out of range; the
        // limit comes after this block, so 5 ends as 2 and -1 as 0. NaN is tested there first
        // because std::clamp would return it unchanged.
        ImGui::InputFloat("Snap", &snap, 0, 0, "%.3f");
        const char* axes[] = {"XY", "X", "Y"};
        for (int i = 0; i < 3; ++i) {
            if (i > 0) ImGui::SameLine();
            // axis is the index into axes: 0 moves freely, 1 keeps to X, 2 keeps to Y.
            if (ImGui::RadioButton(axes[i], axis == i)) axis = i;
        }
    }
    // Held to its range every frame, whatever was typed.
    snap = std::isnan(snap) ? 0.0f : std::clamp(snap, 0.0f, 2.0f);

    ImGui::Separator();
    ImGui::TextUnformatted("LOCAL MOD");
    ImGui::SetNextItemWidth(-FLT_MIN);
    ImGui::InputText("##modname", &modName);
    if (ImGui::Button("Export mod")) CallBridge([&] { ExportModAction(bridge); }, true);
}

// Works on two things that outlive the frame: selection, an index into bridge.entities with -1 for
// none, and editEntity, a copy of the selected object that the fields write to. The host's list is
// only read here; changes go back through transformEntity, removeEntity and addObject.
void Studio::SceneInspector(Bridge& bridge) {
    const float s = scale;
    const int count = static_cast<int>(bridge.entities.size());
    ImGui::BeginChild("entities", ImVec2(-FLT_MIN, 175 * s), true);
    for (int i = 0; i < count; ++i) {
        const Entity& e = bridge.entities[static_cast<size_t>(i)];
        // Label and id: equal labels stay distinct rows.
        if (ImGui::Selectable((e.label + "##" + e.id).c_str(), i == selection)) selection = i;
    }
    ImGui::EndChild();

    // The host may hand over a shorter list than last frame, so an index past its end shows no
    // fields.
    if (selection >= 0 && selection < count) {
        const Entity& selected = bridge.entities[static_cast<size_t>(selection)];
        // The copy is reloaded only for another object or a new host revision. Reloading each
        // frame would wipe a number while it is being typed. It follows that an edit the host did
        // not take stays visible until the revision changes.
        if (selected.id != editEntityId || bridge.revision != seenRevision) {
            editEntity = selected;
            editEntityId = selected.id;
            seenRevision = bridge.revision;
        }
        // Only props show a Z field. For other kinds Z stays in the copy and is sent back as it
        // came.
        const bool three = editEntity.kind == "prop";
        bool committed = false;
        ImGui::TextWrapped("%s", editEntity.label.c_str());
        ImGui::SetNextItemWidth(-FLT_MIN);
        if (three) ImGui::InputFloat3("##position", editEntity.position, "%.3f");
        else ImGui::InputFloat2("##position", editEntity.position, "%.3f");
        // True once, when an edited field is left, so the host gets one call rather than one per
        // keystroke. It asks about the last item drawn, so it must come before the caption below.
        committed |= ImGui::IsItemDeactivatedAfterEdit();
        ImGui::TextUnformatted(three ? "Position X / Y / Z" : "Position X / Y");
        if (editEntity.hasSize) {
            ImGui::SetNextItemWidth(-FLT_MIN);
            if (three) ImGui::InputFloat3("##size", editEntity.size, "%.3f");
            else ImGui::InputFloat2("##size", editEntity.size, "%.3f");
            committed |= ImGui::IsItemDeactivatedAfterEdit();
            ImGui::TextUnformatted(three ? "Size X / Y / Z" : "Size X / Y");
        }
        if (editEntity.hasFacing) {
            // The slider shows degrees, but facing is held in radians.
            ImGui::SliderAngle("Facing", &editEntity.facing, -360, 360, "%.0f deg");
            committed |= ImGui::IsItemDeactivatedAfterEdit();
        }
        if (committed) CallBridge([&] { bridge.transformEntity(editEntity); }, true);
        if (ImGui::Button("Delete selected"))
            CallBridge(
                [&] {
                    // A refusal throws here and the object stays selected.
                    bridge.removeEntity(editEntity.id);
                    selection = -1;
                },
                true);
    }

    if (ImGui::Button("Add prop")) CallBridge([&] { bridge.addObject("prop"); }, true);
    ImGui::SameLine();
    if (ImGui::Button("Add wall")) CallBridge([&] { bridge.addObject("wall"); }, true);
    ImGui::SetNextItemWidth(-FLT_MIN);
    if (ImGui::BeginCombo("##templates", "Add station...")) {
        const Choice* chosen = nullptr;
        for (const Choice& t : bridge.stationTemplates) {
            ImGui::PushID(t.id.c_str());
            if (ImGui::Selectable(t.label.c_str())) chosen = &t;
            ImGui::PopID();
        }
        ImGui::EndCombo();
        // Station templates go through the same call as "prop" and "wall", with the template's id
        // as the kind.
        if (chosen) CallBridge([&] { bridge.addObject(chosen->id); }, true);
    }

    ImGui::Separator();
    ImGui::TextUnformatted("TRIGGER IN PLAY");
    for (const Choice& trigger : bridge.triggers) {
        if (ImGui::Button((trigger.label + "##" + trigger.id).c_str()))
            CallBridge(
                [&] {
                    // The preview runs first, so a trigger always lands in a live run.
                    bridge.play();
                    // Not reached when play throws, so no trigger is sent to a preview that failed
                    // to start.
                    bridge.trigger(trigger.id);
                },
                true);
    }
}

}  // namespace Vorn::Editor
