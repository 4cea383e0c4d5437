#pragma once
// A small story layer the Studio and the self-test stand on until the story player lands: the
// cinematic scene reader, a staging that places actors on straight walks between their keys in
// the scene's own (never ticked) kitchen, and the credits reader. The story player replaces this
// file whole; the session's story entries (SessionStory.cpp) call only what is declared here.
//
//   CinematicScene::Parse / LoadFile   a scene table, checked field by field (messages below)
//   CinematicScene::Stage              the level's kitchen, the chef record, the actors' walks
//   ActorAt / LineAt / SpotBlocked     poses at a time, the subtitle at a time, scenery clearance
//   ReadCredits                        credits.lua's sections and dedication
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Engine/App/GameSpec.h"
#include "Engine/Scripting/Sol.h"
#include "Games/Tamsek/Data/DataSet.h"
#include "Games/Tamsek/Simulation/Sim.h"

namespace Tamsek {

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

    // Staged: the level's data, its kitchen, the chef shown, every actor key's floor point.
    std::shared_ptr<DataSet> data;
    std::shared_ptr<Sim> sim;
    Chef chef;
    std::vector<std::vector<Point>> points;

    CinematicScene() = default;

    // Throws std::runtime_error with the reader's message.
    static CinematicScene Parse(const sol::object& table);
    static CinematicScene LoadFile(const std::filesystem::path& file);
    // Loads the scene file (an active mod's copy first, drafts through the override map) and
    // stages it; throws the first problem.
    void Stage(const Vorn::Games::GameSpec& spec, const std::string& path, const Chef& shown);

    Point ResolveAnchor(const std::string& anchor) const;
    bool SpotBlocked(Point p, float radius) const;
    Pose ActorAt(size_t actor, float time) const;
    // The first line with time <= t < time + duration, or null.
    const Line* LineAt(float time) const;
};

struct CreditSection {
    std::string role, roleAr;
    std::vector<std::string> names, namesAr;
    std::string note, noteAr;
};

struct Credits {
    std::vector<CreditSection> sections;
    std::string dedication, dedicationAr;
};

// Runs credits.lua in a fresh sandbox; throws the reader's message.
Credits ReadCredits(const Vorn::Games::GameSpec& spec);

}  // namespace Tamsek
