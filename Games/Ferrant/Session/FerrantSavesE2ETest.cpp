// The built vorn starting on a damaged save in its data folder: the game starts, keeps the damaged
// file beside the save, says so once, and carries on with what could be read.
#include <gtest/gtest.h>

#include <filesystem>

#include "Engine/Testing/DamagedSave.h"
#include "Engine/Testing/Screenshot.h"
#include "Engine/Testing/TestSupport.h"

namespace fs = std::filesystem;
using Vorn::Testing::ProcessResult;

// Runs the built game as a child process on prepared save files and judges it from outside, by
// exit code, error output and the files or picture it leaves. Each run gets a temporary folder
// passed as LOCALAPPDATA, so the game finds the save at FERRANT/save.txt there. The first test
// walks a table of damaged texts and compares the rewritten save byte for byte, then checks the
// notice and the kept copy. The second takes a screenshot with and without damage and counts
// coloured pixels where the notice is drawn.
TEST(FerrantSavesE2E, DamagedSavesAreKeptBesideAndTheGameStarts) {
    struct Case {
        const char* name;
        std::string text;
        uint64_t grownTo;   // 0: as written; else the file is made this large
        std::string reason;
        std::string after;  // the save the run leaves
    } cases[] = {
        {"truncated", "runs=4\nwallet=12\nbest.harb", 0, "its last line is cut short", "runs=5\nwallet=12\n"},
        {"bit-flipped", std::string("runs=4\nwa\xEClet=12\n"), 0, "it holds bytes that are not text", "runs=5\n"},
        {"binary", std::string("KVEP\0\1\2\3\xff\xfe\n\n", 12), 0, "it holds bytes that are not text", "runs=1\n"},
        {"huge", "runs=9\n", 200ull << 20, "larger than 16 MiB, not read", "runs=1\n"},
        {"a count past what exists", "runs=-7\nsound=0\n", 0, "runs=-7 is outside what the game allows", "sound=0\nruns=1\n"},
        {"an unknown route", "runs=4\nbest.moon=9.00\nsound=0\n", 0, "best.moon=9.00 is outside what the game allows",
         "runs=5\nsound=0\n"},
        {"whole", "runs=4\nfuture.key=kept\n", 0, "", "runs=5\nfuture.key=kept\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vorn::Testing::TempDir data("ferrant-saves");
        const fs::path save = data / "FERRANT" / "save.txt";
        Vorn::Testing::WriteBytes(save, c.text);
        // The large case grows a seven-byte text to 200 << 20 = 209715200 bytes, past the 16 MiB
        // limit. Its runs=9 must not be read, which is why that run leaves runs=1 and not runs=10.
        if (c.grownTo) fs::resize_file(save, c.grownTo);
        // An older copy is already in place, so a damaged run meets a name that is taken, while
        // the whole save must leave this copy untouched.
        Vorn::Testing::WriteBytes(save.string() + ".damaged", "an older copy");
        Vorn::Testing::ProcessOptions options;
        options.env["LOCALAPPDATA"] = data.Path().string();
        const ProcessResult r = Vorn::Testing::RunVorn({"--game", "ferrant", "--hidden", "--no-crash-upload", "--frames", "20"}, options);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(Vorn::Testing::ReadBytes(save), c.after);
        const std::string line = "FERRANT: the save " + save.string() + " is damaged (" + c.reason + "); kept as " +
                                 save.string() + ".damaged\n";
        // An empty reason marks the undamaged case: no notice, and the unknown key survives.
        if (c.reason.empty()) {
            EXPECT_EQ(r.err.find("is damaged"), std::string::npos) << r.err;
            EXPECT_EQ(Vorn::Testing::ReadBytes(save.string() + ".damaged"), "an older copy");
            continue;
        }
        Vorn::Testing::ExpectDamagedSaveKept(r.err, line, save, c.text, c.grownTo);
    }
}

// The notice is drawn on the real screen: its dark box and orange rule stand at the top centre,
// where a clean start shows the sky.
TEST(FerrantSavesE2E, TheNoticeShowsOnTheScreen) {
    // A picture of the wrong size returns these starting values, and -1 then fails the check for
    // more than half dark.
    struct Share {
        double dark = -1;
        int rule = 0;
    };
    auto look = [](const std::string& text) {
        Vorn::Testing::TempDir data("ferrant-notice");
        Vorn::Testing::WriteBytes(data / "FERRANT" / "save.txt", text);
        Vorn::Testing::ProcessOptions options;
        options.env["LOCALAPPDATA"] = data.Path().string();
        options.env["VORN_AUDIO"] = "null";
        const fs::path shot = data / "p.ppm";
        const ProcessResult r = Vorn::Testing::RunVorn({"--game", "ferrant", "--hidden", "--no-crash-upload", "--frames",
                                                        "60", "--window-size", "960x540", "--screenshot", shot.string()},
                                                       options);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda must
        // return a Share.
        EXPECT_EQ(r.exitCode, 0) << r.err;
        const Vorn::Testing::Screenshot p = Vorn::Testing::ReadScreenshot(shot);
        Share share;
        EXPECT_EQ(p.width, 960);
        if (p.width != 960 || p.height != 540) return share;
        int dark = 0, all = 0;
        // The window is 288 by 32 pixels, 9216 in all, centred on x = 480 of the 960 wide picture.
        for (int y = 16; y < 48; ++y)
            for (int x = 336; x < 624; ++x, ++all) {
                const uint32_t c = p.At(x, y);
                const int red = int(c >> 16), green = int((c >> 8) & 255), blue = int(c & 255);
                // Each comparison adds 0 or 1. Asking for more blue than red keeps black and
                // neutral greys out of the count.
                dark += red < 70 && green < 80 && blue < 100 && blue > red;
                share.rule += red > 200 && green > 50 && green < 120 && blue < 80;
            }
        share.dark = double(dark) / all;
        return share;
    };
    // The two saves differ only in the crt=7 line, so any difference in the counts comes from the
    // notice.
    const Share damaged = look("runs=4\nsound=0\ncrt=7\n"), clean = look("runs=4\nsound=0\n");
    EXPECT_GT(damaged.dark, 0.5);
    // One full row of the window is 288 pixels, so a rule one pixel high passes if it crosses most
    // of it.
    EXPECT_GT(damaged.rule, 200);
    EXPECT_LT(clean.dark, 0.05);
    EXPECT_EQ(clean.rule, 0);
}
