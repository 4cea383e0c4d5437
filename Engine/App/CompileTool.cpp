#include "Engine/App/CompileTool.h"

#include <algorithm>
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

#include "Engine/Assets/SourceDigest.h"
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

bool WriteWhole(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

struct Compiled {
    fs::path path;
    std::string bytecode;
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
    std::unique_ptr<lua_State, StateDeleter> state(luaL_newstate());
    lua_State* L = state.get();
    lua_pushcfunction(L, luaopen_string);
    lua_pushstring(L, LUA_STRLIBNAME);
    lua_call(L, 1, 0);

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
    std::vector<Compiled> compiled;
    std::string text;
    for (const fs::path& path : files) {
        if (!Vorn::Util::ReadWholeFile(path, text)) return Fail("cannot read " + path.string());
        const std::string name = path.lexically_relative(folder).generic_string();
        if (!Games::IsLuaBytecode(text)) digests[name] = Games::SourceDigest(text);
        if (luaL_loadfile(L, path.c_str()) != 0) {
            const char* message = lua_tostring(L, -1);
            return Fail(message ? message : "cannot load " + path.string());
        }
        std::string bytecode, error;
        if (!DumpStripped(L, bytecode, error)) {
            return Fail(error.empty() ? "dump failed for " + path.string() : error);
        }
        compiled.push_back({path, std::move(bytecode)});
    }

    // Each file is written beside itself first and renamed over the source once all are written.
    auto temporary = [](const fs::path& path) {
        fs::path t = path;
        t += ".luac-tmp";
        return t;
    };
    auto discard = [&](size_t upTo) {
        for (size_t i = 0; i < upTo; ++i) fs::remove(temporary(compiled[i].path), ec);
    };
    for (size_t i = 0; i < compiled.size(); ++i) {
        if (!WriteWhole(temporary(compiled[i].path), compiled[i].bytecode)) {
            discard(i + 1);
            return Fail("cannot write " + compiled[i].path.string());
        }
    }
    const fs::path digestFile = folder / Games::kSourceDigestsFile;
    const fs::path digestTemporary = fs::path(digestFile) += ".tmp";
    if (!WriteWhole(digestTemporary, Games::FormatSourceDigests(digests))) {
        discard(compiled.size());
        fs::remove(digestTemporary, ec);
        return Fail("cannot write " + digestFile.string());
    }
    for (const Compiled& c : compiled) {
        fs::rename(temporary(c.path), c.path, ec);
        if (ec) return Fail("cannot write " + c.path.string());
    }
    fs::rename(digestTemporary, digestFile, ec);
    if (ec) return Fail("cannot write " + digestFile.string());
    return static_cast<int>(compiled.size());
}

}  // namespace Vorn::App
