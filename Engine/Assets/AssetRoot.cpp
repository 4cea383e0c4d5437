/*
 * Turns asset paths into bytes or listings, choosing between mounted packages and loose files.
 * FindAssetRoot picks the folder, which the caller stores in AssetRoot before packages are mounted
 * and read. Each lookup then uses two spellings of a path: EntryName, relative to the root, and
 * AssetPath, absolute; a package matches by whichever one its prefix begins. Exists and ReadFile
 * ask FindEntry first and go to disk only when it returns null.
 */
#include "Engine/Assets/AssetRoot.h"
#include "Engine/Platform/Util.h"

#include <fstream>
#include <set>
#include <stdexcept>
#include <system_error>

namespace Vorn::Package {

namespace fs = std::filesystem;

fs::path AssetRoot;

namespace {

bool IsDir(const fs::path& p) {
    // The error_code overload makes an unreadable or missing path count as false instead of
    // throwing.
    std::error_code ec;
    return fs::is_directory(p, ec);
}

bool IsFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// A relative path whose normal form begins with "..": it would read outside the root.
bool LeavesRoot(const fs::path& path) {
    // Normalising first matters: "Games/../../x" becomes "../x" and leaves the root, while
    // "Games/../x" becomes "x" and stays. Absolute paths are not judged here.
    if (path.is_absolute()) return false;
    const fs::path normal = path.lexically_normal();
    return !normal.empty() && *normal.begin() == "..";
}

std::string WithSlash(std::string text) {
    // The closing slash makes a prefix match whole folder names, so "Games/T/" does not match
    // "Games/T2/a.lua". Empty text stays empty, because "/" would mean something else.
    if (!text.empty() && text.back() != '/') text += '/';
    return text;
}

}  // namespace

bool IsAssetRoot(const fs::path& folder) {
    const bool shaders = IsDir(folder / "Shaders") || IsFile(folder / "Shaders.vorn");
    const bool content = IsDir(folder / "Games") || IsDir(folder / "Studio") || IsFile(folder / "project.lua") ||
                         IsFile(folder / "game.cfg");
    return shaders && content;
}

fs::path FindAssetRoot(const fs::path& option, const fs::path& executable) {
    // A given option is the only candidate: when it is not an asset root the search below is not
    // tried.
    if (!option.empty()) {
        const fs::path root = fs::absolute(option);
        if (!IsAssetRoot(root)) throw std::runtime_error("Asset root must contain Shaders and Games: " + root.string());
        return root;
    }
    const fs::path exeFolder = fs::absolute(executable).parent_path();
    // The order is the precedence. For /a/bin/vorn it is /a/Resources, /a/bin, the working folder
    // and its parents, then /a and /.
    std::vector<fs::path> candidates{exeFolder.parent_path() / "Resources", exeFolder};
    for (fs::path p = fs::current_path();; p = p.parent_path()) {
        candidates.push_back(p);
        // The top folder is its own parent, which ends the walk after it has been added.
        if (p.parent_path() == p) break;
    }
    for (fs::path p = exeFolder; p.parent_path() != p;) {
        // Steps up before adding, since exeFolder itself is already in the list.
        p = p.parent_path();
        candidates.push_back(p);
    }
    for (const fs::path& candidate : candidates) {
        if (IsAssetRoot(candidate)) return candidate;
    }
    throw std::runtime_error("Cannot locate assets. Use --asset-root <project directory>.");
}

fs::path AssetPath(const fs::path& path) {
    if (path.is_absolute()) return path.lexically_normal();
    return (AssetRoot / path).lexically_normal();
}

std::string EntryName(const fs::path& path) {
    std::string name = path.is_absolute() ? path.lexically_normal().lexically_relative(AssetRoot.lexically_normal()).generic_string()
                                          : path.lexically_normal().generic_string();
    // An absolute path outside the root comes out of lexically_relative as "../..." and is
    // rejected here just like a relative one.
    if (StartsWith(name, "..")) return {};
    return name;
}

Archive* FindEntry(const fs::path& path, std::string* entryName, const Entry** entry) {
    auto& list = Mounted();
    if (list.empty()) return nullptr;
    const std::string key = EntryName(path);
    const std::string full = AssetPath(path).generic_string();
    for (Archive& archive : list) {
        const std::string* matched = nullptr;
        // An empty key means the path is outside the root; only the absolute spelling can then
        // match a prefix.
        if (!key.empty() && StartsWith(key, archive.prefix)) {
            matched = &key;
        } else if (StartsWith(full, archive.prefix)) {
            matched = &full;
        } else {
            continue;
        }
        // Null sends the caller to the disk, and it also ends the search, so no later package is
        // asked either.
        if (archive.hasLooseFolder && IsFile(AssetPath(path))) return nullptr;  // the loose file wins
        // With prefix "Games/T/Scripts/", the path "Games/T/Scripts/only.lua" is looked up as
        // "only.lua". A miss goes on to the next archive, so list order decides between
        // overlapping prefixes.
        const std::string name = matched->substr(archive.prefix.size());
        if (const Entry* found = archive.Find(name)) {
            if (entryName) *entryName = name;
            if (entry) *entry = found;
            return &archive;
        }
    }
    return nullptr;
}

// A relative path that climbs out of the root may still name a package mounted under an
// absolute prefix, but never a loose file.
bool Exists(const fs::path& path) {
    if (FindEntry(path) != nullptr) return true;
    return !LeavesRoot(path) && IsFile(AssetPath(path));
}

bool ReadFile(const fs::path& path, std::string& out) {
    const Entry* entry = nullptr;
    // Once a package holds the entry its result is final: a failed read returns false and is not
    // retried on disk.
    if (Archive* archive = FindEntry(path, nullptr, &entry)) return archive->Read(*entry, out);
    if (LeavesRoot(path)) return false;

    // A folder would "open" and report a nonsense size.
    return Vorn::Util::ReadWholeFile(AssetPath(path), out);
}

std::optional<std::string> ReadFileOptional(const fs::path& path) {
    std::string text;
    if (!ReadFile(path, text)) return std::nullopt;
    return text;
}

std::vector<std::string> ListFiles(const fs::path& folder, bool recursive) {
    std::set<std::string> names;
    const fs::path disk = AssetPath(folder);
    if (!LeavesRoot(folder) && IsDir(disk)) {
        std::error_code ec;
        if (recursive) {
            for (fs::recursive_directory_iterator it(disk, ec), end; !ec && it != end; it.increment(ec)) {
                // A separate error code for each entry: one that cannot be queried is skipped,
                // while an error in ec ends the walk and keeps the names found so far.
                std::error_code fileError;
                if (it->is_regular_file(fileError)) names.insert(it->path().lexically_relative(disk).generic_string());
            }
        } else {
            for (fs::directory_iterator it(disk, ec), end; !ec && it != end; it.increment(ec)) {
                std::error_code fileError;
                if (it->is_regular_file(fileError)) names.insert(it->path().filename().generic_string());
            }
        }
    }

    const std::string key = WithSlash(EntryName(folder));
    const std::string abs = WithSlash(disk.generic_string());
    for (const Archive& archive : Mounted()) {
        for (const Entry& entry : archive.entries) {
            // Entries are compared by full name, so listing a parent folder also finds them:
            // "Games/T" sees "Scripts/a.lua" from a package with prefix "Games/T/Scripts/".
            const std::string name = archive.prefix + entry.name;
            std::string rest;
            if (!key.empty() && StartsWith(name, key)) {
                rest = name.substr(key.size());
            } else if (StartsWith(name, abs)) {
                rest = name.substr(abs.size());
            } else {
                continue;
            }
            // A slash left in the remainder means the entry lies in a subfolder.
            if (!recursive && rest.find('/') != std::string::npos) continue;
            names.insert(rest);
        }
    }
    return {names.begin(), names.end()};
}

}  // namespace Vorn::Package
