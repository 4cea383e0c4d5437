// The mixer offline from fixed control fields, and the mixer thread on the null sink.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "Games/Veyl/Audio/AudioOut.h"

namespace {

using Veyl::AudioOut;
using Block = std::vector<int16_t>;

// Renders one block on the calling thread. Open is never called, so no sink or mixer thread takes
// part, and each call moves the mixer's kept state on by 512 samples.
Block Mix(AudioOut& a) {
    Block b(AudioOut::kBlock);
    a.MixBlock(b.data());
    return b;
}

// Largest magnitude in the half-open range [from, to). Samples are widened to int before abs, so
// -32768 counts as 32768.
int Peak(const Block& b, size_t from = 0, size_t to = AudioOut::kBlock) {
    int peak = 0;
    for (size_t i = from; i < to; ++i) peak = std::max(peak, std::abs(int(b[i])));
    return peak;
}

TEST(VeylMixer, EqualFieldsGiveEqualSamples) {
    AudioOut a, b;
    for (AudioOut* m : {&a, &b}) {
        m->scene.store(1);
        m->ringLevel.store(0.5f);
        m->suspicion.store(0.6f);
        m->masterVolume.store(0.8f);
    }
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Mix(a), Mix(b)) << i;
    // Two silent mixers would also compare equal, so this proves there was sound to compare.
    EXPECT_GT(Peak(Mix(a)), 100);
}

TEST(VeylMixer, VolumeZeroFadesToExactlyZeroAndBack) {
    AudioOut a;
    a.masterVolume.store(0.0f);
    // Eight blocks are 4096 samples. Closing 0.004 of the gap on each leaves about 0.996^4096, or
    // 7e-8, of the starting gain, far below one 16-bit step.
    for (int i = 0; i < 8; ++i) Mix(a);
    EXPECT_EQ(Peak(Mix(a)), 0) << "held at exactly 0";
    a.masterVolume.store(1.0f);
    const Block first = Mix(a);
    // The gain starts from 0 and moves by 0.004 of the way a sample: tiny at first.
    EXPECT_LE(Peak(first, 0, 4), int(32000 * 4 * 0.0062f));
    Block later;
    for (int i = 0; i < 10; ++i) later = Mix(a);
    EXPECT_GT(Peak(later), 10 * Peak(first, 0, 4) + 1);
}

TEST(VeylMixer, MailboxesKeepTheLastPost) {
    AudioOut once, twice, none;
    once.footstep.store(1);
    twice.footstep.store(1);
    twice.footstep.store(1);  // a second post before the block takes it replaces the first
    const Block a = Mix(once), b = Mix(twice), c = Mix(none);
    EXPECT_EQ(a, b) << "heard once";
    EXPECT_NE(a, c);
    EXPECT_EQ(once.footstep.load(), -1) << "taken";
}

TEST(VeylMixer, UnknownCuesAreSilentAndBlockNothing) {
    AudioOut cued, plain;
    cued.cue.store(16);
    // Four blocks use 2048 of the cue's samples, so it is still running when the footstep is
    // posted below. Each Mix(cued) is paired with a Mix(plain) to keep both noise states in step.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Mix(cued), Mix(plain)) << "cue 16 is silence";
    // While its 9702 samples run, the other mailboxes and a new cue still get through.
    cued.footstep.store(2);
    EXPECT_NE(Mix(cued), Mix(plain));
    cued.cue.store(4);
    EXPECT_NE(Mix(cued), Mix(plain));
    EXPECT_EQ(cued.cue.load(), 0);
}

TEST(VeylMixer, CuesWaitWhileSwitched) {
    AudioOut cued, plain;
    for (AudioOut* m : {&cued, &plain}) m->switched.store(true);
    cued.cue.store(4);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(Peak(Mix(cued)), 0);
        // The plain mixer must advance by the same twelve blocks, or the comparison after the
        // switch clears would differ even without a cue.
        Mix(plain);
    }
    for (AudioOut* m : {&cued, &plain}) m->switched.store(false);
    EXPECT_NE(Mix(cued), Mix(plain)) << "the waiting cue plays once the switch clears";
    // Cue 13 is the one voice heard while switched.
    AudioOut ending;
    ending.switched.store(true);
    ending.switchSec.store(0.5f);
    ending.switchGain.store(0.8f);
    ending.cue.store(13);
    EXPECT_GT(Peak(Mix(ending)), 0);
}

TEST(VeylMixer, LatchCuePlaysTheClip) {
    AudioOut cued, plain;
    // latchSound holds a raw pointer, so the clip has to outlive every block that may play it. Its
    // 800 samples end inside the second block (1024), and the third must match the plain mixer.
    const AudioOut::Samples clip(800, 0.5f);
    cued.latchSound.store(&clip);
    cued.latchGain.store(1.0f);
    cued.cue.store(1);
    const Block a = Mix(cued), b = Mix(plain);
    EXPECT_NE(a, b);
    Mix(cued);
    Mix(plain);
    EXPECT_EQ(Mix(cued), Mix(plain)) << "800 samples and it is over";
}

TEST(VeylMixer, ThreadStartsAndStopsOnTheNullSink) {
    // Set before Open so that the test needs no sound device.
    setenv("VORN_AUDIO", "null", 1);
    AudioOut a;
    a.Open(true);
    ASSERT_TRUE(a.open);
    EXPECT_TRUE(a.Running());
    for (int i = 0; i < 20; ++i) {
        a.scene.exchange(i % 6);
        a.cue.exchange(4);
        a.footstep.exchange(i % 3);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    a.Close();
    EXPECT_FALSE(a.Running());
    a.Close();  // twice is harmless
    unsetenv("VORN_AUDIO");

    AudioOut off;
    // Opening with false starts nothing, and Close must still accept an object that never ran.
    off.Open(false);
    EXPECT_FALSE(off.open);
    EXPECT_FALSE(off.enabled.load());
    off.Close();
}

}  // namespace
