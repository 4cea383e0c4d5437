// The winter game's progress file over outside text: reading never fails, what one write and
// read give back is a fixed point of writing and reading again, and what the writer writes is
// never taken for damage.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Data/NivoSave.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool loaded = [] {
        Nivo::Lua::ScriptsFolder = std::filesystem::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts";
        Nivo::Lua::EnsureScripts();
        return true;
    }();
    (void)loaded;
    std::string damage;
    const Nivo::NivoSave first = Nivo::NivoSave::ReadText(std::string(reinterpret_cast<const char*>(data), size), &damage);
    const Nivo::NivoSave once = Nivo::NivoSave::ReadText(first.Text());
    const std::string text = once.Text();
    damage = "unset";
    if (!(Nivo::NivoSave::ReadText(text, &damage) == once)) __builtin_trap();
    if (!damage.empty()) __builtin_trap();
    for (int32_t m : {once.coats, once.hats, once.fires, once.cabins, once.banners, once.auras})
        if (!(m & 1)) __builtin_trap();
    return 0;
}
