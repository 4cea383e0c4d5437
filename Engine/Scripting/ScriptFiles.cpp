// Script files: overrides, reading, running, digests, listings, a game's script paths and stamps.
#include "Engine/Scripting/ScriptFiles.h"

#include <stdexcept>
#include <system_error>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Assets/SourceDigest.h"
#include "Engine/Platform/LoadingPulse.h"
#include "Engine/Scripting/Sandbox.h"

namespace fs = std::filesystem;

namespace Vorn::Scripts {

namespace {

// Finds, checks, reads, runs and lists script files, and turns script and level names into paths
// within a game. Reads go through one helper that prefers an installed override, then asks the
// package layer, and reports whether the text came from a verified package, which decides if
// bytecode may load. Override lookups and listings use the same key, a path with links resolved
// and in lower case. The override map is borrowed and shared by the whole process, so it must stay
// alive until another pointer is installed.
const ScriptOverrides* g_overrides = nullptr;

// Changes only A to Z, so the bytes of UTF-8 names pass through and the result does not depend on
// the locale.
std::string AsciiLower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Absolute, links resolved for the part that exists, generic form.
std::string ResolvedText(const fs::path& path) {
    const fs::path asset = Package::AssetPath(path);
    std::error_code ec;
    // Accepts paths whose last parts do not exist yet, so a draft without a file still gets a key.
    fs::path canonical = fs::weakly_canonical(asset, ec);
    // If resolving fails, the path is only made absolute and tidied by its spelling; links stay
    // unresolved.
    if (ec) canonical = fs::absolute(asset, ec).lexically_normal();
    // Trailing slashes are dropped so that "a/b/" and "a/b" give the same text; a lone "/" stays.
    std::string text = canonical.generic_string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

// The null test comes first, so without overrides no path is resolved, which would cost system
// calls.
bool HasOverride(const fs::path& path) { return g_overrides && g_overrides->count(CanonicalText(path)) != 0; }

bool StartsWith(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

// The script's text and whether it came from a package that matched its pin.
std::string ReadScriptFrom(const fs::path& path, bool& verified) {
    // Cleared before anything else, so text from an override never counts as verified.
    verified = false;
    if (g_overrides) {
        auto it = g_overrides->find(CanonicalText(path));
        if (it != g_overrides->end()) return it->second;
    }
    std::string text;
    if (!Package::ReadFile(path, text)) throw std::runtime_error("Cannot read script: " + path.string());
    // A loose file has no package entry and leaves the flag false.
    if (const Package::Archive* archive = Package::FindEntry(path)) verified = archive->verified;
    return text;
}

[[noreturn]] void LeavesGameFolder(const std::string& text) {
    throw std::runtime_error("Script path leaves the game folder: " + text);
}

// Whether `name` stays below `folder` by its spelling alone (no links looked at).
bool LexicallyBelow(const fs::path& folder, const std::string& name) {
    // System calls end a path at a NUL, so the name checked would differ from the file opened.
    if (name.empty() || name.find('\0') != std::string::npos) return false;
    const fs::path rel(name);
    // On Windows "C:x" and "/x" are not absolute, yet they replace part of the folder they are
    // joined to, hence the two extra tests.
    if (rel.is_absolute() || rel.has_root_name() || rel.has_root_directory()) return false;
    const fs::path base = Package::AssetPath(folder).lexically_normal();
    // With the folder "/g", "a/../../x" becomes "../x" and is refused, and "a/.." becomes "." and
    // is refused too. Comparing the whole first part lets a name such as "..b.lua" through.
    const fs::path inside = (base / rel).lexically_normal().lexically_relative(base);
    return !inside.empty() && inside != "." && *inside.begin() != "..";
}

}  // namespace

// Returns the pointer it replaces, so a caller can put it back when done; passing null turns
// overrides off.
const ScriptOverrides* SetScriptOverrides(const ScriptOverrides* overrides) {
    const ScriptOverrides* previous = g_overrides;
    g_overrides = overrides;
    return previous;
}

const ScriptOverrides* InstalledScriptOverrides() { return g_overrides; }

// The keys of an override map must have this form. Case is dropped, so "UI.lua" and "ui.lua" share
// one key.
std::string CanonicalText(const fs::path& path) { return AsciiLower(ResolvedText(path)); }

// A path spelled as folder/a/b whose parts below the folder all exist and none is a link stays
// inside without resolving either side (resolving costs a system call per part of both paths).
bool PlainlyBelow(const fs::path& folder, const fs::path& path) {
    const std::string base = Package::AssetPath(folder).generic_string();
    const std::string full = Package::AssetPath(path).generic_string();
    // The length test makes the index after it valid, and the slash test keeps "/g/Scripts2/a.lua"
    // from counting as below "/g/Scripts".
    if (full.size() <= base.size() + 1 || !StartsWith(full, base) || full[base.size()] != '/') return false;
    std::error_code ec;
    // Tests each longer prefix in turn: for "/g" and "/g/a/b.lua" first "/g/a", then the full
    // path, when find returns npos and the loop ends.
    for (size_t at = base.size() + 1; at != std::string::npos;) {
        at = full.find('/', at + 1);
        const fs::file_status st = fs::symlink_status(full.substr(0, at), ec);
        // False means only that the cheap test could not decide; InsideFolder then resolves both
        // paths.
        if (ec || !fs::exists(st) || fs::is_symlink(st)) return false;
    }
    return true;
}

bool InsideFolder(const fs::path& folder, const fs::path& path) {
    if (PlainlyBelow(folder, path)) return true;
    const std::string root = ResolvedText(folder);
    const std::string full = ResolvedText(path);
    // The added slash stops "/g/Scripts2" from matching "/g/Scripts"; a root of "/" already ends
    // in one. The folder itself counts as inside.
    return full == root || StartsWith(full, root == "/" ? root : root + "/");
}

fs::path FileInFolder(const fs::path& folder, const std::string& name) {
    if (!LexicallyBelow(folder, name)) LeavesGameFolder(name);
    const fs::path path = (folder / name).lexically_normal();
    // The first check looked at the spelling only; this one follows links, which can lead
    // elsewhere from a harmless-looking name.
    if (!InsideFolder(folder, path)) LeavesGameFolder(name);
    return path;
}

// For callers that want a message instead of an exception: an empty path means failure, and error
// is empty on success. Filesystem errors derive from runtime_error, so they are caught as well.
fs::path FileInFolder(const fs::path& folder, const std::string& name, std::string& error) {
    try {
        error.clear();
        return FileInFolder(folder, name);
    } catch (const std::runtime_error& e) {
        error = e.what();
        return {};
    }
}

std::string ReadScript(const fs::path& path) {
    bool verified = false;
    return ReadScriptFrom(path, verified);
}

std::string ReadScript(const fs::path& path, bool& verified) { return ReadScriptFrom(path, verified); }

sol::protected_function_result RunFile(sol::state_view state, const fs::path& path) {
    bool verified = false;
    std::string text = ReadScriptFrom(path, verified);
    // The leading "@" tells Lua that the chunk name is a file name, so messages show it as
    // path:line.
    const std::string chunkname = "@" + path.generic_string();
    sol::protected_function_result result;
    {
        // Covers loading and running together. The file was read before this, so an unreadable one
        // throws to the caller instead of giving a failed result.
        InstructionBudget budget(state, 500000);
        const std::string message = UnpinnedBytecodeRefusal(path.generic_string(), text, verified);
        if (!message.empty()) {
            // Shaped like a failed load, so callers handle a refusal the same way as a syntax
            // error.
            result = sol::protected_function_result(state, sol::call_status::syntax,
                                                    {sol::make_object(state, message)});
        } else {
            result = state.safe_script(text, chunkname, verified ? sol::load_mode::any : sol::load_mode::text);
        }
    }
    Loading::Pulse();
    return result;
}

std::string UnpinnedBytecodeRefusal(const std::string& file, const std::string& text, bool verified) {
    // An empty string means the text may be loaded.
    if (verified || !Games::IsLuaBytecode(text)) return {};
    return file + ": cannot load bytecode outside a verified package";
}

bool ReadModuleFile(const fs::path& root, const std::string& file, const fs::path& path, std::string& text,
                    bool& verified, std::string& message) {
    verified = false;
    // Overrides and package entries are not loose files, so links do not concern them. A missing
    // file skips the refusal and gets the "cannot read" message below.
    if (!HasOverride(path) && !Package::FindEntry(path) && Package::Exists(path) && !InsideFolder(root, path)) {
        message = file + ": refused " + Package::AssetPath(path).generic_string() +
                  " (the path leads outside its scripts folder)";
        return false;
    }
    try {
        text = ReadScriptFrom(path, verified);
        return true;
    } catch (const std::exception&) {
        message = file + ": cannot read " + Package::AssetPath(path).generic_string() + " (is it missing from the package?)";
        return false;
    }
}

uint64_t SourceDigest(const std::string& name, const fs::path& path, const std::string& text) {
    // Source text is hashed directly; compiled text is looked up by name in the digests stored for
    // its folder.
    if (!Games::IsLuaBytecode(text)) return Games::SourceDigest(text);
    fs::path folder = path;
    for (const fs::path& part : fs::path(name)) {
        if (part.empty() || part == "/") continue;
        // Climbs one level for each part of the name: "Scripts/ui/a.lua" with the name "ui/a.lua"
        // goes up twice and ends at "Scripts".
        folder = folder.parent_path();
    }
    // Kept until the program ends, so each folder's digests are loaded once and later changes to
    // them are not seen.
    static std::map<std::string, Games::SourceDigests> cache;
    const std::string key = folder.generic_string();
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(key, Games::LoadSourceDigests(Package::AssetPath(folder))).first;
    auto found = it->second.find(name);
    // A name without a stored digest falls back to the hash of the bytecode itself.
    return found != it->second.end() ? found->second : Games::SourceDigest(text);
}

std::vector<fs::path> ListLuaFiles(const fs::path& folder) {
    // Keyed by canonical text, so a file and its override make one entry and the result comes out
    // sorted.
    std::map<std::string, fs::path> files;
    const fs::path base = Package::AssetPath(folder);
    for (const std::string& rel : Package::ListFiles(folder, true)) {
        fs::path full = base / rel;
        const std::string file = full.filename().string();
        if (full.extension() != ".lua" || file.empty() || file[0] == '.') continue;
        files[CanonicalText(full)] = full;
    }
    if (g_overrides) {
        // The slash keeps overrides in "Scripts2" out of the listing of "Scripts".
        const std::string prefix = CanonicalText(folder) + "/";
        for (const auto& [key, text] : *g_overrides) {
            if (!StartsWith(key, prefix) || fs::path(key).extension() != ".lua") continue;
            // A draft that has no file on disk yet is listed as well.
            files[key] = base / key.substr(prefix.size());
        }
    }
    std::vector<fs::path> out;
    out.reserve(files.size());
    for (auto& [key, path] : files) out.push_back(std::move(path));
    return out;
}

namespace Detail {

namespace {

// Names come from scripts and data files: one that is absolute or climbs out of the game folder
// is refused.
void CheckRelativeName(const fs::path& dir, const std::string& name) {
    // The name is judged from the Scripts folder but may reach the rest of the game folder:
    // "../Maps/a.lua" passes, "../../a.lua" does not. An absolute name replaces "Scripts" in the
    // join and is refused.
    if (!LexicallyBelow(dir, (fs::path("Scripts") / name).string())) LeavesGameFolder(name);
}

fs::path ResolveUnchecked(const fs::path& dir, const std::string& mod, const std::string& name) {
    if (!mod.empty()) {
        fs::path p = dir / "Mods" / mod / "Scripts" / name;
        // The mod's copy wins only if it exists or has a draft; otherwise the game's own path is
        // returned, whether or not that file exists.
        if (HasOverride(p) || Package::Exists(p)) return p;
    }
    return dir / "Scripts" / name;
}

// A mod's loose file (not a package entry or an editor draft) that links out of the game folder.
bool LinksOut(const fs::path& dir, const fs::path& p) {
    return !HasOverride(p) && !Package::FindEntry(p) && !InsideFolder(dir, p);
}

}  // namespace

fs::path Resolve(const fs::path& dir, const std::string& mod, const std::string& name) {
    CheckRelativeName(dir, name);
    fs::path p = ResolveUnchecked(dir, mod, name);
    const bool modCopy = p != dir / "Scripts" / name;
    if (modCopy && LinksOut(dir, p)) LeavesGameFolder(p.generic_string());
    return p;
}

std::vector<std::pair<std::string, fs::path>> List(const fs::path& dir, const std::string& mod,
                                                   const std::string& subfolder) {
    CheckRelativeName(dir, subfolder);
    // The game's folder must come first, because later roots replace entries of the same name.
    std::vector<fs::path> roots{dir / "Scripts"};
    if (!mod.empty()) roots.push_back(dir / "Mods" / mod / "Scripts");
    std::map<std::string, fs::path> byName;
    for (const fs::path& root : roots) {
        // Recognises the first root by its address, so the vector must not change during the loop.
        const bool modRoot = &root != &roots.front();
        const fs::path rootAsset = Package::AssetPath(root);
        for (fs::path& p : ListLuaFiles(subfolder.empty() ? root : root / subfolder)) {
            if (modRoot && LinksOut(dir, p)) LeavesGameFolder(p.generic_string());
            // The move happens inside the assignment, after the key has been computed from p. If
            // both roots hold "ui/a.lua", the mod's path stays.
            byName[p.lexically_relative(rootAsset).generic_string()] = std::move(p);
        }
    }
    return {byName.begin(), byName.end()};
}

fs::path ResolveLevel(const fs::path& dir, const std::string& mod, const std::string& level, const std::string& text) {
    const bool given = !text.empty();
    const std::string name = given ? text : level;
    fs::path result;
    bool fallback = false;
    const fs::path asPath(name);
    if (asPath.is_absolute()) {
        result = asPath;
    } else if (name.find('/') == std::string::npos && name.find('\\') == std::string::npos) {
        // A bare name is a script if it ends in ".lua", otherwise an entry in Maps: "arena.lua"
        // goes to Scripts, "arena" to "Maps/arena".
        result = asPath.extension() == ".lua" ? ResolveUnchecked(dir, mod, name) : dir / "Maps" / name;
    } else {
        fs::path p = ResolveUnchecked(dir, mod, name);
        // A name with a slash that matches no script is taken as relative to the asset root
        // instead.
        fallback = !(HasOverride(p) || Package::Exists(p));
        result = fallback ? asPath : p;
    }
    // A text handed in by a script, a mod or a peer stays inside the game folder (or, for the
    // asset-root-relative fallback, inside the asset root). The game's own start level is the user's.
    if (given) {
        const bool inside = InsideFolder(dir, result) ||
                            (fallback && !result.is_absolute() && InsideFolder(Package::AssetPath(""), result));
        if (!inside) throw std::runtime_error("Level path leaves the game folder: " + text);
    }
    return result;
}

}  // namespace Detail

FileStamp::FileStamp(const fs::path& p) : path(p) {
    const fs::path full = Package::AssetPath(p);
    std::error_code ec;
    isFile = fs::is_regular_file(full, ec);
    // A missing path, a folder or a failed query ends here, with time and size left at their
    // initial values.
    if (!isFile) return;
    auto time = fs::last_write_time(full, ec);
    // The number counts ticks of the file clock, so it is fit only for comparison with other
    // stamps. A failed query gives the smallest value, and a failed size query below gives the
    // largest.
    lastWrite = ec ? std::numeric_limits<int64_t>::min() : static_cast<int64_t>(time.time_since_epoch().count());
    auto bytes = fs::file_size(full, ec);
    size = ec ? ~uint64_t(0) : static_cast<uint64_t>(bytes);
}

}  // namespace Vorn::Scripts
