// The kitchen game's credits reader over any Lua chunk, handed in as credits.lua through the
// script override map. Every outcome is a roll or a message.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "Engine/App/GameResolve.h"
#include "Engine/Scripting/ScriptFiles.h"
#include "Games/Tamsek/Story/Credits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Vorn::Games::GameSpec spec = [] {
        Vorn::Games::GameSpec s;
        s.id = "tamsek";
        s.dir = "/nonexistent/fuzz-game";
        return s;
    }();
    Vorn::Scripts::ScriptOverrides map{{Vorn::Games::CanonicalPath(spec.dir / "Scripts" / "credits.lua"),
                                        std::string(reinterpret_cast<const char*>(data), size)}};
    const auto* previous = Vorn::Scripts::SetScriptOverrides(&map);
    try {
        const Tamsek::Credits credits = Tamsek::ReadCredits(spec);
        if (credits.sections.empty() || credits.sections.size() > 40) __builtin_trap();
        for (const auto& s : credits.sections)
            if (s.names.size() > 20 || s.namesAr.size() > 20) __builtin_trap();
    } catch (const std::exception&) {
    }
    Vorn::Scripts::SetScriptOverrides(previous);
    return 0;
}
