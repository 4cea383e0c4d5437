// The built vorn starting the winter game on a damaged progress file in its data folder: the game
// starts, takes what the rules allow, keeps the damaged file beside the save and says so once.
#include <gtest/gtest.h>

#include <filesystem>

#include "Engine/Testing/DamagedSave.h"
#include "Engine/Testing/Screenshot.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Nivo/UI/NivoE2E.h"

namespace fs = std::filesystem;
using Vorn::Testing::ProcessResult;

TEST(NivoDamagedSaveE2E, DamagedProgressIsKeptBesideAndTheGameStarts) {
    const std::string head = "# Hollowmere progress\nembers=40\nruns=3\n";
    struct Case {
        const char* name;
        std::string text;
        uint64_t grownTo;  // 0: as written; else the file is made this large
        std::string reason;
    } cases[] = {
        {"truncated", head + "coats=1\nwin", 0, "it ends inside a line"},
        {"bit-flipped", head + "coats=255\n", 0, "coats=255 is outside what the game allows"},
        {"past the looks", head + "coat=9\n", 0, "coat=9 is outside what the game allows"},
        {"earned look without its stars", head + "coats=9\ncoat=3\n", 0, "coats=9 is outside what the game allows"},
        {"binary", std::string("KVEP\0\1\2\3\xff\n", 10), 0, "it holds bytes that are not text"},
        {"unknown key", head + "embers_totl=5\n", 0, "unknown key embers_totl"},
        {"huge", head, 200ull << 20, "larger than 1 MiB, not read"},
        {"whole", head + "coats=3\n", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vorn::Testing::TempDir dir("nivo-damaged");
        const fs::path save = dir / "appdata" / "NIVO" / "save.ini";
        Vorn::Testing::WriteBytes(save, c.text);
        if (c.grownTo) fs::resize_file(save, c.grownTo);
        Vorn::Testing::WriteBytes(save.string() + ".damaged", "an older copy");
        const ProcessResult r = Vorn::Testing::RunVorn(
            {"--game", "nivo", "--hidden", "--asset-root", Vorn::Testing::SourceDir().string(), "--frames", "20"},
            NivoE2E::Quiet(dir));
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::string line = "NIVO: the progress file " + save.string() + " is damaged (" + c.reason +
                                 "); kept as " + save.string() + ".damaged\n";
        if (c.reason.empty()) {
            EXPECT_EQ(r.err.find("is damaged"), std::string::npos) << r.err;
            EXPECT_EQ(Vorn::Testing::ReadBytes(save.string() + ".damaged"), "an older copy");
            continue;
        }
        Vorn::Testing::ExpectDamagedSaveKept(r.err, line, save, c.text, c.grownTo);
    }
}

// The notice is drawn on the real screen: the title's banner box, light and warm, stands where a
// clean start shows the snowy camp. The two saves hold the same values; only one is damaged.
TEST(NivoDamagedSaveE2E, TheNoticeShowsOnTheScreen) {
    auto warmShare = [](const std::string& text) {
        Vorn::Testing::TempDir dir("nivo-notice");
        const fs::path save = dir / "s.ini";
        Vorn::Testing::WriteBytes(save, text);
        const fs::path shot = dir / "p.ppm";
        const ProcessResult r = Vorn::Testing::RunVorn(
            {"--game", "nivo", "--hidden", "--asset-root", Vorn::Testing::SourceDir().string(), "--frames", "40",
             "--window-size", "960x540", "--save-file", save.string(), "--screenshot", shot.string()},
            NivoE2E::Quiet(dir));
        EXPECT_EQ(r.exitCode, 0) << r.err;
        const Vorn::Testing::Screenshot p = Vorn::Testing::ReadScreenshot(shot);
        EXPECT_EQ(p.width, 960);
        if (p.width != 960 || p.height != 540) return -1.0;
        int warm = 0, all = 0;
        for (int y = 81; y < 130; ++y)
            for (int x = 240; x < 720; ++x, ++all) {
                const uint32_t c = p.At(x, y);
                const int red = int(c >> 16), green = int((c >> 8) & 255), blue = int(c & 255);
                warm += red > 240 && green > 230 && blue > 205 && red - blue > 8;
            }
        return double(warm) / all;
    };
    const std::string head = "# Hollowmere progress\nembers=40\nruns=3\n";
    EXPECT_GT(warmShare(head + "win"), 0.5) << "the banner covers the band";
    EXPECT_LT(warmShare(head), 0.05) << "a clean start shows the camp there";
}

// The queue of stats not yet sent, beside the save, grown to 2 GiB (sparse): kept aside unread
// rather than read whole, and the game starts with a fresh queue.
TEST(NivoDamagedSaveE2E, AHugeStatsQueueIsKeptBesideUnread) {
    Vorn::Testing::TempDir dir("nivo-stats-queue");
    const fs::path save = dir / "appdata" / "NIVO" / "save.ini";
    const fs::path queue = save.parent_path() / "stats-pending.txt";
    Vorn::Testing::WriteBytes(queue, "run_start 0 - 0 0 1\n");
    fs::resize_file(queue, uint64_t(2) << 30);
    const ProcessResult r = Vorn::Testing::RunVorn(
        {"--game", "nivo", "--hidden", "--asset-root", Vorn::Testing::SourceDir().string(), "--frames", "20"},
        NivoE2E::Quiet(dir));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string line = "NIVO: the stats queue " + queue.string() +
                             " is damaged (larger than 1048576 bytes); kept as " + queue.string() + ".damaged\n";
    Vorn::Testing::ExpectDamagedSaveKept(r.err, line, queue, "", uint64_t(2) << 30);
    EXPECT_TRUE(!fs::exists(queue) || fs::file_size(queue) < (1u << 20));
}
