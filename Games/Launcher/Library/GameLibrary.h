#pragma once
// The Launcher's game library: which games are installed in its games folder and with which
// build, install and update jobs run one at a time on a thread of their own, download plans,
// started games and their ends, and removal.
//
// Games folder layout (root = the folder given at construction):
//   games/<id>/installed.txt     the installed build's file list, as the server sent it
//   games/<id>/<build>/...       the installed build's files
//   games/<id>/<build>.new/      staging folder of a running job
//   cache/<sha256>[.part]        downloaded contents, named by their hash
//
// Threads: every call below comes from the main thread (the session and its scripts). The
// library runs one job thread, four download workers per running job and one worker per
// plan. Job and plan fields are atomics the main thread reads without a lock; a job's error
// text is read through Job::Error.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Engine/Online/Http.h"
#include "Games/Launcher/Library/BuildFileList.h"
#include "Games/Launcher/Library/Process.h"

namespace Launcher {

// The web service the library talks to unless the session is given another (launcher.server).
// A reserved name that never resolves: the real service is a setting, not built in.
inline constexpr const char* kDefaultServerBase = "https://launcher.vorn.invalid";

enum JobState : int32_t {
    kJobWaiting = 0,
    kJobListing = 1,
    kJobDownloading = 2,
    kJobPlacing = 3,
    kJobDone = 4,
    kJobFailed = 5,
    kJobStopped = 6,
};

// "waiting", "listing", "downloading", "placing", "done", "failed", "stopped" (else "").
const char* JobStateName(int32_t state);

// One install or update of one build of one game; created only by GameLibrary::Install.
struct Job {
    Job(std::string id, int32_t buildNumber) : gameId(std::move(id)), build(buildNumber) {}

    const std::string gameId;
    const int32_t build;
    std::atomic<int32_t> state{kJobWaiting};
    std::atomic<uint64_t> bytesDone{0};   // bytes of the files completely downloaded
    std::atomic<uint64_t> bytesTotal{0};  // bytes the job has to download
    std::array<std::atomic<uint64_t>, 4> workerProgress{};  // bytes of each worker's current file
    std::atomic<int32_t> filesDone{0};
    std::atomic<int32_t> filesTotal{0};
    std::atomic<bool> cancel{false};      // set to ask the job to stop

    // Bytes so far: the finished files plus what the workers hold of their current ones.
    uint64_t BytesSoFar() const;
    // Stores the error, then the state "failed".
    void Fail(const std::string& error);
    std::string Error() const;

private:
    mutable std::mutex mutex_;
    std::string error_;
};

// What installing one build would download; made once per game and build by MakePlan.
struct Plan {
    std::atomic<bool> done{false};  // set last
    std::atomic<bool> ok{false};    // the build's list was fetched and read
    std::atomic<uint64_t> bytes{0};
    std::atomic<int32_t> files{0};
};

struct RunningGame {
    std::optional<Process> process;
    std::string shownName;
    int32_t build = 0;
};

// A started game that ended with a non-zero exit code.
struct GameCrash {
    std::string gameId;
    std::string shownName;
    std::string reportId;  // the first pending crash report of that game, or empty
    int32_t exitCode = 0;
    bool reported = false;  // uploads are on and a pending report of the game was found
};

class GameLibrary {
public:
    // Sweeps left-over build folders and starts the job thread. A file-system error while
    // stepping through the folders is raised; so is a job thread that cannot start.
    explicit GameLibrary(std::filesystem::path gamesFolder);
    // Cancels every job, joins the job thread and the plan workers (a plan waiting for the
    // server is waited for). Started games go on running.
    ~GameLibrary();
    GameLibrary(const GameLibrary&) = delete;
    GameLibrary& operator=(const GameLibrary&) = delete;

    const std::filesystem::path& Root() const { return root_; }

    // Tests stand in for the file system's free space (bytes available at the games folder).
    void SetFreeSpaceForTesting(std::function<uint64_t(const std::filesystem::path&)> probe) {
        freeSpace_ = std::move(probe);
    }

    // Set once, right after construction and before any request.
    void SetServerBase(std::string base) { serverBase_ = std::move(base); }
    const std::string& ServerBase() const { return serverBase_; }
    // Empty for none. Sent with every request to the Launcher API.
    void SetInviteCode(std::string code);
    void SetSessionToken(std::string token);
    // The signed-in player handed to started games (empty via or name: nobody).
    void SetPlayer(std::string via, std::string name, std::string ticket);

    // User-Agent first, then the invite code as a bearer and the session token when set.
    Vorn::Http::Headers RequestHeaders() const;
    // server base + "/api/launcher/" + path, nothing escaped.
    std::string ApiUrl(const std::string& path) const;
    std::filesystem::path GameDir(const std::string& id) const;

    // Fills the list from the game's installed.txt; true only when it parses and its program is
    // there. An id that breaks the game id rule is never installed.
    bool ReadInstalled(const std::string& id, BuildFileList& list) const;
    // The installed build's folder, or empty when the game is not installed.
    std::filesystem::path InstalledBuildDir(const std::string& id) const;
    // The installed games' ids, sorted by bytes.
    std::vector<std::string> ScanInstalled() const;

    // The job installing that build. The caller has checked the id (IsGameId) and build >= 1.
    // A job for the same build that is still under way and not asked to stop is returned again;
    // any other job of the game is cancelled and a new one queued behind it.
    std::shared_ptr<Job> Install(const std::string& id, int32_t build);
    // The game's most recent job (also a finished one), or none.
    std::shared_ptr<Job> FindJob(const std::string& id) const;
    void Cancel(const std::string& id);
    // The plan of that build, computed in the background on first request and kept.
    std::shared_ptr<Plan> MakePlan(const std::string& id, int32_t build);
    // Starts a worker the library waits for when it is destroyed (the scripts' web requests);
    // a thread that cannot start is thrown.
    void StartWorker(std::function<void()> work);

    // Starts the installed build's program in its folder with the player's variables; false
    // with "it is not installed", "it is already running" or the system's error.
    bool Play(const std::string& id, std::string& error);
    bool IsRunning(const std::string& id);
    // Whether any started game still runs (ended ones stay in the map until Reap).
    bool AnyRunning();
    // Collects ended games; a non-zero exit code queues a crash note.
    void Reap();
    // Deletes the game's folder; false with "not a game", "close the game first" or
    // "some of its files are in use: they go the next time the launcher starts".
    bool Remove(const std::string& id, std::string& error);

    const std::map<std::string, RunningGame>& RunningGames() const { return running_; }
    // The oldest crash note, taken out of the queue.
    std::optional<GameCrash> TakeCrash();

private:
    struct Share;

    void SweepStaleBuilds();
    void JobThread();
    void RunInstall(Job& job);
    void FetchFile(Share& share, int index);
    void PlanWorker(std::shared_ptr<Plan> plan, std::string id, int32_t build);
    bool BuildIsRunning(const std::string& id, int32_t build) const;  // under mutex_

    std::filesystem::path root_;
    std::string serverBase_ = kDefaultServerBase;
    mutable std::mutex mutex_;
    std::string inviteCode_;
    std::string sessionToken_;
    std::string playerVia_, playerName_, playerTicket_;
    std::deque<std::shared_ptr<Job>> queue_;
    std::map<std::string, std::shared_ptr<Job>> jobs_;
    std::map<std::string, std::shared_ptr<Plan>> plans_;
    std::map<std::string, RunningGame> running_;        // main thread only
    std::map<std::string, int32_t> runningBuilds_;      // under mutex_: builds a job must not delete
    std::deque<GameCrash> crashes_;                     // main thread only
    std::condition_variable signal_;
    bool stop_ = false;
    std::thread jobThread_;
    std::vector<std::thread> planWorkers_;
    std::function<uint64_t(const std::filesystem::path&)> freeSpace_;  // empty: ask the file system
};

// "512 B", "1.5 KB", "6.1 GB": 1024-based, as the hub shows sizes.
std::string ByteSizeText(uint64_t bytes);
// Bytes available to this user at the path (or the nearest folder above it that exists);
// UINT64_MAX when the file system does not say.
uint64_t FreeSpaceAt(const std::filesystem::path& path);

}  // namespace Launcher
