#pragma once
// Platform completions tied to the session's life and thread: a completion is dropped once its
// owner is gone, and queued to the owner's next frame when it comes from another thread.
#include <functional>
#include <memory>

namespace Nivo {

class Completions {
public:
    // The owner's thread is the thread of the first call.
    std::function<void()> OnSessionThread(std::function<void()> call);
    void RunQueuedCompletions();

private:
    struct Queue;
    std::shared_ptr<Queue> completions;
};

}  // namespace Nivo
