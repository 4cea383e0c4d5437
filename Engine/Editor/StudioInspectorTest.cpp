/*
 * Follows an inspector edit from patch text through evaluation to the drawn controls, with scripts
 * held in memory buffers. Text tests call InspectorChunk directly and compare the whole script;
 * the others run EvalInspector and then question the resulting table in Lua. Eval and the timeline
 * lookup need a successful evaluation before them. The UI tests draw NodeEditor frame by frame,
 * because an edit made in one frame is evaluated in the next.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "Engine/Editor/Studio.h"
#include "Engine/Editor/UiTestHost.h"
#include "Engine/Scripting/Sandbox.h"

using namespace Vorn;
using Editor::Studio;

namespace {

// An empty result means nothing was thrown, so comparing with "" is enough to test for failure.
template <class F>
std::string ErrorOf(F&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// Holds a comment, a local and a function that uses the local, three things that would be lost if
// the script were rebuilt from its returned table.
const std::string kScene = "-- retain this comment\nlocal n=3\nreturn {value=n, run=function(x) return x+n end}\n";

class InspectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        studio.project.root = "/nonexistent/project";
        Open("scene.lua", kScene);
    }
    // Also selects the buffer, which makes it the one Text returns.
    void Open(const std::string& key, const std::string& text) {
        Editor::EditBuffer b;
        b.path = key;
        b.saved = b.text = text;
        studio.project.buffers[key] = b;
        studio.project.selected = key;
    }
    // Assigning through this reference bypasses SetText and so leaves no undo step.
    std::string& Text() { return studio.project.buffers.at(studio.project.selected).text; }
    // Runs Lua on the inspected table (as `t`) and returns the number it gives.
    double Eval(const std::string& expression) {
        // Uses the state without a check: a successful EvalInspector must come first.
        lua_State* L = studio.inspectorState->lua_state();
        studio.inspectorRoot.push(L);
        lua_setglobal(L, "t");
        const std::string code = "return " + expression;
        // A load error skips the call. Either failure leaves its message on top of the stack,
        // where the assertion reads it.
        EXPECT_EQ(luaL_loadstring(L, code.c_str()) || lua_pcall(L, 0, 1, 0), 0) << lua_tostring(L, -1);
        const double v = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return v;
    }

    Studio studio;
};

TEST_F(InspectorTest, PatchKeepsTheAuthorsSourceAndTheSandboxRunsIt) {
    Studio::InspectorChunk(studio.project, "scene.lua", "[\"value\"]", "7");
    EXPECT_EQ(Text(), "local __vorn = (function()\n" + kScene +
                          "\nend)()\n-- vorn:inspector\n__vorn[\"value\"] = 7\nreturn __vorn\n");
    studio.EvalInspector();
    ASSERT_TRUE(studio.inspectorRoot.valid());
    EXPECT_EQ(Eval("t.value"), 7);
    // The two sevens have different sources: value is patched to 7, while run(4) adds the
    // untouched local, 4 + 3.
    EXPECT_EQ(Eval("t.run(4)"), 7) << "the author's function still sees n = 3";
    EXPECT_EQ(studio.inspectedPath, "scene.lua");
    EXPECT_EQ(studio.inspectedText, Text());

    Studio::InspectorChunk(studio.project, "scene.lua", "[\"value\"]", "8");
    EXPECT_EQ(Text().find("__vorn[\"value\"] = 7"), std::string::npos) << "replaced in place";
    // The search starts at 1 to pass over the one wrapper at position 0.
    EXPECT_EQ(Text().find("local __vorn", 1), std::string::npos) << "the source is wrapped once";
}

TEST_F(InspectorTest, WholeTablePatchDropsDescendantPatches) {
    Open("props.lua", "return {props={}}");
    Studio::InspectorChunk(studio.project, "props.lua", "[\"props\"]", "{{x=2}}");
    Studio::InspectorChunk(studio.project, "props.lua", "[\"props\"][1][\"x\"]", "9");
    Studio::InspectorChunk(studio.project, "props.lua", "[\"name\"]", "\"kept\"");
    // Replaces the first patch line in place and removes the one for x. Had that line stayed, it
    // would run after the new table and x would be 9, not 11. The patch for name is no descendant
    // and survives.
    Studio::InspectorChunk(studio.project, "props.lua", "[\"props\"]", "{{x=11}}");
    EXPECT_EQ(Text(),
              "local __vorn = (function()\nreturn {props={}}\nend)()\n-- vorn:inspector\n"
              "__vorn[\"props\"] = {{x=11}}\n__vorn[\"name\"] = \"kept\"\nreturn __vorn\n");
    studio.EvalInspector();
    EXPECT_EQ(Eval("t.props[1].x"), 11);

    auto& b = studio.project.buffers.at("props.lua");
    const std::string patched = b.text;
    b.Undo();
    EXPECT_NE(b.text.find("__vorn[\"props\"][1][\"x\"] = 9"), std::string::npos) << "undo restores the text before";
    b.Redo();
    EXPECT_EQ(b.text, patched);
    // The undo and redo cancel out, leaving one step for each of the four patches.
    EXPECT_EQ(b.undo.size(), 4u) << "one undo step per patch";
}

TEST_F(InspectorTest, TextAfterTheLastTailIsDroppedAndOtherLinesStay) {
    // Two tail lines in a row: the first stays as an ordinary line, the second is cut along with
    // the text after it. The result is compared as text and not run.
    Text() = "local __vorn = (function()\nreturn {}\nend)()\n-- vorn:inspector\n-- my note\n__vorn[\"a\"] = 1\n"
             "return __vorn\nreturn __vorn\ntrailing";
    Studio::InspectorChunk(studio.project, "scene.lua", "[\"b\"]", "true");
    EXPECT_EQ(Text(),
              "local __vorn = (function()\nreturn {}\nend)()\n-- vorn:inspector\n-- my note\n__vorn[\"a\"] = 1\n"
              "return __vorn\n__vorn[\"b\"] = true\nreturn __vorn\n");
}

TEST_F(InspectorTest, FailuresKeepTheLastTable) {
    studio.EvalInspector();
    ASSERT_TRUE(studio.inspectorRoot.valid());
    auto& b = studio.project.buffers.at("scene.lua");

    b.SetText("return 5");
    EXPECT_EQ(ErrorOf([&] { studio.EvalInspector(); }), "Inspector expects a returned Lua table");
    EXPECT_EQ(Eval("t.value"), 3) << "the last table stays";
    EXPECT_EQ(studio.inspectedText, kScene);
    // The failed text was not recorded as inspected, so the second call does not return early.
    EXPECT_EQ(ErrorOf([&] { studio.EvalInspector(); }), "Inspector expects a returned Lua table") << "tried again";

    // Nothing in the script ends this loop; the instruction budget has to.
    b.SetText("while true do end");
    const auto start = std::chrono::steady_clock::now();
    const std::string message = ErrorOf([&] { studio.EvalInspector(); });
    EXPECT_NE(message.find(Scripts::kBudgetMessage), std::string::npos) << message;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));

    b.SetText("return {");
    // rfind from position 0 that returns 0 means the message starts with the script's path and
    // line.
    EXPECT_EQ(ErrorOf([&] { studio.EvalInspector(); }).rfind("scene.lua:1:", 0), 0u);
    b.SetText("return os.exit()");
    EXPECT_NE(ErrorOf([&] { studio.EvalInspector(); }), "") << "sandboxed";

    // One undo for each of the four SetText calls above.
    b.Undo();
    b.Undo();
    b.Undo();
    b.Undo();
    EXPECT_EQ(b.text, kScene);
    // The text again equals inspectedText, so this returns early and the table kept through all
    // the failures is the one read.
    studio.EvalInspector();
    EXPECT_EQ(Eval("t.value"), 3) << "the tree is back";
}

TEST_F(InspectorTest, KeysListStringsFirstAndNumbersAsText) {
    Text() = "return {b=1, [1]=1, [2]=2, [10]=3, [true]=4, [0.5]=5}";
    studio.EvalInspector();
    // The quote sorts before the digits, so "b" leads, and 10 precedes 2 because keys compare as
    // text. The key true is neither string nor number and is left out.
    EXPECT_EQ(Editor::InspectorKeys(studio.inspectorRoot), (std::vector<std::string>{"\"b\"", "0.5", "1", "10", "2"}));
}

class InspectorUiTest : public InspectorTest {
protected:
    void Frame(const std::function<void()>& body) {
        ui.Frame([&] {
            ImGui::Begin("T");
            body();
            ImGui::End();
        });
    }
    Testing::UiTestHost ui{1280, 720};
    Editor::Bridge bridge;
};

TEST_F(InspectorUiTest, CheckboxEditBecomesAPatchAndTheTreeFollows) {
    Text() = "return {flag=false, nested={deep=true}, name='x', f=print}";
    Frame([&] { studio.NodeEditor(bridge); });
    ASSERT_TRUE(studio.inspectorRoot.valid());
    // The last argument is the ID that DrawLuaValue pushes for this row, its child path.
    Testing::UiTestHost::Click("T", "flag", {"[\"flag\"]"});
    Frame([&] { studio.NodeEditor(bridge); });
    EXPECT_NE(Text().find("__vorn[\"flag\"] = true\n"), std::string::npos) << Text();
    // The patch was written after the previous frame had evaluated, so it takes one more frame for
    // the table to catch up.
    Frame([&] { studio.NodeEditor(bridge); });
    EXPECT_EQ(studio.inspectedText, Text()) << "evaluated again after the patch";
}

TEST_F(InspectorUiTest, TimelineFocusLooksUpUnderTheBudget) {
    // Both metamethods loop forever if they run. The first lookup finds scene in the table itself
    // and avoids __index; storing the root in the globals has to avoid __newindex.
    Text() = "local t = {scene={keys={1}}}\n"
             "setmetatable(t, {__index=function() while true do end end})\n"
             "setmetatable(_G, {__newindex=function() while true do end end})\nreturn t";
    studio.tab = 3;
    studio.focusPath = "[\"scene\"]";
    bool shown = false;
    Frame([&] {
        studio.EvalInspector();
        shown = studio.EvalTimeline();
    });
    EXPECT_TRUE(shown);
    studio.focusPath = "[\"missing\"]";  // runs the looping __index
    const auto start = std::chrono::steady_clock::now();
    Frame([&] { shown = studio.EvalTimeline(); });
    EXPECT_FALSE(shown);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    // With no path there is no lookup at all, and the result is false at once.
    studio.focusPath.clear();
    Frame([&] { shown = studio.EvalTimeline(); });
    EXPECT_FALSE(shown);
}

}  // namespace
