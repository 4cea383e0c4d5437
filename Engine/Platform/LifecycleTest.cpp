// The life-cycle queue hands its events over in order, once, from whichever thread queued them.
#include <gtest/gtest.h>

#include <thread>

#include "Engine/Platform/Lifecycle.h"

namespace Vorn {
namespace {

TEST(Lifecycle, EventsComeOutInOrderOnceAndFromOtherThreads) {
    Lifecycle::Take();
    Lifecycle::Queue(Lifecycle::kSuspend);
    std::thread other([] { Lifecycle::Queue(Lifecycle::kResume); });
    other.join();
    EXPECT_EQ(Lifecycle::Take(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(Lifecycle::Take().empty());
}

}  // namespace
}  // namespace Vorn
