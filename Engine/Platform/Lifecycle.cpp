#include "Engine/Platform/Lifecycle.h"

#include <semaphore.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <string>
#include <thread>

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

// A main thread held in a blocking call (a slow disk, a long load) never reaches the frame loop
// that takes the request, and a restarted call would hold it for ever: after the grace time the
// process ends without the saves only the loop can write.
void Watchdog() {
    while (::sem_wait(&watchdogArmed) != 0) {
    }
    timespec until{};
    ::clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_sec += kStopGraceSeconds;
    while (!stopTaken.load() && ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
    if (stopTaken.load()) return;
    const int sig = stopSignal.load();
    const std::string message = std::string("Vorn: ") + (sig == SIGINT ? "SIGINT" : "SIGTERM") +
                                ": the run did not reach its frame loop in " + std::to_string(kStopGraceSeconds) +
                                " s; ending without saving\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, message.data(), message.size());
    ::_exit(128 + sig);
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

}  // namespace Vorn::Lifecycle
