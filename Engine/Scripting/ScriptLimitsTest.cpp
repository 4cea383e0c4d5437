// What a hostile script can no longer do to the host: blow the C stack through library
// callbacks, stall it in a backtracking pattern, or take all its memory. And the metered
// pattern functions answer as LuaJIT's own do.
#include "Engine/Scripting/ScriptLimits.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

#include "Engine/Scripting/Sandbox.h"

using namespace Vorn::Scripts;
using ::testing::HasSubstr;

namespace {

struct Limited : ::testing::Test {
    sol::state lua;
    void SetUp() override { OpenSandbox(lua); }

    // Runs a chunk under a budget, as every host does; the error text, or "" on success.
    std::string Run(const std::string& code, int budget = 500000) {
        InstructionBudget guard(lua.lua_state(), budget);
        auto r = lua.safe_script(code, sol::script_pass_on_error);
        if (r.valid()) return {};
        sol::error e = r;
        return e.what();
    }
};

// Each chunk returns its results packed into one string, so the two libraries compare.
std::string Results(sol::state& lua, const std::string& chunk) {
    auto r = lua.safe_script(
        "local function pack(...) local t = {} for i = 1, select('#', ...) do t[i] = tostring((select(i, ...))) end "
        "return table.concat(t, '|') end return pack(" +
            chunk + ")",
        sol::script_pass_on_error);
    if (!r.valid()) return "error";
    return r.get<std::string>();
}

}  // namespace

TEST_F(Limited, PatternFunctionsAnswerAsLuaJitDoes) {
    sol::state plain;
    plain.open_libraries(sol::lib::base, sol::lib::string, sol::lib::table);
    const char* chunks[] = {
        "string.find('hello world', 'o w')",
        "string.find('hello world', 'l+')",
        "string.find('hello', 'l', -2)",
        "string.find('hello', 'l', 10)",
        "string.find('a.b', '.', 1, true)",
        "string.find('hello', '')",
        "string.find('hello', '^h(.)(l+)')",
        "string.find('hello', '^e')",
        "string.find('key = value', '(%w+)%s*=%s*(%w+)')",
        "string.match('  trim me  ', '^%s*(.-)%s*$')",
        "string.match('2026-12-31', '(%d+)-(%d+)-(%d+)')",
        "string.match('hello', '()ll()')",
        "string.match('f(a(b)c)d', '%b()')",
        "string.match('THE (quick) fox', '%f[%a]%a+', 5)",
        "string.match('abcabc', '(abc)%1')",
        "string.match('x = [[y]]', '%[(=*)%[(.-)%]%1%]')",
        "string.match('aaa', 'a-b')",
        "string.match('aaab', 'a-b')",
        "string.match('ab', 'a?b?c?$')",
        "string.match('[x]', '[%[]')",
        "string.match('a-z', '[a%-z]+')",
        "string.match('hello', '[^aeiou]+')",
        "string.match('\\0a', '%z')",
        "string.match('end$', '$')",
        "string.match('x$y', 'x$y')",
        "string.gsub('hello world', 'o', '0')",
        "string.gsub('hello world', '(%w+)', '<%1>')",
        "string.gsub('hello', '', '-')",
        "string.gsub('abc', '%w', '%0%0', 2)",
        "string.gsub('abc', '^a', 'A')",
        "string.gsub('$x $y', '%$(%w+)', {x = 'one', y = false})",
        "string.gsub('a b', '%w', function(c) return c:upper() end)",
        "string.gsub('a b', '%w', function(c) return nil end)",
        "string.gsub('50%', '%%', '%%%%')",
        "string.gsub('abc', '.', {a = 1, b = true})",
        "string.gsub('abc', '(', 'x')",
        "string.gsub('abc', '[a', 'x')",
        "string.gsub('abc', '%', 'x')",
        "string.gsub('abc', '.', '%2')",
        "string.find(' abc', '%g+')",
        "string.find('a\\0b', '%Z+')",
        "string.match('x1y22z', '%a(%d+)%a(%d+)')",
        "string.match('caf\\195\\169', '[\\128-\\255]+')",
        "string.match('abc', '(()')",
        "(function() local t = {} for k, v in string.gmatch('a=1, b=2', '(%w+)=(%w+)') do t[#t + 1] = k .. v end "
        "return table.concat(t, ',') end)()",
        "(function() local n = 0 for w in string.gmatch('one two  three', '%a*') do n = n + 1 end return n end)()",
        "(function() local t = {} for w in ('^a^b'):gmatch('^.') do t[#t + 1] = w end return table.concat(t) end)()",
        "('method'):find('th')",
        "string.find('hello', '', 10)",
        "string.find('hello', '', 6)",
        "string.find('hello', 'o', -100)",
        "string.find('hello', 'h', 0)",
        "string.match('hello', '()', 10)",
        "string.match('a^b', 'a^b')",
        "string.match('', '^$')",
        "string.gsub('', '', 'x')",
        "string.gsub('abc', 'b', 'x', 0)",
        "string.gsub('abc', 'b', 'x', -1)",
        "string.gsub('abc', '%w', 5)",
        "string.gsub('abc', '%w', '%')",
        "string.gsub('abc', '(b)', '[%1%0]')",
        "string.gsub('hello world', '%s*$', '')",
        "string.gsub('a,b,,c', ',', ';', 2)",
        "string.match('  x', '^%s*()')",
        "string.find('abc', '[]')",
        "string.find('a]c', '[]]')",
        "string.find('a-c', '[a-]', 2)",
        "string.match('key=val', '^(%w+)=(.*)$')",
        "string.rep('ab', 3, ',')",
        "(function() local t = {} for a, b in ('k1=v1;k2=v2'):gmatch('(%w+)=(%w+)') do t[#t+1] = a..b end return #t end)()",
        "(function() local n = 0 for _ in (''):gmatch('') do n = n + 1 end return n end)()",
    };
    for (const char* chunk : chunks) EXPECT_EQ(Results(lua, chunk), Results(plain, chunk)) << chunk;
}

TEST_F(Limited, BacktrackingPatternEndsWithinTheBudget) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THAT(Run("return string.find(string.rep('a', 60), string.rep('(.-)', 12) .. 'b')"), HasSubstr(kBudgetMessage));
    EXPECT_THAT(Run("return ('x'):rep(40):match(('x*'):rep(20) .. 'y')"), HasSubstr(kBudgetMessage));
    EXPECT_THAT(Run("for w in string.gmatch(string.rep('a', 5000), 'a-a-a-b') do end"), HasSubstr(kBudgetMessage));
    // Long library loops charge too: a quarter-gigabyte string.rep is stopped before it runs.
    EXPECT_THAT(Run("return #string.rep('x', 2^28)", 5000), HasSubstr(kBudgetMessage));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    // The same state goes on with the next script, and an honest match costs little.
    EXPECT_EQ(Run("assert(string.find(string.rep('ab', 1000) .. 'c', 'abc') == 1999)", 20000), "");
}

// The matcher is bounded whether or not a host opened a budget: under a guard, under a
// library-only budget (a host that bounds its Lua another way), and with none at all.
TEST_F(Limited, BacktrackingPatternEndsUnderEveryKindOfBudget) {
    const std::string attack = "return string.find(('a'):rep(5000), ('a*'):rep(30) .. 'b')";
    auto bare = [&] {
        auto r = lua.safe_script(attack, sol::script_pass_on_error);
        return r.valid() ? std::string() : std::string(sol::error(r).what());
    };
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THAT(Run(attack, 50000000), HasSubstr(kBudgetMessage));
    {
        MeteredScope metered(50000000);
        EXPECT_THAT(bare(), HasSubstr(kBudgetMessage));
        EXPECT_FALSE(BudgetActive() && BudgetCounter() > 0) << "the charge used the open budget";
    }
    EXPECT_FALSE(BudgetActive());
    EXPECT_THAT(bare(), HasSubstr(kBudgetMessage));
    // Generous: a hang is minutes; each of these is a fraction of a second.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    // A kept hook is dormant between guards and charges inside them.
    KeepBudgetHook(lua.lua_state());
    EXPECT_TRUE(lua.safe_script("local n = 0 for i = 1, 100000 do n = n + i end return n", sol::script_pass_on_error).valid());
    EXPECT_THAT(Run("while true do end", 5000), HasSubstr(kBudgetMessage));
    EXPECT_EQ(Run("local n = 0 for i = 1, 100 do n = n + i end"), "");
    EXPECT_EQ(lua_gethook(lua.lua_state()), &BudgetHook);
}

TEST_F(Limited, LibraryRecursionIsALuaErrorNotACrash) {
    const char* recursions[] = {
        "local function f(s) return (string.gsub(s, '.', f)) end return f('abc')",
        "local t = setmetatable({}, {__tostring = function(x) return tostring(x) end}) return tostring(t)",
        "local t = setmetatable({}, {__tostring = function(x) return string.format('%s', x) end}) return tostring(t)",
        "local function s() table.sort({3, 2, 1}, function(a, b) s() return a < b end) end s()",
        "local m = setmetatable({}, {__index = function(t, k) return (string.gsub('a', 'a', t)) end}) return m.x",
    };
    for (int round = 0; round < 2; ++round) {
        for (const char* code : recursions) EXPECT_THAT(Run(code, 50000000), HasSubstr(kCCallMessage)) << code;
    }
    // Recursion through a host function bound to Lua is stopped by the C stack it uses.
    // The binding hands the innermost error back up as its result.
    lua["call"] = [](sol::protected_function f) -> std::string {
        auto r = f();
        return r.valid() ? r.get<std::string>() : std::string(sol::error(r).what());
    };
    {
        InstructionBudget guard(lua.lua_state(), 50000000);
        auto r = lua.safe_script("local function g() return call(g) end return g()", sol::script_pass_on_error);
        ASSERT_TRUE(r.valid());
        EXPECT_THAT(r.get<std::string>(), HasSubstr(kCCallMessage));
    }
    EXPECT_EQ(Run("local function g(n) if n == 0 then return 'done' end return call(function() return g(n - 1) end) end "
                  "assert(g(100) == 'done')"),
              "");
    // Nesting within the limit still works.
    EXPECT_EQ(Run("local function f(n) if n == 0 then return 'x' end return (string.gsub('a', 'a', function() "
                  "return f(n - 1) end)) end assert(f(150) == 'x')"),
              "");
}

TEST(MemoryCap, RunawayAllocationIsALuaErrorAndTheStateRecovers) {
    EXPECT_EQ(ScriptMemoryLimit(), kDefaultScriptMemoryLimit);
    EXPECT_GE(kDefaultScriptMemoryLimit, size_t(1) << 30);
    {
        // At the default cap a 1.5 GiB string is refused at once, without being made.
        sol::state lua;
        OpenSandbox(lua);
        auto r = lua.safe_script("return #string.rep('x', 2^30 + 2^29)", sol::script_pass_on_error);
        ASSERT_FALSE(r.valid());
        EXPECT_THAT(sol::error(r).what(), HasSubstr("not enough memory"));
        EXPECT_LT(MemoryInUse(lua.lua_state()), size_t(64) << 20);
    }

    SetScriptMemoryLimit(size_t(64) << 20);
    sol::state lua;
    OpenSandbox(lua);
    SetScriptMemoryLimit(kDefaultScriptMemoryLimit);
    lua_State* L = lua.lua_state();
    {
        // 4 GiB in 1 MiB strings, well inside the instruction budget.
        InstructionBudget guard(L, 500000);
        auto r = lua.safe_script("local s = string.rep('x', 2^20) local t = {} for i = 1, 4096 do t[i] = s .. i end",
                                 sol::script_pass_on_error);
        ASSERT_FALSE(r.valid());
        EXPECT_THAT(sol::error(r).what(), HasSubstr("not enough memory"));
    }
    EXPECT_LT(MemoryInUse(L), size_t(8) << 20) << "the garbage went with the failed call";
    InstructionBudget guard(L, 500000);
    auto next = lua.safe_script("local t = {} for i = 1, 1000 do t[i] = ('y'):rep(100) end return #t",
                                sol::script_pass_on_error);
    ASSERT_TRUE(next.valid()) << sol::error(next).what();
    EXPECT_EQ(next.get<int>(), 1000);
}
