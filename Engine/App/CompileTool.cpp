#include "Engine/App/CompileTool.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "Engine/App/WorkPool.h"
#include "Engine/Assets/SourceDigest.h"
#include "Engine/Platform/AtomicFile.h"
#include "Engine/Platform/Util.h"

namespace Vorn::App {

namespace fs = std::filesystem;

namespace {

struct StateDeleter {
    void operator()(lua_State* L) const { lua_close(L); }
};

int Fail(const std::string& message) {
    std::cerr << "luac: " << message << std::endl;
    return -1;
}


struct Compiled {
    fs::path path;
    std::string bytecode;
    std::string error;  // the failure line, without "luac: "
    bool fromSource = false;
    uint64_t digest = 0;
};

// string.dump(chunk, true) of the chunk on top of the stack, which it pops.
bool DumpStripped(lua_State* L, std::string& out, std::string& error) {
    lua_getglobal(L, "string");
    lua_getfield(L, -1, "dump");
    lua_remove(L, -2);
    lua_insert(L, -2);
    lua_pushboolean(L, 1);
    if (lua_pcall(L, 2, 1, 0) != 0) {
        const char* message = lua_tostring(L, -1);
        error = message ? message : "error";
        lua_pop(L, 1);
        return false;
    }
    size_t size = 0;
    const char* bytes = lua_type(L, -1) == LUA_TSTRING ? lua_tolstring(L, -1, &size) : nullptr;
    if (bytes) out.assign(bytes, size);
    lua_pop(L, 1);
    return bytes != nullptr;
}

}  // namespace

int CompileScripts(const fs::path& folder) {
    Games::SourceDigests digests = Games::LoadSourceDigests(folder);

    std::vector<fs::path> files;
    std::error_code ec;
    if (fs::is_directory(folder, ec)) {
        for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
            if (it->path().extension() == ".lua" && it->is_regular_file()) files.push_back(it->path());
        }
    }
    std::sort(files.begin(), files.end());

    // Compile everything in memory first, so that a bad file leaves every source untouched.
    // Workers compile, each in a Lua state of its own with only the string library; the first
    // failure in file order is the one reported.
    std::vector<Compiled> compiled(files.size());
    if (!files.empty()) {
        const int threads = std::min<int>(ToolThreads(), static_cast<int>(files.size()));
        std::vector<std::unique_ptr<lua_State, StateDeleter>> states(threads);
        const auto compile = [&](int worker, size_t i) {
            if (!states[worker]) {
                states[worker].reset(luaL_newstate());
                lua_State* S = states[worker].get();
                lua_pushcfunction(S, luaopen_string);
                lua_pushstring(S, LUA_STRLIBNAME);
                lua_call(S, 1, 0);
            }
            lua_State* L = states[worker].get();
            const fs::path& path = files[i];
            Compiled& c = compiled[i];
            c.path = path;
            std::string text;
            if (!Vorn::Util::ReadWholeFile(path, text)) {
                c.error = "cannot read " + path.string();
                return;
            }
            if (!Games::IsLuaBytecode(text)) {
                c.fromSource = true;
                c.digest = Games::SourceDigest(text);
            }
            if (luaL_loadfile(L, path.c_str()) != 0) {
                const char* message = lua_tostring(L, -1);
                c.error = message ? message : "cannot load " + path.string();
                lua_pop(L, 1);
                return;
            }
            std::string error;
            if (!DumpStripped(L, c.bytecode, error)) c.error = error.empty() ? "dump failed for " + path.string() : error;
        };
        WorkPool pool(threads, files.size(), files.size(), compile);
        for (size_t i = 0; i < files.size(); ++i) {
            while (!pool.WaitFor(i, std::chrono::milliseconds(1000))) {
            }
            if (!compiled[i].error.empty()) return Fail(compiled[i].error);
            if (compiled[i].fromSource) digests[files[i].lexically_relative(folder).generic_string()] = compiled[i].digest;
        }
    }

    // Each file is written beside itself first, in a fresh temporary that nothing planted can
    // redirect, and renamed over the source once all are written.
    std::vector<fs::path> temporaries(compiled.size());
    auto discard = [&](size_t upTo) {
        for (size_t i = 0; i < upTo; ++i)
            if (!temporaries[i].empty()) fs::remove(temporaries[i], ec);
    };
    for (size_t i = 0; i < compiled.size(); ++i) {
        if (!Vorn::Util::WriteTemporaryBeside(compiled[i].path, compiled[i].bytecode, temporaries[i]).Ok()) {
            discard(i + 1);
            return Fail("cannot write " + compiled[i].path.string());
        }
    }
    const fs::path digestFile = folder / Games::kSourceDigestsFile;
    fs::path digestTemporary;
    // The staging call would make a missing folder; the tool only ever writes into one that exists.
    if (!fs::is_directory(folder, ec) ||
        !Vorn::Util::WriteTemporaryBeside(digestFile, Games::FormatSourceDigests(digests), digestTemporary).Ok()) {
        discard(compiled.size());
        return Fail("cannot write " + digestFile.string());
    }
    for (size_t i = 0; i < compiled.size(); ++i) {
        fs::rename(temporaries[i], compiled[i].path, ec);
        if (ec) return Fail("cannot write " + compiled[i].path.string());
    }
    fs::rename(digestTemporary, digestFile, ec);
    if (ec) return Fail("cannot write " + digestFile.string());
    return static_cast<int>(compiled.size());
}

}  // namespace Vorn::App
