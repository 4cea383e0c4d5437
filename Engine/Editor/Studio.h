#pragma once
// Vorn Studio: the in-program editor a game opens over its own preview.
//
// The Studio knows nothing of the game. The host hands it a Bridge every frame (callbacks, lists
// and a few values) and carries out every action on its preview; the Studio owns the project's
// edit buffers (the draft), the Lua inspector, the view's zoom and pan and the timeline's playhead.
//
//   EditBuffer          one open script with a whole-text undo history of at most 100 steps
//   Project             the project folder, its buffers by relative path, selection, error, status
//   Studio::Draw        the whole editor for one frame (inside the host's ImGui frame)
//   Studio::CallBridge  runs an action; a std::exception becomes the status line's error
//   LoadProject ... CheckSyntax        the draft (StudioProject.cpp)
//   SaveSources, ExportMod             writing the draft out (StudioSave.cpp)
//   EvalInspector ... ChoiceCombo      the Lua inspector and its patch lines (StudioInspector.cpp)
//   ProjectPanel, SceneInspector       the side panels (StudioPanels.cpp)
//   SceneOverlay                       rings, gizmo, picking and dragging on the game view
//   TimelineView ... AddCameraKey      the cinematic timeline (StudioTimeline.cpp)
//   EventGraphView, NodeEditor         the event-graph cards and node fields (StudioGraph.cpp)
//   EventGraph.h                       the records the host's readers fill; StepEventGraph
//
// Script keys are relative ".lua" paths; they stay inside the project (checked on resolved paths,
// links followed, case-sensitively) and are compared for duplicates in the lower-cased comparison
// form of Vorn::Scripts::CanonicalText, which is also the key of DraftOverrides.
//
// Main thread only; nothing is locked.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Editor/EventGraph.h"
#include "Engine/Graphics/BrandLogo.h"
#include "Engine/Scripting/ScriptFiles.h"
#include "Engine/Scripting/Sol.h"

struct ImFont;

namespace Vorn::Editor {

struct Choice {
    std::string id;     // handed back to the callback
    std::string label;  // shown
};

struct Behavior {
    std::string path;       // relative script path, compared byte for byte with project keys
    std::string label;      // shown in the "Edit behavior..." combo
    std::string hint;       // help text on the Lua source tab
    std::string testLevel;  // level id for "Test behavior"; empty hides the button
};

// One scene object, copied by value.
struct Entity {
    std::string id;
    std::string label;
    std::string kind;  // "prop" edits position and size in three components, others in two
    float position[3] = {0, 0, 0};
    float size[3] = {1, 1, 1};
    float facing = 0;
    bool hasSize = false;
    bool hasFacing = false;
};

// What the host gives the Studio each frame. The Studio calls no empty member: the Event graph and
// Cinematics tabs are shown only with their readers (Cinematics also with previewCinematic), the
// scene overlay only with both projections, and an empty action reports a plain status line.
struct Bridge {
    std::function<void()> apply;
    std::function<void()> reloadLua;
    std::function<void()> play;
    std::function<void()> stop;
    std::function<void()> step;
    std::function<void()> exit;
    std::function<void(bool)> setInspecting;
    std::function<void(int32_t)> setCrew;
    std::function<void(bool)> setAllStations;
    std::function<void(const std::string&)> chooseLevel;
    std::function<void(const std::string&)> trigger;
    std::function<void(const std::string&)> addObject;
    std::function<void(const std::string&, float)> previewCinematic;  // may stay empty: no Cinematics tab
    std::function<void(const Entity&)> transformEntity;
    std::function<void(const std::string&)> removeEntity;
    std::function<std::pair<float, float>(float, float, float)> worldToScreen;  // world x, y, z -> window pixels
    std::function<std::pair<float, float>(float, float)> screenToGround;        // window pixels -> ground x, y

    std::vector<Entity> entities;
    std::vector<Choice> levels;
    std::vector<Choice> triggers;
    std::vector<Choice> stationTemplates;
    std::vector<Behavior> behaviors;
    int32_t crew = 1;
    bool allStations = false;
    int64_t revision = 0;
    std::string level;
    std::string hint;

    // The host's readers of an evaluated script table, in the Studio's own records (EventGraph.h),
    // so that the Studio needs no game. Each raises the game reader's message for an invalid
    // table; the graph reader gives nothing for a table that is not an event graph. The Studio
    // calls them in a protected call under the inspector's instruction budget, so a table's
    // metamethods can neither hang it nor end the process.
    std::function<std::optional<EventGraph>(const sol::object& table, const std::string& id)> readEventGraph;
    std::function<CinematicScene(const sol::object& table)> readScene;
};

class EditBuffer {
public:
    static constexpr size_t kMaxUndo = 100;

    std::string path;   // relative to the project root, forward slashes; equals its key
    std::string saved;  // last read from or written to the file
    std::string text;   // the draft
    std::deque<std::string> undo;  // earlier whole texts, newest at the back
    std::deque<std::string> redo;
    bool isNew = false;  // created in the Studio, never saved: its file must not exist at save time

    static constexpr double kTypingPause = 1.0;  // seconds without a change that end a run
    // The run of typing the next typed change may join.
    struct TypingRun {
        bool open = false;
        bool erasing = false;     // a run of Backspace or Delete
        bool afterSpace = false;  // the last letter typed was white space
        size_t caret = 0;         // where the run's next letter goes
        double at = 0;            // when the run last grew
    };
    TypingRun run;

    // One undo step when the text changes; the oldest step goes beyond 100.
    void SetText(std::string next);
    // A change typed into the source box at `now` (seconds). Like SetText, except that it joins
    // the run of typing before it, so that one Undo takes back a run as text editors do: a run
    // ends at a pause, before the next word, after a newline, and at anything that is not a few
    // letters typed or erased at the caret (a paste, a cut, a replaced selection). `typed` is how
    // many bytes the keyboard typed since the last change; a longer insertion is a paste.
    void Type(std::string next, double now, size_t typed = 8);
    void Undo();
    void Redo();
    bool HasUnsavedChanges() const { return isNew || text != saved; }
};

struct Project {
    std::filesystem::path root;                   // absolute, canonical
    std::map<std::string, EditBuffer> buffers;    // by key, in byte order
    std::string selected;
    std::string error;   // status line, in the error colour
    std::string status;  // status line when there is no error
};

// Inspector patches live after this marker at the end of a script, below the author's source.
inline constexpr const char* kInspectorMarker = "\n-- vorn:inspector\n";
inline constexpr const char* kInspectorHead = "local __vorn = (function()\n";
inline constexpr const char* kInspectorHeadEnd = "\nend)()";
inline constexpr const char* kInspectorTail = "return __vorn\n";
inline constexpr int kInspectorBudget = 500000;

// A rename the safe save can be handed in place of std::filesystem::rename (tests fail one).
using RenameFunction = std::function<void(const std::filesystem::path& from, const std::filesystem::path& to)>;

// A rectangle in window pixels.
struct PixelRect {
    float x = 0, y = 0, width = 0, height = 0;
};

class Studio {
public:
    Studio() = default;
    Studio(const Studio&) = delete;
    Studio& operator=(const Studio&) = delete;

    App::BrandLogo logo;
    Project project;
    bool open = false;
    bool playing = false;
    bool showGrid = true;
    bool inspecting = false;
    int32_t tab = 0;  // 0 World, 1 Lua source, 2 Event graph, 3 Cinematics
    int32_t selection = -1;
    int32_t axis = 0;
    float zoom = 1.0f;
    float scale = 1.0f;
    float snap = 0.25f;
    float pan[2] = {0, 0};
    std::string filter;
    std::string newScriptPath = "events/my_event.lua";
    std::string modName = "my_kitchen";
    std::filesystem::path modsFolder;
    std::string inspectedPath, inspectedText;
    std::unique_ptr<sol::state> inspectorState;
    sol::reference inspectorRoot;  // declared after the state: released before it closes
    bool dragging = false, dragMoved = false;
    float grabPoint[2] = {0, 0};
    Entity dragEntity;
    Entity editEntity;
    std::string editEntityId;
    int64_t seenRevision = -1;
    float playhead = 0;
    bool scenePlaying = false;
    std::string timelineScript;
    std::string focusPath;

    // ---- frame ----
    void Draw(Bridge bridge, ImFont* font = nullptr);
    void CallBridge(const std::function<void()>& action, bool clearError);
    // Whether the tab (0 World, 1 Lua source, 2 Event graph, 3 Cinematics) is shown: the graph and
    // cinematic tabs need the host's readers (and the cinematic preview).
    static bool TabOffered(const Bridge& bridge, int index);
    // The status line's plain texts for an action the host does not offer and for a failure
    // whose own text is the C++ library's.
    static constexpr const char* kNotOffered = "This game does not offer that in the Studio.";
    static constexpr const char* kInternalError = "The Studio could not finish that action.";
    // Places and begins a panel window (layout units); the caller ends it.
    void BeginPanel(const char* name, float x, float y, float width, float height);
    // min(height / 900, width / 1600) and the display in layout units.
    static float LayoutScale(float displayWidth, float displayHeight);
    // Where the host renders its scene this frame, in pixels.
    PixelRect GameViewRect(float displayWidth, float displayHeight) const;
    bool PlayingLive() const { return playing && !inspecting; }
    // What the Studio shows, for a development run's probe: the tab, the project panel's boxes, the
    // current script and its draft text, on one line (backslash, newline, tab and space written
    // as \\, \n, \t and \s).
    std::string ProbeText() const;

    // ---- panels drawn inside the frame ----
    void ProjectPanel(Bridge& bridge);
    void SceneInspector(Bridge& bridge);
    void SceneOverlay(Bridge& bridge);
    void TimelineView(Bridge& bridge);
    void DrawTimeline(Bridge& bridge);
    void DrawTimelineTrack(const CinematicScene& scene, const std::string& label, const std::string& path,
                           const std::vector<double>& keys);
    // "Add camera key here": a copy of the key before the playhead, at the playhead.
    void AddCameraKey(const CinematicScene& scene);
    // The document panel's body on the Event graph tab.
    void EventGraphView(Bridge& bridge, float width, float height);

    // ---- the draft ----
    static std::filesystem::path ScriptPath(const std::filesystem::path& root, const std::string& path);
    static void LoadProject(Project& project, const std::filesystem::path& folder);
    static EditBuffer* CurrentBuffer(Project& project);
    static const EditBuffer* CurrentBuffer(const Project& project);
    static bool HasUnsavedChanges(const Project& project);
    static Scripts::ScriptOverrides DraftOverrides(const Project& project);
    static void NewScript(Project& project, const std::string& path, const std::string& initialText);
    static void CheckSyntax(const Project& project);
    void ScriptTab(Bridge& bridge);
    // The engine's press counts of Z and Y the source box last saw (its undo and redo keys).
    uint64_t undoKeyPresses = 0, redoKeyPresses = 0;

    // ---- saving and export ----
    static void SaveSources(Project& project, const RenameFunction& rename = {});
    static void ExportMod(Project& project, const std::filesystem::path& destination);
    void ExportModAction(Bridge& bridge);

    // The same on this Studio's own project, for hosts and their self-tests.
    void LoadProject(const std::filesystem::path& folder) { LoadProject(project, folder); }
    EditBuffer* CurrentBuffer() { return CurrentBuffer(project); }
    bool HasUnsavedChanges() const { return HasUnsavedChanges(project); }
    void NewScript(const std::string& path, const std::string& initialText) { NewScript(project, path, initialText); }
    void CheckSyntax() const { CheckSyntax(project); }
    void SaveSources() { SaveSources(project); }
    void ExportMod(const std::filesystem::path& destination) { ExportMod(project, destination); }
    void InspectorChunk(const std::string& key, const std::string& path, const std::string& value) {
        InspectorChunk(project, key, path, value);
    }

    // ---- the Lua inspector ----
    void EvalInspector();
    static void InspectorChunk(Project& project, const std::string& key, const std::string& path,
                               const std::string& value);
    // The table is the value at the top of the inspector state's stack when called through a
    // reference; see StudioInspector.cpp.
    void DrawLuaValue(const sol::reference& table, const std::string& path, int depth);
    bool EvalTimeline();
    struct LuaContext {
        sol::reference table;
        std::string path;
    };
    void ChoiceCombo(const LuaContext& context, const std::string& name, const std::vector<std::string>& choices);
    // The inspector panel's body on the Lua tabs: the selected graph node's fields on the Event
    // graph tab, the focused timeline key on the Cinematics tab, else the value tree.
    void NodeEditor(Bridge& bridge);
    // The evaluated table through the host's readers, under the inspector's budget.
    std::optional<EventGraph> ReadEventGraph(const Bridge& bridge);
    CinematicScene ReadScene(const Bridge& bridge);

private:
    void Toolbar(Bridge& bridge);
    void TabBar(Bridge& bridge);
    void StatusLine(const Bridge& bridge);
    // Patches the script whose table the inspector shows.
    void PatchInspected(const std::string& path, const std::string& value);
    void GraphNodeFields(Bridge& bridge);
    // Runs a read of the evaluated table in a protected call on the inspector's state, under its
    // budget: whatever a metamethod does there (loop, raise) comes back as a std::runtime_error.
    void ReadEvaluated(const std::function<void()>& read);
};

// The access-path text of one key: a quoted string or a number with up to 12 significant digits.
std::string KeyText(lua_State* L, int index);
// The key texts of a table's string and number keys in the order the inspector lists them.
std::vector<std::string> InspectorKeys(const sol::reference& table);
// "%f" in the classic locale.
std::string NumberSource(double value);

}  // namespace Vorn::Editor
