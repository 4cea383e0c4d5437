// The Cinematics tab: transport, scrub slider, one row per track with its keys, the dialogue
// lines, and "Add camera key here". The scene is read through the host's reader every frame, so
// the timeline follows every edit of the draft; changes go back as inspector patches.
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <stdexcept>

#include "Engine/Editor/Studio.h"
#include "Engine/Scripting/LuaText.h"
#include "Engine/Scripting/Sandbox.h"

namespace Vorn::Editor {

namespace {

const ImU32 kRowLabel = IM_COL32(37, 104, 94, 255);
const ImU32 kTrackLine = IM_COL32(200, 207, 190, 255);
const ImU32 kKeyDot = IM_COL32(37, 104, 94, 255);
const ImU32 kFocusedDot = IM_COL32(191, 88, 51, 255);
const ImU32 kPlayhead = IM_COL32(222, 167, 75, 255);

// Both ends get the same half-pixel shift, so a line keeps the length and direction it was asked
// for.
void Line(ImDrawList* list, ImVec2 a, ImVec2 b, ImU32 colour, float thickness) {
    list->AddLine(ImVec2(a.x + 0.5f, a.y + 0.5f), ImVec2(b.x + 0.5f, b.y + 0.5f), colour, thickness);
}

// Callers pass the C++ index plus one, since Lua lists count from 1: the first key gives "[1]".
std::string Index(size_t n) { return "[" + std::to_string(n) + "]"; }

}  // namespace

// Throws when there is no evaluated table, so callers never get an empty scene in place of a
// missing one.
CinematicScene Studio::ReadScene(const Bridge& bridge) {
    if (!inspectorState || !inspectorRoot.valid()) throw std::runtime_error("Select a cinematic Lua file");
    CinematicScene scene;
    ReadEvaluated([&] { scene = bridge.readScene(sol::object(inspectorRoot)); });
    return scene;
}

// DrawTimeline throws for a scene that cannot be read or a key that is refused, so it runs inside
// CallBridge. Code that calls DrawTimeline directly gets the exception itself.
void Studio::TimelineView(Bridge& bridge) {
    CallBridge([&] { DrawTimeline(bridge); }, false);
}

void Studio::DrawTimeline(Bridge& bridge) {
    const float s = scale;
    // Comes before the validity check and the reader, so both work on the table of the current
    // text.
    EvalInspector();
    const EditBuffer* buffer = CurrentBuffer(project);
    if (!buffer || !inspectorRoot.valid()) {
        scenePlaying = false;
        ImGui::TextWrapped("Select a cinematic script from the project, or open a scene:");
        std::string chosen;
        // The choice is applied after the loop. rfind with position 0 is a prefix test, so
        // "old/cinematics/a.lua" would not be listed.
        for (const auto& [key, b] : project.buffers)
            if (key.rfind("cinematics/", 0) == 0 && ImGui::Button(key.c_str())) chosen = key;
        if (!chosen.empty()) {
            project.selected = chosen;
            selection = -1;
        }
        return;
    }
    const std::string key = buffer->path;
    const CinematicScene scene = ReadScene(bridge);
    const float duration = static_cast<float>(scene.duration);
    // Paths such as ["camera"][2] look the same in any script, so a focus kept from the last one
    // would light up an unrelated key here. This runs before the playhead is used or previewed.
    if (timelineScript != key) {
        timelineScript = key;
        playhead = 0;
        scenePlaying = false;
        focusPath.clear();
    }

    ImGui::TextUnformatted(scene.name.c_str());
    ImGui::SameLine();
    if (ImGui::Button(scenePlaying ? "Pause scene" : "Play scene")) {
        // Without this reset the step below would find the playhead at the end and stop the scene
        // in the same frame.
        if (playhead >= duration) playhead = 0;  // from the end, play again from the start
        scenePlaying = !scenePlaying;
    }
    ImGui::SameLine();
    if (ImGui::Button("Rewind")) {
        playhead = 0;
        scenePlaying = false;
    }
    if (scenePlaying) {
        // One frame moves the scene by at most 0.1 s, so a 0.3 s stall does not skip ahead. The
        // outer min lands exactly on the end: 24.95 + 0.1 becomes 25, which the next line takes as
        // the stop.
        playhead = std::min(playhead + std::min(ImGui::GetIO().DeltaTime, 0.1f), duration);
        if (playhead >= duration) scenePlaying = false;
    }
    ImGui::SetNextItemWidth(-FLT_MIN);
    // The slider returns true when the user changes the value, so the advance made above does not
    // pause the scene.
    if (ImGui::SliderFloat("##scrub", &playhead, 0, duration, "%.2f s")) scenePlaying = false;
    // Sent while paused too. A key or line clicked further down moves the playhead after this
    // call, so its preview comes with the next frame.
    if (bridge.previewCinematic) bridge.previewCinematic(key, playhead);

    ImGui::BeginChild("tracks", ImVec2(-FLT_MIN, 93 * s), true);
    DrawTimelineTrack(scene, "Camera", "[\"camera\"]", scene.camera);
    for (size_t n = 0; n < scene.actors.size(); ++n)
        DrawTimelineTrack(scene, scene.actors[n].id, "[\"actors\"]" + Index(n + 1) + "[\"keys\"]",
                          scene.actors[n].keys);
    for (size_t n = 0; n < scene.dialogue.size(); ++n) {
        const CinematicScene::Line& line = scene.dialogue[n];
        const std::string path = "[\"dialogue\"]" + Index(n + 1);
        // The label shows whole seconds, cut and not rounded: 7.9 reads "7s". A click still moves
        // the playhead to the exact time.
        const std::string text =
            std::to_string(static_cast<long long>(std::trunc(line.time))) + "s / " + line.id;
        if (ImGui::Selectable(text.c_str(), focusPath == path)) {
            focusPath = path;
            playhead = static_cast<float>(line.time);
            scenePlaying = false;
        }
    }
    ImGui::EndChild();

    ImGui::TextWrapped("Select a key or line to edit. Scrubbing is silent. Undo / Redo restores edits.");
    // Stays after EndChild: AddCameraKey can throw, and by now no child window is left open.
    if (ImGui::Button("Add camera key here")) AddCameraKey(scene);
}

// Maps times onto the width right of a label column of 140 scaled pixels, draws the row, then
// handles a press. A newly focused key therefore changes colour one frame later.
void Studio::DrawTimelineTrack(const CinematicScene& scene, const std::string& label, const std::string& path,
                               const std::vector<double>& keys) {
    const float s = scale;
    // Each row's button is called "row"; the path keeps their ids apart, even for two actors with
    // the same id.
    ImGui::PushID(path.c_str());
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float A = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    // The lower bound here and the fallback duration below keep the divisions by T and duration
    // away from zero.
    const float T = std::max(A - 140 * s, 10.0f);
    const double duration = scene.duration > 0 ? scene.duration : 1;
    // With a duration of 25 and T of 500, a key at 4 s sits 80 pixels into the track.
    auto timeX = [&](double t) { return origin.x + 140 * s + static_cast<float>(t / duration) * T; };
    const float mid = origin.y + 12 * s;

    // Reserves the row's space in the layout; the label, line and dots go to the draw list and do
    // not move the cursor.
    ImGui::InvisibleButton("row", ImVec2(A, 27 * s));
    const bool clicked = ImGui::IsItemHovered() && ImGui::IsMouseClicked(ImGuiMouseButton_Left);
    ImDrawList* list = ImGui::GetWindowDrawList();
    list->AddText(origin, kRowLabel, label.c_str());
    Line(list, ImVec2(origin.x + 140 * s, mid), ImVec2(origin.x + A, mid), kTrackLine, 2 * s);
    const float radius = 6 * s;
    for (size_t m = 0; m < keys.size(); ++m) {
        if (radius < 0.5f) break;
        const bool focused = focusPath == path + Index(m + 1);
        list->AddCircleFilled(ImVec2(timeX(keys[m]), mid), radius, focused ? kFocusedDot : kKeyDot);
    }
    const float x = timeX(playhead);
    Line(list, ImVec2(x, origin.y), ImVec2(x, origin.y + 25 * s), kPlayhead, 2 * s);

    if (clicked) {
        // The inverse of timeX. A press on the label column clamps to time 0.
        const double u = std::clamp((ImGui::GetIO().MousePos.x - origin.x - 140 * s) / T, 0.0f, 1.0f) * duration;
        // With a duration of 25, T of 500 and a scale of 1, this is 0.5 s. A press with no key in
        // reach leaves focus and playhead alone.
        const double reach = duration * 10 * s / T;  // ten scaled pixels
        // Every key in reach in turn: the last one in list order wins.
        for (size_t m = 0; m < keys.size(); ++m)
            if (std::fabs(keys[m] - u) < reach) {
                focusPath = path + Index(m + 1);
                playhead = static_cast<float>(keys[m]);
                scenePlaying = false;
            }
    }
    ImGui::PopID();
}

// Rebuilds the whole camera list as Lua source, with a copy of the key before the playhead
// inserted after it, and writes that back as one chunk. The checks come first, so a refused key
// changes nothing.
void Studio::AddCameraKey(const CinematicScene& scene) {
    const double t = playhead;
    if (!(t > 0 && t < scene.duration)) throw std::runtime_error("Move the playhead inside the scene before adding a key");
    for (double k : scene.camera)
        if (std::fabs(k - t) < 0.05) throw std::runtime_error("Move away from the existing camera key first");
    // J is the last key in list order at or before t: for keys at 0 and 4 and t = 2 it is 0.
    size_t J = 0;
    for (size_t i = 0; i < scene.camera.size(); ++i)
        if (scene.camera[i] <= t) J = i;

    lua_State* L = inspectorState->lua_state();
    const int top = lua_gettop(L);
    // Puts the Lua stack back on each way out, including the throws below.
    struct Restore {
        lua_State* L;
        int top;
        ~Restore() { lua_settop(L, top); }
    } restore{L, top};
    Scripts::InstructionBudget budget(L, kInspectorBudget);
    inspectorRoot.push(L);
    if (!lua_istable(L, -1)) throw std::runtime_error("Cinematic camera must be a list of keys");
    lua_pushliteral(L, "camera");
    // A raw read runs no __index metamethod, so a camera supplied through one counts as missing.
    lua_rawget(L, -2);
    if (!lua_istable(L, -1)) throw std::runtime_error("Cinematic camera must be a list of keys");
    const int camera = lua_gettop(L);

    std::string source = "{";
    for (size_t i = 0; i < scene.camera.size(); ++i) {
        lua_rawgeti(L, camera, static_cast<int>(i + 1));
        source += Scripts::ToSource(sol::object(L, -1), 0) + ",";
        if (i == J) {
            // A shallow copy of key J at the playhead.
            if (!lua_istable(L, -1)) throw std::runtime_error("Cinematic camera keys must be tables");
            const int from = lua_gettop(L);
            lua_newtable(L);
            const int copy = lua_gettop(L);
            lua_pushnil(L);
            while (lua_next(L, from) != 0) {
                // lua_next needs the key left on the stack to go on. Key and value become key,
                // key, value; rawset takes the upper two and leaves the first.
                lua_pushvalue(L, -2);
                lua_insert(L, -2);
                lua_rawset(L, copy);
            }
            // Set after the copy loop, or the copied time would overwrite it.
            lua_pushliteral(L, "time");
            lua_pushnumber(L, t);
            lua_rawset(L, copy);
            source += Scripts::ToSource(sol::object(L, copy), 0) + ",";
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
    source += "}";
    InspectorChunk(project, project.selected, "[\"camera\"]", source);
    // J counts from 0: one step for Lua's counting and one for the place after J, so J = 0 focuses
    // ["camera"][2].
    focusPath = "[\"camera\"]" + Index(J + 2);
}

}  // namespace Vorn::Editor
