// The town as the built vorn draws it, hidden: the route map's buildings, furniture and rider,
// and the people walking along the 3D street.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Engine/Testing/Screenshot.h"
#include "Engine/Testing/TestSupport.h"

namespace {

Vorn::Testing::Screenshot Shot(const std::string& start, int frames, std::vector<std::string> more = {}) {
    Vorn::Testing::TempDir dir("ferrant-town");
    std::vector<std::string> args{"--game", "ferrant", "--hidden", "--no-crash-upload", "--window-size", "1280x720",
                                  "--frames", std::to_string(frames), "--screenshot", (dir / "s.ppm").string(),
                                  "--game-arg", "ferrant.start=" + start};
    args.insert(args.end(), more.begin(), more.end());
    const Vorn::Testing::ProcessResult r = Vorn::Testing::RunVorn(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return Vorn::Testing::ReadScreenshot(dir / "s.ppm");
}

// How many pixels of the shot have each colour.
std::map<uint32_t, int> Count(const Vorn::Testing::Screenshot& shot, const std::set<uint32_t>& colours, int y0 = 0) {
    std::map<uint32_t, int> n;
    for (int y = y0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (colours.count(shot.At(x, y))) ++n[shot.At(x, y)];
    return n;
}

}  // namespace

// The map is pixel art shown whole at four times, so the pictures' own colours come through: a
// wall colour of each kind of building, the furniture's colours and the rider's jacket and
// helmet, the rider more than a tile tall.
TEST(FerrantTownE2E, TheRouteMapShowsBuildingKindsFurnitureAndTheRider) {
    const Vorn::Testing::Screenshot shot = Shot("route", 90, {"--game-arg", "ferrant.autoplay=1"});
    ASSERT_FALSE(shot.pixels.empty());
    const std::map<std::string, std::set<uint32_t>> walls = {
        {"terrace", {0x8E4434, 0x9C744C}}, {"shop", {0xC83C34, 0x2E7A5A}}, {"flats", {0x8C949C, 0xB49C84}},
        {"warehouse", {0x3C6C64, 0x8A4630}}, {"chapel", {0xA8A08E, 0x9A9A94}}};
    int kinds = 0;
    for (const auto& [kind, colours] : walls) {
        int n = 0;
        for (const auto& [colour, count] : Count(shot, colours, 100)) n += count;
        kinds += n > 16 * 16 * 4;  // at least a tile's worth on screen
        if (n <= 16 * 16 * 4) ADD_FAILURE() << kind << " walls: " << n << " pixels";
    }
    EXPECT_GE(kinds, 4);
    // Lamp glass, leaves, post-box red, bin green, bench wood.
    const std::map<uint32_t, int> furniture = Count(shot, {0xFFF0B4, 0x448844, 0xC02C26, 0x3A5A44, 0x9A6A3A}, 100);
    EXPECT_GE(furniture.size(), 4u);

    int x0 = shot.width, y0 = shot.height, x1 = -1, y1 = -1;
    for (int y = 100; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (shot.At(x, y) == 0x2C6CD8 || shot.At(x, y) == 0xE84C3C)
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    ASSERT_GE(x1, 0) << "no rider on the map";
    EXPECT_GE(y1 - y0 + 1, 10 * 4) << "the rider's helmet to jacket, in screen pixels";
    EXPECT_LT(x1 - x0, 24 * 4) << "one rider";
}

// People walk along the pavement and the quay in their coats' colours (the scene's fog mixes in
// the sky's colour in quarter steps); where they are follows from the frame count alone, so two
// runs of as many frames show them in the same places and a later frame elsewhere.
TEST(FerrantTownE2E, PassersByWalkTheStreetTheSameInEveryRun) {
    const uint32_t fog = 0x9AD0E8;
    std::vector<std::pair<uint32_t, int>> coats;  // (fogged colour, person)
    const std::vector<uint32_t> coat = {0xC83C8C, 0x2AA096, 0xE08C24, 0x7C4CC0, 0x5C9C2C, 0xD0C42C};
    for (int person = 0; person < int(coat.size()); ++person)
        for (double f : {0.0, 0.25, 0.5}) {
            uint32_t mixed = 0;
            for (int shift : {16, 8, 0})
                mixed |= uint32_t((coat[person] >> shift & 0xFF) * (1 - f) + (fog >> shift & 0xFF) * f + 0.5) << shift;
            coats.push_back({mixed, person});
        }
    auto person = [&](uint32_t c) {
        for (const auto& [mixed, who] : coats) {
            bool near = true;
            for (int shift : {16, 8, 0}) near = near && std::abs(int(c >> shift & 0xFF) - int(mixed >> shift & 0xFF)) <= 3;
            if (near) return who;
        }
        return -1;
    };
    auto where = [&](const Vorn::Testing::Screenshot& shot) {
        std::vector<int> at;
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x)
                if (person(shot.At(x, y)) >= 0) at.push_back(y * shot.width + x);
        return at;
    };
    const Vorn::Testing::Screenshot a = Shot("street", 150), b = Shot("street", 150), c = Shot("street", 260);
    ASSERT_FALSE(a.pixels.empty());
    std::map<int, int> seen;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (const int who = person(a.At(x, y)); who >= 0) ++seen[who];
    int people = 0;
    for (const auto& [who, n] : seen) people += n >= 30;
    EXPECT_GE(people, 2) << "at least two passers-by in sight";
    EXPECT_EQ(where(a), where(b));
    EXPECT_NE(where(a), where(c));
}
