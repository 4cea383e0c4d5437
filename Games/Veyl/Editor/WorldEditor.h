#pragma once
// The in-game world editor: a free fly camera, mouse picking of props, NPCs, door triggers and
// point lights, key nudges, line guides over the scene, the editor window, and the edits
// overlay it saves (Scripts/edits_<key>.lua) with the Blender scene-sync tool beside it.
#include <glm/glm.hpp>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Engine/App/GameSpec.h"
#include "Games/Veyl/Data/SceneData.h"
#include "Games/Veyl/Render/Batch.h"

struct GLFWwindow;

namespace Veyl {

class WorldMap;

// Half extents of a prop's pick and collider box.
glm::vec3 PropHalfExtents(const PropDef& prop);
// Where that box is centred: on the position for a shape, above it for a model.
glm::vec3 PropBoxCentre(const PropDef& prop);

// The whole text of a scene's edits overlay (props, NPCs, triggers and lights), lines ending LF.
std::string EditsText(const SceneData& scene);
// A key that keeps "edits_<key>.lua" inside the Scripts folder.
bool SafeEditsKey(const std::string& key);

// What one editor update reads of the window, the mouse and the interface.
struct EditorPointer {
    double x = 0, y = 0;                     // cursor, window units
    bool left = false, right = false;        // buttons held now
    int windowWidth = 1, windowHeight = 1;   // window size, window units
    bool uiWantsMouse = false, uiWantsKeyboard = false;
};

class WorldEditor {
public:
    WorldEditor() = default;
    WorldEditor(const WorldEditor&) = delete;
    WorldEditor& operator=(const WorldEditor&) = delete;

    bool open = false;
    glm::vec3 flyPos{0.0f, 3.0f, 6.0f};
    float yaw = 0.0f, pitch = -0.25f;  // radians; yaw 0 looks along -z
    int selectionKind = 0;             // 0 none, 1 prop, 2 NPC, 3 trigger, 4 light
    int selectionIndex = -1;
    int outlinerTab = 0;               // 0 props, 1 NPCs, 2 triggers, 3 lights
    char filter[64] = {};
    bool showColliders = true, showTriggers = true, showLights = true, showMapWalls = false;
    std::vector<std::string> modelFiles;
    std::string status;
    float statusTimer = 0.0f;
    struct Rect {
        int x = 0, y = 0, width = 640, height = 480;
    } viewport;
    struct Size {
        int width = 640, height = 480;
    } framebufferSize;
    glm::mat4 view{1.0f}, projection{1.0f};
    bool leftDown = false, rightDown = false;
    double lastCursor[2] = {0.0, 0.0};
    LineBatch lineBatch;

    // Runs the scene-sync tool with this argument vector and gives its exit status (-1 when
    // it could not start); tests put their own here.
    std::function<int(const std::vector<std::string>&)> runTool;

    // The line batch, then the model list.
    void Init(const Vorn::Games::GameSpec& spec);
    // The stems of the ".gltf" files directly in the game's Models folder, sorted.
    void ScanModels(const Vorn::Games::GameSpec& spec);

    glm::vec3 Forward() const;
    void SetStatus(const std::string& text);
    void ClearSelection();

    // Once per frame: the status timer, then (open, with a window) the fly camera, the pick
    // and the key nudges.
    void Update(float dt, GLFWwindow* window, SceneData& scene);
    void UpdateWith(float dt, const EditorPointer& pointer, SceneData& scene);
    void PickUnderCursor(GLFWwindow* window, const SceneData& scene);
    // Cursor (cx, cy) in a window of w x h units.
    void PickAt(double cx, double cy, int w, int h, const SceneData& scene);

    // Fills the line list with this frame's guides.
    void BuildGizmos(const SceneData& scene, const WorldMap* map);
    // The guides, drawn over the scene.
    void DrawGizmos(const glm::mat4& viewProj, const SceneData& scene, const WorldMap* map);

    void AddLine(const glm::vec3& a, const glm::vec3& b, const glm::vec4& colour) { lineBatch.AddLine(a, b, colour); }
    void AddBox(const glm::vec3& c, const glm::vec3& half, float yawDegrees, const glm::vec4& colour) {
        lineBatch.AddBox(c, half, yawDegrees, colour);
    }
    void AddAxes(const glm::vec3& origin, float length) { lineBatch.AddAxes(origin, length); }

    // The window; the caller resets requestedArea to -1 and reloadRequested to false first.
    void DrawWindow(const Vorn::Games::GameSpec& spec, SceneData& scene, int currentScene, int& requestedArea,
                    bool& reloadRequested);

    // The window's actions.
    void AddProp(SceneData& scene);
    void DuplicateSelected(SceneData& scene);
    void DeleteSelected(SceneData& scene);
    // The rows the outliner lists for the open tab: (index, text).
    std::vector<std::pair<int, std::string>> OutlinerRows(const SceneData& scene) const;
    bool SelectionValid(const SceneData& scene) const;

    // The edits file of the scene; true when written.
    bool SaveEdits(const Vorn::Games::GameSpec& spec, const SceneData& scene);
    void RevertEdits(const Vorn::Games::GameSpec& spec, const SceneData& scene, bool& reloadRequested);
    void ExportToBlender(const Vorn::Games::GameSpec& spec, const SceneData& scene);
    void ImportFromBlender(const Vorn::Games::GameSpec& spec, const SceneData& scene, bool& reloadRequested);
    // Games/Veyl/Tools/blender_scene_sync.py under the game folder.
    static std::filesystem::path ToolPath(const Vorn::Games::GameSpec& spec);

private:
    int RunTool(const Vorn::Games::GameSpec& spec, const char* verb, const std::string& key);
    // The tab the window last showed, so a pick can switch it.
    int shownTab_ = -1;
};

}  // namespace Veyl
