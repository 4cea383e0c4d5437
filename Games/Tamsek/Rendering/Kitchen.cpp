/*
 * Turns a kitchen layout into one flat list of coloured triangles, which is either uploaded as the
 * static mesh or handed back to the caller. Both ways go through BuildKitchenInto, which appends
 * through a Builder in a fixed order: street, slab and tiles, walls, patio, props, stations,
 * planters. Colours that vary with the look come from the renderer's palette, so a changed palette
 * shows only after the next build. Boxes are given by centre and full size, with z up and the
 * front of the kitchen at y0.
 */
#include <cmath>

#include "Games/Tamsek/Rendering/Parts.h"
#include "Games/Tamsek/Rendering/Renderer.h"

namespace Tamsek {

namespace {
const glm::vec3 FloorBase{0.46f, 0.36f, 0.28f};
const glm::vec3 DoorGreen{0.2f, 0.43f, 0.36f};
const glm::vec3 FenceGreen{0.24f, 0.39f, 0.32f};
const glm::vec3 Terracotta{0.64f, 0.31f, 0.22f};
const glm::vec3 LeafGreen{0.22f, 0.40f, 0.24f};

glm::vec3 Tint(const Color& c) { return {c.r, c.g, c.b}; }
}  // namespace

void LowWall(Builder& b, const KitchenPalette& palette, const glm::vec2& a, const glm::vec2& c) {
    const glm::vec2 mid = (a + c) * 0.5f;
    const float dx = std::fabs(c.x - a.x), dy = std::fabs(c.y - a.y);
    BoxAt(b, {mid, 0.13f}, {dx + 0.12f, dy + 0.12f, 0.26f}, palette.brick);
    BoxAt(b, {mid, 0.28f}, {dx + 0.16f, dy + 0.16f, 0.05f}, palette.trim);
}

// The Tamsek:: prefix is needed, because inside the class the plain name finds the member and
// hides the free function.
void Renderer::LowWall(Builder& b, const glm::vec2& a, const glm::vec2& c) { Tamsek::LowWall(b, palette, a, c); }

void Renderer::BuildKitchen(const DataSet& dataSet, const Kitchen& kitchen) {
    // The editor rebuilds on every drag: the list keeps its capacity between builds, so a
    // rebuild costs no fresh allocation of several megabytes.
    staticScratch.clear();
    // A kitchen is some 60 000 vertices; the first build then grows the list without copying it.
    staticScratch.reserve(size_t(1) << 16);
    // This only appends, so the clear above is what keeps the previous layout out of the mesh.
    BuildKitchenInto(staticScratch, dataSet, kitchen);
    staticMesh.Upload(staticScratch);
}

// Gives the same vertices as BuildKitchen but in a fresh list, without touching staticScratch or
// the uploaded mesh. It still resets evening.
VertexList Renderer::BuildKitchenVertices(const DataSet& dataSet, const Kitchen& kitchen) {
    VertexList verts;
    BuildKitchenInto(verts, dataSet, kitchen);
    return verts;
}

void Renderer::BuildKitchenInto(VertexList& verts, const DataSet& dataSet, const Kitchen& k) {
    evening = -1;
    Builder b{&verts};
    const float x0 = k.x0, y0 = k.y0, x1 = k.x1, y1 = k.y1;
    const float W = x1 - x0, D = y1 - y0, cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const KitchenPalette& p = palette;

    // Street parts go in first, so the kitchen proper forms the tail of the list and is identical
    // with and without them.
    if (k.streetBackdrop) {
        BuildBackdrop(b, k);
        BuildStreet(b, k);
    }
    // The slab top lies at -0.025, just under the tiles at -0.012, and the slab sticks out 0.11
    // beyond the bounds on each side.
    BoxAt(b, {cx, cy, -0.14f}, {W + 0.22f, D + 0.22f, 0.23f}, FloorBase);

    const glm::mat4 id(1);
    const glm::mat3 nid(1);
    // Tiles sit on the whole-number grid, not on the kitchen's corner. The loop visits a generous
    // range and the centre test decides, so a tile is drawn whole or left out. With x1 = 3.6 tile
    // 3 (centre 3.5) stays and the floor ends at 4; with 3.4 it goes and the floor ends at 3.
    for (int j = static_cast<int>(std::floor(y0)); j <= static_cast<int>(std::ceil(y1)); ++j) {
        for (int i = static_cast<int>(std::floor(x0)); i <= static_cast<int>(std::ceil(x1)); ++i) {
            const float tx = i + 0.5f, ty = j + 0.5f;
            if (!(x0 <= tx && tx <= x1 && y0 <= ty && ty <= y1)) continue;
            const glm::vec3 col = ((i + j) & 1) ? p.tileA : p.tileB;
            const float fi = static_cast<float>(i), fj = static_cast<float>(j), z = -0.012f;
            // Corners are already in scene coordinates, hence the identity matrices. Both
            // triangles run counter-clockwise seen from above.
            b.Triangle({fi, fj, z}, {fi + 1, fj, z}, {fi + 1, fj + 1, z}, {0, 0, 1}, id, nid, col);
            b.Triangle({fi, fj, z}, {fi + 1, fj + 1, z}, {fi, fj + 1, z}, {0, 0, 1}, id, nid, col);
            // Each tile brings grout only for its low x and low y edges; the other two come from
            // its neighbours. The strips top out at -0.001, above the tile, so they are not hidden
            // by it.
            BoxAt(b, {fi + 0.01f, fj + 0.5f, -0.007f}, {p.groutWidth, 1, 0.012f}, p.grout);
            BoxAt(b, {fi + 0.5f, fj + 0.01f, -0.007f}, {1, p.groutWidth, 0.012f}, p.grout);
        }
    }

    const float s = k.service.x;
    // The opening is 1.4 wide around the service point. Without these tests a service point near a
    // corner would still get a wall, because LowWall ignores direction: with x0 = 0 and s = 0.5
    // the left run would go from -0.2 to -0.05.
    if (s - 0.7f > x0) LowWall(b, {s - 0.7f, y0}, {x0 - 0.05f, y0});
    if (x1 > s + 0.7f) LowWall(b, {x1 + 0.05f, y0}, {s + 0.7f, y0});

    if (!k.exterior) {
        LowWall(b, {x1, y1 + 0.05f}, {x1, y0 - 0.05f});
    } else {
        // The door is measured from the back edge y1 and the gate from the front edge y0, so they
        // move with different sides when the kitchen is resized.
        const float d = y1 + k.patioDoorOffset, dw = k.patioDoorWidth;
        const float g = y0 + k.gateOffset, gw = k.gateWidth, gLo = g - gw / 2, gHi = g + gw / 2;
        const float fx = x1 + k.fenceOffset, pw = k.patioWidth;
        // Two runs in place of one leave the door gap of width dw between them.
        LowWall(b, {x1, d - dw / 2}, {x1, y0 - 0.05f});
        LowWall(b, {x1, y1 + 0.05f}, {x1, d + dw / 2});
        for (float o : {-dw / 2 - 0.03f, dw / 2 + 0.03f}) BoxAt(b, {x1, d + o, 0.58f}, {0.14f, 0.12f, 1.16f}, DoorGreen);
        BoxAt(b, {x1, d, -0.01f}, {0.55f, dw - 0.02f, 0.07f}, p.trim);
        BoxAt(b, {x1 + pw / 2, cy, -0.1f}, {pw, D + 0.9f, 0.18f}, p.patioFloor);
        for (float y = y0; y < y1 + 0.3f; y += 0.8f) {
            // Posts inside the gate are left out, its edges included, because the gate posts stand
            // there. With y0 = 0 and a gate from 0.2 to 2.0, the posts at 0.8 and 1.6 go while 0
            // and 2.4 stay.
            if (gLo <= y && y <= gHi) continue;
            BoxAt(b, {fx, y, 0.4f}, {0.06f, 0.06f, 0.8f}, FenceGreen);
        }
        const float spans[2][2] = {{y0, gLo}, {gHi, y1 + 0.45f}};
        for (const auto& span : spans) {
            // A gate that reaches the end of the fence leaves nothing to span on that side; the
            // test keeps out a rail of zero or negative length.
            if (span[1] > span[0])
                BoxAt(b, {fx, (span[0] + span[1]) / 2, 0.7f}, {0.05f, span[1] - span[0], 0.05f}, FenceGreen);
        }
        for (float y : {gLo, gHi}) BoxAt(b, {fx, y, 0.45f}, {0.13f, 0.13f, 0.9f}, DoorGreen);
        // The three path slabs overlap, so their tops step up from 0.016 to 0.017 to 0.019. Equal
        // heights would make the overlaps flicker.
        BoxAt(b, {x1 + 3.1f, g, 0.002f}, {pw - 1.3f, gw - 0.2f, 0.028f}, p.patioPath);
        BoxAt(b, {x1 + 1.3f, (d + g) / 2, 0.003f}, {1.1f, std::fabs(d - g) + 1.5f, 0.028f}, p.patioPath);
        BoxAt(b, {x1 + 0.6f, d, 0.004f}, {1.4f, dw - 0.2f, 0.03f}, p.patioPath);
        for (float y : {y0, y1 + 0.45f}) BoxAt(b, {x1 + pw / 2, y, 0.15f}, {pw, 0.1f, 0.3f}, p.brick);
    }

    BoxAt(b, {cx, y1, 0.1f}, {W + 0.1f, 0.12f, 0.2f}, p.brick);
    BoxAt(b, {x0, cy, 0.1f}, {0.12f, D + 0.1f, 0.2f}, p.brick);

    for (const WallRect& w : k.walls) {
        const glm::vec2 c((w.x0 + w.x1) / 2, (w.y0 + w.y1) / 2);
        // Sizes are plain differences, so unlike LowWall this needs x0 <= x1 and y0 <= y1 in the
        // wall rectangle.
        BoxAt(b, {c, 1.1f}, {w.x1 - w.x0, w.y1 - w.y0, 2.2f}, p.brick);
        BoxAt(b, {c, 2.2f}, {w.x1 - w.x0 + 0.1f, w.y1 - w.y0 + 0.1f, 0.1f}, p.trim);
    }
    for (const SceneProp& prop : k.props) {
        // The position is the centre of the prop, so one standing on the floor has z at half its
        // height.
        BoxAt(b, {prop.position[0], prop.position[1], prop.position[2]}, {prop.size[0], prop.size[1], prop.size[2]},
              {prop.tint[0], prop.tint[1], prop.tint[2]});
    }
    for (const StationPlacement& placement : k.stations) BuildStation(b, dataSet, placement);

    for (float x : {x0 - 0.65f, x1 + 0.65f}) {
        const float y = y0 - 1.8f;
        CylinderAt(b, {x, y, 0.23f}, {0.5f, 0.5f, 0.46f}, Terracotta, 10);
        // Steps of 1.3 radians put the last leaf ball at 5.2, about 1.1 short of a full turn, so
        // five balls spread almost evenly around the pot.
        for (int l = 0; l < 5; ++l)
            SphereAt(b, {x + 0.15f * std::cos(1.3f * l), y + 0.15f * std::sin(1.3f * l), 0.62f}, {0.32f, 0.32f, 0.47f}, LeafGreen,
                     8);
    }
}

// pl.def must be a valid index into data.stations, as it is used unchecked. Main bodies stay
// aligned with the axes; the parts that take th turn with the station.
void Renderer::BuildStation(Builder& b, const DataSet& data, const StationPlacement& pl) {
    const StationDef& def = data.stations[static_cast<size_t>(pl.def)];
    const KitchenPalette& p = palette;
    const float x = pl.x, y = pl.y, th = pl.facing;
    // F points out of the front and S a quarter turn to its left: facing 0 gives F = (1, 0) and S
    // = (0, 1).
    const glm::vec2 F(std::cos(th), std::sin(th)), S(-std::sin(th), std::cos(th)), at(x, y);
    // The cases below are the enum's underlying numbers, so reordering StationKind would change
    // what each station looks like.
    const int kind = static_cast<int>(def.kind);
    const glm::vec3 brass{0.8f, 0.65f, 0.36f}, pullBrass{0.86f, 0.68f, 0.36f}, plateBlack{0.18f, 0.18f, 0.2f};
    const glm::vec3 cream{0.95f, 0.94f, 0.90f};
    auto front = [&](float dist, float z) { return glm::vec3(at + dist * F, z); };
    const glm::vec3 tint = Tint(def.tint);

    // Front panel, handle and plinth are shared by all kinds but 7 and 9, which bring their whole
    // shape in their own case.
    if (kind != 7 && kind != 9) {
        BoxAt(b, front(0.492f, 0.44f), {0.022f, 0.68f, 0.57f}, p.counterBody * 1.2f, th);
        BoxAt(b, front(0.52f, 0.65f), {0.06f, 0.24f, 0.045f}, brass, th);
        BoxAt(b, {x, y, 0.07f}, {0.89f, 0.89f, 0.14f}, p.counterBody * 0.65f);
        if (p.cabinetDetail) {
            // The seams end at 0.511 from the centre, just proud of the panel face at 0.503; any
            // further in and they would vanish inside it.
            BoxAt(b, front(0.505f, 0.58f), {0.012f, 0.66f, 0.022f}, p.counterBody * 0.55f, th);
            BoxAt(b, front(0.505f, 0.37f), {0.012f, 0.022f, 0.4f}, p.counterBody * 0.55f, th);
            for (float o : {-0.07f, 0.07f})
                BoxAt(b, glm::vec3(at + 0.515f * F + o * S, 0.42f), {0.03f, 0.035f, 0.06f}, pullBrass, th);
        }
    }

    switch (kind) {
    case 0: {
        BoxAt(b, {x, y, 0.4f}, {0.9f, 0.9f, 0.8f}, p.counterBody);
        BoxAt(b, {x, y, 0.82f}, {0.95f, 0.95f, 0.08f}, tint);
        // An index of 0 is a real component and a negative one means none. The component wins over
        // the can rack, which wins over the container.
        if (def.component >= 0) {
            FoodMesh(b, data, def.component, {x, y, 0.88f}, 1.5f, 0);
        } else if (def.id == "rack_cans") {
            BoxAt(b, {x, y, 0.93f}, {0.8f, 0.6f, 0.12f}, {0.55f, 0.22f, 0.16f});
            static const glm::vec3 cans[6] = {{0.8f, 0.15f, 0.15f}, {0.2f, 0.6f, 0.3f}, {0.25f, 0.45f, 0.8f},
                                              {0.8f, 0.15f, 0.15f}, {0.2f, 0.6f, 0.3f}, {0.95f, 0.8f, 0.25f}};
            MaterialScope m(b, 0.62f, 0);
            // Three columns and two rows: can 4 has column 4 % 3 - 1 = 0 and row 4 / 3 = 1, so it
            // stands at x, y + 0.12. The cans' undersides meet the crate top at 0.99.
            for (int a = 0; a < 6; ++a)
                CylinderAt(b, {x + ((a % 3) - 1) * 0.22f, y + ((a / 3) - 0.5f) * 0.24f, 1.12f}, {0.15f, 0.15f, 0.26f}, cans[a], 8);
        } else if (def.container >= 0) {
            Dish dish;
            dish.container = def.container;
            DishMesh(b, data, dish, {x - 0.18f, y - 0.12f, 0.86f}, 0);
            DishMesh(b, data, dish, {x + 0.18f, y + 0.15f, 0.86f}, 0);
        }
        break;
    }
    case 1:
    case 2:
    case 3:
    case 6: {
        // The front plate shows the colour of the station's component, or the station's own tint
        // if it has none.
        const glm::vec3 P = def.component >= 0 ? Tint(data.components[static_cast<size_t>(def.component)].tint) : tint;
        BoxAt(b, {x, y, 0.45f}, {0.95f, 0.95f, 0.9f}, p.stationBody);
        BoxAt(b, front(0.535f, 0.42f), {0.04f, 0.39f, 0.23f}, P, th);
        BoxAt(b, {x, y, 0.8f}, {1, 1, 0.14f}, p.stationTop);
        if (p.cabinetDetail) {
            BoxAt(b, front(0.545f, 0.42f), {0.02f, 0.47f, 0.31f}, p.stationBody * 0.62f, th);
            // The plate is drawn again further out because the larger frame ends on the same
            // plane, 0.555, as the first plate. This one reaches 0.562 and the slats 0.571.
            BoxAt(b, front(0.552f, 0.42f), {0.02f, 0.39f, 0.23f}, P, th);
            for (int k = 0; k < 3; ++k) BoxAt(b, front(0.565f, 0.35f + 0.07f * k), {0.012f, 0.36f, 0.018f}, P * 0.62f, th);
            MaterialScope m(b, 0.62f, 0);
            for (float o : {-0.22f, 0.22f})
                BoxAt(b, glm::vec3(at + 0.54f * F + o * S, 0.66f), {0.06f, 0.08f, 0.08f}, p.steel * 0.8f, th);
        }
        // The scope starts only here so that body and top keep the default material; leaving the
        // case restores it.
        MaterialScope m(b, 0.3f, 0);
        CylinderAt(b, {x, y, 0.92f}, {0.7f, 0.7f, 0.06f}, plateBlack, 12);
        break;
    }
    case 4: {
        BoxAt(b, {x, y, 0.45f}, {1, 0.9f, 0.9f}, p.counterBody);
        BoxAt(b, {x, y, 0.93f}, {1.05f, 0.95f, 0.08f}, tint);
        BoxAt(b, {x, y, 1.0f}, {0.7f, 0.55f, 0.06f}, {0.72f, 0.5f, 0.28f});
        MaterialScope m(b, 0.62f, 0);
        BoxAt(b, {x + 0.18f, y + 0.12f, 1.05f}, {0.28f, 0.05f, 0.03f}, p.steel, 0.35f);
        break;
    }
    case 5: {
        BoxAt(b, {x, y, 0.45f}, {1.1f, 1, 0.9f}, {0.55f, 0.38f, 0.22f});
        BoxAt(b, {x, y, 0.93f}, {1.15f, 1.05f, 0.08f}, cream);
        BoxAt(b, {x, y, 0.99f}, {0.65f, 0.62f, 0.05f}, {0.65f, 0.43f, 0.23f});
        MaterialScope m(b, 0.3f, 0);
        CylinderAt(b, {x + 0.42f, y + 0.3f, 1.07f}, {0.12f, 0.12f, 0.22f}, {0.85f, 0.2f, 0.15f}, 10);
        CylinderAt(b, {x + 0.42f, y + 0.05f, 1.05f}, {0.12f, 0.12f, 0.18f}, cream, 10);
        break;
    }
    case 7: {
        BoxAt(b, {x, y, 0.5f}, {1.2f, 0.5f, 1}, p.counterBody);
        BoxAt(b, glm::vec3(at + 0.5f * S, 1.6f), {0.12f, 0.12f, 1.2f}, p.counterBody);
        BoxAt(b, glm::vec3(at - 0.5f * S, 1.6f), {0.12f, 0.12f, 1.2f}, p.counterBody);
        BoxAt(b, {x, y, 2.15f}, {1.3f, 0.15f, 0.1f}, p.counterBody);
        BoxAt(b, {x, y, 1.95f}, {1, 0.06f, 0.3f}, p.counterBody);
        for (int a = 0; a < 8; ++a) {
            const glm::vec3 c = (a % 2 == 0) ? glm::vec3(0.69f, 0.29f, 0.2f) : cream;
            // Eight strips of 0.25, centred from -0.875 to 0.875, make an awning exactly 2 wide.
            BoxAt(b, {x - 0.875f + 0.25f * a, y - 0.25f, 2.25f}, {0.25f, 1, 0.09f}, c);
            BoxAt(b, {x - 0.875f + 0.25f * a, y - 0.73f, 2.16f}, {0.25f, 0.07f, 0.2f}, c);
        }
        break;
    }
    case 8: {
        BoxAt(b, {x, y, 0.42f}, {1, 0.9f, 0.84f}, p.counterBody);
        BoxAt(b, {x, y, 0.86f}, {1.05f, 0.95f, 0.07f}, tint);
        MaterialScope m(b, 0.55f, 0);
        CylinderAt(b, {x + 0.36f, y - 0.3f, 0.91f}, {0.2f, 0.2f, 0.04f}, {0.3f, 0.25f, 0.15f}, 10);
        SphereAt(b, {x + 0.36f, y - 0.3f, 0.96f}, {0.13f, 0.13f, 0.09f}, {0.8f, 0.6f, 0.2f}, 10);
        break;
    }
    case 9: {
        MaterialScope m(b, 0.34f, 0);
        CylinderAt(b, {x, y, 0.35f}, {0.55f, 0.55f, 0.7f}, tint, 8);
        CylinderAt(b, {x, y, 0.72f}, {0.62f, 0.62f, 0.08f}, tint * 0.8f, 8);
        break;
    }
    // An unlisted kind is not an error: it gets just the shared front, handle and plinth from
    // above.
    default:
        break;
    }
}

}  // namespace Tamsek
