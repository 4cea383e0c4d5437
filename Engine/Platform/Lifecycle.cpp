#include "Engine/Platform/Lifecycle.h"

#include <mutex>

namespace Vorn::Lifecycle {

namespace {
std::mutex lock;
std::vector<int> pending;
}  // namespace

void Queue(int code) {
    std::lock_guard<std::mutex> hold(lock);
    pending.push_back(code);
}

std::vector<int> Take() {
    std::vector<int> out;
    std::lock_guard<std::mutex> hold(lock);
    out.swap(pending);
    return out;
}

}  // namespace Vorn::Lifecycle
