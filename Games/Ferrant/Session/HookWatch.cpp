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

HookWatch::~HookWatch() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

HookWatch::Scope::Scope(HookWatch& watch, lua_State* L) : watch_(watch) {
    std::lock_guard<std::mutex> lock(watch.mutex_);
    watch.L_ = L;
    watch.active_ = true;
    watch.started_ = NowNs();
    ++watch.calls_;
    if (!watch.thread_.joinable()) watch.thread_ = std::thread(&HookWatch::Run, &watch);
}

HookWatch::Scope::~Scope() {
    std::lock_guard<std::mutex> lock(watch_.mutex_);
    watch_.active_ = false;
    if (watch_.counting_) {
        lua_sethook(watch_.L_, nullptr, 0, 0);
        watch_.counting_ = false;
    }
}

void HookWatch::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    uint64_t seen = 0;
    while (!stop_) {
        // Looks a few times per grace period; an idle game costs a wake-up now and then.
        wake_.wait_for(lock, std::chrono::milliseconds(graceMs_ / 4 + 1));
        if (stop_) break;
        if (!active_ || counting_ || NowNs() - started_ < int64_t(graceMs_) * 1000000) continue;
        if (seen == calls_) continue;  // this call is already counted
        seen = calls_;
        g_remaining.store(budget_);
        // LuaJIT lets a hook be set while the state runs (its own interpreter does it from a
        // signal handler to stop a script); the call leaves through the hook's error.
        lua_sethook(L_, &CountHook, LUA_MASKCOUNT, 1000);
        counting_ = true;
    }
}

}  // namespace Ferrant
