// Hands-on close-ups: panel slots in a big local crew, when the local chef may play, and mouse
// strokes and stirs turned into cue input.
#include <cmath>

#include "Engine/Platform/Input.h"
#include "Games/Tamsek/Menus/HandsOn.h"
#include "Games/Tamsek/Session/ScreenViews.h"
#include "Games/Tamsek/Session/SessionTestSupport.h"

using namespace Tamsek;

namespace {

// Drives a real Session with hand-made cues and mouse states. Inside this class the name HandsOn
// means the fixture, so the namespace has to be written as Tamsek::HandsOn.
class HandsOn : public TamsekTest::SessionTest {
protected:
    std::unique_ptr<Session> Crew(int crew) {
        auto s = Make();
        s->localCrew = crew;
        s->shiftPath = "shifts/lab.lua";
        s->flow.quickStart = true;
        s->StartShift();
        // Has to follow StartShift, which the helper relies on to provide the Sim.
        s->sim->handsOnEnabled = 1;
        return s;
    }
    // Index of the first station whose definition has this id, or -1, which the callers must not
    // use as an index.
    static int32_t StationOf(const Session& s, const std::string& id) {
        for (size_t i = 0; i < s.sim->stations.size(); ++i)
            if (s.sim->DefOf(s.sim->stations[i]).id == id) return int32_t(i);
        return -1;
    }
    // Puts a station straight into a running cue for the seat, with no cooking beforehand. The
    // batch number 7 is checked again later, and the end lies 10000 ticks ahead so that it does
    // not run out during a test.
    static void Cue(Session& s, int32_t station, int32_t seat, uint8_t kind) {
        Station& st = s.sim->stations[size_t(station)];
        st.batchKind = kind;
        st.batchNumber = 7;
        st.state = uint8_t(CookState::Cooking);
        st.cueChef = seat;
        st.cueActive = 1;
        st.cueStart = s.sim->tick;
        st.cueEnd = s.sim->tick + 10000;
    }
    // The pointer at a design point, button held or not; then one frame of gestures.
    int8_t Gesture(Session& s, Point design, bool down, bool enabled = true) {
        int w = 0, h = 0;
        glfwGetFramebufferSize(Window(), &w, &h);
        const UI::DesignFit fit = UI::FitDesignSpace(float(w), float(h));
        Vorn::Input::InputState& in = Vorn::Input::State();
        in.cursorScaleX = in.cursorScaleY = 1;
        // The design point is turned into framebuffer pixels with the same fit as the interface. A
        // cursor scale of 1 keeps the two units equal.
        in.cursorX = design.x * fit.scale + fit.offset.x;
        in.cursorY = design.y * fit.scale + fit.offset.y;
        in.mouseDown[0] = down;
        // Cleared first, so the returned direction comes from this one frame and not from the one
        // before.
        s.seats.frames[0].cueDirection = 0;
        s.HandsOnPointer(enabled);
        return s.seats.frames[0].cueDirection;
    }
    // Where seat 0's tool acts in its play area, and the area's unit.
    static void Area(const Session& s, Point& centre, float& u) {
        const UI::Rect r = s.closeUps.Panel(HandsOnView(s), 0);
        const float w = r.width - 24;
        // Starting guess: the middle of a 16:9 area inside the panel's margins. A panel 344 wide
        // gives w = 320, so the centre is 172 right and 148 down. A station with a cue for seat 0
        // then replaces it with its own tool point.
        centre = {r.x + 12 + w / 2, r.y + 58 + w * 9 / 32};
        for (const Station& st : s.sim->stations)
            if (st.cueChef == 0) centre = Tamsek::HandsOn::ToolPoint(r, st, s.sim->tick, Tamsek::HandsOn::SceneOf(*s.sim, st));
        u = 0.095f * w;
    }
};

}  // namespace

TEST_F(HandsOn, PanelSlotsStayWithTheirSeatsInABigCrew) {
    auto s = Crew(6);
    ASSERT_GE(s->sim->chefCount, 6);
    const int32_t a = StationOf(*s, "salad_board"), b = StationOf(*s, "pot_ful"), c = StationOf(*s, "pot_sauce"),
                  d = StationOf(*s, "pot_rice");
    ASSERT_TRUE(a >= 0 && b >= 0 && c >= 0 && d >= 0);
    Cue(*s, a, 1, 1);
    Cue(*s, b, 2, 2);
    Cue(*s, c, 4, 2);
    s->AssignHandsOnSlots();
    // Slots are handed out in seat order to the seats with a cue, so seats 1, 2 and 4 get 0, 1 and
    // 2, and seat 0 gets none.
    EXPECT_EQ(s->closeUps.panelSlots[1], 0);
    EXPECT_EQ(s->closeUps.panelSlots[2], 1);
    EXPECT_EQ(s->closeUps.panelSlots[4], 2);
    EXPECT_EQ(s->closeUps.panelSlots[0], -1);

    s->sim->stations[size_t(b)].cueChef = -1;  // seat 2's batch ends
    Cue(*s, d, 5, 2);
    s->AssignHandsOnSlots();
    // Seat 2 gives its slot back and the others stay where they are, so a panel does not move
    // while its chef is playing.
    EXPECT_EQ(s->closeUps.panelSlots[2], -1);
    EXPECT_EQ(s->closeUps.panelSlots[5], 1) << "the lowest free slot";
    EXPECT_EQ(s->closeUps.panelSlots[1], 0);
    EXPECT_EQ(s->closeUps.panelSlots[4], 2);

    s->localCrew = 4;  // small crews split the screen by seat instead
    s->AssignHandsOnSlots();
    for (int8_t slot : s->closeUps.panelSlots) EXPECT_EQ(slot, -1);
}

// Changes one condition at a time and puts it back before the next, so each refusal has a single
// cause.
TEST_F(HandsOn, WhoMayPlay) {
    auto s = Crew(1);
    const int32_t board = StationOf(*s, "salad_board");
    EXPECT_FALSE(s->CanPlayHandsOn()) << "no cue for the chef";
    Cue(*s, board, 0, 1);
    EXPECT_TRUE(s->CanPlayHandsOn());
    s->recipeBook = true;
    EXPECT_FALSE(s->CanPlayHandsOn());
    // A direction is planted first to show that a disabled pointer clears it and does not just
    // leave it alone.
    s->seats.frames[0].cueDirection = 1;
    s->HandsOnPointer(false);  // the seat polling passes false while the book is open
    EXPECT_EQ(s->seats.frames[0].cueDirection, 0);
    s->recipeBook = false;
    s->seatKeys.emoteOpen = true;
    EXPECT_FALSE(s->CanPlayHandsOn());
    s->seatKeys.emoteOpen = false;
    s->localCrew = 2;
    EXPECT_FALSE(s->CanPlayHandsOn()) << "offline only a solo chef plays";
    s->localCrew = 1;
    s->sim->handsOnEnabled = 0;
    EXPECT_FALSE(s->CanPlayHandsOn());
}

TEST_F(HandsOn, ACutNeedsALongStrokeAndCountsOncePerStroke) {
    auto s = Crew(1);
    const int32_t board = StationOf(*s, "salad_board");
    Cue(*s, board, 0, 1);
    Point c;
    float u = 0;
    Area(*s, c, u);
    // One tick past the first beat of the cue. The frames below are expected to carry step 1.
    s->sim->tick = s->sim->stations[size_t(board)].cueStart + s->sim->stations[size_t(board)].beat + 1;

    // Short: 0.5 u in all.
    EXPECT_EQ(Gesture(*s, {c.x - 0.25f * u, c.y}, true), 0);
    // The frame names the station, batch and step even though the stroke was too short to cut.
    EXPECT_EQ(s->seats.frames[0].cueStation, board);
    EXPECT_EQ(s->seats.frames[0].cueBatch, 7u);
    EXPECT_EQ(s->seats.frames[0].cueStep, 1);
    EXPECT_EQ(Gesture(*s, {c.x, c.y}, true), 0);
    EXPECT_EQ(Gesture(*s, {c.x + 0.25f * u, c.y}, true), 0);
    // Letting the button go ends the stroke, so its 0.5 u does not count toward the next one.
    Gesture(*s, c, false);

    // Long, to the right, in small steps: exactly one cut.
    int cuts = 0, direction = 0;
    // The stroke covers about 3 u over many frames, and several of them lie past the needed
    // length. Just one may report a cut.
    for (float x = -1.5f; x <= 1.5f; x += 0.2f) {
        const int8_t d = Gesture(*s, {c.x + x * u, c.y}, true);
        cuts += d != 0;
        if (d) direction = d;
    }
    EXPECT_EQ(cuts, 1);
    EXPECT_EQ(direction, 1);
    // Turning back starts a new stroke: one more cut, to the left.
    cuts = 0;
    // The button is still held from the loop above, so the change of direction alone must start
    // the new stroke.
    for (float x = 1.5f; x >= -1.5f; x -= 0.2f) {
        const int8_t d = Gesture(*s, {c.x + x * u, c.y}, true);
        cuts += d != 0;
        if (d) direction = d;
    }
    EXPECT_EQ(cuts, 1);
    EXPECT_EQ(direction, -1);
    Gesture(*s, c, false);

    // A long stroke far from the target cuts nothing.
    cuts = 0;
    // Same stroke as before but 2 u lower, so distance from the target is the one difference.
    for (float x = -1.5f; x <= 1.5f; x += 0.2f) cuts += Gesture(*s, {c.x + x * u, c.y + 2 * u}, true) != 0;
    EXPECT_EQ(cuts, 0);
    Gesture(*s, c, false);
}

TEST_F(HandsOn, StirringCountsTurnsButNotJumps) {
    auto s = Crew(1);
    const int32_t pot = StationOf(*s, "pot_ful");
    Cue(*s, pot, 0, 2);
    Point c;
    float u = 0;
    Area(*s, c, u);
    // A point on a circle of radius 2 u around the tool, at angle a.
    auto at = [&](float a) { return Point{c.x + 2 * u * std::cos(a), c.y + 2 * u * std::sin(a)}; };

    int turns = 0;
    // Sets the starting angle; its result is not counted.
    Gesture(*s, at(0), true);
    // The expected 2 means that the excess over 0.7 rad is not carried on. Steps 3 and 6 each
    // reach 0.9 rad and count, and the last two steps add up to 0.6 rad.
    for (int i = 1; i <= 8; ++i) turns += Gesture(*s, at(0.3f * float(i)), true) != 0;
    EXPECT_EQ(turns, 2) << "2.4 rad in 0.3 rad steps passes 0.7 rad twice";
    Gesture(*s, c, false);

    turns = 0;
    Gesture(*s, at(0), true);
    // Six steps of 1.4 rad make 8.4 rad, more than a full circle, and still count nothing because
    // each step is a jump.
    for (int i = 1; i <= 6; ++i) turns += Gesture(*s, at(1.4f * float(i)), true) != 0;
    EXPECT_EQ(turns, 0) << "steps over 1.3 rad count nothing";
    Gesture(*s, c, false);

    // Too close to the middle counts nothing either.
    turns = 0;
    // Uses the 0.3 rad steps that counted above, so the small radius of 0.2 u is what rules them
    // out.
    Gesture(*s, {c.x + 0.2f * u, c.y}, true);
    for (int i = 1; i <= 8; ++i)
        turns += Gesture(*s, {c.x + 0.2f * u * std::cos(0.3f * float(i)), c.y + 0.2f * u * std::sin(0.3f * float(i))},
                         true) != 0;
    EXPECT_EQ(turns, 0);
    Gesture(*s, c, false);
}
