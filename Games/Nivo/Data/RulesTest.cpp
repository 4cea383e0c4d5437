// The rules scripts' checks on copies of the shipped set with one script changed.
#include <gtest/gtest.h>

#include "Engine/Testing/TestSupport.h"
#include "Games/Nivo/Data/Tables.h"

namespace fs = std::filesystem;
using namespace Nivo;
using namespace Nivo::Lua;

namespace {

const fs::path kShipped = fs::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts";

// Points the global ScriptsFolder at a temporary folder for the length of one test, so scripts can
// be overwritten without touching the shipped ones.
struct RulesFiles : ::testing::Test {
    Vorn::Testing::TempDir dir{"nivo-rules"};
    fs::path savedFolder;
    void SetUp() override {
        savedFolder = ScriptsFolder;
        ScriptsFolder = dir.Path();
    }
    // ScriptsFolder outlives the fixture, so without this later tests in the same program would
    // look in this test's temporary folder.
    void TearDown() override { ScriptsFolder = savedFolder; }

    // A fresh copy where file gets text (a Lua chunk returning the module); "" or the error.
    std::string Read(const std::string& file, const std::string& text, Tables* keep = nullptr) {
        // Clears the previous case's changed script; the copy below creates the folder again.
        fs::remove_all(dir.Path());
        fs::copy(kShipped, dir.Path(), fs::copy_options::recursive);
        // An empty file name leaves the copy as shipped.
        if (!file.empty()) Vorn::Testing::WriteBytes(dir / file, text);
        // Used when the caller passes no set of its own; it is gone on return, so a test that
        // looks at the tables must pass keep.
        Tables own;
        try {
            (keep ? *keep : own).Read();
        } catch (const Error& e) {
            return e.what();
        }
        return "";
    }
};

// The names stand in the order of RulesHookNames, because the refusals quote that list whole. A
// new or moved hook has to be changed here too.
const std::string kHooks =
    "setup, placed, night, dawn, hour, built, freed, fire_out, regrown, boat, boon, offer, slide, next_slide, erupt, "
    "next_eruption, stone, goal, challenge, objective, chip";
// Holds just the four fields a chapter can't leave out. The brace stays open so that each case can
// add its own fields before closing it.
const std::string kParams = "params = { trees = 10, burn = 1, cold = 1, regrow = 1";

TEST_F(RulesFiles, Refusals) {
    struct Case {
        const char* file;
        std::string text;
        std::string error;
    };
    // Messages are compared whole, and an empty error means the set must read. The survivors = 11
    // script is valid by itself and is refused only later, when chapters.lua turns out to list 12
    // names for that chapter.
    const Case cases[] = {
        {"rules/wolf_pass.lua", "return { " + kParams + " }, nite = function() end }",
         "rules/wolf_pass.lua: nite: unknown field (a rules script has hooks: " + kHooks +
             "; a chapter's also params and uses)"},
        {"rules/deep_winter.lua", "return { " + kParams + " } }",
         "rules/deep_winter.lua: params: unknown field (a rules script has hooks: " + kHooks +
             "; only a chapter's has params and uses)"},
        {"rules/base.lua", "return { night = 3 }", "rules/base.lua: night: expected a function, got 3"},
        {"rules/wolf_pass.lua", "return { night = function() end }",
         "rules/wolf_pass.lua: params: expected the chapter's params (trees, burn, cold, regrow and its mechanics' "
         "flags)"},
        {"rules/wolf_pass.lua", "return { " + kParams + " }, uses = { 'base' } }",
         "rules/wolf_pass.lua: uses[1]: a chapter's rules use other scripts (rules/base.lua is every run's already)"},
        {"rules/wolf_pass.lua", "return { " + kParams + " }, uses = { 'slides', 'wolf_pass' } }",
         "rules/wolf_pass.lua: uses[2]: a chapter's rules use other scripts (rules/base.lua is every run's already)"},
        {"rules/wolf_pass.lua", "return { " + kParams + ", gusts = 'gale' } }",
         "rules/wolf_pass.lua: params.gusts: no gust preset is called \"gale\" (tuning.lua's gusts: blizzard, breeze, "
         "squall)"},
        {"rules/wolf_pass.lua", "return { " + kParams + ", grow_after = 0.5 } }",
         "rules/wolf_pass.lua: params.grow_until: only an infinite valley's winter slows (params.infinite)"},
        {"rules/wolf_pass.lua", "return { " + kParams + ", infinite = true, grow_until = 5 } }",
         "rules/wolf_pass.lua: params.grow_after: expected a number, got nil"},
        {"rules/wolf_pass.lua", "return { " + kParams + ", survivors = 25 } }",
         "rules/wolf_pass.lua: params.survivors: expected a whole number from 1 to 24, got 25"},
        {"rules/wolf_pass.lua", "return { " + kParams + ", snow = true } }",
         "rules/wolf_pass.lua: params.snow: unknown field (this table takes trees, burn, cold, regrow, wolves, lake, "
         "fog, lantern, coal, avalanches, volcano, lighthouse, no_day, torches, gusts, cold_stops, chapter_prices, "
         "survivors, beds, infinite, grow_until, grow_after)"},
        {"rules/wolf_pass.lua", "return { " + kParams + ", survivors = 11 } }",
         "chapters.lua: chapters[2].survivors: expected 11 names (rules/wolf_pass.lua places 11 survivors), got 12"},
        {"rules/endless.lua",
         "return { " + kParams + ", infinite = true, grow_until = 5, grow_after = 0.5, survivors = 24 } }", ""},
    };
    // A failed case doesn't stop the loop, so the file and text are printed to tell which one it
    // was.
    for (const Case& c : cases) EXPECT_EQ(Read(c.file, c.text), c.error) << c.file << ": " << c.text;
}

TEST_F(RulesFiles, NamesAreUsedOnceAndEndlessPlacesAtMostThem) {
    // Wolf Pass borrows Pine Hollow's first name.
    fs::remove_all(dir.Path());
    fs::copy(kShipped, dir.Path(), fs::copy_options::recursive);
    // The shipped table stays loadable under a second name, so the replacement can change one
    // entry and return the rest as it is.
    fs::rename(dir / "chapters.lua", dir / "chapters_shipped.lua");
    // Replacing a name, not adding one, keeps the count right; an extra name would be refused by
    // the count check before the search for repeats.
    Vorn::Testing::WriteBytes(dir / "chapters.lua",
                              "local t = require('chapters_shipped') t.chapters[2].survivors[3] = 'Alma' return t");
    Tables set;
    try {
        set.Read();
        // Reached only if the set was accepted, which would otherwise let the test pass without a
        // single check.
        ADD_FAILURE() << "read";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "chapters.lua: chapters[2].survivors[3]: \"Alma\" is already a survivor in Pine Hollow (every name is "
                  "used once)");
    }
}

TEST_F(RulesFiles, ParamsAndScriptListsOfTheShippedSet) {
    Tables set;
    // Passing the set keeps it for the checks below, which mean nothing if the read broke off
    // halfway.
    ASSERT_EQ(Read("", "", &set), "");
    const ChapterParams& hollow = set.tuning.chapter_params[0];
    EXPECT_EQ(hollow.survivors, 4);
    EXPECT_STREQ(hollow.gusts.name, "breeze");
    // Index 1 is wolf_pass. The preset, cold_stops and beds expected here equal what
    // ReadChapterParams fills in for absent fields.
    const ChapterParams& wolves = set.tuning.chapter_params[1];
    EXPECT_TRUE(wolves.wolves);
    EXPECT_STREQ(wolves.gusts.name, "blizzard");  // not given
    EXPECT_TRUE(wolves.cold_stops);
    EXPECT_EQ(wolves.beds, 2);
    // Index 9 is endless; grow_until is read only when infinite is set.
    EXPECT_TRUE(set.tuning.chapter_params[9].infinite);
    EXPECT_EQ(set.tuning.chapter_params[9].grow_until, 10);
    // base first, the used scripts in order, the chapter's own last.
    const auto& avalanche = set.rulesScripts[5];
    // Stops the test on a wrong size, since the lines below index all three entries.
    ASSERT_EQ(avalanche.size(), 3u);
    EXPECT_EQ(avalanche[0].name, "base");
    EXPECT_EQ(avalanche[1].name, "slides");
    EXPECT_EQ(avalanche[2].name, "avalanche");
    // Mods without rules count too, as each has an empty slot.
    EXPECT_EQ(set.modScripts.size(), set.storms.mods.size());
}

}  // namespace
