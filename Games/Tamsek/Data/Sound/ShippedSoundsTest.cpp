#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "Registry/Registry.h"
#include "Games/Tamsek/Data/Sound/SoundCatalog.h"
#include "Games/Tamsek/Data/Sound/SoundTestSupport.h"

namespace Tamsek {
namespace {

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
    for (int loop : {kSoundMusic, kSoundRoom, kSoundSimmer, kSoundFry, kSoundHiss, kSoundFire}) {
        const auto& s = device->Sample(loop, 0);
        ASSERT_GT(s.size(), 2u);
        // The jump from the last sample into the first is no larger than the loop's own steps.
        float step = 0;
        for (size_t i = 1; i < s.size(); ++i) step = std::max(step, std::fabs(s[i] - s[i - 1]));
        const float seam = std::fabs(s.front() - s.back());
        EXPECT_LE(seam, step) << loop;
        if (loop == kSoundMusic) EXPECT_LT(seam, 0.015f);
    }
}

TEST(ShippedSounds, ChefTakes) {
    auto device = Testing::OfflineDevice();
    std::vector<std::string> takes = {"voices/opening_chef_reply", "voices/ending_chef_welcome",
                                      "voices/ending_chef_callback"};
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
    EXPECT_EQ(names, SoundCatalog());
}

}  // namespace
}  // namespace Tamsek
