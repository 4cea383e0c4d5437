// The delivery game's check of a save text found at start: any bytes give an answer, the lines it
// keeps are themselves never taken for damage, and a text of whole key=value lines is kept whole.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Games/Ferrant/Saves/SaveWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string kept;
    const std::string damage = Ferrant::SaveTextDamage(text, &kept);
    std::string again;
    if (!Ferrant::SaveTextDamage(kept, &again).empty() || again != kept) __builtin_trap();
    if (damage.empty() && kept != text) __builtin_trap();
    if (kept.size() > text.size()) __builtin_trap();
    return 0;
}
