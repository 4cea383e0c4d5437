// The Studio's frame: theme, panels, toolbar and its popup, tab bar, status line, the Lua source
// tab, and the rule by which actions report errors.
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string_view>

#include "Engine/Editor/Studio.h"
#include "Engine/Platform/Input.h"
#include "Engine/Platform/TextBoxes.h"

namespace Vorn::Editor {

namespace {

constexpr ImGuiWindowFlags kPanelFlags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                         ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollbar |
                                         ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings;
const ImVec4 kErrorColour(0.73f, 0.32f, 0.21f, 1.0f);
const ImVec4 kStatusColour(0.145f, 0.408f, 0.369f, 1.0f);

// What ImGui had open at one point of the frame, so that an action or a panel that throws halfway
// through leaves no window, popup, id, tree node or pushed style behind it.
struct UiCheckpoint {
    bool inFrame = false;  // taken inside a window of a running frame; otherwise there is nothing to undo
    int windows = 0;
    ImGuiStackSizes sizes;
    int treeDepth = 0;
    int itemWidths = 0;
    int textWraps = 0;
    ImGuiTable* table = nullptr;
    ImGuiTabBar* tabBar = nullptr;

    static UiCheckpoint Take() {
        UiCheckpoint c;
        if (!GImGui || !GImGui->CurrentWindow) return c;
        ImGuiContext& g = *GImGui;
        c.inFrame = true;
        c.windows = g.CurrentWindowStack.Size;
        c.sizes.SetToCurrentState();
        c.table = g.CurrentTable;
        c.tabBar = g.CurrentTabBar;
        if (ImGuiWindow* w = g.CurrentWindow) {
            c.treeDepth = w->DC.TreeDepth;
            c.itemWidths = w->DC.ItemWidthStack.Size;
            c.textWraps = w->DC.TextWrapPosStack.Size;
        }
        return c;
    }

    void Restore() const {
        if (!inFrame || !GImGui) return;
        ImGuiContext& g = *GImGui;
        while (g.CurrentWindowStack.Size > windows) {
            ImGui::ErrorCheckEndWindowRecover(nullptr);
            ImGuiWindow* w = g.CurrentWindow;
            while (w->DC.ItemWidthStack.Size > 0) ImGui::PopItemWidth();
            while (w->DC.TextWrapPosStack.Size > 0) ImGui::PopTextWrapPos();
            if (w->Flags & ImGuiWindowFlags_ChildWindow) ImGui::EndChild();
            else if (w->Flags & ImGuiWindowFlags_Popup) ImGui::EndPopup();
            else ImGui::End();
        }
        ImGuiWindow* w = g.CurrentWindow;
        while (g.CurrentTable && g.CurrentTable != table && g.CurrentTable->OuterWindow == w) ImGui::EndTable();
        while (g.CurrentTabBar && g.CurrentTabBar != tabBar) ImGui::EndTabBar();
        if (w) {
            while (w->DC.TreeDepth > treeDepth) ImGui::TreePop();
            while (w->DC.ItemWidthStack.Size > itemWidths) ImGui::PopItemWidth();
            while (w->DC.TextWrapPosStack.Size > textWraps) ImGui::PopTextWrapPos();
        }
        while (g.GroupStack.Size > sizes.SizeOfGroupStack) ImGui::EndGroup();
        if (w)
            while (w->IDStack.Size > sizes.SizeOfIDStack) ImGui::PopID();
        while (g.DisabledStackSize > sizes.SizeOfDisabledStack) ImGui::EndDisabled();
        while (g.ColorStack.Size > sizes.SizeOfColorStack) ImGui::PopStyleColor();
        while (g.ItemFlagsStack.Size > sizes.SizeOfItemFlagsStack) ImGui::PopItemFlag();
        while (g.StyleVarStack.Size > sizes.SizeOfStyleVarStack) ImGui::PopStyleVar();
        while (g.FocusScopeStack.Size > sizes.SizeOfFocusScopeStack) ImGui::PopFocusScope();
        while (g.FontStack.Size > sizes.SizeOfFontStack) ImGui::PopFont();
    }
};

void ApplyTheme(ImGuiStyle& style, float s) {
    style.WindowPadding = ImVec2(14 * s, 12 * s);
    style.WindowRounding = 12 * s;
    style.FramePadding = ImVec2(9 * s, 7 * s);
    style.FrameRounding = 7 * s;
    style.ItemSpacing = ImVec2(9 * s, 8 * s);
    ImVec4* c = style.Colors;
    c[ImGuiCol_Text] = ImVec4(0.153f, 0.224f, 0.212f, 1);
    c[ImGuiCol_WindowBg] = c[ImGuiCol_ChildBg] = ImVec4(1.0f, 0.988f, 0.941f, 1);
    c[ImGuiCol_FrameBg] = ImVec4(0.94f, 0.92f, 0.86f, 1);
    c[ImGuiCol_CheckMark] = c[ImGuiCol_SliderGrab] = ImVec4(0.145f, 0.408f, 0.369f, 1);
    c[ImGuiCol_SliderGrabActive] = ImVec4(0.87f, 0.65f, 0.29f, 1);
    c[ImGuiCol_Button] = ImVec4(0.87f, 0.89f, 0.81f, 1);
    c[ImGuiCol_ButtonHovered] = ImVec4(0.78f, 0.84f, 0.75f, 1);
    c[ImGuiCol_ButtonActive] = ImVec4(0.69f, 0.78f, 0.70f, 1);
    c[ImGuiCol_Header] = ImVec4(0.85f, 0.89f, 0.81f, 1);
    c[ImGuiCol_HeaderHovered] = ImVec4(0.78f, 0.84f, 0.75f, 1);
    c[ImGuiCol_HeaderActive] = ImVec4(0.69f, 0.78f, 0.70f, 1);
    c[ImGuiCol_TextSelectedBg] = ImVec4(0.87f, 0.65f, 0.29f, 0.35f);
}

}  // namespace

float Studio::LayoutScale(float displayWidth, float displayHeight) {
    return std::min(displayHeight / 900.0f, displayWidth / 1600.0f);
}

PixelRect Studio::GameViewRect(float wp, float hp) const {
    const float s = LayoutScale(wp, hp);
    if (PlayingLive()) return {0, 64 * s, wp, hp - 110 * s};
    return {270 * s, 128 * s, wp - 635 * s, tab == 3 ? hp - 465 * s : hp - 188 * s};
}

void Studio::CallBridge(const std::function<void()>& action, bool clearError) {
    if (!action) {
        project.error = kNotOffered;
        return;
    }
    const UiCheckpoint checkpoint = UiCheckpoint::Take();
    try {
        action();
    } catch (const std::runtime_error& e) {
        checkpoint.Restore();
        project.error = e.what();
        return;
    } catch (const std::logic_error& e) {
        checkpoint.Restore();
        project.error = e.what();
        return;
    } catch (const std::bad_function_call&) {
        // A host callback left empty: its library's text means nothing to the user.
        checkpoint.Restore();
        project.error = kNotOffered;
        return;
    } catch (const std::exception&) {
        checkpoint.Restore();
        project.error = kInternalError;
        return;
    }
    if (clearError) project.error.clear();
}

std::string Studio::ProbeText() const {
    std::string out = "studio=" + std::to_string(tab);
    if (const ImGuiContext* context = ImGui::GetCurrentContext()) {
        const ImGuiContext& g = *context;
        if (g.ActiveId != 0 && g.InputTextState.ID == g.ActiveId) out += "+typing";  // a text box has the keys
        if (const ImGuiWindow* popup = ImGui::FindWindowByName("Unsaved draft"); popup && popup->Active) {
            // The choice the ring is drawn on, if any.
            const char* ringed = "none";
            if (!g.NavDisableHighlight)
                for (const char* choice : {"Save & exit", "Discard & exit", "Keep editing"})
                    if (g.NavId == ImHashStr(choice, 0, popup->ID)) ringed = choice;
            out += std::string("+unsaved ring=\"") + ringed + "\"";
        }
    }
    const auto escaped = [&](const std::string& text) {
        for (const char c : text) {
            if (c == '\\') out += "\\\\";
            else if (c == '\n') out += "\\n";
            else if (c == '\t') out += "\\t";
            else if (c == ' ') out += "\\s";
            else out += c;
        }
    };
    // The project panel's own boxes, then the script (whose text goes to the end of the line).
    out += " filter=";
    escaped(filter);
    out += " new=";
    escaped(newScriptPath);
    out += " mod=";
    escaped(modName);
    const EditBuffer* buffer = CurrentBuffer(project);
    if (!buffer) return out;
    out += " script=" + buffer->path + " text=";
    escaped(buffer->text);
    return out;
}

bool Studio::TabOffered(const Bridge& bridge, int index) {
    switch (index) {
        case 0:
        case 1:
            return true;
        case 2:
            return bool(bridge.readEventGraph);
        case 3:
            return bridge.previewCinematic && bridge.readScene;
        default:
            return false;
    }
}

void Studio::BeginPanel(const char* name, float x, float y, float width, float height) {
    ImGui::SetNextWindowPos(ImVec2(x * scale, y * scale), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(width * scale, height * scale), ImGuiCond_Always);
    ImGui::Begin(name, nullptr, kPanelFlags);
    const float base = ImGui::GetFont()->FontSize * ImGui::GetIO().FontGlobalScale;
    ImGui::SetWindowFontScale(base > 0 ? 21.0f * scale / base : 1.0f);
}

void Studio::Draw(Bridge bridge, ImFont* font) {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // An empty display (a window being minimised) would give no scale to divide by.
    scale = std::max(LayoutScale(display.x, display.y), 0.05f);
    const float W = display.x / scale, H = display.y / scale;

    // A tab whose reader the host does not give is not offered, nor kept from an earlier host.
    if (!TabOffered(bridge, tab)) tab = 0;

    // The Studio's boxes take up no editing record from before a text was replaced under them.
    Vorn::Ui::ForgetIdleTextBox();
    const UiCheckpoint checkpoint = UiCheckpoint::Take();
    const ImGuiStyle savedStyle = ImGui::GetStyle();
    try {
        ApplyTheme(ImGui::GetStyle(), scale);
        if (font) ImGui::PushFont(font);

        BeginPanel("##vorn_toolbar", 0, 0, W, 64);
        Toolbar(bridge);
        ImGui::End();

        if (!PlayingLive()) {
            BeginPanel("##vorn_tabs", 270, 68, W - 635, 56);
            TabBar(bridge);
            ImGui::End();

            BeginPanel("##vorn_project", 0, 68, 262, H - 128);
            ProjectPanel(bridge);
            ImGui::End();

            BeginPanel("##vorn_inspector", W - 357, 68, 357, H - 128);
            if (tab == 0) {
                ImGui::TextUnformatted("SCENE INSPECTOR");
                SceneInspector(bridge);
            } else {
                ImGui::TextUnformatted("LUA DATA INSPECTOR");
                CallBridge([&] { NodeEditor(bridge); }, false);
            }
            ImGui::End();

            if (tab == 1 || tab == 2) {
                BeginPanel("##vorn_document", 270, 128, W - 635, H - 188);
                CallBridge([&] { ScriptTab(bridge); }, false);
                ImGui::End();
            } else if (tab == 3) {
                BeginPanel("##vorn_timeline", 270, H - 330, W - 635, 270);
                CallBridge([&] { TimelineView(bridge); }, false);
                ImGui::End();
            } else {
                SceneOverlay(bridge);
            }
        }

        BeginPanel("##vorn_status", 0, H - 54, W, 54);
        StatusLine(bridge);
        ImGui::End();

        if (font) ImGui::PopFont();
    } catch (...) {
        // Whatever escapes (an empty callback called outside CallBridge, say) leaves the host's
        // frame as Draw found it.
        checkpoint.Restore();
        ImGui::GetStyle() = savedStyle;
        throw;
    }
    ImGui::GetStyle() = savedStyle;
}

void Studio::Toolbar(Bridge& bridge) {
    logo.Load();
    logo.Draw(ImGui::GetWindowDrawList(), ImGui::GetCursorScreenPos(), 31 * scale);
    ImGui::Dummy(ImVec2(31 * scale, 28 * scale));
    ImGui::SameLine();
    ImGui::TextUnformatted("STUDIO");

    ImGui::SameLine();
    if (playing) {
        if (ImGui::Button("Stop & restore")) CallBridge(bridge.stop, true);
        ImGui::SameLine();
        if (ImGui::Button(inspecting ? "Resume play" : "Inspect live")) {
            inspecting = !inspecting;
            if (bridge.setInspecting) bridge.setInspecting(inspecting);
        }
    } else {
        if (ImGui::Button("Play draft")) CallBridge(bridge.play, true);
    }
    ImGui::SameLine();
    if (ImGui::Button("Step")) CallBridge(bridge.step, true);
    ImGui::SameLine();
    if (ImGui::Button("Apply / restart")) CallBridge(bridge.apply, true);
    ImGui::SameLine();
    if (ImGui::Button("Reload Lua")) CallBridge(bridge.reloadLua, true);
    ImGui::SameLine();
    if (ImGui::Button("Save sources"))
        CallBridge(
            [&] {
                bridge.apply();
                SaveSources(project);
            },
            true);
    ImGui::SameLine();
    if (ImGui::Button("Exit editor")) {
        if (HasUnsavedChanges(project)) ImGui::OpenPopup("Unsaved draft");
        else if (bridge.exit) bridge.exit();
    }

    if (ImGui::BeginPopupModal("Unsaved draft", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
        const bool appearing = ImGui::IsWindowAppearing();
        ImGui::TextUnformatted("Save your draft, discard it, or stay in the editor.");
        const auto saveAndExit = [&] {
            CallBridge(
                [&] {
                    bridge.apply();
                    SaveSources(project);
                    bridge.exit();
                    ImGui::CloseCurrentPopup();
                },
                true);
        };
        const auto discardAndExit = [&] {
            // The drafts are dropped when the host next loads the project.
            if (bridge.exit) bridge.exit();
            ImGui::CloseCurrentPopup();
        };
        if (ImGui::Button("Save & exit")) saveAndExit();
        const ImGuiID save = ImGui::GetItemID();
        ImGui::SameLine();
        if (ImGui::Button("Discard & exit")) discardAndExit();
        const ImGuiID discard = ImGui::GetItemID();
        ImGui::SameLine();
        if (ImGui::Button("Keep editing")) ImGui::CloseCurrentPopup();
        const ImGuiID keep = ImGui::GetItemID();
        // The popup opens on staying, ringed however it was opened (a click on "Exit editor"
        // hides ImGui's ring): a stray Enter or pad A neither saves nor drops the draft.
        ImGui::SetItemDefaultFocus();
        ImGuiContext& g = *GImGui;
        if (appearing) {
            ImGui::SetFocusID(keep, ImGui::GetCurrentWindow());
            g.NavDisableHighlight = false;
        }
        // Return takes the ringed choice, as Space and a pad's A do.
        const bool enter = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                           ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false);
        if (enter && !appearing && !g.NavDisableHighlight) {
            if (g.NavId == save) saveAndExit();
            else if (g.NavId == discard) discardAndExit();
            else if (g.NavId == keep) ImGui::CloseCurrentPopup();
        }
        // Escape and a pad's B back out of the choice as "Keep editing" does (ImGui keeps a
        // modal open on its cancel).
        if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false) ||
            ImGui::IsNavInputTest(ImGuiNavInput_Cancel, ImGuiInputReadMode_Pressed))
            ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
    }
}

void Studio::TabBar(Bridge& bridge) {
    const char* names[] = {"World", "Lua source", "Event graph", "Cinematics"};
    for (int i = 0; i < 4; ++i) {
        if (!TabOffered(bridge, i)) continue;
        if (i > 0) ImGui::SameLine();
        if (ImGui::Button(names[i])) {
            tab = i;
            selection = -1;
        }
    }
    ImGui::SameLine();
    ImGui::TextUnformatted(HasUnsavedChanges(project) ? "Draft has unsaved changes" : "Saved");
}

void Studio::StatusLine(const Bridge& bridge) {
    if (!project.error.empty()) {
        ImGui::TextColored(kErrorColour, "%s", project.error.c_str());
    } else {
        const std::string& text = project.status.empty() ? bridge.hint : project.status;
        ImGui::TextColored(kStatusColour, "%s", text.c_str());
    }
}

void Studio::ScriptTab(Bridge& bridge) {
    EditBuffer* buffer = CurrentBuffer(project);
    if (!buffer) return;
    ImGui::TextUnformatted(buffer->path.c_str());
    if (tab == 2) {
        const ImVec2 room = ImGui::GetContentRegionAvail();
        EventGraphView(bridge, room.x, room.y);
        return;
    }
    for (const Behavior& behavior : bridge.behaviors) {
        if (behavior.path != buffer->path) continue;
        ImGui::TextWrapped("%s", behavior.hint.c_str());
        if (!behavior.testLevel.empty() && ImGui::Button("Test behavior"))
            CallBridge(
                [&] {
                    bridge.chooseLevel(behavior.testLevel);
                    bridge.play();
                },
                true);
    }
    std::string copy = buffer->text;
    // What the keyboard typed this frame, in UTF-8 bytes, and one for an Enter or Tab: a longer
    // insertion came from the clipboard.
    size_t typed = 1;
    for (const ImWchar w : ImGui::GetIO().InputQueueCharacters) {
        const uint32_t c = w;
        typed += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    }
    // The editor's own keys take the Studio's steps, as its buttons do: Ctrl+Z undoes, Ctrl+Y and
    // Ctrl+Shift+Z redo. They are counted from the engine's presses, with the modifiers held at
    // the press (which the game beneath neither clears nor takes), so that a quick stroke in a slow
    // frame still counts, and a key held down is one step. The box keeps no undo of its own (it
    // would act on the same keys and drift from the Studio's).
    const ImGuiID id = ImGui::GetID("##source");
    bool active = ImGui::GetActiveID() == id;
    const Vorn::Input::InputState& keys = Vorn::Input::State();
    bool stepped = false;
    for (const int key : {GLFW_KEY_Z, GLFW_KEY_Y}) {
        uint64_t& seen = key == GLFW_KEY_Z ? undoKeyPresses : redoKeyPresses;
        const bool pressed = keys.keyPressCount[key] != seen;
        seen = keys.keyPressCount[key];
        const int mods = keys.keyMods[key];
        if (!pressed || !active || stepped ||
            (mods & (GLFW_MOD_CONTROL | GLFW_MOD_ALT | GLFW_MOD_SUPER)) != GLFW_MOD_CONTROL)
            continue;
        if (key == GLFW_KEY_Z && !(mods & GLFW_MOD_SHIFT)) buffer->Undo();
        else buffer->Redo();
        stepped = true;
    }
    if (stepped) copy = buffer->text;
    // Escape lets the box go and keeps what was typed (ImGui's would put back the text the box
    // had when it took the keys).
    if (active && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) {
        ImGui::ClearActiveID();
        active = stepped = false;
    }
    // While the box has the keys it edits a copy of its own; whenever the draft is not that copy
    // (an undo or redo, or anything else that replaced it) the box is given the draft anew, its
    // caret where it was or at the end.
    bool replaced = stepped;
    if (active && !stepped)
        if (const ImGuiInputTextState* state = ImGui::GetInputTextState(id); state && state->TextAIsValid)
            replaced = std::string_view(state->TextA.Data, size_t(state->CurLenA)) != buffer->text;
    if (replaced) copy = buffer->text;  // the draft as it is now
    const auto reload = [](ImGuiInputTextCallbackData* data) {
        const std::string& text = *static_cast<const std::string*>(data->UserData);
        const int caret = data->CursorPos;
        data->DeleteChars(0, data->BufTextLen);
        data->InsertChars(0, text.data(), text.data() + text.size());
        data->CursorPos = data->SelectionStart = data->SelectionEnd = std::min(caret, data->BufTextLen);
        return 0;
    };
    ImGui::InputTextMultiline("##source", &copy, ImGui::GetContentRegionAvail(),
                              ImGuiInputTextFlags_AllowTabInput | ImGuiInputTextFlags_NoUndoRedo |
                                  (replaced ? ImGuiInputTextFlags_CallbackAlways : 0),
                              replaced ? +reload : nullptr, &buffer->text);
    if (!replaced && copy != buffer->text) buffer->Type(std::move(copy), ImGui::GetTime(), typed);
}

}  // namespace Vorn::Editor
