// The script set and its require. Finding and loading a module happens in Locate, whose C++
// objects are gone before the shared require raises a Lua error or runs the chunk.
#include "Games/Nivo/Data/Tables.h"

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Assets/SourceDigest.h"
#include "Engine/Scripting/LuaText.h"
#include "Engine/Scripting/Require.h"
#include "Engine/Scripting/Sandbox.h"
#include "Engine/Scripting/ScriptFiles.h"

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace Nivo::Lua {

fs::path ScriptsFolder = "Games/Nivo/Scripts";

namespace {

std::string FileName(const std::string& name) {
    std::string file = name;
    for (char& c : file)
        if (c == '.') c = '/';
    return file + ".lua";
}

bool IsPucBytecode(const std::string& text) {
    return text.size() >= 4 && static_cast<unsigned char>(text[0]) == 27 && text.compare(1, 3, "Lua") == 0;
}

// Absolute, links resolved for the part that exists, generic form.
std::string Resolved(const fs::path& path) {
    const fs::path asset = Vorn::Package::AssetPath(path);
    std::error_code ec;
    fs::path canonical = fs::weakly_canonical(asset, ec);
    if (ec) canonical = fs::absolute(asset, ec).lexically_normal();
    std::string text = canonical.generic_string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

// The set's folder is resolved once. A module's own path (letters, digits, _ and slashes, never
// "..") stays inside it unless one of its parts below the folder is a link; only then is the
// whole path resolved.
bool InsideSetFolder(Tables& set, const std::string& file, const fs::path& path) {
    bool linked = file.find("..") != std::string::npos;
    const std::string base = Vorn::Package::AssetPath(set.folder).string();
    for (size_t at = 0; !linked && at != std::string::npos;) {
        at = file.find('/', at + 1);
        const std::string part = base + "/" + file.substr(0, at);
        struct stat st {};
        linked = ::lstat(part.c_str(), &st) != 0 || S_ISLNK(st.st_mode);
    }
    if (!linked) return true;
    if (set.folderResolved.empty()) set.folderResolved = Resolved(set.folder);
    const std::string& root = set.folderResolved;
    const std::string full = Resolved(path);
    const std::string prefix = root == "/" ? root : root + "/";
    return full == root || full.compare(0, prefix.size(), prefix) == 0;
}

int Locate(lua_State* L, void* owner, const std::string& name) {
    std::string message;
    {
        Tables& set = *static_cast<Tables*>(owner);
        const std::string file = FileName(name);
        const fs::path path = set.folder / fs::u8path(file);
        set.filesRead.push_back({file, path});

        namespace S = Vorn::Scripts;
        const S::ScriptOverrides* overrides = S::InstalledScriptOverrides();
        const bool overridden = overrides && overrides->count(S::CanonicalText(path));
        std::string text;
        bool verified = false;
        bool read = false;
        if (overridden || Vorn::Package::Exists(path)) {
            // A loose module file that is a link out of its scripts folder is not followed.
            if (!overridden && !Vorn::Package::FindEntry(path) && !InsideSetFolder(set, file, path)) {
                message = file + ": refused " + Vorn::Package::AssetPath(path).generic_string() +
                          " (the path leads outside its scripts folder)";
            } else {
                try {
                    text = S::ReadScript(path, verified);
                    read = true;
                } catch (const std::exception&) {
                }
            }
        }
        if (!message.empty()) {
        } else if (!read) {
            message = file + ": cannot read " + Vorn::Package::AssetPath(path).lexically_normal().generic_string() +
                      " (is it missing from the package?)";
        } else if (IsPucBytecode(text)) {
            message = file +
                      ": cannot load: it is PUC Lua 5.1 bytecode and this build runs LuaJIT (ship the sources, or "
                      "compile them with this build's --compile-scripts)";
        } else if (!verified && Vorn::Games::IsLuaBytecode(text)) {
            // Compiled chunks could step past the sandbox; only a pinned package may bring them.
            message = file + ": cannot load bytecode outside a verified package";
        } else {
            const std::string chunkname = "@" + file;
            if (luaL_loadbufferx(L, text.data(), text.size(), chunkname.c_str(), verified ? "bt" : "t") == 0) return 0;
            size_t n = 0;
            const char* s = lua_tolstring(L, -1, &n);
            message.assign(s ? s : "?", s ? n : 1);
            lua_pop(L, 1);
        }
    }
    lua_pushlstring(L, message.data(), message.size());
    return 1;
}

}  // namespace

Tables::Tables() : folder(ScriptsFolder) {
    Vorn::Scripts::OpenSandbox(lua);
    // Every call into a script set runs under a budget: keeping the hook makes each guard cheap.
    Vorn::Scripts::KeepBudgetHook(lua.lua_state());
    InstallRequire(*this);
}

const char* Tables::Keep(std::string_view text) { return texts.emplace_back(text).c_str(); }

int Require(lua_State* L) { return Vorn::Scripts::RequireWith(L, &Locate); }

void InstallRequire(Tables& set) {
    lua_State* L = set.lua.lua_state();
    lua_pushlightuserdata(L, &set);
    lua_newtable(L);
    lua_pushcclosure(L, &Require, 2);
    lua_setfield(L, LUA_GLOBALSINDEX, "require");
}

Field LoadModule(Tables& set, const std::string& name) {
    lua_State* L = set.lua.lua_state();
    const int top = lua_gettop(L);
    lua_getfield(L, LUA_GLOBALSINDEX, "require");
    lua_pushlstring(L, name.data(), name.size());
    if (lua_pcall(L, 1, 1, 0) != 0) {
        const int type = lua_type(L, -1);
        std::string message = "an error that is not a message";
        if (type == LUA_TSTRING || type == LUA_TNUMBER) {
            size_t n = 0;
            const char* s = lua_tolstring(L, -1, &n);
            message.assign(s, n);
        }
        lua_settop(L, top);
        throw Error(Vorn::Scripts::TidyLuaError(message));
    }
    Field module = Field::FromTop(L, FileName(name), "");
    lua_settop(L, top);
    if (!module.IsTable()) module.Fail("expected the file to return a table, got " + module.Describe());
    return module;
}

}  // namespace Nivo::Lua
