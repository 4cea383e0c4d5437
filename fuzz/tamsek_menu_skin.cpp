// The kitchen game's "menu.txt" reader over outside text: records, their slots and the check
// that keeps their file names inside the skin folder. Nothing is loaded.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Games/Tamsek/Data/Art/InterfaceAssets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Tamsek::UI::MenuSkin skin;
    for (const Tamsek::UI::SkinRecord& record : Tamsek::UI::ParseMenuSkin(text)) {
        Tamsek::UI::SkinSlot(skin, record.name);
        if (auto rel = Tamsek::UI::SkinFileInFolder(record.file)) {
            // A kept name must never climb out or be absolute.
            if (rel->is_absolute() || rel->has_root_directory() || (!rel->empty() && *rel->begin() == ".."))
                __builtin_trap();
        }
    }
    return 0;
}
