/*
 * Pins how scene scripts become SceneData, and which message comes out when a script is refused.
 * The early tests run a snippet of table text through a sandboxed Lua state straight into
 * ReadSceneTable, so they see one scene's defaults, lenient reading and own checks. The later
 * tests patch or add scripts in a GameFolder and load the whole game, which brings in overlays,
 * mods and the checks that compare scenes. Message texts are matched whole, so rewording one, or
 * changing which check runs first, breaks cases here.
 */
#include <gtest/gtest.h>

#include "Games/Veyl/Data/DataFixture.h"

namespace {

using namespace Veyl;
using Veyl::Testing::ExpectMessages;
using Veyl::Testing::GameFolder;

// Each test makes its own state. Scene wraps the snippet in a return, so it must be a single table
// expression, and passes 2 as the scene index, which is where the index expected below comes from.
struct Lua {
    sol::state state;
    Lua() { Vorn::Scripts::OpenSandbox(state); }
    SceneData Scene(const std::string& code) {
        SceneData s;
        WithScript(state, "scene.lua", [&] { s = ReadSceneTable(RunTableText(state, "return " + code, "scene.lua"), 2); });
        return s;
    }
};

TEST(VeylScenes, DefaultsDependOnEarlierFields) {
    Lua lua;
    const SceneData bare = lua.Scene("{}");
    EXPECT_EQ(bare.key, "scene");
    EXPECT_EQ(bare.title, "scene");
    EXPECT_EQ(bare.index, 2);
    // The default radius hangs on other fields: 15 with no sky table, 16 with an empty one, 7.5
    // when the scene is also indoor. Reading indoor or sky after the shadow fields would break
    // these.
    EXPECT_FLOAT_EQ(bare.shadow_radius, 15);
    EXPECT_TRUE(bare.shadow_follows_player);

    const SceneData indoor = lua.Scene("{ indoor = true, sky = {} }");
    EXPECT_FLOAT_EQ(indoor.shadow_radius, 7.5f);
    EXPECT_FALSE(indoor.shadow_follows_player);
    EXPECT_FLOAT_EQ(lua.Scene("{ sky = {} }").shadow_radius, 16);
    EXPECT_FLOAT_EQ(lua.Scene("{ sky = { sun_dir = {1, 2, 3} } }").shadow_dir.z, 3);

    // Without tape_scene = true the playback fields are dropped, not rejected, so a stray tape_id
    // cannot claim a tape.
    const SceneData notTape = lua.Scene("{ playback_hour = 5, tape_id = 1, playback_date = 'X' }");
    EXPECT_EQ(notTape.tape_id, 0);
    EXPECT_EQ(notTape.playback_hour, 0);
    EXPECT_TRUE(notTape.playback_date.empty());
    EXPECT_FLOAT_EQ(lua.Scene("{ tape_scene = true, playback_date = 'D', playback_hour = 1, playback_min = 2, "
                              "tape_duration_sec = 0 }").tape_duration_sec, 0);

    // A disabled void_clip still gives up its fracture_mask, but z = 3 is ignored and the colour
    // stays at its default.
    const SceneData off = lua.Scene("{ void_clip = { enabled = false, fracture_mask = 'm', z = 3 } }");
    EXPECT_EQ(off.fracture_mask, "m");
    EXPECT_FLOAT_EQ(off.void_z, 0);
    EXPECT_FLOAT_EQ(off.void_color.x, 0.533f);

    // An entry is kept if it has a string key and a table value: [1] fails on the key and b on the
    // value, leaving a.
    const SceneData named = lua.Scene("{ entries = { a = { pos = {1, 2, 3} }, [1] = {}, b = 4 } }");
    ASSERT_EQ(named.entries.size(), 1u);
    EXPECT_FLOAT_EQ(named.entries.at("a").pos.y, 2);
}

TEST(VeylScenes, SceneChecksNameTheSceneKey) {
    Lua lua;
    // Returns the exception text, or an empty string when the scene reads without error, so a case
    // that unexpectedly passes shows up as a mismatch.
    auto error = [&](const std::string& code) {
        try {
            lua.Scene(code);
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    const std::string tape = "tape_scene = true, playback_date = 'D', playback_hour = 1, playback_min = 2, ";
    // Ends in a comma so that a case can append fields, and relies on a repeated field replacing
    // the earlier one. It leaves out both fracture fields, which the last two cases use: with
    // neither set the mask is reported, and once the mask is there the mist is.
    const std::string voidOk = "enabled = true, z = -16, fade = 2, color = {0, 0, 0}, signal = {0, 1, 2}, ";
    EXPECT_EQ(error("{ key = 'k', " + tape + "playback_hour = 24 }"), "Veyl k needs a valid playback date, time and tape_duration_sec");
    EXPECT_EQ(error("{ key = 'k', tape_scene = true, playback_date = 'D', playback_hour = 1 }"),
              "Veyl k needs a valid playback date, time and tape_duration_sec");
    EXPECT_EQ(error("{ key = 'k', " + tape + "playback_date = '' }"), "Veyl k needs a valid playback date, time and tape_duration_sec");
    EXPECT_EQ(error("{ key = 'k', void_clip = { enabled = true, z = 1 } }"), "Veyl k needs void_clip.z and a positive fade");
    EXPECT_EQ(error("{ key = 'k', void_clip = { " + voidOk + "color = {1.2, 0, 0} } }"),
              "Veyl k needs three values in [0,1] for void_clip.color");
    EXPECT_EQ(error("{ key = 'k', void_clip = { " + voidOk + "signal = {1} } }"), "Veyl k needs void_clip.signal coordinates");
    EXPECT_EQ(error("{ key = 'k', void_clip = { " + voidOk + "} }"), "Veyl k needs void_clip.fracture_mask");
    EXPECT_EQ(error("{ key = 'k', void_clip = { " + voidOk + "fracture_mask = 'm' } }"),
              "Veyl k needs three values in [0,1] for void_clip.fracture_mist");
}

TEST(VeylScenes, EntriesReadLeniently) {
    Lua lua;
    // Odd values sit beside good ones on purpose. A wrong type in an optional field falls back to
    // a default and does not fail the scene.
    const SceneData s = lua.Scene(R"({
        props = {
            { scale = 2 }, { size = {1, 2, 3} }, { scale = {2}, size = {5, 5, 5} }, { scale = "big" },
            { rot = 90 }, { alpha = 0.98 }, { alpha = 0.98, cast_shadow = true }, { unlit = true },
            { shape = "halo" }, { tag = 7, interact = "x" }, {},
        },
        npcs = { { kind = "cashier" }, { kind = "Cashier" }, { scale = {2} } },
        triggers = { { target = 3 }, { target = 0 }, { target = 9 }, { target = 2.5 }, { target = -2147483648 }, {} },
        wires = { { sag = 1, a = {1, 1, 1} } },
        lights = { 1, {}, {}, "x", {}, {}, {}, {}, {}, { tag = "ninth" }, {} },
    })");
    ASSERT_EQ(s.props.size(), 11u);
    // Exact comparison is fine here because these small whole numbers are represented exactly as
    // floats.
    auto eq = [](Vec3 v, float x, float y, float z) { return v.x == x && v.y == y && v.z == z; };
    EXPECT_TRUE(eq(s.props[0].scale, 2, 2, 2));
    EXPECT_TRUE(eq(s.props[1].scale, 1, 2, 3));
    // scale wins over size even when it is short, and its missing parts become 1, so {2} gives 2,
    // 1, 1 and the fives are ignored.
    EXPECT_TRUE(eq(s.props[2].scale, 2, 1, 1));
    EXPECT_TRUE(eq(s.props[3].scale, 1, 1, 1));
    // A lone number for rot is a turn about y.
    EXPECT_TRUE(eq(s.props[4].rot, 0, 90, 0));
    // Alpha 0.98 is enough to turn the cast_shadow default off, but an explicit true wins, as the
    // next prop shows. Unlit and halo props also start without a cast shadow.
    EXPECT_FALSE(s.props[5].cast_shadow);
    EXPECT_TRUE(s.props[6].cast_shadow);
    EXPECT_FALSE(s.props[7].cast_shadow);
    EXPECT_FALSE(s.props[7].receive_shadow);
    EXPECT_FALSE(s.props[8].cast_shadow);
    // A number is not converted to text: tag = 7 reads as empty, while interact beside it is still
    // read.
    EXPECT_EQ(s.props[9].tag, "");
    EXPECT_EQ(s.props[9].interact, "x");
    const PropDef fresh;
    EXPECT_EQ(s.props[10].tex, fresh.tex);
    EXPECT_EQ(s.props[10].shape, "box");
    EXPECT_TRUE(s.props[10].cast_shadow);
    EXPECT_FLOAT_EQ(s.props[10].interact_radius, 2.4f);

    EXPECT_EQ(s.npcs[0].model, "npc_cashier");
    // Kinds are case sensitive, so "Cashier" gets the fallback model.
    EXPECT_EQ(s.npcs[1].model, "npc_trenchcoat");
    // Unlike a prop, an npc takes only a plain number as scale; the table {2} leaves it at 1.
    EXPECT_FLOAT_EQ(s.npcs[2].scale, 1);
    // Scripts count scenes from one and the record from zero, held within 0 to 5: 3 becomes 2, 0
    // stays 0 and 9 becomes 5. The fraction 2.5 gives 0 rather than being cut to 2, and the lowest
    // 32-bit integer must not wrap when one is taken off.
    const int targets[] = {2, 0, 5, 0, 0, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(s.triggers[static_cast<size_t>(i)].target, targets[i]) << i;
    EXPECT_EQ(s.triggers[5].mode, "both");
    EXPECT_FLOAT_EQ(s.wires[0].sag, 1);
    EXPECT_FLOAT_EQ(s.wires[0].a.x, 1);
    // Ten light tables keep eight; the string and the number do not count.
    ASSERT_EQ(s.lights.size(), 8u);
    EXPECT_FLOAT_EQ(s.lights[0].radius, 6);
}

TEST(VeylScenes, TapeIdsAndCrossChecks) {
    // Each row is a script, a Lua patch on its table t, and the full message expected from the
    // load. Giving edge the id 1 makes tape01 the scene reported, since the two now share it,
    // whereas the out-of-range 3 is reported against edge itself.
    ExpectMessages({
        {"scene_edge.lua", "t.tape_id = 1", "tape01 needs a unique tape_id of 1 or 2"},
        {"scene_edge.lua", "t.tape_id = 3", "edge needs a unique tape_id of 1 or 2"},
        {"scene_edge.lua", "t.playback_min = 60", "Veyl edge needs a valid playback date, time and tape_duration_sec"},
        // The street check comes before the tape check, which comes before the clock checks.
        {"scene_edge.lua", "t.tape_scene = false", "Veyl needs a playback scene for each tape"},
        {"scene_street.lua", "t.npcs[1].pos = {-1.6, 0.14, -4.6}",
         "Veyl street needs a reachable booth with cradle and handset, a guard, a clear walking route and a guarded entrance"},
        {"scene_street.lua", "t.npcs = {} t.key = 'x'",
         "Veyl street needs a reachable booth with cradle and handset, a guard, a clear walking route and a guarded entrance"},
        {"scene_street.lua", "t.props[2].model = nil",
         "Veyl street needs a reachable booth with cradle and handset, a guard, a clear walking route and a guarded entrance"},
        {"scene_apartment.lua", "t.props[1].interact_radius = 0", "Veyl apartment wall_clock needs positive scale and interact_radius"},
        {"scene_apartment.lua", "t.props[#t.props + 1] = t.props[1]", "Veyl apartment needs one prop with tag and interact set to wall_clock"},
        {"scene_apartment.lua", "t.props[1].interact = 'clock'", "Veyl apartment needs one prop with tag and interact set to wall_clock"},
    });
    // Either patch alone gives its own message. With both in place only the street message may
    // appear, which fixes the order of the two checks.
    GameFolder both;
    both.Patch("scene_edge.lua", "t.tape_scene = false");
    both.Patch("scene_street.lua", "t.npcs = {}");
    EXPECT_EQ(both.LoadError(),
              "Veyl street needs a reachable booth with cradle and handset, a guard, a clear walking route and a guarded entrance");
}

TEST(VeylScenes, OverlaysReplaceFourListsWhole) {
    GameFolder folder;
    folder.Write("edits_maint.lua", R"(return {
        key = "other", props = {}, lights = 3, npcs = { { kind = "trench", pos = {9, 0.14, -9} } },
        wires = {}, sky = { color = {1, 0, 0} }, spawn = { pos = {5, 5, 5} } })");
    // A second, untouched folder supplies the baseline, so the comparisons survive edits to the
    // shipped scenes.
    const GameData shipped = GameFolder().Load();
    const GameData data = folder.Load();
    const SceneData& maint = data.scenes[4];
    const SceneData& before = shipped.scenes[4];
    // Props, lights and npcs are taken from the overlay, and lights = 3 counts as an empty list.
    // Triggers are absent there and keep the shipped count; wires, sky, spawn and key are present
    // but must have no effect.
    EXPECT_TRUE(maint.props.empty());
    EXPECT_TRUE(maint.lights.empty());
    ASSERT_EQ(maint.npcs.size(), 1u);
    EXPECT_FLOAT_EQ(maint.npcs[0].pos.x, 9);
    EXPECT_FLOAT_EQ(maint.npcs[0].head_turn_rate, 2.5f);  // head settings come from the merged list
    EXPECT_EQ(maint.triggers.size(), before.triggers.size());
    EXPECT_EQ(maint.wires.size(), before.wires.size());
    EXPECT_FLOAT_EQ(maint.sky_color.x, before.sky_color.x);
    EXPECT_FLOAT_EQ(maint.spawn.pos.x, before.spawn.pos.x);
    EXPECT_EQ(maint.key, "maint");
}

// Checks run on the merged lists, so an overlay can make a valid scene fail.
TEST(VeylScenes, OverlayListsFeedTheChecks) {
    GameFolder empty;
    empty.Write("edits_street.lua", "return { props = {} }");
    EXPECT_EQ(empty.LoadError(),
              "Veyl street needs a reachable booth with cradle and handset, a guard, a clear walking route and a guarded entrance");
    GameFolder kind;
    kind.Write("edits_minimart.lua", "return { npcs = { { kind = 'ghost' } } }");
    EXPECT_EQ(kind.LoadError(), "Veyl rules.lua needs npc_head.ghost");
    GameFolder tape;
    // The overlay goes through the scene checks itself, under its own key, although neither key
    // nor tape_scene is merged into the scene.
    tape.Write("edits_maint.lua", "return { key = 'mine', tape_scene = true }");
    EXPECT_EQ(tape.LoadError(), "Veyl mine needs a valid playback date, time and tape_duration_sec");
    GameFolder broken;
    broken.Write("edits_maint.lua", "return 1");
    EXPECT_EQ(broken.LoadError(), "Veyl script edits_maint.lua: expected a table return");
}

TEST(VeylScenes, OnlyTheLooseOverlayCountsAndTheModTextRuns) {
    GameFolder modOnly;
    modOnly.Spec().mod = "m";
    modOnly.WriteFile("Mods/m/Scripts/edits_street.lua", "return { props = {} }");
    // An empty string means the load succeeded. The same text as a loose file fails the street
    // check in the test above, so this shows the mod's copy was not used.
    EXPECT_EQ(modOnly.LoadError(), "");

    GameFolder both;
    both.Spec().mod = "m";
    // The loose file only has to exist: its presence turns the overlay on, and the mod's text is
    // then what runs. The empty lights list can only come from the mod's copy.
    both.Write("edits_street.lua", "return {}");
    both.WriteFile("Mods/m/Scripts/edits_street.lua", "return { lights = {} }");
    const GameData data = both.Load();
    EXPECT_TRUE(data.scenes[1].lights.empty());
    EXPECT_FALSE(data.scenes[1].props.empty());
}

TEST(VeylScenes, KeylessSceneLooksForEditsScene) {
    GameFolder folder;
    // With no key the scene is called "scene", and the overlay file name follows that key, not the
    // script's name. The title is still read from the script.
    folder.Patch("scene_maint.lua", "t.key = nil");
    folder.Write("edits_scene.lua", "return { props = {} }");
    const GameData data = folder.Load();
    EXPECT_EQ(data.scenes[4].key, "scene");
    EXPECT_EQ(data.scenes[4].title, "Maintenance");
    EXPECT_TRUE(data.scenes[4].props.empty());
}

}  // namespace
