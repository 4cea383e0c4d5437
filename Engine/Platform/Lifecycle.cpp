#include "Engine/Platform/Lifecycle.h"

#include <semaphore.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cerrno>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace Vorn::Lifecycle {

namespace {
std::mutex lock;
std::vector<int> pending;
std::atomic<int> stopSignal{0};
std::atomic<bool> stopTaken{false};
sem_t watchdogArmed;  // posted by the first stop signal (sem_post is safe in a handler)

void OnStopSignal(int sig) {
    int none = 0;
    if (stopSignal.compare_exchange_strong(none, sig)) {
        ::sem_post(&watchdogArmed);
        return;
    }
    // Asked twice: the session did not end in time, so end as the signal would have.
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

// What the main thread is doing, for the watchdog. Never destroyed: the watchdog thread may still
// wait on it while the process exits.
struct Doings {
    std::mutex lock;
    std::condition_variable changed;
    std::string what;    // "" when nothing worth naming
    std::chrono::steady_clock::time_point since;  // when `what` began
    uint64_t begun = 0;  // counts the Doing spans begun
};
Doings& Now() {
    static Doings* const doings = new Doings;
    return *doings;
}

void EndUnsaved(int sig, const std::string& why) {
    const std::string message = std::string("Vorn: ") + (sig == SIGINT ? "SIGINT" : "SIGTERM") + ": " + why + "\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, message.data(), message.size());
    ::_exit(128 + sig);
}

// A main thread held in a blocking call (a slow disk, a long load, a write to a device that takes
// nothing) never reaches the frame loop that takes the request, or never ends its end-of-run
// writes, and a restarted call would hold it for ever: after the grace time the process ends
// without what only the main thread can write.
void Watchdog() {
    while (::sem_wait(&watchdogArmed) != 0) {
    }
    const auto grace = std::chrono::seconds(kStopGraceSeconds);
    auto until = std::chrono::steady_clock::now() + grace;
    Doings& now = Now();
    std::unique_lock<std::mutex> hold(now.lock);
    for (;;) {
        while (std::chrono::steady_clock::now() < until) now.changed.wait_until(hold, until);
        const int sig = stopSignal.load();
        // A write is held for the grace time from the signal or from its own start, whichever is
        // later, so a busy machine's run of short saves is not cut.
        if (!now.what.empty() && std::chrono::steady_clock::now() < now.since + grace) {
            until = now.since + grace;
            continue;
        }
        if (!now.what.empty())
            EndUnsaved(sig, "still " + now.what + " after " + std::to_string(kStopGraceSeconds) + " s; ending the run");
        if (!stopTaken.load())
            EndUnsaved(sig, "the run did not reach its frame loop in " + std::to_string(kStopGraceSeconds) +
                                " s; ending without saving");
        // Taken, and nothing under way: the next write begun gets a grace time of its own.
        const uint64_t seen = now.begun;
        now.changed.wait(hold, [&] { return now.begun != seen; });
        until = std::chrono::steady_clock::now() + grace;
    }
}
}  // namespace

void Queue(int code) {
    std::lock_guard<std::mutex> hold(lock);
    pending.push_back(code);
}

std::vector<int> Take() {
    std::vector<int> out;
    std::lock_guard<std::mutex> hold(lock);
    out.swap(pending);
    return out;
}

void InstallStopSignals() {
    static std::once_flag started;
    std::call_once(started, [] {
        ::sem_init(&watchdogArmed, 0, 0);
        std::thread(Watchdog).detach();
    });
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT}) ::sigaction(sig, &action, nullptr);
}

int StopSignal() { return stopSignal.load(); }

void StopTaken() { stopTaken.store(true); }

Doing::Doing(std::string what) {
    Doings& now = Now();
    std::lock_guard<std::mutex> hold(now.lock);
    previous_ = std::exchange(now.what, std::move(what));
    now.since = std::chrono::steady_clock::now();
    ++now.begun;
    now.changed.notify_all();
}

Doing::~Doing() {
    Doings& now = Now();
    std::lock_guard<std::mutex> hold(now.lock);
    now.what = std::move(previous_);
    now.since = std::chrono::steady_clock::now();  // what it ends in goes on from here
    now.changed.notify_all();
}

}  // namespace Vorn::Lifecycle
