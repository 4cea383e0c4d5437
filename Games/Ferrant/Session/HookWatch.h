#pragma once
// The budget of one hook call. A count hook would slow every instruction of every call (LuaJIT's
// interpreter checks each instruction while one is set), so a call starts without one; a watcher
// thread notices a call that has run for longer than any frame should, and only then sets a count
// hook that lets it run a fixed number of instructions more before it raises the budget error.
//
//   HookWatch::Scope   marks one hook call on the main thread (and removes the hook afterwards)
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

struct lua_State;

namespace Ferrant {

class HookWatch {
public:
    // graceMs: how long a call runs before it is counted; budget: instructions it may run then.
    HookWatch(int graceMs, int budget) : graceMs_(graceMs), budget_(budget) {}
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
    };

    int budget() const { return budget_; }

private:
    void Run();

    const int graceMs_;
    const int budget_;
    std::mutex mutex_;  // guards L_, active_, started_, counting_ and stop_ against the watcher
    std::condition_variable wake_;
    std::thread thread_;
    lua_State* L_ = nullptr;
    bool active_ = false;
    bool counting_ = false;
    bool stop_ = false;
    int64_t started_ = 0;  // steady nanoseconds of the running call
    uint64_t calls_ = 0;
};

}  // namespace Ferrant
