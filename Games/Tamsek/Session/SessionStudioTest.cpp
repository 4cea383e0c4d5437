// The Studio on a real developer session: entering on the running game, Apply, Reload Lua,
// Play, Stop and Exit, the object patches written into the kitchen's draft, and the Bridge.
#include <filesystem>
#include <fstream>

#include "Engine/Scripting/ScriptFiles.h"
#include "Games/Tamsek/Session/SessionStudioDrafts.h"
#include "Games/Tamsek/Session/SessionTestSupport.h"

namespace {

using namespace TamsekTest;
using Tamsek::Screen;

// Shared helpers for driving a session without its frame loop: drafts are read and replaced
// through the project's buffers, and Sims are ticked directly.
class StudioTest : public SessionTest {
protected:
    // The developer flag has to be set before the session is made. It stays set in the fixture's
    // spec, so a test that needs it off must clear it itself.
    std::unique_ptr<Tamsek::Session> Dev(const std::string& shift = "shifts/b01.lua") {
        spec.dev = true;
        auto s = Playing(shift);
        return s;
    }
    // A key without a draft throws out of at() and fails the test, where operator[] would quietly
    // add an empty one.
    static std::string Draft(Tamsek::Session& s, const std::string& key) { return s.studio.project.buffers.at(key).text; }
    static void SetDraft(Tamsek::Session& s, const std::string& key, const std::string& text) {
        s.studio.project.buffers.at(key).SetText(text);
    }
    // Returns the exception's message, or an empty string when nothing was thrown, so tests can
    // check both the failure and its text.
    static std::string Thrown(const std::function<void()>& f) {
        try {
            f();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }
    // Ticks the Sim itself with cleared inputs, so it advances even while the session is paused.
    static void Idle(Tamsek::Sim& sim, int ticks) {
        std::array<Tamsek::InputFrame, Tamsek::kSeats> frames;
        Tamsek::InputFrames::Clear(frames);
        for (int i = 0; i < ticks; ++i) sim.Tick(frames);
    }
    static int Count(const std::string& text, const std::string& part) {
        int n = 0;
        // The search resumes one character after each hit, so overlapping hits count too: "aa" is
        // found twice in "aaa".
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }
};

TEST_F(StudioTest, EntersOnAFrozenCopyAndExitPutsTheGameBack) {
    auto s = Dev();
    Idle(*s->sim, 30);
    const int64_t tick = s->sim->tick;
    // The address is kept because exit must bring back this very Sim, not an equal copy.
    const Tamsek::Sim* live = s->sim.get();
    s->OpenStudio();
    ASSERT_TRUE(s->studio.open) << s->studio.project.error;
    EXPECT_TRUE(s->paused);
    EXPECT_FALSE(s->studio.playing);
    EXPECT_EQ(s->studio.project.selected, "game.lua");
    EXPECT_NE(s->sim.get(), live);
    EXPECT_EQ(s->sim->tick, tick);
    // The Studio's Sim is a different object but must read the session's own data set; the same is
    // checked again after exit.
    EXPECT_EQ(s->sim->data, &s->data);

    s->StudioPlayPreview();
    EXPECT_TRUE(s->studio.playing);
    EXPECT_FALSE(s->paused);
    // Play starts a new run from tick 0 instead of going on from the frozen tick 30. The ten ticks
    // that follow must leave no trace in the restored game.
    EXPECT_EQ(s->sim->tick, 0);
    Idle(*s->sim, 10);
    s->RestoreStudioSnapshot();
    EXPECT_FALSE(s->studio.open);
    EXPECT_EQ(s->sim.get(), live);
    EXPECT_EQ(s->sim->tick, tick);
    EXPECT_EQ(s->screen, Screen::Play);
    EXPECT_FALSE(s->paused);
    EXPECT_EQ(s->sim->data, &s->data);

    // A Story screen and its scene come back as they were, the story's pause with them.
    s->screen = Screen::Story;
    s->story.scene = "cinematics/opening.lua";
    s->story.paused = true;
    s->OpenStudio();
    EXPECT_TRUE(s->story.scene.empty());
    EXPECT_EQ(s->screen, Screen::Play);
    s->RestoreStudioSnapshot();
    EXPECT_EQ(s->screen, Screen::Story);
    EXPECT_EQ(s->story.scene, "cinematics/opening.lua");
    // The story's pause must reach the sound again, not only the story's own flag.
    EXPECT_TRUE(s->sound.paused.load());
}

TEST_F(StudioTest, EntryRefusalsAndPreviewCrew) {
    {
        // The scope ends this session before Dev turns the flag on for the next one.
        spec.dev = false;
        auto s = Playing();
        s->OpenStudio();
        EXPECT_FALSE(s->studio.open);
    }
    auto s = Dev();
    // Any role but 0 is enough here to count as being in an online room; setting 0 below lifts the
    // refusal for the rest of the test.
    s->room.SetRole(1);
    s->OpenStudio();
    EXPECT_FALSE(s->studio.open);
    EXPECT_TRUE(HasToast(*s, "Leave the online room before editing its scripts and geometry."));
    s->room.SetRole(0);

    // The crew is read on entry and held between 1 and 8: 0 becomes 1, 6 stays, 9 becomes 8. Each
    // round leaves the Studio so that the next entry reads the new number, and Apply must give the
    // Sim the same count.
    for (auto [crew, chefs] : {std::pair{0, 1}, {6, 6}, {9, 8}}) {
        s->localCrew = crew;
        s->OpenStudio();
        EXPECT_EQ(s->studioState.previewChefs, chefs) << crew;
        s->StudioApply();
        EXPECT_EQ(s->sim->chefCount, chefs) << crew;
        s->RestoreStudioSnapshot();
    }

    // A game folder with no loose sources, then a mod over compiled base scripts, then a mod
    // over readable ones: the mod's copy wins and the base scripts join the project.
    const std::filesystem::path game = dir.Path() / "game";
    std::filesystem::create_directories(game / "Scripts");
    std::filesystem::create_directories(game / "Mods" / "m" / "Scripts");
    // The session is pointed at the temporary game folder from here on; the real one is put back
    // at the end.
    const std::filesystem::path real = s->spec.dir;
    s->spec.dir = game;
    s->OpenStudio();
    EXPECT_FALSE(s->studio.open);
    EXPECT_EQ(s->studio.project.error, "Studio needs Lua source. Use the checkout or the EditorSources package.");

    // Each stream is a temporary that closes at the end of its statement, so the text is on disk
    // before OpenStudio reads the folder.
    std::ofstream(game / "Mods" / "m" / "Scripts" / "a.lua") << "return {source='mod'}";
    // The leading escape byte marks a precompiled Lua chunk, so the base has a script but no
    // readable source. Binary mode keeps the bytes unchanged.
    std::ofstream(game / "Scripts" / "b.lua", std::ios::binary) << "\x1bLJ compiled";
    s->spec.mod = "m";
    s->OpenStudio();
    EXPECT_FALSE(s->studio.open);
    EXPECT_EQ(s->studio.project.error, "Mod authoring needs the EditorSources package.");

    // Opening the stream truncates the file, so source replaces the compiled chunk. a.lua now
    // exists in both folders to show which copy wins, b.lua only in the base.
    std::ofstream(game / "Scripts" / "b.lua") << "return {source='base'}";
    std::ofstream(game / "Scripts" / "a.lua") << "return {source='base'}";
    std::ofstream(game / "Scripts" / "game.lua") << "return {}";
    s->OpenStudio();
    EXPECT_TRUE(s->studio.open) << s->studio.project.error;
    EXPECT_EQ(Draft(*s, "a.lua"), "return {source='mod'}");
    EXPECT_EQ(Draft(*s, "b.lua"), "return {source='base'}");
    s->RestoreStudioSnapshot();
    s->spec.dir = real;
    s->spec.mod.clear();
}

// Whatever fails inside Apply, Reload or Play, the session keeps its data set, Sim and applied
// sources, and the override map that was installed before is installed again.
TEST_F(StudioTest, AFailedStepLeavesThePreviewAndTheOverridesAlone) {
    auto s = Dev();
    s->OpenStudio();
    ASSERT_TRUE(s->studio.open);
    // One good Apply first, so that every case below starts from applied sources and a working
    // preview.
    s->StudioApply();
    const auto buffers = s->studio.project.buffers;
    // The map is empty because only its address matters: after each failure the installed pointer
    // must be this one again.
    const Vorn::Scripts::ScriptOverrides outer;
    Vorn::Scripts::SetScriptOverrides(&outer);

    // stage only edits the drafts and run makes the call that must throw. A message is compared
    // exactly when given.
    struct Fault {
        const char* what;
        std::function<void()> stage;
        std::function<void()> run;
        std::string message;  // empty: any message
    };
    auto apply = [&] { s->StudioApply(); };
    // The cases fail at different points, from a script that does not parse to a kitchen that
    // loads but has a wall on a chef's spawn, so that state changed early in a step is caught when
    // a later part throws.
    const std::vector<Fault> faults = {
        {"syntax", [&] { SetDraft(*s, "game.lua", "return {"); }, apply, ""},
        {"data", [&] { SetDraft(*s, "game.lua", "error('no kitchen today')"); }, apply, ""},
        {"scene", [&] { s->studio.NewScript("cinematics/broken.lua", "return 5"); }, apply,
         "Cinematic script must return a table"},
        {"credits",
         [&] {
             // SetDraft needs an existing draft, so a project without credits gets a new script
             // instead.
             if (s->studio.project.buffers.count("credits.lua")) SetDraft(*s, "credits.lua", "error('no names')");
             else s->studio.NewScript("credits.lua", "error('no names')");
         },
         apply, ""},
        {"rules", [&] { SetDraft(*s, "rules/service.lua", "error('rules down')"); }, apply, ""},
        {"spawn",
         [&] {
             // Written the way the object edits write it: a patch of one collection, here a wall
             // covering x 2 to 3 and y 2.8 to 3.6.
             s->studio.InspectorChunk("kitchens.lua", "[\"kitchens\"][3][\"walls\"]", "{{2,2.8,3,3.6}}");
         },
         apply, "Chef spawn overlaps a wall or station"},
        {"reload", [&] { SetDraft(*s, "game.lua", Draft(*s, "game.lua") + "\n-- changed\n"); }, [&] { s->StudioReloadLua(); },
         "Reload Lua preserves state for rules/*.lua. Use Apply / restart for scene, recipe or graph changes."},
        {"reload rules", [&] { SetDraft(*s, "rules/service.lua", "error('rules down')"); },
         [&] { s->StudioReloadLua(); }, ""},
        {"play", [&] { SetDraft(*s, "game.lua", "return {"); }, [&] { s->StudioPlayPreview(); }, ""},
    };
    for (const Fault& f : faults) {
        // Recorded before the fault is staged, so the checks below compare against the last good
        // state.
        const Tamsek::Sim* sim = s->sim.get();
        const int64_t tick = s->sim->tick;
        const auto applied = s->studioState.appliedSources;
        const uint64_t digest = s->data.scriptDigest;
        const auto rules = s->data.ruleSet;
        f.stage();
        const std::string message = Thrown(f.run);
        // An empty message would mean that nothing was thrown and the case tested nothing.
        EXPECT_FALSE(message.empty()) << f.what;
        if (!f.message.empty()) EXPECT_EQ(message, f.message) << f.what;
        EXPECT_EQ(s->sim.get(), sim) << f.what;
        EXPECT_EQ(s->sim->tick, tick) << f.what;
        EXPECT_EQ(s->studioState.appliedSources, applied) << f.what;
        EXPECT_EQ(s->data.scriptDigest, digest) << f.what;
        EXPECT_EQ(s->data.ruleSet, rules) << f.what;
        EXPECT_FALSE(s->studio.playing) << f.what;
        EXPECT_EQ(Vorn::Scripts::InstalledScriptOverrides(), &outer) << f.what;
        // Putting back the whole map also drops scripts that a case added, such as the broken
        // cinematic.
        s->studio.project.buffers = buffers;  // undo the fault for the next case
    }
    // The installed pointer must be cleared before outer goes out of scope. The Apply after it
    // shows that the failures left the session usable.
    Vorn::Scripts::SetScriptOverrides(nullptr);
    EXPECT_NO_THROW(s->StudioApply());
    s->RestoreStudioSnapshot();
}

TEST_F(StudioTest, RulesReloadKeepsTheRunAndStopGoesBackToTheLastApply) {
    auto s = Dev("shifts/test_service.lua");
    s->OpenStudio();
    s->StudioPlayPreview();
    Idle(*s->sim, 240);
    const int64_t tick = s->sim->tick;
    const size_t customers = s->sim->customers.size();
    const Tamsek::Sim* sim = s->sim.get();
    // A trailing comment changes the source but not the rules, so a difference in the Sim
    // afterwards could only come from the reload itself.
    SetDraft(*s, "rules/service.lua", Draft(*s, "rules/service.lua") + "\n-- tuned\n");
    s->StudioReloadLua();
    EXPECT_EQ(s->sim.get(), sim);
    EXPECT_EQ(s->sim->tick, tick);
    EXPECT_EQ(s->sim->customers.size(), customers);
    EXPECT_EQ(s->studio.project.status,
              "Lua hooks reloaded. Chefs, orders, timers and the current NPC state were retained.");

    s->StudioStop();
    EXPECT_FALSE(s->studio.playing);
    EXPECT_TRUE(s->paused);
    EXPECT_EQ(s->sim->tick, 0);
    // Stop resets the run but not the text: the tuned rules are still in the draft.
    EXPECT_NE(Draft(*s, "rules/service.lua").find("-- tuned"), std::string::npos);

    // Step from editing starts the preview and stops it after one tick.
    StudioStep(*s);
    // Playing and inspecting hold together: a preview exists, but it stands still after its single
    // tick.
    EXPECT_TRUE(s->studio.playing);
    EXPECT_TRUE(s->studio.inspecting);
    EXPECT_TRUE(s->paused);
    EXPECT_EQ(s->sim->tick, 1);
    EXPECT_EQ(s->studio.project.status, "Paused at tick 1. Resume play continues; Stop restores the draft.");

    // A level that does not load keeps the previous level and preview.
    const Tamsek::Sim* before = s->sim.get();
    EXPECT_FALSE(Thrown([&] { s->SetPreviewLevel("shifts/none.lua"); }).empty());
    // The path must go back along with the Sim, or the session would name a level it is not
    // running.
    EXPECT_EQ(s->shiftPath, "shifts/test_service.lua");
    EXPECT_EQ(s->sim.get(), before);
    s->RestoreStudioSnapshot();
}

TEST_F(StudioTest, ObjectEditsBecomePatchLinesOfTheKitchenDraft) {
    auto s = Dev();  // breakfast: no walls, no props
    s->OpenStudio();
    s->StudioApply();
    const std::string kitchen = s->sim->kitchen.id;
    // Looks the kitchen up on each call and returns a copy, since every edit reloads the data and
    // would invalidate a kept reference.
    auto walls = [&] { return s->data.kitchens.at(kitchen).walls; };

    s->StudioCreate("wall");
    s->StudioCreate("wall");
    s->StudioCreate("wall");
    // Counted in the game's loaded data, not in the draft, so each new wall has been through the
    // script and back.
    ASSERT_EQ(walls().size(), 3u);
    Vorn::Editor::Entity wall;
    // Index 1 is the second wall, row [2] of the patch; centre (3, 5) and size 2 by 0.4 should
    // give 2, 4.8, 4, 5.2.
    wall.id = "walls:1";
    wall.position[0] = 3;
    wall.position[1] = 5;
    wall.size[0] = 2;
    wall.size[1] = 0.4f;
    s->StudioTransform(wall);
    const std::string draft = Draft(*s, "kitchens.lua");
    // The first wall keeps the corners it was created with. The short decimals also check the
    // widening: a plain float cast of 0.4 would bring extra digits into this text.
    EXPECT_NE(draft.find("[\"walls\"] = {[1]={[1]=4.5,[2]=3.3,[3]=5.5,[4]=3.7,},[2]={[1]=2,[2]=4.8,[3]=4,[4]=5.2,},"),
              std::string::npos)
        << draft;
    s->StudioTransform(wall);
    // A second edit of the same collection must replace its patch line, not add another.
    EXPECT_EQ(Count(Draft(*s, "kitchens.lua"), "[\"walls\"] = "), 1);

    s->StudioRemove("walls:0");
    ASSERT_EQ(walls().size(), 2u);
    // The rows close up after the removal, so the wall moved above is now the first.
    EXPECT_FLOAT_EQ(walls()[0].x0, 2);
    EXPECT_FLOAT_EQ(walls()[0].y1, 5.2f);

    s->StudioCreate("prop");
    s->StudioCreate("prop");
    const auto& props = s->data.kitchens.at(kitchen).props;
    ASSERT_EQ(props.size(), 2u);
    EXPECT_EQ(props[0].id, "prop_1");
    EXPECT_EQ(props[1].id, "prop_2");

    // Only two walls are left, so index 5 has no row and the edit is refused before anything is
    // written to the draft.
    wall.id = "walls:5";
    EXPECT_EQ(Thrown([&] { s->StudioTransform(wall); }), "Object no longer exists; apply and reselect it");
    EXPECT_EQ(Thrown([&] { s->StudioRemove("patio:0"); }),
              "Patio markers are structural. Edit exterior/tables in the Lua inspector to disable them.");
    s->RestoreStudioSnapshot();
}

TEST_F(StudioTest, PatioTablesFillTheirDefaultsFirst) {
    auto s = Dev("shifts/g01.lua");  // the grill: a patio without authored tables
    s->OpenStudio();
    s->StudioApply();
    // A copy: the transform reloads the data and the map's entries with it.
    const Tamsek::Kitchen k = s->data.kitchens.at(s->sim->kitchen.id);
    ASSERT_TRUE(k.exterior);
    ASSERT_TRUE(k.tables.empty());
    Vorn::Editor::Entity table;
    // Tables start at patio:4, so this is the second; the first and third must appear at their
    // default places.
    table.id = "patio:5";
    table.position[0] = 13;
    table.position[1] = 6;
    s->StudioTransform(table);
    const Tamsek::Kitchen& after = s->data.kitchens.at(s->sim->kitchen.id);
    ASSERT_EQ(after.tables.size(), 3u);
    EXPECT_FLOAT_EQ(after.tables[0].x, k.x1 + 3.15f);
    EXPECT_FLOAT_EQ(after.tables[0].y, k.y0 + 2);
    EXPECT_FLOAT_EQ(after.tables[1].x, 13);
    EXPECT_FLOAT_EQ(after.tables[1].y, 6);
    // The third row is two steps of 2.6 down the default column, hence 5.2 on top of the starting
    // 2.
    EXPECT_FLOAT_EQ(after.tables[2].y, k.y0 + 2 + 5.2f);
    s->RestoreStudioSnapshot();
}

TEST_F(StudioTest, BridgeListsTheKitchenAndRefusesWhatTheScenarioCannotRun) {
    auto s = Dev();
    s->OpenStudio();
    s->StudioApply();
    const Vorn::Editor::Bridge b = BuildStudioBridge(*s);
    // Checked before the loop indexes the first six entries. The graphs must follow the built-in
    // triggers in the order of the data.
    ASSERT_GE(b.triggers.size(), 6u);
    const char* ids[] = {"power", "kid", "fire", "spill", "goal", "fill_stations"};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(b.triggers[i].id, ids[i]);
    ASSERT_EQ(b.triggers.size(), 6 + s->data.eventGraphs.size());
    for (size_t i = 0; i < s->data.eventGraphs.size(); ++i)
        EXPECT_EQ(b.triggers[6 + i].id, "graph:" + s->data.eventGraphs[i].id);
    ASSERT_EQ(b.behaviors.size(), 7u);
    EXPECT_EQ(b.behaviors[0].testLevel, "shifts/test_football.lua");
    EXPECT_EQ(b.crew, s->studioState.previewChefs);
    EXPECT_EQ(b.level, "shifts/b01.lua");
    size_t stations = 0;
    for (const auto& e : b.entities) stations += e.kind == "station";
    // Every station in the Sim has to match a placement of its kitchen; one that did not would be
    // missing from the list.
    EXPECT_EQ(stations, s->sim->stations.size());
    for (const auto& e : b.entities) EXPECT_NE(e.kind, "marker");  // breakfast has no patio
    for (const auto& l : b.levels) EXPECT_EQ(l.id.rfind("shifts/", 0), 0u);

    // The refusal has to arrive as an exception through the callback, while an action that this
    // kitchen does support passes.
    EXPECT_EQ(Thrown([&] { b.trigger("fire"); }), "Action unavailable in this scenario: fire");
    EXPECT_NO_THROW(b.trigger("fill_stations"));
    s->RestoreStudioSnapshot();
}

TEST_F(StudioTest, F9OpensPlaysAndStops) {
    auto s = Dev();
    // One whole key stroke: pressed, handled once, then released so that the next call starts from
    // an untouched key.
    auto f9 = [&] {
        Press(GLFW_KEY_F9);
        s->HandleKeys(Window());
        Release(GLFW_KEY_F9);
    };
    f9();
    EXPECT_TRUE(s->studio.open);
    f9();
    EXPECT_TRUE(s->studio.playing);
    Press(GLFW_KEY_ESCAPE);
    s->HandleKeys(Window());
    Release(GLFW_KEY_ESCAPE);
    // Escape pauses the preview without ending it, so the next F9 meets a paused run and must stop
    // it rather than resume it.
    EXPECT_TRUE(s->paused);
    f9();
    EXPECT_FALSE(s->studio.playing);
    s->RestoreStudioSnapshot();
}

}  // namespace
