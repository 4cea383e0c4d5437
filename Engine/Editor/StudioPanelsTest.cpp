#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Editor/Studio.h"
#include "Engine/Editor/StudioTestHost.h"
#include "Engine/Editor/UiTestHost.h"
#include "Engine/Testing/TestSupport.h"

using namespace Vorn;
using Editor::Entity;
using Editor::Studio;
using Testing::UiTestHost;

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// One component of a multi-component number field ("##position", component 0 to 2).
ImGuiID ComponentId(const char* window, const char* label, int component) {
    // Rebuilds the id ImGui gives to one box of InputFloat2 or InputFloat3: the field's label is
    // hashed first, then the box's index as an int, then the box's own label, each seeded with the
    // hash before it. The index must stay an int, since its raw bytes are hashed.
    const ImGuiID group = UiTestHost::ItemId(window, label);
    return ImHashStr("", 0, ImHashData(&component, sizeof component, group));
}

// Tests fill entities, behaviors, levels and revision before a frame; MakeBridge copies them, so a
// change shows from the next frame on.
class PanelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Testing::WriteBytes(dir / "P/game.lua", "return {}\n");
        Testing::WriteBytes(dir / "P/rules/service.lua", "return {}\n");
        Testing::WriteBytes(dir / "P/rules/football_kid.lua", "return {}\n");
        // Loading reads the folder once, so the scripts have to be written before it.
        studio.LoadProject(dir / "P");
        host.originX = 600;
        host.originY = 400;
    }
    // The two triggers are the same for all tests; their labels and ids together name the buttons,
    // as in "Power cut##power".
    Editor::Bridge MakeBridge() {
        Editor::Bridge b = host.Make();
        b.entities = entities;
        b.triggers = {{"power", "Power cut"}, {"graph:events/a.lua", "events/a.lua"}};
        b.behaviors = behaviors;
        b.levels = levels;
        b.revision = revision;
        return b;
    }
    std::function<void()> Body() {
        // Captures the fixture, not a Bridge, so each frame it draws sees the members as they are
        // at that moment.
        return [this] { studio.Draw(MakeBridge()); };
    }
    void Run() { ui.Frame(Body()); }
    // What the two panels' contents show.
    // (Then one ordinary frame, so the Studio's own windows are back for what the test does next.)
    std::string RunText() {
        // Calling the panels directly keeps the text of other Studio windows out of the result,
        // which the checks for absent text depend on.
        const std::string text = ui.FrameText([this] {
            Editor::Bridge b = MakeBridge();
            studio.ProjectPanel(b);
            studio.SceneInspector(b);
        });
        Run();
        return text;
    }

    UiTestHost ui{1600, 900};
    Studio studio;
    Testing::StudioHost host;
    std::vector<Entity> entities;
    std::vector<Editor::Behavior> behaviors;
    std::vector<Editor::Choice> levels;
    // Raised by a test to announce that the host's objects are to be read again.
    int64_t revision = 1;
    Testing::TempDir dir{"vorn-studio-panels"};
};

TEST_F(PanelsTest, FilterIsCaseSensitiveAndUnsavedKeysCarryAStar) {
    studio.filter = "rules/";
    std::string text = RunText();
    EXPECT_TRUE(Has(text, "rules/service.lua")) << text;
    EXPECT_TRUE(Has(text, "rules/football_kid.lua"));
    EXPECT_FALSE(Has(text, "game.lua"));
    studio.filter = "RULES/";
    text = RunText();
    EXPECT_FALSE(Has(text, "rules/service.lua")) << "the filter compares bytes";

    studio.filter.clear();
    // Edits the buffer directly, without the source box; the star follows from the text differing
    // from the saved one.
    studio.project.buffers.at("rules/service.lua").SetText("return {a=1}\n");
    text = RunText();
    EXPECT_TRUE(Has(text, "rules/service.lua *"));
    EXPECT_FALSE(Has(text, "game.lua *"));
    Studio::SaveSources(studio.project);
    text = RunText();
    EXPECT_TRUE(Has(text, "rules/service.lua"));
    EXPECT_FALSE(Has(text, "rules/service.lua *")) << "saving removes the star";

    // The file list is a child window with a name of its own, and the last argument repeats the
    // key that the panel pushes as an id around the row.
    UiTestHost::Click(UiTestHost::ChildName("##vorn_project", "files").c_str(), "game.lua", {"game.lua"});
    // Set after the click but before the frame that handles it, so the -1 below can only come from
    // that frame.
    studio.selection = 3;
    Run();
    EXPECT_EQ(studio.project.selected, "game.lua");
    EXPECT_EQ(studio.selection, -1);
}

TEST_F(PanelsTest, NewLuaCreatesTheScriptOnceAndNewGraphOpensTheGraphTab) {
    Run();
    UiTestHost::Click("##vorn_project", "New Lua");
    Run();
    // newScriptPath was not touched, so this is the path the field starts with.
    ASSERT_TRUE(studio.project.buffers.count("events/my_event.lua"));
    EXPECT_EQ(studio.project.buffers.at("events/my_event.lua").text, "return {}\n");
    EXPECT_EQ(studio.project.selected, "events/my_event.lua");
    EXPECT_TRUE(Has(RunText(), "events/my_event.lua *"));
    // The path field keeps its text after a success, so a second press asks for the same script
    // and is refused.
    UiTestHost::Click("##vorn_project", "New Lua");
    Run();
    EXPECT_EQ(studio.project.error, "That script already exists");

    studio.newScriptPath = "events/cheer.lua";
    UiTestHost::Click("##vorn_project", "New graph");
    Run();
    EXPECT_EQ(studio.project.error, "") << "a completed action clears the error";
    EXPECT_EQ(studio.project.buffers.at("events/cheer.lua").text, Editor::kEventGraphTemplate);
    EXPECT_EQ(studio.tab, 2);
}

TEST_F(PanelsTest, SnapIsHeldToItsRange) {
    Run();
    const ImGuiID snap = UiTestHost::ItemId("##vorn_project", "Snap");
    // 5 is above the range and ends as 2, -1 is below it and ends as 0, and 0.5 passes unchanged.
    ui.Type(snap, "5", Body());
    EXPECT_EQ(studio.snap, 2.0f);
    ui.Type(snap, "-1", Body());
    EXPECT_EQ(studio.snap, 0.0f);
    ui.Type(snap, "0.5", Body());
    EXPECT_EQ(studio.snap, 0.5f);
}

TEST_F(PanelsTest, BehaviorComboOpensTheScriptOrNamesTheMissingOne) {
    // SetUp writes the first script but not the second, so one choice succeeds and the other
    // fails.
    behaviors = {{"rules/service.lua", "Serving rules", "Orders and tips.", ""},
                 {"rules/hands_on.lua", "Hands-On Kitchen", "Hands on.", ""}};
    Run();
    auto choose = [&](const Editor::Behavior& b) {
        UiTestHost::Click("##vorn_project", "##behavior");
        // The first frame handles the click that opens the list. A new ImGui popup spends its
        // first frame measuring itself, so another one follows before a row is clicked.
        Run();
        Run();
        // "##Combo_00" is ImGui's own name for the popup of a combo that is not nested in another
        // popup.
        UiTestHost::Click("##Combo_00", b.label, {b.path});
        Run();
    };
    // A filter that matches neither behavior: it must survive the failed choice and be cleared by
    // the successful one.
    studio.filter = "game";
    choose(behaviors[1]);
    EXPECT_EQ(studio.project.error,
              "Missing editable script: rules/hands_on.lua. Open the source/Studio distribution.");
    EXPECT_EQ(studio.filter, "game");
    choose(behaviors[0]);
    EXPECT_EQ(studio.project.error, "");
    EXPECT_EQ(studio.project.selected, "rules/service.lua");
    EXPECT_EQ(studio.tab, 1);
    EXPECT_EQ(studio.filter, "");
    EXPECT_EQ(studio.project.status, "Orders and tips.");
}

TEST_F(PanelsTest, LevelComboChoosesThroughTheHost) {
    levels = {{"shifts/day1.lua", "Day 1"}, {"shifts/test_service.lua", "Serving test"}};
    Run();
    UiTestHost::Click("##vorn_project", "##level");
    Run();
    Run();
    UiTestHost::Click("##Combo_00", "Serving test", {"shifts/test_service.lua"});
    Run();
    // Opening the list calls nothing; the single entry comes from picking the row, and it carries
    // the id, not the label.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"chooseLevel shifts/test_service.lua"}));
}

TEST_F(PanelsTest, ObjectFieldsFollowTheKindAndCommitWhenLeft) {
    // A prop and a wall, to compare three fields with two. Their positions differ in each
    // component, so a value taken from the wrong object would show.
    entities = {{"props:0", "Crate", "prop", {1, 2, 0.5f}, {1, 1, 1}, 0, true, false},
                {"walls:0", "Wall 1", "wall", {3, 4, 0}, {2, 0.2f, 2.2f}, 0, true, false}};
    Run();
    UiTestHost::Click(UiTestHost::ChildName("##vorn_inspector", "entities").c_str(), "Wall 1##walls:0");
    Run();
    ASSERT_EQ(studio.selection, 1);
    std::string text = RunText();
    EXPECT_TRUE(Has(text, "Position X / Y")) << text;
    EXPECT_FALSE(Has(text, "Position X / Y / Z"));
    EXPECT_TRUE(Has(text, "Size X / Y"));

    // Component 2 has no box for a wall, so this id belongs to no widget and the typing goes
    // nowhere.
    ui.Type(ComponentId("##vorn_inspector", "##position", 2), "9", Body());
    EXPECT_TRUE(host.transforms.empty()) << "a wall has no third field";
    ui.Type(ComponentId("##vorn_inspector", "##position", 0), "5", Body());
    ASSERT_EQ(host.transforms.size(), 1u) << "one call, when the field is left";
    const Entity& wall = host.transforms[0];
    EXPECT_EQ(wall.id, "walls:0");
    EXPECT_EQ(wall.kind, "wall");
    EXPECT_EQ(wall.position[0], 5);
    EXPECT_EQ(wall.position[1], 4);
    EXPECT_EQ(wall.size[1], 0.2f) << "the whole copy goes to the host";
    EXPECT_TRUE(wall.hasSize);

    // The host keeps the wall where it was: the copy shows its value again once it says so.
    Run();
    // The fixture's list still says 3, and the typed 5 stays only because neither the id nor the
    // revision has changed.
    EXPECT_EQ(studio.editEntity.position[0], 5) << "the copy stays while the revision does";
    revision = 2;
    Run();
    EXPECT_EQ(studio.editEntity.position[0], 3);

    // Another id is enough to reload the copy, without a new revision.
    studio.selection = 0;
    text = RunText();
    EXPECT_TRUE(Has(text, "Position X / Y / Z"));
    EXPECT_TRUE(Has(text, "Size X / Y / Z"));
    ui.Type(ComponentId("##vorn_inspector", "##position", 2), "0.75", Body());
    ASSERT_EQ(host.transforms.size(), 2u);
    EXPECT_EQ(host.transforms[1].position[2], 0.75f);
    EXPECT_EQ(host.transforms[1].position[0], 1) << "the wall's typing did not leak into the crate";
    EXPECT_EQ(host.calls, (std::vector<std::string>{"transformEntity walls:0", "transformEntity props:0"}));
}

TEST_F(PanelsTest, RefusedDeleteKeepsTheSelectionAndTriggersPlayFirst) {
    entities = {{"patio:0", "Kitchen doorway", "path", {1, 1, 0}, {1, 1, 1}, 0, false, false}};
    studio.selection = 0;
    host.failures["removeEntity patio:0"] =
        "Patio markers are structural. Edit exterior/tables in the Lua inspector to disable them.";
    Run();
    UiTestHost::Click("##vorn_inspector", "Delete selected");
    Run();
    EXPECT_EQ(studio.selection, 0);
    EXPECT_EQ(studio.project.error, host.failures["removeEntity patio:0"]);
    host.failures.clear();
    UiTestHost::Click("##vorn_inspector", "Delete selected");
    Run();
    EXPECT_EQ(studio.selection, -1);
    EXPECT_EQ(studio.project.error, "");

    // Emptied so that the next comparison covers the order of exactly the calls made by the
    // trigger button.
    host.calls.clear();
    UiTestHost::Click("##vorn_inspector", "Power cut##power");
    Run();
    EXPECT_EQ(host.calls, (std::vector<std::string>{"play", "trigger power"}));
    UiTestHost::Click("##vorn_inspector", "Add wall");
    Run();
    EXPECT_EQ(host.calls.back(), "addObject wall");
}

}  // namespace
