/*
 * Stands in for the game behind an Editor::Bridge, so that panel code can be driven and its calls
 * inspected. Make fills a bridge with callbacks that hold a pointer to the host; the host must
 * therefore outlive the bridge and stay at the same address. Most callbacks go through Call, which
 * logs a text and then throws if failures holds that same text. Changes to failures, the origin or
 * the scale take effect on bridges already made. The readers are static and use no host state,
 * turning Lua tables into the editor's structures or throwing a message.
 */
#pragma once
// For the Studio's panel tests: a host of the test's own. Every callback records its call and
// throws when told to; the projection is flat (pixels = origin + world × pixelsPerUnit, height
// lifting a point up the screen) with its inverse on the ground; the two readers are small ones
// of the test's own, with the fields the Studio draws and a few of the game readers' messages.
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Engine/Editor/Studio.h"

namespace Vorn::Testing {

struct StudioHost {
    std::vector<std::string> calls;
    // Maps a call's full text to the message to throw. The key includes arguments: "setCrew 3"
    // fails that one value, and "setCrew" alone matches nothing.
    std::map<std::string, std::string> failures;
    std::vector<Editor::Entity> transforms;
    // Kept apart from calls: a preview is noted here as key and time, is not logged by Call and
    // cannot be made to fail.
    std::vector<std::pair<std::string, float>> previews;
    float originX = 0, originY = 0, pixelsPerUnit = 10;

    void Call(const std::string& name) {
        // Logged before the lookup, so a call that throws is still on record.
        calls.push_back(name);
        auto it = failures.find(name);
        if (it != failures.end()) throw std::runtime_error(it->second);
    }

    // Passing false leaves previewCinematic unassigned, to imitate a host without cinematics.
    Editor::Bridge Make(bool cinematics = true) {
        Editor::Bridge b;
        // Captures the pointer, not a copy of the text. That holds because the names passed in are
        // string literals, which live as long as the program.
        auto record = [this](const char* name) { return [this, name] { Call(name); }; };
        b.apply = record("apply");
        b.reloadLua = record("reloadLua");
        b.play = record("play");
        b.stop = record("stop");
        b.step = record("step");
        b.exit = record("exit");
        b.setInspecting = [this](bool on) { Call(on ? "setInspecting(true)" : "setInspecting(false)"); };
        b.setCrew = [this](int32_t n) { Call("setCrew " + std::to_string(n)); };
        b.setAllStations = [this](bool on) { Call(on ? "setAllStations(true)" : "setAllStations(false)"); };
        b.chooseLevel = [this](const std::string& id) { Call("chooseLevel " + id); };
        b.trigger = [this](const std::string& id) { Call("trigger " + id); };
        b.addObject = [this](const std::string& id) { Call("addObject " + id); };
        if (cinematics)
            b.previewCinematic = [this](const std::string& key, float t) {
                previews.emplace_back(key, t);
            };
        b.transformEntity = [this](const Editor::Entity& e) {
            // Stored before Call, so the entity is kept even when the callback is told to fail.
            transforms.push_back(e);
            Call("transformEntity " + e.id);
        };
        b.removeEntity = [this](const std::string& id) { Call("removeEntity " + id); };
        b.worldToScreen = [this](float x, float y, float z) {
            // With origin 0 and scale 10, the point (3, 4, 0) lands on (30, 40), and at height 1
            // on (30, 30).
            return std::pair<float, float>(originX + x * pixelsPerUnit, originY + (y - z) * pixelsPerUnit);
        };
        b.screenToGround = [this](float x, float y) {
            // Assumes height 0. (30, 40) returns to (3, 4), but a raised point does not come back:
            // (3, 4, 1) projects to (30, 30), which reads as (3, 3).
            return std::pair<float, float>((x - originX) / pixelsPerUnit, (y - originY) / pixelsPerUnit);
        };
        b.readEventGraph = &ReadGraph;
        b.readScene = &ReadScene;
        b.hint = "F9: editor / play.";
        return b;
    }

    // ---- the readers ----
    static std::string Text(const sol::table& t, const char* key, const std::string& fallback = "") {
        const sol::object v = t.get<sol::object>(key);
        return v.get_type() == sol::type::string ? v.as<std::string>() : fallback;
    }
    static double Number(const sol::table& t, const char* key, double fallback) {
        const sol::object v = t.get<sol::object>(key);
        return v.get_type() == sol::type::number ? v.as<double>() : fallback;
    }

    // A value that is not an event graph gives nullopt, so the caller can pass over it. Once kind
    // matches, any defect throws with the script's id in front.
    static std::optional<Editor::EventGraph> ReadGraph(const sol::object& value, const std::string& id) {
        if (value.get_type() != sol::type::table) return std::nullopt;
        const sol::table t(value);
        if (Text(t, "kind") != "event_graph") return std::nullopt;
        auto fail = [&](const std::string& what) { return std::runtime_error(id + what); };
        Editor::EventGraph g;
        g.id = id;
        g.name = Text(t, "name", id);
        g.entry = Text(t, "entry", "start");
        const sol::object nodes = t.get<sol::object>("nodes");
        if (nodes.get_type() != sol::type::table) throw fail(": 'nodes' must be a table with 1..256 nodes");
        const sol::table list(nodes);
        const size_t n = list.size();  // honours __len
        // Checked before the loop, so an oversized list is refused without reading its nodes.
        if (n < 1 || n > 256) throw fail(": event needs 1..256 nodes");
        for (size_t i = 1; i <= n; ++i) {
            const sol::object entry = list.get<sol::object>(static_cast<int>(i));
            if (entry.get_type() != sol::type::table) throw fail(": node " + std::to_string(i) + " must be a table");
            const sol::table node(entry);
            Editor::EventNode e;
            e.id = Text(node, "id");
            e.op = Text(node, "op", "action");
            e.action = Text(node, "action");
            e.value = Text(node, "value");
            e.condition = Text(node, "condition");
            e.next = Text(node, "next");
            e.otherwise = Text(node, "otherwise");
            e.number = Number(node, "number", 0);
            // Nodes without a position are laid out in a row: the first at x 0, the second at 210,
            // the third at 420, all at y 80.
            e.x = Number(node, "x", (static_cast<double>(i) - 1) * 210);
            e.y = Number(node, "y", 80);
            // The node is not in the list yet, so FindNode can match only an earlier one, which
            // makes this a duplicate test.
            if (e.id.empty() || g.FindNode(e.id) >= 0) throw fail(": invalid/duplicate event node");
            g.nodes.push_back(e);
        }
        if (g.FindNode(g.entry) < 0) throw fail(": entry node does not exist");
        // Links are checked after all nodes are read because a node may point to a later one. An
        // "end" node needs no next, and a "branch" needs both links. An empty link fails too,
        // since no node has an empty id.
        for (const Editor::EventNode& e : g.nodes) {
            if (e.op != "end" && g.FindNode(e.next) < 0) throw fail(": invalid next link on " + e.id);
            if (e.op == "branch" && g.FindNode(e.otherwise) < 0) throw fail(": invalid otherwise link on " + e.id);
        }
        return g;
    }

    // A value that is not a table means no track and gives an empty list, while an empty table
    // throws because it has no first key.
    static std::vector<double> KeyTimes(const sol::object& value) {
        std::vector<double> times;
        if (value.get_type() != sol::type::table) return times;
        const sol::table keys(value);
        for (size_t i = 1; i <= keys.size(); ++i) {
            const sol::object key = keys.get<sol::object>(static_cast<int>(i));
            // A key without a usable time becomes -1, which the checks below refuse at any
            // position: it is neither 0 nor above an earlier time.
            times.push_back(key.get_type() == sol::type::table ? Number(sol::table(key), "time", -1) : -1);
        }
        if (times.empty() || times[0] != 0) throw std::runtime_error("Cinematic tracks need a first key at time 0");
        // Times 0, 2, 2 are refused as well as 0, 3, 2. Writing the test as a negated "greater"
        // also refuses NaN.
        for (size_t i = 1; i < times.size(); ++i)
            if (!(times[i] > times[i - 1])) throw std::runtime_error("Cinematic key times must strictly increase");
        return times;
    }

    // Unlike ReadGraph it throws for a value that is not a table. Missing actors or dialogue leave
    // those lists empty.
    static Editor::CinematicScene ReadScene(const sol::object& value) {
        if (value.get_type() != sol::type::table) throw std::runtime_error("Select a cinematic Lua file");
        const sol::table t(value);
        Editor::CinematicScene scene;
        scene.name = Text(t, "name", "Untitled scene");
        scene.duration = Number(t, "duration", 25);
        scene.camera = KeyTimes(t.get<sol::object>("camera"));
        const sol::object actors = t.get<sol::object>("actors");
        if (actors.get_type() == sol::type::table) {
            const sol::table list(actors);
            for (size_t i = 1; i <= list.size(); ++i) {
                const sol::table actor = list.get<sol::table>(static_cast<int>(i));
                // Each actor's keys pass the same checks as the camera's; an actor without keys
                // gets an empty track.
                scene.actors.push_back({Text(actor, "id"), KeyTimes(actor.get<sol::object>("keys"))});
            }
        }
        const sol::object lines = t.get<sol::object>("dialogue");
        if (lines.get_type() == sol::type::table) {
            const sol::table list(lines);
            for (size_t i = 1; i <= list.size(); ++i) {
                const sol::table line = list.get<sol::table>(static_cast<int>(i));
                // Lines keep their order in the script and are not sorted by time; one without a
                // time starts at 0.
                scene.dialogue.push_back({Number(line, "time", 0), Text(line, "id")});
            }
        }
        return scene;
    }
};

}  // namespace Vorn::Testing
