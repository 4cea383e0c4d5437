// The shipped camp, chapters, kit, hearth and looks modules, and each of their checks failing on
// a copy changed in one place: a wrapper module requires the shipped file and changes one value
// before returning it. The readers run in the loader's order on one fresh set.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "Engine/Scripting/Sandbox.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Nivo/Data/GameData.h"
#include "Games/Nivo/Data/Tables.h"

namespace fs = std::filesystem;
using namespace Nivo;
using namespace Nivo::Lua;

namespace {

const fs::path kShipped = fs::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts";
const char* const kModules[] = {"tuning", "camp", "chapters", "kit", "hearth", "looks"};

void ReadModule(Tables& set, const std::string& name) {
    const Field view = LoadModule(set, name);
    if (name == "tuning") ReadTuning(view, set);
    if (name == "camp") ReadCamp(view, set);
    if (name == "chapters") ReadChapters(view, set);
    if (name == "kit") ReadKit(view, set);
    if (name == "hearth") ReadHearth(view, set);
    if (name == "looks") ReadLooks(view, set);
}

struct MetaData : ::testing::Test {
    Vorn::Testing::TempDir dir{"nivo-meta"};
    fs::path savedFolder;

    void SetUp() override {
        savedFolder = ScriptsFolder;
        ScriptsFolder = dir.Path();
    }
    void TearDown() override { ScriptsFolder = savedFolder; }

    // Reads every module up to and including target, target changed by the Lua statements in
    // change (t is its table).
    void Read(Tables& set, const std::string& target, const std::string& change) {
        for (const char* m : kModules) {
            const std::string name = m;
            Vorn::Testing::WriteBytes(dir / ("shipped_" + name + ".lua"),
                                      Vorn::Testing::ReadBytes(kShipped / (name + ".lua")));
            Vorn::Testing::WriteBytes(dir / (name + ".lua"), "local t = require('shipped_" + name + "')\n" +
                                                                 (name == target ? change : "") + "\nreturn t");
        }
        Vorn::Scripts::InstructionBudget budget(set.lua, 20000000);
        for (const char* m : kModules) {
            ReadModule(set, m);
            if (m == target) break;
        }
    }
    std::string Fails(const std::string& target, const std::string& change) {
        Tables set;
        try {
            Read(set, target, change);
        } catch (const Error& e) {
            return e.what();
        }
        return "(no error)";
    }
    void ExpectFaults(const std::string& target, const std::vector<std::pair<std::string, std::string>>& cases) {
        for (const auto& [change, message] : cases)
            EXPECT_EQ(Fails(target, change), target + ".lua: " + message) << change;
    }
};

TEST_F(MetaData, ShippedModulesReadWholeAndTheirTextsOutliveTheLuaValues) {
    ScriptsFolder = kShipped;
    Tables set;
    {
        Vorn::Scripts::InstructionBudget budget(set.lua, 20000000);
        for (const char* m : kModules) ReadModule(set, m);
    }
    std::vector<std::string> before;
    const Tuning& t = set.tuning;
    const GameData& d = set.data;
    auto snapshot = [&] {
        std::vector<std::string> out;
        for (const PadSpec& p : t.pads) out.push_back(std::string(p.id) + p.label);
        for (const char* c : t.survivors.coats) out.push_back(c);
        for (const ChapterSpec& c : d.chapters) out.push_back(std::string(c.name) + c.story + c.goal);
        for (const auto& names : d.survivor_names)
            for (const char* n : names) out.push_back(n);
        for (const KitTool& k : d.kit_tools) out.push_back(std::string(k.id) + k.icon);
        for (const HeadStart& h : d.head_starts) out.push_back(std::string(h.id) + h.short_text);
        for (const CoatLook& c : d.coats) out.push_back(std::string(c.id) + c.coat + c.hat + c.pat);
        for (const auto& [category, entries] : d.looks)
            for (const LookEntry& e : entries) out.push_back(category + e.id + e.name);
        return out;
    };
    before = snapshot();
    lua_State* L = set.lua.lua_state();
    lua_getfield(L, LUA_GLOBALSINDEX, "require");
    lua_pop(L, 1);
    lua_pushnil(L);
    lua_setfield(L, LUA_GLOBALSINDEX, "require");
    lua_gc(L, LUA_GCCOLLECT, 0);
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(snapshot(), before);

    EXPECT_STREQ(t.pads[0].id, "hut1");
    EXPECT_EQ(t.pads[0].after, -1);
    EXPECT_EQ(t.survivors.distances.size(), 24u);
    EXPECT_EQ(t.survivors.coats.size(), 24u);
    for (int n = 0; n < kPadCount; ++n) {
        EXPECT_EQ(t.pads[n].id, PadNames[n]);
        EXPECT_NE(t.pads[n].after, n);
    }
    // Ember Peak opens exactly the five fences and a hut right after the tutorial.
    int fences = 0, huts = 0;
    for (const PadSpec& p : t.pads) {
        if (p.only != 0 && !(p.only & ChapterBit(8))) continue;
        if (p.after >= 0 || p.only == 4096) continue;
        fences += p.kind == 9;
        huts += p.kind == 0;
    }
    EXPECT_EQ(fences, 5);
    EXPECT_GE(huts, 1);
}

TEST_F(MetaData, CampFaults) {
    ExpectFaults("camp", {
        {"t.pads[41] = t.pads[1]", "pads: expected 40 entries, got 41"},
        {"t.pads[40] = nil", "pads: expected 40 entries, got 39"},
        {"t.pads[2], t.pads[3] = t.pads[3], t.pads[2]",
         "pads[2].id: expected \"furn2\" (the outlines keep NivoSim's PadId order), got \"pack2\""},
        {"t.pads[5].kind = 'hearth'",
         "pads[5].kind: expected one of hut, furnace, pack, tower, shed, torch, cook, road, beacon, fence, "
         "lighthouse, pyre, got \"hearth\""},
        {"t.pads[1].after = 'hut1'", "pads[1].after: an outline can't wait for itself"},
        {"t.pads[1].after = nil", "pads[1].after: expected a string, got nil"},
        {"t.pads[1].after = 'hut9'", "pads[1].after: no outline is called \"hut9\" (camp.lua's pads)"},
        {"t.pads[1].only = 5", "pads[1].only: expected a table, got 5"},
        {"t.pads[1].only = 'never'", "pads[1].only: expected a list of chapters or \"nowhere\", got \"never\""},
        {"t.pads[1].size = 5",
         "pads[1].size: unknown field (this table takes id, kind, x, y, cost, label, after, only)"},
        {"t.kinds.hearth = nil", "kinds.hearth: expected a table, got nil"},
        {"t.kinds.hut.foot = { 1, 2, 3, 4 }", "kinds.hut.foot: expected 5 entries, got 4"},
        {"t.kinds.hut.w = 0.5", "kinds.hut.w: expected a number from 1 to 100000, got 0.5"},
        {"t.survivors.distances = { 1, 2, 3 } t.survivors.coats = { 'a', 'b', 'c', 'd' }",
         "survivors.coats: expected 3 entries, got 4"},
        {"t.survivors.distances[2] = 5000.5",
         "survivors.distances[2]: expected a number from 0 to 5000, got 5000.5"},
        {"t.survivors.angles.rand = nil", "survivors.angles.rand: expected a number, got nil"},
    });
}

TEST_F(MetaData, CampKeepsPadsInOrderWithTheirOpeningRules) {
    Tables set;
    Read(set, "camp",
         "t.pads[1].only = 'nowhere' t.pads[2].only = { 'endless' } t.pads[3].only = { 'ember_peak' }\n"
         "t.pads[4].only = nil t.pads[4].after = 'tutorial' t.pads[5].after = 'torch10'\n"
         "t.survivors.distances = { 5000, 0, 7 } t.survivors.coats = { 'blue', 'b', 'c' }\n"
         "t.survivors.hats = { 'x', 'y', 'z' }");
    const Tuning& t = set.tuning;
    EXPECT_EQ(t.pads[0].only, 4096u);
    EXPECT_EQ(t.pads[1].only, 256u);
    EXPECT_EQ(t.pads[2].only, 512u);
    EXPECT_EQ(t.pads[3].only, 0u);
    EXPECT_EQ(t.pads[3].after, -2);
    EXPECT_EQ(t.pads[4].after, 39);
    EXPECT_EQ(t.pads[0].id, PadNames[0]);  // the name table's own string
    EXPECT_EQ(t.survivors.distances, (std::vector<double>{5000, 0, 7}));
    EXPECT_STREQ(t.survivors.coats[0], "blue");
    EXPECT_STREQ(t.survivors.hats[2], "z");
    EXPECT_EQ(t.kind_size[12][0], 110);  // hearth w
}

}  // namespace
