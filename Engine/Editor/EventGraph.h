#pragma once
// The Studio's own records of what a host's readers make of an evaluated script: an event graph
// (the card editor) and a cinematic scene (the timeline). The Studio includes no game; the host's
// Bridge readers fill these from the game's own readers.
//
//   EventGraph, EventNode   a graph as the Studio draws and steps it
//   EventGraphRun           where one run of a graph stands
//   StepEventGraph          a dry step: counts actions instead of performing them
//   CinematicScene          the parts of a scene the timeline shows
//   kEventGraphTemplate     the text "New graph" writes
#include <cstdint>
#include <string>
#include <vector>

namespace Vorn::Editor {

struct EventNode {
    std::string id;
    std::string op = "action";  // "action", "wait", "branch" or "end"
    std::string action;
    std::string value;
    std::string condition;
    std::string next;
    std::string otherwise;
    double number = 0;  // a wait's seconds, an action's number
    double x = 0, y = 0;  // the card's top-left corner on the canvas, unscaled units
};

struct EventGraphRun {
    int32_t node = -1;       // index into the graph's nodes; -1 when not at a node
    int64_t waitUntil = 0;   // the run does nothing before this tick
    bool active = false;
};

struct EventGraph {
    std::string id;  // the script's relative path; starts every error message
    std::string name;
    std::string entry = "start";
    std::vector<EventNode> nodes;

    // The first node with that id, or -1.
    int32_t FindNode(const std::string& nodeId) const;
    // Puts the run at the entry node, due at the given tick.
    void Start(EventGraphRun& run, int64_t tick) const;
};

inline constexpr int kGraphTicksPerSecond = 120;
inline constexpr int kGraphTransitionLimit = 32;

// Advances a started run as the game's runner would, but performs nothing: every action node it
// passes adds one to `actions`, and a branch always takes `next`. Never starts a run by itself.
// Throws std::runtime_error with the runner's messages.
void StepEventGraph(const EventGraph& graph, EventGraphRun& run, int64_t tick, uint32_t& actions);

struct CinematicScene {
    struct Actor {
        std::string id;
        std::vector<double> keys;  // key times, seconds
    };
    struct Line {
        double time = 0;
        std::string id;
    };
    std::string name = "Untitled scene";
    double duration = 25;
    std::vector<double> camera;  // camera key times: the first at 0, strictly increasing
    std::vector<Actor> actors;
    std::vector<Line> dialogue;
};

// 478 bytes: a disabled graph that celebrates a goal, waits, admits a regular customer and ends.
inline constexpr const char* kEventGraphTemplate =
    "return {\n"
    "    kind = \"event_graph\", name = \"A cheer, then a visitor\",\n"
    "    enabled = false, first = 90, interval = 180, chance = 1,\n"
    "    entry = \"start\",\n"
    "    nodes = {\n"
    "        {id=\"start\", op=\"action\", action=\"goal\", number=15, next=\"wait\", x=30, y=70},\n"
    "        {id=\"wait\", op=\"wait\", number=16, next=\"guest\", x=260, y=70},\n"
    "        {id=\"guest\", op=\"action\", action=\"admit\", value=\"regular\", number=1, next=\"done\", x=490, y=70},\n"
    "        {id=\"done\", op=\"end\", x=720, y=70},\n"
    "    },\n"
    "}\n";

}  // namespace Vorn::Editor
