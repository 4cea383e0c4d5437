/*
 * Checks both classes under real thread contention, using atomics kept beside them as an
 * independent record of what is held or released. The budget test looks for a broken limit from
 * inside the reservations. The pool test plays the caller's part: wait, read, release, in job
 * order.
 */
#include "Engine/App/WorkPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>

namespace Vorn::App {
namespace {

// Many workers reserving sizes around the budget: what is held at once never passes the budget,
// except by one reservation larger than it, which is then the only one held.
TEST(MemoryBudget, HeldNeverPassesTheBudgetAndAnOversizedOneRunsAlone) {
    constexpr size_t kBudget = 1000;
    MemoryBudget budget(kBudget);
    std::atomic<size_t> held{0}, holders{0};
    std::atomic<bool> broken{false};
    std::atomic<int> oversized{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 12; ++t)
        threads.emplace_back([&, t] {
            std::mt19937 rng(static_cast<unsigned>(t));
            for (int i = 0; i < 300; ++i) {
                // Ordinary needs are 50 to 449 bytes, so several fit in 1000 together; the
                // oversized one asks for 1500.
                const size_t need = i % 50 == 7 ? kBudget + 500 : 50 + rng() % 400;
                budget.Reserve(need);
                const size_t now = held += need;
                const size_t others = ++holders;
                if (need > kBudget ? others != 1 : now > kBudget) broken = true;
                if (need > kBudget) ++oversized;
                std::this_thread::yield();
                // Both counters go down before Give, so they never include memory that another
                // thread may already have been granted.
                --holders;
                held -= need;
                budget.Give(need);
            }
        });
    for (std::thread& t : threads) t.join();
    EXPECT_FALSE(broken);
    // i % 50 == 7 holds for 7, 57, 107, 157, 207 and 257, six times per thread.
    EXPECT_EQ(oversized.load(), 12 * 6);
    EXPECT_GT(budget.Peak(), kBudget / 2) << "reservations ran side by side";
}

TEST(WorkPool, ResultsComeInJobOrderWithinTheWindow) {
    std::vector<int> done(40, 0);
    std::atomic<size_t> ahead{0};
    std::atomic<size_t> released{0};
    WorkPool pool(6, done.size(), 4, [&](int, size_t job) {
        ahead = std::max(ahead.load(), job - std::min(job, released.load()));
        done[job] = int(job) + 1;
    });
    for (size_t job = 0; job < done.size(); ++job) {
        while (!pool.WaitFor(job, std::chrono::milliseconds(100))) {}
        EXPECT_EQ(done[job], int(job) + 1);
        // Stored before Release, so a job that this release lets start already sees the new count
        // and does not measure itself as 4 ahead.
        released = job + 1;
        pool.Release(job);
    }
    EXPECT_LT(ahead.load(), 4u);
}

}  // namespace
}  // namespace Vorn::App
