/*
 * Finds font files by bare file name in an ordered list of folders. Lookups lock one shared index
 * and call Refresh, which walks the folders again only if FontFolders returns a different list
 * than last time. FolderListVersion watches the same inputs as raw text, so callers can tell when
 * to resolve again. The mutex does not cover RegisteredFolders, so registering a folder must not
 * overlap a lookup on another thread.
 */
#include "Engine/Text/Fonts.h"

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Platform/Util.h"

#include <algorithm>
#include <cstdlib>

#include <map>
#include <mutex>

namespace Vorn::Fonts {

namespace fs = std::filesystem;

std::vector<fs::path> RegisteredFolders;

namespace {

// Entries deeper than this below a font folder (its own entries are level 0) are not indexed.
constexpr int kMaxDepth = 4;

// Two independent records under one mutex: the file index with its folder list, and the version
// with its key. The version can advance without the index being rebuilt.
struct FontIndex {
    std::mutex mutex;
    bool built = false;
    std::vector<fs::path> folders;  // the list the index was built from
    std::map<std::string, fs::path> files;
    std::string versionKey;  // what FolderListVersion saw last
    uint64_t version = 0;
};

FontIndex& Index() {
    static FontIndex index;
    return index;
}

void AddFolder(std::map<std::string, fs::path>& files, const fs::path& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    if (ec) return;
    for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        const bool isDirectory = it->is_directory(ec);
        if (isDirectory) {
            // A directory at depth 4 is listed but not entered: a/b/c/d/x.ttf, itself at depth 4,
            // is indexed, while a/b/c/d/e/x.ttf is not.
            if (it.depth() >= kMaxDepth) it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file(ec)) continue;
        // emplace leaves an existing name alone, which is what gives earlier folders precedence.
        files.emplace(it->path().filename().string(), it->path());
    }
}

// Must hold the index mutex.
void Refresh(FontIndex& index) {
    std::vector<fs::path> folders = FontFolders();
    // Only the list is compared, so a font added to a folder already walked stays unseen until the
    // list changes.
    if (index.built && folders == index.folders) return;
    index.files.clear();
    index.folders = folders;
    index.built = true;
    for (const fs::path& folder : folders) AddFolder(index.files, folder);
}

}  // namespace

void RegisterFolder(const fs::path& folder) { RegisteredFolders.insert(RegisteredFolders.begin(), folder); }

// Folders are listed whether or not they exist; AddFolder skips the absent ones.
std::vector<fs::path> FontFolders() {
    std::vector<fs::path> folders = RegisteredFolders;
    // The asset root's fonts even before the shell registers them, and only once.
    if (!Package::AssetRoot.empty()) {
        const fs::path assetFonts = Package::AssetRoot / "Fonts";
        if (std::find(folders.begin(), folders.end(), assetFonts) == folders.end()) folders.push_back(assetFonts);
    }
    folders.push_back(fs::path(Util::GetEnvOr("WINDIR", "C:\\Windows")) / "Fonts");
    if (auto local = Util::GetEnv("LOCALAPPDATA")) folders.push_back(fs::path(*local) / "Microsoft/Windows/Fonts");
    folders.push_back("/usr/share/fonts");
    folders.push_back("/usr/local/share/fonts");
    // An empty HOME would give a path relative to the working directory.
    if (auto home = Util::GetEnv("HOME"); home && !home->empty()) folders.push_back(fs::path(*home) / ".local/share/fonts");
    return folders;
}

const std::vector<std::string>& FallbackList(int kind) {
    static const std::vector<std::string> lists[4] = {
        {"segoeui.ttf", "NotoSans-Regular.ttf", "Roboto-Regular.ttf", "SFNS.ttf", "Arial.ttf", "arial.ttf",
         "DejaVuSans.ttf", "LiberationSans-Regular.ttf", "verdana.ttf"},
        {"seguisb.ttf", "NotoSans-SemiBold.ttf", "NotoSans-Bold.ttf", "Roboto-Medium.ttf", "Arial Bold.ttf",
         "arialbd.ttf", "DejaVuSans-Bold.ttf", "LiberationSans-Bold.ttf"},
        {"segoeui.ttf", "NotoSansArabicUI-Regular.ttf", "NotoSansArabic-Regular.ttf", "NotoNaskhArabic-Regular.ttf",
         "NotoNaskhArabicUI-Regular.ttf", "GeezaPro.ttc", "DejaVuSans.ttf"},
        {"seguisb.ttf", "NotoSansArabicUI-SemiBold.ttf", "NotoSansArabic-SemiBold.ttf", "NotoSansArabicUI-Bold.ttf",
         "NotoSansArabic-Bold.ttf", "NotoNaskhArabic-Bold.ttf", "GeezaPro.ttc", "DejaVuSans-Bold.ttf"},
    };
    return kind >= 0 && kind < 4 ? lists[kind] : lists[0];
}

std::optional<fs::path> ResolveFont(int kind) {
    FontIndex& index = Index();
    std::lock_guard lock(index.mutex);
    Refresh(index);
    // Candidate order outranks folder order: segoeui.ttf in the last folder beats DejaVuSans.ttf
    // in the first.
    for (const std::string& name : FallbackList(kind)) {
        auto it = index.files.find(name);
        if (it != index.files.end()) return it->second;
    }
    return std::nullopt;
}

std::optional<fs::path> FindFontFile(const std::string& fileName) {
    FontIndex& index = Index();
    std::lock_guard lock(index.mutex);
    Refresh(index);
    auto it = index.files.find(fileName);
    // Returned as a copy, since a later Refresh may clear the map once the lock is released.
    if (it != index.files.end()) return it->second;
    return std::nullopt;
}

}  // namespace Vorn::Fonts

namespace Vorn::Fonts {

uint64_t FolderListVersion() {
    // Everything FontFolders reads, as raw text.
    std::string key;
    key.reserve(256);
    for (const fs::path& folder : RegisteredFolders) {
        key += folder.native();
        // A path cannot contain a null character, so the folders "a" and "b" never read the same
        // as "ab".
        key += '\0';
    }
    key += '\1';
    key += Package::AssetRoot.native();
    for (const char* name : {"WINDIR", "LOCALAPPDATA", "HOME"}) {
        key += '\1';
        if (const char* value = std::getenv(name)) key += value;
        else key += '\2';
    }
    FontIndex& index = Index();
    std::lock_guard lock(index.mutex);
    // Version 0 means no key has been stored, so the first call returns 1. Only the last key is
    // kept: going from one list to another and back gives 1, 2, 3.
    if (index.version == 0 || key != index.versionKey) {
        index.versionKey = std::move(key);
        ++index.version;
    }
    return index.version;
}

}  // namespace Vorn::Fonts
