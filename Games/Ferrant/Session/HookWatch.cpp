#include "Games/Ferrant/Session/HookWatch.h"

#include <lua.hpp>

#include <chrono>

#include "Engine/Scripting/Sandbox.h"

namespace Ferrant {

namespace {

// Instructions left to the call being counted; only one hook call runs at a time (main thread).
std::atomic<int> g_remaining{0};

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void CountHook(lua_State* L, lua_Debug*) {
    if (g_remaining.fetch_sub(1000) - 1000 < 1) luaL_error(L, "%s", Vorn::Scripts::kBudgetMessage);
}

}  // namespace

HookWatch::HookWatch(int graceMs, int budget, int libraryBudget)
    : graceMs_(graceMs), budget_(budget), libraryBudget_(libraryBudget) {
    thread_ = std::thread(&HookWatch::Run, this);
}

HookWatch::~HookWatch() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

HookWatch::Scope::Scope(HookWatch& watch, lua_State* L) : watch_(watch), metered_(watch.libraryBudget_) {
    watch.L_.store(L, std::memory_order_relaxed);
    watch.running_.store(++watch.calls_);
}

HookWatch::Scope::~Scope() {
    watch_.running_.store(0);
    if (!watch_.counting_.load()) return;
    std::lock_guard<std::mutex> lock(watch_.mutex_);
    if (watch_.hookSet_) {
        lua_sethook(watch_.L_.load(std::memory_order_relaxed), nullptr, 0, 0);
        watch_.hookSet_ = false;
    }
    watch_.counting_.store(false);
}

void HookWatch::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    uint64_t seen = 0, counted = 0;
    int64_t seenSince = 0;
    while (!stop_) {
        // Looks a few times per grace period; an idle game costs a wake-up now and then.
        wake_.wait_for(lock, std::chrono::milliseconds(graceMs_ / 4 + 1));
        if (stop_) break;
        const uint64_t call = running_.load();
        const int64_t now = NowNs();
        if (call != seen) {  // a new call (or none): time it from here
            seen = call;
            seenSince = now;
            continue;
        }
        if (call == 0 || call == counted || hookSet_ || now - seenSince < int64_t(graceMs_) * 1000000) continue;
        counting_.store(true);
        if (running_.load() != call) {  // it ended meanwhile
            counting_.store(false);
            continue;
        }
        counted = call;
        g_remaining.store(budget_);
        // LuaJIT lets a hook be set while the state runs (its own interpreter does it from a
        // signal handler to stop a script); the call leaves through the hook's error.
        lua_sethook(L_.load(std::memory_order_relaxed), &CountHook, LUA_MASKCOUNT, 1000);
        hookSet_ = true;
    }
}

}  // namespace Ferrant
