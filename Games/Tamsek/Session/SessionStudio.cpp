// The kitchen game's side of Vorn Studio: entering on the running game, applying a draft in a
// trial run, reloading rule hooks into the running preview, the disposable play preview, Stop
// and Exit. The game reads drafts only through the script override map, installed for the length
// of one operation and put back on every path.
#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "Engine/Scripting/LuaText.h"
#include "Engine/Scripting/Sandbox.h"
#include "Engine/Scripting/ScriptFiles.h"
#include "Games/Tamsek/Data/RuleSet.h"
#include "Games/Tamsek/Session/Session.h"
#include "Games/Tamsek/Session/SessionStudioDrafts.h"

namespace fs = std::filesystem;

namespace Tamsek {

namespace {

constexpr const char* kNeedsSource = "Studio needs Lua source. Use the checkout or the EditorSources package.";
constexpr const char* kNeedsModSource = "Mod authoring needs the EditorSources package.";
constexpr const char* kRulesOnly =
    "Reload Lua preserves state for rules/*.lua. Use Apply / restart for scene, recipe or graph changes.";

// Copies the texts, so later edits in the buffers can be compared with what was last applied.
std::map<std::string, std::string> BufferTexts(const Vorn::Editor::Project& project) {
    std::map<std::string, std::string> texts;
    for (const auto& [key, buffer] : project.buffers) texts[key] = buffer.text;
    return texts;
}

Vorn::Scripts::ScriptFolder FolderOf(const Vorn::Games::GameSpec& spec) { return {spec.dir, spec.mod, spec.level}; }

// Advances one tick with every seat's input cleared, so scripts run without a player acting.
void TickOnce(Sim& s) {
    std::array<InputFrame, kSeats> frames;
    InputFrames::Clear(frames);
    s.Tick(frames);
}

}  // namespace

// The override is a pointer to this object's map, so draft texts are visible only while the scope
// lives. The pointer that was installed before is kept for the destructor.
DraftScope::DraftScope(const Vorn::Editor::Project& project)
    : map_(Vorn::Editor::Studio::DraftOverrides(project)), previous_(Vorn::Scripts::SetScriptOverrides(&map_)) {}

// Runs during a throw as well, so a failed check cannot leave drafts installed for the rest of the
// game.
DraftScope::~DraftScope() { Vorn::Scripts::SetScriptOverrides(previous_); }

// Stages each cinematic buffer into a throwaway scene and reads the credits, purely to make a
// broken one throw. The caller must hold a DraftScope for the drafts to be what gets read.
void CheckStoryDrafts(const Vorn::Games::GameSpec& spec, const Vorn::Editor::Project& project) {
    for (const auto& [key, buffer] : project.buffers) {
        // Looking for the prefix at position 0 only makes this a starts-with test.
        if (key.size() <= 10 || key.rfind("cinematics/", 0) != 0) continue;
        StudioPreview scene;
        CinematicScene::Stage(scene, spec, key, Chef{});
    }
    ReadCredits(spec);
}

// Works only in dev mode and offline. The steps that can fail on the scripts come first and return
// with an error, before the running game is moved into the snapshot.
void Session::OpenStudio() {
    if (!spec.dev || studio.open) return;
    if (room.Online() != 0) {
        AddToast("Leave the online room before editing its scripts and geometry.", 5.0f);
        return;
    }
    const fs::path dir = spec.dir;
    const fs::path folder = spec.mod.empty() ? dir / "Scripts" : dir / "Mods" / spec.mod / "Scripts";
    try {
        studio.LoadProject(folder);
        if (!spec.mod.empty()) {
            // The base game's scripts join the mod's under their own paths; the mod's copy wins.
            for (const auto& [name, path] : Vorn::Scripts::ScriptFolder::List(spec, "")) {
                if (studio.project.buffers.count(name)) continue;
                std::string text = Vorn::Scripts::ReadScript(path);
                // Precompiled Lua begins with the byte 0x1B. Such a script has no source text to
                // edit, so opening stops here.
                if (!text.empty() && static_cast<unsigned char>(text[0]) == 0x1B) {
                    studio.project.error = kNeedsModSource;
                    return;
                }
                studio.NewScript(name, text);
            }
        }
    } catch (const std::exception& e) {
        studio.project.error = e.what();
        return;
    }
    if (studio.project.buffers.empty()) {
        studio.project.error = kNeedsSource;
        return;
    }
    studio.project.selected = "game.lua";
    studio.modsFolder = fs::absolute(dir / "Mods").lexically_normal();
    sound.paused.store(true);

    StudioSnapshot& keep = studioState.studioSnapshot;
    keep.storyScene = std::move(story.scene);
    // A moved-from string may still hold text, so it is emptied explicitly.
    story.scene.clear();
    studioState.studioSceneKey.clear();
    keep.storyStage = std::move(story.stage);
    keep.storyTime = story.time;
    keep.storyReturn = story.returnTo;
    keep.storyPaused = story.paused;
    keep.screen = screen;
    keep.paused = paused;
    keep.shiftPath = shiftPath;
    keep.introTip = flow.introTip;
    keep.windowCountdown = loop.windowCountdown;
    studioState.previewChefs = std::clamp(localCrew, 1, 8);
    studioState.appliedSources = BufferTexts(studio.project);
    keep.data = data;
    // The real run is set aside untouched and the preview works on a copy of it. The copy is
    // pointed at the session's live data, which the studio may replace while the snapshot keeps
    // its own.
    keep.sim = std::move(sim);
    sim = std::make_unique<Sim>(*keep.sim);
    sim->data = &data;
    // A second copy, which StudioStop goes back to if nothing has been applied yet.
    studioState.appliedSim = std::make_unique<Sim>(*sim);

    studio.open = studioState.studioOpen = true;
    studio.playing = studioState.studioPreview = false;
    studio.inspecting = false;
    studio.tab = 0;
    studio.selection = -1;
    ++studioState.studioRevision;

    paused = true;
    screen = Screen::Play;
    flow.introTip = -1;
    CloseSettings();
    cheatsPanel.open = false;
    loop.accumulator = 0;
    InputFrames::Clear(seats.frames);
    feedback.sim = sim.get();
    studio.project.status = "Edit Lua or move scene markers. Apply validates a draft; Play uses a disposable run.";
}

// Undoes OpenStudio. Scene playback and its key are reset even when the studio is not open; the
// rest needs the snapshot that an open studio holds.
void Session::RestoreStudioSnapshot() {
    studio.scenePlaying = false;
    studioState.studioSceneKey.clear();
    if (!studio.open) return;
    StudioSnapshot& keep = studioState.studioSnapshot;
    // Sound stays paused only when the game goes back to a story scene that was itself paused.
    sound.paused.store(keep.screen == Screen::Story && keep.storyPaused);
    story.scene = std::move(keep.storyScene);
    story.stage = std::move(keep.storyStage);
    story.time = keep.storyTime;
    story.returnTo = keep.storyReturn;
    story.paused = keep.storyPaused;

    data = std::move(keep.data);
    sim = std::move(keep.sim);
    // The simulation came out of the snapshot, so it is tied to the session's data again before
    // anything uses it.
    sim->data = &data;
    shiftPath = keep.shiftPath;
    screen = keep.screen;
    paused = keep.paused;
    flow.introTip = keep.introTip;
    loop.windowCountdown = keep.windowCountdown;
    // Comes after the last read of the snapshot, and frees what it still holds.
    keep = StudioSnapshot{};

    studio.open = studioState.studioOpen = false;
    studio.playing = studioState.studioPreview = false;
    studio.inspecting = false;
    loop.accumulator = 0;
    InputFrames::Clear(seats.frames);
    studioState.appliedSim.reset();
    renderer.BuildKitchen(data, sim->Layout());
    seats.ResetLocalInput();
    // Scripts may have been edited and saved in the studio, so the kept day summaries are dropped
    // and read again when next needed.
    flow.shiftSummaries.clear();
    feedback.sim = sim.get();
}

// Builds and tests the whole draft in local objects and throws at the first problem, so a bad
// draft leaves the current preview running as it was.
void Session::StudioApply() {
    studio.CheckSyntax();
    // Must be in place before the checks and loads below, which would otherwise read the scripts
    // without the drafts.
    DraftScope drafts(studio.project);
    CheckStoryDrafts(spec, studio.project);

    DataSet next;
    DataSet::Load(next, spec, shiftPath);
    if (studioState.allStations) next.shift.curated = false;
    auto fresh = std::make_unique<Sim>();
    // The fixed seed, with no upgrades and no saved layout, lets repeated applies of one draft
    // start from the same conditions.
    fresh->StartShift(next, studioState.previewChefs, {}, 1, nullptr);
    fresh->handsOnEnabled = handsOnPlay && !next.shift.tutorial;
    if ((next.shift.tables > 0 || next.shift.incidentLesson != 0) && !fresh->IsPatioReachable())
        throw std::runtime_error("Patio route blocked. Keep the doorway, street gate and station approaches clear.");
    const Kitchen& layout = fresh->Layout();
    // Checks only as many spawns as the layout has: 8 preview chefs with 4 spawn points test 4.
    for (int32_t i = 0; i < std::min<int32_t>(studioState.previewChefs, int32_t(layout.spawns.size())); ++i)
        if (fresh->IsBlocked(layout.spawns[size_t(i)], next.chefRadius))
            throw std::runtime_error("Chef spawn overlaps a wall or station");
    {
        // The ticks run on a copy, so the preview still begins at its first tick. Script failures
        // during a tick are collected in scriptError and do not have to throw, hence the explicit
        // test.
        Sim trial(*fresh);
        TickOnce(trial);
        TickOnce(trial);
        if (!trial.scriptError.empty()) throw std::runtime_error(trial.scriptError);
    }
    next.ruleSet = LoadRuleSet(FolderOf(spec));

    // Nothing below throws: the new draft replaces the preview whole.
    data = std::move(next);
    sim = std::move(fresh);
    // The simulation was started on the local data set, which has been moved from and ends with
    // this function, so it must point at the session's data.
    sim->data = &data;
    ++studioState.studioRevision;
    studioState.appliedSim = std::make_unique<Sim>(*sim);
    studioState.appliedSources = BufferTexts(studio.project);
    renderer.BuildKitchen(data, sim->Layout());
    loop.accumulator = 0;
    InputFrames::Clear(seats.frames);
    toasts.clear();
    flow.introTip = -1;
    feedback.sim = sim.get();
    studio.project.status = "Draft applied. Changes run in this preview; Save writes the Lua files.";
}

// Swaps the rule hooks under a running preview without restarting it. Every check that can throw
// comes before the first change to the session.
void Session::StudioReloadLua() {
    studio.CheckSyntax();
    for (const auto& [key, buffer] : studio.project.buffers) {
        const auto it = studioState.appliedSources.find(key);
        const std::string& applied = it == studioState.appliedSources.end() ? std::string() : it->second;
        // Any difference outside rules/ is refused, since a reload would not carry it into the
        // running kitchen. A script that was not there at the last apply is compared with empty
        // text.
        if (buffer.text != applied && key.rfind("rules/", 0) != 0) throw std::runtime_error(kRulesOnly);
    }
    DraftScope drafts(studio.project);
    DataSet next;
    DataSet::Load(next, spec, shiftPath);
    {
        // The trial copies the run in progress, so the new scripts meet its present chefs and
        // orders while the real one does not advance.
        Sim trial(*sim);
        trial.data = &next;
        // An error left from the old hooks would otherwise be copied along and fail the new ones.
        trial.scriptError.clear();
        TickOnce(trial);
        if (!trial.scriptError.empty()) throw std::runtime_error(trial.scriptError);
    }
    std::shared_ptr<RuleSet> rules = LoadRuleSet(FolderOf(spec));
    next.ruleSet = rules;
    // Only the rule set and the digest are taken from the new data; the rest of it is discarded,
    // which is why the run keeps its state.
    data.ruleSet = rules;
    data.scriptDigest = next.scriptDigest;
    sim->scriptError.clear();
    studioState.appliedSources = BufferTexts(studio.project);
    studio.project.status = "Lua hooks reloaded. Chefs, orders, timers and the current NPC state were retained.";
}

void Session::StudioPlayPreview() {
    sound.paused.store(false);
    if (sound.running.load()) sound.Trigger(Vorn::Audio::StopAllCommand);
    // During a preview this only resumes it after a pause or a step; the draft is not applied
    // again.
    if (studio.playing) {
        studio.inspecting = false;
        paused = false;
        return;
    }
    // Throws on a bad draft, before the playing flags are set.
    StudioApply();
    studio.playing = studioState.studioPreview = true;
    studio.inspecting = false;
    screen = Screen::Play;
    paused = false;
    flow.introTip = -1;
    loop.windowCountdown = 0;
    seats.ResetLocalInput();
    studio.project.status = "PLAY PREVIEW / F9 or Stop restores the draft. Campaign saves are disabled.";
}

void Session::StudioStop() {
    sound.paused.store(true);
    if (sound.running.load()) sound.Trigger(Vorn::Audio::StopAllCommand);
    studio.playing = studioState.studioPreview = false;
    studio.inspecting = false;
    paused = true;
    if (studioState.appliedSim) {
        // Restores from a copy, so the applied state stays unused and can serve the next Stop as
        // well.
        sim = std::make_unique<Sim>(*studioState.appliedSim);
        sim->data = &data;
        feedback.sim = sim.get();
    }
    renderer.BuildKitchen(data, sim->Layout());
    loop.accumulator = 0;
    InputFrames::Clear(seats.frames);
    seats.ResetLocalInput();
    studio.project.status = "Stopped. Restored the last applied draft; unsaved source edits are retained.";
}

// Starts a preview first if none is playing, which applies the draft, then pauses it and runs one
// tick. Repeated calls move on tick by tick.
void StudioStep(Session& s) {
    if (!s.studio.playing) s.StudioPlayPreview();
    s.studio.inspecting = true;
    s.paused = true;
    TickOnce(*s.sim);
    s.studio.project.status =
        "Paused at tick " + std::to_string(s.sim->tick) + ". Resume play continues; Stop restores the draft.";
}

// One key walks through the states: closed opens the studio, playing stops, stopped plays. The
// first press therefore only opens it. Errors end up in the project's error text instead of
// leaving the key handler.
void StudioKey(Session& s) {
    try {
        if (!s.studio.open) s.OpenStudio();
        else if (s.studio.playing) s.StudioStop();
        else s.StudioPlayPreview();
    } catch (const std::exception& e) {
        s.studio.project.error = e.what();
    }
}

void Session::SetPreviewChefs(int32_t chefs) {
    const int32_t old = studioState.previewChefs;
    // Set before applying, because StudioApply reads the count from here: 0 becomes 1 and 12
    // becomes 8.
    studioState.previewChefs = std::clamp(chefs, 1, 8);
    try {
        StudioApply();
    } catch (...) {
        // Puts the old count back, so it matches the preview that is still running, and lets the
        // caller report the error.
        studioState.previewChefs = old;
        throw;
    }
}

void Session::SetAllStations(bool on) {
    const bool old = studioState.allStations;
    // Follows the same set, apply, roll back pattern. The flag stays on for later applies, each of
    // which clears the day's curated setting again.
    studioState.allStations = on;
    try {
        StudioApply();
    } catch (...) {
        studioState.allStations = old;
        throw;
    }
}

void Session::SetPreviewLevel(const std::string& path) {
    const std::string old = shiftPath;
    // StudioApply loads the day from shiftPath, so the path has to change first; a level that
    // fails to apply brings the old path back.
    shiftPath = path;
    try {
        StudioApply();
    } catch (...) {
        shiftPath = old;
        throw;
    }
    // The selection referred to the previous level, so it is cleared, but only once the new level
    // is in place.
    studio.selection = -1;
}


}  // namespace Tamsek
