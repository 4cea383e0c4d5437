// The sandbox's metered pattern functions: any pattern against any subject, under an
// instruction budget, must end (in a result or a Lua error) without harm to the host.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Engine/Scripting/Sandbox.h"

// Splits the input into a pattern and a subject and runs each Lua chunk over the pair, on one
// state that lives on across inputs. Nothing checks the results: the chunks only have to end.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static sol::state* lua = [] {
        auto* state = new sol::state;
        Vorn::Scripts::OpenSandbox(*state);
        return state;
    }();
    const std::string input(reinterpret_cast<const char*>(data), size);
    // Input of a+, a newline and baa gives pattern a+ and subject baa; without a newline the whole
    // input is the pattern.
    const size_t cut = input.find('\n');
    const std::string pattern = input.substr(0, cut);
    const std::string subject = cut == std::string::npos ? std::string("hello world 123") : input.substr(cut + 1);
    lua_State* L = lua->lua_state();
    static const char* const kCalls[] = {
        "local s, p = ... return string.find(s, p)",
        "local s, p = ... return string.match(s, p, 2)",
        "local s, p = ... local n = 0 for a in string.gmatch(s, p) do n = n + 1 if n > 100 then break end end return n",
        "local s, p = ... return string.gsub(s, p, '%0<%1>', 50)",
        "local s, p = ... return string.gsub(s, p, function(a, b) return b end)",
    };
    for (const char* code : kCalls) {
        Vorn::Scripts::InstructionBudget budget(L, 20000);
        const int top = lua_gettop(L);
        if (luaL_loadbuffer(L, code, std::char_traits<char>::length(code), "=fuzz") == 0) {
            lua_pushlstring(L, subject.data(), subject.size());
            lua_pushlstring(L, pattern.data(), pattern.size());
            // A Lua error is an accepted outcome, so the status is ignored.
            lua_pcall(L, 2, LUA_MULTRET, 0);
        }
        // Drops however many results came back, or the error message, so the shared stack does not
        // grow from call to call.
        lua_settop(L, top);
    }
    return 0;
}
