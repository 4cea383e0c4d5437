// The kitchen game's event graph reader over any Lua chunk: the chunk runs in a sandbox under an
// instruction budget and its result is read as a graph. Every outcome is a value or a message.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "Engine/Scripting/Sandbox.h"
#include "Games/Tamsek/Data/EventGraph.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sol::state lua;
    Vorn::Scripts::OpenSandbox(lua);
    const std::string chunk(reinterpret_cast<const char*>(data), size);
    Vorn::Scripts::InstructionBudget budget(lua.lua_state(), 500000);
    sol::protected_function_result result = lua.safe_script(chunk, sol::script_pass_on_error);
    if (!result.valid()) return 0;
    try {
        Tamsek::EventGraph graph = Tamsek::ReadEventGraph(result.get<sol::object>(0), "fuzz");
        if (graph.nodes.empty() || graph.nodes.size() > 256 || graph.FindNode(graph.entry) < 0) __builtin_trap();
        Tamsek::EventGraphRun run;
        graph.Start(run, 1);
    } catch (const std::exception&) {
    }
    return 0;
}
