#pragma once
// Event graphs: small flowcharts of world events, one Lua file each under Scripts/events,
// returning a table with kind = "event_graph". The game, its simulation and the Studio all read
// them with ReadEventGraph, so a graph the Studio accepts is one the game loads.
#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Scripting/Sol.h"

namespace Tamsek {

struct EventNode {
    std::string id;
    std::string op = "action";
    std::string action;
    std::string value;
    std::string condition;
    std::string next;
    std::string otherwise;
    double number = 0;
    double x = 0;
    double y = 80;
};

// Where one graph's run stands.
struct EventGraphRun {
    int32_t node = -1;
    int64_t waitUntil = 0;
    int64_t nextStart = 0;
    bool active = false;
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

struct EventGraph {
    std::string id;  // the script's path below the scripts folder, such as events/cheer.lua
    std::string name;
    std::string entry = "start";
    bool enabled = false;
    double first = 90;
    double interval = 180;
    double chance = 1;
    std::vector<EventNode> nodes;

    using RunState = EventGraphRun;

    int32_t FindNode(const std::string& nodeId) const;
    void Start(EventGraphRun& run, int64_t tick) const;
    // One tick of one graph: a start attempt when allowed, then nodes up to a wait, the end or
    // 32 transitions. Throws std::runtime_error with the graph's id and the reason.
    static void Step(const EventGraph& graph, EventGraphRun& run, int64_t tick, bool mayStart, EventGraphHost& host);
};

// Whether the value is a table whose own kind field is the text "event_graph".
bool ReadKind(const sol::object& table);
// Throws std::runtime_error(id + ": ...") on the first problem met.
EventGraph ReadEventGraph(const sol::object& table, const std::string& id);

}  // namespace Tamsek
