// Map material names: any bytes as a name give a texture key and tag values, or the one
// "invalid stof argument" error of an em or ao tag without a number.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "Games/Veyl/World/Textures.h"
#include "Games/Veyl/World/WorldMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string name(reinterpret_cast<const char*>(data), size);
    Veyl::MapMesh mesh;
    mesh.color = {1.0f, 0.5f, 0.25f};
    try {
        Veyl::ParseMaterialName(name, mesh);
    } catch (const std::invalid_argument& e) {
        if (std::string(e.what()) != "invalid stof argument") std::abort();
        return 0;
    }
    if (mesh.textureKey.empty() || mesh.textureKey.find('#') != std::string::npos) std::abort();
    if ((mesh.unlit || mesh.alpha < 0.99f) && mesh.castShadow) std::abort();
    return 0;
}
