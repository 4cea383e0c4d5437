// `vorn --audio-test` end to end, on the null sink and with a sound device that cannot open.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Engine/Testing/TestSupport.h"

namespace {

using ::testing::HasSubstr;
using ::testing::ContainsRegex;
using ::testing::Not;

TEST(AudioMode, PassesOnTheNullSinkWithSixReopenCycles) {
    Vorn::Testing::ProcessOptions options;
    options.env["VORN_AUDIO"] = std::nullopt;  // no sound card here: the fallback must stand in
    const auto result = Vorn::Testing::RunVorn({"--audio-test"}, options);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_THAT(result.out, ContainsRegex(
        "Audio stream \\(muted\\): wall=5\\.[0-9]+s mixed=5\\.[0-9]+s, underruns=0, queue=69\\.65986394557824ms\\.\n"
        "Audio output continuity, restart, and shutdown passed\\.\n"));
    EXPECT_THAT(result.err, Not(HasSubstr("Audio shutdown retained resources")));
}

TEST(AudioMode, NoOutputDeviceFailsWithExitCodeOne) {
    Vorn::Testing::ProcessOptions options;
    options.env["VORN_AUDIO"] = "alsa:vorn-no-such-device";
    const auto result = Vorn::Testing::RunVorn({"--audio-test"}, options);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_THAT(result.err, HasSubstr("Vorn: Audio output device could not open\n"));
    EXPECT_THAT(result.out, Not(HasSubstr("Audio stream")));
}

}  // namespace
