// Build file lists come from the web service and from installed.txt on disk.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Games/Launcher/Library/BuildFileList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    Launcher::BuildFileList list;
    std::string error;
    if (Launcher::BuildFileList::Parse(text, list, error)) {
        // Whatever passes must be safe to use as folder names and paths.
        if (!Launcher::IsGameId(list.gameId) || list.build < 1 || !Launcher::IsSafeBuildPath(list.program)) __builtin_trap();
        for (const auto& f : list.files)
            if (!Launcher::IsSha256Text(f.sha256) || !Launcher::IsSafeBuildPath(f.path)) __builtin_trap();
    } else if (error.empty()) {
        __builtin_trap();
    }
    return 0;
}
