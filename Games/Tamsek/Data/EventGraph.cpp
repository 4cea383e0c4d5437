/*
 * Turns a Lua table into a checked event graph and advances a run of it tick by tick. Reading
 * takes two passes, nodes first and links second, because a link may name a node further down the
 * list. Step relies on those checked links, but tests the current node index itself, since the run
 * belongs to the caller. Progress is kept only in the run, while randomness, actions and
 * conditions come from the host.
 */
#include "Games/Tamsek/Data/EventGraph.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>

#include "Games/Tamsek/Data/DataLoader.h"

namespace Tamsek {

// A start and the first nodes can fall in the same tick. mayStart and enabled only gate starting;
// a run already active goes on without them.
void EventGraph::Step(const EventGraph& g, EventGraphRun& run, int64_t tick, bool mayStart, EventGraphHost& host) {
    if (!run.active && mayStart && g.enabled && tick >= run.nextStart) {
        // Moved before the draw, so an attempt that fails the chance also costs a whole interval.
        // There are 120 ticks to a second: an interval of 180 gives 21600 ticks.
        run.nextStart = tick + static_cast<int64_t>(g.interval * 120.0);
        // The top 24 bits divided by 2^24 give a u from 0 up to but not including 1. With the
        // strict comparison below, chance 1 always starts and chance 0 never does.
        const double u = static_cast<double>(host.NextIncidentRandom() >> 40) * (1.0 / 16777216.0);
        if (g.chance > u) g.Start(run, tick);
    }
    if (!run.active || tick < run.waitUntil) return;
    for (int transitions = 0;;) {
        if (run.node < 0 || static_cast<size_t>(run.node) >= g.nodes.size())
            throw std::runtime_error(g.id + ": invalid event state");
        const EventNode& n = g.nodes[static_cast<size_t>(run.node)];
        if (n.op == "end") {
            run.active = false;
            run.node = -1;
            return;
        }
        // The condition is asked for branch nodes only; a false answer is the one case that
        // follows otherwise.
        const std::string target = n.op == "branch" && !host.TestCondition(n.condition) ? n.otherwise : n.next;
        // The action runs before run.node moves. If it fails or throws, the run stays active on
        // this node and the next Step tries it again.
        if (n.op == "action" && !host.RunEventAction(n.action, n.value, n.number))
            throw std::runtime_error(g.id + ": action failed: " + n.action);
        run.node = g.FindNode(target);
        if (n.op == "wait") {
            // run.node already points past the wait, so the run resumes at the following node. A
            // wait of 1.5 lasts 180 ticks, and a wait of 0 still lasts one.
            run.waitUntil = tick + std::max<int64_t>(1, static_cast<int64_t>(n.number * 120.0));
            return;
        }
        // Stops a cycle without a wait from hanging the tick. The run is ended before the throw,
        // so the next tick does not enter the same cycle again.
        if (++transitions >= 32) {
            run.active = false;
            throw std::runtime_error(g.id + ": event cycle needs a Wait node (32 transitions per tick limit)");
        }
    }
}

// raw_get ignores metatables, so a kind inherited through __index does not count. The type test
// comes before the conversion, which makes kind = 123 a plain false.
bool ReadKind(const sol::object& value) {
    if (!IsTable(value)) return false;
    sol::object kind = sol::table(value).raw_get<sol::object>("kind");
    return kind.get_type() == sol::type::string && kind.as<std::string>() == "event_graph";
}

EventGraph ReadEventGraph(const sol::object& value, const std::string& id) {
    // It returns nothing but always throws, and the code after each call depends on that.
    auto fail = [&](const std::string& text) -> void { throw std::runtime_error(id + text); };
    if (!ReadKind(value)) fail(": select a script with kind = \"event_graph\"");
    sol::table t(value);
    EventGraph g;
    g.id = id;
    g.name = ReadStringField(t, "name", id, id);
    g.entry = ReadStringField(t, "entry", "start", id);
    g.enabled = ReadEnabledField(t, id);
    g.first = ReadNumberField(t, "first", 90, id);
    g.interval = ReadNumberField(t, "interval", 180, id);
    g.chance = ReadNumberField(t, "chance", 1, id);
    if (!(std::isfinite(g.first) && std::isfinite(g.interval) && std::isfinite(g.chance) && g.first >= 0 &&
          g.first <= 86400 && g.interval >= 1 && g.interval <= 86400 && g.chance >= 0 && g.chance <= 1))
        fail(": invalid event timing/chance");

    sol::object nodes = t.raw_get<sol::object>("nodes");
    if (!IsTable(nodes)) fail(": 'nodes' must be a table with 1..256 nodes");
    size_t count = 0;
    // The error from Length is rethrown through fail so that its message also begins with the
    // graph's id.
    try {
        count = Length(nodes);
    } catch (const sol::error& e) {
        fail(std::string(": ") + e.what());
    }
    if (count < 1 || count > 256) fail(": event needs 1..256 nodes");

    std::set<std::string> ids;
    sol::table list(nodes);
    for (size_t i = 1; i <= count; ++i) {
        // Lua lists count from 1. A hole in the list reads as nil and is refused as a node that is
        // not a table.
        sol::object entry = list.raw_get<sol::object>(static_cast<lua_Integer>(i));
        if (!IsTable(entry)) fail(": node " + std::to_string(i) + " must be a table");
        sol::table n(entry);
        EventNode node;
        node.id = ReadStringField(n, "id", "", id);
        node.op = ReadStringField(n, "op", "action", id);
        node.action = ReadStringField(n, "action", "", id);
        node.value = ReadStringField(n, "value", "", id);
        node.condition = ReadStringField(n, "condition", "", id);
        node.next = ReadStringField(n, "next", "", id);
        node.otherwise = ReadStringField(n, "otherwise", "", id);
        node.number = ReadNumberField(n, "number", 0, id);
        // Nodes without a position are laid out in a row: the third gets x = 2 * 210 = 420 and y =
        // 80.
        node.x = ReadNumberField(n, "x", static_cast<double>(i - 1) * 210, id);
        node.y = ReadNumberField(n, "y", 80, id);
        // The order matters: an empty id stops the chain before the insert, and the insert itself
        // detects a duplicate by returning false.
        const bool fine = !node.id.empty() && ids.insert(node.id).second && std::isfinite(node.number) &&
                          std::fabs(node.number) <= 86400 && std::isfinite(node.x) && std::fabs(node.x) <= 20000 &&
                          std::isfinite(node.y) && std::fabs(node.y) <= 20000;
        if (!fine) fail(": invalid/duplicate event node");
        if (node.op != "action" && node.op != "wait" && node.op != "branch" && node.op != "end")
            fail(": unknown node operation " + node.op);
        // The size check above has already refused 86400.5, so what is left to catch here is a
        // negative wait such as -1.
        if (node.op == "wait" && (node.number < 0 || node.number > 86400)) fail(": wait must be 0..86400 seconds");
        g.nodes.push_back(std::move(node));
    }
    if (g.FindNode(g.entry) < 0) fail(": entry node does not exist");
    // Links of an end node are not checked, because Step returns there before reading them.
    // otherwise matters only on a branch.
    for (const EventNode& node : g.nodes) {
        if (node.op != "end" && (node.next.empty() || g.FindNode(node.next) < 0))
            fail(": invalid next link on " + node.id);
        if (node.op == "branch" && (node.otherwise.empty() || g.FindNode(node.otherwise) < 0))
            fail(": invalid otherwise link on " + node.id);
    }
    return g;
}

}  // namespace Tamsek
