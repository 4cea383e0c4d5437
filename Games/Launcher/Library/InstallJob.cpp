// The install job: fetch the build's list, reuse what the installed build and the cache hold,
// download the rest with four workers, assemble the build in a staging folder, swap it in and
// record it. The installed build is never touched before the new one is recorded, so a failed
// or stopped job leaves it working.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <chrono>
#include <map>
#include <set>
#include <system_error>

#include "Engine/Platform/AtomicFile.h"
#include "Games/Launcher/Library/FileOps.h"
#include "Games/Launcher/Library/GameLibrary.h"

namespace fs = std::filesystem;

namespace Launcher {

namespace {

// Limit in bytes (16 MiB) given to GetText for a build's list.
constexpr uint64_t kListCap = 16777216;
// Must not exceed the size of Job::workerProgress (4), which FetchFile indexes by worker number.
constexpr int kWorkers = 4;
// The first try and three repeats.
constexpr int kAttempts = 4;

bool IsRegularFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// An error reads as UINT64_MAX, so a missing or unreadable file does not match an ordinary listed
// size and is treated as not held.
uint64_t SizeOf(const fs::path& path) {
    std::error_code ec;
    uint64_t size = fs::file_size(path, ec);
    return ec ? UINT64_MAX : size;
}

void RemoveQuietly(const fs::path& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

// A used-up disk quota (EDQUOT) counts as a full disk, since the job's answer is the same: give
// the space back.
bool IsDiskFull(const std::error_code& ec) {
    return ec == std::errc::no_space_on_device || ec.value() == EDQUOT;
}

// The comparison comes before the addition, so the sum cannot wrap: with a = UINT64_MAX - 1 and b
// = 5, a is above UINT64_MAX - 5 and the result is UINT64_MAX.
uint64_t AddCapped(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

}  // namespace

std::string ByteSizeText(uint64_t bytes) {
    char text[32];
    if (bytes >= (uint64_t(1) << 30)) std::snprintf(text, sizeof text, "%.1f GB", double(bytes) / double(uint64_t(1) << 30));
    else if (bytes >= (uint64_t(1) << 20)) std::snprintf(text, sizeof text, "%.1f MB", double(bytes) / double(uint64_t(1) << 20));
    else if (bytes >= 1024) std::snprintf(text, sizeof text, "%.1f KB", double(bytes) / 1024.0);
    else std::snprintf(text, sizeof text, "%llu B", static_cast<unsigned long long>(bytes));
    return text;
}

uint64_t FreeSpaceAt(const fs::path& path) {
    // The folder may not be there yet: ask about the nearest one that is.
    fs::path at = path;
    std::error_code ec;
    // Climbs one folder at a time: for /a/b/c with only /a present it asks about /a. The file
    // system's root is its own parent, which ends the loop, and a relative path that runs empty
    // becomes the current folder.
    while (!at.empty() && !fs::exists(at, ec)) {
        if (at == at.parent_path()) break;
        at = at.parent_path();
    }
    const fs::space_info info = fs::space(at.empty() ? fs::path(".") : at, ec);
    // An unknown amount becomes the largest value, so RunInstall's space check lets the job go on
    // rather than refusing it.
    return ec ? UINT64_MAX : info.available;
}

namespace {

}  // namespace

// What the download workers of one job share.
struct GameLibrary::Share {
    Job& job;
    std::atomic<bool> failed{false};
    // Index of the next download to hand out. Workers take it with fetch_add, so no two get the
    // same file; it runs past the end once all are taken.
    std::atomic<size_t> next{0};
    std::vector<BuildFile> downloads;
    fs::path cache;
    std::mutex mutex;
    std::string error;                   // the first failure, under mutex
    // Refers to RunInstall's own map, which therefore has to outlive the workers; RunInstall joins
    // them before reading it again.
    std::map<std::string, fs::path>& local;  // hash -> a path holding it, under mutex
    bool diskFull = false;                   // the first failure was a full disk, under mutex

    // The exchange lets only the first failure store its text and flag; later ones, often
    // consequences of the first, are dropped. Setting failed also makes Stopping true for the
    // other workers.
    void FailOnce(const std::string& text, bool full = false) {
        std::lock_guard lock(mutex);
        if (!failed.exchange(true)) {
            error = text;
            diskFull = full;
        }
    }
    bool Stopping() const { return job.cancel.load() || failed.load(); }
};

// Takes jobs from the queue in order and runs each to its end before the next, so two installs of
// one library never overlap. The lock covers only the queue, not the install.
void GameLibrary::JobThread() {
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(mutex_);
            signal_.wait(lock, [&] { return stop_ || !queue_.empty(); });
            // Stopping wins over waiting jobs: what is still queued at destruction is not started.
            if (stop_) return;
            job = queue_.front();
            queue_.pop_front();
        }
        if (job->cancel.load()) {
            job->state.store(kJobStopped);
            continue;
        }
        // An exception leaving a thread's function would end the whole process, so it becomes the
        // job's error here.
        try {
            RunInstall(*job);
        } catch (const std::exception& e) {
            job->Fail(e.what());
        } catch (...) {
            job->Fail("the install stopped on an unknown error");
        }
        // RunInstall returns on a cancel without setting an end state, so stopped is set here. A
        // job that finished or failed before noticing the cancel keeps that result.
        int32_t state = job->state.load();
        if (job->cancel.load() && state != kJobDone && state != kJobFailed) job->state.store(kJobStopped);
    }
}

// Runs one job from list to record. On return the state is done or failed, or the cancel flag is
// set and JobThread turns that into stopped.
void GameLibrary::RunInstall(Job& job) {
    job.state.store(kJobListing);
    std::string text;
    auto got = Vorn::Http::GetText(ApiUrl("builds/" + job.gameId + "/" + std::to_string(job.build)), RequestHeaders(),
                                   text, kListCap, &job.cancel);
    // Checked before the result, because an interrupted request would otherwise be reported as a
    // failure.
    if (job.cancel.load()) return;
    if (!got.ok) {
        if (got.status == 401) job.Fail("your invite code no longer works");
        else if (got.status == 404) job.Fail("that build needs an invite code, or is not there any more");
        else job.Fail("could not get the build's file list (" + got.error + ")");
        return;
    }
    BuildFileList list;
    std::string parseError;
    if (!BuildFileList::Parse(text, list, parseError)) {
        job.Fail(parseError);
        return;
    }
    // The folders are named after the job while the list's text becomes installed.txt, so a list
    // for another game or build would leave a record that contradicts its folder.
    if (list.gameId != job.gameId || list.build != job.build) {
        job.Fail("the server sent another build's list");
        return;
    }
    BuildFileList installed;
    const bool hasInstalled = ReadInstalled(job.gameId, installed);
    if (hasInstalled && installed.build == job.build) {
        job.state.store(kJobDone);
        return;
    }

    const fs::path cache = root_ / "cache";
    const fs::path gameDir = GameDir(job.gameId);
    std::error_code ec;

    // Contents already on the disk: first the installed build's files (checked whole), then
    // the cache (checked whole too: a file of the right size may still hold other bytes).
    std::map<std::string, fs::path> local;
    // Hashing reads whole files, so only installed files whose listed content the new build uses
    // are checked.
    std::set<std::string> wanted;
    for (const auto& f : list.files) wanted.insert(f.sha256);
    if (hasInstalled) {
        const fs::path oldDir = gameDir / std::to_string(installed.build);
        for (const auto& f : installed.files) {
            if (job.cancel.load()) return;
            if (!wanted.count(f.sha256) || local.count(f.sha256)) continue;
            const fs::path path = oldDir / WidePath(f.path);
            // The cheap checks come first and the hash last. An installed file that was changed
            // simply fails here, and its content is looked for in the cache or downloaded.
            if (IsRegularFile(path) && SizeOf(path) == f.size && FileSha256(path) == f.sha256) local[f.sha256] = path;
        }
    }
    std::vector<BuildFile> downloads;
    std::set<std::string> queued;
    uint64_t total = 0;
    for (const auto& f : list.files) {
        if (job.cancel.load()) return;
        // Files with the same content share one download: two listed files of one new 4-byte
        // content add 4 to the total, not 8.
        if (local.count(f.sha256) || queued.count(f.sha256)) continue;
        const fs::path cached = cache / f.sha256;
        if (IsRegularFile(cached) && SizeOf(cached) == f.size) {
            if (FileSha256(cached) == f.sha256) {
                local[f.sha256] = cached;
                continue;
            }
            RemoveQuietly(cached);
        }
        queued.insert(f.sha256);
        downloads.push_back(f);
        total += f.size;
    }

    // What the install writes: every download, then every listed file copied into the staging
    // folder except the one use of each cache content that is moved there whole. It must fit
    // before anything is written, or a list naming one content a hundred thousand times fills
    // the disk.
    uint64_t needed = total, movedBytes = 0;
    std::set<std::string> moved;
    for (const auto& f : list.files) needed = AddCapped(needed, f.size);
    for (const auto& f : list.files) {
        const auto held = local.find(f.sha256);
        // A content not held yet will be downloaded into the cache, so it counts as coming from
        // there. Contents in the installed build are always copied, because moving them would
        // break that build.
        const bool fromCache = held == local.end() || held->second.parent_path() == cache;
        if (fromCache && moved.insert(f.sha256).second) movedBytes = AddCapped(movedBytes, f.size);
    }
    needed = needed - std::min(needed, movedBytes);
    const uint64_t free = freeSpace_ ? freeSpace_(root_) : FreeSpaceAt(root_);
    if (needed > free) {
        job.Fail("not enough disk space: the build needs " + ByteSizeText(needed) + ", " + ByteSizeText(free) + " free");
        return;
    }
    fs::create_directories(cache, ec);
    fs::create_directories(gameDir, ec);
    // One job of one Launcher assembles a build: a second one would share its downloads and
    // clear its staging folder from under it.
    const fs::path staging = gameDir / (std::to_string(job.build) + ".new");
    // Held until RunInstall returns, so it covers the downloads, the clearing of the staging
    // folder and the final swap.
    const StagingLock lock(staging);
    if (lock.Busy()) {
        job.Fail("another Launcher is installing this build");
        return;
    }
    if (!lock.Held()) {
        job.Fail(IsDiskFull(lock.Error()) ? "not enough disk space: cannot write to " + gameDir.string()
                                          : "cannot lock " + lock.Path().string() + " (" +
                                                (lock.Refusal().empty() ? lock.Error().message() : lock.Refusal()) + ")");
        return;
    }

    job.bytesTotal.store(total);
    job.filesTotal.store(static_cast<int32_t>(downloads.size()));
    job.state.store(kJobDownloading);
    // Largest first, so a big file does not start last and run on alone while the other workers
    // have nothing left.
    std::sort(downloads.begin(), downloads.end(), [](const BuildFile& a, const BuildFile& b) { return a.size > b.size; });

    // The initialisers follow the order of Share's members, with diskFull left at its default. The
    // list is moved out here, so downloads must not be used below; share.downloads holds it.
    Share share{job, {}, {}, std::move(downloads), cache, {}, {}, local};
    if (!share.downloads.empty()) {
        std::vector<std::thread> workers;
        for (int i = 0; i < kWorkers; ++i)
            workers.emplace_back([this, &share, i] {
                try {
                    FetchFile(share, i);
                } catch (const std::exception& e) {
                    share.FailOnce(e.what());
                } catch (...) {
                    share.FailOnce("a download stopped on an unknown error");
                }
            });
        // After the joins no worker is left, so share and local are read below without the mutex.
        for (auto& w : workers) w.join();
    }
    // A full disk keeps nothing this job downloaded: the space goes back at once.
    std::set<std::string> downloaded;
    // Only contents this job set out to download; cache files found valid earlier are not in this
    // set and stay.
    for (const BuildFile& f : share.downloads) downloaded.insert(f.sha256);
    auto dropDownloads = [&] {
        for (const std::string& hash : downloaded) {
            RemoveQuietly(cache / hash);
            RemoveQuietly(cache / (hash + ".part"));
        }
    };
    // A cancel keeps finished downloads and partial files in the cache, so a later install can
    // reuse the finished ones.
    if (job.cancel.load()) return;
    if (share.failed.load()) {
        if (share.diskFull) dropDownloads();
        job.Fail(share.error);
        return;
    }

    for (auto& w : job.workerProgress) w.store(0);
    job.state.store(kJobPlacing);
    // How many listed files still need each content; the count tells the placing loop which use is
    // the last.
    std::map<std::string, int> uses;
    for (const auto& f : list.files) ++uses[f.sha256];

    // An earlier attempt may have left files here that the new list does not name. The result of
    // the removal is ignored; creating the folder decides whether the job can go on.
    fs::remove_all(staging, ec);
    ec.clear();
    fs::create_directories(staging, ec);
    if (ec) {
        if (IsDiskFull(ec)) {
            fs::remove_all(staging, ec);
            dropDownloads();
            job.Fail("not enough disk space: cannot write to " + staging.string());
            return;
        }
        job.Fail("cannot write to " + staging.string() + " (" + ec.message() + ")");
        return;
    }

    std::vector<std::pair<fs::path, fs::path>> moves;  // (staging path, cache path)
    // Moves contents back into the cache before deleting the staging folder; in the other order
    // they would be deleted with it and have to be downloaded again.
    auto undo = [&] {
        std::error_code e;
        for (const auto& [placed, cached] : moves) fs::rename(placed, cached, e);
        fs::remove_all(staging, e);
    };

    for (const auto& f : list.files) {
        if (job.cancel.load()) {
            undo();
            return;
        }
        const fs::path target = staging / WidePath(f.path);
        fs::create_directories(target.parent_path(), ec);
        const fs::path source = local.at(f.sha256);
        const bool fromCache = source.parent_path() == cache;
        // Only the last use may move the file, since the source is gone afterwards: a content
        // listed three times counts 2, 1, 0 and is copied, copied, moved. If the rename fails, the
        // copy below takes over.
        if (fromCache && --uses[f.sha256] == 0) {
            fs::rename(source, target, ec);
            if (!ec) {
                moves.emplace_back(target, source);
                continue;
            }
        }
        ec.clear();
        CopyFileReplacing(source, target, ec);
        if (ec) {
            const bool full = IsDiskFull(ec);
            job.Fail(full ? "not enough disk space: could not write " + f.path
                          : "could not write " + f.path + " (" + ec.message() + ")");
            // undo goes first: it puts moved contents back into the cache, where dropDownloads can
            // then delete this job's own.
            undo();
            if (full) dropDownloads();
            return;
        }
        // A copy out of the cache is hashed again before it counts; a moved file is the very one
        // that was already checked.
        if (fromCache && FileSha256(target) != f.sha256) {
            job.Fail(f.path + " did not copy right");
            undo();
            return;
        }
    }

    // Lists carry no file modes: the program is made runnable here.
    fs::permissions(staging / WidePath(list.program), fs::perms::owner_exec, fs::perm_options::add, ec);
    if (ec) {
        job.Fail("could not write " + list.program + " (" + ec.message() + ")");
        undo();
        return;
    }

    const fs::path final = gameDir / std::to_string(job.build);
    {
        // BuildIsRunning needs mutex_, and keeping it through the deletion means no build can be
        // entered as running in between. If the build is running its folder stays, and the rename
        // below then fails on the folder that is not empty.
        std::lock_guard lock(mutex_);
        if (!BuildIsRunning(job.gameId, job.build)) fs::remove_all(final, ec);
    }
    ec.clear();
    fs::rename(staging, final, ec);
    if (ec) {
        job.Fail("could not put the new build in place (" + ec.message() + ")");
        undo();
        return;
    }

    // This replacement is what switches builds: until it succeeds the old record still names the
    // old, untouched build. There is no undo on failure, as the staging paths no longer exist
    // after the rename.
    const Vorn::Util::AtomicResult recorded = Vorn::Util::ReplaceFileAtomic(gameDir / "installed.txt", list.text);
    if (!recorded.Ok()) {
        job.Fail(recorded.code == ENOSPC || recorded.code == EDQUOT ? "not enough disk space: could not record the new build"
                                                                    : "could not record the new build");
        return;
    }

    // Runs only once the build is recorded. Contents that were moved are already gone; this
    // removes any that had to be copied instead.
    for (const auto& [hash, path] : local)
        if (path.parent_path() == cache) RemoveQuietly(path);
    if (hasInstalled && installed.build != job.build) {
        // A game still running from the old build keeps it; the next start's sweep removes it.
        std::lock_guard lock(mutex_);
        if (!BuildIsRunning(job.gameId, installed.build)) fs::remove_all(gameDir / std::to_string(installed.build), ec);
    }
    // Set last, so whoever sees done finds the new build in place and recorded.
    job.state.store(kJobDone);
}

// One worker's loop: take the next download, fetch it to a .part file, check it, give it its final
// name and enter it in local. It ends when the list is used up, the job is cancelled or any worker
// has failed.
void GameLibrary::FetchFile(Share& share, int index) {
    Job& job = share.job;
    const Vorn::Http::Headers headers = RequestHeaders();
    std::atomic<uint64_t>& progress = job.workerProgress[index];
    while (!share.Stopping()) {
        const size_t at = share.next.fetch_add(1);
        if (at >= share.downloads.size()) return;
        const BuildFile& file = share.downloads[at];
        const fs::path part = share.cache / (file.sha256 + ".part");
        const fs::path final = share.cache / file.sha256;

        bool done = false, stalled = false;
        std::string reason;
        for (int attempt = 0; attempt < kAttempts && !done; ++attempt) {
            if (share.Stopping()) return;
            if (attempt > 0) {
                // 1, 2 and 3 s between attempts, cut short when the job stops.
                auto until = std::chrono::steady_clock::now() + std::chrono::seconds(attempt);
                // Sleeps in 20 ms slices so that a cancel or another worker's failure is noticed
                // during the pause.
                while (std::chrono::steady_clock::now() < until && !share.Stopping())
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                if (share.Stopping()) return;
            }
            auto got = Vorn::Http::Download(ApiUrl("files/" + file.sha256), headers, part, file.size, &progress, &job.cancel);
            if (job.cancel.load()) return;
            // Only a success status counts here; an oversized error answer is not the file and
            // goes through the ordinary failure path below.
            if (got.tooLarge && got.status >= 200 && got.status <= 299) {
                // The partial file is gone already; asking again would only fetch the same.
                progress.store(0);
                share.FailOnce("the server sent more than the build lists for " + file.path);
                return;
            }
            // Repeating cannot help while the disk is full. The flag passed to FailOnce makes
            // RunInstall delete the job's other downloads too.
            if (got.diskFull) {
                progress.store(0);
                RemoveQuietly(part);
                share.FailOnce("not enough disk space: could not write " + file.path, true);
                return;
            }
            if (!got.ok) {
                reason = got.status == 401 ? "it needs a working invite code" : got.error;
                stalled = got.stalled;
                // A refused or missing file would get the same answer again, so the remaining
                // attempts are skipped.
                if (got.status == 401 || got.status == 404) break;
                // After an error status the next attempt starts without the old partial file;
                // after a broken connection the file is left in place.
                if (got.status >= 400) RemoveQuietly(part);
                continue;
            }
            // Clears a stall from an earlier attempt, so that a later damaged arrival is not
            // reported as a stalled download.
            stalled = false;
            // Only contents that pass both checks get the name without .part.
            if (SizeOf(part) == file.size && FileSha256(part) == file.sha256) {
                std::error_code ec;
                fs::remove(final, ec);
                ec.clear();
                fs::rename(part, final, ec);
                if (ec) reason = "could not keep " + file.path + " (" + ec.message() + ")";
                else done = true;
            } else {
                RemoveQuietly(part);
                reason = file.path + " arrived damaged";
            }
        }
        // Cleared before bytesDone grows, so the file is never counted twice: with 100 bytes done
        // and a 40-byte file, BytesSoFar goes from 140 briefly to 100 and back to 140.
        progress.store(0);
        if (!done) {
            share.FailOnce(stalled ? "the download stalled: " + file.path : "could not download " + file.path + ": " + reason);
            return;
        }
        {
            std::lock_guard lock(share.mutex);
            share.local[file.sha256] = final;
        }
        job.bytesDone.fetch_add(file.size);
        job.filesDone.fetch_add(1);
    }
}

}  // namespace Launcher
