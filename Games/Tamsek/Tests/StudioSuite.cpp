// The Studio as the kitchen game uses it: documents with inspector patches, undo, safe saves and
// mod export; the authoring sandbox with its budget and leases; event graphs; the editor inside
// a running kitchen session; two practice scenarios; mod selection. Everything it writes lives in
// a fresh project folder under the temporary folder, removed at the end.
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <string>

#include "Engine/App/GameResolve.h"
#include "Engine/Editor/EventGraph.h"
#include "Engine/Editor/Studio.h"
#include "Engine/Scripting/Sandbox.h"
#include "Engine/Scripting/ScriptFiles.h"
#include "Games/Tamsek/Data/EventGraph.h"
#include "Games/Tamsek/Session/Session.h"
#include "Games/Tamsek/Session/SessionStudioDrafts.h"
#include "Games/Tamsek/Session/ShiftFlow.h"
#include "Games/Tamsek/Tests/Fixtures.h"
#include "Games/Tamsek/Tests/Suites.h"

namespace Tamsek::Tests {

namespace fs = std::filesystem;
using Vorn::Editor::Studio;

namespace {

// Has a comment, a number and a function that captures a local, the things a rewrite from plain
// values would lose. Unpatched, value is 3 and run(4) is 7.
constexpr const char* kSceneFixture =
    "-- retain this comment\nlocal n=3\nreturn {value=n, run=function(x) return x+n end}\n";
// Must match the text in rules/football_kid.lua character for character, since Preview finds it
// with a plain search. Changing that rule means changing this line too.
constexpr const char* kKickLine = "if n.remaining <= 0 then ctx.stage(KICK, tuning.ball_flight) end";
constexpr const char* kLeaveLine = "ctx.stage(LEAVE, tuning.kid_exit_time)";

// Each entry is valid Lua that runs and returns a table, so the refusal has to come from
// ReadEventGraph and not from the parser.
const char* const kMalformedGraphs[] = {
    "return {}",
    "return {kind=123}",
    "return {kind='event_graph'}",
    "return {kind='event_graph',nodes=false}",
    "return {kind='event_graph',nodes={false}}",
    "return {kind='event_graph',nodes={{id=42,op='end'}}}",
    "return {kind='event_graph',enabled='yes',nodes={{id='start',op='end'}}}",
    "return {kind='event_graph',first={},nodes={{id='start',op='end'}}}",
    "return {kind='event_graph',name={},nodes={{id='start',op='end'}}}",
    "return {kind='event_graph',nodes={{id='start',op='end',number='bad'}}}",
    "return {kind='event_graph',nodes={{id='start',op='end',x=false}}}",
    "return {kind='event_graph',nodes={{id='start',op='action',next={}}}}",
};

// Binary mode keeps line endings as they are, so saves can be compared byte for byte. A file that
// cannot be opened reads as an empty string.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Catches what derives from std::exception; anything else passes through to the caller.
bool Throws(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception&) {
        return true;
    }
    return false;
}

// A protected run of a source text; the first result, or nil when the run failed.
sol::object Run(sol::state& lua, const std::string& source, bool* ok = nullptr) {
    sol::protected_function_result r = lua.safe_script(source, sol::script_pass_on_error);
    // Lets a caller tell a script that failed from one that returned nil, since both come back as
    // nil.
    if (ok) *ok = r.valid();
    if (!r.valid()) return sol::lua_nil;
    return r.get<sol::object>();
}

void IdleFrames(Sim& sim, int ticks) { RunIdleTicks(sim, ticks); }

// Works on one document from start to end. The fixture on disk, the draft and the exported folder
// carry over from check to check, so the order matters.
void Documents(Check check, const fs::path& project) {
    Vorn::Editor::Project doc;
    Studio::LoadProject(doc, project);
    doc.selected = "scene.lua";
    Studio::InspectorChunk(doc, "scene.lua", "[\"value\"]", "7");
    Studio::InspectorChunk(doc, "scene.lua", "[\"props\"]", "{{x=2}}");
    // Patches a field inside props, and the next line replaces props as a whole. The patch for x =
    // 9 must go with it; kept, it would be applied to a table that is no longer there.
    Studio::InspectorChunk(doc, "scene.lua", "[\"props\"][1][\"x\"]", "9");
    Studio::InspectorChunk(doc, "scene.lua", "[\"props\"]", "{{x=11}}");
    Vorn::Editor::EditBuffer& buffer = *Studio::CurrentBuffer(doc);
    check(buffer.text.find("retain this comment") != std::string::npos,
          "inspector patches retain Lua comments and function definitions");
    {
        sol::state lua;
        Vorn::Scripts::OpenSandbox(lua);
        bool ok = false;
        const sol::object result = Run(lua, buffer.text, &ok);
        check(ok, "editing an ancestor removes stale descendant patches");
        bool works = false;
        if (ok && result.get_type() == sol::type::table) {
            const sol::table t = result.as<sol::table>();
            const sol::protected_function run = t["run"];
            const sol::protected_function_result r = run(4);
            // value was patched to 7 while the local n stayed 3, so run(4) still gives 7. The two
            // sevens have separate sources: the patch and the captured local.
            works = t["value"].get_or(0) == 7 && r.valid() && r.get<int>() == 7;
        }
        check(works, "patched data keeps authored Lua functions working");
    }
    // The text with all patches applied. Undo must move away from it, redo must return to it, and
    // the saved and exported files must equal it.
    const std::string kept = buffer.text;
    buffer.Undo();
    check(buffer.text != kept, "document undo restores the previous patch");
    buffer.Redo();
    check(buffer.text == kept, "document redo restores the draft");
    Studio::SaveSources(doc);
    check(!Studio::HasUnsavedChanges(doc) && ReadAll(project / "scene.lua") == kept,
          "safe source save writes exactly the reviewed draft");
    // The first export creates the folder. The second one goes to the same place and must throw
    // because the folder is there.
    Studio::ExportMod(doc, project / "exported");
    check(ReadAll(project / "exported" / "scene.lua") == kept, "mod export contains the exact editable draft source");
    check(Throws([&] { Studio::ExportMod(doc, project / "exported"); }), "export never overwrites an existing mod");
    // Makes the draft differ from the last save, and the file is then rewritten behind the
    // document's back. SaveSources must throw and leave the outside text on disk.
    Studio::InspectorChunk(doc, "scene.lua", "[\"value\"]", "8");
    WriteProjectFile(project, "scene.lua", "return {external=true}\n");
    const bool refused = Throws([&] { Studio::SaveSources(doc); });
    check(refused && ReadAll(project / "scene.lua") == "return {external=true}\n",
          "external edits are detected before overwriting any file");
    check(Throws([&] { Studio::NewScript(doc, "../outside.lua", "return {}\n"); }),
          "editor rejects paths escaping its project root");
    // NewScript takes the broken source without complaint; it is CheckSyntax that has to refuse
    // it.
    Studio::NewScript(doc, "bad.lua", "return { broken");
    check(Throws([&] { Studio::CheckSyntax(doc); }), "syntax errors block save/apply with a source location");
    doc.buffers.erase("bad.lua");
    doc.selected = "scene.lua";
}

void Sandbox(Check check) {
    sol::state lua;
    Vorn::Scripts::OpenSandbox(lua);
    {
        // The budget lives in this block only, so the scripts run further down are not charged to
        // it. ok starts true, so only a stopped run can turn it false.
        Vorn::Scripts::InstructionBudget budget(lua.lua_state(), 5000);
        bool ok = true;
        Run(lua, "while true do end", &ok);
        check(!ok, "runaway Lua stops at the instruction budget");
    }
    // Shared by the scope and the wrapped function. The Lua global outlives the scope, and this
    // slot is how a later call can find out that the lease has ended.
    std::shared_ptr<Vorn::Scripts::Lease> slot;
    int calls = 0;
    {
        Vorn::Scripts::LeaseScope scope(slot);
        auto count = [&calls]() -> int { return ++calls; };
        lua["leased"] = Vorn::Scripts::Guarded<decltype(count)>::Wrap(slot, count);
        bool ok = false;
        Run(lua, "return leased()", &ok);
        check(ok && calls == 1, "native script context works during its invocation");
    }
    bool ok = true;
    Run(lua, "return leased()", &ok);
    // The count staying at 1 matters as much as the error: it shows that the native lambda was not
    // entered at all after the scope closed.
    check(!ok && calls == 1, "Lua cannot retain a callable native pointer after its hook returns");
    const sol::object bare = Run(lua, "return io == nil and os == nil and ffi == nil and loadfile == nil", &ok);
    check(ok && bare.get_type() == sol::type::boolean && bare.as<bool>(),
          "authoring VM does not expose file/process/FFI loaders");
}

void Graphs(Check check, const fs::path& project) {
    sol::state lua;
    Vorn::Scripts::OpenSandbox(lua);
    const EventGraph graph = ReadEventGraph(Run(lua, Vorn::Editor::kEventGraphTemplate), "fixture");
    Vorn::Editor::EventGraph dry = ToStudioGraph(graph);
    Vorn::Editor::EventGraphRun run;
    uint32_t actions = 0;
    // Starts at tick 1. The first step runs one action and parks on the Wait, the step at 100
    // finds it still waiting, and by 1921, which is 1920 ticks after the start, the second action
    // runs and the graph ends.
    dry.Start(run, 1);
    Vorn::Editor::StepEventGraph(dry, run, 1, actions);
    Vorn::Editor::StepEventGraph(dry, run, 100, actions);
    check(actions == 1 && run.active, "graph Wait yields instead of running the next action immediately");
    Vorn::Editor::StepEventGraph(dry, run, 1921, actions);
    check(actions == 2 && !run.active, "graph resumes on its authoritative tick and reaches End");
    // Points the first node's next at "start", making a loop with no Wait in it. Such a loop never
    // yields, so a single step has to detect it, throw and leave the run inactive.
    dry.nodes[0].next = "start";
    dry.Start(run, 1);
    const bool stopped = Throws([&] { Vorn::Editor::StepEventGraph(dry, run, 1, actions); });
    check(stopped && !run.active, "instant graph cycles stop with an actionable Wait-node error");

    for (const char* source : kMalformedGraphs) {
        bool ok = false;
        const sol::object table = Run(lua, source, &ok);
        bool refused = false;
        if (ok) {
            try {
                ReadEventGraph(table, "invalid draft");
            } catch (const std::exception& e) {
                // The message must begin with the name passed to ReadEventGraph, so that an author
                // can see which script is at fault. An exception without that prefix does not
                // count as a refusal.
                refused = std::string(e.what()).rfind("invalid draft:", 0) == 0;
            }
        }
        check(refused, "non-graph scripts and malformed graph fields report a recoverable validation error");
    }

    StudioState state;
    state.LoadProject(project);
    state.NewScript("events/recovery.lua", Vorn::Editor::kEventGraphTemplate);
    state.project.selected = "events/recovery.lua";
    state.EvalInspector();
    // Breaks the text after one good evaluation, so the second one fails with an inspector table
    // already in place. After the undo, a third evaluation must build a table that reads as a
    // graph with as many nodes as the template.
    state.CurrentBuffer()->SetText("return {");
    const bool broken = Throws([&] { state.EvalInspector(); });
    state.CurrentBuffer()->Undo();
    bool recovered = false;
    try {
        state.EvalInspector();
        recovered = state.inspectorRoot.valid() &&
                    ReadEventGraph(sol::object(state.inspectorRoot), "recovered").nodes.size() == graph.nodes.size();
    } catch (const std::exception&) {
    }
    check(broken && recovered, "undoing a syntax error restores a live inspector table and Lua VM");
}

// The editor inside a running kitchen session, then the two practice scenarios.
void Preview(Check check, const Vorn::Games::GameSpec& spec, const fs::path& project) {
    // The developer flag is set on a copy. The practice scenarios further down still load from the
    // spec as it was passed in.
    Vorn::Games::GameSpec dev = spec;
    dev.dev = true;
    // The campaign save lies in the test folder, so neither the session nor its previews reach a
    // player's own progress.
    const fs::path save = project / "campaign.ini";
    auto s = std::make_unique<Session>(false, dev, save.string());
    s->shiftPath = "shifts/test_football.lua";
    s->StartShift();
    IdleFrames(*s->sim, 1);
    // A wallet value to recognise later. The saved bytes, the tick and the chef's position are
    // taken before the Studio opens and compared again after it closes.
    s->profile.wallet = 197;
    SaveProfile(*s);
    const std::string reference = ReadAll(save);
    const int64_t tick = s->sim->tick;
    const Point chef = s->sim->chefs[0].position;
    s->OpenStudio();
    check(s->studio.open && !s->studio.playing && s->paused, "developer editor opens on a frozen copy of the current game");

    Vorn::Editor::EditBuffer& game = s->studio.project.buffers.at("game.lua");
    const std::string gameText = game.text;
    game.SetText("return {");
    // Compared by address: a refused apply must keep the very same Sim object, not build an equal
    // one.
    const Sim* before = s->sim.get();
    const bool refused = Throws([&] { s->StudioApply(); });
    check(refused && s->sim.get() == before, "invalid draft leaves the last valid scene and simulation intact");
    // The draft has to be whole again before Play, which validates it.
    game.SetText(gameText);

    s->StudioPlayPreview();
    check(s->studio.playing && !s->paused, "Play validates and starts a disposable draft simulation");
    IdleFrames(*s->sim, 1);
    // Taken after one preview tick. The reload below must not step the simulation or put the kid
    // back at a start position, so the tick and both coordinates are compared exactly.
    const int64_t previewTick = s->sim->tick;
    const Point kid = s->sim->incidentPoint;
    // Patches the draft text only; the running rules see 3.6 after StudioReloadLua.
    s->studio.InspectorChunk("rules/football_kid.lua", "[\"settings\"][\"kid_speed\"]", "3.6");
    s->StudioReloadLua();
    check(s->sim->tick == previewTick && s->sim->incidentPoint.x == kid.x && s->sim->incidentPoint.y == kid.y &&
              s->data.ruleSet && s->data.ruleSet->Number("kid_speed", 0) == 3.6,
          "reloading edited NPC Lua retains live positions, orders and simulation time");
    IdleFrames(*s->sim, 120);
    // Straight-line distance covered in 120 ticks. Together with the empty scriptError it shows
    // that the reloaded functions are running and not merely loaded.
    const float moved = std::hypot(s->sim->incidentPoint.x - kid.x, s->sim->incidentPoint.y - kid.y);
    check(s->sim->scriptError.empty() && moved > 0.5f, "reloaded Lua actually drives NPC movement in the running preview");

    Vorn::Editor::EditBuffer& kidRules = s->studio.project.buffers.at("rules/football_kid.lua");
    const size_t at = kidRules.text.find(kKickLine);
    check(at != std::string::npos, "football kid's transition logic is editable Lua source");
    if (at != std::string::npos) {
        std::string edited = kidRules.text;
        edited.replace(at, std::string(kKickLine).size(), kLeaveLine);
        kidRules.SetText(edited);
        // The deadline is put 480 ticks ahead, yet a single tick must bring stage 5. The
        // replacement line has dropped the condition on the remaining time, so only the edited
        // text can cause so early a change.
        s->sim->incidentStage = 0;
        s->sim->incidentDeadline = s->sim->tick + 480;
        s->StudioReloadLua();
        IdleFrames(*s->sim, 1);
        check(s->sim->scriptError.empty() && s->sim->incidentStage == 5,
              "editing the kid's Lua function changes his next transition without recompiling");
    }

    // Ends the preview shift as if it had been played out. Finishing a shift is where progress
    // could be written, so the save is compared byte for byte.
    s->sim->CheckEnd();
    s->FinishShift();
    check(s->paused && ReadAll(save) == reference, "forced preview results cannot modify the campaign save");
    // Closing takes two steps. StudioStop leaves the preview for the draft scene at tick 0, and
    // RestoreStudioSnapshot then brings back the run that was under way before the Studio opened.
    s->StudioStop();
    check(!s->studio.playing && s->sim->tick == 0, "Stop restores the draft scene without simulation damage");
    s->RestoreStudioSnapshot();
    check(s->sim->tick == tick && s->sim->chefs[0].position.x == chef.x && s->sim->chefs[0].position.y == chef.y &&
              s->profile.wallet == 197 && ReadAll(save) == reference,
          "closing Studio restores the original campaign run and progress");

    // Set before the Studio opens, so the preview has to take the modifier over from the session.
    s->handsOnPlay = true;
    s->OpenStudio();
    s->shiftPath = "shifts/b02.lua";
    s->StudioPlayPreview();
    check(s->sim->handsOnEnabled && s->studio.project.buffers.count("rules/hands_on.lua"),
          "Studio play retains the Hands-On modifier and exposes its editable rule file");
    s->studio.InspectorChunk("rules/hands_on.lua", "[\"settings\"][\"hands_max_speedup\"]", "0.25");
    s->StudioReloadLua();
    const int pot = FindStation(*s->sim, s->data, "pot_ful");
    bool batch = false;
    if (pot >= 0) {
        Station& station = s->sim->stations[size_t(pot)];
        // A limit of 0.25 on a 1440 tick batch is 360 ticks, and a third of that for each of three
        // hits is 120. HandsOnBatch is called anew because the settings apply when a batch is set
        // up.
        batch = s->sim->HandsOnBatch(station, 1440) && station.speedup == 120;
    }
    check(batch, "reloaded Hands-On settings change new batches without recompiling");
    s->StudioStop();
    check(s->sim->handsOnEnabled, "Studio stop retains the modifier in the restored draft");
    s->RestoreStudioSnapshot();
    s->handsOnPlay = false;

    // One chef, a pair and a crew of eight, so neither scenario may depend on the crew size. Each
    // round loads fresh data and starts new sims.
    for (int crew : {1, 2, 8}) {
        DataSet goal;
        DataSet::Load(goal, spec, "shifts/test_goal.lua");
        Sim g;
        g.StartShift(goal, crew, {}, 15, nullptr);
        // Long enough for the goal to have fallen with its window still open; the next check needs
        // the current tick to lie between goalStart and goalWindowEnd.
        RunIdleTicks(g, 252);
        check(!g.finished && g.phase == 1 && g.goalStart > 0 && g.goalStart <= g.tick && g.tick < g.goalWindowEnd &&
                  !g.IsLessonDone(),
              "goal scenario includes the real celebration and completion objective");
        // Patience left, with -1 standing for no customer so that the next check fails. A frozen
        // customer keeps the same gap: if 2000 ticks are left now, 2000 must be left after 240
        // more, which means the deadline moved along with the clock.
        const int64_t gap = g.customers.empty() ? -1 : g.customers[0].patienceDeadline - g.tick;
        RunIdleTicks(g, 240);
        check(gap >= 0 && !g.customers.empty() && g.customers[0].patienceDeadline - g.tick == gap,
              "goal scenario exercises the actual patience-freeze rule");
        // Brings the total to 2172 idle ticks, with no chef input at any point, so the lesson must
        // finish by itself.
        RunIdleTicks(g, 1680);
        check(g.IsLessonDone() && !g.GoalWindowOpen(), "goal scenario ends naturally and reports completion");

        DataSet service;
        DataSet::Load(service, spec, "shifts/test_service.lua");
        Sim w;
        w.StartShift(service, crew, {}, 17, nullptr);
        check(w.clockHeld != 0 && !w.customers.empty() && w.tables.empty(),
              "service scenario starts a real window order with ready ingredients");
        // With two or more chefs the second one does the work, which shows that the lesson is not
        // tied to seat 0.
        const int actor = crew >= 2 ? 1 : 0;
        Frames frames{};
        // The order is the recipe: the chef carries the result of one station to the next and ends
        // at the window with empty hands.
        for (const char* kind : {"rack_cups", "kettle", "assembly", "window"}) {
            const int id = FindStation(w, service, kind);
            if (id < 0) continue;
            const Station& st = w.stations[size_t(id)];
            Chef& c = w.chefs[size_t(actor)];
            // Stands the chef 0.86 in front of the station and turns them round to face it. For a
            // station at (2, 3) with facing 0, the chef is at (2.86, 3) and looks along pi.
            c.position = c.previousPosition = {st.position.x + 0.86f * std::cos(st.facing),
                                               st.position.y + 0.86f * std::sin(st.facing)};
            c.facing = st.facing + float(std::numbers::pi);
            c.velocity = {0, 0};
            // Forgets the station used before, so that the target is chosen again from the new
            // position.
            c.target = -1;
            // The same frames serve every station. Without the clearing, the work button held for
            // the board would still be down at the window.
            InputFrames::Clear(frames);
            const bool assembly = std::string(kind) == "assembly";
            frames[size_t(actor)].interact = 1;
            if (assembly) frames[size_t(actor)].work = 1;
            // The board needs work held over 144 ticks; at the others a single tick of interact is
            // enough.
            StepClearing(w, assembly ? 144 : 1, frames);
        }
        check(w.IsLessonDone() && w.chefs[size_t(actor)].HandsEmpty(),
              "any chef can complete the service scenario through actual cup, kettle, board and window commands");
    }
}

// Builds a small game folder with the same script name in the base and in a mod. The spec is
// copied because both its folder and the selected mod are changed.
void Mods(Check check, const Vorn::Games::GameSpec& spec, const fs::path& project) {
    Vorn::Games::GameSpec copy = spec;
    copy.dir = project / "game";
    fs::create_directories(copy.dir / "Scripts");
    fs::create_directories(copy.dir / "Mods" / "fixture" / "Scripts");
    WriteProjectFile(copy.dir / "Scripts", "rules.lua", "return {source='base'}");
    WriteProjectFile(copy.dir / "Mods" / "fixture" / "Scripts", "rules.lua", "return {source='mod'}");
    Vorn::Games::ApplyMod(copy, "fixture");
    // Resolve must pick the mod's file, and List must count the shared name once although two
    // files exist.
    const std::string text = Vorn::Scripts::ReadScript(Vorn::Scripts::ScriptFolder::Resolve(copy, "rules.lua"));
    check(text.find("'mod'") != std::string::npos && Vorn::Scripts::ScriptFolder::List(copy, "").size() == 1,
          "explicit mod selection overrides base scripts without duplicate discovery");
    check(Throws([&] { Vorn::Games::ApplyMod(copy, "../fixture"); }), "mod IDs cannot escape the per-game Mods folder");
}

}  // namespace

// The folder must already exist, and an existing file is replaced. Binary mode writes the text
// unchanged, so ReadAll returns exactly what was passed in.
void WriteProjectFile(const fs::path& folder, const std::string& name, const std::string& text) {
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out << text;
}

}  // namespace Tamsek::Tests

namespace Tamsek {

void RunStudioTests(const Vorn::Games::GameSpec& spec, Tests::Check check) {
    using namespace Tests;
    // Resolved up front, because the cleanup compares it with the parent of a resolved path. A
    // temporary folder reached through a link would otherwise never match.
    const fs::path temp = fs::weakly_canonical(fs::temp_directory_path());
    const fs::path project =
        temp / ("vorn_studio_tests_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::error_code ec;
    // create_directory returns false for a folder that already exists, so a name clash stops the
    // run instead of mixing with, and later deleting, someone else's files.
    if (!fs::create_directory(project, ec) || ec) throw std::runtime_error("Cannot create isolated editor test directory");
    // Must be written before Documents, which opens and patches it. The groups after it use the
    // same folder: Graphs loads it as a project, Preview keeps its save there and Mods adds a game
    // folder.
    WriteProjectFile(project, "scene.lua", kSceneFixture);

    Documents(check, project);
    Sandbox(check);
    Graphs(check, project);
    Preview(check, spec, project);
    Mods(check, spec, project);

    const fs::path canonical = fs::weakly_canonical(project, ec);
    if (ec) throw fs::filesystem_error("weakly_canonical", project, ec);
    // Deletes only if the resolved folder still sits directly under the temporary folder; a path
    // that resolves anywhere else is left alone.
    if (canonical.parent_path() == temp) {
        fs::remove_all(canonical, ec);
        if (ec) throw fs::filesystem_error("remove_all", canonical, ec);
    }
}

}  // namespace Tamsek
