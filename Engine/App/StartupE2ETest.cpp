/*
 * Passes if a vorn run given an empty argument list exits with 0.
 */
#include <gtest/gtest.h>

#include "Engine/Testing/TestSupport.h"

using Vorn::Testing::RunVorn;

TEST(Startup, RunsAndExits) {
    auto r = RunVorn({});
    EXPECT_EQ(r.exitCode, 0) << r.err;
}
