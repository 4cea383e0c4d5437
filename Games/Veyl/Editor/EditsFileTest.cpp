// The edits overlay: its exact text, that the loader reads every value back, keys that would
// leave the Scripts folder, revert, and the hand-over to the scene-sync tool.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Engine/Platform/AtomicFile.h"
#include "Engine/Testing/PlantedLinks.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Veyl/Data/DataFixture.h"
#include "Games/Veyl/Editor/WorldEditor.h"

namespace {

using namespace Veyl;
namespace fs = std::filesystem;
using Vorn::Testing::ReadBytes;
using Vorn::Testing::TempDir;
using Vorn::Testing::WriteBytes;

// The edits file is checked from both ends: its text is compared line by line, and a saved scene
// is loaded again through the game's own loader and compared field by field. The other tests work
// on temporary folders and cover refused keys, a write that fails, revert and the call of the
// scene-sync tool. That tool is first a real Python script that records its arguments, then a
// function put in its place. The text of kHead belongs to the "maint" key, so tests that use it
// must give the scene that key.
const std::string kHead =
    "-- Saved by VEYL In-Game 3D Editor (F2) / Blender Sync \xE2\x80\x94 auto-loads over scene_maint.lua!\n"
    "return {\n"
    "  key = \"maint\",\n";

// The folder given here stands for the game's own, so Scripts and Tools are looked up below it.
Vorn::Games::GameSpec SpecAt(const fs::path& dir) {
    Vorn::Games::GameSpec spec;
    spec.id = "veyl";
    spec.dir = dir;
    return spec;
}

// Splits at line feeds and drops them. Text after the last line feed would be lost, so this relies
// on the file ending with one.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        out.push_back(text.substr(start, nl - start));
    return out;
}

TEST(VeylEdits, EmptySceneWritesFourEmptySections) {
    SceneData scene;
    scene.key = "maint";
    // All four sections are written even when they are empty.
    EXPECT_EQ(EditsText(scene), kHead +
                                    "  props = {\n  },\n"
                                    "  npcs = {\n  },\n"
                                    "  triggers = {\n  },\n"
                                    "  lights = {\n  },\n"
                                    "}\n");
}

TEST(VeylEdits, LinesByteForByte) {
    SceneData scene;
    scene.key = "maint";
    // Each call starts from a default prop and changes only what the lambda names, so an expected
    // line shows the effect of those changes alone.
    auto prop = [&](auto edit) {
        PropDef p;
        edit(p);
        scene.props.push_back(p);
    };
    prop([](PropDef&) {});
    // This is the first alpha that counts as opaque: the writer tests for less than 0.995, so the
    // line equals the default one.
    prop([](PropDef& p) { p.alpha = 0.995f; });
    // Just below the limit, so alpha is written. The shadow is switched off and has to appear as
    // well.
    prop([](PropDef& p) { p.alpha = 0.99f; p.cast_shadow = false; });
    // 0.005 away from the default of 1.25 and so within the tolerance: nothing is written. The
    // next prop, 0.05 away, gets its gain.
    prop([](PropDef& p) { p.emissive_gain = 1.255f; });
    prop([](PropDef& p) { p.emissive_gain = 1.3f; });
    // 0.125 is written in full here, while the gain above is cut to two decimals; the two go
    // through different formatters.
    prop([](PropDef& p) { p.alpha = 0.125f; p.cast_shadow = false; });
    prop([](PropDef& p) { p.tag = "say \"hi\" \\ bye"; });
    // An unlit prop that still casts and receives: the reader's defaults are false for both.
    prop([](PropDef& p) { p.model = "apt_tv"; p.unlit = true; });
    // A tiled floor with its surface values.
    prop([](PropDef& p) {
        p.shape = "floor_quad";
        p.tex = "carpet";
        p.uv_scale = {4, 2.5f};
        p.uv_world = 1;
        p.ao_bottom = 0.5f;
        p.ao_top = 0.75f;
        p.spec = 0.3f;
        p.shininess = 40;
        p.bump = 0.25f;
        p.rim = 0.1f;
    });
    // A model prop with most of the optional fields set, which also fixes the order in which they
    // are written.
    prop([](PropDef& p) {
        p.model = "item_keypad";
        p.pos = {1.25f, -2, 3.5f};
        p.rot = {0, 90, 0};
        p.scale = {2, 2, 2};
        p.color = {0.5f, 0.25f, 1};
        p.emissive = {1, 0, 0};
        p.alpha_cutoff = 0.5f;
        p.additive = true;
        p.cast_shadow = false;
        p.solid = true;
        p.collider = {1, 2, 3};
        p.interact = "keypad";
        p.interact_radius = 1.2f;
        p.hide_if = "a";
        p.min_loop = 2;
        // The test is for not zero, so a negative limit is written too.
        p.max_loop = -1;
        p.only_if = "b";
    });
    NpcDef npc;
    npc.pos = {1, 0, -2};
    npc.yaw = 200;
    scene.npcs.push_back(npc);
    TriggerDef t;
    // Appears as target=5 in the file, which counts areas from 1.
    t.target = 4;
    t.entry = "from_street";
    t.require = "keypad_unlocked";
    scene.triggers.push_back(t);
    // A default trigger still writes its empty entry, but has no require field.
    scene.triggers.push_back(TriggerDef{});
    LightDef l;
    l.flicker = 0.1f;
    scene.lights.push_back(l);
    // The same light is added twice, first without and then with a tag, so the two lines differ in
    // the tag alone.
    l.tag = "lamp";
    scene.lights.push_back(l);

    const std::vector<std::string> lines = Lines(EditsText(scene));
    const std::vector<std::string> want = {
        "    { pos={0.000, 0.000, 0.000}, shape=\"box\", tex=\"white\", size={1.000, 1.000, 1.000} },",
        "    { pos={0.000, 0.000, 0.000}, shape=\"box\", tex=\"white\", size={1.000, 1.000, 1.000} },",
        "    { pos={0.000, 0.000, 0.000}, shape=\"box\", tex=\"white\", size={1.000, 1.000, 1.000}, alpha=0.99, "
        "cast_shadow=false },",
        "    { pos={0.000, 0.000, 0.000}, shape=\"box\", tex=\"white\", size={1.000, 1.000, 1.000} },",
        "    { pos={0.000, 0.000, 0.000}, shape=\"box\", tex=\"white\", size={1.000, 1.000, 1.000}, "
        "emissive_gain=1.30 },",
        "    { pos={0.000, 0.000, 0.000}, shape=\"box\", tex=\"white\", size={1.000, 1.000, 1.000}, alpha=0.125, "
        "cast_shadow=false },",
        "    { pos={0.000, 0.000, 0.000}, shape=\"box\", tex=\"white\", size={1.000, 1.000, 1.000}, "
        "tag=\"say \\\"hi\\\" \\\\ bye\" },",
        "    { pos={0.000, 0.000, 0.000}, model=\"apt_tv\", scale={1.000, 1.000, 1.000}, unlit=true, "
        "cast_shadow=true, receive_shadow=true },",
        "    { pos={0.000, 0.000, 0.000}, shape=\"floor_quad\", tex=\"carpet\", size={1.000, 1.000, 1.000}, "
        "uv_scale={4, 2.5}, uv_world=1, ao_bottom=0.5, ao_top=0.75, spec=0.3, shininess=40, bump=0.25, rim=0.1 },",
        "    { pos={1.250, -2.000, 3.500}, model=\"item_keypad\", rot={0.000, 90.000, 0.000}, "
        "scale={2.000, 2.000, 2.000}, color={0.500, 0.250, 1.000}, emissive={1.000, 0.000, 0.000}, "
        "alpha_cutoff=0.5, additive=true, cast_shadow=false, solid=true, collider={1.000, 2.000, 3.000}, "
        "interact=\"keypad\", interact_radius=1.2, hide_if=\"a\", min_loop=2, max_loop=-1, only_if=\"b\" },",
    };
    // Four lines come before the props: the comment, return, the key and the opening of the
    // section. Thirteen follow them, listed in tail below.
    ASSERT_EQ(lines.size(), 4 + want.size() + 13u);
    EXPECT_EQ(lines[3], "  props = {");
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(lines[4 + i], want[i]) << i;
    const std::vector<std::string> tail = {
        "  },",
        "  npcs = {",
        "    { kind=\"trench\", model=\"npc_trenchcoat\", pos={1.000, 0.000, -2.000}, yaw=200, scale=1 },",
        "  },",
        "  triggers = {",
        "    { pos={0.000, 0.000, 0.000}, radius=1.4, target=5, entry=\"from_street\", mode=\"both\", sound=0, "
        "require=\"keypad_unlocked\" },",
        "    { pos={0.000, 0.000, 0.000}, radius=1.4, target=1, entry=\"\", mode=\"both\", sound=0 },",
        "  },",
        "  lights = {",
        "    { pos={0.000, 0.000, 0.000}, color={1.000, 1.000, 1.000}, radius=6, flicker=0.1 },",
        "    { pos={0.000, 0.000, 0.000}, color={1.000, 1.000, 1.000}, radius=6, flicker=0.1, tag=\"lamp\" },",
        "  },",
        "}",
    };
    for (size_t i = 0; i < tail.size(); ++i) EXPECT_EQ(lines[4 + want.size() + i], tail[i]) << i;
}

// Compares what the file is meant to carry. Fields the writer leaves out on purpose are compared
// only where they were written.
void ExpectSameProp(const PropDef& a, const PropDef& b) {
    // Turns a vector into a list of floats, which can be compared as a whole and is printed when a
    // check fails.
    auto v = [](const Vec3& x) { return std::vector<float>{x.x, x.y, x.z}; };
    // Compared exactly, though the file keeps three decimals. This holds for values such as 0.125
    // or -2.25; one with more decimals would fail here.
    EXPECT_EQ(v(a.pos), v(b.pos));
    EXPECT_EQ(v(a.scale), v(b.scale));
    EXPECT_EQ(v(a.rot), v(b.rot));
    EXPECT_EQ(a.model, b.model);
    // A model prop is saved without its shape and texture, so there is nothing to compare for
    // them.
    if (a.model.empty()) {
        EXPECT_EQ(a.tex, b.tex);
        EXPECT_EQ(a.shape, b.shape);
    }
    EXPECT_EQ(v(a.color), v(b.color));
    EXPECT_EQ(v(a.emissive), v(b.emissive));
    EXPECT_FLOAT_EQ(a.emissive_gain, b.emissive_gain);
    EXPECT_EQ(a.uv_scale, b.uv_scale);
    EXPECT_EQ(a.uv_world, b.uv_world);
    EXPECT_FLOAT_EQ(a.alpha, b.alpha);
    EXPECT_FLOAT_EQ(a.alpha_cutoff, b.alpha_cutoff);
    EXPECT_EQ(a.unlit, b.unlit);
    EXPECT_EQ(a.additive, b.additive);
    EXPECT_EQ(a.cast_shadow, b.cast_shadow);
    EXPECT_EQ(a.receive_shadow, b.receive_shadow);
    EXPECT_FLOAT_EQ(a.ao_bottom, b.ao_bottom);
    EXPECT_FLOAT_EQ(a.ao_top, b.ao_top);
    EXPECT_FLOAT_EQ(a.spec, b.spec);
    EXPECT_FLOAT_EQ(a.shininess, b.shininess);
    EXPECT_FLOAT_EQ(a.bump, b.bump);
    EXPECT_FLOAT_EQ(a.rim, b.rim);
    EXPECT_EQ(a.solid, b.solid);
    EXPECT_EQ(v(a.collider), v(b.collider));
    EXPECT_EQ(a.tag, b.tag);
    EXPECT_EQ(a.interact, b.interact);
    // The radius is saved only along with an interaction.
    if (!a.interact.empty()) EXPECT_FLOAT_EQ(a.interact_radius, b.interact_radius);
    EXPECT_EQ(a.hide_if, b.hide_if);
    EXPECT_EQ(a.only_if, b.only_if);
    EXPECT_EQ(a.min_loop, b.min_loop);
    EXPECT_EQ(a.max_loop, b.max_loop);
}

TEST(VeylEdits, SavedSceneLoadsBackEqual) {
    Veyl::Testing::GameFolder folder;
    GameData before = folder.Load();
    // A copy, so that the additions below do not touch the data as loaded.
    SceneData scene = before.scenes[4];
    // The index 4 and the file name used further down both depend on this being the "maint" scene.
    ASSERT_EQ(scene.key, "maint");
    // Every kind of value the file carries, on top of what the shipped scene holds.
    PropDef p;
    p.shape = "quad";
    p.tex = "painting";
    p.pos = {0.125f, 1.5f, -2.25f};
    p.rot = {10, 20, 30};
    p.scale = {0.5f, 2, 3};
    p.color = {0.25f, 0.5f, 0.75f};
    p.emissive = {0.125f, 0, 1};
    // Far enough from 1.25 to be written, and exact with two decimals.
    p.emissive_gain = 2.5f;
    p.uv_scale = {3, 0.5f};
    p.uv_world = 1;
    p.alpha = 0.99f;
    p.alpha_cutoff = 0.25f;
    // An unlit prop is read back with both shadow flags off unless the file says otherwise, so the
    // two set to true here show that they are written.
    p.unlit = true;
    p.cast_shadow = true;
    p.receive_shadow = true;
    p.ao_bottom = 0.6f;
    p.ao_top = 0.9f;
    p.spec = 0.5f;
    p.shininess = 64;
    p.bump = 0.125f;
    p.rim = 0.375f;
    p.solid = true;
    p.collider = {1, 0.5f, 2};
    // Has to be escaped on the way out and restored by the loader.
    p.tag = "q\"uote\\slash";
    p.interact = "look";
    p.interact_radius = 3.5f;
    p.hide_if = "h";
    p.only_if = "o";
    p.min_loop = 2;
    p.max_loop = 5;
    scene.props.push_back(p);
    PropDef additive;
    additive.model = "apt_tv";
    // The opposite mix: additive light turns the shadow default off, so the true has to be
    // written, and receiving is switched off by hand.
    additive.additive = true;
    additive.cast_shadow = true;
    additive.receive_shadow = false;
    scene.props.push_back(additive);
    NpcDef npc;
    npc.kind = "cashier";
    npc.model = "npc_cashier";
    npc.pos = {1, 2, 3};
    npc.yaw = -45.5f;
    npc.scale = 1.25f;
    scene.npcs.push_back(npc);
    TriggerDef t;
    t.pos = {4, 0, -1};
    t.radius = 2.5f;
    // Written as 4 and read back as 3, so the writer's step up and the loader's step down have to
    // cancel out.
    t.target = 3;
    t.entry = "back";
    t.mode = "walk";
    t.sound = 2;
    t.require = "keypad_unlocked";
    scene.triggers.push_back(t);
    LightDef l;
    l.pos = {0, 3, 0};
    l.color = {0.5f, 0.25f, 0.125f};
    l.radius = 12.5f;
    l.flicker = 0.05f;
    l.tag = "bulb";
    scene.lights.push_back(l);

    WorldEditor editor;
    const Vorn::Games::GameSpec s = folder.Spec();
    ASSERT_TRUE(editor.SaveEdits(s, scene));
    EXPECT_EQ(editor.status, "SAVED -> Games/Veyl/Scripts/edits_maint.lua !");
    // Setting a status also starts its timer, and the window shows the text while the timer is
    // above zero.
    EXPECT_FLOAT_EQ(editor.statusTimer, 4.5f);
    // No temporary file may be left beside the finished one.
    for (const auto& entry : fs::directory_iterator(s.dir / "Scripts"))
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();

    // A second load from the same folder, which now holds the edits file; the scene it gives must
    // be the edited one.
    const GameData after = folder.Load();
    const SceneData& back = after.scenes[4];
    ASSERT_EQ(back.props.size(), scene.props.size());
    // The order counts too: each prop is compared with the one at the same index.
    for (size_t i = 0; i < scene.props.size(); ++i) {
        SCOPED_TRACE(i);
        ExpectSameProp(scene.props[i], back.props[i]);
    }
    ASSERT_EQ(back.npcs.size(), scene.npcs.size());
    for (size_t i = 0; i < scene.npcs.size(); ++i) {
        EXPECT_EQ(back.npcs[i].kind, scene.npcs[i].kind);
        EXPECT_EQ(back.npcs[i].model, scene.npcs[i].model);
        EXPECT_FLOAT_EQ(back.npcs[i].pos.z, scene.npcs[i].pos.z);
        EXPECT_FLOAT_EQ(back.npcs[i].yaw, scene.npcs[i].yaw);
        EXPECT_FLOAT_EQ(back.npcs[i].scale, scene.npcs[i].scale);
    }
    ASSERT_EQ(back.triggers.size(), scene.triggers.size());
    for (size_t i = 0; i < scene.triggers.size(); ++i) {
        const TriggerDef &a = scene.triggers[i], &b = back.triggers[i];
        EXPECT_EQ(std::vector<float>({a.pos.x, a.pos.y, a.pos.z}), std::vector<float>({b.pos.x, b.pos.y, b.pos.z}));
        EXPECT_FLOAT_EQ(a.radius, b.radius);
        EXPECT_EQ(a.target, b.target);
        EXPECT_EQ(a.entry, b.entry);
        EXPECT_EQ(a.mode, b.mode);
        EXPECT_EQ(a.sound, b.sound);
        EXPECT_EQ(a.require, b.require);
    }
    ASSERT_EQ(back.lights.size(), scene.lights.size());
    for (size_t i = 0; i < scene.lights.size(); ++i) {
        const LightDef &a = scene.lights[i], &b = back.lights[i];
        EXPECT_EQ(std::vector<float>({a.pos.x, a.pos.y, a.pos.z, a.color.x, a.color.y, a.color.z}),
                  std::vector<float>({b.pos.x, b.pos.y, b.pos.z, b.color.x, b.color.y, b.color.z}));
        EXPECT_FLOAT_EQ(a.radius, b.radius);
        EXPECT_FLOAT_EQ(a.flicker, b.flicker);
        EXPECT_EQ(a.tag, b.tag);
    }
    // Saving what was read writes the same bytes again.
    const std::string first = ReadBytes(s.dir / "Scripts/edits_maint.lua");
    // Shows that formatting loses nothing more the second time: repeated saves do not make the
    // values drift.
    EXPECT_EQ(EditsText(back), first);
}

TEST(VeylEdits, KeysThatLeaveTheScriptsFolderWriteAndDeleteNothing) {
    TempDir dir("veyl-edits");
    const fs::path game = dir / "Games/Veyl";
    // The folder edits_x has to exist for the first key to lead anywhere:
    // Scripts/edits_x/../../victim.lua is then victim.lua in the game folder.
    fs::create_directories(game / "Scripts/edits_x");
    WriteBytes(game / "victim.lua", "keep");
    WriteBytes(dir / "edits_up.lua", "keep");
    const Vorn::Games::GameSpec spec = SpecAt(game);
    // Each key holds a slash, a backslash or "..", and one of these is enough to be refused.
    for (const char* key : {"x/../../victim", "../../edits_up", "..", "a\\b", "x/y"}) {
        SCOPED_TRACE(key);
        SceneData scene;
        scene.key = key;
        WorldEditor editor;
        EXPECT_FALSE(editor.SaveEdits(spec, scene));
        // A search that may match at position 0 only, so this asks whether the status begins with
        // these words; the path after them differs for each key.
        EXPECT_EQ(editor.status.rfind("FAILED to write ", 0), 0u) << editor.status;
        bool reload = false;
        // The revert runs with the same key, and the two files checked below show that it deletes
        // nothing.
        editor.RevertEdits(spec, scene, reload);
    }
    EXPECT_EQ(ReadBytes(game / "victim.lua"), "keep");
    EXPECT_EQ(ReadBytes(dir / "edits_up.lua"), "keep");
    // Only regular files are counted, so the folders made above do not matter; the two are the
    // ones written at the start.
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir.Path()))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 2u) << "nothing written anywhere";
}

TEST(VeylEdits, FailedWriteKeepsTheOldFile) {
    TempDir dir("veyl-edits");
    const Vorn::Games::GameSpec spec = SpecAt(dir.Path());
    // The old content must outlive the failed save, which shows that the new text is not written
    // directly over it.
    WriteBytes(dir / "Scripts/edits_maint.lua", "old edits");
    Vorn::Util::FailNextReplaceForTesting();  // the finished file cannot be moved into place
    SceneData scene;
    scene.key = "maint";
    WorldEditor editor;
    EXPECT_FALSE(editor.SaveEdits(spec, scene));
    // The window's status names the path only; the cause goes to the console.
    EXPECT_EQ(editor.status, "FAILED to write " + (dir / "Scripts/edits_maint.lua").string());
    EXPECT_EQ(ReadBytes(dir / "Scripts/edits_maint.lua"), "old edits");
}

TEST(VeylEdits, RevertDeletesTheFileAndAsksForAReload) {
    TempDir dir("veyl-edits");
    const Vorn::Games::GameSpec spec = SpecAt(dir.Path());
    SceneData scene;
    scene.key = "street";
    WorldEditor editor;
    ASSERT_TRUE(editor.SaveEdits(spec, scene));
    ASSERT_TRUE(fs::exists(dir / "Scripts/edits_street.lua"));
    // There is no prop at this index in the empty scene. The pair is set just to see the revert
    // clear it.
    editor.selectionKind = 1;
    editor.selectionIndex = 0;
    for (int round = 0; round < 2; ++round) {  // the second time there is no file
        bool reload = false;
        // Set to zero so that 4.5 afterwards can come only from this round's status.
        editor.statusTimer = 0;
        editor.RevertEdits(spec, scene, reload);
        EXPECT_TRUE(reload);
        EXPECT_EQ(editor.selectionKind, 0);
        EXPECT_EQ(editor.selectionIndex, -1);
        EXPECT_EQ(editor.status, "Reverted to original scene_street.lua");
        EXPECT_FLOAT_EQ(editor.statusTimer, 4.5f);
        EXPECT_FALSE(fs::exists(dir / "Scripts/edits_street.lua"));
    }
}

TEST(VeylEdits, ToolGetsTheKeyAsOneArgument) {
    TempDir dir("veyl-edits");
    const Vorn::Games::GameSpec spec = SpecAt(dir.Path());
    // A stand-in tool that records what it was given and fails when told to.
    WriteBytes(dir / "Tools/blender_scene_sync.py",
               "import sys, pathlib\n"
               "pathlib.Path(sys.argv[0]).with_name('args.txt').write_text('\\n'.join(sys.argv[1:]))\n"
               "sys.exit(0 if sys.argv[1] == 'export' else 3)\n");
    SceneData scene;
    // Full of characters a shell would act on, but without a slash, a backslash or "..", so the
    // key is accepted for saving as well.
    scene.key = "$(touch x) `touch y` 'single' \"double\" ; touch z";
    WorldEditor editor;
    const fs::path before = fs::current_path();
    // If a shell did run the touch commands, their files would land in the current folder, so that
    // is moved into the temporary one and put back after the call.
    fs::current_path(dir.Path());
    editor.ExportToBlender(spec, scene);
    fs::current_path(before);
    // Two lines, the verb and then the key unchanged: it was neither split at its blanks nor
    // stripped of its quotes.
    EXPECT_EQ(ReadBytes(dir / "Tools/args.txt"), "export\n" + scene.key);
    EXPECT_EQ(editor.status, "Exported -> build/blender/veyl_" + scene.key + ".gltf");
    EXPECT_TRUE(fs::exists(dir / "Scripts" / ("edits_" + scene.key + ".lua"))) << "saved first";
    for (const char* name : {"x", "y", "z"}) {
        EXPECT_FALSE(fs::exists(dir / name)) << name;
        EXPECT_FALSE(fs::exists(before / name)) << name;
    }

    bool reload = false;
    editor.ImportFromBlender(spec, scene, reload);
    // The exit code 3 is not zero, so no reload is asked for.
    EXPECT_FALSE(reload);
    EXPECT_EQ(editor.status, "Blender import failed (export from Blender first)");
    EXPECT_EQ(ReadBytes(dir / "Tools/args.txt"), "import\n" + scene.key);

    // A save that fails does not stop the export; a tool that cannot start is a failed export.
    std::vector<std::string> seen;
    // From here on no process is started: the function records the arguments and returns the exit
    // code itself.
    editor.runTool = [&](const std::vector<std::string>& argv) {
        seen = argv;
        return 0;
    };
    // With a plain file named Scripts, the edits file has no folder to go into, so the save has to
    // fail.
    fs::remove_all(dir / "Scripts");
    WriteBytes(dir / "Scripts", "a file where the folder should be");
    scene.key = "street";
    editor.ExportToBlender(spec, scene);
    // The status of the failed save has been replaced by that of the export.
    EXPECT_EQ(editor.status, "Exported -> build/blender/veyl_street.gltf");
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], "python3");
    EXPECT_EQ(seen[1], (dir / "Tools/blender_scene_sync.py").string());
    EXPECT_EQ(seen[2], "export");
    EXPECT_EQ(seen[3], "street");
    // A negative code stands for a tool that could not be started, and any code other than 0
    // counts as a failed export.
    editor.runTool = [](const std::vector<std::string>&) { return -1; };
    editor.ExportToBlender(spec, scene);
    EXPECT_EQ(editor.status, "Blender export failed (check console)");
    editor.runTool = [](const std::vector<std::string>&) { return 0; };
    editor.ImportFromBlender(spec, scene, reload);
    // reload was still false from the failed import, so this import has raised it.
    EXPECT_TRUE(reload);
    EXPECT_EQ(editor.status, "Synced Blender edits -> reloaded live!");
}

}  // namespace

TEST(VeylEdits, PlantedLinksAreNeverWrittenThrough) {
    TempDir dir("veyl-edits");
    const Vorn::Games::GameSpec spec = SpecAt(dir.Path());
    // Set up before the save, around the very path that SaveEdits will write.
    Vorn::Testing::PlantedLinks links(dir / "Scripts/edits_maint.lua");
    SceneData scene;
    scene.key = "maint";
    WorldEditor editor;
    // The save has to succeed with the links in place, not merely refuse to write.
    EXPECT_TRUE(editor.SaveEdits(spec, scene)) << editor.status;
    EXPECT_EQ(links.Damage(), "");
}
