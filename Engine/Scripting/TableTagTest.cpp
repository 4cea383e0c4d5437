// Tags are read only from strings: numbers, tables and absent fields give no tag.
#include "Engine/Scripting/TableTag.h"

#include <gtest/gtest.h>

#include "Engine/Scripting/Sandbox.h"

using namespace Vorn::Scripts;

TEST(GetTag, OnlyAStringIsATag) {
    sol::state lua;
    OpenSandbox(lua);
    // The last row finds its tag through `__index`, so the lookup must honour metatables; a raw
    // read would give an empty string.
    struct Case {
        const char* table;
        const char* tag;
    } cases[] = {
        {"{ tag = 'gate_a' }", "gate_a"},
        {"{ tag = '' }", ""},
        {"{ tag = 12 }", ""},
        {"{ tag = { 'x' } }", ""},
        {"{ name = 'x' }", ""},
        {"setmetatable({}, { __index = { tag = 'inherited' } })", "inherited"},
    };
    for (const Case& c : cases) {
        // Prefixing `return ` makes each table literal a chunk that yields the table.
        auto r = lua.safe_script(std::string("return ") + c.table);
        ASSERT_TRUE(r.valid()) << r.error_text();
        EXPECT_EQ(GetTag(r.get<sol::table>()), c.tag) << c.table;
    }
    // A default-built table refers to no Lua value; GetTag's type check answers before the lookup.
    EXPECT_EQ(GetTag(sol::table()), "");
}
