#pragma once
// A pool of worker threads running numbered jobs, whose results the caller takes in job order.
// Jobs start at most `window` ahead of the oldest job not yet released, so results waiting to be
// taken never pile up whatever the number of jobs.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Vorn::App {

// The number of workers a tool run uses: the machine's cores, or fewer through VORN_PACK_THREADS.
int ToolThreads();

// Memory shared by jobs that each need a known amount while they run. Reservations are granted
// in the order they were asked for; one larger than the whole budget waits until nothing else
// holds any, then runs alone.
class MemoryBudget {
public:
    explicit MemoryBudget(size_t bytes) : budget_(bytes) {}
    void Reserve(size_t bytes);
    void Give(size_t bytes);
    size_t Budget() const { return budget_; }
    size_t Peak() const;  // the most ever reserved at once

private:
    size_t budget_, used_ = 0, peak_ = 0;
    uint64_t nextTicket_ = 0, serving_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
};

class WorkPool {
public:
    // work(worker, job) runs on a worker thread; worker is in [0, threads) and one worker runs
    // one job at a time, so per-worker state needs no lock.
    using Work = std::function<void(int worker, size_t job)>;
    WorkPool(int threads, size_t jobs, size_t window, Work work);
    ~WorkPool();  // jobs not yet started are dropped; running ones finish first
    WorkPool(const WorkPool&) = delete;
    WorkPool& operator=(const WorkPool&) = delete;

    // Waits until the job has finished or the timeout has passed; true when it has finished.
    // A finished job's results are visible to the caller once this returns true.
    bool WaitFor(size_t job, std::chrono::milliseconds timeout);
    // The caller is done with every job up to and including this one: more may start.
    void Release(size_t job);
    int Threads() const { return static_cast<int>(threads_.size()); }

private:
    void Run(int worker);

    Work work_;
    size_t jobs_, window_;
    size_t next_ = 0, released_ = 0;
    bool stop_ = false;
    std::vector<char> finished_;
    std::mutex mutex_;
    std::condition_variable startable_, done_;
    std::vector<std::thread> threads_;
};

}  // namespace Vorn::App
