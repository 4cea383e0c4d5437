// The Studio panel of the kitchen game: every frame the Studio is open, a fresh Bridge carries
// the game's callbacks, its level, trigger, station and behaviour lists and the scene objects of
// the current kitchen; nothing of it is kept between frames.
#include <imgui.h>

#include <stdexcept>

#include "Engine/Editor/Studio.h"
#include "Games/Tamsek/Data/EventGraph.h"
#include "Games/Tamsek/Session/Session.h"
#include "Games/Tamsek/Session/SessionStudioDrafts.h"

namespace Tamsek {

Vorn::Editor::EventGraph ToStudioGraph(const EventGraph& graph) { return graph; }

// Only times, ids and the duration cross over. Camera keys at 0, 1.5 and 4 become the list {0,
// 1.5, 4}, so a scene cannot be rebuilt from the result. Order is the scene's own; nothing is
// sorted here.
Vorn::Editor::CinematicScene ToStudioScene(const CinematicScene& scene) {
    Vorn::Editor::CinematicScene out;
    out.name = scene.name;
    out.duration = scene.duration;
    for (const CinematicScene::Key& key : scene.camera) out.camera.push_back(key.time);
    for (const CinematicScene::Actor& actor : scene.actors) {
        Vorn::Editor::CinematicScene::Actor track;
        track.id = actor.id;
        for (const CinematicScene::Key& key : actor.keys) track.keys.push_back(key.time);
        out.actors.push_back(std::move(track));
    }
    for (const CinematicScene::Line& line : scene.lines) out.dialogue.push_back({line.time, line.id});
    return out;
}

namespace {

// Fills what every scene object shares. Facing and size, with their hasFacing and hasSize flags,
// keep the Entity defaults unless the caller sets them afterwards.
Vorn::Editor::Entity Object(std::string id, std::string label, std::string kind, float x, float y, float z) {
    Vorn::Editor::Entity e;
    e.id = std::move(id);
    e.label = std::move(label);
    e.kind = std::move(kind);
    e.position[0] = x;
    e.position[1] = y;
    e.position[2] = z;
    return e;
}

// The scene objects of the live Sim's kitchen; a kitchen id missing from the data throws.
std::vector<Vorn::Editor::Entity> StudioEntities(const DataSet& data, const Sim& sim) {
    std::vector<Vorn::Editor::Entity> out;
    const Kitchen& k = data.kitchens.at(sim.kitchen.id);
    // The id carries j, the placement's index in the kitchen's own list, even when earlier
    // placements are skipped. Object edits parse it back and use j + 1 as the Lua row, so
    // numbering only the listed stations would edit the wrong one.
    for (size_t j = 0; j < k.stations.size(); ++j) {
        const StationPlacement& p = k.stations[j];
        bool placed = false;
        // A placement is listed only if the Sim holds a station with the same def at exactly equal
        // coordinates. One that the Sim left out, or that stands elsewhere, gets no entity.
        for (const Station& s : sim.stations)
            if (s.def == p.def && s.position.x == p.x && s.position.y == p.y) placed = true;
        if (!placed) continue;
        // A def outside the station table gives an empty label instead of an out-of-range read.
        const std::string name = p.def >= 0 && p.def < int32_t(data.stations.size()) ? data.stations[size_t(p.def)].name
                                                                                      : std::string();
        Vorn::Editor::Entity e = Object("stations:" + std::to_string(j), name, "station", p.x, p.y, 0.6f);
        e.facing = p.facing;
        e.hasFacing = true;
        out.push_back(std::move(e));
    }
    for (size_t i = 0; i < k.walls.size(); ++i) {
        const WallRect& w = k.walls[i];
        // Walls are stored as two corners but shown as centre and size: {2, 4.8, 4, 5.2} becomes
        // centre (3, 5) and size 2 by 0.4. StudioTransform does the reverse. The z of 0.2 and the
        // height of 2.2 are for display and are not written back. Labels count from 1, ids from 0.
        Vorn::Editor::Entity e = Object("walls:" + std::to_string(i), "Wall " + std::to_string(i + 1), "wall",
                                        (w.x0 + w.x1) / 2, (w.y0 + w.y1) / 2, 0.2f);
        e.size[0] = w.x1 - w.x0;
        e.size[1] = w.y1 - w.y0;
        e.size[2] = 2.2f;
        e.hasSize = true;
        out.push_back(std::move(e));
    }
    // Spawns and guest path points are bare x, y pairs, so they get no size, and the z given here
    // is dropped again when one is moved.
    for (size_t i = 0; i < k.spawns.size(); ++i)
        out.push_back(Object("spawns:" + std::to_string(i), "Chef spawn " + std::to_string(i + 1), "spawn",
                             k.spawns[i].x, k.spawns[i].y, 0.05f));
    for (size_t i = 0; i < k.queue.size(); ++i)
        out.push_back(Object("queue:" + std::to_string(i), "Guest path " + std::to_string(i + 1), "path",
                             k.queue[i].x, k.queue[i].y, 0.05f));
    for (size_t i = 0; i < k.props.size(); ++i) {
        const SceneProp& p = k.props[i];
        // Props are the one kind whose height and full size come from the data, and
        // StudioTransform writes all three axes of both back.
        Vorn::Editor::Entity e =
            Object("props:" + std::to_string(i), p.id, "prop", p.position[0], p.position[1], p.position[2]);
        for (int a = 0; a < 3; ++a) e.size[a] = p.size[size_t(a)];
        e.hasSize = true;
        out.push_back(std::move(e));
    }
    // Patio markers are kept in the data as offsets from the kitchen's edges, so they are added to
    // x1, y0 or y1 here and subtracted again in StudioTransform. The gate is measured from y0, the
    // other three from y1; both places must agree.
    if (k.exterior) {
        out.push_back(Object("patio:0", "Kitchen doorway", "marker", k.x1, k.y1 + k.patioDoorOffset, 0.1f));
        out.push_back(Object("patio:1", "Street gate", "marker", k.x1 + k.fenceOffset, k.y0 + k.gateOffset, 0.1f));
        out.push_back(Object("patio:2", "Breaker", "marker", k.x1 + k.breaker.x, k.y1 + k.breaker.y, 0.55f));
        out.push_back(Object("patio:3", "Extinguisher rack", "marker", k.x1 + k.extinguisher.x,
                             k.y1 + k.extinguisher.y, 0.4f));
        // One marker for each table in the Sim, numbered from 4 because patio:0 to patio:3 are the
        // fixed markers above.
        for (size_t m = 0; m < sim.tables.size(); ++m) {
            const bool authored = m < k.tables.size();
            const float x = authored ? k.tables[m].x : k.x1 + 3.15f;
            // Tables without an authored position stand in a column 2.6 apart; the third, m = 2,
            // is at y0 + 7.2. StudioTransform fills missing rows with the same numbers, so a
            // change here belongs there too.
            const float y = authored ? k.tables[m].y : k.y0 + 2 + 2.6f * float(m);
            out.push_back(Object("patio:" + std::to_string(m + 4), "Patio table " + std::to_string(m + 1), "marker", x,
                                 y, 0.85f));
        }
    }
    return out;
}

// A built-in trigger or "graph:" + an event graph's id, run on the live Sim.
void StudioTrigger(DataSet& data, Sim& sim, const std::string& id) {
    if (id.rfind("graph:", 0) == 0) {
        // Runner i belongs to graph i, so the loop stops at the shorter list. An unknown graph id
        // leaves the loop and ends in the throw below.
        for (size_t i = 0; i < data.eventGraphs.size() && i < sim.graphRunners.size(); ++i)
            if ("graph:" + data.eventGraphs[i].id == id) {
                data.eventGraphs[i].Start(sim.graphRunners[i], sim.tick);
                return;
            }
    } else if (sim.RunEventAction(id, "", 15)) {
        return;
    }
    throw std::runtime_error("Action unavailable in this scenario: " + id);
}

}  // namespace

// The callbacks hold the session by reference, so a Bridge must not outlive it. The lists are
// copies taken now and do not follow later changes.
Vorn::Editor::Bridge BuildStudioBridge(Session& s) {
    Vorn::Editor::Bridge b;
    b.apply = [&s] { s.StudioApply(); };
    b.reloadLua = [&s] { s.StudioReloadLua(); };
    b.play = [&s] { s.StudioPlayPreview(); };
    b.stop = [&s] { s.StudioStop(); };
    b.step = [&s] { StudioStep(s); };
    b.exit = [&s] { s.RestoreStudioSnapshot(); };
    // The accumulator and the seats' input frames are cleared when switching either way, so time
    // and presses gathered before the switch do not carry into the ticks after it.
    b.setInspecting = [&s](bool on) {
        s.paused = on;
        s.loop.accumulator = 0;
        InputFrames::Clear(s.seats.frames);
    };
    b.setCrew = [&s](int32_t n) { s.SetPreviewChefs(n); };
    b.setAllStations = [&s](bool on) { s.SetAllStations(on); };
    b.chooseLevel = [&s](const std::string& path) { s.SetPreviewLevel(path); };
    // The Sim is looked up when the trigger fires, not when the Bridge is built, so a preview
    // replaced in between is not left dangling here.
    b.trigger = [&s](const std::string& id) { StudioTrigger(s.data, *s.sim, id); };
    b.addObject = [&s](const std::string& kind) { s.StudioCreate(kind); };
    b.previewCinematic = [&s](const std::string& path, float time) { s.StudioLoadScene(path, time); };
    b.transformEntity = [&s](const Vorn::Editor::Entity& e) { s.StudioTransform(e); };
    b.removeEntity = [&s](const std::string& id) { s.StudioRemove(id); };
    b.worldToScreen = [&s](float x, float y, float z) {
        const glm::vec2 p = s.renderer.WorldToScreen(glm::vec3(x, y, z));
        return std::pair<float, float>(p.x, p.y);
    };
    b.screenToGround = [&s](float x, float y) {
        const glm::vec2 p = s.renderer.ScreenToGround(glm::vec2(x, y), 0.0f);
        return std::pair<float, float>(p.x, p.y);
    };
    // A table without a kind returns an empty optional before ReadEventGraph is asked to read it
    // as a graph.
    b.readEventGraph = [](const sol::object& table, const std::string& id) -> std::optional<Vorn::Editor::EventGraph> {
        if (!ReadKind(table)) return std::nullopt;
        return ToStudioGraph(ReadEventGraph(table, id));
    };
    b.readScene = [](const sol::object& table) { return ToStudioScene(CinematicScene::Parse(table)); };

    b.level = s.shiftPath;
    b.hint = "F9: editor / play. Sources and scene changes stay in the draft until saved.";
    b.crew = s.studioState.previewChefs;
    b.allStations = s.studioState.allStations;
    b.revision = int64_t(s.studioState.studioRevision);
    // Levels come from the project's buffers, so a shift that exists only as a draft is listed
    // too. The key serves as both id and label.
    for (const auto& [key, buffer] : s.studio.project.buffers)
        if (key.rfind("shifts/", 0) == 0) b.levels.push_back({key, key});
    b.triggers = {{"power", "Power cut"},       {"kid", "Football kid"},
                  {"fire", "Small fire"},       {"spill", "Spill"},
                  {"goal", "Goal celebration"}, {"fill_stations", "Prepare ingredients"}};
    // The prefix is what StudioTrigger tests for, and it keeps a graph whose id is "fire" apart
    // from the built-in trigger of that name.
    for (const EventGraph& g : s.data.eventGraphs) b.triggers.push_back({"graph:" + g.id, g.name});
    // StudioCreate cuts off these first 8 characters to get the def, so the prefix must keep its
    // length.
    for (const StationDef& d : s.data.stations) b.stationTemplates.push_back({"station:" + d.id, d.name});
    // The last field is the level for testing the behaviour; an empty one means the entry has
    // none.
    b.behaviors = {
        {"rules/football_kid.lua", "Football kid",
         "Edit the kid's Lua behavior or expand settings on the right. Test behavior opens his drill; Reload Lua "
         "updates a running preview.",
         "shifts/test_football.lua"},
        {"rules/neighborhood.lua", "Neighborhood rules", "Repair, fire and dining timings, plus custom event actions.",
         ""},
        {"rules/service.lua", "Serving rules", "Customer selection, serving rewards and walkout behavior.",
         "shifts/test_service.lua"},
        {"cinematics/opening.lua", "Opening scene",
         "Choose Cinematics to preview and scrub; select keys to edit the shot, pose or dialogue.", ""},
        {"cinematics/ending.lua", "Ending scene",
         "Choose Cinematics to preview the patio finale without changing campaign progress.", ""},
        {"credits.lua", "Credits", "Names, roles and bilingual dedication. Edit the Lua table and save sources.", ""},
        {"rules/hands_on.lua", "Hands-On Kitchen",
         "Cutting and stirring rules. Minigames are enabled for cooking days; Reload Lua updates the rules during "
         "Play.",
         ""},
    };
    // A failure while listing objects becomes the project's error and leaves the entity list
    // empty. The Bridge is still returned, so the panel stays usable for repairing the script.
    try {
        b.entities = StudioEntities(s.data, *s.sim);
    } catch (const std::exception& e) {
        s.studio.project.error = e.what();
    }
    return b;
}

// The Studio drawn with this frame's Bridge.
void Session::StudioUI() {
    if (!studio.open) return;
    if (!studioState.studioStatus.empty()) {
        // Only a waiting message replaces the project's status. A moved-from string has
        // unspecified content, so it is cleared to keep the same message from being taken again
        // next frame.
        studio.project.status = std::move(studioState.studioStatus);
        studioState.studioStatus.clear();
    }
    studio.Draw(BuildStudioBridge(*this), nullptr);
}

}  // namespace Tamsek
