// The scene-sync tool (Games/Veyl/Tools/blender_scene_sync.py) on a copy of the game folder:
// export and import give back the editor's edits file byte for byte, a node moved in the glTF
// moves its prop, and odd keys stay arguments.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Engine/Testing/TestSupport.h"
#include "Games/Veyl/Data/DataFixture.h"
#include "Games/Veyl/Editor/WorldEditor.h"

namespace {

using namespace Veyl;
namespace fs = std::filesystem;
using Vorn::Testing::ProcessOptions;
using Vorn::Testing::ProcessResult;
using Vorn::Testing::ReadBytes;
using Vorn::Testing::TempDir;

class VeylBlenderSync : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path shipped = Vorn::Testing::SourceDir() / "Games/Veyl";
        fs::copy(shipped / "Maps", folder.Path() / "Maps", fs::copy_options::recursive);
        fs::copy(shipped / "Tools", folder.Path() / "Tools", fs::copy_options::recursive);
    }
    ProcessResult Tool(const std::string& verb, const std::string& key) {
        ProcessOptions options;
        options.workingDir = work.Path();
        options.timeoutMs = 60000;
        return Vorn::Testing::RunProcess(
            {"python3", (folder.Path() / "Tools/blender_scene_sync.py").string(), verb, key}, options);
    }
    // Edits the exported glTF as a Python snippet would, with `g` the parsed file.
    void EditGltf(const std::string& python) {
        const std::string code = "import json, sys\np = sys.argv[1]\ng = json.load(open(p))\n" + python +
                                 "\njson.dump(g, open(p, 'w'))\n";
        const ProcessResult r = Vorn::Testing::RunProcess({"python3", "-c", code, Gltf().string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    fs::path Gltf() const { return work / "build/blender/veyl_street.gltf"; }
    fs::path Edits() const { return folder.Path() / "Scripts/edits_street.lua"; }

    Veyl::Testing::GameFolder folder;
    TempDir work{"veyl-sync-work"};
};

TEST_F(VeylBlenderSync, RoundTripAndAMovedNode) {
    // The editor saves the street with a prop of every kind of value.
    GameData data = folder.Load();
    SceneData street = data.scenes[1];
    PropDef p;
    p.shape = "floor_quad";
    p.tex = "carpet";
    p.pos = {1.5f, 0.14f, -2};
    p.rot = {15, 30, 45};
    p.uv_scale = {4, 4};
    p.alpha = 0.5f;
    p.unlit = true;
    p.cast_shadow = true;
    p.tag = "tile \"a\" \\ b";
    p.min_loop = 2;
    street.props.push_back(p);
    WorldEditor editor;
    ASSERT_TRUE(editor.SaveEdits(folder.Spec(), street));
    const std::string saved = ReadBytes(Edits());

    ProcessResult r = Tool("export", "street");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    const std::string gltf = ReadBytes(Gltf());
    EXPECT_NE(gltf.find("\"veyl_map\""), std::string::npos) << "the map's meshes come along";
    EXPECT_NE(gltf.find("data:application/octet-stream;base64,"), std::string::npos);
    size_t props = 0;
    for (size_t at = 0; (at = gltf.find("\"veyl_kind\": \"prop\"", at)) != std::string::npos; ++at) ++props;
    EXPECT_EQ(props, street.props.size());

    r = Tool("import", "street");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(ReadBytes(Edits()), saved);

    // Blender writes the file again: float noise on every place, flags as numbers; one prop
    // (the keypad, index 4) is moved and turned back to no turn, the guard turned to face +x.
    EditGltf(
        "for n in g['nodes']:\n"
        "    e = n.get('extras', {})\n"
        "    if 'translation' in n: n['translation'] = [c * (1 + 3e-8) for c in n['translation']]\n"
        "    if 'solid' in e: e['solid'] = int(e['solid'])\n"
        "    if e.get('veyl_kind') == 'prop' and e.get('veyl_index') == 4:\n"
        "        n['translation'][0] += 1.0\n"
        "        n.pop('rotation', None)\n"
        "    if e.get('veyl_kind') == 'npc':\n"
        "        n['rotation'] = [0.0, 0.7071067811865476, 0.0, 0.7071067811865476]\n");
    r = Tool("import", "street");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    const GameData back = folder.Load();
    const SceneData& s = back.scenes[1];
    ASSERT_EQ(s.props.size(), street.props.size());
    EXPECT_FLOAT_EQ(s.props[4].pos.x, street.props[4].pos.x + 1);
    EXPECT_FLOAT_EQ(s.props[4].rot.y, 0.0f);
    EXPECT_NEAR(s.npcs[0].yaw, 90.0f, 1e-3f);
    // Everything else reads back as it was saved.
    SceneData expect = street;
    expect.props[4].pos.x = s.props[4].pos.x;
    expect.props[4].rot = s.props[4].rot;
    expect.npcs[0].yaw = s.npcs[0].yaw;
    EXPECT_EQ(EditsText(s), EditsText(expect));
}

TEST_F(VeylBlenderSync, FailuresAndOddKeys) {
    // Nothing to import yet.
    ProcessResult r = Tool("import", "street");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("blender_scene_sync: cannot read "), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(Edits()));
    // A glTF without our nodes changes nothing.
    ASSERT_EQ(Tool("export", "street").exitCode, 0);
    EditGltf("g['nodes'] = [n for n in g['nodes'] if 'veyl_index' not in n.get('extras', {})]");
    r = Tool("import", "street");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_FALSE(fs::exists(Edits()));

    for (const char* key : {"../street", "a/b", ".."}) {
        r = Tool("export", key);
        EXPECT_EQ(r.exitCode, 2) << key;
    }
    const std::string odd = "$(touch x) `touch y`; \"q\" 'r' z";
    r = Tool("export", odd);
    EXPECT_EQ(r.exitCode, 1) << "no such scene";
    for (const char* name : {"x", "y", "z"}) {
        EXPECT_FALSE(fs::exists(work / name)) << name;
        EXPECT_FALSE(fs::exists(folder.Path() / name)) << name;
    }
    EXPECT_EQ(Tool("bogus", "street").exitCode, 2);
}

}  // namespace
