#pragma once
// A world on the shipped tuning, style and dispatch scripts with a floor of its own; tests add
// blocks, enemies and course objects in code and then reset the run.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Engine/Testing/TestSupport.h"
#include "Games/Corvane/Play/World.h"

namespace Corvane::Testing {

inline std::unique_ptr<World> LoadWorld(const std::string& course = "", const std::string& extra = "") {
    static int counter = 0;
    Vorn::Testing::TempDir dir{"corvane-step-" + std::to_string(++counter)};
    Vorn::Games::GameSpec spec;
    spec.dir = dir / "Corvane";
    for (const char* name : {"tuning.lua", "style.lua", "dispatch.lua", "dressing.lua"})
        Vorn::Testing::WriteBytes(spec.dir / "Scripts" / name,
                                  Vorn::Testing::ReadBytes(Vorn::Testing::SourceDir() / "Games/Corvane/Scripts" / name));
    auto world = std::make_unique<World>();
    if (!course.empty()) {
        Vorn::Testing::WriteBytes(spec.dir / "Scripts/levels" / course,
                                  Vorn::Testing::ReadBytes(Vorn::Testing::SourceDir() / "Games/Corvane/Scripts/levels" / course));
        static_cast<CourseConfig&>(*world) = LoadCourse(spec, course);
    } else {
        Vorn::Testing::WriteBytes(spec.dir / "Scripts/levels/t.lua", R"(
level = {
  spawn = { 0, 0, 0 }, spawn_yaw = 90, shore = { 0, 0, 0, 0 },
  blocks = { { x = 0, y = 0, z = -0.5, sx = 80, sy = 80, sz = 1, mat = 1, color = "cobble" } },
)" + extra + "\n}\n");
        static_cast<CourseConfig&>(*world) = LoadCourse(spec, "t.lua");
    }
    world->ResetRun();
    return world;
}

inline Block MakeBlock(World& w, Vec3 centre, Vec3 size, bool climb = true) {
    Block b;
    b.id = static_cast<int32_t>(w.level.blocks.size()) + 1;
    b.pos = b.home = centre;
    b.size = size;
    b.climb = climb;
    w.level.blocks.push_back(b);
    return b;
}

inline int CountEvents(const World& w, int kind) {
    int n = 0;
    for (const GameEvent& e : w.events) n += e.kind == kind;
    return n;
}

// The kite standing still at a point, facing along yaw.
inline void Place(World& w, Vec3 pos, float yaw = 90.0f, bool grounded = true) {
    w.player.pos = w.player.prevPos = pos;
    w.player.yaw = w.player.shownYaw = yaw;
    w.player.vel = Vec3(0.0f);
    w.player.grounded = grounded;
    w.player.state = grounded ? PlayerState::Ground : PlayerState::Air;
    w.player.stateTime = 0.0f;
}

// Forward along a world heading in degrees.
inline KiteInput Toward(float heading, bool dash = false) {
    KiteInput in;
    in.cameraYaw = heading;
    in.moveForward = 1.0f;
    in.dashHeld = dash;
    return in;
}

}  // namespace Corvane::Testing
