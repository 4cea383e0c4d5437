#pragma once
// The budget of one hook call. A count hook would slow every instruction of every call (LuaJIT's
// interpreter checks each instruction while one is set), so a call starts without one; a watcher
// thread notices a call that has run for longer than any frame should, and only then sets a count
// hook that lets it run a fixed number of instructions more before it raises the budget error.
// The library's metered loops (the pattern matcher above all, which no count hook can stop)
// charge a budget of their own from the call's first step.
//
//   HookWatch::Scope   marks one hook call on the main thread (and removes the hook afterwards);
//                      it takes no lock and reads no clock unless the watcher set the hook
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "Engine/Scripting/Sandbox.h"

struct lua_State;

namespace Ferrant {

class HookWatch {
public:
    // graceMs: how long a call runs before it is counted; budget: instructions it may run then;
    // libraryBudget: steps its metered library loops may take from its start.
    HookWatch(int graceMs, int budget, int libraryBudget);
    ~HookWatch();
    HookWatch(const HookWatch&) = delete;
    HookWatch& operator=(const HookWatch&) = delete;

    class Scope {
    public:
        Scope(HookWatch& watch, lua_State* L);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        HookWatch& watch_;
        Vorn::Scripts::MeteredScope metered_;
    };

    int budget() const { return budget_; }

private:
    void Run();

    const int graceMs_;
    const int budget_;
    const int libraryBudget_;
    // The main thread publishes the running call's number (0 between calls) and reads counting_
    // after each call; the watcher raises counting_ before it looks at the number again, so one
    // of the two always sees the other and no hook outlives its call.
    std::atomic<uint64_t> running_{0};
    std::atomic<bool> counting_{false};
    std::atomic<lua_State*> L_{nullptr};
    uint64_t calls_ = 0;   // main thread only
    std::mutex mutex_;     // held by the watcher while it sets the hook; guards hookSet_ and stop_
    std::condition_variable wake_;
    bool hookSet_ = false;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace Ferrant
