// Value-to-source and error tidying on tables of cases.
#include "Engine/Scripting/LuaText.h"

#include <gtest/gtest.h>

#include "Engine/Scripting/Sandbox.h"

using namespace Vorn::Scripts;

namespace {

TEST(LuaText, QuoteStringEscapesWhatLuaNeeds) {
    // Quote, backslash, newline, return and tab get their short escapes and byte 1 becomes \001,
    // while byte 127 and the two UTF-8 bytes must come through as they are.
    EXPECT_EQ(QuoteString(std::string("a\"b\\c\nd\x01") + "\r\t\x7f\xc3\xa9"), "\"a\\\"b\\\\c\\nd\\001\\r\\t\x7f\xc3\xa9\"");
    EXPECT_EQ(QuoteString(""), "\"\"");
    // The explicit length keeps the zero byte in the string, since construction from a bare
    // literal would stop at it.
    EXPECT_EQ(QuoteString(std::string("\0z", 2)), "\"\\000z\"");
}

// Every test gets its own sandboxed state, so globals set by one test are not seen by another.
struct Source : ::testing::Test {
    sol::state lua;
    void SetUp() override { OpenSandbox(lua); }
    sol::object Eval(const std::string& expr) {
        // Prefixing return turns an expression into a chunk with a result, which lets the output
        // of ToSource be fed straight back in.
        auto r = lua.safe_script("return " + expr);
        EXPECT_TRUE(r.valid()) << r.error_text();
        return r.get<sol::object>();
    }
};

// The expected texts pin the exact format: twelve digits, a comma after every pair, and string
// keys ahead of numeric ones whatever order the table is walked in.
TEST_F(Source, WritesValuesThatReadBackEqual) {
    struct Case {
        const char* expr;
        const char* source;
    } cases[] = {
        {"nil", "nil"},
        {"true", "true"},
        {"3", "3"},
        {"0.1", "0.1"},
        {"1/3", "0.333333333333"},
        {"2^53", "9.00719925474e+15"},
        {"1e15", "1e+15"},
        {"-0.5", "-0.5"},
        {"'say \"hi\"\\n'", "\"say \\\"hi\\\"\\n\""},
        {"{}", "{}"},
        {"{10, 20, name = 'x'}", "{[\"name\"]=\"x\",[1]=10,[2]=20,}"},
        {"{[true] = {a = {}}, [2.5] = false}", "{[2.5]=false,[true]={[\"a\"]={},},}"},
    };
    for (const auto& c : cases) {
        std::string text = ToSource(Eval(c.expr), 0);
        EXPECT_EQ(text, c.source) << c.expr;
        // Reading the text back gives the same text again.
        EXPECT_EQ(ToSource(Eval(text), 0), text) << c.expr;
    }
}

TEST_F(Source, RefusesWhatItCannotWrite) {
    lua.script(
        "deep24 = 1 for i = 1, 24 do deep24 = {deep24} end\n"
        "deep25 = {deep24}\n"
        "cycle = {} cycle.self = cycle");
    // The number 1 sits inside 24 tables and is reached at depth 24, the last one allowed. One
    // more table around it puts it at 25, which is the first refused case below.
    EXPECT_NO_THROW(ToSource(lua["deep24"], 0));
    struct Case {
        const char* expr;
        const char* message;
    } cases[] = {
        {"deep25", "Lua table nesting exceeds editor limit"},
        {"cycle", "Lua table nesting exceeds editor limit"},
        {"1/0", "Non-finite Lua number"},
        {"{x = 0/0}", "Non-finite Lua number"},
        {"{f = print}", "Use the source editor for functions and userdata"},
        {"print", "Use the source editor for functions and userdata"},
    };
    for (const auto& c : cases) {
        try {
            ToSource(Eval(c.expr), 0);
            // Reached only when nothing was thrown. It records the failure and lets the remaining
            // cases run.
            ADD_FAILURE() << c.expr;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.message) << c.expr;
        }
        EXPECT_EQ(lua.stack_top(), 0) << c.expr;  // nothing is left behind by a refusal
    }
}

// The cases cover both prefixes in a row, a prefix that is not at the start, and a long message
// that must keep all its 5000 characters once the traceback is gone.
TEST(LuaText, TidyLuaErrorStripsNoise) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"lua: x.lua:3: boom\nstack traceback:\n\t[C]: in ?", "x.lua:3: boom"},
        {"lua: error: lua: deep", "deep"},
        {"lua: error: plain", "plain"},
        {"ends in blanks \n", "ends in blanks"},
        {"keeps\ttabs\t", "keeps\ttabs\t"},
        {"error: lua: not a prefix", "error: lua: not a prefix"},
        {std::string(5000, 'e') + "\nstack traceback:" + std::string(3000, 't'), std::string(5000, 'e')},
        {"", ""},
    };
    // Just the first 40 characters label a failure, so the long case does not flood the output.
    for (const auto& c : cases) EXPECT_EQ(TidyLuaError(c.in), c.out) << c.in.substr(0, 40);
}

}  // namespace
