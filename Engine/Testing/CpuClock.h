#pragma once
// For benchmarks: clocks of the processor time spent, in std::chrono's shape, so a timing written
// for steady_clock reads processor time by changing its clock alone. On a loaded machine the wall
// clock reads whatever the scheduler gives; the processor time a piece of work takes does not.
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace Vorn::Testing {

// What std::chrono asks of a clock whose now() reads a count of Period.
template <class Self, class Period>
struct ClockTypes {
    using rep = long long;
    using period = Period;
    using duration = std::chrono::duration<rep, period>;
    using time_point = std::chrono::time_point<Self, duration>;
    static constexpr bool is_steady = true;
};

template <clockid_t Id>
struct CpuClock : ClockTypes<CpuClock<Id>, std::nano> {
    using typename ClockTypes<CpuClock<Id>, std::nano>::duration;
    using typename ClockTypes<CpuClock<Id>, std::nano>::time_point;
    static time_point now() noexcept {
        timespec t{};
        clock_gettime(Id, &t);
        return time_point(duration(static_cast<long long>(t.tv_sec) * 1'000'000'000 + t.tv_nsec));
    }
};

// The calling thread's time: for work done on the thread that times it.
using ThreadCpuClock = CpuClock<CLOCK_THREAD_CPUTIME_ID>;
// Every thread of this process: for work that also runs on workers (a software GL driver's
// rasterising threads, a decoder's pool).
using ProcessCpuClock = CpuClock<CLOCK_PROCESS_CPUTIME_ID>;

// The user and system time of the child processes waited for so far: for a run of vorn as a
// child, read before its start and after it was waited for.
struct ChildrenCpuClock : ClockTypes<ChildrenCpuClock, std::micro> {
    static time_point now() noexcept {
        rusage u{};
        getrusage(RUSAGE_CHILDREN, &u);
        const rep us = (rep(u.ru_utime.tv_sec) + rep(u.ru_stime.tv_sec)) * 1'000'000 + rep(u.ru_utime.tv_usec) +
                       rep(u.ru_stime.tv_usec);
        return time_point(duration(us));
    }
};

// This process's time and its waited-for children's together: for work that one side does here
// and the other in a program it runs (a packer against zstd, an install against curl).
struct OwnAndChildrenCpuClock : ClockTypes<OwnAndChildrenCpuClock, std::micro> {
    static time_point now() noexcept {
        const auto own = std::chrono::duration_cast<duration>(ProcessCpuClock::now().time_since_epoch());
        return time_point(own + ChildrenCpuClock::now().time_since_epoch());
    }
};

// The user and system seconds of a running process so far, all its threads, the ones that ended
// too (in the kernel's clock ticks, 10 ms here); -1 when it cannot be read.
inline double RunningProcessCpuSeconds(int pid) {
    std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (!f) return -1;
    char buf[1024];
    const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = 0;
    // The command name is in parentheses and may hold spaces: the fields count from its end.
    const char* at = nullptr;
    for (const char* c = buf; *c; ++c)
        if (*c == ')') at = c;
    unsigned long long utime = 0, stime = 0;
    if (!at || std::sscanf(at + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) != 2)
        return -1;
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

}  // namespace Vorn::Testing
