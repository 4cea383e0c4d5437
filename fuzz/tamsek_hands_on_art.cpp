// The hands-on art's two text files on arbitrary bytes: a failed read leaves the records as they
// were; a good one fills every scene.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "Games/Tamsek/Menus/HandsOn.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        std::istringstream in(text);
        std::array<std::array<int32_t, 4>, 6> sprites{};
        sprites[0][0] = 77;
        if (!Tamsek::HandsOn::ReadSpriteRects(in, sprites) && sprites[0][0] != 77) __builtin_trap();
    }
    {
        std::istringstream in(text);
        std::array<Tamsek::HandsOn::SceneRect, 3> scenes{};
        scenes[2].x = -7;
        const bool ok = Tamsek::HandsOn::ReadSceneRects(in, scenes);
        if (!ok && scenes[2].x != -7) __builtin_trap();
    }
    return 0;
}
