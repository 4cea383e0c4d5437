// `vorn --ui-screen food-sheet | trophy-sheet-N | trophies` at 1600 x 900 (canvas scale 1), read
// back from the screenshot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/App/GameResolve.h"
#include "Engine/Testing/Screenshot.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Tamsek/Data/DataSet.h"

using Vorn::Testing::RunVorn;
using Vorn::Testing::TempDir;

namespace {

using Shot = Vorn::Testing::Screenshot;

// The CRT overlay is turned off so that the interface's own colours are read.
Shot Capture(const TempDir& dir, const std::string& screen, const std::string& style) {
    Vorn::Testing::WriteBytes(dir / "s.ini", "crt=0\n");
    const std::string file = (dir / (screen + "-" + style + ".ppm")).string();
    const auto run = RunVorn({"--game", "tamsek", "--hidden", "--frames", "3", "--art-style", style, "--window-size",
                              "1600x900", "--ui-screen", screen, "--screenshot",
                              file, "--save-file", (dir / "c.ini").string(), "--settings-file",
                              (dir / "s.ini").string()});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    return Vorn::Testing::ReadScreenshot(file);
}

Tamsek::DataSet GameData() {
    Vorn::Games::GameSpec spec;
    spec.id = "tamsek";
    spec.dir = Vorn::Testing::SourceDir() / "Games" / "Tamsek";
    Vorn::Games::ReadGameConfig(spec);
    Tamsek::DataSet data;
    Tamsek::DataSet::Load(data, spec, "shifts/b01.lua");
    return data;
}

struct Cell {
    int x, y;
};

// The food sheet's cells: each group starts a row, ten to a row (an eleventh would pass x = 1460).
std::vector<std::vector<Cell>> FoodCells(const Tamsek::DataSet& d) {
    std::vector<std::vector<Cell>> groups;
    int row = 0;
    for (size_t count : {d.recipes.size(), d.components.size(), d.containers.size()}) {
        std::vector<Cell> cells;
        for (size_t i = 0; i < count; ++i) cells.push_back({40 + 146 * int(i % 10), 30 + 146 * (row + int(i / 10))});
        row += int((count + 9) / 10);
        groups.push_back(cells);
    }
    return groups;
}

}  // namespace

TEST(TamsekSheets, TheFoodSheetStartsEachGroupOnARowAndCachesInWholePixels) {
    TempDir dir("tamsek-sheets");
    const Tamsek::DataSet data = GameData();
    const auto groups = FoodCells(data);
    ASSERT_GT(data.recipes.size(), 0u);

    const Shot classic = Capture(dir, "food-sheet", "classic");
    ASSERT_EQ(classic.width, 1600);
    for (size_t g = 0; g < groups.size(); ++g) {
        for (const Cell& c : groups[g]) {
            // The cell's face left of the picture, where no shape draws.
            EXPECT_EQ(classic.At(c.x + 3, c.y + 48), 0xFAF5E6u) << "group " << g << " cell " << c.x << "," << c.y;
            EXPECT_EQ(classic.At(c.x - 3, c.y + 48), 0xFFFCF0u) << "group " << g << " cell " << c.x << "," << c.y;
        }
        // The slot after a group's last cell stays empty: the next group starts a new row.
        const Cell last = groups[g].back();
        if (last.x + 146 <= 1460 && g + 1 < groups.size()) EXPECT_EQ(classic.At(last.x + 146 + 3, last.y + 48), 0xFFFCF0u) << "group " << g;
    }

    const Shot warm = Capture(dir, "food-sheet", "warm");
    ASSERT_EQ(warm.width, 1600);
    for (const auto& cells : groups)
        for (const Cell& c : cells) {
            // p = 2, n = 48: the quad covers the cell exactly, in 2 x 2 blocks.
            int varied = 0;
            for (int y = c.y + 8; y < c.y + 88; y += 2)
                for (int x = c.x + 8; x < c.x + 88; x += 2) {
                    const uint32_t p = warm.At(x, y);
                    ASSERT_TRUE(warm.At(x + 1, y) == p && warm.At(x, y + 1) == p && warm.At(x + 1, y + 1) == p)
                        << "cell " << c.x << "," << c.y << " at " << x << "," << y;
                    varied += p != warm.At(c.x + 8, c.y + 8);
                }
            EXPECT_GT(varied, 100) << "cell " << c.x << "," << c.y;
        }
}

TEST(TamsekSheets, TrophySheetPagesHoldTwentyOneTrophies) {
    TempDir dir("tamsek-sheets");
    const size_t trophies = GameData().achievements.size();
    ASSERT_GT(trophies, 21u);
    ASSERT_LT(trophies, 42u);
    auto face = [](int i) { return Cell{256 * (i % 7) + 20 + 4, 256 * (i / 7) + 20 + 108}; };

    const Shot first = Capture(dir, "trophy-sheet-0", "classic");
    ASSERT_EQ(first.width, 1600);
    for (int i = 0; i < 21; ++i) EXPECT_EQ(first.At(face(i).x, face(i).y), 0xFAF5E6u) << "cell " << i;
    EXPECT_EQ(first.At(10, 10), 0xFFFCF0u);

    const Shot second = Capture(dir, "trophy-sheet-1", "classic");
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(second.At(face(i).x, face(i).y), size_t(i) < trophies - 21 ? 0xFAF5E6u : 0xFFFCF0u) << "cell " << i;

    const Shot past = Capture(dir, "trophy-sheet-2", "classic");
    ASSERT_EQ(past.width, 1600);
    for (int y = 0; y < past.height; y += 5)
        for (int x = 0; x < past.width; x += 5) ASSERT_EQ(past.At(x, y), 0xFFFCF0u) << x << "," << y;
}

TEST(TamsekSheets, TheTrophiesScreenDrawsTheCabinet) {
    TempDir dir("tamsek-sheets");
    const Shot shot = Capture(dir, "trophies", "classic");
    ASSERT_EQ(shot.width, 1600);
    // The first card's picture square (locked: the veil is the same colour) and the dimmed
    // room around the cards.
    EXPECT_EQ(shot.At(48 + 6 + 6, 160 + 24 + 48), 0xFAF5E6u);
    EXPECT_EQ(shot.At(20, 880), 0x4A5C53u);
}
