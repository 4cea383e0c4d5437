/*
 * Loads small Lua game projects through DataSet::Load and checks the resulting records, or the
 * exact error text when a script breaks a rule. Tests start from a FixtureGame that loads as it
 * stands, overwrite or add script files with Write, then call Load for the data or Error for the
 * message. The helper functions build Lua text that is valid apart from the piece under test, so a
 * failure points at one rule. The last two tests leave loading aside: one covers the script
 * digest, the other blending of sky keys by hour. No state passes between tests, but within a test
 * the order of writes and loads matters.
 */
#include "Games/Tamsek/Data/DataSet.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Engine/Assets/SourceDigest.h"
#include "Games/Tamsek/Data/DataTestSupport.h"

namespace Tamsek {
namespace {

using Testing::FixtureGame;
using Testing::MessageOf;

// One script file to replace and the error its text must cause. The file name is given relative to
// the fixture's script folder, and the text replaces the whole file, so it has to carry everything
// the loader needs to reach the rule being tested.
struct Case {
    const char* file;
    std::string text;
    const char* message;  // the whole message after "Tamsek data [path]: "
};

// Builds a new fixture for each case, so a broken file from one case can't reach the next. An
// empty result means the project loaded.
std::string ErrorWith(const Case& c) {
    FixtureGame game;
    game.Write(c.file, c.text);
    return game.Error();
}

// Uses EXPECT rather than ASSERT throughout, so one wrong message doesn't hide the cases after it.
// The file name, Lua text and full error are printed, since a loop gives no other hint of which
// row failed.
void CheckCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        const std::string error = ErrorWith(c);
        const std::string message = MessageOf(error);
        // With a leading star, want.size() - 1 is the length of the tail to match. For want "*abc"
        // and a message of 10 characters, the comparison starts at 10 - 4 + 1 = 7 and skips the
        // star. The length test has to come first, because a shorter message would make the
        // unsigned start position wrap to a huge value and compare would throw.
        const std::string want = c.message;
        // "*text": the message ends with text (Lua errors carry the chunk's full path).
        if (want[0] == '*')
            EXPECT_TRUE(message.size() >= want.size() - 1 && message.compare(message.size() - want.size() + 1, std::string::npos, want, 1) == 0)
                << c.file << ": " << c.text << "\n -> " << error;
        else
            EXPECT_EQ(message, want) << c.file << ": " << c.text << "\n -> " << error;
        // Searching backwards from position 0 can only match at the very start, so this is a
        // prefix test. It holds for starred and plain cases alike: even raw Lua errors must be
        // wrapped with the data prefix.
        EXPECT_EQ(error.rfind("Tamsek data [", 0), 0u) << error;
    }
}

std::string Recipes(const std::string& body) { return "return {" + body + "}"; }
std::string Stations(const std::string& entries) { return "return { stations = {" + entries + "} }"; }
// Puts a valid 'regular' customer ahead of the entry under test, because the shifts used here
// refer to that id.
std::string Customers(const std::string& entries) {
    return "return { customers = { { id = 'regular' }, " + entries + "} }";
}
// The fixture's game table with one more field set (a later key wins in a Lua constructor).
std::string Game(const std::string& field) {
    // Cuts the text at its last closing brace and adds the field before a new one. The text before
    // that brace must end with a separator, or the result won't parse. One string may hold several
    // fields parted by commas, as the shift test does with campaign, daylight and football_event.
    std::string text = Testing::kGameLua;
    const size_t end = text.rfind('}');
    return text.substr(0, end) + field + ",\n}\n";
}
// Renames the key instead of deleting the table, which keeps the Lua valid whatever the table
// holds. The 6 is the length of "online". The fixture text must contain "online =" with exactly
// that spacing, otherwise find returns npos and replace throws std::out_of_range.
std::string WithoutOnline() {
    std::string text = Testing::kGameLua;
    return text.replace(text.find("online ="), 6, "ignored");
}
// One kitchen that has a station and a spawn point, since a kitchen lacking either is refused. The
// extra fields are then the only thing that can fail.
std::string KitchenLua(const std::string& fields) {
    return "return { kitchens = { { id = 'solo', stations = { { def = 'window', x = 2, y = 2 } }, spawns = { { 4, 4 } }, " +
           fields + " } } }";
}
// A complete shift with the extra fields placed last, so they can add to it or replace what comes
// before. Passing "recipes = {}" for example overrides the list holding 'tea' and leads to the
// "has no recipes" error.
std::string ShiftLua(const std::string& fields) {
    return "return { id = 's', recipes = { 'tea' }, customer_types = { 'regular' }, "
           "profiles = { { layout = 'solo', revenue1 = 1, revenue2 = 2, revenue3 = 3 } }, "
           "waves = { { customer_weights = { regular = 1 } } }, " +
           fields + " }";
}

// Pins the values that other tests compare against, such as 3 hearts and a chef radius of 0.3. A
// change to the fixture or to a default shows up here first.
TEST(DataSetLoad, FixtureLoadsWithDefaults) {
    FixtureGame game;
    DataSet data = game.Load();
    EXPECT_EQ(data.shift.id, "s");
    EXPECT_EQ(data.recipes.size(), 1u);
    EXPECT_FLOAT_EQ(data.chefRadius, 0.3f);
    EXPECT_EQ(data.hearts, 3);
    EXPECT_TRUE(data.feel.read);
    // Has to be an ASSERT: at() on the next line would throw if the kitchen were absent.
    ASSERT_EQ(data.kitchens.count("solo"), 1u);
    const Kitchen& k = data.kitchens.at("solo");
    EXPECT_EQ(k.sourceFile, "kitchens.lua");
    // The path is written as Lua indexing and counts from 1, so this names the first entry of the
    // kitchens list.
    EXPECT_EQ(k.sourcePath, "[\"kitchens\"][1]");
    EXPECT_FLOAT_EQ(k.x1, 8);
    EXPECT_FLOAT_EQ(k.cameraX1, 10);
    EXPECT_TRUE(k.streetBackdrop);
    ASSERT_TRUE(data.ruleSet);
    EXPECT_TRUE(data.ruleSet->settings.empty());
    // Profiles 2 to 4 copy profile 1, 5 to 8 copy profile 4.
    for (int n = 2; n <= 8; ++n) EXPECT_EQ(data.shift.profiles[n].layout, "solo");
    EXPECT_TRUE(data.shift.curated);  // in the campaign
    EXPECT_FLOAT_EQ(data.shift.hour, 12);
}

// Each row breaks a rule and expects its message in full, so rewording an error in the loader
// means editing this table too. In Lua 0/0 gives NaN and 1/0 gives infinity. NaN needs its own
// rows because every ordered comparison with it is false, which lets it slip past a plain "below
// minimum or above maximum" test. The value 1e300 is finite as a double but too large for a float,
// hence the "non-finite" message for burn.
TEST(DataSetLoad, ReaderMessages) {
    // An empty `feel` table gets past the check that the table exists, so the error comes from the
    // first part looked up inside it.
    const std::string feelOnly = "return { feel = {} }";
    // Some rows depend on the order of checks or on defaults. A customer with a bad look and no id
    // reports the look, with '' as its name. In need = { 'tea' } the key is the array position, so
    // the unknown component is '1'. A station def of 5 isn't a string and reads as ''. The default
    // patio width is 5.8, so a fence at 5.06 leaves 0.74, just under the required 0.75. A sun of {
    // 1, 0, 0.5 } stands about 27 degrees above the horizon, short of 40. Equal revenues or equal
    // sky hours fail, as both must strictly rise.
    CheckCases({
        // loader
        {"customers.lua", "return 5", "file must return a table"},
        {"customers.lua", "error('boom')", "*/Scripts/customers.lua:1: boom"},
        {"customers.lua", "while true do end", "Lua instruction budget exceeded; simplify the loop or use a graph Wait node"},
        {"game.lua", "return { online = {} }", "game.lua needs a `feel` table (results, menu, transition)"},
        {"game.lua", WithoutOnline(), "game.lua needs an `online` table"},
        // components, containers, modifiers
        {"recipes.lua", Recipes("components = { { name = 'x' } }"), "component missing id"},
        {"recipes.lua", Recipes("components = { { id = 'a' }, { id = 'a' } }"), "duplicate id 'a'"},
        {"recipes.lua", Recipes("containers = { {} }"), "container missing id"},
        {"recipes.lua", Recipes("modifiers = { { id = 'm', bit = 32 } }"), "modifier 'm' bit out of range"},
        {"recipes.lua", Recipes("modifiers = { { id = 'm', bit = -1 } }"), "modifier 'm' bit out of range"},
        {"recipes.lua", Recipes("modifiers = { { id = 'm', bit = 1e300 } }"), "modifier 'm' bit out of range"},
        {"recipes.lua", Recipes("modifiers = { { id = 'm', bit = 0/0 } }"), "modifier 'm' bit out of range"},
        {"recipes.lua", Recipes("modifiers = { { id = 'm', component = 'x' } }"), "modifier 'm' unknown component 'x'"},
        {"recipes.lua", Recipes("modifiers = { { id = 'm', delta = 1 } }"), "modifier 'm' has delta but no component"},
        // recipes
        {"recipes.lua", Recipes("recipes = { { price = 1 } }"), "recipe missing id"},
        {"recipes.lua", Recipes("recipes = { { id = 'r', price = 0, price_large = 5 } }"), "recipe 'r' price must be positive"},
        {"recipes.lua", Recipes("recipes = { { id = 'r', price = 1/0 } }"), "recipe 'r' price must be positive"},
        {"recipes.lua", Recipes("recipes = { { id = 'r', price = 1, container = 'cpu' } }"), "recipe 'r' unknown container 'cpu'"},
        {"recipes.lua", Recipes("components = { { id = 'tea' } }, recipes = { { id = 'r', price = 1, need = { tea = 9 } } }"),
         "recipe 'r' bad count"},
        {"recipes.lua", Recipes("components = { { id = 'tea' } }, recipes = { { id = 'r', price = 1, need = { tea = 0 } } }"),
         "recipe 'r' bad count"},
        {"recipes.lua", Recipes("components = { { id = 'tea' } }, recipes = { { id = 'r', price = 1, need = { 'tea' } } }"),
         "recipe 'r' needs unknown component '1'"},
        {"recipes.lua", Recipes("recipes = { { id = 'r', price = 1, mods = { 'm' } } }"), "recipe 'r' unknown modifier 'm'"},
        {"recipes.lua", Recipes("recipes = { { id = 'r', price = 1 }, { id = 'r', price = 2 } }"), "duplicate id 'r'"},
        // stations and customers
        {"stations.lua", Stations("{ kind = 'pot' }"), "station missing id"},
        {"stations.lua", Stations("{ id = 's', component = 'x' }"), "station 's' unknown component 'x'"},
        {"stations.lua", Stations("{ id = 's', container = 'x' }"), "station 's' unknown container 'x'"},
        {"stations.lua", Stations("{ id = 's', portions = 25 }"), "station 's' bad portions"},
        {"stations.lua", Stations("{ id = 's', portions = -1 }"), "station 's' bad portions"},
        {"stations.lua", Stations("{ id = 's', cook = 1/0 }"), "non-finite station 's' cook"},
        {"stations.lua", Stations("{ id = 's', burn = 1e300 }"), "non-finite station 's' burn"},
        {"customers.lua", Customers("{ id = 'c', look = 'Office' }"), "customer 'c' unknown look"},
        {"customers.lua", Customers("{ look = 'x' }"), "customer '' unknown look"},
        {"customers.lua", Customers("{ name = 'c' }"), "customer missing id"},
        {"customers.lua", Customers("{ id = 'c', min_items = 3, max_items = 2 }"), "customer 'c' bad fields"},
        {"customers.lua", Customers("{ id = 'c', patience = 0 }"), "customer 'c' bad fields"},
        // kitchens
        {"kitchens.lua", "return { kitchens = { { stations = {} } } }", "kitchen missing id"},
        {"kitchens.lua", "return { kitchens = { { id = 'k', stations = { { def = 'oven' } } } } }", "kitchen 'k' unknown station 'oven'"},
        {"kitchens.lua", "return { kitchens = { { id = 'k', stations = { { def = 5 } } } } }", "kitchen 'k' unknown station ''"},
        {"kitchens.lua", "return { kitchens = { { id = 'k', spawns = { { 1, 1 } } } } }", "kitchen 'k' has no stations"},
        {"kitchens.lua", KitchenLua("patio = { width = 5.59 }"), "invalid kitchen bounds or patio dimensions"},
        {"kitchens.lua", KitchenLua("patio = { width = 20.01 }"), "invalid kitchen bounds or patio dimensions"},
        {"kitchens.lua", KitchenLua("patio = { width = 0/0 }"), "invalid kitchen bounds or patio dimensions"},
        {"kitchens.lua", KitchenLua("bounds = { 0, 0, 50.5, 10 }"), "invalid kitchen bounds or patio dimensions"},
        {"kitchens.lua", KitchenLua("patio = { door_width = 0/0 }"), "non-finite patio"},
        {"kitchens.lua", KitchenLua("bounds = { 0/0, 0, 8, 8 }"), "non-finite bounds"},
        {"kitchens.lua", KitchenLua("patio = { fence_offset = 5.06 }"), "patio fence must leave at least .75m of outside walking space"},
        {"kitchens.lua", KitchenLua("patio = { fence_offset = 2.9 }"), "patio fence must leave at least .75m of outside walking space"},
        {"kitchens.lua", KitchenLua("camera = { 0, 0, 1/0, 1 }"), "non-finite camera"},
        {"kitchens.lua", "return { kitchens = { { id = 'k', stations = { { def = 'window' } } } } }", "scene object/spawn limit exceeded"},
        {"kitchens.lua", KitchenLua("walls = { { 2, 2, 2, 3 } }"), "walls need positive width and depth"},
        {"kitchens.lua", KitchenLua("walls = { { 2, 2, 0/0, 3 } }"), "non-finite wall"},
        {"kitchens.lua", KitchenLua("props = { { size = { 1, 0, 1 } } }"), "invalid scene prop"},
        {"kitchens.lua", KitchenLua("props = { { size = { 51, 1, 1 } } }"), "invalid scene prop"},
        {"kitchens.lua", KitchenLua("props = { { size = { 2 } } }"), "invalid scene prop"},
        {"kitchens.lua", KitchenLua("queue = { { 1, 0/0 } }"), "non-finite guest path"},
        {"kitchens.lua", KitchenLua("patio = { tables = { { 1/0, 1 } } }"), "non-finite table position"},
        // tuning
        {"game.lua", Game("football_event = { chance = 1.5 }"), "football_event.chance out of range"},
        {"game.lua", Game("football_event = { first_day = 3 }"), "football_event.first_day out of range"},
        {"game.lua", Game("football_event = { window = 0/0 }"), "non-finite window"},
        {"game.lua", feelOnly, "feel.results is missing"},
        {"game.lua", "return { feel = { results = { drop = 3.01 } } }", "feel.results.drop must be a number from 0 to 3"},
        {"game.lua", "return { feel = { results = { drop = '1' } } }", "feel.results.drop must be a number from 0 to 3"},
        {"game.lua", Game("online = { render_delay = 0.1, catch_up = 25 }"), "online.catch_up must be a number from 0.00 to 20.0"},
        {"game.lua", Game("online = { render_delay = 0.1, catch_up = 1, max_behind = 0.05 }"),
         "online.max_behind must be a number from 0.10 to 5.00"},
        {"game.lua", Game("online = { render_delay = 0.5, catch_up = 1, max_behind = 0.5, path_seconds = 1, snap_distance = 10,"
                          " correct = 0, deadband = 1 }"),
         "online.max_behind must be larger than online.render_delay"},
        {"game.lua", Game("daylight = { day_start = 20, day_end = 8 }"), "daylight hours must satisfy 0 <= day_start <= day_end <= 24"},
        {"game.lua", Game("daylight = { day_start = 0/0 }"), "non-finite daylight.day_start"},
        {"game.lua", Game("daylight = { sky = { { hour = 6 }, { hour = 6 } } }"), "daylight.sky hours must ascend within 0..24"},
        {"game.lua", Game("daylight = { sky = { { night = 0.2 } } }"), "daylight.sky hours must ascend within 0..24"},
        {"game.lua", Game("daylight = { sky = { { hour = 6, sun = { 1, 0, 0.5 } } } }"),
         "daylight.sky sun must stay at least 40 degrees above the horizon"},
        {"game.lua", Game("daylight = { sky = { { hour = 6, night = 0.6 } } }"), "daylight.sky night must be within 0..0.5"},
        {"game.lua", Game("daylight = { restaurants = { 19 } }"), "daylight.restaurants maps names to hours"},
        {"game.lua", Game("daylight = { restaurants = { grill = 25 } }"), "daylight.restaurants hour out of range"},
        // shift
        {"shifts/s.lua", ShiftLua("tables = 4"), "invalid patio/incident configuration"},
        {"shifts/s.lua", ShiftLua("tables = 1e300"), "invalid patio/incident configuration"},
        {"shifts/s.lua", ShiftLua("incidents = 16"), "invalid patio/incident configuration"},
        {"shifts/s.lua", ShiftLua("incident_lesson = -1"), "invalid patio/incident configuration"},
        {"shifts/s.lua", ShiftLua("hour = 24.5"), "hour must be within 0..24"},
        {"shifts/s.lua", ShiftLua("hour = 0/0"), "non-finite hour"},
        {"shifts/s.lua", ShiftLua("recipes = { 'koshary' }"), "shift 's' unknown recipe 'koshary'"},
        {"shifts/s.lua", ShiftLua("customer_types = { 'rider' }"), "shift 's' unknown customer 'rider'"},
        {"shifts/s.lua", ShiftLua("profiles = { { layout = 'solo', revenue1 = 1, revenue2 = 1, revenue3 = 3 } }"),
         "shift 's' profile 1 needs revenue1 < revenue2 < revenue3"},
        {"shifts/s.lua", ShiftLua("profiles = { [1] = { layout = 'solo', revenue1 = 1, revenue2 = 2, revenue3 = 3 },"
                               " [2] = { layout = 'nowhere', revenue1 = 1, revenue2 = 2, revenue3 = 3 } }"),
         "shift 's' profile 2 unknown layout 'nowhere'"},
        {"shifts/s.lua", ShiftLua("waves = { { interval_seconds = 0, customer_weights = { regular = 1 } } }"),
         "shift 's' wave interval must be positive"},
        {"shifts/s.lua", ShiftLua("waves = { { customer_weights = { rider = 1 } } }"), "shift 's' wave unknown customer 'rider'"},
        {"shifts/s.lua", ShiftLua("waves = { 'x' }"), "shift 's' wave has no customers"},
        {"shifts/s.lua", ShiftLua("events = { { customers = { 'rider' } } }"), "shift 's' event unknown customer 'rider'"},
        {"shifts/s.lua", ShiftLua("id = ''"), "shift missing id"},
        {"shifts/s.lua", ShiftLua("recipes = {}"), "shift 's' has no recipes"},
        {"shifts/s.lua", ShiftLua("customer_types = {}"), "shift 's' has no customers"},
        {"shifts/s.lua", ShiftLua("waves = {}"), "shift 's' has no waves"},
        {"shifts/s.lua", ShiftLua("sandbox = true, goal_lesson = true, service_lesson = true"),
         "test kitchen needs exactly one table, incident, goal or service lesson, with tea for table practice"},
        {"shifts/s.lua", ShiftLua("sandbox = true, table_lesson = true"),
         "test kitchen needs exactly one table, incident, goal or service lesson, with tea for table practice"},
        {"shifts/s.lua", ShiftLua("closing_seconds = 0"), "shift 's' bad durations"},
    });
}

TEST(DataSetLoad, ErrorsNameTheFileBeingRead) {
    FixtureGame game;
    // Added at the end of the rules list, so the fixture's own game file has already been read
    // without error. The message text still says game.lua, and only the path in brackets tells
    // which file is at fault.
    game.spec.rules.push_back("mygame_two.lua");
    // A game file without `online`, whatever it is called, fails under its own path.
    std::string text = Testing::kGameLua;
    text.replace(text.find("online ="), 6, "ignored");
    game.Write("mygame_two.lua", text);
    const std::string error = game.Error();
    EXPECT_NE(error.find("mygame_two.lua]: game.lua needs an `online` table"), std::string::npos) << error;
}

// Lua's own table traversal order is unspecified, so a fixed order is needed for indices to come
// out the same on each load. Positional entries come first, then string keys sorted by byte value,
// which puts 'A' (65) before 'a' (97) and 'b' (98).
TEST(DataSetLoad, ListsReadArrayFirstThenKeysInByteOrder) {
    FixtureGame game;
    // The two entries without a key take positions 1 and 2 even though they are written between
    // keyed ones. Key 10 lies beyond that run and `true` is not a string, so both entries are
    // dropped without an error.
    game.Write("customers.lua", R"(return { customers = {
        b = { id = "kb" }, { id = "regular" }, A = { id = "kA" }, a = { id = "ka" }, { id = "second" },
        [10] = { id = "skipped" }, [true] = { id = "skipped2" } } })");
    DataSet data = game.Load();
    std::vector<std::string> ids;
    for (const CustomerDef& c : data.customers) ids.push_back(c.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"regular", "second", "kA", "ka", "kb"}));
    // Indices follow the reading order: "kb" is last of five and gets 4. IndexOf answers -1 for an
    // id that was not read.
    EXPECT_EQ(IndexOf(data.customerIndex, "kb"), 4);
    EXPECT_EQ(IndexOf(data.customerIndex, "skipped"), -1);
}

// A repeated id inside one recipe file is an error, but a later file may define it again. This
// test covers that case, along with numbering that runs on from one file to the next.
TEST(DataSetLoad, LaterFileWinsAnIdAndModifierBitsCountAcrossFiles) {
    FixtureGame game;
    // Inserting in second place has the extra file read after recipes.lua yet before the remaining
    // rules, which may refer to its ids. The list must already hold at least one entry for begin()
    // + 1 to be valid.
    game.spec.rules.insert(game.spec.rules.begin() + 1, "more_recipes.lua");
    game.Write("recipes.lua", Recipes("components = { { id = 'tea', name = 'first' }, { id = 'onions' } },"
                                      "containers = { { id = 'cup' } }, modifiers = { { id = 'm0' }, { id = 'm1' } },"
                                      "recipes = { { id = 'tea', price = 4, container = 'cup', need = { tea = 1 } } }"));
    game.Write("more_recipes.lua", Recipes("components = { { id = 'tea', name = 'second' } },"
                                           "modifiers = { { id = 'm2' }, { id = 'no_onions', component = 'onions', delta = -1 } },"
                                           "recipes = { { id = 'mix', price = 3, need = { tea = 2, onions = 1 }, mods = { 'no_onions' } } }"));
    DataSet data = game.Load();
    // The older 'tea' stays in the list: tea 0, onions 1, tea 2. Only the lookup by id moves to
    // the newer one, so indices already stored in earlier records remain valid.
    ASSERT_EQ(data.components.size(), 3u);
    EXPECT_EQ(IndexOf(data.componentIndex, "tea"), 2);
    EXPECT_EQ(data.components[2].name, "second");
    ASSERT_EQ(data.modifiers.size(), 4u);
    // No modifier here sets a bit, so each takes its position over all files: m0 and m1 have 0 and
    // 1, m2 has 2, no_onions has 3. Restarting the count per file would make two modifiers share a
    // bit.
    EXPECT_EQ(data.modifiers[3].bit, 3);
    EXPECT_EQ(data.modifiers[3].delta, -1);
    const RecipeDef& mix = data.recipes.back();
    ASSERT_EQ(mix.need.size(), 2u);
    // Sorted by component index: onions (1) before the later tea (2).
    EXPECT_EQ(mix.need[0].component, 1);
    EXPECT_EQ(mix.need[1].component, 2);
    EXPECT_EQ(mix.need[1].count, 2);
    // Without price_large the large size costs the same as the normal one, and without a container
    // the index is -1.
    EXPECT_EQ(mix.priceLarge, 3);
    EXPECT_EQ(mix.container, -1);
}

// Unlike components in one recipe file, a kitchen id may appear twice in the same file, and the
// entry read last replaces the other. The second kitchen, 'k', covers values of the wrong type and
// lists that are too short.
TEST(DataSetLoad, KitchenFieldsAndLaterLayoutsWin) {
    FixtureGame game;
    game.Write("kitchens.lua", R"(return { kitchens = {
        solo = { id = "solo", stations = { { def = "window", x = 3 } }, spawns = { { 1, 1 } } },
        { id = "solo", stations = { { def = "window", x = 1 } }, spawns = { { 1, 1 } } },
        { id = "k", exterior = "yes", camera = { 1, 2 }, patio = { width = "6", tables = { { 9, 1 } } },
          stations = { { def = "window" } }, spawns = { { 1, 1 } }, props = { { id = "crate" } } },
    } })");
    DataSet data = game.Load();
    const Kitchen& solo = data.kitchens.at("solo");
    EXPECT_FLOAT_EQ(solo.stations[0].x, 3);  // the keyed entry is read after the array
    EXPECT_EQ(solo.sourcePath, "[\"kitchens\"][\"solo\"]");
    const Kitchen& k = data.kitchens.at("k");
    EXPECT_EQ(k.sourcePath, "[\"kitchens\"][2]");
    // The string "yes" doesn't count as true, and the width "6" isn't converted to a number, so
    // both fields keep their defaults without raising an error.
    EXPECT_FALSE(k.exterior);
    EXPECT_FLOAT_EQ(k.patioWidth, 5.8f);
    EXPECT_FLOAT_EQ(k.cameraX0, 1);
    EXPECT_FLOAT_EQ(k.cameraY0, 2);
    // A camera list that is present but short is filled up with zeros. The default of 10, seen in
    // the fixture's kitchen, applies only when there is no camera list at all.
    EXPECT_FLOAT_EQ(k.cameraX1, 0);
    ASSERT_EQ(k.tables.size(), 1u);
    EXPECT_FLOAT_EQ(k.tables[0].x, 9);
    ASSERT_EQ(k.props.size(), 1u);
    // Leaving out size gives a unit cube. A size that is given but incomplete, such as { 2 }, is
    // refused as an invalid prop.
    EXPECT_EQ(k.props[0].size, (std::array<float, 3>{1, 1, 1}));
    EXPECT_FLOAT_EQ(k.breaker.x, 1.2f);
    // A placed station stores an index into data.stations, not the id, so it must be looked up in
    // the same DataSet.
    EXPECT_EQ(data.stations[k.stations[0].def].id, "window");
}

TEST(DataSetLoad, NameWordsChooseWhatIsRead) {
    FixtureGame game;
    // "recipes" wins over "game": only the recipe lists of this file are read.
    game.spec.rules.push_back("game_recipes.lua");
    game.Write("game_recipes.lua", "return { hearts = 9, components = { { id = 'extra' } } }");
    DataSet data = game.Load();
    // The 9 in the added file is ignored and hearts stays at 3, while 'extra' lands at index 1,
    // behind the fixture's single component.
    EXPECT_EQ(data.hearts, 3);
    EXPECT_EQ(IndexOf(data.componentIndex, "extra"), 1);
}

TEST(DataSetLoad, GameNumbersClampAndConvertSafely) {
    // Holds one field to set and the expected value of all three numbers, so a row also proves
    // that the other two did not change.
    struct NumberCase {
        std::string field;
        float partialPatience;
        int hearts;
        float chefRadius;
    };
    // Out-of-range values are handled in two ways. Ordinary numbers are pulled to the nearest
    // limit: patience 90 becomes 60 and 0 hearts become 1. Numbers no int can hold, like 1e300 or
    // minus infinity, fall back to the default of 3, since converting them to int directly is
    // undefined behaviour in C++. Fractions are cut, so 4.9 gives 4, and a numeric string is
    // ignored although Lua itself would convert it in arithmetic.
    const NumberCase cases[] = {
        {"partial_patience = 90", 60, 3, 0.3f},
        {"hearts = 0", 10, 1, 0.3f},
        {"hearts = 4.9", 10, 4, 0.3f},
        {"hearts = 1e300", 10, 3, 0.3f},
        {"hearts = -1/0", 10, 3, 0.3f},
        {"chef_radius = '0.5'", 10, 3, 0.3f},
    };
    for (const NumberCase& c : cases) {
        FixtureGame game;
        game.Write("game.lua", Game(c.field));
        DataSet data = game.Load();
        EXPECT_FLOAT_EQ(data.partialPatience, c.partialPatience) << c.field;
        EXPECT_EQ(data.hearts, c.hearts) << c.field;
        EXPECT_FLOAT_EQ(data.chefRadius, c.chefRadius) << c.field;
    }
}

TEST(DataSetLoad, ShiftFieldsAndDerivedValues) {
    FixtureGame game;
    // Shift 's' is third of five in the campaign, and both the start hour and the football visits
    // are worked out from that position. The hour is 8 + (20 - 8) * 2 / 4 = 14.
    game.Write("game.lua", Game("campaign = { 'a', 'b', 's', 'c', 'd' }, daylight = { day_start = 8, day_end = 20 },"
                                "football_event = { enabled = true, first_day = 4 }"));
    // Adds a kitchen named koshary_party, which changes where the later profiles play: profile 5
    // moves to it, while profile 4 stays in 'solo'. In the plain fixture profiles 2 to 8 all use
    // 'solo'.
    game.Write("kitchens.lua", R"(return { kitchens = {
        { id = "solo", stations = { { def = "window" } }, spawns = { { 4, 4 } } },
        { id = "koshary_party", stations = { { def = "window" } }, spawns = { { 4, 4 } } } } })");
    game.Write("shifts/s.lua", ShiftLua("seed = -1, tables = 3.9, goal_serves = -2, events = { { type = 'POWER_CUT', customers = "
                                     "{ 'regular', 'regular', 'regular' }, gaps = { 1 } }, { type = 'power_cut' } }"));
    DataSet data = game.Load();
    const Shift& s = data.shift;
    // A negative seed wraps to unsigned 32 bits, so -1 becomes 0xffffffff. Negative goal_serves is
    // raised to 0 instead.
    EXPECT_EQ(s.seed, 0xffffffffu);
    EXPECT_EQ(s.tables, 3);
    EXPECT_EQ(s.goalServes, 0);
    EXPECT_FLOAT_EQ(s.hour, 14);  // position 2 of 5 between 8 and 20
    EXPECT_FALSE(s.worldEvents);  // third day, visits from the fourth
    EXPECT_EQ(s.profiles[4].layout, "solo");
    EXPECT_EQ(s.profiles[5].layout, "koshary_party");
    ASSERT_EQ(s.events.size(), 2u);
    // The event type is compared with case, so 'POWER_CUT' loads without complaint but is not a
    // power cut.
    EXPECT_FALSE(s.events[0].powerCut);
    EXPECT_TRUE(s.events[1].powerCut);
    // The gaps list is kept as written. It isn't stretched to match the three customers.
    EXPECT_EQ(s.events[0].gaps, std::vector<float>{1});
    EXPECT_FLOAT_EQ(s.waves[0].endSeconds, 240);

    // Replaces the shift after the first load, which leaves `data` as it was. The seed has a
    // fractional part and so no integer form. Unlike tables = 3.9, which is cut to 3, it must
    // raise an error, and the test looks only for the word "integer" in it.
    game.Write("shifts/s.lua", ShiftLua("id = 'x', seed = 4294967297.5, waves = { { customer_weights = { regular = 2.5 } } }"));
    EXPECT_NE(game.Error().find("integer"), std::string::npos) << game.Error();
}

TEST(DataSetLoad, UpgradesAndAchievements) {
    struct UpgradeCase {
        std::string entry;
        const char* message;
    };
    // An empty message means the entry must load. The star count is required and may go up to 30,
    // and restaurant names are matched with case. A need is checked here by its kind alone:
    // 'recipe:' passes with no name after the colon, while 'recipes:tea' fails on the unknown
    // kind.
    const UpgradeCase cases[] = {
        {"{ id = 'u', stars = 30 }", ""},
        {"{ id = 'u', stars = 31 }", "bad upgrade entry 'u'"},
        {"{ id = 'u' }", "bad upgrade entry 'u'"},
        {"{ id = 'u', stars = 1, opens = 'grill' }", ""},
        {"{ id = 'u', stars = 1, opens = 'Grill' }", "upgrade 'u' opens in unknown restaurant 'Grill'"},
        {"{ id = 'u', stars = 1, needs = { 'recipe:' } }", ""},
        {"{ id = 'u', stars = 1, needs = { 'recipes:tea' } }", "upgrade 'u' has unknown need 'recipes:tea'"},
    };
    for (const UpgradeCase& c : cases) {
        FixtureGame game;
        game.spec.rules.push_back("upgrades.lua");
        game.Write("upgrades.lua", "return { upgrades = { " + c.entry + " } }");
        EXPECT_EQ(MessageOf(game.Error()), c.message) << c.entry;
    }

    // Pairs a `when` string with the parts it must split into. For rows that expect an error,
    // kind, argument and goal are only fillers and are not compared.
    struct WhenCase {
        std::string id, when;
        const char* message;
        const char* kind;
        const char* argument;
        int goal;
    };
    // The text splits at colons into a kind and what that kind takes. "count:served:10" gives
    // argument "served" and goal 10, while "pass:b05" has no number and gets goal 1. A goal is
    // read from its leading digits, so "stars:3abc" yields 3, but "stars:x" and "stars:0" are not
    // positive. "tutorial" takes nothing: an empty part after the colon is accepted, a "1" is not.
    const WhenCase whens[] = {
        {"a_1", "stars:3", "", "stars", "", 3},
        {"a", "stars", "achievement 'a' has an unknown `when`", "", "", 0},
        {"a", "stars:0", "achievement 'a' needs a positive goal", "", "", 0},
        {"a", "stars:x", "achievement 'a' needs a positive goal", "", "", 0},
        {"a", "count:served:10", "", "count", "served", 10},
        {"a", "pass:b05", "", "pass", "b05", 1},
        {"a", "tutorial:1", "achievement 'a' has an unknown `when`", "", "", 0},
        {"a", "stars:3abc", "", "stars", "", 3},
        {"a", "tutorial:", "", "tutorial", "", 1},
        {"A", "tutorial", "achievement id 'A' must be lowercase letters, digits and underscores", "", "", 0},
        {"a-b", "tutorial", "achievement id 'a-b' must be lowercase letters, digits and underscores", "", "", 0},
        {"", "tutorial", "achievement id '' must be lowercase letters, digits and underscores", "", "", 0},
    };
    for (const WhenCase& c : whens) {
        FixtureGame game;
        game.spec.rules.push_back("achievements.lua");
        game.Write("achievements.lua", "return { achievements = { { id = '" + c.id + "', when = '" + c.when + "' } } }");
        const std::string error = game.Error();
        EXPECT_EQ(MessageOf(error), c.message) << c.when;
        // A failed load leaves no achievement to inspect, so the row ends here.
        if (!error.empty()) continue;
        DataSet data = game.Load();
        EXPECT_EQ(data.achievements[0].kind, c.kind);
        EXPECT_EQ(data.achievements[0].argument, c.argument);
        EXPECT_EQ(data.achievements[0].goal, c.goal);
    }
}

TEST(DataSetLoad, CheckUpgradeNeedsOnAShift) {
    FixtureGame game;
    DataSet data = game.Load();
    // A new upgrade has no needs and therefore fits any shift.
    UpgradeDef u;
    EXPECT_TRUE(data.CheckUpgradeNeeds(u));
    // One satisfied need is enough. The fixture shift has no tables, yet the check passes because
    // it has the recipe 'tea'.
    u.needs = {"tables", "recipe:tea"};
    EXPECT_TRUE(data.CheckUpgradeNeeds(u));
    u.needs = {"tables", "recipe:", "component:tea"};
    EXPECT_TRUE(data.CheckUpgradeNeeds(u));
    // None of these matches: there are no tables, the recipe name is empty, 'rider' is not a
    // customer of the shift, and 'odd' is no known kind. Setting tables to 1 below then satisfies
    // the first need and turns the answer to true.
    u.needs = {"tables", "recipe:", "customer:rider", "odd:tea"};
    EXPECT_FALSE(data.CheckUpgradeNeeds(u));
    data.shift.tables = 1;
    EXPECT_TRUE(data.CheckUpgradeNeeds(u));
}

TEST(DataSetLoad, EventGraphLimit) {
    FixtureGame game;
    const std::string graph = "return { kind = 'event_graph', nodes = { { id = 'start', op = 'end' } } }";
    // Fills the project exactly to its limit. Numbering from 100 to 163 keeps every name at three
    // digits, so sorting by name matches the numeric order and g100 comes first.
    for (int i = 0; i < 64; ++i) game.Write("events/g" + std::to_string(100 + i) + ".lua", graph);
    DataSet data = game.Load();
    EXPECT_EQ(data.eventGraphs.size(), 64u);
    EXPECT_EQ(data.eventGraphs[0].id, "events/g100.lua");
    game.Write("events/g200.lua", graph);
    EXPECT_EQ(MessageOf(game.Error()), "at most 64 event graphs per project");
    // This is still the 65th graph, but now its own nodes are missing and that error is the one
    // reported. A graph's content is thus checked before the count.
    game.Write("events/g200.lua", "return { kind = 'event_graph' }");
    EXPECT_EQ(MessageOf(game.Error()), "events/g200.lua: 'nodes' must be a table with 1..256 nodes");
}

TEST(DataSetLoad, LoopingMetamethodsStopAtTheBudget) {
    // A table whose length operator never returns. The chunk itself finishes at once, and the loop
    // starts only when the loader asks for the length, so the instruction budget has to cover
    // reading the result as well as running the file. Without that, this test would hang.
    const char* hang = "setmetatable({}, { __len = function() while true do end end })";
    // The messages stay empty because these rows don't go through CheckCases. The last row doesn't
    // loop: its length of 1e300 is no valid integer, so it must end in an ordinary data error
    // rather than the budget one.
    const std::vector<Case> cases = {
        {"customers.lua", std::string("return { customers = ") + hang + " }", ""},
        {"customers.lua", "return setmetatable({}, { __index = function() while true do end end })", ""},
        {"shifts/s.lua", ShiftLua(std::string("intro = ") + hang), ""},
        {"events/loop.lua", std::string("return { kind = 'event_graph', nodes = ") + hang + " }", ""},
        {"customers.lua", "return { customers = setmetatable({}, { __len = function() return 1e300 end }) }", ""},
    };
    for (const Case& c : cases) {
        const std::string error = ErrorWith(c);
        EXPECT_NE(error.find("Tamsek data ["), std::string::npos) << c.text << " -> " << error;
        if (c.text.find("1e300") == std::string::npos)
            EXPECT_NE(error.find("Lua instruction budget exceeded"), std::string::npos) << c.text << " -> " << error;
    }
}

TEST(DataSetLoad, FailedLoadLeavesTheTargetUntouched) {
    FixtureGame game;
    DataSet data;
    DataSet::Load(data, game.spec, "");
    const uint64_t digest = data.scriptDigest;
    // Holding a second reference keeps the old rule set alive, so comparing pointers later can't
    // be fooled by a new object at the same address.
    std::shared_ptr<RuleSet> rules = data.ruleSet;
    game.Write("shifts/s.lua", ShiftLua("id = ''"));
    // The bad shift makes Load throw. The checks after it require the earlier shift, digest and
    // rule set to remain, so nothing may be written to the target before the whole load has
    // succeeded.
    EXPECT_THROW(DataSet::Load(data, game.spec, ""), std::runtime_error);
    EXPECT_EQ(data.shift.id, "s");
    EXPECT_EQ(data.scriptDigest, digest);
    EXPECT_EQ(data.ruleSet, rules);

    // Copies share the rule set; moving keeps it on both records.
    DataSet copy(data);
    EXPECT_EQ(copy.ruleSet, rules);
    DataSet moved;
    // Moving a std::shared_ptr empties its source, so DataSet's move assignment has to copy this
    // member instead. The check on `copy` after the move relies on that.
    moved = std::move(copy);
    EXPECT_EQ(moved.ruleSet, rules);
    EXPECT_EQ(copy.ruleSet, rules);
    EXPECT_EQ(moved.shift.id, "s");
}

TEST(DataSetDigest, FollowsEveryScriptAndTheMod) {
    FixtureGame game;
    // The digest is computed from the spec alone, without a load, and has to equal the one a load
    // stores. Both paths must therefore cover the same files in the same order.
    const uint64_t first = DataSet::ComputeScriptDigest(game.spec);
    EXPECT_EQ(DataSet::ComputeScriptDigest(game.spec), first);
    EXPECT_EQ(game.Load().scriptDigest, first);
    EXPECT_NE(first, Vorn::Games::kDigestBasis);

    // No rule refers to this file, yet adding it changes the digest, and so does editing it.
    // Removing it brings back the first value, so the result depends on the files present and not
    // on what happened before.
    game.Write("unread/notes.lua", "return {}");
    const uint64_t added = DataSet::ComputeScriptDigest(game.spec);
    EXPECT_NE(added, first);
    game.Write("unread/notes.lua", "return { x = 1 }");
    const uint64_t edited = DataSet::ComputeScriptDigest(game.spec);
    EXPECT_NE(edited, added);
    game.Remove("unread/notes.lua");
    EXPECT_EQ(DataSet::ComputeScriptDigest(game.spec), first);

    game.Write("/Mods/m/Scripts/extra.lua", "return {}");
    game.spec.mod = "m";
    EXPECT_NE(DataSet::ComputeScriptDigest(game.spec), first);
}

TEST(SampleSky, BlendsAndClamps) {
    // With no keys the result is a default key at hour 12, whatever hour was asked for, and its
    // sun is still a unit vector.
    SkyKey none = SampleSky({}, 3);
    EXPECT_FLOAT_EQ(none.hour, 12);
    EXPECT_NEAR(std::hypot(none.sun[0], none.sun[1], none.sun[2]), 1, 1e-5);
    SkyKey a, b;
    // The sun has length 2 on purpose, so the value 1 expected below shows that directions are
    // normalised even when no blending takes place.
    a.hour = 6, a.sun = {0, 0, 2}, a.night = 0.4f, a.tint = {0, 0, 0};
    b.hour = 18, b.sun = {1, 0, 1}, b.night = 0, b.tint = {1, 1, 1};
    // Hour 3 lies before the first key. The first key is returned with its own hour, 6, and there
    // is no wrap around midnight to the key at 18.
    SkyKey early = SampleSky({a, b}, 3);
    EXPECT_FLOAT_EQ(early.hour, 6);
    EXPECT_FLOAT_EQ(early.sun[2], 1);
    // Hour 12 is halfway from 6 to 18, so night is 0.4 * 0.5 = 0.2 and tint is 0.5. A straight mix
    // of the two sun vectors, (0.5, 0, 1.5), has a length of about 1.58, which is why the blended
    // direction needs to be normalised again.
    SkyKey noon = SampleSky({a, b}, 12);
    EXPECT_FLOAT_EQ(noon.hour, 12);
    EXPECT_FLOAT_EQ(noon.night, 0.2f);
    EXPECT_FLOAT_EQ(noon.tint[0], 0.5f);
    EXPECT_NEAR(std::hypot(noon.sun[0], noon.sun[1], noon.sun[2]), 1, 1e-5);
    EXPECT_GT(noon.sun[0], 0);
}

}  // namespace
}  // namespace Tamsek
