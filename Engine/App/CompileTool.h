#pragma once
// vorn --compile-scripts FOLDER: every .lua file below the folder becomes stripped LuaJIT
// bytecode, and source-digests.txt records each source's digest.
#include <filesystem>

namespace Vorn::App {

// Returns the number of files compiled, or -1 after a "luac: " line on standard error. Every
// file is compiled in memory first: a failure leaves the folder exactly as it was.
int CompileScripts(const std::filesystem::path& folder);

}  // namespace Vorn::App
