/*
 * Steps small graphs by hand and checks the run's node, due tick and action count after each step.
 * Two tests walk the built-in template, evaluated in a fresh Lua state and read by the test host;
 * the others bend that graph or build one directly to reach the one-tick minimum, the transition
 * limit and the invalid state.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Engine/Editor/EventGraph.h"
#include "Engine/Editor/StudioTestHost.h"

using namespace Vorn;
using Editor::EventGraph;
using Editor::EventGraphRun;

namespace {

std::string ErrorOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// The built-in template, as a host's reader makes it.
EventGraph Template() {
    sol::state lua;
    lua.open_libraries(sol::lib::base);
    const sol::object table = lua.script(Editor::kEventGraphTemplate).get<sol::object>();
    // The path given here becomes the graph's id, which the error messages below start with.
    return *Testing::StudioHost::ReadGraph(table, "events/my_event.lua");
}

TEST(EventGraphTest, TemplateIsTheFourCardGraph) {
    EXPECT_EQ(std::strlen(Editor::kEventGraphTemplate), 478u);
    const EventGraph g = Template();
    EXPECT_EQ(g.name, "A cheer, then a visitor");
    ASSERT_EQ(g.nodes.size(), 4u);
    EXPECT_EQ(g.FindNode("guest"), 2);
    EXPECT_EQ(g.FindNode("nobody"), -1);
}

TEST(EventGraphTest, TemplateStepsWithOneTickPerWaitRule) {
    const EventGraph g = Template();
    EventGraphRun run;
    uint32_t actions = 0;
    Editor::StepEventGraph(g, run, 1, actions);
    EXPECT_EQ(actions, 0u) << "an inactive run does nothing";

    g.Start(run, 1);
    EXPECT_TRUE(run.active);
    EXPECT_EQ(run.node, 0);
    // One step performs the goal action, goes on to the wait and stops there: 16 s at 120 ticks is
    // 1920, due at 1 + 1920 = 1921.
    Editor::StepEventGraph(g, run, 1, actions);
    EXPECT_EQ(actions, 1u) << "the goal action";
    EXPECT_EQ(run.node, 2) << "at the guest node, after the wait";
    EXPECT_EQ(run.waitUntil, 1 + 16 * 120);
    EXPECT_TRUE(run.active);

    Editor::StepEventGraph(g, run, 100, actions);
    EXPECT_EQ(actions, 1u);
    EXPECT_EQ(run.node, 2);
    Editor::StepEventGraph(g, run, 1920, actions);
    EXPECT_EQ(actions, 1u) << "one tick early";

    Editor::StepEventGraph(g, run, 1921, actions);
    EXPECT_EQ(actions, 2u) << "the admit action";
    EXPECT_FALSE(run.active);
    EXPECT_EQ(run.node, -1);
}

TEST(EventGraphTest, ShortWaitsLastOneTickAndBranchesTakeNext) {
    EventGraph g;
    g.id = "events/b.lua";
    // Fields in order: id, op, action, value, condition, next, otherwise.
    g.nodes = {{"start", "branch", "", "", "solo", "pause", "start"}, {"pause", "wait", "", "", "", "start"}};
    // 0.001 s * 120 = 0.12 ticks, truncated to 0 and raised to 1, so the wait started at tick 10
    // ends at 11.
    g.nodes[1].number = 0.001;
    EventGraphRun run;
    uint32_t actions = 0;
    g.Start(run, 10);
    Editor::StepEventGraph(g, run, 10, actions);
    EXPECT_EQ(run.node, 0);
    EXPECT_EQ(run.waitUntil, 11) << "at least one tick";
    EXPECT_EQ(actions, 0u) << "a branch is no action";
}

TEST(EventGraphTest, CycleWithoutWaitStopsTheRunAndBadStateIsNamed) {
    EventGraph g = Template();
    // The first node is an action, so each pass through the loop adds one until the limit throws.
    g.nodes[0].next = "start";
    EventGraphRun run;
    uint32_t actions = 0;
    g.Start(run, 1);
    EXPECT_EQ(ErrorOf([&] { Editor::StepEventGraph(g, run, 1, actions); }),
              "events/my_event.lua: event cycle needs a Wait node (32 transitions per tick limit)");
    EXPECT_FALSE(run.active);
    EXPECT_EQ(actions, 32u) << "the 32nd action runs, then the limit";

    // Node 9 lies outside the four nodes, and tick 5 is past the due tick 0, so the step reaches
    // the range check, which throws before changing the run.
    run = {9, 0, true};
    EXPECT_EQ(ErrorOf([&] { Editor::StepEventGraph(g, run, 5, actions); }), "events/my_event.lua: invalid event state");
    EXPECT_TRUE(run.active) << "left as it was";
    EXPECT_EQ(run.node, 9);
}

}  // namespace
