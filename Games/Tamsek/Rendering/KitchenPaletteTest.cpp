/*
 * Checks that the palettes stored as art data, once converted by KitchenPalette::From, give the
 * same scene colours and settings as the built-in Classic and Warm palettes. It needs no GL
 * context, as it compares values only.
 */
#include <gtest/gtest.h>

#include "Games/Tamsek/Data/Art/Palettes.h"
#include "Games/Tamsek/Rendering/Renderer.h"

using namespace Tamsek;

// The art palettes hold the scene colours by slot; the builders must see them under their uses.
TEST(TamsekKitchenPalette, ArtPalettesMapOntoTheSceneColours) {
    struct Case {
        const char* id;
        KitchenPalette want;
    } cases[] = {{"classic", KitchenPalette::Classic()}, {"warm", KitchenPalette::Warm()}};
    for (const Case& c : cases) {
        // The lookup goes by id, so the order of the stored palettes does not matter.
        const KitchenPalette got = KitchenPalette::From(Palettes::All()[static_cast<size_t>(Palettes::IndexOf(c.id))]);
        // Each pair holds the converted colour and the wanted one, with a name so that a failure
        // tells which use is mapped wrongly.
        const std::pair<const char*, std::pair<glm::vec3, glm::vec3>> colours[] = {
            {"tileA", {got.tileA, c.want.tileA}},           {"tileB", {got.tileB, c.want.tileB}},
            {"brick", {got.brick, c.want.brick}},           {"trim", {got.trim, c.want.trim}},
            {"counterBody", {got.counterBody, c.want.counterBody}}, {"steel", {got.steel, c.want.steel}},
            {"grout", {got.grout, c.want.grout}},           {"stationBody", {got.stationBody, c.want.stationBody}},
            {"stationTop", {got.stationTop, c.want.stationTop}}, {"patioFloor", {got.patioFloor, c.want.patioFloor}},
            {"patioPath", {got.patioPath, c.want.patioPath}}, {"road", {got.road, c.want.road}},
            {"pavement", {got.pavement, c.want.pavement}},  {"kerb", {got.kerb, c.want.kerb}},
            {"ground", {got.ground, c.want.ground}}};
        // The distance covers all three channels together. One 8-bit step is 1/255, about 0.0039,
        // so a single channel off by a full step already fails.
        for (const auto& [name, pair] : colours)
            EXPECT_LT(glm::length(pair.first - pair.second), 0.003f) << c.id << " " << name;
        // This flag decides which boxes a station gets, so a mismatch would change the geometry
        // and not just the colours.
        EXPECT_EQ(got.cabinetDetail, c.want.cabinetDetail) << c.id;
        EXPECT_FLOAT_EQ(got.groutWidth, c.want.groutWidth) << c.id;
    }
}
