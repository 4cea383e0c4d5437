#pragma once
// The `require` of hosts whose scripts are split into modules. It loads Lua files only from the
// host's scripts folder (or one package), falls back to the engine's shared Engine/Scripts for
// names beginning with "vorn.", refuses bytecode where the host asks for sources, stops a module
// that requires itself while loading, and caches each module's result for the state's life.
//
// Install right after OpenSandbox:  InstallRequire(lua, host)  (the host must outlive the state).
#include <filesystem>
#include <string>
#include <vector>

#include "Engine/Assets/Package.h"
#include "Engine/Scripting/Sol.h"

namespace Vorn::Scripts {

struct ModuleHost {
    std::filesystem::path scriptRoot;                // module files are relative to it
    std::vector<std::filesystem::path> loadedFiles;  // every file looked for on disk, in load order
    const Package::Archive* package = nullptr;       // modules come only from it when set
    bool sourcesOnly = false;                        // compiled chunks are refused
};

// The file a module name stands for: every "." a "/", then ".lua" ("rules.base" -> "rules/base.lua").
std::string ModuleFileName(const std::string& name);

// The lua_CFunction; upvalue 1 is the host (light userdata), upvalue 2 the loaded table.
int Require(lua_State* L);

// Finds and loads one module's chunk for a host of its own kind: on success pushes the chunk and
// returns 0, else pushes the message and returns 1. It must leave no C++ object alive on return.
using ModuleLocator = int (*)(lua_State* L, void* host, const std::string& name);

// The part of `require` every host shares: argument, cache with its loading marker (one address
// for the whole program), the module-name check, the call with the name and the cached result.
// Upvalue 1 is the host handed to locate, upvalue 2 the loaded table.
int RequireWith(lua_State* L, ModuleLocator locate);

// Stores a closure of Require with a fresh loaded table as the global `require`.
void InstallRequire(sol::state_view state, ModuleHost& host);

}  // namespace Vorn::Scripts
