#pragma once
// Story scenes: the scene script reader, the staged scene (the level's kitchen, a never-ticked
// Sim, the chef shown and one walking route per actor) and the pose of an actor at any time.
//
//   CinematicScene::LoadFile(path)              runs a scene script in a sandbox and reads it
//   StudioPreview staged; CinematicScene::Stage(staged, folder, "cinematics/x.lua", chef)
//   CinematicScene::ActorAt(staged, actor, t)   position, facing, pose and prop at t
//
// Every failure throws std::runtime_error with the message players and the Studio see.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Engine/App/GameSpec.h"
#include "Engine/Scripting/Sol.h"
#include "Games/Tamsek/Data/DataSet.h"
#include "Games/Tamsek/Simulation/Sim.h"

namespace Tamsek {

struct StudioPreview;

struct CinematicScene {
    struct Key {
        float time = 0;
        std::string anchor = "origin";
        std::string pose = "idle";
        std::string prop;
        float x = 0, y = 0, z = 0;
        float facing = 0;  // radians
        float height = 5;
        float tilt = 1;
    };
    struct Actor {
        std::string id, kind;
        std::vector<Key> keys;
    };
    struct Line {
        float time = 0, duration = 3;
        std::string id, speaker, en, ar;
    };
    struct Route {
        int32_t kind = -1;  // customer kind index; -1 for chef and kid
        std::vector<std::vector<Point>> paths;  // path i: key i towards key i + 1
    };
    struct Pose {
        Point position;
        float facing = 0;
        bool moving = false;
        std::string pose, prop;
    };

    std::string name = "Untitled scene";
    std::string level;
    float duration = 25;
    float night = 0.1f;
    std::vector<Key> camera;
    std::vector<Actor> actors;
    std::vector<Line> lines;

    static CinematicScene Parse(const sol::object& table);
    static CinematicScene LoadFile(const std::filesystem::path& file);
    // The first line, in file order, with time <= t < time + duration.
    static const Line* LineAt(const CinematicScene& scene, float time);

    // Loads the scene file found through the script folder (a mod's copy first) and stages it
    // into `staged`; a throw leaves `staged` half built for the caller to drop.
    static void Stage(StudioPreview& staged, const Vorn::Games::GameSpec& spec, const std::string& file,
                      const Chef& chef);
    static Point ResolveAnchor(const StudioPreview& staged, const std::string& anchor);
    static bool SpotFree(const StudioPreview& staged, Point p, float radius);
    static bool LineClear(const StudioPreview& staged, Point a, Point b);
    static Point PointAlongPath(const std::vector<Point>& path, float fraction);
    static Pose ActorAt(const StudioPreview& staged, size_t actor, float time);
    // Breadth-first walk over the grid of points minimum + (column, row) * cell between the
    // walkable points nearest to `from` and `to`; empty when there is none.
    static std::vector<Point> GridRoute(Point minimum, Point maximum, Point from, Point to, float cell,
                                        const StudioPreview& staged);
};

// A scene staged in its level's kitchen; the Sim is started and emptied, and never ticked.
struct StudioPreview {
    CinematicScene scene;
    DataSet data;
    std::unique_ptr<Sim> sim;
    Chef chef;
    Sim::WalkState guestTemplate;
    std::vector<CinematicScene::Route> routes;

    StudioPreview() = default;
    StudioPreview(const StudioPreview&) = delete;  // the Sim points at `data`
    StudioPreview& operator=(const StudioPreview&) = delete;
};

namespace Cinematic {
// Field readers shared with the credits; each throws the messages the scene reader uses.
std::string ReadText(const sol::table& table, const char* field, const std::string& fallback);
float ReadNumber(const sol::table& table, const char* field, float fallback, float minimum, float maximum);
std::vector<sol::table> ReadArray(const sol::table& table, const char* field, size_t most, bool required);
std::vector<CinematicScene::Key> ReadKeys(const sol::table& table, const char* field, float duration);
bool ReadKind(const sol::table& table);
// A time as printf "%f" writes it.
std::string SixDecimals(float value);
}  // namespace Cinematic

}  // namespace Tamsek
