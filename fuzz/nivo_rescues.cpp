// The winter game's rescues.lua reader over outside text, served as the module's file through
// the script overrides. Every fault must come back as Nivo::Lua::Error, and a file that reads
// has the order lists the rescue plans index into.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Engine/Scripting/Sandbox.h"
#include "Engine/Scripting/ScriptFiles.h"
#include "Games/Nivo/Data/Rescues.h"
#include "Games/Nivo/Data/Tables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Nivo::Lua::ScriptsFolder = "/nonexistent/nivo_fuzz/Scripts";
    Vorn::Scripts::ScriptOverrides overrides;
    overrides[Vorn::Scripts::CanonicalText(Nivo::Lua::ScriptsFolder / "rescues.lua")] =
        std::string(reinterpret_cast<const char*>(data), size);
    const Vorn::Scripts::ScriptOverrides* previous = Vorn::Scripts::SetScriptOverrides(&overrides);
    {
        Nivo::Lua::Tables set;
        try {
            Vorn::Scripts::InstructionBudget budget(set.lua, 20000000);
            Nivo::Lua::ReadRescues(Nivo::Lua::LoadModule(set, "rescues"), set);
            const Nivo::RescueRules& r = set.rescues;
            if (r.pin_order.size() < 18 || r.run_order.size() < 16 || r.bath_order.size() < 19 || r.nail_order.size() < 8)
                __builtin_trap();
        } catch (const Nivo::Lua::Error&) {
        }
        if (lua_gettop(set.lua.lua_state()) != 0) __builtin_trap();
    }
    Vorn::Scripts::SetScriptOverrides(previous);
    return 0;
}
