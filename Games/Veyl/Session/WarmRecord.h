#pragma once
// The warm-up's record and the driver's shader cache it stands for. A record names what decided
// the warmed variants (its first line) and the cache files the warm-up put there or read back
// (a line each: size and path below the cache folder). It holds only while every one of those
// files is still there: a cache cleaned up, evicted or moved is seen before the intro draws, by
// a stat a file, and the start warms again.
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Veyl {

struct CacheFile {
    std::string path;  // below the cache folder, '/' between names
    std::uintmax_t size = 0;
    bool operator==(const CacheFile&) const = default;
};

// A record names this many cache files at most (so it stays well within the size it is read at).
constexpr size_t kMaxRecordFiles = 512;

// Where Mesa keeps its shader cache: MESA_SHADER_CACHE_DIR (or the older MESA_GLSL_CACHE_DIR),
// else XDG_CACHE_HOME, else the user's home folder's .cache. The cache's own folders are below it.
std::filesystem::path DriverCacheFolder();

// The cache's regular files below folder, by path: inside Mesa's cache folders (the file per
// entry, the single-file and the database layouts), three levels at most; the listing stops
// once it holds more than limit.
std::map<std::string, std::uintmax_t> ListCache(const std::filesystem::path& folder, size_t limit);

std::string FormatWarmRecord(const std::string& line, const std::vector<CacheFile>& files);
// False (line and files cleared) for text that is no record: a path that is not a plain name
// list below the folder, a size that is no number, more than kMaxRecordFiles files.
bool ParseWarmRecord(std::string_view text, std::string& line, std::vector<CacheFile>& files);
// Whether the folder still holds each file, a regular file of at least its recorded size (a
// database layout's files grow as other programs add entries). False for no files.
bool CacheHolds(const std::filesystem::path& folder, const std::vector<CacheFile>& files);

// While the warm-up runs: the cache files opened, written or added from Start on (inotify on
// Mesa's folders and the folders in them, and the folders made meanwhile listed at Used).
class CacheWatch {
public:
    CacheWatch() = default;
    ~CacheWatch();
    CacheWatch(const CacheWatch&) = delete;
    CacheWatch& operator=(const CacheWatch&) = delete;

    void Start(const std::filesystem::path& folder);
    bool Watching() const { return started_; }
    // Takes the events that have come; cheap, and never waits.
    void Poll();
    // The files seen used that are still there, by path, with their sizes now; when none was
    // seen, every file of the cache (none when there are more than a record names).
    std::vector<CacheFile> Used();
    void Stop();

private:
    void Watch(const std::string& relative, int depth);

    std::filesystem::path folder_;
    int fd_ = -1;
    bool started_ = false;
    std::map<int, std::pair<std::string, int>> dirs_;  // watch: folder below folder_, its depth
    std::set<std::string> seen_;
    std::set<std::string> made_;  // folders made while watched
};

}  // namespace Veyl
