// The winter game's anim, storms and nights readers over outside text. The first byte picks
// the module; the rest is served as that module's file through the script overrides. Nights is
// read without kit and storms, so boon tools and storm hardships are refused like any other
// mistake. Every fault must come back as Nivo::Lua::Error.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Engine/Scripting/Sandbox.h"
#include "Engine/Scripting/ScriptFiles.h"
#include "Games/Nivo/Data/Tables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const char* const kModules[] = {"anim", "storms", "nights"};
    const std::string module = kModules[data[0] % 3];
    Nivo::Lua::ScriptsFolder = "/nonexistent/nivo_fuzz/Scripts";
    Vorn::Scripts::ScriptOverrides overrides;
    overrides[Vorn::Scripts::CanonicalText(Nivo::Lua::ScriptsFolder / (module + ".lua"))] =
        std::string(reinterpret_cast<const char*>(data + 1), size - 1);
    const Vorn::Scripts::ScriptOverrides* previous = Vorn::Scripts::SetScriptOverrides(&overrides);
    {
        Nivo::Lua::Tables set;
        try {
            Vorn::Scripts::InstructionBudget budget(set.lua, 20000000);
            const Nivo::Lua::Field view = Nivo::Lua::LoadModule(set, module);
            if (module == "anim") Nivo::Lua::ReadAnim(view, set);
            if (module == "storms") {
                Nivo::Lua::ReadStorms(view, set);
                if (set.storms.rewards.size() != 8) __builtin_trap();
            }
            if (module == "nights") {
                Nivo::Lua::ReadNights(view, set);
                if (set.nights.boons.size() < 3) __builtin_trap();
            }
        } catch (const Nivo::Lua::Error&) {
        }
        if (lua_gettop(set.lua.lua_state()) != 0) __builtin_trap();
    }
    Vorn::Scripts::SetScriptOverrides(previous);
    return 0;
}
