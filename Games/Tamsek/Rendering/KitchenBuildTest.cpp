// Static kitchen, stations, food, dishes and traffic, built on small fixture layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include "Engine/Graphics/GlTestFixture.h"
#include "Games/Tamsek/Rendering/Renderer.h"

using namespace Tamsek;

namespace {

// For colours that went through a multiplication, where exact equality could fail on rounding.
bool Near(const glm::vec3& a, const glm::vec3& b, float eps = 1e-5f) { return glm::length(a - b) < eps; }

// Starts inside out, so the first point sets both corners. With no points lo stays at 1e9 and hi
// at -1e9, which is why tests for absence look at count.
struct Extent {
    glm::vec3 lo{1e9f}, hi{-1e9f};
    size_t count = 0;
    void Add(const glm::vec3& p) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
        ++count;
    }
};

// Measures the vertices that match, not whole triangles, so a fully matched box counts 36.
template <class Pred>
Extent Where(const VertexList& v, Pred pred) {
    Extent e;
    for (const auto& x : v)
        if (pred(x)) e.Add(x.position);
    return e;
}

// A bare layout with the street off and the service point in the middle of the front edge, so each
// test switches on only what it checks.
Kitchen Plain(float x0, float y0, float x1, float y1) {
    Kitchen k;
    k.x0 = x0, k.y0 = y0, k.x1 = x1, k.y1 = y1;
    k.streetBackdrop = false;
    k.service = {(x0 + x1) / 2, y0};
    return k;
}

// Tile triangles are the only geometry lying exactly at z = -0.012 with an up normal.
bool IsTile(const Vertex& v) { return v.position.z == -0.012f && v.normal == glm::vec3(0, 0, 1); }

// Every test gets a new renderer and an empty DataSet, and adds the stations, components or
// containers it needs itself.
class TamsekKitchenBuild : public Vorn::Testing::GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        if (!context_) return;
        renderer = std::make_unique<Renderer>();
    }
    void TearDown() override {
        // The renderer goes before the base class tears down, so that its GL objects are released
        // while the context still exists.
        renderer.reset();
        GlFixture::TearDown();
    }
    std::unique_ptr<Renderer> renderer;
    DataSet data;
};

}  // namespace

TEST_F(TamsekKitchenBuild, FloorTilesFollowTheBounds) {
    const KitchenPalette& p = renderer->palette;
    VertexList v = renderer->BuildKitchenVertices(data, Plain(0, 0, 8, 8));
    // Eight by eight tiles of two triangles each. The loop in the build also visits index 8, but
    // its centre 8.5 lies outside.
    EXPECT_EQ(Where(v, IsTile).count, 64u * 6);
    // Finds a tile by the first two corners of its first triangle. The second triangle starts at
    // the same corner but goes on to the diagonal one, so it cannot match. A missing tile gives
    // -1, which no palette colour equals.
    auto tileAt = [&](float x, float y) {
        for (size_t i = 0; i + 2 < v.size(); i += 3)
            if (IsTile(v[i]) && v[i].position == glm::vec3(x, y, -0.012f) && v[i + 1].position == glm::vec3(x + 1, y, -0.012f))
                return v[i].color;
        return glm::vec3(-1);
    };
    EXPECT_EQ(tileAt(0, 0), p.tileB);
    EXPECT_EQ(tileAt(1, 0), p.tileA);
    EXPECT_EQ(tileAt(0, 1), p.tileA);

    struct Case {
        float x1;
        float floorMinX, floorMaxX;
    } cases[] = {{3.6f, 0, 4}, {3.4f, 0, 3}};
    // The left bound 0.2 lies before the centre 0.5 of tile 0, so that tile is kept whole and the
    // floor starts at 0 in both cases.
    for (const Case& c : cases) {
        VertexList w = renderer->BuildKitchenVertices(data, Plain(0.2f, 0, c.x1, 2));
        const Extent tiles = Where(w, IsTile);
        EXPECT_EQ(tiles.lo.x, c.floorMinX) << c.x1;
        EXPECT_EQ(tiles.hi.x, c.floorMaxX) << c.x1;
    }
}

TEST_F(TamsekKitchenBuild, FrontWallsLeaveTheServiceOpening) {
    const glm::vec3 brick = renderer->palette.brick;
    // Takes the top edge of the front brick at z 0.26. The side wall has the same height, but its
    // end lies at y -0.11 and falls outside the 0.07 band.
    auto front = [&](const Vertex& x) { return x.color == brick && std::fabs(x.position.y) < 0.07f && std::fabs(x.position.z - 0.26f) < 1e-5f; };
    Kitchen k = Plain(0, 0, 8, 8);
    k.service = {4, 0};
    VertexList v = renderer->BuildKitchenVertices(data, k);
    const Extent all = Where(v, front);
    // The runs start 0.05 outside the bounds and the brick adds 0.06, hence 0.11 on both sides.
    EXPECT_NEAR(all.lo.x, -0.11f, 1e-5f);
    EXPECT_NEAR(all.hi.x, 8.11f, 1e-5f);
    EXPECT_EQ(Where(v, [&](const Vertex& x) { return front(x) && x.position.x > 3.37f && x.position.x < 4.63f; }).count, 0u);
    // The left run ends at 4 - 0.7 = 3.3 plus the 0.06 overhang.
    EXPECT_NEAR(Where(v, [&](const Vertex& x) { return front(x) && x.position.x < 4; }).hi.x, 3.36f, 1e-5f);

    // Now s - 0.7 = -0.2 lies left of the kitchen, so only the right run remains, from 1.2 less
    // the 0.06 overhang.
    k.service = {0.5f, 0};
    v = renderer->BuildKitchenVertices(data, k);
    EXPECT_NEAR(Where(v, front).lo.x, 1.14f, 1e-5f);  // nothing left of the opening
}

TEST_F(TamsekKitchenBuild, PatioUsesTheDataDefaults) {
    Kitchen k = Plain(0, 0, 8, 8);
    k.exterior = true;
    VertexList v = renderer->BuildKitchenVertices(data, k);
    const glm::vec3 doorGreen{0.2f, 0.43f, 0.36f}, fenceGreen{0.24f, 0.39f, 0.32f};
    // door posts either side of y 6.2, 2 m apart plus the post offsets
    const Extent door = Where(v, [&](const Vertex& x) { return x.color == doorGreen && std::fabs(x.position.x - 8) < 0.1f; });
    EXPECT_NEAR((door.lo.y + door.hi.y) / 2, 6.2f, 1e-4f);
    // The post centres stand 0.03 outside the 2 m opening on each side, and each post is 0.12
    // wide.
    EXPECT_NEAR(door.hi.y - door.lo.y, 2 + 0.06f + 0.12f, 1e-4f);
    // fence posts at x 12.94, none inside the gate (0.2 to 2.0)
    const Extent posts = Where(v, [&](const Vertex& x) { return x.color == fenceGreen && x.position.z > 0.75f; });
    EXPECT_NEAR((posts.lo.x + posts.hi.x) / 2, 12.94f, 1e-4f);
    // The height filter keeps only post tops at 0.8, since the rails end at 0.725. Posts at y 0
    // and 2.4 lie clear of the tested range, while those at 0.8 and 1.6 would fall in it.
    EXPECT_EQ(Where(v, [&](const Vertex& x) {
                  return x.color == fenceGreen && x.position.z > 0.75f && x.position.y > 0.1f && x.position.y < 2.1f;
              }).count,
              0u);
    // Door and gate posts share a colour, so x tells them apart: the door is at 8, the gate near
    // 12.94.
    const Extent gate = Where(v, [&](const Vertex& x) { return x.color == doorGreen && x.position.x > 12; });
    EXPECT_NEAR(gate.lo.y, 0.2f - 0.065f, 1e-4f);
    EXPECT_NEAR(gate.hi.y, 2.0f + 0.065f, 1e-4f);
    const Extent floor = Where(v, [&](const Vertex& x) { return x.color == renderer->palette.patioFloor; });
    EXPECT_NEAR(floor.lo.x, 8, 1e-4f);
    EXPECT_NEAR(floor.hi.x, 13.8f, 1e-4f);
}

TEST_F(TamsekKitchenBuild, StreetPartsOnlyWithTheBackdropAndBuildsRepeatExactly) {
    Kitchen k = Plain(0, 0, 8, 6);
    const VertexList bare = renderer->BuildKitchenVertices(data, k);
    // Even without the street the planters stand outside the walls, reaching to about x -0.96, so
    // the limit is not 0.
    EXPECT_GT(Where(bare, [](const Vertex&) { return true; }).lo.x, -3);
    k.streetBackdrop = true;
    const VertexList street = renderer->BuildKitchenVertices(data, k);
    EXPECT_LT(Where(street, [](const Vertex&) { return true; }).lo.x, -40);
    ASSERT_GT(street.size(), bare.size());
    // the kitchen itself follows the street parts unchanged
    EXPECT_EQ(std::memcmp(street.data() + (street.size() - bare.size()), bare.data(), bare.size() * sizeof(Vertex)), 0);
    const VertexList again = renderer->BuildKitchenVertices(data, k);
    ASSERT_EQ(again.size(), street.size());
    // A bitwise match, so a build that depended on chance or on leftovers of the one before would
    // fail.
    EXPECT_EQ(std::memcmp(again.data(), street.data(), street.size() * sizeof(Vertex)), 0);

    // Calls the backdrop builder alone, so the kerb pieces can be counted without the rest of the
    // kitchen.
    VertexList kerbs;
    Builder b{&kerbs};
    renderer->BuildBackdrop(b, k);
    const float edge = -3.35f;
    const Extent along = Where(kerbs, [&](const Vertex& x) {
        return x.color == renderer->palette.kerb && std::fabs(x.position.y - edge) < 0.1f;
    });
    // Fourteen kerb boxes of 36 vertices lie along this edge.
    EXPECT_EQ(along.count, 14u * 36);
    renderer->BuildKitchen(data, k);
    // The uploaded mesh must hold as many vertices as the list built on the CPU for the same
    // layout.
    EXPECT_EQ(renderer->staticMesh.count, static_cast<int32_t>(street.size()));
    EXPECT_EQ(renderer->evening, -1);
}

TEST_F(TamsekKitchenBuild, PotStationsGainTheirDetailsInTheWarmLook) {
    StationDef pot;
    pot.id = "pot_test";
    pot.kind = StationKind::Pot;
    pot.tint = {0.5f, 0.4f, 0.3f};
    data.stations.push_back(pot);
    const StationPlacement at{0, 2, 2, 0};
    struct Case {
        KitchenPalette palette;
        size_t boxes;
    } cases[] = {{KitchenPalette::Classic(), 6}, {KitchenPalette::Warm(), 17}};
    for (const Case& c : cases) {
        renderer->palette = c.palette;
        VertexList v;
        Builder b{&v};
        renderer->BuildStation(b, data, at);
        // The extra 144 vertices are the hob plate, a cylinder of 12 segments with 12 vertices
        // each.
        EXPECT_EQ(v.size(), c.boxes * 36 + 12 * 12) << c.boxes;
        // The material scopes inside the station must have restored the builder's default by the
        // time it returns.
        EXPECT_EQ(b.material, glm::vec2(0, 0));
        // the hob plate is last and matte-sheened
        EXPECT_EQ(v.back().material, glm::vec2(0.3f, 0));
    }
}

TEST_F(TamsekKitchenBuild, FoodFallsBackToTheGenericLump) {
    // The two ids differ only in case: "Tea" must get the generic lump in its own tint, while
    // "tea" has a shape of its own made of three boxes.
    data.components.push_back({"Tea", "Tea", {0.2f, 0.4f, 0.6f}});
    data.components.push_back({"tea", "tea", {0.2f, 0.4f, 0.6f}});
    struct Case {
        int32_t component;
        glm::vec3 body, cap;
        // The lump is a box of 36 vertices with a ball of 8 by 4 patches on top. The ball is the
        // body colour times 1.12, so grey 0.8 becomes 0.896.
        size_t verts;
    } cases[] = {{-1, glm::vec3(0.8f), glm::vec3(0.896f), 36 + 8 * 4 * 6},
                 {0, {0.2f, 0.4f, 0.6f}, glm::vec3(0.2f, 0.4f, 0.6f) * 1.12f, 36 + 8 * 4 * 6},
                 {1, {0.5f, 0.1f, 0.1f}, {0.93f, 0.88f, 0.7f}, 3 * 36}};
    for (const Case& c : cases) {
        VertexList v;
        Builder b{&v};
        renderer->FoodMesh(b, data, c.component, {0, 0, 0.88f}, 1.5f, 0);
        ASSERT_EQ(v.size(), c.verts) << c.component;
        EXPECT_TRUE(Near(v.front().color, c.body)) << c.component;
        EXPECT_TRUE(Near(v.back().color, c.cap)) << c.component;
    }
    VertexList v;
    Builder b{&v};
    renderer->FoodMesh(b, data, -1, {0, 0, 0.88f}, 1.5f, 0);
    Extent box;
    // The first 36 vertices are the lump's box. It stands on the given height: 0.88 plus half of
    // 0.42 puts its centre at 1.09.
    for (size_t i = 0; i < 36; ++i) box.Add(v[i].position);
    EXPECT_NEAR((box.lo.z + box.hi.z) / 2, 1.09f, 1e-5f);
    EXPECT_NEAR(box.hi.x - box.lo.x, 0.51f, 1e-5f);
    EXPECT_NEAR(box.hi.z - box.lo.z, 0.42f, 1e-5f);
}

TEST_F(TamsekKitchenBuild, DishLayersStackAndLidsPop) {
    data.components.push_back({"a", "a", {1, 0, 0}});
    data.components.push_back({"b", "b", {0, 1, 0}});
    data.containers.push_back({"bowl", "bowl", {0.5f, 0.5f, 0.5f}, 1});
    data.containers.push_back({"small", "small", {0.5f, 0.5f, 0.5f}, 0.5f});
    Dish dish;
    dish.id = 7;
    dish.container = 0;
    // Two units of the first component and one of the second; a unit is 0.028 thick, so the layers
    // measure 0.056 and 0.028.
    dish.contents = {{0, 2}, {1, 1}};
    VertexList v;
    Builder b{&v};
    renderer->DishMesh(b, data, dish, {0, 0, 0}, 0);
    ASSERT_EQ(v.size(), 3u * 120);
    const Extent a = Where(v, [](const Vertex& x) { return x.color == glm::vec3(1, 0, 0); });
    const Extent bb = Where(v, [](const Vertex& x) { return x.color == glm::vec3(0, 1, 0); });
    EXPECT_NEAR(a.lo.z, 0.1f, 1e-5f);
    EXPECT_NEAR(a.hi.z - a.lo.z, 0.056f, 1e-5f);
    // The second layer begins exactly where the first ends, without gap or overlap.
    EXPECT_NEAR(bb.lo.z, a.hi.z, 1e-5f);
    EXPECT_NEAR(bb.hi.z - bb.lo.z, 0.028f, 1e-5f);

    Dish small;
    small.container = 1;
    v.clear();
    renderer->DishMesh(b, data, small, {0, 0, 0}, 0);
    EXPECT_NEAR(Where(v, [](const Vertex&) { return true; }).hi.x, 0.27f, 1e-4f);  // f = 0.9

    const glm::vec3 lidCream{0.95f, 0.9f, 0.8f};
    // The contents start at 0.1 and are three units high, which puts the top of the food at 0.184;
    // a resting lid is centred 0.05 above it.
    const float top = 0.1f + 0.084f, restSize = 2.2f * 0.3f;
    struct Case {
        bool boxedNow;
        float after;
        float size, lift;  // size 0: no lid
    } cases[] = {{true, 0.11f, 1.0875f, 0.0625f}, {false, 0.11f, 0.25f, 0.225f}, {true, 0.22f, 1, 0}, {false, 0.22f, 0, 0}};
    for (const Case& c : cases) {
        // The clock must be set back before the toggle is collected, because the toggle stores the
        // current time and the lid is posed by the time passed since then.
        renderer->time = 0;
        renderer->CollectBoxToggle(dish.id, c.boxedNow);
        renderer->time = c.after;
        dish.boxed = c.boxedNow;
        v.clear();
        renderer->DishMesh(b, data, dish, {0, 0, 0}, 0);
        const Extent lid = Where(v, [&](const Vertex& x) { return x.color == lidCream; });
        if (c.size == 0) {
            EXPECT_EQ(lid.count, 0u);
            continue;
        }
        ASSERT_EQ(lid.count, 36u) << c.after;
        EXPECT_NEAR(lid.hi.x - lid.lo.x, restSize * c.size, 1e-4f) << c.boxedNow << c.after;
        EXPECT_NEAR((lid.lo.z + lid.hi.z) / 2, top + 0.05f + c.lift, 1e-4f) << c.boxedNow << c.after;
    }
}

TEST(TamsekTraffic, SlotsAreAPureFunctionOfLaneAndNumber) {
    int occupied = 0;
    for (int i = 0; i < 10000; ++i) occupied += TrafficSlotOf(0, i).occupied ? 1 : 0;
    // The slots are computed, not drawn at random, so this share is the same on every run and the
    // tolerance cannot make the test flaky.
    EXPECT_NEAR(occupied / 10000.0, 0.58, 0.02);
    // Each limit belongs to the model that starts there: 0.3399 is still model 0, 0.34 is already
    // model 1.
    EXPECT_EQ(TrafficModel(0.3399f), 0);
    EXPECT_EQ(TrafficModel(0.34f), 1);
    EXPECT_EQ(TrafficModel(0.62f), 2);
    EXPECT_EQ(TrafficModel(0.76f), 3);
    EXPECT_EQ(TrafficModel(0.9199f), 3);
    EXPECT_EQ(TrafficModel(0.92f), 4);
    EXPECT_NE(TrafficHash(0, 5), TrafficHash(1, 5));  // same slot number, other lane
}

TEST_F(TamsekKitchenBuild, TrafficRepeatsForTheSameClockAndKeepsToItsWindow) {
    const StreetState street{0.5f, true};
    auto lane = [&](float t, float from) {
        VertexList v;
        Builder b{&v};
        b.maxSegments = 6;
        renderer->time = t;
        // With an identity matrix only points between -1 and 1 count as on screen, which makes a
        // small window around the origin.
        renderer->viewProj = glm::mat4(1);
        // a lane through the origin, so only vehicles near it are on screen
        renderer->TrafficLane(b, 0, {-13.9f, 0}, {1, 0}, 80, 4, from, 66, street);
        return v;
    };
    // The same clock must give the same bytes, so a lane may not carry state over from one draw to
    // the next.
    const VertexList a = lane(31.7f, 0), c = lane(31.7f, 0);
    ASSERT_EQ(a.size(), c.size());
    EXPECT_EQ(std::memcmp(a.data(), c.data(), a.size() * sizeof(Vertex)), 0);

    // put an occupied slot's vehicle exactly 13.9 m along the lane
    int slot = 20;
    while (!TrafficSlotOf(0, slot).occupied) ++slot;
    // At 4 m/s the vehicle needs 13.9 / 4 = 3.475 s after its start to reach the origin, as the
    // lane begins at x -13.9.
    const float t = TrafficSlotOf(0, slot).startTime + 13.9f / 4;
    // Only the start of the window changes. From 13.85 the vehicle at 13.9 is drawn; from 13.95 it
    // is cut off, just as from 14.
    EXPECT_GT(lane(t, 13.85f).size(), lane(t, 14).size());
    EXPECT_EQ(lane(t, 13.95f).size(), lane(t, 14).size());
}

TEST_F(TamsekKitchenBuild, ExteriorLanesGlowTowardsEveningAndKeepTheSegmentCap) {
    EXPECT_FLOAT_EQ(Renderer::StreetFor(0.1f, false).glow, 0);
    // The glow rises gradually: none at 0.1, half at 0.28 and full at 0.5.
    EXPECT_FLOAT_EQ(Renderer::StreetFor(0.28f, false).glow, 0.5f);
    EXPECT_FLOAT_EQ(Renderer::StreetFor(0.5f, true).glow, 1);
    EXPECT_TRUE(Renderer::StreetFor(0.5f, true).waveFlags);

    Kitchen k = Plain(0, 0, 8, 6);
    // an overhead view of the whole street corner
    renderer->viewProj = glm::ortho(-40.0f, 40.0f, -40.0f, 40.0f, 0.1f, 80.0f) *
                         glm::lookAt(glm::vec3(4, 3, 30), glm::vec3(4, 3, 0), glm::vec3(0, 1, 0));
    VertexList v;
    Builder b{&v};
    renderer->DrawExterior(b, k, 0.5f, false);
    EXPECT_TRUE(v.empty());  // no street backdrop, no traffic
    k.streetBackdrop = true;
    size_t total = 0;
    // Eight moments from 0 to 52.5 s, so the checks meet different sets of vehicles.
    for (float t = 0; t < 60; t += 7.5f) {
        v.clear();
        renderer->time = t;
        renderer->DrawExterior(b, k, 0.5f, false);
        total += v.size();
        // The lanes may lower the segment limit and change the material while drawing, but the
        // shared builder must come back with 64 and the default.
        EXPECT_EQ(b.maxSegments, 64);
        EXPECT_EQ(b.material, glm::vec2(0, 0));
        bool lampSeen = false;
        // Full evening lamps reach 0.92 x 0.9 = 0.828, just over this limit.
        for (const auto& x : v) lampSeen = lampSeen || x.material.y > 0.8f;
        if (!v.empty()) EXPECT_TRUE(lampSeen) << t;  // full evening: lamps at 0.92 x 0.9
    }
    // Keeps the loop from passing on empty frames alone, since the lamp check skips those.
    EXPECT_GT(total, 0u);
}

TEST_F(TamsekKitchenBuild, BoxEventsFeedTheLidAnimation) {
    SimEvent e;
    e.kind = EvBoxed;
    e.a = 12;
    e.b = 1;
    renderer->time = 3;
    renderer->CollectEvents(e);
    // An event of another kind must leave no entry, so the map still holds only dish 12.
    e.kind = 3;
    e.a = 13;
    renderer->CollectEvents(e);
    ASSERT_EQ(renderer->boxToggles.size(), 1u);
    // The toggle is filed under the event's a with the renderer's time at that moment; b says
    // whether the dish is now boxed.
    EXPECT_EQ(renderer->boxToggles[12].time, 3);
    EXPECT_TRUE(renderer->boxToggles[12].boxed);
}

TEST_F(TamsekKitchenBuild, GuestLabelsSortTopOfScreenFirstAndStably) {
    Kitchen k = Plain(0, 0, 8, 8);
    // The camera looks straight down with +y as up, so a larger y means higher on screen.
    renderer->viewProj = glm::ortho(-5.0f, 5.0f, -5.0f, 5.0f, 0.1f, 50.0f) *
                         glm::lookAt(glm::vec3(4, 4, 20), glm::vec3(4, 4, 0), glm::vec3(0, 1, 0));
    k.exterior = true;
    k.tables.push_back({10, 6});
    // guests 0 and 2 stand at the patio gate (low on screen), guest 1 has reached its seat
    std::vector<Sim::WalkState> guests(3);
    for (int i = 0; i < 3; ++i) {
        // The customer number records the original order, so the checks after the sort can tell
        // the two guests at the gate apart.
        guests[i].customer = i;
        guests[i].table = 0;
        guests[i].progress = i == 1 ? 1.0f : 0.0f;
    }
    // Stable sorting alone keeps guests 0 and 2 in order: they stand at the same height, so the
    // comparison puts neither first.
    std::stable_sort(guests.begin(), guests.end(),
                     [&](const Sim::WalkState& a, const Sim::WalkState& b) { return renderer->GuestLabelAbove(k, a, b); });
    EXPECT_EQ(guests[0].customer, 1);
    EXPECT_EQ(guests[1].customer, 0);  // equal heights keep their order
    EXPECT_EQ(guests[2].customer, 2);
    // A sort comparison must be false for equal elements, otherwise the order is not a valid one
    // for std::stable_sort.
    EXPECT_FALSE(renderer->GuestLabelAbove(k, guests[1], guests[2]));
}
