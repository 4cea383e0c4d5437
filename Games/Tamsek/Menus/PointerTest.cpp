// Point-and-click play on a real session in the lab kitchen: picking, route planning, the click
// walk at several frame rates, cancelling and the touch press.
#include <cmath>

#include "Engine/Platform/Input.h"
#include "Games/Tamsek/Menus/Pointer.h"
#include "Games/Tamsek/UI/Canvas.h"
#include "Games/Tamsek/Session/SessionTestSupport.h"

namespace {

using namespace Tamsek;

// The helpers stand in for the game loop: a test clicks through PointerPick and SetPointerTarget,
// then steps frames until the walk ends and checks the kitchen. Within this namespace the name
// PointerPlay means this fixture and hides Tamsek::PointerPlay, which the using-directive only
// makes visible further out.
class PointerPlay : public TamsekTest::SessionTest {
protected:
    std::unique_ptr<Session> Lab() {
        auto s = Playing("shifts/lab.lua");
        s->flow.introTip = -1;
        s->sim->handsOnEnabled = 0;
        s->sim->clockHeld = 0;
        s->sim->handsOnDone = 1;
        // Picking and Pixel both go through this camera, so it must be set before either is used.
        s->renderer.SetCamera(s->sim->Layout(), 1280.0f / 720.0f);
        return s;
    }
    // Callers use the returned id as an index into sim->stations. With several stations of one
    // definition the first wins; with none the result is -1, which must not reach an index.
    static int32_t StationOf(const Session& s, const std::string& id) {
        for (const Station& st : s.sim->stations)
            if (s.sim->DefOf(st).id == id) return st.id;
        return -1;
    }
    // Projects a floor point raised by `height` metres. Tests aim 0.5 to 0.6 m up to hit a
    // station's body, and at 0 for bare floor.
    static Point Pixel(const Session& s, Point floor, float height) {
        const glm::vec2 p = s.renderer.WorldToScreen(glm::vec3(floor.x, floor.y, height));
        return {p.x, p.y};
    }
    // A tea in the chef's right or left hand.
    static int32_t GiveTea(Session& s, int hand) {
        const RecipeDef& tea = s.data.recipes[size_t(IndexOf(s.data.recipeIndex, "tea"))];
        Dish& d = s.sim->CreateDish(tea.container, 0);
        // Every needed component goes in at its exact count, yet the tea is not finished;
        // finishing it is left to the click on the assembly board.
        for (const NeedEntry& n : tea.need) d.AddCount(n.component, n.count);
        s.sim->MoveDish(d.id, ItemPlace{ItemPlace::Chef, 0, 0});
        // The dish always goes to hand 0 first, so the left hand (1) is reached by swapping.
        if (hand == 1) s.sim->chefs[0].SwapHands();
        return d.id;
    }
    // One frame: the devices give nothing, the walk writes, the kitchen steps.
    static void Frame(Session& s, float dt) {
        InputFrame& f = s.seats.frames[0];
        // Left-over movement or work would count as manual input on the next PointerMove and
        // cancel the walk. `drop` is not cleared here.
        f.moveX = f.moveZ = 0;
        f.work = f.otherWork = f.workHeld = 0;
        // The walk must write its input before Update consumes the frame.
        s.PointerMove(dt);
        s.Update(dt, {}, true);
    }
    static int WalkOut(Session& s, float dt) {
        int frames = 0;
        // The cap is 50 simulated seconds, about 3000 frames at 60 a second, so a stuck walk fails
        // the test's checks instead of looping forever.
        while (s.pointer.walk.active && frames < int(50 / dt)) {
            Frame(s, dt);
            ++frames;
        }
        // Three idle frames let the last input take effect and would expose an action that
        // repeats. They are not in the returned count.
        for (int i = 0; i < 3; ++i) Frame(s, dt);
        return frames;
    }
    static bool Click(Session& s, int32_t station, bool right) {
        const Station& st = s.sim->stations[size_t(station)];
        const Tamsek::PointerPick pick = s.PointerPick(Pixel(s, st.position, 0.5f));
        EXPECT_EQ(pick.target, station);
        // A right click means the left hand, so `right` is passed on as the left-hand flag. False
        // means that no walk was set.
        return s.SetPointerTarget(pick, right);
    }
};

TEST_F(PointerPlay, PicksStationsTablesAndFloor) {
    auto s = Lab();
    const int32_t kettle = StationOf(*s, "kettle"), assembly = StationOf(*s, "assembly");
    ASSERT_GE(kettle, 0);
    const Tamsek::PointerPick k = s->PointerPick(Pixel(*s, s->sim->stations[size_t(kettle)].position, 0.6f));
    EXPECT_EQ(k.target, kettle);
    EXPECT_EQ(k.goals.size(), 1u) << "one front point for a machine";
    const Tamsek::PointerPick a = s->PointerPick(Pixel(*s, s->sim->stations[size_t(assembly)].position, 0.5f));
    EXPECT_EQ(a.target, assembly);
    EXPECT_EQ(a.goals.size(), 4u) << "an assembly board is used from any side";
    const Point open{s->sim->Layout().x0 + 5.0f, s->sim->Layout().y0 + 5.0f};
    const Tamsek::PointerPick floor = s->PointerPick(Pixel(*s, open, 0));
    // A station may cover this floor point from the camera, in which case there is no floor hit to
    // compare.
    if (floor.target < 0) {
        EXPECT_NEAR(floor.floor.x, open.x, 0.01f);
        EXPECT_NEAR(floor.floor.y, open.y, 0.01f);
    }
    // The ray slab test: a miss is 2, a hit the entry parameter.
    const float o[3] = {0, 0, 5}, d[3] = {0, 0, -10}, lo[3] = {-1, -1, 0}, hi[3] = {1, 1, 1};
    // The ray drops from z = 5 by 10 and meets the box top at z = 1, so it enters at (5 - 1) / 10
    // = 0.4.
    EXPECT_FLOAT_EQ(RayHitsBox(o, d, lo, hi), 0.4f);
    const float side[3] = {3, 0, 5};
    // At x = 3 with no sideways motion the ray never enters the slab from -1 to 1.
    EXPECT_FLOAT_EQ(RayHitsBox(side, d, lo, hi), 2);
}

TEST_F(PointerPlay, RoutesPassTheStraightWalkTestAndEndOffCounters) {
    auto s = Lab();
    const Kitchen& k = s->sim->Layout();
    const Point from = s->sim->chefs[0].position;
    int routed = 0, tried = 0;
    auto check = [&](Point to) {
        ++tried;
        const std::vector<Point> route = s->PointerRoute(from, to);
        // An empty route means unreachable, which is allowed for single points; the count after
        // the loops demands that more than half succeed.
        if (route.empty()) return;
        ++routed;
        Point at = from;
        for (const Point p : route) {
            EXPECT_TRUE(s->PointerPath(at, p)) << "segment to (" << p.x << ", " << p.y << ")";
            at = p;
        }
        // A chef-sized circle that is already clear stays put, so a push of over 2 mm means the
        // route ended inside something.
        const Point end = route.back(), pushed = s->sim->MoveWithCollision(end, s->data.chefRadius);
        EXPECT_LE(std::hypot(pushed.x - end.x, pushed.y - end.y), 0.002f)
            << "a destination inside a counter, for (" << to.x << ", " << to.y << ")";
    };
    // The approach points of every station and floor clicks across the kitchen, counters included.
    for (const Station& st : s->sim->stations)
        check({st.position.x + 0.86f * std::cos(st.facing), st.position.y + 0.86f * std::sin(st.facing)});
    for (float y = k.y0 + 0.3f; y < k.y1; y += 0.7f)
        for (float x = k.x0 + 0.3f; x < k.x1; x += 0.7f) check({x, y});
    EXPECT_GT(routed, tried / 2);
    EXPECT_TRUE(s->PointerRoute(from, {k.x1 + 40, k.y1 + 40}).empty()) << "far outside the kitchen";
}

TEST_F(PointerPlay, OneClickFinishesTheTeaWithoutBoxingAtEveryFrameRate) {
    for (const float fps : {30.0f, 60.0f, 120.0f}) {
        auto s = Lab();
        const int32_t assembly = StationOf(*s, "assembly");
        const int32_t id = GiveTea(*s, 0);
        ASSERT_TRUE(Click(*s, assembly, false)) << fps;
        WalkOut(*s, 1 / fps);
        const Dish* tea = s->sim->Item(id);
        ASSERT_TRUE(tea);
        EXPECT_TRUE(tea->finished) << fps;
        // Finishing and boxing take the same click on the same board, so a press counted twice in
        // one visit would show up as a boxed tea.
        EXPECT_FALSE(tea->boxed) << fps;
        ASSERT_TRUE(Click(*s, assembly, false));
        WalkOut(*s, 1 / fps);
        EXPECT_TRUE(s->sim->Item(id)->boxed) << "the second click boxes at " << fps;
        ASSERT_TRUE(Click(*s, assembly, false));
        WalkOut(*s, 1 / fps);
        EXPECT_FALSE(s->sim->Item(id)->boxed) << "the third unboxes at " << fps;
        EXPECT_EQ(s->sim->chefs[0].hands[0], id);
    }
}

TEST_F(PointerPlay, ARightClickWorksTheLeftHandItem) {
    auto s = Lab();
    ASSERT_TRUE(s->sim->chefs[0].twoHands);
    const int32_t id = GiveTea(*s, 1);
    ASSERT_TRUE(Click(*s, StationOf(*s, "assembly"), true));
    WalkOut(*s, 1 / 60.0f);
    EXPECT_EQ(s->sim->chefs[0].hands[1], id) << "the hands keep their items";
    // Hand 0 must still be empty, so no swap is left behind.
    EXPECT_EQ(s->sim->chefs[0].hands[0], -1);
    EXPECT_TRUE(s->sim->Item(id)->finished);
}

TEST_F(PointerPlay, ManualInputCancelsAWalk) {
    auto s = Lab();
    const int32_t kettle = StationOf(*s, "kettle");
    struct Case {
        const char* what;
        void (*set)(InputFrame&);
    } cases[] = {{"keys or stick", [](InputFrame& f) { f.moveX = 0.5f; }},
                 {"work", [](InputFrame& f) { f.work = 1; }},
                 {"drop", [](InputFrame& f) { f.drop = 1; }}};
    for (const Case& c : cases) {
        ASSERT_TRUE(Click(*s, kettle, false));
        // One frame without input shows that the walk survives by itself, so the cancel below is
        // due to the case's input.
        Frame(*s, 1 / 60.0f);
        ASSERT_TRUE(s->pointer.walk.active);
        c.set(s->seats.frames[0]);
        // PointerMove is called directly because Frame would wipe the movement and work just set.
        s->PointerMove(1 / 60.0f);
        EXPECT_FALSE(s->pointer.walk.active) << c.what;
        s->seats.frames[0] = {};
    }
    // An unreachable spot leaves no walk behind.
    ASSERT_TRUE(Click(*s, kettle, false));
    Tamsek::PointerPick far;
    far.floor = {s->sim->Layout().x1 + 40, s->sim->Layout().y1 + 40};
    // The kettle walk is still active here, so a refused target must also clear the earlier walk.
    EXPECT_FALSE(s->SetPointerTarget(far, false));
    EXPECT_FALSE(s->pointer.walk.active);
}

TEST_F(PointerPlay, AClickOnAnUnreachableSpotToasts) {
    auto s = Lab();
    Vorn::Input::InputState& in = Vorn::Input::State();
    // A pixel whose floor lies far beyond the kitchen and its patio.
    bool found = false;
    for (float x = 2; x < 1280 && !found; x += 8)
        for (float y = 120; y < 700 && !found; y += 8) {
            const Tamsek::PointerPick p = s->PointerPick({x, y});
            const Kitchen& k = s->sim->Layout();
            if (p.target < 0 && (p.floor.x > k.x1 + k.patioWidth + 2 || p.floor.y < k.y0 - 2 || p.floor.x < k.x0 - 2)) {
                in.cursorX = x;
                in.cursorY = y;
                found = true;
            }
        }
    ASSERT_TRUE(found);
    in.cursorScaleX = in.cursorScaleY = 1;
    // A walk is started first so that its cancelling can be seen.
    ASSERT_TRUE(Click(*s, StationOf(*s, "kettle"), false));
    in.mouseDown[0] = true;
    s->PointerClick(true);
    // The input state is shared, so the button is released before the checks.
    in.mouseDown[0] = false;
    EXPECT_TRUE(HasToast(*s, "Cannot reach that spot"));
    EXPECT_FALSE(s->pointer.walk.active) << "the previous walk is cancelled";
    for (const auto& t : s->toasts)
        if (t.text == "Cannot reach that spot") EXPECT_FLOAT_EQ(t.seconds, 1.8f);
}

TEST_F(PointerPlay, ATouchPressThatMovesDoesNothing) {
    auto s = Lab();
    const Station& kettle = s->sim->stations[size_t(StationOf(*s, "kettle"))];
    const Point at = Pixel(*s, kettle.position, 0.6f);
    const Tamsek::PointerPick pick = s->PointerPick(at);
    ASSERT_GE(pick.target, 0);
    const UI::Restore<bool> touch(Vorn::Input::TouchPointer, true);
    // Pressed, moved 19 units, released: nothing.
    s->PointerPress(pick, at, 1, 1 / 60.0f, true);
    // No frame loop runs here, so the test carries the button state over itself; without it the
    // next call would look like a new press.
    s->pointer.previousButtons = 1;
    s->PointerPress(pick, {at.x + 19, at.y}, 1, 1 / 60.0f, true);
    s->PointerPress(pick, {at.x + 19, at.y}, 1, 1 / 60.0f, false);
    s->pointer.previousButtons = 0;
    EXPECT_FALSE(s->pointer.walk.active);
    // A still tap walks; a long press acts with the left hand.
    s->PointerPress(pick, at, 1, 1 / 60.0f, true);
    s->pointer.previousButtons = 1;
    // A drift of 10 units still counts as a tap, while 19 above did not. The walk starts without
    // the hold firing, as the press lasts only a few hundredths of a second.
    s->PointerPress(pick, {at.x + 10, at.y}, 1, 1 / 60.0f, true);
    s->PointerPress(pick, at, 1, 1 / 60.0f, false);
    s->pointer.previousButtons = 0;
    EXPECT_TRUE(s->pointer.walk.active);
    EXPECT_FALSE(s->pointer.walk.leftHand);
    s->PointerPress(pick, at, 1, 0.1f, true);
    s->pointer.previousButtons = 1;
    // With the first call this makes about 0.6 s of holding. The hold fires while the finger is
    // still down, replacing the right-hand walk with a left-hand one.
    for (int i = 0; i < 5; ++i) s->PointerPress(pick, at, 1, 0.1f, true);
    EXPECT_TRUE(s->pointer.hold.fired);
    EXPECT_TRUE(s->pointer.walk.leftHand);
}

}  // namespace
