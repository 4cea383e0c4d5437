// The binding layer on its own: tables, references, bound callables, conversions and calls.
#include "Engine/Scripting/Sol.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// GoogleTest builds a new Fixture for each test, so no test sees another's globals. The four
// libraries supply what the scripts call, such as assert, setmetatable, collectgarbage and
// string.dump.
struct Fixture : ::testing::Test {
    sol::state lua;
    void SetUp() override { lua.open_libraries(sol::lib::base, sol::lib::string, sol::lib::table, sol::lib::math); }
    // Runs code that has to fail and hands back its error text for matching. It uses EXPECT
    // because ASSERT macros only work in functions returning void, so after an unexpected success
    // it still goes on to the return.
    std::string Error(const std::string& code) {
        auto r = lua.safe_script(code);
        EXPECT_FALSE(r.valid()) << code;
        return r.error_text();
    }
};

TEST_F(Fixture, TablesGetSetIterateAndLength) {
    sol::table t = lua.create_named_table("cfg");
    // Arguments alternate key and value, so one call writes name, 1 and 2. The integer keys form
    // the sequence that size() and add() work on further down.
    t.set("name", "kitchen", 1, 10, 2, 20);
    t["nested"] = lua.create_table();
    // The chained proxy writes into the table stored under "nested" in Lua, not into a copy, which
    // is why the script below can read it through cfg.
    t["nested"]["x"] = 2.5;
    EXPECT_TRUE(lua.safe_script("assert(cfg.name == 'kitchen' and cfg[2] == 20 and cfg.nested.x == 2.5)").valid());

    EXPECT_EQ(t.get<std::string>("name"), "kitchen");
    EXPECT_EQ(t.get<int>(1), 10);
    double x = lua["cfg"]["nested"]["x"];
    EXPECT_EQ(x, 2.5);
    EXPECT_EQ(t.get_or<int>("missing", 7), 7);
    EXPECT_EQ(t.get_or<int>("name", 7), 7);  // a value of another type gives the default
    EXPECT_EQ(t.get_or<std::string>("name", "?"), "kitchen");
    // Without a type the default's type is used.
    EXPECT_EQ(t.get_or("name", "?"), "kitchen");
    EXPECT_EQ(t.get_or("missing", 1.5), 1.5);
    EXPECT_EQ(lua["cfg"]["nested"]["x"].get_or(0.0), 2.5);
    static_assert(std::is_same_v<decltype(t.get_or("name", "?")), std::string>);
    // Only the sequence 1..2 counts towards the length; the string keys "name" and "nested" do
    // not.
    EXPECT_EQ(t.size(), 2u);
    lua["alias"] = lua["cfg"]["name"];
    EXPECT_EQ(lua.get<std::string>("alias"), "kitchen");
    // Each argument is appended after the current length: with two elements present, 30 lands at
    // index 3 and "forty" at 4.
    t.add(30, "forty");
    EXPECT_EQ(t.get<std::string>(4), "forty");
    // Assigning nil removes the entry. Both appended values have to go before the iteration below,
    // which expects just name, nested, 1 and 2.
    t[3] = sol::lua_nil;
    t[4] = sol::lua_nil;
    // Comparing a proxy with nil looks at the value held, not at a conversion of it.
    EXPECT_FALSE(lua["cfg"] == sol::lua_nil);
    EXPECT_TRUE(lua["cfg"] != sol::lua_nil);
    EXPECT_TRUE(t[3] == sol::lua_nil);
    EXPECT_TRUE(lua["missing"] == sol::nil);

    int pairs = 0, sum = 0;
    for (const auto& kv : t) {
        ++pairs;
        // The key check keeps as<int> away from the values under "name" and "nested", which are no
        // integers. What remains is 10 + 20 = 30.
        if (kv.first.is<int>()) sum += kv.second.as<int>();
    }
    EXPECT_EQ(pairs, 4);
    EXPECT_EQ(sum, 30);
    // Counts back down from 4, so reaching zero shows that for_each visits as many entries as the
    // range loop did.
    t.for_each([&](const sol::object&, const sol::object&) { --pairs; });
    EXPECT_EQ(pairs, 0);

    // Length honours __len; raw access skips __index.
    lua.script("proxy = setmetatable({}, {__len = function() return 42 end, __index = function() return 'meta' end})");
    sol::table proxy = lua["proxy"];
    EXPECT_EQ(proxy.size(), 42u);
    EXPECT_EQ(proxy.get<std::string>("k"), "meta");
    EXPECT_FALSE(proxy.raw_get<sol::object>("k").valid());

    // A failing metamethod, or a value that is no table, throws sol::error; the stack stays as it was.
    lua.script("angry = setmetatable({}, {__index = function() error('no read') end,"
               " __newindex = function() error('no write') end, __len = function() error('no length') end})");
    sol::table angry = lua["angry"];
    // Wrapping a number in a table reference does not throw by itself; the error comes with the
    // first access, as the later rows of the case table show.
    sol::table number(sol::make_object(lua, 3));
    // One access that has to throw, with a fragment of the expected text. A fragment is enough
    // because Lua may put a position or further detail around the message.
    struct Case {
        std::function<void()> access;
        const char* message;
    } cases[] = {
        {[&] { (void)angry.get<sol::object>("k"); }, "no read"},
        {[&] { (void)angry.get_or<int>("k", 1); }, "no read"},
        {[&] { angry["k"] = 1; }, "no write"},
        {[&] { (void)angry.size(); }, "no length"},
        {[&] { (void)number.get<sol::object>("k"); }, "attempt to index"},
        {[&] { (void)number.raw_get<sol::object>(1); }, "not a table"},
        {[&] { number.raw_set(1, 2); }, "not a table"},
        {[&] { number.for_each([](const sol::object&, const sol::object&) {}); }, "not a table"},
    };
    for (const auto& c : cases) {
        try {
            c.access();
            // Reached only when the access returned without throwing; the message tells which row
            // it was.
            ADD_FAILURE() << c.message;
        } catch (const sol::error& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.message));
        }
        // Checked inside the loop so that a value left on the stack is pinned to the access that
        // left it.
        EXPECT_EQ(lua.stack_top(), 0) << c.message;
    }
    // A raw read passes by the throwing __index and finds nothing, so the result is nil and not a
    // "no read" error.
    EXPECT_EQ(angry.raw_get<sol::object>("k").get_type(), sol::type::lua_nil);
    // Iterators over a value that is no table form an empty range, whereas for_each on the same
    // value throws.
    EXPECT_EQ(number.begin(), number.end());

    // sol::new_table() is given no state, so the Lua table can only come into being once it is
    // assigned into one.
    lua["fresh"] = sol::new_table();
    lua["made"] = lua.create_table_with("a", 1, 2, "two");
    EXPECT_TRUE(lua.safe_script("assert(type(fresh) == 'table' and next(fresh) == nil and made.a == 1 and made[2] == 'two')").valid());
    EXPECT_EQ(lua.stack_top(), 0);
}

TEST_F(Fixture, ReferencesOutliveTheStackAndCompareByValue) {
    sol::object held;
    {
        lua.script("keep = {tag = 'kept'}");
        held = lua["keep"];
        // Clearing the global and running a full collection leaves the reference in held as the
        // only thing keeping the table alive.
        lua.script("keep = nil; collectgarbage()");
    }
    EXPECT_EQ(held.get_type(), sol::type::table);
    sol::object copy = held;
    EXPECT_TRUE(copy == held);
    EXPECT_EQ(sol::table(copy).get<std::string>("tag"), "kept");
    // An empty reference reports none, which is distinct from the lua_nil that a missing table
    // entry reports.
    EXPECT_EQ(sol::object().get_type(), sol::type::none);
    // Empty references read as nil and call as an error, never as a crash.
    EXPECT_FALSE(sol::object().as<std::optional<int>>());
    EXPECT_THROW(sol::object().as<int>(), sol::error);
    EXPECT_EQ(sol::table().size(), 0u);
    EXPECT_EQ(sol::protected_function()().error_text(), "attempt to call an empty function reference");
    EXPECT_FALSE(sol::make_object(lua, sol::lua_nil).valid());
    EXPECT_EQ(sol::make_object(lua, 3).get_type(), sol::type::number);
}

TEST(State, MovesHandTheStateOverAndAssignmentClosesTheOldOne) {
    sol::state a;
    a["x"] = 1;
    // Kept as a plain pointer so that the move can be shown to hand over the same state. It
    // belongs to the state replaced further down and must not be used after that.
    lua_State* L = a.lua_state();
    sol::state b(std::move(a));
    // The moved-from object holds null, leaving b as the one owner.
    EXPECT_EQ(a.lua_state(), nullptr);
    EXPECT_EQ(b.lua_state(), L);
    EXPECT_EQ(b.get<int>("x"), 1);
    b = sol::state();  // a reload: a fresh state replaces the old one
    EXPECT_TRUE(b["x"] == sol::lua_nil);
}

TEST_F(Fixture, StrictAndLenientConversions) {
    lua.script("whole = 3; half = 2.5; text = '12'; flag = false");
    EXPECT_TRUE(lua["whole"].is<int>());
    EXPECT_FALSE(lua["half"].is<int>());
    EXPECT_TRUE(lua["half"].is<double>());
    // Lua arithmetic would accept '12' as a number, but the check goes by the value's actual type.
    EXPECT_FALSE(lua["text"].is<double>());
    EXPECT_FALSE(lua["whole"].is<std::string>());
    // Strings take numbers leniently; numbers never take strings.
    EXPECT_EQ(lua.get<std::string>("whole"), "3");
    EXPECT_EQ(lua["whole"].get_type(), sol::type::number);  // converting left the value alone
    EXPECT_FALSE(lua["flag"].get<bool>());
    // Caught by hand because EXPECT_THROW checks the exception's type but not its text. 2.5 is a
    // number, yet no integer equals it, so the read throws rather than rounding.
    try {
        (void)lua.get<int>("half");
        FAIL();
    } catch (const sol::error& e) {
        EXPECT_THAT(e.what(), HasSubstr("not a numeric type that fits exactly an integer"));
    }
    try {
        (void)lua.get<double>("text");
        FAIL();
    } catch (const sol::error& e) {
        EXPECT_THAT(e.what(), HasSubstr("not a numeric type"));
    }
    EXPECT_THROW((void)lua.get<uint8_t>("big"), sol::error);  // nil is not a number either
    EXPECT_EQ(lua.stack_top(), 0);
}

int Twice(int v) { return v * 2; }

// Bound below through a pointer to one instance, so calls from Lua change the C++ object itself
// and total can be read from both sides.
struct Counter {
    int total = 0;
    int Add(int by) { return total += by; }
    int Get() const { return total; }
};

TEST_F(Fixture, BindsFreeFunctionsLambdasAndStdFunctions) {
    int calls = 0;
    // The bound lambda holds a copy of this pointer, so use_count() later shows whether the
    // closure has been destroyed.
    auto counter = std::make_shared<int>(0);
    lua.set_function("twice", &Twice);
    lua.set_function("bump", [&calls](int by) { calls += by; });
    lua["join"] = std::function<std::string(std::string_view, std::optional<std::string>)>(
        [](std::string_view a, std::optional<std::string> b) { return std::string(a) + "+" + b.value_or("none"); });
    // this_state takes up no Lua argument, so all four values passed to pair, the nil included,
    // land in va. The returned tuple becomes separate Lua results.
    lua.set_function("pair", [counter](sol::this_state s, sol::variadic_args va) {
        ++*counter;
        return std::make_tuple(static_cast<int>(va.size()), sol::state_view(s).stack_top());
    });
    lua.set_function("echo", [](sol::object o) { return o; });
    lua.set_function("keys", [](sol::table t) { return t.size(); });
    lua.set_function("kinds", [](sol::variadic_args va) {
        std::string s;
        for (sol::object v : va) s += std::string(sol::type_name(v.get_type())) + ",";
        return s;
    });
    Counter tally;
    sol::table obj = lua.create_named_table("tally");
    // The instance is bound along with the method, so Lua calls tally.add(4) with a dot and passes
    // no self. Only a pointer is handed over, so tally has to outlive the calls.
    obj.set_function("add", &Counter::Add, &tally);
    lua["tally"]["get"].set_function(&Counter::Get, &tally);

    auto r = lua.safe_script(
        "bump(2); bump(3)\n"
        "local n, top = pair(1, 'a', nil, {})\n"
        "return twice(21), join('a'), join('a', 5), join('a', 'b'), n, echo('same'), keys({1,2,3}),\n"
        "  echo() == nil, kinds(1, 'x', nil, {}), tally.add(4) + tally.add(1), tally.get()");
    ASSERT_TRUE(r.valid()) << r.error_text();
    EXPECT_EQ(calls, 5);
    EXPECT_EQ(*counter, 1);
    EXPECT_EQ(r.get<int>(0), 42);
    EXPECT_EQ(r.get<std::string>(1), "a+none");
    EXPECT_EQ(r.get<std::string>(2), "a+none");  // an optional of another type counts as absent
    EXPECT_EQ(r.get<std::string>(3), "a+b");
    EXPECT_EQ(r.get<int>(4), 4);
    EXPECT_EQ(r.get<std::string>(5), "same");
    EXPECT_EQ(r.get<int>(6), 3);
    EXPECT_TRUE(r.get<bool>(7));  // an absent argument of any type reads as nil
    EXPECT_EQ(r.get<std::string>(8), "number,string,nil,table,");
    // The two add calls return the running totals 4 and 5, which sum to 9, while the counter
    // itself ends at 5.
    EXPECT_EQ(r.get<int>(9), 9);
    EXPECT_EQ(r.get<int>(10), 5);
    EXPECT_EQ(tally.total, 5);

    // The captured state goes when the Lua state drops the closure.
    lua.script("pair = nil");
    // Dropping the global only makes the closure unreachable; the full collection is what destroys
    // it and releases the captured pointer, taking the count from 2 to 1.
    lua.collect_garbage();
    EXPECT_EQ(counter.use_count(), 1);
}

TEST_F(Fixture, ArgumentErrorsNameIndexExpectedGotAndParameters) {
    // Arguments are checked strictly: f(1, 2) is refused for its second argument, although
    // get<std::string> accepts a number. An argument left out is reported as none, an explicit nil
    // as nil.
    lua.set_function("f", [](int, const std::string&, std::optional<double>) {});
    lua.set_function("g", [](sol::table, bool) {});
    struct Case {
        const char* call;
        const char* message;
    } cases[] = {
        {"f('1', 'x')", "bad argument #1 (expected integer, got string); parameters (integer, string, optional)"},
        {"f(1.5, 'x')", "bad argument #1 (expected integer, got number)"},
        {"f(1, 2)", "bad argument #2 (expected string, got number)"},
        {"f(1)", "bad argument #2 (expected string, got none)"},
        {"g(nil, true)", "bad argument #1 (expected table, got nil); parameters (table, boolean)"},
        {"g({}, 1)", "bad argument #2 (expected boolean, got number)"},
    };
    for (const auto& c : cases) {
        std::string err = Error(std::string("\n\n") + c.call);
        EXPECT_THAT(err, StartsWith("(string):3: ")) << c.call;
        EXPECT_THAT(err, HasSubstr(c.message)) << c.call;
    }
    EXPECT_TRUE(lua.safe_script("f(1, 'x'); f(-3, '', 0.5)").valid());
}

// Counts destructor runs through a pointer to an outside counter, which can still be read after
// the tracked object is gone.
struct Tracker {
    int* destroyed;
    explicit Tracker(int* d) : destroyed(d) {}
    ~Tracker() { ++*destroyed; }
};

TEST_F(Fixture, ExceptionsBecomeLuaErrorsAfterDestructorsRan) {
    int destroyed = 0;
    lua.set_function("boom", [&destroyed](int) -> int {
        Tracker t(&destroyed);
        std::string big(100, 'x');
        throw std::runtime_error("kitchen on fire");
    });
    // Capturing has to begin before the call, since the exception is logged to stderr while the
    // call is running.
    testing::internal::CaptureStderr();
    auto r = lua.safe_script("local ok = boom(1) return ok");
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_FALSE(r.valid());
    EXPECT_EQ(r.status(), sol::call_status::runtime);
    // An exact match: the exception's text arrives without a script position or traceback added.
    EXPECT_EQ(r.error_text(), "kitchen on fire");
    EXPECT_EQ(err, "[sol2] An exception occurred: kitchen on fire\n");
    EXPECT_EQ(destroyed, 1);

    // A Lua error raised from inside a bound callable passes through as a Lua error.
    lua.set_function("raise", [&destroyed](sol::this_state s) {
        Tracker t(&destroyed);
        // luaL_error does not return, so the count of 2 checked below shows that the Tracker above
        // it was still destroyed on the way out.
        luaL_error(s, "raised %d", 7);
    });
    EXPECT_THAT(Error("raise()"), HasSubstr("raised 7"));
    EXPECT_EQ(destroyed, 2);
    // Exceptions of other types are caught too.
    lua.set_function("odd", [] { throw 42; });
    testing::internal::CaptureStderr();
    EXPECT_EQ(Error("odd()"), "unknown C++ exception");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[sol2] An exception occurred: unknown C++ exception\n");
    // A bound function that calls back into Lua sees the inner failure as a result.
    lua.set_function("nested", [](sol::this_state s) {
        auto r = sol::state_view(s).safe_script("boom(2)");
        return r.valid() ? std::string("ok") : "inner: " + r.error_text();
    });
    // boom logs its exception again; capturing it here and dropping the text keeps it out of the
    // test output.
    testing::internal::CaptureStderr();
    auto n = lua.safe_script("return nested()");
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(n.get<std::string>(), "inner: kitchen on fire");
    // One Tracker each from the first boom, raise and the boom inside nested.
    EXPECT_EQ(destroyed, 3);
    // The state stays usable.
    EXPECT_TRUE(lua.safe_script("return 1").valid());
    EXPECT_EQ(lua.stack_top(), 0);
}

TEST_F(Fixture, ProtectedCallsGiveStatusValuesAndTraceback) {
    lua.script("function ok(a, b) return a + b, 'two' end\nfunction bad() error('nope') end\nfunction none() end");
    sol::protected_function ok = lua["ok"];
    auto r = ok(2, 3);
    ASSERT_TRUE(r.valid());
    EXPECT_EQ(r.return_count(), 2);
    EXPECT_EQ(r.get<int>(), 5);
    EXPECT_EQ(r.get<std::string>(1), "two");
    // An index past the last result gives an empty object instead of an error.
    EXPECT_FALSE(r.get<sol::object>(5).valid());

    sol::protected_function bad = lua["bad"];
    auto e = bad();
    EXPECT_EQ(e.status(), sol::call_status::runtime);
    EXPECT_THAT(e.error_text(), StartsWith("(string):2: nope"));
    EXPECT_THAT(e.error_text(), HasSubstr("\nstack traceback:"));
    sol::error asError = e;
    EXPECT_THAT(asError.what(), HasSubstr("nope"));

    // Passing nil as the handler turns off the default one, which is what appended the traceback
    // above.
    sol::protected_function bare(lua["bad"].get<sol::object>(), sol::lua_nil);
    EXPECT_THAT(bare().error_text(), Not(HasSubstr("traceback")));
    lua.script("function handler(m) return 'handled: ' .. m end");
    // The handler receives the message with its position, and what it returns becomes the error
    // text. The exact match below shows that no traceback is added in this case.
    sol::protected_function handled(lua["bad"].get<sol::object>(), lua["handler"].get<sol::object>());
    EXPECT_EQ(handled().error_text(), "handled: (string):2: nope");

    // A function that returns nothing yields zero results, not a single nil.
    EXPECT_EQ(sol::protected_function(lua["none"])().return_count(), 0);
    // The same failing function called through sol::function throws instead of returning a result
    // to inspect.
    EXPECT_THROW(sol::function(lua["bad"].get<sol::object>())(), sol::error);
    // Calling something that is no function is an error result, not a crash.
    EXPECT_FALSE(sol::protected_function(sol::make_object(lua, 3))().valid());
    EXPECT_EQ(lua.stack_top(), 0);
}

TEST_F(Fixture, LoadModesAndSyntaxErrors) {
    // In Lua a chunk name starting with @ denotes a file name and is shown without the @, hence
    // the x.lua:1: prefix. The chunk fails to compile, so none of it runs.
    auto syntax = lua.safe_script("return +", "@x.lua");
    EXPECT_EQ(syntax.status(), sol::call_status::syntax);
    EXPECT_THAT(syntax.error_text(), StartsWith("x.lua:1:"));
    lua.script("dumped = string.dump(function() return 5 end)");
    // Bytecode can contain zero bytes, so it has to travel as a std::string with its length and
    // not as a C string.
    std::string bytes = lua["dumped"];
    // By default only source text is loaded; precompiled chunks need load_mode::any, as in the
    // next call.
    EXPECT_THAT(lua.safe_script(bytes).error_text(), HasSubstr("wrong mode"));
    auto any = lua.safe_script(bytes, "=dump", sol::load_mode::any);
    ASSERT_TRUE(any.valid());
    EXPECT_EQ(any.get<int>(), 5);
    // script() throws on failure, while safe_script() returns the error unless it is given
    // script_throw_on_error.
    EXPECT_THROW(lua.script("error('thrown')"), sol::error);
    EXPECT_FALSE(lua.safe_script("error('kept')", sol::script_pass_on_error).valid());
    EXPECT_THROW(lua.safe_script("error('thrown')", sol::script_throw_on_error), sol::error);
    EXPECT_EQ(lua.safe_script("return 4", sol::script_throw_on_error).get<int>(), 4);
    // Pushes with the plain Lua API to show that pop both converts the top value and removes it,
    // leaving the stack empty.
    lua_pushinteger(lua, 9);
    EXPECT_EQ(sol::stack::pop<int>(lua), 9);
    EXPECT_EQ(lua.stack_top(), 0);
}

}  // namespace
