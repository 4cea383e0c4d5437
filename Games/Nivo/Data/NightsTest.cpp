// The readers of storms.lua, nights.lua, anim.lua and the UI modules, on copies of the shipped
// set where one module is wrapped to change what it returns.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Engine/Testing/TestSupport.h"
#include "Games/Nivo/Data/Tables.h"

namespace fs = std::filesystem;
using namespace Nivo;
using namespace Nivo::Lua;

namespace {

// The scripts every case starts from. They are copied and not written to here. The expected texts
// below quote shipped values, such as trot's speeds 40 and 120, so editing a script can mean
// editing these tests too.
const fs::path kShipped = fs::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts";

// One fault and the message it must give. change is Lua source that runs with t bound to the
// shipped table. error is compared whole, so a reworded message or a longer list of known fields
// fails the case.
struct Case {
    const char* change;
    const char* error;  // "" when the set must load
};

// Points the global ScriptsFolder at a temporary folder for each test. Read fills that folder and
// loads it, and Check runs a list of cases through Read. As the folder is one global, two of these
// tests can't run at once in the same process.
struct Readers : ::testing::Test {
    Vorn::Testing::TempDir dir{"nivo-readers"};
    fs::path savedFolder;

    void SetUp() override {
        // Saved before the next line overwrites it, or TearDown would put the temporary path back
        // for the tests that follow.
        savedFolder = ScriptsFolder;
        ScriptsFolder = dir.Path();
    }
    void TearDown() override { ScriptsFolder = savedFolder; }

    // Reads a fresh copy of the shipped set with module's table changed by change (t is the table).
    std::string Read(const std::string& module, const std::string& change, Tables* keep = nullptr) {
        // The last case's wrapper must go first: fs::copy with only the recursive option fails on
        // a file that already exists.
        fs::remove_all(dir.Path());
        fs::copy(kShipped, dir.Path(), fs::copy_options::recursive);
        const std::string file = module + ".lua";
        const std::string shipped = module + "_shipped";
        // The shipped file stays beside the wrapper under a new name, so the wrapper can still
        // load it. For ui/cards that gives ui/cards.lua, the wrapper, and ui/cards_shipped.lua,
        // the original.
        fs::rename(dir / file, dir / (shipped + ".lua"));
        std::string name = shipped;
        // require takes dots between folders, so ui/cards_shipped becomes ui.cards_shipped.
        for (char& c : name)
            if (c == '/') c = '.';
        // The change sits between the require and the return, so it can edit the table's fields or
        // replace t outright, as the ui/lib case does with t = 3.
        Vorn::Testing::WriteBytes(dir / file, "local t = require('" + name + "')\n" + change + "\nreturn t");
        Tables own;
        // With keep the caller can look at the loaded tables afterwards. Without it they go into
        // own and are dropped when Read returns.
        Tables& set = keep ? *keep : own;
        try {
            // Reads the whole set, not just the wrapped module, so a change in one file can also
            // show up in a rule that spans two. Only Error turns into a returned text. Another
            // kind of exception leaves Read and fails the test.
            set.Read();
        } catch (const Error& e) {
            return e.what();
        }
        return "";
    }
    // EXPECT_EQ lets the remaining cases run after a mismatch. Each case starts from a fresh copy,
    // so the order of the cases doesn't matter, and a failure prints the module and the Lua
    // change.
    void Check(const std::string& module, const std::vector<Case>& cases) {
        for (const Case& c : cases) EXPECT_EQ(Read(module, c.change), c.error) << module << ": " << c.change;
    }
};

TEST_F(Readers, ShippedSetRecords) {
    Tables set;
    // With an empty change the wrapper hands back the shipped table untouched, so these are the
    // shipped records even though storms.lua passes through a wrapper. ASSERT stops here on
    // failure, since the checks below need loaded tables.
    ASSERT_EQ(Read("storms", "", &set), "");
    EXPECT_EQ(set.storms.rewards.size(), 8u);
    // The count is kept apart from the vector, so the two must agree.
    EXPECT_EQ(set.storms.mod_count, static_cast<int32_t>(set.storms.mods.size()));
    EXPECT_GE(set.nights.boons.size(), 3u);
    EXPECT_GE(set.nights.rarities.size(), 1u);
    // A storm hardship of nights.lua shares the mod's id string and copies its effect.
    bool shared = false;
    for (const Hardship& h : set.nights.hardships)
        for (const StormMod& m : set.storms.mods)
            if (h.id == m.id) shared = !h.effect.empty() && h.effect.size() == m.effect.size();
    EXPECT_TRUE(shared);
    // Stricter than the reader, which also takes a stand speed equal to trot's first speed, as a
    // case in Anim shows.
    EXPECT_LT(set.anim.stand, set.anim.trot_low);
    EXPECT_EQ(set.ui.modules.size(), 9u);
    EXPECT_TRUE(set.ui.modules.count("layout"));
    // ASSERT, because [] on a standard map adds a missing entry, and a default style could then
    // pass the spacing check below.
    ASSERT_TRUE(set.ui.styles.count("hint"));
    EXPECT_EQ(set.ui.styles["hint"].spacing, 0);  // not given
    EXPECT_GT(set.ui.hud.banner_max, 0);
    EXPECT_GT(set.ui.labels.edge_each, 0);
    // The names are relative to the scripts folder, with forward slashes on the UI modules.
    // storms.lua is the wrapper here and is still listed under its own name.
    for (const char* f : {"nights.lua", "storms.lua", "anim.lua", "ui/cards.lua", "ui/layout.lua"}) {
        bool read = false;
        for (const FileRead& r : set.filesRead) read = read || r.name == f;
        EXPECT_TRUE(read) << f;
    }
}

// Messages give the file, the path to the field with Lua's indices from 1, and then the rule that
// was broken. A duplicate id is reported on the later of the two entries, here mods[2].
TEST_F(Readers, Storms) {
    // A storm is two hardships and a boon, and a boon that undoes one of the two hardships doesn't
    // count for that pair. mods[7] and mods[8] undo bitter_cold and hungry_fire between them, so a
    // hollow storm of that pair depends on mods[9]. Removing mods[9], or keeping it to ember_peak,
    // leaves the pair without a boon. The case that loads also drops mods[9], but clears what
    // mods[7] undoes, so mods[7] fits any pair.
    Check("storms", {
        {"t.rewards[8] = nil", "storms.lua: rewards: expected 8 entries, got 7"},
        {"t.opens_after = 9", "storms.lua: opens_after: expected a whole number from 0 to 8, got 9"},
        {"t.mods[2].id = t.mods[1].id", "storms.lua: mods[2].id: another mod has this id"},
        {"t.mods[1].undoes = 'hungry_fire'", "storms.lua: mods[1].undoes: only a boon can undo a hardship"},
        {"t.mods[7].undoes = 'nothing'", "storms.lua: mods[7].undoes: no mod is called \"nothing\""},
        {"t.mods[7].undoes = 'dry_wood'", "storms.lua: mods: a boon undoes another boon"},
        {"t.mods[1].extra = 1",
         "storms.lua: mods[1].extra: unknown field (this table takes id, name, text, boon, effect, rules, only, "
         "except, undoes)"},
        {"t.mods[1].only = { 'endless' }",
         "storms.lua: mods[1].only[1]: expected a chapter (hollow, wolf_pass, frozen_lake, whiteout, mine, avalanche, "
         "harbour, long_night, ember_peak), got \"endless\""},
        // Leave frozen_lake (and only it) one hardship.
        {"for i = 2, 5 do t.mods[i].except = { 'frozen_lake' } end",
         "storms.lua: mods: frozen_lake has fewer than two hardships that fit (a storm brings two)"},
        // The plain boon leaves; the two left undo one hardship each.
        {"table.remove(t.mods, 9)", "storms.lua: mods: hollow has no boon for a storm of bitter_cold and hungry_fire"},
        {"for i = 1, 6 do t.mods[i].only = { 'ember_peak' } end t.mods[1].only = nil t.mods[2].only = nil "
         "t.mods[9] = nil t.mods[7].undoes = nil",
         ""},
        {"t.mods[9].only = { 'ember_peak' }",
         "storms.lua: mods: hollow has no boon for a storm of bitter_cold and hungry_fire"},
    });
}

// Covers limits on list lengths, ids, words from fixed lists, and hardships borrowed from
// storms.lua. A boon must have at least one of effect, tools or apply.
TEST_F(Readers, Nights) {
    // Three rarities ship, so filling 4 to 9 makes nine, one over the limit. Clearing boons 3 to 5
    // leaves two, one under the least. A hardship with a storm field takes its id from that mod,
    // so the second bitter_cold clashes though the entry writes no id, and it may not give its own
    // name. A hardship without a storm field must bring its own effect. A goal's weight may be a
    // fraction from 0.001, a rarity's must be whole, and both refuse 0.
    Check("nights", {
        {"for i = 4, 9 do t.rarities[i] = { id = 'r' .. i, name = 'n', weight = 1 } end",
         "nights.lua: rarities: expected 1 to 8 entries, got 9"},
        {"t.goals = {}", "nights.lua: goals: expected at least 1 entries, got 0"},
        {"t.boons[2].id = t.boons[1].id", "nights.lua: boons[2].id: another entry has this id"},
        {"t.hardships[2].id = t.hardships[1].id", "nights.lua: hardships[2]: another hardship is \"cold_snap\""},
        {"t.hardships[4] = { storm = 'bitter_cold' }", "nights.lua: hardships[4]: another hardship is \"bitter_cold\""},
        {"t.goals[1].icon = 'hearth'", ""},
        {"t.goals[1].icon = 'tent'",
         "nights.lua: goals[1].icon: expected a kind of building for the chip's picture (hut, furnace, pack, tower, "
         "shed, torch, cook, road, beacon, fence, lighthouse, pyre)"},
        {"t.goals[1].kind = 'grab'",
         "nights.lua: goals[1].kind: expected reach (a count since nightfall), hold (a count at dawn) or keep (a count "
         "that must not grow)"},
        {"t.goals[2].bot = 'dance'",
         "nights.lua: goals[2].bot: expected how the bot chases it (none, feed, stoke, warm, fires, guard, lantern, "
         "rescue, build, chop, stock)"},
        {"t.goals[1].twists = { 'calm', 'storm' }",
         "nights.lua: goals[1].twists[2]: expected a night's danger (calm, wolves, whiteout, dark)"},
        {"t.goals[1].twists = {}", "nights.lua: goals[1].twists: expected 1 to 4 entries, got 0"},
        {"t.goals[1].weight = 0", "nights.lua: goals[1].weight: expected a number from 0.001 to 1000, got 0"},
        {"t.rarities[1].weight = 0", "nights.lua: rarities[1].weight: expected a whole number from 1 to 1000, got 0"},
        {"t.boons[1].rarity = 'legendary'", "nights.lua: boons[1].rarity: expected a rarity (common, rare, epic)"},
        {"t.boons[4].tools.sword = { add = { wolf_shy = 1 } }",
         "nights.lua: boons[4].tools.sword: unknown field (this table takes torch_staff, ice_spikes, oil_lamp, "
         "wind_cloak, snow_horn)"},
        {"t.boons[1].effect = nil",
         "nights.lua: boons[1]: a boon needs an effect, tools (an effect by the kit's tool) or apply (what it does at "
         "once)"},
        {"t.boons[3] = nil t.boons[4] = nil t.boons[5] = nil", "nights.lua: boons: expected at least 3 entries, got 2"},
        {"t.hardships[3].name = 'x'",
         "nights.lua: hardships[3].name: a storm's hardship takes its id, name, text and effect from storms.lua"},
        {"t.hardships[3].storm = 'full_pile'",
         "nights.lua: hardships[3].storm: \"full_pile\" is a storm's boon, not a hardship"},
        {"t.hardships[3].storm = 'nope'", "nights.lua: hardships[3].storm: storms.lua has no mod called \"nope\""},
        {"t.hardships[1].effect = nil", "nights.lua: hardships[1].effect: expected a table, got nil"},
        {"t.extra = 1", "nights.lua: extra: unknown field (this table takes rarities, goals, boons, hardships)"},
    });
    // A separate set, kept so that the values behind the optional fields can be checked after a
    // load that succeeds.
    Tables set;
    ASSERT_EQ(Read("nights", "t.goals[1].bot = nil t.goals[2].bot = 'stock' t.boons[1].effect = nil "
                             "t.boons[1].apply = function() end",
                   &set),
              "");
    // bot is stored as the word's position in the list that the dance case prints. A missing bot
    // reads as none, which is 0, and stock is the eleventh word, so 10.
    EXPECT_EQ(set.nights.goals[0].bot, 0);
    EXPECT_EQ(set.nights.goals[1].bot, 10);
    // apply alone is enough for a boon. The effect and the list of each tool then stay empty
    // instead of being filled with defaults.
    EXPECT_TRUE(set.nights.boons[0].effect.empty());
    for (const auto& list : set.nights.boons[0].tools) EXPECT_TRUE(list.empty());
    // Tools land on their kit slot; a tool the boon leaves out stays empty.
    Tables tools;
    // Lua's boons[4] is boons[3] here. In the order that the sword message lists, torch_staff is
    // slot 0 and ice_spikes slot 1, so removing ice_spikes empties slot 1 and leaves slot 0
    // filled.
    ASSERT_EQ(Read("nights", "t.boons[4].tools.ice_spikes = nil", &tools), "");
    EXPECT_FALSE(tools.nights.boons[3].tools[0].empty());
    EXPECT_TRUE(tools.nights.boons[3].tools[1].empty());
}

// The speeds must keep the order stand <= trot[1] < trot[2] <= run[1]. Equal values are fine at
// the two outer joints but not inside the trot pair.
TEST_F(Readers, Anim) {
    // Trot ships as 40 to 120. A stand speed of 40 loads and 41 is refused. A run starting at 120
    // loads and 119.5 is refused. feet takes exactly four entries, so a fifth fails even when its
    // value is a plain 0.
    Check("anim", {
        {"t.wolves.trot = { 3, 3 }", "anim.lua: wolves.trot: expected the lower speed first, then a higher one"},
        {"t.wolves.stand = t.wolves.trot[1]", ""},
        {"t.wolves.stand = t.wolves.trot[1] + 1", "anim.lua: wolves.stand: expected no more than trot's first speed (40)"},
        {"t.wolves.run[1] = t.wolves.trot[2]", ""},
        {"t.wolves.run[1] = t.wolves.trot[2] - 0.5",
         "anim.lua: wolves.run: expected the run to start at or after the trot is full (120)"},
        {"t.wolves.gaits.trot.bobs = 2.5", "anim.lua: wolves.gaits.trot.bobs: expected a whole number, got 2.5"},
        {"t.wolves.gaits.run.feet[5] = 0", "anim.lua: wolves.gaits.run.feet: expected 4 entries, got 5"},
        {"t.wolves.gaits.trot.duty = 0.95",
         "anim.lua: wolves.gaits.trot.duty: expected a number from 0.1 to 0.9, got 0.95"},
        {"t.wolves.tail.wag = 1",
         "anim.lua: wolves.tail.wag: unknown field (this table takes stand, walk, run, tuck, sway)"},
        {"t.wolves.lie_time = nil", "anim.lua: wolves.lie_time: expected a number, got nil"},
    });
}

// The modules differ in how strict they are about unknown fields at the top level: cards, hearth
// and texts load with an extra one, while settings and actions refuse it. Nested tables such as a
// style, a tab or hud refuse it in the cases here.
TEST_F(Readers, UiModules) {
    // An unknown table or number at the top level loads, but an unknown string is refused as not
    // being a card function. kept is checked before styles, so with both missing the message names
    // kept. The hint style is required by name, whereas the record test shows that a style may
    // leave out its spacing.
    Check("ui/cards", {
        {"t.kept = nil", "ui/cards.lua: kept: expected a function, got nil"},
        {"t.kept = nil t.styles = nil", "ui/cards.lua: kept: expected a function, got nil"},
        {"t.extra = {} t.icons = 3", ""},
        {"t.note = 'x'", "ui/cards.lua: note: expected a card function"},
        {"t.styles.title.color = nil", "ui/cards.lua: styles.title.color: expected a string, got nil"},
        {"t.styles.title.weight = 950",
         "ui/cards.lua: styles.title.weight: expected a whole number from 100 to 900, got 950"},
        {"t.styles.hint = nil", "ui/cards.lua: styles.hint: expected the card style the items use"},
        {"t.styles.goal.shadow = 1",
         "ui/cards.lua: styles.goal.shadow: unknown field (this table takes weight, px, spacing, line, color)"},
    });
    // An empty list gets the general message about length, and a list of the wrong length gets the
    // one about five tabs. short may be missing, but if given it must be a string.
    Check("ui/hearth", {
        {"t.tabs[5] = nil", "ui/hearth.lua: tabs: expected the five tabs the Hearth has"},
        {"t.tabs = {}", "ui/hearth.lua: tabs: expected at least 1 entries, got 0"},
        {"t.tabs[1].short = nil t.extra = 1", ""},
        {"t.tabs[2].short = 5", "ui/hearth.lua: tabs[2].short: expected a string, got 5"},
        {"t.tabs[2].colour = 'red'", "ui/hearth.lua: tabs[2].colour: unknown field (this table takes name, icon, short)"},
        {"t.title = nil", "ui/hearth.lua: title: expected a string, got nil"},
        // The tab count honours __len as Lua 5.2's # does.
        {"t.tabs[5] = nil setmetatable(t.tabs, { __len = function() return 5 end })", ""},
    });
    // Unlike the Hearth, the settings take a list of a single tab.
    Check("ui/settings", {
        {"t.tabs = { { name = 'Only', icon = 'one' } }", ""},
        {"t.extra = 1", "ui/settings.lua: extra: unknown field (this table takes title, tabs, rows, step)"},
        {"t.step = 2", "ui/settings.lua: step: expected a function, got 2"},
    });
    // t.title serves here just as a value that isn't nil. Assigning nil to chapters.list would add
    // no field, and the case would test nothing.
    Check("ui/menus", {
        {"t.toasts.growth = nil", "ui/menus.lua: toasts.growth: expected a function, got nil"},
        {"t.chapters.list = t.title",
         "ui/menus.lua: chapters.list: unknown field (this table takes screen, card)"},
    });
    // Messages quote a string they were given and print a number bare, so "x" has quotes here and
    // the 3 in the ui/lib case has none.
    Check("ui/texts", {
        {"t.extra = 1", ""},
        {"t.notice = 'x'", "ui/texts.lua: notice: expected a table, got \"x\""},
    });
    // banner_y is a fraction with both ends limited, so 1 is too large. edge_each must be whole,
    // so 2.5 fails for its kind and not for its size.
    Check("ui/layout", {
        {"t.hud.banner_y = 1", "ui/layout.lua: hud.banner_y: expected a number from 0.1 to 0.9, got 1"},
        {"t.labels.edge_each = 2.5", "ui/layout.lua: labels.edge_each: expected a whole number, got 2.5"},
        {"t.hud.extra = 1",
         "ui/layout.lua: hud.extra: unknown field (this table takes edge, row_gap, stack_gap, chip_gap, toast_gap, "
         "banner_gap, banner_y, banner_max)"},
    });
    Check("ui/actions", {{"t.extra = 1", "ui/actions.lua: extra: unknown field (this table takes press)"}});
    Check("ui/board", {{"t.name = nil", "ui/board.lua: name: expected a function, got nil"}});
    // The change replaces the table itself, so there is no field to name and the message has a
    // phrase in the field's place.
    Check("ui/lib", {{"t = 3", "ui/lib.lua: (what the file returns): expected the file to return a table, got 3"}});
}

}  // namespace
