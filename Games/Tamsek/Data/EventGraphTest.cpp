/*
 * Tests the graph reader and the tick runner with small Lua chunks. The reader tests compare
 * complete error texts, where an empty string stands for success. The runner tests drive Step with
 * a FakeHost that logs actions with their tick, counts random draws and can be told to fail. Many
 * of them call Start directly, which sidesteps the enabled flag and the chance, so only the nodes
 * are under test.
 */
#include "Games/Tamsek/Data/EventGraph.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <vector>

#include "Engine/Scripting/Sandbox.h"

namespace Tamsek {
namespace {

// A chunk that fails to run is recorded as a test failure without stopping the test. The returned
// object refers to the Lua state, so the caller has to keep that state alive while using it.
sol::object Evaluate(sol::state& lua, const std::string& chunk) {
    sol::protected_function_result r = lua.safe_script(chunk, sol::script_pass_on_error);
    EXPECT_TRUE(r.valid()) << chunk << ": " << r.error_text();
    return r.get<sol::object>(0);
}

// Gives the reader's error text, or an empty string if the graph was accepted. lua is declared
// before value so that value is released first.
std::string ReadError(const std::string& chunk, const std::string& id = "g") {
    sol::state lua;
    Vorn::Scripts::OpenSandbox(lua);
    sol::object value = Evaluate(lua, chunk);
    try {
        ReadEventGraph(value, id);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// Disabled on purpose for these tests: Step never starts it by itself, so a test has to call
// Start. The wait of 16 seconds comes to 1920 ticks.
const char* kTemplate = R"(return {
  kind = "event_graph", name = "A cheer, then a visitor", enabled = false, first = 90, interval = 180, chance = 1,
  entry = "start",
  nodes = {
    { id = "start", op = "action", action = "goal", number = 15, next = "wait", x = 30, y = 70 },
    { id = "wait", op = "wait", number = 16, next = "guest", x = 260, y = 70 },
    { id = "guest", op = "action", action = "admit", value = "regular", number = 1, next = "done", x = 490, y = 70 },
    { id = "done", op = "end", x = 720, y = 70 },
  },
})";

// The drafts break off at successive stages of reading: the kind, the node list, a node entry,
// then the type of single fields. Each must end in a message with the id in front, not in a raw
// Lua error.
TEST(EventGraphReader, MalformedDraftsGiveValidationErrors) {
    const char* fixtures[] = {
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
    // Paired with fixtures by index, so a new draft needs its message at the same position here.
    const char* expected[] = {
        ": select a script with kind = \"event_graph\"",
        ": select a script with kind = \"event_graph\"",
        ": 'nodes' must be a table with 1..256 nodes",
        ": 'nodes' must be a table with 1..256 nodes",
        ": node 1 must be a table",
        ": wrong type for 'id'",
        ": wrong type for 'enabled'",
        ": wrong type for 'first'",
        ": wrong type for 'name'",
        ": wrong type for 'number'",
        ": wrong type for 'x'",
        ": wrong type for 'next'",
    };
    for (size_t i = 0; i < std::size(fixtures); ++i)
        EXPECT_EQ(ReadError(fixtures[i], "invalid draft"), std::string("invalid draft") + expected[i]) << fixtures[i];
}

TEST(EventGraphReader, StructuralRules) {
    // fields is pasted directly before nodes, so a non-empty value must end with a comma, as in
    // "chance = 1.5,".
    auto graph = [](const std::string& fields, const std::string& nodes) {
        return "return { kind = 'event_graph', " + fields + " nodes = { " + nodes + " } }";
    };
    const std::string end = "{ id = 'start', op = 'end' }";
    struct Case {
        std::string chunk;
        const char* message;  // after "g"
    };
    // 257 nodes is one more than the reader allows; the case with no nodes covers the other end of
    // the range.
    std::string many;
    for (int i = 0; i < 257; ++i) many += "{ id = 'n" + std::to_string(i) + "', op = 'end' },";
    // Some neighbours differ only in which check catches them: a wait of 86400.5 fails the general
    // size check, a wait of -1 the wait check, and -5 on an action is accepted. 0/0 is NaN in Lua.
    // The condition 'raining' passes because the reader does not look condition names up; that is
    // left to the host at run time.
    const Case cases[] = {
        {graph("", end), ""},
        {graph("", "{ id = 'start', op = 'wait', number = 86400, next = 'start' }"), ""},
        {graph("", "{ id = 'start', op = 'wait', number = 86400.5, next = 'start' }"), ": invalid/duplicate event node"},
        {graph("", "{ id = 'start', op = 'wait', number = -1, next = 'start' }"), ": wait must be 0..86400 seconds"},
        {graph("", "{ id = 'start', number = -5, next = 'start' }"), ""},
        {graph("interval = 0.5,", end), ": invalid event timing/chance"},
        {graph("chance = 1.5,", end), ": invalid event timing/chance"},
        {graph("first = 0/0,", end), ": invalid event timing/chance"},
        {graph("", "{ id = 'start', op = 'branch', next = 'start', otherwise = '' }"), ": invalid otherwise link on start"},
        {graph("", "{ id = 'start', op = 'end', next = 'nowhere' }"), ""},
        {graph("", "{ id = 'start', op = 'action', next = 'nowhere' }"), ": invalid next link on start"},
        {graph("", end + "," + end), ": invalid/duplicate event node"},
        {graph("", "{ op = 'end' }"), ": invalid/duplicate event node"},
        {graph("", "{ id = 'start', op = 'end', x = 20001 }"), ": invalid/duplicate event node"},
        {graph("", "{ id = 'start', op = 'jump' }"), ": unknown node operation jump"},
        {graph("entry = 'begin',", end), ": entry node does not exist"},
        {graph("", ""), ": event needs 1..256 nodes"},
        {graph("", many), ": event needs 1..256 nodes"},
        {graph("", "{ id = 'start', op = 'branch', condition = 'raining', next = 'start', otherwise = 'start' }"), ""},
        {"return setmetatable({ nodes = {" + end + "} }, { __index = { kind = 'event_graph' } })",
         ": select a script with kind = \"event_graph\""},
    };
    for (const Case& c : cases) {
        // An empty message means the graph must be accepted, so the "g" prefix is left out as
        // well.
        const std::string want = *c.message ? std::string("g") + c.message : "";
        EXPECT_EQ(ReadError(c.chunk), want) << c.chunk;
    }
}

TEST(EventGraphReader, ReadsTheStudioTemplateAndStartsAtItsEntry) {
    sol::state lua;
    Vorn::Scripts::OpenSandbox(lua);
    EventGraph g = ReadEventGraph(Evaluate(lua, kTemplate), "events/my_event.lua");
    EXPECT_EQ(g.id, "events/my_event.lua");
    EXPECT_EQ(g.name, "A cheer, then a visitor");
    ASSERT_EQ(g.nodes.size(), 4u);
    EXPECT_EQ(g.nodes[2].value, "regular");
    EXPECT_DOUBLE_EQ(g.nodes[1].number, 16);
    EXPECT_DOUBLE_EQ(g.nodes[3].x, 720);
    EXPECT_EQ(g.FindNode("guest"), 2);
    EXPECT_EQ(g.FindNode("missing"), -1);
    EventGraph::RunState run;
    // A new run stands on no node; -1 is also what FindNode gives for an unknown id.
    EXPECT_EQ(run.node, -1);
    EXPECT_FALSE(run.active);
    g.Start(run, 7);
    EXPECT_EQ(run.node, 0);
    // waitUntil equals the start tick, so a Step in that same tick is not held back and runs the
    // entry node at once.
    EXPECT_EQ(run.waitUntil, 7);
    EXPECT_TRUE(run.active);

}

// The second node is there to show the default layout, whose x depends on the position: index 1
// gives 210.
TEST(EventGraphReader, DefaultsOfAMinimalGraph) {
    sol::state lua;
    Vorn::Scripts::OpenSandbox(lua);
    EventGraph g = ReadEventGraph(
        Evaluate(lua, "return { kind = 'event_graph', nodes = { { id = 'start', op = 'end' }, { id = 'b', op = 'end' } } }"), "m");
    EXPECT_EQ(g.name, "m");
    EXPECT_EQ(g.entry, "start");
    EXPECT_FALSE(g.enabled);
    EXPECT_DOUBLE_EQ(g.first, 90);
    EXPECT_DOUBLE_EQ(g.interval, 180);
    EXPECT_DOUBLE_EQ(g.chance, 1);
    EXPECT_DOUBLE_EQ(g.nodes[1].x, 210);
    EXPECT_DOUBLE_EQ(g.nodes[1].y, 80);
    // An empty object is not a table, so ReadKind answers false without touching any field.
    EXPECT_FALSE(ReadKind(sol::object()));
}


// A kitchen stand-in that records every action and answers conditions from a table.
struct FakeHost : EventGraphHost {
    // A fixed start value makes the draws the same in every run. It must not be zero, since the
    // shifts and xors below would then yield zero forever.
    uint64_t rng = 88172645463325252ULL;
    int draws = 0;
    std::vector<std::pair<int64_t, std::string>> actions;
    // Points at the test's own tick variable, so each action is logged with the tick at which it
    // ran. Left null, actions are logged at tick 0.
    int64_t* now = nullptr;
    // Makes every action report failure, though it is still logged first.
    bool fail = false;
    std::map<std::string, bool> conditions{{"solo", true}};
    uint64_t NextIncidentRandom() override {
        // The count shows whether Step attempted a start, even when the chance then refused it.
        ++draws;
        rng ^= rng >> 12;
        rng ^= rng << 25;
        rng ^= rng >> 27;
        return rng * 0x2545F4914F6CDD1DULL;
    }
    bool RunEventAction(const std::string& action, const std::string&, double) override {
        actions.push_back({now ? *now : 0, action});
        return !fail;
    }
    bool TestCondition(const std::string& name) override {
        auto it = conditions.find(name);
        // An unknown name throws instead of answering false, as EventGraphHost asks of its
        // implementations.
        if (it == conditions.end()) throw std::runtime_error("Unknown graph condition: " + name);
        return it->second;
    }
};

// The Lua state ends with this function, so the returned graph has to stand without it.
EventGraph Read(const std::string& chunk) {
    sol::state lua;
    Vorn::Scripts::OpenSandbox(lua);
    return ReadEventGraph(Evaluate(lua, chunk), "events/g.lua");
}

// Returns the error text, or an empty string. The run is left as Step left it, so that a test can
// inspect it after an error.
std::string StepError(const EventGraph& g, EventGraphRun& run, int64_t tick, FakeHost& host) {
    try {
        EventGraph::Step(g, run, tick, true, host);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

TEST(EventGraphRunner, TemplateRunsGoalWaitsThenAdmits) {
    const EventGraph g = Read(kTemplate);
    FakeHost host;
    int64_t t = 5000;
    host.now = &t;
    EventGraphRun run;
    g.Start(run, t);
    // The last tick is included because the second action belongs to it. At 5000 the goal runs and
    // the wait begins in the same Step; at 5000 + 16 * 120 = 6920 the admit and the end node both
    // run.
    for (; t <= 5000 + 1920; ++t) EventGraph::Step(g, run, t, true, host);
    ASSERT_EQ(host.actions.size(), 2u);
    EXPECT_EQ(host.actions[0], (std::pair<int64_t, std::string>{5000, "goal"}));
    EXPECT_EQ(host.actions[1], (std::pair<int64_t, std::string>{5000 + 1920, "admit"}));
    EXPECT_FALSE(run.active);
    EXPECT_EQ(run.node, -1);
    EXPECT_EQ(host.draws, 0);  // a disabled graph never attempts a start
}

// The first half checks when attempts are made, the second how long waits last.
TEST(EventGraphRunner, StartAttemptsChanceAndWaits) {
    // chance 0: the next-start tick moves every interval, but nothing runs.
    const EventGraph never = Read(R"(return { kind = "event_graph", enabled = true, first = 0, interval = 180,
      chance = 0, nodes = { { id = "start", action = "kid", next = "e" }, { id = "e", op = "end" } } })");
    FakeHost host;
    EventGraphRun run;
    // Set by hand, as Step does not read the graph's first field. Tick 99 is then one too early
    // for an attempt.
    run.nextStart = 100;
    EventGraph::Step(never, run, 99, true, host);
    EXPECT_EQ(host.draws, 0);
    EventGraph::Step(never, run, 150, false, host);  // starts blocked: the attempt waits
    EXPECT_EQ(host.draws, 0);
    EventGraph::Step(never, run, 151, true, host);
    EXPECT_EQ(host.draws, 1);
    // The interval counts from the tick of the attempt, 151, not from the planned 100: 180 * 120 =
    // 21600.
    EXPECT_EQ(run.nextStart, 151 + 21600);
    EXPECT_FALSE(run.active);
    EXPECT_TRUE(host.actions.empty());

    // Waits of 0 and 1.5 s last one and 180 ticks.
    const EventGraph waits = Read(R"(return { kind = "event_graph", enabled = true, first = 0, chance = 1, nodes = {
      { id = "start", op = "wait", number = 0, next = "a" }, { id = "a", action = "x", next = "w" },
      { id = "w", op = "wait", number = 1.5, next = "b" }, { id = "b", action = "y", next = "e" },
      { id = "e", op = "end" } } })");
    FakeHost h2;
    int64_t t = 0;
    h2.now = &t;
    EventGraphRun r2;
    // The run starts at tick 10 and waits one tick, so "x" falls on 11. The second wait ends at 11
    // + 180 = 191. The next attempt is due at 10 + 21600, far past the loop, so exactly two
    // actions are logged.
    for (t = 10; t < 400; ++t) EventGraph::Step(waits, r2, t, true, h2);
    ASSERT_EQ(h2.actions.size(), 2u);
    EXPECT_EQ(h2.actions[0].first, 11);
    EXPECT_EQ(h2.actions[1].first, 11 + 180);
}

TEST(EventGraphRunner, Errors) {
    FakeHost host;
    // The node links to itself and takes the default operation, action, so without the limit one
    // Step would never return.
    const EventGraph loop = Read(R"(return { kind = "event_graph", nodes = {
      { id = "start", action = "spill", next = "start" } } })");
    EventGraphRun run;
    loop.Start(run, 0);
    EXPECT_EQ(StepError(loop, run, 0, host),
              "events/g.lua: event cycle needs a Wait node (32 transitions per tick limit)");
    // The action comes before the count in each round, so the 32nd still runs and only then does
    // Step throw.
    EXPECT_EQ(host.actions.size(), 32u);
    EXPECT_FALSE(run.active);

    const EventGraph branch = Read(R"(return { kind = "event_graph", nodes = {
      { id = "start", op = "branch", condition = "solo", next = "a", otherwise = "b" },
      { id = "a", action = "one", next = "e" }, { id = "b", action = "two", next = "e" }, { id = "e", op = "end" } } })");
    // The same graph is run once per answer; a new host and run each time keep the logs apart.
    for (bool solo : {true, false}) {
        FakeHost h;
        h.conditions["solo"] = solo;
        EventGraphRun r;
        branch.Start(r, 0);
        EXPECT_EQ(StepError(branch, r, 0, h), "");
        ASSERT_EQ(h.actions.size(), 1u);
        EXPECT_EQ(h.actions[0].second, solo ? "one" : "two");
    }
    FakeHost unknown;
    // Without its "solo" entry the host throws from TestCondition, and Step lets that exception
    // through without adding the graph's id.
    unknown.conditions.clear();
    EventGraphRun r;
    branch.Start(r, 0);
    EXPECT_EQ(StepError(branch, r, 0, unknown), "Unknown graph condition: solo");
    // The exception leaves Step before the run is changed, so the run is still active, unlike
    // after the cycle error.
    EXPECT_TRUE(r.active);

    FakeHost failing;
    failing.fail = true;
    EventGraphRun f;
    loop.Start(f, 0);
    EXPECT_EQ(StepError(loop, f, 0, failing), "events/g.lua: action failed: spill");
    EXPECT_TRUE(f.active);
    // The failed action did not move the run on, so it stands on the same node for another try.
    EXPECT_EQ(f.node, 0);

    EventGraphRun bad;
    bad.active = true;
    // The loop graph has a single node, so index 7 must be refused before it is used to read the
    // list.
    bad.node = 7;
    EXPECT_EQ(StepError(loop, bad, 0, host), "events/g.lua: invalid event state");
}

}  // namespace
}  // namespace Tamsek
