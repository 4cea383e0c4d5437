// An edits overlay is text the world editor wrote or a player edited: it runs in the data
// sandbox and its table is read as a scene and merged. Any input ends in a table or an error.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "Games/Veyl/Data/SceneData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    sol::state lua;
    Vorn::Scripts::OpenSandbox(lua);
    Veyl::SceneData scene;
    scene.props.resize(2);
    try {
        Veyl::WithScript(lua, "edits_street.lua", [&] {
            sol::table t = Veyl::RunTableText(lua, text, "edits_street.lua");
            Veyl::MergeOverlay(scene, Veyl::ReadSceneTable(t, 1), t);
        });
    } catch (const std::exception&) {
    }
    return 0;
}
