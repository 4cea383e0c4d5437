// Dry stepping of event graphs: the game's run rules without a kitchen behind them.
#include "Engine/Editor/EventGraph.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Vorn::Editor {

int32_t EventGraph::FindNode(const std::string& nodeId) const {
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].id == nodeId) return static_cast<int32_t>(i);
    return -1;
}

void EventGraph::Start(EventGraphRun& run, int64_t tick) const {
    // An entry that names no node still leaves the run active, at -1, so the first due step
    // throws.
    run.node = FindNode(entry);
    run.waitUntil = tick;
    run.active = true;
}

void StepEventGraph(const EventGraph& graph, EventGraphRun& run, int64_t tick, uint32_t& actions) {
    if (!run.active || tick < run.waitUntil) return;
    for (int transitions = 0;;) {
        // Tested on every pass, so a `next` that names no node throws within the same step, with
        // the run still active.
        if (run.node < 0 || run.node >= static_cast<int32_t>(graph.nodes.size()))
            throw std::runtime_error(graph.id + ": invalid event state");
        const EventNode& node = graph.nodes[static_cast<size_t>(run.node)];
        if (node.op == "end") {
            run.active = false;
            run.node = -1;
            return;
        }
        if (node.op == "action") ++actions;
        // Moved on before the wait is handled, so a waiting run already stands at the node after
        // the wait.
        run.node = graph.FindNode(node.next);
        if (node.op == "wait") {
            const double ticks = std::trunc(node.number * kGraphTicksPerSecond);
            // At least one tick, so a cycle through a wait cannot come round again in the same
            // step.
            run.waitUntil = tick + std::max<int64_t>(1, static_cast<int64_t>(ticks));
            return;
        }
        // A wait or an end returns before this count; 32 other nodes in one step reach the limit.
        if (++transitions >= kGraphTransitionLimit) {
            run.active = false;
            throw std::runtime_error(graph.id + ": event cycle needs a Wait node (32 transitions per tick limit)");
        }
    }
}

}  // namespace Vorn::Editor
