// `vorn --game nivo --game-arg nivo.screen=chapters` and `nivo.screen=hearth` (with a tab and an
// open sheet): the buttons the trace reports and the dimmed hearth under the sheet.
#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Engine/Testing/TestSupport.h"

using Vorn::Testing::ProcessOptions;
using Vorn::Testing::ProcessResult;
using Vorn::Testing::RunVorn;
using Vorn::Testing::TempDir;

namespace {

struct Shown {
    ProcessResult run;
    std::string last, image;
    int w = 0, h = 0;
    size_t start = 0;
    uint32_t At(int x, int y) const {
        const size_t i = start + (static_cast<size_t>(y) * w + x) * 3;
        return uint32_t(uint8_t(image[i])) << 16 | uint32_t(uint8_t(image[i + 1])) << 8 | uint8_t(image[i + 2]);
    }
    // The ids of the trace's last line, in order.
    std::vector<std::string> Ids() const {
        std::vector<std::string> ids;
        const std::string key = "{\"id\":\"";
        for (size_t at = last.find("\"buttons\":["); at != std::string::npos && (at = last.find(key, at)) != std::string::npos;) {
            at += key.size();
            ids.push_back(last.substr(at, last.find('"', at) - at));
        }
        return ids;
    }
};

Shown Show(const std::vector<std::string>& gameArgs) {
    TempDir dir("nivo-chapters-hearth-e2e");
    Vorn::Testing::WriteBytes(dir / "st.ini", "reduced_effects=1\n");
    ProcessOptions options;
    options.env["VORN_AUDIO"] = "null";
    options.env["LOCALAPPDATA"] = (dir / "appdata").string();
    std::vector<std::string> args = {"--game", "nivo", "--hidden", "--asset-root", Vorn::Testing::SourceDir().string(),
                                     "--frames", "20", "--window-size", "640x400", "--settings-file",
                                     (dir / "st.ini").string(), "--save-file", (dir / "s.ini").string(), "--game-arg",
                                     "nivo.trace=" + (dir / "t.jsonl").string(), "--screenshot", (dir / "p.ppm").string()};
    for (const std::string& a : gameArgs) {
        args.push_back("--game-arg");
        args.push_back(a);
    }
    Shown s;
    s.run = RunVorn(args, options);
    const std::string trace = Vorn::Testing::ReadBytes(dir / "t.jsonl");
    const size_t end = trace.find_last_not_of('\n');
    const size_t begin = end == std::string::npos ? std::string::npos : trace.rfind('\n', end);
    if (end != std::string::npos) s.last = trace.substr(begin == std::string::npos ? 0 : begin + 1, end + 1);
    s.image = Vorn::Testing::ReadBytes(dir / "p.ppm");
    int n = 0;
    if (std::sscanf(s.image.c_str(), "P6\n%d %d\n255\n%n", &s.w, &s.h, &n) == 2) s.start = static_cast<size_t>(n);
    return s;
}

bool Has(const std::vector<std::string>& ids, const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

TEST(ChaptersHearthE2E, ChaptersHearthTabAndSheet) {
    const Shown chapters = Show({"nivo.screen=chapters", "nivo.card=0"});
    ASSERT_EQ(chapters.run.exitCode, 0) << chapters.run.out << chapters.run.err;
    std::vector<std::string> ids = chapters.Ids();
    ASSERT_FALSE(ids.empty()) << chapters.last;
    EXPECT_EQ(ids.front(), "chPlay");
    EXPECT_EQ(ids.back(), "chBack");
    for (const char* id : {"chTabMain", "chTabBonus", "chHearth", "chTrophies"}) EXPECT_TRUE(Has(ids, id)) << id;
    EXPECT_EQ(chapters.run.err.find("NIVO ui:"), std::string::npos) << chapters.run.err;

    const Shown hearth = Show({"nivo.screen=hearth", "nivo.hearth=2"});
    ASSERT_EQ(hearth.run.exitCode, 0) << hearth.run.out << hearth.run.err;
    ids = hearth.Ids();
    ASSERT_GE(ids.size(), 7u) << hearth.last;
    EXPECT_EQ(std::vector<std::string>(ids.begin(), ids.begin() + 6),
              (std::vector<std::string>{"back", "htab:0", "htab:1", "htab:2", "htab:3", "htab:4"}));
    EXPECT_TRUE(Has(ids, "hcard:2:0") && Has(ids, "hcard:3:0") && Has(ids, "hcard:4:0") && Has(ids, "hcard:8:0"));
    EXPECT_EQ(hearth.run.err.find("NIVO ui:"), std::string::npos) << hearth.run.err;

    const Shown sheet = Show({"nivo.screen=hearth", "nivo.hearth=0", "nivo.sheet=0:0"});
    ASSERT_EQ(sheet.run.exitCode, 0) << sheet.run.out << sheet.run.err;
    ids = sheet.Ids();
    EXPECT_TRUE(Has(ids, "sheetBuy") && Has(ids, "sheetClose") && Has(ids, "sheetPrev") && Has(ids, "sheetNext"))
        << sheet.last;
    EXPECT_FALSE(Has(ids, "back")) << "the sheet's buttons replace the screen's";
    ASSERT_EQ(sheet.w, 640);
    // 640 x 400 is a landscape phone: the 616 px sheet sits 12 px above the bottom, paper inside;
    // above it the hearth lies under the #0E1A1E dimming.
    EXPECT_EQ(sheet.At(320, 400 - 12 - 4), 0xFFFCF0u) << std::hex << sheet.At(320, 400 - 16);
    const uint32_t top = sheet.At(320, 2);
    EXPECT_LT(int((top >> 16) & 255) + int((top >> 8) & 255) + int(top & 255), 3 * 100) << std::hex << top;
}

}  // namespace
