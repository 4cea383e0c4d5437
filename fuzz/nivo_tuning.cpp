// The winter game's tuning reader over outside text, served as tuning.lua through the script
// overrides so nothing touches the disk. Every fault must come back as Nivo::Lua::Error.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Engine/Scripting/Sandbox.h"
#include "Engine/Scripting/ScriptFiles.h"
#include "Games/Nivo/Data/Tables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Nivo::Lua::ScriptsFolder = "/nonexistent/nivo_fuzz/Scripts";
    Vorn::Scripts::ScriptOverrides overrides;
    overrides[Vorn::Scripts::CanonicalText(Nivo::Lua::ScriptsFolder / "tuning.lua")] =
        std::string(reinterpret_cast<const char*>(data), size);
    const Vorn::Scripts::ScriptOverrides* previous = Vorn::Scripts::SetScriptOverrides(&overrides);
    {
        Nivo::Lua::Tables set;
        try {
            Vorn::Scripts::InstructionBudget budget(set.lua, 20000000);
            Nivo::Lua::ReadTuning(Nivo::Lua::LoadModule(set, "tuning"), set);
            if (set.tuning.gusts.empty() || !set.tuning.mine_lamp_label) __builtin_trap();
        } catch (const Nivo::Lua::Error&) {
        }
        if (lua_gettop(set.lua.lua_state()) != 0) __builtin_trap();
    }
    Vorn::Scripts::SetScriptOverrides(previous);
    return 0;
}
