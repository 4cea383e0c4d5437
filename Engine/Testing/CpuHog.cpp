/*
 * Forks children that spin until killed; the pids the constructor keeps are those the destructor
 * kills and reaps.
 */
#include "Engine/Testing/CpuHog.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

namespace Vorn::Testing {

CpuHog::CpuHog() {
    // hardware_concurrency() may return 0, which the clamp lifts to 1; 8 gives 2, 32 gives 4.
    const unsigned n = std::clamp(std::thread::hardware_concurrency() / 4, 1u, 4u);
    for (unsigned i = 0; i < n; ++i) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::alarm(120);
            volatile unsigned long spin = 0;
            for (;;) spin = spin + 1;
        }
        if (pid > 0) children_.push_back(pid);
    }
}

CpuHog::~CpuHog() {
    for (pid_t pid : children_) ::kill(pid, SIGKILL);
    for (pid_t pid : children_) ::waitpid(pid, nullptr, 0);
}

}  // namespace Vorn::Testing
