/*
 * Checks the loader against the shipped scripts, both as they are and with one edited in a scratch
 * copy. The first test pins facts the game's data must keep, such as scene order and tape scenes,
 * so a deliberate data change has to be matched here. Another runs each script in a separate
 * LuaJIT process, without the engine.
 */
#include <gtest/gtest.h>

#include "Games/Veyl/Data/DataFixture.h"

namespace {

using namespace Veyl;

TEST(VeylLoader, ShippedDataLoadsAndMatchesTheGame) {
    Vorn::Games::GameSpec spec;
    spec.id = "veyl";
    spec.dir = Vorn::Testing::SourceDir() / "Games/Veyl";
    const GameData data = LoadTuningAndRules(spec);

    const char* keys[] = {"apartment", "street", "minimart", "edge", "maint", "tape01"};
    const char* titles[] = {"Apartment", "Street", "Minimart", "Edge", "Maintenance", "Tape 01"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(data.scenes[static_cast<size_t>(i)].key, keys[i]);
        EXPECT_EQ(data.scenes[static_cast<size_t>(i)].title, titles[i]);
        EXPECT_EQ(data.scenes[static_cast<size_t>(i)].index, i);
        EXPECT_EQ(data.scenes[static_cast<size_t>(i)].map_file, std::string(keys[i]) + ".gltf");
    }
    // The slot is the tape id minus 1: tape 1 plays in scene 5 (tape01) and tape 2 in scene 3
    // (edge).
    EXPECT_EQ(data.tape_playback_scene[0], 5);
    EXPECT_EQ(data.tape_playback_scene[1], 3);
    ASSERT_FALSE(data.scenes[1].npcs.empty());
    EXPECT_EQ(data.scenes[1].npcs[0].kind, "trench");
    int clocks = 0;
    for (const PropDef& p : data.scenes[0].props) clocks += p.tag == "wall_clock" && p.interact == "wall_clock";
    EXPECT_EQ(clocks, 1);
    EXPECT_EQ(data.rules.keypad_code.size(), 4u);
    EXPECT_EQ(data.rules.camera_lunge.kind, "cashier");
    EXPECT_TRUE(data.scenes[3].void_enabled);
    EXPECT_FALSE(data.tuning.boot_summary.empty());
}

TEST(VeylLoader, ScriptsRunInABareLuajit) {
    for (const auto& entry : std::filesystem::directory_iterator(Veyl::Testing::ShippedScripts())) {
        SCOPED_TRACE(entry.path().string());
        const std::string code =
            "local f = assert(loadfile([[" + entry.path().string() + "]])) assert(type(f()) == 'table')";
        // Needs a luajit program that can be started by name. The long brackets in the code string
        // spare the path from escaping.
        const Vorn::Testing::ProcessResult r = Vorn::Testing::RunProcess({"luajit", "-e", code});
        EXPECT_EQ(r.exitCode, 0) << r.err;
    }
}

TEST(VeylLoader, FailedLoadThrowsAndLeavesTheStateClean) {
    Veyl::Testing::GameFolder folder;
    // The edge scene has index 3 and takes id 2 first, so the clash is found, and reported, at
    // tape01, which loads last.
    folder.Patch("scene_tape01.lua", "t.tape_id = 2");
    EXPECT_EQ(folder.LoadError(), "tape01 needs a unique tape_id of 1 or 2");
    // The next load with good data is unaffected.
    Veyl::Testing::GameFolder good;
    EXPECT_EQ(good.LoadError(), "");
}

}  // namespace
