/*
 * Gathers the shader cache files a warm-up used, turns them into a text record and back, and
 * checks such a list against the disk. Reading, listing, checking and Used all put paths through
 * PlainPath, so a path found on disk meets the same rules as one read from a record. CacheWatch
 * sets its inotify watches in Start, drains their events into sets in Poll, and turns those sets
 * into files with sizes in Used. Stop drops what was gathered, so Used has to come before it.
 */
#include "Games/Veyl/Session/WarmRecord.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>

#include "Engine/Platform/Util.h"

namespace fs = std::filesystem;

namespace Veyl {

namespace {

// Mesa's folders for its three layouts.
constexpr const char* kCacheNames[] = {"mesa_shader_cache", "mesa_shader_cache_sf", "mesa_shader_cache_db"};
constexpr int kDepth = 3;       // levels of a path below the cache folder's own, at most
constexpr int kWatchDepth = 2;  // Mesa's folders and the folders in them
constexpr size_t kMaxPathChars = 240;  // a cache file's path below the folder

// A path below the folder: names of letters, digits, '.', '_' and '-', none of them "." or "..",
// under one of Mesa's folders.
bool PlainPath(std::string_view path) {
    if (path.empty() || path.size() > kMaxPathChars) return false;
    size_t start = 0;
    int names = 0;
    // Runs once more when start equals the size, so a trailing slash yields an empty last name and
    // is refused.
    while (start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string_view name = path.substr(start, end - start);
        if (name.empty() || name == "." || name == "..") return false;
        for (char c : name)
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-')) return false;
        if (names++ == 0 && std::find(std::begin(kCacheNames), std::end(kCacheNames), name) == std::end(kCacheNames))
            return false;
        start = end + 1;
    }
    // One name alone is a cache folder, not a file in it. With kDepth at 3,
    // "mesa_shader_cache/a/b/c" passes and a fifth name does not.
    return names >= 2 && names <= kDepth + 1;
}

bool RegularSize(const fs::path& file, std::uintmax_t& size) {
    struct stat st {};
    // lstat looks at the link itself, so a symbolic link is refused even when it leads to a
    // regular file.
    if (lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    size = std::uintmax_t(st.st_size);
    return true;
}

// Stops once out holds more than limit files.
void ListBelow(const fs::path& folder, const std::string& relative, int depth, size_t limit,
               std::map<std::string, std::uintmax_t>& out) {
    std::error_code ec;
    // The <= lets out reach limit + 1 entries, which is how a caller tells a cache that just fits
    // from one that is too large. A missing folder sets ec and lists nothing.
    for (fs::directory_iterator it(folder / relative, ec), end; !ec && it != end && out.size() <= limit;
         it.increment(ec)) {
        const std::string path = relative + "/" + it->path().filename().string();
        const fs::file_status status = it->symlink_status(ec);
        if (ec) break;
        if (fs::is_directory(status) && depth < kDepth) ListBelow(folder, path, depth + 1, limit, out);
        else if (fs::is_regular_file(status) && PlainPath(path)) {
            std::uintmax_t size = 0;
            if (RegularSize(folder / path, size)) out[path] = size;
        }
    }
}

}  // namespace

fs::path DriverCacheFolder() {
    // An empty variable is passed over like an unset one.
    for (const char* name : {"MESA_SHADER_CACHE_DIR", "MESA_GLSL_CACHE_DIR", "XDG_CACHE_HOME"}) {
        const std::string value = Vorn::Util::GetEnvOr(name, "");
        if (!value.empty()) return value;
    }
    // Mesa takes the home folder from the user's entry, not from HOME.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return fs::path(pw->pw_dir) / ".cache";
    const std::string home = Vorn::Util::GetEnvOr("HOME", "");
    return home.empty() ? fs::path() : fs::path(home) / ".cache";
}

std::map<std::string, std::uintmax_t> ListCache(const fs::path& folder, size_t limit) {
    std::map<std::string, std::uintmax_t> out;
    if (folder.empty()) return out;
    for (const char* name : kCacheNames) ListBelow(folder, name, 1, limit, out);
    return out;
}

// The line must hold no line end, since ParseWarmRecord takes the first one as the end of it. The
// size goes before the path, as in "6 mesa_shader_cache/05/275b1051".
std::string FormatWarmRecord(const std::string& line, const std::vector<CacheFile>& files) {
    std::string text = line + "\n";
    for (const CacheFile& f : files) text += std::to_string(f.size) + " " + f.path + "\n";
    return text;
}

bool ParseWarmRecord(std::string_view text, std::string& line, std::vector<CacheFile>& files) {
    line.clear();
    files.clear();
    const size_t first = text.find('\n');
    if (first == std::string_view::npos) return false;
    std::string_view rest = text.substr(first + 1);
    // Entries gather here and are handed over only once the whole text has passed, so a refusal
    // midway leaves line and files empty.
    std::vector<CacheFile> read;
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        if (end == std::string_view::npos || read.size() >= kMaxRecordFiles) return false;
        const std::string_view entry = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        const size_t space = entry.find(' ');
        if (space == 0 || space == std::string_view::npos) return false;
        CacheFile f;
        const auto [at, error] = std::from_chars(entry.data(), entry.data() + space, f.size);
        // from_chars stops at the first character that is no digit, so "1x2" reads as 1 with at
        // short of the space. A minus sign or a number too large comes back as an error.
        if (error != std::errc() || at != entry.data() + space) return false;
        f.path = std::string(entry.substr(space + 1));
        if (!PlainPath(f.path)) return false;
        read.push_back(std::move(f));
    }
    line = std::string(text.substr(0, first));
    files = std::move(read);
    return true;
}

bool CacheHolds(const fs::path& folder, const std::vector<CacheFile>& files) {
    // Without this an empty list would pass the loop and hold for any cache.
    if (folder.empty() || files.empty()) return false;
    for (const CacheFile& f : files) {
        std::uintmax_t size = 0;
        if (!PlainPath(f.path) || !RegularSize(folder / f.path, size) || size < f.size) return false;
    }
    return true;
}

CacheWatch::~CacheWatch() { Stop(); }

void CacheWatch::Start(const fs::path& folder) {
    Stop();
    if (folder.empty()) return;
    folder_ = folder;
    // Set even if inotify gives no descriptor: Watch and Poll then do nothing, and Used falls back
    // to listing the whole cache.
    started_ = true;
    // Non-blocking, so that the read in Poll returns at once when no event is queued.
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    for (const char* name : kCacheNames) Watch(name, 1);
}

// Mesa's folders and the folders in them (where its entries are); their files are not listed,
// as a shared cache may hold many thousands.
void CacheWatch::Watch(const std::string& relative, int depth) {
    if (fd_ < 0) return;
    const fs::path dir = folder_ / relative;
    // IN_OPEN catches entries that are only read back, IN_MOVED_TO those renamed into place. A
    // layout's folder that does not exist gives no watch and is passed over.
    const int wd = inotify_add_watch(fd_, dir.c_str(),
                                     IN_OPEN | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_ONLYDIR);
    if (wd < 0) return;
    dirs_[wd] = {relative, depth};
    if (depth >= kWatchDepth) return;
    // Listed after the watch is set, so a folder made in between still shows up as an event.
    // Watching it twice is harmless: inotify returns the same number for the same folder.
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (fs::is_directory(it->symlink_status(ec)) && !ec) Watch(relative + "/" + it->path().filename().string(), depth + 1);
}

void CacheWatch::Poll() {
    if (fd_ < 0) return;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t n = read(fd_, buffer, sizeof buffer);
        if (n <= 0) return;
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            // len counts the name with its padding, so the next event starts right after it.
            at += ssize_t(sizeof(inotify_event)) + e->len;
            const auto dir = dirs_.find(e->wd);
            // Events about a watched folder itself carry no name, and a queue overflow has no
            // known watch number.
            if (dir == dirs_.end() || e->len == 0) continue;
            const std::string path = dir->second.first + "/" + std::string(e->name);
            if (e->mask & IN_ISDIR) {
                // A folder the cache makes meanwhile: watched from now on, and listed at the end for
                // what was written into it before that.
                if ((e->mask & IN_CREATE) && dir->second.second < kWatchDepth) {
                    Watch(path, dir->second.second + 1);
                    made_.insert(path);
                }
                // Opening a folder, as a listing does, is no use of a cache file.
                continue;
            }
            // Temporary names count here too until Used drops them, so the bound is above what a
            // record names; past 2048 paths new ones are ignored.
            if (seen_.size() < 4 * kMaxRecordFiles) seen_.insert(path);
        }
    }
}

std::vector<CacheFile> CacheWatch::Used() {
    Poll();
    std::set<std::string> used = seen_;
    for (const std::string& dir : made_) {
        std::map<std::string, std::uintmax_t> in;
        // Only folders directly in one of Mesa's are put into made_, so their depth is
        // kWatchDepth.
        ListBelow(folder_, dir, kWatchDepth, kMaxRecordFiles, in);
        for (const auto& entry : in) used.insert(entry.first);
    }
    std::vector<CacheFile> files;
    for (const std::string& path : used) {
        std::uintmax_t size = 0;  // a temporary file renamed since is gone
        if (PlainPath(path) && RegularSize(folder_ / path, size) && files.size() < kMaxRecordFiles)
            files.push_back({path, size});
    }
    // Also reached when every file seen has gone since.
    if (files.empty()) {
        const std::map<std::string, std::uintmax_t> all = ListCache(folder_, kMaxRecordFiles);
        // ListCache stops at 513 entries, so a larger cache gives an empty list, which CacheHolds
        // refuses.
        if (all.size() <= kMaxRecordFiles)
            for (const auto& [path, size] : all) files.push_back({path, size});
    }
    return files;
}

void CacheWatch::Stop() {
    // Closing the descriptor ends its watches too, and their numbers mean nothing to the next one,
    // so dirs_ goes with it.
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    started_ = false;
    dirs_.clear();
    seen_.clear();
    made_.clear();
}

}  // namespace Veyl
