// The kitchen game's cinematic scene reader over any Lua chunk: the chunk runs in a sandbox under
// an instruction budget and its result is read as a scene. Every outcome is a scene or a message.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "Engine/Scripting/Sandbox.h"
#include "Games/Tamsek/Story/CinematicScene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sol::state lua;
    Vorn::Scripts::OpenSandbox(lua);
    const std::string chunk(reinterpret_cast<const char*>(data), size);
    Vorn::Scripts::InstructionBudget budget(lua.lua_state(), 500000);
    sol::protected_function_result result = lua.safe_script(chunk, sol::script_pass_on_error);
    if (!result.valid()) return 0;
    try {
        const Tamsek::CinematicScene scene = Tamsek::CinematicScene::Parse(result.get<sol::object>(0));
        if (scene.camera.empty() || scene.camera.front().time != 0 || scene.actors.size() > 32) __builtin_trap();
        float end = 0;
        for (const auto& line : scene.lines) {
            if (line.time < end || line.time + line.duration > scene.duration + 0.001f) __builtin_trap();
            end = line.time + line.duration;
        }
    } catch (const std::exception&) {
    }
    return 0;
}
