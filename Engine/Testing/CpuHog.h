#pragma once
// Busy loops in child processes, so a run under test shares the machine with work that never
// yields: its frames come slower and less evenly than on a quiet machine.
#include <sys/types.h>

#include <vector>

namespace Vorn::Testing {

// A quarter of the cores' worth of busy children (one to four), killed when the hog goes; each child
// also ends by itself after two minutes should the test die first.
class CpuHog {
public:
    CpuHog();
    ~CpuHog();
    CpuHog(const CpuHog&) = delete;
    CpuHog& operator=(const CpuHog&) = delete;
    size_t Count() const { return children_.size(); }

private:
    std::vector<pid_t> children_;
};

}  // namespace Vorn::Testing
