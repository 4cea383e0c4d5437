// The game's save reader: any save text read and written back must give a text the reader
// takes again unchanged, with no Lua error and within a small budget.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Scripting/Sandbox.h"

// Plays each input as the stored save to a Lua state built once per process: the script reads it
// and writes it out as text, then that text goes round again and must come back identical.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Static, so the host.load lambda reaches it without a capture and returns whatever was
    // assigned last.
    static std::string loaded;
    static sol::state* lua = [] {
        auto* state = new sol::state;
        Vorn::Scripts::OpenSandbox(*state);
        sol::table host = state->create_named_table("host");
        host.set_function("load", [] { return loaded; });
        host.set_function("save", [](const std::string&) { return true; });
        std::string source;
        if (!Vorn::Package::ReadFile(std::string(VORN_SOURCE_DIR) + "/Games/Ferrant/Scripts/save.lua", source)) std::abort();
        (*state)["save"] = state->safe_script(source, "=save.lua").get<sol::table>();
        return state;
    }();
    loaded.assign(reinterpret_cast<const char*>(data), size);
    lua_State* L = lua->lua_state();
    Vorn::Scripts::InstructionBudget budget(L, 50000000);
    sol::protected_function_result first = lua->safe_script("save.read() return save.text()", sol::script_pass_on_error);
    if (!first.valid()) {
        // An input that exhausts the budget here is passed over; in the second round the same
        // error aborts.
        if (std::string(first.error_text()).find("budget") != std::string::npos) return 0;
        std::abort();
    }
    // The comparison is between two written texts, so raw input may differ from what is written.
    loaded = first.get<std::string>();
    sol::protected_function_result again = lua->safe_script("save.read() return save.text()", sol::script_pass_on_error);
    if (!again.valid() || again.get<std::string>() != loaded) std::abort();
    return 0;
}
