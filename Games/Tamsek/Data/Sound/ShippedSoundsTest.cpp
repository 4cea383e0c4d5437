/*
 * Checks the game's shipped audio by opening it on an offline device and measuring the samples
 * that come back. Names become indexes through the catalogue, indexes become samples, and the
 * length, loudness and end points of those samples are held to fixed limits, with 44100 samples
 * counted to the second. The tests share no state, since each one that listens opens a device of
 * its own. The last asks the engine's registry for names instead of samples.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "Registry/Registry.h"
#include "Games/Tamsek/Data/Sound/SoundCatalog.h"
#include "Games/Tamsek/Data/Sound/SoundTestSupport.h"

namespace Tamsek {
namespace {

// Takes the largest absolute sample, so a negative swing counts as much as a positive one; an
// empty clip gives 0.
float Peak(const std::vector<float>& s) {
    float p = 0;
    for (float v : s) p = std::max(p, std::fabs(v));
    return p;
}

TEST(ShippedSounds, DeviceOpensTheWholeCatalogue) {
    auto device = Testing::OfflineDevice();
    EXPECT_EQ(device->SoundCount(), 61);
    EXPECT_EQ(device->Variants(), 3);
    const auto& names = SoundCatalog();
    int required = 0;
    for (int i = 0; i < 61; ++i) {
        const std::string& name = names[size_t(i)];
        EXPECT_EQ(name.find("curse"), std::string::npos);
        // Optional entries may have no file, so only the rest must hold samples: indexes 0 to 29
        // and 49 to 54, which make the 36 expected below.
        if (name[0] == '?') continue;
        ++required;
        EXPECT_FALSE(device->Sample(i, 0).empty()) << name;
        EXPECT_EQ(device->Sample(i, 2), device->Sample(i, 0)) << name;  // missing takes copy take 0
    }
    EXPECT_EQ(required, 36);
    EXPECT_LT(device->Sample(0, 0).size(), 2u * 44100u);
    EXPECT_GT(device->Sample(kSoundRoom, 0).size(), 4410u);
}

TEST(ShippedSounds, FeedbackClipsAndApplauseBeginAndEndOnZero) {
    auto device = Testing::OfflineDevice();
    for (int i = kFirstFeedbackCue; i <= kFirstFeedbackCue + 5; ++i) {
        const auto& s = device->Sample(i, 0);
        ASSERT_FALSE(s.empty()) << i;
        EXPECT_EQ(s.front(), 0.0f) << i;
        EXPECT_EQ(s.back(), 0.0f) << i;
        EXPECT_LT(Peak(s), 0.35f) << i;
    }
    const auto& applause = device->Sample(FindSound("street_applause"), 0);
    EXPECT_EQ(applause.front(), 0.0f);
    EXPECT_EQ(applause.back(), 0.0f);
    EXPECT_LT(Peak(applause), 0.25f);
}

TEST(ShippedSounds, LoopsJoinWithoutASeam) {
    auto device = Testing::OfflineDevice();
    struct Loop { int index; double seconds; };
    // Long enough that a player does not hear them come round again.
    const Loop loops[] = {{kSoundMusic, 90}, {kSoundRoom, 20}, {kSoundSimmer, 20},
                          {kSoundFry, 20},   {kSoundHiss, 20}, {kSoundFire, 20}};
    for (const Loop& loop : loops) {
        SCOPED_TRACE(SoundCatalog()[size_t(loop.index)]);
        const auto& s = device->Sample(loop.index, 0);
        ASSERT_GT(s.size(), 2u);
        EXPECT_GE(double(s.size()) / 44100.0, loop.seconds);
        // The jump from the last sample into the first is no larger than the loop's own steps
        // mostly are: a click would stand out among the top hundredth of them.
        std::vector<float> steps;
        steps.reserve(s.size());
        for (size_t i = 1; i < s.size(); ++i) steps.push_back(std::fabs(s[i] - s[i - 1]));
        // A 20 second loop has 882000 samples and so 881999 steps, which puts typical at 873179.
        // nth_element moves the step of that rank into place without sorting the others.
        const size_t typical = steps.size() * 99 / 100;
        std::nth_element(steps.begin(), steps.begin() + long(typical), steps.end());
        const float seam = std::fabs(s.front() - s.back());
        EXPECT_LE(seam, steps[typical]);
        EXPECT_LT(Peak(s), 0.7f);
        // The limit above grows with the loop's own steps, so the music has to meet a fixed
        // ceiling as well.
        if (loop.index == kSoundMusic) EXPECT_LT(seam, 0.015f);
    }
}

TEST(ShippedSounds, ChefTakes) {
    auto device = Testing::OfflineDevice();
    std::vector<std::string> takes = {"voices/opening_chef_reply", "voices/ending_chef_welcome",
                                      "voices/ending_chef_callback"};
    // These seven entries carry the '?' mark, which substr(1) drops; FindSound matches the bare
    // name all the same. With the three above, takes holds the ten lines that IsChefLine accepts.
    for (int v = 0; v < 7; ++v) takes.push_back(SoundCatalog()[size_t(kFirstChefVoice + v)].substr(1));
    for (const std::string& name : takes) {
        const int index = FindSound(name);
        ASSERT_GE(index, 0) << name;
        const auto& s = device->Sample(index, 0);
        const double seconds = double(s.size()) / 44100.0;
        EXPECT_GE(seconds, 0.25) << name;
        EXPECT_LE(seconds, 6.0) << name;
        EXPECT_GE(Peak(s), 0.1f) << name;
        EXPECT_LE(Peak(s), 0.72f) << name;
    }
    EXPECT_GT(device->Sample(FindSound("voices/chef_fire"), 0).size(), size_t(0.85 * 44100));
}

TEST(ShippedSounds, EngineListsTheCatalogueForTheKitchenGame) {
    Vorn::Games::GameSpec spec;
    spec.id = "Tamsek";
    spec.dir = "Games/Tamsek";
    const std::vector<std::string> names = Vorn::Registry::Games().SoundNames(spec);
    EXPECT_EQ(names.size(), 61u);
    // Order counts as much as content here, because sounds are addressed by their position in the
    // list.
    EXPECT_EQ(names, SoundCatalog());
}

}  // namespace
}  // namespace Tamsek
