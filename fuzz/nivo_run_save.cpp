// The winter game's run saves over outside bytes: a file is refused or read whole, and what one
// read gives back is written and read again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Saves/RunSave.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool loaded = [] {
        Nivo::Lua::ScriptsFolder = std::filesystem::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts";
        Nivo::Lua::EnsureScripts();
        return true;
    }();
    (void)loaded;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Nivo::RunSave::Peek(bytes);
    for (bool endless : {false, true}) {
        Nivo::Sim sim;
        Nivo::RunCarry carry;
        if (!Nivo::RunSave::Parse(bytes, endless, sim, carry)) continue;
        const std::string once = Nivo::RunSave::Image(sim, carry);
        Nivo::Sim again;
        Nivo::RunCarry carry2;
        if (!Nivo::RunSave::Parse(once, endless, again, carry2)) __builtin_trap();
        if (Nivo::RunSave::Image(again, carry2) != once) __builtin_trap();
    }
    return 0;
}
