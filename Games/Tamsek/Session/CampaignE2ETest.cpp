// The built vorn starting the kitchen game on a campaign save that names what the game lacks: the
// game starts, drops those values alone, keeps the file beside as damaged and says so once.
#include <gtest/gtest.h>

#include <filesystem>

#include "Engine/Testing/DamagedSave.h"
#include "Engine/Testing/TestSupport.h"

namespace fs = std::filesystem;
using Vorn::Testing::ReadBytes;
using Vorn::Testing::RunVorn;

TEST(TamsekCampaignE2E, ImpossibleValuesAreRefusedAndTheCopyKept) {
    const std::string head = "# tamsek campaign save\nchef_name=Ada\nstars.b01=3\ntrophy.first_cup=1\n";
    struct Case {
        const char* name;
        std::string extra, reason;
    } cases[] = {
        {"stars past what exists", "stars.b02=17\n", "stars.b02=17 is outside what the game allows"},
        {"unknown upgrade", "upgrades=golden_spoon\n", "upgrades=golden_spoon is outside what the game allows"},
        {"sound", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vorn::Testing::TempDir dir("tamsek-refused");
        const fs::path save = dir / "campaign.ini";
        Vorn::Testing::WriteBytes(save, head + c.extra);
        const auto r = RunVorn({"--game", "tamsek", "--hidden", "--frames", "5", "--window-size", "320x180",
                                "--save-file", save.string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        if (c.reason.empty()) {
            EXPECT_EQ(r.err.find("is damaged"), std::string::npos) << r.err;
            EXPECT_FALSE(fs::exists(save.string() + ".damaged"));
            continue;
        }
        Vorn::Testing::ExpectDamagedSaveKept(r.err,
                                             "Tamsek: the campaign save " + save.string() + " is damaged (" + c.reason +
                                                 "); kept as " + save.string() + ".damaged\n",
                                             save, head + c.extra, 0);
        // The sound values stay and are saved again without the refused one.
        const std::string now = ReadBytes(save);
        EXPECT_NE(now.find("chef_name=Ada\n"), std::string::npos) << now;
        EXPECT_NE(now.find("stars.b01=3\n"), std::string::npos) << now;
        EXPECT_EQ(now.find(c.extra), std::string::npos) << now;
    }
}
