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

std::mutex doingLock;
std::condition_variable doingChanged;
std::string doing;        // what the main thread is doing, "" when nothing worth naming
uint64_t doingBegun = 0;  // counts the Doing spans begun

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
    std::unique_lock<std::mutex> hold(doingLock);
    for (;;) {
        while (std::chrono::steady_clock::now() < until) doingChanged.wait_until(hold, until);
        const int sig = stopSignal.load();
        if (!doing.empty())
            EndUnsaved(sig, "still " + doing + " after " + std::to_string(kStopGraceSeconds) + " s; ending the run");
        if (!stopTaken.load())
            EndUnsaved(sig, "the run did not reach its frame loop in " + std::to_string(kStopGraceSeconds) +
                                " s; ending without saving");
        // Taken, and nothing under way: the next write begun gets a grace time of its own.
        const uint64_t seen = doingBegun;
        doingChanged.wait(hold, [&] { return doingBegun != seen; });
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
    std::lock_guard<std::mutex> hold(doingLock);
    previous_ = std::exchange(doing, std::move(what));
    ++doingBegun;
    doingChanged.notify_all();
}

Doing::~Doing() {
    std::lock_guard<std::mutex> hold(doingLock);
    doing = std::move(previous_);
    doingChanged.notify_all();
}

}  // namespace Vorn::Lifecycle
