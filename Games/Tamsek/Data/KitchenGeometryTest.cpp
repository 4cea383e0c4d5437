// The shared kitchen layout queries.
#include "Games/Tamsek/Data/KitchenGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Tamsek {
namespace {

void ExpectRect(const WallRect& r, float x0, float y0, float x1, float y1) {
    EXPECT_FLOAT_EQ(r.x0, x0);
    EXPECT_FLOAT_EQ(r.y0, y0);
    EXPECT_FLOAT_EQ(r.x1, x1);
    EXPECT_FLOAT_EQ(r.y1, y1);
}

TEST(KitchenGeometry, ObstaclesWithAndWithoutPatio) {
    Kitchen k;
    auto plain = Obstacles(k);
    // Fatal, because the indexing below would read past the end of a shorter list.
    ASSERT_EQ(plain.size(), 4u);
    // The default room spans 0 to 8 on both axes and its 0.2 thick walls lie outside that span.
    // The first strip runs from -0.2 to 8.2 in x, so it also fills both corners at the low y side.
    ExpectRect(plain[0], -0.2f, -0.2f, 8.2f, 0);
    ExpectRect(plain[1], -0.2f, 0, 0, 8.2f);
    ExpectRect(plain[2], 0, 8, 8, 8.2f);
    ExpectRect(plain[3], 8, 0, 8.2f, 8);
    k.exterior = true;
    k.walls = {{1, 1, 2, 2}};
    auto patio = Obstacles(k);
    ASSERT_EQ(patio.size(), 8u);
    // The kitchen's own wall is expected at index 0, which leaves seven more rectangles at 1 to 7.
    ExpectRect(patio[0], 1, 1, 2, 2);
    EXPECT_FLOAT_EQ(patio[4].y1, 5.2f);
    EXPECT_FLOAT_EQ(patio[5].y0, 7.2f);
    EXPECT_FLOAT_EQ(patio[6].x0, 12.94f - 0.06f);
    EXPECT_FLOAT_EQ(patio[6].y1, 0.2f);
    // Rectangle 6 ends at y 0.2 and rectangle 7 starts at y 2.0, so 1.8 stays open between them.
    EXPECT_FLOAT_EQ(patio[7].y0, 2.0f);
    EXPECT_FLOAT_EQ(patio[7].y1, 8.45f);
}

TEST(KitchenGeometry, QueueRoutesAndGuestPoints) {
    Kitchen k;
    // Slot and expected end point of its route. From slot 0 to 2 the line moves 1.05 in y; from 1
    // to 3 it moves 1.45, and slot 9 is back at y 6.5 but 1.05 further out in x.
    const std::pair<int, Point> spots[] = {{0, {1.3f, -1.85f}}, {2, {1.3f, -2.9f}}, {1, {-1.15f, 6.5f}},
                                           {3, {-1.15f, 5.05f}}, {9, {-2.2f, 6.5f}}};
    for (auto [slot, p] : spots) {
        const QueueRoute q = QueuePath(k, slot);
        EXPECT_NEAR(q.p2.x, p.x, 1e-5f) << slot;
        EXPECT_NEAR(q.p2.y, p.y, 1e-5f) << slot;
    }
    GuestFields g;
    // Progress outside 0 to 1 is expected to stop at the ends of the route: -1 gives the first
    // point, 2 the last.
    g.progress = -1;
    const QueueRoute q = QueuePath(k, 0);
    EXPECT_FLOAT_EQ(GuestPathPoint(k, g).x, q.p0.x);
    g.progress = 2;
    EXPECT_FLOAT_EQ(GuestPathPoint(k, g).y, q.p2.y);
    k.tables = {{12, 2}, {12, 5}};
    // Table 5 lies past the two listed entries, so the seat matches neither of them: x is 8 + 3.15
    // + 0.12 = 11.27 and y is 15.78.
    g.table = 5;
    const Point seat = GuestPathPoint(k, g);
    EXPECT_FLOAT_EQ(seat.x, 8 + 3.15f + 0.12f);
    EXPECT_FLOAT_EQ(seat.y, 15 + 0.78f);
}

TEST(KitchenGeometry, GuestLooks) {
    CustomerDef hood;
    GuestFields a, b;
    a.id = 0;
    b.id = 1;
    EXPECT_EQ(GuestAppearance(a, hood).variant, 0);
    EXPECT_EQ(GuestAppearance(b, hood).variant, 0);
    CustomerDef elder;
    elder.look = "elder";
    for (int id = 1; id < 20; ++id) {
        GuestFields g;
        g.id = id;
        const GuestLook l = GuestAppearance(g, elder);
        EXPECT_EQ(l.variant, 3);
        EXPECT_FLOAT_EQ(l.hair.r, 0.7f);
        // Height may differ from guest to guest, so only its range is checked; the 1e-5 absorbs
        // float rounding at the upper end.
        EXPECT_GE(l.height, 0.92f);
        EXPECT_LE(l.height, 1.06f + 1e-5f);
        EXPECT_LT(l.seed, 97);
    }
}

TEST(KitchenGeometry, CanPlaceStation) {
    Kitchen k;
    std::vector<StationPlacement> none;
    EXPECT_TRUE(CanPlaceStation(k, none, 0, 0.5f, 4, 0));
    EXPECT_FALSE(CanPlaceStation(k, none, 0, 0.48f, 4, 0));
    std::vector<StationPlacement> one = {{0, 3, 4, 3.14159265f}};
    EXPECT_TRUE(CanPlaceStation(k, one, 5, 4.0f, 4, 0));
    // The neighbour stands at x 3 on the same y, so 4.0 is exactly 1 away and passes while 3.98 is
    // 0.98 away and fails.
    EXPECT_FALSE(CanPlaceStation(k, one, 5, 3.98f, 4, 0));
    k.walls = {{6, 0, 8, 8}};
    EXPECT_FALSE(CanPlaceStation(k, none, 0, 5.3f, 4, 0));  // front point inside the wall
    // Turning by pi moves the front point to the side away from the wall, so the same position now
    // passes.
    EXPECT_TRUE(CanPlaceStation(k, none, 0, 5.3f, 4, 3.14159265f));
    k.spawns = {{5, 4.5f}};
    // The spawn is about 0.58 from the station, which is enough to refuse the placement that
    // passed just before.
    EXPECT_FALSE(CanPlaceStation(k, none, 0, 5.3f, 4, 3.14159265f));
    // NaN compares false with everything, so a test that only rejects distances that are too small
    // would let it through. Position and facing are tried separately.
    const float nan = std::nanf("");
    EXPECT_FALSE(CanPlaceStation(k, none, 0, nan, 4, 0));
    EXPECT_FALSE(CanPlaceStation(k, none, 0, 2, 2, nan));
}

}  // namespace
}  // namespace Tamsek
