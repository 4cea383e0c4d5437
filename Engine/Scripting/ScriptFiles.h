#pragma once
// Finding, listing, reading and running script files. Every read goes through the asset layer, so
// scripts may lie in packages or on disk; the Studio's unsaved edits lie over both as overrides.
//
//   SetScriptOverrides(map)     process-wide map canonical path -> text, or null
//   ReadScript(path)            override, else package or loose file; throws "Cannot read script: "
//   RunFile(state, path)        runs a file under a budget of 500000; errors come back in the result
//   SourceDigest(name, path, text)   the source's digest, also for shipped bytecode
//   ListLuaFiles(folder)        the .lua files below a folder, overrides included
//   ScriptFolder::...           a game's script, level and shader paths (mods lie over the game);
//                               names from scripts, mods or peers stay inside the game folder
//   FileStamp(path)             what changes when a loose file changes
//   InsideFolder(folder, path)  whether a path stays inside a folder after links are followed
//   ReadModuleFile(root, ...)   a module's text for a require, refused when it links out of root
//   FileInFolder(folder, name)  a script-named file below a folder, refused when it leads out
//
// Chunks load as text. Bytecode is taken only from a package that matched its pin, so neither a
// mod nor an editor override can bring compiled code past the sandbox.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Scripting/Sol.h"

namespace Vorn::Scripts {

using ScriptOverrides = std::map<std::string, std::string>;

// Installs the map (null for none); returns the map installed before. The map stays the caller's.
const ScriptOverrides* SetScriptOverrides(const ScriptOverrides* overrides);
const ScriptOverrides* InstalledScriptOverrides();

// The comparison form of a path: asset path, links resolved where it exists, generic, lower-cased.
std::string CanonicalText(const std::filesystem::path& path);

std::string ReadScript(const std::filesystem::path& path);
// The same, with whether the text came from a mounted package that matched its pin (the only
// place compiled chunks are trusted from).
std::string ReadScript(const std::filesystem::path& path, bool& verified);

sol::protected_function_result RunFile(sol::state_view state, const std::filesystem::path& path);

uint64_t SourceDigest(const std::string& name, const std::filesystem::path& path, const std::string& text);

// Empty, or file + ": cannot load bytecode outside a verified package" for a compiled chunk that
// did not come from a package matching its pin.
std::string UnpinnedBytecodeRefusal(const std::string& file, const std::string& text, bool verified);

// One module file of a script folder, read as ReadScript does (`verified` as there). A loose file
// that links out of `root` is not read: false with file + ": refused <path> (the path leads
// outside its scripts folder)"; an unreadable or missing one gives file + ": cannot read <path>
// (is it missing from the package?)". `file` is the module's name relative to root.
bool ReadModuleFile(const std::filesystem::path& root, const std::string& file, const std::filesystem::path& path,
                    std::string& text, bool& verified, std::string& message);

std::vector<std::filesystem::path> ListLuaFiles(const std::filesystem::path& folder);

// True when path, resolved against the asset root with links followed, lies inside folder.
bool InsideFolder(const std::filesystem::path& folder, const std::filesystem::path& path);

// The path a host file call (a level, capture, save or export named by a script) may use:
// `name` taken below `folder`. A name that is empty, absolute or climbs out, or whose file or
// folders lead outside `folder` once links are followed, throws std::runtime_error
// "Script path leaves the game folder: " + name, the same refusal `require` gives.
std::filesystem::path FileInFolder(const std::filesystem::path& folder, const std::string& name);
// The same without throwing: the path, or empty with the refusal in `error`.
std::filesystem::path FileInFolder(const std::filesystem::path& folder, const std::string& name, std::string& error);

namespace Detail {
std::filesystem::path Resolve(const std::filesystem::path& dir, const std::string& mod, const std::string& name);
std::vector<std::pair<std::string, std::filesystem::path>> List(const std::filesystem::path& dir, const std::string& mod,
                                                                const std::string& subfolder);
std::filesystem::path ResolveLevel(const std::filesystem::path& dir, const std::string& mod, const std::string& level,
                                   const std::string& text);
}  // namespace Detail

// Script paths of a game spec (any record with dir, mod and level, such as Vorn::Games::GameSpec).
// A ScriptFolder is such a record itself, for code that keeps only a game's folder and mod.
struct ScriptFolder {
    std::filesystem::path dir;
    std::string mod;
    std::string level;

    std::filesystem::path Resolve(const std::string& name) const { return Detail::Resolve(dir, mod, name); }
    std::vector<std::pair<std::string, std::filesystem::path>> List(const std::string& subfolder) const {
        return Detail::List(dir, mod, subfolder);
    }

    // The mod's copy when the mod has it (on disk, in a package or as an override), else the game's.
    // A name that leads outside the game folder, or a mod file that links out of it, throws
    // std::runtime_error "Script path leaves the game folder: " + the name or the path.
    template <class Spec>
    static std::filesystem::path Resolve(const Spec& spec, const std::string& name) {
        return Detail::Resolve(spec.dir, spec.mod, name);
    }
    // (name relative to Scripts, full path) for the .lua files of a subfolder; a mod's file
    // replaces the game's file of the same name. Sorted by name. Refuses as Resolve does.
    template <class Spec>
    static std::vector<std::pair<std::string, std::filesystem::path>> List(const Spec& spec,
                                                                           const std::string& subfolder) {
        return Detail::List(spec.dir, spec.mod, subfolder);
    }
    // A level or shift path. A given text that leads outside the game folder throws
    // std::runtime_error "Level path leaves the game folder: " + text.
    template <class Spec>
    static std::filesystem::path ResolveLevel(const Spec& spec, const std::string& text) {
        return Detail::ResolveLevel(spec.dir, spec.mod, spec.level, text);
    }
    template <class Spec>
    static std::filesystem::path GameShaderPath(const Spec& spec, const std::string& name) {
        return std::filesystem::path(spec.dir) / "Shaders" / name;
    }
    // The names some game code knows these two by.
    template <class Spec>
    static std::filesystem::path ListMaps(const Spec& spec, const std::string& text) {
        return ResolveLevel(spec, text);
    }
};

template <class Spec>
std::filesystem::path ShaderFolder(const Spec& spec, const std::string& name) {
    return ScriptFolder::GameShaderPath(spec, name);
}

struct FileStamp {
    std::filesystem::path path;  // as given
    bool isFile = false;
    int64_t lastWrite = 0;
    uint64_t size = 0;

    FileStamp() = default;
    explicit FileStamp(const std::filesystem::path& path);
    // Unchanged: same isFile, lastWrite and size.
    bool operator==(const FileStamp& other) const {
        return isFile == other.isFile && lastWrite == other.lastWrite && size == other.size;
    }
};

}  // namespace Vorn::Scripts
