/*
 * Finds the builds installed under the games folder, queues installs, works out what an update has
 * to fetch, and starts, watches and removes games. What is installed is read from disk on each
 * call through ReadInstalled, which the scan, the sweep, the plans and Play share. Install hands a
 * Job to the job thread through queue_ and signal_, while MakePlan gives each new plan a thread of
 * its own, and callers follow both through atomics. mutex_ guards what those threads share.
 * running_, crashes_ and the player's details are used without it, so the calls that touch them
 * must come from one thread.
 */
#include "Games/Launcher/Library/GameLibrary.h"

#include <algorithm>
#include <set>
#include <system_error>

#include "Engine/Online/Crash.h"
#include "Games/Launcher/Library/FileOps.h"

namespace fs = std::filesystem;

namespace Launcher {

namespace {

constexpr uint64_t kListCap = 16777216;

// A folder that cannot be opened counts as empty, but an error halfway throws, so a partial
// listing is never taken for the whole one.
template <typename Fn>
void ForEachEntry(const fs::path& folder, Fn&& fn) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return;  // missing or unreadable: nothing there
    for (fs::directory_iterator end; it != end;) {
        fn(*it);
        it.increment(ec);
        if (ec) throw fs::filesystem_error("cannot step through the games folder", folder, ec);
    }
}

// A link to a folder counts as a folder too, since is_directory follows links.
bool IsFolder(const fs::directory_entry& entry) {
    std::error_code ec;
    bool folder = entry.is_directory(ec);
    if (ec) throw fs::filesystem_error("cannot read a folder entry", entry.path(), ec);
    return folder;
}

}  // namespace

// The names stand in the order of the state values, so a new state needs its name at the same
// place and the bound 6 raised. Anything outside, such as -1 or 7, gives an empty text.
const char* JobStateName(int32_t state) {
    static const char* const names[] = {"waiting", "listing", "downloading", "placing", "done", "failed", "stopped"};
    return state >= 0 && state <= 6 ? names[state] : "";
}

// The counters are read one after another, not as one snapshot, so the sum can be slightly off
// while workers move.
uint64_t Job::BytesSoFar() const {
    uint64_t total = bytesDone.load();
    for (const auto& w : workerProgress) total += w.load();
    return total;
}

void Job::Fail(const std::string& error) {
    {
        // The text is set before the state, so whoever sees kJobFailed also finds the reason in
        // Error().
        std::lock_guard lock(mutex_);
        error_ = error;
    }
    state.store(kJobFailed);
}

std::string Job::Error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

GameLibrary::GameLibrary(fs::path gamesFolder) : root_(std::move(gamesFolder)) {
    // Swept before the job thread exists, so no job of this object can be filling a folder
    // meanwhile. An exception from the sweep also leaves no thread unjoined.
    SweepStaleBuilds();
    jobThread_ = std::thread([this] { JobThread(); });
}

GameLibrary::~GameLibrary() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        // Both containers are walked because a job replaced in jobs_ by a later Install may still
        // wait in queue_.
        for (auto& job : queue_) job->cancel.store(true);
        for (auto& [id, job] : jobs_) job->cancel.store(true);
    }
    signal_.notify_all();
    jobThread_.join();
    std::vector<std::thread> workers;
    {
        // The threads are moved out and joined without the lock: a plan worker takes mutex_ in
        // RequestHeaders, so joining under it could wait for ever.
        std::lock_guard lock(mutex_);
        workers.swap(planWorkers_);
    }
    for (auto& w : workers) w.join();
}

// The destructor joins this thread, so the work must end by itself. It must also catch its own
// exceptions, as one leaving a thread ends the process.
void GameLibrary::StartWorker(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    planWorkers_.emplace_back(std::move(work));
}

void GameLibrary::SetInviteCode(std::string code) {
    std::lock_guard lock(mutex_);
    inviteCode_ = std::move(code);
}

void GameLibrary::SetSessionToken(std::string token) {
    std::lock_guard lock(mutex_);
    sessionToken_ = std::move(token);
}

void GameLibrary::SetPlayer(std::string via, std::string name, std::string ticket) {
    playerVia_ = std::move(via);
    playerName_ = std::move(name);
    playerTicket_ = std::move(ticket);
}

// Returns a copy made under the lock, so a worker can build its request while the code or token is
// being changed. An empty value sends no header.
Vorn::Http::Headers GameLibrary::RequestHeaders() const {
    std::lock_guard lock(mutex_);
    Vorn::Http::Headers headers{{"User-Agent", "Vorn-Launcher"}};
    if (!inviteCode_.empty()) headers.emplace_back("Authorization", "Bearer " + inviteCode_);
    if (!sessionToken_.empty()) headers.emplace_back("X-Vorn-Session", sessionToken_);
    return headers;
}

std::string GameLibrary::ApiUrl(const std::string& path) const { return serverBase_ + "/api/launcher/" + path; }

fs::path GameLibrary::GameDir(const std::string& id) const { return root_ / "games" / id; }

// True only when installed.txt parses and the program it names exists in that build's folder. The
// id is checked first because it becomes part of a path. The list may have been filled even when
// this returns false, so use it only after true.
bool GameLibrary::ReadInstalled(const std::string& id, BuildFileList& list) const {
    if (!IsGameId(id)) return false;
    const fs::path dir = GameDir(id);
    std::error_code ec;
    if (!fs::is_regular_file(dir / "installed.txt", ec)) return false;
    std::string error;
    if (!BuildFileList::Parse(ReadFileText(dir / "installed.txt"), list, error)) return false;
    return fs::is_regular_file(dir / std::to_string(list.build) / WidePath(list.program), ec);
}

fs::path GameLibrary::InstalledBuildDir(const std::string& id) const {
    BuildFileList list;
    if (!ReadInstalled(id, list)) return {};
    return GameDir(id) / std::to_string(list.build);
}

std::vector<std::string> GameLibrary::ScanInstalled() const {
    std::vector<std::string> ids;
    ForEachEntry(root_ / "games", [&](const fs::directory_entry& entry) {
        if (!IsFolder(entry)) return;
        std::string name = entry.path().filename().string();
        BuildFileList list;
        if (IsGameId(name) && ReadInstalled(name, list)) ids.push_back(name);
    });
    // Directory order is unspecified, so sorting keeps the result stable between scans.
    std::sort(ids.begin(), ids.end());
    return ids;
}

// With build 7 installed, folders 6 and 7.new go and 7 stays; 7.new also stays while its lock is
// held. A game folder without a readable install keeps no build at all.
void GameLibrary::SweepStaleBuilds() {
    ForEachEntry(root_ / "games", [&](const fs::directory_entry& game) {
        if (!IsFolder(game)) return;
        BuildFileList list;
        const bool installed = ReadInstalled(game.path().filename().string(), list);
        const std::string keep = installed ? std::to_string(list.build) : std::string();
        // Collected first and removed afterwards, since deleting entries during the walk may
        // change what the iterator still returns.
        std::vector<fs::path> stale;
        ForEachEntry(game.path(), [&](const fs::directory_entry& entry) {
            // A staging folder another Launcher is filling is that one's to clear.
            if (IsFolder(entry) && (!installed || entry.path().filename().string() != keep) && !StagingBusy(entry.path()))
                stale.push_back(entry.path());
        });
        for (const auto& path : stale) {
            std::error_code ec;
            fs::remove_all(path, ec);  // what cannot go now goes at the next start
        }
    });
}

std::shared_ptr<Job> GameLibrary::Install(const std::string& id, int32_t build) {
    std::shared_ptr<Job> job;
    {
        std::lock_guard lock(mutex_);
        auto found = jobs_.find(id);
        if (found != jobs_.end()) {
            // States up to kJobPlacing are unfinished ones, so this relies on their numeric order.
            // Asking for build 7 twice gives the same job; asking for 8 while 7 downloads cancels
            // that job and queues a new one.
            const auto& old = found->second;
            // A job already asked to stop would only end "stopped": it is not handed out again.
            if (old->state.load() <= kJobPlacing && old->build == build && !old->cancel.load()) return old;
            old->cancel.store(true);
        }
        job = std::make_shared<Job>(id, build);
        jobs_[id] = job;
        queue_.push_back(job);
    }
    signal_.notify_all();
    return job;
}

std::shared_ptr<Job> GameLibrary::FindJob(const std::string& id) const {
    std::lock_guard lock(mutex_);
    auto found = jobs_.find(id);
    return found == jobs_.end() ? nullptr : found->second;
}

// Only raises the flag and does not wait, so the job may still be working when this returns.
void GameLibrary::Cancel(const std::string& id) {
    if (auto job = FindJob(id)) job->cancel.store(true);
}

// Each id and build pair is planned once, and later calls get the same Plan, finished or not, even
// if it ended not ok. The thread is added directly because StartWorker would lock mutex_ again.
std::shared_ptr<Plan> GameLibrary::MakePlan(const std::string& id, int32_t build) {
    const std::string key = id + "/" + std::to_string(build);
    std::lock_guard lock(mutex_);
    auto found = plans_.find(key);
    if (found != plans_.end()) return found->second;
    auto plan = std::make_shared<Plan>();
    plans_[key] = plan;
    planWorkers_.emplace_back([this, plan, id, build] { PlanWorker(plan, id, build); });
    return plan;
}

void GameLibrary::PlanWorker(std::shared_ptr<Plan> plan, std::string id, int32_t build) {
    try {
        std::string text;
        auto got = Vorn::Http::GetText(ApiUrl("builds/" + id + "/" + std::to_string(build)), RequestHeaders(), text,
                                       kListCap, nullptr);
        BuildFileList list;
        std::string error;
        if (got.ok && BuildFileList::Parse(text, list, error)) {
            std::set<std::string> have;
            BuildFileList installed;
            if (ReadInstalled(id, installed))
                for (const auto& f : installed.files) have.insert(f.sha256);
            uint64_t bytes = 0;
            int32_t files = 0;
            for (const auto& f : list.files) {
                // The insert fails both for content already installed and for a hash met earlier
                // in the list. With B installed, a list of A (10 bytes), B (5) and A again counts
                // 1 file and 10 bytes.
                if (!have.insert(f.sha256).second) continue;
                ++files;
                bytes += f.size;
            }
            plan->bytes.store(bytes);
            plan->files.store(files);
            plan->ok.store(true);
        }
    } catch (...) {
        // A plan that cannot be made stays not ok.
    }
    // Stored last, on failure too, so a caller that waits for done then reads final values of ok,
    // bytes and files.
    plan->done.store(true);
}

// Takes no lock itself: the caller must hold mutex_, under which Play and Reap change
// runningBuilds_.
bool GameLibrary::BuildIsRunning(const std::string& id, int32_t build) const {
    auto found = runningBuilds_.find(id);
    return found != runningBuilds_.end() && found->second == build;
}

bool GameLibrary::Play(const std::string& id, std::string& error) {
    BuildFileList list;
    {
        // Read and reserve under the lock, so that a job finishing an update either sees this
        // build as running or has already recorded the new one, which is then read here.
        std::lock_guard lock(mutex_);
        if (!ReadInstalled(id, list)) {
            error = "it is not installed";
            return false;
        }
        // Called with mutex_ held, so IsRunning must not take it.
        if (IsRunning(id)) {
            error = "it is already running";
            return false;
        }
        runningBuilds_[id] = list.build;
    }
    const fs::path buildDir = GameDir(id) / std::to_string(list.build);
    auto process = StartProcess(buildDir / WidePath(list.program), {}, buildDir, &error,
                                PlayerEnvironment(playerVia_, playerName_, playerTicket_));
    if (!process) {
        // The start failed, so the reservation is taken back; otherwise the build would go on
        // counting as running.
        std::lock_guard lock(mutex_);
        runningBuilds_.erase(id);
        return false;
    }
    RunningGame& game = running_[id];  // an ended, unreaped entry is replaced
    game.process = std::move(process);
    game.shownName = list.field7.empty() ? id : list.field7;
    game.build = list.build;
    return true;
}

// WaitProcess gives true while the process still runs, so a game that has ended but is not yet
// reaped counts as not running.
bool GameLibrary::IsRunning(const std::string& id) {
    auto found = running_.find(id);
    return found != running_.end() && found->second.process && WaitProcess(&*found->second.process);
}

bool GameLibrary::AnyRunning() {
    for (auto& [id, game] : running_)
        if (game.process && WaitProcess(&*game.process)) return true;
    return false;
}

void GameLibrary::Reap() {
    for (auto it = running_.begin(); it != running_.end();) {
        RunningGame& game = it->second;
        if (!game.process || WaitProcess(&*game.process)) {
            ++it;
            continue;
        }
        // The code, id and name are copied out because the erase below destroys the entry they
        // live in.
        const int32_t code = game.process->exitCode;
        const std::string id = it->first;
        const std::string shown = game.shownName;
        it = running_.erase(it);
        {
            std::lock_guard lock(mutex_);
            runningBuilds_.erase(id);
        }
        // Any exit code but 0 is queued as a crash. With uploading off and a report pending,
        // reportId is still filled in but reported stays false.
        if (code != 0) {
            const bool upload = Vorn::Crash::UploadEnabled.load();
            Vorn::Crash::PendingInfo pending = Vorn::Crash::SendPending(upload, id);
            GameCrash crash;
            crash.gameId = id;
            crash.shownName = shown;
            crash.reportId = pending.count > 0 ? pending.id : std::string();
            crash.exitCode = code;
            crash.reported = upload && pending.count > 0;
            crashes_.push_back(std::move(crash));
        }
    }
}

bool GameLibrary::Remove(const std::string& id, std::string& error) {
    if (!IsGameId(id)) {
        error = "not a game";
        return false;
    }
    if (IsRunning(id)) {
        error = "close the game first";
        return false;
    }
    Cancel(id);
    const fs::path dir = GameDir(id);
    std::error_code ec;
    // The record goes first: if the folder can then be removed only in part, the game already
    // counts as not installed and the next start's sweep clears the build folders left.
    fs::remove(dir / "installed.txt", ec);
    ec.clear();
    fs::remove_all(dir, ec);
    if (ec) {
        error = "some of its files are in use: they go the next time the launcher starts";
        return false;
    }
    return true;
}

// Hands out the oldest crash first and each one once; nullopt means none is waiting.
std::optional<GameCrash> GameLibrary::TakeCrash() {
    if (crashes_.empty()) return std::nullopt;
    GameCrash crash = std::move(crashes_.front());
    crashes_.pop_front();
    return crash;
}

}  // namespace Launcher
