// The edits overlay writer, revert, and the hand-over to the Blender scene-sync tool.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Platform/AtomicFile.h"
#include "Engine/Platform/Process.h"
#include "Games/Veyl/Editor/WorldEditor.h"

namespace Veyl {

namespace {

// Scene edits become a Lua file that returns one table, and the file's life is managed here:
// written, deleted on revert, or handed to a Python tool together with a verb. PropLine builds on
// the small formatters and leaves out values the reader would fill in itself, so its thresholds
// and defaults have to stay in step with that reader. SaveEdits and RevertEdits check the scene
// key before they touch a file. Each action leaves a status for the window and repeats it on the
// console.
std::string V(const Vec3& v) {
    char b[96];
    std::snprintf(b, sizeof b, "{%.3f, %.3f, %.3f}", v.x, v.y, v.z);
    return b;
}

// Quotes and backslashes get a backslash in front, so a tag of say "hi" stays one Lua string.
std::string S(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// %g keeps six significant digits and drops trailing zeros: 2.5 gives "2.5" and 200 gives "200".
std::string N(float value) {
    char b[48];
    std::snprintf(b, sizeof b, "%g", value);
    return b;
}

std::string I(int32_t value) { return std::to_string(value); }

std::string G2(float value) {
    char b[48];
    std::snprintf(b, sizeof b, "%.2f", value);
    return b;
}

// An exact comparison: a value that is only close to the default is still written.
bool Is(const Vec3& v, float x, float y, float z) { return v.x == x && v.y == y && v.z == z; }

// What the reader gives for a field the file leaves out, from the values as they read back:
// a model prop reads its shape back as "box", an alpha of 0.995 or more back as 1.
bool CastShadowDefault(const PropDef& p) {
    // The detour through text matters near the limit: 0.9899999 is written as 0.99, which passes
    // the test below, while the value in memory would not.
    const float alpha = p.alpha < 0.995f ? static_cast<float>(std::strtod(N(p.alpha).c_str(), nullptr)) : 1.0f;
    const std::string& shape = p.model.empty() ? p.shape : std::string("box");
    return !p.unlit && !p.additive && alpha >= 0.99f && shape != "halo" && shape != "shadow";
}

// Position, scale and either the model or the shape and texture are always written; the other
// fields appear when they differ from what the reader assumes.
std::string PropLine(const PropDef& p) {
    const PropDef d;
    std::string s = "    { pos=" + V(p.pos);
    if (!p.model.empty()) s += ", model=" + S(p.model);
    else s += ", shape=" + S(p.shape) + ", tex=" + S(p.tex);
    if (!Is(p.rot, 0, 0, 0)) s += ", rot=" + V(p.rot);
    // The same member goes out as size for a shape and as scale for a model.
    s += (p.model.empty() ? ", size=" : ", scale=") + V(p.scale);
    if (!Is(p.color, 1, 1, 1)) s += ", color=" + V(p.color);
    if (!Is(p.emissive, 0, 0, 0)) s += ", emissive=" + V(p.emissive);
    // The tolerance leaves out 1.255, while 1.3 is written as 1.30.
    if (std::fabs(p.emissive_gain - 1.25f) > 0.01f) s += ", emissive_gain=" + G2(p.emissive_gain);
    if (p.uv_scale != d.uv_scale) s += ", uv_scale={" + N(p.uv_scale[0]) + ", " + N(p.uv_scale[1]) + "}";
    if (p.uv_world != d.uv_world) s += ", uv_world=" + I(p.uv_world);
    if (p.alpha < 0.995f) s += ", alpha=" + N(p.alpha);
    if (p.alpha_cutoff > 0.001f) s += ", alpha_cutoff=" + N(p.alpha_cutoff);
    if (p.additive) s += ", additive=true";
    if (p.unlit) s += ", unlit=true";
    // False is written every time, true only where the reader would otherwise arrive at false, as
    // for an unlit model.
    if (!p.cast_shadow) s += ", cast_shadow=false";
    else if (!CastShadowDefault(p)) s += ", cast_shadow=true";
    if (!p.receive_shadow) s += ", receive_shadow=false";
    else if (p.unlit) s += ", receive_shadow=true";
    if (p.ao_bottom != d.ao_bottom) s += ", ao_bottom=" + N(p.ao_bottom);
    if (p.ao_top != d.ao_top) s += ", ao_top=" + N(p.ao_top);
    if (p.spec > 0.001f) s += ", spec=" + N(p.spec);
    if (p.shininess != d.shininess) s += ", shininess=" + N(p.shininess);
    if (p.bump != d.bump) s += ", bump=" + N(p.bump);
    if (p.rim > 0.001f) s += ", rim=" + N(p.rim);
    if (p.solid) s += ", solid=true";
    if (!Is(p.collider, 0, 0, 0)) s += ", collider=" + V(p.collider);
    if (!p.tag.empty()) s += ", tag=" + S(p.tag);
    // The radius travels with the interaction; without one, a changed radius is not kept.
    if (!p.interact.empty()) s += ", interact=" + S(p.interact) + ", interact_radius=" + N(p.interact_radius);
    if (!p.hide_if.empty()) s += ", hide_if=" + S(p.hide_if);
    if (p.min_loop != 0) s += ", min_loop=" + I(p.min_loop);
    if (p.max_loop != 0) s += ", max_loop=" + I(p.max_loop);
    if (!p.only_if.empty()) s += ", only_if=" + S(p.only_if);
    return s + " },\n";
}

// The status of an action, also on the console: successes on standard output.
void Log(bool ok, const std::string& status) {
    std::FILE* to = ok ? stdout : stderr;
    std::fprintf(to, "[veyl] %s\n", status.c_str());
    // Flushed at once, so the line is out before a tool started next prints its own.
    std::fflush(to);
}

std::filesystem::path EditsPath(const Vorn::Games::GameSpec& spec, const std::string& key) {
    return Vorn::Package::AssetPath(spec.dir / "Scripts" / ("edits_" + key + ".lua"));
}

}  // namespace

// The key becomes part of a file name, so separators, ".." and a null character are refused.
// "street" passes, "x/y" does not.
bool SafeEditsKey(const std::string& key) {
    return key.find('/') == std::string::npos && key.find('\\') == std::string::npos &&
           key.find("..") == std::string::npos && key.find('\0') == std::string::npos;
}

// Writes the full lists and not the differences from the scene's own file. The output depends on
// the scene alone, so equal scenes give equal bytes.
std::string EditsText(const SceneData& scene) {
    std::string s = "-- Saved by VEYL In-Game 3D Editor (F2) / Blender Sync \xE2\x80\x94 auto-loads over scene_" +
                    scene.key + ".lua!\n";
    s += "return {\n";
    s += "  key = " + S(scene.key) + ",\n";
    s += "  props = {\n";
    for (const PropDef& p : scene.props) s += PropLine(p);
    s += "  },\n  npcs = {\n";
    for (const NpcDef& n : scene.npcs)
        s += "    { kind=" + S(n.kind) + ", model=" + S(n.model) + ", pos=" + V(n.pos) + ", yaw=" + N(n.yaw) +
             ", scale=" + N(n.scale) + " },\n";
    s += "  },\n  triggers = {\n";
    for (const TriggerDef& t : scene.triggers) {
        // Targets count from 0 in memory and from 1 in the file: 4 is written as 5.
        s += "    { pos=" + V(t.pos) + ", radius=" + N(t.radius) + ", target=" + I(t.target + 1) +
             ", entry=" + S(t.entry) + ", mode=" + S(t.mode) + ", sound=" + I(t.sound);
        if (!t.require.empty()) s += ", require=" + S(t.require);
        s += " },\n";
    }
    s += "  },\n  lights = {\n";
    for (const LightDef& l : scene.lights) {
        s += "    { pos=" + V(l.pos) + ", color=" + V(l.color) + ", radius=" + N(l.radius) + ", flicker=" + N(l.flicker);
        if (!l.tag.empty()) s += ", tag=" + S(l.tag);
        s += " },\n";
    }
    s += "  },\n}\n";
    return s;
}

bool WorldEditor::SaveEdits(const Vorn::Games::GameSpec& spec, const SceneData& scene) {
    const std::filesystem::path path = EditsPath(spec, scene.key);
    std::string error;
    // The key is tested first, so a refused key never reaches the write. In that case error stays
    // empty and the console line is the bare status.
    if (!SafeEditsKey(scene.key) || !Vorn::Util::WriteFileAtomic(path, EditsText(scene), &error)) {
        SetStatus("FAILED to write " + path.string());
        Log(false, error.empty() ? status : status + ": " + error);
        return false;
    }
    SetStatus("SAVED -> Games/Veyl/Scripts/edits_" + scene.key + ".lua !");
    Log(true, status);
    return true;
}

void WorldEditor::RevertEdits(const Vorn::Games::GameSpec& spec, const SceneData& scene, bool& reloadRequested) {
    if (SafeEditsKey(scene.key)) {
        const std::filesystem::path path = EditsPath(spec, scene.key);
        std::error_code ec;
        const std::string notOurs = Vorn::Util::NotOurs(path);
        // A reason from NotOurs stops the deletion before it is tried. A file that does not exist
        // is no failure, so reverting twice works.
        if (!notOurs.empty() || (std::filesystem::exists(path, ec) && !std::filesystem::remove(path, ec))) {
            SetStatus("Revert FAILED: cannot delete " + path.string());
            Log(false, status + ": " + (notOurs.empty() ? ec.message() : notOurs));
            // Leaves before the reload request, so after a failed deletion the scene and the
            // selection stay as they are.
            return;
        }
    }
    reloadRequested = true;
    ClearSelection();
    SetStatus("Reverted to original scene_" + scene.key + ".lua");
    Log(true, status);
}

std::filesystem::path WorldEditor::ToolPath(const Vorn::Games::GameSpec& spec) {
    return Vorn::Package::AssetPath(spec.dir / "Tools" / "blender_scene_sync.py");
}

// Returns the tool's exit code, where 0 is success; a negative code means it could not be started.
int WorldEditor::RunTool(const Vorn::Games::GameSpec& spec, const char* verb, const std::string& key) {
    // The key is one argument of its own: nothing in it reaches a command interpreter.
    const std::vector<std::string> argv{"python3", ToolPath(spec).string(), verb, key};
    // A function set here takes the place of the real process and gets the same arguments.
    if (runTool) return runTool(argv);
    std::string error;
    const int code = Vorn::Util::RunAndWait(argv, &error);
    if (code < 0) std::fprintf(stderr, "[veyl] Cannot start the scene-sync tool: %s\n", error.c_str());
    return code;
}

void WorldEditor::ExportToBlender(const Vorn::Games::GameSpec& spec, const SceneData& scene) {
    // The result is not checked: the export runs even if the save failed, and its status then
    // replaces that of the save.
    SaveEdits(spec, scene);
    const bool ok = RunTool(spec, "export", scene.key) == 0;
    SetStatus(ok ? "Exported -> build/blender/veyl_" + scene.key + ".gltf" : "Blender export failed (check console)");
    Log(ok, status);
}

void WorldEditor::ImportFromBlender(const Vorn::Games::GameSpec& spec, const SceneData& scene, bool& reloadRequested) {
    const bool ok = RunTool(spec, "import", scene.key) == 0;
    // The flag is raised on success and otherwise left alone, so a request made earlier is not
    // cancelled.
    if (ok) reloadRequested = true;
    SetStatus(ok ? "Synced Blender edits -> reloaded live!" : "Blender import failed (export from Blender first)");
    Log(ok, status);
}

}  // namespace Veyl
