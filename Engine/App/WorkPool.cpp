/*
 * Runs numbered jobs on threads and limits the memory they hold, with one mutex and condition
 * variables in each class. A job passes from next_ to a worker, is marked in finished_, and is
 * taken by the caller through WaitFor. Release then moves the window so that later jobs can start;
 * a caller that never releases stalls the pool once the window is used up.
 */
#include "Engine/App/WorkPool.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace Vorn::App {

int ToolThreads() {
    // hardware_concurrency may return 0 when the count is unknown.
    int cores = static_cast<int>(std::thread::hardware_concurrency());
    if (cores < 1) cores = 1;
    if (const char* value = std::getenv("VORN_PACK_THREADS"); value && *value) {
        char* end = nullptr;
        const long asked = std::strtol(value, &end, 10);
        // With 8 cores, "4" gives 4 and "16" gives 8; "0" and "4x" are ignored and give 8.
        if (end && *end == '\0' && asked >= 1) return static_cast<int>(std::min<long>(asked, cores));
    }
    return cores;
}

void MemoryBudget::Reserve(size_t bytes) {
    std::unique_lock lock(mutex_);
    const uint64_t ticket = nextTicket_++;
    // Tickets stop small requests from overtaking a large one. An oversized request passes only
    // when used_ is 0; used_ may then exceed budget_, so that is tested before the unsigned
    // subtraction.
    changed_.wait(lock, [&] {
        return ticket == serving_ && (used_ == 0 || (used_ <= budget_ && bytes <= budget_ - used_));
    });
    ++serving_;
    used_ += bytes;
    peak_ = std::max(peak_, used_);
    lock.unlock();
    changed_.notify_all();  // the next ticket may fit too
}

void MemoryBudget::Give(size_t bytes) {
    {
        std::lock_guard lock(mutex_);
        used_ -= std::min(bytes, used_);
    }
    changed_.notify_all();
}

size_t MemoryBudget::Peak() const {
    std::lock_guard lock(mutex_);
    return peak_;
}

WorkPool::WorkPool(int threads, size_t jobs, size_t window, Work work)
    : work_(std::move(work)), jobs_(jobs), window_(std::max<size_t>(window, 1)), finished_(jobs, 0) {
    threads = std::max(1, std::min<int>(threads, static_cast<int>(std::max<size_t>(jobs, 1))));
    threads_.reserve(threads);
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this, i] { Run(i); });
}

WorkPool::~WorkPool() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    startable_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void WorkPool::Run(int worker) {
    std::unique_lock lock(mutex_);
    for (;;) {
        // With a window of 4 and nothing released, jobs 0 to 3 may start and job 4 waits for
        // Release(0).
        startable_.wait(lock, [&] { return stop_ || next_ >= jobs_ || next_ < released_ + window_; });
        if (stop_ || next_ >= jobs_) return;
        const size_t job = next_++;
        lock.unlock();
        work_(worker, job);
        lock.lock();
        finished_[job] = 1;
        done_.notify_all();
    }
}

bool WorkPool::WaitFor(size_t job, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return done_.wait_for(lock, timeout, [&] { return finished_[job] != 0; });
}

void WorkPool::Release(size_t job) {
    {
        std::lock_guard lock(mutex_);
        // Taking the maximum keeps a late release of an older job from moving the window back.
        released_ = std::max(released_, job + 1);
    }
    startable_.notify_all();
}

}  // namespace Vorn::App
