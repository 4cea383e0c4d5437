#include "Engine/Platform/Lifecycle.h"

#include <signal.h>

#include <atomic>
#include <mutex>

namespace Vorn::Lifecycle {

namespace {
std::mutex lock;
std::vector<int> pending;
std::atomic<int> stopSignal{0};

void OnStopSignal(int sig) {
    int none = 0;
    if (stopSignal.compare_exchange_strong(none, sig)) return;
    // Asked twice: the session did not end in time, so end as the signal would have.
    ::signal(sig, SIG_DFL);
    ::raise(sig);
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
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT}) ::sigaction(sig, &action, nullptr);
}

int StopSignal() { return stopSignal.load(); }

}  // namespace Vorn::Lifecycle
