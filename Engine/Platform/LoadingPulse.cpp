#include "Engine/Platform/LoadingPulse.h"

#include <atomic>

namespace Vorn::Loading {

namespace {
// Loaders on worker threads read this; the screen checks the thread itself.
std::atomic<const LoadingSink*> sink{nullptr};
}  // namespace

void SetLoadingSink(const LoadingSink* s) { sink.store(s, std::memory_order_release); }

void Pulse() {
    const LoadingSink* s = sink.load(std::memory_order_acquire);
    if (s && s->pulse) s->pulse();
}

void Step(const std::string& name, const std::string&) {
    const LoadingSink* s = sink.load(std::memory_order_acquire);
    if (s && s->step) s->step(name);
}

}  // namespace Vorn::Loading
