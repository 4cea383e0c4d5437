#pragma once
// Event graphs: small flowcharts of world events, one Lua file each under Scripts/events,
// returning a table with kind = "event_graph". The game, its simulation and the Studio all read
// them with ReadEventGraph, so a graph the Studio accepts is one the game loads. The nodes and
// the run are the Studio's own records; the game adds its timing and its real step.
#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Editor/EventGraph.h"
#include "Engine/Scripting/Sol.h"

namespace Tamsek {

using EventNode = Vorn::Editor::EventNode;

// Where one graph's run stands, and when it may next start.
struct EventGraphRun : Vorn::Editor::EventGraphRun {
    int64_t nextStart = 0;
};

// What a graph run needs of the kitchen: the incident random stream, actions and conditions.
class EventGraphHost {
public:
    virtual ~EventGraphHost() = default;
    virtual uint64_t NextIncidentRandom() = 0;
    virtual bool RunEventAction(const std::string& action, const std::string& value, double number) = 0;
    // Throws "Unknown graph condition: " + name for a name it does not know.
    virtual bool TestCondition(const std::string& name) = 0;
};

// The id is the script's path below the scripts folder, such as events/cheer.lua.
struct EventGraph : Vorn::Editor::EventGraph {
    bool enabled = false;
    double first = 90;
    double interval = 180;
    double chance = 1;

    using RunState = EventGraphRun;

    // One tick of one graph: a start attempt when allowed, then nodes up to a wait, the end or
    // 32 transitions. Throws std::runtime_error with the graph's id and the reason.
    static void Step(const EventGraph& graph, EventGraphRun& run, int64_t tick, bool mayStart, EventGraphHost& host);
};

// Whether the value is a table whose own kind field is the text "event_graph".
bool ReadKind(const sol::object& table);
// Throws std::runtime_error(id + ": ...") on the first problem met.
EventGraph ReadEventGraph(const sol::object& table, const std::string& id);

}  // namespace Tamsek
