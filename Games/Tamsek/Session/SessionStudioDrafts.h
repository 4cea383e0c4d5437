#pragma once
// The Studio's drafts as the game reads them: installed as the process-wide script override map
// for one scope, and the map that was there before put back when it ends, by a throw or not.
// Also the Studio's hooks into the session that its own files share: the frame's Bridge, the
// single step and the F9 key.
#include "Engine/App/GameSpec.h"
#include "Engine/Editor/Studio.h"
#include "Engine/Scripting/ScriptFiles.h"
#include "Games/Tamsek/Data/EventGraph.h"
#include "Games/Tamsek/Story/CinematicScene.h"

namespace Tamsek {

class Session;

class DraftScope {
public:
    explicit DraftScope(const Vorn::Editor::Project& project);
    ~DraftScope();
    DraftScope(const DraftScope&) = delete;
    DraftScope& operator=(const DraftScope&) = delete;

private:
    Vorn::Scripts::ScriptOverrides map_;
    const Vorn::Scripts::ScriptOverrides* previous_;
};

// Stages every draft under cinematics/ on a throw-away scene and reads the credits (with the
// drafts installed by the caller); throws the first problem.
void CheckStoryDrafts(const Vorn::Games::GameSpec& spec, const Vorn::Editor::Project& project);

// The game's event graph in the Studio's own records, for its card editor and its dry stepper.
Vorn::Editor::EventGraph ToStudioGraph(const EventGraph& graph);
// The game's parsed cinematic in the Studio's own record, for its timeline.
Vorn::Editor::CinematicScene ToStudioScene(const CinematicScene& scene);

// This frame's Bridge: the session's callbacks, lists and the current kitchen's scene objects.
Vorn::Editor::Bridge BuildStudioBridge(Session& s);
// One kitchen tick from the Studio, starting the preview first when none plays.
void StudioStep(Session& s);
// F9: opens the Studio, else stops a playing preview, else plays one.
void StudioKey(Session& s);

// The editor's document set and inspector state, as the kitchen game's tests build one.
using StudioState = Vorn::Editor::Studio;

}  // namespace Tamsek
