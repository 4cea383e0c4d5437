// The shipped camp, chapters, kit, hearth and looks modules, and each of their checks failing on
// a copy changed in one place: a wrapper module requires the shipped file and changes one value
// before returning it. The readers run in the loader's order on one fresh set.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "Engine/Scripting/Sandbox.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Nivo/Data/GameData.h"
#include "Games/Nivo/Data/Tables.h"

namespace fs = std::filesystem;
using namespace Nivo;
using namespace Nivo::Lua;

namespace {

const fs::path kShipped = fs::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts";
// The order matters: Read stops after its target, so a module is tested with those before it
// already in the set. A new module needs its place here and a line in ReadModule.
const char* const kModules[] = {"tuning", "camp", "chapters", "kit", "hearth", "looks"};

// Loads one module and hands it to its own reader. A name without a line here is loaded but fills
// nothing in the set, and no error says so.
void ReadModule(Tables& set, const std::string& name) {
    const Field view = LoadModule(set, name);
    if (name == "tuning") ReadTuning(view, set);
    if (name == "camp") ReadCamp(view, set);
    if (name == "chapters") ReadChapters(view, set);
    if (name == "kit") ReadKit(view, set);
    if (name == "hearth") ReadHearth(view, set);
    if (name == "looks") ReadLooks(view, set);
}

// Gives each test its own temporary scripts folder. ScriptsFolder is shared by the whole process,
// so it is saved before the test and put back afterwards; otherwise later tests would load modules
// from a folder that is gone.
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
        // All the files are written before a module is loaded, so a require from one module to
        // another finds its file. For looks with the change t.banners = nil, looks.lua becomes
        // three lines: the require of shipped_looks, the change, and return t.
        for (const char* m : kModules) {
            const std::string name = m;
            Vorn::Testing::WriteBytes(dir / ("shipped_" + name + ".lua"),
                                      Vorn::Testing::ReadBytes(kShipped / (name + ".lua")));
            Vorn::Testing::WriteBytes(dir / (name + ".lua"), "local t = require('shipped_" + name + "')\n" +
                                                                 (name == target ? change : "") + "\nreturn t");
        }
        // A single budget spans the loading and reading of the modules below, and ends when Read
        // returns or throws.
        Vorn::Scripts::InstructionBudget budget(set.lua, 20000000);
        for (const char* m : kModules) {
            ReadModule(set, m);
            // Modules after the target are not read, so a change that would also upset a later one
            // still shows the target's own outcome.
            if (m == target) break;
        }
    }
    // Returns the message of the fault that stopped the read. The set is new on each call, so one
    // case can't leave records or Lua state for the next. "(no error)" makes a change that was
    // wrongly accepted readable in the failed comparison.
    std::string Fails(const std::string& target, const std::string& change) {
        Tables set;
        try {
            Read(set, target, change);
        } catch (const Error& e) {
            return e.what();
        }
        return "(no error)";
    }
    // Compares the whole message, so its wording and the path to the field are part of what is
    // tested. Cases leave out the file name, which is added here: "pads: ..." for camp becomes
    // "camp.lua: pads: ...". A mismatch prints the Lua change and the remaining cases still run.
    void ExpectFaults(const std::string& target, const std::vector<std::pair<std::string, std::string>>& cases) {
        for (const auto& [change, message] : cases)
            EXPECT_EQ(Fails(target, change), target + ".lua: " + message) << change;
    }
};

TEST_F(MetaData, ShippedModulesReadWholeAndTheirTextsOutliveTheLuaValues) {
    // Reads the real folder directly, without wrappers. TearDown still restores the folder saved
    // in SetUp, so this needs no undoing.
    ScriptsFolder = kShipped;
    Tables set;
    {
        Vorn::Scripts::InstructionBudget budget(set.lua, 20000000);
        for (const char* m : kModules) ReadModule(set, m);
    }
    std::vector<std::string> before;
    const Tuning& t = set.tuning;
    const GameData& d = set.data;
    // Copies the texts into std::string, so the two snapshots compare content and not addresses.
    // The fields joined here must not be null, since appending a null pointer to a string is
    // undefined. A field that may be null, such as a coat's desc, would need a check first.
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
    lua_pushnil(L);  // the module cache lives only in require's closure
    lua_setfield(L, LUA_GLOBALSINDEX, "require");
    lua_gc(L, LUA_GCCOLLECT, 0);
    // The second run matters for objects with finalizers: Lua 5.1 calls the finalizer in one cycle
    // and frees the object in a later one, so what it held may outlast the first.
    lua_gc(L, LUA_GCCOLLECT, 0);
    // If a record pointed into a Lua string instead of text kept by the set, its memory could now
    // be freed or reused and the snapshots could differ.
    EXPECT_EQ(snapshot(), before);

    EXPECT_STREQ(t.pads[0].id, "hut1");
    EXPECT_EQ(t.pads[0].after, -1);
    EXPECT_EQ(t.survivors.distances.size(), 24u);
    EXPECT_EQ(t.survivors.coats.size(), 24u);
    // Pads are found by position, so pad n has to carry the name at n. A pad waiting for itself
    // could not open.
    for (int n = 0; n < kPadCount; ++n) {
        EXPECT_EQ(t.pads[n].id, PadNames[n]);
        EXPECT_NE(t.pads[n].after, n);
    }
    // Ember Peak opens exactly the five fences and a hut right after the tutorial.
    int fences = 0, huts = 0;
    for (const PadSpec& p : t.pads) {
        // only is a bit mask of chapters, and 0 stands for no restriction. A pad limited to other
        // chapters than Ember Peak is skipped.
        if (p.only != 0 && !(p.only & ChapterBit(8))) continue;
        // after is the index of the pad to wait for when it is 0 or more; negative values wait for
        // no other pad. 4096 is what 'nowhere' reads as.
        if (p.after >= 0 || p.only == 4096) continue;
        // A comparison adds 1 or 0. Kinds are numbered in the order the kind message lists them:
        // hut is 0 and fence is 9.
        fences += p.kind == 9;
        huts += p.kind == 0;
    }
    EXPECT_EQ(fences, 5);
    EXPECT_GE(huts, 1);
}

// Each case breaks one rule of camp.lua. Paths count from 1, as in Lua. The swapped pads show that
// the order itself is checked, and the survivors case that the number of distances sets how many
// coats are expected.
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

// Reads valid but unusual values and checks the numbers they turn into. Lua's pads[1] is t.pads[0]
// here, so the indexes in the checks are one lower than in the change.
TEST_F(MetaData, CampKeepsPadsInOrderWithTheirOpeningRules) {
    Tables set;
    Read(set, "camp",
         "t.pads[1].only = 'nowhere' t.pads[2].only = { 'endless' } t.pads[3].only = { 'ember_peak' }\n"
         "t.pads[4].only = nil t.pads[4].after = 'tutorial' t.pads[5].after = 'torch10'\n"
         "t.survivors.distances = { 5000, 0, 7 } t.survivors.coats = { 'blue', 'b', 'c' }\n"
         "t.survivors.hats = { 'x', 'y', 'z' }");
    const Tuning& t = set.tuning;
    EXPECT_EQ(t.pads[0].only, 4096u);
    // Bits of this mask are not chapter indexes: endless takes bit 8 (256) and ember_peak bit 9
    // (512), although Ember Peak is the chapter at index 8.
    EXPECT_EQ(t.pads[1].only, 256u);
    EXPECT_EQ(t.pads[2].only, 512u);
    // A missing only reads as 0, the unrestricted value, while a missing after is a fault. Waiting
    // for the tutorial must be written out and reads as -2.
    EXPECT_EQ(t.pads[3].only, 0u);
    EXPECT_EQ(t.pads[3].after, -2);
    // torch10 is the last of the 40 pads, index 39. A pad may wait for one that comes later in the
    // list.
    EXPECT_EQ(t.pads[4].after, 39);
    EXPECT_EQ(t.pads[0].id, PadNames[0]);  // the name table's own string
    // The lists may be shorter than the shipped 24 as long as they match in length. 5000 and 0 are
    // the two ends of the allowed range.
    EXPECT_EQ(t.survivors.distances, (std::vector<double>{5000, 0, 7}));
    EXPECT_STREQ(t.survivors.coats[0], "blue");
    EXPECT_STREQ(t.survivors.hats[2], "z");
    // Sizes reach past the pad kinds: pyre is the last of those at 11 and the hearth follows at
    // 12, although a pad can't be of that kind. Index 0 of a size is its width.
    EXPECT_EQ(t.kind_size[12][0], 110);  // hearth w
}

// Most of these cases concern the split between the story's eight chapters and the bonus chapter
// after them. Even an empty bonus table is refused on a story chapter, ad = false doesn't count as
// a way to open, and a bonus chapter can't wait for itself.
TEST_F(MetaData, ChapterFaults) {
    ExpectFaults("chapters", {
        {"t.chapters[9] = nil", "chapters: expected 9 entries, got 8"},
        {"t.chapters[10] = t.chapters[1]", "chapters: expected 9 entries, got 10"},
        {"t.chapters[2], t.chapters[3] = t.chapters[3], t.chapters[2]",
         "chapters[2].id: expected \"wolf_pass\" (the chapters keep their order: the save counts them by position), "
         "got \"frozen_lake\""},
        {"t.chapters[1].stars_to_open = 1", "chapters[1].stars_to_open: the first chapter is always open"},
        {"t.chapters[3].stars_to_open = 28", "chapters[3].stars_to_open: expected a whole number from 0 to 27, got 28"},
        {"t.chapters[4].bonus = {}",
         "chapters[4].bonus: the story's chapters (the first 8) open by the one before; only the chapters after "
         "them are bonus chapters"},
        {"t.chapters[9].bonus = nil",
         "chapters[9].bonus: a chapter after the story's 8 is a bonus chapter: say what opens it (bonus = { ad, "
         "after, stars, endless_night })"},
        {"t.chapters[9].stars_to_open = 0",
         "chapters[9].stars_to_open: a bonus chapter opens by its bonus goals, not by stars_to_open"},
        {"t.chapters[9].bonus = { ad = false }",
         "chapters[9].bonus: a bonus chapter needs something that opens it (ad, after, stars or endless_night)"},
        {"t.chapters[9].bonus = { after = 'ember_peak' }",
         "chapters[9].bonus.after: a bonus chapter opens after a chapter before it"},
        {"t.chapters[9].bonus = { after = 'endless' }",
         "chapters[9].bonus.after: expected a chapter (hollow, wolf_pass, frozen_lake, whiteout, mine, avalanche, "
         "harbour, long_night, ember_peak), got \"endless\""},
        {"t.chapters[9].bonus = { stars = 25 }", "chapters[9].bonus.stars: expected a whole number from 1 to 24, got 25"},
        {"t.chapters[2].thaw = { 0 }", "chapters[2].thaw[1]: expected a whole number from 1 to 100, got 0"},
        {"t.deep_winter.extra_wolves = 101", "deep_winter.extra_wolves: expected a whole number from 0 to 100, got 101"},
        {"t.deep_winter.cost_mul = nil", "deep_winter.cost_mul: expected a number, got nil"},
        {"t.survivor_thanks = {}", "survivor_thanks: expected at least 1 entries, got 0"},
        {"t.chapters[5].stars.par = 0", "chapters[5].stars.par: expected a whole number from 1 to 1000, got 0"},
    });
}

// Checks what absent fields turn into. The change replaces the ninth chapter's whole bonus table,
// so the ad and after of the shipped one are gone and must read as false and -1.
TEST_F(MetaData, ChapterRecordsKeepTheirDefaultsAndOrder) {
    Tables set;
    Read(set, "chapters",
         "t.chapters[1].stars_to_open = 0 t.chapters[2].story = nil\n"
         "t.chapters[9].bonus = { stars = 24, endless_night = 10000 }");
    const GameData& d = set.data;
    ASSERT_EQ(d.chapters.size(), 9u);
    EXPECT_STREQ(d.chapters[0].name, "Pine Hollow");
    EXPECT_STREQ(d.chapters[7].name, "The Long Night");
    EXPECT_STREQ(d.chapters[8].name, "Ember Peak");
    EXPECT_EQ(d.chapters[0].stars_to_open, 0);
    ASSERT_NE(d.chapters[1].story, nullptr);
    // A chapter without a story gets an empty text and not nullptr, so code may join or print it
    // without a check.
    EXPECT_STREQ(d.chapters[1].story, "");
    // Story chapters carry the bonus fields too, at their resting values: no bonus, -1 for no
    // chapter to wait for, and 0 stars.
    for (int i = 0; i < 8; ++i) {
        EXPECT_FALSE(d.chapters[i].bonus);
        EXPECT_EQ(d.chapters[i].after, -1);
        EXPECT_EQ(d.chapters[i].stars, 0);
    }
    const ChapterSpec& peak = d.chapters[8];
    EXPECT_TRUE(peak.bonus);
    EXPECT_FALSE(peak.ad);
    EXPECT_EQ(peak.after, -1);
    EXPECT_EQ(peak.stars, 24);
    EXPECT_EQ(peak.endless_night, 10000);
    EXPECT_EQ(d.pars.size(), 9u);
    EXPECT_EQ(d.achievements.size(), 9u);
    // ASSERT and not EXPECT, because the lines below index the list and would read past its end if
    // it were shorter.
    ASSERT_EQ(d.survivor_names.size(), 9u);
    EXPECT_EQ(d.survivor_names[0].size(), 4u);
    EXPECT_EQ(d.survivor_names[8].size(), 16u);
    std::set<std::string> names;
    size_t total = 0;
    // Each name goes into the set and is counted. One name used twice would leave the set one
    // smaller than the total, even across two chapters.
    for (const auto& list : d.survivor_names)
        for (const char* n : list) names.insert(n), ++total;
    EXPECT_EQ(names.size(), total);  // every name used once
    EXPECT_FALSE(d.thanks.empty());
    EXPECT_GT(set.deep_winter.cold_mul, 0);

    // A second, unchanged read shows the values the change above removed. after is an index from
    // 0, so 7 is the eighth chapter, The Long Night.
    Tables shipped;
    Read(shipped, "chapters", "");
    EXPECT_TRUE(shipped.data.chapters[8].ad);
    EXPECT_EQ(shipped.data.chapters[8].after, 7);
}

// The first case works because the shipped torch_staff, tools[1], already counters wolves. The
// level case copies one valid level eleven times, so that the count is the fault and not a level's
// content.
TEST_F(MetaData, KitFaults) {
    ExpectFaults("kit", {
        {"t.tools[2].counters = 'wolves'",
         "tools[2].counters: another tool (torch_staff) already softens it: one tool per danger"},
        {"t.tools[1].counters = 'bears'",
         "tools[1].counters: expected a danger (wolves, ice, dark, wind, slides), got \"bears\""},
        {"for i = 1, 11 do t.tools[1].levels[i] = t.tools[1].levels[1] end",
         "tools[1].levels: expected 1 to 10 entries, got 11"},
        {"t.tools[1].levels[1].effect = {}",
         "tools[1].levels[1].effect: expected set, mul or add with at least one setting"},
        {"t.tools[1].desc = 5", "tools[1].desc: expected a string, got 5"},
        {"t.dangers.mine = nil", "dangers.mine: expected a table, got nil"},
        {"t.losses.ice = { 'drowned' }",
         "losses.ice[1]: expected one of the run's counts (bitten, raids, plunges, lantern_out, storm_freezes, "
         "buried)"},
        {"t.losses.ice = {}", "losses.ice: expected 1 to 8 entries, got 0"},
        {"t.tools[6] = t.tools[1]", "tools: expected 5 entries, got 6"},
    });
}

// The reader sees the table only after the whole change has run, so the repeated assignments don't
// count as clashes. What is left is ice, dark, slides, wind and wolves for tools 1 to 5, one tool
// per danger.
TEST_F(MetaData, KitToolListsFollowEachChapterKey) {
    Tables set;
    // Tools move to other dangers; each chapter key lists the tools of its dangers in order.
    Read(set, "kit",
         "t.tools[4].counters = 'slides' t.tools[5].counters = 'wolves' t.tools[1].counters = 'ice'\n"
         "t.tools[2].counters = 'dark' t.tools[3].counters = 'wind'\n"
         "t.tools[3].counters = 'slides' t.tools[4].counters = 'wind'\n"
         "t.tools[4].counters = 'wind'\n"
         "t.dangers.endless = {} t.dangers.hollow = { 'wind', 'ice', 'slides' }");
    const GameData& d = set.data;
    ASSERT_EQ(d.kit_tools.size(), 5u);
    // Index 9 is endless, after the nine chapters. A key without dangers gives an empty list,
    // which is no fault.
    EXPECT_EQ(d.chapter_tools[9], std::vector<int32_t>{});
    // hollow lists wind, ice and slides. Those belong to tools 4, 1 and 3, which are 3, 0 and 2
    // counted from 0. The list keeps the order of the dangers, not that of the tools.
    EXPECT_EQ(d.chapter_tools[0], (std::vector<int32_t>{3, 0, 2}));
    EXPECT_EQ(d.kit_tools[0].opens, 1);
    EXPECT_STREQ(d.kit_tools[0].icon, "torch");
    ASSERT_EQ(d.kit_tools[0].levels.size(), 3u);
    EXPECT_EQ(d.kit_tools[0].levels[1].price, 140);
    ASSERT_EQ(d.kit_tools[0].levels[1].effect.size(), 2u);
    EXPECT_EQ(d.kit_tools[0].levels[1].effect[0].operation, 0);
    // The tool now counters ice but its effect still names wolf_shy: effects come from the tool's
    // levels and don't follow counters.
    EXPECT_STREQ(d.kit_tools[0].levels[1].effect[0].field->name, "wolf_shy");

}

// The list of settings is built from RunFields, so a new setting changes the expected message
// along with the real one. Giving two modes fails with the same text as giving none.
TEST_F(MetaData, HearthFaults) {
    std::string settings;
    for (const RunField& f : RunFields) settings += (settings.empty() ? "" : ", ") + std::string(f.name);
    ExpectFaults("hearth", {
        {"t.head_starts[1].run = {}", "head_starts[1].run: expected one of set, less or faster"},
        {"t.head_starts[1].run = { set = 'cold_mul', less = 'cold_mul' }",
         "head_starts[1].run: expected one of set, less or faster"},
        {"t.head_starts[1].run = { less = 'start_pile' }",
         "head_starts[1].run.less: less and faster make a multiplier: pick a setting like cold_mul"},
        {"t.head_starts[1].run = { set = 'cold' }", "head_starts[1].run.set: not a run setting (" + settings + ")"},
        {"t.head_starts[1].run = { set = 5 }", "head_starts[1].run.set: expected a string, got 5"},
        {"t.head_starts[1].value.first = 2.5", "head_starts[1].value.first: expected a whole number, got 2.5"},
        {"t.embers.chapter.goal = 100001", "embers.chapter.goal: expected a whole number from 0 to 100000, got 100001"},
        {"for i = 1, 31 do t.comeback[i] = 5 end", "comeback: expected 1 to 30 entries, got 31"},
        {"t.free_embers.per_day = 1001", "free_embers.per_day: expected a whole number from 0 to 1000, got 1001"},
        {"t.head_starts[5] = nil", "head_starts: expected 5 entries, got 4"},
    });
}

TEST_F(MetaData, HearthRecords) {
    Tables set;
    Read(set, "hearth", "t.head_starts[2].run = { set = 'start_pile' }\nt.embers.endless.goal = nil");
    const GameData& d = set.data;
    ASSERT_EQ(d.head_starts.size(), 5u);
    EXPECT_EQ(d.head_starts[1].mode, HeadStartMode::set);
    // Compares addresses: the record points to the entry in RunFields instead of holding a copy,
    // and start_pile is the first entry.
    EXPECT_EQ(d.head_starts[1].field, &RunFields[0]);
    EXPECT_EQ(d.head_starts[2].mode, HeadStartMode::faster);
    EXPECT_STREQ(d.head_starts[2].field->name, "chop_mul");
    EXPECT_EQ(d.head_starts[0].first, 4);
    EXPECT_EQ(d.head_starts[0].per_level, 3);
    EXPECT_EQ(d.endless_embers.goal, 0);  // absent
    EXPECT_EQ(d.chapter_embers.goal, 5);
    EXPECT_EQ(d.comeback, (std::vector<int32_t>{20, 30, 50}));
    EXPECT_EQ(d.daily_max_days, 7);
    EXPECT_EQ(set.free_embers.per_day, 3);
    EXPECT_EQ(set.free_embers.embers, 15);
    // Prices stay far from overflow at the highest level.
    for (const HeadStart& h : d.head_starts)
        EXPECT_LT(std::pow(d.price_growth, h.levels) * h.price, 1e7) << h.id;
}

// Expected texts used by more than one case are built once up front. The pattern list comes from
// CoatPatternName, so it follows the table.
TEST_F(MetaData, LooksFaults) {
    std::string patterns;
    for (const CoatPatternEntry& p : CoatPatternName) patterns += (patterns.empty() ? "" : ", ") + std::string(p.name);
    const std::string stat = "expected stat and goal together and nothing else (earn = { stat = \"daily_best\", goal = 7 })";
    const std::string free = "the first look of a category is the free one everybody starts with (price = 0)";
    const std::string both = "expected a price (embers) or a way to earn it (earn), not both or neither";
    // An entry has either a price or an earn table, so cases that try a way to earn a bought look
    // first clear its price. Where two faults are planted at once, the expected message shows
    // which check comes first: a bad banner price wins over a missing coat text because the
    // generic pass runs first.
    ExpectFaults("looks", {
        {"for i = 1, 32 do t.hats[i] = { id = 'h' .. i, name = 'h', price = 0 } end",
         "hats: expected 1 to 31 entries, got 32"},
        {"t.coats[1].price = 10", "coats[1]: " + free},
        {"t.auras[1].price = nil t.auras[1].earn = { ads = 1 }", "auras[1]: " + free},
        {"t.coats[2].price = nil t.coats[2].earn = { stat = 'wins' }", "coats[2].earn: " + stat},
        {"t.coats[2].price = nil t.coats[2].earn = { stat = 'wins', goal = 3, ads = 1 }", "coats[2].earn: " + stat},
        {"t.coats[2].price = nil t.coats[2].earn = { ads = 3, stars = 5 }",
         "coats[2].earn: expected one of ads, stars, frost or storms (or stat with goal)"},
        {"t.coats[2].price = nil t.coats[2].earn = { stat = 'luck', goal = 3 }",
         "coats[2].earn.stat: expected a count the save keeps (stars, frost, storms, daily_best, daily_wins, "
         "endless_best, chapters, rescued, built, chopped, nights, games_won, runs, wins, embers_total, coats, auras, "
         "trophies), a chapter's id (its wins: hollow, wolf_pass, frozen_lake, whiteout, mine, avalanche, harbour, "
         "long_night, ember_peak) or a feat's id (1 once earned: warm_hands, no_help, flawless, early_spring, "
         "wolf_proof, light_feet, never_buried, winter_over, ember_hunter, bath_master, crowd_surfer, pin_pusher, "
         "week_of_warmth, dressed, home_sweet, endless10)"},
        {"t.coats[2].earn = { ads = 1 }", "coats[2]: " + both},
        {"t.coats[2].price = nil", "coats[2]: " + both},
        {"t.coats[2].hat = nil", "coats[2].hat: expected a string, got nil"},
        {"t.coats[2].hat = 5", "coats[2].hat: expected a string, got 5"},
        {"t.coats[2].pattern = 'checks'",
         "coats[2].pattern: expected one of " + patterns + " (NivoDraw's CoatPattern draws them)"},
        {"t.coats[2].tier = 'shiny'", "coats[2].tier: expected plain, patterned or animated, got \"shiny\""},
        {"t.coats[2].extra = {}", "coats[2].extra: expected a string or a number, got a table"},
        {"t.coats[2].extra = true", "coats[2].extra: expected a number, got true"},
        {"t.fires[2].price = nil t.fires[2].earn = { ads = 1 }",
         "fires[2].earn: only coats and auras can be earned; fires have a price"},
        {"t.banners[2].price = nil t.banners[2].earn = { stars = 1 }",
         "banners[2].earn: only coats and auras can be earned; banners have a price"},
        {"t.hats[2].price = nil t.hats[2].earn = { ads = 1 }",
         "hats[2].earn: unknown field (this table takes id, name, price)"},
        {"t.coats[2].id = 'red'", "coats[2].id: another look in coats has this id"},
        {"t[1] = t.hats", "(what the file returns): expected names as keys, got [1]"},
        // The generic pass covers every category before any typed check.
        {"t.banners = nil", "banners: expected the list of banners"},
        {"t.banners = nil t.cabins[2].door = nil", "cabins[2].door: expected a string, got nil"},
        {"t.banners[2].price = -1 t.coats[2].hat = nil",
         "banners[2].price: expected a whole number from 0 to 10000000, got -1"},
        {"t.auras[2].layers[1].tilt = 4", "auras[2].layers[1].tilt: expected a number from -3.2 to 3.2, got 4"},
        {"for i = 1, 9 do t.auras[2].layers[i] = { kind = 'glow', color = '#FFFFFF' } end",
         "auras[2].layers: expected 0 to 8 entries, got 9"},
    });
}

// Covers the generic entries and the typed records made from them. The second hat takes the id
// red, which a coat already has: ids need to differ only within a category. extras is a category
// without a typed pass.
TEST_F(MetaData, LooksEntriesAndTypedRecords) {
    Tables set;
    Read(set, "looks",
         "t.coats[2].price = nil t.coats[2].earn = { stat = 'ember_peak', goal = 2 }\n"
         "t.coats[3].price = nil t.coats[3].earn = { stat = 'dressed', goal = 1 }\n"
         "t.coats[4].earn = { stat = 'wins', goal = 3 }\n"
         "t.hats[2].id = 'red'\n"
         "t.extras = { { id = 'a', name = 'A', price = 0, note = 'kept', shine = 0.5 } }");
    const GameData& d = set.data;
    ASSERT_EQ(d.coats.size(), 6u);
    EXPECT_EQ(d.coats[1].earn, LookEarn::stat);
    // The stat number tells what is counted. ember_peak, the chapter at index 8, reads as 108;
    // dressed, at index 13 among the feats, as 213; and wins, at index 13 among the save's own
    // counts, as plain 13.
    EXPECT_EQ(d.coats[1].stat, 108);
    EXPECT_EQ(d.coats[1].value, 2);
    EXPECT_EQ(d.coats[2].stat, 213);
    EXPECT_EQ(d.coats[3].stat, 13);
    EXPECT_EQ(d.coats[1].pattern, 1);
    EXPECT_EQ(d.coats[1].tier, CoatTier::patterned);
    EXPECT_EQ(d.coats[0].pattern, 0);
    EXPECT_EQ(d.coats[0].tier, CoatTier::plain);
    EXPECT_EQ(d.coats[0].desc, nullptr);
    EXPECT_STREQ(d.coats[3].desc, "Knitted through a long winter.");
    EXPECT_EQ(d.coats[4].pattern, 10);  // aurora
    EXPECT_EQ(d.coats[5].earn, LookEarn::ads);
    EXPECT_EQ(d.coats[5].stat, -1);
    // Unknown fields of a category without a typed pass are kept by type: the number under
    // numbers, the string under texts.
    EXPECT_EQ(d.looks.at("extras")[0].numbers.at("shine"), 0.5);
    EXPECT_STREQ(d.looks.at("coats")[1].texts.at("coat"), "#2F6DA8");
    EXPECT_STREQ(d.looks.at("extras")[0].texts.at("note"), "kept");
    EXPECT_EQ(d.auras[2].earn, LookEarn::frost);
    // The aura names no stat itself; earning by frost sets it to 1.
    EXPECT_EQ(d.auras[2].stat, 1);
    EXPECT_TRUE(d.auras[0].layers.empty());
    EXPECT_EQ(d.auras[1].layers.size(), 2u);
    EXPECT_STREQ(d.hats[1].id, "red");
    EXPECT_EQ(d.hats[1].price, 40);
    EXPECT_STREQ(d.fires[1].tip, "#2A5AC8");
    EXPECT_STREQ(d.cabins[1].door, "#4A3A2A");
    EXPECT_STREQ(d.banners[1].trim, "#E9EEF4");
    // Gathers the different layer kinds across the shipped auras, so a kind used twice counts
    // once.
    std::set<int> kinds;
    for (const AuraLook& a : d.auras)
        for (const AuraLayer& l : a.layers) kinds.insert(l.kind);
    EXPECT_GE(kinds.size(), 4u);
}

// Reads one layer table written in Lua.
struct AuraLayers : ::testing::Test {
    // Shared by the Read calls of one test, which is fine here because each call overwrites the
    // same global. GoogleTest builds a new fixture for the next test.
    Tables set;
    // Runs the text as Lua, pushes the resulting table on the stack and wraps it as a Field. The
    // file and path given to FromTop are only labels for messages, so no looks.lua is loaded and
    // the layer needs no aura around it.
    AuraLayer Read(const std::string& table) {
        set.lua.script("__layer = " + table);
        lua_State* L = set.lua.lua_state();
        lua_getfield(L, LUA_GLOBALSINDEX, "__layer");
        return ReadAuraLayer(Field::FromTop(L, "looks.lua", "auras[3].layers[2]"));
    }
    std::string Fails(const std::string& table) {
        try {
            Read(table);
        } catch (const Error& e) {
            return e.what();
        }
        return "(no error)";
    }
};

// Values come from three places, the later winning over the earlier: the defaults of AuraLayer,
// those of the layer's kind, and what the table says. A glow with just a colour shows the first
// two; the reads further down show the third.
TEST_F(AuraLayers, KindDefaultsThenTheFileWins) {
    const AuraLayer glow = Read("{ kind = 'glow', color = '#FFFFFF' }");
    EXPECT_EQ(glow.radius, 40);
    EXPECT_EQ(glow.y, 40);
    EXPECT_EQ(glow.alpha, 0.3);
    EXPECT_EQ(glow.squash, 1);
    EXPECT_EQ(glow.speed, 0.3);
    EXPECT_TRUE(glow.light);
    const AuraLayer general;
    EXPECT_EQ(glow.count, general.count);
    EXPECT_EQ(glow.size, 3);
    EXPECT_EQ(glow.height, 60);
    EXPECT_EQ(glow.width, 2);
    EXPECT_EQ(glow.shape, 0);
    // front has three states: -1 when the table doesn't mention it, and 0 for a written false, as
    // checked below. Treating it as a plain boolean would take -1 for true.
    EXPECT_EQ(glow.front, -1);
    EXPECT_FALSE(glow.pop);
    EXPECT_EQ(glow.color2.r, 1.0f);  // copies color

    EXPECT_FALSE(Read("{ kind = 'rays', color = '#FFFFFF', light = false }").light);
    EXPECT_EQ(Read("{ kind = 'rays', color = '#FFFFFF' }").count, 12);
    // shape also has a default by kind: a fall layer gets flakes, while the glow above stays at 0.
    EXPECT_EQ(Read("{ kind = 'fall', color = '#FFFFFF' }").shape, static_cast<int32_t>(AuraShape::flake));
    EXPECT_EQ(Read("{ kind = 'prints', color = '#FFFFFF', shape = 'star' }").shape, static_cast<int32_t>(AuraShape::star));
    EXPECT_EQ(Read("{ kind = 'ground', style = 'dashed', color = '#FFFFFF' }").style, 1);
    // 3.2 is the end of the allowed range and is itself accepted; 4 fails in the test below.
    EXPECT_EQ(Read("{ kind = 'glow', color = '#FFFFFF', tilt = 3.2 }").tilt, 3.2);
    EXPECT_EQ(Read("{ kind = 'glow', color = '#FFFFFF', front = false }").front, 0);

    // Hex digits may be in lower case. Two digits make one channel, divided by 255: f6 is 246, so
    // red is about 0.965. The colour has no digits for alpha, which is set to 1.
    const AuraLayer colours = Read("{ kind = 'halo', color = '#f6d27a', color2 = '#0000FF' }");
    EXPECT_FLOAT_EQ(colours.color.r, 0xf6 / 255.0f);
    EXPECT_FLOAT_EQ(colours.color.g, 0xd2 / 255.0f);
    EXPECT_FLOAT_EQ(colours.color.b, 0x7a / 255.0f);
    EXPECT_EQ(colours.color.a, 1.0f);
    EXPECT_EQ(colours.color2.b, 1.0f);
    EXPECT_EQ(colours.color2.r, 0.0f);
}

// The colour cases each break one thing: a digit too few, the right length with the # in the wrong
// place, and a letter that is no hex digit. A valid style still fails on a halo, because only a
// ground ring takes one.
TEST_F(AuraLayers, Faults) {
    const std::string colour = "expected a colour like \"#F6D27A\", got ";
    const std::pair<std::string, std::string> cases[] = {
        {"{ kind = 'halo', style = 'dashed', color = '#FFFFFF' }", "style: only a ground ring has a style"},
        {"{ kind = 'ground', style = 'wavy', color = '#FFFFFF' }",
         "style: expected a ground ring's style (plain, dashed, frost, runes; NivoAura draws them), got \"wavy\""},
        {"{ kind = 'glow', color = '#F6D27' }", "color: " + colour + "\"#F6D27\""},
        {"{ kind = 'glow', color = 'F6D27A#' }", "color: " + colour + "\"F6D27A#\""},
        {"{ kind = 'glow', color = '#F6D27G' }", "color: " + colour + "\"#F6D27G\""},
        {"{ kind = 'glow', color = '#FFFFFF', color2 = '#12345' }", "color2: " + colour + "\"#12345\""},
        {"{ kind = 'glow' }", "color: expected a string, got nil"},
        {"{ kind = 'glow', color = '#FFFFFF', count = 65 }", "count: expected a whole number from 0 to 64, got 65"},
        {"{ kind = 'glow', color = '#FFFFFF', tilt = 4 }", "tilt: expected a number from -3.2 to 3.2, got 4"},
        {"{ kind = 'glow', color = '#FFFFFF', trail = 17 }", "trail: expected a whole number from 0 to 16, got 17"},
        {"{ kind = 'glow', color = '#FFFFFF', glitter = 1 }",
         "glitter: unknown field (this table takes kind, shape, style, color, color2, alpha, count, size, speed, "
         "radius, y, height, squash, tilt, width, bob, blink, trail, spin, sway, pulse, flicker, flash, shoot, inner, "
         "front, light, pop)"},
        {"{ kind = 'sparkle', color = '#FFFFFF' }",
         "kind: expected a kind of layer (glow, rays, ground, rise, fall, orbit, ribbon, whirl, burst, wisps, prints, "
         "halo, spiral; NivoAura draws them), got \"sparkle\""},
        {"{ kind = 'glow', shape = 'cube', color = '#FFFFFF' }",
         "shape: expected a shape (dot, ember, spark, flake, star, heart, petal, flower, needle, leaf, candle, moth, "
         "rune, crystal, firefly, paw; NivoAura draws them), got \"cube\""},
    };
    // Cases hold the path from the field on; the label given to FromTop is put in front, so "tilt:
    // ..." is expected as "looks.lua: auras[3].layers[2].tilt: ...".
    for (const auto& [table, message] : cases)
        EXPECT_EQ(Fails(table), "looks.lua: auras[3].layers[2]." + message) << table;
}

}  // namespace
