// The shipped town: the pictures the route map and the street view draw from (sizes, frames
// that differ), and the layout the scripts make of each shipped route map (every building cell
// drawn once, several kinds of building, furniture on the streets only).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "Engine/Scripting/Sol.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Ferrant/Render/Renderer.h"

using Ferrant::Renderer;

namespace {

std::filesystem::path Game() { return Vorn::Testing::SourceDir() / "Games/Ferrant"; }

Renderer::DecodedPicture Art(const std::string& name) {
    return Renderer::DecodePicture(Game() / "Art" / (name + ".png"));
}

// The RGBA bytes of one w x h frame of a sheet, row by row.
std::string Frame(const Renderer::DecodedPicture& p, int x, int y, int w, int h) {
    std::string bytes;
    for (int row = y; row < y + h; ++row)
        bytes.append(reinterpret_cast<const char*>(&p.pixels[(size_t(row) * p.width + x) * 4]), size_t(w) * 4);
    return bytes;
}

int Opaque(const std::string& frame) {
    int n = 0;
    for (size_t i = 3; i < frame.size(); i += 4) n += uint8_t(frame[i]) > 0;
    return n;
}

int Differing(const std::string& a, const std::string& b) {
    int n = 0;
    for (size_t i = 0; i < a.size(); i += 4) n += std::memcmp(&a[i], &b[i], 4) != 0;
    return n;
}

// Rows of a frame that hold any ink, so a frame's height on screen.
int InkRows(const std::string& frame, int w) {
    int top = -1, bottom = -1;
    for (size_t i = 3; i < frame.size(); i += 4)
        if (uint8_t(frame[i]) > 0) {
            const int row = int(i / 4) / w;
            if (top < 0) top = row;
            bottom = row;
        }
    return top < 0 ? 0 : bottom - top + 1;
}

}  // namespace

// The sizes the scripts read the sheets at; the old pictures keep theirs.
TEST(FerrantTown, ShippedPicturesHaveTheSizesTheScriptsRead) {
    const std::map<std::string, std::pair<int, int>> sizes = {
        {"tiles", {80, 16}},     {"courier", {128, 16}}, {"town", {240, 480}},     {"ground", {144, 16}},
        {"props", {128, 24}},    {"rider", {96, 96}},    {"facades", {96, 96}},    {"walkers", {128, 192}},
    };
    uintmax_t bytes = 0;
    for (const auto& [name, size] : sizes) {
        SCOPED_TRACE(name);
        const Renderer::DecodedPicture p = Art(name);
        ASSERT_FALSE(p.pixels.empty()) << p.error;
        EXPECT_EQ(p.width, size.first);
        EXPECT_EQ(p.height, size.second);
        bytes += std::filesystem::file_size(Game() / "Art" / (name + ".png"));
    }
    EXPECT_LT(bytes, 200u * 1024) << "pixel art stays small";
}

// The courier pedals in four frames a direction and each frame differs from the next one; the
// rider stands taller than a map tile. The people of the street view step in four frames each
// way too.
TEST(FerrantTown, WalkFramesDifferFromOneToTheNext) {
    struct Sheet {
        const char* name;
        int w, h, rows, frames;
        int minRows;  // ink rows each frame must span
    };
    for (const Sheet& s : {Sheet{"rider", 24, 24, 4, 4, 20}, Sheet{"walkers", 16, 32, 6, 8, 28}}) {
        const Renderer::DecodedPicture p = Art(s.name);
        ASSERT_FALSE(p.pixels.empty()) << p.error;
        for (int row = 0; row < s.rows; ++row)
            for (int f = 0; f < s.frames; ++f) {
                SCOPED_TRACE(std::string(s.name) + " row " + std::to_string(row) + " frame " + std::to_string(f));
                const std::string frame = Frame(p, f * s.w, row * s.h, s.w, s.h);
                EXPECT_GT(Opaque(frame), s.w * s.h / 5);
                EXPECT_GE(InkRows(frame, s.w), s.minRows);
                // The next frame of the same cycle (a walker's cycles are frames 0-3 and 4-7).
                const int cycle = f / 4 * 4, next = cycle + (f - cycle + 1) % 4;
                const std::string following = Frame(p, next * s.w, row * s.h, s.w, s.h);
                EXPECT_GE(Differing(frame, following), 6);
            }
    }
}

// Each kind of building and each façade look is its own picture, not a recolour of one shape
// under the same alpha: the two-row, three-wide pieces of the town sheet differ pairwise, and so
// do the façade looks' window cells.
TEST(FerrantTown, BuildingKindsAndFacadeLooksAreDistinct) {
    const Renderer::DecodedPicture town = Art("town");
    ASSERT_FALSE(town.pixels.empty());
    std::vector<std::string> kinds;
    for (int k = 0; k < 5; ++k) kinds.push_back(Frame(town, 48, k * 2 * 48 + 16, 48, 32));
    for (size_t a = 0; a < kinds.size(); ++a)
        for (size_t b = a + 1; b < kinds.size(); ++b) EXPECT_GT(Differing(kinds[a], kinds[b]), 48 * 32 / 2) << a << " " << b;
    const Renderer::DecodedPicture facades = Art("facades");
    ASSERT_FALSE(facades.pixels.empty());
    for (int a = 0; a < 6; ++a)
        for (int b = a + 1; b < 6; ++b)
            EXPECT_GT(Differing(Frame(facades, 32, a * 16, 16, 16), Frame(facades, 32, b * 16, 16, 16)), 64) << a << " " << b;
}

// The layout town.lua makes of each shipped route: every '#' cell in exactly one building and
// nothing else built on; at least four kinds of building in each town and all five in the
// chapter; furniture only on street cells, never on the start or a door.
TEST(FerrantTown, EachShippedRouteMapIsATownOfSeveralKinds) {
    sol::state lua;
    lua.open_libraries(sol::lib::base, sol::lib::math, sol::lib::string, sol::lib::table);
    sol::table town = lua.safe_script(Vorn::Testing::ReadBytes(Game() / "Scripts/town.lua"), "@town.lua");
    std::set<std::string> chapterKinds;
    for (const char* name : {"harbour", "market"}) {
        SCOPED_TRACE(name);
        sol::table level = lua.safe_script(Vorn::Testing::ReadBytes(Game() / "Scripts/levels" / (std::string(name) + ".lua")));
        sol::table map = level["map"];
        sol::table keep = lua.create_table();
        sol::table start = level["start"];
        keep.add(start);
        sol::table drops = level["drops"];
        for (size_t i = 1; i <= drops.size(); ++i) {
            sol::table drop = drops[i];
            keep.add(drop);
        }
        sol::table layout = town["layout"](map, keep);

        std::vector<std::string> rows;
        for (size_t r = 1; r <= map.size(); ++r) rows.push_back(map[r]);
        std::map<std::pair<int, int>, int> covered;
        std::set<std::string> kinds;
        sol::table buildings = layout["buildings"];
        for (size_t i = 1; i <= buildings.size(); ++i) {
            sol::table b = buildings[i];
            const int c = b["c"], r = b["r"], w = b["w"], h = b["h"];
            EXPECT_TRUE(w >= 1 && w <= 5 && h >= 1 && h <= 2) << w << "x" << h;
            kinds.insert(b.get<std::string>("kind"));
            for (int y = r; y < r + h; ++y)
                for (int x = c; x < c + w; ++x) {
                    ++covered[std::make_pair(x, y)];
                    EXPECT_EQ(rows.at(y).at(x), '#') << x << "," << y;
                }
        }
        for (int y = 0; y < int(rows.size()); ++y)
            for (int x = 0; x < int(rows[y].size()); ++x)
                if (rows[y][x] == '#') {
                    const int times = covered[std::make_pair(x, y)];
                    EXPECT_EQ(times, 1) << x << "," << y;
                }
        EXPECT_GE(kinds.size(), 4u);
        chapterKinds.insert(kinds.begin(), kinds.end());

        std::set<std::string> furniture;
        sol::table props = layout["props"];
        for (size_t i = 1; i <= props.size(); ++i) {
            sol::table p = props[i];
            const int c = p["c"], r = p["r"];
            furniture.insert(p.get<std::string>("name"));
            EXPECT_EQ(rows.at(r).at(c), '.') << c << "," << r;
            for (size_t k = 1; k <= keep.size(); ++k) {
                sol::table cell = keep[k];
                EXPECT_FALSE(cell.get<int>(1) == c && cell.get<int>(2) == r) << "furniture on " << c << "," << r;
            }
        }
        EXPECT_GE(props.size(), 12u);
        EXPECT_GE(furniture.size(), 5u);
    }
    EXPECT_EQ(chapterKinds.size(), 5u);
}
