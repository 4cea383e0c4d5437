// rescues.lua's reader: the shipped file passes, and each kind of mistake is refused with its
// own words.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Data/Rescues.h"
#include "Games/Nivo/Data/Tables.h"

namespace fs = std::filesystem;
using namespace Nivo;

namespace {

// Both callers paste this text into the body of a Lua function, so the script has to be a chunk
// that returns its table.
std::string Shipped() {
    std::ifstream in(fs::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts/rescues.lua");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Reads the shipped rescues.lua after a change made to its table; gives the error or "".
std::string ReadWith(const std::string& change) {
    // Each call starts from a new set and a new parse of the file, so one case's change can't leak
    // into the next.
    Lua::Tables set;
    lua_State* L = set.lua.lua_state();
    // The inner function takes the script's own return, which leaves t as the table and lets the
    // change run after it.
    const std::string source = "local t = (function() " + Shipped() + " end)()\n" + change + "\nreturn t";
    // A change that doesn't compile or run comes back with "lua: " in front, so a slip in a case
    // isn't mistaken for an accepted file.
    if (luaL_loadstring(L, source.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0) return std::string("lua: ") + lua_tostring(L, -1);
    try {
        // The name given here is what the expected messages start with, as in "rescues.lua:
        // gifts[13]: ".
        Lua::ReadRescues(Lua::Field::FromTop(L, "rescues.lua", ""), set);
    } catch (const Lua::Error& e) {
        return e.what();
    }
    return "";
}

TEST(Rescues, TheShippedFileReads) {
    Lua::Tables set;
    lua_State* L = set.lua.lua_state();
    // These two must stop the test on failure, since otherwise the top of the stack would be an
    // error message and not the table.
    ASSERT_EQ(luaL_loadstring(L, ("return (function() " + Shipped() + " end)()").c_str()), 0);
    ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
    Lua::ReadRescues(Lua::Field::FromTop(L, "rescues.lua", ""), set);
    const RescueRules& r = set.rescues;
    // Gifts are names in the script and whole numbers once read.
    EXPECT_THAT(std::vector<int32_t>(r.gifts.begin(), r.gifts.begin() + 4), ::testing::ElementsAre(1, 2, 3, 4));
    // Lower bounds leave room for new levels; the 18 for pin_order is the same floor the reader
    // enforces.
    EXPECT_GE(r.pins.size(), 3u);
    EXPECT_GE(r.runs.size(), 3u);
    EXPECT_GE(r.baths.size(), 3u);
    EXPECT_GE(r.nails.size(), 3u);
    EXPECT_GE(r.pin_order.size(), 18u);
    EXPECT_STREQ(r.results[9], "The ice held.");
    // The vector counts from 0 and index from 1, so the second nail level carries 2.
    EXPECT_EQ(r.nails[1].index, 2);
}

TEST(Rescues, MistakesAreRefusedInTheirOwnWords) {
    // The error is a part of the message that must appear, and an empty one means the change is
    // accepted: "x0" and "-0" are valid gates while "÷0" is not.
    const struct {
        const char* change;
        const char* error;
    } cases[] = {
        {"t.runs[1].rows[1][2] = '÷0'",
         "rescues.lua: runs[1].rows[1][2]: expected a gate like \"+4\", \"-3\", \"x2\" or \"÷2\", got \"÷0\""},
        {"t.runs[1].rows[1][2] = '+'", "expected a gate like"},
        {"t.runs[1].rows[1][2] = '+4a'", "expected a gate like"},
        {"t.runs[1].rows[1][2] = 'x0'", ""},
        {"t.runs[1].rows[1][2] = '-0'", ""},
        {"t.gifts[13] = 'coat'", "rescues.lua: gifts[13]: "},
        {"t.gifts[5] = 'hat'", "rescues.lua: gifts[5]: expected one of coat, axe, coals, shoes, got \"hat\""},
        {"t.nails[1].faults[1] = { { 1, 0 }, { 1, 2 } }",
         "rescues.lua: nails[1].faults[1][2]: a fault goes one step along a row or a column at a time; this corner "
         "is not next to the one before it"},
        {"t.nails[1].nails = 1", "rescues.lua: nails[1].nails: "},
        {"t.nails[1].solution = { { 1, 1 } }",
         "rescues.lua: nails[1].solution: the solution clears 6 of the 28 plates round the body, and need takes 40"},
        {"t.nails[1].solution = { { 3, 1 } }", "the solution nails a plate of blue ice, which bends the nail"},
        {"t.nails[1].blue = { { 3, 3 } }", "this plate is one of the body's"},
        {"table.remove(t.pin_order)",
         "rescues.lua: pin_order: expected at least 18 pin puzzles (the later chapters' rescues and the daily rescue "
         "reach that far into the pool)"},
        {"t.run_order[2] = 'nowhere'", "rescues.lua: run_order[2]: no level is called \"nowhere\""},
        {"t.pins[2].id = t.pins[1].id", "rescues.lua: pins[2].id: another level has this id"},
        {"t.pins[1].pins[1][5] = 'c'", "expected \"a\" or \"b\" (the end with the ring), got \"c\""},
        {"t.baths[1].shapes[1][1] = 'mud'", "expected \"air\", \"snow\", \"rock\" or \"ice\", got \"mud\""},
        {"t.baths[1].shapes[1][2] = 'blob'", "expected \"rect\", \"circle\" or \"line\", got \"blob\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        const std::string error = ReadWith(c.change);
        // Every string contains the empty string, so the accepted cases need an exact comparison
        // to prove anything.
        if (std::string(c.error).empty()) EXPECT_EQ(error, "");
        else EXPECT_THAT(error, ::testing::HasSubstr(c.error));
    }
}

}  // namespace
